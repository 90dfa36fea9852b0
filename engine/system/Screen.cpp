// The screen's size and modes, with requested changes held until the next frame starts.
#include "engine/system/Screen.h"

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"
#include "engine/base/StaticsRegistry.h"

namespace engine {
namespace {

// Keeps one process-wide screen state in which the mode in use and the mode asked for are
// separate. Requests from the game only fill the pending mode, and ApplyPending copies it over the
// current one at a frame start, while the host's report of its drawing area writes the current
// mode directly. The display mode and the offered list lie beside these and never wait for a
// frame. Sizes are checked before the state is touched, so a rejected one changes nothing.
struct Mode {
    int32_t width = 1280;
    int32_t height = 720;
    bool fullScreen = false;
};

struct State {
    Mode current;
    std::optional<Mode> pending;
    std::optional<Resolution> display;
    std::vector<Resolution> resolutions;
};

// Builds the state on first use and registers Reset in the same call; the static flag keeps later
// calls from registering it again.
State& TheState() {
    static State state;
    static const bool registered = [] {
        StaticsRegistry::Register("engine.system.screen", [] { Screen::Reset(); });
        return true;
    }();
    (void)registered;
    return state;
}

void CheckSize(const char* method, int32_t width, int32_t height) {
    if (width < 1 || height < 1) {
        throw ArgumentOutOfRangeError(std::string("Screen::") + method + ": size '" +
                                      NumberText::Format(width) + "x" + NumberText::Format(height) +
                                      "' is not positive");
    }
}

}  // namespace

int32_t Screen::get_width() {
    return TheState().current.width;
}

int32_t Screen::get_height() {
    return TheState().current.height;
}

bool Screen::get_fullScreen() {
    return TheState().current.fullScreen;
}

void Screen::set_fullScreen(bool value) {
    State& state = TheState();
    // Starting from a waiting request keeps its size: after SetResolution(1920, 1080, false),
    // asking for full screen leaves 1920 x 1080 full screen pending, whatever the current size is.
    Mode next = state.pending.value_or(state.current);
    next.fullScreen = value;
    state.pending = next;
}

Resolution Screen::get_currentResolution() {
    const State& state = TheState();
    if (state.display) {
        return *state.display;
    }
    return Resolution{state.current.width, state.current.height, 60};
}

void Screen::set_currentResolution(Resolution value) {
    CheckSize("set_currentResolution", value.width, value.height);
    if (value.refreshRate < 1) {
        throw ArgumentOutOfRangeError("Screen::set_currentResolution: refresh rate '" +
                                      NumberText::Format(value.refreshRate) + "' is not positive");
    }
    TheState().display = value;
}

// Hands out the live list, so set_resolutions or Reset invalidates iterators a caller still holds
// into it.
const std::vector<Resolution>& Screen::get_resolutions() {
    return TheState().resolutions;
}

void Screen::set_resolutions(std::vector<Resolution> value) {
    for (const Resolution& r : value) {
        CheckSize("set_resolutions", r.width, r.height);
    }
    std::stable_sort(value.begin(), value.end(), [](const Resolution& a, const Resolution& b) {
        return std::tie(a.width, a.height, a.refreshRate) < std::tie(b.width, b.height, b.refreshRate);
    });
    TheState().resolutions = std::move(value);
}

void Screen::SetResolution(int32_t width, int32_t height, bool fullScreen) {
    CheckSize("SetResolution", width, height);
    TheState().pending = Mode{width, height, fullScreen};
}

void Screen::SetDrawingArea(int32_t width, int32_t height, bool fullScreen) {
    CheckSize("SetDrawingArea", width, height);
    TheState().current = Mode{width, height, fullScreen};
}

bool Screen::ApplyPending() {
    State& state = TheState();
    if (!state.pending) {
        return false;
    }
    state.current = *state.pending;
    // Emptying the request makes the next call return false, so one request is reported to the
    // host once.
    state.pending.reset();
    return true;
}

void Screen::Reset() {
    State& state = TheState();
    state = State{};
}

}  // namespace engine
