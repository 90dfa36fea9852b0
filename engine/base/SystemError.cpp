// Error texts from errno that do not depend on the process locale.
#include "engine/base/SystemError.h"

#include <cerrno>
#include <cstring>

#include "engine/base/Exception.h"

namespace engine {

std::string ErrnoText(int error) {
    // strerrordesc_np is locale-free and returns a static text, unlike strerror.
    const char* text = strerrordesc_np(error);
    if (text == nullptr) {
        return "Unknown error " + std::to_string(error);
    }
    return text;
}

void ThrowFileError(std::string_view what, std::string_view path, int error) {
    std::string message = std::string(what) + ": " + ErrnoText(error) + " \"" + std::string(path) + "\"";
    if (error == ENOENT || error == ENOTDIR) {
        throw FileNotFoundError(message);
    }
    throw IOError(message);
}

}  // namespace engine
