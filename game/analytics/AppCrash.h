// The crash log of the analytics client: a report a crash could not record at once waits there.
#pragma once

#include <cstdint>
#include <string>

#include "game/analytics/ICallback.h"
#include "game/analytics/LogFacility.h"
#include "game/analytics/Mutex.h"

namespace game {

class AppEvents;

/// Owned by the facade. The file "appcrash.log" in the client's files directory holds a crash report
/// written by the crash handlers when the event store could not be reached in time: its type on the first
/// line, its time (seconds since 1970) on the second, then the report.
class AppCrash : public ICallback {
public:
    static constexpr const char* FileName = "appcrash.log";

    /// Sets the crash log up (file output only, every level) and tells the crash handlers where it is;
    /// a report found there is recorded as an error event of `events` and the file removed.
    void Init(AppEvents& events);
    /// A crash-log upload's answer: 0, 408, 500..599 and -1000 keep the report pending; any other code
    /// means it was delivered (pending cleared, file removed).
    void OnResult(int32_t code, const char* body) override;
    bool get_Pending();

private:
    Mutex mutex;
    bool pending = false;
    LogFacility log;
};

}  // namespace game
