// The object kind of the JSON model: keyed children in insertion order, freed positions reused.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/data/JsonChild.h"
#include "game/data/JsonNode.h"
#include "game/data/JsonRoom.h"

namespace game {

/// Pairs of key text and child node. Keys compare ordinally. Enumeration follows insertion order, except
/// that a removed pair leaves its position free and the next new key takes the most recently freed one;
/// replacing a value keeps its position.
class JsonObject final : public JsonNode {
public:
    using JsonNode::Add;
    using JsonNode::Get;
    using JsonNode::Remove;
    using JsonNode::Set;

    /// Walks the pairs (key, value) in enumeration order; the step after a change raises
    /// `InvalidOperationError`.
    class Iterator {
    public:
        Iterator(const JsonObject* owner, size_t position);
        std::pair<const std::string&, const JsonNodePtr&> operator*() const;
        Iterator& operator++();
        bool operator==(const Iterator& other) const noexcept { return position_ == other.position_; }

    private:
        void SkipFree() noexcept;

        const JsonObject* owner_;
        size_t position_;
        uint64_t version_;
    };

    /// A new empty object.
    static std::shared_ptr<JsonObject> New();
    /// A new empty object with room for `pairs` pairs in its own heap block (for readers that know the
    /// count).
    static std::shared_ptr<JsonObject> New(size_t pairs);
    /// The same, the block cut from one of `slabs` (for readers that make a whole tree in one go).
    static std::shared_ptr<JsonObject> New(size_t pairs, JsonSlabs& slabs);

    /// An empty key: `node` goes under a fresh random key (36-character hyphenated hex); a present key:
    /// its value is replaced in place; else a new pair.
    void Add(std::string_view key, JsonNodePtr node) override;
    /// The value of the pair at `index` in enumeration order; null when out of range.
    JsonNodePtr Get(int32_t index) override;
    /// Replaces the value of the pair at `index`; nothing when out of range.
    void Set(int32_t index, JsonNodePtr value) override;
    /// The value under `key`, or a new pending node (parent this object, that key) when missing.
    JsonNodePtr Get(std::string_view key) override;
    /// Replaces the value under `key` (the empty key included), or adds a new pair.
    void Set(std::string_view key, JsonNodePtr value) override;
    int32_t get_Count() const override;
    /// Removes the pair under `key` and returns its value; null when absent.
    JsonNodePtr Remove(std::string_view key) override;
    /// Removes the pair at `index` in enumeration order and returns its value; null when out of range.
    JsonNodePtr Remove(int32_t index) override;
    /// Removes the first pair whose value is `node` itself and returns `node`; null when none holds it.
    JsonNodePtr Remove(const JsonNodePtr& node) override;
    /// The pair values in enumeration order.
    JsonChildren get_Children() override;
    std::shared_ptr<JsonObject> get_AsObject() override;

    /// Pair iteration (key, value) in enumeration order; changing the object while iterating raises
    /// `InvalidOperationError` at the next step.
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, entries_.size()); }

    /// Replaces the value under `key` or adds the pair, as `Set`, with a child as the readers make it.
    void SetChild(std::string key, JsonChild child);
    /// As `SetChild` with a text leaf holding `text`, or with `node`; the key and the leaf are made where
    /// they are stored.
    void SetText(std::string_view key, std::string_view text) {
        SetMade(key, [text] { return JsonChild::Text(text); });
    }
    void SetNode(std::string_view key, JsonNodePtr node) {
        SetMade(key, [&node] { return JsonChild(std::move(node)); });
    }
    /// As `SetChild`, the key made where it is stored.
    void SetLeaf(std::string_view key, JsonChild leaf) {
        SetMade(key, [&leaf] { return std::move(leaf); });
    }
    /// As `SetChild` with the child `make()` gives. A key new to a small object without free positions
    /// (what readers store) is appended here, the child made in its place; the rest takes the general path.
    template <typename Make>
    void SetMade(std::string_view key, Make&& make) {
        SetMadeAs(key, key, make);
    }
    /// The same with a key whose bytes lie in a padded buffer.
    template <typename Make>
    void SetMade(JsonPaddedText key, Make&& make) {
        SetMadeAs(key, key.text, make);
    }
    /// The same as `Add` (an empty key gets a fresh key).
    void AddChild(std::string key, JsonChild child);
    /// Room for `count` more pairs.
    void Reserve(size_t count) { entries_.reserve(entries_.size() + count); }

    JsonObject() = default;
    /// An object whose first pairs go in `room` (see `New(size_t)`).
    explicit JsonObject(const JsonRoomPlace& room);

protected:
    void AppendCompact(std::string& out, int depth) const override;
    void AppendIndented(std::string& out, std::string_view prefix, int depth) const override;
    void Write(JsonEncoder& out, int depth) const override;
    void PrefetchChildren() const override;

