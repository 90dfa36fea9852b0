// AppEvents economy, custom and error events, the error code of a crash text, status and user block.
#include "game/analytics/AppEvents.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/base/Arithmetic.h"
#include "game/analytics/CityHash64.h"
#include "game/analytics/LogFacility.h"

namespace game {
namespace {

// Checks the caller's arguments for purchases, exchanges, shares, custom events and errors, turns
// them into event records and appends those to the list the store shares with its file code. Use,
// collect, reward, balance and level-up calls all pass through one custom-event method, which can
// fold earlier records of the same stage into the new one. An error is stored only if its text
// yields a non-zero hash of the user's own stack frames. Status and user data go to fields of
// their own, not to the event list. Event recording, except for errors, needs a started session.
constexpr size_t kStatusLimit = 100;

// The range '\t' to '\r' covers tab, newline, vertical tab, form feed and carriage return,
// independent of the locale.
bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Splits off the first line of `rest` (without its newline); false when `rest` holds no newline.
bool TakeLine(std::string_view& rest, std::string_view& line) {
    const size_t end = rest.find('\n');
    if (end == std::string_view::npos) {
        return false;
    }
    line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return true;
}

// The text after `label` up to the end of its line; false when the label is missing.
bool FindValue(std::string_view text, std::string_view label, std::string& value) {
    // The label is searched for anywhere in the text, not just at a line start, and the first
    // match wins. A value on an unterminated last line runs to the end of the text.
    const size_t at = text.find(label);
    if (at == std::string_view::npos) {
        return false;
    }
    const std::string_view tail = text.substr(at + label.size());
    value = std::string(tail.substr(0, tail.find('\n')));
    return true;
}

// Skips leading space, returns the word and leaves `rest` just behind it, so repeated calls walk
// along the line. An empty result means that no word was left.
std::string_view NextWord(std::string_view& rest) {
    size_t i = 0;
    while (i < rest.size() && IsSpace(rest[i])) {
        ++i;
    }
    size_t end = i;
    while (end < rest.size() && !IsSpace(rest[end])) {
        ++end;
    }
    const std::string_view word = rest.substr(i, end - i);
    rest.remove_prefix(end);
    return word;
}

// A stack line read as "%d %s %s": a frame number, then two words; false unless all three are there.
bool ParseStackLine(std::string_view line, std::string_view& image, std::string_view& address) {
    // Works like scanf: "3 Game 0x10 main" gives image "Game" and address "0x10", and what follows
    // the second word is ignored. The number itself is only checked for at least one digit, with
    // an optional sign before it.
    size_t i = 0;
    while (i < line.size() && IsSpace(line[i])) {
        ++i;
    }
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
        ++i;
    }
    const size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        ++i;
    }
    if (i == digits) {
        return false;
    }
    std::string_view rest = line.substr(i);
    image = NextWord(rest);
    address = NextWord(rest);
    return !image.empty() && !address.empty();
}

}  // namespace

// Resolves the stage and fills stageName even when the stage is refused, so the caller decides
// whether to keep the name. Index 0 skips the sub-start check; -1 reports a refusal that has
// already been logged.
int32_t AppEvents::StageArgument(const std::string& stage, const char* refusal, std::string& stageName) {
    const int32_t k = resolveStage(stage);
    stageName = stageNameAt(k);
    if (k != 0 && !checkSubStart(k, false)) {
        LogError("%s", refusal);
        return -1;
    }
    return k;
}

void AppEvents::onBuy(const std::string& service, const std::string& item, int32_t count,
                      const std::string& stage, int64_t time, float value) {
    if (!checkStart(currentStart)) {
        LogError("onBuy: 在 onStart 之后才可调用该接口");
        return;
    }
    if (count <= 0) {
        LogError("onBuy: 参数 count 无效");
        return;
    }
    // Written as a negated comparison so that NaN is refused too; isfinite then stops positive
    // infinity. A price of zero is accepted.
    if (!(value >= 0) || !std::isfinite(value)) {
        LogError("onBuy: 参数 value 无效");
        return;
    }
    const int64_t current = Now();
    // Counted before this purchase is appended, so the flag is raised when two earlier buys
    // already lie in the window. This method only ever sets it, and saveTo keeps it in the file.
    if (countByTime(current - 120, current, "buy") >= 2) {
        rapidPurchase = 1;
    }
    std::string stageName;
    // The returned index is not used here: a refused stage is logged, and the purchase is still
    // recorded under the resolved name.
    StageArgument(stage, "onBuy: ctx 参数无效", stageName);
    // The product is a float, as the caller's value is; the half is added in double.
    const int32_t hundredths = engine::TruncToInt32(static_cast<double>(value * 100.0f) + 0.5);
    Append({"buy", TimeOrNow(time), stageName, sanitizeField(service, 32, false),
            sanitizeField(item, 32, false), count, hundredths});
    // Purchases and errors ask for a save at once; the other events here are only appended.
    saveIfChanged();
}

