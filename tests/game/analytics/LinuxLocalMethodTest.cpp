// LinuxLocalMethod over recorded HTTP, fixed reachability and a configured application identity.
#include "game/analytics/LinuxLocalMethod.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/Clock.h"
#include "engine/base/ScriptedClock.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/Http.h"
#include "platform/device/Reachability.h"
#include "tests/support/TempFolder.h"

namespace game {
namespace {

// Drives LinuxLocalMethod with its surroundings replaced: recorded HTTP answers, a fixed
// reachability status, a configured application identity and a scripted clock. The callback of a
// request fills a Completion, whose -1 defaults and call count tell a completion that never came
// from one that reports status 0. The HTTP transport and the DeviceInfo configuration outlive a
// single test, so teardown resets both, while the reachability monitor is swapped and put back
// within its own loop.
struct Completion {
    int32_t requestId = -1;
    int32_t status = -1;
    std::string body;
    int32_t length = -1;
    bool terminated = false;
    int calls = 0;
};

class LinuxLocalMethodTest : public testing::Test {
protected:
    void SetUp() override { previousHttp = device::Http::Install(&http); }
    void TearDown() override {
        device::Http::Install(previousHttp);
        // The identity test expects empty texts before it configures anything, which holds only if
        // earlier tests leave no configuration behind.
        device::DeviceInfo::Configure({});
    }

    // The callback keeps a reference to result, so result must live until the completion has run;
    // here that happens before HttpRequest returns.
    bool Request(const char* url, const char* method, const char* body, int32_t length, Completion& result) {
        return platform.HttpRequest(7, url, method, body, length, 10000,
                                    [&result](int32_t id, int32_t status, const char* text, int32_t size) {
                                        result.requestId = id;
                                        result.status = status;
                                        result.body.assign(text, static_cast<size_t>(size));
                                        result.length = size;
                                        // Looks one byte past the reported size: the text must end
                                        // in a zero that the length does not count.
                                        result.terminated = text[size] == '\0';
                                        ++result.calls;
                                    });
    }

