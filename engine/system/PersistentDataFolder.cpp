// Resolution order of the persistent-data folder: command line, environment, XDG data folder.
#include "engine/system/PersistentDataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/StaticsRegistry.h"

namespace engine {

namespace {

// Holds the chosen folder in one string, where empty means that none is set. Resolve works out a
// folder without storing it; set_path stores one, and get_path refuses to answer before that.
std::string& Current() {
    static std::string path;
    return path;
}

// An unset variable and an empty one both give an empty string, so callers treat them alike.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (!home.empty()) {
        return home;
    }
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit, hence the fallback size. The entry's texts lie in
    // this buffer, so the folder must be copied into the returned string before the buffer goes.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A return of 0 alone isn't enough: a user without an entry also gives 0, with `found` left
    // null.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    throw InvalidOperationError("PersistentDataFolder::Resolve: no home folder is known");
}

bool IsPlainFolderName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace

std::string PersistentDataFolder::Resolve(std::string_view product, std::string_view override) {
    // Checked first, so a bad name raises even when the override or the environment would decide
    // the folder.
    if (!IsPlainFolderName(product)) {
        throw ArgumentError("PersistentDataFolder::Resolve: product \"" + std::string(product) +
                            "\" is not a plain folder name");
    }
    if (!override.empty()) {
        return std::string(override);
    }
    const std::string fromEnvironment = Environment("GAME_DATA_DIR");
    if (!fromEnvironment.empty()) {
        return fromEnvironment;
    }
    std::string dataHome = Environment("XDG_DATA_HOME");
    // The XDG rules ignore a relative value.
    if (dataHome.empty() || dataHome.front() != '/') {
        // With HOME=/home/user and XDG_DATA_HOME unset or "data", product "Foo" gives
        // /home/user/.local/share/Foo.
        dataHome = HomeFolder() + "/.local/share";
    }
    return dataHome + "/" + std::string(product);
}

const std::string& PersistentDataFolder::get_path() {
    if (Current().empty()) {
        throw InvalidOperationError("PersistentDataFolder::get_path: no persistent-data folder is set");
    }
    return Current();
}

void PersistentDataFolder::set_path(std::string value) {
    // Registered here because there is nothing to clear until a folder is set.
    StaticsRegistry::Register("engine.PersistentDataFolder", [] { Current().clear(); });
    Current() = std::move(value);
}

bool PersistentDataFolder::IsSet() {
    return !Current().empty();
}

}  // namespace engine
