// Stack texts from execinfo's backtrace, with names from the dynamic symbol tables (the executables are
// linked with -rdynamic so their own functions have names) and demangled by the C++ runtime.
#include "engine/base/StackTrace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdint>
#include <cstdlib>

namespace engine {
namespace {

std::string Demangle(const char* symbol) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
    if (status != 0 || demangled == nullptr) {
        std::free(demangled);
        return symbol;
    }
    std::string text = demangled;
    std::free(demangled);
    return text;
}

std::string Hex(uintptr_t value) {
    static const char kDigits[] = "0123456789abcdef";
    std::string digits;
    do {
        digits.insert(digits.begin(), kDigits[value & 15]);
        value >>= 4;
    } while (value != 0);
    return digits;
}

std::string ModuleName(const char* path) {
    if (path == nullptr) {
        return "?";
    }
    std::string name = path;
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

__attribute__((noinline)) std::string StackTrace::Current(int32_t skip) {
    void* frames[64 + 4];
    const int count = ::backtrace(frames, 64 + 4);
    // Frames up to this function's own are dropped; a sanitizer's backtrace wrapper can add one.
    int first = 1;
    for (int i = 0; i < count && i < 4; ++i) {
        Dl_info info{};
        if (::dladdr(frames[i], &info) != 0 &&
            info.dli_saddr == reinterpret_cast<void*>(&StackTrace::Current)) {
            first = i + 1;
            break;
        }
    }
    std::string text;
    for (int i = first + (skip > 0 ? skip : 0); i < count && i < first + 64; ++i) {
        Dl_info info{};
        const bool known = ::dladdr(frames[i], &info) != 0;
        text += "  at ";
        if (known && info.dli_sname != nullptr) {
            text += Demangle(info.dli_sname);
            text += " [" + ModuleName(info.dli_fname) + "]";
        } else {
            const auto address = reinterpret_cast<uintptr_t>(frames[i]);
            const auto base = known ? reinterpret_cast<uintptr_t>(info.dli_fbase) : 0;
            text += (known ? ModuleName(info.dli_fname) : std::string("?")) + "+0x" + Hex(address - base);
        }
        text += '\n';
    }
    return text;
}

}  // namespace engine
