// LogFacility: bounded printf formatting, the system-log line and the appended log file.
#include "game/analytics/LogFacility.h"

#include <cstdio>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Exception.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/base/Text.h"
#include "platform/device/SystemLog.h"

namespace game {
namespace {

// Formats printf-style messages and sends them to the system log, an appended text file or both.
// The free functions check the main log's outputs, the level methods apply the threshold, and Log
// formats the text once and hands it to the writers. Each logger's mutex guards its file name,
// cached size, separator flag and pending debug lines, while outputs and threshold are atomics.
// The files directory is common to all loggers and has its own lock, taken while the logger's
// mutex is held and so not to be taken the other way round.
Mutex& DirectoryLock() {
    static Mutex* lock = new Mutex();
    return *lock;
}

// Hands out a reference, so the caller must hold DirectoryLock for as long as it reads or changes
// the text.
std::string& DirectoryText() {
    static std::string* text = new std::string();
    return *text;
}

// printf formatting that copies the argument list per attempt: a formatter error doubles the buffer,
// a text that did not fit gets exactly its length; past the cap the fixed error line stands in.
std::string FormatMessage(const char* format, va_list args) {
    if (format == nullptr) {
        return {};
    }
    // For a 600-byte text the first attempt returns 600, the buffer becomes 601 bytes to hold the
    // terminator, and the second attempt succeeds.
    std::vector<char> buffer(512);
    while (buffer.size() <= LogFacility::MaxMessageBytes + 1) {
        va_list attempt;
        va_copy(attempt, args);
        const int n = std::vsnprintf(buffer.data(), buffer.size(), format, attempt);
        va_end(attempt);
        if (n < 0) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (static_cast<size_t>(n) < buffer.size()) {
            return std::string(buffer.data(), static_cast<size_t>(n));
        }
        // A text of exactly MaxMessageBytes passes here and needs one byte more, which is why the
        // loop condition admits that size plus one.
        if (static_cast<size_t>(n) > LogFacility::MaxMessageBytes) {
            break;
        }
        buffer.resize(static_cast<size_t>(n) + 1);
    }
    return LogFacility::FormatErrorLine;
}

void WriteConsole(int32_t level, const std::string& text) {
    device::SystemLog& log = device::SystemLog::Shared();
    log.Open("VarkelSDK", "VarkelSDK log Facility");
    const int32_t systemLevel =
        level == 2 ? device::LevelWarning : (level == 3 ? device::LevelError : device::LevelInfo);
    log.Write(systemLevel,
              std::string_view(text.data(), engine::Utf8CutPoint(text, LogFacility::MaxConsoleBytes)));
}

// "YYYY-MM-DD hh:mm:ss.mmm " in local time; empty when the clock lies outside the calendar, since
// logging never fails its caller.
std::string LocalStamp() {
    try {
        return engine::Clock::LocalNow().ToString("yyyy-MM-dd HH:mm:ss.fff") + " ";
    } catch (const engine::ArgumentOutOfRangeError&) {
        return {};
    }
}

const char* LevelTag(int32_t level) {
    switch (level) {
        case 3:
            return "[ERROR] ";
        case 2:
            return "[WARN] ";
        case 1:
            return "[INFO] ";
        default:
            return "[?] ";
    }
}

}  // namespace

void LogFacility::Configure(int32_t newOutputs, int32_t newThreshold, const char* newFileName) {
    // Only the main log registers a reset, which switches both outputs off and empties the file
    // name through this same method.
    if (this == &Main()) {
        engine::StaticsRegistry::Register("game.analytics.LogFacility.main",
                                          [] { Main().Configure(0, 0, nullptr); });
    }
    ScopedLock hold(mutex);
    fileName = newFileName ? newFileName : "";
    threshold.store(newThreshold);
    // Stored last, so a Log call that reads the new outputs also finds the new threshold.
    outputs.store(newOutputs);
}

void LogFacility::Info(const char* format, va_list args) {
    if (threshold.load() <= 1) {
        Log(1, format, args);
    }
}

void LogFacility::Warn(const char* format, va_list args) {
    if (threshold.load() <= 2) {
        Log(2, format, args);
    }
}

void LogFacility::Error(const char* format, va_list args) {
    if (threshold.load() <= 3) {
        Log(3, format, args);
    }
}

void LogFacility::Log(int32_t level, const char* format, va_list args) {
    const int32_t out = outputs.load();
    if (out == 0) {
        return;
    }
    const std::string message = FormatMessage(format, args);
    // The threshold matters here for direct calls: Log at level 1 with threshold 2 and both output
    // bits set writes to the file alone.
    if ((out & OutputSystemLog) != 0 && level >= threshold.load()) {
        WriteConsole(level, message);
    }
    if ((out & OutputFile) != 0) {
        WriteFile(level, message);
    }
}

void LogFacility::WriteFile(int32_t level, const std::string& message) {
    ScopedLock hold(mutex);
    if (fileName.empty()) {
        return;
    }
    const std::string path = FilesDirectory() + fileName;
    std::FILE* file = std::fopen(path.c_str(), "a+");
    if (file == nullptr) {
        if ((outputs.load() & OutputSystemLog) != 0 && level >= threshold.load()) {
            // Goes straight to the system log; calling Log here would lead back into WriteFile
            // while this thread holds the mutex, which cannot be locked twice.
            WriteConsoleLine(level, "日志文件%s打开失败", path.c_str());
        }
        return;
    }
    // Zero means not measured yet or still empty. The argument is false because the mutex is
    // already held.
    if (fileSize == 0) {
        fileSize = FileSize(false);
    }
    std::string line;
    // The dashed line sets this process's lines apart from older ones: a file already holding 500
    // bytes gets it once, a file just created does not.
    if (fileSize > 0 && !separatorWritten) {
        line = "--------------------------------\r\n";
    }
    separatorWritten = true;
    line += LocalStamp();
    line += LevelTag(level);
    line += message;
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), file);
    fileSize += static_cast<int64_t>(line.size());
    std::fclose(file);
}

