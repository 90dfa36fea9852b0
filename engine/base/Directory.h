// Folder queries and creation.
#pragma once

#include <string>
#include <vector>

namespace engine {

class Directory {
public:
    /// True when `path` names a folder.
    static bool Exists(const std::string& path);
    /// Creates the folder and every missing parent; an existing folder is fine. Something other than
    /// a folder in the way, or a refused permission, raises `IOError`.
    static void CreateDirectory(const std::string& path);
    /// The files (everything but folders) directly in `path` whose names match `pattern` ("*" and
    /// "?" wildcards, dot files included), as `Path::Combine(path, name)`, in ordinal byte order.
    /// A missing or unreadable folder raises `IOError`.
    static std::vector<std::string> GetFiles(const std::string& path, const std::string& pattern = "*");
};

}  // namespace engine
