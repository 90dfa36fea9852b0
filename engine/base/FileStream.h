// A buffered stream over an open file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Stream.h"

namespace engine {

/// How `File::Open` opens a file.
enum class FileMode {
    Read,      ///< read an existing file from its start
    Truncate,  ///< write from the start, creating the file or emptying it
    Append,    ///< write at the end, creating the file when missing
};

class FileStream final : public Stream {
public:
    /// Opens `path`. A missing file (or folder on the way) raises `FileNotFoundError` in `Read` mode;
    /// a folder, a refused permission or any other failure raises `IOError`, as does reading anything
    /// but a regular file (see `File::OpenRegularForReading`).
    FileStream(const std::string& filePath, FileMode openMode);
    /// Closes the file; a failure to write the last buffered bytes can only be logged, so writers call
    /// `Close` to see it.
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    size_t Read(std::span<uint8_t> buffer) override;
    /// Writes go through a buffer; in `Append` mode they always land at the end of the file.
    void Write(std::span<const uint8_t> data) override;
    int64_t get_Position() const override;
    void set_Position(int64_t value) override;
    int64_t get_Length() const override;
    bool get_CanRead() const override { return fd >= 0 && mode == FileMode::Read; }
    bool get_CanWrite() const override { return fd >= 0 && mode != FileMode::Read; }
    bool get_CanSeek() const override { return fd >= 0; }
    void Flush() override;
    void Close() override;

    /// The path the stream was opened with.
    const std::string& get_Name() const { return path; }

private:
    void CheckOpen() const;
    void FlushWrites();
    size_t ReadSome(uint8_t* destination, size_t count);

    std::string path;
    FileMode mode;
    int fd = -1;
    std::vector<uint8_t> buffer;
    size_t readStart = 0;  // read-ahead bytes not yet handed out: buffer[readStart, readEnd)
    size_t readEnd = 0;
    size_t writeCount = 0;  // bytes in buffer waiting to be written
};

}  // namespace engine