    LinuxLocalMethod platform;
    device::RecordingHttp http;
    device::Http* previousHttp = nullptr;
    engine::test::TempFolder folder;
};

TEST_F(LinuxLocalMethodTest, RequestsGoThroughTheTransportAndCompleteOnceInsideTheCall) {
    // The explicit 6 keeps the embedded zero and the x after it; the literal alone would end at
    // the zero.
    http.Answer(200, std::string("OK\r\n\0x", 6));
    Completion get;
    // A GET drops the body it is given, as the empty body in the recorded call shows further down.
    EXPECT_TRUE(Request("https://logger.example/a", "GET", "ignored", 7, get));
    EXPECT_EQ(get.calls, 1);
    EXPECT_EQ(get.requestId, 7);
    EXPECT_EQ(get.status, 200);
    EXPECT_EQ(get.body, std::string("OK\r\n\0x", 6));
    EXPECT_EQ(get.length, 6);
    EXPECT_TRUE(get.terminated);

    http.Answer(0, "");  // no answer: still one completion, with status 0
    Completion post;
    // The length 7 bounds the body, not the zero inside it, so the B still has to arrive.
    EXPECT_TRUE(Request("https://logger.example/b", "POST", "log=A\0B", 7, post));
    EXPECT_EQ(post.calls, 1);
    EXPECT_EQ(post.status, 0);
    EXPECT_EQ(post.length, 0);

    const auto calls = http.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "GET");
    EXPECT_EQ(calls[0].body, "");
    EXPECT_EQ(calls[1].url, "https://logger.example/b");
    EXPECT_EQ(calls[1].body, std::string("log=A\0B", 7));
    EXPECT_EQ(calls[1].timeoutMs, 10000);
}

TEST_F(LinuxLocalMethodTest, UnknownMethodsAndRequestsThatCannotStartAnswerFalseWithoutACompletion) {
    // Method names are compared with case, so "get" is refused like "PUT". The cast gives the list
    // a single element type, which a bare nullptr would prevent.
    for (const char* method : {"PUT", "get", "", static_cast<const char*>(nullptr)}) {
        Completion result;
        EXPECT_FALSE(Request("https://logger.example/", method, nullptr, 0, result))
            << (method ? method : "null");
        EXPECT_EQ(result.calls, 0);
    }
    Completion noUrl;
    EXPECT_FALSE(Request(nullptr, "GET", nullptr, 0, noUrl));
    EXPECT_TRUE(http.Calls().empty());

    // Unlike status 0, which completes with an empty body, a failed setup is reported by the
    // return value alone.
    http.Answer(device::Http::SetupFailed, "");
    Completion refused;
    EXPECT_FALSE(Request("http://logger.example/", "GET", nullptr, 0, refused));
    EXPECT_EQ(refused.calls, 0);
}

TEST_F(LinuxLocalMethodTest, NetworkAndReachabilityFollowTheMonitor) {
    struct Case {
        int32_t status;
        std::string network;
        int32_t reachable;
    };
    // Only WiFi has a network name; another kind of connection reads as "" yet still counts as
    // reachable.
    const Case cases[] = {
        {device::Reachability::ReachableViaWiFi, "WIFI", 1},
        {device::Reachability::ReachableOther, "", 1},
        {device::Reachability::NotReachable, "", 0},
        {device::Reachability::Unknown, "", 1},  // a monitor without an answer does not hold uploads back
    };
    for (const Case& c : cases) {
        device::FixedReachability monitor(c.status);
        device::Reachability* previous = device::Reachability::Install(&monitor);
        EXPECT_EQ(platform.GetNetwork(), c.network) << c.status;
        EXPECT_EQ(platform.IsNetworkReachable(), c.reachable) << c.status;
        device::Reachability::Install(previous);
    }
}

TEST_F(LinuxLocalMethodTest, IdentityTextsComeFromTheConfiguredApplication) {
    EXPECT_EQ(platform.GetVersion(), "");
    EXPECT_EQ(platform.GetResolution(), "");
    EXPECT_EQ(platform.GetFilesPath(), "");
    EXPECT_EQ(platform.GetDefaultAppKey(), "");
    EXPECT_EQ(platform.GetDefaultChannel(), "");

    device::DeviceInfo::Configure({"side-brawler", "1.2.3", 1366, 768, 1.5f, folder / "data/analytics/"});
    EXPECT_EQ(platform.GetVersion(), "1.2.3");
    // The size is multiplied by the scale: 1366 * 1.5 = 2049 and 768 * 1.5 = 1152.
    EXPECT_EQ(platform.GetResolution(), "2049*1152");
    // The configured folder ends in a slash and the answer does not.
    EXPECT_EQ(platform.GetFilesPath(), folder / "data/analytics");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "data/analytics"));
    EXPECT_EQ(platform.GetDocumentsPath(), folder / "data/analytics");
    EXPECT_EQ(platform.GetDeviceId(), device::DeviceInfo::VendorId("side-brawler"));
    EXPECT_EQ(platform.GetDeviceId(), platform.GetDeviceId());
}

TEST_F(LinuxLocalMethodTest, TheInstallTimeIsStoredByTheFirstCallAndKept) {
    // The clock counts microseconds while the install time is in seconds, hence the factor of
    // 1000000.
    engine::ScriptedClock clock(1700000000LL * 1000000);
    const engine::Clock::ScopedSource scoped(clock);
    EXPECT_EQ(platform.GetInstallTime(), 1700000000);  // without a files folder nothing is kept
    clock.Advance(5 * 1000000);
    EXPECT_EQ(platform.GetInstallTime(), 1700000005);

    device::DeviceInfo::Configure({"side-brawler", "1.0", 0, 0, 1.0f, folder.get_Path()});
    // This is the first call with a folder, so 1700000005 is stored. The later jump to 1800000000
    // and a second object both still read that value, which shows it lives in the file and not in
    // the object.
    EXPECT_EQ(platform.GetInstallTime(), 1700000005);
    clock.set_UnixMicros(1800000000LL * 1000000);
    EXPECT_EQ(platform.GetInstallTime(), 1700000005);
    EXPECT_EQ(LinuxLocalMethod().GetInstallTime(), 1700000005);
    EXPECT_TRUE(std::filesystem::exists(folder / LinuxLocalMethod::UserDefaultsFile));
}

TEST(ILocalMethod, TheInstanceIsTheLinuxOneUnlessReplaced) {
    ILocalMethod& first = ILocalMethod::Instance();
    // Comparing addresses shows one shared object, not two equal ones.
    EXPECT_EQ(&first, &ILocalMethod::Instance());
    EXPECT_NE(dynamic_cast<LinuxLocalMethod*>(&first), nullptr);
    EXPECT_STREQ(first.GetExtraText(), "");
}

}  // namespace
}  // namespace game
