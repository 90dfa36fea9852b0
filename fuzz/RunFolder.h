// RunFolder: one scratch folder for a fuzz run, on a memory file system when there is one (saves sync
// their files), removed at exit.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

/// The run's folder, made on the first call as `<prefix>-XXXXXX`; later calls return it whatever their
/// prefix. Never destroyed, so the exit handler can still read it.
inline const std::string& RunFolder(const char* prefix) {
    static const std::string& folder = *[prefix] {
        const std::filesystem::path base =
            std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        auto* pattern = new std::string((base / (std::string(prefix) + "-XXXXXX")).string());
        if (::mkdtemp(pattern->data()) == nullptr) {
            std::abort();
        }
        return pattern;
    }();
    static const bool cleanup = [] {
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return true;
    }();
    (void)cleanup;
    return folder;
}

}  // namespace fuzz
