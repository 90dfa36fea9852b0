// SNTP queries against a time server on loopback run by the test: answers, refused replies, time-outs
// and the delivery order on the main thread.
#include "game/core/NetworkTimeClient.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Exception.h"
#include "tests/support/LogCapture.h"

namespace game {
namespace {

using Packet = std::vector<uint8_t>;

// Builds the answer to a request, or nothing to stay silent.
using Responder = std::function<std::optional<Packet>(const Packet& request)>;

// This is one full turn of the 32-bit seconds counter, 4294967296, which the client adds to times
// from the counter's second round.
constexpr uint64_t kEra1 = uint64_t{1} << 32;

// A well-formed server answer: version 4, mode 4, stratum 2, the request's transmit timestamp echoed
// as the originate one, and `seconds` as the transmit seconds.
Packet ServerReply(const Packet& request, uint32_t seconds) {
    Packet reply(48, 0);
    // In bits this is 00 100 100: no leap warning, version 4, mode 4.
    reply[0] = 0x24;
    reply[1] = 2;
    // The request's transmit timestamp sits in bytes 40 to 47 and the reply's originate timestamp
    // in bytes 24 to 31. The client compares the two to tie an answer to its question.
    std::memcpy(reply.data() + 24, request.data() + 40, 8);
    // The shifts write the most significant byte first whatever the machine's byte order:
    // 0xE5F0A1B2 goes out as E5 F0 A1 B2.
    reply[40] = static_cast<uint8_t>(seconds >> 24);
    reply[41] = static_cast<uint8_t>(seconds >> 16);
    reply[42] = static_cast<uint8_t>(seconds >> 8);
    reply[43] = static_cast<uint8_t>(seconds);
    return reply;
}

// A UDP server on 127.0.0.1 at a free port, answering each request through the responder on its own
// thread until destroyed.
class TimeServer {
public:
    explicit TimeServer(Responder responder) : respond(std::move(responder)) {
        // Failures in here are reported with EXPECT, because the ASSERT macros return from the
        // function and cannot be used in a constructor.
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        EXPECT_GE(fd, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the address is still zero, so the system picks a free one. It is read back
        // below for the client's settings.
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        // The thread starts last, when the socket is bound and the port known, since Serve uses
        // the socket at once.
        worker = std::thread([this] { Serve(); });
    }
    ~TimeServer() {
        // The order matters: the flag ends the loop, the join waits until the thread has left it,
        // and only then is the socket closed, so Serve cannot touch a closed descriptor.
        stop = true;
        worker.join();
        ::close(fd);
    }

    uint16_t get_Port() const { return port; }
    int32_t get_Requests() const { return requests.load(); }

private:
    void Serve() {
        while (!stop) {
            pollfd poller{fd, POLLIN, 0};
            // The 10 ms limit lets the loop look at the stop flag regularly, so an idle server
            // still shuts down quickly.
            if (::poll(&poller, 1, 10) <= 0) {
                continue;
            }
            // The buffer is far larger than a 48-byte request and is cut to the received length
            // below, so a request of the wrong size would be visible to the test.
            Packet request(512);
            sockaddr_in peer{};
            socklen_t peerLength = sizeof peer;
            const ssize_t got = ::recvfrom(fd, request.data(), request.size(), 0,
                                           reinterpret_cast<sockaddr*>(&peer), &peerLength);
            if (got < 0) {
                continue;
            }
            request.resize(static_cast<size_t>(got));
            // Requests are counted before the responder decides, so a silent server still shows
            // how often it was asked.
            ++requests;
            if (const std::optional<Packet> reply = respond(request)) {
                ::sendto(fd, reply->data(), reply->size(), 0, reinterpret_cast<sockaddr*>(&peer), peerLength);
            }
        }
    }

    Responder respond;
    int fd = -1;
    uint16_t port = 0;
    std::atomic<bool> stop{false};
    std::atomic<int32_t> requests{0};
    std::thread worker;
};

// A failed query is expected to carry 0 seconds and an exception; a successful one has an empty
// pointer.
struct Delivery {
    uint64_t seconds = 0;
    std::exception_ptr ex;
};

class NetworkTimeClientTest : public ::testing::Test {
protected:
    void UseServer(const TimeServer& server, int32_t timeoutMs = 3000) {
        NetworkTimeClient::set_Settings({"127.0.0.1", server.get_Port(), timeoutMs});
    }
    void TearDown() override {
        // Settings and queued results belong to the client as a whole and not to one test, so both
        // are cleared to keep them out of the next test.
        NetworkTimeClient::DispatchResults();
        NetworkTimeClient::set_Settings({});
    }

