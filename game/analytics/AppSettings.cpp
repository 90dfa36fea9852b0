// AppSettings: the settings file (magic, version, entries, random filler, checksum, scramble) and
// values with validity windows.
#include "game/analytics/AppSettings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <vector>

#include "engine/base/Clock.h"
#include "game/analytics/ByteBuffer.h"
#include "game/analytics/DecimalText.h"
#include "game/analytics/FormatSeal.h"
#include "game/analytics/LogFacility.h"

namespace game {
namespace {

// Holds string settings in memory and converts them to and from a checksummed, scrambled file.
// Saving takes two steps, entries into a buffer and then buffer to disk; loading runs the other
// way, and the same buffer links both steps. The offsets are absolute, with magic at 0, version at
// 4, count at 6 and entries from 10, so the buffer must be empty when a save begins. Validity
// windows are stored as part of the value text and are judged only when a value is read.
constexpr uint32_t kMagic = 0x53474F4C;  // "LOGS"
constexpr uint32_t kVersion = 1;
constexpr uint32_t kChecksumFrom = 6;
constexpr uint32_t kHeaderBytes = 10;
constexpr uint32_t kMinimumFile = 1024;
constexpr uint32_t kFillTo = kMinimumFile - 4;

// 0 when `path` is a folder or was made one; otherwise the error number.
int EnsureDirectory(const std::string& path, mode_t mode) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    }
    // EEXIST counts as success, since the folder may have appeared between the two calls.
    if (::mkdir(path.c_str(), mode) == 0 || errno == EEXIST) {
        return 0;
    }
    return errno;
}

// Creates every missing folder of `directory`; 0, or the error number of the first that failed.
int MakeDirectories(const std::string& directory, mode_t mode) {
    // Starting at 1 skips the root slash, and a doubled slash is passed over: "/a//b" makes "/a"
    // and then "/a//b".
    for (size_t slash = directory.find('/', 1); slash != std::string::npos;
         slash = directory.find('/', slash + 1)) {
        if (directory[slash - 1] == '/') {
            continue;
        }
        if (const int error = EnsureDirectory(directory.substr(0, slash), mode)) {
            return error;
        }
    }
    return EnsureDirectory(directory, mode);
}

}  // namespace

// Without a clock, system time in whole seconds is used; validity windows are compared in the same
// unit.
AppSettings::AppSettings(std::function<int64_t()> clock)
    : now(clock ? std::move(clock) : [] { return engine::Clock::UnixMicros() / 1000000; }) {}

int64_t AppSettings::Now() const {
    return now();
}

void AppSettings::save(ByteBuffer& buffer) {
    if (buffer.Remaining() < kMinimumFile) {
        buffer.Resize(buffer.Length() + kMinimumFile);
    }
    buffer.WriteInt(kMagic);
    buffer.WriteShort(kVersion);
    buffer.WriteInt(static_cast<uint32_t>(entries.size()));
    for (const auto& [key, value] : entries) {
        buffer.WriteString(key.c_str(), static_cast<int64_t>(key.size()));
        buffer.WriteString(value.c_str(), static_cast<int64_t>(value.size()));
    }
    // The filler carries no meaning; it keeps short files from showing how little they hold.
    while (buffer.Length() < kFillTo) {
        buffer.WriteByte(static_cast<uint32_t>(std::rand() % 255));
    }
    SealFile(buffer, kChecksumFrom, kSettingsTable);
}

int32_t AppSettings::save(const std::string& path, ByteBuffer& buffer) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        LogError("AppSettings::save 中，文件路径错误 %s", path.c_str());
        return -1;
    }
    const std::string directory = path.substr(0, slash);
    // For a file directly under the root the directory part is empty and there is nothing to
    // create.
    if (!directory.empty()) {
        if (const int error = MakeDirectories(directory, 0775)) {
            LogError("AppSettings::save 中，目录创建失败, errno=%d, file=%s", error, directory.c_str());
            return -1;
        }
    }
    buffer.Resize(buffer.Length());
    LogInfo("AppSettings::save 中，保存数据大小: %d", static_cast<int32_t>(buffer.Length()));
    if (!WriteClientFile(path, "AppSettings", buffer)) {
        return -1;
    }
    LogInfo("AppSettings::save %s 完毕", path.c_str());
    return 0;
}

