// Fuzz target: the analytics client's JSON value parser and its member access. Whatever it parses
// writes out (json-c's plain form) to a text that parses again, and from then on reading and writing
// change nothing. (The first write may differ: json-c keeps a number's own digits, such as "00".) The
// parser reads one value from the front of the text, and a number ends only at a character after it,
// so written texts are parsed with a blank after them.
#include <json-c/json.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/analytics/JsonValue.h"

namespace {

std::string Written(const game::JsonValue& value) {
    const char* text = json_object_to_json_string_ext(value.Native(), JSON_C_TO_STRING_PLAIN);
    if (text == nullptr) {
        std::abort();
    }
    return text;
}

// Reads every member the way the client reads answers.
void Walk(game::JsonValue value, int32_t depth) {
    (void)value.GetString();
    int32_t members = 0;
    for (game::JsonValue::MemberIterator it = value.FirstMember(); !it.AtEnd(); value.NextMember(it)) {
        ++members;
        const std::string key = it.Key();
        if (value.GetMember(key).Native() == nullptr) {
            std::abort();
        }
        if (depth < 40) {
            Walk(it.Value(), depth + 1);
        }
    }
    if (members != value.MemberCount()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const game::JsonValue value =
        game::JsonValue::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (value.Native() == nullptr) {
        std::abort();
    }
    Walk(value, 0);
    const std::string first = Written(value);
    const std::string second = Written(game::JsonValue::Parse(first + " "));
    if (Written(game::JsonValue::Parse(second + " ")) != second) {
        std::abort();
    }
    return 0;
}
