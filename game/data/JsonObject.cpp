// Object operations: keyed and positional access over the insertion-ordered pairs, and the writers.
#include "game/data/JsonObject.h"

#include <cstdio>

#include "engine/base/Guid.h"
#include "game/data/JsonPendingNode.h"

namespace game {

std::shared_ptr<JsonObject> JsonObject::New() {
    return std::make_shared<JsonObject>();
}

void JsonObject::Add(std::string_view key, JsonNodePtr node) {
    if (key.empty()) {
        pairs.Add(engine::Guid::NewGuid().ToString(), std::move(node));
    } else {
        pairs.Set(std::string(key), std::move(node));
    }
}

const std::string* JsonObject::KeyAt(int32_t index) const {
    if (index < 0 || index >= pairs.get_Count()) {
        return nullptr;
    }
    int32_t position = 0;
    for (const auto& pair : pairs) {
        if (position++ == index) {
            return &pair.first;
        }
    }
    return nullptr;
}

JsonNodePtr JsonObject::Get(int32_t index) {
    const std::string* key = KeyAt(index);
    return key == nullptr ? nullptr : pairs.Get(*key);
}

void JsonObject::Set(int32_t index, JsonNodePtr value) {
    if (const std::string* key = KeyAt(index)) {
        const std::string copy = *key;
        pairs.Set(copy, std::move(value));
    }
}

JsonNodePtr JsonObject::Get(std::string_view key) {
    std::string text(key);
    if (const JsonNodePtr* value = pairs.Find(text)) {
        return *value;
    }
    return std::make_shared<JsonPendingNode>(Self(), std::move(text));
}

void JsonObject::Set(std::string_view key, JsonNodePtr value) {
    pairs.Set(std::string(key), std::move(value));
}

int32_t JsonObject::get_Count() const {
    return pairs.get_Count();
}

JsonNodePtr JsonObject::Remove(std::string_view key) {
    const std::string text(key);
    const JsonNodePtr* value = pairs.Find(text);
    if (value == nullptr) {
        return nullptr;
    }
    JsonNodePtr removed = *value;
    pairs.Remove(text);
    return removed;
}

JsonNodePtr JsonObject::Remove(int32_t index) {
    const std::string* key = KeyAt(index);
    if (key == nullptr) {
        return nullptr;
    }
    const std::string copy = *key;
    return Remove(std::string_view(copy));
}

JsonNodePtr JsonObject::Remove(const JsonNodePtr& node) {
    for (const auto& pair : pairs) {
        if (pair.second == node) {
            const std::string key = pair.first;
            pairs.Remove(key);
            return node;
        }
    }
    return nullptr;
}

JsonChildren JsonObject::get_Children() {
    auto self = std::static_pointer_cast<JsonObject>(Self());
    auto it = self->pairs.begin();
    return JsonChildren([self, it](JsonNodePtr& out) mutable {
        if (it == self->pairs.end()) {
            return false;
        }
        out = (*it).second;
        ++it;
        return true;
    });
}

std::shared_ptr<JsonObject> JsonObject::get_AsObject() {
    return std::static_pointer_cast<JsonObject>(Self());
}

void JsonObject::AppendCompact(std::string& out, int depth) const {
    CheckWriteDepth(depth);
    out += '{';
    bool first = true;
    for (const auto& pair : pairs) {
        if (!first) {
            out += ',';
        }
        first = false;
        out += '"';
        out += Escape(pair.first);
        out += "\":";
        AppendChildCompact(out, pair.second, depth + 1);
    }
    out += '}';
}

void JsonObject::AppendIndented(std::string& out, std::string_view prefix, int depth) const {
    CheckWriteDepth(depth);
    const std::string inner = std::string(prefix) + std::string(kIndentUnit);
    out += '{';
    bool first = true;
    for (const auto& pair : pairs) {
        if (!first) {
            out += ',';
        }
        first = false;
        out += '\n';
        out += inner;
        out += '"';
        out += Escape(pair.first);
        out += "\": ";
        AppendChildIndented(out, pair.second, inner, depth + 1);
    }
    out += '\n';
    out += prefix;
    out += '}';
}

}  // namespace game