void AppEvents::onExchange(const std::string& item, int32_t count, const std::string& stage, int64_t time) {
    if (!checkStart(currentStart)) {
        LogError("onExchange: 在 onStart 之后才可调用该接口");
        return;
    }
    std::string stageName;
    // The stage is resolved before the count is checked, so a call with both arguments bad logs
    // both complaints.
    StageArgument(stage, "onExchange: ctx 参数无效", stageName);
    const std::string kept = sanitizeField(item, 32, false);
    if (count <= 0) {
        LogError("onExchange: 参数 count 无效");
        return;
    }
    // The item takes the first text field after the stage, where a purchase holds its service. The
    // -1 fills the number that only purchases and errors use here.
    Append({"exchange", TimeOrNow(time), stageName, kept, "", count, -1});
}

void AppEvents::onShare(const std::string& service, const std::string& item, const std::string& stage,
                        int64_t time) {
    if (!checkStart(currentStart)) {
        LogError("onShare: 在 onStart 之后才可调用该接口");
        return;
    }
    std::string stageName;
    StageArgument(stage, "onShare: ctx 参数无效", stageName);
    Append({"share", TimeOrNow(time), stageName, sanitizeField(service, 32, false),
            sanitizeField(item, 32, false), 1, -1});
}

// Common path for custom events. The name must be one of three fixed words or begin with +, - or
// ^, the prefixes that onBalance and onLevelUp rely on.
void AppEvents::on(const std::string& name, const std::string& item, int32_t value, const std::string& stage,
                   int32_t mergeMode, int64_t time) {
    if (!checkStart(currentStart)) {
        LogError("on(%s): 在 onStart 之后才可调用该接口", name.c_str());
        return;
    }
    const bool accepted = name == "use" || name == "collect" || name == "reward" ||
                          (!name.empty() && (name[0] == '+' || name[0] == '-' || name[0] == '^'));
    if (!accepted) {
        LogError("on(%s): 未支持的事件", name.c_str());
        return;
    }
    std::string stageName;
    int32_t k = StageArgument(stage, "onEvent: ctx 参数无效", stageName);
    // Unlike the purchase path, a refused stage is dropped here: the event is kept without a stage
    // name, and merging starts from index 0.
    if (k < 0) {
        k = 0;
        stageName.clear();
    }
    // Merging compares against stored items, which were sanitized the same way, so the sanitized
    // form has to be passed on.
    const std::string kept = sanitizeField(item, 32, false);
    int64_t total = value;
    if (mergeMode == MergeInStage) {
        // Must run before Append, or the new record would be absorbed as well. With earlier values
        // 3 and 4 and a new value of 5, both old records are blanked and one record of 12 is
        // stored.
        total += mergeEventInStage(k, name, kept);
    }
    // The sum is held in 64 bits because two large 32-bit numbers can exceed the field; it then
    // stops at the limit instead of wrapping.
    const int32_t stored = static_cast<int32_t>(
        std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    Append({"custom", TimeOrNow(time), stageName, name, kept, stored, -1});
}

void AppEvents::onUse(const std::string& item, int32_t value, const std::string& stage, int32_t mergeMode,
                      int64_t time) {
    on("use", item, value, stage, mergeMode, time);
}

void AppEvents::onCollect(const std::string& item, int32_t value, const std::string& stage, int32_t mergeMode,
                          int64_t time) {
    on("collect", item, value, stage, mergeMode, time);
}

void AppEvents::onReward(const std::string& item, int32_t value, const std::string& stage, int32_t mergeMode,
                         int64_t time) {
    on("reward", item, value, stage, mergeMode, time);
}

// The direction is carried by the sign at the front of the name, so the value itself must be
// positive. The check for a started session is left to on().
void AppEvents::onBalance(const std::string& name, const std::string& item, int32_t value,
                          const std::string& stage, int64_t time) {
    if (value < 1) {
        LogError("onBalance: value <= 0, 无效");
        return;
    }
    if (name.empty() || (name[0] != '+' && name[0] != '-')) {
        LogError("onBalance: name 必须 + 或 - 开始");
        return;
    }
    on(name, item, value, stage, MergePlain, time);
}

void AppEvents::onLevelUp(const std::string& name, const std::string& oldLevel, const std::string& newLevel,
                          const std::string& stage, int64_t time) {
    if (name.empty()) {
        LogError("onLevelUp: name 必须指定");
        return;
    }
    if (newLevel.empty()) {
        LogError("onLevelUp: newLevel 必须指定");
        return;
    }
    // Both levels travel in the item field: name "hero" from 3 to 4 is stored as "^hero" with item
    // "3,4". An empty old level is allowed and gives ",4".
    on("^" + name, oldLevel + "," + newLevel, 0, stage, MergePlain, time);
}

void AppEvents::onEvent(const std::string& name, const std::string& stage, int64_t time) {
    if (!checkStart(currentStart)) {
        LogError("onEvent: 在 onStart 之后才可调用该接口");
        return;
    }
    std::string stageName;
    StageArgument(stage, "onEvent: ctx 参数无效", stageName);
    Append({"custom", TimeOrNow(time), stageName, truncateField(name, 128), "", -1, -1});
}

// Blanks matching custom records after the stage's start and returns their sum for the caller to
// add to its new record. An index of 0 or less is first replaced by what findLevel returns; 0 from
// there means nothing to merge.
int32_t AppEvents::mergeEventInStage(int32_t index, const std::string& name, const std::string& item) {
    int32_t k = index;
    if (k <= 0) {
        k = findLevel(k);
        if (k == 0) {
            return 0;
        }
    }
    if (!checkSubStart(k, false)) {
        LogError("mergeEventInStage: ctx 参数无效 %d", k);
        return 0;
    }
    const std::string stage = events[k].text1;
    // Records up to lastSync have been uploaded and must stay as they are, so the scan stops at
    // the later of the stage start and that index.
    const int32_t low = std::max(k, lastSync);
    int64_t sum = 0;
    for (int32_t i = LastIndex(); i > low; --i) {
        EventRecord& e = events[i];
        if (e.name == "custom" && e.text1 == stage && e.text2 == name && e.text3 == item) {
            // The record is blanked, not erased, because erasing would shift the positions that
            // lastSync and the stage indexes refer to. saveTo leaves out records with an empty
            // name.
            e.name.clear();
            if (e.value1 >= 1 && e.value1 <= 9999) {
                sum += e.value1;
            }
        }
    }
    return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

void AppEvents::onError(const std::string& rawType, const std::string& rawMessage, int64_t time) {
    if (events.size() > 1) {
        // Walks back to the latest "start" record, so a session keeps its first error and ignores
        // later ones.
        for (int32_t i = LastIndex(); i >= 0 && events[i].name != "start"; --i) {
            if (events[i].name == "error") {
                LogError("onError: 本次 session 已经发生错误，忽略");
                return;
            }
        }
    }
    const std::string type = sanitizeField(rawType, 0, true);
    const std::string message = sanitizeField(rawMessage, 0, true);
    if (type.empty()) {
        LogError("onError: type 为空");
        return;
    }
    if (message.empty()) {
        LogError("onError: msg 为空");
        return;
    }
    // Keeps the low 32 bits of the hash. Zero stands for "no usable crash text", so a hash whose
    // low half happens to be zero is ignored as well.
    const int32_t code = static_cast<int32_t>(static_cast<uint32_t>(getErrorCode(message)));
    if (code == 0) {
        LogWarn("onError: code == 0, 忽略");
        return;
    }
    // Looks through the whole list, past the session start, for the newest error with the same
    // code. Its time is stored with the new record; -1 means there was none.
    int64_t lastTime = -1;
    for (int32_t i = LastIndex(); i >= 0; --i) {
        if (events[i].name == "error" && events[i].value1 == code) {
            lastTime = events[i].time;
            LogInfo("onError: lastTime (%s): %ld, %ld", events[i].name.c_str(), static_cast<long>(code),
                    static_cast<long>(lastTime));
            break;
        }
    }
    LogInfo("onError: code=%08x, type=%s, lastTime=%ld", static_cast<unsigned>(code), type.c_str(),
            static_cast<long>(lastTime));
    // The field is 32 bits: later times stay at its largest value instead of wrapping.
    const int32_t lastTime32 =
        static_cast<int32_t>(std::min<int64_t>(lastTime, std::numeric_limits<int32_t>::max()));
    Append({"error", time <= 0 ? Now() : time, "", type, message, code, lastTime32});
    saveIfChanged();
}

// Reduces a crash text to a hash of image, CPU type, UUID and the addresses of the image's own
// frames, so equal crashes share a code whatever their heading says. Returns 0 whenever a part is
// missing.
uint64_t AppEvents::getErrorCode(const std::string& original) {
    if (original.empty()) {
        return 0;
    }
    std::string text = original;
    // TakeLine only accepts lines that end in a newline; without this, a final stack line could be
    // lost.
    if (text.back() != '\n') {
        text += '\n';
    }
    // The views point into `text`, which must therefore not change from here on.
    std::string_view rest = text;
    std::string_view line;
    static const char* const headings[] = {"错误标题无效，忽略", "错误原因无效，忽略",
                                           "开始位置 \"(\" 无效，忽略"};
    for (const char* heading : headings) {
        if (!TakeLine(rest, line)) {
            LogWarn("%s", heading);
            return 0;
        }
    }
    std::string uuid, cpu, image;
    // The three labels are looked up without consuming anything, so their order is free and the
    // stack lines are still ahead in `rest`.
    if (!FindValue(rest, "dSYM UUID: ", uuid)) {
        LogWarn("dSYM UUID 无效，忽略");
        return 0;
    }
    if (!FindValue(rest, "CPU Type: ", cpu)) {
        LogWarn("CPU Type 无效，忽略");
        return 0;
    }
    if (!FindValue(rest, "Binary Image: ", image)) {
        LogWarn("Binary Image 无效，忽略");
        return 0;
    }
    std::string addresses;
    // Frames end at a line holding just ")" or at the end of the text. Frames of other images are
    // skipped, as are lines that do not parse.
    while (TakeLine(rest, line) && line != ")") {
        std::string_view frameImage, address;
        if (ParseStackLine(line, frameImage, address) && frameImage == image) {
            if (!addresses.empty()) {
                addresses += ',';
            }
            addresses.append(address.data(), address.size());
        }
    }
    if (addresses.empty()) {
        LogWarn("没有用户代码错误，忽略");
        return 0;
    }
    // Example: "Game(ARM64)=AB12:0x10,0x20". Changing this layout changes the codes, and errors
    // already stored would no longer match new ones.
    const std::string key = image + "(" + cpu + ")=" + uuid + ":" + addresses;
    const uint64_t code = CityHash64(key);
    LogInfo("getErrorCode: addrs=%s, code=0x%lx", key.c_str(), static_cast<unsigned long>(code));
    return code;
}

void AppEvents::setStatus(const std::string& key, int32_t value, bool autoConvert) {
    // A leading colon is reserved for entries set without conversion, so "hp" and ":hp" are two
    // separate entries and a caller cannot mix them up.
    if (key.empty() || key[0] == ':') {
        LogError("setStatus: key 无效 %s", key.c_str());
        return;
    }
    if (autoConvert) {
        // The cast turns -1 into 4294967295, so one comparison catches negative values as well as
        // large ones.
        if (static_cast<uint32_t>(value) > 1000000) {
            LogWarn("setStatus: value 限制为 0-1000000");
        }
        putStatus(key, value);
        return;
    }
    if (static_cast<uint32_t>(value) > 100) {
        LogWarn("setStatus: value 限制为 0-100 (bAutoConvert = false)");
    }
    putStatus(":" + key, value);
}

void AppEvents::putStatus(const std::string& key, int32_t value) {
    // The limit counts both tables together and is tested before the key is looked up, so it
    // applies to existing keys too.
    if (statusTable.size() + extraTable.size() >= kStatusLimit) {
        LogError("setStatus: 状态数据最大 100 条，已超过限制, 忽略 %d + %d",
                 static_cast<int>(statusTable.size()), static_cast<int>(extraTable.size()));
        return;
    }
    if (sanitizeField(key, 64, false).empty()) {
        LogError("setStatus: key 无效");
        return;
    }
    statusTable[key] = value;
    // A status change appends no event, so the saved position is reset here explicitly.
    lastSavedIndex = -1;
}

void AppEvents::clearStatus() {
    statusTable.clear();
    extraTable.clear();
    lastSavedIndex = -1;
}

// Null texts become empty strings, since building a std::string from null is undefined. The number
// is clamped to one byte: 300 becomes 255 and -5 becomes 0. Setting the flag makes saveTo write
// the block.
void AppEvents::setUser(const char* text1, int32_t number, const char* text2, const char* text3,
                        const char* text4) {
    userBlockSet = 1;
    userText1 = sanitizeField(text1 ? text1 : "", 32, false);
    userNumber = static_cast<uint8_t>(std::clamp(number, 0, 255));
    userText2 = sanitizeField(text2 ? text2 : "", 16, false);
    userText3 = sanitizeField(text3 ? text3 : "", 32, false);
    userText4 = sanitizeField(text4 ? text4 : "", 32, false);
}

}  // namespace game
