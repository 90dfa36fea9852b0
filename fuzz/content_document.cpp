// Fuzz target: the strict content reader; what it accepts is written back and reads the same, and every
// position it gives lies inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/ContentDocument.h"

namespace {

using Json = engine::ContentDocument::Json;

// Runs the bytes through the strict parser and aborts when one of its promises is broken. The
// count made here, one more than the newlines ("a\nb" gives 2, empty text 1), is the upper bound
// for line numbers in a rejection's error and in the positions looked up while Walk goes through
// an accepted tree. That tree is then written, parsed again and compared as a whole.
int32_t LineCount(std::string_view text) {
    int32_t lines = 1;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

// Visits every value's pointer.
void Walk(const Json& value, const std::string& pointer,
          const std::function<void(const std::string&)>& visit) {
    // The visit comes before the descent, so scalars, empty containers and the root, whose pointer
    // is the empty string, are checked too.
    visit(pointer);
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            Walk(member, engine::JsonPointerChild(pointer, key), visit);
        }
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i) {
            Walk(value[i], engine::JsonPointerChild(pointer, i), visit);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int32_t lines = LineCount(text);
    engine::ContentDocument document;
    try {
        document = engine::ContentDocument::Parse(text, "fuzz.json");
    } catch (const engine::ContentError& error) {
        if (error.get_line() < 1 || error.get_line() > lines || error.get_column() < 1) {
            std::abort();
        }
        return 0;
    }
    Walk(document.get_root(), "", [&](const std::string& pointer) {
        const engine::ContentPosition at = document.PositionOf(pointer);
        if (at.line < 1 || at.line > lines || at.column < 1) {
            std::abort();
        }
    });
    const std::string written = engine::ContentText(document.get_root());
    // This parse stands outside the try, so a ContentError on the written text escapes and ends
    // the run as a failure too.
    if (engine::ContentDocument::Parse(written, "again.json").get_root() != document.get_root()) {
        std::abort();
    }
    return 0;
}
