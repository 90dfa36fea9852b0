// The binary form: one tag byte per node, leaves in the narrowest typed encoding that gives back their text.
#include <algorithm>
#include <bit>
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

// Makers of the children the readers store; both ways of reading a leaf hand over the same ones, so each
// container's store is instantiated once per kind of child.
struct TextMaker {
    JsonPaddedText text;
    JsonChild operator()() const { return JsonChild::Text(text); }
};
struct OwnedTextMaker {
    std::string& text;
    JsonChild operator()() const { return JsonChild::Text(std::move(text)); }
};
struct NodeMaker {
    JsonNodePtr& node;
    JsonChild operator()() const noexcept { return JsonChild(std::move(node)); }
};
struct ChildMaker {
    JsonChild& child;
    JsonChild operator()() const noexcept { return std::move(child); }
};
struct IntMaker {
    int32_t value;
    JsonChild operator()() const noexcept { return JsonChild::Int(value); }
};
struct DoubleMaker {
    double value;
    JsonChild operator()() const noexcept { return JsonChild::Double(value); }
};
struct BoolMaker {
    bool value;
    JsonChild operator()() const noexcept { return JsonChild::Bool(value); }
};
struct FloatMaker {
    float value;
    JsonChild operator()() const noexcept { return JsonChild::Float(value); }
};

// A short text: fewer bytes than the buffer's spare room, so its ASCII check reads 16 bytes at once.
constexpr size_t kShort = JsonPaddedText::kSlack - 1;

/// True when the `length` bytes at `bytes`, which lie in the decoder's buffer (and so are followed by its
/// spare room), form a text that is taken as it is: shorter than 128 bytes and plain ASCII.
[[gnu::always_inline]] inline bool PlainInBuffer(const uint8_t* bytes, size_t length) noexcept {
    return length <= kShort ? JsonDecoder::IsAsciiWithin16(bytes, length)
                            : length < 0x80 && JsonDecoder::IsAscii(bytes, length);
}

/// Reads the leaf or container at the decoder's position and hands `store` a maker of the child, which
/// makes it in its place (leaves stay unmade, containers are read whole). A typed leaf or short ASCII
/// text lying in the buffer with the window's bytes is read without a check per read.
template <typename Store>
void ReadValue(JsonDecoder& in, int depth, Store&& store) {
    const uint8_t* at = in.Cursor();
    const auto ready = static_cast<size_t>(in.End() - at);
    uint8_t tag;
    if (ready > 0) {
        tag = at[0];
        in.Skip(1);
    } else {
        tag = in.Byte();  // `ready` stays 0: the reads below check as usual
    }
    switch (tag) {
        case JsonTag::kText: {
            std::string_view text;
            if (ready >= 2 && ready - 2 >= at[1] && PlainInBuffer(at + 2, at[1])) {
                text = std::string_view(reinterpret_cast<const char*>(at + 2), at[1]);
                in.Skip(1 + text.size());
                store(TextMaker{JsonPaddedText{text}});
            } else if (in.ShortAscii(text)) {
                store(TextMaker{JsonPaddedText{text}});
            } else {
                std::string owned = in.String();
                store(OwnedTextMaker{owned});
            }
            return;
        }
        case JsonTag::kArray:
        case JsonTag::kObject: {
            JsonNodePtr node = ReadContainer(in, tag, depth);
            store(NodeMaker{node});
            return;
        }
        case JsonTag::kInt: {
            int32_t value;
            if (ready >= 5) {
                value = static_cast<int32_t>(JsonDecoder::LittleAt<uint32_t>(at + 1));
                in.Skip(4);
            } else {
                value = in.Int32();
            }
            store(IntMaker{value});
            return;
        }
        case JsonTag::kDouble: {
            double value;
            if (ready >= 9) {
                value = std::bit_cast<double>(JsonDecoder::LittleAt<uint64_t>(at + 1));
                in.Skip(8);
            } else {
                value = in.Double();
            }
            store(DoubleMaker{value});
            return;
        }
        case JsonTag::kBool: {
            bool value;
            if (ready >= 2) {
                value = at[1] != 0;
                in.Skip(1);
            } else {
                value = in.Boolean();
            }
            store(BoolMaker{value});
            return;
        }
        case JsonTag::kFloat: {
            float value;
            if (ready >= 5) {
                value = std::bit_cast<float>(JsonDecoder::LittleAt<uint32_t>(at + 1));
                in.Skip(4);
            } else {
                value = in.Single();
            }
            store(FloatMaker{value});
            return;
        }
        default:
            UnknownTag(tag);
    }
}

/// Reads an array's children into it.
[[gnu::noinline]] void ReadElements(JsonDecoder& in, JsonArray& array, int32_t count, int depth) {
    for (int32_t i = 0; i < count; ++i) {
        ReadValue(in, depth, [&array](auto&& make) { array.AddMade(make); });
    }
}

/// The key at the decoder's position, in any form. It is a view of the decoder's buffer where its value's
/// read refills nothing; otherwise it is set aside (a short one in `shortKey`, padded as the buffer is, a
/// longer one in `owned`).
[[gnu::noinline]] std::string_view ReadKey(JsonDecoder& in, std::string& owned,
                                           char (&shortKey)[JsonPaddedText::kSlack]) {
    std::string_view key;
    if (!in.ShortAscii(key)) {
        owned = in.String();
        key = owned;
    } else if (!in.LeafBuffered()) {
        if (key.size() < JsonPaddedText::kSlack) {
            std::memcpy(shortKey, key.data(), JsonPaddedText::kSlack);  // the buffer is padded
            return std::string_view(shortKey, key.size());
        }
        owned.assign(key);
        key = owned;
    }
    if (key.data() == owned.data() && key.size() < JsonPaddedText::kSlack) {
        std::memcpy(shortKey, key.data(), key.size());
        key = std::string_view(shortKey, key.size());
    }
    return key;
}

