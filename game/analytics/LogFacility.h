// The client's diagnostic log: a level threshold and two outputs, the system log and a text file.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <deque>
#include <string>

#include "game/analytics/Mutex.h"

namespace game {

/// One logger of the client. Levels: 1 information, 2 warning, 3 error. Output bits: 1 the system log,
/// 2 the file; 0 (the state before `Configure`) writes nothing. Any thread may log.
class LogFacility {
public:
    static constexpr int32_t OutputSystemLog = 1;
    static constexpr int32_t OutputFile = 2;
    /// Longest formatted message; a longer or unformattable one is logged as `FormatErrorLine`.
    static constexpr size_t MaxMessageBytes = size_t{1} << 20;
    static constexpr const char* FormatErrorLine = "LogFacility::Log: format error";
    /// Longest system-log line in bytes (cut at a character boundary).
    static constexpr size_t MaxConsoleBytes = 2047;
    /// Most pending debug lines kept.
    static constexpr size_t MaxDebugLines = 1000;
    /// Most debug lines one `TakeDebugLines` joins.
    static constexpr size_t DebugLinesPerTake = 101;

    LogFacility() = default;
    LogFacility(const LogFacility&) = delete;
    LogFacility& operator=(const LogFacility&) = delete;

    /// Replaces outputs, threshold and file name (relative to the files directory; null counts as
    /// empty); the cached file size and the separator flag are kept.
    void Configure(int32_t outputs, int32_t threshold, const char* fileName);
    /// Log at level 1, 2 or 3 unless the threshold is above it.
    void Info(const char* format, va_list args);
    void Warn(const char* format, va_list args);
    void Error(const char* format, va_list args);
    /// Formats with printf rules and writes to the configured outputs: the system log when the level
    /// reaches the threshold, the file always.
    void Log(int32_t level, const char* format, va_list args);
    /// Size of the log file in bytes, 0 when it cannot be opened or has no path; `takeLock` false only
    /// from inside the facility's lock.
    int64_t FileSize(bool takeLock);
    /// Removes the log file and forgets its size.
    void DeleteFile();
    /// Adds one pending debug line; past `MaxDebugLines` the oldest is dropped.
    void AddDebugLine(const std::string& line);
    /// The first 101 pending debug lines, each followed by "\n"; `clear` drops all pending lines.
    std::string TakeDebugLines(bool clear);

    int32_t get_Outputs() const { return outputs.load(); }
    int32_t get_Threshold() const { return threshold.load(); }

    /// The main log behind `LogInfo`, `LogWarn` and `LogError`; lives for the whole process.
    static LogFacility& Main();
    /// The client's files directory (ends in "/" when set; empty until the client starts).
    static std::string FilesDirectory();
    static void SetFilesDirectory(const std::string& directory);

private:
    void WriteFile(int32_t level, const std::string& message);

    bool separatorWritten = false;
    std::atomic<int32_t> threshold{0};
    std::atomic<int32_t> outputs{0};
    int64_t fileSize = 0;
    std::string fileName;
    Mutex mutex;
    std::deque<std::string> debugLines;
};

/// Formats with printf rules into at most 2,047 bytes (cut at a character boundary) and writes it to
/// the system log at level 4 for warnings, 3 for errors and 6 otherwise; opens the system log as
/// "VarkelSDK" on the first call of the process.
void WriteConsoleLine(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// The client's log entry points: the main log, when it has an output.
void LogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogWarn(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// A secret (such as an application key) as log lines may show it: its length only.
std::string HiddenSecret(const std::string& secret);

}  // namespace game
