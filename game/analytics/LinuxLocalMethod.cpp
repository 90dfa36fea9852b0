// LinuxLocalMethod: each operation answered by a device service or the application's identity.
#include "game/analytics/LinuxLocalMethod.h"

#include <cstdio>
#include <exception>
#include <string_view>

#include "engine/base/Clock.h"
#include "engine/base/Directory.h"
#include "game/analytics/AppObserver.h"
#include "game/analytics/CrashCapture.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/Http.h"
#include "platform/device/Reachability.h"
#include "platform/device/UserDefaults.h"

namespace game {

// Answers the client's platform questions by forwarding them to the device services, mostly
// without keeping anything itself. Identity, network state and HTTP are asked for anew on each
// call, and facts this platform lacks come back as empty text. `GetFilesPath` is the base for
// stored data: it creates the folder on demand, and `GetInstallTime` keeps its defaults file
// there. `HttpRequest` adapts the HTTP service's callback to the client's completion and its true
// or false result.
std::string LinuxLocalMethod::GetDeviceId() {
    return device::DeviceInfo::VendorId(device::DeviceInfo::Identity().appId);
}

std::string LinuxLocalMethod::GetBrand() {
    return device::DeviceInfo::Brand();
}

std::string LinuxLocalMethod::GetFirmware() {
    return device::DeviceInfo::SystemVersion();
}

std::string LinuxLocalMethod::GetDefaultAppKey() {
    return {};
}

std::string LinuxLocalMethod::GetDefaultChannel() {
    return {};
}

// The first call with a usable folder stores the current time, and later calls return that stored
// value. A stored 0 counts as no value.
int32_t LinuxLocalMethod::GetInstallTime() {
    const int64_t now = engine::Clock::UnixMicros() / 1000000;
    const std::string folder = GetFilesPath();
    // Without a folder nothing can be stored, so each such call answers its own current time.
    if (folder.empty()) {
        return static_cast<int32_t>(now);
    }
    device::UserDefaults defaults(folder + "/" + UserDefaultsFile);
    const int64_t stored = defaults.GetInteger("stat_install_time");
    if (stored != 0) {
        return static_cast<int32_t>(stored);
    }
    // The full 64-bit time is stored; only the returned value is cut to 32 bits.
    defaults.SetInteger("stat_install_time", now);
    defaults.Synchronize();
    return static_cast<int32_t>(now);
}

std::string LinuxLocalMethod::GetCarrier() {
    return {};
}

std::string LinuxLocalMethod::GetNetwork() {
    // No cellular radio here, so no radio technology either.
    return device::Reachability::Shared().CurrentStatus() == device::Reachability::ReachableViaWiFi ? "WIFI"
                                                                                                    : "";
}

std::string LinuxLocalMethod::GetModel() {
    return device::DeviceInfo::Model();
}

std::string LinuxLocalMethod::GetResolution() {
    const device::AppIdentity identity = device::DeviceInfo::Identity();
    // Without a known screen size the answer is empty rather than "0*0".
    if (identity.screenWidth <= 0 || identity.screenHeight <= 0) {
        return {};
    }
    char text[64];
    // The size is multiplied by the scale and printed without decimals: 390 by 844 at scale 3
    // gives "1170*2532".
    std::snprintf(text, sizeof text, "%0.0f*%0.0f",
                  identity.screenWidth * static_cast<double>(identity.screenScale),
                  identity.screenHeight * static_cast<double>(identity.screenScale));
    return text;
}

std::string LinuxLocalMethod::GetVersion() {
    return device::DeviceInfo::Identity().version;
}

std::string LinuxLocalMethod::GetFilesPath() {
    std::string folder = device::DeviceInfo::Identity().documentsPath;
    // Callers append "/" and a name, so final slashes go: "/data/docs//" becomes "/data/docs". The
    // size test keeps a lone "/" from becoming empty.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    // The folder is there on a phone; here it is made on first use. A failure shows in the writes.
    if (!folder.empty() && !engine::Directory::Exists(folder)) {
        // The exception must not escape, as this interface reports no errors. The path is returned
        // even when the folder could not be made.
        try {
            engine::Directory::CreateDirectory(folder);
        } catch (const std::exception&) {
        }
    }
    return folder;
}

std::string LinuxLocalMethod::GetDocumentsPath() {
    return GetFilesPath();
}

std::string LinuxLocalMethod::GetProxy() {
    return device::DeviceInfo::Proxy();
}

std::string LinuxLocalMethod::GetLanguage() {
    return device::DeviceInfo::Language();
}

bool LinuxLocalMethod::HttpRequest(int32_t requestId, const char* url, const char* method, const char* body,
                                   int32_t bodyLength, int32_t timeoutMs, const HttpCompletion& onComplete) {
    // Tested first because building a std::string from a null pointer is undefined.
    if (url == nullptr || method == nullptr) {
        return false;
    }
    const std::string verb = method;
    // The comparison is case-sensitive, so "get" is refused before any request is made.
    if (verb != "GET" && verb != "POST") {
        return false;
    }
    // A GET drops any body it is given. A POST with a null body or a length of 0 or less sends an
    // empty one, which also keeps a negative length out of the size_t cast.
    const std::string_view payload = verb == "POST" && body != nullptr && bodyLength > 0
                                         ? std::string_view(body, static_cast<size_t>(bodyLength))
                                         : std::string_view();
    bool started = true;
    // The lambda captures locals by reference, which relies on `Request` calling it before
    // returning and not keeping it afterwards.
    device::Http::Shared().Request(
        url, verb, payload, timeoutMs, [&](int32_t status, std::string_view received) {
            // A request that could not be set up becomes the false result, and the completion is
            // not called. Other statuses, error ones included, go to the completion.
            if (status == device::Http::SetupFailed) {
                started = false;
                return;
            }
            if (onComplete) {
                // A string_view need not end in a zero byte, so the body is copied to give the
                // completion one. The copy lives only until the completion returns.
                const std::string terminated(received);
                onComplete(requestId, status, terminated.c_str(), static_cast<int32_t>(terminated.size()));
            }
        });
    return started;
}

// Looser than `GetNetwork`: a status that is neither WiFi nor unreachable gives 1 here but an
// empty network name there.
int32_t LinuxLocalMethod::IsNetworkReachable() {
    // Only a known "unreachable" holds the client back.
    return device::Reachability::Shared().CurrentStatus() == device::Reachability::NotReachable ? 0 : 1;
}

void LinuxLocalMethod::StartAppObserver() {
    AppObserver::sharedInstance().start();
}

int32_t LinuxLocalMethod::AlwaysOne() {
    return 1;
}

void LinuxLocalMethod::NoOperation() {}

bool LinuxLocalMethod::StartCrashCapture() {
    return CrashCapture::StartCrashCapture();
}

}  // namespace game
