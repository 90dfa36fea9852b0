// The OS logger of the analytics client: syslog, plus a copy of every line on standard error.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace device {

/// Levels as the OS logger numbers them.
enum SystemLogLevel : int32_t { LevelError = 3, LevelWarning = 4, LevelNotice = 5, LevelInfo = 6 };

/// The process's system logger. `Open` takes effect once per object, also when threads race to it.
class SystemLog {
public:
    virtual ~SystemLog() = default;

    /// Opens the logger under `identity` (the tag of every line) and `facility` (a free text the OS
    /// logger files lines under); later calls do nothing.
    void Open(const std::string& identity, const std::string& facility);
    /// Logs one message at `level` (3 error, 4 warning, 6 information, others as the OS has them).
    void Write(int32_t level, std::string_view message);

    /// The logger every library writes to; the syslog one unless a test installed another.
    static SystemLog& Shared();
    /// Makes `log` the shared logger (null restores the syslog one); returns the previous one.
    static SystemLog* Install(SystemLog* log);

protected:
    virtual void DoOpen(const std::string& identity, const std::string& facility) = 0;
    virtual void DoWrite(int32_t level, std::string_view message) = 0;

private:
    std::once_flag opened;
};

/// The OS logger: syslog(3) under the identity, and a copy of each line for standard error, written
/// through the engine's log as "<UTC time with milliseconds>Z <identity> [<Level>] - <message>" with
/// the time of the engine's clock.
class Syslog : public SystemLog {
public:
    /// `copyToStderr` false leaves out the copies.
    explicit Syslog(bool copyToStderr = true);
    ~Syslog() override;

    /// The copy's line for a message, without the line end.
    static std::string CopyLine(int64_t unixMicros, const std::string& identity, int32_t level,
                                std::string_view message);

protected:
    void DoOpen(const std::string& identity, const std::string& facility) override;
    void DoWrite(int32_t level, std::string_view message) override;

private:
    bool copy;
    std::string identity;
    bool syslogOpen = false;
};

/// Test double: keeps every opened identity and written line.
class RecordingSystemLog : public SystemLog {
public:
    struct Line {
        int32_t level;
        std::string message;
    };

    /// Identities and facilities in the order `Open` reached the logger.
    std::vector<std::string> Openings() const;
    std::vector<Line> Lines() const;
    void Clear();

protected:
    void DoOpen(const std::string& identity, const std::string& facility) override;
    void DoWrite(int32_t level, std::string_view message) override;

private:
    mutable std::mutex mutex;
    std::vector<std::string> openings;
    std::vector<Line> lines;
};

}  // namespace device
