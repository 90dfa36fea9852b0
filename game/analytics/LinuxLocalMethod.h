// The analytics client's platform interface on Linux, over the device services.
#pragma once

#include "game/analytics/ILocalMethod.h"

namespace game {

/// Device facts from `device::DeviceInfo` (the application's identity as the host configured it), the
/// network from `device::Reachability`, requests through `device::Http`.
class LinuxLocalMethod : public ILocalMethod {
public:
    /// The name of the user-defaults file in the files folder.
    static constexpr const char* UserDefaultsFile = "userdefaults";

    std::string GetDeviceId() override;
    std::string GetBrand() override;
    std::string GetFirmware() override;
    std::string GetDefaultAppKey() override;
    std::string GetDefaultChannel() override;
    int32_t GetInstallTime() override;
    std::string GetCarrier() override;
    std::string GetNetwork() override;
    std::string GetModel() override;
    std::string GetResolution() override;
    std::string GetVersion() override;
    std::string GetFilesPath() override;
    std::string GetDocumentsPath() override;
    std::string GetProxy() override;
    std::string GetLanguage() override;
    bool HttpRequest(int32_t requestId, const char* url, const char* method, const char* body,
                     int32_t bodyLength, int32_t timeoutMs, const HttpCompletion& onComplete) override;
    int32_t IsNetworkReachable() override;
    /// Starts the shared `AppObserver` (the engine's application messages; main thread).
    void StartAppObserver() override;
    int32_t AlwaysOne() override;
    void NoOperation() override;
    /// `CrashCapture::StartCrashCapture`.
    bool StartCrashCapture() override;
};

}  // namespace game
