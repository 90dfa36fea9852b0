// AppEvents stages: names and levels, stage references, opening, closing, results and durations.
#include "game/analytics/AppEvents.h"

#include <algorithm>
#include <limits>

#include "game/analytics/DecimalText.h"
#include "game/analytics/LogFacility.h"

namespace game {
namespace {

// Keeps the stages of a session as records in the event store: opening one appends a sub-start, a
// result appends a pass, and closing appends a sub-end. The state of a stage lives in its own
// sub-start, where value1 is -1 while it is open and value2 is -1 until a result arrives. Callers
// name a stage directly or by a reference such as "@current", which the lookups turn into a record
// index by walking back from the newest record. Index 0 doubles as "not found". Opening, results
// and closing all need a valid current start.
constexpr size_t kMaxLevelComponents = 8;

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// The numbers of a level name as atoi reads each dot-separated part, at most eight of them.
std::vector<int32_t> LevelComponents(const std::string& level) {
    std::vector<int32_t> parts;
    size_t start = 0;
    while (parts.size() < kMaxLevelComponents) {
        const size_t dot = level.find('.', start);
        // For the last part dot is npos, and the oversized length simply takes the rest. A
        // trailing dot leaves start equal to the size, which substr accepts as an empty part. One
        // part is pushed before the loop can end, so the result is never empty.
        const int64_t value = LeadingDecimal(std::string_view(level).substr(start, dot - start));
        parts.push_back(static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                                 std::numeric_limits<int32_t>::max())));
        if (dot == std::string::npos) {
            break;
        }
        start = dot + 1;
    }
    return parts;
}

}  // namespace

int32_t compareLevels(const std::string& a, const std::string& b) {
    const std::vector<int32_t> x = LevelComponents(a);
    const std::vector<int32_t> y = LevelComponents(b);
    for (size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
        if (x[i] != y[i]) {
            // Parts compare as numbers, so "1.10" beats "1.9" by 1. Subtracting in 64 bits avoids
            // overflow between extreme values, and the symmetric clamp keeps the sign correct in
            // 32 bits.
            const int64_t difference = int64_t{x[i]} - y[i];
            return static_cast<int32_t>(std::clamp<int64_t>(difference, -0x7FFFFFFF, 0x7FFFFFFF));
        }
    }
    // With equal leading parts the longer name is greater: "1.2" against "1.2.1" gives 2 - 3 = -1.
    // Parts past the eighth are not seen.
    return static_cast<int32_t>(x.size()) - static_cast<int32_t>(y.size());
}

