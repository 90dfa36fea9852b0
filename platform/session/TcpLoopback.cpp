// The TCP transport on 127.0.0.1: non-blocking sockets, length-prefixed frames, bounded loops.
#include "platform/session/TcpLoopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "engine/base/Clock.h"
#include "engine/base/Exception.h"
#include "engine/base/Log.h"
#include "engine/base/SystemError.h"

namespace session {
namespace {

// Carries framed messages between local processes over non-blocking sockets. Connect and Accept
// add entries to `connections_`; a client entry starts as Connecting, a server entry as
// AwaitingHello, and each becomes Open once its connect or hello succeeds. A poll first hands over
// events saved by calls outside it, then Service takes the connections of that side through
// connect check, Flush, Receive and stall check. Outgoing bytes wait in `out` until Flush passes
// them on; incoming ones go through the frame reader to TakeFrame. Drop alone erases entries, so a
// Connection reference must not be used after it.
constexpr size_t kReadChunk = 16 * 1024;
constexpr int kReadsPerPoll = 64;  // at most 1 MiB per connection and poll; the rest waits
constexpr size_t kHelloBytes = 8;
constexpr size_t kCompactAt = 64 * 1024;

void LogError(const std::string& line) {
    engine::Log::Write(engine::LogType::Error, line);
}

int64_t NowMicros() {
    return engine::Clock::MonotonicMicros();
}

std::string Id(ConnectionId id) {
    return std::to_string(id);
}

sockaddr_in LoopbackAddress(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

Delivery Event(ConnectionId connection, UserId from, TransportCode code) {
    return Delivery{connection, from, EventMessage(code), code};
}

// Needs at least 8 bytes, which TakeFrame checks first. Least significant byte first: 01 02
// followed by six zeros gives 0x0201 = 513.
uint64_t ReadUInt64(const std::vector<uint8_t>& bytes) {
    uint64_t value = 0;
    for (size_t i = 0; i < kHelloBytes; ++i) {
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    }
    return value;
}

// Closes for good: write side first, then what the peer sent and nobody read is read away, so the
// close does not reset the connection and lose what is still on its way to the peer.
void CloseSocket(int fd) {
    ::shutdown(fd, SHUT_WR);
    // The reading is bounded too: at most 64 rounds of 4096 bytes, 256 KiB, so a peer that keeps
    // sending cannot hold the close up.
    uint8_t sink[4096];
    for (int i = 0; i<kReadsPerPoll&& ::recv(fd, sink, sizeof sink, MSG_DONTWAIT)> 0; ++i) {
    }
    ::close(fd);
}

}  // namespace

TcpLoopback::TcpLoopback(TcpLoopbackOptions options) : options_(options) {
    if (options_.localId == 0) {
        throw engine::ArgumentOutOfRangeError("TcpLoopback: the local user id must not be 0");
    }
    // The upper limit comes from the 4-byte length prefix: AppendFrame would cut a larger length
    // down to its low 32 bits.
    if (options_.maxFrameBytes < 1 || options_.maxFrameBytes > UINT32_MAX || options_.maxPeers < 1) {
        throw engine::ArgumentOutOfRangeError(
            "TcpLoopback: the frame cap and the peer count must be positive");
    }
}

TcpLoopback::~TcpLoopback() {
    // Close erases the entry it is given, so the first one is looked up afresh each round instead
    // of keeping an iterator.
    while (!connections_.empty()) {
        Close(connections_.begin()->first);
    }
    StopListening();
}

// The pointer is good until Drop erases the entry; callers test for null because an id may already
// be gone.
TcpLoopback::Connection* TcpLoopback::Find(ConnectionId id) noexcept {
    const auto found = connections_.find(id);
    return found != connections_.end() ? found->second.get() : nullptr;
}

bool TcpLoopback::Listen() {
    if (listener_ >= 0) {
        return true;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel pick a free one; getsockname then overwrites `address` with the port
    // really bound, which becomes the server id.
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 16) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The error text is taken before close, which may change errno.
        LogError("TcpLoopback::Listen: " + engine::ErrnoText(errno));
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    listener_ = fd;
    port_ = ntohs(address.sin_port);
    return true;
}

void TcpLoopback::StopListening() {
    if (listener_ < 0) {
        return;
    }
    ::close(listener_);
    listener_ = -1;
    port_ = 0;
    // Ids are collected first because Close erases from the map, which would invalidate the
    // iterator of this loop.
    std::vector<ConnectionId> peers;
    for (const auto& [id, connection] : connections_) {
        if (connection->serverSide) {
            peers.push_back(id);
        }
    }
    for (const ConnectionId id : peers) {
        Close(id);
    }
}

ConnectionId TcpLoopback::Connect(UserId host) {
    // The id is used up even when connecting fails, so the caller can match the later
    // `Disconnected` to this call.
    const ConnectionId id = nextId_++;
    int fd = -1;
    if (host >= 1 && host <= UINT16_MAX) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const sockaddr_in address = LoopbackAddress(static_cast<uint16_t>(host));
        // A non-blocking connect normally answers EINPROGRESS; Service finds out later how it
        // ended.
        if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
            errno != EINPROGRESS) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        // Kept for the next PollClient, since the caller does not know the id until this call
        // returns.
        laterForClient_.push_back(Event(id, host, TransportCode::Disconnected));
        return id;
    }
    auto connection = std::make_unique<Connection>();
    connection->id = id;
    connection->fd = fd;
    connection->peer = host;
    connection->since = NowMicros();
    connection->reader = TcpFrameReader(options_.maxFrameBytes);
    uint8_t hello[kHelloBytes];
    for (size_t i = 0; i < kHelloBytes; ++i) {
        hello[i] = static_cast<uint8_t>(options_.localId >> (8 * i));
    }
    // Queued before the entry can be found by Send, so the hello is the first frame on the wire
    // whatever is sent while still connecting. It takes 12 bytes: the prefix 8, 0, 0, 0 and the
    // id.
    TcpFrameReader::AppendFrame(connection->out, hello, kHelloBytes);
    connections_.emplace(id, std::move(connection));
    return id;
}

