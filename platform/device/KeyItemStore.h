// The keychain of the analytics client: named text items that outlive the application's own files.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace device {

/// Named text items (an item name is any byte string). Implementations lock on their own.
class KeyItemStore {
public:
    virtual ~KeyItemStore() = default;

    /// The item's text; none when the item is missing or cannot be read.
    virtual std::optional<std::string> Read(const std::string& name) = 0;
    /// Stores `value` under `name`, writing only when it differs from what is stored; false when it
    /// could not be stored.
    virtual bool Write(const std::string& name, const std::string& value) = 0;

    /// The store every library uses: files under `FileKeyItemStore::DefaultFolder()` unless a test
    /// installed another.
    static KeyItemStore& Shared();
    /// Makes `store` the shared one (null restores the default); returns the previous one.
    static KeyItemStore* Install(KeyItemStore* store);
};

/// One file per item in a folder of mode 0700, each file of mode 0600 and replaced atomically (temporary
/// file, fsync, rename, folder fsync). File names are the item names with every byte outside
/// [A-Za-z0-9_-] written as %XX, so no name can leave the folder. The first read or write removes the
/// temporaries that writers killed mid-write left in the folder.
class FileKeyItemStore : public KeyItemStore {
public:
    /// Largest item text read back, in bytes; a larger file reads as missing, as does one that is not a
    /// regular file (a named pipe or a device, which would block or never end).
    static constexpr size_t MaxItemBytes = 64 * 1024;

    /// `folder` is created (with its parents) at the first write.
    explicit FileKeyItemStore(std::string folder);

    std::optional<std::string> Read(const std::string& name) override;
    bool Write(const std::string& name, const std::string& value) override;

    /// The item's file, empty when the name cannot be a file name (too long, or no folder).
    std::string PathOf(const std::string& name) const;
    /// "keychain" in the user's data folder ($XDG_DATA_HOME, else $HOME/.local/share), outside every
    /// application's own folder; empty when neither is set.
    static std::string DefaultFolder();

private:
    std::optional<std::string> ReadLocked(const std::string& path) const;
    void SweepLocked();

    std::mutex mutex;
    std::string folder;
    bool swept = false;
};

/// Test double: items in memory, counting the writes that reached the store.
class MemoryKeyItemStore : public KeyItemStore {
public:
    std::optional<std::string> Read(const std::string& name) override;
    bool Write(const std::string& name, const std::string& value) override;

    int get_WriteCount() const;
    std::map<std::string, std::string> Items() const;

private:
    mutable std::mutex mutex;
    std::map<std::string, std::string> items;
    int writes = 0;
};

}  // namespace device
