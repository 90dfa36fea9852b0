// An IPv4 or IPv6 address.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

/// The runtime's address family numbers.
enum class AddressFamily : int32_t { InterNetwork = 2, InterNetworkV6 = 23 };

class IpAddress {
public:
    /// 127.0.0.1.
    IpAddress();
    /// From 4 (IPv4) or 16 (IPv6) bytes in network order.
    static IpAddress FromV4(const std::array<uint8_t, 4>& bytes);
    static IpAddress FromV6(const std::array<uint8_t, 16>& bytes);
    /// Dotted IPv4 or textual IPv6; anything else raises `FormatError`.
    static IpAddress Parse(std::string_view text);
    /// 127.0.0.1 and ::1.
    static IpAddress Loopback() { return IpAddress(); }
    static IpAddress IPv6Loopback();

    /// IPv4 or IPv6.
    AddressFamily get_AddressFamily() const { return family; }
    /// The 4 or 16 bytes in network order.
    std::string_view get_Bytes() const;
    /// "127.0.0.1" or the compressed IPv6 text ("::1").
    std::string ToString() const;
    bool operator==(const IpAddress& other) const;

private:
    AddressFamily family = AddressFamily::InterNetwork;
    std::array<uint8_t, 16> bytes{};
};

}  // namespace engine
