// ScreenCapture: PNG screenshots of the back buffer, taken after the frame has rendered.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

/// Main thread only.
class ScreenCapture {
public:
    /// Asks for a PNG of the back buffer (`Screen.width` x `Screen.height`) written to `path` at the end of
    /// this frame, after rendering, through `File::WriteAtomic`. A capture that cannot be written logs one
    /// error line naming the path and leaves no file (nor a partial one). `superSize` is accepted and
    /// ignored (the capture has the screen's size).
    static void CaptureScreenshot(const std::string& path, int32_t superSize = 1);
    /// Writes the captures asked for so far (the end-of-frame phase calls it).
    static void WritePending();
    /// Captures waiting for the end of the frame.
    static int32_t get_pendingCount() noexcept;
    /// Writes the back buffer to `path` now; false (after the log line) when it cannot be written.
    static bool WriteNow(const std::string& path);
    /// Drops pending captures (between tests).
    static void Reset();
};

}  // namespace engine
