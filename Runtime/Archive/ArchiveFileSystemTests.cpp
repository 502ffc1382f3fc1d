/*
 * Checks the archive handler against real archives that are built in memory, written to a temp
 * folder and mounted from there. Most tests start with MountDefault, which leaves a handler that
 * knows the archive and is registered with the global file system. Some then call the handler
 * directly through an attached FileEntry, others go through FileAccessor and so cover the routing
 * as well. The expected bytes come from the same pattern texts that were packed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Archive/ArchiveFileSystem.h"
#include "Runtime/Archive/ArchiveTestSupport.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Owns the handler, while the global file system is given just a raw pointer to it. The handler
// must therefore be unmounted before it is destroyed, which is what ResetHandler is for.
class ArchiveFileSystemTest : public ArchiveTest
{
protected:
    // An archive "data.nuvro3d" in the temp folder, mounted with the folder as mount point.
    void MountDefault(uint32_t blockCompression = kCompressionLz4)
    {
        ArchiveBuilder builder;
        builder.AddFile("globalgamemanagers", m_Manager);
        builder.AddDirectory("sub");
        builder.AddFile("sub/level0", PatternText(1000, 'l'));
        // No directory node is added for "sub/deeper", unlike "sub", so a plain listing of "sub"
        // does not show it.
        builder.AddFile("sub/deeper/file.tmp", "tmp");
        builder.AddFile("sub/.hidden", "h");
        // The same path twice with different contents, to show which node a lookup finds.
        builder.AddFile("dup", "first");
        builder.AddFile("dup", "second");
        ArchiveBuildOptions options;
        options.blockCompression = blockCompression;
        // Small enough that the packed files cross block borders: 700 bytes need at least three
        // blocks of 256, and 1000 bytes at least four.
        options.blockSize = 256;
        m_ArchivePath = Write("data.nuvro3d", builder.Build(options));
        m_FileSystem = std::make_unique<ArchiveFileSystem>(kMemFile, (m_Folder + "/").c_str());
        ASSERT_TRUE(m_FileSystem->MountArchive(m_ArchivePath.c_str(), nullptr));
        // Registered only after MountArchive, because the archive lies under the mount point and
        // its own path would otherwise be claimed by this handler.
        GetFileSystem().Mount(m_FileSystem.get());
    }

    void ResetHandler()
    {
        if (m_FileSystem != nullptr)
            GetFileSystem().Unmount(m_FileSystem.get());
        m_FileSystem.reset();
    }

    // Builds an entry bound directly to the handler under test, without asking the global file
    // system who handles the path. A path too long for the entry's buffer is cut by snprintf.
    FileEntry Entry(const std::string& path)
    {
        FileEntry entry;
        std::snprintf(entry.path, sizeof(entry.path), "%s", path.c_str());
        m_FileSystem->AttachEntry(entry);
        return entry;
    }

    // Collects the listed paths in a set, so the order of the listing does not matter and repeated
    // paths are not noticed.
    std::set<std::string> List(const std::string& path, bool recursive, uint32_t flags = 0)
    {
        FileEntry entry = Entry(path);
        FileEntryInfoList list;
        std::set<std::string> names;
        // Marks a failed call, which would otherwise look the same as an empty folder.
        if (!m_FileSystem->Enumerate(entry, list, recursive, nullptr, flags))
            names.insert("<false>");
        for (size_t i = 0; i < list.size(); ++i)
            names.insert(list[i].path);
        return names;
    }

    void TearDown() override
    {
        // The handler goes first, before the base fixture tears down what it set up.
        ResetHandler();
        ArchiveTest::TearDown();
    }

    std::string m_Manager = PatternText(700, 'g');
    std::string m_ArchivePath;
    std::unique_ptr<ArchiveFileSystem> m_FileSystem;
};
}  // namespace

TEST_F(ArchiveFileSystemTest, PathsUnderTheMountPointFindTheirNodes)
{
    MountDefault();
    struct Case
    {
        std::string path;
        bool exists;
        bool directory;
    };
    // Stripping removes the mount point and a single slash. The doubled slash thus leaves
    // "/globalgamemanagers", which matches no node, while the relative path with one leading slash
    // is found. The folder name with an added "x" is not under the mount point at all.
    const Case cases[] = {
        {m_Folder + "/globalgamemanagers", true, false},
        {m_Folder + "//globalgamemanagers", false, false},
        {"globalgamemanagers", true, false},
        {"/globalgamemanagers", true, false},
        {m_Folder + "/sub", true, true},
        {m_Folder + "/sub/level0", true, false},
        {m_Folder + "/missing", false, false},
        {m_Folder + "x/globalgamemanagers", false, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.path);
        FileEntry entry = Entry(test.path);
        EXPECT_EQ(test.exists, m_FileSystem->Exists(entry));
        EXPECT_EQ(test.directory, m_FileSystem->IsDirectory(entry));
    }
    // Size takes a non-const reference, which cannot bind to the temporary returned by Entry; the
    // heap copy gives it an lvalue that lives until the end of the statement.
    EXPECT_EQ(700u, m_FileSystem->Size(*std::make_unique<FileEntry>(Entry(m_Folder + "/globalgamemanagers"))));
}

TEST_F(ArchiveFileSystemTest, MountPointDoesNotClaimSiblingFoldersSharingItsPrefix)
{
    MountDefault();
    EXPECT_TRUE(m_FileSystem->IsPathHandled((m_Folder + "/globalgamemanagers").c_str()));
    EXPECT_TRUE(m_FileSystem->IsPathHandled(m_Folder.c_str()));
    // A plain prefix comparison would accept this path; the mount point has to end at a path
    // separator.
    EXPECT_FALSE(m_FileSystem->IsPathHandled((m_Folder + "x/globalgamemanagers").c_str()));
    EXPECT_FALSE(m_FileSystem->IsPathHandled("/elsewhere/globalgamemanagers"));
    EXPECT_EQ(m_Folder + "/a/b", std::string(m_FileSystem->ToAbsolutePath("a/b").c_str()));
}

TEST_F(ArchiveFileSystemTest, ReadSeekAndPositionOfAnOpenedFile)
{
    MountDefault();
    FileAccessor file;
    ASSERT_TRUE(file.Open((m_Folder + "/globalgamemanagers").c_str(), kFileOpenRead));
    // Shows that the global file system routed the path to this handler.
    EXPECT_STREQ("Archive", file.GetEntry().handler->GetName());
    const uint64_t size = 700;
    EXPECT_EQ(size, file.Size());

    struct SeekCase
    {
        int64_t offset;
        int origin;
        bool ok;
        uint64_t position;
    };
    // The rows build on each other, as each seek starts from the position the previous one left.
    // Position 699 is the last one allowed: 700 from the start and 0 from the end both point at
    // 700 and fail, and so do a negative target and the unknown origin 7. After each failure the
    // earlier position is still expected.
    const SeekCase seeks[] = {
        {int64_t(size - 1), kFileOriginBegin, true, size - 1}, {int64_t(size), kFileOriginBegin, false, size - 1},
        {10, kFileOriginBegin, true, 10},                       {0, kFileOriginCurrent, true, 10},
        {1, kFileOriginEnd, true, size - 1},                    {0, kFileOriginEnd, false, size - 1},
        {-1, kFileOriginBegin, false, size - 1},                {0, 7, false, size - 1},
    };
    for (const SeekCase& test : seeks)
    {
        SCOPED_TRACE(test.offset);
        EXPECT_EQ(test.ok, file.Seek(test.offset, test.origin));
        EXPECT_EQ(test.position, file.Position());
    }

    char buffer[100];
    uint64_t got = 0;
    // Asks for 100 bytes where 10 are left, 690 to 699, and expects a short read that succeeds.
    ASSERT_TRUE(file.Read(size - 10, 100, buffer, &got));
    EXPECT_EQ(10u, got);
    EXPECT_EQ(m_Manager.substr(size - 10), std::string(buffer, got));
    EXPECT_EQ(size, file.Position());
    // Starting beyond the end is a failure, not a short read, and the byte count is reset to 0.
    EXPECT_FALSE(file.Read(size + 1, 10, buffer, &got));
    EXPECT_EQ(0u, got);
    ASSERT_TRUE(file.Read(300, 50, buffer, &got));
    EXPECT_EQ(m_Manager.substr(300, 50), std::string(buffer, got));
    // Has no position of its own, so it continues at 350, where the read of 50 bytes from 300
    // stopped.
    ASSERT_TRUE(file.Read(20, buffer, &got));
    EXPECT_EQ(m_Manager.substr(350, 20), std::string(buffer, got));
    uint64_t written = 0;
    EXPECT_FALSE(file.Write(1, "x", &written));
    EXPECT_TRUE(file.Close());
}

TEST_F(ArchiveFileSystemTest, OpeningAnythingButReadOrAMissingPathFails)
{
    MountDefault();
    FileEntry entry = Entry(m_Folder + "/globalgamemanagers");
    // Set to a known value so that the check after both refused opens can tell that neither
    // changed it.
    entry.lastError = kFileSystemErrorNone;
    EXPECT_FALSE(m_FileSystem->Open(entry, kFileOpenWrite, 0));
    EXPECT_FALSE(m_FileSystem->Open(entry, kFileOpenReadWrite, 0));
    EXPECT_EQ(kFileSystemErrorNone, entry.lastError);
    FileEntry missing = Entry(m_Folder + "/missing");
    EXPECT_FALSE(m_FileSystem->Open(missing, kFileOpenRead, 0));
    // Closing an entry that was never opened reports false, and its size reads as 0 rather than as
    // an error.
    EXPECT_FALSE(m_FileSystem->Close(missing));
    EXPECT_EQ(0u, m_FileSystem->Size(missing));
}

TEST_F(ArchiveFileSystemTest, ArchiveFileIsOpenWhilePackedFilesAre)
{
    MountDefault();
    FileEntry first = Entry(m_Folder + "/globalgamemanagers");
    FileEntry second = Entry(m_Folder + "/sub/level0");
    // Both entries are opened before either is closed, so that the first Close happens while the
    // archive file is still in use.
    ASSERT_TRUE(m_FileSystem->Open(first, kFileOpenRead, 0));
    ASSERT_TRUE(m_FileSystem->Open(second, kFileOpenRead, 0));
    char buffer[8];
    uint64_t got = 0;
    ASSERT_TRUE(m_FileSystem->Read(first, 0, 8, buffer, &got));
    EXPECT_TRUE(m_FileSystem->Close(first));
    // Close clears the handle, which lets the same entry be opened again further down.
    EXPECT_EQ(nullptr, first.fileHandle);
    // The second file still reads: the archive file stayed open.
    ASSERT_TRUE(m_FileSystem->Read(second, 0, 8, buffer, &got));
    EXPECT_EQ(PatternText(1000, 'l').substr(0, 8), std::string(buffer, got));
    EXPECT_TRUE(m_FileSystem->Close(second));
    // Reopened later, the archive file opens again.
    ASSERT_TRUE(m_FileSystem->Open(first, kFileOpenRead, 0));
    ASSERT_TRUE(m_FileSystem->Read(first, 5, 8, buffer, &got));
    EXPECT_EQ(m_Manager.substr(5, 8), std::string(buffer, got));
    EXPECT_TRUE(m_FileSystem->Close(first));
}

TEST_F(ArchiveFileSystemTest, FileLocationOnlyForStoredBlocks)
{
    MountDefault(kCompressionNone);
    core::string path;
    uint64_t offset = 0;
    uint64_t size = 0;
    {
        // The inner scope ends this entry's life before ResetHandler destroys the handler it is
        // attached to.
        FileEntry entry = Entry(m_Folder + "/sub/level0");
        ASSERT_TRUE(m_FileSystem->GetFileLocation(entry, path, offset, size));
        EXPECT_EQ(m_ArchivePath, std::string(path.c_str()));
        EXPECT_EQ(1000u, size);
        // Reads the archive file with a plain stream at the reported offset, which proves that the
        // location is usable without the handler. The 1000 bytes cover several 256-byte blocks,
        // which must lie end to end for this to match.
        std::ifstream raw(m_ArchivePath, std::ios::binary);
        raw.seekg(static_cast<std::streamoff>(offset));
        std::string bytes(size, '\0');
        raw.read(bytes.data(), static_cast<std::streamsize>(size));
        EXPECT_EQ(PatternText(1000, 'l'), bytes);
    }

    // MountDefault replaces m_FileSystem, which would destroy the first handler while the global
    // file system still points to it.
    ResetHandler();
    MountDefault(kCompressionLz4);
    FileEntry compressed = Entry(m_Folder + "/sub/level0");
    EXPECT_FALSE(m_FileSystem->GetFileLocation(compressed, path, offset, size));
    FileEntry missing = Entry(m_Folder + "/missing");
    EXPECT_FALSE(m_FileSystem->GetFileLocation(missing, path, offset, size));
}

TEST_F(ArchiveFileSystemTest, EnumerateListsChildrenOrEverythingWithFilters)
{
    MountDefault();
    const std::string folder = m_Folder + "/";
    // Listed paths keep the form of the request: an absolute folder gives absolute paths, and the
    // relative "sub" below gives relative ones.
    EXPECT_EQ((std::set<std::string>{folder + "dup", folder + "globalgamemanagers", folder + "sub"}), List(m_Folder, false));
    // Seven nodes were added, but the two named "dup" share one path, which leaves six.
    EXPECT_EQ(7u - 1u, List(m_Folder, true).size());
    EXPECT_EQ((std::set<std::string>{"sub/.hidden", "sub/level0"}), List("sub", false));
    // Drops ".hidden" because of its leading dot.
    EXPECT_EQ((std::set<std::string>{"sub/level0"}), List("sub", false, kEnumerateSkipDotCvsAndBackups));
    // The recursive listing would also reach "sub/deeper/file.tmp", which this flag filters out;
    // the trailing slash makes no difference.
    EXPECT_EQ((std::set<std::string>{"sub/.hidden", "sub/level0"}), List("sub/", true, kEnumerateSkipTmpFiles));
    EXPECT_EQ((std::set<std::string>{"dup", "globalgamemanagers"}), List("", false, kEnumerateSkipDirectories));
    EXPECT_EQ((std::set<std::string>{"sub"}), List("", false, kEnumerateSkipFiles));
    EXPECT_EQ((std::set<std::string>{"<false>"}), List("nothing", false));
}

// A listed path longer than an entry holds is left out, not cut: cut, the one just
// over the limit would name its sibling that is one character shorter.
TEST_F(ArchiveFileSystemTest, EnumerateLeavesOutPathsLongerThanAnEntryHolds)
{
    const std::string folder = m_Folder + "/";
    // Pads the name so that the absolute path has exactly the greatest length. With a folder of 20
    // characters and a limit of 1000, "deep/" takes 5 and 975 letters follow.
    const std::string fits = "deep/" + std::string(kFileEntryMaxPathLength - folder.size() - 5, 'n');
    const std::string over = fits + "x";
    // Guards the arithmetic above, since the test proves nothing if the path is not exactly at the
    // limit.
    ASSERT_EQ(folder.size() + fits.size(), kFileEntryMaxPathLength);
    ArchiveBuilder builder;
    builder.AddDirectory("deep");
    builder.AddFile(fits, "fits");
    builder.AddFile(over, "over");
    m_ArchivePath = Write("long.nuvro3d", builder.Build(ArchiveBuildOptions()));
    m_FileSystem = std::make_unique<ArchiveFileSystem>(kMemFile, folder.c_str());
    ASSERT_TRUE(m_FileSystem->MountArchive(m_ArchivePath.c_str(), nullptr));

    struct Case { std::string directory; std::vector<std::string> expected; };
    const Case cases[] = {
        {m_Folder, {folder + "deep", folder + fits}},  // absolute: the longer one does not fit
        {"deep", {fits, over}},                         // relative: both fit
    };
    for (const Case& test : cases)
    {
        FileEntry entry = Entry(test.directory);
        FileEntryInfoList list;
        // Leaving out a path that is too long does not make the call fail.
        ASSERT_TRUE(m_FileSystem->Enumerate(entry, list, true, nullptr, 0));
        std::vector<std::string> listed;
        for (size_t i = 0; i < list.size(); ++i)
            listed.push_back(list[i].path);
        // Sorted to compare without relying on listing order; a vector, unlike a set, would still
        // show a path listed twice.
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(test.expected, listed) << test.directory;
    }
}

TEST_F(ArchiveFileSystemTest, LaterNodeWithTheSamePathWins)
{
    MountDefault();
    FileAccessor file;
    ASSERT_TRUE(file.Open((m_Folder + "/dup").c_str(), kFileOpenRead));
    char buffer[16];
    uint64_t got = 0;
    // The buffer is larger than the content, so the count must come back as 6, the length of
    // "second".
    ASSERT_TRUE(file.Read(0, sizeof(buffer), buffer, &got));
    EXPECT_EQ("second", std::string(buffer, got));
}

TEST_F(ArchiveFileSystemTest, MountRefusals)
{
    MountDefault();
    // Archive files are then resolved by the local disk, not by the handler itself.
    GetFileSystem().Unmount(m_FileSystem.get());
    // Starts after the successful mount, so the records hold only what the refusals below log.
    LogCapture capture;
    // A second mount of the same archive is refused silently, unlike the unreadable and the absent
    // file further down.
    EXPECT_FALSE(m_FileSystem->MountArchive(m_ArchivePath.c_str(), nullptr));
    EXPECT_EQ(0u, capture.Records().size());

    // Read as a zero-terminated string, these bytes spell "not", which is none of the archive
    // signatures.
    std::string junk = Write("junk.nuvro3d", std::vector<uint8_t>{'n', 'o', 't', 0, 1, 2, 3});
    EXPECT_FALSE(m_FileSystem->MountArchive(junk.c_str(), nullptr));
    EXPECT_TRUE(capture.Contains("Unable to read header from archive file: " + junk));
    std::string missing = PathOf("missing.nuvro3d");
    EXPECT_FALSE(m_FileSystem->MountArchive(missing.c_str(), nullptr));
    EXPECT_TRUE(capture.Contains("Unable to open archive file: " + missing));
}

TEST_F(ArchiveFileSystemTest, PrefixedArchiveIsFoundUnderItsPrefixAndItsFolder)
{
    ArchiveBuilder builder;
    builder.AddFile("inner", "packed");
    // A folder outside the mount point, so that the two ways of reaching the file cannot be
    // confused.
    std::string other = TestEnvironment::MakeTempFolder("bundles");
    std::string archive = other + "/bundle.nuvro3d";
    ASSERT_TRUE(WriteArchiveBytes(archive.c_str(), builder.Build(ArchiveBuildOptions())));
    m_FileSystem = std::make_unique<ArchiveFileSystem>(kMemFile, "/mount");
    // The prefix is put before the packed path as it stands, so it brings its own slash: "pre/"
    // and "inner" make "pre/inner".
    ASSERT_TRUE(m_FileSystem->MountArchive(archive.c_str(), "pre/"));
    FileEntry underMount = Entry("/mount/pre/inner");
    FileEntry underFolder = Entry(other + "/pre/inner");
    FileEntry unprefixed = Entry("/mount/inner");
    EXPECT_TRUE(m_FileSystem->Exists(underMount));
    EXPECT_TRUE(m_FileSystem->Exists(underFolder));
    EXPECT_FALSE(m_FileSystem->Exists(unprefixed));
    core::string parent;
    // The false result comes with a filled parent path, so both are checked.
    EXPECT_FALSE(m_FileSystem->GetParentDirectory("/mount/pre/inner", parent));
    EXPECT_EQ("/mount/pre", std::string(parent.c_str()));
}
