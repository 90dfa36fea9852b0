// The binary form: one tag byte per node, leaves in the narrowest typed encoding that gives back their text.
#include <algorithm>
#include <cstring>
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
#include "game/data/JsonChild.h"
#include "game/data/JsonDecoder.h"
#include "game/data/JsonEncoder.h"
#include "game/data/JsonNode.h"
#include "game/data/JsonObject.h"
#include "game/data/JsonText.h"

namespace game {

namespace {

[[noreturn]] void CountTooLarge(int32_t count, int64_t left) {
    throw engine::EndOfStreamError("JsonNode::Deserialize: a count of " + std::to_string(count) +
                                   " needs more than the " + std::to_string(left) + " bytes left");
}

/// The room to make for `count` children of at least `minimumSize` bytes each: all of them where the
/// bytes left have vouched for the count; from a stream that cannot tell, a count is no reason to
/// allocate (the reads themselves fail). Raises `EndOfStreamError` when they cannot fit in what the
/// stream has left.
size_t RoomFor(const JsonDecoder& in, int32_t count, int64_t minimumSize) {
    const int64_t left = in.Left();
    if (left < 0) {
        return 0;
    }
    if (static_cast<int64_t>(count) * minimumSize > left) {
        CountTooLarge(count, left);
    }
    return count > 0 ? static_cast<size_t>(count) : 0;
}

JsonNodePtr ReadContainer(JsonDecoder& in, uint8_t tag, int depth);

[[noreturn]] void UnknownTag(uint8_t tag) {
    throw engine::FormatError("JsonNode::Deserialize: unrecognised node tag " + std::to_string(tag));
}

/// Reads the leaf or container behind `tag` and hands `store` a maker of the child, which makes it in
/// its place (leaves stay unmade, containers are read whole).
template <typename Store>
void ReadValue(JsonDecoder& in, uint8_t tag, int depth, Store&& store) {
    switch (tag) {
        case JsonTag::kText: {
            std::string_view text;
            if (in.ShortAscii(text)) {
                store([text] { return JsonChild::Text(JsonPaddedText{text}); });
            } else {
                std::string owned = in.String();
                store([&owned] { return JsonChild::Text(std::move(owned)); });
            }
            return;
        }
        case JsonTag::kArray:
        case JsonTag::kObject: {
            JsonNodePtr node = ReadContainer(in, tag, depth);
            store([&node] { return JsonChild(std::move(node)); });
            return;
        }
        case JsonTag::kInt: {
            const int32_t value = in.Int32();
            store([value] { return JsonChild::Int(value); });
            return;
        }
        case JsonTag::kDouble: {
            const double value = in.Double();
            store([value] { return JsonChild::Double(value); });
            return;
        }
        case JsonTag::kBool: {
            const bool value = in.Boolean();
            store([value] { return JsonChild::Bool(value); });
            return;
        }
        case JsonTag::kFloat: {
            const float value = in.Single();
            store([value] { return JsonChild::Float(value); });
            return;
        }
        default:
            UnknownTag(tag);
    }
}

/// Reads an array's children into it.
void ReadElements(JsonDecoder& in, JsonArray& array, int32_t count, int depth) {
    for (int32_t i = 0; i < count; ++i) {
        ReadValue(in, in.Byte(), depth, [&array](auto&& make) { array.AddMade(make); });
    }
}

/// Reads an object's pairs into it. Keys and texts are taken as views of the decoder's buffer where they
/// can be; a key's view holds only while its value's read refills nothing, so other keys are kept aside
/// (a short one padded as the buffer is).
void ReadPairs(JsonDecoder& in, JsonObject& object, int32_t count, int depth) {
    std::string owned;
    char shortKey[JsonPaddedText::kSlack] = {};
    for (int32_t i = 0; i < count; ++i) {
        std::string_view key;
        if (!in.ShortAscii(key)) {
            owned = in.String();
            key = owned;
        } else if (!in.LeafBuffered()) {
            if (key.size() < JsonPaddedText::kSlack) {
                std::memcpy(shortKey, key.data(), JsonPaddedText::kSlack);  // the buffer is padded
                key = std::string_view(shortKey, key.size());
            } else {
                owned.assign(key);
                key = owned;
            }
        }
        if (key.empty()) {
            ReadValue(in, in.Byte(), depth,
                      [&object](auto&& make) { object.AddChild(std::string(), make()); });
            continue;
        }
        if (key.data() == owned.data() && key.size() < JsonPaddedText::kSlack) {
            std::memcpy(shortKey, key.data(), key.size());
            key = std::string_view(shortKey, key.size());
        }
        const JsonPaddedText padded{key};
        ReadValue(in, in.Byte(), depth, [&object, padded](auto&& make) { object.SetMade(padded, make); });
    }
}

/// The container behind `tag` (an array or an object tag), its children read.
JsonNodePtr ReadContainer(JsonDecoder& in, uint8_t tag, int depth) {
    if (depth > JsonNode::kMaxDepth) {
        throw engine::FormatError("JsonNode::Deserialize: containers are nested deeper than " +
                                  std::to_string(JsonNode::kMaxDepth));
    }
    const int32_t count = in.Int32();
    if (tag == JsonTag::kArray) {
        auto array = JsonArray::New(RoomFor(in, count, 1), in.slabs);
        ReadElements(in, *array, count, depth + 1);
        return array;
    }
    auto object = JsonObject::New(RoomFor(in, count, 2), in.slabs);
    ReadPairs(in, *object, count, depth + 1);
    return object;
}

}  // namespace

void JsonNode::Serialize(engine::BinaryWriter& writer) const {
    // Gathered first: a tree that cannot be written leaves the stream as it was.
    JsonEncoder out;
    Write(out, 1);
    writer.WriteBytes(out.get_bytes());
}

void JsonNode::Write(JsonEncoder&, int depth) const {
    // Only pending nodes have no writer of their own. Alone one writes nothing; as a child (deeper than
    // a root), writing nothing would leave its container's count wrong.
    if (depth > 1) {
        throw engine::InvalidOperationError("JsonNode::Serialize: a container holds a pending node");
    }
}

void JsonNode::WriteChild(JsonEncoder& out, const JsonNodePtr& child, int depth) {
    if (child == nullptr) {
        throw engine::NullReferenceError("JsonNode::Serialize: a container holds a missing child");
    }
    child->Write(out, depth);
}

void JsonArray::Write(JsonEncoder& out, int depth) const {
    CheckWriteDepth(depth);
    out.Byte(JsonTag::kArray);
    out.Int32(static_cast<int32_t>(items_.size()));
    const size_t count = items_.size();
    // The first items' nodes at once, later ones four items ahead; their children two ahead.
    for (size_t i = 0; i < std::min<size_t>(count, 4); ++i) {
        items_[i].Prefetch();
    }
    for (size_t i = 0; i < count; ++i) {
        if (i + 4 < count) {
            items_[i + 4].Prefetch();
        }
        if (i + 2 < count) {
            items_[i + 2].PrefetchChildren();
        }
        items_[i].Write(out, depth + 1);
    }
}

namespace {

/// Up to `lines` cache lines of `bytes` at `start`.
void PrefetchLines(const void* start, size_t bytes, size_t lines) {
    const auto* at = static_cast<const char*>(start);
    for (size_t offset = 0; offset < bytes && lines > 0; offset += 64, --lines) {
        __builtin_prefetch(at + offset);
    }
}

}  // namespace

void JsonArray::PrefetchChildren() const {
    PrefetchLines(items_.data(), items_.size() * sizeof(JsonChild), 4);
}

void JsonObject::PrefetchChildren() const {
    PrefetchLines(entries_.data(), entries_.size() * sizeof(Entry), 8);
}

void JsonObject::Write(JsonEncoder& out, int depth) const {
    CheckWriteDepth(depth);
    out.Byte(JsonTag::kObject);
    out.Int32(static_cast<int32_t>(entries_.size()) - freeCount_);
    // Containers below are fetched while the pairs before them are written, their children two pairs
    // ahead.
    for (const Entry& entry : entries_) {
        entry.value.Prefetch();
    }
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + 2 < count) {
            entries_[i + 2].value.PrefetchChildren();
        }
        const Entry& entry = entries_[i];
        if (IsUsed(entry)) {
            out.String(entry.key);
            entry.value.Write(out, depth + 1);
        }
    }
}

void JsonText::Write(JsonEncoder& out, int) const {
    WriteLeaf(out, text_);
}

void JsonText::WriteLeaf(JsonEncoder& out, std::string_view text) {
    out.Leaf(JsonLeafEncoding::Of(text), text);
}

JsonNodePtr JsonNode::Deserialize(engine::BinaryReader& reader) {
    JsonDecoder in(reader.get_BaseStream());
    JsonNodePtr node;
    try {
        // A leaf read alone is made at once; the same node a container would make of it.
        JsonChild root;
        ReadValue(in, in.Byte(), 1, [&root](auto&& make) { root = make(); });
        node = root.Node();
    } catch (...) {
        in.Finish();
        throw;
    }
    in.Finish();
    return node;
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
