/*
 * Checks the POSIX local file system against real files in a temporary folder, and the device
 * variant against a recording hook that stands in for the platform. Most tests share a fixture
 * that creates the global file system and a folder before the body and destroys the file system
 * afterwards. They prepare files with streams and system calls, act through FileAccessor,
 * FileEntry or the handler, and then check the answer, the recorded error and what is on disk.
 * HOME, the current directory and the platform folders belong to the whole process, so a test that
 * changes them must have them put back before the next one runs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <grp.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/File/LocalFileSystem.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Points HOME elsewhere for one test and puts the test program's own back.
class HomeOverride
{
public:
    // The value is copied because a later setenv may invalidate the pointer getenv returned. A
    // std::string cannot be built from null, so an unset HOME is held as an empty string.
    HomeOverride() : m_Saved(std::getenv("HOME") != nullptr ? std::getenv("HOME") : "") {}
    // The last argument 1 lets setenv replace a value that is already there; with 0 the test's
    // HOME would stay.
    ~HomeOverride() { ::setenv("HOME", m_Saved.c_str(), 1); }
    void Set(const std::string& home) { ::setenv("HOME", home.c_str(), 1); }
    void Unset() { ::unsetenv("HOME"); }

private:
    std::string m_Saved;
};

// GoogleTest builds a new fixture object for each test, so no test sees files or an entry left by
// another. Local() goes through the global file system and works only between SetUp and TearDown.
class LocalFileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateGlobalFileSystem();
        m_Folder = TestEnvironment::MakeTempFolder("local");
    }
    void TearDown() override
    {
        DestroyGlobalFileSystem();
        // PathTextOperations sets the current directory to /work/dir. It is a static setting, so
        // it is cleared here; otherwise relative paths in later tests would resolve against that
        // folder.
        FileSystem::SetCurrentDirectory("");
    }

    // Joins text only: a name may contain a subfolder, as in sub/inner.txt, but that folder must
    // already exist before a file is written there.
    std::string PathOf(const char* name) const { return m_Folder + "/" + name; }

    void WriteFile(const char* name, const std::string& content, mode_t mode = 0644) const
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the mode is set. The separate chmod is needed because the mode of a
        // newly created file is cut by the umask, and the copy test compares exact permission
        // bits.
        std::ofstream(PathOf(name), std::ios::binary) << content;
        ::chmod(PathOf(name).c_str(), mode);
    }

    LocalFileSystemPosix& Local() { return GetFileSystem().GetLocalHandler(); }

    // Returns the paths relative to the test folder: with the folder /tmp/local, the record
    // /tmp/local/sub/inner.txt becomes sub/inner.txt, the +1 dropping the slash. A set is used
    // because a directory listing has no fixed order. The path must be the test folder or lie
    // below it, or the cut would be wrong.
    std::set<std::string> ListNames(const char* path, bool recursive, uint32_t flags)
    {
        FileEntryInfoList list;
        EXPECT_TRUE(GetFileSystem().Enumerate(path, list, recursive, flags));
        std::set<std::string> names;
        for (size_t i = 0; i < list.size(); ++i)
            names.insert(std::string(list[i].path).substr(m_Folder.size() + 1));
        return names;
    }

    std::string m_Folder;
};
}

TEST_F(LocalFileSystemTest, ReadWriteModeCreatesMissingFileAndKeepsExistingBytes)
{
    std::string created = PathOf("created.bin");
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(created.c_str(), kFileOpenReadWrite));
    EXPECT_EQ(0u, accessor.Size());
    uint64_t written = 0;
    EXPECT_TRUE(accessor.Write(0, 5, "hello", &written));
    EXPECT_EQ(5u, written);
    EXPECT_TRUE(accessor.Close());

    // Opening an existing file read-and-write keeps its content.
    ASSERT_TRUE(accessor.Open(created.c_str(), kFileOpenReadWrite));
    // The zero fill ends the text after the five bytes read, which the string comparison below
    // relies on.
    char buffer[8] = {};
    uint64_t read = 0;
    // Asking for 8 bytes of a 5-byte file still succeeds: a short read is true as long as it
    // delivers something.
    EXPECT_TRUE(accessor.Read(0, sizeof(buffer), buffer, &read));
    EXPECT_EQ(5u, read);
    EXPECT_STREQ("hello", buffer);

    // At the end of the file a read answers false with nothing read.
    read = 99;
    // The 99 stored beforehand shows that the call itself writes the zero count. The end of the
    // file is told by false with no error recorded, so callers must look at lastError to tell it
    // from a failure.
    EXPECT_FALSE(accessor.Read(sizeof(buffer), buffer, &read));
    EXPECT_EQ(0u, read);
    EXPECT_EQ(kFileSystemErrorNone, accessor.GetEntry().lastError);
    EXPECT_EQ(5u, accessor.Position());
    // Seeking beyond the end is allowed: 5 bytes plus 1 gives position 6.
    EXPECT_TRUE(accessor.Seek(1, kFileOriginEnd));
    EXPECT_EQ(6u, accessor.Position());
}

// A read at a position leaves the position after the bytes it read, as a seek there and a
// read would: the sequential reads and writes, relative seeks and position queries that
// follow start from there.
TEST_F(LocalFileSystemTest, AReadAtAPositionLeavesThePositionAfterItsBytes)
{
    // Each digit equals its own offset, so the text that comes back shows where a read began.
    WriteFile("digits.txt", "0123456789");
    std::string path = PathOf("digits.txt");
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(path.c_str(), kFileOpenReadWrite));
    char buffer[16] = {};
    uint64_t read = 0;

    // Starts at 3 and takes 4 bytes, so the position becomes 7 and the sequential read below
    // continues with "78".
    EXPECT_TRUE(accessor.Read(3, 4, buffer, &read));
    EXPECT_EQ("3456", std::string(buffer, read));
    EXPECT_EQ(7u, accessor.Position());
    EXPECT_TRUE(accessor.Read(2, buffer, &read));
    EXPECT_EQ("78", std::string(buffer, read));

    EXPECT_TRUE(accessor.Read(1, 1, buffer, &read));
    // The read at 1 left the position at 2, and 2 more gives 4.
    EXPECT_TRUE(accessor.Seek(2, kFileOriginCurrent));
    EXPECT_EQ(4u, accessor.Position());

    // A seek from the beginning or the end overrides the position a read left.
    EXPECT_TRUE(accessor.Read(8, 2, buffer, &read));
    EXPECT_TRUE(accessor.Seek(5, kFileOriginBegin));
    EXPECT_TRUE(accessor.Read(1, buffer, &read));
    EXPECT_EQ('5', buffer[0]);
    EXPECT_TRUE(accessor.Read(0, 1, buffer, &read));
    EXPECT_TRUE(accessor.Seek(-1, kFileOriginEnd));
    EXPECT_EQ(9u, accessor.Position());

    // A short read counts only its bytes; a failed seek keeps the position a read left.
    EXPECT_TRUE(accessor.Read(6, sizeof(buffer), buffer, &read));
    EXPECT_EQ(4u, read);
    // The read stopped at 10, the end of the file, so going back 20 would land at -10. The seek is
    // refused and 10 stays.
    EXPECT_FALSE(accessor.Seek(-20, kFileOriginCurrent));
    EXPECT_EQ(10u, accessor.Position());
    EXPECT_TRUE(accessor.Read(6, 1, buffer, &read));
    EXPECT_FALSE(accessor.Seek(-1, kFileOriginBegin));
    EXPECT_EQ(7u, accessor.Position());

    // A sequential write goes where the read left the position.
    EXPECT_TRUE(accessor.Read(1, 2, buffer, &read));
    // The read took offsets 1 and 2 and left the position at 3, so "ab" replaces the digits 3 and
    // 4. The null count pointer is accepted.
    EXPECT_TRUE(accessor.Write(2, "ab", nullptr));
    EXPECT_TRUE(accessor.Read(0, sizeof(buffer), buffer, &read));
    EXPECT_EQ("012ab56789", std::string(buffer, read));

    // At or past the end: false, nothing read, no error, the position where the read began;
    // past the largest offset: false before reading, the position untouched.
    read = 99;
    EXPECT_FALSE(accessor.Read(20, 4, buffer, &read));
    EXPECT_EQ(0u, read);
    EXPECT_EQ(kFileSystemErrorNone, accessor.GetEntry().lastError);
    EXPECT_EQ(20u, accessor.Position());
    // 1 << 63 is one more than the largest signed 64-bit offset, so it cannot be handed to the
    // system as a position. The 20 left by the previous read remains.
    EXPECT_FALSE(accessor.Read(uint64_t(1) << 63, 4, buffer, &read));
    EXPECT_EQ(20u, accessor.Position());
}

TEST_F(LocalFileSystemTest, OpenModesTruncateAppendAndReportFailure)
{
    WriteFile("f.txt", "0123456789");
    std::string path = PathOf("f.txt");
    FileAccessor accessor;

    ASSERT_TRUE(accessor.Open(path.c_str(), kFileOpenAppend));
    // Append mode puts the bytes after the existing ten, hence the size of 12 below.
    EXPECT_TRUE(accessor.Write(2, "ab", nullptr));
    accessor.Close();
    EXPECT_EQ(12u, FileEntry(path.c_str()).Size());

    // Nothing is written before the close, so the size of 0 shows that opening for write is what
    // empties the file.
    ASSERT_TRUE(accessor.Open(path.c_str(), kFileOpenWrite));
    accessor.Close();
    EXPECT_EQ(0u, FileEntry(path.c_str()).Size());

    // A file that cannot be opened is a failure with its reason, and Close still works.
    std::string missing = PathOf("missing/none.txt");
    EXPECT_FALSE(accessor.Open(missing.c_str(), kFileOpenRead));
    EXPECT_EQ(kFileSystemErrorNotFound, accessor.GetEntry().lastError);
    EXPECT_EQ(nullptr, accessor.GetEntry().fileHandle);
    EXPECT_TRUE(accessor.Close());
    // Read-and-write mode creates a missing file, as the first test shows, but not the folder that
    // should hold it.
    EXPECT_FALSE(accessor.Open(missing.c_str(), kFileOpenReadWrite));
    EXPECT_TRUE(accessor.Close());
}

TEST_F(LocalFileSystemTest, ReadWriteModeDoesNotTruncateAFileItMayNotOpen)
{
    // Permissions do not bind the superuser: the open runs in a child process, which first
    // becomes an unprivileged user when the tests run as root. The file lies in a folder
    // of its own that every user may enter (the test folders are the owner's alone).
    std::string folder = (std::filesystem::temp_directory_path() / "nuvro-locked-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer,
    // and folder then holds the real name. It makes the folder with mode 0700, which would keep
    // the unprivileged child out.
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    ::chmod(folder.c_str(), 0755);
    const std::string path = folder + "/locked.txt";
    std::ofstream(path, std::ios::binary) << "keep";
    ::chmod(path.c_str(), 0444);

    // These are the child's exit codes. An assertion that failed inside the child would be
    // recorded in the child's memory and never reach the parent's test result.
    enum ChildResult
    {
        kRefused = 0,
        kOpened = 1,
        kOtherError = 2,
        kStillPrivileged = 3,
    };
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0)
    {
        const uid_t nobody = 65534;
        // The order matters: the groups and the group id must be changed while the process is
        // still root, since after setuid it no longer has the right to do so.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(kStillPrivileged);
        if (::geteuid() == 0)
            ::_exit(kStillPrivileged);
        FileAccessor accessor;
        // The child leaves through _exit in each branch, so it runs no exit handlers, no fixture
        // teardown and no second flush of output buffers copied from the parent.
        if (accessor.Open(path.c_str(), kFileOpenReadWrite))
            ::_exit(kOpened);
        ::_exit(accessor.GetEntry().lastError == kFileSystemErrorAccessDenied ? kRefused : kOtherError);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The size is taken and the folder removed before the checks below, because a failed ASSERT or
    // a skip returns at once and would leave the folder behind.
    const uint64_t size = FileEntry(path.c_str()).Size();
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kStillPrivileged)
        GTEST_SKIP() << "this root may not become an unprivileged user";
    EXPECT_EQ(kRefused, WEXITSTATUS(status));
    // The four bytes of "keep" are still there, so the refused open did not empty the file first.
    EXPECT_EQ(4u, size);
}

TEST_F(LocalFileSystemTest, AWriteThatCannotCompleteIsAnError)
{
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full on this machine";
    FileAccessor accessor;
    // On Linux this device opens normally but fails each write as if the disk were full, which
    // gives a write error without filling a real one.
    ASSERT_TRUE(accessor.Open("/dev/full", kFileOpenWrite));
    uint64_t written = 99;
    EXPECT_FALSE(accessor.Write(4, "data", &written));
    // The preset 99 must be overwritten, so a caller can rely on the count after a failure too.
    EXPECT_EQ(0u, written);
    EXPECT_EQ(kFileSystemErrorOther, accessor.GetEntry().lastError);
}

TEST_F(LocalFileSystemTest, PathTextOperations)
{
    core::string parent("unchanged");
    struct ParentCase
    {
        const char* path;
        bool found;
        const char* parent;
    };
    // Trailing slashes are ignored, so /a/b// has the parent /a. The parent of /a is an empty
    // string, not a slash, and still counts as found. Backslashes separate too and come back as
    // forward slashes.
    const ParentCase parents[] = {
        {"/a/b//", true, "/a"},
        {"/a", true, ""},
        {"a\\b\\c", true, "a/b"},
        {"name", false, "unchanged"},
    };
    for (const ParentCase& c : parents)
    {
        // Set again for each row, so that the row without a parent proves the output is left
        // untouched on failure.
        parent = "unchanged";
        EXPECT_EQ(c.found, Local().GetParentDirectory(c.path, parent)) << c.path;
        EXPECT_EQ(c.parent, parent) << c.path;
    }

    EXPECT_STREQ("file", Local().GetLastPathComponent("dir\\file"));
    EXPECT_STREQ("file", Local().GetLastPathComponent("a/b/file"));
    EXPECT_STREQ("name", Local().GetLastPathComponent("name"));

    HomeOverride home;
    home.Set("/home/tester");
    // The handler has a member for the home directory, so a new one is built after HOME is set.
    LocalFileSystemPosix fresh;
    // The tilde is replaced as plain text: no slash is added and no user called x is looked up.
    EXPECT_EQ("/home/testerx", fresh.ToAbsolutePath("~x"));
    EXPECT_EQ("/home/tester/x", fresh.ToAbsolutePath("~/x"));
    FileSystem::SetCurrentDirectory("/work/dir");
    EXPECT_EQ("/work/dir/a/b", fresh.ToAbsolutePath("a/b"));
    EXPECT_EQ("/abs", fresh.ToAbsolutePath("/abs"));
    // Unlike ToAbsolutePath, this leaves a relative path as it is, although a current directory is
    // set.
    EXPECT_EQ("rel/x", fresh.GetNativePath("rel/x"));
}

// Each name sits on the edge of a filter: notes~1 has a tilde that is not last, a.TMP differs in
// case, and x.tmp is a directory instead of a file.
TEST_F(LocalFileSystemTest, EnumerateFiltersNames)
{
    WriteFile("CVS", "");
    WriteFile(".git", "");
    WriteFile("notes~", "");
    WriteFile("notes~1", "");
    WriteFile("a.TMP", "");
    WriteFile("keep.txt", "");
    ::mkdir(PathOf("x.tmp").c_str(), 0755);
    ::mkdir(PathOf("sub").c_str(), 0755);
    WriteFile("sub/inner.txt", "");

    std::set<std::string> all = ListNames(m_Folder.c_str(), false, 0);
    EXPECT_EQ((std::set<std::string>{"CVS", ".git", "notes~", "notes~1", "a.TMP", "keep.txt", "x.tmp", "sub"}), all);

    EXPECT_EQ((std::set<std::string>{"notes~1", "a.TMP", "keep.txt", "x.tmp", "sub"}), ListNames(m_Folder.c_str(), false, kEnumerateSkipDotCvsAndBackups));
    // The file a.TMP is dropped, so case does not matter, while the directory x.tmp stays: this
    // filter concerns files.
    EXPECT_EQ((std::set<std::string>{"CVS", ".git", "notes~", "notes~1", "keep.txt", "x.tmp", "sub"}), ListNames(m_Folder.c_str(), false, kEnumerateSkipTmpFiles));
    EXPECT_EQ((std::set<std::string>{"x.tmp", "sub"}), ListNames(m_Folder.c_str(), false, kEnumerateSkipFiles | kEnumerateSkipHiddenFiles));
    // A skipped directory is not entered either.
    EXPECT_EQ((std::set<std::string>{"keep.txt", "notes~1"}), ListNames(m_Folder.c_str(), true, kEnumerateSkipDirectories | kEnumerateSkipDotCvsAndBackups | kEnumerateSkipTmpFiles));
    EXPECT_EQ((std::set<std::string>{"keep.txt", "notes~1", "sub", "sub/inner.txt", "x.tmp"}), ListNames(m_Folder.c_str(), true, kEnumerateSkipDotCvsAndBackups | kEnumerateSkipTmpFiles));

    FileEntryInfoList list;
    uint64_t total = 0;
    WriteFile("sub/sized.bin", std::string(100, 'x'));
    FileEntry sub(PathOf("sub").c_str());
    // In this mode the list stays empty and just the total is filled: the empty inner.txt adds 0
    // and sized.bin adds 100.
    EXPECT_TRUE(Local().Enumerate(sub, list, true, &total, kEnumerateSizeOnly));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(100u, total);

    FileEntryInfoList untouched;
    EXPECT_FALSE(GetFileSystem().Enumerate(PathOf("absent").c_str(), untouched, false, 0));
    EXPECT_TRUE(untouched.empty());
}

TEST_F(LocalFileSystemTest, ListingOfManyItemsKeepsEveryRecord)
{
    ::mkdir(PathOf("many").c_str(), 0755);
    for (int i = 0; i < 70; ++i)
        WriteFile(("many/f" + std::to_string(i)).c_str(), "");
    FileEntryInfoList list;
    ASSERT_TRUE(GetFileSystem().Enumerate(PathOf("many").c_str(), list, false, 0));
    ASSERT_EQ(70u, list.size());
    // Paths are collected in a set, so a record that was overwritten or repeated while the list
    // grew would bring the count below 70.
    std::set<std::string> names;
    for (size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_FALSE(list[i].isDirectory);
        EXPECT_NE(0, list[i].modificationTime.ticks);
        names.insert(list[i].path);
    }
    EXPECT_EQ(70u, names.size());
}

TEST_F(LocalFileSystemTest, CreateDeleteAndRecursiveDeleteReportOutcome)
{
    FileEntry directory(PathOf("tree").c_str());
    EXPECT_TRUE(directory.CreateAsDirectory());
    EXPECT_FALSE(directory.CreateAsDirectory());
    EXPECT_EQ(kFileSystemErrorAlreadyExists, directory.lastError);
    EXPECT_TRUE(directory.IsDirectoryAndExists());
    ::mkdir(PathOf("tree/inner").c_str(), 0755);
    WriteFile("tree/inner/leaf.txt", "x");

    FileEntry file(PathOf("tree/new.txt").c_str());
    EXPECT_TRUE(file.CreateAsFile());
    EXPECT_FALSE(file.CreateAsFile());

    // A plain delete refuses a directory that still has content and leaves it in place; the tree
    // holds new.txt and inner/leaf.txt here.
    EXPECT_FALSE(directory.Delete(false));
    EXPECT_TRUE(directory.Exists());
    EXPECT_TRUE(Local().DeleteRecursive(directory));
    EXPECT_FALSE(directory.Exists());
    // Nothing left to delete: the recursive delete says so.
    EXPECT_FALSE(Local().DeleteRecursive(directory));
}

TEST_F(LocalFileSystemTest, CopyKeepsBytesAndPermissions)
{
    // 0640 differs from the usual 0644, so finding it on the copy means the mode came from the
    // source. The empty file covers a copy with no bytes to transfer.
    WriteFile("empty", "", 0640);
    FileEntry emptySource(PathOf("empty").c_str());
    FileEntry emptyTarget(PathOf("empty-copy").c_str());
    ASSERT_TRUE(Local().Copy(emptySource, emptyTarget));
    struct stat info;
    ASSERT_EQ(0, ::stat(PathOf("empty-copy").c_str(), &info));
    EXPECT_EQ(0640u, info.st_mode & 0777);
    EXPECT_EQ(0, info.st_size);

    // Multiplying by 7 and cutting to a byte runs through all 256 values before repeating, so lost
    // or misplaced pieces of the copy are likely to show.
    std::string big(200000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    WriteFile("big", big, 0600);
    FileEntry bigSource(PathOf("big").c_str());
    FileEntry bigTarget(PathOf("big-copy").c_str());
    ASSERT_TRUE(Local().Copy(bigSource, bigTarget));
    std::ifstream copied(PathOf("big-copy"), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(copied)), std::istreambuf_iterator<char>());
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 200000 bytes.
    EXPECT_TRUE(content == big);

    FileEntry missing(PathOf("none").c_str());
    EXPECT_FALSE(Local().Copy(missing, bigTarget));
}

TEST_F(LocalFileSystemTest, MoveReadOnlyAndLocationQueries)
{
    WriteFile("from", "abc");
    FileEntry from(PathOf("from").c_str());
    FileEntry to(PathOf("to").c_str());
    EXPECT_TRUE(Local().Move(from, to));
    EXPECT_FALSE(from.Exists());
    EXPECT_FALSE(Local().Move(from, to));
    // The error of a failed move is recorded in the source entry.
    EXPECT_EQ(kFileSystemErrorNotFound, from.lastError);

    core::string location;
    // The offset starts at 9 to show that the call sets it: a file on disk is its own container
    // and begins at 0.
    uint64_t offset = 9, size = 0;
    EXPECT_TRUE(to.GetFileLocation(location, offset, size));
    EXPECT_EQ(PathOf("to"), std::string(location.c_str()));
    EXPECT_EQ(0u, offset);
    EXPECT_EQ(3u, size);
    EXPECT_FALSE(from.GetFileLocation(location, offset, size));

    EXPECT_TRUE(Local().SetReadOnly(to, true));
    EXPECT_TRUE(Local().IsReadOnly(to));
    EXPECT_TRUE(Local().SetReadOnly(to, false));
    EXPECT_FALSE(Local().IsReadOnly(to));
    EXPECT_TRUE(Local().ExistsOnDisk(to, 0));
    // The answer depends on the flags: the same existing file is reported with 0 and not with 1.
    EXPECT_FALSE(Local().ExistsOnDisk(to, 1));
    EXPECT_NE(0, Local().GetModificationTime(to).ticks);

    FileEntry resolved;
    EXPECT_TRUE(Local().ResolveRealPath((m_Folder + "/./to").c_str(), resolved));
    // Resolving may also replace symbolic links in the temporary folder's own path, so the result
    // need not begin with m_Folder and only the "/./" part is checked.
    EXPECT_EQ(nullptr, std::strstr(resolved.path, "/./"));
    EXPECT_FALSE(Local().ResolveRealPath(PathOf("none").c_str(), resolved));
}

TEST_F(LocalFileSystemTest, LockFailsAgainstAnotherHolder)
{
    WriteFile("held", "x");
    int other = ::open(PathOf("held").c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    // A flock lock belongs to the open file description, not the process, so this second
    // descriptor conflicts with the entries below even though all are in one program.
    ASSERT_EQ(0, ::flock(other, LOCK_EX | LOCK_NB));

    FileEntry entry(PathOf("held").c_str());
    EXPECT_TRUE(entry.IsLocked());
    // Lock opens the file itself when the entry is closed, and must close it again on failure,
    // which the null handle shows.
    EXPECT_FALSE(entry.Lock(kFileLockExclusive, nullptr));
    EXPECT_EQ(nullptr, entry.fileHandle);

    // An entry the caller opened stays open when the lock fails.
    FileEntry opened(PathOf("held").c_str());
    ASSERT_TRUE(Local().Open(opened, kFileOpenRead, 0));
    EXPECT_FALSE(Local().Lock(opened, kFileLockExclusive));
    EXPECT_NE(nullptr, opened.fileHandle);
    EXPECT_TRUE(Local().Close(opened));

    FileEntry folder(m_Folder.c_str());
    // A folder counts as locked while a file inside it is held, and is free again once that lock
    // is released.
    EXPECT_TRUE(folder.IsLocked());
    ::flock(other, LOCK_UN);
    ::close(other);
    EXPECT_FALSE(folder.IsLocked());

    FileAccessor owner;
    // On success the open handle passes to owner and the entry is left without one. The lock then
    // lasts as long as owner keeps it, so it is released through owner's entry further down.
    ASSERT_TRUE(entry.Lock(kFileLockExclusive, &owner));
    EXPECT_TRUE(owner.IsOpen());
    EXPECT_EQ(nullptr, entry.fileHandle);
    EXPECT_TRUE(FileEntry(PathOf("held").c_str()).IsLocked());
    EXPECT_TRUE(Local().Lock(owner.GetEntry(), kFileLockUnlock));
    EXPECT_FALSE(FileEntry(PathOf("held").c_str()).IsLocked());
}

TEST_F(LocalFileSystemTest, UserConfigFolderIsCreatedPrivateUnderHome)
{
    // The one handler is asked under three states of HOME in this test and answers differently, so
    // the config folder follows the current value on each call.
    HomeOverride homeOverride;
    std::string home = TestEnvironment::MakeTempFolder("home");
    homeOverride.Set(home);
    {
        LogCapture capture;
        core::string folder = Local().GetUserConfigFolder();
        EXPECT_EQ(home + "/.config/nuvro3d", std::string(folder.c_str()));
        EXPECT_NE(std::string::npos, capture.ConsoleText().find("Creating user config folder: " + home + "/.config/nuvro3d\n"));
        struct stat info;
        ASSERT_EQ(0, ::stat(folder.c_str(), &info));
        EXPECT_EQ(0700u, info.st_mode & 0777);
    }
    {
        // A new capture sees just the second call, which finds the folder present and must not
        // announce a creation again.
        LogCapture capture;
        Local().GetUserConfigFolder();
        EXPECT_EQ(std::string::npos, capture.ConsoleText().find("Creating user config folder"));
    }

    // A home where the folder cannot be made gives no folder and an error.
    std::string blocked = TestEnvironment::MakeTempFolder("blocked");
    // A regular file named .config makes it impossible to create a folder below that name.
    std::ofstream(blocked + "/.config") << "a file in the way";
    homeOverride.Set(blocked);
    {
        LogCapture capture;
        EXPECT_EQ("", Local().GetUserConfigFolder());
        EXPECT_EQ(1, capture.CountOfType(kLogTypeError));
    }
    homeOverride.Unset();
    EXPECT_EQ("", Local().GetUserConfigFolder());

    uint64_t bytes = 0;
    EXPECT_TRUE(Local().GetAvailableDiskSpace(m_Folder.c_str(), bytes));
    LogCapture capture;
    EXPECT_FALSE(Local().GetAvailableDiskSpace(PathOf("none").c_str(), bytes));
    EXPECT_NE(std::string::npos, capture.ConsoleText().find("statvfs failed with errno="));
}

namespace
{
// The hook is a plain function pointer with no context argument, so the recorder has to leave its
// calls in a variable at file level.
std::vector<std::pair<std::string, bool>> s_BackupCalls;

bool RecordBackupExclusion(const char* path, bool exclude)
{
    s_BackupCalls.emplace_back(path, exclude);
    return true;
}
}

// Runs without the fixture: the handler lives on the stack, and the calls made here need neither
// the global file system nor a real file.
TEST(LocalFileSystemiPhoneTest, BackupFlagsAndPlatformFolders)
{
    LocalFileSystemiPhone::PlatformFolders folders;
    folders.bundlePath = "/bundle/App.app";
    folders.libraryDirectory = "/home/Library";
    folders.cachesDirectory = "/home/Library/Caches";
    folders.excludeFromBackup = &RecordBackupExclusion;
    LocalFileSystemiPhone::SetPlatformFolders(folders);

    LocalFileSystemiPhone handler;
    EXPECT_EQ("/bundle/App.app", handler.GetApplicationContentsPath());
    EXPECT_EQ("/bundle/App.app", handler.GetApplicationFolder());
    // The device class does not override this query or the managed one; the inherited versions
    // build on the overridden contents path and add /Data and /Data/Managed.
    EXPECT_EQ("/bundle/App.app/Data", handler.GetDataFolder());
    EXPECT_EQ("/bundle/App.app/Data/Managed", handler.GetManagedFolder());
    EXPECT_EQ("/home/Library", handler.GetUserLibraryFolder());
    EXPECT_EQ("/home/Library/Caches", handler.GetCachesFolder());

    struct FlagCase
    {
        uint32_t mask;
        uint32_t value;
        int calls;      // how many times the platform is asked
        bool exclude;   // what it is asked for
    };
    // The mask decides which bits count. A set bit 1 or 8 inside the mask asks for exclusion, so 9
    // with 8 gives one call with true. Otherwise a cleared bit 8 asks to lift it. In the last row,
    // value bit 1 lies outside mask 4, so the platform is not asked, and the call still succeeds.
    const FlagCase cases[] = {
        {1, 1, 1, true},
        {8, 0, 1, false},
        {1, 0, 0, false},  // clearing bit 1 alone leaves the attribute alone
        {9, 8, 1, true},
        {2, 2, 0, false},
        {4, 1, 0, false},
    };
    FileEntry entry;
    std::strcpy(entry.path, "/data/save.bin");
    for (const FlagCase& c : cases)
    {
        s_BackupCalls.clear();
        EXPECT_TRUE(handler.SetFileFlags(entry, c.mask, c.value)) << c.mask << " " << c.value;
        // Must be an ASSERT: with an empty list, reading element 0 below would be undefined.
        ASSERT_EQ(size_t(c.calls), s_BackupCalls.size()) << c.mask << " " << c.value;
        if (c.calls == 1)
        {
            EXPECT_EQ("/data/save.bin", s_BackupCalls[0].first);
            EXPECT_EQ(c.exclude, s_BackupCalls[0].second) << c.mask << " " << c.value;
        }
    }

    // Without the platform hook a backup request cannot succeed.
    LocalFileSystemiPhone::ResetPlatformFolders();
    // The folders are static, so the reset reaches this existing handler at once and also keeps
    // the recorder from staying installed for later tests. Flag 2 needs no hook and still
    // succeeds.
    EXPECT_FALSE(handler.SetFileFlags(entry, 1, 1));
    EXPECT_TRUE(handler.SetFileFlags(entry, 2, 2));
    EXPECT_EQ("", handler.GetApplicationContentsPath());
}
