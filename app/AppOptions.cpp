// Parsing the game's command line (numbers through the engine's locale-free reader).
#include "app/AppOptions.h"

#include <cmath>
#include <string_view>

#include "engine/base/NumberText.h"

namespace game {

// Walks the arguments once, from `argv[1]` on, and writes each recognised option straight into
// `options`. Options that take a value pull the next argument through the `value` lambda, which
// moves the loop index past it. A repeated option overwrites the earlier value, except
// `--capture`, which adds an entry each time. The first bad argument stops the walk with `error`
// set, and fields filled before it keep their new values.
bool AppOptions::Parse(int argc, const char* const* argv, AppOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Captures `i` by reference, so the loop continues after the consumed value. The next
        // argument is taken as it stands, even one starting with dashes: `--frames --dt` hands
        // "--dt" to the count check, which refuses it.
        const auto value = [&](std::string_view name, std::string& out) {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames") {
            if (!value(arg, text)) {
                return false;
            }
            int32_t frames = 0;
            // The digit check also refuses signs, spaces and decimals, so "+5" fails whatever the
            // number reader accepts. Zero passes.
            if (!engine::NumberText::TryParseInt32(text, frames) || frames < 0 ||
                text.find_first_not_of("0123456789") != std::string::npos) {
                error = "--frames needs a count, got '" + text + "'";
                return false;
            }
            options.frames = frames;
        } else if (arg == "--dt") {
            if (!value(arg, text)) {
                return false;
            }
            double dt = 0.0;
            // `isfinite` is needed for NaN, which would slip through both range comparisons
            // because each is false for it. Exactly 10 is accepted.
            if (!engine::NumberText::TryParseDouble(text, dt) || !std::isfinite(dt) || dt <= 0.0 ||
                dt > 10.0) {
                error = "--dt needs seconds per frame above 0 and up to 10, got '" + text + "'";
                return false;
            }
            options.dt = dt;
        } else if (arg == "--capture") {
            if (!value(arg, text)) {
                return false;
            }
            const size_t colon = text.find(':');
            int32_t frame = 0;
            // With no colon this copies the whole text, which is harmless because the test below
            // checks for that case first.
            const std::string number = text.substr(0, colon);
            // For "12:shot.png" the colon is at 2, the number is "12" and the path "shot.png".
            // Only the first colon splits, so later ones stay in the path. "5:" fails for its
            // empty path and "0:a.png" for its frame.
            if (colon == std::string::npos || colon + 1 >= text.size() ||
                number.find_first_not_of("0123456789") != std::string::npos ||
                !engine::NumberText::TryParseInt32(number, frame) || frame < 1) {
                error = "--capture needs frame:file.png with a frame from 1, got '" + text + "'";
                return false;
            }
            options.captures.push_back({frame, text.substr(colon + 1)});
        } else if (arg == "--content-dir") {
            if (!value(arg, options.contentDir)) {
                return false;
            }
        } else if (arg == "--data-dir") {
            if (!value(arg, options.dataDir)) {
                return false;
            }
        } else if (arg == "--input") {
            if (!value(arg, options.inputFile)) {
                return false;
            }
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else {
            error = "unknown option '" + std::string(arg) + "'";
            return false;
        }
    }
    return true;
}

// The adjacent literals join into one static string, so callers never free it. `Parse` does not
// read this text: a new option has to be added in both places.
const char* AppOptions::Usage() {
    return "usage: game [--headless] [--frames N] [--dt SECONDS] [--capture FRAME:FILE.png] [--content-dir "
           "DIR]\n"
           "            [--data-dir DIR] [--input FILE]\n"
           "  --headless        run without a window (the default when there is no display)\n"
           "  --frames N        run N frames, then quit\n"
           "  --dt SECONDS      the time each frame counts (default: measured; 1/60 headless)\n"
           "  --capture F:FILE  write a PNG of the screen after frame F (from 1) to FILE; repeatable\n"
           "  --content-dir DIR the bundled content folder\n"
           "  --data-dir DIR    the persistent-data folder (also GAME_DATA_DIR)\n"
           "  --input FILE      play the input script FILE instead of the devices' input\n";
}

}  // namespace game
