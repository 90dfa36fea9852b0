// Fuzz target: the input-script reader; what it accepts is written back and reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/base/Exception.h"
#include "engine/input/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::InputScript script;
    try {
        script = engine::InputScript::Parse(text, "fuzz");
    } catch (const engine::FormatError&) {
        return 0;
    }
    if (!(engine::InputScript::Parse(script.ToText(), "again") == script)) {
        std::abort();
    }
    return 0;
}
