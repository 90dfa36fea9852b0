// AppEvents: identity, sessions with their limits, merges and upgrades, counting and bookkeeping.
#include "game/analytics/AppEvents.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "engine/base/Clock.h"
#include "engine/base/Text.h"
#include "game/analytics/KeychainStore.h"
#include "game/analytics/LogFacility.h"

namespace game {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return engine::HexDigitValue(c) >= 0;
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Saturates where a plain cast would lose the high bits: 3000000000 becomes 2147483647.
int32_t Clamp32(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Cuts at `limit` bytes (0: no limit) without splitting a character.
size_t CutPoint(const std::string& text, size_t limit) {
    return limit == 0 ? text.size() : engine::Utf8CutPoint(text, limit);
}

}  // namespace

// An empty function is replaced by the engine clock, whose microseconds are divided down to
// seconds. The member is ready before the body runs, which matters because the sampling draw calls
// it.
AppEvents::AppEvents(std::function<int64_t()> clock)
    : now(clock ? std::move(clock) : [] { return engine::Clock::UnixMicros() / 1000000; }) {
    sampleValue = DrawSampleValue();
}

// Reseeds the process-wide C generator, so other users of rand are affected, and two draws within
// the same second give the same value. The remainder 0..99 is shifted to 1..100.
uint8_t AppEvents::DrawSampleValue() const {
    std::srand(static_cast<unsigned>(Now()));
    return static_cast<uint8_t>(std::rand() % 100 + 1);
}

int64_t AppEvents::Now() const {
    return now();
}

// One non-ASCII byte empties the whole text when asciiOnly is set, rather than just being dropped.
// Replacing one single-byte character by another keeps the length, so it does not affect the cut:
// "a/b" with limit 2 gives "a-".
std::string AppEvents::sanitizeField(const std::string& text, size_t limit, bool asciiOnly) {
    if (asciiOnly &&
        std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        return {};
    }
    std::string result = text;
    std::replace(result.begin(), result.end(), '/', '-');
    result.resize(CutPoint(result, limit));
    return result;
}

std::string AppEvents::truncateField(const std::string& text, size_t limit) {
    return text.substr(0, CutPoint(text, limit));
}

bool AppEvents::isValidVersion(const std::string& version) {
    // The empty test must come first, because front and back need at least one character. "1.0.2"
    // passes; "1..2", ".1" and "1." fail.
    if (version.empty() || !IsDigit(version.front()) || !IsDigit(version.back()) ||
        version.find("..") != std::string::npos) {
        return false;
    }
    return std::all_of(version.begin(), version.end(), [](char c) { return IsDigit(c) || c == '.'; });
}

// Bad identity texts are logged and replaced, not refused, so the store is usable afterwards in
// any case. The session and sync fields are reset before load, so a file that cannot be used
// leaves them at these starting values.
void AppEvents::init(const std::string& key, const std::string& version, const std::string& channel,
                     const std::string& deviceBrand, const std::string& deviceModel,
                     const std::string& deviceDisplay, const std::string& deviceFirmware,
                     const std::string& device, const std::string& deviceNetwork,
                     const std::string& deviceCarrier, const std::string& deviceLocale,
                     const std::string& path) {
    appKey = key;
    if (key.size() != 32 || !std::all_of(key.begin(), key.end(), IsHexDigit)) {
        LogError("appKey 无效: %s", HiddenSecret(key).c_str());
        appKey = sanitizeField(key, 32, true);
    }
    appVersion = version;
    if (!isValidVersion(version)) {
        LogError("appVersion 无效: %s", version.c_str());
        appVersion = sanitizeField(version, 16, true);
    }
    appChannel = channel;
    const bool channelValid = channel.size() <= 32 && std::all_of(channel.begin(), channel.end(), [](char c) {
                                  return IsLetter(c) || IsDigit(c) || c == '-' || c == '.' || c == '_';
                              });
    if (!channelValid) {
        LogError("appChannel 无效: %s", channel.c_str());
        appChannel = sanitizeField(channel, 32, false);
    }
    std::string digits;
    // Only the digits of the carrier text are kept, so "460-01" becomes "46001".
    std::copy_if(deviceCarrier.begin(), deviceCarrier.end(), std::back_inserter(digits), IsDigit);
    brand = sanitizeField(deviceBrand, 32, true);
    model = sanitizeField(deviceModel, 32, true);
    display = sanitizeField(deviceDisplay, 16, true);
    firmware = sanitizeField(deviceFirmware, 16, true);
    deviceId = sanitizeField(device, 40, true);
    network = sanitizeField(deviceNetwork, 32, true);
    carrier = sanitizeField(digits, 16, true);
    locale = sanitizeField(deviceLocale, 16, true);
    platform = "iOS";
    filePath = path;
    currentStart = -1;
    lastSync = -1;
    lastSyncTime = -1;
    lastSavedIndex = -1;
    rapidPurchase = 0;
    load(filePath);
}

void AppEvents::setSessionMergeSeconds(int32_t seconds) {
    sessionMergeSeconds = seconds;
}

int32_t AppEvents::LastLiveIndex() const {
    for (int32_t i = LastIndex(); i >= 0; --i) {
        if (!events[i].name.empty()) {
            return i;
        }
    }
    return -1;
}

// The answer is a position in the vector, as are currentStart and lastSync. Adding a record can
// move the storage, so references into events must not be used after this call; indexes stay
// valid.
int32_t AppEvents::Append(EventRecord record) {
    if (record.time <= 0) {
        record.time = Now();
    }
    events.push_back(std::move(record));
    return LastIndex();
}

// A start is open while its value1 is -1; onEnd sets it to 1. An index outside the store,
// including the -1 of "no session", is refused without a log line.
bool AppEvents::checkStart(int32_t index) {
    if (index < 0 || index > LastIndex() || events[index].name != "start") {
        return false;
    }
    if (events[index].value1 == -1) {
        return true;
    }
    LogWarn("checkStart: 指定的 start 已经关闭, %d", index);
    return false;
}

// Runs in stages: refusals, the shortcut for an empty store, upgrade detection, then either
// reopening the last session or appending a new start. A refused start leaves currentStart without
// an open session, so the matching onEnd is refused too.
void AppEvents::onStart(int64_t time) {
    if (checkStart(currentStart)) {
        LogError("onStart: 已经启动 %d，请先调用 onEnd 或 onExit 关闭", currentStart);
        return;
    }
    const int64_t current = Now();
    const int64_t t = time == -1 ? current : time;
    // The limits are measured from the real current time, even when the caller passes another
    // start time. An empty store answers -1 here, which is below each limit.
    if (countByTime(current - 600, current, "abort") >= 3) {
        LogWarn("onStart: 10 分钟内3次异常，忽略本次启动以及后续的所有事件");
        return;
    }
    if (countByTime(current - 3600, current, "start") >= 12 ||
        countByTime(current - 86400, current, "start") >= 48) {
        LogWarn("onStart: 1小时启动12次 或 24 小时内48次启动，忽略本次启动以及后续的所有事件");
        return;
    }
    // Written only while no value is stored, so later starts keep the first time.
    if (KeychainStore::GetInt("startTime", -1) == -1) {
        KeychainStore::SetInt("startTime", t);
    }
    if (events.empty()) {
        currentStart = Append({"start", t, "", appVersion, "", -1, -1});
        return;
    }

    // An upgrade: the latest uploaded start ran another version, and no start since ran that one.
    int32_t k = lastSync > LastIndex() ? LastIndex() : lastSync;
    std::string previousVersion;
    if (k >= 0) {
        // The walk ends at the first start it meets, whether or not the version differs, so only
        // the latest start at or before k can supply the previous version.
        for (int32_t i = k; i >= 0; --i) {
            if (events[i].name != "start") {
                continue;
            }
            if (events[i].text2 != appVersion) {
                previousVersion = events[i].text2;
                KeychainStore::SetString("channel", "");
                LogInfo("onStart: 上次升级时间 %ld, 上次版本 %s, 本次版本 %s",
                        static_cast<long>(events[i].time), events[i].text2.c_str(), appVersion.c_str());
            }
            break;
        }
        for (int32_t i = k; i <= LastIndex(); ++i) {
            if (events[i].name == "start" && events[i].text2 == previousVersion) {
                previousVersion.clear();
            }
        }
    }

    const int32_t last = LastLiveIndex();
    bool append = true;
    // A last record other than "end" means the previous session was never closed. It is not merged
    // even inside the window; the new start goes right after that record, which is the pattern
    // countByTime counts as "abort".
    if (last >= 0 && events[last].name != "end") {
        const EventRecord& previous = events[last];
        const int32_t gap = Clamp32(t - previous.time);
        LogWarn("onStart: 前一个事件是 %s 事件, 发生在 %d秒 前，识别为非正常退出", previous.name.c_str(),
                gap);
        LogWarn("onStart: 如果通过调用 Process.kill 或 System.exit 退出程序，请确保在对应位置调用 onExit");
        if (sessionMergeSeconds > 0 && t - previous.time < sessionMergeSeconds) {
            LogWarn("onStart: 前一个 session %d 秒前意外终止，不进行 session 合并优化", gap);
        }
    } else if (last >= 0 && sessionMergeSeconds > 0 && t - events[last].time < sessionMergeSeconds &&
               previousVersion.empty()) {
        LogInfo("onStart: 合并相邻的 sessions: 上次结束时间=%ld, 本次开始时间=%ld",
                static_cast<long>(events[last].time), static_cast<long>(t));
        // The end is blanked rather than erased, so the indexes of other records do not shift.
        // With a window of 30 and an end at 1000, a start at 1020 comes here, while one at 1030
        // appends a new session.
        events[last].name.clear();
        append = false;
        // The blanked end no longer stops this walk, so it reaches the start of the session that
        // was just closed. That start keeps its original time, and setting value1 to -1 makes
        // checkStart accept it again.
        for (int32_t i = LastIndex(); i >= 0; --i) {
            if (events[i].name == "end") {
                break;
            }
            if (events[i].name == "start") {
                EventRecord& reopened = events[i];
                reopened.text2 = appVersion;
                reopened.text3.clear();
                reopened.value1 = -1;
                reopened.value2 = -1;
                currentStart = i;
                break;
            }
        }
    }
    if (append) {
        // In a start record text2 is the running version, text3 the version it replaced (empty
        // without an upgrade), and the value1 of -1 marks it open.
        currentStart = Append({"start", t, "", appVersion, previousVersion, -1, -1});
    }
    if (currentStart == -1) {
        for (int32_t i = LastIndex(); i >= 0; --i) {
            if (events[i].name == "end") {
                break;
            }
            if (events[i].name == "start") {
                if (events[i].value1 == -1) {
                    currentStart = i;
                }
                break;
            }
        }
    }
    if (currentStart == -1) {
        LogError("onStart: 没有找到合适的 start 事件位置");
    } else {
        LogInfo("onStart: 找到 start 事件位置 %d", currentStart);
    }
    saveIfChanged();
}

void AppEvents::onEnd(bool exit, int64_t time) {
    if (!checkStart(currentStart)) {
        LogError("onEnd: 在 onStart 之后才可调用该接口");
        return;
    }
    const int32_t last = LastLiveIndex();
    // An end after the open start contradicts the session state, so the session is forgotten
    // instead of receiving a second end.
    if (last >= 0 && events[last].name == "end") {
        LogError("onEnd: 前一条事件是 end，错误");
        currentStart = -1;
        return;
    }
    const int64_t t = TimeOrNow(time);
    if (exit) {
        LogInfo("onExit: 直接退出，可能是由于 System.exit, Process.kill");
        LogInfo("onExit: 试图关闭还没有关闭的 sub-start，先从 ctxStart=%d 位置开始", currentStart);
        // By index, not by name: two open stages may share a name.
        for (int32_t i = LastIndex(); i > currentStart; --i) {
            if (events[i].name == "sub-start" && events[i].value1 == -1) {
                LogInfo("onExit: 关闭一个 sub-start %d, %s", i, events[i].text1.c_str());
                CloseStage(i, t);
            }
        }
    }
    std::string path;
    int64_t startTime = -1;
    // Walks back to the latest start, putting each stage in front of those already found, so the
    // path is in playing order: "1.1" followed by "1.2" gives "1.1,1.2".
    for (int32_t i = LastIndex(); i >= 0; --i) {
        if (events[i].name == "start") {
            startTime = events[i].time;
            break;
        }
        if (events[i].name == "sub-start") {
            path = path.empty() ? events[i].text1 : events[i].text1 + "," + path;
        }
    }
    // A reopened session keeps its first start time, so the time between its parts is included:
    // start 1000, blanked end 1100, reopened at 1120 and ended at 1200 gives 200. A clock set back
    // would make this negative, hence the reset to 0.
    int64_t duration = startTime < 0 ? 0 : t - startTime;
    if (duration < 0) {
        LogError("onEnd: duration 数据无效: %d", Clamp32(duration));
        duration = 0;
    }
    events[currentStart].value1 = 1;
    // In an end record text2 holds the stage path, value1 the duration and value2 is 1 for an
    // exit, which isSessionOver checks.
    Append({"end", t, "", path, "", Clamp32(duration), exit ? 1 : -1});
    currentStart = -1;
    saveIfChanged();
}

int32_t AppEvents::countByTime(int64_t from, int64_t to, const std::string& kind) {
    if (events.empty()) {
        return -1;
    }
    static const char* const kinds[] = {"start", "duration", "buy",    "revenue", "exchange",
                                        "share", "abort",    "reward", "day"};
    if (std::none_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return kind == k; })) {
        LogError("countByTime 中，name 参数无效: %s", kind.c_str());
        return -1;
    }
    int64_t result = 0;
    // Adding 28800 seconds moves the day boundary to midnight at UTC+8: time 57599 falls in day 0
    // and 57600 in day 1.
    int64_t previousDay = (from + 28800) / 86400;
    for (int32_t i = 0; i <= LastIndex(); ++i) {
        const EventRecord& e = events[i];
        if (e.name.empty() || e.time <= from || e.time > to) {
            continue;
        }
        if (kind == "start" || kind == "buy" || kind == "exchange" || kind == "share" || kind == "reward") {
            result += e.name == kind ? 1 : 0;
        } else if (kind == "duration") {
            result += e.name == "end" ? e.value1 : 0;
        } else if (kind == "revenue") {
            result += e.name == "buy" ? e.value2 : 0;
        } else if (kind == "abort") {
            // The window applies to the start that follows the abnormal exit, not to the exit
            // itself. A blanked record directly before the start prevents the count.
            result +=
                e.name == "start" && i > 0 && !events[i - 1].name.empty() && events[i - 1].name != "end";
        } else if (e.name == "start") {
            const int64_t day = (e.time + 28800) / 86400;
            // A start counts when its day differs from that of the previous counted start, or of
            // `from` for the first one. Day 0 means no day to compare with, so the first start
            // then only sets it.
            if (previousDay != 0 && previousDay != day) {
                ++result;
            }
            previousDay = day;
        }
    }
    return Clamp32(result);
}

