// Whether the network can be reached, and over what kind of link: the default route and its interface.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace device {

/// A network reachability monitor. Any thread.
class Reachability {
public:
    static constexpr int32_t Unknown = -1;
    static constexpr int32_t NotReachable = 0;
    /// Reachable over a link that is not wireless (a phone's cellular radio; a cable here).
    static constexpr int32_t ReachableOther = 1;
    static constexpr int32_t ReachableViaWiFi = 2;

    virtual ~Reachability() = default;

    /// One of the statuses above; `Unknown` when the system gave no answer.
    virtual int32_t CurrentStatus() = 0;

    /// The monitor every library uses: the system's unless a test installed another.
    static Reachability& Shared();
    /// Makes `monitor` the shared one (null restores the system's); returns the previous one.
    static Reachability* Install(Reachability* monitor);
};

/// The IPv4 routing table's default route (lowest metric) decides: none, or an interface that is down,
/// is not reachable; a wireless interface (one with a "wireless" or "phy80211" entry in the network class
/// folder) is Wi-Fi; any other is `ReachableOther`.
class LinuxReachability : public Reachability {
public:
    struct Interface {
        std::string name;
        bool up = false;
        bool running = false;
    };
    using InterfaceList = std::function<std::vector<Interface>()>;

    /// The sources default to /proc/net/route, /sys/class/net and getifaddrs(3); tests give their own.
    explicit LinuxReachability(std::string routeTable = "/proc/net/route",
                               std::string netClassFolder = "/sys/class/net", InterfaceList interfaces = {});

    int32_t CurrentStatus() override;

private:
    std::string routeTable;
    std::string netClassFolder;
    InterfaceList interfaces;
};

/// Test double: answers the status it was given.
class FixedReachability : public Reachability {
public:
    explicit FixedReachability(int32_t value) : status(value) {}
    int32_t CurrentStatus() override { return status; }

private:
    int32_t status;
};

}  // namespace device
