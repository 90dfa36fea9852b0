// The system's error numbers turned into texts and into the engine's IO exceptions.
#pragma once

#include <string>
#include <string_view>

namespace engine {

/// The C library's English text for an errno value ("No such file or directory"); thread-safe.
std::string ErrnoText(int error);

/// Raises `FileNotFoundError` for ENOENT and ENOTDIR, else `IOError`; the message is
/// `<what>: <errno text> "<path>"`.
[[noreturn]] void ThrowFileError(std::string_view what, std::string_view path, int error);

}  // namespace engine