/// Reads one pair of any form into `object`, its key as `ReadKey` gives it.
[[gnu::noinline]] void ReadPair(JsonDecoder& in, JsonObject& object, std::string& owned,
                                char (&shortKey)[JsonPaddedText::kSlack], int depth) {
    const std::string_view key = ReadKey(in, owned, shortKey);
    if (key.empty()) {
        ReadValue(in, depth, [&object](auto&& make) { object.AddChild(std::string(), make()); });
        return;
    }
    // Made first, so the object's store for this rare way is one for every kind of child.
    const JsonPaddedText padded{key};
    ReadValue(in, depth, [&object, padded](auto&& make) {
        JsonChild child = make();
        ChildMaker moved{child};
        object.SetMade(padded, moved);
    });
}

/// Reads an object's pairs into it. A pair of a plain key and a typed leaf or a plain text, or of a
/// short key and a container, lying in the buffer, is read through a cursor of its own, each of its bytes
/// checked once; any other pair goes through `ReadPair`. The decoder's position is kept up to date before
/// every store, so a failure leaves it where the general reads would.
[[gnu::noinline]] void ReadPairs(JsonDecoder& in, JsonObject& object, int32_t count, int depth) {
    std::string owned;
    char shortKey[JsonPaddedText::kSlack] = {};
    const uint8_t* at = in.Cursor();
    const uint8_t* end = in.End();
    for (int32_t i = 0; i < count; ++i) {
        // The buffer's spare room past its end makes the first byte and the key's check safe to read.
        size_t keyLength = at[0];  // 0 for a key to read the general way
        const bool whole = static_cast<size_t>(end - at) >= keyLength + 2;
        if (keyLength - 1 < kShort) [[likely]] {
            if (!whole || !JsonDecoder::IsAsciiWithin16(at + 1, keyLength)) {
                keyLength = 0;
            }
        } else if (keyLength - 1 >= 0x7F || !whole || !JsonDecoder::IsAscii(at + 1, keyLength)) {
            keyLength = 0;
        }
        if (keyLength == 0) {
            in.MoveTo(at);
            ReadPair(in, object, owned, shortKey, depth);
            at = in.Cursor();
            end = in.End();
            continue;
        }
        const JsonPaddedText key{std::string_view(reinterpret_cast<const char*>(at + 1), keyLength)};
        const uint8_t* value = at + 2 + keyLength;
        const auto ready = static_cast<size_t>(end - value);
        switch (value[-1]) {
            case JsonTag::kText: {
                if (ready == 0 || ready - 1 < value[0] || !PlainInBuffer(value + 1, value[0])) {
                    break;
                }
                TextMaker make{
                    JsonPaddedText{std::string_view(reinterpret_cast<const char*>(value + 1), value[0])}};
                at = value + 1 + value[0];
                in.MoveTo(at);
                object.SetMade(key, make);
                continue;
            }
            case JsonTag::kInt: {
                if (ready < 4) {
                    break;
                }
                IntMaker make{static_cast<int32_t>(JsonDecoder::LittleAt<uint32_t>(value))};
                at = value + 4;
                in.MoveTo(at);
                object.SetMade(key, make);
                continue;
            }
            case JsonTag::kDouble: {
                if (ready < 8) {
                    break;
                }
                DoubleMaker make{std::bit_cast<double>(JsonDecoder::LittleAt<uint64_t>(value))};
                at = value + 8;
                in.MoveTo(at);
                object.SetMade(key, make);
                continue;
            }
            case JsonTag::kBool: {
                if (ready < 1) {
                    break;
                }
                BoolMaker make{value[0] != 0};
                at = value + 1;
                in.MoveTo(at);
                object.SetMade(key, make);
                continue;
            }
            case JsonTag::kFloat: {
                if (ready < 4) {
                    break;
                }
                FloatMaker make{std::bit_cast<float>(JsonDecoder::LittleAt<uint32_t>(value))};
                at = value + 4;
                in.MoveTo(at);
                object.SetMade(key, make);
                continue;
            }
            case JsonTag::kArray:
            case JsonTag::kObject: {
                if (keyLength > kShort) {
                    break;
                }
                // The container's reads refill the buffer, so the key is set aside first (the buffer is
                // padded).
                std::memcpy(shortKey, at + 1, JsonPaddedText::kSlack);
                const JsonPaddedText kept{std::string_view(shortKey, keyLength)};
                in.MoveTo(value);
                JsonNodePtr node = ReadContainer(in, value[-1], depth);
                NodeMaker make{node};
                object.SetMade(kept, make);
                at = in.Cursor();
                end = in.End();
                continue;
            }
            default:
                break;
        }
        // A leaf cut by the buffer's end, a long or non-ASCII text, a container under a long key, or a
        // tag to report: the general way from the pair's start.
        in.MoveTo(at);
        ReadPair(in, object, owned, shortKey, depth);
        at = in.Cursor();
        end = in.End();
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
        ReadValue(in, 1, [&root](auto&& make) { root = make(); });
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
