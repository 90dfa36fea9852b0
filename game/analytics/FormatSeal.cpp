// The seal of the client's files: a trailing checksum, then a scramble of every byte.
#include "game/analytics/FormatSeal.h"

#include <exception>
#include <span>

#include "engine/base/File.h"
#include "game/analytics/LogFacility.h"

namespace game {

// Moves whole files between disk and memory and applies the checksum and scramble around them.
// Writing runs `SealFile` and then `WriteClientFile`; reading runs `ReadClientFile`,
// `UnscrambleFile` and then `ReadFileChecksums`, whose two values the caller must compare. File
// exceptions end here as a logged false.
bool ReadClientFile(const std::string& path, const char* owner, std::vector<uint8_t>& bytes) {
    try {
        bytes = engine::File::ReadAllBytes(path);
    } catch (const std::exception&) {
        LogError("%s::load 中，文件无法读取: %s", owner, path.c_str());
        return false;
    }
    if (bytes.empty()) {
        LogError("%s::load 中，文件数据长度无效: %d", owner, 0);
        return false;
    }
    return true;
}

bool WriteClientFile(const std::string& path, const char* owner, const ByteBuffer& file) {
    try {
        engine::File::WriteAtomic(path, std::span<const uint8_t>(file.Data(), file.Length()));
    } catch (const std::exception&) {
        LogError("%s::save 中，文件无法创建或打开: %s", owner, path.c_str());
        return false;
    }
    return true;
}

void SealFile(ByteBuffer& file, uint32_t checksumFrom, const ScrambleTable& table) {
    // The order matters: the checksum is taken over plain bytes, and the scramble then covers the
    // checksum too. Readers find the checksum from the capacity, so the capacity must first shrink
    // to the length.
    file.WriteInt(file.Checksum(checksumFrom, file.Length(), kChecksumMultiplier));
    file.Resize(file.Length());
    file.Scramble(0, file.Length() - 1, table.data(), static_cast<uint32_t>(table.size()), 0);
}

void UnscrambleFile(ByteBuffer& file, const ScrambleTable& table) {
    // An empty buffer has no last byte, and capacity - 1 would not be a valid end.
    if (file.Capacity() > 0) {
        file.Unscramble(0, file.Capacity() - 1, table.data(), static_cast<uint32_t>(table.size()), 0);
    }
}

bool ReadFileChecksums(ByteBuffer& file, uint64_t checksumFrom, uint32_t& computed, uint32_t& stored) {
    // The size test comes first so that capacity - 4 cannot go below zero. With capacity 20 and
    // start 8, bytes 8 to 15 are summed and the stored value is read at 16.
    if (file.Capacity() < 4 || checksumFrom > file.Capacity() - 4) {
        return false;
    }
    const uint64_t end = file.Capacity() - 4;
    computed = file.Checksum(checksumFrom, end, kChecksumMultiplier);
    stored = file.ReadInt(static_cast<int64_t>(end));
    return true;
}

}  // namespace game
