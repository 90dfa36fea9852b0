// The TCP transport on 127.0.0.1: an exchange within its bound, the peer's announced id, and peers that
// break the framing (each closed with one log line, nothing allocated from their lengths).
#include "platform/session/TcpLoopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Exception.h"
#include "engine/base/ScriptedClock.h"
#include "tests/platform/session/AllocationProbe.h"
#include "tests/support/LogCapture.h"

namespace session {
namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// Every wait in these tests ends: a loop gives up after this long (it never takes that long).
constexpr auto kBound = 10s;

// Runs `step` until it answers true; false when the bound passed first.
bool Within(const std::function<bool()>& step) {
    // The deadline uses the standard steady clock rather than engine::Clock, so it still runs out
    // in the test that freezes engine time.
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (std::chrono::steady_clock::now() < deadline) {
        if (step()) {
            return true;
        }
        // The pause lets the kernel and other threads make progress between polls instead of
        // spinning.
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// Takes the batch by value so that a poll result can be passed straight in and its byte buffers
// moved rather than copied. Order is kept, which the tests that index into the collected
// deliveries rely on.
void Append(std::vector<Delivery>& to, std::vector<Delivery> more) {
    to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

bool HasEvent(const std::vector<Delivery>& deliveries, TransportCode code) {
    for (const Delivery& delivery : deliveries) {
        if (delivery.event == code) {
            return true;
        }
    }
    return false;
}

// Writes the lowest byte first, so LittleEndian(100, 4) gives 100, 0, 0, 0. The count must not
// exceed 8, since shifting a 64-bit value by 64 or more is undefined.
Bytes LittleEndian(uint64_t value, size_t bytes) {
    Bytes out;
    for (size_t i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// The announcement a client's first frame carries.
Bytes Hello(uint64_t id) {
    // The prefix counts only the id behind it, not itself: 4 bytes holding the value 8, then 8
    // bytes of id, 12 in all.
    return Concat({LittleEndian(8, 4), LittleEndian(id, 8)});
}

// A hand-written peer: whatever bytes a test wants, straight on the socket.
class RawPeer {
public:
    // Connects with a blocking call on the test's own thread. That works although the server has
    // not polled yet, because the kernel completes the handshake for a listening socket before the
    // connection is accepted.
    explicit RawPeer(UserId port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    ~RawPeer() { ::close(fd_); }

    void Write(const Bytes& bytes) {
        // MSG_NOSIGNAL turns a write to a closed connection into a failed expectation; without it
        // SIGPIPE would end the whole test process. The bytes are expected to fit in one send, so
        // there is no loop for a partial write.
        EXPECT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // Closes only the sending half. The server sees the end of the stream, while this side can
    // still read and so notice when the server closes in turn.
    void EndWriting() { ::shutdown(fd_, SHUT_WR); }
    /// True once the other side has closed (end of stream or reset); reads away what it sent.
    bool IsClosed() {
        pollfd entry{fd_, POLLIN, 0};
        // A timeout of 0 makes this a glance, not a wait, so it can be called from a Within step
        // that also has to keep polling the server.
        if (::poll(&entry, 1, 0) <= 0) {
            return false;
        }
        uint8_t sink[256];
        // A result of 0 is the end of the stream and a negative one an error such as a reset. If
        // data was read the answer is false, and a later call reads on until the end shows.
        return ::recv(fd_, sink, sizeof sink, MSG_DONTWAIT) <= 0;
    }

private:
    int fd_ = -1;
};

TcpLoopbackOptions WithId(UserId id) {
    TcpLoopbackOptions options;
    options.localId = id;
    return options;
}

TEST(TcpLoopback, AnExchangeEndsWithinItsBound) {
    TcpLoopback server(WithId(1));
    TcpLoopback client(WithId(2));
    ASSERT_TRUE(server.Listen());
    ASSERT_NE(server.get_serverId(), 0u);
    // Both ends live on this thread, so the exchange advances only while the loop below polls the
    // two of them in turn.
    const ConnectionId connection = client.Connect(server.get_serverId());

    // Queued before the connection is up, and the buffer reused at once.
    Bytes buffer{9, 0, 0, 0, 1};
    ASSERT_TRUE(client.Send(connection, buffer.data(), buffer.size(), 0));
    buffer.assign(kMaxMessageBytes, 0xAB);
    ASSERT_TRUE(client.Send(connection, buffer.data(), buffer.size(), 0));
    buffer.assign(buffer.size(), 0);

    std::vector<Delivery> atServer;
    std::vector<Delivery> atClient;
    ConnectionId peer = 0;
    bool echoed = false;
    ASSERT_TRUE(Within([&] {
        Append(atServer, server.PollServer());
        Append(atClient, client.PollClient());
        // Three deliveries are the Connected event and the two messages. The flag keeps the reply
        // to a single one, since the loop goes on polling until the client has received it.
        if (!echoed && atServer.size() >= 3) {
            peer = atServer[0].connection;
            const Bytes pong{15, 0, 0, 0, 7};
            EXPECT_TRUE(server.Send(peer, pong.data(), pong.size(), 0));
            echoed = true;
        }
        return echoed && atClient.size() >= 2;
    }));

    ASSERT_EQ(atServer.size(), 3u);
    EXPECT_EQ(atServer[0].event, TransportCode::Connected);
    EXPECT_EQ(atServer[0].from, 2u);  // the id the client announced
    EXPECT_EQ(atServer[1].bytes, (Bytes{9, 0, 0, 0, 1}));
    // A message of exactly the maximum size passes; one byte more is refused, as later tests show
    // for both sending and receiving.
    EXPECT_EQ(atServer[2].bytes, Bytes(kMaxMessageBytes, 0xAB));
    EXPECT_EQ(atServer[2].from, 2u);
    ASSERT_EQ(atClient.size(), 2u);
    EXPECT_EQ(atClient[0].event, TransportCode::Connected);
    EXPECT_EQ(atClient[0].connection, connection);
    EXPECT_EQ(atClient[1].bytes, (Bytes{15, 0, 0, 0, 7}));
    // The client knows the server by the id it connected to, not by the localId of 1 that the
    // server was built with.
    EXPECT_EQ(atClient[1].from, server.get_serverId());

    client.Close(connection);
    std::vector<Delivery> end;
    ASSERT_TRUE(Within([&] {
        Append(end, server.PollServer());
        return HasEvent(end, TransportCode::Disconnected);
    }));
    // The server reports the end under its own connection id, the one it gave with Connected; the
    // client's id for the same link is a separate value.
    EXPECT_EQ(end.back().connection, peer);
    EXPECT_EQ(server.get_connectionCount(), 0u);
}

// Each instance on its own thread, as two processes would be: many messages of many sizes, in order.
TEST(TcpLoopback, TwoDevicesOnTwoThreadsExchangeEveryMessageInOrder) {
    constexpr int kMessages = 300;
    TcpLoopback server(WithId(1));
    ASSERT_TRUE(server.Listen());
    const UserId port = server.get_serverId();

    std::vector<Bytes> sent;
    for (int i = 0; i < kMessages; ++i) {
        // Sizes run from 1 to at most 4000 bytes: message 0 has 1, message 1 has 338, and message
        // 12 has 45 because 12 * 337 = 4044 wraps. The fill byte repeats after 256 messages, but
        // the size differs by then, so a swapped pair would still show in the final comparison.
        sent.push_back(Bytes(1 + (i * 337) % 4000, static_cast<uint8_t>(i)));
    }
    // A plain bool is enough: the peer thread writes it, and this thread reads it only after the
    // join.
    bool clientDone = false;
    // The client is created, used and destroyed on this thread alone. The two threads share only
    // the port and the list of sent messages, both read-only by now, and the result flag.
    std::thread peer([&] {
        TcpLoopback client(WithId(2));
        const ConnectionId connection = client.Connect(port);
        int echoes = 0;
        const bool connected = Within([&] {
            const std::vector<Delivery> got = client.PollClient();
            // The other deliveries of this batch can be dropped, since no echo can exist before
            // the first message has been sent.
            return HasEvent(got, TransportCode::Connected);
        });
        EXPECT_TRUE(connected);
        for (const Bytes& message : sent) {
            EXPECT_TRUE(client.Send(connection, message.data(), message.size(), 0));
        }
        // The client has to stay alive and keep polling until the last echo is in, because leaving
        // the lambda destroys it.
        clientDone = Within([&] {
            for (const Delivery& delivery : client.PollClient()) {
                // An event of None marks a delivery that carries a message; connection events are
                // not counted as echoes.
                echoes += delivery.event == TransportCode::None ? 1 : 0;
            }
            return echoes == kMessages;
        });
    });

    std::vector<Bytes> received;
    const bool serverDone = Within([&] {
        for (Delivery& delivery : server.PollServer()) {
            if (delivery.event == TransportCode::None) {
                // The echo goes out before the bytes are moved into the list, as the buffer must
                // not be read after the move. One byte is there to send, since the shortest
                // message has length 1.
                EXPECT_TRUE(server.Send(delivery.connection, delivery.bytes.data(), 1, 0));
                received.push_back(std::move(delivery.bytes));
            }
        }
        return received.size() == sent.size();
    });
    // The join comes before the expectations read what the thread wrote. Nothing between starting
    // the thread and this line may return early, as a std::thread destroyed while still joinable
    // terminates the process.
    peer.join();
    EXPECT_TRUE(serverDone);
    EXPECT_TRUE(clientDone);
    EXPECT_EQ(received, sent);
}

// Polls `server` until the raw peer sees its connection closed; returns what the server reported.
std::vector<Delivery> PollUntilClosed(TcpLoopback& server, RawPeer& peer) {
    std::vector<Delivery> got;
    EXPECT_TRUE(Within([&] {
        Append(got, server.PollServer());
        // Both conditions are needed. The count is also 0 before the server has accepted the peer,
        // so it proves nothing alone, and the peer's view does not show that the server has
        // dropped its entry.
        return peer.IsClosed() && server.get_connectionCount() == 0;
    }));
    return got;
}

TEST(TcpLoopback, APeerThatBreaksTheFramingIsClosedWithOneLogLine) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool endWriting;
        const char* logged;
        bool announced;  // the server heard Connected (and then Disconnected)
    };
    const Case cases[] = {
        {"length far above the cap", Concat({Hello(5), LittleEndian(0xFFFFFFF0u, 4)}), false,
         "announced a frame of 4294967280 bytes (1 to 10240 allowed); closing it", true},
        {"length one above the cap", Concat({Hello(5), LittleEndian(kMaxMessageBytes + 1, 4)}), false,
         "announced a frame of 10241 bytes", true},
        {"length 0", Concat({Hello(5), LittleEndian(0, 4)}), false, "announced a frame of 0 bytes", true},
        {"a frame cut short", Concat({Hello(5), LittleEndian(100, 4), Bytes(10, 1)}), true,
         "ended inside a frame; closing it", true},
        {"a length cut short", Concat({Hello(5), Bytes{3, 0}}), true, "ended inside a frame", true},
        {"no announcement", Concat({LittleEndian(4, 4), Bytes{1, 2, 3, 4}}), false,
         "did not announce a user id; closing it", false},
        {"user id 0", Hello(0), false, "announced user id 0, which is 0 or already connected", false},
        {"huge first length", LittleEndian(0xFFFFFFFFu, 4), false, "announced a frame of 4294967295 bytes",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::LogCapture log;
        TcpLoopback server(WithId(1));
        ASSERT_TRUE(server.Listen());
        RawPeer peer(server.get_serverId());
        peer.Write(c.bytes);
        // A truncated frame is only an error once the stream ends; with the socket left open the
        // server would just wait for the rest. The other cases must be refused on the bytes alone.
        if (c.endWriting) {
            peer.EndWriting();
        }
        // Started after the server and the peer are set up, so that the figure covers the polling.
        // The bound of 64 KiB leaves room for ordinary buffers and log text, yet a buffer sized
        // from an announced length of almost 4 GiB would far exceed it.
        test::AllocationProbe::Start();
        const std::vector<Delivery> got = PollUntilClosed(server, peer);
        EXPECT_LT(test::AllocationProbe::Stop(), size_t{64 * 1024});
        EXPECT_EQ(log.Count(engine::LogType::Error, ""), 1);
        EXPECT_EQ(log.Expect(engine::LogType::Error, c.logged), 1);
        // Connected is reported only once an announcement has been accepted, so a peer refused
        // earlier yields neither event, and Disconnected does not appear without its Connected.
        EXPECT_EQ(HasEvent(got, TransportCode::Connected), c.announced);
        EXPECT_EQ(HasEvent(got, TransportCode::Disconnected), c.announced);
    }
}

TEST(TcpLoopback, FramesBeforeABadLengthStillArrive) {
    engine::test::LogCapture log;
    TcpLoopback server(WithId(1));
    ASSERT_TRUE(server.Listen());
    RawPeer peer(server.get_serverId());
    // The good frame and the bad length go out in one write, so the server may find both in a
    // single read and must still hand over the first before it closes.
    peer.Write(Concat({Hello(5), LittleEndian(2, 4), Bytes{7, 7}, LittleEndian(0xFFFFFFFFu, 4)}));
    const std::vector<Delivery> got = PollUntilClosed(server, peer);
    // The three are Connected, the message and Disconnected, in that order.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].bytes, (Bytes{7, 7}));
    EXPECT_EQ(got[1].from, 5u);
    EXPECT_EQ(got[2].event, TransportCode::Disconnected);
    EXPECT_EQ(log.Expect(engine::LogType::Error, "announced a frame of 4294967295 bytes"), 1);
}

TEST(TcpLoopback, AFrameThatStallsPastItsTimeOutClosesTheConnection) {
    engine::ScriptedClock clock;
    // Installed before the server exists, so that the start of the unfinished frame is timed by
    // the scripted clock. The clock is declared first and therefore outlives the scope that uses
    // it.
    engine::Clock::ScopedSource scripted(clock);
    engine::test::LogCapture log;
    TcpLoopback server(WithId(1));
    ASSERT_TRUE(server.Listen());
    RawPeer peer(server.get_serverId());
    // The prefix promises 100 bytes and only 10 follow, which leaves the frame 90 bytes short with
    // the socket still open.
    peer.Write(Concat({Hello(5), LittleEndian(100, 4), Bytes(10, 1)}));
    std::vector<Delivery> got;
    ASSERT_TRUE(Within([&] {
        Append(got, server.PollServer());
        return HasEvent(got, TransportCode::Connected);
    }));
    // Repeated polling must not count as waiting: the time-out depends on the clock, not on how
    // often the server is polled.
    for (int i = 0; i < 20; ++i) {
        Append(got, server.PollServer());  // the rest of the frame never comes; time stands still
    }
    EXPECT_EQ(server.get_connectionCount(), 1u);
    // Moves time to 5001 ms, just past the 5000 ms that the log line names, and the next single
    // poll has to act on it.
    clock.Advance(5001 * 1000);
    Append(got, server.PollServer());
    EXPECT_TRUE(HasEvent(got, TransportCode::Disconnected));
    EXPECT_EQ(server.get_connectionCount(), 0u);
    EXPECT_EQ(log.Expect(engine::LogType::Error, "left a frame unfinished for 5000 ms; closing it"), 1);
    // The server has closed its end already, but the news reaches the peer through the kernel, so
    // this waits instead of looking once.
    EXPECT_TRUE(Within([&] { return peer.IsClosed(); }));
}

TEST(TcpLoopback, ARepeatedUserIdAndAPeerBeyondTheLimitAreRefused) {
    engine::test::LogCapture log;
    TcpLoopbackOptions options = WithId(1);
    // The limit is reached by the first and second peers. The refused twin must give its place
    // back, or the second would be turned away as well.
    options.maxPeers = 2;
    TcpLoopback server(options);
    ASSERT_TRUE(server.Listen());
    RawPeer first(server.get_serverId());
    first.Write(Hello(7));
    std::vector<Delivery> got;
    ASSERT_TRUE(Within([&] {
        Append(got, server.PollServer());
        return got.size() == 1;
    }));
    RawPeer twin(server.get_serverId());
    twin.Write(Hello(7));
    ASSERT_TRUE(Within([&] {
        Append(got, server.PollServer());
        return twin.IsClosed();
    }));
    EXPECT_EQ(log.Expect(engine::LogType::Error, "announced user id 7, which is 0 or already connected"), 1);

    RawPeer second(server.get_serverId());
    second.Write(Hello(8));
    // The third peer writes nothing, so it can only be refused for exceeding the limit. It
    // connects after the second, and the server takes connections in that order, which makes it
    // the one too many.
    RawPeer third(server.get_serverId());
    ASSERT_TRUE(Within([&] {
        Append(got, server.PollServer());
        return third.IsClosed();
    }));
    EXPECT_EQ(log.Expect(engine::LogType::Error, "a connection beyond 2 peers was closed"), 1);
    // The two are the Connected events of users 7 and 8. A refused peer leaves a log line but no
    // delivery, so the game does not hear of it.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].from, 7u);
    EXPECT_EQ(got[1].from, 8u);
    // The repeated id costs the newcomer its connection, not the peer that already holds the id.
    EXPECT_FALSE(first.IsClosed());
}

TEST(TcpLoopback, ConnectingWhereNobodyListensReportsDisconnected) {
    UserId freePort = 0;
    {
        // Listening briefly yields a port number that was free a moment ago. The inner scope
        // closes the probe again, so the client then meets a port where nobody listens.
        TcpLoopback probe(WithId(9));
        ASSERT_TRUE(probe.Listen());
        freePort = probe.get_serverId();
    }
    TcpLoopback client(WithId(2));
    // The other two cannot be ports to connect to: 0 is no usable destination, and 70000 exceeds
    // 65535. Cut down to 16 bits it would become 4464 and quietly address a different port.
    for (const UserId host : {freePort, UserId{0}, UserId{70000}}) {
        SCOPED_TRACE(host);
        // Even a hopeless target gets a connection id. The failure comes later through PollClient,
        // so callers have one path for handling it.
        const ConnectionId connection = client.Connect(host);
        std::vector<Delivery> got;
        ASSERT_TRUE(Within([&] {
            Append(got, client.PollClient());
            return !got.empty();
        }));
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].event, TransportCode::Disconnected);
        EXPECT_EQ(got[0].connection, connection);
        const uint8_t byte = 1;
        EXPECT_FALSE(client.Send(connection, &byte, 1, 0));
    }
}

TEST(TcpLoopback, BadSendsSendNothingAndAPeerThatDoesNotReadIsDropped) {
    engine::test::LogCapture log;
    TcpLoopback server(WithId(1));
    ASSERT_TRUE(server.Listen());
    TcpLoopbackOptions options = WithId(2);
    options.maxQueuedBytes = 1000;
    TcpLoopback client(options);
    const ConnectionId connection = client.Connect(server.get_serverId());
    const Bytes over(kMaxMessageBytes + 1, 1);
    const uint8_t byte = 1;
    // Each of these calls has one thing wrong: a nonzero last argument, a length of 0, a null
    // pointer, a message one byte too long and an unknown connection. All are refused by the
    // return value alone, without a log line, and the connection stays usable.
    EXPECT_FALSE(client.Send(connection, &byte, 1, 1));
    EXPECT_FALSE(client.Send(connection, &byte, 0, 0));
    EXPECT_FALSE(client.Send(connection, nullptr, 1, 0));
    EXPECT_FALSE(client.Send(connection, over.data(), over.size(), 0));
    EXPECT_FALSE(client.Send(connection + 100, &byte, 1, 0));
    EXPECT_EQ(log.Count(engine::LogType::Error, ""), 0);

    // Nothing leaves before the connection is up, so the queue fills.
    const Bytes half(600, 2);
    // The first 600 bytes fit under the limit of 1000; the second 600 would make 1200, which
    // closes the connection instead of dropping just that message.
    EXPECT_TRUE(client.Send(connection, half.data(), half.size(), 0));
    EXPECT_FALSE(client.Send(connection, half.data(), half.size(), 0));
    EXPECT_EQ(log.Expect(engine::LogType::Error, "(the peer does not read); closing it"), 1);
    // The connection was given up inside Send, but its end is still reported through the next
    // poll, like other disconnects.
    const std::vector<Delivery> got = client.PollClient();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].event, TransportCode::Disconnected);
    EXPECT_EQ(client.get_connectionCount(), 0u);
}

TEST(TcpLoopback, OptionsOutsideTheirRangeAreRefused) {
    EXPECT_THROW(TcpLoopback(WithId(0)), engine::ArgumentOutOfRangeError);
    TcpLoopbackOptions options = WithId(1);
    options.maxPeers = 0;
    // The braces matter: with parentheses the statement would declare a new variable named options
    // and construct it from nothing, so the constructor under test would not run.
    EXPECT_THROW(TcpLoopback{options}, engine::ArgumentOutOfRangeError);
    // Starts again from valid options so that only one field is out of range and the throw can be
    // put down to it.
    options = WithId(1);
    options.maxFrameBytes = 0;
    EXPECT_THROW(TcpLoopback{options}, engine::ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace session
