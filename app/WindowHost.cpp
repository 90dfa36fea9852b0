// The window host's loop over SDL2.
#include "app/WindowHost.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/GameSession.h"
#include "app/HeadlessHost.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Clock.h"
#include "engine/base/Thread.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInputSource.h"
#include "engine/render/BackBuffer.h"
#include "engine/system/Application.h"
#include "engine/system/Screen.h"

namespace game {
namespace {

// Runs a session in an SDL window, or hands the same options to `HeadlessHost` when no window or
// renderer can be made. `WindowHost::Run` starts the session, opens the window and enters
// `RunFrames`. Each pass there pumps events, runs one game frame, applies requested screen
// changes, presents the back buffer and sleeps off the rest of the frame's time. This rate applies
// when the game sets no positive target of its own.
constexpr int32_t kDefaultFrameRate = 60;

// Window events since the last frame, handed to the game; input events also to `input` (when set).
bool PumpEvents(SDL_Window* window, engine::Player& player, engine::SdlInputSource* input) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (input != nullptr) {
            // Comes before the filtering below, so the input source sees every polled event,
            // window and quit events included.
            input->HandleEvent(event);
        }
        if (event.type == SDL_QUIT) {
            // Events still queued behind the quit are left unread in this call.
            return false;
        }
        if (event.type != SDL_WINDOWEVENT) {
            continue;
        }
        switch (event.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                player.SendApplicationFocus(true);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                player.SendApplicationFocus(false);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                player.SendApplicationPause(true);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                player.SendApplicationPause(false);
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                // SDL's desktop full-screen flag contains the `SDL_WINDOW_FULLSCREEN` bit, so this
                // one test covers both full-screen modes.
                const bool fullScreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
                // Clamped so that the engine is never told of a drawing area with a zero side.
                engine::Screen::SetDrawingArea(std::max(event.window.data1, 1),
                                               std::max(event.window.data2, 1), fullScreen);
                break;
            }
            default:
                break;
        }
    }
    return true;
}

// Shows the back buffer, stretched to the window, through a streaming texture of its size.
class Presenter {
public:
    // The renderer is borrowed and must outlive this object, whose destructor frees a texture made
    // from it. `RunFrames` keeps the presenter as a local, so it is gone before `Run` destroys the
    // renderer.
    explicit Presenter(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~Presenter() {
        if (texture_ != nullptr) {
            SDL_DestroyTexture(texture_);
        }
    }
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    void Present() {
        // Without a back buffer the window shows this black instead of stale content.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        if (engine::BackBuffer::get_exists()) {
            const engine::RenderSurface& surface = engine::BackBuffer::GetSurface();
            // The texture is reused while the size stays the same. Going from 1280x720 to
            // 1920x1080, for instance, frees the old one and creates another.
            if (texture_ == nullptr || width_ != surface.get_width() || height_ != surface.get_height()) {
                if (texture_ != nullptr) {
                    SDL_DestroyTexture(texture_);
                }
                width_ = surface.get_width();
                height_ = surface.get_height();
                texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                             width_, height_);
            }
            // If creation failed, this frame stays black and the null texture makes the next call
            // try again.
            if (texture_ != nullptr) {
                // Pixels are copied without conversion, so the surface must hold bytes in R, G, B,
                // A order. The surface's own pitch is passed because its rows may be padded.
                SDL_UpdateTexture(texture_, nullptr, surface.get_surface()->pixels,
                                  surface.get_surface()->pitch);
                SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
            }
        }
        SDL_RenderPresent(renderer_);
    }

private:
    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

