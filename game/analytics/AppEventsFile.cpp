// AppEvents: the events file, read whole and checked before anything is taken from it.
#include "game/analytics/AppEvents.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "game/analytics/ByteBuffer.h"
#include "game/analytics/FormatSeal.h"
#include "game/analytics/LogFacility.h"

namespace game {
namespace {

// Converts the event store to and from one binary file: a header, a body with flags, tables and
// records, and a trailing checksum. Loading unscrambles the bytes, checks header and checksum,
// parses the body into a temporary structure and only then replaces the store's fields. Saving
// writes the same layout, leaves out blanked records and uploaded ones no longer needed, corrects
// the upload index and seals the buffer last. Reader and writer must keep the same field order.
constexpr uint32_t kMagic = 0x53474F4C;  // "LOGS"
constexpr uint32_t kVersion = 4;
// Files of this version have no key after the version number; they can still be loaded, while
// saving writes the newer version.
constexpr uint32_t kVersionWithoutKey = 3;
constexpr uint64_t kInitialCapacity = 10240;

// Uploaded events of these kinds stay in the file: the request's totals are counted from them.
bool KeptAfterUpload(const std::string& name) {
    static const char* const kinds[] = {"start",    "end",   "sub-start", "sub-end", "buy",
                                        "exchange", "share", "error",     "report"};
    return std::any_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return name == k; });
}

// Lets a 64-bit size be logged with %d: 3000000000 is shown as 2147483647.
int32_t ClampToInt32(uint64_t value) {
    return static_cast<int32_t>(std::min<uint64_t>(value, std::numeric_limits<int32_t>::max()));
}

// Everything the body of a file holds, read before any of it replaces the store's fields.
struct FileBody {
    uint8_t flags = 0;
    uint8_t sampleValue = 0;
    int32_t lastSyncIndex = -1;
    int64_t lastSyncTime = -1;
    std::map<std::string, int32_t> statusTable;
    std::map<std::string, std::string> extraTable;
    std::string userText1, userText2, userText3, userText4;
    uint8_t userNumber = 0;
    std::vector<EventRecord> events;
};

// Reads the body (between the checksum start and the checksum) exactly: false when a field passes
// its end or the last record does not end at it.
bool ReadBody(ByteBuffer& body, FileBody& out) {
    out.flags = body.ReadByte();
    out.sampleValue = body.ReadByte();
    out.lastSyncIndex = static_cast<int32_t>(body.ReadInt());
    out.lastSyncTime = static_cast<int64_t>(body.ReadLong());
    // Testing for a failed read in the loop stops a wrong count from running on past the end of
    // the data. A repeated key keeps its last value.
    for (uint32_t n = body.ReadShort(); n > 0 && !body.get_ReadFailed(); --n) {
        std::string key = body.ReadString();
        out.statusTable[key] = static_cast<int32_t>(body.ReadInt());
    }
    for (uint32_t m = body.ReadShort(); m > 0 && !body.get_ReadFailed(); --m) {
        std::string key = body.ReadString();
        out.extraTable[key] = body.ReadString();
    }
    // Bit 1 tells whether the user block is present. Its fields are stored in the order 3, 4, 2,
    // 1, number, as saveTo writes them.
    if (out.flags & 2) {
        out.userText3 = body.ReadString();
        out.userText4 = body.ReadString();
        out.userText2 = body.ReadString();
        out.userText1 = body.ReadString();
        out.userNumber = body.ReadByte();
    }
    // Records have no count in front of them; they simply fill the rest of the body. A record cut
    // short is not added and makes the whole read fail.
    while (!body.get_ReadFailed() && body.Length() < body.Capacity()) {
        EventRecord e;
        e.name = body.ReadString();
        e.text1 = body.ReadString();
        e.text2 = body.ReadString();
        e.text3 = body.ReadString();
        // Stored as 64 bits with the sign extended, so the cast brings -1 back as -1.
        e.value1 = static_cast<int32_t>(body.ReadLong());
        e.value2 = static_cast<int32_t>(body.ReadLong());
        e.time = static_cast<int64_t>(body.ReadLong());
        if (!body.get_ReadFailed()) {
            out.events.push_back(std::move(e));
        }
    }
    return !body.get_ReadFailed();
}

}  // namespace

// Returns the number of events, which may be 0, or -1 on failure. The list is cleared first, so it
// is also empty when the file cannot be read.
int32_t AppEvents::load(const std::string& path) {
    events.clear();
    LogInfo("AppEvents.load: %s", path.c_str());
    std::vector<uint8_t> bytes;
    if (!ReadClientFile(path, "AppEvents", bytes)) {
        return -1;
    }
    ByteBuffer file(bytes.data(), bytes.size());
    return loadFrom(file);
}

