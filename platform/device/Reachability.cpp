// Reachability: the shared monitor, and the Linux one over the routing table and the interfaces.
#include "platform/device/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

namespace device {
namespace {

// Works out the network status from the routing table, the interface list and the network class
// folder, and holds the monitor that Shared prefers over the system one. CurrentStatus reads the
// sources afresh on each call: it picks the default route with the lowest metric, checks that its
// interface is up and running, then looks for a wireless entry. The sources are given to the
// constructor, so the same steps can run over other files and lists.
std::atomic<Reachability*> installed{nullptr};

std::vector<LinuxReachability::Interface> SystemInterfaces() {
    std::vector<LinuxReachability::Interface> list;
    ifaddrs* first = nullptr;
    if (::getifaddrs(&first) != 0) {
        // An empty list makes CurrentStatus answer NotReachable, since no interface can match the
        // route.
        return list;
    }
    for (const ifaddrs* a = first; a != nullptr; a = a->ifa_next) {
        if (a->ifa_name != nullptr) {
            list.push_back({a->ifa_name, (a->ifa_flags & IFF_UP) != 0, (a->ifa_flags & IFF_RUNNING) != 0});
        }
    }
    ::freeifaddrs(first);
    return list;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// An interface name as the kernel gives it; anything else is never used in a path.
bool IsInterfaceName(const std::string& name) {
    // The name becomes part of a path below the class folder, so a slash or a dot name could lead
    // out of it.
    return !name.empty() && name.size() < IFNAMSIZ && name != "." && name != ".." &&
           name.find('/') == std::string::npos;
}

// The whole text must be hex: "00000000" gives 0, while "00G0" stops at the G and fails. The value
// is overwritten even on failure.
bool ReadHex(const std::string& text, unsigned long& value) {
    char* end = nullptr;
    value = std::strtoul(text.c_str(), &end, 16);
    return !text.empty() && end != nullptr && *end == '\0';
}

}  // namespace

Reachability& Reachability::Shared() {
    static LinuxReachability* system = new LinuxReachability();
    Reachability* monitor = installed.load();
    return monitor ? *monitor : *system;
}

Reachability* Reachability::Install(Reachability* monitor) {
    return installed.exchange(monitor);
}

LinuxReachability::LinuxReachability(std::string routes, std::string classFolder, InterfaceList list)
    : routeTable(std::move(routes)),
      netClassFolder(std::move(classFolder)),
      interfaces(list ? std::move(list) : InterfaceList(&SystemInterfaces)) {}

int32_t LinuxReachability::CurrentStatus() {
    std::ifstream table(routeTable);
    std::string line;
    // This also consumes the heading line. A table that cannot be opened or has no first line
    // gives Unknown, while a heading without routes gives NotReachable.
    if (!table || !std::getline(table, line)) {
        return Unknown;
    }
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; addresses and flags in hex.
    constexpr unsigned long routeUp = 0x1;
    std::string best;
    unsigned long bestMetric = std::numeric_limits<unsigned long>::max();
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, flags, references, use, metric, mask;
        fields >> name >> destination >> gateway >> flags >> references >> use >> metric >> mask;
        unsigned long destinationValue = 1, flagsValue = 0, maskValue = 1;
        // Destination and mask must both be zero, which is what makes a route match every address;
        // short or malformed lines are skipped.
        if (!fields || !ReadHex(destination, destinationValue) || !ReadHex(flags, flagsValue) ||
            !ReadHex(mask, maskValue) || destinationValue != 0 || maskValue != 0 ||
            (flagsValue & routeUp) == 0) {
            continue;
        }
        char* end = nullptr;
        const unsigned long metricValue = std::strtoul(metric.c_str(), &end, 10);
        // With metrics 100 and 600 the route with 100 wins, and on a tie the earlier line stays.
        // The test for an empty best lets the first route in even at the largest metric.
        if (IsInterfaceName(name) && end != nullptr && *end == '\0' &&
            (best.empty() || metricValue < bestMetric)) {
            best = name;
            bestMetric = metricValue;
        }
    }
    if (best.empty()) {
        return NotReachable;
    }
    bool usable = false;
    // getifaddrs lists an interface once per address, so one matching entry that is up and running
    // is enough.
    for (const Interface& i : interfaces()) {
        usable = usable || (i.name == best && i.up && i.running);
    }
    if (!usable) {
        return NotReachable;
    }
    const std::string folder = netClassFolder + "/" + best;
    return Exists(folder + "/wireless") || Exists(folder + "/phy80211") ? ReachableViaWiFi : ReachableOther;
}

}  // namespace device
