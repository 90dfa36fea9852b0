// The array kind of the JSON model: an ordered list of child nodes.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "game/data/JsonChild.h"
#include "game/data/JsonNode.h"
#include "game/data/JsonRoom.h"

namespace game {

/// An ordered list of children (a child may be null: a missing child, which the writers refuse).
class JsonArray final : public JsonNode {
public:
    using JsonNode::Add;
    using JsonNode::Get;
    using JsonNode::Remove;
    using JsonNode::Set;

    /// Walks the elements in order; the step after a change raises `InvalidOperationError`.
    class Iterator {
    public:
        using value_type = JsonNodePtr;
        using difference_type = std::ptrdiff_t;

        Iterator(const JsonArray* owner, size_t position)
            : owner_(owner), position_(position), version_(owner->version_) {}
        const JsonNodePtr& operator*() const;
        Iterator& operator++();
        bool operator==(const Iterator& other) const noexcept { return position_ == other.position_; }

    private:
        const JsonArray* owner_;
        size_t position_;
        uint64_t version_;
    };

    /// A new empty array.
    static std::shared_ptr<JsonArray> New();
    /// A new empty array with room for `count` children in its own heap block (for readers that know
    /// the count).
    static std::shared_ptr<JsonArray> New(size_t count);
    /// The same, the block cut from one of `slabs` (for readers that make a whole tree in one go).
    static std::shared_ptr<JsonArray> New(size_t count, JsonSlabs& slabs);

    /// Appends `node`; the key is ignored.
    void Add(std::string_view key, JsonNodePtr node) override;
    /// The element at `index`, or a new pending node (parent this array) when out of range.
    JsonNodePtr Get(int32_t index) override;
    /// Replaces the element at `index`, or appends when out of range (negative included).
    void Set(int32_t index, JsonNodePtr value) override;
    /// A new pending node with this array as parent (so writing through it appends).
    JsonNodePtr Get(std::string_view key) override;
    /// Appends `value`; the key is ignored.
    void Set(std::string_view key, JsonNodePtr value) override;
    int32_t get_Count() const override;
    /// Removes and returns the element at `index`; null when out of range.
    JsonNodePtr Remove(int32_t index) override;
    /// Removes the first element that is `node` itself; returns `node` whether or not it was held.
    JsonNodePtr Remove(const JsonNodePtr& node) override;
    JsonChildren get_Children() override;
    std::shared_ptr<JsonArray> get_AsArray() override;

    /// Element iteration in order; changing the array while iterating raises `InvalidOperationError`
    /// at the next step.
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, items_.size()); }

    /// Appends a child as the readers make it (an unmade leaf, or a node).
    void AddChild(JsonChild child);
    /// Appends a text leaf holding `text`, made where it is stored.
    void AddText(std::string_view text) {
        AddMade([text] { return JsonChild::Text(text); });
    }
    /// Appends the child `make()` gives, made in its place.
    template <typename Make>
    void AddMade(Make&& make) {
        items_.emplace_back(Made<Make>{make});
        ++version_;
    }
    /// Room for `count` more children.
    void Reserve(size_t count) { items_.reserve(items_.size() + count); }

    JsonArray() = default;
    /// An array whose first children go in `room` (see `New(size_t)`).
    explicit JsonArray(const JsonRoomPlace& room);

protected:
    void AppendCompact(std::string& out, int depth) const override;
    void AppendIndented(std::string& out, std::string_view prefix, int depth) const override;
    void Write(JsonEncoder& out, int depth) const override;
    void PrefetchChildren() const override;

private:
    /// Converts to the child its maker gives, so `emplace_back` makes it in place.
    template <typename Make>
    struct Made {
        Make& make;
        operator JsonChild() const { return make(); }
    };

    std::vector<JsonChild, JsonRoomAllocator<JsonChild>> items_;
    uint64_t version_ = 0;
};

}  // namespace game
