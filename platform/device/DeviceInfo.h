// Facts about the device and the running application that the analytics client reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace device {

/// What the application tells the device layer about itself; the host fills it in at start-up.
struct AppIdentity {
    /// Names the application in its device identifier (the product name).
    std::string appId;
    /// The application's version text.
    std::string version;
    /// The screen in points and the pixels per point.
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    float screenScale = 1.0f;
    /// The folder the client keeps its files in: the engine's persistent-data folder.
    std::string documentsPath;
};

/// Process-wide; every member may be called from any thread. Texts are UTF-8 and empty when the system
/// has no answer.
class DeviceInfo {
public:
    /// Replaces the application's identity.
    static void Configure(AppIdentity identity);
    /// The identity last configured (empty fields before that).
    static AppIdentity Identity();

    /// The kernel release (uname).
    static std::string SystemVersion();
    /// The machine's hardware name (uname's machine field, such as "x86_64").
    static std::string Model();
    /// The maker of the machine as its firmware names it.
    static std::string Brand(const std::string& vendorFile = "/sys/class/dmi/id/sys_vendor");
    /// The user's first language as a tag such as "en-US": the first of LANGUAGE, else LC_ALL,
    /// LC_MESSAGES or LANG without codeset and modifier; empty for the "C" and "POSIX" locales.
    static std::string Language();
    /// The proxy in force for HTTPS as "host:port" (port 80 when missing or 0), from https_proxy,
    /// HTTPS_PROXY, http_proxy or HTTP_PROXY, the first that is set; user names and passwords are left out.
    static std::string Proxy();
    /// A UUID text (upper case) for this machine and `appId`: the name-based (SHA-1) UUID of `appId` in
    /// the namespace of the machine id, so it is stable across runs, differs per application and does not
    /// reveal the machine id. Empty when no machine id (32 hex digits) can be read from `machineIdFiles`.
    static std::string VendorId(const std::string& appId, const std::vector<std::string>& machineIdFiles = {
                                                              "/etc/machine-id", "/var/lib/dbus/machine-id"});
};

}  // namespace device
