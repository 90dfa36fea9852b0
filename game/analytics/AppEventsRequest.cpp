// AppEvents: the binary upload request (identity, totals, daily statistics, purchases, new events) and
// its readable dump.
#include "game/analytics/AppEvents.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "game/analytics/ByteBuffer.h"
#include "game/analytics/FormatSeal.h"
#include "game/analytics/KeychainStore.h"
#include "game/analytics/LogFacility.h"

namespace game {
namespace {

// Packs the event store and the profile kept with it into one binary request: an unscrambled
// header, tagged sections, a tagged record for each new event, and a checksum that also feeds the
// scrambling of the body. New events are those after lastSync, which is read but not moved here.
// hasEventsToSend tells whether an upload is worth making, getRequest builds it, and dumpRequest
// logs much the same selection as text. In getRequest the order of the writes is the format
// itself, so moving a line changes what a reader gets.
constexpr uint32_t kRequestMagic = 0x31514552;  // "REQ1"
constexpr uint32_t kRequestVersion = 8;
constexpr uint32_t kClientVersion = 3;
constexpr const char* kBuildTag = "2328bdb(c11+unity)";
// The event that crosses this size is still written; the ones after it are not.
constexpr uint32_t kSoftLimit = 32768;
// Fourteen days in seconds (14 * 86400). Only the dump applies this limit; getRequest sends a new
// event whatever its age, unless it is older than the last upgrade.
constexpr int64_t kDumpAge = 1209600;

// Each tag goes out as a 16-bit value ahead of its section, and sections that do not apply are
// left out whole, tag included. They are not written in numeric order: the user section (5) comes
// before the totals (3).
enum SectionTag : uint32_t {
    ApplicationSection = 1,
    DeviceSection = 2,
    TotalsSection = 3,
    DailySection = 4,
    UserSection = 5,
    PurchaseSection = 6,
};

// These share the 16-bit tag space with the sections above, so the values must stay distinct from
// 1 to 6. No record length is written, so a reader has to know the layout behind each tag;
// changing the fields of an existing tag shifts everything after it.
enum EventTag : uint32_t {
    StartTag = 0x101,
    EndTag = 0x102,
    SubStartTag = 0x201,
    SubEndTag = 0x202,
    BuyTag = 0x203,
    ExchangeTag = 0x204,
    ShareTag = 0x205,
    PassTag = 0x206,
    ErrorTag = 0x300,
    CustomTag = 0x301,
    ReportTag = 0x302,
};

// Calendar days are counted in UTC+8.
int64_t DayOf(int64_t time) {
    // 28800 is eight hours, so the day number changes at 16:00 UTC: 57599 gives 86399 / 86400 = 0,
    // and 57600 gives 1.
    return (time + 28800) / 86400;
}

std::string FirstLine(const std::string& text) {
    // Without a line break, find returns npos and the whole text is kept.
    return text.substr(0, text.find('\n'));
}

std::string CodeText(int32_t code) {
    char text[16];
    // The cast prints a negative code as its two's complement, so -1 becomes "ffffffff". Eight
    // digits and the terminator fit easily in the 16 bytes.
    std::snprintf(text, sizeof text, "%08x", static_cast<uint32_t>(code));
    return text;
}

bool AbnormalBefore(const std::vector<EventRecord>& events, int32_t index) {
    // Only the record directly before counts. One with an empty name is not taken as abnormal, and
    // index 0 has no predecessor.
    return index > 0 && !events[index - 1].name.empty() && events[index - 1].name != "end";
}

// Bit 0: this start follows an abnormal exit (its previous record is not an end, or an error came after
// the previous start); bit 1: no earlier start is in the store.
uint32_t StartFlags(const std::vector<EventRecord>& events, int32_t index, bool first) {
    uint32_t flags = first ? 2 : 0;
    if (AbnormalBefore(events, index)) {
        return flags | 1;
    }
    // The record at index - 1 was already judged by AbnormalBefore, so the scan begins one further
    // back and ends at the previous start. With start at 1, error at 2, end at 3 and a start at 4,
    // the end looks normal, but j = 2 finds the error and bit 0 is set.
    for (int32_t j = index - 2; j >= 1; --j) {
        if (events[j].name == "error") {
            return flags | 1;
        }
        if (events[j].name == "start") {
            break;
        }
    }
    return flags;
}

}  // namespace

bool AppEvents::hasEventsToSend(int32_t, int64_t sampleRate) {
    // A sampleValue equal to the rate still passes: with a rate of 10, 10 goes on and 11 stops
    // here. Compared as unsigned, a negative rate becomes a huge number and holds nothing back.
    if (static_cast<uint64_t>(sampleValue) > static_cast<uint64_t>(sampleRate)) {
        return false;
    }
    if (lastSync >= LastIndex()) {
        return false;
    }
    // Stages, results, exchanges, shares, custom events and errors wait for one of these.
    for (int32_t i = std::max(lastSync + 1, 0); i <= LastIndex(); ++i) {
        const std::string& name = events[i].name;
        if (name == "start" || name == "buy" || name == "report" || name == "end") {
            return true;
        }
    }
    return false;
}

int32_t AppEvents::getRequest(ByteBuffer& buffer, uint8_t sampleRate) {
    int32_t first = lastSync + 1;
    if (lastSync < -1) {
        LogError("AppEvents::getRequest lastSyncIndex 无效：%d", lastSync);
        first = 0;
    }
    auto text = [&buffer](const std::string& value) {
        buffer.WriteString(value.c_str(), static_cast<int64_t>(value.size()));
    };
    auto time = [&buffer](int64_t value) { buffer.WriteLong(static_cast<uint64_t>(value)); };
    auto number = [&buffer](int32_t value) { buffer.WriteInt(static_cast<uint32_t>(value)); };

    buffer.WriteInt(kRequestMagic);
    buffer.WriteShort(kRequestVersion);
    buffer.WriteShort(kClientVersion);
    buffer.WriteString(kBuildTag);
    // Everything before this offset stays unscrambled and outside the checksum; the key and all
    // that follows are covered by both.
    const uint32_t bodyStart = buffer.Length();
    text(appKey);
    buffer.WriteInt(rapidPurchase ? 1 : 0);
    buffer.WriteShort(ApplicationSection);
    text(appVersion);
    // A channel stored in the keychain takes precedence over the configured appChannel, which is
    // used only when the stored one is empty.
    const std::string gateChannel = KeychainStore::GetString("channel", "");
    text(gateChannel.empty() ? appChannel : gateChannel);
    buffer.WriteByte(sampleRate);
    buffer.WriteByte(sampleValue);

    const int64_t current = Now();
    const int64_t firstStart = firstEventTime("start");
    // The time of the latest upgrade also filters the event loop below, where records older than
    // it are passed over.
    const int64_t upgradeTime = lastEventTime("upgrade", LastIndex());
    const bool sameDay = DayOf(lastSyncTime) == DayOf(current);
    // The device goes with the first request of a day and with any purchase, abnormal exit or error.
    const bool quiet = lastEventTime("buy", LastIndex()) <= lastSyncTime &&
                       lastEventTime("abort", LastIndex()) < lastSyncTime &&
                       lastEventTime("error", LastIndex()) < lastSyncTime;
    // The comparisons differ on equal times: a purchase stamped exactly at lastSyncTime counts as
    // already reported, while an abort or error in that same second still brings the device
    // section.
    if (!sameDay || !quiet) {
        buffer.WriteShort(DeviceSection);
        for (const std::string* value :
             {&deviceId, &brand, &model, &display, &firmware, &network, &carrier, &platform, &locale}) {
            text(*value);
        }
    }
    if (userBlockSet) {
        buffer.WriteShort(UserSection);
        // The order 3, 4, 2, 1 is the layout of the section. The fields carry no names, so sorting
        // these lines would swap their contents for the reader.
        text(userText3);
        text(userText4);
        text(userText2);
        text(userText1);
        buffer.WriteByte(userNumber);
    }
    buffer.WriteShort(TotalsSection);
    time(current);
    time(firstStart);
    time(upgradeTime);
    time(lastSyncTime);
    // The sum ends at the last upload, not at the current time; later durations travel in the new
    // event records.
    time(countByTime(0, lastSyncTime, "duration"));

    if (!sameDay) {
        buffer.WriteShort(DailySection);
        // Window starts for one day, 7 days (604800), 30 days (2592000) and the whole history.
        // They roll back from the current second and do not follow the calendar days that sameDay
        // compares.
        const int64_t from[] = {current - 86400, current - 604800, current - 2592000, 0};
        for (int64_t f : from) {
            buffer.WriteShort(static_cast<uint32_t>(countByTime(f, current, "start")));
        }
        for (int64_t f : from) {
            number(countByTime(f, current, "duration"));
        }
        for (int64_t f : from) {
            buffer.WriteShort(static_cast<uint32_t>(countByTime(f, current, "buy")));
        }
        for (int64_t f : from) {
            number(countByTime(f, current, "revenue"));
        }
        // The count of days leaves out the one-day window, so this group has three values where
        // the others have four.
        for (int64_t f : {from[1], from[2], from[3]}) {
            number(countByTime(f, current, "day"));
        }
        buffer.WriteShort(static_cast<uint32_t>(statusTable.size()));
        for (const auto& [key, value] : statusTable) {
            text(key);
            number(value);
        }
        buffer.WriteShort(static_cast<uint32_t>(extraTable.size()));
        for (const auto& [key, value] : extraTable) {
            text(key);
            text(value);
        }
    }

    // When everything is already uploaded, first is LastIndex() + 1; the min keeps the iterator
    // from passing the end if lastSync should be larger still.
    const bool newPurchase = std::any_of(events.begin() + std::min(first, LastIndex() + 1), events.end(),
                                         [](const EventRecord& e) { return e.name == "buy"; });
    if (newPurchase) {
        // The whole purchase history, up to what the 16-bit count holds.
        std::vector<const EventRecord*> purchases;
        // Rows are gathered first because their number is written ahead of them. The walk goes
        // from the oldest record on, so at the cap of 65535 it is the newest purchases that drop
        // out. Purchases from before an upgrade are included here, though the event loop skips
        // them.
        for (const EventRecord& e : events) {
            if (e.name == "buy" && purchases.size() < std::numeric_limits<uint16_t>::max()) {
                purchases.push_back(&e);
            }
        }
        buffer.WriteShort(PurchaseSection);
        buffer.WriteShort(static_cast<uint32_t>(purchases.size()));
        for (const EventRecord* e : purchases) {
            time(e->time);
            number(e->value1);
            number(e->value2);
            text(e->text1);
            text(e->text2);
            text(e->text3);
        }
    }

    for (int32_t i = first; i <= LastIndex(); ++i) {
        const EventRecord& e = events[i];
        if (e.name.empty() || e.time < upgradeTime) {
            continue;
        }
        if (e.name == "start") {
            // Lookups of earlier events end at i - 1, or the record would find itself.
            int64_t previousStart = lastEventTime("start", i - 1);
            const bool firstStartInStore = previousStart == -1;
            if (firstStartInStore) {
                // With no earlier start in the store, the keychain may still know one. If it holds
                // this very start, there is no previous one: for e.time 1000, a stored 1000
                // becomes -1 and a stored 400 stays 400. Bit 1 is set in both cases, because
                // firstStartInStore was taken before previousStart is replaced.
                previousStart = KeychainStore::GetInt("startTime", -1);
                previousStart = previousStart == e.time ? -1 : previousStart;
            }
            buffer.WriteShort(StartTag);
            time(e.time);
            time(previousStart);
            time(lastEventTime("buy", i - 1));
            // The version before an upgrade; the dump prints it as text3 -> text2 and treats an
            // empty one as no upgrade.
            text(e.text3);
            buffer.WriteByte(StartFlags(events, i, firstStartInStore));
        } else if (e.name == "end") {
            buffer.WriteShort(EndTag);
            time(e.time);
            // value1 holds the duration, so this is when the session began: an end at 5000 with
            // 600 seconds gives 4400.
            time(e.time - e.value1);
            text(e.text2);
            number(0);
            number(0);
        } else if (e.name == "sub-start") {
            buffer.WriteShort(SubStartTag);
            time(e.time);
            time(lastEventTime("sub-start", i - 1));
            time(lastEventTime("sub-start:" + e.text1, i - 1));
            text(e.text1);
            text(e.text2);
            text(e.text3);
        } else if (e.name == "sub-end") {
            buffer.WriteShort(SubEndTag);
            time(e.time);
            time(e.time - e.value1);
            text(e.text1);
        } else if (e.name == "pass") {
            buffer.WriteShort(PassTag);
            text(e.text1);
            number(e.value1);
            number(e.value2);
        } else if (e.name == "buy") {
            buffer.WriteShort(BuyTag);
            time(e.time);
            time(lastEventTime("buy", i - 1));
            text(e.text1);
            text(e.text2);
            text(e.text3);
            number(e.value1);
            number(e.value2);
        } else if (e.name == "share") {
            buffer.WriteShort(ShareTag);
            time(e.time);
            text(e.text1);
            text(e.text2);
            text(e.text3);
            number(e.value1);
        } else if (e.name == "exchange") {
            buffer.WriteShort(ExchangeTag);
            time(e.time);
            text(e.text1);
            text(e.text2);
            number(e.value1);
        } else if (e.name == "custom") {
            buffer.WriteShort(CustomTag);
            text(e.text1);
            text(e.text2);
            text(e.text3);
            // This is the event's value and not a time; the helper is used to write it as 64 bits.
            time(e.value1);
        } else if (e.name == "error") {
            // Only the first error of a code carries its texts; a repeat carries the earlier time.
            buffer.WriteShort(ErrorTag);
            time(e.time);
            time(e.value2);
            const bool firstOfCode = e.value2 < 1;
            // A repeat writes empty strings instead of leaving the fields out, so both forms have
            // the same layout.
            text(firstOfCode ? e.text2 : std::string());
            text(firstOfCode ? FirstLine(e.text3) : std::string());
            text(firstOfCode ? e.text3 : std::string());
            text(CodeText(e.value1));
        } else if (e.name == "report") {
            buffer.WriteShort(ReportTag);
            time(e.time);
            text(e.text2);
            text(FirstLine(e.text3));
            text(e.text3);
        } else {
            LogError("getRequest: 未知的事件: %s", e.name.c_str());
        }
        if (buffer.Length() >= kSoftLimit) {
            LogWarn("getRequest: 数据太大，忽略后续的事件");
            break;
        }
    }

    LogInfo("getRequest: 数据大小 %d", static_cast<int32_t>(buffer.Length()));
    // Must come before the scrambling: it is computed over the plain body and then handed to
    // Scramble.
    const uint32_t checksum = buffer.Checksum(bodyStart, buffer.Length(), kChecksumMultiplier);
    buffer.WriteInt(checksum);
    buffer.Resize(buffer.Length());
    // The end offset steps back over the four checksum bytes to the last byte of the body. If the
    // body ends at index 99, the length is now 104 and 104 - 5 = 99, so the checksum itself stays
    // readable.
    buffer.Scramble(bodyStart, buffer.Length() - 5, kRequestTable.data(),
                    static_cast<uint32_t>(kRequestTable.size()), checksum);
    // This is the last record in the store, not the last one written, so the result also covers
    // events that were left out after the size limit.
    return LastIndex();
}

void AppEvents::dumpRequest() {
    int32_t first = lastSync + 1;
    if (lastSync < -1) {
        LogError("AppEvents::dumpRequest lastSyncIndex 无效：%d", lastSync);
        first = 0;
    }
    // Index of the last uploaded record, or -1 if there is none. The "lastTime" lines below search
    // only up to it and so show the state as of the previous upload.
    const int32_t uploaded = first - 1;
    LogInfo("=====dumpRequest=====");
    LogInfo("APP_REQUEST_ID=%x", kRequestMagic);
    LogInfo("REQ_VERSION=%x", kRequestVersion);
    LogInfo("SDK_VERSION=%x", kClientVersion);
    LogInfo("appKey=%s", HiddenSecret(appKey).c_str());
    LogInfo("flags=%d", rapidPurchase ? 1 : 0);
    LogInfo("appVersion=%s, appChannel=%s, channel=%s", appVersion.c_str(), appChannel.c_str(),
            KeychainStore::GetString("channel", "").c_str());
    LogInfo("deviceId=%s, brand=%s, model=%s, display=%s, firmware=%s, network=%s, carrier=%s",
            deviceId.c_str(), brand.c_str(), model.c_str(), display.c_str(), firmware.c_str(),
            network.c_str(), carrier.c_str());
    LogInfo("platform=%s", platform.c_str());
    LogInfo("locale=%s", locale.c_str());
    const int64_t current = Now();
    const int64_t upgradeTime = lastEventTime("upgrade", LastIndex());
    LogInfo("now=%ld, firstTime(start)=%ld, lastTime (upgrade)=%ld", static_cast<long>(current),
            static_cast<long>(firstEventTime("start")), static_cast<long>(upgradeTime));
    LogInfo(
        "lastTime (start)=%ld, lastTime(end)=%ld, lastTime (buy)=%ld, lastTime (exchange)=%ld, "
        "lastTime(reward)=%ld, lastTime(share)=%ld",
        static_cast<long>(lastEventTime("start", uploaded)),
        static_cast<long>(lastEventTime("end", uploaded)), static_cast<long>(lastEventTime("buy", uploaded)),
        static_cast<long>(lastEventTime("exchange", uploaded)),
        static_cast<long>(lastEventTime("reward", uploaded)),
        static_cast<long>(lastEventTime("share", uploaded)));
    LogInfo("lastStage=%s, maxStage=%s", stageNameAt(-2).c_str(), stageNameAt(-1).c_str());
    // Same condition as for the daily section, so the tables are logged only when a request would
    // carry them.
    if (DayOf(lastSyncTime) != DayOf(current)) {
        for (const auto& [key, value] : statusTable) {
            LogInfo("%s=%d", key.c_str(), value);
        }
        for (const auto& [key, value] : extraTable) {
            LogInfo("%s=%s", key.c_str(), value.c_str());
        }
    }

    for (int32_t i = first; i <= LastIndex(); ++i) {
        const EventRecord& e = events[i];
        // The first two conditions match the upload; the age limit is the dump's own. An event
        // exactly 1209600 seconds old is still printed.
        if (e.name.empty() || e.time < upgradeTime || current - e.time > kDumpAge) {
            continue;
        }
        const long t = static_cast<long>(e.time);
        if (e.name == "start") {
            LogInfo("start: time=%ld, lastStartTime=%ld, lastBuyTime=%ld", t,
                    static_cast<long>(lastEventTime("start", i - 1)),
                    static_cast<long>(lastEventTime("buy", i - 1)));
            if (!e.text3.empty()) {
                LogInfo("start: 版本升级 %s -> %s", e.text3.c_str(), e.text2.c_str());
            }
            // Looks only at the record directly before, so an error further back, which sets bit 0
            // in the upload, gives no warning here.
            if (AbnormalBefore(events, i)) {
                LogWarn("start: 发现上次是非正常退出 %s, %ld", events[i - 1].name.c_str(),
                        static_cast<long>(events[i - 1].time));
            }
        } else if (e.name == "end") {
            LogInfo("end: time=%ld, duration=%d, path=%s", t, e.value1, e.text2.c_str());
        } else if (e.name == "sub-start") {
            LogInfo("sub-start: time=%ld, stage=%s, old stage=%s, %ld", t, e.text1.c_str(), e.text2.c_str(),
                    static_cast<long>(lastEventTime("sub-start:" + e.text1, i - 1)));
        } else if (e.name == "sub-end") {
            LogInfo("sub-end: time=%ld, duration=%d, stage=%s", t, e.value1, e.text1.c_str());
        } else if (e.name == "pass") {
            LogInfo("pass: time=%ld, stage=%s, pass=%d, value=%d", t, e.text1.c_str(), e.value1, e.value2);
        } else if (e.name == "buy") {
            LogInfo("buy: time=%ld, lastBuyTime=%ld, stage=%s, service=%s, item=%s, count=%d, value=%d", t,
                    static_cast<long>(lastEventTime("buy", i - 1)), e.text1.c_str(), e.text2.c_str(),
                    e.text3.c_str(), e.value1, e.value2);
        } else if (e.name == "share") {
            LogInfo("share: time=%ld, stage=%s, service=%s, item=%s, count=%d", t, e.text1.c_str(),
                    e.text2.c_str(), e.text3.c_str(), e.value1);
        } else if (e.name == "exchange") {
            LogInfo("exchange: time=%ld, stage=%s, service=%s, item=%s, count=%d", t, e.text1.c_str(),
                    e.text2.c_str(), e.text3.c_str(), e.value1);
        } else if (e.name == "custom") {
            LogInfo("custom: stage=%s, event=%s, item=%s, value=%d", e.text1.c_str(), e.text2.c_str(),
                    e.text3.c_str(), e.value1);
        } else if (e.name == "error") {
            LogInfo("error: code=%s", CodeText(e.value1).c_str());
        } else if (e.name == "report") {
            LogInfo("error: type=%s, msg=%s", e.text2.c_str(), e.text3.c_str());
        } else {
            LogError("getRequest: 未知的事件: %s", e.name.c_str());
        }
    }
}

}  // namespace game
