// getaddrinfo over both families, one entry per distinct address.
#include "engine/base/Dns.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "engine/base/Exception.h"

namespace engine {

// Passes the name to getaddrinfo once, turns each IPv4 or IPv6 result into an IpAddress and keeps
// the first appearance of each, so the resolver's order survives the removal of repeats.
std::vector<IpAddress> Dns::Resolve(const std::string& host) {
    if (host.empty()) {
        throw ArgumentError("Dns::Resolve: the host name is empty");
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;  // one entry per address rather than one per socket type
    addrinfo* found = nullptr;
    const int result = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    // getaddrinfo reports through its return value, hence gai_strerror instead of errno; on
    // failure there is no list to free.
    if (result != 0) {
        throw IOError("Dns::Resolve: " + std::string(::gai_strerror(result)) + " \"" + host + "\"");
    }
    std::vector<IpAddress> addresses;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        IpAddress address;
        if (entry->ai_family == AF_INET) {
            std::array<uint8_t, 4> bytes{};
            std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr, 4);
            address = IpAddress::FromV4(bytes);
        } else if (entry->ai_family == AF_INET6) {
            std::array<uint8_t, 16> bytes{};
            std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr, 16);
            address = IpAddress::FromV6(bytes);
        } else {
            continue;
        }
        // The list may carry an address twice; only the first is kept.
        if (std::find(addresses.begin(), addresses.end(), address) == addresses.end()) {
            addresses.push_back(address);
        }
    }
    ::freeaddrinfo(found);
    return addresses;
}

}  // namespace engine
