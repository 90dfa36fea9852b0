// TextWidth: ASCII text to its full-width forms and back.
#pragma once

#include <string>
#include <string_view>

namespace game {

class TextWidth {
public:
    /// Space becomes U+3000 and U+0021..U+007E become U+FF01..U+FF5E; everything else stays.
    static std::string ToFullWidth(std::string_view text);
    /// The reverse: U+3000 becomes a space and U+FF01..U+FF5E become U+0021..U+007E.
    static std::string ToHalfWidth(std::string_view text);
};

}  // namespace game