    // Waits (bounded) until `count` results are queued.
    static bool WaitForPending(size_t count) {
        // The steady clock is not affected by changes to the system time. Ten seconds is well
        // above the 3000 ms query limit, so a query that times out is still seen as a result.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (NetworkTimeClient::get_PendingCount() < count) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // One query through the worker thread, delivered by a dispatch.
    static Delivery QueryOnce() {
        std::vector<Delivery> got;
        NetworkTimeClient::RequestTime([&](uint64_t seconds, std::exception_ptr ex) {
            got.push_back({seconds, ex});
        });
        EXPECT_TRUE(WaitForPending(1));
        // The callback fills the list only during this call, on the test's own thread, so the list
        // needs no lock.
        NetworkTimeClient::DispatchResults();
        EXPECT_EQ(got.size(), 1u);
        // The fallback keeps a missing delivery from reading an empty list, after the check above
        // has already reported it.
        return got.empty() ? Delivery{} : got.front();
    }
};

template <typename E>
bool Holds(const std::exception_ptr& ex) {
    try {
        // Rethrowing is how the type behind the pointer is tested, and a class derived from E
        // matches too. The pointer must not be empty.
        std::rethrow_exception(ex);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

TEST_F(NetworkTimeClientTest, AnswerSecondsAreBigEndianAndWidenedByTheEraBit) {
    // The responder runs on the server's thread, so the value is atomic and the packet is guarded
    // by the mutex. All three are declared before the server, so they outlive its thread when the
    // test ends.
    std::atomic<uint32_t> next{0x00000100};
    std::mutex requestGate;
    Packet lastRequest;
    TimeServer server([&](const Packet& request) {
        std::lock_guard<std::mutex> lock(requestGate);
        lastRequest = request;
        return ServerReply(request, next.load());
    });
    UseServer(server);

    // The direct call returns the raw 32-bit value. The same answer through RequestTime is widened
    // to kEra1 + 256 in the first case below.
    EXPECT_EQ(NetworkTimeClient::GetNetworkTime(), 256u);  // 00 00 01 00: most significant byte first
    {
        std::lock_guard<std::mutex> lock(requestGate);
        ASSERT_EQ(lastRequest.size(), 48u);
        // In bits this is 00 011 011.
        EXPECT_EQ(lastRequest[0], 0x1B);  // version 3, client mode
    }

    struct Case {
        uint32_t transmit;
        uint64_t seconds;
    };
    // The last two values sit on either side of the switch: 0x80000000 is kept as it is, while
    // 0x7FFFFFFF, one less, gains a full 2^32.
    const Case cases[] = {
        {0x00000100, kEra1 + 256},  // top bit clear: past 2036-02-07
        {0xE5F0A1B2, 0xE5F0A1B2},   // top bit set: 1968 to 2036
        {0x80000000, 0x80000000},
        {0x7FFFFFFF, kEra1 + 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        next = c.transmit;
        const Delivery got = QueryOnce();
        EXPECT_EQ(got.seconds, c.seconds) << std::hex << c.transmit;
        EXPECT_FALSE(got.ex) << std::hex << c.transmit;
    }
}

TEST_F(NetworkTimeClientTest, RefusedRepliesAreDeliveredAsFailures) {
    struct Case {
        const char* name;
        std::function<void(Packet&)> spoil;
    };
    // Each entry spoils one thing in an otherwise good reply. 0x23 is version 4 with mode 3, 0x14
    // is version 2 with mode 4, and byte 31 is the last of the echoed timestamp. The zero
    // originate also shows that real requests carry a non-zero transmit timestamp, since otherwise
    // that reply would be a correct echo.
    const Case cases[] = {
        {"47 bytes", [](Packet& p) { p.resize(47); }},
        {"49 bytes", [](Packet& p) { p.push_back(0); }},
        {"mode 3", [](Packet& p) { p[0] = 0x23; }},
        {"version 2", [](Packet& p) { p[0] = 0x14; }},
        {"stratum 0", [](Packet& p) { p[1] = 0; }},
        {"originate not echoed", [](Packet& p) { p[31] ^= 0x01; }},
        {"zero originate", [](Packet& p) { std::memset(p.data() + 24, 0, 8); }},
    };
    for (const Case& c : cases) {
        TimeServer server([&](const Packet& request) {
            Packet reply = ServerReply(request, 0xE5F0A1B2);
            c.spoil(reply);
            return reply;
        });
        UseServer(server);
        const Delivery got = QueryOnce();
        EXPECT_EQ(got.seconds, 0u) << c.name;
        EXPECT_TRUE(Holds<engine::FormatError>(got.ex)) << c.name;
        // The same refusal is checked on the direct path, where the error is thrown to the caller
        // and not handed to a callback.
        EXPECT_THROW(NetworkTimeClient::GetNetworkTime(), engine::FormatError) << c.name;
    }

    // Version 3 answers are taken as well as version 4 ones.
    TimeServer v3([](const Packet& request) {
        Packet reply = ServerReply(request, 0xE5F0A1B2);
        // In bits this is 00 011 100, version 3 with the server mode unchanged.
        reply[0] = 0x1C;
        return reply;
    });
    UseServer(v3);
    EXPECT_EQ(NetworkTimeClient::GetNetworkTime(), 0xE5F0A1B2u);
}

TEST_F(NetworkTimeClientTest, SilentServerAndUnusableNamesFail) {
    TimeServer silent([](const Packet&) { return std::nullopt; });
    // The short limit keeps the test quick, as the query has to wait it out in full.
    UseServer(silent, 30);
    const Delivery timedOut = QueryOnce();
    EXPECT_EQ(timedOut.seconds, 0u);
    EXPECT_TRUE(Holds<engine::SocketTimeoutError>(timedOut.ex));
    // One request for one query shows that the client does not ask again after a time-out.
    EXPECT_EQ(silent.get_Requests(), 1);

    NetworkTimeClient::set_Settings({"::1", 123, 30});  // a name with only an IPv6 address
    const Delivery noIpv4 = QueryOnce();
    EXPECT_EQ(noIpv4.seconds, 0u);
    EXPECT_TRUE(Holds<engine::IOError>(noIpv4.ex));
}

TEST_F(NetworkTimeClientTest, ResultsAreDeliveredLastFinishedFirstAndOnce) {
    // Only the responder touches this counter, and it runs on the server's single thread, so it
    // needs no lock. The top bit is set, so no era is added to the seconds.
    uint32_t next = 0xE0000001;
    TimeServer server([&](const Packet& request) { return ServerReply(request, next++); });
    UseServer(server);

    std::vector<std::string> order;
    NetworkTimeClient::RequestTime([&](uint64_t seconds, std::exception_ptr) {
        // Subtracting the base leaves the number of the answer: 0xE0000001 becomes 1 for the first
        // query and 2 for the second.
        order.push_back("first " + std::to_string(seconds - 0xE0000000));
        throw engine::InvalidOperationError("first callback fails");
    });
    ASSERT_TRUE(WaitForPending(1));
    NetworkTimeClient::RequestTime([&](uint64_t seconds, std::exception_ptr) {
        order.push_back("second " + std::to_string(seconds - 0xE0000000));
        // This exception is not one of the engine's own types. It must be caught as well, and it
        // is logged under the general name Exception.
        throw std::runtime_error("second callback fails");
    });
    ASSERT_TRUE(WaitForPending(2));

    // The callbacks throw only while results are dispatched, so the capture has to exist before
    // the next call.
    engine::test::LogCapture log;
    NetworkTimeClient::DispatchResults();
    // Both callbacks throw, yet the first query's still runs after the second's, so one failure
    // does not stop the rest.
    EXPECT_EQ(order, (std::vector<std::string>{"second 2", "first 1"}));
    EXPECT_EQ(log.Expect(engine::LogType::Exception,
                         "NetworkTimeClient::DispatchResults: InvalidOperationError: first callback fails"),
              1);
    EXPECT_EQ(log.Expect(engine::LogType::Exception,
                         "NetworkTimeClient::DispatchResults: Exception: second callback fails"),
              1);

    NetworkTimeClient::DispatchResults();  // nothing is delivered twice
    EXPECT_EQ(order.size(), 2u);
    EXPECT_EQ(NetworkTimeClient::get_PendingCount(), 0u);
}

TEST_F(NetworkTimeClientTest, BadSettingsAreRefusedAndKeepTheOldOnes) {
    NetworkTimeClient::set_Settings({"time.example", 4123, 50});
    // The three bad settings are an empty host name, port 0 and a negative time limit. Each
    // differs from a usable setting in one field.
    EXPECT_THROW(NetworkTimeClient::set_Settings({"", 123, 50}), engine::ArgumentError);
    EXPECT_THROW(NetworkTimeClient::set_Settings({"a", 0, 50}), engine::ArgumentOutOfRangeError);
    EXPECT_THROW(NetworkTimeClient::set_Settings({"a", 123, -1}), engine::ArgumentOutOfRangeError);
    // The earlier host and limit are still there, so a refused setting is not applied in part.
    EXPECT_EQ(NetworkTimeClient::get_Settings().hostName, "time.example");
    EXPECT_EQ(NetworkTimeClient::get_Settings().timeoutMs, 50);
    // An empty callback is refused in the call itself, before any query could finish with nobody
    // to tell.
    EXPECT_THROW(NetworkTimeClient::RequestTime({}), engine::ArgumentNullError);
}

TEST(NetworkTimeClientBytes, SwapReversesTheLowFourBytesAndARequestIsFortyEightBytes) {
    // The low bytes 00 01 00 00 become 00 00 01 00, which is 256.
    EXPECT_EQ(NetworkTimeClient::SwapEndianness(0x00010000u), 0x00000100u);
    // The upper half AABBCCDD is dropped, and only 11223344 is reversed.
    EXPECT_EQ(NetworkTimeClient::SwapEndianness(0xAABBCCDD11223344ull), 0x44332211u);

    const Packet request(48, 0);
    const Packet reply = ServerReply(request, 7);
    // The all-zero request is matched by an all-zero echo, so the reply is accepted here. The
    // result 7 is the raw value: no era is added at this level, although the top bit is clear.
    EXPECT_EQ(NetworkTimeClient::ReadReply(reply, request), 7u);
    // A request of the wrong size is the caller's mistake and raises an argument error, whereas a
    // reply of the wrong size raises a format error.
    EXPECT_THROW(NetworkTimeClient::ReadReply(reply, Packet(47, 0)), engine::ArgumentError);
}

}  // namespace
}  // namespace game
