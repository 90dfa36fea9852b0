// The screen the game draws on: its size, full-screen flag, display mode and the offered resolutions.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

/// A display mode: pixels and refresh rate (Hz).
struct Resolution {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;

    friend bool operator==(const Resolution&, const Resolution&) = default;
};

/// Process-wide, main thread only. Changes the game asks for take effect when the frame loop calls
/// `ApplyPending` at the start of the next frame, so one frame sees one size throughout.
class Screen {
public:
    /// Width of the drawing area in pixels.
    static int32_t get_width();
    /// Height of the drawing area in pixels.
    static int32_t get_height();
    /// Whether the game runs full screen.
    static bool get_fullScreen();
    /// Asks for full screen (true) or a window at the current or requested size, from the next frame.
    static void set_fullScreen(bool value);

    /// The display's current mode (the host reports it; before that the drawing area at 60 Hz).
    static Resolution get_currentResolution();
    /// The host reports the display's mode; a size or rate below 1 raises `ArgumentOutOfRangeError`.
    static void set_currentResolution(Resolution value);

    /// The offered full-screen modes, ascending by width, then height, then refresh rate; may be empty.
    static const std::vector<Resolution>& get_resolutions();
    /// Replaces the offered modes (the project's list, in any order); a size below 1 raises
    /// `ArgumentOutOfRangeError` and keeps the old list.
    static void set_resolutions(std::vector<Resolution> value);

    /// Asks for `width` x `height` pixels, full screen or windowed, from the next frame; a later request
    /// in the same frame replaces it. A size below 1 raises `ArgumentOutOfRangeError`.
    static void SetResolution(int32_t width, int32_t height, bool fullScreen);

    /// The host's report of the drawing area it actually has (start-up, a window resized by the user);
    /// takes effect at once and drops nothing pending. A size below 1 raises `ArgumentOutOfRangeError`.
    static void SetDrawingArea(int32_t width, int32_t height, bool fullScreen);

    /// Frame start: applies the pending request, if any. True when one was applied, so the host
    /// resizes its window to the new values.
    static bool ApplyPending();

    /// Back to a 1280 x 720 window with no offered modes and nothing pending.
    static void Reset();
};

}  // namespace engine
