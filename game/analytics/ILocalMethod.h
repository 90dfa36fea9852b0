// The analytics client's one way to the operating system: device facts, network state and HTTP.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace game {

/// Every operation holds no state of its own and may be called from any thread of the client. Texts are
/// UTF-8 and empty when the system has no answer; none reports an error.
class ILocalMethod {
public:
    /// The completion of `HttpRequest`: request id, HTTP status (0 when no answer came), the body bytes
    /// (followed by a zero byte, valid during the call) and their number.
    using HttpCompletion =
        std::function<void(int32_t requestId, int32_t status, const char* body, int32_t length)>;

    virtual ~ILocalMethod() = default;

    /// A UUID text stable per machine and application.
    virtual std::string GetDeviceId() = 0;
    virtual std::string GetBrand() = 0;
    /// The system version.
    virtual std::string GetFirmware() = 0;
    /// The application key used when the client is started without one (none here).
    virtual std::string GetDefaultAppKey() = 0;
    /// The channel used when the client is started without one (none here).
    virtual std::string GetDefaultChannel() = 0;
    /// Seconds since 1970 of the first call ever made for this application (stored in the user
    /// defaults), cut to 32 bits.
    virtual int32_t GetInstallTime() = 0;
    /// The mobile country and network codes.
    virtual std::string GetCarrier() = 0;
    /// "WIFI", "2G", "3G", "4G" or empty.
    virtual std::string GetNetwork() = 0;
    virtual std::string GetModel() = 0;
    /// Screen pixels as "<width>*<height>".
    virtual std::string GetResolution() = 0;
    /// The application's version.
    virtual std::string GetVersion() = 0;
    /// The folder of the client's files, without a final "/"; it exists when the answer is not empty.
    virtual std::string GetFilesPath() = 0;
    /// The same as `GetFilesPath`.
    virtual std::string GetDocumentsPath() = 0;
    /// "host:port" of the proxy in force, or empty.
    virtual std::string GetProxy() = 0;
    /// The user's first language.
    virtual std::string GetLanguage() = 0;
    /// Runs a "GET" or "POST" (`body` and `bodyLength` for a POST) on the calling thread and blocks until
    /// it ends (at most `timeoutMs`); `onComplete` is then called once, inside this call, also for
    /// network errors, time-outs and HTTP error statuses. False, without any network activity or
    /// completion call, when the method is unknown or the request cannot be started.
    virtual bool HttpRequest(int32_t requestId, const char* url, const char* method, const char* body,
                             int32_t bodyLength, int32_t timeoutMs, const HttpCompletion& onComplete) = 0;
    /// 1 unless the network is known to be unreachable (then 0).
    virtual int32_t IsNetworkReachable() = 0;
    /// Starts the observer of the application's moves between foreground and background.
    virtual void StartAppObserver() = 0;
    virtual int32_t AlwaysOne() = 0;
    virtual void NoOperation() = 0;
    /// Installs the crash handlers; whether they were installed.
    virtual bool StartCrashCapture() = 0;
    /// A text nothing sets (empty).
    virtual const char* GetExtraText() { return extraText.c_str(); }

    /// The process's instance: the Linux one, created at the first call and kept for the life of the
    /// process, unless a test installed another.
    static ILocalMethod& Instance();
    /// Makes `method` the instance (null restores the Linux one); returns the previous one.
    static ILocalMethod* Install(ILocalMethod* method);

protected:
    std::string extraText;
};

}  // namespace game
