// A datagram socket: connect to one peer, send, and receive with a time-out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/base/IpAddress.h"

namespace engine {

/// Socket failures raise `IOError` naming the operation and the address; a receive that waits too
/// long raises `SocketTimeoutError`. Use from one thread at a time.
class UdpSocket {
public:
    /// A new socket of `family`.
    explicit UdpSocket(AddressFamily family = AddressFamily::InterNetwork);
    ~UdpSocket();
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    /// Binds to a local address and port (0 picks a free port).
    void Bind(const IpAddress& address, uint16_t port);
    /// Sends to and receives from this peer only.
    void Connect(const IpAddress& address, uint16_t port);
    /// Sends one datagram to the connected peer; returns the bytes sent.
    size_t Send(std::span<const uint8_t> datagram);
    /// Receives one datagram into `buffer` (a longer one is cut to fit); returns its length. Waits at
    /// most `timeoutMs` milliseconds (-1 waits without limit) and raises `SocketTimeoutError` after.
    size_t Receive(std::span<uint8_t> buffer, int32_t timeoutMs);
    /// The bound local port.
    uint16_t get_LocalPort() const;
    /// Releases the socket; later calls raise `InvalidOperationError`.
    void Close();

private:
    void CheckOpen(const char* what) const;

    int fd = -1;
    AddressFamily family;
};

}  // namespace engine