bool TcpLoopback::Send(ConnectionId id, const uint8_t* data, size_t length, int32_t channel) {
    Connection* connection = Find(id);
    // A client may send while still connecting, and the message waits behind the hello. A server
    // side must be Open, because until the hello its peer has no id and has not been reported.
    if (connection == nullptr || channel != 0 || data == nullptr || length == 0 ||
        length > options_.maxFrameBytes || (connection->serverSide && connection->phase != Phase::Open)) {
        return false;
    }
    const size_t unsent = connection->out.size() - connection->sent;
    // The 4 is the length prefix. With the defaults, a 10240-byte message fits while at most
    // 1048576 - 10244 = 1038332 bytes are unsent.
    if (unsent + 4 + length > options_.maxQueuedBytes) {
        LogError("TcpLoopback::Send: connection " + Id(id) + " holds " + std::to_string(unsent) +
                 " unsent bytes (the peer does not read); closing it");
        // With no delivery list at hand, the `Disconnected` event waits for the next poll of this
        // side. `connection` dangles from here on.
        Drop(id, true, nullptr);
        return false;
    }
    TcpFrameReader::AppendFrame(connection->out, data, length);
    if (connection->phase != Phase::Connecting && !Flush(*connection)) {
        Drop(id, true, nullptr);
        return false;
    }
    return true;
}

void TcpLoopback::Close(ConnectionId id) {
    Connection* connection = Find(id);
    if (connection == nullptr) {
        return;
    }
    // Counted in poll waits, not clock readings, so a scripted clock cannot stretch it.
    constexpr int kWaitMs = 10;
    // While connecting, the kernel takes no data yet, so what is queued is dropped without
    // waiting.
    if (connection->phase != Phase::Connecting) {
        // Each round counts as 10 ms even if poll returns sooner, so the default of 1000 ms allows
        // at most 100 rounds. A failed Flush ends the wait at once.
        for (int64_t waited = 0; Flush(*connection) && connection->sent < connection->out.size() &&
                                 waited < options_.closeFlushTimeoutMs;
             waited += kWaitMs) {
            pollfd entry{connection->fd, POLLOUT, 0};
            if (::poll(&entry, 1, kWaitMs) < 0 && errno != EINTR) {
                break;
            }
        }
    }
    // Not announced: the local side asked for this close itself.
    Drop(id, false, nullptr);
}

std::vector<Delivery> TcpLoopback::PollClient() {
    return Poll(false);
}

std::vector<Delivery> TcpLoopback::PollServer() {
    return Poll(true);
}

