// The game executable: parses the command line, loads the project settings and runs frames in a window
// or headless.
#include <SDL.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

struct Options {
    bool headless = false;
    long frames = -1;  // -1: until the window closes (headless: one frame)
    std::string contentDir = CONTENT_DIR;
    std::string dataDir;
};

void PrintUsage() {
    std::printf(
        "usage: game [--headless] [--frames N] [--content-dir DIR] [--data-dir DIR]\n"
        "  --headless        run without a window (the default when there is no display)\n"
        "  --frames N        run N frames, then exit\n"
        "  --content-dir DIR the bundled content folder\n"
        "  --data-dir DIR    the persistent-data folder\n");
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "game: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames") {
            const char* v = value("--frames");
            if (v == nullptr) {
                return false;
            }
            char* end = nullptr;
            const long n = std::strtol(v, &end, 10);
            if (end == v || *end != '\0' || n < 0) {
                std::fprintf(stderr, "game: --frames needs a count, got '%s'\n", v);
                return false;
            }
            options.frames = n;
        } else if (arg == "--content-dir") {
            const char* v = value("--content-dir");
            if (v == nullptr) {
                return false;
            }
            options.contentDir = v;
        } else if (arg == "--data-dir") {
            const char* v = value("--data-dir");
            if (v == nullptr) {
                return false;
            }
            options.dataDir = v;
        } else if (arg == "--help" || arg == "-h") {
            PrintUsage();
            std::exit(0);
        } else {
            std::fprintf(stderr, "game: unknown option '%s'\n", arg.c_str());
            PrintUsage();
            return false;
        }
    }
    return true;
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}

struct ProjectInfo {
    std::string product;
    int width = 1280;
    int height = 720;
};

bool LoadProject(const std::string& contentDir, ProjectInfo& info) {
    const std::string path = contentDir + "/project.json";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "game: cannot read %s\n", path.c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        const auto project = nlohmann::json::parse(text.str());
        info.product = project.at("product").get<std::string>();
        if (project.contains("screen")) {
            info.width = project["screen"].value("width", info.width);
            info.height = project["screen"].value("height", info.height);
        }
    } catch (const nlohmann::json::exception& e) {
        std::fprintf(stderr, "game: %s: %s\n", path.c_str(), e.what());
        return false;
    }
    return true;
}

int RunWindow(const Options& options, const ProjectInfo& project) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "game: cannot start the window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow(project.product.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         project.width, project.height, SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        std::fprintf(stderr, "game: cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    bool running = true;
    for (long frame = 0; running && (options.frames < 0 || frame < options.frames); ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                running = false;
            }
        }
        if (renderer != nullptr) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
        }
        SDL_Delay(16);
    }
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        return 2;
    }
    if (!HasDisplay()) {
        options.headless = true;
    }
    ProjectInfo project;
    if (!LoadProject(options.contentDir, project)) {
        return 1;
    }
    if (options.headless) {
        const long frames = options.frames < 0 ? 1 : options.frames;
        std::printf("%s: ran %ld headless frames\n", project.product.c_str(), frames);
        return 0;
    }
    return RunWindow(options, project);
}
