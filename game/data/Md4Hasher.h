// MD4 message digest (RFC 1320), the hash behind the cipher's salted hash.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace game {

/// Incremental MD4. One instance serves any number of computations, each ended by `HashFinal`.
/// Not shared between threads.
class Md4Hasher {
public:
    using Digest = std::array<uint8_t, 16>;

    Md4Hasher();

    /// Starts a new computation (the chaining state and the byte count go back to their start values).
    void Initialize();
    /// Consumes `count` bytes of `data` beginning at `start`; raises `ArgumentOutOfRangeError` when
    /// that range is not inside `data`.
    void HashCore(std::span<const uint8_t> data, size_t start, size_t count);
    /// Pads the message, returns its 16-byte digest and starts a new computation.
    Digest HashFinal();
    /// The digest of `data` as one whole message.
    Digest ComputeHash(std::span<const uint8_t> data);

private:
    void Consume(uint8_t value);
    void ProcessBlock();

    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
    uint32_t d = 0;
    std::array<uint32_t, 16> block{};
    // Bytes consumed since the last reset, padding included. 64 bits wide so that the length field is
    // the true bit count for every input size.
    uint64_t count = 0;
};

}  // namespace game
