// The analytics client's facade: initialisation, the event model under one lock, the upload schedule,
// the server's answers and the gate and remote-parameter threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/analytics/AppConfig.h"
#include "game/analytics/AppCrash.h"
#include "game/analytics/AppEvents.h"
#include "game/analytics/Condition.h"
#include "game/analytics/ICallback.h"
#include "game/analytics/Mutex.h"
#include "game/analytics/SyncThread.h"

namespace game {

/// How a facade runs its threads (the process's facade takes the defaults).
struct TallyvoxOptions {
    /// False: the upload thread is never started; its passes are run by hand (`get_SyncThread().Pass()`).
    bool syncThread = true;
    /// Replaces the timed waits of the gate and remote-parameter threads (milliseconds asked for); the
    /// default waits on the threads' condition variables.
    std::function<void(int64_t milliseconds)> serviceWait;
};

/// One object behind every C entry point, created by the first `analytics_init` and kept for the life of
/// the process. Every operation on the event model and the upload schedule holds `eventLock`; no
/// operation holds two of the facade's locks at once, and none is held during an HTTP request. Times are
/// seconds since 1970 from the engine's clock.
class TallyvoxImpl : public ICallback {
public:
    static constexpr const char* BuildTag = "2328bdb(c11+unity)";
    /// The first upload of a session waits this long.
    static constexpr int64_t StartDelaySeconds = 3;
    /// At least this long after an event or a successful upload before the next upload.
    static constexpr int64_t QuietDelaySeconds = 5;
    /// No upload within this long after a purchase.
    static constexpr int64_t PurchaseHoldSeconds = 120;
    /// Failed uploads wait this long times the back-off table's value for the failure count.
    static constexpr int64_t RetryUnitSeconds = 5;
    static constexpr int32_t BackOff[10] = {1, 1, 2, 3, 5, 8, 13, 21, 34, 55};
    /// A remote-parameter run starts at most once in this long.
    static constexpr int64_t RemoteParamSpacingSeconds = 900;
    /// Longest URL the gate and remote-parameter threads request, terminating zero included.
    static constexpr size_t MaxServiceUrlBytes = 512;

    explicit TallyvoxImpl(TallyvoxOptions options = TallyvoxOptions());
    /// Stops the upload thread and waits for the gate and remote-parameter threads (which stop retrying);
    /// the process's facade is never destroyed.
    ~TallyvoxImpl() override;
    TallyvoxImpl(const TallyvoxImpl&) = delete;
    TallyvoxImpl& operator=(const TallyvoxImpl&) = delete;

    /// Initialises the client once from the application key (required) and the channel, then starts the
    /// first session; a later call only refreshes the files directory.
    void Init(const char* appKey, const char* channel);

    void OnStart(int64_t time);
    void OnEnd(int64_t time);
    /// The event model's stage index, -1 when refused here (no stage, not initialised).
    int32_t OnSubStart(const char* stage);
    void OnSubEnd(const char* stage);
    void OnPassFail(int32_t pass, const char* stage);
    void OnEvent(const char* name, const char* stage);
    void OnBalance(const char* name, const char* item, int32_t value, const char* stage);
    void OnLevelUp(const char* name, const char* oldLevel, const char* newLevel, const char* stage);
    void OnBuy(const char* service, const char* item, int32_t count, const char* stage, float value);
    void OnUse(const char* item, int32_t count, const char* stage);
    void OnExchange(const char* item, int32_t count, const char* stage);
    void OnCollect(const char* item, int32_t count, const char* stage);
    void OnReward(const char* item, int32_t count, const char* stage);
    void OnShare(const char* service, const char* item, const char* stage);
    void OnError(const char* type, const char* message);
    void ClearStatus();
    void SetStatus(const char* key, int32_t value, int32_t autoConvert);
    void SetUser(const char* user, int32_t level, const char* text2, const char* text3, const char* text4);
    /// Applies a session-merge setting to the event model (under `eventLock`).
    void ApplySessionMergeSeconds(int32_t seconds);
    /// 0 before initialisation; otherwise `AppConfig::GetParam` under `configLock`.
    int32_t GetParam(const char* key, char* buffer, int32_t length, const char* defaultValue);

