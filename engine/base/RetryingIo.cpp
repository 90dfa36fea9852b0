// open and write loops over EINTR.
#include "engine/base/RetryingIo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace engine {

// Wraps open and write in loops that repeat a call interrupted by a signal and pass other failures
// to the caller with errno untouched.
int OpenRetrying(const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool WriteAllRetrying(int fd, const void* data, size_t count) {
    const auto* next = static_cast<const char*>(data);
    while (count > 0) {
        const ssize_t written = ::write(fd, next, count);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // After a partial write of 4 out of 10 bytes, the next call starts at the fifth byte with
        // 6 left.
        next += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace engine
