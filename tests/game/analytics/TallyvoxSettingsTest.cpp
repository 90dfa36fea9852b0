// The client's settings file: the shipped one loads, faulty ones are refused without showing the secrets.
#include "game/analytics/TallyvoxSettings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/base/Exception.h"
#include "tests/support/TempFolder.h"

namespace game {
namespace {

TEST(TallyvoxSettings, TheShippedFileLoads) {
    const TallyvoxSettings settings = TallyvoxSettings::Load(TallyvoxSettings::PathIn(CONTENT_DIR));
    EXPECT_EQ(settings.gateUrl.rfind("https://", 0), 0u);
    // These are the same lengths whose violation makes the faulty files below fail.
    EXPECT_EQ(settings.paramKey.size(), 32u);
    EXPECT_EQ(settings.paramIv.size(), 16u);
}

TEST(TallyvoxSettings, FaultyFilesAreRefusedWithoutTheirSecrets) {
    const std::string key = "Kq8sW2eR5tY7uI9oP1aS3dF6gH4jL0zX";
    const std::string iv = "Mn4Bv7Cx1Zl9Kj2H";
    auto file = [&](const std::string& format, const std::string& gate, const std::string& k,
                    const std::string& v) {
        // The values are inserted without escaping, so they must not contain quotes or
        // backslashes.
        return R"({"format":")" + format + R"(","gateUrl":")" + gate + R"(","paramKey":")" + k +
               R"(","paramIv":")" + v + R"("})";
    };
    // After the two texts of the wrong shape, each entry differs from the accepted file in a
    // single field. The last key has 32 characters but, with its two-byte letter in UTF-8, 33
    // bytes.
    const std::string faulty[] = {
        "not json",
        "[]",
        file("analytics-client/2", "https://g.example", key, iv),
        file("analytics-client/1", "http://g.example", key, iv),
        file("analytics-client/1", "https://g.example", key.substr(1), iv),
        file("analytics-client/1", "https://g.example", key, iv + "x"),
        file("analytics-client/1", "https://g.example", key.substr(1) + "\u00e9", iv),
    };
    engine::test::TempFolder folder;
    const std::string path = folder / "analytics-client.json";
    for (const std::string& text : faulty) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Load reads it.
        std::ofstream(path, std::ios::trunc) << text;
        try {
            TallyvoxSettings::Load(path);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const engine::FormatError& error) {
            const std::string message = error.what();
            // Looks for an inner piece of the key, so a message quoting only part of it is caught
            // too. The altered keys above still contain this piece.
            EXPECT_EQ(message.find(key.substr(4, 20)), std::string::npos) << message;
            EXPECT_EQ(message.find(iv.substr(2, 12)), std::string::npos) << message;
        }
    }
    // The same builder with correct values must load, which shows that the refusals came from the
    // faults and not from the builder.
    std::ofstream(path, std::ios::trunc) << file("analytics-client/1", "https://g.example", key, iv);
    const TallyvoxSettings settings = TallyvoxSettings::Load(path);
    EXPECT_EQ(settings.gateUrl, "https://g.example");
    EXPECT_EQ(settings.paramKey, key);
    EXPECT_EQ(settings.paramIv, iv);
    EXPECT_THROW(TallyvoxSettings::Load(folder / "missing.json"), engine::FileNotFoundError);
}

}  // namespace
}  // namespace game