std::vector<Delivery> TcpLoopback::Poll(bool serverSide) {
    // Saved events go first, and the exchange leaves the list empty so none is reported twice.
    std::vector<Delivery> deliveries = std::exchange(serverSide ? laterForServer_ : laterForClient_, {});
    if (serverSide && listener_ >= 0) {
        Accept();
    }
    // Read after Accept, so a connection accepted just now does not start later than `now`.
    const int64_t now = NowMicros();
    // Service may drop the connection it is given, so the loop below runs over a copy of the ids
    // and not over the map.
    std::vector<ConnectionId> ids;
    for (const auto& [id, connection] : connections_) {
        if (connection->serverSide == serverSide) {
            ids.push_back(id);
        }
    }
    for (const ConnectionId id : ids) {
        if (Connection* connection = Find(id)) {
            Service(*connection, now, deliveries);
        }
    }
    return deliveries;
}

void TcpLoopback::Accept() {
    // One more round than `maxPeers`, so with 5 peers a poll accepts at most 6 connections; others
    // stay in the listen queue until a later poll.
    for (int32_t i = 0; i <= options_.maxPeers; ++i) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        // Peers that have not sent their hello count as well, so silent connections also use up
        // places.
        const auto peers = std::count_if(connections_.begin(), connections_.end(),
                                         [](const auto& entry) { return entry.second->serverSide; });
        if (peers >= options_.maxPeers) {
            LogError("TcpLoopback::PollServer: a connection beyond " + std::to_string(options_.maxPeers) +
                     " peers was closed");
            ::close(fd);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->id = nextId_++;
        connection->fd = fd;
        connection->serverSide = true;
        connection->phase = Phase::AwaitingHello;
        connection->since = NowMicros();
        connection->reader = TcpFrameReader(options_.maxFrameBytes);
        connections_.emplace(connection->id, std::move(connection));
    }
}

