// Appending log entries to a file descriptor opened with O_APPEND.
#include "engine/base/FileLogSink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "engine/base/RetryingIo.h"
#include "engine/base/SystemError.h"

namespace engine {

FileLogSink::FileLogSink(const std::string& path) {
    fd = OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
        ThrowFileError("FileLogSink", path, errno);
    }
}

FileLogSink::~FileLogSink() {
    ::close(fd);
}

void FileLogSink::Write(const LogEntry&, const std::string& text) {
    WriteAllRetrying(fd, text.data(), text.size());
}

}  // namespace engine
