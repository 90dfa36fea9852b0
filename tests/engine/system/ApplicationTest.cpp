// Application: defaults a fresh process has, the quit request, and the statics reset.
#include "engine/system/Application.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/base/StaticsRegistry.h"

namespace engine {
namespace {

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

    StaticsRegistry::ResetAll();

    ExpectDefaults();
    EXPECT_NE(Application::get_streamingAssetsPath(), "/tmp/streaming");
}

TEST(ApplicationTest, QuitFromAnotherThreadIsSeenByTheLoop) {
    std::thread worker([] { Application::Quit(); });
    worker.join();
    EXPECT_TRUE(Application::IsQuitRequested());
}

TEST(ApplicationTest, StreamingAssetsDefaultToTheInstallTree) {
    const std::string path = Application::get_streamingAssetsPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_TRUE(path.ends_with("/content/streaming")) << path;
}

TEST(ApplicationTest, PlatformNumbersAreTheOnesTheGameCompares) {
    EXPECT_EQ(static_cast<int>(RuntimePlatform::PhonePlayer), 8);
    EXPECT_EQ(static_cast<int>(RuntimePlatform::AssetDownloadPlayer), 11);
    EXPECT_NE(static_cast<int>(RuntimePlatform::DesktopPlayer), 8);
    EXPECT_NE(static_cast<int>(RuntimePlatform::DesktopPlayer), 11);
}

}  // namespace
}  // namespace engine
