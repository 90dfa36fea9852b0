// The binary form: one tag byte per node, leaves in the narrowest typed encoding that gives back their text.
#include <vector>

#include "engine/base/Base64.h"
#include "engine/base/BinaryReader.h"
#include "engine/base/BinaryWriter.h"
#include "engine/base/Directory.h"
#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/base/FileStream.h"
#include "engine/base/MemoryStream.h"
#include "engine/base/Path.h"
#include "game/data/JsonArray.h"
#include "game/data/JsonNode.h"
#include "game/data/JsonObject.h"
#include "game/data/JsonPendingNode.h"
#include "game/data/JsonText.h"

namespace game {

namespace {

enum JsonStreamTag : uint8_t {
    kArray = 1,
    kObject = 2,
    kText = 3,
    kInt = 4,
    kDouble = 5,
    kBool = 6,
    kFloat = 7,
};

// Raises `EndOfStreamError` when `count` items of at least `minimumSize` bytes each cannot fit in
// what the stream has left (unknown for streams that cannot seek: then the reads themselves fail).
void CheckCountFits(engine::BinaryReader& reader, int32_t count, int64_t minimumSize) {
    engine::Stream& stream = reader.get_BaseStream();
    if (!stream.get_CanSeek()) {
        return;
    }
    const int64_t left = stream.get_Length() - stream.get_Position();
    if (static_cast<int64_t>(count) * minimumSize > left) {
        throw engine::EndOfStreamError("JsonNode::Deserialize: a count of " + std::to_string(count) +
                                       " needs more than the " + std::to_string(left) + " bytes left");
    }
}

JsonNodePtr ReadNode(engine::BinaryReader& reader, int depth) {
    const uint8_t tag = reader.ReadByte();
    switch (tag) {
        case kArray:
        case kObject: {
            if (depth > JsonNode::kMaxDepth) {
                throw engine::FormatError("JsonNode::Deserialize: containers are nested deeper than " +
                                          std::to_string(JsonNode::kMaxDepth));
            }
            const int32_t count = reader.ReadInt32();
            if (tag == kArray) {
                auto array = JsonArray::New();
                CheckCountFits(reader, count, 1);
                for (int32_t i = 0; i < count; ++i) {
                    array->Add(ReadNode(reader, depth + 1));
                }
                return array;
            }
            auto object = JsonObject::New();
            CheckCountFits(reader, count, 2);
            for (int32_t i = 0; i < count; ++i) {
                std::string key = reader.ReadString();
                object->Add(key, ReadNode(reader, depth + 1));
            }
            return object;
        }
        case kText:
            return JsonText::New(reader.ReadString());
        case kInt:
            return JsonText::FromInt(reader.ReadInt32());
        case kDouble:
            return JsonText::FromDouble(reader.ReadDouble());
        case kBool:
            return JsonText::FromBool(reader.ReadBoolean());
        case kFloat:
            return JsonText::FromFloat(reader.ReadSingle());
        default:
            throw engine::FormatError("JsonNode::Deserialize: unrecognised node tag " + std::to_string(tag));
    }
}

}  // namespace

void JsonNode::Serialize(engine::BinaryWriter& writer) const {
    Write(writer, 1);
}

void JsonNode::Write(engine::BinaryWriter&, int) const {}

void JsonNode::WriteChild(engine::BinaryWriter& writer, const JsonNodePtr& child, int depth) {
    if (child == nullptr) {
        throw engine::NullReferenceError("JsonNode::Serialize: a container holds a missing child");
    }
    // A pending node writes nothing, which would leave the container's count wrong.
    if (dynamic_cast<const JsonPendingNode*>(child.get()) != nullptr) {
        throw engine::InvalidOperationError("JsonNode::Serialize: a container holds a pending node");
    }
    child->Write(writer, depth);
}

void JsonArray::Write(engine::BinaryWriter& writer, int depth) const {
    CheckWriteDepth(depth);
    writer.WriteByte(kArray);
    writer.WriteInt32(get_Count());
    for (const JsonNodePtr& item : items) {
        WriteChild(writer, item, depth + 1);
    }
}

void JsonObject::Write(engine::BinaryWriter& writer, int depth) const {
    CheckWriteDepth(depth);
    writer.WriteByte(kObject);
    writer.WriteInt32(get_Count());
    for (const auto& pair : pairs) {
        writer.WriteString(pair.first);
        WriteChild(writer, pair.second, depth + 1);
    }
}

void JsonText::Write(engine::BinaryWriter& writer, int) const {
    // The first typed encoding whose conversion gives back exactly this text.
    if (const int32_t v = IntOfText(text_); TextOfInt(v) == text_) {
        writer.WriteByte(kInt);
        writer.WriteInt32(v);
    } else if (const float f = FloatOfText(text_); TextOfFloat(f) == text_) {
        writer.WriteByte(kFloat);
        writer.WriteSingle(f);
    } else if (const double d = DoubleOfText(text_); TextOfDouble(d) == text_) {
        writer.WriteByte(kDouble);
        writer.WriteDouble(d);
    } else if (const bool b = BoolOfText(text_); TextOfBool(b) == text_) {
        writer.WriteByte(kBool);
        writer.WriteBoolean(b);
    } else {
        writer.WriteByte(kText);
        writer.WriteString(text_);
    }
}

JsonNodePtr JsonNode::Deserialize(engine::BinaryReader& reader) {
    return ReadNode(reader, 1);
}

void JsonNode::SaveToStream(engine::Stream& stream) const {
    engine::BinaryWriter writer(stream);
    Serialize(writer);
    writer.Flush();
}

void JsonNode::SaveToFile(const std::string& path) const {
    engine::MemoryStream memory;
    SaveToStream(memory);
    const std::string folder = engine::Path::GetDirectoryName(path);
    if (!folder.empty() && !engine::Directory::Exists(folder)) {
        engine::Directory::CreateDirectory(folder);
    }
    engine::File::WriteAtomic(path, memory.ToArray());
}

std::string JsonNode::SaveToBase64() const {
    engine::MemoryStream memory;
    SaveToStream(memory);
    return engine::Base64::Encode(memory.ToArray());
}

JsonNodePtr JsonNode::LoadFromStream(engine::Stream& stream) {
    JsonNodePtr node;
    try {
        engine::BinaryReader reader(stream);
        node = Deserialize(reader);
    } catch (...) {
        stream.Close();
        throw;
    }
    stream.Close();
    return node;
}

JsonNodePtr JsonNode::LoadFromFile(const std::string& path) {
    engine::File::RemoveStaleTemporaries(path);
    engine::FileStream file(path, engine::FileMode::Read);
    return LoadFromStream(file);
}

JsonNodePtr JsonNode::LoadFromBase64(std::string_view text) {
    engine::MemoryStream memory(engine::Base64::Decode(text), false);
    return LoadFromStream(memory);
}

}  // namespace game
