// AppConfig: loading the remote parameters of this application key and looking them up.
#include "game/analytics/AppConfig.h"

#include <cstring>
#include <limits>

#include "game/analytics/ByteBuffer.h"

namespace game {

// Both members are set before the read, so Save has its key and path even when reading fails and
// -1 is returned.
int32_t AppConfig::Load(const std::string& key, const std::string& path) {
    appKey = key;
    filePath = path;
    ByteBuffer buffer(1024);
    if (load(path, buffer) <= 0) {
        return -1;
    }
    const int32_t result = load(buffer);
    const auto stored = entries.find("appKey");
    // A missing entry compares as empty text, so for a non-empty key it leads to the same reset as
    // a foreign key.
    if ((stored == entries.end() ? std::string() : stored->second) == appKey) {
        return result;
    }
    // Another application's parameters, or none that can be read: start over with this key alone.
    entries.clear();
    entries["appKey"] = appKey;
    Save();
    return 0;
}

int32_t AppConfig::Save() {
    ByteBuffer buffer(1024);
    save(buffer);
    return save(filePath, buffer);
}

int32_t AppConfig::GetParam(const char* key, char* buffer, int32_t length, const char* defaultValue) const {
    if (key == nullptr || *key == '\0') {
        return -3;
    }
    // Checked before Get, whose result alone would not tell a stored value from the default.
    if (entries.find(key) == entries.end()) {
        if (buffer == nullptr || length <= 0 || defaultValue == nullptr) {
            return -1;
        }
        const size_t size = std::strlen(defaultValue);
        // The default may fill the buffer exactly, as no terminator is added; an empty or longer
        // one gives -2.
        if (size == 0 || size > static_cast<size_t>(length)) {
            return -2;
        }
        std::memcpy(buffer, defaultValue, size);
        return -1;
    }
    const std::string value = Get(key, defaultValue ? defaultValue : "");
    if (value.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        return -2;
    }
    const auto size = static_cast<int32_t>(value.size());
    // A null buffer only asks for the size: for "hello" the answer is 5, a 5-byte buffer then
    // receives it, and a 4-byte one gives -2.
    if (buffer != nullptr && length > 0 && size > 0) {
        if (size > length) {
            return -2;
        }
        std::memcpy(buffer, value.data(), value.size());
    }
    return size;
}

}  // namespace game
