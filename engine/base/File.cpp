// File access on POSIX calls: every failure becomes FileNotFoundError or IOError with the path.
#include "engine/base/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string_view>

#include "engine/base/Exception.h"
#include "engine/base/Path.h"
#include "engine/base/RetryingIo.h"
#include "engine/base/SecureRandom.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/base/SystemError.h"
#include "engine/base/Text.h"

namespace engine {
namespace {

// Reads, replaces, moves and deletes files so that a reader of a path sees either its old content
// or its new content. Writes funnel into one routine: clear leftovers of dead writers, fill and
// sync a temporary beside the target, run the optional hook, rename over the target, then sync the
// folder. The temporary's name carries the writer's pid, which is what later lets a cleanup tell
// an abandoned file from one in use. Reads pass through one opener that refuses anything but
// regular files. The hook is the only state shared between calls besides the name counter.
std::mutex hookMutex;
// Guarded by hookMutex; empty means that no hook is set.
File::BeforeRenameHook beforeRename;

// Sole owner of a file descriptor, closing it on scope exit so that a throw cannot leak it; -1
// means nothing is owned.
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
    /// Gives up ownership: the descriptor stays open.
    void Release() { fd = -1; }
    /// Closes now and reports the result (close can report a delayed write error).
    int Close() {
        const int result = ::close(fd);
        // Cleared even when close failed, so the destructor does not close the same number again
        // after another thread may have been given it.
        fd = -1;
        return result;
    }

private:
    int fd;
};

// The temporary sits in the target's own folder because rename cannot cross file systems. For
// "save.dat" written by process 412 a name looks like ".save.dat.tmp-412-0-0a1b2c3d";
// ParseTemporaryName depends on this layout, so the two must change together.
std::string TemporaryName(const std::string& path) {
    static std::atomic<uint32_t> counter{0};
    const std::vector<uint8_t> salt = SecureRandom::Bytes(4);
    const std::string suffix =
        ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + ToHex(salt);
    const std::string folder = Path::GetDirectoryName(path);
    return Path::Combine(folder, "." + Path::GetFileName(path) + suffix);
}

// Splits a temporary name ".<target>.tmp-<pid>-<n>-<8 hex>" into its target and its writer's pid.
bool ParseTemporaryName(std::string_view name, std::string_view& target, pid_t& writer) {
    constexpr std::string_view kMarker = ".tmp-";
    constexpr size_t kSaltDigits = 8;
    if (name.size() < 2 || name.front() != '.') {
        return false;
    }
    // The last marker is taken because the target's own name may contain ".tmp-". A position below
    // 2 would leave no target between the leading dot and the marker.
    const size_t marker = name.rfind(kMarker);
    if (marker == std::string_view::npos || marker < 2) {
        return false;
    }
    std::string_view rest = name.substr(marker + kMarker.size());
    const auto digits = [&](std::string_view text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    const size_t first = rest.find('-');
    const size_t second = first == std::string_view::npos ? first : rest.find('-', first + 1);
    if (second == std::string_view::npos) {
        return false;
    }
    const std::string_view pid = rest.substr(0, first);
    const std::string_view count = rest.substr(first + 1, second - first - 1);
    const std::string_view salt = rest.substr(second + 1);
    // Nine digits at most keep the pid within a 32-bit integer during the conversion below. The
    // count is never converted, so its length is free.
    if (!digits(pid) || pid.size() > 9 || !digits(count) || salt.size() != kSaltDigits ||
        salt.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos) {
        return false;
    }
    writer = 0;
    for (char c : pid) {
        writer = writer * 10 + (c - '0');
    }
    target = name.substr(1, marker - 1);
    // Zero is refused because kill(0, 0) would ask about the caller's process group instead of one
    // process.
    return writer > 0;
}

// Signal 0 tests for the process without sending anything. Only ESRCH counts as gone, so in doubt
// a temporary is kept.
bool ProcessRuns(pid_t pid) {
    // EPERM: it runs under another user.
    return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH;
}

// Removes the stale temporaries in `folder` of `target`, or of every target when it is null.
void RemoveStale(const std::string& folder, const std::string* target) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    // Cleanup is best effort: a folder that cannot be opened is left for the real operation to
    // report.
    if (dir == nullptr) {
        return;
    }
    // Names are collected first and unlinked after the walk, so the folder does not change under
    // readdir.
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view of;
        pid_t writer = 0;
        // This process counts as running, so a temporary that another of its threads is still
        // writing is left alone.
        if (ParseTemporaryName(entry->d_name, of, writer) && (target == nullptr || of == *target) &&
            !ProcessRuns(writer)) {
            stale.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    for (const std::string& name : stale) {
        ::unlink(Path::Combine(folder, name).c_str());
    }
}

// Renames `path` to `aside`, never over an existing file; false with errno set when it did not move.
bool RenameWithoutReplacing(const std::string& path, const std::string& aside) {
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without the no-replace rename: check, then rename.
    struct stat info {};
    // lstat makes a dangling symbolic link count as a taken name, where stat would report it
    // missing.
    if (::lstat(aside.c_str(), &info) == 0) {
        // Set by hand so that MoveAside sees the same errno as from renameat2 and tries its next
        // number.
        errno = EEXIST;
        return false;
    }
    return ::rename(path.c_str(), aside.c_str()) == 0;
}

// Syncing the file covers its content but not its folder entry, so without this step a power loss
// could undo the rename. A failure here is raised with the new file already in place.
void SyncFolder(const std::string& path) {
    std::string folder = Path::GetDirectoryName(path);
    if (folder.empty()) {
        // An empty folder part means the root or the current folder, told apart by the leading
        // slash; front() needs the non-empty path that WriteAtomic has checked.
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

}  // namespace

bool File::Exists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

int File::OpenRegularForReading(const std::string& path, std::string_view caller) {
    // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come; regular files
    // ignore the flag.
    const int fd = OpenRetrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        ThrowFileError(caller, path, errno);
    }
    Descriptor file(fd);
    struct stat info {};
    // The open descriptor is examined, not the path, so the file checked is the file returned even
    // if the path is replaced meanwhile.
    if (::fstat(file.get(), &info) != 0) {
        ThrowFileError(caller, path, errno);
    }
    if (S_ISDIR(info.st_mode)) {
        ThrowFileError(caller, path, EISDIR);
    }
    if (!S_ISREG(info.st_mode)) {
        throw IOError(std::string(caller) + ": not a regular file \"" + path + "\"");
    }
    // The flag was needed only for the open; it is cleared alone, leaving the other status flags
    // as they were.
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ThrowFileError(caller, path, errno);
    }
    const int opened = file.get();
    // Without the release, the destructor would close the descriptor being handed to the caller.
    file.Release();
    return opened;
}

std::vector<uint8_t> File::ReadAllBytes(const std::string& path, size_t maxBytes) {
    Descriptor file(OpenRegularForReading(path, "File::ReadAllBytes"));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        ThrowFileError("File::ReadAllBytes", path, errno);
    }
    // The size is only a hint (files can change and some report 0); read to the end or past the limit.
    std::vector<uint8_t> bytes;
    const auto hint = info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0u;
    // Capped by the limit, so a huge reported size cannot cause a huge allocation.
    bytes.reserve(static_cast<size_t>(std::min<uint64_t>(hint, maxBytes)));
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
        // The stored size never exceeds maxBytes, so the subtraction cannot wrap. With a limit of
        // 10 and 8 bytes held, 2 more pass and 3 raise.
        if (static_cast<size_t>(got) > maxBytes - bytes.size()) {
            throw IOError("File::ReadAllBytes: larger than " + std::to_string(maxBytes) + " bytes \"" + path +
                          "\"");
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

std::string File::ReadAllText(const std::string& path, size_t maxBytes) {
    return DecodeText(ReadAllBytes(path, maxBytes));
}

void File::WriteAllBytes(const std::string& path, std::span<const uint8_t> bytes) {
    WriteAtomic(path, bytes);
}

void File::WriteAllText(const std::string& path, std::string_view text) {
    WriteAtomic(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void File::Delete(const std::string& path) {
    // A file that is already missing counts as deleted.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        const int error = errno;
        throw IOError("File::Delete: " + ErrnoText(error) + " \"" + path + "\"");
    }
}

std::string File::MoveAside(const std::string& path, int32_t keep, std::string_view suffix) {
    std::string aside;
    // With keep 3 and suffix ".bad", "a" tries "a.bad", "a.bad.2" and "a.bad.3", stopping at the
    // first free name. Only EEXIST moves on to the next.
    for (int32_t number = 1; number <= keep; ++number) {
        aside = path + std::string(suffix) + (number == 1 ? std::string() : "." + std::to_string(number));
        if (RenameWithoutReplacing(path, aside)) {
            return aside;
        }
        if (errno != EEXIST) {
            ThrowFileError("File::MoveAside", path, errno);
        }
    }
    if (aside.empty()) {
        aside = path + std::string(suffix);
    }
    // With every name taken, the last one tried is overwritten, so the earliest copies stay and
    // the final number holds the newest. A keep of zero or less goes straight to the bare suffix.
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        ThrowFileError("File::MoveAside", path, errno);
    }
    return aside;
}

std::unique_ptr<FileStream> File::Open(const std::string& path, FileMode mode) {
    return std::make_unique<FileStream>(path, mode);
}

void File::RemoveStaleTemporaries(const std::string& path) {
    const std::string name = Path::GetFileName(path);
    if (!name.empty()) {
        RemoveStale(Path::GetDirectoryName(path), &name);
    }
}

void File::RemoveStaleTemporariesIn(const std::string& folder) {
    RemoveStale(folder, nullptr);
}

void File::WriteAtomic(const std::string& path, std::span<const uint8_t> bytes, uint32_t permissions) {
    if (path.empty() || path.back() == '/') {
        throw ArgumentError("File::WriteAtomic: \"" + path + "\" names no file");
    }
    RemoveStaleTemporaries(path);
    std::string temporary;
    int fd = -1;
    // O_EXCL refuses an existing name, so two writers never share a temporary; a clash draws a new
    // name, and other errors end the attempt at once.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temporary = TemporaryName(path);
        fd = OpenRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          static_cast<mode_t>(permissions & 07777));
        if (fd < 0 && errno != EEXIST) {
            // errno is copied before the message is built, since the string work may change it.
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
            if (!WriteAllRetrying(file.get(), bytes.data(), bytes.size())) {
                ThrowFileError("File::WriteAtomic", path, errno);
            }
        }
        // The content must reach the disk before the rename, or a crash could leave the target's
        // name on an incomplete file.
        if (::fsync(file.get()) != 0) {
            ThrowFileError("File::WriteAtomic: sync", path, errno);
        }
        if (file.Close() != 0) {
            ThrowFileError("File::WriteAtomic: close", path, errno);
        }
        BeforeRenameHook hook;
        {
            // The hook is copied under the lock and called outside it, so it may itself call
            // SetBeforeRenameHook without deadlocking.
            std::lock_guard<std::mutex> lock(hookMutex);
            hook = beforeRename;
        }
        if (hook) {
            // A hook that throws lands in the handler below: the temporary is removed and the
            // target keeps its old content.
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
    // Kept outside the try block because the temporary name is gone once the rename has succeeded.
    SyncFolder(path);
}

File::BeforeRenameHook File::SetBeforeRenameHook(BeforeRenameHook hook) {
    // The local static registers the clearing callback once, on the first call, even when several
    // threads arrive together.
    static const bool registered = [] {
        StaticsRegistry::Register("engine.File.BeforeRenameHook", [] { SetBeforeRenameHook({}); });
        return true;
    }();
    (void)registered;
    std::lock_guard<std::mutex> lock(hookMutex);
    BeforeRenameHook previous = std::move(beforeRename);
    beforeRename = std::move(hook);
    // Returning the former hook lets a caller put it back afterwards.
    return previous;
}

}  // namespace engine
