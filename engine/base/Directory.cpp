// Folders through POSIX calls; listings are sorted so nothing depends on the file system's order.
#include "engine/base/Directory.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "engine/base/Exception.h"
#include "engine/base/Path.h"
#include "engine/base/SystemError.h"

namespace engine {

// Answers folder questions and creates folder chains directly through stat, mkdir and readdir,
// keeping no state between calls. stat follows symbolic links, so a link to a folder counts as
// one, and folder creation leans on that same test to skip existing parents.
bool Directory::Exists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void Directory::CreateDirectory(const std::string& path) {
    if (path.empty()) {
        throw ArgumentError("Directory::CreateDirectory: the path is empty");
    }
    // Each prefix ending before a "/" is a parent; the whole path comes last.
    for (size_t end = 1; end <= path.size(); ++end) {
        // For "a/b" the prefixes are "a" at end 1 and "a/b" at end 3; starting at 1 keeps a
        // leading "/" from giving an empty prefix.
        if (end != path.size() && path[end] != '/') {
            continue;
        }
        const std::string prefix = path.substr(0, end);
        if (prefix.back() == '/' || Exists(prefix)) {
            continue;
        }
        // Another process may create the folder after the test above, so EEXIST is accepted when a
        // folder is there now.
        if (::mkdir(prefix.c_str(), 0777) != 0 && !(errno == EEXIST && Exists(prefix))) {
            const int error = errno;
            throw IOError("Directory::CreateDirectory: " + ErrnoText(error) + " \"" + prefix + "\"");
        }
    }
}

std::vector<std::string> Directory::GetFiles(const std::string& path, const std::string& pattern) {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
        const int error = errno;
        throw IOError("Directory::GetFiles: " + ErrnoText(error) + " \"" + path + "\"");
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // With flags 0 a leading wildcard also matches a dot, so "." and ".." must be dropped by
        // name.
        if (name == "." || name == ".." || ::fnmatch(pattern.c_str(), name.c_str(), 0) != 0) {
            continue;
        }
        const std::string full = Path::Combine(path, name);
        struct stat info {};
        if (::stat(full.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
            names.push_back(full);
        }
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace engine