// Only brings the raw bytes into the buffer and returns their number; the overload below checks
// and parses them.
int32_t AppSettings::load(const std::string& path, ByteBuffer& buffer) {
    LogInfo("AppSettings.load: %s", path.c_str());
    std::vector<uint8_t> bytes;
    if (!ReadClientFile(path, "AppSettings", bytes)) {
        return -1;
    }
    buffer.Assign(bytes.data(), bytes.size());
    LogInfo("AppSettings::load %s 完成", path.c_str());
    return static_cast<int32_t>(std::min<size_t>(bytes.size(), std::numeric_limits<int32_t>::max()));
}

int32_t AppSettings::load(ByteBuffer& buffer) {
    // Cleared before any check, so a failed load leaves no entries rather than the earlier ones.
    entries.clear();
    const uint64_t size = buffer.Capacity();
    // Header and checksum at least; the entries lie between them.
    if (size < kHeaderBytes + 4) {
        LogError("AppSettings::load 中，文件数据长度无效: %d", static_cast<int32_t>(size));
        return -1;
    }
    UnscrambleFile(buffer, kSettingsTable);
    const uint32_t magic = buffer.ReadInt();
    if (magic != kMagic) {
        LogError("AppSettings::load 中，文件标识无效: %x", magic);
        return -1;
    }
    const uint32_t version = buffer.ReadShort();
    if (version != kVersion) {
        LogError("AppSettings::load 中，文件版本无效: %x", version);
        return -1;
    }
    uint32_t computed = 0;
    uint32_t stored = 0;
    ReadFileChecksums(buffer, kChecksumFrom, computed, stored);
    if (computed != stored) {
        LogError("AppSettings::load 中，数据验证错误 %ld != %ld", static_cast<long>(computed),
                 static_cast<long>(stored));
        return -1;
    }
    const int32_t count = static_cast<int32_t>(buffer.ReadInt());
    if (count > MaxEntries) {
        return -1;
    }
    // Strings must end before the checksum.
    ByteBuffer body(buffer.Data() + kHeaderBytes, static_cast<size_t>(size - kHeaderBytes - 4));
    for (int32_t i = 0; i < count; ++i) {
        if (!body.CanReadString()) {
            break;
        }
        std::string key = body.ReadString();
        if (!body.CanReadString()) {
            break;
        }
        entries[key] = body.ReadString();
        // Success is reported from inside the loop, at the last entry, as the offset where the
        // entries end. Leaving the loop with a positive count therefore means the data ran out
        // early, and the partial entries are dropped.
        if (i == count - 1) {
            return static_cast<int32_t>(kHeaderBytes + body.Length());
        }
    }
    if (count > 0) {
        entries.clear();
        LogError("AppSettings::load 中，文件数据不完整: %u", kHeaderBytes + body.Length());
        return -1;
    }
    return static_cast<int32_t>(kHeaderBytes);
}

std::string AppSettings::Get(const std::string& key, const std::string& defaultValue) const {
    const auto found = entries.find(key);
    if (found == entries.end()) {
        return defaultValue;
    }
    const std::string& value = found->second;
    // A window is a suffix: "on//<<100,200>>//" reads as "on" from 100 to 200 inclusive and as the
    // default at 201. rfind takes the last opening mark, so an earlier one stays part of the text.
    const size_t open = value.rfind("//<<");
    if (value.size() <= 8 || value.compare(value.size() - 4, 4, ">>//") != 0 || open == std::string::npos) {
        return value;
    }
    const std::string window = value.substr(open + 4, value.size() - 4 - (open + 4));
    if (window.empty()) {
        return value.substr(0, open);
    }
    // "from,to", read up to the first mismatch: ",200" reads neither bound.
    int64_t from = -1;
    int64_t to = -1;
    size_t at = 0;
    if (ReadDecimal(window, at, from) && at < window.size() && window[at] == ',') {
        ++at;
        ReadDecimal(window, at, to);
    }
    const int64_t current = Now();
    // A bound that was not read becomes the current time and so cannot fail: "100," has no end,
    // and ",200" is valid at any time.
    from = from < 0 ? current : from;
    to = to < 0 ? current : to;
    return current < from || current > to ? defaultValue : value.substr(0, open);
}

void AppSettings::Set(const std::string& key, const std::string& value) {
    entries[key] = value;
}

void AppSettings::Clear() {
    entries.clear();
}

}  // namespace game
