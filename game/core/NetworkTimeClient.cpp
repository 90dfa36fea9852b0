// The SNTP request and reply checks, the query threads and the result queue.
#include "game/core/NetworkTimeClient.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Dns.h"
#include "engine/base/Exception.h"
#include "engine/base/Log.h"
#include "engine/base/Mutex.h"
#include "engine/base/SecureRandom.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/base/Thread.h"
#include "engine/base/UdpSocket.h"

namespace game {
namespace {

// Asks a time server over UDP for the time and hands the answer to a callback. RequestTime starts
// a thread that runs Exchange, which sends a 48-byte request and has ReadReply check the answer;
// SecondsSince1900 then widens the seconds and the result joins a shared queue. DispatchResults
// empties that queue and runs the callbacks on its caller's thread, so nothing is delivered until
// it is called. The queue and the generation number are shared between threads under one lock,
// while the settings are left to the main thread. GetNetworkTime runs the same exchange on the
// calling thread and lets errors through.
constexpr size_t kPacketSize = 48;
// Bytes 24 to 31 of the reply must equal bytes 40 to 47 of the request.
constexpr size_t kOriginateOffset = 24;
constexpr size_t kTransmitOffset = 40;

struct ClientState {
    engine::Mutex gate;
    std::vector<GetTimeCB> results;        // guarded by gate, in the order the queries finished
    uint64_t generation = 0;               // guarded by gate; a reset drops older queries' results
    NetworkTimeClient::Settings settings;  // main thread
};

ClientState& State() {
    // Never destroyed: a query thread may still finish while the process exits.
    static ClientState* state = [] {
        auto* created = new ClientState();
        engine::StaticsRegistry::Register("game.NetworkTimeClient", [created] {
            std::lock_guard<engine::Mutex> lock(created->gate);
            created->results.clear();
            // A query started under generation 0 finds 1 here when it finishes and drops its
            // result, so no callback from before the reset runs after it.
            ++created->generation;
            created->settings = NetworkTimeClient::Settings{};
        });
        return created;
    }();
    return *state;
}

// The socket is IPv4, so an IPv6 answer that comes first must not be taken.
engine::IpAddress FirstIpv4(const std::string& host) {
    // Takes the first IPv4 address in the resolver's order; an empty answer also ends in the error
    // below.
    for (const engine::IpAddress& address : engine::Dns::Resolve(host)) {
        if (address.get_AddressFamily() == engine::AddressFamily::InterNetwork) {
            return address;
        }
    }
    throw engine::IOError("NetworkTimeClient::GetNetworkTime: \"" + host + "\" has no IPv4 address");
}

// Works only on its arguments and locals, so several query threads can be in here at once. Each
// failure leaves as an exception.
uint32_t Exchange(const NetworkTimeClient::Settings& settings) {
    std::array<uint8_t, kPacketSize> request{};
    request[0] = 0x1B;  // leap indicator 0, version 3, mode 3 (client)
    // An unpredictable transmit timestamp: only the server that saw it can echo it.
    engine::SecureRandom::Fill(std::span<uint8_t>(request).subspan(kTransmitOffset, 8));

    const engine::IpAddress server = FirstIpv4(settings.hostName);
    engine::UdpSocket socket(engine::AddressFamily::InterNetwork);
    socket.Connect(server, settings.port);
    socket.Send(request);
    std::array<uint8_t, kPacketSize + 16> reply{};  // room past 48 bytes shows an overlong reply
    const size_t length = socket.Receive(reply, settings.timeoutMs);
    socket.Close();
    // Passes on only the bytes received: the whole buffer would hide a short reply behind its zero
    // filling.
    return NetworkTimeClient::ReadReply(std::span<const uint8_t>(reply).first(length), request);
}

// RFC 4330: with the top bit clear the seconds count from 2036-02-07 06:28:16 UTC (era 1).
uint64_t SecondsSince1900(uint32_t transmitSeconds) {
    // 0x80000000 stays 2147483648, while 1 becomes 4294967296 + 1 = 4294967297. The 1 is widened
    // before the shift because shifting a 32-bit value by 32 is undefined.
    return (transmitSeconds & 0x80000000u) != 0 ? uint64_t{transmitSeconds}
                                                : (uint64_t{1} << 32) + transmitSeconds;
}

void CheckSettings(const NetworkTimeClient::Settings& settings) {
    if (settings.hostName.empty()) {
        throw engine::ArgumentError("NetworkTimeClient::set_Settings: the host name is empty");
    }
    if (settings.port == 0) {
        throw engine::ArgumentOutOfRangeError("NetworkTimeClient::set_Settings: port 0");
    }
    if (settings.timeoutMs < 0) {
        throw engine::ArgumentOutOfRangeError("NetworkTimeClient::set_Settings: time-out " +
                                              std::to_string(settings.timeoutMs) + " ms below 0");
    }
}

}  // namespace

NetworkTimeClient::Settings NetworkTimeClient::get_Settings() {
    return State().settings;
}

void NetworkTimeClient::set_Settings(Settings value) {
    CheckSettings(value);
    // Reached only when the check did not throw, which is what keeps the old settings after a bad
    // value.
    State().settings = std::move(value);
}

void NetworkTimeClient::RequestTime(GetTimeCallback callback) {
    if (!callback) {
        throw engine::ArgumentNullError("NetworkTimeClient::RequestTime: no callback");
    }
    ClientState& state = State();
    uint64_t generation;
    {
        std::lock_guard<engine::Mutex> lock(state.gate);
        // Read at request time, not inside the thread, so a reset that comes before the thread
        // gets going still cancels this query.
        generation = state.generation;
    }
    // Copied here because the settings have no lock; the thread must never read the shared ones.
    Settings settings = state.settings;
    // Capturing the state by reference is sound for a detached thread because the state is never
    // destroyed. The lambda is mutable so that the callback can be moved out of it.
    engine::Thread::Start("NetworkTime", [&state, generation, settings = std::move(settings),
                                          callback = std::move(callback)]() mutable {
        GetTimeCB result{std::move(callback), 0, nullptr};
        try {
            result.seconds = SecondsSince1900(Exchange(settings));
        } catch (...) {
            result.seconds = 0;
            // Keeps the error so that it reaches the callback on the dispatching thread.
            result.ex = std::current_exception();
        }
        // Locked only after the network wait, so a slow server holds up neither dispatching nor
        // other queries. Comparing and queueing under one lock leaves no gap for a reset between
        // them.
        std::lock_guard<engine::Mutex> lock(state.gate);
        if (state.generation == generation) {
            state.results.push_back(std::move(result));
        }
    }).Detach();
}

void NetworkTimeClient::DispatchResults() {
    ClientState& state = State();
    std::vector<GetTimeCB> finished;
    {
        std::lock_guard<engine::Mutex> lock(state.gate);
        // The swap leaves the shared queue empty. With the lock released, a callback may itself
        // call RequestTime or get_PendingCount, which take the same lock.
        finished.swap(state.results);
    }
    // Runs backwards: queries that finished as A, B, C are delivered C, B, A. The try block sits
    // inside the loop so one failure does not end it.
    for (auto entry = finished.rbegin(); entry != finished.rend(); ++entry) {
        try {
            entry->callback(entry->seconds, entry->ex);
        } catch (const std::exception& error) {
            engine::Log::Write(engine::LogType::Exception,
                               std::string("NetworkTimeClient::DispatchResults: ") +
                                   engine::ExceptionTypeName(error) + ": " + error.what());
        } catch (...) {
            engine::Log::Write(
                engine::LogType::Exception,
                "NetworkTimeClient::DispatchResults: a callback threw a non-standard exception");
        }
    }
}

size_t NetworkTimeClient::get_PendingCount() {
    ClientState& state = State();
    std::lock_guard<engine::Mutex> lock(state.gate);
    return state.results.size();
}

uint32_t NetworkTimeClient::GetNetworkTime() {
    // Returns the raw 32 bits, without the era step that RequestTime applies.
    return Exchange(State().settings);
}

uint32_t NetworkTimeClient::ReadReply(std::span<const uint8_t> reply, std::span<const uint8_t> request) {
    if (request.size() != kPacketSize) {
        throw engine::ArgumentError("NetworkTimeClient::ReadReply: a request of " +
                                    std::to_string(request.size()) + " bytes");
    }
    const auto refuse = [](const std::string& why) {
        throw engine::FormatError("NetworkTimeClient::ReadReply: refused reply: " + why);
    };
    // The size check comes first because the later checks read fixed positions up to byte 47.
    if (reply.size() != kPacketSize) {
        refuse(std::to_string(reply.size()) + " bytes, expected 48");
    }
    // The low three bits are the mode and the next three the version: 0x24 is binary 00 100 100,
    // so version 4 and mode 4. The top two bits are ignored.
    const int mode = reply[0] & 0x7;
    const int version = (reply[0] >> 3) & 0x7;
    if (mode != 4) {
        refuse("mode " + std::to_string(mode) + ", expected 4 (server)");
    }
    if (version != 3 && version != 4) {
        refuse("version " + std::to_string(version));
    }
    if (reply[1] == 0) {
        refuse("stratum 0 (kiss-o'-death)");
    }
    // The server copies our transmit timestamp into its originate field; anything else is not an
    // answer to this request.
    if (!std::equal(reply.begin() + kOriginateOffset, reply.begin() + kOriginateOffset + 8,
                    request.begin() + kTransmitOffset)) {
        refuse("originate timestamp does not echo the request");
    }
    // The seconds arrive with the highest byte first: 83 AA 7E 80 gives 0x83AA7E80, or 2208988800.
    // The fraction in the last four bytes is not read.
    return (uint32_t{reply[kTransmitOffset]} << 24) | (uint32_t{reply[kTransmitOffset + 1]} << 16) |
           (uint32_t{reply[kTransmitOffset + 2]} << 8) | uint32_t{reply[kTransmitOffset + 3]};
}

uint32_t NetworkTimeClient::SwapEndianness(uint64_t value) {
    // The upper half is dropped before swapping: 0x0000000111223344 gives 0x44332211.
    const auto low = static_cast<uint32_t>(value);
    return ((low & 0x000000FFu) << 24) | ((low & 0x0000FF00u) << 8) | ((low & 0x00FF0000u) >> 8) |
           ((low & 0xFF000000u) >> 24);
}

}  // namespace game
