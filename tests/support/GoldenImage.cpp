// Golden PNG comparisons.
#include "tests/support/GoldenImage.h"

#include <cstdlib>
#include <exception>
#include <vector>

#include "engine/base/File.h"
#include "engine/base/Path.h"
#include "engine/render/PngCodec.h"
#include "engine/render/RenderSurface.h"

namespace testkit {

// Compares a rendered surface with a stored PNG, or overwrites that PNG when the environment asks
// for it. Matches encodes the surface first because both the rewrite and the failure output need
// those bytes, then either stores them as the golden or decodes the golden and checks size before
// pixels. The variable is read again on each call, and nothing but the exact text "1" turns
// rewriting on: unset, empty or "true" still compares.
bool GoldenImage::UpdateMode() {
    const char* value = std::getenv("UPDATE_GOLDEN");
    return value != nullptr && std::string_view(value) == "1";
}

::testing::AssertionResult GoldenImage::Matches(const engine::RenderSurface& surface,
                                                std::string_view name) const {
    const std::string path = engine::Path::Combine(folder_, std::string(name) + ".png");
    const std::vector<uint8_t> actualPng = engine::PngCodec::Encode(surface, false);
    if (UpdateMode()) {
        engine::File::WriteAtomic(path, actualPng);
        return ::testing::AssertionSuccess() << "golden '" << path << "' rewritten";
    }
    std::vector<uint8_t> expectedPng;
    // A missing or unreadable golden becomes a failed assertion instead of an exception leaving
    // the matcher, and no golden is created unless update mode is on.
    try {
        expectedPng = engine::File::ReadAllBytes(path);
    } catch (const std::exception& error) {
        return ::testing::AssertionFailure() << "cannot read golden '" << path << "' (" << error.what()
                                             << "); run with UPDATE_GOLDEN=1 to write it";
    }
    engine::RenderSurface expected;
    if (!engine::PngCodec::Decode(expectedPng, expected)) {
        return ::testing::AssertionFailure() << "golden '" << path << "' does not decode";
    }
    const std::string actualPath =
        engine::Path::Combine(::testing::TempDir(), std::string(name) + ".actual.png");
    // Runs once a mismatch is known, so a passing comparison writes no ".actual.png".
    const auto fail = [&]() {
        engine::File::WriteAtomic(actualPath, actualPng);
        return ::testing::AssertionFailure();
    };
    // The pixel loop below uses the bounds of `surface` to index both images, so the sizes must
    // agree first.
    if (expected.get_width() != surface.get_width() || expected.get_height() != surface.get_height()) {
        return fail() << "size " << surface.get_width() << " x " << surface.get_height() << ", golden "
                      << expected.get_width() << " x " << expected.get_height() << "; actual in "
                      << actualPath;
    }
    int32_t differing = 0;
    std::string first;
    for (int32_t y = 0; y < surface.get_height(); ++y) {
        for (int32_t x = 0; x < surface.get_width(); ++x) {
            const engine::Color32 a = surface.GetPixel(x, y);
            const engine::Color32 e = expected.GetPixel(x, y);
            if (a.r != e.r || a.g != e.g || a.b != e.b || a.a != e.a) {
                // Rows run upwards from y = 0, so differences at (5, 0) and (2, 3) give a count of
                // 2 and report (5, 0).
                if (differing == 0) {
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                            std::to_string(a.r) + "," + std::to_string(a.g) + "," + std::to_string(a.b) +
                            "," + std::to_string(a.a) + ", golden " + std::to_string(e.r) + "," +
                            std::to_string(e.g) + "," + std::to_string(e.b) + "," + std::to_string(e.a);
                }
                ++differing;
            }
        }
    }
    if (differing > 0) {
        return fail() << differing << " pixels differ from '" << path << "', first at " << first
                      << " (from the bottom left); actual in " << actualPath;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace testkit
