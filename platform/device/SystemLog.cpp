// SystemLog: the shared logger, syslog with its standard-error copy, and the recording double.
#include "platform/device/SystemLog.h"

#include <syslog.h>

#include <atomic>
#include <cstdio>
#include <ctime>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/StaticsRegistry.h"

namespace device {
namespace {

// Sends log messages to syslog and, if wanted, as a formatted line to the engine's log, with a
// recording logger as the alternative. The public Open and Write pass to DoOpen and DoWrite of the
// logger in use, and Open does so once per object. Open belongs before the first Write, because
// the copied lines carry the identity stored there. The pointer here overrides the syslog logger
// in Shared while it is not null.
std::atomic<SystemLog*> installed{nullptr};

const char* LevelName(int32_t level) {
    static const char* const names[] = {"Emergency", "Alert",  "Critical", "Error",
                                        "Warning",   "Notice", "Info",     "Debug"};
    // The range check comes before the lookup, so a negative level or one above 7 gives "Unknown"
    // and never reads outside the table.
    return level >= 0 && level < 8 ? names[level] : "Unknown";
}

}  // namespace

void SystemLog::Open(const std::string& identity, const std::string& facility) {
    // Racing callers wait until the first DoOpen has finished, and the arguments of later calls
    // are dropped.
    std::call_once(opened, [&] { DoOpen(identity, facility); });
}

void SystemLog::Write(int32_t level, std::string_view message) {
    DoWrite(level, message);
}

SystemLog& SystemLog::Shared() {
    // Never destroyed, so threads still logging while the process exits find it intact.
    static Syslog* system = new Syslog();
    SystemLog* log = installed.load();
    return log ? *log : *system;
}

SystemLog* SystemLog::Install(SystemLog* log) {
    engine::StaticsRegistry::Register("device.SystemLog.installed", [] { installed.store(nullptr); });
    // The logger stays the caller's property and must outlive its time as the shared one.
    return installed.exchange(log);
}

Syslog::Syslog(bool copyToStderr) : copy(copyToStderr) {}

Syslog::~Syslog() {
    // closelog runs before the members are destroyed, so syslog lets go of the identity text while
    // it still exists.
    if (syslogOpen) {
        closelog();
    }
}

std::string Syslog::CopyLine(int64_t unixMicros, const std::string& identity, int32_t level,
                             std::string_view message) {
    // Rounds down before 1970 too, so the milliseconds are never negative: -1 microsecond gives
    // second -1 and 999 milliseconds, where plain division would give second 0.
    const int64_t seconds = unixMicros >= 0 ? unixMicros / 1000000 : (unixMicros - 999999) / 1000000;
    const int64_t millis = (unixMicros - seconds * 1000000) / 1000;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    char stamp[48] = "";
    // If the time cannot be converted, the stamp stays empty and the line begins with the blank.
    if (gmtime_r(&t, &utc) != nullptr) {
        char date[32];
        std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &utc);
        std::snprintf(stamp, sizeof stamp, "%s.%03dZ", date, static_cast<int>(millis));
    }
    std::string line = stamp;
    line += ' ';
    line += identity;
    line += " [";
    line += LevelName(level);
    line += "] - ";
    line.append(message.data(), message.size());
    return line;
}

void Syslog::DoOpen(const std::string& ident, const std::string&) {
    // openlog keeps the pointer, so the identity lives in this object for the life of the process.
    identity = ident;
    // LOG_NDELAY connects at once instead of at the first message. The facility text is not used
    // here; messages go under LOG_USER.
    openlog(identity.c_str(), LOG_NDELAY, LOG_USER);
    syslogOpen = true;
}

void Syslog::DoWrite(int32_t level, std::string_view message) {
    const std::string text(message);
    // The mask keeps the level's low three bits, so it cannot change the facility. The fixed "%s"
    // keeps percent signs in a message from being read as formats.
    syslog(LOG_USER | (level & LOG_PRIMASK), "%s", text.c_str());
    if (copy) {
        engine::Log::Write(engine::LogType::Log,
                           CopyLine(engine::Clock::UnixMicros(), identity, level, message));
    }
}

std::vector<std::string> RecordingSystemLog::Openings() const {
    std::lock_guard<std::mutex> hold(mutex);
    return openings;
}

std::vector<RecordingSystemLog::Line> RecordingSystemLog::Lines() const {
    std::lock_guard<std::mutex> hold(mutex);
    return lines;
}

void RecordingSystemLog::Clear() {
    std::lock_guard<std::mutex> hold(mutex);
    // The openings stay, as Open reaches DoOpen only once per object.
    lines.clear();
}

void RecordingSystemLog::DoOpen(const std::string& identity, const std::string& facility) {
    std::lock_guard<std::mutex> hold(mutex);
    openings.push_back(identity + " / " + facility);
}

void RecordingSystemLog::DoWrite(int32_t level, std::string_view message) {
    std::lock_guard<std::mutex> hold(mutex);
    lines.push_back({level, std::string(message)});
}

}  // namespace device