int32_t AppEvents::loadFrom(ByteBuffer& file) {
    events.clear();
    const uint64_t size = file.Capacity();
    if (size == 0) {
        LogError("AppEvents::load 中，文件数据长度无效: %d", 0);
        return -1;
    }
    // Has to come before the first read, as even the magic number is checked in its unscrambled
    // form.
    UnscrambleFile(file, kEventsFileTable);
    const uint32_t magic = file.ReadInt();
    if (magic != kMagic) {
        LogError("AppEvents::load 中，文件标识无效: %x", magic);
        return -1;
    }
    const uint32_t version = file.ReadShort();
    if (version != kVersion && version != kVersionWithoutKey) {
        LogError("AppEvents::load 中，文件版本无效: %x", version);
        return -1;
    }
    if (version == kVersion) {
        const std::string storedKey = file.ReadString();
        if (file.get_ReadFailed() || storedKey != appKey) {
            // Keys are secrets: the line shows their lengths only.
            LogError("AppEvents::load 中，appKey 不一致，忽略: %s, %s", HiddenSecret(storedKey).c_str(),
                     HiddenSecret(appKey).c_str());
            return -1;
        }
    }
    // The checksum covers the bytes from here on; the header before it is checked field by field.
    const uint32_t bodyStart = file.Length();
    uint32_t computed = 0;
    uint32_t stored = 0;
    if (!ReadFileChecksums(file, bodyStart, computed, stored)) {
        LogError("AppEvents::load 中，文件数据长度无效: %d", ClampToInt32(size));
        return -1;
    }
    if (computed != stored) {
        LogError("AppEvents::load 中，数据格式验证错误 %ld != %ld", static_cast<long>(computed),
                 static_cast<long>(stored));
        return -1;
    }

    // A matching checksum is weak evidence: the body must also parse to its last byte.
    ByteBuffer body(file.Data() + bodyStart, static_cast<size_t>(size - 4 - bodyStart));
    FileBody read;
    if (!ReadBody(body, read)) {
        LogError("AppEvents::load 中，文件数据不完整: %u", body.Length());
        return -1;
    }

    // From here on the store is changed; up to this point a refused file has only emptied the
    // event list.
    rapidPurchase = read.flags & 1;
    userBlockSet = (read.flags >> 1) & 1;
    // A stored value outside 1 to 100 is replaced by a fresh draw.
    sampleValue = read.sampleValue >= 1 && read.sampleValue <= 100 ? read.sampleValue : DrawSampleValue();
    lastSync = read.lastSyncIndex;
    // -1 means that nothing has been uploaded, so no record index is at or below it.
    if (lastSync < -1) {
        LogError("AppEvents::load lastSyncIndex 无效：%d", lastSync);
        lastSync = -1;
    }
    lastSyncTime = read.lastSyncTime;
    statusTable = std::move(read.statusTable);
    extraTable = std::move(read.extraTable);
    // Without a block in the file, the user fields already in memory stay as they are.
    if (userBlockSet) {
        userText1 = std::move(read.userText1);
        userText2 = std::move(read.userText2);
        userText3 = std::move(read.userText3);
        userText4 = std::move(read.userText4);
        userNumber = read.userNumber;
    }
    // Appending in file order keeps the positions that lastSync refers to.
    for (EventRecord& e : read.events) {
        Append(std::move(e));
    }
    LogInfo("AppEvents::load 完成");
    return static_cast<int32_t>(events.size());
}

void AppEvents::saveTo(ByteBuffer& file) {
    file.WriteInt(kMagic);
    file.WriteShort(kVersion);
    file.WriteString(appKey.c_str(), static_cast<int64_t>(appKey.size()));
    const uint32_t bodyStart = file.Length();
    file.WriteByte((rapidPurchase ? 1u : 0u) | (userBlockSet ? 2u : 0u));
    file.WriteByte(sampleValue);
    // The index is written provisionally and its place remembered, because the number of dropped
    // records is only known after the loop.
    const uint32_t syncIndexAt = file.Length();
    file.WriteInt(static_cast<uint32_t>(lastSync));
    file.WriteLong(static_cast<uint64_t>(lastSyncTime));
    auto writeText = [&file](const std::string& text) {
        file.WriteString(text.c_str(), static_cast<int64_t>(text.size()));
    };
    file.WriteShort(static_cast<uint32_t>(statusTable.size()));
    for (const auto& [key, value] : statusTable) {
        writeText(key);
        file.WriteInt(static_cast<uint32_t>(value));
    }
    file.WriteShort(static_cast<uint32_t>(extraTable.size()));
    for (const auto& [key, value] : extraTable) {
        writeText(key);
        writeText(value);
    }
    if (userBlockSet) {
        writeText(userText3);
        writeText(userText4);
        writeText(userText2);
        writeText(userText1);
        file.WriteByte(userNumber);
    }

    int32_t dropped = 0;
    for (int32_t i = 0; i <= LastIndex(); ++i) {
        const EventRecord& e = events[i];
        const bool uploaded = i <= lastSync;
        if (e.name.empty() || (uploaded && !KeptAfterUpload(e.name))) {
            // Only records at or before lastSync shift that index; blanked ones behind it do not
            // count.
            dropped += uploaded ? 1 : 0;
            continue;
        }
        writeText(e.name);
        writeText(e.text1);
        writeText(e.text2);
        // An uploaded error keeps its code and time but not its message.
        writeText(uploaded && (e.name == "error" || e.name == "report") ? std::string() : e.text3);
        file.WriteLong(static_cast<uint64_t>(static_cast<int64_t>(e.value1)));
        file.WriteLong(static_cast<uint64_t>(static_cast<int64_t>(e.value2)));
        file.WriteLong(static_cast<uint64_t>(e.time));
    }
    // The stored index designates the same event in the shortened list.
    file.WriteInt(static_cast<uint32_t>(lastSync - dropped), syncIndexAt);
    // Must stay last: the checksum covers the body, including the index just corrected.
    SealFile(file, bodyStart, kEventsFileTable);
}

// Returns the size of the list in memory, not the number of records written; saving does not
// shorten that list. A failed write gives -1.
int32_t AppEvents::save(const std::string& path) {
    LogInfo("AppEvents::save %s", path.c_str());
    ByteBuffer file(kInitialCapacity);
    saveTo(file);
    LogInfo("AppEvents::save 中，保存数据大小: %d", static_cast<int32_t>(file.Length()));
    if (!WriteClientFile(path, "AppEvents", file)) {
        return -1;
    }
    LogInfo("AppEvents::save 完毕");
    return static_cast<int32_t>(events.size());
}

}  // namespace game