// Returns 1 for a numbered level, 2 for a named stage and -1 for an invalid name. "boss_1" gives
// 2, but "boss_" gives -1 because the last character must be a letter or digit. A leading '@' is
// invalid too, so no stage can be opened under a name that looks like a reference.
int32_t AppEvents::stageKind(const std::string& name) {
    if (name.empty()) {
        return -1;
    }
    if (IsAsciiDigit(name.front())) {
        return isValidVersion(name) ? 1 : -1;
    }
    if (!IsAsciiLetter(name.front()) || !(IsAsciiLetter(name.back()) || IsAsciiDigit(name.back()))) {
        return -1;
    }
    for (size_t i = 1; i + 1 < name.size(); ++i) {
        const char c = name[i];
        if (!(IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-' || c == '.' || c == '_')) {
            return -1;
        }
    }
    return 2;
}

bool AppEvents::checkSubStart(int32_t index, bool openRequired) {
    if (index < 0 || index > LastIndex() || events[index].name != "sub-start") {
        return false;
    }
    // value1 stays -1 from opening until CloseStage sets it to 1.
    if (!openRequired || events[index].value1 == -1) {
        return true;
    }
    LogWarn("checkSubStart: 指定的 sub-start 已经关闭, %d, %d, %s", index, events[index].value1,
            events[index].text1.c_str());
    return false;
}

int32_t AppEvents::resolveStage(const std::string& given) {
    if (given == "@null") {
        return 0;
    }
    std::string reference = given;
    int32_t limit = LastIndex();
    if (given == "@old-max" || given == "@old-last") {
        reference = given == "@old-max" ? "@max" : "@last";
        // The "@old-" forms see only records that were already uploaded.
        limit = std::min(lastSync, LastIndex());
    }
    int32_t best = 0;
    for (int32_t i = limit; i >= 0; --i) {
        const EventRecord& e = events[i];
        if (e.name != "sub-start") {
            continue;
        }
        if (e.text1 == reference) {
            return i;
        }
        // Tested before the level filter below, so "@current" also finds open stages with plain
        // names, while "@last" and "@max" consider numbered levels only.
        if (reference == "@current" && e.value1 == -1) {
            return i;
        }
        if (stageKind(e.text1) != 1) {
            continue;
        }
        if (reference == "@last") {
            return i;
        }
        // The comparison is strict and the walk runs backwards, so among equal levels the newest
        // wins. With 1.9 at index 3 and 1.10 at 5 and 8, best becomes 8 and neither of the others
        // replaces it.
        if (reference == "@max" && (best == 0 || compareLevels(e.text1, events[best].text1) > 0)) {
            best = i;
        }
    }
    return reference == "@max" ? best : 0;
}

int32_t AppEvents::findLevel(int32_t code) {
    if (code >= 0) {
        return code;
    }
    int32_t limit = LastIndex();
    // Codes -1 (greatest level) and -2 (latest level) can be shifted by -256 to search uploaded
    // records only: -257 + 256 = -1. -256 itself is not shifted and gives 0.
    if (code < -256) {
        limit = std::min(lastSync, LastIndex());
        code += 256;
    }
    if (code != -1 && code != -2) {
        return 0;
    }
    int32_t best = 0;
    for (int32_t i = limit; i >= 0; --i) {
        const EventRecord& e = events[i];
        if (e.name != "sub-start" || stageKind(e.text1) != 1) {
            continue;
        }
        if (code == -2) {
            return i;
        }
        if (best == 0 || compareLevels(e.text1, events[best].text1) > 0) {
            best = i;
        }
    }
    return best;
}

std::string AppEvents::stageNameAt(int32_t index) {
    if (index < 1) {
        index = findLevel(index);
    }
    if (index >= 0 && index <= LastIndex() && events[index].name == "sub-start") {
        return events[index].text1;
    }
    return {};
}

int32_t AppEvents::getStageDuration(int32_t index, int64_t time) {
    if (index < 0 || index > LastIndex()) {
        return 0;
    }
    // Every start after the stage opened ends a time away: from the last record before it.
    int64_t away = 0;
    int64_t previousTime = events[index].time;
    for (int32_t i = index + 1; i <= LastIndex(); ++i) {
        const EventRecord& e = events[i];
        if (e.name.empty()) {
            continue;
        }
        if (e.name == "start" && e.time <= time) {
            // For a stage opened at 1000, a last record at 1100, a start at 5000 and a time of
            // 5200, away is 3900 and the duration 5200 - 1000 - 3900 = 300. Starts later than the
            // given time are not deducted.
            away += e.time - previousTime;
        }
        previousTime = e.time;
    }
    const int64_t duration = time - events[index].time - away;
    // One stage never counts for more than an hour.
    if (duration >= 3600) {
        return 3600;
    }
    if (duration < 0) {
        LogWarn("getStageDuration: duration 数据无效: %d",
                static_cast<int32_t>(std::max<int64_t>(duration, std::numeric_limits<int32_t>::min())));
        return 0;
    }
    return static_cast<int32_t>(duration);
}

int32_t AppEvents::onSubStart(const std::string& name, int64_t time) {
    if (!checkStart(currentStart)) {
        LogError("onSubStart: 在 onStart 之后才可调用该接口");
        return 0;
    }
    if (stageKind(name) == -1) {
        LogError("onSubStart: stage 参数格式无效：%s，忽略", name.c_str());
        return 0;
    }
    // Both names must be read before Append, or the new record could be found as its own
    // predecessor.
    const std::string latest = stageNameAt(-2);
    const std::string greatest = stageNameAt(-1);
    return Append({"sub-start", TimeOrNow(time), name, latest, greatest, -1, -1});
}

void AppEvents::CloseStage(int32_t index, int64_t time) {
    const int32_t duration = getStageDuration(index, time);
    events[index].value1 = 1;
    Append({"sub-end", time, events[index].text1, "", "", duration, -1});
}

void AppEvents::onSubEnd(const std::string& stage, int64_t time) {
    if (!checkStart(currentStart)) {
        LogError("onSubEnd: ctxStart 无效 %d", currentStart);
        return;
    }
    // "@last" would pick the latest numbered level even if it is closed; ending a stage needs the
    // one still open, whatever its kind.
    const int32_t k = resolveStage(stage == "@last" ? "@current" : stage);
    if (stageKind(stageNameAt(k)) == -1) {
        LogError("onSubEnd: stage 数据无效 %s, 忽略", stage.c_str());
        return;
    }
    if (!checkSubStart(k, true)) {
        LogError("onSubEnd: stage 参数无效, %d", k);
        return;
    }
    CloseStage(k, TimeOrNow(time));
}

void AppEvents::onPassFail(int32_t pass, const std::string& stage, int64_t time) {
    if (!checkStart(currentStart)) {
        LogError("onPassFail: 在 onStart 之后才可调用该接口");
        return;
    }
    int32_t k = resolveStage(stage == "@last" ? "@current" : stage);
    std::string name = stageNameAt(k);
    if (stageKind(name) != 1) {
        LogError("onPassFail: stage 不是关卡 %s，尝试找到对应的关卡", name.c_str());
        // The fallback takes the newest level whether open or closed; checkSubStart below then
        // refuses a closed one.
        k = 0;
        for (int32_t i = LastIndex(); i >= 0; --i) {
            if (events[i].name == "sub-start" && stageKind(events[i].text1) == 1) {
                k = i;
                break;
            }
        }
        if (k == 0) {
            LogError("onPassFail: 没有找到合适的关卡");
            return;
        }
        name = events[k].text1;
        LogError("onPassFail: 找到关卡 %s", name.c_str());
    }
    if (!checkSubStart(k, true)) {
        LogError("onPassFail: ctx 参数无效: %d", k);
        return;
    }
    if (events[k].value2 >= 0) {
        LogWarn("onPassFail: 该关卡已经调用 onPassFail 接口, 忽略");
        return;
    }
    // Marks the result as given, so each opening takes one at most. value1 is untouched, and the
    // stage stays open for a later sub-end.
    events[k].value2 = 1;
    const int32_t duration = getStageDuration(k, TimeOrNow(time));
    Append({"pass", Now(), name, "", "", pass, duration});
}

}  // namespace game
