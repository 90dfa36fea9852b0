// The loaded images of the process as crash reports name them: the main binary's identity and symbols.
#pragma once

#include <cstddef>
#include <cstdint>

namespace device {

/// The main binary as `CrashImages::LoadBinaryImageInfo` found it.
struct BinaryImageInfo {
    bool loaded = false;
    /// The executable's file name (after its last "/").
    char fileName[256] = {};
    /// The processor, such as "x86_64".
    char cpuType[32] = {};
    /// The GNU build id in upper-case hexadecimal (empty when the binary carries none).
    char buildId[129] = {};
    /// Where its ELF header lies in memory.
    uintptr_t header = 0;
    /// Its load bias: run-time address minus link-time address.
    uintptr_t slide = 0;
};

/// What `FindSymbolForAddress` found; the texts belong to the loader and stay valid while the image is
/// loaded.
struct SymbolInfo {
    const char* imagePath = nullptr;
    uintptr_t imageHeader = 0;
    const char* symbolName = nullptr;
    uintptr_t symbolAddress = 0;
};

class CrashImages {
public:
    /// Finds the main binary (once; later calls do nothing). Not async-signal-safe: run it at set-up.
    static void LoadBinaryImageInfo();
    /// The main binary's information (`loaded` false before `LoadBinaryImageInfo`).
    static const BinaryImageInfo& Binary();
    /// The image holding `address` and the nearest exported symbol at or below it; false when no loaded
    /// image holds it. Allocates nothing; takes the loader's lock, which only loading and unloading
    /// libraries hold.
    static bool FindSymbolForAddress(uintptr_t address, SymbolInfo& symbol);
};

}  // namespace device
