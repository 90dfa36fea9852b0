// Decoding the binary form: golden bytes read back, and every kind of short or malformed input.
#include "engine/base/BinaryReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <functional>
#include <new>

#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/base/MemoryStream.h"
#include "tests/support/ForwardOnlyStream.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestBytes.h"

// Records the largest allocation made while a probe is active, so a test can tell that a length read
// from the input never sized a buffer.
namespace {
// Reads primitives, strings and raw blocks from memory, forward-only and file streams, and checks
// both the values and the errors for short or malformed input. The replaced global operator new
// feeds two process-wide atomics, which AllocationProbe resets and switches on for its lifetime.
// The huge-length tests use that to bound the largest single request made while reading. Each
// reader consumes its stream in order, so the reads in a test must follow the byte layout exactly.
std::atomic<bool> probeActive{false};
std::atomic<size_t> largestAllocation{0};
}  // namespace

// GCC cannot see that these replacements pair malloc with free, and warns where it inlines them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    if (probeActive.load(std::memory_order_relaxed)) {
        size_t seen = largestAllocation.load(std::memory_order_relaxed);
        // A failed exchange reloads seen with the current maximum, so the loop ends once this size
        // is stored or another thread has recorded one at least as large.
        while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
        }
    }
    // malloc(0) may return null, but operator new must not, so an empty request asks for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
