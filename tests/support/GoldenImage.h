// GoldenImage: exact comparison of rendered pixels with PNG files kept under tests/fixtures, and the
// explicit mode that rewrites them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace engine {
class RenderSurface;
}

namespace testkit {

/// Golden files live in one folder, one PNG per name. A comparison decodes the file and checks size and
/// every pixel exactly; on a mismatch it names the first differing pixel and writes the actual picture
/// beside the test's temporary folder. With the environment variable `UPDATE_GOLDEN=1` the comparison
/// instead writes the golden file (and passes), so changed pictures are accepted on purpose only.
class GoldenImage {
public:
    explicit GoldenImage(std::string folder) : folder_(std::move(folder)) {}

    /// `surface` (pixels from the bottom left) against `<folder>/<name>.png`.
    ::testing::AssertionResult Matches(const engine::RenderSurface& surface, std::string_view name) const;
    /// Whether the update mode is on.
    static bool UpdateMode();

private:
    std::string folder_;
};

}  // namespace testkit
