// LinuxReachability over routing tables, interface lists and network class folders made for the test.
#include "platform/device/Reachability.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/TempFolder.h"

namespace device {
namespace {

constexpr const char* kHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

std::string Route(const std::string& name, const std::string& destination, const std::string& flags,
                  int metric, const std::string& mask = "00000000") {
    return name + "\t" + destination + "\t0102A8C0\t" + flags + "\t0\t0\t" + std::to_string(metric) + "\t" +
           mask + "\t0\t0\t0\n";
}

class LinuxReachabilityTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder / "net/wlan0/wireless");
        std::filesystem::create_directories(folder / "net/wlp2s0/phy80211");
        std::filesystem::create_directories(folder / "net/eth0");
    }

    int32_t StatusWith(const std::string& routes, std::vector<LinuxReachability::Interface> interfaces) {
        std::ofstream(folder / "route") << kHeader << routes;
        LinuxReachability monitor(folder / "route", folder / "net", [interfaces] { return interfaces; });
        return monitor.CurrentStatus();
    }

    engine::test::TempFolder folder;
};

TEST_F(LinuxReachabilityTest, TheDefaultRouteAndItsInterfaceDecide) {
    const std::vector<LinuxReachability::Interface> allUp = {
        {"lo", true, true}, {"eth0", true, true}, {"wlan0", true, true}, {"wlp2s0", true, true}};
    struct Case {
        const char* what;
        std::string routes;
        std::vector<LinuxReachability::Interface> interfaces;
        int32_t status;
    };
    const Case cases[] = {
        {"no routes", "", allUp, Reachability::NotReachable},
        {"only a local network", Route("eth0", "0002A8C0", "0001", 0, "00FFFFFF"), allUp,
         Reachability::NotReachable},
        {"a cable", Route("eth0", "00000000", "0003", 100), allUp, Reachability::ReachableOther},
        {"wireless", Route("wlan0", "00000000", "0003", 600), allUp, Reachability::ReachableViaWiFi},
        {"wireless, by its phy entry", Route("wlp2s0", "00000000", "0003", 600), allUp,
         Reachability::ReachableViaWiFi},
        {"the lower metric wins",
         Route("wlan0", "00000000", "0003", 600) + Route("eth0", "00000000", "0003", 100), allUp,
         Reachability::ReachableOther},
        {"a default route that is not up", Route("wlan0", "00000000", "0002", 600), allUp,
         Reachability::NotReachable},
        {"its interface down",
         Route("wlan0", "00000000", "0003", 600),
         {{"wlan0", false, false}, {"eth0", true, true}},
         Reachability::NotReachable},
        {"its interface up without a link",
         Route("wlan0", "00000000", "0003", 600),
         {{"wlan0", true, false}},
         Reachability::NotReachable},
        {"its interface missing",
         Route("wlan0", "00000000", "0003", 600),
         {{"eth0", true, true}},
         Reachability::NotReachable},
        {"a name that is not an interface name",
         Route("..", "00000000", "0003", 0),
         {{"..", true, true}},
         Reachability::NotReachable},
        {"a damaged line", "eth0\t00000000\n" + Route("wlan0", "00000000", "0003", 600), allUp,
         Reachability::ReachableViaWiFi},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StatusWith(c.routes, c.interfaces), c.status) << c.what;
    }
}

TEST_F(LinuxReachabilityTest, AnUnreadableRoutingTableIsUnknown) {
    LinuxReachability monitor(folder / "missing", folder / "net", [] {
        return std::vector<LinuxReachability::Interface>{{"eth0", true, true}};
    });
    EXPECT_EQ(monitor.CurrentStatus(), Reachability::Unknown);
}

TEST(LinuxReachability, TheSystemGivesAStatus) {
    const int32_t status = LinuxReachability().CurrentStatus();
    EXPECT_GE(status, Reachability::Unknown);
    EXPECT_LE(status, Reachability::ReachableViaWiFi);
}

}  // namespace
}  // namespace device
