// Host-name lookup through the system resolver.
#pragma once

#include <string>
#include <vector>

#include "engine/base/IpAddress.h"

namespace engine {

class Dns {
public:
    /// Every address of `host` (IPv4 and IPv6, in the resolver's order, without repeats); an address
    /// text resolves to itself. An empty name raises `ArgumentError`; a name that does not resolve
    /// raises `IOError` naming it. Blocks while the resolver works.
    static std::vector<IpAddress> Resolve(const std::string& host);
};

}  // namespace engine
