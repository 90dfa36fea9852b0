// Captures log entries during a test, so expected errors are asserted and unexpected ones fail it.
//
// Opt in per test: create a LogCapture at the start. From then on every entry is kept (and standard
// error is muted unless asked otherwise). Expected errors are claimed with Expect, which returns how
// many entries matched; when the capture ends, every Error, Assert or Exception entry nobody claimed
// fails the test with its text.
//
//     TEST(SaveManager, GarbageSlotIsLoggedOnce) {
//         engine::test::LogCapture log;
//         manager.Load(garbageSlot);
//         EXPECT_EQ(log.Expect(engine::LogType::Error, "SaveManager::Load"), 1);
//     }
//
// Warnings and plain entries never fail a test; check them with Count or get_Entries when they matter.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/base/LogSink.h"

namespace engine::test {

class LogCapture {
public:
    /// Starts capturing; `keepStderr` leaves the stderr sink on as well.
    explicit LogCapture(bool keepStderr = false);
    /// Stops capturing and fails the test for each unclaimed Error, Assert or Exception entry.
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Claims every entry of `type` whose condition contains `text`; returns how many there were.
    int32_t Expect(LogType type, std::string_view text);
    /// How many entries of `type` contain `text`, without claiming them.
    int32_t Count(LogType type, std::string_view text) const;
    /// Every entry captured so far, in order.
    std::vector<LogEntry> get_Entries() const;

private:
    class Sink;
    std::shared_ptr<Sink> sink;
    bool stderrWasEnabled;
};

}  // namespace engine::test
