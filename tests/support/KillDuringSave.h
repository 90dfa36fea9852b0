// Kills a child process that saves in a loop at random moments, so a test can check after every kill
// that the file reads as one whole save and that reopening the store leaves no temporary file.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <system_error>
#include <thread>

namespace engine::test {

/// The text save `generation` writes: its number, then a filler whose length and letter follow from the
/// number, so a torn or mixed file is told apart from every whole one.
inline std::string SavePayload(uint64_t generation) {
    const std::string number = std::to_string(generation);
    const size_t filler = 64 + (generation * 977) % 3000;
    return "save " + number + " " + std::string(filler, static_cast<char>('a' + generation % 26));
}

/// Whether `text` is the whole payload of some generation.
inline bool IsSavePayload(const std::string& text) {
    if (text.rfind("save ", 0) != 0) {
        return false;
    }
    const size_t end = text.find(' ', 5);
    if (end == std::string::npos || end == 5 || end > 5 + 19) {
        return false;
    }
    uint64_t generation = 0;
    for (size_t i = 5; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        generation = generation * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    return text == SavePayload(generation);
}

/// The atomic-write temporaries in `folder` (".<name>.tmp-...").
inline int32_t CountTemporaries(const std::string& folder) {
    int32_t count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        count += name.front() == '.' && name.find(".tmp-") != std::string::npos ? 1 : 0;
    }
    return count;
}

struct KillRun {
    int32_t kills = 0;
    int32_t failedChildren = 0;  // children that ended on their own: a save threw
};

/// Forks up to `kills` children one after another (fewer when `maxSeconds` run out first); each calls
/// `save(1)`, `save(2)` ... until it is killed (SIGKILL) after a random delay of up to `maxDelayMicros`.
/// After each kill `afterKill()` runs here.
inline KillRun KillWhileSaving(const std::function<void(uint64_t)>& save,
                               const std::function<void()>& afterKill, int32_t kills = 300,
                               double maxSeconds = 4.0, int32_t maxDelayMicros = 3000, uint32_t seed = 29) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> delay(0, maxDelayMicros);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::microseconds(static_cast<int64_t>(maxSeconds * 1e6));
    KillRun run;
    while (run.kills < kills && std::chrono::steady_clock::now() < deadline) {
        const pid_t child = ::fork();
        if (child < 0) {
            break;
        }
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            try {
                for (uint64_t generation = 1; generation < 100000000; ++generation) {
                    save(generation);
                }
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFSIGNALED(status)) {
            ++run.failedChildren;
        }
        ++run.kills;
        afterKill();
    }
    return run;
}

}  // namespace engine::test
