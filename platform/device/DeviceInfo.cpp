// DeviceInfo: the application's identity, kernel facts, environment settings and the vendor identifier.
#include "platform/device/DeviceInfo.h"

#include <sys/utsname.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "engine/base/Sha1.h"
#include "engine/base/Text.h"

namespace device {
namespace {

// Answers questions about the machine and the application from the kernel, environment variables
// and small files. `Configure` and `Identity` share one stored identity under one lock and pass it
// by value, so a caller works on its own copy. The other queries store nothing and read their
// source anew on each call. Lock and identity are allocated on first use and not freed, so they
// remain usable during static destruction.
std::mutex& IdentityLock() {
    static std::mutex* lock = new std::mutex();
    return *lock;
}

AppIdentity& StoredIdentity() {
    static AppIdentity* identity = new AppIdentity();
    return *identity;
}

// A variable set to an empty text counts as unset, and the search moves on to the next name.
std::string FirstSetVariable(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

std::string FirstLine(const std::string& path, size_t limit) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) {
        return {};
    }
    line = engine::Trim(line);
    // The cut comes after trimming, so blanks around the text do not use up `limit`.
    return line.substr(0, limit);
}

}  // namespace

void DeviceInfo::Configure(AppIdentity identity) {
    std::lock_guard<std::mutex> hold(IdentityLock());
    StoredIdentity() = std::move(identity);
}

AppIdentity DeviceInfo::Identity() {
    std::lock_guard<std::mutex> hold(IdentityLock());
    return StoredIdentity();
}

std::string DeviceInfo::SystemVersion() {
    utsname names{};
    return ::uname(&names) == 0 ? std::string(names.release) : std::string();
}

std::string DeviceInfo::Model() {
    utsname names{};
    return ::uname(&names) == 0 ? std::string(names.machine) : std::string();
}

std::string DeviceInfo::Brand(const std::string& vendorFile) {
    return FirstLine(vendorFile, 256);
}

std::string DeviceInfo::Language() {
    std::string value = FirstSetVariable({"LANGUAGE"});
    // LANGUAGE may hold a list: "de_DE:en" gives "de_DE". Without a colon `find` returns `npos`
    // and the whole text stays.
    value = value.substr(0, value.find(':'));
    if (value.empty()) {
        value = FirstSetVariable({"LC_ALL", "LC_MESSAGES", "LANG"});
    }
    // "en_US.UTF-8" becomes "en_US" here and "en-US" in the loop below; cutting first lets
    // "C.UTF-8" count as "C".
    value = value.substr(0, value.find_first_of(".@"));
    if (value == "C" || value == "POSIX") {
        return {};
    }
    for (char& c : value) {
        c = c == '_' ? '-' : c;
    }
    return value;
}

std::string DeviceInfo::Proxy() {
    std::string value = FirstSetVariable({"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"});
    const size_t scheme = value.find("://");
    if (scheme != std::string::npos) {
        value.erase(0, scheme + 3);
    }
    value = value.substr(0, value.find('/'));
    // The last "@" is used, so a password that contains one is still removed whole.
    const size_t at = value.rfind('@');
    if (at != std::string::npos) {
        value.erase(0, at + 1);
    }
    std::string host = value;
    std::string port;
    // A bracketed IPv6 host has colons of its own, so the port is sought only behind the bracket:
    // "[a:b]:3128" gives the host "[a:b]" and the port "3128".
    if (!value.empty() && value.front() == '[') {
        const size_t close = value.find(']');
        host = value.substr(0, close == std::string::npos ? value.size() : close + 1);
        if (close != std::string::npos && close + 1 < value.size() && value[close + 1] == ':') {
            port = value.substr(close + 2);
        }
    } else if (const size_t colon = value.rfind(':'); colon != std::string::npos) {
        host = value.substr(0, colon);
        port = value.substr(colon + 1);
    }
    if (host.empty()) {
        return {};
    }
    long number = 0;
    // Nine digits fit even a 32-bit `long`. A port that is longer or has other characters leaves
    // `number` at 0, which becomes 80.
    if (!port.empty() && port.size() <= 9 && port.find_first_not_of("0123456789") == std::string::npos) {
        number = std::strtol(port.c_str(), nullptr, 10);
    }
    return host + ":" + std::to_string(number < 1 ? 80 : number);
}

std::string DeviceInfo::VendorId(const std::string& appId, const std::vector<std::string>& machineIdFiles) {
    std::array<uint8_t, 16> machine{};
    bool found = false;
    for (const std::string& path : machineIdFiles) {
        // The limit of 64 exceeds the 32 digits wanted, so an overlong line fails the length test
        // instead of being cut to fit.
        const std::string text = FirstLine(path, 64);
        found = text.size() == 32;
        // Stops at the first character that is no hex digit; the bytes written so far are
        // overwritten by the next file or dropped with the empty result.
        for (size_t i = 0; found && i < 16; ++i) {
            const int high = engine::HexDigitValue(text[2 * i]);
            const int low = engine::HexDigitValue(text[2 * i + 1]);
            found = high >= 0 && low >= 0;
            machine[i] = static_cast<uint8_t>(high * 16 + low);
        }
        if (found) {
            break;
        }
    }
    if (!found) {
        return {};
    }
    // The hash covers the 16 raw machine bytes, then the bytes of `appId`; changing this order or
    // form would change every identifier already handed out.
    std::vector<uint8_t> name(machine.begin(), machine.end());
    name.insert(name.end(), appId.begin(), appId.end());
    std::array<uint8_t, 20> digest = engine::Sha1::Hash(name);
    digest[6] = static_cast<uint8_t>((digest[6] & 0x0F) | 0x50);  // version 5: name-based, SHA-1
    digest[8] = static_cast<uint8_t>((digest[8] & 0x3F) | 0x80);  // the RFC 4122 variant
    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    // Uses the first 16 of the 20 digest bytes; the hyphens split the digits into groups of 8, 4,
    // 4, 4 and 12.
    for (size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

}  // namespace device
