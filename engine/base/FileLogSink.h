// A sink that appends entries to a file.
#pragma once

#include <string>

#include "engine/base/LogSink.h"

namespace engine {

/// Each entry is appended with one write, so entries stay whole even when several processes append to
/// the same file. Write failures are dropped (there is nowhere to report them).
class FileLogSink final : public LogSink {
public:
    /// Opens `path` for appending, creating it; failure raises `IOError` (or `FileNotFoundError` for a
    /// missing folder).
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    FileLogSink(const FileLogSink&) = delete;
    FileLogSink& operator=(const FileLogSink&) = delete;

    void Write(const LogEntry& entry, const std::string& text) override;

private:
    int fd = -1;
};

}  // namespace engine
