// Named worker threads whose escaping exceptions end the process through the runtime's event.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace engine {

class Thread {
public:
    /// No thread.
    Thread() = default;
    /// Starts `body` on a new thread called `name` (the system shows its first 15 bytes). An exception
    /// escaping `body` raises `Runtime::UnhandledException` on that thread, then the process ends;
    /// code that must survive catches inside `body`.
    static Thread Start(std::string name, std::function<void()> body);

    /// Joins a thread that is still joinable.
    ~Thread();
    Thread(Thread&& other) noexcept = default;
    /// Joins the thread held before taking `other`'s.
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    /// Waits for the body to finish; raises `InvalidOperationError` without a joinable thread or when
    /// called from the thread itself.
    void Join();
    /// Lets the thread run on its own; it can no longer be joined.
    void Detach();
    /// Whether `Join` can be called.
    bool get_IsJoinable() const { return thread.joinable(); }
    /// The name given at `Start`.
    const std::string& get_Name() const { return name; }

    /// The calling thread's name from `Start` ("" for threads not started here).
    static std::string CurrentName();
    /// Blocks the calling thread for `milliseconds` through the clock source, so a scripted clock
    /// advances instead. Negative raises `ArgumentOutOfRangeError`.
    static void Sleep(int32_t milliseconds);

private:
    std::string name;
    std::thread thread;
};

}  // namespace engine
