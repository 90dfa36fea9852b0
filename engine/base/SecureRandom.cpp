// The kernel's random source (getrandom), which needs no seeding and stays sound across fork.
#include "engine/base/SecureRandom.h"

#include <sys/random.h>

#include <cerrno>

#include "engine/base/Exception.h"
#include "engine/base/SystemError.h"

namespace engine {

std::vector<uint8_t> SecureRandom::Bytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    Fill(bytes);
    return bytes;
}

void SecureRandom::Fill(std::span<uint8_t> destination) {
    size_t done = 0;
    while (done < destination.size()) {
        const ssize_t got = ::getrandom(destination.data() + done, destination.size() - done, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw CryptographicError("SecureRandom::Fill: " + ErrnoText(errno));
        }
        done += static_cast<size_t>(got);
    }
}

}  // namespace engine
