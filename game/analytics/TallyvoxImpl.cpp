// TallyvoxImpl: initialisation, the event operations, the upload schedule and the logger's answers.
#include "game/analytics/TallyvoxImpl.h"

#include <time.h>

#include <algorithm>
#include <limits>
#include <string_view>

#include "engine/base/Clock.h"
#include "engine/base/StaticsRegistry.h"
#include "game/analytics/Base64Codec.h"
#include "game/analytics/ByteBuffer.h"
#include "game/analytics/DecimalText.h"
#include "game/analytics/ILocalMethod.h"
#include "game/analytics/KeychainStore.h"
#include "game/analytics/LogFacility.h"
#include "game/analytics/SyncRequest.h"
#include "game/analytics/TallyvoxSettings.h"
#include "game/analytics/TallyvoxSwitches.h"

namespace game {
namespace {

// Turns the analytics calls into changes of one event model and decides when that model may be
// uploaded. Init loads the model, the parameters and the stored server settings, then opens a
// session; until it has succeeded the event methods return without recording. An event method
// checks its texts, changes the model under eventLock and pushes nextDue back so that uploads wait
// for a quiet moment. An upload asks IsUploadBlocked and HasEventsToSend, takes its text from
// BuildRequest and ends in OnResult or EndUnansweredRequest, which set the next due time. The
// texts that several threads share are copied out under textLock, so that slow work runs without
// it.
std::atomic<TallyvoxImpl*> current{nullptr};

// Makes an optional C string safe to build a std::string from, which null is not: null and "" both
// become the empty text.
std::string Text(const char* text) {
    return text ? std::string(text) : std::string();
}

bool Present(const char* text) {
    return text != nullptr;
}

// A stored URL that still names plain HTTP is moved to HTTPS and stored back.
void UpgradeStoredUrl(std::string& url, const char* key) {
    static constexpr std::string_view plain = "http://";
    if (url.compare(0, plain.size(), plain) == 0) {
        url = "https://" + url.substr(plain.size());
        KeychainStore::SetString(key, url);
    }
}

std::string TrimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    // A text that is empty or all blanks has no first character to keep, and the length computed
    // below would be meaningless for it.
    if (first == std::string_view::npos) {
        return {};
    }
    // Only spaces are trimmed, and those inside stay. For " a b " first is 1 and the last kept
    // position is 3, so 3 - 1 + 1 = 3 characters remain: "a b".
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

}  // namespace

TallyvoxImpl::TallyvoxImpl(TallyvoxOptions settings) : options(std::move(settings)), syncThread(*this) {
    nextDue = Now();
    // The newest facade replaces any earlier one as the current one.
    current.store(this);
}

TallyvoxImpl::~TallyvoxImpl() {
    TallyvoxImpl* self = this;
    // Clears the pointer only if it still names this object; a facade constructed later stays
    // current.
    current.compare_exchange_strong(self, nullptr);
    stopping.store(true);
    // The waits of the service threads take their lock around the wait: notifying under it reaches them.
    for (;;) {
        {
            ScopedLock hold(gateLock);
            gateWait.NotifyAll();
        }
        {
            ScopedLock hold(paramLock);
            paramWait.NotifyAll();
        }
        // The notifications are repeated about every 5 ms until the count is 0, because one sent
        // while a thread is not yet waiting would be lost. The threads use this object's members,
        // so the destructor must not finish before they have.
        if (serviceThreads.load() == 0) {
            break;
        }
        VarkelUtil::ThreadIf::SleepMs(5);
    }
}

TallyvoxImpl* TallyvoxImpl::get_Current() {
    return current.load();
}

std::string TallyvoxImpl::get_AppKey() {
    ScopedLock hold(textLock);
    return appKey;
}

int64_t TallyvoxImpl::Now() {
    return engine::Clock::UnixMicros() / 1000000;
}

void TallyvoxImpl::Init(const char* key, const char* channelArgument) {
    ILocalMethod& platform = ILocalMethod::Instance();
    const std::string filesPath = platform.GetFilesPath();
    const std::string files = filesPath.empty() ? std::string() : filesPath + "/";
    // Done before the check for an earlier initialisation, so a repeated Init still refreshes the
    // directory. With no files path the text is empty and the data files below are opened by bare
    // name.
    LogFacility::SetFilesDirectory(files);
    LogInfo("# sdk init #");
    if (initialised.load()) {
        LogInfo("# has inited #");
        return;
    }
    LogInfo("# build %s #", BuildTag);
    std::string applicationKey = key && *key ? std::string(key) : platform.GetDefaultAppKey();
    // Returns with initialised still false, so a later call on this facade can try again with a
    // key. An empty channel, by contrast, only brings a warning.
    if (applicationKey.empty()) {
        LogError("appKey没有设置,请重新调用init接口");
        return;
    }
    std::string channel =
        channelArgument && *channelArgument ? std::string(channelArgument) : platform.GetDefaultChannel();
    if (channel.empty()) {
        LogWarn("appChannel(渠道)当前为空");
    }
    const std::string version = platform.GetVersion();
    const std::string brand = platform.GetBrand();
    const std::string model = platform.GetModel();
    const std::string resolution = platform.GetResolution();
    const std::string firmware = platform.GetFirmware();
    const std::string deviceId = platform.GetDeviceId();
    const std::string network = platform.GetNetwork();
    const std::string carrier = platform.GetCarrier();
    const std::string proxy = platform.GetProxy();
    const std::string language = platform.GetLanguage();
    // The application key goes through HiddenSecret here; the other values are logged as they are.
    LogInfo(
        " appkey=%s\n version=%s\n channel=%s\n brand=%s\n model=%s\n resolution=%s\n firmware=%s\n "
        "deviceID=%s\n network=%s\n carrier=%s\n filesPath=%s\n proxy=%s\n language=%s\n",
        HiddenSecret(applicationKey).c_str(), version.c_str(), channel.c_str(), brand.c_str(), model.c_str(),
        resolution.c_str(), firmware.c_str(), deviceId.c_str(), network.c_str(), carrier.c_str(),
        files.c_str(), proxy.c_str(), language.c_str());
    // The prefix is set from the application key before the first stored value is read below, so
    // the reads and the later writes use the same one.
    KeychainStore::SetPrefix(applicationKey, false);
    {
        ScopedLock hold(eventLock);
        events.init(applicationKey, version, channel, brand, model, resolution, firmware, deviceId, network,
                    carrier, language, files + "tallyvox.dat");
        // Picks up a merge time chosen before the model was ready; a negative value leaves the
        // model's own setting in place.
        const int32_t merge = TallyvoxSwitches::get_SessionMergeSeconds();
        if (merge >= 0) {
            events.setSessionMergeSeconds(merge);
        }
        crash.Init(events);
    }
    {
        ScopedLock hold(configLock);
        config.Load(applicationKey, files + "appconfig.dat");
    }
    std::string storedConfig = KeychainStore::GetString("config_url", "");
    std::string storedLogger = KeychainStore::GetString("logger_url", "");
    const std::string storedChannel = KeychainStore::GetString("channel", "");
    // Without a stored rate, 100 is used.
    sampleRate.store(KeychainStore::GetInt("sample_rate", 100));
    UpgradeStoredUrl(storedConfig, "config_url");
    UpgradeStoredUrl(storedLogger, "logger_url");
    LogInfo("config=>%s\nlogger=>%s\nchannel=>%s\nsample_rate=>%d", storedConfig.c_str(),
            storedLogger.c_str(), storedChannel.c_str(), static_cast<int>(sampleRate.load()));
    {
        ScopedLock hold(textLock);
        appKey = applicationKey;
        configUrl = storedConfig;
        loggerUrl = storedLogger;
        gateChannel = storedChannel;
    }
    // Set after loggerUrl has been filled, so a thread that sees the flag also finds the address.
    loggerUrlKnown.store(!storedLogger.empty());
    StartGateThread();
    // Must come before OnStart, which returns at once while the flag is false and would leave the
    // first session unopened.
    initialised.store(true);
    OnStart(-1);
    platform.StartAppObserver();
}

void TallyvoxImpl::OnStart(int64_t time) {
    if (!initialised.load()) {
        return;
    }
    StartRemoteParamThread();
    LogInfo("[事件] onStart");
    {
        ScopedLock hold(eventLock);
        events.onStart(time);
        failureCount = 0;
        // Assigned rather than raised: a new session drops any longer wait left by earlier
        // failures, and the failure count restarts with it.
        nextDue = Now() + StartDelaySeconds;
    }
    if (options.syncThread) {
        syncThread.Start();
    }
}

void TallyvoxImpl::OnEnd(int64_t time) {
    if (!initialised.load()) {
        return;
    }
    LogInfo("[事件] onEnd");
    ScopedLock hold(eventLock);
    events.onEnd(false, time);
    // Saved at once rather than left to a later flush, so the end of the session is kept even if
    // the process does not come back.
    events.saveIfChanged();
    failureCount = 0;
    // No upload happens before the session-merge time has passed, and a later due time is kept.
    // With nextDue 1000, now 990 and a merge time of 30 the result is 1020.
    nextDue = std::max(nextDue, Now() + events.get_SessionMergeSeconds());
    inFlight.store(false);
}

void TallyvoxImpl::DelayUploadBy(int64_t seconds) {
    // Only ever moves the due time later, so an event cannot shorten a back-off: at 100 with
    // nextDue 130, a delay of 5 leaves 130.
    nextDue = std::max(nextDue, Now() + seconds);
}

template <typename Call>
void TallyvoxImpl::Recorded(Call&& call) {
    // The change and the delay share one hold of eventLock, so no upload check can come between
    // them. Each event renews the wait: events at 100 and 103 make the upload due no earlier than
    // 108.
    ScopedLock hold(eventLock);
    call();
    DelayUploadBy(QuietDelaySeconds);
}

int32_t TallyvoxImpl::OnSubStart(const char* stage) {
    // Only null counts as missing; an empty stage name passes on to the model.
    if (!Present(stage) || !initialised.load()) {
        return -1;
    }
    ScopedLock hold(eventLock);
    // Written out instead of using Recorded because the model's stage index has to be logged and
    // returned.
    const int32_t result = events.onSubStart(stage, -1);
    LogInfo("[事件] onSubStart name=%s ctx=%d", stage, result);
    DelayUploadBy(QuietDelaySeconds);
    return result;
}

void TallyvoxImpl::OnSubEnd(const char* stage) {
    if (!Present(stage) || !initialised.load()) {
        return;
    }
    LogInfo("[事件] onSubEnd stage=%s", stage);
    Recorded([&] { events.onSubEnd(stage, -1); });
}

void TallyvoxImpl::OnPassFail(int32_t pass, const char* stage) {
    if (!initialised.load()) {
        return;
    }
    LogInfo("[事件] onPassFail pass=%d", pass);
    // The stage is optional here: null reaches the model as the empty text and does not refuse the
    // event.
    Recorded([&] { events.onPassFail(pass, Text(stage), -1); });
}

void TallyvoxImpl::OnEvent(const char* name, const char* stage) {
    if (!Present(name) || !initialised.load()) {
        return;
    }
    LogInfo("[事件] onEvent name=%s", name);
    Recorded([&] { events.onEvent(name, Text(stage), -1); });
}

void TallyvoxImpl::OnBalance(const char* name, const char* item, int32_t value, const char* stage) {
    if (!Present(name) || !Present(item) || !initialised.load()) {
        return;
    }
    LogInfo("[事件] onBalance name=%s item=%s value=%d", name, item, value);
    Recorded([&] { events.onBalance(name, item, value, Text(stage), -1); });
}

void TallyvoxImpl::OnLevelUp(const char* name, const char* oldLevel, const char* newLevel,
                             const char* stage) {
    if (!Present(name) || !Present(oldLevel) || !Present(newLevel) || !initialised.load()) {
        return;
    }
    LogInfo("[事件] onLevelUp name=%s oldLevel=%s newLevel=%s", name, oldLevel, newLevel);
    Recorded([&] { events.onLevelUp(name, oldLevel, newLevel, Text(stage), -1); });
}

void TallyvoxImpl::OnBuy(const char* service, const char* item, int32_t count, const char* stage,
                         float value) {
    // Only the item is required; a null service or stage is recorded as empty text.
    if (!Present(item) || !initialised.load()) {
        return;
    }
    LogInfo("[事件] onBuy service=%s item=%s count=%d value=%0.2f", Text(service).c_str(), item, count,
            static_cast<double>(value));
    Recorded([&] { events.onBuy(Text(service), item, count, Text(stage), -1, value); });
}

void TallyvoxImpl::OnUse(const char* item, int32_t count, const char* stage) {
    if (!Present(item) || !initialised.load()) {
        return;
    }
    LogInfo("[事件] onUse item=%s count=%d", item, count);
    // OnUse and OnCollect pass MergeInStage while OnReward passes MergePlain, so the three cannot
    // be folded into one helper without keeping that argument.
    Recorded([&] { events.onUse(item, count, Text(stage), AppEvents::MergeInStage, -1); });
}

void TallyvoxImpl::OnExchange(const char* item, int32_t count, const char* stage) {
    if (!Present(item) || !initialised.load()) {
        return;
    }
    LogInfo("[事件] onExchange item=%s count=%d", item, count);
    Recorded([&] { events.onExchange(item, count, Text(stage), -1); });
}

void TallyvoxImpl::OnCollect(const char* item, int32_t count, const char* stage) {
    if (!Present(item) || !initialised.load()) {
        return;
    }
    LogInfo("[事件] onCollect citem=%s count=%d", item, count);
    Recorded([&] { events.onCollect(item, count, Text(stage), AppEvents::MergeInStage, -1); });
}

void TallyvoxImpl::OnReward(const char* item, int32_t count, const char* stage) {
    if (!Present(item) || !initialised.load()) {
        return;
    }
    LogInfo("[事件] onReward item=%s count=%d", item, count);
    Recorded([&] { events.onReward(item, count, Text(stage), AppEvents::MergePlain, -1); });
}

void TallyvoxImpl::OnShare(const char* service, const char* item, const char* stage) {
    if (!Present(service) || !initialised.load()) {
        return;
    }
    LogInfo("[事件] onShare service=%s item=%s", service, Text(item).c_str());
    Recorded([&] { events.onShare(service, Text(item), Text(stage), -1); });
}

void TallyvoxImpl::OnError(const char* type, const char* message) {
    if (!Present(message) || !initialised.load()) {
        return;
    }
    // A null message is dropped silently above, an empty one with a warning; neither is recorded
    // or delays the upload.
    if (*message == '\0') {
        LogWarn("[事件] onError msg is empty");
        return;
    }
    LogInfo("[事件] onError type=%s msg=%s", Text(type).c_str(), message);
    // Only a null type becomes "unknown"; an empty type is recorded as empty.
    Recorded([&] { events.onError(type ? std::string(type) : std::string("unknown"), message, -1); });
}

void TallyvoxImpl::ClearStatus() {
    if (!initialised.load()) {
        return;
    }
    LogInfo("[状态] clearStatus");
    Recorded([&] { events.clearStatus(); });
}

void TallyvoxImpl::SetStatus(const char* key, int32_t value, int32_t autoConvert) {
    if (!Present(key) || !initialised.load()) {
        return;
    }
    LogInfo("[状态] setStatus key=%s value=%d auto=%d", key, value, autoConvert);
    Recorded([&] { events.setStatus(key, value, autoConvert != 0); });
}

void TallyvoxImpl::SetUser(const char* user, int32_t level, const char* text2, const char* text3,
                           const char* text4) {
    if (!Present(user) || !initialised.load()) {
        return;
    }
    LogInfo("[用户] setUser user=%s level=%d", user, level);
    // The three extra texts go to the model as raw pointers, null included, unlike the optional
    // texts elsewhere that pass through Text.
    Recorded([&] { events.setUser(user, level, text2, text3, text4); });
}

void TallyvoxImpl::ApplySessionMergeSeconds(int32_t seconds) {
    ScopedLock hold(eventLock);
    events.setSessionMergeSeconds(seconds);
}

int32_t TallyvoxImpl::GetParam(const char* key, char* buffer, int32_t length, const char* defaultValue) {
    // Before initialisation the buffer is left untouched and defaultValue is not copied, so the
    // caller has to look at the result first.
    if (!initialised.load()) {
        return 0;
    }
    ScopedLock hold(configLock);
    return config.GetParam(key, buffer, length, defaultValue);
}

void TallyvoxImpl::FlushEvents() {
    if (!initialised.load()) {
        return;
    }
    ScopedLock hold(eventLock);
    events.saveIfChanged();
}

bool TallyvoxImpl::IsUploadBlocked() {
    ScopedLock hold(eventLock);
    if (TallyvoxSwitches::get_UploadSwitch() == 0) {
        return true;
    }
    const int64_t now = Now();
    if (now < nextDue) {
        return true;
    }
    // A purchase at 1000 blocks through 1119; at 1120 the comparison is 1000 > 1000 and the upload
    // may go. This holds even when nextDue has already passed.
    return events.lastEventTime("buy", std::numeric_limits<int32_t>::max()) > now - PurchaseHoldSeconds;
}

bool TallyvoxImpl::HasEventsToSend(int32_t rule) {
    if (!loggerUrlKnown.load()) {
        return false;
    }
    ScopedLock hold(eventLock);
    return events.hasEventsToSend(rule, sampleRate.load());
}

void TallyvoxImpl::SetNetworkType(const std::string& network) {
    ScopedLock hold(eventLock);
    events.set_Network(network);
}

std::string TallyvoxImpl::GetLoggerUrl() {
    // A true flag does not promise a text: an answer with an empty logger-url clears the address
    // but leaves the flag set, so callers must accept an empty result.
    if (!loggerUrlKnown.load()) {
        return {};
    }
    ScopedLock hold(textLock);
    return loggerUrl;
}

std::string TallyvoxImpl::BuildRequest(bool withPrefix) {
    // Marked before the request is built, so IsSending is already true during the work. The mark
    // stays until OnSendSucceeded, OnSendFailed or OnEnd clears it, also when this method returns
    // an empty text.
    inFlight.store(true);
    ByteBuffer buffer(4096);
    {
        ScopedLock hold(eventLock);
        // OnSendSucceeded marks events as synced only when it finds this value.
        requestState = 2;
        if (LogFacility::Main().get_Outputs() != 0) {
            events.dumpRequest();
        }
        LogInfo("request index=%d", events.lastSyncIndex());
        // The index and time are taken under the same hold of the lock as the request's bytes.
        // OnSendSucceeded hands both to markSynced, so they have to describe this request and not
        // events recorded while it is under way.
        requestIndex = events.getRequest(buffer, static_cast<uint8_t>(sampleRate.load()));
        requestTime = Now();
    }
    if (buffer.Length() == 0) {
        return {};
    }
    std::string text = Base64Encode(buffer.Data(), buffer.Length());
    LogInfo("# data len : %d", static_cast<int>(text.size()));
    if (withPrefix) {
        // GetLoggerUrl takes textLock, which is why eventLock has been released by now. If the
        // address is empty, the bare Base64 text is returned even though a prefix was asked for.
        const std::string url = GetLoggerUrl();
        if (!url.empty()) {
            return url + "?log=" + text;
        }
    }
    return text;
}

void TallyvoxImpl::EndUnansweredRequest() {
    // Every path through OnResult ends in OnSendSucceeded or OnSendFailed, and both clear the
    // mark. It is therefore still set here only when no answer arrived, and after an answer this
    // call does nothing.
    if (inFlight.load()) {
        LogWarn("TallyvoxImpl::EndUnansweredRequest: the upload got no answer");
        OnSendFailed(0);
    }
}

void TallyvoxImpl::PostDebugLines() {
    const std::string lines = LogFacility::Main().TakeDebugLines(true);
    if (lines.empty()) {
        return;
    }
    const std::string base = TallyvoxSettings::Current().gateUrl;
    // The key is copied under its lock so that the request below runs without holding it.
    std::string key;
    {
        ScopedLock hold(textLock);
        key = appKey;
    }
    const std::string text = "appkey=" + key + "&deviceid=" + ILocalMethod::Instance().GetDeviceId() +
                             "&platform=Linux" + "&sdk=" + BuildTag + "\n" + lines;
    LogInfo("upload log: %s", lines.c_str());
    SyncRequest request;
    request.Post((base + "/debug").c_str(), text.c_str(), nullptr);
}

bool TallyvoxImpl::ShouldQuit() {
    ScopedLock hold(eventLock);
    // An uninitialised facade also answers true, so a caller does not stay for a session that was
    // never opened.
    return !initialised.load() || events.isSessionOver();
}

void TallyvoxImpl::OnResult(int32_t code, const char* body) {
    // Handled apart from the other failures to log the address, in its loggable form and from a
    // copy taken under textLock.
    if (code == SyncRequest::NotStarted) {
        std::string url;
        {
            ScopedLock hold(textLock);
            url = loggerUrl;
        }
        LogError("http接口调用失败 \"%s\"", SyncRequest::LoggableUrl(url).c_str());
        OnSendFailed(code);
        return;
    }
    // These results count as temporary: the events stay unsynced and are tried again after the
    // back-off. Code 0 is what EndUnansweredRequest reports as well, and all of 500 to 599 belongs
    // here.
    if (code == 0 || code == -1000 || code == 302 || code == 307 || code == 408 ||
        (code >= 500 && code <= 599)) {
        OnSendFailed(code);
        return;
    }
    if (code < 200 || code > 299) {
        OnSendSucceeded(code);  // a refusal such as 404: delivered, never sent again
        return;
    }
    const std::string_view text = body ? std::string_view(body) : std::string_view();
    // A success status alone is not enough. A body without a single CRLF, such as an empty one or
    // a bare "OK", counts as a failure and the events are kept.
    if (text.find("\r\n") == std::string_view::npos) {
        OnSendFailed(code);
        return;
    }
    bool accepted = false;
    // Only lines closed by CRLF are read; text after the last one is ignored. In
    // "OK\r\nsample-rate:50\r\n" the first line ends at 2, the second runs from 4 to 18, and the
    // search from 20 finds nothing more.
    for (size_t at = 0, end = text.find("\r\n"); end != std::string_view::npos;
         at = end + 2, end = text.find("\r\n", at)) {
        ReadAnswerLine(text.substr(at, end - at), accepted);
    }
    // Settings found in the answer have been applied by now even if no "OK" line was among them;
    // only the fate of the events depends on it.
    if (accepted) {
        OnSendSucceeded(code);
    } else {
        OnSendFailed(code);
    }
}

void TallyvoxImpl::ReadAnswerLine(std::string_view line, bool& accepted) {
    static constexpr std::string_view rate = "sample-rate:";
    static constexpr std::string_view logger = "logger-url:";
    // The line must be exactly "OK", and it may stand anywhere in the answer because accepted is
    // never set back. Lines that match none of the three forms are skipped.
    if (line == "OK") {
        accepted = true;
    } else if (line.substr(0, rate.size()) == rate) {
        sampleRate.store(LeadingDecimal(line.substr(rate.size())));
        KeychainStore::SetInt("sample_rate", sampleRate.load());
    } else if (line.substr(0, logger.size()) == logger) {
        const std::string_view value = line.substr(logger.size());
        if (value.empty()) {
            ScopedLock hold(textLock);
            loggerUrl.clear();  // for this run only: the stored address stays
            return;
        }
        const std::string trimmed = TrimBlanks(value);
        // Stored before textLock is taken, so the store is not written under the lock. The flag
        // follows the text, in the same order as in Init.
        KeychainStore::SetString("logger_url", trimmed);
        {
            ScopedLock hold(textLock);
            loggerUrl = trimmed;
        }
        loggerUrlKnown.store(true);
    }
}

void TallyvoxImpl::OnSendSucceeded(int32_t code) {
    // Fetched before eventLock is taken, so the upload thread's object is not called while the
    // lock is held.
    const std::string response = syncThread.CurrentResponse();
    ScopedLock hold(eventLock);
    if (requestState == 2) {
        events.markSynced(requestIndex, requestTime);
        events.saveIfChanged();
    }
    inFlight.store(false);
    failureCount = 0;
    nextDue = Now() + QuietDelaySeconds;
    LogInfo("events发送成功, code=%d \n %s", code, response.c_str());
}

void TallyvoxImpl::OnSendFailed(int32_t code) {
    ScopedLock hold(eventLock);
    // The count stops at the largest int32_t instead of overflowing.
    failureCount = std::min(failureCount, std::numeric_limits<int32_t>::max() - 1) + 1;
    // The count is at least 1 here and the index stops at 9. The first failure waits 5 * 1 = 5 s,
    // the fourth 5 * 5 = 25 s, and the ninth and later ones 5 * 55 = 275 s.
    nextDue = Now() + RetryUnitSeconds * BackOff[std::min(failureCount, 9)];
    inFlight.store(false);
    LogWarn("events发送失败,code=%d", code);
}

bool TallyvoxImpl::RecordCrash(const char* type, const char* report) {
    if (!initialised.load() || type == nullptr || report == nullptr) {
        return false;
    }
    // A crashing thread must not wait on a holder that may never let go (or on itself).
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The model is called directly because Recorded would block on eventLock. The save follows
        // at once since the process may not live to reach a later flush, and Unlock is explicit
        // because no ScopedLock owns this hold.
        if (eventLock.TryLock()) {
            events.onError(type, report, -1);
            events.saveIfChanged();
            eventLock.Unlock();
            return true;
        }
        // One millisecond per attempt, so 100 attempts give the limit of roughly 100 ms.
        const timespec pause{0, 1000000};
        ::nanosleep(&pause, nullptr);
    }
    return false;
}

}  // namespace game