void TcpLoopback::Service(Connection& connection, int64_t now, std::vector<Delivery>& deliveries) {
    // Copied because Drop destroys `connection`, while the id is still needed.
    const ConnectionId id = connection.id;
    if (connection.phase == Phase::Connecting) {
        pollfd entry{connection.fd, POLLOUT, 0};
        // A zero time-out only asks. The socket turns writable or reports an error once the
        // connect has ended, and SO_ERROR tells which of the two it was.
        if (::poll(&entry, 1, 0) > 0) {
            int error = 0;
            socklen_t length = sizeof error;
            if (::getsockopt(connection.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
                Drop(id, true, &deliveries);
                return;
            }
            connection.phase = Phase::Open;
            connection.since = now;
            deliveries.push_back(Event(id, connection.peer, TransportCode::Connected));
        } else if (now - connection.since > options_.connectTimeoutMs * 1000) {
            LogError("TcpLoopback::PollClient: connecting to port " + std::to_string(connection.peer) +
                     " timed out");
            Drop(id, true, &deliveries);
            return;
        } else {
            return;
        }
    }
    // On a client that has just come up, this Flush sends the hello and whatever was queued behind
    // it. Both methods only report failure and leave the Drop to this place, so they never destroy
    // the connection they work on.
    if (!Flush(connection) || !Receive(connection, now, deliveries)) {
        Drop(id, true, &deliveries);
        return;
    }
    // Judged after Receive, so bytes that had already arrived can still complete the frame. An
    // open connection that is idle between frames never times out.
    const bool waiting = connection.phase == Phase::AwaitingHello || connection.reader.get_midFrame();
    if (waiting && now - connection.since > options_.stallTimeoutMs * 1000) {
        LogError("TcpLoopback::Poll: connection " + Id(id) + " left a frame unfinished for " +
                 std::to_string(options_.stallTimeoutMs) + " ms; closing it");
        Drop(id, true, &deliveries);
    }
}

bool TcpLoopback::Receive(Connection& connection, int64_t now, std::vector<Delivery>& deliveries) {
    uint8_t chunk[kReadChunk];
    for (int i = 0; i < kReadsPerPoll; ++i) {
        const ssize_t got = ::recv(connection.fd, chunk, sizeof chunk, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            // An empty socket is the normal end of reading; other errors close the connection.
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        // The peer has finished sending. Messages read before are already in `deliveries`, so the
        // `Disconnected` that Service adds comes after them.
        if (got == 0) {
            if (connection.reader.get_midFrame()) {
                LogError("TcpLoopback::Poll: connection " + Id(connection.id) +
                         " ended inside a frame; closing it");
            }
            return false;
        }
        const bool wasMidFrame = connection.reader.get_midFrame();
        std::vector<std::vector<uint8_t>> frames;
        const TcpFrameReader::Status status = connection.reader.Feed(chunk, static_cast<size_t>(got), frames);
        // Frames are taken before the status is looked at, so complete ones ahead of a bad length
        // still arrive.
        for (std::vector<uint8_t>& frame : frames) {
            if (!TakeFrame(connection, frame, deliveries)) {
                return false;
            }
        }
        if (status == TcpFrameReader::Status::BadLength) {
            LogError("TcpLoopback::Poll: connection " + Id(connection.id) + " announced a frame of " +
                     std::to_string(connection.reader.get_badLength()) + " bytes (1 to " +
                     std::to_string(options_.maxFrameBytes) + " allowed); closing it");
            return false;
        }
        // The stall clock starts only when a new unfinished frame begins. Further bytes of the
        // same frame do not restart it, so a peer cannot hold the connection by sending one byte
        // at a time.
        if (connection.reader.get_midFrame() && (!wasMidFrame || !frames.empty())) {
            connection.since = now;
        }
    }
    return true;
}

bool TcpLoopback::TakeFrame(Connection& connection, std::vector<uint8_t>& frame,
                            std::vector<Delivery>& deliveries) {
    // The phase is tested for each frame, so a hello and the first messages may arrive in one
    // read: the hello opens the connection and the next frame is already delivered.
    if (connection.phase != Phase::AwaitingHello) {
        deliveries.push_back(Delivery{connection.id, connection.peer, std::move(frame)});
        return true;
    }
    if (frame.size() != kHelloBytes) {
        LogError("TcpLoopback::PollServer: connection " + Id(connection.id) +
                 " did not announce a user id; closing it");
        return false;
    }
    const UserId peer = ReadUInt64(frame);
    // Only Open entries count, so this connection does not match itself. Of two peers announcing
    // the same id, the one whose hello is handled first keeps it.
    const bool taken = std::any_of(connections_.begin(), connections_.end(), [&](const auto& entry) {
        return entry.second->serverSide && entry.second->phase == Phase::Open && entry.second->peer == peer;
    });
    if (peer == 0 || taken) {
        LogError("TcpLoopback::PollServer: connection " + Id(connection.id) + " announced user id " +
                 std::to_string(peer) + ", which is 0 or already connected; closing it");
        return false;
    }
    connection.peer = peer;
    connection.phase = Phase::Open;
    deliveries.push_back(Event(connection.id, peer, TransportCode::Connected));
    return true;
}

bool TcpLoopback::Flush(Connection& connection) {
    while (connection.sent < connection.out.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return, where SIGPIPE
        // would end the process by default.
        const ssize_t put = ::send(connection.fd, connection.out.data() + connection.sent,
                                   connection.out.size() - connection.sent, MSG_NOSIGNAL);
        if (put > 0) {
            connection.sent += static_cast<size_t>(put);
        } else if (put < 0 && errno == EINTR) {
            continue;
        } else {
            // A full kernel buffer is no failure: the rest stays in `out` from `sent` on, for a
            // later Flush.
            if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                break;
            }
            return false;
        }
    }
    if (connection.sent == connection.out.size()) {
        connection.out.clear();
        connection.sent = 0;
    } else if (connection.sent >= kCompactAt) {
        // Moves the unsent tail to the front only after 64 KiB have gone out, which spares a copy
        // on each partial send. With 100000 bytes queued and 70000 sent, 30000 move and `sent`
        // returns to 0.
        connection.out.erase(connection.out.begin(),
                             connection.out.begin() + static_cast<std::ptrdiff_t>(connection.sent));
        connection.sent = 0;
    }
    return true;
}

void TcpLoopback::Drop(ConnectionId id, bool announce, std::vector<Delivery>* deliveries) {
    const auto found = connections_.find(id);
    if (found == connections_.end()) {
        return;
    }
    Connection& connection = *found->second;
    // A server side that never reached Open was never reported as `Connected`, so its end stays
    // silent too. A client is told in either phase, because Connect gave out its id.
    if (announce && (!connection.serverSide || connection.phase == Phase::Open)) {
        std::vector<Delivery>& target =
            deliveries != nullptr ? *deliveries : (connection.serverSide ? laterForServer_ : laterForClient_);
        target.push_back(Event(id, connection.peer, TransportCode::Disconnected));
    }
    // Last steps, since the event above still reads the peer from the entry that erase destroys.
    CloseSocket(connection.fd);
    connections_.erase(found);
}

}  // namespace session
