// Whole-file reads and writes, atomic replacement, and opening file streams.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/FileStream.h"

namespace engine {

/// Readers tell the three cases apart: a missing file raises `FileNotFoundError`, one that cannot be
/// read (a folder, no permission, a device error) raises `IOError`, an empty one gives no bytes. They
/// read regular files only: a named pipe, a device or a socket (also through a link) raises `IOError`
/// at once instead of blocking or reading without end.
class File {
public:
    /// The most bytes a whole-file read takes unless its caller names another limit.
    static constexpr size_t kDefaultMaxReadBytes = 256u * 1024u * 1024u;

    /// True when `path` names something that is not a folder.
    static bool Exists(const std::string& path);
    /// Every byte of the file; `IOError` when it holds more than `maxBytes` (counted as read, so a
    /// file that grows while it is read is caught too).
    static std::vector<uint8_t> ReadAllBytes(const std::string& path, size_t maxBytes = kDefaultMaxReadBytes);
    /// The file's text as UTF-8: a UTF-8 byte-order mark is dropped, a UTF-16 one (either order)
    /// selects UTF-16; invalid sequences and lone surrogates become U+FFFD. Limits as `ReadAllBytes`.
    static std::string ReadAllText(const std::string& path, size_t maxBytes = kDefaultMaxReadBytes);
    /// Opens a regular file for reading without blocking on a special one; the descriptor is the
    /// caller's to close. Errors as the readers', `caller` leading their messages.
    static int OpenRegularForReading(const std::string& path, std::string_view caller);
    /// Replaces the file with `bytes` through `WriteAtomic`.
    static void WriteAllBytes(const std::string& path, std::span<const uint8_t> bytes);
    /// Replaces the file with the UTF-8 bytes of `text` (no byte-order mark) through `WriteAtomic`.
    static void WriteAllText(const std::string& path, std::string_view text);
    /// Removes the file; nothing happens when it is missing. Raises `IOError` when it cannot go.
    static void Delete(const std::string& path);
    /// Keeps an unreadable file for inspection: renames it to the first free name of "<path><suffix>",
    /// "<path><suffix>.2" ... "<path><suffix>.<keep>" (never over one kept before), or, with all of them
    /// taken, over the last. Returns the new name; raises `FileNotFoundError` or `IOError` when it cannot
    /// move.
    static std::string MoveAside(const std::string& path, int32_t keep, std::string_view suffix = ".bad");
    /// Opens a stream (see `FileMode`; errors as `FileStream`).
    static std::unique_ptr<FileStream> Open(const std::string& path, FileMode mode);

    /// Replaces `path` so that a crash leaves either the old or the new content: the bytes go to a new
    /// temporary file in the same folder (".<name>.tmp-<process id>-<n>-<8 hex digits>"), which is
    /// synced, renamed over `path`, and the folder synced.
    /// `permissions` (less the umask) apply to the new file. On failure the temporary file is removed,
    /// the old file is untouched and `IOError` is raised (a missing folder included).
    static void WriteAtomic(const std::string& path, std::span<const uint8_t> bytes,
                            uint32_t permissions = 0666);

    /// Removes the temporary files `WriteAtomic` left beside `path` in processes that no longer run
    /// (killed in the middle of a write); those of running processes stay. Failures are ignored.
    /// `WriteAtomic` does this itself; stores call it when they open.
    static void RemoveStaleTemporaries(const std::string& path);
    /// The same for every target in `folder` (a store of many files).
    static void RemoveStaleTemporariesIn(const std::string& folder);

    /// Test hook called with the temporary file's path after it is written and synced and before the
    /// rename; an exception thrown by it removes the temporary file and propagates, leaving the old
    /// file as it was. Returns the previous hook; an empty function removes it.
    using BeforeRenameHook = std::function<void(const std::string& temporaryPath)>;
    static BeforeRenameHook SetBeforeRenameHook(BeforeRenameHook hook);
};

}  // namespace engine
