#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
std::vector<double> s_Sleeps;

class FileUtilitiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateGlobalFileSystem();
        m_Folder = TestEnvironment::MakeTempFolder("files");
        s_Sleeps.clear();
        SetFileRetrySleepFunction([](double seconds) { s_Sleeps.push_back(seconds); });
    }
    void TearDown() override
    {
        SetFileRetrySleepFunction(nullptr);
        DestroyGlobalFileSystem();
        ResetCurrentDirectory();
    }
    std::string PathOf(const char* name) const { return m_Folder + "/" + name; }

    std::string m_Folder;
};

TEST_F(FileUtilitiesTest, CreateDirectoryRecursiveCreatesEveryMissingLevel)
{
    std::string deep = PathOf("one/two/three");
    EXPECT_TRUE(CreateDirectoryRecursive(deep.c_str()));
    EXPECT_TRUE(IsDirectoryCreated(PathOf("one").c_str()));
    EXPECT_TRUE(IsDirectoryCreated(deep.c_str()));
    EXPECT_FALSE(IsFileCreated(deep.c_str()));
    EXPECT_TRUE(CreateDirectory(deep.c_str(), true));
    EXPECT_TRUE(CreateDirectory(deep.c_str(), false));
}

TEST_F(FileUtilitiesTest, CreateDirectoryOverAFileFailsWithItsMessage)
{
    std::string file = PathOf("plain");
    ASSERT_TRUE(CreateFileIfMissing(file.c_str()));
    EXPECT_FALSE(CreateDirectory(file.c_str()));
    std::string below = PathOf("plain/sub");
    EXPECT_FALSE(CreateDirectoryRecursive(below.c_str()));
    LogCapture capture;
    EXPECT_FALSE(CreateDirectory(below.c_str()));
    EXPECT_NE(capture.ConsoleText().find("CreateDirectory '" + below + "' failed: "), std::string::npos) << capture.ConsoleText();
    EXPECT_NE(capture.ConsoleText().find("(current dir: "), std::string::npos);
}

TEST_F(FileUtilitiesTest, WritesReadsAndMeasuresFiles)
{
    std::string path = PathOf("data.bin");
    const char text[] = "0123456789";
    ASSERT_TRUE(WriteBytesToFile(text, 10, path.c_str()));
    EXPECT_TRUE(IsFileCreated(path.c_str()));
    EXPECT_TRUE(FileOrDirectoryExists(path.c_str()));
    EXPECT_FALSE(FileOrDirectoryExists(""));
    EXPECT_EQ(GetFileLength(path.c_str()), 10u);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(ReadFileToArray(bytes, path.c_str()));
    ASSERT_EQ(bytes.size(), 10u);
    EXPECT_EQ(bytes[9], '9');
    EXPECT_FALSE(ReadFileToArray(bytes, PathOf("missing").c_str()));

    char part[4] = {};
    EXPECT_TRUE(ReadFromFile(path.c_str(), part, 6, 4));
    EXPECT_EQ(std::string(part, 4), "6789");
    EXPECT_FALSE(ReadFromFile(path.c_str(), part, 8, 4));

    File file;
    ASSERT_TRUE(file.Open(path.c_str(), kFileOpenRead));
    EXPECT_EQ(file.Read(3, part), 3u);
    EXPECT_EQ(file.GetPosition(), 3u);
    EXPECT_EQ(file.ReadAt(8, 4, part), 2u);
    EXPECT_EQ(file.GetPosition(), 10u);
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsValid());

    EXPECT_TRUE(DeleteFileOrDirectory(path.c_str(), false));
    EXPECT_FALSE(DeleteFileOrDirectory(path.c_str(), false));
}

TEST_F(FileUtilitiesTest, RetriedOpenTriesFiveTimesWithPausesBetween)
{
    File file;
    EXPECT_FALSE(file.Open(PathOf("never").c_str(), kFileOpenRead, File::kRetryOpen));
    EXPECT_EQ(s_Sleeps, (std::vector<double>{0.2, 0.2, 0.2, 0.2}));
    s_Sleeps.clear();
    EXPECT_FALSE(file.Open(PathOf("never").c_str(), kFileOpenRead));
    EXPECT_TRUE(s_Sleeps.empty());
}

TEST_F(FileUtilitiesTest, FolderContentsRelativeToABase)
{
    ASSERT_TRUE(CreateDirectoryRecursive(PathOf("list/sub").c_str()));
    ASSERT_TRUE(CreateFileIfMissing(PathOf("list/b.txt").c_str()));
    ASSERT_TRUE(CreateFileIfMissing(PathOf("list/a.txt").c_str()));
    std::set<core::string> relative;
    ASSERT_TRUE(GetFolderContentsAtPath(PathOf("list").c_str(), kFolderContentsRelativeToBase, relative, m_Folder.c_str()));
    std::vector<std::string> names;
    for (const core::string& name : relative)
        names.push_back(name.c_str());
    EXPECT_EQ(names, (std::vector<std::string>{"list/a.txt", "list/b.txt", "list/sub"}));

    SetCurrentDirectory(PathOf("list").c_str());
    std::set<core::string> fromCurrent;
    ASSERT_TRUE(GetFolderContentsAtPath(PathOf("list").c_str(), kFolderContentsRelativeToCurrentDirectory, fromCurrent));
    EXPECT_EQ(fromCurrent.count(core::string("a.txt")), 1u);
    std::set<core::string> reported;
    ASSERT_TRUE(GetFolderContentsAtPath(PathOf("list").c_str(), kFolderContentsAsReported, reported));
    EXPECT_EQ(reported.count(core::string(PathOf("list/a.txt").c_str())), 1u);
}

TEST_F(FileUtilitiesTest, PathsAndInUse)
{
    EXPECT_TRUE(IsAbsoluteFilePath("/abs"));
    EXPECT_FALSE(IsAbsoluteFilePath("rel"));
    SetCurrentDirectory(m_Folder.c_str());
    EXPECT_EQ(std::string(PathToAbsolutePath("rel").c_str()), m_Folder + "/rel");
    EXPECT_EQ(std::string(GetCurrentDirectory().c_str()), m_Folder);
    ASSERT_TRUE(CreateFileIfMissing(PathOf("free").c_str()));
    EXPECT_FALSE(IsFileInUse(PathOf("free").c_str()));
    EXPECT_FALSE(IsFileInUse(m_Folder.c_str()));
}
}
