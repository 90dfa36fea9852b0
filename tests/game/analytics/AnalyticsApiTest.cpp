// The C entry points over the process's one facade; each case runs in a child process of its own.
#include "game/analytics/AnalyticsApi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "game/analytics/AppConfig.h"
#include "game/analytics/TallyvoxImpl.h"
#include "tests/game/analytics/FacadeTestKit.h"

namespace game {
namespace {

// Drives the C entry points as a C caller would and checks what they return, what they log and
// which files they leave in the test's folder. The facade is one per process and the first init
// with a key fixes it, so each case does its work in a child and meets a facade that no other case
// has started. Settings and stored parameters are put in place before init. Param turns the answer
// to a parameter query into a plain string plus a length, so the cases can compare both.
class AnalyticsApiTest : public FacadeTest {
protected:
    AnalyticsApiTest() : FacadeTest(false) {}
    void SetUp() override {
        // In this style GoogleTest starts a death test's child by running the test program again,
        // so this SetUp runs in the child too. The flag must be set before the death test begins.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        FacadeTest::SetUp();
        Stored("logger_url", "https://logger.example/log");
    }

    // The parameter's text and length as the entry point answers them (a new text is released).
    static std::string Param(const char* key, const char* fallback, int32_t& length) {
        const char* text = analytics_getOnlineParam(key, &length, fallback);
        std::string value = text ? text : "<null>";
        // Compares addresses, not characters: getting the caller's own pointer back means the
        // default was answered, and that must not be freed. Any other text came from malloc and is
        // released here, after value has copied it.
        if (text != fallback) {
            std::free(const_cast<char*>(text));
        } else {
            value = "<default>";
        }
        return value;
    }
};

// An init with an empty key creates no working session, yet it changes the parameter answer from
// the default with length -1 to an empty text with length 0. Once an init has succeeded, a second
// one with another key keeps the same client and key.
TEST_F(AnalyticsApiTest, BeforeInitEveryCallIsIgnoredWhileSettingsWaitForInit) {
    EXPECT_IN_CHILD({
        EXPECT_EQ(analytics_onSubStart("1.1"), -1);
        int32_t length = 0;
        EXPECT_EQ(Param("a", "fallback", length), "<default>");
        EXPECT_EQ(length, -1);
        analytics_onStart();
        analytics_onEvent("tap", nullptr);
        analytics_onBuy("store", "gem", 1, nullptr, 1.0f);
        analytics_onError("SIGSEGV", "text");
        analytics_setStatus("k", 1, 0);
        analytics_setUser("u", 1, nullptr, nullptr, nullptr);
        analytics_onPassFail(1);
        analytics_flush();
        analytics_onEnd();
        EXPECT_EQ(TallyvoxImpl::get_Current(), nullptr);
        EXPECT_FALSE(std::filesystem::exists(folder / "tallyvox.dat"));

        analytics_setSessionMergeSeconds(30);
        analytics_init("", "store");
        EXPECT_TRUE(Logged("appKey没有设置,请重新调用init接口"));
        EXPECT_EQ(analytics_onSubStart("1.1"), -1);
        EXPECT_EQ(Param("a", "fallback", length), "");
        EXPECT_EQ(length, 0);

        analytics_init(kKey, "store");
        TallyvoxImpl* client = TallyvoxImpl::get_Current();
        ASSERT_NE(client, nullptr);
        EXPECT_GT(analytics_onSubStart("1.1"), 0);
        // The merge window set before init keeps the ended session open for 30 s.
        analytics_onEnd();
        EXPECT_FALSE(client->ShouldQuit());

        analytics_init("fedcba9876543210fedcba9876543210", "other");
        EXPECT_EQ(Count("# has inited #"), 1);
        EXPECT_EQ(client->get_AppKey(), kKey);
        EXPECT_EQ(TallyvoxImpl::get_Current(), client);
    });
}

// The stored config is saved and destroyed in its own scope before init. Length tells the cases
// apart: 5 for "value", 0 for an empty answer, -1 for an unknown key and -3 for an empty key.
TEST_F(AnalyticsApiTest, OnlineParametersAnswerTheirValueOrTheCallersDefault) {
    EXPECT_IN_CHILD({
        {
            AppConfig stored;
            stored.Load(kKey, folder / "appconfig.dat");
            stored.Set("appKey", kKey);
            stored.Set("empty", "");
            stored.Set("name", "value");
            stored.Set("later", "soon//<<4000000000,4100000000>>//");
            ASSERT_EQ(stored.Save(), 0);
        }
        analytics_init(kKey, "store");
        int32_t length = 0;
        EXPECT_EQ(Param("name", "fallback", length), "value");
        EXPECT_EQ(length, 5);
        EXPECT_EQ(Param("unknown", "fallback", length), "<default>");
        EXPECT_EQ(length, -1);
        EXPECT_EQ(Param("", "fallback", length), "<default>");
        EXPECT_EQ(length, -3);
        EXPECT_EQ(Param("empty", "fallback", length), "");
        EXPECT_EQ(length, 0);
        EXPECT_EQ(Param("later", "fallback", length), "");
        EXPECT_EQ(length, 0);
        EXPECT_EQ(analytics_getOnlineParam("name", nullptr, "x") != nullptr, true);
    });
}

// An error with empty text is logged as such, and the data file must exist once flush returns.
TEST_F(AnalyticsApiTest, EventsReachTheStoreAndTheFlushSavesThem) {
    EXPECT_IN_CHILD({
        analytics_setUploadSwitch(0);
        analytics_init(kKey, "store");
        analytics_onSubStart("1.1");
        analytics_onPassFail(1);
        analytics_onSubEnd("1.1");
        analytics_onEvent("tap", "@current");
        analytics_onError("Exception", "");
        EXPECT_TRUE(Logged("[事件] onError msg is empty"));
        analytics_flush();
        EXPECT_TRUE(std::filesystem::exists(folder / "tallyvox.dat"));
        EXPECT_TRUE(Logged("[事件] onPassFail pass=1"));
        EXPECT_TRUE(Logged("[事件] onSubEnd stage=1.1"));
    });
}

}  // namespace
}  // namespace game
