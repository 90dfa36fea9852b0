// The TCP frame reader over split, joined and hostile streams.
#include "platform/session/TcpFrameReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace session {
namespace {

using Bytes = std::vector<uint8_t>;
using Frames = std::vector<Bytes>;

// Joins the frames in wire form through AppendFrame, the reader's own writer, so a test that
// round-trips this stream shows only that the two agree; the byte check in the first test pins the
// format itself.
Bytes Stream(const Frames& frames) {
    Bytes out;
    for (const Bytes& frame : frames) {
        TcpFrameReader::AppendFrame(out, frame.data(), frame.size());
    }
    return out;
}

// Builds a bare length, lowest byte first, so a test can announce a frame that has no body:
// Prefix(300) gives 0x2C, 0x01, 0, 0.
Bytes Prefix(uint32_t length) {
    return {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
            static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
}

TEST(TcpFrameReader, FramesComeOutWholeHoweverTheStreamIsCut) {
    // On the wire this is 323 bytes: 307 bytes of payload and a prefix of 4 for each of the four
    // frames.
    const Frames sent{{1}, {2, 3, 4, 5}, Bytes(300, 7), {9, 9}};
    const Bytes stream = Stream(sent);
    EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 5), (Bytes{1, 0, 0, 0, 1}));
    // Size 1 cuts inside every prefix, 4 is exactly one prefix, 5 is exactly the first frame, and
    // the last size feeds the whole stream at once.
    for (size_t chunk : {size_t{1}, size_t{3}, size_t{4}, size_t{5}, size_t{64}, stream.size()}) {
        SCOPED_TRACE(chunk);
        // The cap equals the longest frame sent, so it has to be inclusive for the 300-byte frame
        // to pass.
        TcpFrameReader reader(300);
        Frames got;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            // The last piece may be shorter: with chunks of 64 the stream ends in a piece of 3
            // bytes.
            const size_t take = std::min(chunk, stream.size() - at);
            ASSERT_EQ(reader.Feed(stream.data() + at, take, got), TcpFrameReader::Status::Ok);
        }
        EXPECT_EQ(got, sent);
        EXPECT_FALSE(reader.get_midFrame());
    }
}

TEST(TcpFrameReader, AnUnfinishedFrameIsHeldNotDelivered) {
    TcpFrameReader reader;
    Frames got;
    const Bytes prefix = Prefix(3);
    // Half a prefix already counts as being inside a frame, although the length is not known yet.
    reader.Feed(prefix.data(), 2, got);
    EXPECT_TRUE(reader.get_midFrame());
    const Bytes rest{prefix[2], prefix[3], 1, 2};
    reader.Feed(rest.data(), rest.size(), got);
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(reader.get_midFrame());
    const uint8_t last = 3;
    reader.Feed(&last, 1, got);
    EXPECT_EQ(got, (Frames{{1, 2, 3}}));
    EXPECT_FALSE(reader.get_midFrame());
}

TEST(TcpFrameReader, ALengthOfZeroOrAboveTheCapStopsTheReaderForGood) {
    struct Case {
        uint32_t length;
        TcpFrameReader::Status status;
    };
    const Case cases[] = {
        {0, TcpFrameReader::Status::BadLength},
        {1, TcpFrameReader::Status::Ok},
        {100, TcpFrameReader::Status::Ok},
        {101, TcpFrameReader::Status::BadLength},
        {0x7FFFFFFF, TcpFrameReader::Status::BadLength},
        {0xFFFFFFFF, TcpFrameReader::Status::BadLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        TcpFrameReader reader(100);
        Bytes stream = Stream({{4, 4}});  // a good frame first still comes out
        const Bytes prefix = Prefix(c.length);
        stream.insert(stream.end(), prefix.begin(), prefix.end());
        Frames got;
        // Lengths 1 and 100 are accepted as soon as the prefix is read; their bodies never follow,
        // so the only frame out is the one sent first.
        EXPECT_EQ(reader.Feed(stream.data(), stream.size(), got), c.status);
        EXPECT_EQ(got, (Frames{{4, 4}}));
        if (c.status == TcpFrameReader::Status::BadLength) {
            EXPECT_EQ(reader.get_badLength(), c.length);
            const Bytes more = Stream({{5}});
            // A well-formed frame is refused too, because after a bad length the reader can no
            // longer tell where the next frame starts.
            EXPECT_EQ(reader.Feed(more.data(), more.size(), got), TcpFrameReader::Status::BadLength);
            EXPECT_EQ(got.size(), 1u);
        }
    }
}

}  // namespace
}  // namespace session