    /// The upload thread's operations.
    void FlushEvents();
    bool IsSending() const { return inFlight.load(); }
    /// True while uploads are switched off, before the next-due time, or within 120 s after a purchase.
    bool IsUploadBlocked();
    bool HasEventsToSend(int32_t rule);
    void SetNetworkType(const std::string& network);
    /// The logger URL once one is known, else empty.
    std::string GetLoggerUrl();
    /// Marks the facade as sending and builds the request's Base64 text (with `withPrefix`, as the query
    /// of the logger URL); empty when there is nothing to send.
    std::string BuildRequest(bool withPrefix);
    /// After a request returned: one that got no answer counts as failed (code 0), so the in-flight mark
    /// never outlives its request.
    void EndUnansweredRequest();
    /// Sends the main log's pending debug lines to the debug endpoint (nothing when there are none).
    void PostDebugLines();
    bool ShouldQuit();
    /// The logger's answer: success, failure with back-off, and the settings the answer carries.
    void OnResult(int32_t code, const char* body) override;

    void StartGateThread();
    void StartRemoteParamThread();
    /// Thread entries; the first argument slot holds the facade.
    static void GateThread(void** arguments);
    static void RemoteParamThread(void** arguments);

    /// The crash path: records the report as an error event and saves the events when `eventLock` can be
    /// taken within about 100 ms; false otherwise (also before initialisation). Never waits longer.
    bool RecordCrash(const char* type, const char* report);

    bool get_Initialised() const { return initialised.load(); }
    /// The application key the facade was initialised with (empty before).
    std::string get_AppKey();
    bool get_LoggerUrlKnown() const { return loggerUrlKnown.load(); }
    int64_t get_SampleRate() const { return sampleRate.load(); }
    SyncThread& get_SyncThread() { return syncThread; }
    /// The number of gate and remote-parameter threads still running.
    int32_t get_ServiceThreads() const { return serviceThreads.load(); }

    /// The last facade constructed that still exists (used by the setting entry points).
    static TallyvoxImpl* get_Current();

private:
    class ServiceRetry;
    friend class ServiceRetry;

    static int64_t Now();
    /// Moves the next-due time to at least `now + seconds` (under `eventLock`).
    void DelayUploadBy(int64_t seconds);
    /// An event operation: `call` on the event model, then the upload waits for quiet (under `eventLock`).
    template <typename Call>
    void Recorded(Call&& call);
    void OnSendSucceeded(int32_t code);
    void OnSendFailed(int32_t code);
    void ReadAnswerLine(std::string_view line, bool& accepted);
    void StartServiceThread(VarkelUtil::ThreadIf::Callback body);
    void RunGate();
    void RunRemoteParams();
    /// Replaces the parameters by a 200 answer's set; an answer that cannot be decoded keeps the old set.
    void ApplyRemoteParams(const std::string& body);
    bool ServiceWait(Condition& condition, Mutex& lock, int64_t milliseconds);
    bool Stopping() const { return stopping.load(); }

    const TallyvoxOptions options;
    std::atomic<bool> loggerUrlKnown{false};
    std::atomic<bool> initialised{false};
    int32_t requestState = 0;
    SyncThread syncThread;
    AppEvents events;
    AppCrash crash;
    AppConfig config;
    int64_t requestTime = 0;
    int32_t requestIndex = -1;
    Mutex eventLock, gateLock, paramLock, configLock;
    /// Guards loggerUrl, configUrl and gateChannel, which initialisation, the gate and the answers write.
    Mutex textLock;
    int32_t failureCount = 0;
    int64_t nextDue = 0;
    std::atomic<bool> inFlight{false};
    std::atomic<int64_t> sampleRate{100};
    std::string loggerUrl, configUrl, gateChannel, appKey;
    Condition paramWait, gateWait;

    bool gateRunning = false;     // under gateLock
    bool paramRunActive = false;  // under paramLock
    int64_t lastParamRun = 0;     // under paramLock
    std::atomic<int32_t> serviceThreads{0};
    std::atomic<bool> stopping{false};
};

}  // namespace game
