// The application's user defaults: named integers and texts in a small file of its own.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace device {

/// The values of one defaults file, read when the object is made. Not locked: one owner at a time.
class UserDefaults {
public:
    /// Reads `path` (a missing or unreadable file gives no values; unreadable lines are skipped).
    explicit UserDefaults(std::string path);

    /// The value read as a decimal integer; 0 when it is missing or not a number.
    int64_t GetInteger(const std::string& name) const;
    void SetInteger(const std::string& name, int64_t value);
    /// The value's text; empty when missing.
    std::string GetString(const std::string& name) const;
    void SetString(const std::string& name, const std::string& value);

    /// Writes every value to the file (a temporary file renamed into place); false when it could not be
    /// written, the old file then staying as it was.
    bool Synchronize();

private:
    std::string path;
    std::map<std::string, std::string> values;
};

}  // namespace device
