// UserDefaults: values survive a new reader and a new process, any bytes round-trip, damage is skipped.
#include "platform/device/UserDefaults.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "engine/base/File.h"
#include "tests/support/TempFolder.h"

namespace device {
namespace {

// Drives UserDefaults against a real file in a temporary folder. One object stores values and
// calls Synchronize, then a second object on the same path, and after it a forked child, read them
// back. The other test writes the file by hand to pin which malformed lines are dropped, and
// checks how a failed Synchronize reports.
TEST(UserDefaults, ValuesSurviveANewReaderAndAnotherProcess) {
    const engine::test::TempFolder folder;
    const std::string path = folder / "defaults";
    {
        UserDefaults defaults(path);
        EXPECT_EQ(defaults.GetInteger("stat_install_time"), 0);
        defaults.SetInteger("stat_install_time", 1700000000);
        defaults.SetInteger("negative", -5);
        // The explicit length of 6 keeps the zero byte and the 0xff after it; a plain literal
        // would end at the zero.
        defaults.SetString("odd name\t%\n", std::string("a b\n\x00\xff", 6));
        defaults.SetString("text", "12abc");
        ASSERT_TRUE(defaults.Synchronize());
    }
    UserDefaults read(path);
    EXPECT_EQ(read.GetInteger("stat_install_time"), 1700000000);
    EXPECT_EQ(read.GetInteger("negative"), -5);
    EXPECT_EQ(read.GetString("odd name\t%\n"), std::string("a b\n\x00\xff", 6));
    EXPECT_EQ(read.GetInteger("text"), 0);  // not a number
    EXPECT_EQ(read.GetString("missing"), "");

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _exit skips destructors and exit handlers, so the child never tears down its copy of the
        // folder or the test runner; the exit status carries the result.
        _exit(UserDefaults(path).GetInteger("stat_install_time") == 1700000000 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(UserDefaults, DamagedLinesAreSkippedAndAFailedWriteKeepsTheFile) {
    const engine::test::TempFolder folder;
    const std::string path = folder / "defaults";
    // %20 in a name decodes to a blank, while %zz and the one-digit %4 are not valid escapes.
    engine::File::WriteAllText(path, "good 1\nno-blank\nbad%zz 2\nbad %4 3\nalso%20good 7\n");
    UserDefaults read(path);
    EXPECT_EQ(read.GetInteger("good"), 1);
    EXPECT_EQ(read.GetInteger("also good"), 7);
    EXPECT_EQ(read.GetString("no-blank"), "");
    EXPECT_EQ(read.GetString("bad"), "");

    UserDefaults unwritable(folder / "missing-folder/defaults");
    unwritable.SetInteger("x", 1);
    EXPECT_FALSE(unwritable.Synchronize());
    EXPECT_FALSE(std::filesystem::exists(folder / "missing-folder"));
}

}  // namespace
}  // namespace device
