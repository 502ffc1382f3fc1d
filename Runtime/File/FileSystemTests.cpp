/*
 * Checks path resolution, mounting, entry copies, accessors and handler chains, mostly against a
 * fake handler that counts the calls reaching it. The fixture builds a new global file system for
 * each of its tests, while the chain test runs without one and attaches its entry by hand. Mounted
 * handlers are locals of the test body and are gone before TearDown runs, so a test must unmount
 * them before it returns.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/File/FileSystem.h"
#include "Runtime/File/IFile.h"
#include "Runtime/File/LocalFileSystem.h"
#include "Runtime/File/MemoryFile.h"
#include "Runtime/File/MemoryFileSystem.h"

namespace
{
// A handler that claims paths with its prefix and records what it was asked.
class PrefixHandler : public FileSystemHandler
{
public:
    // The prefix pointer is kept, not copied, so the text must outlive the handler. With exists
    // false the handler still claims its paths, but Open fails and Size answers 0.
    explicit PrefixHandler(const char* prefix, bool exists = true) : m_Prefix(prefix), m_Exists(exists) {}

    bool Open(FileEntry& entry, int, uint32_t) override
    {
        ++opens;
        if (!m_Exists)
            return false;
        // A successful open takes the entry over from whichever handler had attached it, which the
        // chain test relies on. The handle is just a non-null marker for an open entry; a failed
        // open leaves the entry as it was.
        entry.handler = this;
        entry.accessorHandler = this;
        entry.fileHandle = this;
        return true;
    }
    bool Read(FileEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileEntry&, uint64_t, void*, uint64_t*) override { return false; }
    bool Write(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntry& entry) override
    {
        // Counts and succeeds even when no open succeeded before, so tests can see a close that
        // follows a failed open.
        ++closes;
        entry.fileHandle = nullptr;
        return true;
    }
    bool Seek(FileEntry&, int64_t, int) override { return false; }
    uint64_t Position(FileEntry&) override { return 0; }
    bool SetLength(FileEntry&, uint64_t) override { return false; }
    uint64_t Size(FileEntry&) override { return m_Exists ? 42 : 0; }
    // Compares as many characters as the prefix has: "x:" claims "x:/a" but not "/tmp/a".
    bool IsPathHandled(const char* path) override { return std::strncmp(path, m_Prefix, std::strlen(m_Prefix)) == 0; }
    core::string ToAbsolutePath(const char* path) override { return core::string(path); }
    bool IsAbsolutePath(const char* path) override { return IsPathHandled(path); }
    void AttachEntry(FileEntry& entry) override
    {
        entry.handler = this;
        entry.accessorHandler = this;
    }
    void ReleaseEntry(FileEntry&) override { ++releases; }
    const char* GetName() const override { return "Prefix"; }
    bool IsDirectory(FileEntry&) override { return false; }
    // Answers true so that the chain's false can be told apart from an answer passed on from here.
    bool IsReadOnly(FileEntry&) override { return true; }
    bool CreateAsDirectory(FileEntry&) override { return false; }
    bool Delete(FileEntry&, bool) override { return false; }
    bool Lock(FileEntry&, int) override { return false; }
    bool Enumerate(FileEntry&, FileEntryInfoList&, bool, uint64_t*, uint32_t) override { return false; }
    bool Exists(FileEntry&) override { return m_Exists; }

    int opens = 0;
    int closes = 0;
    int releases = 0;

private:
    const char* m_Prefix;
    bool m_Exists;
};

class FileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateGlobalFileSystem(); }
    void TearDown() override
    {
        DestroyGlobalFileSystem();
        // The current directory is static and is reset here so that it does not leak into the next
        // test, one of which expects to find it empty.
        FileSystem::SetCurrentDirectory("");
    }
};
}

TEST_F(FileSystemTest, EntryConvertsBackslashesAndRefusesOverlongPaths)
{
    FileEntry slashes("C:\\data\\file.txt");
    EXPECT_STREQ("C:/data/file.txt", slashes.path);
    // No mounted handler claims "C:/", so the path falls to the default handler, which is still
    // the local one.
    EXPECT_EQ(&GetFileSystem().GetLocalHandler(), static_cast<LocalFileSystemPosix*>(slashes.handler));

    // Tests both sides of the limit: a path of exactly kFileEntryMaxPathLength characters is kept
    // whole, and one more character is refused.
    std::string longest(kFileEntryMaxPathLength, 'a');
    FileEntry fits(longest.c_str());
    EXPECT_EQ(longest, fits.path);
    EXPECT_NE(nullptr, fits.handler);

    // A cut path could name another file: the entry stays empty and unusable.
    std::string tooLong = longest + "b";
    FileEntry refused(tooLong.c_str());
    EXPECT_STREQ("", refused.path);
    EXPECT_EQ(nullptr, refused.handler);
    EXPECT_EQ(kFileSystemErrorOther, refused.lastError);
    EXPECT_FALSE(refused.Exists());
    core::string location;
    uint64_t offset = 1, size = 1;
    EXPECT_FALSE(refused.GetFileLocation(location, offset, size));
    FileAccessor accessor;
    // This mode creates a missing file, so the refusal has to come before a shortened name could
    // be created.
    EXPECT_FALSE(accessor.Open(tooLong.c_str(), kFileOpenReadWrite));
}

TEST_F(FileSystemTest, MountFindsNewestClaimingHandlerAndRefusesDuplicates)
{
    PrefixHandler first("x:");
    PrefixHandler second("x:");
    FileSystem& fileSystem = GetFileSystem();

    EXPECT_FALSE(fileSystem.Mount(nullptr));
    EXPECT_TRUE(fileSystem.Mount(&first));
    EXPECT_FALSE(fileSystem.Mount(&first));
    EXPECT_EQ(1u, fileSystem.GetMountedCount());
    EXPECT_TRUE(fileSystem.Mount(&second));

    // Both handlers claim "x:", so the one mounted last answers. Unmounting it below brings the
    // older one back into view.
    EXPECT_EQ(&second, fileSystem.FindHandler("x:/a"));
    EXPECT_EQ(fileSystem.GetDefaultHandler(), fileSystem.FindHandler("/tmp/a"));

    EXPECT_TRUE(fileSystem.Unmount(&second));
    EXPECT_FALSE(fileSystem.Unmount(&second));
    EXPECT_EQ(&first, fileSystem.FindHandler("x:/a"));
    EXPECT_TRUE(fileSystem.Unmount(&first));
    EXPECT_EQ(0u, fileSystem.GetMountedCount());
}

TEST_F(FileSystemTest, AbsolutePathsAskMountedHandlersThenTheLocalOne)
{
    PrefixHandler handler("x:");
    FileSystem& fileSystem = GetFileSystem();
    fileSystem.Mount(&handler);
    FileSystem::SetCurrentDirectory("/data");

    EXPECT_TRUE(fileSystem.IsAbsolutePath("x:/a"));
    EXPECT_TRUE(fileSystem.IsAbsolutePath("/a"));
    EXPECT_FALSE(fileSystem.IsAbsolutePath("a"));
    EXPECT_EQ("x:/a", fileSystem.ToAbsolutePath("x:/a"));
    // A relative path is claimed by no mounted handler, so the local one joins it to the current
    // directory: "/data" and "a/b" give "/data/a/b".
    EXPECT_EQ("/data/a/b", fileSystem.ToAbsolutePath("a/b"));
    fileSystem.Unmount(&handler);
}

TEST_F(FileSystemTest, CurrentDirectoryReturnsPreviousAndRefusesOverlong)
{
    EXPECT_EQ("", FileSystem::SetCurrentDirectory("/one"));
    EXPECT_EQ("/one", FileSystem::SetCurrentDirectory("/two"));
    std::string tooLong(kFileEntryMaxPathLength + 1, 'd');
    // A refused directory also answers the one in force, so the return value looks like that of a
    // successful change; the next check shows that nothing changed.
    EXPECT_EQ("/two", FileSystem::SetCurrentDirectory(tooLong.c_str()));
    EXPECT_EQ("/two", FileSystem::GetCurrentDirectory());
}

TEST_F(FileSystemTest, EntryCopiesAreAttachedButNeverOpen)
{
    PrefixHandler handler("x:");
    GetFileSystem().Mount(&handler);
    {
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open("x:/file", kFileOpenRead));
        FileEntry copy(accessor.GetEntry());
        EXPECT_EQ(&handler, copy.handler);
        // The handler set a handle on the accessor's own entry. A copy that shared it could lead
        // to the same file being closed twice.
        EXPECT_EQ(nullptr, copy.fileHandle);
        EXPECT_EQ(0u, copy.handlerData);
        FileEntry& self = copy;
        // An assignment that released its old state before copying would lose the path here.
        copy = self; // assignment to itself changes nothing
        EXPECT_STREQ("x:/file", copy.path);
    }
    // The one close comes from the accessor's destructor at the end of the block; the copy, which
    // holds no handle, adds none.
    EXPECT_EQ(1, handler.closes);
    EXPECT_GT(handler.releases, 0);
    GetFileSystem().Unmount(&handler);
}

TEST_F(FileSystemTest, AccessorCloseAlwaysReachesTheHandler)
{
    FileAccessor neverOpened;
    EXPECT_TRUE(neverOpened.Close());

    PrefixHandler missing("x:", false);
    GetFileSystem().Mount(&missing);
    {
        FileAccessor accessor;
        EXPECT_FALSE(accessor.Open("x:/none", kFileOpenRead));
        // The flag follows the call and not its result, so the Close below still reaches the
        // handler after a failed open.
        EXPECT_TRUE(accessor.IsOpen());
        EXPECT_TRUE(accessor.Close());
        EXPECT_EQ(1, missing.closes);
        EXPECT_TRUE(accessor.Close());  // closed now: the handler is not asked again
        EXPECT_EQ(1, missing.closes);
        EXPECT_FALSE(accessor.Open("x:/none", kFileOpenRead));
    }
    EXPECT_EQ(2, missing.closes);  // the destructor closes the second attempt
    GetFileSystem().Unmount(&missing);
}

TEST(HandlerChainTest, AsksNewestFirstAndRoutesQueriesByExistence)
{
    PrefixHandler older("x:");
    PrefixHandler absent("x:", false);
    HandlerChain chain;
    chain.Add(&older);
    // Added last, so it is asked first. It has no file, which makes the chain go on to the older
    // handler.
    chain.Add(&absent);

    FileEntry entry;
    std::strcpy(entry.path, "x:/file");
    chain.AttachEntry(entry);
    EXPECT_EQ(&chain, entry.handler);

    // Read-only is never passed on, whatever the chained handlers would say.
    EXPECT_FALSE(chain.IsReadOnly(entry));
    // HandlerChain does not override IsReadOnly, so the shared body answers and records this
    // error.
    EXPECT_EQ(kFileSystemErrorNotSupported, entry.lastError);

    // The size comes from the handler whose Exists answers true; the newer one would have given 0.
    EXPECT_EQ(42u, chain.Size(entry));
    EXPECT_TRUE(chain.Exists(entry));
    EXPECT_EQ("", chain.GetNativePath("x:/file"));

    ASSERT_TRUE(chain.Open(entry, kFileOpenRead, 0));
    EXPECT_EQ(1, absent.opens);
    EXPECT_EQ(1, older.opens);
    EXPECT_EQ(&older, entry.handler);  // later I/O bypasses the chain
    // The open replaced accessorHandler too, so this call goes straight to the older handler.
    EXPECT_TRUE(entry.accessorHandler->Close(entry));
    EXPECT_EQ(1, older.closes);

    // The recursive delete reports what the handlers answered.
    EXPECT_FALSE(chain.DeleteRecursive(entry));
    entry.handler = nullptr;
}

TEST_F(FileSystemTest, AdaptedEntryOpensOnceAndDestroysItsFile)
{
    static const char kBytes[] = "adapted bytes";
    // The size counts the terminator, 13 characters plus 1, so the bytes read back below can be
    // compared as a string.
    char* buffer = static_cast<char*>(NUVRO_MALLOC(kMemFile, sizeof(kBytes)));
    std::memcpy(buffer, kBytes, sizeof(kBytes));
    FileEntry entry = MakeMemoryFileEntry(kMemFile, kFileOpenRead, buffer, sizeof(kBytes), true);
    EXPECT_STREQ("", entry.path);
    // An adapted entry has no path and no file system handler, so it is passed to Open as an
    // entry; there is no path to resolve.
    EXPECT_EQ(nullptr, entry.handler);
    ASSERT_NE(nullptr, entry.accessorHandler);

    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(entry, kFileOpenRead));
    char read[sizeof(kBytes)] = {};
    uint64_t count = 0;
    EXPECT_TRUE(accessor.Read(0, sizeof(kBytes), read, &count));
    EXPECT_EQ(sizeof(kBytes), count);
    EXPECT_STREQ(kBytes, read);
    EXPECT_EQ(sizeof(kBytes), accessor.Size());
    EXPECT_TRUE(accessor.Close());
    // Closing drops the adapter from the entry, so the second open has nothing left to open and
    // fails.
    EXPECT_EQ(nullptr, accessor.GetEntry().accessorHandler);
    EXPECT_FALSE(accessor.Open(accessor.GetEntry(), kFileOpenRead));
}
