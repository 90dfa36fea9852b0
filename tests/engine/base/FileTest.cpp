// Whole-file access: missing, unreadable and empty told apart; text encodings; atomic replacement.
#include "engine/base/File.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Directory.h"
#include "engine/base/Exception.h"
#include "tests/support/PipeUnblocker.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestBytes.h"

namespace engine {
namespace {

using test::Bytes;
using test::FromHex;
using test::Hex;

// Exercises the static File functions on real paths in a temporary folder, from plain reads to
// replacement, deletion and moving aside. Errors are told apart by type, so a caller can treat a
// missing file differently from one that exists but cannot be read. Writes go to a temporary
// beside the target and are then renamed over it; several tests look at that temporary, at its
// removal after a failure, and at the clean-up of those left by ended processes.
TEST(File, ReadersTellMissingUnreadableAndEmptyApart) {
    test::TempFolder folder;
    EXPECT_THROW(File::ReadAllBytes(folder / "missing"), FileNotFoundError);
    EXPECT_THROW(File::ReadAllText(folder / "missing"), FileNotFoundError);
    EXPECT_THROW(File::ReadAllText(folder / "no/folder/file"), FileNotFoundError);
    try {
        File::ReadAllText(folder.get_Path());  // a folder cannot be read as a file
        ADD_FAILURE() << "no error";
    } catch (const FileNotFoundError&) {
        ADD_FAILURE() << "reported as missing";
    } catch (const IOError&) {
    }
    File::WriteAllText(folder / "empty", "");
    EXPECT_TRUE(File::Exists(folder / "empty"));
    EXPECT_EQ(File::ReadAllText(folder / "empty"), "");
    EXPECT_TRUE(File::ReadAllBytes(folder / "empty").empty());
    EXPECT_FALSE(File::Exists(folder / "missing"));
    EXPECT_FALSE(File::Exists(folder.get_Path()));
}

TEST(File, ReadersRefuseWhatIsNotARegularFileWithoutBlocking) {
    test::TempFolder folder;
    // Opening a pipe for reading normally waits for a writer, and /dev/zero never reaches an end,
    // so a reader that skipped the file-type check would hang instead of failing. The links show
    // that the check applies to what a link points to.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", (folder / "zeros").c_str()), 0);
    ASSERT_EQ(::symlink((folder / "pipe").c_str(), (folder / "to-pipe").c_str()), 0);
    // Named so that it lives until the end of the test; an unnamed temporary would be gone before
    // the readers run.
    const test::PipeUnblocker unblocker(folder / "pipe");
    const std::function<void(const std::string&)> readers[] = {
        [](const std::string& path) { File::ReadAllBytes(path); },
        [](const std::string& path) { File::ReadAllText(path); },
        [](const std::string& path) { File::Open(path, FileMode::Read); },
    };
    for (const char* name : {"pipe", "zeros", "to-pipe"}) {
        for (const auto& read : readers) {
            SCOPED_TRACE(name);
            const std::string path = folder / name;
            try {
                read(path);
                ADD_FAILURE() << "read";
            } catch (const FileNotFoundError& error) {
                ADD_FAILURE() << error.what();
            } catch (const IOError& error) {
                // The message quotes the path the caller passed, so for to-pipe it names the link
                // and not its target.
                EXPECT_NE(std::string(error.what()).find("not a regular file \"" + path + "\""),
                          std::string::npos)
                    << error.what();
            }
        }
    }
}

TEST(File, WholeFileReadsStopPastTheirLimit) {
    test::TempFolder folder;
    File::WriteAllText(folder / "five", "12345");
    // The limit is inclusive: five bytes pass with a limit of 5 and raise with 4.
    EXPECT_EQ(File::ReadAllText(folder / "five", 5), "12345");
    EXPECT_EQ(File::ReadAllBytes(folder / "five", 5).size(), 5u);
    try {
        File::ReadAllBytes(folder / "five", 4);
        ADD_FAILURE() << "read past the limit";
    } catch (const IOError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "File::ReadAllBytes: larger than 4 bytes \"" + folder / "five" + "\"");
    }
    // A limit of 0 is a real limit and does not mean unlimited.
    EXPECT_THROW(File::ReadAllText(folder / "five", 0), IOError);
}

TEST(File, ReadAllTextDecodesByTheByteOrderMark) {
    struct Case {
        const char* name;
        const char* hex;
        const char* text;
    };
    // The UTF-16 pair d83d de00 gives 0x10000 + (0x3d << 10) + 0x200 = 0x1f600, which is f0 9f 98
    // 80 in UTF-8. Malformed input never raises but turns into U+FFFD (ef bf bd): one for the
    // cut-off e6 96, yet three for ed a0 80, because a0 may not follow ed and each byte is then
    // rejected alone. Some expected texts are split into two literals because a following a or b
    // would be read as part of the hex escape.
    const Case cases[] = {
        {"plain UTF-8", "61 c3 a9", "a\xC3\xA9"},
        {"UTF-8 mark dropped", "ef bb bf 61", "a"},
        {"UTF-16 LE", "ff fe 61 00 e9 00", "a\xC3\xA9"},
        {"UTF-16 BE", "fe ff 00 61 00 e9", "a\xC3\xA9"},
        {"UTF-16 LE pair", "ff fe 3d d8 00 de", "\xF0\x9F\x98\x80"},
        {"UTF-16 lone surrogate", "ff fe 3d d8 61 00",
         "\xEF\xBF\xBD"
         "a"},
        {"UTF-16 odd last byte", "ff fe 61 00 62", "a\xEF\xBF\xBD"},
        {"invalid UTF-8 byte", "61 ff 62",
         "a\xEF\xBF\xBD"
         "b"},
        {"truncated sequence", "61 e6 96", "a\xEF\xBF\xBD"},
        {"encoded surrogate", "ed a0 80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    test::TempFolder folder;
    for (const Case& c : cases) {
        File::WriteAllBytes(folder / "t", FromHex(c.hex));
        EXPECT_EQ(File::ReadAllText(folder / "t"), c.text) << c.name;
    }
}

TEST(File, WritesReplaceWholeFilesAndLeaveNoTemporaries) {
    test::TempFolder folder;
    const std::string path = folder / "prefs.json";
    File::WriteAllText(path, "a much longer first version");
    // Shorter than the first version, so a write over the old bytes without cutting the file would
    // leave a visible tail.
    File::WriteAllText(path, "short");
    EXPECT_EQ(File::ReadAllText(path), "short");
    File::WriteAtomic(path, Bytes("third"));
    EXPECT_EQ(File::ReadAllText(path), "third");
    // The exact listing proves that no temporary stays behind after three writes.
    EXPECT_EQ(Directory::GetFiles(folder.get_Path()), std::vector<std::string>{path});

    File::WriteAtomic(folder / "secret", Bytes("k"), 0600);
    struct stat info {};
    ASSERT_EQ(::stat((folder / "secret").c_str(), &info), 0);
    // st_mode also holds the file type, so the mask keeps just the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    EXPECT_THROW(File::WriteAllText(folder / "no/such/folder/x", "x"), IOError);
    // A path ending in a slash names no file, which is an argument error and not a failed write.
    EXPECT_THROW(File::WriteAtomic(folder / "dir/", Bytes("x")), ArgumentError);
}

TEST(File, AtomicWriteFailingBeforeTheRenameKeepsTheOldFile) {
    test::TempFolder folder;
    const std::string path = folder / "slot0.sav";
    File::WriteAllText(path, "old save");
    std::string temporary;
    // The hook runs when the temporary is complete but the target is still untouched, so throwing
    // from it imitates a failure at the last moment. It captures locals by reference and stays set
    // across calls, so it has to be cleared before they go out of scope.
    File::SetBeforeRenameHook([&](const std::string& tempPath) {
        temporary = tempPath;
        EXPECT_EQ(File::ReadAllText(tempPath), "new save");  // fully written before the rename
        throw IOError("injected failure");
    });
    EXPECT_THROW(File::WriteAllText(path, "new save"), IOError);
    EXPECT_EQ(File::ReadAllText(path), "old save");
    EXPECT_FALSE(temporary.empty());
    // The temporary must share the target's folder, because a rename is atomic only within one
    // file system.
    EXPECT_EQ(std::filesystem::path(temporary).parent_path(), std::filesystem::path(folder.get_Path()));
    EXPECT_FALSE(File::Exists(temporary));

    File::SetBeforeRenameHook({});
    File::WriteAllText(path, "new save");
    EXPECT_EQ(File::ReadAllText(path), "new save");
}

// A process id that no longer runs: a child that has ended and been reaped.
pid_t EndedProcess() {
    // The child leaves through _exit so that it runs none of the test program's exit handlers and
    // flushes no copied output buffers. The parent must reap it, since an ended but unreaped child
    // still occupies its process id.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(File, TemporariesOfWritersThatNoLongerRunAreRemovedOnTheNextWrite) {
    test::TempFolder folder;
    const std::string dead = std::to_string(EndedProcess());
    // The parent process serves as another writer that is still running while this test runs.
    const std::string alive = std::to_string(::getppid());
    const std::string self = std::to_string(::getpid());
    // The names follow a dot, the target's name, .tmp-, the writer's process id, a number and
    // eight hex digits. Both cases of hex digit are accepted, and the middle number may have more
    // than one digit.
    const std::vector<std::string> stale = {".slot.sav.tmp-" + dead + "-0-0a1b2c3d",
                                            ".slot.sav.tmp-" + dead + "-17-DEADBEEF"};
    // Each name breaks one condition for removal, so a clean-up that drops a single check deletes
    // one of them. The order matters below, where kept[0] is the running writer's file.
    const std::vector<std::string> kept = {
        ".slot.sav.tmp-" + alive + "-0-0a1b2c3d",  // a writer still running
        ".slot.sav.tmp-" + self + "-3-0a1b2c3d",   // this process's own
        ".other.sav.tmp-" + dead + "-0-0a1b2c3d",  // another target's
        ".slot.sav.tmp-" + dead + "-0-0a1b2c",     // not the temporary pattern
        "slot.sav.tmp-" + dead + "-0-0a1b2c3d",    // no leading dot
        ".slot.sav.tmp-x" + dead + "-0-0a1b2c3d",
    };
    for (const std::string& name : stale) {
        File::WriteAllText(folder / name, "secret item text");
    }
    for (const std::string& name : kept) {
        File::WriteAllText(folder / name, "x");
    }
    // This write to slot.sav triggers the clean-up. Planting the files did not, because each of
    // those writes had a different target name.
    File::WriteAllText(folder / "slot.sav", "saved");
    for (const std::string& name : stale) {
        EXPECT_FALSE(File::Exists(folder / name)) << name;
    }
    for (const std::string& name : kept) {
        EXPECT_TRUE(File::Exists(folder / name)) << name;
    }

    // The slash binds tighter than the plus, so the folder is joined first and the rest is
    // appended as plain text, giving one file name.
    File::WriteAllText(folder / ".other.sav.tmp-" + dead + "-1-0a1b2c3d", "x");
    // The target other.sav itself was never created; its name alone selects the temporaries. The
    // file checked next is the one that the slot.sav write had to spare.
    File::RemoveStaleTemporaries(folder / "other.sav");
    EXPECT_FALSE(File::Exists(folder / ".other.sav.tmp-" + dead + "-0-0a1b2c3d"));
    File::WriteAllText(folder / ".third.tmp-" + dead + "-1-0a1b2c3d", "x");
    // This form takes a folder and no target, so it also finds the leftover of a target not named
    // before. The running writer's file must survive even this wider sweep.
    File::RemoveStaleTemporariesIn(folder.get_Path());
    EXPECT_FALSE(File::Exists(folder / ".third.tmp-" + dead + "-1-0a1b2c3d"));
    EXPECT_TRUE(File::Exists(folder / kept[0]));
}

TEST(File, DeleteIsSilentForMissingFiles) {
    test::TempFolder folder;
    File::WriteAllText(folder / "x", "1");
    File::Delete(folder / "x");
    EXPECT_FALSE(File::Exists(folder / "x"));
    File::Delete(folder / "x");
    File::Delete(folder / "no/folder/x");
    Directory::CreateDirectory(folder / "sub");
    // Silence covers absence only: a folder exists but is not a file, so it raises.
    EXPECT_THROW(File::Delete(folder / "sub"), IOError);
}

TEST(File, MoveAsideKeepsEarlierFilesAndReplacesOnlyTheLastWhenAllAreTaken) {
    test::TempFolder folder;
    const std::string path = folder / "store";
    // The limit of 3 counts the unnumbered name. Rounds 0, 1 and 2 fill .bad, .bad.2 and .bad.3;
    // round 3 finds them taken and replaces the last, so the contents end as 0, 1 and 3, and the 2
    // is lost.
    const std::vector<std::string> expected = {path + ".bad", path + ".bad.2", path + ".bad.3",
                                               path + ".bad.3"};
    for (size_t i = 0; i < expected.size(); ++i) {
        File::WriteAllText(path, std::to_string(i));
        EXPECT_EQ(File::MoveAside(path, 3), expected[i]);
        EXPECT_FALSE(File::Exists(path));
    }
    EXPECT_EQ(File::ReadAllText(path + ".bad"), "0");
    EXPECT_EQ(File::ReadAllText(path + ".bad.2"), "1");
    EXPECT_EQ(File::ReadAllText(path + ".bad.3"), "3");
    EXPECT_THROW(File::MoveAside(path, 3), FileNotFoundError);
}

TEST(File, MoveAsideTakesTheCallersSuffix) {
    test::TempFolder folder;
    const std::string path = folder / "slot2";
    File::WriteAllText(path, "a");
    EXPECT_EQ(File::MoveAside(path, 2, ".unreadable"), path + ".unreadable");
    File::WriteAllText(path, "b");
    // The number follows the caller's suffix, and the first file keeps its content.
    EXPECT_EQ(File::MoveAside(path, 2, ".unreadable"), path + ".unreadable.2");
    EXPECT_EQ(File::ReadAllText(path + ".unreadable"), "a");
}

TEST(File, OpenReturnsAStreamInTheAskedMode) {
    test::TempFolder folder;
    const std::string path = folder / "a.bin";
    File::WriteAllBytes(path, FromHex("01"));
    {
        // No Close is called: leaving the block destroys the stream, which flushes the byte before
        // the file is read back.
        auto stream = File::Open(path, FileMode::Append);
        stream->Write(FromHex("02"));
    }
    EXPECT_EQ(Hex(File::ReadAllBytes(path)), "0102");
    EXPECT_TRUE(File::Open(path, FileMode::Read)->get_CanRead());
    EXPECT_THROW(File::Open(folder / "missing", FileMode::Read), FileNotFoundError);
}

}  // namespace
}  // namespace engine
