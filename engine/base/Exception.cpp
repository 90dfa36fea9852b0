// Checks shared by every module that raise the engine's exceptions.
#include "engine/base/Exception.h"

#include <new>

namespace engine {

// Raises range faults as engine exceptions and finds the printable type name of a caught one.
void CheckIndex(long long i, long long n) {
    if (i < 0 || i >= n) {
        throw IndexOutOfRangeError("Index " + std::to_string(i) + " is outside [0, " + std::to_string(n) +
                                   ")");
    }
}

const char* ExceptionTypeName(const std::exception& e) noexcept {
    // Engine types answer through the virtual TypeName(), so an ArgumentNullError caught as
    // std::exception still gives its own name.
    if (auto* engineError = dynamic_cast<const Exception*>(&e)) {
        return engineError->TypeName();
    }
    if (dynamic_cast<const std::bad_alloc*>(&e)) {
        return "OutOfMemoryError";
    }
    return "Exception";
}

}  // namespace engine
