// A small persistent dictionary of texts in a scrambled, checksummed file of its own format.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace game {

class ByteBuffer;

/// An ordered map of texts (keys in byte order) with its file. A value may end with a validity window,
/// payload + "//<<" + from + "," + to + ">>//" in seconds since 1970 (a missing or negative bound is
/// now); outside it the value reads as absent. Takes no lock: the owner serialises every call.
class AppSettings {
public:
    /// Most entries a file may hold.
    static constexpr int32_t MaxEntries = 10000;

    /// `now` answers seconds since 1970 (the engine's wall clock when empty).
    explicit AppSettings(std::function<int64_t()> now = {});
    virtual ~AppSettings() = default;

    /// Appends the file's bytes (at least 1,024: filler pads short ones) to an empty buffer.
    void save(ByteBuffer& buffer);
    /// Replaces the file at `path` with the buffer's bytes (written to a temporary file that is renamed
    /// into place), creating missing folders; 0, or -1 when the path or a folder or the file failed.
    int32_t save(const std::string& path, ByteBuffer& buffer);
    /// Reads the file into `buffer` (the reader's form); its size, or -1 when it is missing, unreadable
    /// or empty.
    int32_t load(const std::string& path, ByteBuffer& buffer);
    /// Replaces the entries by the file held in `buffer` (reader's form, unscrambled in place); the bytes
    /// consumed, or -1 with no entries left when the file is refused.
    int32_t load(ByteBuffer& buffer);

    /// The value of `key` within its window, else `defaultValue`.
    std::string Get(const std::string& key, const std::string& defaultValue) const;
    /// Inserts the key or replaces its value.
    void Set(const std::string& key, const std::string& value);
    /// Removes every entry.
    void Clear();

    const std::map<std::string, std::string>& get_Entries() const { return entries; }

protected:
    int64_t Now() const;

    std::function<int64_t()> now;
    std::map<std::string, std::string> entries;
};

}  // namespace game
