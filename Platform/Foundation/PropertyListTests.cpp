#include "Platform/Foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Platform/Foundation/FoundationTestSupport.h"
#include "Platform/TestSupport/TestEnvironment.h"

// Whatever waits at the temporary name is replaced, never written through: a link there to
// another file leaves that file as it was, a link to nothing creates nothing, and the file
// that ends up at the path is a plain file with the new bytes.
TEST(PropertyListTest, AWriteNeverFollowsWhatWaitsAtTheTemporaryName)
{
    const struct
    {
        const char* name;
        bool linkTarget; // a link to the victim, else a plain leftover file
        bool victimExists;
    } cases[] = {
        {"a link to a file", true, true},
        {"a link to nothing", true, false},
        {"a leftover file", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string folder = TestEnvironment::MakeTempFolder("plist");
        const std::string path = folder + "/Preferences/store.plist";
        const std::string victim = folder + "/victim";
        ASSERT_EQ(mkdir((folder + "/Preferences").c_str(), 0755), 0);
        FoundationTestFolders::WriteFile(path, "old store");
        if (c.victimExists)
            FoundationTestFolders::WriteFile(victim, "precious");
        const std::string temporary = AtomicWriteTemporaryPath(path);
        if (c.linkTarget)
            ASSERT_EQ(symlink(victim.c_str(), temporary.c_str()), 0);
        else
            FoundationTestFolders::WriteFile(temporary, "a longer leftover of an earlier write");

        const std::vector<char> bytes = {'n', 'e', 'w'};
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(path, bytes, error)) << error;

        std::string read;
        ASSERT_TRUE(FoundationTestFolders::ReadFile(path, read));
        EXPECT_EQ(read, "new");
        struct stat info;
        ASSERT_EQ(lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_NE(lstat(temporary.c_str(), &info), 0);
        if (c.victimExists)
        {
            ASSERT_TRUE(FoundationTestFolders::ReadFile(victim, read));
            EXPECT_EQ(read, "precious");
        }
        else
            EXPECT_FALSE(FoundationTestFolders::FileExists(victim));
    }
}

// A temporary name that cannot be cleared (a folder stands there) fails the write and keeps
// the previous file whole.
TEST(PropertyListTest, AWriteThatCannotClearTheTemporaryNameKeepsThePreviousFile)
{
    const std::string folder = TestEnvironment::MakeTempFolder("plist");
    const std::string path = folder + "/store.plist";
    FoundationTestFolders::WriteFile(path, "old store");
    const std::string temporary = AtomicWriteTemporaryPath(path);
    ASSERT_EQ(mkdir(temporary.c_str(), 0755), 0);

    std::string error;
    EXPECT_FALSE(WriteFileAtomically(path, {'n', 'e', 'w'}, error));
    EXPECT_FALSE(error.empty());
    std::string read;
    ASSERT_TRUE(FoundationTestFolders::ReadFile(path, read));
    EXPECT_EQ(read, "old store");
}