private:
    /// `SetMade` with `key` as the stored key is made from it and `view` as its text.
    template <typename Key, typename Make>
    void SetMadeAs(const Key& key, std::string_view view, Make& make) {
        if (freeCount_ == 0) {
            const uint64_t bit = KeyBit(view);
            if (buckets_.empty()) {
                if ((keyBits_ & bit) == 0 && entries_.size() < kWalkedPairs) {
                    Append(key, make, bit, -1);
                    return;
                }
            } else if (entries_.size() < buckets_.size()) {
                // Room in the table: the key's chain tells at once whether it is new.
                int32_t& head = buckets_[BucketOf(view)];
                if (FindInChain(head, view) < 0) {
                    const auto index = static_cast<int32_t>(entries_.size());
                    Append(key, make, bit, head);
                    head = index;
                    return;
                }
            }
        }
        SetChildAt(view, make());
    }

    /// One pair; a free one (not `kUsed`) links the free list through its value's `link`, a used one its
    /// lookup chain.
    struct Entry {
        template <typename Make>
        Entry(std::string&& k, Make& make) : key(std::move(k)), value(make()) {}
        template <typename Make>
        Entry(std::string_view k, Make& make) : key(JsonString(k)), value(make()) {}
        template <typename Make>
        Entry(JsonPaddedText k, Make& make) : key(JsonString(k)), value(make()) {}
        std::string key;
        JsonChild value;
    };
    static constexpr uint8_t kUsed = 1;
    /// Objects up to this size find keys by walking their pairs; larger ones keep hash chains.
    static constexpr size_t kWalkedPairs = 8;

    bool IsUsed(const Entry& entry) const noexcept { return (entry.value.flags & kUsed) != 0; }
    /// The index of the pair under `key`, or -1.
    int32_t FindEntry(std::string_view key) const noexcept;
    /// The index of the pair at `position` in enumeration order, or -1.
    int32_t EntryAt(int32_t position) const noexcept;
    /// `SetChild` with the child `make()` gives, made only once its place is known.
    template <typename Key, typename Make>
    void Put(Key&& key, Make&& make);
    /// Appends the pair of a new `key` (whose bit is `bit`), linked to `next` in its chain.
    template <typename Key, typename Make>
    void Append(const Key& key, Make& make, uint64_t bit, int32_t next) {
        ++version_;
        keyBits_ |= bit;
        JsonChild& value = entries_.emplace_back(key, make).value;
        value.flags = kUsed;
        value.link = next;
    }
    /// The entry holding `key` in the chain starting at `head`, or -1.
    int32_t FindInChain(int32_t head, std::string_view key) const noexcept {
        for (int32_t i = head; i >= 0; i = entries_[static_cast<size_t>(i)].value.link) {
            if (entries_[static_cast<size_t>(i)].key == key) {
                return i;
            }
        }
        return -1;
    }
    /// `SetChild` with a key still to be made.
    void SetChildAt(std::string_view key, JsonChild child);
    void RemoveEntry(int32_t index);
    void Rehash(size_t buckets);
    size_t BucketOf(std::string_view key) const noexcept { return HashOf(key) & (buckets_.size() - 1); }
    /// A hash of `key` read a word at a time (short keys in overlapping words), mixed well enough for
    /// power-of-two tables.
    static uint64_t HashOf(std::string_view key) noexcept {
        constexpr uint64_t kMix = 0x9E3779B97F4A7C15u;
        const char* bytes = key.data();
        const size_t size = key.size();
        uint64_t hash = (size + 1) * kMix;
        uint64_t last;
        if (size >= 8) {
            for (size_t i = 0; i + 8 < size; i += 8) {
                hash = (hash ^ Load<uint64_t>(bytes + i)) * kMix;
                hash ^= hash >> 29;
            }
            last = Load<uint64_t>(bytes + size - 8);
        } else if (size >= 4) {
            last = Load<uint32_t>(bytes) | Load<uint32_t>(bytes + size - 4) << 32;
        } else if (size > 0) {
            last = static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[size / 2]) << 8 |
                   static_cast<unsigned char>(bytes[size - 1]) << 16;
        } else {
            last = 0;
        }
        hash = (hash ^ last) * kMix;
        return hash ^ (hash >> 32);
    }
    template <typename U>
    static uint64_t Load(const char* bytes) noexcept {
        U word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    }
    /// The bit of `keyBits_` standing for `key` (from its size and end bytes).
    static uint64_t KeyBit(std::string_view key) noexcept {
        const size_t mix = key.empty() ? 0
                                       : key.size() * 7 + static_cast<unsigned char>(key.front()) * 3 +
                                             static_cast<unsigned char>(key.back());
        return uint64_t{1} << (mix & 63);
    }

    std::vector<Entry, JsonRoomAllocator<Entry>> entries_;
    std::vector<int32_t> buckets_;  // empty while the object is small
    int32_t freeList_ = -1;
    int32_t freeCount_ = 0;
    uint64_t version_ = 0;
    // The bits of every key stored since the object was made: a key whose bit is clear is absent, found
    // so without a walk.
    uint64_t keyBits_ = 0;
};

}  // namespace game
