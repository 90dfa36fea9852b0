// Reading the leading decimal integer of a text, as the client's stored settings and levels use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace game {

/// Blanks, an optional sign, then decimal digits up to the first other character: "12ab" is 12, "ab"
/// and "" are 0; values beyond the 64-bit range saturate. Independent of the process locale.
int64_t LeadingDecimal(std::string_view text) noexcept;
/// The same read from `at`, which moves past what was read: false, leaving `at` and `value` as they
/// were, when no digit follows the blanks and the sign.
bool ReadDecimal(std::string_view text, size_t& at, int64_t& value) noexcept;

}  // namespace game
