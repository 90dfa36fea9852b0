// Text operations on "/"-separated file paths; nothing here touches the file system.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Path {
public:
    /// `first` and `second` joined by one "/" (none added when `first` is empty or already ends with
    /// one); a rooted `second` ("/...") is returned as it is.
    static std::string Combine(std::string_view first, std::string_view second);
    /// Combine applied left to right.
    static std::string Combine(std::string_view first, std::string_view second, std::string_view third);
    /// The part after the last "/" ("" when the path ends with "/").
    static std::string GetFileName(std::string_view path);
    /// The folder part: the text before the last "/", with repeated "/" collapsed; "/" for a file in
    /// the root; "" for a bare name, for "/" itself and for "".
    static std::string GetDirectoryName(std::string_view path);
    /// The file name's extension with its dot (".json"); "" when there is none or the name ends with ".".
    static std::string GetExtension(std::string_view path);
};

}  // namespace engine
