// Keeps opening a named pipe for writing until destroyed, so a reader stuck waiting for a writer is let
// go (and then reads an empty pipe) instead of hanging the test that probes it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

namespace engine::test {

class PipeUnblocker {
public:
    explicit PipeUnblocker(std::string pipePath) : path(std::move(pipePath)), thread([this] { Run(); }) {}
    ~PipeUnblocker() {
        stop = true;
        thread.join();
    }
    PipeUnblocker(const PipeUnblocker&) = delete;
    PipeUnblocker& operator=(const PipeUnblocker&) = delete;

private:
    void Run() {
        while (!stop) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string path;
    std::atomic<bool> stop{false};
    std::thread thread;
};

}  // namespace engine::test
