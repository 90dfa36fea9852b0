// FileKeyItemStore: private files, writes only on change, names that cannot escape, the shared store.
#include "platform/device/KeyItemStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tests/support/KillDuringSave.h"
#include "tests/support/PipeUnblocker.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace device {
namespace {

namespace fs = std::filesystem;
using engine::test::ScopedEnvironment;

class FileKeyItemStoreTest : public testing::Test {
protected:
    static struct stat Stat(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
        return info;
    }

    const engine::test::TempFolder temp;
    const std::string root = temp.get_Path();
};

TEST_F(FileKeyItemStoreTest, ItemsArePrivateFilesThatSurviveANewStore) {
    const std::string folder = root + "/data/keychain";
    {
        FileKeyItemStore store(folder);
        EXPECT_FALSE(store.Read("app/startTime").has_value());
        ASSERT_TRUE(store.Write("app/startTime", "1700000000"));
        EXPECT_EQ(store.Read("app/startTime"), "1700000000");
    }
    FileKeyItemStore again(folder + "/");
    EXPECT_EQ(again.Read("app/startTime"), "1700000000");
    EXPECT_EQ(Stat(folder).st_mode & 0777, 0700u);
    EXPECT_EQ(Stat(again.PathOf("app/startTime")).st_mode & 0777, 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(FileKeyItemStoreTest, TheSameValueTwiceWritesOnce) {
    FileKeyItemStore store(root);
    ASSERT_TRUE(store.Write("k", "v1"));
    const ino_t first = Stat(store.PathOf("k")).st_ino;
    ASSERT_TRUE(store.Write("k", "v1"));
    EXPECT_EQ(Stat(store.PathOf("k")).st_ino, first);  // every real write renames a new file in
    ASSERT_TRUE(store.Write("k", "v2"));
    EXPECT_NE(Stat(store.PathOf("k")).st_ino, first);
    EXPECT_EQ(store.Read("k"), "v2");
    ASSERT_TRUE(store.Write("k", ""));
    EXPECT_EQ(store.Read("k"), "");
}

TEST_F(FileKeyItemStoreTest, NamesStayInsideTheFolder) {
    FileKeyItemStore store(root + "/items");
    const char* const names[] = {"../escape", "/etc/passwd", "..", ".", "a/b/c", "\xE4\xB8\xAD", "x\ny"};
    for (const char* name : names) {
        ASSERT_TRUE(store.Write(name, name)) << name;
        EXPECT_EQ(store.Read(name), name);
        EXPECT_EQ(fs::path(store.PathOf(name)).parent_path(), fs::path(root + "/items")) << name;
    }
    EXPECT_FALSE(fs::exists(root + "/escape"));
    EXPECT_EQ(std::distance(fs::directory_iterator(root + "/items"), fs::directory_iterator()),
              static_cast<long>(std::size(names)));
}

TEST_F(FileKeyItemStoreTest, UnusableNamesAndFoldersFailQuietly) {
    FileKeyItemStore store(root);
    const std::string longName(300, 'n');
    EXPECT_FALSE(store.Write(longName, "v"));
    EXPECT_FALSE(store.Read(longName).has_value());
    EXPECT_FALSE(store.Write("", "v"));

    std::ofstream(root + "/file") << "x";
    FileKeyItemStore blocked(root + "/file/sub");
    EXPECT_FALSE(blocked.Write("k", "v"));
    EXPECT_FALSE(blocked.Read("k").has_value());

    FileKeyItemStore nowhere("");
    EXPECT_FALSE(nowhere.Write("k", "v"));

    std::ofstream(store.PathOf("big"), std::ios::binary)
        << std::string(FileKeyItemStore::MaxItemBytes + 1, 'b');
    EXPECT_FALSE(store.Read("big").has_value());
}

TEST_F(FileKeyItemStoreTest, AnItemThatIsNotARegularFileReadsAsMissingAtOnceAndAWriteReplacesIt) {
    FileKeyItemStore store(root);
    ASSERT_EQ(::mkfifo(store.PathOf("piped").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", store.PathOf("zeros").c_str()), 0);
    const engine::test::PipeUnblocker unblocker(store.PathOf("piped"));
    for (const char* name : {"piped", "zeros"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(store.Read(name).has_value());
        ASSERT_TRUE(store.Write(name, "value"));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(store.PathOf(name))));
        EXPECT_EQ(store.Read(name), "value");
    }
}

TEST_F(FileKeyItemStoreTest, AKillDuringAWriteLeavesAWholeItemAndReopeningLeavesNoTemporary) {
    const std::string folder = root + "/keychain";
    FileKeyItemStore store(folder);
    ASSERT_TRUE(store.Write("app/slot", engine::test::SavePayload(0)));
    int32_t notWhole = 0;
    int32_t temporariesAfterReopen = 0;
    const engine::test::KillRun run = engine::test::KillWhileSaving(
        [&](uint64_t generation) {
            if (!store.Write("app/slot", engine::test::SavePayload(generation))) {
                throw std::runtime_error("write failed");
            }
        },
        [&] {
            FileKeyItemStore reopened(folder);
            notWhole += engine::test::IsSavePayload(reopened.Read("app/slot").value_or("")) ? 0 : 1;
            temporariesAfterReopen += engine::test::CountTemporaries(folder);
        });
    EXPECT_EQ(run.failedChildren, 0);
    EXPECT_GT(run.kills, 0);
    EXPECT_EQ(notWhole, 0);
    EXPECT_EQ(temporariesAfterReopen, 0);
}

TEST(FileKeyItemStore, DefaultFolderIsInTheUsersDataFolder) {
    {
        const ScopedEnvironment xdg("XDG_DATA_HOME", "/home/u/.data");
        EXPECT_EQ(FileKeyItemStore::DefaultFolder(), "/home/u/.data/keychain");
    }
    const ScopedEnvironment xdg("XDG_DATA_HOME", "relative");
    const char* home = std::getenv("HOME");
    const ScopedEnvironment homeSet("HOME", home ? home : "/root");
    EXPECT_EQ(FileKeyItemStore::DefaultFolder(), std::string(std::getenv("HOME")) + "/.local/share/keychain");
}

TEST(KeyItemStore, SharedStoreCanBeReplaced) {
    MemoryKeyItemStore memory;
    KeyItemStore* previous = KeyItemStore::Install(&memory);
    KeyItemStore::Shared().Write("a", "1");
    KeyItemStore::Shared().Write("a", "1");
    EXPECT_EQ(memory.get_WriteCount(), 1);
    EXPECT_EQ(KeyItemStore::Install(previous), &memory);
    EXPECT_NE(&KeyItemStore::Shared(), &memory);
}

}  // namespace
}  // namespace device
