// A counted handle over a json-c value, through which the client reads its server answers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct json_object;
struct lh_entry;

namespace game {

/// Holds one reference to a json-c value and is never empty while in use: a missing value is a new
/// empty JSON object. Copies share the value (each holds its own reference).
class JsonValue {
public:
    /// The members of an object value in insertion order.
    class MemberIterator {
    public:
        bool AtEnd() const { return entry == nullptr; }
        /// The member's name (empty at the end).
        std::string Key() const;
        /// The member's value (an empty object at the end).
        JsonValue Value() const;

    private:
        friend class JsonValue;
        const lh_entry* entry = nullptr;
    };

    /// A new empty object.
    JsonValue();
    ~JsonValue();
    JsonValue(const JsonValue& other);
    JsonValue& operator=(const JsonValue& other);
    JsonValue(JsonValue&& other) noexcept;
    JsonValue& operator=(JsonValue&& other) noexcept;

    /// A handle taking an additional reference on `object`, or a new empty object for null.
    static JsonValue Wrap(json_object* object);
    /// The parsed value of `text` (nesting depth at most 32), or a new empty object when it is not JSON.
    static JsonValue Parse(std::string_view text);
    /// Replaces `value` by the parsed value of `text` (nesting depth at most 32); false, leaving `value`
    /// as it was, when `text` is not one whole JSON value.
    static bool TryParse(std::string_view text, JsonValue& value);
    /// Drops the reference; the handle is empty until it is assigned again.
    void Release();

    /// True for an object value.
    bool IsObject() const;
    /// The characters of a string value, else empty text.
    std::string GetString() const;
    /// The member `key` of an object value, else a new empty object.
    JsonValue GetMember(const std::string& key) const;
    /// The number of members of an object value, else 0.
    int32_t MemberCount() const;
    /// Iteration over the members (at its end at once for a value that is not an object). The
    /// iterator stays valid while this handle holds its value.
    MemberIterator FirstMember();
    void NextMember(MemberIterator& iterator) const;

    json_object* Native() const { return object; }

private:
    explicit JsonValue(json_object* owned) : object(owned) {}

    json_object* object = nullptr;
};

}  // namespace game
