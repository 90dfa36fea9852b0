// Writes the determinism scene's state text after every tick, so builds can be compared byte for byte.
//   determinism_run [ticks = 10000] [seed = 42]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/DeterminismScene.h"

int main(int argc, char** argv) {
    const int ticks = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int seed = argc > 2 ? std::atoi(argv[2]) : 42;
    if (ticks <= 0) {
        std::fprintf(stderr, "determinism_run: ticks must be positive\n");
        return 2;
    }
    const testkit::DeterminismRun run = testkit::RunDeterminismScene(ticks, seed);
    for (size_t tick = 0; tick < run.states.size(); ++tick) {
        std::printf("tick %zu\n%s\n", tick, run.states[tick].c_str());
    }
    if (run.errors != 0) {
        std::fprintf(stderr, "determinism_run: %d errors were logged\n", run.errors);
        return 1;
    }
    return 0;
}