int64_t AppEvents::lastEventTime(const std::string& kindAndStage, int32_t maxIndex) {
    const size_t colon = kindAndStage.find(':');
    // Without a colon the position is npos and the whole text is the kind. "sub-start:Boss-1"
    // splits into kind "sub-start" and stage "Boss-1"; a trailing colon asks for an empty stage.
    const std::string kind = kindAndStage.substr(0, colon);
    const bool withStage = colon != std::string::npos;
    const std::string stage = withStage ? kindAndStage.substr(colon + 1) : std::string();
    int64_t result = -1;
    for (int32_t i = std::min(maxIndex, LastIndex()); i >= 0; --i) {
        const EventRecord& e = events[i];
        if (kind == "upgrade") {
            if (e.name == "start" && e.text2 == appVersion) {
                // Does not return here: older matches overwrite the result, so the answer is the
                // earliest start that ran the current version.
                result = e.time;
            }
        } else if (kind == "abort") {
            if (e.name == "start" && i > 0 && !events[i - 1].name.empty() && events[i - 1].name != "end") {
                // The answer is at least 10 seconds after the record that preceded the start: a
                // start at 1000 after a record at 995 gives 1005.
                return std::max(e.time, events[i - 1].time + 10);
            }
        } else if (e.name == kind && (!withStage || e.text1 == stage)) {
            return e.time;
        }
    }
    return result;
}

