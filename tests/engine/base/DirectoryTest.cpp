// Folders: creation with parents, existence, and sorted file listings.
#include "engine/base/Directory.h"

#include <gtest/gtest.h>

#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "tests/support/TempFolder.h"

namespace engine {
namespace {

// Builds small trees in a temporary folder and checks what creation, existence tests and listings
// report about them. Creating a folder can be repeated freely, but a plain file in the path makes
// it fail.
TEST(Directory, CreateDirectoryMakesParentsAndAcceptsExisting) {
    test::TempFolder folder;
    const std::string deep = folder / "a/b/c";
    Directory::CreateDirectory(deep);
    EXPECT_TRUE(Directory::Exists(deep));
    Directory::CreateDirectory(deep);
    Directory::CreateDirectory(folder / "a//b/d/");  // repeated and trailing separators
    EXPECT_TRUE(Directory::Exists(folder / "a/b/d"));

    File::WriteAllText(folder / "file", "x");
    EXPECT_FALSE(Directory::Exists(folder / "file"));
    EXPECT_THROW(Directory::CreateDirectory(folder / "file"), IOError);
    // Here the file stands where a parent folder is needed.
    EXPECT_THROW(Directory::CreateDirectory(folder / "file/sub"), IOError);
    EXPECT_THROW(Directory::CreateDirectory(""), ArgumentError);
}

TEST(Directory, GetFilesListsFilesInOrdinalOrder) {
    test::TempFolder folder;
    // Ordinal order compares character codes: the dot (0x2E) comes before B (0x42), and B before a
    // (0x61).
    for (const char* name : {"b.json", "a.json", "B.json", ".hidden", "c.txt"}) {
        File::WriteAllText(folder / name, "");
    }
    // This folder's name matches the *.json pattern, so the listings show that folders are left
    // out.
    Directory::CreateDirectory(folder / "sub.json");
    EXPECT_EQ(Directory::GetFiles(folder.get_Path()),
              (std::vector<std::string>{folder / ".hidden", folder / "B.json", folder / "a.json",
                                        folder / "b.json", folder / "c.txt"}));
    EXPECT_EQ(Directory::GetFiles(folder.get_Path(), "*.json"),
              (std::vector<std::string>{folder / "B.json", folder / "a.json", folder / "b.json"}));
    // The question mark stands for one character.
    EXPECT_EQ(Directory::GetFiles(folder.get_Path(), "?.txt"), (std::vector<std::string>{folder / "c.txt"}));
    EXPECT_THROW(Directory::GetFiles(folder / "missing"), IOError);
}

}  // namespace
}  // namespace engine
