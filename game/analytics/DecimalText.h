// Reading the leading decimal integer of a text, as the client's stored settings and levels use it.
#pragma once

#include <cstdint>
#include <string_view>

namespace game {

/// Blanks, an optional sign, then decimal digits up to the first other character: "12ab" is 12, "ab"
/// and "" are 0; values beyond the 64-bit range saturate. Independent of the process locale.
int64_t LeadingDecimal(std::string_view text) noexcept;

}  // namespace game
