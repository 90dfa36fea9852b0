// Transport: the messaging half of the session hooks, as the loopback doubles provide it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace session {

/// A user (member, device) id: distinct and non-zero; 0 means none.
using UserId = uint64_t;
/// A connection's id: distinct and non-zero on one transport; 0 means none.
using ConnectionId = uint64_t;

/// Transport events reach the polling side as messages holding only this Int32 code (little-endian).
enum class TransportCode : int32_t {
    None = 0,          // not an event: a message the other side sent
    Notice = 1,        // needs no action
    Connected = 3,     // the connection is up
    Disconnected = 4,  // the connection is lost, refused or closed by the other side
};

/// Largest message a transport carries, in bytes (the session layer's send buffer).
constexpr size_t kMaxMessageBytes = 10240;

/// One message received.
struct Delivery {
    ConnectionId connection = 0;
    /// The other side: the server's id on the client side, the peer's user id on the server side.
    UserId from = 0;
    /// The message, or for an event its one-code message.
    std::vector<uint8_t> bytes;
    /// Set by the transport itself for its events, so a peer's message of the same four bytes is never
    /// taken for one.
    TransportCode event = TransportCode::None;
};

/// Ordered, lossless messages between a device's client and a host's server. Received messages wait
/// until the owner polls; nothing is delivered inside another call. Main thread only.
class Transport {
public:
    virtual ~Transport() = default;

    /// Starts this device's server; its clients reach it under `get_serverId()`. False when it cannot.
    virtual bool Listen() = 0;
    /// Stops the server; each of its connections closes (its client hears `Disconnected`).
    virtual void StopListening() = 0;
    /// The id under which this device's server is reached; 0 while it does not listen.
    virtual UserId get_serverId() const = 0;

    /// Opens a client connection to the server `host`. `Connected` or `Disconnected` arrives at a
    /// later `PollClient`; the server hears `Connected` from the new peer at its poll.
    virtual ConnectionId Connect(UserId host) = 0;
    /// Queues a copy of `length` bytes (1 .. `kMaxMessageBytes`) of `data` for the other side of
    /// `connection`, after everything sent before; `channel` must be 0. False, sending nothing, when the
    /// connection is not open on this side or the arguments are bad.
    virtual bool Send(ConnectionId connection, const uint8_t* data, size_t length, int32_t channel) = 0;
    /// Closes `connection` from this side, dropping what it has not yet delivered here; the other side
    /// hears `Disconnected` after the messages sent to it before.
    virtual void Close(ConnectionId connection) = 0;

    /// Everything received by this device's client connections since the last poll, in arrival order.
    virtual std::vector<Delivery> PollClient() = 0;
    /// Everything received by this device's server since the last poll, in arrival order.
    virtual std::vector<Delivery> PollServer() = 0;
};

/// A one-code event message.
std::vector<uint8_t> EventMessage(TransportCode code);

}  // namespace session
