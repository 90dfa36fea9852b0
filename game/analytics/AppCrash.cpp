// AppCrash: the crash log's set-up, the report left there by a crash, and a crash-log upload's answer.
#include "game/analytics/AppCrash.h"

#include <exception>
#include <string_view>

#include "engine/base/File.h"
#include "game/analytics/AppEvents.h"
#include "game/analytics/CrashCapture.h"
#include "game/analytics/DecimalText.h"

namespace game {

// The lock covers only the changes of the pending flag, not the file reading or the recording of
// the event, so get_Pending can answer true while the report is still being handled.
void AppCrash::Init(AppEvents& events) {
    log.Configure(LogFacility::OutputFile, 0, FileName);
    const std::string directory = LogFacility::FilesDirectory();
    const std::string path = directory + FileName;
    CrashCapture::SetPendingFile(directory.empty() ? std::string() : path);
    const int64_t size = log.FileSize(true);
    if (size <= 0) {
        return;
    }
    {
        ScopedLock hold(mutex);
        pending = true;
    }
    LogInfo("appcrash.log size=%d", static_cast<int>(size));
    std::string text;
    // When reading fails, both the file and the pending flag stay, so a later Init finds the
    // report again.
    try {
        text = engine::File::ReadAllText(path);
    } catch (const std::exception& e) {
        LogWarn("AppCrash::Init: %s", e.what());
        return;
    }
    // The type, the time, then the report.
    const size_t typeEnd = text.find('\n');
    // Both line ends must be present for a report to be recorded: "A\n1700000000\nB" gives type
    // "A", time 1700000000 and text "B". A time that is not positive becomes -1, which onError
    // takes as now.
    const size_t timeEnd = typeEnd == std::string::npos ? std::string::npos : text.find('\n', typeEnd + 1);
    if (timeEnd != std::string::npos) {
        const int64_t time =
            LeadingDecimal(std::string_view(text).substr(typeEnd + 1, timeEnd - typeEnd - 1));
        events.onError(text.substr(0, typeEnd), text.substr(timeEnd + 1), time > 0 ? time : -1);
    }
    log.DeleteFile();
    ScopedLock hold(mutex);
    pending = false;
}

void AppCrash::OnResult(int32_t code, const char*) {
    const bool failed = code == 0 || code == 408 || (code >= 500 && code <= 599) || code == -1000;
    // Held until the file has been deleted, so get_Pending waits for the whole outcome.
    ScopedLock hold(mutex);
    pending = failed;
    if (failed) {
        LogWarn("crashlog发送失败");
        return;
    }
    log.DeleteFile();
    LogInfo("crashlog发送完成");
}

bool AppCrash::get_Pending() {
    ScopedLock hold(mutex);
    return pending;
}

}  // namespace game
