// NetworkTimeClient: one SNTP exchange with a time server on a worker thread, delivered on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <string>

namespace game {

/// Receives the seconds since 1900-01-01 00:00 UTC (0 on failure) and the failure (null on success).
using GetTimeCallback = std::function<void(uint64_t seconds, std::exception_ptr ex)>;

/// A finished query waiting for delivery.
struct GetTimeCB {
    GetTimeCallback callback;
    uint64_t seconds = 0;
    std::exception_ptr ex;
};

/// Static; the settings, `RequestTime` and `DispatchResults` belong to the main thread. Query threads
/// touch no engine object: they only talk to the server and queue their result.
class NetworkTimeClient {
public:
    /// Where and how long to ask.
    struct Settings {
        std::string hostName = "pool.ntp.org";
        uint16_t port = 123;
        /// How long a query waits for the answer, in milliseconds.
        int32_t timeoutMs = 3000;
    };

    /// The settings later queries use (a query keeps those it started with).
    static Settings get_Settings();
    /// An empty host name raises `ArgumentError`, port 0 or a negative time-out
    /// `ArgumentOutOfRangeError`; the old settings stay.
    static void set_Settings(Settings value);

    /// Starts one new thread that runs a query and queues its result; returns at once. A null callback
    /// raises `ArgumentNullError`.
    static void RequestTime(GetTimeCallback callback);
    /// Delivers every queued result, the last finished first, each once. The queue is taken whole
    /// under the lock and the callbacks run outside it; a callback that throws is logged and the
    /// others still run. Results queued meanwhile wait for the next call.
    static void DispatchResults();
    /// How many finished queries wait for `DispatchResults` (any thread).
    static size_t get_PendingCount();

    /// One blocking exchange: the server's transmit seconds (the low 32 bits of the NTP era count).
    /// Raises `IOError` when the name has no IPv4 address or the socket fails, `SocketTimeoutError`
    /// when no answer comes in time, and `FormatError` for a reply that is not a 48-byte server answer
    /// (mode 4, version 3 or 4, stratum not 0) echoing the request's transmit timestamp.
    static uint32_t GetNetworkTime();
    /// The transmit seconds of `reply`, checked against the `request` it answers (48 bytes; another
    /// size raises `ArgumentError`): a reply that is not 48 bytes, not in server mode (4), not version
    /// 3 or 4, of stratum 0 or whose originate timestamp does not echo the request's transmit timestamp
    /// raises `FormatError`.
    static uint32_t ReadReply(std::span<const uint8_t> reply, std::span<const uint8_t> request);
    /// The low 32 bits of `value` with their byte order reversed.
    static uint32_t SwapEndianness(uint64_t value);
};

}  // namespace game
