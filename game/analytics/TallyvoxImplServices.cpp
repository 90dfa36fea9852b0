// TallyvoxImpl: the gate thread, the remote-parameter thread and their waits.
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "game/analytics/ILocalMethod.h"
#include "game/analytics/JsonValue.h"
#include "game/analytics/KeychainStore.h"
#include "game/analytics/LogFacility.h"
#include "game/analytics/RemoteParamSet.h"
#include "game/analytics/SyncRequest.h"
#include "game/analytics/TallyvoxImpl.h"
#include "game/analytics/TallyvoxSettings.h"
#include "game/analytics/TallyvoxSwitches.h"
#include "platform/device/PercentText.h"

namespace game {
namespace {

// Runs two background jobs: one asks the gate for the logger address, config address and channel,
// the other fetches the remote parameters from that config address. Both run on self-deleting
// threads counted in serviceThreads, and both pace themselves through ServiceRetry. A 200 answer
// from the gate fills the address members under textLock and then starts the parameter job, whose
// decoded answer replaces config under configLock. Each job has a running flag, guarded by its own
// lock, that turns away a second run while the first is active.
constexpr int64_t kWaitStepMs = 5000;

// The first "%s" of `pattern` becomes `first` and the second `second`; nothing else is interpreted, so a
// server-supplied address can never act as a format.
std::string FillPlaceholders(const std::string& pattern, const std::string& first,
                             const std::string& second) {
    std::string url;
    const std::string* values[] = {&first, &second};
    size_t used = 0;
    size_t at = 0;
    // The search runs over the pattern and not the result, so a "%s" inside an inserted value
    // stays as it is. With "x?a=%s&b=%s", the first hit at 4 copies "x?a=" and moves `at` to 6,
    // the second at 9 copies "&b=" and moves it to 11.
    for (size_t found = pattern.find("%s"); found != std::string::npos && used < 2;
         found = pattern.find("%s", at)) {
        url.append(pattern, at, found - at);
        url += *values[used++];
        at = found + 2;
    }
    url.append(pattern, at, std::string::npos);
    return url;
}

// A GET of a service address; false, asking nothing, for an address too long for the service.
bool GetService(SyncRequest& request, const std::string& url, const char* who) {
    // The longest address let through is MaxServiceUrlBytes - 1, the number the log line prints.
    if (url.size() >= TallyvoxImpl::MaxServiceUrlBytes) {
        LogError("%s: the address is longer than %d bytes", who,
                 static_cast<int>(TallyvoxImpl::MaxServiceUrlBytes - 1));
        return false;
    }
    request.Get(url.c_str(), nullptr);
    return true;
}

}  // namespace

// The waiting rules of both service threads: wait for the network in 5 s steps; after a failure on a
// steady network wait 5 s times the back-off table's value for the retry count.
class TallyvoxImpl::ServiceRetry {
public:
    ServiceRetry(TallyvoxImpl& owner, Condition& wakeUp, Mutex& lock)
        : facade(owner), condition(wakeUp), mutex(lock) {}

