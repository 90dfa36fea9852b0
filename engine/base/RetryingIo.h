// Descriptor calls that carry on through signal interruptions (EINTR) and partial writes.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace engine {

/// open(2), again while a signal interrupts it: the descriptor, or -1 with errno set.
int OpenRetrying(const char* path, int flags, mode_t mode = 0);

/// Writes all `count` bytes of `data` to `fd`, going on after interruptions and partial writes; false
/// (errno set, some bytes possibly written) at the first other failure.
bool WriteAllRetrying(int fd, const void* data, size_t count);

}  // namespace engine