// The no-throw form must come from the same heap, or a sanitizer's own version would pair with free().
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // Going through the throwing form means these requests are recorded by the probe too.
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
// The size is not needed, because free finds the block from its pointer alone.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace engine {
namespace {

using test::ForwardOnlyStream;
using test::FromHex;
using test::Hex;

// Measures the largest allocation in a scope, on any thread. Probes share one flag and one
// maximum, so they must not overlap: a second would reset the first's figure and stop its
// recording when it ends.
class AllocationProbe {
public:
    AllocationProbe() {
        // The old maximum is cleared before recording starts, or a request made in between could
        // be lost.
        largestAllocation = 0;
        probeActive = true;
    }
    ~AllocationProbe() { probeActive = false; }
    size_t Largest() const { return largestAllocation.load(); }
};

TEST(BinaryReader, GoldenBytesReadBack) {
    MemoryStream stream(
        FromHex("f9ffffff 0000c03f 01 00 02 ff feff 3412 efcdab89 feffffffffffffff "
                "000000000000f83f 00 02c3a9"));
    BinaryReader reader(stream);
    EXPECT_EQ(reader.ReadInt32(), -7);
    EXPECT_EQ(reader.ReadSingle(), 1.5f);
    EXPECT_TRUE(reader.ReadBoolean());
    EXPECT_FALSE(reader.ReadBoolean());
    EXPECT_TRUE(reader.ReadBoolean());  // any non-zero byte is true
    EXPECT_EQ(reader.ReadSByte(), -1);
    EXPECT_EQ(reader.ReadInt16(), -2);
    EXPECT_EQ(reader.ReadUInt16(), 0x1234);
    EXPECT_EQ(reader.ReadUInt32(), 0x89abcdefu);
    EXPECT_EQ(reader.ReadInt64(), -2);
    EXPECT_EQ(reader.ReadDouble(), 1.5);
    EXPECT_EQ(reader.ReadString(), "");
    EXPECT_EQ(reader.ReadString(), "\xC3\xA9");
    EXPECT_THROW(reader.ReadByte(), EndOfStreamError);
}

TEST(BinaryReader, LongStringLengthTakesTwoBytes) {
    const std::string text(200, 'q');
    // 200 is 1 * 128 + 72, so the length is stored as 72 with the continuation bit set (c8), then
    // 01. Two length bytes and 200 characters put the stream at 202.
    MemoryStream stream(FromHex("c801" + Hex(test::Bytes(text))));
    BinaryReader reader(stream);
    EXPECT_EQ(reader.ReadString(), text);
    EXPECT_EQ(stream.get_Position(), 202);
}

TEST(BinaryReader, StringsWithInvalidUtf8GetReplacementCharacters) {
    MemoryStream stream(FromHex("03 61ff62  02 e696  03 efbbbf"));
    BinaryReader reader(stream);
    // The literal is split because a hex escape takes every hex digit that follows, and the b
    // would otherwise become part of \xBD.
    EXPECT_EQ(reader.ReadString(),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(reader.ReadString(), "\xEF\xBF\xBD");  // a cut sequence is one replacement
    EXPECT_EQ(reader.ReadString(), "\xEF\xBB\xBF");  // U+FEFF inside a string is a character
}

TEST(BinaryReader, TruncatedAndMalformedInputRaises) {
    struct Case {
        const char* name;
        const char* hex;
        std::function<void(BinaryReader&)> read;
        bool format;  // FormatError rather than EndOfStreamError
    };
    // Input that ends too early raises EndOfStreamError, while a bad length raises FormatError
    // even though its bytes are all there. In 8080808010 the fifth byte would set bit 32, beyond
    // an int32. The bytes ffffffff0f decode to -1, which is refused as a string length.
    const Case cases[] = {
        {"byte of nothing", "", [](BinaryReader& r) { r.ReadByte(); }, false},
        {"int16 of 1 byte", "01", [](BinaryReader& r) { r.ReadInt16(); }, false},
        {"int32 of 3 bytes", "010203", [](BinaryReader& r) { r.ReadInt32(); }, false},
        {"int64 of 7 bytes", "01020304050607", [](BinaryReader& r) { r.ReadInt64(); }, false},
        {"float of 2 bytes", "0000", [](BinaryReader& r) { r.ReadSingle(); }, false},
        {"double of 4 bytes", "00000000", [](BinaryReader& r) { r.ReadDouble(); }, false},
        {"string cut short", "05616263", [](BinaryReader& r) { r.ReadString(); }, false},
        {"length cut short", "80", [](BinaryReader& r) { r.ReadString(); }, false},
        {"length of 6 bytes", "808080808001", [](BinaryReader& r) { r.Read7BitEncodedInt(); }, true},
        {"fifth byte too big", "8080808010", [](BinaryReader& r) { r.Read7BitEncodedInt(); }, true},
        {"negative length", "ffffffff0f", [](BinaryReader& r) { r.ReadString(); }, true},
    };
    for (const Case& c : cases) {
        MemoryStream stream(FromHex(c.hex));
        BinaryReader reader(stream);
        if (c.format) {
            EXPECT_THROW(c.read(reader), FormatError) << c.name;
        } else {
            EXPECT_THROW(c.read(reader), EndOfStreamError) << c.name;
        }
    }
}

TEST(BinaryReader, ReadBytesReturnsWhatIsLeft) {
    MemoryStream stream(FromHex("01 02 03 04"));
    BinaryReader reader(stream);
    EXPECT_EQ(Hex(reader.ReadBytes(3)), "010203");
    // A block read returns the single byte left instead of raising, unlike the fixed-size reads.
    EXPECT_EQ(Hex(reader.ReadBytes(10)), "04");
    EXPECT_TRUE(reader.ReadBytes(1).empty());
    EXPECT_TRUE(reader.ReadBytes(0).empty());
    EXPECT_THROW(reader.ReadBytes(-1), ArgumentOutOfRangeError);
}

TEST(BinaryReader, HugeLengthsAllocateOnlyForBytesThatExist) {
    // A length of 0x7FFFFFFF followed by 5 bytes, on a seekable and on a forward-only stream.
    const std::vector<uint8_t> input = FromHex("ffffffff07 6162636465");
    {
        MemoryStream stream(input);
        BinaryReader reader(stream);
        // The probe starts after the stream and reader exist, so their own set-up is not measured.
        AllocationProbe probe;
        EXPECT_THROW(reader.ReadString(), EndOfStreamError);
        // The limit is 1 MiB, far above the five bytes present and far below the 2 GiB the prefix
        // claims.
        EXPECT_LT(probe.Largest(), 1u << 20);
    }
    {
        BinaryReader reader(std::make_unique<ForwardOnlyStream>(input));
        AllocationProbe probe;
        EXPECT_THROW(reader.ReadString(), EndOfStreamError);
        EXPECT_LT(probe.Largest(), 1u << 20);
    }
    {
        BinaryReader reader(std::make_unique<ForwardOnlyStream>(FromHex("010203")));
        AllocationProbe probe;
        // The count is the caller's own here, so running short is no error, but it must not size a
        // buffer either.
        EXPECT_EQ(Hex(reader.ReadBytes(INT_MAX)), "010203");
        EXPECT_LT(probe.Largest(), 1u << 20);
    }
}

TEST(BinaryReader, FileBackedReaderReadsAcrossBuffersAndClosesItsFile) {
    test::TempFolder folder;
    const std::string path = folder / "data.bin";
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 70000; ++i) {  // more than one file buffer
        // Multiplying by 7 and keeping the low byte repeats only after 256 bytes, so a read that
        // is off by a few bytes gives a different value.
        bytes.push_back(static_cast<uint8_t>(i * 7));
    }
    bytes.insert(bytes.end(), {0x03, 'e', 'n'});  // a string cut short at the end
    File::WriteAllBytes(path, bytes);

    auto file = File::Open(path, FileMode::Read);
    // The reader takes ownership below, so this plain pointer is kept to look at the stream after
    // Close. It is valid only while the reader lives.
    FileStream* stream = file.get();
    BinaryReader reader(std::move(file));
    EXPECT_EQ(reader.ReadBytes(65535).size(), 65535u);
    // The bytes are joined lowest first. The top one is widened to unsigned before the shift,
    // since shifting it as an int could reach the sign bit.
    const uint32_t expected =
        bytes[65535] | bytes[65536] << 8 | bytes[65537] << 16 | uint32_t{bytes[65538]} << 24;
    EXPECT_EQ(reader.ReadInt32(), static_cast<int32_t>(expected));  // straddles the first buffer's end
    // 65535 + 4 bytes are used by now, so this takes the remaining 4461 and leaves the reader at
    // the cut string.
    EXPECT_EQ(reader.ReadBytes(70000 - 65539).size(), 70000u - 65539u);
    EXPECT_THROW(reader.ReadString(), EndOfStreamError);
    reader.Close();
    EXPECT_FALSE(stream->get_CanRead());
    EXPECT_THROW(reader.ReadByte(), InvalidOperationError);
}

}  // namespace
}  // namespace engine
