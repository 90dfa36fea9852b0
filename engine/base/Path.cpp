// Path texts as the runtime treats them on Unix: "/" is the only separator.
#include "engine/base/Path.h"

namespace engine {

// Works on the path text alone and returns new strings. The three-part join runs the two-part one
// twice, so a rooted later part discards what came before it. GetExtension looks at the name that
// GetFileName cuts out, so a dot in a folder name is not taken for an extension.
std::string Path::Combine(std::string_view first, std::string_view second) {
    if (!second.empty() && second.front() == '/') {
        return std::string(second);
    }
    if (first.empty()) {
        return std::string(second);
    }
    if (second.empty()) {
        return std::string(first);
    }
    std::string joined(first);
    if (joined.back() != '/') {
        joined += '/';
    }
    joined += second;
    return joined;
}

std::string Path::Combine(std::string_view first, std::string_view second, std::string_view third) {
    return Combine(Combine(first, second), third);
}

std::string Path::GetFileName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string Path::GetDirectoryName(std::string_view path) {
    // A leading slash is kept out of both backward scans, so "/a" gives "/" rather than an empty
    // text.
    const size_t root = !path.empty() && path.front() == '/' ? 1 : 0;
    size_t end = path.size();
    if (end <= root) {
        return {};
    }
    while (end > root && path[--end] != '/') {
    }
    while (end > root && path[end - 1] == '/') {
        --end;
    }
    std::string folder;
    // Repeated slashes left inside the folder part collapse here: "a//b/c" is first cut to "a//b",
    // then copied as "a/b".
    for (size_t i = 0; i < end; ++i) {
        if (path[i] == '/' && !folder.empty() && folder.back() == '/') {
            continue;
        }
        folder += path[i];
    }
    return folder;
}

std::string Path::GetExtension(std::string_view path) {
    const std::string name = GetFileName(path);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size()) {
        return {};
    }
    return name.substr(dot);
}

}  // namespace engine