int64_t LogFacility::FileSize(bool takeLock) {
    if (takeLock) {
        ScopedLock hold(mutex);
        return FileSize(false);
    }
    const std::string directory = FilesDirectory();
    if (directory.empty() || fileName.empty()) {
        return 0;
    }
    std::FILE* file = std::fopen((directory + fileName).c_str(), "rb");
    if (file == nullptr) {
        return 0;
    }
    int64_t size = 0;
    if (fseeko(file, 0, SEEK_END) == 0) {
        size = static_cast<int64_t>(ftello(file));
    }
    std::fclose(file);
    return size < 0 ? 0 : size;
}

void LogFacility::DeleteFile() {
    ScopedLock hold(mutex);
    const std::string directory = FilesDirectory();
    if (directory.empty() || fileName.empty()) {
        return;
    }
    std::remove((directory + fileName).c_str());
    // Makes the next write measure the file again. The separator flag stays as it is.
    fileSize = 0;
}

void LogFacility::AddDebugLine(const std::string& line) {
    ScopedLock hold(mutex);
    // Equality is enough because lines are added one at a time; the 1001st pushes out the first.
    if (debugLines.size() == MaxDebugLines) {
        debugLines.pop_front();
    }
    debugLines.push_back(line);
}

std::string LogFacility::TakeDebugLines(bool clear) {
    ScopedLock hold(mutex);
    std::string joined;
    size_t taken = 0;
    for (const std::string& line : debugLines) {
        if (taken++ == DebugLinesPerTake) {
            break;
        }
        joined += line;
        joined += '\n';
    }
    // This also drops lines beyond the limit: with 150 pending, 101 are returned and the other 49
    // are gone.
    if (clear) {
        debugLines.clear();
    }
    return joined;
}

LogFacility& LogFacility::Main() {
    // Never destroyed: threads may still log while the process exits.
    static LogFacility* main = new LogFacility();
    return *main;
}

std::string LogFacility::FilesDirectory() {
    ScopedLock hold(DirectoryLock());
    return DirectoryText();
}

void LogFacility::SetFilesDirectory(const std::string& directory) {
    engine::StaticsRegistry::Register("game.analytics.LogFacility.filesDirectory", [] {
        ScopedLock hold(DirectoryLock());
        DirectoryText().clear();
    });
    ScopedLock hold(DirectoryLock());
    DirectoryText() = directory;
}

// Writes whatever the loggers' outputs and threshold are, so a caller that must respect them tests
// first, as WriteFile does.
void WriteConsoleLine(int32_t level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatMessage(format, args);
    va_end(args);
    WriteConsole(level, text);
}

void LogInfo(const char* format, ...) {
    LogFacility& log = LogFacility::Main();
    if (log.get_Outputs() == 0) {
        return;
    }
    va_list args;
    va_start(args, format);
    log.Info(format, args);
    va_end(args);
}

void LogWarn(const char* format, ...) {
    LogFacility& log = LogFacility::Main();
    if (log.get_Outputs() == 0) {
        return;
    }
    va_list args;
    va_start(args, format);
    log.Warn(format, args);
    va_end(args);
}

void LogError(const char* format, ...) {
    LogFacility& log = LogFacility::Main();
    if (log.get_Outputs() == 0) {
        return;
    }
    va_list args;
    va_start(args, format);
    log.Error(format, args);
    va_end(args);
}

std::string HiddenSecret(const std::string& secret) {
    return "<hidden, " + std::to_string(secret.size()) + " bytes>";
}

}  // namespace game
