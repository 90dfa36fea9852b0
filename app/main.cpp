// The game executable: reads the command line and runs the game in a window, or headless.
#include <clocale>
#include <cstdio>
#include <string>

#include "app/AppOptions.h"
#include "app/HeadlessHost.h"
#include "app/WindowHost.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    game::AppOptions options;
    options.contentDir = CONTENT_DIR;
    std::string error;
    if (!game::AppOptions::Parse(argc, argv, options, error)) {
        std::fprintf(stderr, "game: %s\n%s", error.c_str(), game::AppOptions::Usage());
        return 2;
    }
    if (options.help) {
        std::printf("%s", game::AppOptions::Usage());
        return 0;
    }
    if (options.headless || !game::WindowHost::HasDisplay()) {
        return game::HeadlessHost::Run(options);
    }
    return game::WindowHost::Run(options);
}
