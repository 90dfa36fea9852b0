// CrashImages: the main binary from the loader's list and /proc/self/exe, symbols through dladdr.
#include "platform/device/CrashImages.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace device {
namespace {

// Collects the main binary's name, processor, build id and load addresses in one process-wide
// record, and resolves addresses to symbols through the loader. `LoadBinaryImageInfo` fills the
// record once, from the loader's first entry and then from /proc/self/exe; `Binary` only hands it
// back. The record is allocated on first use and not freed, so it outlasts static destruction.
// Symbol look-ups do not depend on it.
BinaryImageInfo& Info() {
    static BinaryImageInfo* info = new BinaryImageInfo();
    return *info;
}

// Cuts the text to `capacity - 1` bytes and ends it with a zero, so `capacity` must be at least 1.
void CopyText(char* target, size_t capacity, const char* text) {
    const size_t size = std::min(std::strlen(text), capacity - 1);
    std::memcpy(target, text, size);
    target[size] = '\0';
}

// The GNU build id from the image's note segments, as upper-case hexadecimal.
void ReadBuildId(const dl_phdr_info& image, char* out, size_t capacity) {
    for (int i = 0; i < image.dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = image.dlpi_phdr[i];
        if (segment.p_type != PT_NOTE) {
            continue;
        }
        const auto* at = reinterpret_cast<const uint8_t*>(image.dlpi_addr + segment.p_vaddr);
        const uint8_t* end = at + segment.p_memsz;
        while (at + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) note;
            std::memcpy(&note, at, sizeof note);
            const uint8_t* name = at + sizeof note;
            // Name and description are each padded to 4 bytes: with a 12-byte header, a 4-byte
            // name and a 20-byte id, `next` lies 36 bytes after `at`.
            const uint8_t* description = name + ((note.n_namesz + 3) & ~3u);
            const uint8_t* next = description + ((note.n_descsz + 3) & ~3u);
            if (next > end) {
                break;
            }
            // The name length of 4 counts the zero that ends "GNU".
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                static const char kDigits[] = "0123456789ABCDEF";
                size_t k = 0;
                // Leaves room for two digits and the final zero: 129 bytes of `out` hold an id of
                // up to 64 bytes, and a longer one is cut.
                for (uint32_t b = 0; b < note.n_descsz && k + 2 < capacity; ++b) {
                    out[k++] = kDigits[description[b] >> 4];
                    out[k++] = kDigits[description[b] & 15];
                }
                out[k] = '\0';
                return;
            }
            at = next;
        }
    }
}

int TakeMainBinary(dl_phdr_info* image, size_t, void* data) {
    auto& info = *static_cast<BinaryImageInfo*>(data);
    // The loader lists the executable first.
    uintptr_t lowest = UINTPTR_MAX;
    for (int i = 0; i < image->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = image->dlpi_phdr[i];
        // The segment mapped from file offset 0 begins with the ELF header, so its address plus
        // the load bias gives `header`.
        if (segment.p_type == PT_LOAD && segment.p_offset == 0 && segment.p_vaddr < lowest) {
            lowest = segment.p_vaddr;
        }
    }
    info.slide = image->dlpi_addr;
    info.header = image->dlpi_addr + (lowest == UINTPTR_MAX ? 0 : lowest);
    ReadBuildId(*image, info.buildId, sizeof info.buildId);
    // A non-zero result ends `dl_iterate_phdr`, so the libraries after the first image are not
    // visited.
    return 1;
}

}  // namespace

void CrashImages::LoadBinaryImageInfo() {
    static std::once_flag once;
    std::call_once(once, [] {
        BinaryImageInfo& info = Info();
        dl_iterate_phdr(&TakeMainBinary, &info);
        char path[4096];
        // `readlink` writes no final zero, hence the spare byte; on failure it returns -1 and the
        // file name ends up empty.
        const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
        path[length > 0 ? length : 0] = '\0';
        const char* slash = std::strrchr(path, '/');
        CopyText(info.fileName, sizeof info.fileName, slash ? slash + 1 : path);
#if defined(__x86_64__)
        CopyText(info.cpuType, sizeof info.cpuType, "x86_64");
#elif defined(__aarch64__)
        CopyText(info.cpuType, sizeof info.cpuType, "arm64");
#else
        CopyText(info.cpuType, sizeof info.cpuType, "unknown");
#endif
        info.loaded = true;
    });
}

const BinaryImageInfo& CrashImages::Binary() {
    return Info();
}

bool CrashImages::FindSymbolForAddress(uintptr_t address, SymbolInfo& symbol) {
    Dl_info found{};
    if (address == 0 || ::dladdr(reinterpret_cast<void*>(address), &found) == 0) {
        return false;
    }
    // `dladdr` also succeeds when the image is known but no symbol matches; name and address are
    // then null, so callers must check `symbolName`.
    symbol.imagePath = found.dli_fname;
    symbol.imageHeader = reinterpret_cast<uintptr_t>(found.dli_fbase);
    symbol.symbolName = found.dli_sname;
    symbol.symbolAddress = reinterpret_cast<uintptr_t>(found.dli_saddr);
    return true;
}

}  // namespace device
