// The retrying descriptor calls: whole writes through a pipe, and failures that keep their errno.
#include "engine/base/RetryingIo.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "tests/support/TempFolder.h"

namespace engine {
namespace {

// Runs the descriptor calls against a real pipe and temporary files. The pipe test writes
// everything before it reads anything on the same thread, so the text must stay smaller than the
// pipe's buffer or the write would block forever.
TEST(RetryingIo, WritesEveryByteAndReportsFailuresWithErrno) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string text(10000, 'x');
    ASSERT_TRUE(WriteAllRetrying(ends[1], text.data(), text.size()));
    ::close(ends[1]);
    std::string read;
    char chunk[4096];
    // A read may return less than asked, so chunks are gathered until it returns 0. That end
    // appears only because the writing end was closed first.
    for (ssize_t n; (n = ::read(ends[0], chunk, sizeof chunk)) > 0;) {
        read.append(chunk, static_cast<size_t>(n));
    }
    ::close(ends[0]);
    EXPECT_EQ(read, text);

    EXPECT_TRUE(WriteAllRetrying(-1, "", 0));  // nothing to write, nothing attempted
    // Cleared so that an old error code cannot satisfy the check below.
    errno = 0;
    EXPECT_FALSE(WriteAllRetrying(-1, "x", 1));
    EXPECT_EQ(errno, EBADF);
}

TEST(RetryingIo, OpenGivesTheDescriptorOrMinusOneWithErrno) {
    const test::TempFolder folder;
    errno = 0;
    EXPECT_EQ(OpenRetrying((folder / "missing").c_str(), O_RDONLY | O_CLOEXEC), -1);
    EXPECT_EQ(errno, ENOENT);
    const int fd = OpenRetrying((folder / "made").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(WriteAllRetrying(fd, "abc", 3));
    ::close(fd);
}

}  // namespace
}  // namespace engine
