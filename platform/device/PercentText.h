// Percent-encoding of arbitrary bytes into file names and line fields.
#pragma once

#include <string>
#include <string_view>

namespace device {

/// Every byte outside [A-Za-z0-9_-] as %XX (upper-case hex), so the text holds no separator, dot or
/// slash.
std::string PercentEncode(std::string_view bytes);
/// Undoes `PercentEncode` (any byte without a "%" stands for itself); false when a "%" is not followed
/// by two hex digits.
bool PercentDecode(std::string_view text, std::string& bytes);

}  // namespace device
