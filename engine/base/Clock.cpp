// The system clock over clock_gettime and localtime_r, and the process-wide choice of source.
#include "engine/base/Clock.h"

#include <time.h>

#include <atomic>
#include <cerrno>

#include "engine/base/Exception.h"
#include "engine/base/StaticsRegistry.h"

namespace engine {
namespace {

// Supplies the process with monotonic, wall-clock and uptime readings. The static Clock methods
// ask the source held in one atomic pointer, or the system clock when that is null. Date-times
// start as Unix microseconds and are converted to 100-ns ticks, with the local offset added first
// for local time.
int64_t ReadMicros(clockid_t id) {
    timespec now{};
    ::clock_gettime(id, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

class SystemClock final : public ClockSource {
public:
    int64_t MonotonicMicros() override { return ReadMicros(CLOCK_MONOTONIC); }
    int64_t UnixMicros() override { return ReadMicros(CLOCK_REALTIME); }
    int64_t LocalOffsetMicros(int64_t unixMicros) override {
        const time_t seconds = static_cast<time_t>(unixMicros / 1'000'000);
        tm local{};
        // If the time cannot be converted, the offset is 0 and local time equals UTC.
        if (::localtime_r(&seconds, &local) == nullptr) {
            return 0;
        }
        return static_cast<int64_t>(local.tm_gmtoff) * 1'000'000;
    }
    uint32_t UptimeMillis32() override {
        // Boot time counts suspended time too, as the runtime's tick count does.
        return static_cast<uint32_t>(static_cast<uint64_t>(ReadMicros(CLOCK_BOOTTIME)) / 1000);
    }
    void SleepMicros(int64_t micros) override {
        if (micros <= 0) {
            return;
        }
        // 1,500,000 microseconds become 1 s and 500,000,000 ns; the remainder keeps the
        // nanoseconds below the one billion nanosleep accepts.
        timespec left{static_cast<time_t>(micros / 1'000'000), static_cast<long>(micros % 1'000'000) * 1000};
        // An interrupted nanosleep stores the time remaining in left, so the next pass sleeps only
        // for the rest instead of starting over.
        while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
    }
};

// Never destroyed: background threads (the analytics client's waits) may still read the clock while the
// process exits.
SystemClock& TheSystemClock() {
    static SystemClock* const clock = new SystemClock();
    return *clock;
}

// Null stands for the system clock, so time can be read before any source is installed.
std::atomic<ClockSource*> current{nullptr};

DateTime FromUnixMicros(int64_t unixMicros, DateTimeKind kind) {
    int64_t ticks = 0;
    // One microsecond is 10 ticks. Either step can overflow for extreme inputs, so both are
    // checked.
    if (__builtin_mul_overflow(unixMicros, int64_t{10}, &ticks) ||
        __builtin_add_overflow(ticks, DateTime::UnixEpochTicks, &ticks)) {
        ticks = -1;  // refused by FromTicks
    }
    return DateTime::FromTicks(ticks, kind);
}

}  // namespace

ClockSource& Clock::get_Source() {
    ClockSource* source = current.load(std::memory_order_acquire);
    return source != nullptr ? *source : TheSystemClock();
}

ClockSource* Clock::SetSource(ClockSource* source) {
    if (source != nullptr) {
        // The reset hook is registered once, at the first installation of a source. The hook
        // itself passes null and so skips this block.
        static const bool registered = [] {
            StaticsRegistry::Register("engine.Clock", [] { SetSource(nullptr); });
            return true;
        }();
        (void)registered;
    }
    return current.exchange(source, std::memory_order_acq_rel);
}

int64_t Clock::MonotonicMicros() {
    return get_Source().MonotonicMicros();
}

int64_t Clock::UnixMicros() {
    return get_Source().UnixMicros();
}

DateTime Clock::LocalNow() {
    // The source is fetched once so that the instant and its offset come from the same clock even
    // if another thread swaps it.
    ClockSource& source = get_Source();
    const int64_t unixMicros = source.UnixMicros();
    return FromUnixMicros(unixMicros + source.LocalOffsetMicros(unixMicros), DateTimeKind::Local);
}

DateTime Clock::UtcNow() {
    return FromUnixMicros(get_Source().UnixMicros(), DateTimeKind::Utc);
}

uint32_t Clock::UptimeMillis32() {
    return get_Source().UptimeMillis32();
}

int64_t Clock::FileTimeUtcNow() {
    return UtcNow().get_Ticks() - DateTime::FileTimeEpochTicks;
}

int64_t Clock::Ticks100nsNow() {
    return LocalNow().get_Ticks();
}

}  // namespace engine
