// The runtime's console output, kept in the log rather than on standard output.
#pragma once

#include <string_view>

namespace engine {

class Console {
public:
    /// Writes `text` as a `Log` entry of category "Console".
    static void WriteLine(std::string_view text);
};

}  // namespace engine
