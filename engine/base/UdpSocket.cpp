// Datagram sockets on POSIX calls; receive time-outs through poll on a monotonic deadline.
#include "engine/base/UdpSocket.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>

#include "engine/base/Exception.h"
#include "engine/base/SystemError.h"

namespace engine {
namespace {

// Wraps one datagram socket descriptor, where -1 means closed. Operations call CheckOpen first,
// turn addresses into the system's form with ToSockaddr, and report system errors through Fail,
// which throws. Calls interrupted by a signal are repeated, and Receive does so against a fixed
// deadline. A descriptor has one owner: moves leave the source at -1, and closing resets the field
// so that it is released once.
socklen_t ToSockaddr(const IpAddress& address, uint16_t port, sockaddr_storage& storage) {
    std::memset(&storage, 0, sizeof storage);
    const std::string_view bytes = address.get_Bytes();
    if (address.get_AddressFamily() == AddressFamily::InterNetwork) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        // Address bytes are copied as they stand, without swapping; only the port is converted to
        // network order.
        std::memcpy(&v4->sin_addr, bytes.data(), 4);
        return sizeof(sockaddr_in);
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    std::memcpy(&v6->sin6_addr, bytes.data(), 16);
    return sizeof(sockaddr_in6);
}

// Takes the error code by value, so building the message cannot change it, and never returns, so
// callers need no path after it.
[[noreturn]] void Fail(const char* what, int error, const std::string& where = {}) {
    throw IOError(std::string("UdpSocket::") + what + ": " + ErrnoText(error) +
                  (where.empty() ? "" : " " + where));
}

std::string Endpoint(const IpAddress& address, uint16_t port) {
    return address.ToString() + ":" + std::to_string(port);
}

}  // namespace

UdpSocket::UdpSocket(AddressFamily addressFamily) : family(addressFamily) {
    // SOCK_CLOEXEC keeps the descriptor from leaking into a program started with exec.
    fd = ::socket(family == AddressFamily::InterNetwork ? AF_INET : AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        Fail("UdpSocket", errno);
    }
}

UdpSocket::~UdpSocket() {
    Close();
}

// The source is left closed, so its destructor does not release the descriptor this object now
// owns.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept : fd(std::exchange(other.fd, -1)), family(other.family) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far must be released before it is overwritten, or it would leak.
        Close();
        fd = std::exchange(other.fd, -1);
        family = other.family;
    }
    return *this;
}

void UdpSocket::CheckOpen(const char* what) const {
    if (fd < 0) {
        throw InvalidOperationError(std::string("UdpSocket::") + what + ": the socket is closed");
    }
}

void UdpSocket::Bind(const IpAddress& address, uint16_t port) {
    CheckOpen("Bind");
    sockaddr_storage storage;
    const socklen_t length = ToSockaddr(address, port, storage);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&storage), length) != 0) {
        Fail("Bind", errno, Endpoint(address, port));
    }
}

void UdpSocket::Connect(const IpAddress& address, uint16_t port) {
    CheckOpen("Connect");
    sockaddr_storage storage;
    const socklen_t length = ToSockaddr(address, port, storage);
    int result;
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&storage), length);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        Fail("Connect", errno, Endpoint(address, port));
    }
}

size_t UdpSocket::Send(std::span<const uint8_t> datagram) {
    CheckOpen("Send");
    ssize_t sent;
    do {
        // MSG_NOSIGNAL makes a failed send come back as an error code instead of a SIGPIPE signal.
        sent = ::send(fd, datagram.data(), datagram.size(), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        Fail("Send", errno);
    }
    return static_cast<size_t>(sent);
}

size_t UdpSocket::Receive(std::span<uint8_t> buffer, int32_t timeoutMs) {
    CheckOpen("Receive");
    if (timeoutMs < -1) {
        throw ArgumentOutOfRangeError("UdpSocket::Receive: timeout " + std::to_string(timeoutMs) +
                                      " below -1");
    }
    // The deadline is fixed once, so interruptions do not extend the wait: with a 100 ms time-out
    // and a signal after 60 ms, the next poll waits at most 40 ms. With -1 the value is computed
    // but not used.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // Clamped at 0 because poll takes a negative time-out as no limit. A zero wait still
            // picks up a datagram that is already queued.
            wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        pollfd poller{fd, POLLIN, 0};
        const int ready = ::poll(&poller, 1, wait);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail("Receive", errno);
        }
        if (ready == 0) {
            throw SocketTimeoutError("UdpSocket::Receive: nothing arrived within " +
                                     std::to_string(timeoutMs) + " ms");
        }
        // Readiness is only a hint: Linux may drop a datagram after poll reports it, for instance
        // on a bad checksum. MSG_DONTWAIT keeps recv from blocking past the deadline then, and the
        // loop polls again with the time left.
        const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        // Zero is a valid result, since a datagram may be empty; it does not mean that the peer
        // closed.
        if (got >= 0) {
            return static_cast<size_t>(got);
        }
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            Fail("Receive", errno);
        }
    }
}

uint16_t UdpSocket::get_LocalPort() const {
    CheckOpen("get_LocalPort");
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    // Asks the system rather than remembering Bind's argument, so a port picked for a request of 0
    // is reported as the real number.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
        Fail("get_LocalPort", errno);
    }
    if (storage.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in*>(&storage)->sin_port);
    }
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
}

void UdpSocket::Close() {
    if (fd >= 0) {
        ::close(fd);
        // Makes a second Close do nothing. Closing the old number again could hit a descriptor
        // opened since by other code.
        fd = -1;
    }
}

}  // namespace engine
