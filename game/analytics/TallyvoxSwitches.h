// The analytics client's process-wide switches, which the setting entry points change at any time.
#pragma once

#include <cstdint>

namespace game {

/// Atomic values read by the facade of any thread; statics resets restore the defaults.
class TallyvoxSwitches {
public:
    /// 0 holds every upload back (1 at start).
    static uint8_t get_UploadSwitch();
    static void set_UploadSwitch(uint8_t value);
    /// Seconds within which a session start reopens the ended session; -1 (at start): not set.
    static int32_t get_SessionMergeSeconds();
    static void set_SessionMergeSeconds(int32_t value);
    /// Allows the remote-parameter thread (off at start).
    static bool get_OnlineParamsEnabled();
    static void set_OnlineParamsEnabled(bool value);
};

}  // namespace game
