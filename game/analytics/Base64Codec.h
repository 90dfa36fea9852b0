// Base64 (standard alphabet, "=" padding) of the upload request and the remote parameters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game {

/// The Base64 text of `length` bytes (4 characters per started group of 3).
std::string Base64Encode(const void* bytes, size_t length);
/// Replaces `output` with the decoded bytes; their number, 0 for an empty text, -1 (output emptied)
/// for a length that is not a multiple of 4, a character outside the alphabet or misplaced padding.
int32_t Base64Decode(std::vector<uint8_t>& output, std::string_view text);

}  // namespace game
