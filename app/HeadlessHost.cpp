// The headless host's loop.
#include "app/HeadlessHost.h"

#include <cstdio>

#include "app/GameSession.h"
#include "engine/audio/AudioSystem.h"

namespace game {

// Runs a session for a fixed number of frames with a constant delta and no pacing, so it goes as
// fast as the frames compute. The virtual sound output is chosen before `Start` loads the banks.
int HeadlessHost::Run(const AppOptions& options) {
    GameSession session(options);
    // Headless runs never open a sound device.
    engine::AudioSystem::UseVirtualOutput();
    if (!session.Start()) {
        std::fprintf(stderr, "game: %s\n", session.get_failure().c_str());
        return 1;
    }
    const int64_t frames = options.frames < 0 ? 1 : options.frames;
    // A capture past the end could never be written, so the run stops before its first frame with
    // 2, the code `main` uses for a bad command line.
    for (const AppOptions::Capture& capture : options.captures) {
        if (capture.frame > frames) {
            std::fprintf(stderr, "game: --capture frame %lld comes after the last frame %lld\n",
                         static_cast<long long>(capture.frame), static_cast<long long>(frames));
            return 2;
        }
    }
    const double dt = options.dt > 0.0 ? options.dt : kDefaultDelta;
    for (int64_t frame = 1; frame <= frames; ++frame) {
        if (frame == frames) {
            // Requested before the last frame runs, so that frame is still played.
            session.get_player().RequestQuit();
        }
        if (!session.RunFrame(dt)) {
            break;
        }
    }
    if (!session.get_failure().empty()) {
        std::fprintf(stderr, "game: %s\n", session.get_failure().c_str());
    }
    return session.ExitCode();
}

}  // namespace game
