// The fixed constants of the client's binary formats and what every file of them shares: reading it
// whole, the trailing checksum and the scramble.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/analytics/ByteBuffer.h"

namespace game {

/// The multiplier of every checksum of the client's formats (events file, settings file, upload request).
inline constexpr uint32_t kChecksumMultiplier = 0x01000193;

using ScrambleTable = std::array<uint8_t, 256>;

/// A fixed permutation of 0..255 drawn by a seeded xorshift generator. The tables are part of the file
/// and request formats: a changed seed makes every stored file unreadable.
constexpr ScrambleTable MakeScrambleTable(uint32_t seed) {
    ScrambleTable table{};
    for (uint32_t i = 0; i < 256; ++i) {
        table[i] = static_cast<uint8_t>(i);
    }
    uint32_t x = seed;
    for (uint32_t i = 255; i > 0; --i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const uint32_t j = x % (i + 1);
        const uint8_t swapped = table[i];
        table[i] = table[j];
        table[j] = swapped;
    }
    return table;
}

inline constexpr ScrambleTable kEventsFileTable = MakeScrambleTable(0x53474F4C);
inline constexpr ScrambleTable kRequestTable = MakeScrambleTable(0x31514552);
inline constexpr ScrambleTable kSettingsTable = MakeScrambleTable(0x54455341);

/// Reads a whole file of the client; false, logging "<owner>::load" with the reason, when it is missing,
/// unreadable or empty.
bool ReadClientFile(const std::string& path, const char* owner, std::vector<uint8_t>& bytes);
/// Replaces the file with the buffer's bytes through a temporary file renamed into place; false, logging
/// "<owner>::save", when it cannot be written (the old file then stays as it was).
bool WriteClientFile(const std::string& path, const char* owner, const ByteBuffer& file);
/// Closes a written file: appends the checksum of [checksumFrom, length), cuts the capacity to the
/// length and scrambles the whole file with `table` at offset 0.
void SealFile(ByteBuffer& file, uint32_t checksumFrom, const ScrambleTable& table);
/// Unscrambles a whole file read from disk (the first step of every reader).
void UnscrambleFile(ByteBuffer& file, const ScrambleTable& table);
/// The checksum of [checksumFrom, capacity - 4) and the stored one at capacity - 4; false when the file
/// is too short to hold both.
bool ReadFileChecksums(ByteBuffer& file, uint64_t checksumFrom, uint32_t& computed, uint32_t& stored);

}  // namespace game