    /// False when the facade is stopping.
    bool WaitForTurn() {
        ILocalMethod& platform = ILocalMethod::Instance();
        int32_t net = platform.IsNetworkReachable();
        // The unreachable value is kept in previousNet, so a network that returns counts as
        // changed below and the next request goes out without a back-off.
        while (net < 1) {
            previousNet = net;
            if (!facade.ServiceWait(condition, mutex, kWaitStepMs)) {
                return false;
            }
            net = platform.IsNetworkReachable();
        }
        // A changed network value clears the retry count. On an unchanged one, the first failure
        // waits BackOff[0] * 5000 ms and the third BackOff[2] * 5000 ms.
        if (net != previousNet) {
            retry = 0;
        } else if (failed && retry > 0 &&
                   !facade.ServiceWait(condition, mutex, BackOff[retry - 1] * kWaitStepMs)) {
            return false;
        }
        previousNet = net;
        return !facade.Stopping();
    }
    void Failed() {
        failed = true;
        // The cap at 10 keeps the index retry - 1 within 0 to 9, so BackOff needs at least ten
        // entries.
        retry = std::min(retry + 1, 10);
    }

private:
    TallyvoxImpl& facade;
    Condition& condition;
    Mutex& mutex;
    int32_t previousNet = 0;
    int32_t retry = 0;
    bool failed = false;
};

// Waits once and reports whether work may go on. A serviceWait option takes the place of the timed
// wait; otherwise Stopping is checked under the lock first, so a stop already set costs no wait.
// The caller must not hold the lock, as it is taken here.
bool TallyvoxImpl::ServiceWait(Condition& condition, Mutex& lock, int64_t milliseconds) {
    if (options.serviceWait) {
        options.serviceWait(milliseconds);
        return !Stopping();
    }
    ScopedLock hold(lock);
    if (!Stopping()) {
        ConditionWait(condition, lock, milliseconds);
    }
    return !Stopping();
}

void TallyvoxImpl::StartServiceThread(VarkelUtil::ThreadIf::Callback body) {
    auto* thread = new VarkelUtil::ThreadIf(true, body);
    thread->AddCallbackArg(this);
    // Counted before the start, because the new thread may finish and subtract itself before Start
    // returns.
    serviceThreads.fetch_add(1);
    if (!thread->Start()) {
        serviceThreads.fetch_sub(1);
        // A thread that never started cannot delete itself. After a successful start the pointer
        // must not be used, since the object may already be gone.
        delete thread;
    }
}

// A known logger address means the gate has been resolved, so no thread is started. textLock is
// released before the start.
void TallyvoxImpl::StartGateThread() {
    {
        ScopedLock hold(textLock);
        if (!loggerUrl.empty()) {
            return;
        }
    }
    StartServiceThread(&TallyvoxImpl::GateThread);
}

// Does nothing while online parameters are switched off or no config address is known. RunGate
// calls this again after a successful answer.
void TallyvoxImpl::StartRemoteParamThread() {
    if (!TallyvoxSwitches::get_OnlineParamsEnabled()) {
        return;
    }
    {
        ScopedLock hold(textLock);
        if (configUrl.empty()) {
            LogWarn("在线参数地址没有配置");
            return;
        }
    }
    StartServiceThread(&TallyvoxImpl::RemoteParamThread);
}

void TallyvoxImpl::GateThread(void** arguments) {
    auto* facade = static_cast<TallyvoxImpl*>(arguments[0]);
    if (facade != nullptr) {
        facade->RunGate();
        facade->serviceThreads.fetch_sub(1);  // the last touch of the facade
    }
}

void TallyvoxImpl::RemoteParamThread(void** arguments) {
    auto* facade = static_cast<TallyvoxImpl*>(arguments[0]);
    if (facade != nullptr) {
        facade->RunRemoteParams();
        facade->serviceThreads.fetch_sub(1);
    }
}

// Claims the gate job, asks until one request returns 200, the address is too long or the facade
// stops, then releases the claim.
void TallyvoxImpl::RunGate() {
    VarkelUtil::ThreadIf::SleepMs(500);
    {
        ScopedLock hold(gateLock);
        if (gateRunning) {
            LogInfo("[gate线程还未退出]");
            return;
        }
        gateRunning = true;
    }
    // The claim's scope has ended by now, which matters because the waits take gateLock
    // themselves.
    ServiceRetry waits(*this, gateWait, gateLock);
    while (waits.WaitForTurn()) {
        // Built anew for each attempt, so settings configured during a wait are used by the next
        // request.
        const std::string url =
            TallyvoxSettings::Current().gateUrl + "/resolve?appKey=" + device::PercentEncode(appKey);
        SyncRequest request;
        if (!GetService(request, url, "TallyvoxImpl::RunGate")) {
            break;
        }
        if (request.get_ResponseCode() != 200) {
            waits.Failed();
            continue;
        }
        JsonValue answer = JsonValue::Parse(request.get_ResponseBody());
        const std::string logger = answer.GetMember("logger-url").GetString();
        const std::string configuration = answer.GetMember("config-url").GetString();
        const std::string channel = answer.GetMember("channel").GetString();
        {
            // The three values change together under one lock, and empty ones overwrite too; the
            // stored copies below are replaced only by non-empty values.
            ScopedLock hold(textLock);
            loggerUrl = logger;
            configUrl = configuration;
            gateChannel = channel;
        }
        LogInfo("更新的logger地址为%s\n更新的config地址为%s\n更新的channel为%s", logger.c_str(),
                SyncRequest::LoggableUrl(configuration).c_str(), channel.c_str());
        if (!logger.empty()) {
            KeychainStore::SetString("logger_url", logger);
            loggerUrlKnown.store(true);
        }
        if (!configuration.empty()) {
            KeychainStore::SetString("config_url", configuration);
        }
        if (!channel.empty()) {
            KeychainStore::SetString("channel", channel);
        }
        // Started while this thread is still counted, so serviceThreads does not fall to zero
        // between the two jobs.
        StartRemoteParamThread();
        break;
    }
    // The breaks and a stopping facade both lead here; a way out that skipped it would block later
    // gate runs.
    ScopedLock hold(gateLock);
    gateRunning = false;
}

// Claims the parameter job, sends the app key with the hash of the stored parameters, and hands a
// 200 answer to ApplyRemoteParams. Codes other than 200 and 304 are retried after a wait.
void TallyvoxImpl::RunRemoteParams() {
    {
        ScopedLock hold(paramLock);
        if (paramRunActive) {
            LogInfo("[在线参数线程还未退出]");
            return;
        }
        const int64_t now = Now();
        // The spacing counts from the start of the last claimed run, whether or not it succeeded.
        // The check comes before the claim, so returning here leaves no flag set.
        if (now - lastParamRun < RemoteParamSpacingSeconds) {
            return;
        }
        paramRunActive = true;
        lastParamRun = now;
    }
    ServiceRetry waits(*this, paramWait, paramLock);
    while (waits.WaitForTurn()) {
        std::string pattern;
        {
            ScopedLock hold(textLock);
            if (configUrl.empty()) {
                break;
            }
            // The query is written back into configUrl, so the next pass finds the '?' and does
            // not add it twice. An address that brings its own query is used as it is, with up to
            // two "%s" filled.
            if (configUrl.find('?') == std::string::npos) {
                configUrl += "?appKey=%s&dHash=%s";
            }
            pattern = configUrl;
        }
        std::string hash;
        {
            ScopedLock hold(configLock);
            hash = config.Get("remoteConfigHash", "");
        }
        const std::string url =
            FillPlaceholders(pattern, device::PercentEncode(appKey), device::PercentEncode(hash));
        SyncRequest request;
        if (!GetService(request, url, "TallyvoxImpl::RunRemoteParams")) {
            break;
        }
        // The stored parameters are still current, so nothing is applied and the run ends.
        if (request.get_ResponseCode() == 304) {
            break;
        }
        if (request.get_ResponseCode() == 200) {
            ApplyRemoteParams(request.get_ResponseBody());
            break;
        }
        waits.Failed();
    }
    ScopedLock hold(paramLock);
    paramRunActive = false;
}

void TallyvoxImpl::ApplyRemoteParams(const std::string& body) {
    const TallyvoxSettings settings = TallyvoxSettings::Current();
    // Decoded in full before anything is replaced: an answer that cannot be read keeps the old set (and
    // the old hash, so the next run asks again).
    const RemoteParamSet answer = RemoteParamSet::Decode(body, settings.paramKey, settings.paramIv);
    if (answer.kind == RemoteParamSet::Kind::Unreadable) {
        LogWarn("TallyvoxImpl::ApplyRemoteParams: the answer cannot be read; the parameters are kept");
        return;
    }
    ScopedLock hold(configLock);
    // A readable answer of another kind than Parameters leaves config empty and saves it that way.
    // The hash goes too, so the next request sends an empty one.
    config.Clear();
    if (answer.kind == RemoteParamSet::Kind::Parameters) {
        LogInfo("[更新%d条在线参数]", static_cast<int>(answer.parameters.size()));
        // Clear removed the app key along with the old parameters, so it is written again.
        config.Set("appKey", appKey);
        if (!answer.hash.empty()) {
            config.Set("remoteConfigHash", answer.hash);
        }
        for (const auto& [name, value] : answer.parameters) {
            if (!name.empty()) {
                config.Set(name, value);
            }
            LogInfo("key=%s value=%s", name.c_str(), HiddenSecret(value).c_str());
        }
    }
    config.Save();
}

}  // namespace game
