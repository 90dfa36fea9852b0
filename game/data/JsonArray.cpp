// Array operations: positional access with append past the end, and its text and binary writers.
#include "game/data/JsonArray.h"

#include "engine/base/CollectionChecks.h"
#include "game/data/JsonPendingNode.h"

namespace game {

const JsonNodePtr& JsonArray::Iterator::operator*() const {
    engine::CheckNotModified(version_, owner_->version_);
    // `Node()` may turn an unmade leaf into a node in place, but that leaves the version alone, so
    // reading elements does not end a walk.
    return owner_->items_[position_].Node();
}

JsonArray::Iterator& JsonArray::Iterator::operator++() {
    engine::CheckNotModified(version_, owner_->version_);
    ++position_;
    return *this;
}

std::shared_ptr<JsonArray> JsonArray::New() {
    return std::make_shared<JsonArray>();
}

std::shared_ptr<JsonArray> JsonArray::New(size_t count) {
    // The count is only a hint, so one that does not fit 32 bits gives a plain array; the cast
    // below would otherwise cut 2^32 + 1 down to 1.
    if (count == 0 || count > UINT32_MAX) {
        return New();
    }
    return MakeWithRoom<JsonArray, JsonChild>(static_cast<uint32_t>(count));
}

std::shared_ptr<JsonArray> JsonArray::New(size_t count, JsonSlabs& slabs) {
    if (count > UINT32_MAX) {
        return New();
    }
    return MakeWithRoom<JsonArray, JsonChild>(static_cast<uint32_t>(count), &slabs);
}

JsonArray::JsonArray(const JsonRoomPlace& room) : items_(JsonRoomAllocator<JsonChild>(room)) {
    // Asks for the whole room in one allocation, before any child is added; growing child by child
    // would start with smaller requests.
    items_.reserve(room.count);
}

void JsonArray::AddChild(JsonChild child) {
    items_.push_back(std::move(child));
    ++version_;
}

void JsonArray::Add(std::string_view, JsonNodePtr node) {
    AddChild(JsonChild(std::move(node)));
}

JsonNodePtr JsonArray::Get(int32_t index) {
    if (index >= 0 && static_cast<size_t>(index) < items_.size()) {
        return items_[static_cast<size_t>(index)].Node();
    }
    // Reading out of range leaves the array and its version as they are; only a later write
    // through the pending node can append.
    return std::make_shared<JsonPendingNode>(Self(), std::nullopt);
}

void JsonArray::Set(int32_t index, JsonNodePtr value) {
    if (index >= 0 && static_cast<size_t>(index) < items_.size()) {
        items_[static_cast<size_t>(index)] = JsonChild(std::move(value));
        ++version_;
    } else {
        // No gap is filled: setting index 7 of a 3-element array stores the value at index 3.
        AddChild(JsonChild(std::move(value)));
    }
}

JsonNodePtr JsonArray::Get(std::string_view) {
    return std::make_shared<JsonPendingNode>(Self(), std::nullopt);
}

void JsonArray::Set(std::string_view, JsonNodePtr value) {
    AddChild(JsonChild(std::move(value)));
}

int32_t JsonArray::get_Count() const {
    return static_cast<int32_t>(items_.size());
}

JsonNodePtr JsonArray::Remove(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) {
        return nullptr;
    }
    // Taken before the erase destroys the slot; an unmade leaf becomes a node here, so the caller
    // gets one that outlives its place.
    JsonNodePtr removed = items_[static_cast<size_t>(index)].Node();
    items_.erase(items_.begin() + index);
    ++version_;
    return removed;
}

JsonNodePtr JsonArray::Remove(const JsonNodePtr& node) {
    for (size_t i = 0; i < items_.size(); ++i) {
        // Compares identity, not content, so the search makes no leaf into a node; a null `node`
        // matches the first missing child.
        if (items_[i].Is(node.get())) {
            items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
            ++version_;
            break;
        }
    }
    return node;
}

JsonChildren JsonArray::get_Children() {
    // The iterator holds only a raw pointer to its array, so the closure keeps `self` to hold the
    // array alive for as long as the walk exists.
    auto self = std::static_pointer_cast<JsonArray>(Self());
    auto it = self->begin();
    return JsonChildren([self, it](JsonNodePtr& out) mutable {
        if (it == self->end()) {
            return false;
        }
        out = *it;
        ++it;
        return true;
    });
}

std::shared_ptr<JsonArray> JsonArray::get_AsArray() {
    return std::static_pointer_cast<JsonArray>(Self());
}

void JsonArray::AppendCompact(std::string& out, int depth) const {
    CheckWriteDepth(depth);
    out += '[';
    bool first = true;
    for (const JsonChild& item : items_) {
        if (!first) {
            out += ',';
        }
        first = false;
        // Unmade leaves are written straight from their stored value, so writing text makes no
        // nodes.
        item.AppendText(out, {}, false, depth + 1);
    }
    out += ']';
}

void JsonArray::AppendIndented(std::string& out, std::string_view prefix, int depth) const {
    CheckWriteDepth(depth);
    const std::string inner = std::string(prefix) + std::string(kIndentUnit);
    out += '[';
    bool first = true;
    for (const JsonChild& item : items_) {
        if (!first) {
            out += ',';
        }
        first = false;
        out += '\n';
        out += inner;
        item.AppendText(out, inner, true, depth + 1);
    }
    // Written for an empty array too, which therefore comes out as two lines, `[` and the prefixed
    // `]`.
    out += '\n';
    out += prefix;
    out += ']';
}

}  // namespace game
