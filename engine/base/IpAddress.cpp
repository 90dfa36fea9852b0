// Address texts through inet_pton and inet_ntop.
#include "engine/base/IpAddress.h"

#include <arpa/inet.h>

#include <cstring>

#include "engine/base/Exception.h"

namespace engine {

// Keeps both address families in one 16-byte array, with the family deciding how many bytes count.
// A new object is the IPv4 loopback, and the factories replace its bytes. Parse tries IPv4 before
// IPv6 and builds its result through those factories.
IpAddress::IpAddress() {
    bytes[0] = 127;
    bytes[3] = 1;
}

IpAddress IpAddress::FromV4(const std::array<uint8_t, 4>& value) {
    IpAddress address;
    address.bytes = {};
    std::memcpy(address.bytes.data(), value.data(), 4);
    return address;
}

IpAddress IpAddress::FromV6(const std::array<uint8_t, 16>& value) {
    IpAddress address;
    address.family = AddressFamily::InterNetworkV6;
    address.bytes = value;
    return address;
}

IpAddress IpAddress::IPv6Loopback() {
    std::array<uint8_t, 16> value{};
    value[15] = 1;
    return FromV6(value);
}

IpAddress IpAddress::Parse(std::string_view text) {
    // inet_pton needs a terminating null, which a string_view does not promise.
    const std::string copy(text);
    std::array<uint8_t, 4> v4{};
    if (::inet_pton(AF_INET, copy.c_str(), v4.data()) == 1) {
        return FromV4(v4);
    }
    std::array<uint8_t, 16> v6{};
    if (::inet_pton(AF_INET6, copy.c_str(), v6.data()) == 1) {
        return FromV6(v6);
    }
    throw FormatError("IpAddress::Parse: \"" + copy + "\" is not an IP address");
}

// The view points into this object, so it must not outlive it.
std::string_view IpAddress::get_Bytes() const {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()),
                            family == AddressFamily::InterNetwork ? 4 : 16);
}

std::string IpAddress::ToString() const {
    char text[INET6_ADDRSTRLEN] = {};
    const int af = family == AddressFamily::InterNetwork ? AF_INET : AF_INET6;
    ::inet_ntop(af, bytes.data(), text, sizeof text);
    return text;
}

bool IpAddress::operator==(const IpAddress& other) const {
    return family == other.family && get_Bytes() == other.get_Bytes();
}

}  // namespace engine
