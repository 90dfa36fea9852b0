// A reader of the client's upload request written from the format as the receiving service reads it:
// checksum, unscrambling and every section by its tag. A read past the end fails the test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/analytics/FormatSeal.h"

namespace game::requests {

using Strings = std::vector<std::string>;
using Numbers = std::vector<int64_t>;

// Bytes 0 to 28 are the header, which is neither scrambled nor summed. The body runs from here to
// four bytes before the end, where the checksum sits. The unscrambling, the checksum and the
// section reader all start at this offset, so they move together if it changes.
constexpr size_t kBodyStart = 29;

// Little-endian fields over plain bytes; a read past the end fails the test and yields 0.
class Fields {
public:
    // Keeps a reference, so the vector must outlive the reader and keep its size. The end is
    // passed separately so that a reader can stop short of the trailing checksum, and it must not
    // exceed the vector's size because it is the only bound tested.
    Fields(const std::vector<uint8_t>& data, size_t end) : bytes(data), limit(end) {}

    uint64_t Unsigned(size_t size) {
        if (at + size > limit) {
            ADD_FAILURE() << "read past the end at " << at;
            // Moving to the limit makes AtEnd true, so the section loop in ReadRequest stops after
            // a short read.
            at = limit;
            return 0;
        }
        uint64_t value = 0;
        for (size_t k = 0; k < size; ++k) {
            // The first byte is the lowest: 0x34 0x12 gives 0x34 | 0x12 << 8 = 0x1234. The size
            // must stay at 8 or below, or the shift would exceed the 64 bits.
            value |= static_cast<uint64_t>(bytes[at + k]) << (8 * k);
        }
        at += size;
        return value;
    }
    // Clamps without failing the test, unlike a read; skipping too far shows up only at the next
    // read.
    void Skip(size_t size) { at = std::min(at + size, limit); }
    int64_t Long() { return static_cast<int64_t>(Unsigned(8)); }
    // The cast keeps the bit pattern, so four bytes of 0xFF read as -1.
    int32_t Int() { return static_cast<int32_t>(Unsigned(4)); }
    uint32_t Short() { return static_cast<uint32_t>(Unsigned(2)); }
    uint32_t Byte() { return static_cast<uint32_t>(Unsigned(1)); }
    // The two-byte length counts the closing zero: "ab" is stored as 03 00 61 62 00. An empty text
    // may be a bare length of 0 with no zero byte after it.
    std::string Text() {
        const size_t length = Short();
        if (length == 0) {
            return {};
        }
        // The bound is tested first so that the index of the last byte is valid. Requiring a zero
        // there also catches a reader that has lost its place among the fields.
        if (at + length > limit || bytes[at + length - 1] != 0) {
            ADD_FAILURE() << "bad string at " << at;
            at = limit;
            return {};
        }
        std::string text(bytes.begin() + static_cast<long>(at),
                         bytes.begin() + static_cast<long>(at + length - 1));
        at += length;
        return text;
    }
    size_t Position() const { return at; }
    bool AtEnd() const { return at >= limit; }

private:
    const std::vector<uint8_t>& bytes;
    size_t limit;
    size_t at = 0;
};

// The optional members tell a missing section from one that holds only empty values. The totals
// have no such mark, so an empty list means that section 3 did not come.
struct Request {
    std::vector<uint8_t> header;
    std::string appKey;
    uint32_t flags = 0;
    std::string appVersion, channel;
    uint32_t sampleRate = 0, sampleValue = 0;
    std::optional<Strings> device;
    std::optional<Strings> user;
    Numbers totals;
    std::optional<Numbers> daily;
    std::map<std::string, int32_t> status;
    std::map<std::string, std::string> extra;
    std::optional<Strings> purchases;
    Strings events;
    // Where each event record ends, counted from the first byte of the request.
    std::vector<size_t> eventEnds;
};

inline std::string Join(const Strings& parts) {
    std::string line;
    for (const std::string& part : parts) {
        // The space depends on whether the line is still empty, not on the part's index: {"a", "",
        // "b"} gives two spaces between a and b, while a leading empty part leaves no trace.
        line += (line.empty() ? "" : " ") + part;
    }
    return line;
}

inline std::string N(int64_t value) {
    return std::to_string(value);
}

inline std::string Quoted(const std::string& text) {
    // The quotes keep an empty text visible in a joined line.
    return "'" + text + "'";
}

// Takes the checksum from the end, unscrambles the body with the checksum as the table offset, checks
// the checksum and reads the sections by their tags.
inline Request ReadRequest(std::vector<uint8_t> bytes) {
    Request r;
    // The shortest accepted size is 33: 29 header bytes and 4 of checksum. Without this test the
    // subtraction below could wrap around to a huge end.
    if (bytes.size() < kBodyStart + 4) {
        ADD_FAILURE() << "request too short: " << bytes.size();
        return r;
    }
    const size_t end = bytes.size() - 4;
    // A reader of its own, limited by the full size, because the section reader below must not
    // reach these four bytes. The value is needed first, as it selects the table offset for the
    // unscrambling.
    Fields tail(bytes, bytes.size());
    tail.Skip(end);
    const uint32_t stored = static_cast<uint32_t>(tail.Int());
    // Bytes trade places from both ends inwards, and each loses the table byte of the position it
    // came from, modulo 256. With a body at 29 to 33 the pairs are 29 with 33 and 30 with 32; byte
    // 31 stays as it is.
    for (size_t i = kBodyStart, j = end - 1; i < j; ++i, --j) {
        const uint8_t x = bytes[i];
        const uint8_t y = bytes[j];
        bytes[i] = static_cast<uint8_t>(y - kRequestTable[(stored + j) % 256]);
        bytes[j] = static_cast<uint8_t>(x - kRequestTable[(stored + i) % 256]);
    }
    uint32_t computed = 0;
    for (size_t i = kBodyStart; i < end; ++i) {
        // Runs over the unscrambled bytes and wraps at 32 bits. For two bytes a and b the result
        // is a * kChecksumMultiplier + b.
        computed = computed * kChecksumMultiplier + bytes[i];
    }
    // A mismatch fails the test but lets the reading go on, so the sections can still be compared.
    EXPECT_EQ(computed, stored) << "checksum";

    r.header.assign(bytes.begin(), bytes.begin() + kBodyStart);
    Fields f(bytes, end);
    f.Skip(kBodyStart);
    r.appKey = f.Text();
    r.flags = static_cast<uint32_t>(f.Int());
    // The key and the flags come before the first tag. The application section has to follow
    // directly, so it is read here and not in the loop.
    EXPECT_EQ(f.Short(), 1u) << "application section";
    r.appVersion = f.Text();
    r.channel = f.Text();
    r.sampleRate = f.Byte();
    r.sampleValue = f.Byte();
    // Sections carry no length of their own. Each case must consume exactly its fields, or the
    // next tag is read from the wrong place.
    while (!f.AtEnd()) {
        const uint32_t tag = f.Short();
        switch (tag) {
            case 2:
                r.device.emplace();
                for (int i = 0; i < 9; ++i) {
                    r.device->push_back(f.Text());
                }
                break;
            case 5:
                // Items in a braced list are evaluated from left to right, so the four reads keep
                // the order of the bytes. The same calls as ordinary function arguments would have
                // no fixed order.
                r.user = Strings{f.Text(), f.Text(), f.Text(), f.Text()};
                r.user->push_back(N(f.Byte()));
                break;
            case 3:
                for (int i = 0; i < 5; ++i) {
                    r.totals.push_back(f.Long());
                }
                break;
            case 4: {
                r.daily.emplace();
                for (int group = 0; group < 4; ++group) {
                    for (int i = 0; i < 4; ++i) {
                        // Groups 0 and 2 hold two-byte numbers, groups 1 and 3 four-byte ones: 8 +
                        // 16 + 8 + 16 = 48 bytes for 16 values. The three below bring the list to
                        // 19.
                        r.daily->push_back(group % 2 == 0 ? f.Short() : f.Int());
                    }
                }
                for (int i = 0; i < 3; ++i) {
                    r.daily->push_back(f.Int());
                }
                for (uint32_t n = f.Short(); n > 0; --n) {
                    // The key needs its own statement: in an assignment the right side is
                    // evaluated first, so reading both in one line would take the number before
                    // the key. A repeated key keeps the last value.
                    std::string key = f.Text();
                    r.status[key] = f.Int();
                }
                for (uint32_t m = f.Short(); m > 0; --m) {
                    std::string key = f.Text();
                    r.extra[key] = f.Text();
                }
                break;
            }
            case 6: {
                r.purchases.emplace();
                for (uint32_t p = f.Short(); p > 0; --p) {
                    const int64_t time = f.Long();
                    const int32_t count = f.Int();
                    const int32_t value = f.Int();
                    r.purchases->push_back(Join({N(time), N(count), N(value), f.Text(), f.Text(), f.Text()}));
                }
                break;
            }
            case 0x101: {
                // Declarators in one declaration are evaluated in order, so the three reads follow
                // the bytes. The event cases below rely on this too.
                const int64_t time = f.Long(), previous = f.Long(), buy = f.Long();
                const std::string from = f.Text();
                r.events.push_back(Join({"start", N(time), N(previous), N(buy), Quoted(from), N(f.Byte())}));
                break;
            }
            case 0x102: {
                const int64_t time = f.Long(), start = f.Long();
                const std::string path = f.Text();
                const int32_t a = f.Int(), b = f.Int();
                r.events.push_back(Join({"end", N(time), N(start), Quoted(path), N(a), N(b)}));
                break;
            }
            case 0x201: {
                const int64_t time = f.Long(), previous = f.Long(), same = f.Long();
                const std::string stage = f.Text(), latest = f.Text(), greatest = f.Text();
                r.events.push_back(
                    Join({"sub-start", N(time), N(previous), N(same), stage, latest, greatest}));
                break;
            }
            case 0x202: {
                const int64_t time = f.Long(), start = f.Long();
                r.events.push_back(Join({"sub-end", N(time), N(start), f.Text()}));
                break;
            }
            case 0x206: {
                const std::string level = f.Text();
                const int32_t pass = f.Int();
                r.events.push_back(Join({"pass", level, N(pass), N(f.Int())}));
                break;
            }
            case 0x203: {
                const int64_t time = f.Long(), previous = f.Long();
                const std::string stage = f.Text(), service = f.Text(), item = f.Text();
                const int32_t count = f.Int();
                r.events.push_back(
                    Join({"buy", N(time), N(previous), stage, service, item, N(count), N(f.Int())}));
                break;
            }
            case 0x205: {
                const int64_t time = f.Long();
                const std::string stage = f.Text(), service = f.Text(), item = f.Text();
                r.events.push_back(Join({"share", N(time), stage, service, item, N(f.Int())}));
                break;
            }
            case 0x204: {
                const int64_t time = f.Long();
                const std::string stage = f.Text(), item = f.Text();
                r.events.push_back(Join({"exchange", N(time), stage, item, N(f.Int())}));
                break;
            }
            case 0x301: {
                const std::string stage = f.Text(), name = f.Text(), item = f.Text();
                r.events.push_back(Join({"custom", stage, name, item, N(f.Long())}));
                break;
            }
            case 0x300: {
                const int64_t time = f.Long(), previous = f.Long();
                const std::string type = f.Text(), line = f.Text(), message = f.Text();
                r.events.push_back(Join(
                    {"error", N(time), N(previous), Quoted(type), Quoted(line), Quoted(message), f.Text()}));
                break;
            }
            case 0x302: {
                const int64_t time = f.Long();
                const std::string type = f.Text(), line = f.Text();
                r.events.push_back(Join({"report", N(time), Quoted(type), Quoted(line), Quoted(f.Text())}));
                break;
            }
            default:
                // With no length to skip by, the rest cannot be read, so what was read so far is
                // returned. A single leftover byte also lands here, as its failed read yields tag
                // 0.
                ADD_FAILURE() << "unknown tag " << tag << " at " << f.Position();
                return r;
        }
        // Tags up to 6 are sections, those from 0x101 are events. One end is added per event, so
        // eventEnds[k] belongs to events[k].
        if (tag > 6) {
            r.eventEnds.push_back(f.Position());
        }
    }
    return r;
}

}  // namespace game::requests
