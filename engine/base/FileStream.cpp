// POSIX file access with one buffer used either for read-ahead or for pending writes.
#include "engine/base/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/base/Log.h"
#include "engine/base/RetryingIo.h"
#include "engine/base/SystemError.h"

namespace engine {
namespace {

// Moves the bytes of one descriptor through a single 64 KiB buffer. The mode fixed at opening
// decides the buffer's role: in Read it holds read-ahead between readStart and readEnd, otherwise
// it collects writeCount pending bytes, so the two uses never mix. Pending bytes reach the
// descriptor when the next write would not fit, or at a flush, seek or close. Position and length
// are corrected for what the buffer still holds. Closing sets fd to -1, which makes later reads,
// writes and seeks raise an error.
constexpr size_t kBufferSize = 64 * 1024;

int OpenFlags(FileMode mode) {
    switch (mode) {
        case FileMode::Read:
            return O_RDONLY | O_CLOEXEC;
        case FileMode::Truncate:
            return O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
        case FileMode::Append:
            return O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
    }
    return O_RDONLY | O_CLOEXEC;
}

void WriteAll(int fd, const uint8_t* data, size_t count, const std::string& path) {
    if (!WriteAllRetrying(fd, data, count)) {
        ThrowFileError("FileStream::Write", path, errno);
    }
}

}  // namespace

FileStream::FileStream(const std::string& filePath, FileMode openMode) : path(filePath), mode(openMode) {
    if (mode == FileMode::Read) {
        fd = File::OpenRegularForReading(path, "FileStream");
        return;
    }
    fd = OpenRetrying(path.c_str(), OpenFlags(mode), 0666);
    if (fd < 0) {
        // Saved first, because building the message may change errno.
        const int error = errno;
        if (mode != FileMode::Read && (error == ENOENT || error == ENOTDIR)) {
            // Only a reader reports a missing file; a writer that cannot create one has a bad folder.
            throw IOError("FileStream: " + ErrnoText(error) + " \"" + path + "\"");
        }
        ThrowFileError("FileStream", path, error);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        // A failed fstat leaves info zeroed, so the folder test is false and errno is used; it is
        // read before close can overwrite it.
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        fd = -1;
        ThrowFileError("FileStream", path, error);
    }
    // O_APPEND moves the offset only when writing, so without this seek a 500-byte file would
    // report position 0 instead of 500.
    if (mode == FileMode::Append && ::lseek(fd, 0, SEEK_END) < 0) {
        const int error = errno;
        ::close(fd);
        fd = -1;
        ThrowFileError("FileStream", path, error);
    }
}

FileStream::~FileStream() {
    try {
        Close();
    } catch (const Exception& e) {
        // Nothing can be raised from here; the lost bytes at least leave a line.
        Log::Write(LogType::Error, std::string("FileStream: closing lost data: ") + e.what());
    }
}

void FileStream::CheckOpen() const {
    if (fd < 0) {
        throw InvalidOperationError("FileStream: the stream is closed \"" + path + "\"");
    }
}

// Retries when a signal interrupts the read; 0 means end of file.
size_t FileStream::ReadSome(uint8_t* destination, size_t count) {
    for (;;) {
        const ssize_t got = ::read(fd, destination, count);
        if (got >= 0) {
            return static_cast<size_t>(got);
        }
        if (errno != EINTR) {
            ThrowFileError("FileStream::Read", path, errno);
        }
    }
}

size_t FileStream::Read(std::span<uint8_t> destination) {
    CheckOpen();
    if (mode != FileMode::Read) {
        throw NotSupportedError("FileStream::Read: the stream is write-only \"" + path + "\"");
    }
    size_t total = 0;
    // Loops until the destination is full, so a short count means the end of the file was reached.
    while (total < destination.size()) {
        if (readStart < readEnd) {
            const size_t count = std::min(readEnd - readStart, destination.size() - total);
            std::memcpy(destination.data() + total, buffer.data() + readStart, count);
            readStart += count;
            total += count;
            continue;
        }
        const size_t wanted = destination.size() - total;
        // The read-ahead is used up here, so a large remainder can skip the buffer without
        // reordering bytes.
        if (wanted >= kBufferSize) {
            const size_t got = ReadSome(destination.data() + total, wanted);
            if (got == 0) {
                break;
            }
            total += got;
            continue;
        }
        buffer.resize(kBufferSize);
        readStart = 0;
        readEnd = ReadSome(buffer.data(), kBufferSize);
        if (readEnd == 0) {
            break;
        }
    }
    return total;
}

void FileStream::Write(std::span<const uint8_t> data) {
    CheckOpen();
    if (mode == FileMode::Read) {
        throw NotSupportedError("FileStream::Write: the stream is read-only \"" + path + "\"");
    }
    if (data.empty()) {
        return;
    }
    // With 60000 bytes pending and 10000 new ones the sum passes 65536, so the 60000 go out first
    // and the 10000 are buffered.
    if (writeCount + data.size() > kBufferSize) {
        FlushWrites();
    }
    // Nothing is pending at this point, since any earlier bytes were flushed above, so writing
    // directly keeps the order.
    if (data.size() >= kBufferSize) {
        WriteAll(fd, data.data(), data.size(), path);
        return;
    }
    buffer.resize(kBufferSize);
    std::memcpy(buffer.data() + writeCount, data.data(), data.size());
    writeCount += data.size();
}

void FileStream::FlushWrites() {
    if (writeCount == 0) {
        return;
    }
    const size_t count = writeCount;
    writeCount = 0;  // a failed write is not retried by the next flush
    WriteAll(fd, buffer.data(), count, path);
}

int64_t FileStream::get_Position() const {
    CheckOpen();
    const off_t offset = ::lseek(fd, 0, SEEK_CUR);
    if (offset < 0) {
        ThrowFileError("FileStream::get_Position", path, errno);
    }
    // After reading 10 bytes of a 1000-byte file the descriptor stands at 1000 with 990 unread in
    // the buffer, giving 10.
    return static_cast<int64_t>(offset) - static_cast<int64_t>(readEnd - readStart) +
           static_cast<int64_t>(writeCount);
}

void FileStream::set_Position(int64_t value) {
    CheckOpen();
    if (value < 0) {
        throw ArgumentOutOfRangeError("FileStream::set_Position: " + std::to_string(value) +
                                      " is negative \"" + path + "\"");
    }
    // Pending bytes belong to the old offset, so they must go out before the seek; the read-ahead
    // is dropped because it no longer matches.
    FlushWrites();
    readStart = readEnd = 0;
    if (::lseek(fd, static_cast<off_t>(value), SEEK_SET) < 0) {
        ThrowFileError("FileStream::set_Position", path, errno);
    }
}

int64_t FileStream::get_Length() const {
    CheckOpen();
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ThrowFileError("FileStream::get_Length", path, errno);
    }
    // Pending bytes may reach past the size on disk: 100 bytes written out plus 20 pending at the
    // end give 120.
    return std::max<int64_t>(info.st_size, writeCount > 0 ? get_Position() : 0);
}

void FileStream::Flush() {
    CheckOpen();
    FlushWrites();
}

void FileStream::Close() {
    if (fd < 0) {
        return;
    }
    const int handle = fd;
    try {
        FlushWrites();
    } catch (...) {
        // Marked closed even though the flush failed, so a later Close, such as the destructor's,
        // returns at once.
        fd = -1;
        ::close(handle);
        throw;
    }
    fd = -1;
    if (::close(handle) != 0 && errno != EINTR) {
        ThrowFileError("FileStream::Close", path, errno);
    }
}

}  // namespace engine
