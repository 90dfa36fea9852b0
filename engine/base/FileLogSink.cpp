// Appending log entries to a file descriptor opened with O_APPEND.
#include "engine/base/FileLogSink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "engine/base/SystemError.h"

namespace engine {

FileLogSink::FileLogSink(const std::string& path) {
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        ThrowFileError("FileLogSink", path, errno);
    }
}

FileLogSink::~FileLogSink() {
    ::close(fd);
}

void FileLogSink::Write(const LogEntry&, const std::string& text) {
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
}

}  // namespace engine
