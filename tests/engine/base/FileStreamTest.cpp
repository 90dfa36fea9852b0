// File streams: the three open modes, positions with buffered bytes, and the errors of each mode.
#include "engine/base/FileStream.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/BinaryWriter.h"
#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestBytes.h"

namespace engine {
namespace {

using test::FromHex;
using test::Hex;

// Runs FileStream against real files in a temporary folder and checks what reached the disk by a
// separate route, File::ReadAllBytes, after the stream is closed or destroyed. That order matters,
// because written bytes can sit in the stream's buffer until then. Failures are provoked with a
// folder in place of a file, a missing parent folder, the wrong mode, a closed stream and
// /dev/full.
TEST(FileStream, TruncateAndAppendModes) {
    test::TempFolder folder;
    const std::string path = folder / "log.bin";
    File::WriteAllBytes(path, FromHex("ff ff ff ff ff"));
    {
        FileStream stream(path, FileMode::Truncate);
        stream.Write(FromHex("01 02"));
        EXPECT_EQ(stream.get_Position(), 2);  // counts bytes still in the buffer
        EXPECT_EQ(stream.get_Length(), 2);
        stream.Close();
    }
    EXPECT_EQ(Hex(File::ReadAllBytes(path)), "0102");
    {
        FileStream stream(path, FileMode::Append);
        // Append starts at the end of the two existing bytes, not at 0, so positions are offsets
        // in the whole file.
        EXPECT_EQ(stream.get_Position(), 2);
        stream.Write(FromHex("03"));
        stream.Close();
    }
    EXPECT_EQ(Hex(File::ReadAllBytes(path)), "010203");
    {
        FileStream stream(folder / "new.bin", FileMode::Append);  // created when missing
        stream.Write(FromHex("04"));
    }  // the destructor flushes
    EXPECT_EQ(Hex(File::ReadAllBytes(folder / "new.bin")), "04");
}

TEST(FileStream, ReadPositionsAndSeeking) {
    test::TempFolder folder;
    const std::string path = folder / "in.bin";
    File::WriteAllBytes(path, FromHex("10 11 12 13 14 15"));
    FileStream stream(path, FileMode::Read);
    EXPECT_EQ(stream.ReadByte(), 0x10);
    EXPECT_EQ(stream.get_Position(), 1);  // not the read-ahead's end
    // Position 4 of 6 leaves two bytes, so the four-byte Read returns 2 and the next one 0. A
    // short count is not an error.
    stream.set_Position(4);
    uint8_t buffer[4] = {};
    EXPECT_EQ(stream.Read(buffer), 2u);
    EXPECT_EQ(Hex(std::span<const uint8_t>(buffer, 2)), "1415");
    EXPECT_EQ(stream.Read(buffer), 0u);
    EXPECT_EQ(stream.get_Length(), 6);
    stream.set_Position(0);
    EXPECT_EQ(stream.ReadByte(), 0x10);
}

TEST(FileStream, OpenErrorsTellMissingFromUnreadable) {
    test::TempFolder folder;
    EXPECT_THROW(FileStream(folder / "missing.bin", FileMode::Read), FileNotFoundError);
    EXPECT_THROW(FileStream(folder / "no/such/folder.bin", FileMode::Read), FileNotFoundError);
    // The FileNotFoundError handler stands first so that this error fails the test even where it
    // is also an IOError.
    try {
        FileStream(folder.get_Path(), FileMode::Read);
        ADD_FAILURE() << "a folder opened as a file";
    } catch (const FileNotFoundError&) {
        ADD_FAILURE() << "a folder reported as missing";
    } catch (const IOError&) {
    }
    // For a writer, a missing parent folder is a plain IOError, unlike the Read case above.
    try {
        FileStream(folder / "no/such/folder.bin", FileMode::Truncate);
        ADD_FAILURE() << "a file created in a missing folder";
    } catch (const FileNotFoundError&) {
        ADD_FAILURE() << "a writer reported a missing file";
    } catch (const IOError&) {
    }
}

TEST(FileStream, ModeMisuseAndClosing) {
    test::TempFolder folder;
    const std::string path = folder / "f.bin";
    File::WriteAllBytes(path, FromHex("01"));
    FileStream reader(path, FileMode::Read);
    EXPECT_THROW(reader.Write(FromHex("02")), NotSupportedError);
    FileStream writer(folder / "g.bin", FileMode::Truncate);
    uint8_t buffer[1];
    EXPECT_THROW(writer.Read(buffer), NotSupportedError);
    EXPECT_THROW(writer.set_Position(-1), ArgumentOutOfRangeError);
    reader.Close();
    reader.Close();  // twice is fine
    EXPECT_THROW(reader.Read(buffer), InvalidOperationError);
    EXPECT_THROW(reader.get_Position(), InvalidOperationError);
}

TEST(FileStream, LostBufferedBytesAreReportedOrLogged) {
    // Writes to /dev/full fail when the buffer is flushed.
    {
        FileStream stream("/dev/full", FileMode::Truncate);
        stream.Write(FromHex("01 02"));
        // Two bytes fit in the buffer, so Write succeeds and the loss first shows here. The stream
        // still ends up closed, as the next check proves.
        EXPECT_THROW(stream.Close(), IOError);
        EXPECT_FALSE(stream.get_CanWrite());
    }
    test::LogCapture log;
    {
        // Nobody calls Close here, so the loss surfaces in the destructor, which logs instead of
        // throwing.
        FileStream stream("/dev/full", FileMode::Truncate);
        stream.Write(FromHex("01"));
    }
    {
        BinaryWriter writer(std::make_unique<FileStream>("/dev/full", FileMode::Truncate));
        writer.WriteInt32(7);
    }
    // Two FileStreams lose data but this count stays 1: the one owned by the BinaryWriter is
    // reported once, under the writer's name.
    EXPECT_EQ(log.Expect(LogType::Error, "FileStream: closing lost data"), 1);
    EXPECT_EQ(log.Expect(LogType::Error, "BinaryWriter: closing lost data"), 1);
}

}  // namespace
}  // namespace engine