int64_t AppEvents::firstEventTime(const std::string& kind) {
    for (int32_t i = 0; i <= LastIndex(); ++i) {
        const EventRecord& e = events[i];
        if (kind == "abort") {
            if (e.name == "start" && i > 0 && !events[i - 1].name.empty() && events[i - 1].name != "end") {
                // Answers the time of the last record before the abnormal start, whereas
                // lastEventTime bases its "abort" answer on the start itself.
                return events[i - 1].time;
            }
        } else if (!e.name.empty() && e.name == kind) {
            return e.time;
        }
    }
    return -1;
}

void AppEvents::saveIfChanged() {
    // A failed write leaves the index, so the next flush tries again.
    if (lastSavedIndex < LastIndex() && save(filePath) >= 0) {
        lastSavedIndex = LastIndex();
    }
}

void AppEvents::markSynced(int32_t index, int64_t requestTime) {
    lastSync = index;
    lastSyncTime = requestTime;
    // Makes the next saveIfChanged write a store that holds events, although the upload added
    // none.
    lastSavedIndex = -1;
}

bool AppEvents::isSessionOver() {
    const int32_t last = LastLiveIndex();
    if (last < 0 || events[last].name != "end") {
        return false;
    }
    // Complements the merge test in onStart, which needs a gap below the window: with a window of
    // 30 and an end at 1000, 1029 is not over and 1030 is. An end written by an exit counts as
    // over at once.
    return Now() - events[last].time >= sessionMergeSeconds || events[last].value2 != -1;
}

}  // namespace game
