// JsonValue: json-c reference counting, parsing with a depth limit and member access.
#include "game/analytics/JsonValue.h"

#include <json-c/json.h>

namespace game {

// Wraps json-c's manual reference counts in a value type. Each handle owns one reference: copies
// add one, moves hand it over, and `Release` gives it back. Parsed values come in through
// `TryParse` with the reference they were created with, while members borrowed from a parent go
// through `Wrap`, which adds one. Lookups that find nothing answer a fresh empty object, so calls
// can be chained without null checks.
JsonValue::JsonValue() : object(json_object_new_object()) {}

JsonValue::~JsonValue() {
    Release();
}

JsonValue::JsonValue(const JsonValue& other) : object(json_object_get(other.object)) {}

JsonValue& JsonValue::operator=(const JsonValue& other) {
    if (this != &other) {
        json_object* taken = json_object_get(other.object);
        Release();
        object = taken;
    }
    return *this;
}

// The source is left null, so its destructor has nothing to give back and the count stays the
// same.
JsonValue::JsonValue(JsonValue&& other) noexcept : object(other.object) {
    other.object = nullptr;
}

JsonValue& JsonValue::operator=(JsonValue&& other) noexcept {
    if (this != &other) {
        Release();
        object = other.object;
        other.object = nullptr;
    }
    return *this;
}

// The private constructor takes over a reference without adding one, so a borrowed pointer needs
// its own here; otherwise the handle's release would free a value its parent still uses.
JsonValue JsonValue::Wrap(json_object* value) {
    return value ? JsonValue(json_object_get(value)) : JsonValue();
}

JsonValue JsonValue::Parse(std::string_view text) {
    JsonValue value;
    // The result can be ignored because a failed parse leaves the empty object made above.
    TryParse(text, value);
    return value;
}

bool JsonValue::TryParse(std::string_view text, JsonValue& value) {
    json_tokener* tokener = json_tokener_new_ex(32);
    if (tokener == nullptr) {
        return false;
    }
    // json-c takes the length as an int. A longer text is not parsed at all and fails below
    // through the null result.
    json_object* parsed = text.size() <= static_cast<size_t>(INT32_MAX)
                              ? json_tokener_parse_ex(tokener, text.data(), static_cast<int>(text.size()))
                              : nullptr;
    const bool complete = json_tokener_get_error(tokener) == json_tokener_success;
    json_tokener_free(tokener);
    // A JSON `null` also arrives as a null pointer without an error, and counts as a failure here.
    // Putting a null object does nothing.
    if (!complete || parsed == nullptr) {
        json_object_put(parsed);
        return false;
    }
    value = JsonValue(parsed);
    return true;
}

bool JsonValue::IsObject() const {
    return json_object_is_type(object, json_type_object) != 0;
}

void JsonValue::Release() {
    if (object != nullptr) {
        json_object_put(object);
        object = nullptr;
    }
}

std::string JsonValue::GetString() const {
    // The type test is needed because json-c would answer other types with their JSON text.
    if (object == nullptr || json_object_get_type(object) != json_type_string) {
        return {};
    }
    return std::string(json_object_get_string(object),
                       static_cast<size_t>(json_object_get_string_len(object)));
}

JsonValue JsonValue::GetMember(const std::string& key) const {
    json_object* member = nullptr;
    // A member whose value is JSON `null` is found but has a null pointer, so it reads like a
    // missing one.
    if (object != nullptr && json_object_get_type(object) == json_type_object &&
        json_object_object_get_ex(object, key.c_str(), &member) && member != nullptr) {
        return Wrap(member);
    }
    return JsonValue();
}

int32_t JsonValue::MemberCount() const {
    if (object == nullptr || json_object_get_type(object) != json_type_object) {
        return 0;
    }
    return json_object_object_length(object);
}

// The iterator points straight into the object's linked list and holds no reference, so removing
// the member it stands on would leave it dangling.
JsonValue::MemberIterator JsonValue::FirstMember() {
    MemberIterator iterator;
    if (object != nullptr && json_object_get_type(object) == json_type_object) {
        iterator.entry = json_object_get_object(object)->head;
    }
    return iterator;
}

void JsonValue::NextMember(MemberIterator& iterator) const {
    if (iterator.entry != nullptr) {
        iterator.entry = iterator.entry->next;
    }
}

std::string JsonValue::MemberIterator::Key() const {
    return entry ? static_cast<const char*>(lh_entry_k(entry)) : std::string();
}

JsonValue JsonValue::MemberIterator::Value() const {
    return entry ? Wrap(static_cast<json_object*>(lh_entry_v(entry))) : JsonValue();
}

}  // namespace game
