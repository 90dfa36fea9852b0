// File access on POSIX calls: every failure becomes FileNotFoundError or IOError with the path.
#include "engine/base/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "engine/base/Exception.h"
#include "engine/base/Path.h"
#include "engine/base/SecureRandom.h"
#include "engine/base/SystemError.h"

namespace engine {
namespace {

std::mutex hookMutex;
File::BeforeRenameHook beforeRename;

class Descriptor {
public:
    explicit Descriptor(int value) : fd(value) {}
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd; }
    /// Closes now and reports the result (close can report a delayed write error).
    int Close() {
        const int result = ::close(fd);
        fd = -1;
        return result;
    }

private:
    int fd;
};

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

std::string TemporaryName(const std::string& path) {
    static std::atomic<uint32_t> counter{0};
    const std::vector<uint8_t> salt = SecureRandom::Bytes(4);
    static const char kHex[] = "0123456789abcdef";
    std::string suffix = ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-";
    for (uint8_t b : salt) {
        suffix += kHex[b >> 4];
        suffix += kHex[b & 15];
    }
    const std::string folder = Path::GetDirectoryName(path);
    return Path::Combine(folder, "." + Path::GetFileName(path) + suffix);
}

void WriteFully(int fd, const uint8_t* data, size_t count, const std::string& path) {
    while (count > 0) {
        const ssize_t written = ::write(fd, data, count);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowFileError("File::WriteAtomic", path, errno);
        }
        data += written;
        count -= static_cast<size_t>(written);
    }
}

void SyncFolder(const std::string& path) {
    std::string folder = Path::GetDirectoryName(path);
    if (folder.empty()) {
        folder = path.front() == '/' ? "/" : ".";
    }
    Descriptor dir(OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
        ThrowFileError("File::WriteAtomic: folder", folder, errno);
    }
    // Some file systems cannot sync a folder; the rename itself has happened then.
    if (::fsync(dir.get()) != 0 && errno != EINVAL) {
        ThrowFileError("File::WriteAtomic: folder sync", folder, errno);
    }
}

void AppendUtf8(std::string& out, uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

constexpr uint32_t kReplacement = 0xFFFD;

// UTF-8 with each maximal invalid subpart replaced by one U+FFFD.
std::string SanitizeUtf8(const uint8_t* s, size_t n) {
    std::string out;
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        const uint8_t lead = s[i];
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        size_t need = 0;
        uint8_t low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1;
        } else if (lead == 0xE0) {
            need = 2, low = 0xA0;
        } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
            need = 2;
        } else if (lead == 0xED) {
            need = 2, high = 0x9F;  // no encoded surrogates
        } else if (lead == 0xF0) {
            need = 3, low = 0x90;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            need = 3;
        } else if (lead == 0xF4) {
            need = 3, high = 0x8F;
        } else {
            AppendUtf8(out, kReplacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool valid = true;
        for (size_t k = 0; k < need; ++k, ++j) {
            const uint8_t lo = k == 0 ? low : 0x80;
            const uint8_t hi = k == 0 ? high : 0xBF;
            if (j >= n || s[j] < lo || s[j] > hi) {
                valid = false;
                break;
            }
        }
        if (valid) {
            out.append(reinterpret_cast<const char*>(s + i), j - i);
        } else {
            AppendUtf8(out, kReplacement);
        }
        i = j;
    }
    return out;
}

std::string DecodeUtf16(const uint8_t* s, size_t n, bool bigEndian) {
    std::string out;
    out.reserve(n);
    auto unitAt = [&](size_t i) {
        return static_cast<uint32_t>(bigEndian ? (s[i] << 8) | s[i + 1] : (s[i + 1] << 8) | s[i]);
    };
    size_t i = 0;
    for (; i + 1 < n; i += 2) {
        const uint32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < n) {
            const uint32_t next = unitAt(i + 2);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
    }
    if (i < n) {
        AppendUtf8(out, kReplacement);  // a lone trailing byte
    }
    return out;
}

std::string DecodeFileText(const std::vector<uint8_t>& bytes) {
    const size_t n = bytes.size();
    const uint8_t* s = bytes.data();
    if (n >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF) {
        return SanitizeUtf8(s + 3, n - 3);
    }
    if (n >= 2 && s[0] == 0xFF && s[1] == 0xFE) {
        return DecodeUtf16(s + 2, n - 2, false);
    }
    if (n >= 2 && s[0] == 0xFE && s[1] == 0xFF) {
        return DecodeUtf16(s + 2, n - 2, true);
    }
    return SanitizeUtf8(s, n);
}

}  // namespace

bool File::Exists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::vector<uint8_t> File::ReadAllBytes(const std::string& path) {
    Descriptor file(OpenRetrying(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        ThrowFileError("File::ReadAllBytes", path, errno);
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        ThrowFileError("File::ReadAllBytes", path, errno);
    }
    if (S_ISDIR(info.st_mode)) {
        ThrowFileError("File::ReadAllBytes", path, EISDIR);
    }
    // The size is only a hint (files can change and some report 0); read to the end.
    std::vector<uint8_t> bytes;
    bytes.reserve(info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0);
    uint8_t chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowFileError("File::ReadAllBytes", path, errno);
        }
        if (got == 0) {
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

std::string File::ReadAllText(const std::string& path) {
    return DecodeFileText(ReadAllBytes(path));
}

void File::WriteAllBytes(const std::string& path, std::span<const uint8_t> bytes) {
    WriteAtomic(path, bytes);
}

void File::WriteAllText(const std::string& path, std::string_view text) {
    WriteAtomic(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void File::Delete(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        const int error = errno;
        throw IOError("File::Delete: " + ErrnoText(error) + " \"" + path + "\"");
    }
}

std::unique_ptr<FileStream> File::Open(const std::string& path, FileMode mode) {
    return std::make_unique<FileStream>(path, mode);
}

void File::WriteAtomic(const std::string& path, std::span<const uint8_t> bytes, uint32_t permissions) {
    if (path.empty() || path.back() == '/') {
        throw ArgumentError("File::WriteAtomic: \"" + path + "\" names no file");
    }
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temporary = TemporaryName(path);
        fd = OpenRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          static_cast<mode_t>(permissions & 07777));
        if (fd < 0 && errno != EEXIST) {
            const int error = errno;
            throw IOError("File::WriteAtomic: " + ErrnoText(error) + " \"" + path + "\"");
        }
    }
    if (fd < 0) {
        throw IOError("File::WriteAtomic: no free temporary name beside \"" + path + "\"");
    }
    Descriptor file(fd);
    try {
        if (!bytes.empty()) {
            WriteFully(file.get(), bytes.data(), bytes.size(), path);
        }
        if (::fsync(file.get()) != 0) {
            ThrowFileError("File::WriteAtomic: sync", path, errno);
        }
        if (file.Close() != 0) {
            ThrowFileError("File::WriteAtomic: close", path, errno);
        }
        BeforeRenameHook hook;
        {
            std::lock_guard<std::mutex> lock(hookMutex);
            hook = beforeRename;
        }
        if (hook) {
            hook(temporary);
        }
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            const int error = errno;
            throw IOError("File::WriteAtomic: rename: " + ErrnoText(error) + " \"" + path + "\"");
        }
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    SyncFolder(path);
}

File::BeforeRenameHook File::SetBeforeRenameHook(BeforeRenameHook hook) {
    std::lock_guard<std::mutex> lock(hookMutex);
    BeforeRenameHook previous = std::move(beforeRename);
    beforeRename = std::move(hook);
    return previous;
}

}  // namespace engine