// Runs the frames in the window; the session's exit code.
int RunFrames(GameSession& session, SDL_Window* window, SDL_Renderer* renderer, const AppOptions& options,
              engine::SdlInputSource* input) {
    Presenter presenter(renderer);
    int64_t last = engine::Clock::MonotonicMicros();
    // A negative count means no limit, and 0 runs no frame at all.
    for (int64_t frame = 1; options.frames < 0 || frame <= options.frames; ++frame) {
        engine::Player& player = session.get_player();
        // `PumpEvents` stands first in the condition so that events are still delivered on the
        // last frame. After a quit request the frame below runs once more, and `RunFrame` reports
        // the end of the loop.
        if (!PumpEvents(window, player, input) || frame == options.frames) {
            player.RequestQuit();
        }
        const int64_t now = engine::Clock::MonotonicMicros();
        // Microseconds to seconds, from the start of one pass to the start of the next, so the
        // sleep is included: 16,667 gives about 0.0167.
        const double measured = static_cast<double>(now - last) / 1e6;
        last = now;
        if (!session.RunFrame(options.dt > 0.0 ? options.dt : measured)) {
            break;
        }
        if (player.get_screenChanged()) {
            // Full-screen mode is switched before the size is set, using the state the game asked
            // for in this frame.
            SDL_SetWindowFullscreen(window,
                                    engine::Screen::get_fullScreen() ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            SDL_SetWindowSize(window, engine::Screen::get_width(), engine::Screen::get_height());
        }
        presenter.Present();
        const int32_t rate = engine::Application::get_targetFrameRate() > 0
                                 ? engine::Application::get_targetFrameRate()
                                 : kDefaultFrameRate;
        const int64_t spent = engine::Clock::MonotonicMicros() - now;
        // At 60 frames per second the budget is 16,666 microseconds. If 5,000 were spent, 11,666
        // remain and the division gives a sleep of 11 ms. It rounds down, so the requested sleep
        // never exceeds the budget, and a frame that ran over does not sleep.
        const int64_t budget = 1000000 / rate;
        if (spent < budget) {
            engine::Thread::Sleep(static_cast<int32_t>((budget - spent) / 1000));
        }
    }
    if (!session.get_failure().empty()) {
        std::fprintf(stderr, "game: %s\n", session.get_failure().c_str());
    }
    return session.ExitCode();
}

}  // namespace

bool WindowHost::HasDisplay() {
    // A variable that is set but empty counts as no display.
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}

int WindowHost::Run(const AppOptions& options) {
    // No session exists yet here, so the headless host can start at once.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "game: no window (%s); running headless\n", SDL_GetError());
        return HeadlessHost::Run(options);
    }
    // Controllers are optional: a failure is only reported and the run goes on.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "game: no game controllers (%s)\n", SDL_GetError());
    }
    int code = 1;
    bool fallBack = false;
    {
        GameSession session(options);
        // Comes before the window is created, because the title, size and full-screen flag are
        // read from the engine's settings after the project was applied.
        if (!session.Start()) {
            std::fprintf(stderr, "game: %s\n", session.get_failure().c_str());
            SDL_Quit();
            return 1;
        }
        SDL_Window* window = SDL_CreateWindow(
            engine::Application::get_productName().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
            engine::Screen::get_width(), engine::Screen::get_height(),
            SDL_WINDOW_RESIZABLE | (engine::Screen::get_fullScreen() ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
        // A missing window also leaves this null, so the single check below covers both failures.
        SDL_Renderer* renderer =
            window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
        if (renderer == nullptr) {
            std::fprintf(stderr, "game: no window (%s); running headless\n", SDL_GetError());
            if (window != nullptr) {
                SDL_DestroyWindow(window);
            }
            fallBack = true;
        } else {
            // CI opens windows on virtual displays of shared machines: the device stays silent there.
            const char* ci = std::getenv("CI");
            if (ci != nullptr && *ci != '\0') {
                engine::AudioSystem::set_masterVolume(0.0f);
            }
            // Opened only once there is a window, and after the volume was set, so a muted run
            // starts silent.
            engine::AudioSystem::UseDeviceOutput();
            // Device input unless a script was given; it closes its controllers before SDL quits.
            std::shared_ptr<engine::SdlInputSource> input;
            // A source already present is the script set by `Start`. `input` then stays null and
            // `PumpEvents` forwards nothing.
            if (engine::Input::get_source() == nullptr) {
                input = std::make_shared<engine::SdlInputSource>();
                engine::Input::set_source(input);
            }
            code = RunFrames(session, window, renderer, options, input.get());
            engine::Input::set_source(nullptr);
            SDL_DestroyRenderer(renderer);
            SDL_DestroyWindow(window);
        }
    }
    SDL_Quit();
    // The headless host makes a session of its own, so it may start only once this one has ended.
    return fallBack ? HeadlessHost::Run(options) : code;
}

}  // namespace game
