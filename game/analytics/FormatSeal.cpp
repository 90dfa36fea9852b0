// The seal of the client's files: a trailing checksum, then a scramble of every byte.
#include "game/analytics/FormatSeal.h"

namespace game {

void SealFile(ByteBuffer& file, uint32_t checksumFrom, const ScrambleTable& table) {
    file.WriteInt(file.Checksum(checksumFrom, file.Length(), kChecksumMultiplier));
    file.Resize(file.Length());
    file.Scramble(0, file.Length() - 1, table.data(), static_cast<uint32_t>(table.size()), 0);
}

void UnscrambleFile(ByteBuffer& file, const ScrambleTable& table) {
    if (file.Capacity() > 0) {
        file.Unscramble(0, file.Capacity() - 1, table.data(), static_cast<uint32_t>(table.size()), 0);
    }
}

bool ReadFileChecksums(ByteBuffer& file, uint64_t checksumFrom, uint32_t& computed, uint32_t& stored) {
    if (file.Capacity() < 4 || checksumFrom > file.Capacity() - 4) {
        return false;
    }
    const uint64_t end = file.Capacity() - 4;
    computed = file.Checksum(checksumFrom, end, kChecksumMultiplier);
    stored = file.ReadInt(static_cast<int64_t>(end));
    return true;
}

}  // namespace game
