// UserDefaults: one "name value" line per entry, both percent-encoded, so any bytes survive.
#include "platform/device/UserDefaults.h"

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <span>
#include <vector>

#include "engine/base/File.h"
#include "platform/device/PercentText.h"

namespace device {

// Keeps named texts in a map that is filled from the file here and written back only by
// Synchronize, so changes are lost without that call. Integers are stored as decimal text in the
// same map, and the getters answer 0 or an empty text for a missing name. If a name occurs on
// several lines, the last one wins.
UserDefaults::UserDefaults(std::string file) : path(std::move(file)) {
    std::string text;
    try {
        text = engine::File::ReadAllText(path);
    } catch (const std::exception&) {
        return;
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line counts even without a line end.
        end = end == std::string::npos ? text.size() : end;
        const std::string_view line(text.data() + start, end - start);
        const size_t blank = line.find(' ');
        std::string name, value;
        // Encoded names hold no blank, so the first one separates the fields: "a%20b 1" gives the
        // name "a b" and the value "1".
        if (blank != std::string_view::npos && PercentDecode(line.substr(0, blank), name) &&
            PercentDecode(line.substr(blank + 1), value)) {
            values[name] = value;
        }
        start = end + 1;
    }
}

int64_t UserDefaults::GetInteger(const std::string& name) const {
    const auto found = values.find(name);
    if (found == values.end()) {
        return 0;
    }
    // strtoll reports overflow through errno and does not clear it on success, so an old error
    // would spoil a good value.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(found->second.c_str(), &end, 10);
    // The whole text must be a number in range: "12x", an empty text and "9223372036854775808" all
    // give 0.
    return errno == 0 && end != found->second.c_str() && *end == '\0' ? value : 0;
}

void UserDefaults::SetInteger(const std::string& name, int64_t value) {
    values[name] = std::to_string(value);
}

std::string UserDefaults::GetString(const std::string& name) const {
    const auto found = values.find(name);
    return found == values.end() ? std::string() : found->second;
}

void UserDefaults::SetString(const std::string& name, const std::string& value) {
    values[name] = value;
}

bool UserDefaults::Synchronize() {
    std::string text;
    for (const auto& [name, value] : values) {
        // An empty value leaves the blank at the end of the line, which the constructor reads back
        // as an empty text.
        text += PercentEncode(name) + " " + PercentEncode(value) + "\n";
    }
    try {
        engine::File::WriteAtomic(
            path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace device
