// Array operations: positional access with append past the end, and its text and binary writers.
#include "game/data/JsonArray.h"

#include "game/data/JsonPendingNode.h"

namespace game {

std::shared_ptr<JsonArray> JsonArray::New() {
    return std::make_shared<JsonArray>();
}

void JsonArray::Add(std::string_view, JsonNodePtr node) {
    items.Add(std::move(node));
}

JsonNodePtr JsonArray::Get(int32_t index) {
    if (index >= 0 && index < items.get_Count()) {
        return items[index];
    }
    return std::make_shared<JsonPendingNode>(Self(), std::nullopt);
}

void JsonArray::Set(int32_t index, JsonNodePtr value) {
    if (index >= 0 && index < items.get_Count()) {
        items.Set(index, std::move(value));
    } else {
        items.Add(std::move(value));
    }
}

JsonNodePtr JsonArray::Get(std::string_view) {
    return std::make_shared<JsonPendingNode>(Self(), std::nullopt);
}

void JsonArray::Set(std::string_view, JsonNodePtr value) {
    items.Add(std::move(value));
}

int32_t JsonArray::get_Count() const {
    return items.get_Count();
}

JsonNodePtr JsonArray::Remove(int32_t index) {
    if (index < 0 || index >= items.get_Count()) {
        return nullptr;
    }
    JsonNodePtr removed = items[index];
    items.RemoveAt(index);
    return removed;
}

JsonNodePtr JsonArray::Remove(const JsonNodePtr& node) {
    for (int32_t i = 0; i < items.get_Count(); ++i) {
        if (items[i] == node) {
            items.RemoveAt(i);
            break;
        }
    }
    return node;
}

JsonChildren JsonArray::get_Children() {
    auto self = std::static_pointer_cast<JsonArray>(Self());
    auto it = self->items.begin();
    return JsonChildren([self, it](JsonNodePtr& out) mutable {
        if (it == self->items.end()) {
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
    for (const JsonNodePtr& item : items) {
        if (!first) {
            out += ',';
        }
        first = false;
        AppendChildCompact(out, item, depth + 1);
    }
    out += ']';
}

void JsonArray::AppendIndented(std::string& out, std::string_view prefix, int depth) const {
    CheckWriteDepth(depth);
    const std::string inner = std::string(prefix) + std::string(kIndentUnit);
    out += '[';
    bool first = true;
    for (const JsonNodePtr& item : items) {
        if (!first) {
            out += ',';
        }
        first = false;
        out += '\n';
        out += inner;
        AppendChildIndented(out, item, inner, depth + 1);
    }
    out += '\n';
    out += prefix;
    out += ']';
}

}  // namespace game
