// Fuzz target: the TCP frame reader over a peer's bytes, cut into chunks as the input's first byte says.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/session/TcpFrameReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const size_t chunk = 1 + data[0] % 32;
    const uint8_t* stream = data + 1;
    const size_t length = size - 1;
    constexpr size_t kCap = 64;  // small, so long inputs reach many frames and the cap is crossed often

    session::TcpFrameReader reader(kCap);
    std::vector<std::vector<uint8_t>> frames;
    bool failed = false;
    for (size_t at = 0; at < length && !failed; at += chunk) {
        const size_t take = chunk < length - at ? chunk : length - at;
        failed = reader.Feed(stream + at, take, frames) == session::TcpFrameReader::Status::BadLength;
    }
    // What came out, framed again, is exactly the start of the stream; every frame is within the cap.
    std::vector<uint8_t> again;
    for (const std::vector<uint8_t>& frame : frames) {
        if (frame.empty() || frame.size() > kCap) {
            std::abort();
        }
        session::TcpFrameReader::AppendFrame(again, frame.data(), frame.size());
    }
    if (again.size() > length || !std::equal(again.begin(), again.end(), stream)) {
        std::abort();
    }
    if (failed && (reader.get_badLength() != 0 && reader.get_badLength() <= kCap)) {
        std::abort();
    }
    return 0;
}
