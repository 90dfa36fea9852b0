// The analytics client's event store: sessions, stages, economy, custom and error events, status values.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace game {

class ByteBuffer;

/// One stored event. An empty name marks a record removed by a merge, which every operation skips.
struct EventRecord {
    std::string name;
    /// Seconds since 1970.
    int64_t time = 0;
    std::string text1;
    std::string text2;
    std::string text3;
    int32_t value1 = -1;
    int32_t value2 = -1;
};

/// The ordered store of the client's events and the values kept beside them. Not locked: the owner
/// serialises every call. Times are seconds since 1970; a time argument of -1 means now. Refused calls
/// change nothing and write one log line. Method names keep the form the client's log lines use.
class AppEvents {
public:
    /// Merge modes of `on`: 1 adds earlier values of the same event in the stage, 3 records plainly.
    static constexpr int32_t MergeInStage = 1;
    static constexpr int32_t MergePlain = 3;

    /// `now` answers seconds since 1970 (the engine's wall clock when empty). Draws the sampling value 1..100
    /// from the C generator seeded with the current time.
    explicit AppEvents(std::function<int64_t()> now = {});
    virtual ~AppEvents() = default;
    AppEvents(const AppEvents&) = delete;
    AppEvents& operator=(const AppEvents&) = delete;

    /// Stores the identity and device texts (invalid ones sanitised), resets the session state and
    /// reads the events file at `filePath`.
    void init(const std::string& appKey, const std::string& appVersion, const std::string& appChannel,
              const std::string& brand, const std::string& model, const std::string& display,
              const std::string& firmware, const std::string& deviceId, const std::string& network,
              const std::string& carrier, const std::string& locale, const std::string& filePath);
    /// Seconds within which a start after an end reopens the ended session (0: never).
    void setSessionMergeSeconds(int32_t seconds);
    int32_t get_SessionMergeSeconds() const { return sessionMergeSeconds; }

    /// Opens a session: refused while one is open, after 3 abnormal exits in 10 minutes, and after
    /// 12 starts in an hour or 48 in a day. Recognises upgrades, abnormal exits and merges.
    void onStart(int64_t time = -1);
    /// Closes the open session; `exit` also closes its open stages first.
    void onEnd(bool exit, int64_t time = -1);
    void onExit(int64_t time = -1) { onEnd(true, time); }
    /// True when `index` designates a "start" that is still open.
    bool checkStart(int32_t index);

    /// Count or sum over events with from < time <= to: "start", "duration", "buy", "revenue",
    /// "exchange", "share", "abort", "reward" or "day"; -1 for another kind or an empty store.
    int32_t countByTime(int64_t from, int64_t to, const std::string& kind);
    /// Time of the latest event of `kind` (optionally "kind:stage") at or before `maxIndex`; "upgrade"
    /// and "abort" have their own rules. -1 when none.
    int64_t lastEventTime(const std::string& kind, int32_t maxIndex);
    /// Time of the first event of `kind` ("abort": the record before the first abnormal start); -1.
    int64_t firstEventTime(const std::string& kind);

    /// Writes the events file when events were added since the last write.
    void saveIfChanged();
    int32_t lastSyncIndex() const { return lastSync; }
    /// Records a successful upload covering events up to `index`, made at `requestTime`.
    void markSynced(int32_t index, int64_t requestTime);
    /// True when the last event is an "end" at least the merge window old, or written by an exit.
    bool isSessionOver();

    /// Opens a stage (a level such as "2.10" or a plain name such as "Boss-1"); its index, 0 when refused.
    int32_t onSubStart(const std::string& name, int64_t time = -1);
    /// Closes the stage a reference designates ("@last" counts as "@current").
    void onSubEnd(const std::string& stage, int64_t time = -1);
    /// Records the result of the level a reference designates (or the latest level), once per level.
    void onPassFail(int32_t pass, const std::string& stage, int64_t time = -1);
    /// True when `index` designates a "sub-start" (still open, when `openRequired`).
    bool checkSubStart(int32_t index, bool openRequired);
    /// The sub-start a stage name or reference ("@null", "@current", "@last", "@max", "@old-last",
    /// "@old-max") designates; 0 when none.
    int32_t resolveStage(const std::string& reference);
    /// The stage name of a sub-start (a negative index is a `findLevel` code); empty otherwise.
    std::string stageNameAt(int32_t index);
    /// Code -1: the greatest level, -2: the latest level (below -256: only uploaded events); 0 when none.
    int32_t findLevel(int32_t code);
    /// Seconds the stage at `index` was open until `time`, leaving out the time the application was
    /// away; 0..3600.
    int32_t getStageDuration(int32_t index, int64_t time);
    /// 1 a level, 2 a plain stage, -1 invalid.
    static int32_t stageKind(const std::string& name);
    /// Digits and single dots, first and last a digit.
    static bool isValidVersion(const std::string& version);

