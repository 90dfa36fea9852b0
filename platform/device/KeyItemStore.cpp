// KeyItemStore: the shared store, the file store with atomic private files, and the memory double.
#include "platform/device/KeyItemStore.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <span>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/base/StaticsRegistry.h"
#include "platform/device/PercentText.h"

namespace device {
namespace {

// Picks the process-wide item store and implements the file-backed and in-memory kinds. Shared
// answers with the pointer held here, or else with a file store that is built once and never
// freed. In the file store, Read and Write take the mutex, sweep old temporaries once and turn the
// name into a path, where an empty path marks a name that has no file. Write then compares with
// the stored text before it makes the folder and replaces the file.
std::atomic<KeyItemStore*> installed{nullptr};

bool MakeFolders(const std::string& folder) {
    // Makes one folder per round, parents first: "/a/b" gives "/a", then "/a/b" once find returns
    // npos. A part that already exists is no failure.
    for (size_t slash = 1; slash != std::string::npos;) {
        slash = folder.find('/', slash + 1);
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    struct stat info {};
    // mkdir reports EEXIST for a plain file too, so the full path still has to prove it is a
    // folder.
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

KeyItemStore& KeyItemStore::Shared() {
    static FileKeyItemStore* files = new FileKeyItemStore(FileKeyItemStore::DefaultFolder());
    KeyItemStore* store = installed.load();
    return store ? *store : *files;
}

KeyItemStore* KeyItemStore::Install(KeyItemStore* store) {
    engine::StaticsRegistry::Register("device.KeyItemStore.installed", [] { installed.store(nullptr); });
    // The store is not owned: whoever installs it keeps it alive while it is shared, and can put
    // the returned one back later.
    return installed.exchange(store);
}

FileKeyItemStore::FileKeyItemStore(std::string itemFolder) : folder(std::move(itemFolder)) {
    // PathOf adds its own slash. A lone "/" is kept, because an empty folder means that no item
    // has a file.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
}

std::string FileKeyItemStore::DefaultFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative value is passed over, as its meaning would change with the working directory.
    if (data != nullptr && data[0] == '/') {
        return std::string(data) + "/keychain";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/share/keychain";
    }
    return {};
}

std::string FileKeyItemStore::PathOf(const std::string& name) const {
    const std::string file = PercentEncode(name);
    // The limit counts encoded characters: a name of 66 slashes becomes 198 and passes, one of 67
    // becomes 201 and is refused.
    if (folder.empty() || file.empty() || file.size() > 200) {
        return {};
    }
    return folder + "/" + file;
}

std::optional<std::string> FileKeyItemStore::ReadLocked(const std::string& path) const {
    if (path.empty()) {
        return std::nullopt;
    }
    // Missing, unreadable, too large or not a regular file (a named pipe would block the caller): none.
    try {
        const std::vector<uint8_t> bytes = engine::File::ReadAllBytes(path, MaxItemBytes);
        return std::string(bytes.begin(), bytes.end());
    } catch (const engine::Exception&) {
        return std::nullopt;
    }
}

void FileKeyItemStore::SweepLocked() {
    // Temporaries of a writer killed mid-write hold item text; they go when the store is first used.
    if (!swept && !folder.empty()) {
        swept = true;
        engine::File::RemoveStaleTemporariesIn(folder);
    }
}

std::optional<std::string> FileKeyItemStore::Read(const std::string& name) {
    std::lock_guard<std::mutex> hold(mutex);
    SweepLocked();
    return ReadLocked(PathOf(name));
}

bool FileKeyItemStore::Write(const std::string& name, const std::string& value) {
    std::lock_guard<std::mutex> hold(mutex);
    SweepLocked();
    const std::string path = PathOf(name);
    if (path.empty() || value.size() > MaxItemBytes) {
        return false;
    }
    // A missing item compares unequal even to an empty value, so an empty text still gets its
    // file.
    if (ReadLocked(path) == value) {
        return true;
    }
    if (!MakeFolders(folder)) {
        return false;
    }
    try {
        const auto* bytes = reinterpret_cast<const uint8_t*>(value.data());
        engine::File::WriteAtomic(path, std::span<const uint8_t>(bytes, value.size()), 0600);
    } catch (const engine::Exception&) {
        return false;
    }
    return true;
}

std::optional<std::string> MemoryKeyItemStore::Read(const std::string& name) {
    std::lock_guard<std::mutex> hold(mutex);
    auto found = items.find(name);
    if (found == items.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool MemoryKeyItemStore::Write(const std::string& name, const std::string& value) {
    std::lock_guard<std::mutex> hold(mutex);
    auto found = items.find(name);
    if (found != items.end() && found->second == value) {
        return true;
    }
    // Reached only for a new name or a changed text, so the count leaves out repeated writes of
    // the same value.
    items[name] = value;
    ++writes;
    return true;
}

int MemoryKeyItemStore::get_WriteCount() const {
    std::lock_guard<std::mutex> hold(mutex);
    return writes;
}

std::map<std::string, std::string> MemoryKeyItemStore::Items() const {
    std::lock_guard<std::mutex> hold(mutex);
    return items;
}

}  // namespace device
