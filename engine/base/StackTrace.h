// The calling thread's stack as text, one demangled frame per line.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

class StackTrace {
public:
    /// The frames above `Current` itself, innermost first, leaving out the `skip` innermost of them
    /// (0 starts with the caller). Each line is "  at <function> [<module>]" with the function
    /// demangled, or "  at <module>+0x<offset>" when it has no symbol. Frames the compiler inlined do
    /// not appear; at most 64 frames.
    static std::string Current(int32_t skip = 0);
};

}  // namespace engine
