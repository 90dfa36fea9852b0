// AppOptions: the game's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace game {

/// What the command line asks for.
struct AppOptions {
    bool headless = false;
    /// Frames to run, then quit; -1: until the window closes (headless: one frame).
    int64_t frames = -1;
    /// Seconds each frame counts; 0: measured (the window host), 1/60 headless.
    double dt = 0.0;
    std::string contentDir;
    /// The persistent-data folder; empty: GAME_DATA_DIR, else the product's folder in the user's data folder.
    std::string dataDir;
    /// An input script (engine/input's "inputscript/1" file) the frames take their input from; empty:
    /// the window's events (none headless).
    std::string inputFile;
    bool help = false;
    /// A PNG of the back buffer after frame `frame` (counted from 1) is rendered, written to `path`.
    struct Capture {
        int64_t frame = 0;
        std::string path;
    };
    std::vector<Capture> captures;

    /// Reads `argv`; false with `error` set for an unknown option or a bad value.
    static bool Parse(int argc, const char* const* argv, AppOptions& options, std::string& error);
    /// The usage text.
    static const char* Usage();
};

}  // namespace game
