// The cipher password setting: the shipped file, and settings files that must be refused.
#include "game/data/CipherSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/Exception.h"
#include "tests/support/TempFolder.h"

namespace game {
namespace {

// Reads the real content folder, so a shipped file that is missing, malformed or holds a password
// under 16 bytes fails here.
TEST(CipherSettingsTest, TheShippedSettingsHoldAPassword) {
    const CipherSettings settings = CipherSettings::Load(CipherSettings::PathIn(CONTENT_DIR));
    EXPECT_GE(settings.get_password().size(), 16u);
}

TEST(CipherSettingsTest, BadFilesAreRefusedWithoutShowingTheValue) {
    const engine::test::TempFolder temp;
    const std::filesystem::path folder = temp.get_Path();
    const std::string path = (folder / "cipher.json").string();
    const char* files[] = {
        R"({"format": "cipher/2", "password": "s3cret-value"})",
        R"({"password": "s3cret-value"})",
        R"({"format": "cipher/1"})",
        R"({"format": "cipher/1", "password": ""})",
        R"(["cipher/1", "s3cret-value"])",
        R"({"format": "cipher/1", "password": "s3cret-value")",
        "s3cret-value",
        "",
    };
    // The texts cover a different format name, a missing format, a missing and an empty password,
    // an array as root, an unclosed object, bare text and an empty file.
    for (const char* text : files) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before Load opens it.
        std::ofstream(path, std::ios::trunc) << text;
        try {
            CipherSettings::Load(path);
            ADD_FAILURE() << "accepted " << text;
        } catch (const engine::FormatError& e) {
            // The message must not quote the text it refuses, or part of the password would travel
            // with the error.
            EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(CipherSettings::Load((folder / "missing.json").string()), engine::FileNotFoundError);
}

}  // namespace
}  // namespace game
