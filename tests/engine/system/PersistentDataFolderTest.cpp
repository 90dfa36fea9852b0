// Where the persistent-data folder comes from: command line, environment, XDG data folder.
#include "engine/system/PersistentDataFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/base/Exception.h"
#include "tests/support/ScopedEnvironment.h"

namespace engine {
namespace {

using test::ScopedEnvironment;

// Checks how the persistent-data folder is chosen and how an unset one behaves. Resolve is run
// over a table whose sources fall in priority: explicit override, GAME_DATA_DIR, XDG_DATA_HOME,
// then HOME. The first two are used whole, while the last two get the product name appended. The
// stored path is tested apart from Resolve.
struct ResolveCase {
    const char* what;
    std::string override;
    std::optional<std::string> gameDataDir;
    std::optional<std::string> xdgDataHome;
    std::string expected;
};

TEST(PersistentDataFolderTest, ResolvesInPriorityOrder) {
    const ResolveCase cases[] = {
        {"option wins", "/opt/run", "/env/dir", "/xdg", "/opt/run"},
        {"environment next", "", "/env/dir", "/xdg", "/env/dir"},
        {"empty environment ignored", "", "", "/xdg", "/xdg/Side Brawler"},
        {"XDG data folder", "", std::nullopt, "/xdg", "/xdg/Side Brawler"},
        {"relative XDG value ignored", "", std::nullopt, "rel/xdg", "/home/tester/.local/share/Side Brawler"},
        {"home fallback", "", std::nullopt, std::nullopt, "/home/tester/.local/share/Side Brawler"},
    };
    // A fixed home makes the fallback rows give the same path on every machine.
    const ScopedEnvironment home("HOME", "/home/tester");
    for (const ResolveCase& c : cases) {
        // An empty string and no value at all are separate rows, because both must fall through to
        // the next source.
        const ScopedEnvironment gameDataDir("GAME_DATA_DIR", c.gameDataDir);
        const ScopedEnvironment xdg("XDG_DATA_HOME", c.xdgDataHome);
        EXPECT_EQ(PersistentDataFolder::Resolve("Side Brawler", c.override), c.expected) << c.what;
    }
}

TEST(PersistentDataFolderTest, ProductMustBeAPlainFolderName) {
    const ScopedEnvironment xdg("XDG_DATA_HOME", "/xdg");
    // The product becomes one path component, so names that are empty, mean the same or parent
    // folder, or contain a slash are refused.
    for (const char* product : {"", ".", "..", "../escape", "a/b", "/abs"}) {
        EXPECT_THROW(PersistentDataFolder::Resolve(product), ArgumentError) << '"' << product << '"';
    }
    // Two leading dots are fine in a longer name; only the exact names "." and ".." are special.
    EXPECT_EQ(PersistentDataFolder::Resolve("..hidden"), "/xdg/..hidden");
}

TEST(PersistentDataFolderTest, UnsetFolderRaises) {
    EXPECT_FALSE(PersistentDataFolder::IsSet());
    EXPECT_THROW(PersistentDataFolder::get_path(), InvalidOperationError);
    PersistentDataFolder::set_path("/tmp/somewhere");
    // An empty path unsets the folder, so the getter raises again as it did at the start.
    PersistentDataFolder::set_path("");
    EXPECT_THROW(PersistentDataFolder::get_path(), InvalidOperationError);
}

}  // namespace
}  // namespace engine
