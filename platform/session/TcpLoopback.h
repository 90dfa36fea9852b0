// TcpLoopback: the session transport between processes on one machine, over TCP on 127.0.0.1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/session/TcpFrameReader.h"
#include "platform/session/Transport.h"

namespace session {

struct TcpLoopbackOptions {
    /// This device's user id, which its client connections announce; non-zero.
    UserId localId = 0;
    /// Largest message, in bytes, sent or accepted; a peer's frame announcing more closes its
    /// connection.
    size_t maxFrameBytes = kMaxMessageBytes;
    /// Peers the server keeps at once; more connections are closed as they arrive.
    int32_t maxPeers = 5;
    /// A connection that is not up after this many milliseconds is given up.
    int64_t connectTimeoutMs = 2000;
    /// A frame (or a peer's announcement) that has not fully arrived this many milliseconds after its
    /// first byte (after the connection, for the announcement) closes the connection.
    int64_t stallTimeoutMs = 5000;
    /// Bytes a connection may hold unsent (the peer does not read); more closes it.
    size_t maxQueuedBytes = 1 << 20;
    /// `Close` waits at most this long for the kernel to take what is still queued.
    int64_t closeFlushTimeoutMs = 1000;
};

/// Non-blocking sockets, driven by the polls: every loop is bounded and every wait has a time-out.
/// Each message travels as one frame (TcpFrameReader); a client's first frame announces its user id
/// (8 bytes, little-endian), which its server checks (non-zero, not already connected) and reports as
/// the peer's id. The server id is the listening port. A peer that breaks the framing is closed with one
/// log line; nothing is allocated from a length before it is checked. Every instance is independent:
/// one per thread at most, used from that thread only.
class TcpLoopback : public Transport {
public:
    /// Raises `ArgumentOutOfRangeError` for a zero `localId`, or `maxFrameBytes` or `maxPeers` below 1.
    explicit TcpLoopback(TcpLoopbackOptions options);
    /// Closes every connection and the listener.
    ~TcpLoopback() override;
    TcpLoopback(const TcpLoopback&) = delete;
    TcpLoopback& operator=(const TcpLoopback&) = delete;

    UserId get_localId() const noexcept { return options_.localId; }

    /// Listens on 127.0.0.1 on a free port (logs and answers false when it cannot).
    bool Listen() override;
    void StopListening() override;
    UserId get_serverId() const override { return port_; }
    /// `host` is a port on 127.0.0.1; a bad one gives a connection that reports `Disconnected`.
    ConnectionId Connect(UserId host) override;
    bool Send(ConnectionId connection, const uint8_t* data, size_t length, int32_t channel) override;
    void Close(ConnectionId connection) override;
    std::vector<Delivery> PollClient() override;
    std::vector<Delivery> PollServer() override;

    /// Open connections (client and server sides).
    size_t get_connectionCount() const noexcept { return connections_.size(); }

private:
    enum class Phase { Connecting, AwaitingHello, Open };

    struct Connection {
        ConnectionId id = 0;
        int fd = -1;
        bool serverSide = false;
        Phase phase = Phase::Connecting;
        UserId peer = 0;    // the port on the client side, the announced id on the server side
        int64_t since = 0;  // microseconds: connection start, or the first byte of an unfinished frame
        TcpFrameReader reader;
        std::vector<uint8_t> out;  // frames not yet taken by the kernel, from `sent` on
        size_t sent = 0;
    };

    void Accept();
    void Service(Connection& connection, int64_t now, std::vector<Delivery>& deliveries);
    /// Reads what has arrived; false when the connection must close.
    bool Receive(Connection& connection, int64_t now, std::vector<Delivery>& deliveries);
    bool TakeFrame(Connection& connection, std::vector<uint8_t>& frame, std::vector<Delivery>& deliveries);
    /// Hands queued bytes to the kernel; false on a failed socket.
    bool Flush(Connection& connection);
    /// Ends the connection; `announce` tells the local side (`Disconnected`) in `deliveries`, or at its
    /// next poll when null.
    void Drop(ConnectionId id, bool announce, std::vector<Delivery>* deliveries);
    Connection* Find(ConnectionId id) noexcept;
    std::vector<Delivery> Poll(bool serverSide);

    TcpLoopbackOptions options_;
    int listener_ = -1;
    UserId port_ = 0;
    std::map<ConnectionId, std::unique_ptr<Connection>> connections_;
    std::vector<Delivery> laterForClient_;  // events that arose outside a poll, for the next one
    std::vector<Delivery> laterForServer_;
    ConnectionId nextId_ = 1;
};

}  // namespace session