    /// A purchase of `count` items for `value` currency units (recorded in hundredths, rounded).
    void onBuy(const std::string& service, const std::string& item, int32_t count, const std::string& stage,
               int64_t time, float value);
    void onExchange(const std::string& item, int32_t count, const std::string& stage, int64_t time = -1);
    void onShare(const std::string& service, const std::string& item, const std::string& stage,
                 int64_t time = -1);
    /// A custom event: "use", "collect", "reward" or a name beginning with '+', '-' or '^'.
    void on(const std::string& name, const std::string& item, int32_t value, const std::string& stage,
            int32_t mergeMode, int64_t time = -1);
    void onUse(const std::string& item, int32_t value, const std::string& stage, int32_t mergeMode,
               int64_t time = -1);
    void onCollect(const std::string& item, int32_t value, const std::string& stage, int32_t mergeMode,
                   int64_t time = -1);
    void onReward(const std::string& item, int32_t value, const std::string& stage, int32_t mergeMode,
                  int64_t time = -1);
    /// A balance change; the name begins with '+' or '-' and the value is at least 1.
    void onBalance(const std::string& name, const std::string& item, int32_t value, const std::string& stage,
                   int64_t time = -1);
    void onLevelUp(const std::string& name, const std::string& oldLevel, const std::string& newLevel,
                   const std::string& stage, int64_t time = -1);
    /// A free-form custom event (name cut to 128 bytes).
    void onEvent(const std::string& name, const std::string& stage, int64_t time = -1);
    /// Removes the not yet uploaded custom records of this event and item in the stage at `index`;
    /// the sum of their values in 1..9999.
    int32_t mergeEventInStage(int32_t index, const std::string& name, const std::string& item);
    /// An error (ASCII type and crash text), at most one per session, coded by its stack.
    void onError(const std::string& type, const std::string& message, int64_t time = -1);
    /// The code of a crash text: a hash of its image, CPU type, build id and the addresses inside the
    /// image; 0 when the text holds no usable stack.
    static uint64_t getErrorCode(const std::string& text);
    /// A status value (0..100 unless `autoConvert`, whose keys are kept apart with a leading ':').
    void setStatus(const std::string& key, int32_t value, bool autoConvert);
    void putStatus(const std::string& key, int32_t value);
    void clearStatus();
    /// The user block; null texts store empty ones, the number is clamped to 0..255.
    void setUser(const char* text1, int32_t number, const char* text2, const char* text3, const char* text4);

    /// Reads the events file into the store; the number of events, -1 when the file is not usable (the
    /// event list is then empty and every other field keeps its value).
    virtual int32_t load(const std::string& path);
    /// Replaces the events file with the store (written whole to a temporary file that is renamed into
    /// place), leaving out uploaded events no longer needed; the number of events in memory, -1 when it
    /// could not be written.
    virtual int32_t save(const std::string& path);
    /// `load` over a buffer in the reader's form (the file's bytes, cursor 0); unscrambles it in place.
    int32_t loadFrom(ByteBuffer& file);
    /// The events file's bytes, appended to an empty buffer.
    void saveTo(ByteBuffer& file);

    /// True when an upload is due: this device is not sampled out by `sampleRate` (percent) and an event
    /// after the last upload is a start, purchase, report or end. `selector` names the rule; the facade
    /// asks with 3, the only one.
    bool hasEventsToSend(int32_t selector, int64_t sampleRate);
    /// Appends the upload request to an empty buffer; the index of the last event in the store, which a
    /// successful upload hands to `markSynced`.
    int32_t getRequest(ByteBuffer& buffer, uint8_t sampleRate);
    /// Writes the content of the next request to the log as readable lines.
    void dumpRequest();

    /// `text` with every "/" made "-" and cut to `limit` bytes (0: no limit) on a character boundary;
    /// empty when `asciiOnly` and it holds a byte of 0x80 or above.
    static std::string sanitizeField(const std::string& text, size_t limit, bool asciiOnly);
    /// `text` cut to `limit` bytes on a character boundary.
    static std::string truncateField(const std::string& text, size_t limit);

    const std::vector<EventRecord>& get_Events() const { return events; }
    int32_t get_CurrentStart() const { return currentStart; }
    bool get_RapidPurchase() const { return rapidPurchase != 0; }
    uint8_t get_SampleValue() const { return sampleValue; }
    const std::map<std::string, int32_t>& get_StatusTable() const { return statusTable; }
    const std::map<std::string, std::string>& get_ExtraTable() const { return extraTable; }
    const std::string& get_AppKey() const { return appKey; }
    const std::string& get_AppVersion() const { return appVersion; }
    const std::string& get_AppChannel() const { return appChannel; }
    int64_t get_LastSyncTime() const { return lastSyncTime; }
    /// Sets the network text sent with the next request (refreshed before every upload).
    void set_Network(const std::string& value) { network = value; }

protected:
    int64_t Now() const;
    int32_t LastIndex() const { return static_cast<int32_t>(events.size()) - 1; }
    /// The index of the last record that is not removed; -1 when none.
    int32_t LastLiveIndex() const;
    /// Appends a record (a time of 0 or less becomes now); its index.
    int32_t Append(EventRecord record);
    int64_t TimeOrNow(int64_t time) const { return time == -1 ? Now() : time; }
    int32_t StageArgument(const std::string& stage, const char* refusal, std::string& stageName);
    void CloseStage(int32_t index, int64_t time);
    /// A sampling value 1..100 from the C generator seeded with the current time.
    uint8_t DrawSampleValue() const;

    std::function<int64_t()> now;

    std::string appKey, appVersion, appChannel;
    std::string brand, model, display, firmware, deviceId, network, carrier, platform, locale;
    std::string filePath;
    std::vector<EventRecord> events;
    std::map<std::string, int32_t> statusTable;
    std::map<std::string, std::string> extraTable;
    uint8_t sampleValue = 1;
    int32_t lastSync = -1;
    int64_t lastSyncTime = -1;
    int32_t lastSavedIndex = -1;
    int32_t currentStart = -1;
    uint8_t rapidPurchase = 0;
    std::string userText1, userText2, userText3, userText4;
    uint8_t userNumber = 0;
    uint8_t userBlockSet = 0;
    int32_t sessionMergeSeconds = 0;
};

/// Positive when level `a` is greater than `b`, 0 when equal, negative otherwise: dot-separated
/// numbers compared in order (at most eight each), then the number of components.
int32_t compareLevels(const std::string& a, const std::string& b);

}  // namespace game
