// Path texts: joining, and the file-name, folder and extension parts of awkward paths.
#include "engine/base/Path.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Checks path handling purely as text, with tables of inputs and expected parts, so no file needs
// to exist. Joining adds a slash only where one is missing, and a second part that starts with a
// slash replaces the first. The second test splits each path into name, folder and extension.
TEST(Path, Combine) {
    struct Case {
        const char* first;
        const char* second;
        const char* joined;
    };
    const Case cases[] = {
        {"a", "b", "a/b"},
        {"a/", "b", "a/b"},
        {"", "b", "b"},
        {"a", "", "a"},
        {"a", "/b", "/b"},
        {"/", "b", "/b"},
        {"a/b", "c.txt", "a/b/c.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Path::Combine(c.first, c.second), c.joined) << c.first << " + " << c.second;
    }
    EXPECT_EQ(Path::Combine("data", "slots", "slot0.sav"), "data/slots/slot0.sav");
}

TEST(Path, Parts) {
    struct Case {
        const char* path;
        const char* fileName;
        const char* folder;
        const char* extension;
    };
    // Repeated slashes collapse in the folder part. A dot counts only within the file name, so
    // "dir.d/file" has no extension, while ".hidden" is all extension and a final dot gives none.
    const Case cases[] = {
        {"a/b/c.txt", "c.txt", "a/b", ".txt"},
        {"c.txt", "c.txt", "", ".txt"},
        {"/c.txt", "c.txt", "/", ".txt"},
        {"/", "", "", ""},
        {"", "", "", ""},
        {"a/b/", "", "a/b", ""},
        {"a//b", "b", "a", ""},
        {"x//y//z.tar.gz", "z.tar.gz", "x/y", ".gz"},
        {"dir.d/file", "file", "dir.d", ""},
        {"a/.hidden", ".hidden", "a", ".hidden"},
        {"a/name.", "name.", "a", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Path::GetFileName(c.path), c.fileName) << c.path;
        EXPECT_EQ(Path::GetDirectoryName(c.path), c.folder) << c.path;
        EXPECT_EQ(Path::GetExtension(c.path), c.extension) << c.path;
    }
}

}  // namespace
}  // namespace engine
