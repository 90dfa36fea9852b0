// Application: defaults a fresh process has, the quit request, and the statics reset.
#include "engine/system/Application.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "engine/base/Directory.h"
#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/system/PersistentDataFolder.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace engine {
namespace {

// Checks the process-wide settings behind Application: their defaults, changes to them, and the
// folders they lead to. The helper below states the defaults once, so the reset test can run it
// both before its changes and after StaticsRegistry::ResetAll. All of this state is static, so the
// tests count on starting from the defaults. The folder tests steer the result through
// PersistentDataFolder and the environment, with temporary folders as targets.
void ExpectDefaults() {
    EXPECT_EQ(Application::get_platform(), RuntimePlatform::DesktopPlayer);
    EXPECT_TRUE(Application::get_isFocused());
    EXPECT_EQ(Application::get_targetFrameRate(), -1);
    EXPECT_FALSE(Application::get_runInBackground());
    EXPECT_EQ(Application::get_companyName(), "");
    EXPECT_EQ(Application::get_productName(), "");
    EXPECT_FALSE(Application::IsQuitRequested());
}

TEST(ApplicationTest, StaticsResetRestoresTheDefaults) {
    ExpectDefaults();
    Application::set_platform(RuntimePlatform::AssetDownloadPlayer);
    Application::set_isFocused(false);
    Application::set_targetFrameRate(60);
    Application::set_runInBackground(true);
    Application::set_companyName("Company");
    Application::set_productName("Product");
    Application::set_streamingAssetsPath("/tmp/streaming");
    Application::set_systemLanguage(SystemLanguage::Thai);
    Application::Quit();

    // By now each value that ExpectDefaults reads differs from its default, so a setting missed by
    // the reset fails below.
    StaticsRegistry::ResetAll();

    ExpectDefaults();
    // Only inequality is checked, because the default path depends on where the program is
    // installed.
    EXPECT_NE(Application::get_streamingAssetsPath(), "/tmp/streaming");
}

TEST(ApplicationTest, QuitFromAnotherThreadIsSeenByTheLoop) {
    std::thread worker([] { Application::Quit(); });
    // The join orders the worker's write before the read below, so no polling is needed.
    worker.join();
    EXPECT_TRUE(Application::IsQuitRequested());
}

TEST(ApplicationTest, PersistentDataFolderIsCreatedOnFirstUse) {
    const test::TempFolder temp;
    const std::string folder = temp / "data/nested";
    PersistentDataFolder::set_path(folder);
    // Setting the path must not touch the disk; the getter is what creates the folder, missing
    // parent included.
    ASSERT_FALSE(Directory::Exists(folder));

    EXPECT_EQ(Application::get_persistentDataPath(), folder);
    EXPECT_TRUE(Directory::Exists(folder));
}

TEST(ApplicationTest, PersistentDataFolderFallsBackToTheProductsFolder) {
    const test::TempFolder temp;
    const test::ScopedEnvironment xdg("XDG_DATA_HOME", temp.get_Path());
    const test::ScopedEnvironment game("GAME_DATA_DIR", std::nullopt);

    // Without a product name there is no folder name to append. The later call succeeds, so the
    // failure is not remembered.
    EXPECT_THROW(Application::get_persistentDataPath(), InvalidOperationError);
    Application::set_productName("Side Brawler");
    const std::string path = Application::get_persistentDataPath();

    EXPECT_EQ(path, temp / "Side Brawler");
    EXPECT_TRUE(Directory::Exists(path));
}

TEST(ApplicationTest, UncreatableDataFolderRaises) {
    const test::TempFolder temp;
    PersistentDataFolder::set_path(temp / "file/inside");
    // A regular file now stands where the parent folder would have to be, so creating the folder
    // fails for root too.
    File::WriteAllText(temp / "file", "not a folder");
    EXPECT_THROW(Application::get_persistentDataPath(), IOError);
}

TEST(ApplicationTest, StreamingAssetsDefaultToTheInstallTree) {
    const std::string path = Application::get_streamingAssetsPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    // Only the ending is fixed; what precedes it varies with the install.
    EXPECT_TRUE(path.ends_with("/content/streaming")) << path;
}

TEST(ApplicationTest, PlatformNumbersAreTheOnesTheGameCompares) {
    EXPECT_EQ(static_cast<int>(RuntimePlatform::PhonePlayer), 8);
    EXPECT_EQ(static_cast<int>(RuntimePlatform::AssetDownloadPlayer), 11);
    // The desktop number itself is left open, but it must not collide with the two compared
    // values.
    EXPECT_NE(static_cast<int>(RuntimePlatform::DesktopPlayer), 8);
    EXPECT_NE(static_cast<int>(RuntimePlatform::DesktopPlayer), 11);
}

}  // namespace
}  // namespace engine
