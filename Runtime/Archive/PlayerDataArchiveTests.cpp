/*
 * Checks mounting through the global file system with real files in the fixture's folder: no
 * archive, a good archive beside loose files, and a file that is not an archive. The tests capture
 * the log, mount, then compare the console text and the archive getter; two of them also read
 * files back by path. The handlers are global, so the teardown releases them after every test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Runtime/Archive/ArchiveFileSystem.h"
#include "Runtime/Archive/ArchiveTestSupport.h"
#include "Runtime/Archive/PlayerDataArchive.h"
#include "Runtime/File/LocalFileSystem.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class PlayerDataArchiveTest : public ArchiveTest
{
protected:
    // The release also runs after the test that mounts nothing; it then finds no archive handler
    // and returns early.
    void TearDown() override
    {
        ReleasePlayerDataArchive();
        ArchiveTest::TearDown();
    }

    // The temporary stream closes at the end of the statement, so the content is written out
    // before a mount or read follows.
    void WriteLoose(const std::string& name, const std::string& content) { std::ofstream(PathOf(name), std::ios::binary) << content; }

    // Failures come back as marker strings, so a test can expect a missing file with the same
    // comparison as a content.
    static std::string ReadFile(const std::string& path)
    {
        FileAccessor file;
        if (!file.Open(path.c_str(), kFileOpenRead))
            return "<missing>";
        std::string content(file.Size(), '\0');
        uint64_t got = 0;
        if (!file.Read(0, content.size(), content.data(), &got))
            return "<unreadable>";
        content.resize(got);
        return content;
    }

    std::string ArchivePath() const { return PathOf(kPlayerDataArchiveName); }
};
}  // namespace

TEST_F(PlayerDataArchiveTest, MissingArchiveIsSilentAndKeepsTheLocalHandler)
{
    LogCapture capture;
    EXPECT_FALSE(MountPlayerDataArchive(m_Folder.c_str(), ArchivePath().c_str()));
    EXPECT_EQ("", capture.ConsoleText());
    EXPECT_EQ(0u, capture.Records().size());
    EXPECT_EQ(&GetFileSystem().GetLocalHandler(), GetFileSystem().GetDefaultHandler());
    EXPECT_EQ(nullptr, GetPlayerDataArchive());
}

TEST_F(PlayerDataArchiveTest, ArchiveHidesLooseCopiesAndLetsOtherFilesThrough)
{
    ArchiveBuilder builder;
    builder.AddFile("globalgamemanagers", "from the archive");
    Write(kPlayerDataArchiveName, builder.Build(ArchiveBuildOptions()));
    WriteLoose("globalgamemanagers", "loose copy");
    WriteLoose("level0", "only loose");

    LogCapture capture;
    EXPECT_TRUE(MountPlayerDataArchive(m_Folder.c_str(), ArchivePath().c_str()));
    EXPECT_EQ("Loading player data from " + ArchivePath() + "\n", capture.ConsoleText());
    EXPECT_NE(&GetFileSystem().GetLocalHandler(), GetFileSystem().GetDefaultHandler());
    ASSERT_NE(nullptr, GetPlayerDataArchive());
    // This path exists twice; the chain asks the archive first because it was added last.
    EXPECT_EQ("from the archive", ReadFile(PathOf("globalgamemanagers")));
    EXPECT_EQ("only loose", ReadFile(PathOf("level0")));
    EXPECT_EQ("<missing>", ReadFile(PathOf("nothing")));
}

TEST_F(PlayerDataArchiveTest, UnreadableArchivePrintsBothMessagesAndKeepsLooseFiles)
{
    // The file exists, so the mount gets past its existence check and prints the loading line
    // before it fails on the header.
    Write(kPlayerDataArchiveName, std::vector<uint8_t>{'j', 'u', 'n', 'k', 0});
    WriteLoose("level0", "still here");
    LogCapture capture;
    EXPECT_FALSE(MountPlayerDataArchive(m_Folder.c_str(), ArchivePath().c_str()));
    const std::string& console = capture.ConsoleText();
    size_t loading = console.find("Loading player data from " + ArchivePath() + "\n");
    size_t failed = console.find("Failed to install Player data archive: " + ArchivePath() + "!\n");
    ASSERT_NE(std::string::npos, loading);
    ASSERT_NE(std::string::npos, failed);
    EXPECT_LT(loading, failed);
    EXPECT_TRUE(capture.Contains("Unable to read header from archive file: " + ArchivePath()));
    // The handler outlives the failed mount, so the read below reaches the disk through the chain.
    ASSERT_NE(nullptr, GetPlayerDataArchive());
    EXPECT_EQ("still here", ReadFile(PathOf("level0")));
}
