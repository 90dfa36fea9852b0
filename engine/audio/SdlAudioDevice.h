// SdlAudioDevice: the window back end: SDL2's default output device, fed by the mixer in SDL's audio
// callback thread.
#pragma once

#include <cstdint>
#include <string>

#include "engine/audio/AudioMixer.h"

namespace engine {

class SdlAudioDevice {
public:
    SdlAudioDevice() = default;
    /// Closes the device.
    ~SdlAudioDevice();
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    /// Starts SDL's audio subsystem and opens the default device for 48 kHz stereo float (SDL converts
    /// for devices that want another format), playing `mixer` from then on. False, with `get_error()`,
    /// when no device opens; the mixer must outlive the open device.
    bool Open(AudioMixer& mixer);
    /// Stops the callback thread and closes the device (nothing when closed).
    void Close();
    bool get_isOpen() const noexcept { return device_ != 0; }
    /// Why the last `Open` failed.
    const std::string& get_error() const noexcept { return error_; }
    /// The SDL audio driver in use ("" when closed).
    std::string get_driverName() const;

private:
    uint32_t device_ = 0;
    bool subsystemStarted_ = false;
    std::string error_;
};

}  // namespace engine
