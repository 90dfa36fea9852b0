// Writes the determinism scenes' state text after every tick, so builds can be compared byte for byte:
// the wanderers for the given ticks, then 200 ticks of characters walking and falling onto the ground, then
// 500 ticks of enemy units choosing behaviours against a moving player.
//   determinism_run [ticks = 10000] [seed = 42]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/DeterminismScene.h"

namespace {

/// Prints the run under `label`; false when it logged errors.
bool Print(const char* label, const testkit::DeterminismRun& run) {
    for (size_t tick = 0; tick < run.states.size(); ++tick) {
        std::printf("%s %zu\n%s\n", label, tick, run.states[tick].c_str());
    }
    if (run.errors != 0) {
        std::fprintf(stderr, "determinism_run: %s: %d errors were logged\n", label, run.errors);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int ticks = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int seed = argc > 2 ? std::atoi(argv[2]) : 42;
    if (ticks <= 0) {
        std::fprintf(stderr, "determinism_run: ticks must be positive\n");
        return 2;
    }
    const bool wanderers = Print("tick", testkit::RunDeterminismScene(ticks, seed));
    const bool characters = Print("characters tick", testkit::RunCharacterScene(200));
    const bool units = Print("units tick", testkit::RunUnitScene(500));
    const bool scripts = Print("step script tick", testkit::RunStepScriptScene(300));
    return wanderers && characters && units && scripts ? 0 : 1;
}
