// The engine's exception family: the faults the game relies on, named as the managed runtime names them.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

/// Base of every fault the game relies on. `TypeName()` is the runtime's exception name
/// ("NullReferenceException" style names are not used; the C++ class name is the name).
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    /// The exception's type name, as log lines print it.
    virtual const char* TypeName() const noexcept { return "Exception"; }
    /// The message text given at the throw.
    std::string message() const { return what(); }
};

#define ENGINE_DECLARE_EXCEPTION(Name, Base)                                 \
    class Name : public Base {                                               \
    public:                                                                  \
        explicit Name(const std::string& message = #Name) : Base(message) {} \
        const char* TypeName() const noexcept override { return #Name; }     \
    };

ENGINE_DECLARE_EXCEPTION(NullReferenceError, Exception)
ENGINE_DECLARE_EXCEPTION(ArgumentError, Exception)
ENGINE_DECLARE_EXCEPTION(ArgumentNullError, ArgumentError)
ENGINE_DECLARE_EXCEPTION(ArgumentOutOfRangeError, ArgumentError)
ENGINE_DECLARE_EXCEPTION(IndexOutOfRangeError, Exception)
ENGINE_DECLARE_EXCEPTION(KeyNotFoundError, Exception)
ENGINE_DECLARE_EXCEPTION(InvalidCastError, Exception)
ENGINE_DECLARE_EXCEPTION(InvalidOperationError, Exception)
ENGINE_DECLARE_EXCEPTION(NotSupportedError, Exception)
ENGINE_DECLARE_EXCEPTION(FormatError, Exception)
ENGINE_DECLARE_EXCEPTION(OverflowError, Exception)
ENGINE_DECLARE_EXCEPTION(EndOfStreamError, Exception)
ENGINE_DECLARE_EXCEPTION(DivideByZeroError, Exception)
ENGINE_DECLARE_EXCEPTION(IOError, Exception)
ENGINE_DECLARE_EXCEPTION(FileNotFoundError, IOError)
ENGINE_DECLARE_EXCEPTION(CryptographicError, Exception)
ENGINE_DECLARE_EXCEPTION(SocketTimeoutError, Exception)
ENGINE_DECLARE_EXCEPTION(PlayerPrefsError, Exception)

/// Raises `IndexOutOfRangeError` unless 0 <= i < n.
void CheckIndex(long long i, long long n);

/// Raises `NullReferenceError` naming `what` when `p` is null.
template <typename P>
inline void CheckNotNull(const P& p, const char* what) {
    if (!p) {
        throw NullReferenceError(std::string("Object reference not set: ") + what);
    }
}

/// The type name of any caught exception: `TypeName()` for engine exceptions, else a fixed name.
const char* ExceptionTypeName(const std::exception& e) noexcept;

}  // namespace engine
