// Screenshots: queued in the frame, encoded and written atomically at its end.
#include "engine/render/ScreenCapture.h"

#include <exception>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/base/Log.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/render/BackBuffer.h"
#include "engine/render/PngCodec.h"

namespace engine {
namespace {

// Collects screenshot paths during the frame and writes the back buffer to each of them later.
// CaptureScreenshot only appends a path; WritePending empties the queue and passes each path to
// WriteNow, which encodes, writes and turns a failure into a log line. The queue registers its own
// reset on first use.
std::vector<std::string>& Pending() {
    static std::vector<std::string> pending;
    static const bool registered = [] {
        StaticsRegistry::Register("engine.render.capture", [] { ScreenCapture::Reset(); });
        return true;
    }();
    (void)registered;
    return pending;
}

}  // namespace

void ScreenCapture::CaptureScreenshot(const std::string& path, int32_t superSize) {
    (void)superSize;
    Pending().push_back(path);
}

void ScreenCapture::WritePending() {
    std::vector<std::string> due;
    // Swapping empties the queue before any writing, so a path added meanwhile waits for the next
    // call and cannot disturb the loop.
    due.swap(Pending());
    for (const std::string& path : due) {
        WriteNow(path);
    }
}

int32_t ScreenCapture::get_pendingCount() noexcept {
    return static_cast<int32_t>(Pending().size());
}

bool ScreenCapture::WriteNow(const std::string& path) {
    try {
        if (path.empty()) {
            // Thrown into the handler below, so an empty path gives the same log line and false
            // result as a failed write.
            throw ArgumentError("the path is empty");
        }
        const std::vector<uint8_t> png = PngCodec::Encode(BackBuffer::GetSurface(), false);
        File::WriteAtomic(path, png);
        return true;
    } catch (const std::exception& error) {
        Log::Write(LogType::Error,
                   "ScreenCapture::CaptureScreenshot: cannot write '" + path + "': " + error.what());
        return false;
    }
}

void ScreenCapture::Reset() {
    Pending().clear();
}

}  // namespace engine
