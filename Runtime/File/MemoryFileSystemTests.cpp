#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/File/FileSystem.h"
#include "Runtime/File/MemoryFile.h"
#include "Runtime/File/MemoryFileSystem.h"

namespace
{
class MemoryFileSystemTest : public ::testing::Test
{
protected:
    MemoryFileSystemTest() : m_FileSystem("mem:/") {}

    FileEntry Entry(const char* path)
    {
        FileEntry entry;
        std::strcpy(entry.path, path);
        m_FileSystem.AttachEntry(entry);
        return entry;
    }

    bool WriteFile(const char* path, const std::string& content)
    {
        FileEntry entry = Entry(path);
        if (!m_FileSystem.Open(entry, kFileOpenWrite, 0))
            return false;
        uint64_t written = 0;
        bool ok = m_FileSystem.Write(entry, content.size(), content.data(), &written) && written == content.size();
        m_FileSystem.Close(entry);
        return ok;
    }

    std::string ReadFile(const char* path)
    {
        FileEntry entry = Entry(path);
        if (!m_FileSystem.Open(entry, kFileOpenRead, 0))
            return "<unreadable>";
        std::string content(m_FileSystem.Size(entry), '\0');
        uint64_t read = 0;
        m_FileSystem.Read(entry, 0, content.size(), content.data(), &read);
        m_FileSystem.Close(entry);
        return content.substr(0, read);
    }

    std::set<std::string> List(const char* path, bool recursive, uint32_t flags = 0)
    {
        FileEntry entry = Entry(path);
        FileEntryInfoList list;
        EXPECT_TRUE(m_FileSystem.Enumerate(entry, list, recursive, nullptr, flags));
        std::set<std::string> names;
        for (size_t i = 0; i < list.size(); ++i)
            names.insert(list[i].path);
        return names;
    }

    MemoryFileSystem m_FileSystem;
};
}

TEST_F(MemoryFileSystemTest, NamesIgnoreCaseKeepFirstSpellingAndWriterBlocksReaders)
{
    FileEntry directory = Entry("mem:/Dir");
    ASSERT_TRUE(m_FileSystem.CreateAsDirectory(directory));
    FileEntry writer = Entry("mem:/Dir/File.txt");
    ASSERT_TRUE(m_FileSystem.Open(writer, kFileOpenWrite, 0));
    EXPECT_TRUE(m_FileSystem.Write(writer, 3, "abc", nullptr));
    EXPECT_TRUE(m_FileSystem.IsLocked(writer));

    FileEntry reader = Entry("mem:/dir/file.txt");
    EXPECT_FALSE(m_FileSystem.Open(reader, kFileOpenRead, 0));
    FileEntry secondWriter = Entry("mem:/DIR/FILE.TXT");
    EXPECT_FALSE(m_FileSystem.Open(secondWriter, kFileOpenReadWrite, 0));

    EXPECT_TRUE(m_FileSystem.Close(writer));
    EXPECT_FALSE(m_FileSystem.IsLocked(writer));
    ASSERT_TRUE(m_FileSystem.Open(reader, kFileOpenRead, 0));
    FileEntry secondReader = Entry("mem:/dir/FILE.txt");
    EXPECT_TRUE(m_FileSystem.Open(secondReader, kFileOpenRead, 0));
    m_FileSystem.Close(reader);
    m_FileSystem.Close(secondReader);

    EXPECT_EQ((std::set<std::string>{"mem:/Dir/File.txt"}), List("mem:/dir", false));
    EXPECT_EQ((std::set<std::string>{"Dir", "Dir/File.txt"}), List("", true));
    EXPECT_EQ((std::set<std::string>{"mem:/Dir"}), List("mem:/", false));
    EXPECT_EQ((std::set<std::string>{"mem:/Dir"}), List("mem:/", true, kEnumerateSkipFiles));

    EXPECT_FALSE(m_FileSystem.CreateAsDirectory(directory));
    EXPECT_EQ(kFileSystemErrorAlreadyExists, directory.lastError);
    EXPECT_TRUE(m_FileSystem.IsDirectory(directory));
}

TEST_F(MemoryFileSystemTest, OpenModesAndFailures)
{
    ASSERT_TRUE(WriteFile("mem:/f", "0123456789"));
    FileEntry entry = Entry("mem:/f");
    ASSERT_TRUE(m_FileSystem.Open(entry, kFileOpenAppend, 0));
    EXPECT_EQ(10u, m_FileSystem.Position(entry));
    EXPECT_TRUE(m_FileSystem.Write(entry, 2, "ab", nullptr));
    char byte;
    EXPECT_FALSE(m_FileSystem.Read(entry, 0, 1, &byte, nullptr));  // append is write-only
    m_FileSystem.Close(entry);
    EXPECT_EQ("0123456789ab", ReadFile("mem:/f"));

    ASSERT_TRUE(m_FileSystem.Open(entry, kFileOpenRead, 0));
    EXPECT_FALSE(m_FileSystem.Write(entry, 1, "x", nullptr));
    EXPECT_FALSE(m_FileSystem.SetLength(entry, 0));
    m_FileSystem.Close(entry);

    FileEntry missing = Entry("mem:/none");
    EXPECT_FALSE(m_FileSystem.Open(missing, kFileOpenRead, 0));
    EXPECT_FALSE(m_FileSystem.Open(missing, 4, 0));
    FileEntry directory = Entry("mem:/d");
    m_FileSystem.CreateAsDirectory(directory);
    EXPECT_FALSE(m_FileSystem.Open(directory, kFileOpenWrite, 0));
    EXPECT_FALSE(m_FileSystem.Open(directory, kFileOpenRead, 0));

    ASSERT_TRUE(m_FileSystem.Open(entry, kFileOpenWrite, 0));
    EXPECT_EQ(0u, m_FileSystem.Size(entry));
    m_FileSystem.Close(entry);
}

TEST_F(MemoryFileSystemTest, SeekCountsBackFromTheEndAndRefusesPastIt)
{
    ASSERT_TRUE(WriteFile("mem:/ten", "0123456789"));
    FileEntry entry = Entry("mem:/ten");
    ASSERT_TRUE(m_FileSystem.Open(entry, kFileOpenRead, 0));
    struct SeekCase
    {
        int64_t offset;
        int origin;
        bool ok;
        uint64_t position;
    };
    const SeekCase cases[] = {
        {4, kFileOriginEnd, true, 6},
        {2, kFileOriginCurrent, true, 8},
        {3, kFileOriginCurrent, false, 8},
        {10, kFileOriginBegin, true, 10},
        {11, kFileOriginBegin, false, 10},
        {-1, kFileOriginEnd, false, 10},
        {0, 7, false, 10},
        {-1, kFileOriginBegin, false, 10},
    };
    for (const SeekCase& c : cases)
    {
        EXPECT_EQ(c.ok, m_FileSystem.Seek(entry, c.offset, c.origin)) << c.offset << " " << c.origin;
        EXPECT_EQ(c.position, m_FileSystem.Position(entry)) << c.offset << " " << c.origin;
    }
    char buffer[4];
    uint64_t read = 7;
    EXPECT_TRUE(m_FileSystem.Read(entry, 4, buffer, &read));  // at the end: nothing, but not past it
    EXPECT_EQ(0u, read);
    EXPECT_FALSE(m_FileSystem.Read(entry, 11, 4, buffer, &read));
    m_FileSystem.Close(entry);
}

TEST_F(MemoryFileSystemTest, CopyIsCopyOnWrite)
{
    ASSERT_TRUE(WriteFile("mem:/a", "original"));
    FileEntry a = Entry("mem:/a");
    FileEntry b = Entry("mem:/b");
    ASSERT_TRUE(m_FileSystem.Copy(a, b));
    EXPECT_EQ("original", ReadFile("mem:/b"));

    ASSERT_TRUE(WriteFile("mem:/a", "changed a"));
    EXPECT_EQ("original", ReadFile("mem:/b"));
    ASSERT_TRUE(WriteFile("mem:/b", "changed b"));
    EXPECT_EQ("changed a", ReadFile("mem:/a"));
    EXPECT_EQ("changed b", ReadFile("mem:/b"));

    FileEntry missing = Entry("mem:/none");
    EXPECT_FALSE(m_FileSystem.Copy(missing, b));
    ASSERT_TRUE(m_FileSystem.Open(a, kFileOpenReadWrite, 0));
    EXPECT_FALSE(m_FileSystem.Copy(a, b));
    m_FileSystem.Close(a);
}

TEST_F(MemoryFileSystemTest, DeleteKeepsNeighboursThatOnlyShareAPrefix)
{
    FileEntry a = Entry("mem:/a");
    ASSERT_TRUE(m_FileSystem.CreateAsDirectory(a));
    ASSERT_TRUE(WriteFile("mem:/a-b", "x"));
    ASSERT_TRUE(WriteFile("mem:/ab", "x"));
    EXPECT_TRUE(m_FileSystem.Delete(a, false));
    FileEntry neighbour = Entry("mem:/a-b");
    EXPECT_TRUE(m_FileSystem.Exists(neighbour));

    FileEntry again = Entry("mem:/a");
    ASSERT_TRUE(m_FileSystem.CreateAsDirectory(again));
    ASSERT_TRUE(WriteFile("mem:/a/x", "x"));
    EXPECT_FALSE(m_FileSystem.Delete(again, false));
    EXPECT_TRUE(m_FileSystem.Delete(again, true));
    FileEntry child = Entry("mem:/a/x");
    EXPECT_FALSE(m_FileSystem.Exists(child));
    FileEntry ab = Entry("mem:/ab");
    EXPECT_TRUE(m_FileSystem.Exists(ab));

    FileEntry root = Entry("mem:/");
    EXPECT_FALSE(m_FileSystem.Delete(root, true));
    EXPECT_FALSE(m_FileSystem.DeleteRecursive(ab));
}

TEST_F(MemoryFileSystemTest, MoveCarriesDirectoriesAndRefusesOpenWriters)
{
    FileEntry source = Entry("mem:/Src");
    ASSERT_TRUE(m_FileSystem.CreateAsDirectory(source));
    ASSERT_TRUE(WriteFile("mem:/Src/One.txt", "one"));
    ASSERT_TRUE(WriteFile("mem:/Src/two.txt", "two"));

    FileEntry writer = Entry("mem:/src/two.txt");
    ASSERT_TRUE(m_FileSystem.Open(writer, kFileOpenReadWrite, 0));
    FileEntry target = Entry("mem:/dst");
    EXPECT_FALSE(m_FileSystem.Move(source, target));
    m_FileSystem.Close(writer);

    ASSERT_TRUE(m_FileSystem.Move(source, target));
    EXPECT_FALSE(m_FileSystem.Exists(source));
    EXPECT_EQ("one", ReadFile("mem:/dst/one.txt"));
    EXPECT_EQ("two", ReadFile("mem:/dst/two.txt"));
    EXPECT_EQ((std::set<std::string>{"dst", "dst/One.txt", "dst/two.txt"}), List("", true));

    FileEntry file = Entry("mem:/dst/two.txt");
    FileEntry renamed = Entry("mem:/renamed");
    ASSERT_TRUE(m_FileSystem.Move(file, renamed));
    EXPECT_EQ("two", ReadFile("mem:/renamed"));
    EXPECT_FALSE(m_FileSystem.Move(renamed, target));  // a directory is in the way
    FileEntry root = Entry("mem:/");
    EXPECT_FALSE(m_FileSystem.Move(root, target));
}

TEST_F(MemoryFileSystemTest, FlagsPathsAndUnsupportedOperations)
{
    ASSERT_TRUE(WriteFile("mem:/f", "x"));
    FileEntry entry = Entry("mem:/f");
    EXPECT_TRUE(m_FileSystem.SetFileFlags(entry, 0xFF, 0x04));
    EXPECT_TRUE(m_FileSystem.HasFileFlag4(entry));
    EXPECT_TRUE(m_FileSystem.SetFileFlags(entry, 0x04, 0));
    EXPECT_FALSE(m_FileSystem.HasFileFlag4(entry));

    EXPECT_TRUE(m_FileSystem.IsPathHandled("/prefix/mem:/x"));
    EXPECT_FALSE(m_FileSystem.IsPathHandled("/x"));
    EXPECT_TRUE(m_FileSystem.IsAbsolutePath("mem:/x"));
    EXPECT_EQ("mem:/x", m_FileSystem.ToAbsolutePath("x"));
    EXPECT_EQ("", m_FileSystem.GetNativePath("mem:/f"));
    core::string parent;
    EXPECT_TRUE(m_FileSystem.GetParentDirectory("mem:/f", parent));
    EXPECT_EQ("mem:", parent);
    EXPECT_FALSE(m_FileSystem.GetParentDirectory("mem:/nodir/f", parent));

    EXPECT_FALSE(m_FileSystem.IsReadOnly(entry));
    EXPECT_EQ(kFileSystemErrorNotSupported, entry.lastError);
    EXPECT_FALSE(m_FileSystem.Lock(entry, kFileLockExclusive));
    core::string location;
    uint64_t offset = 0, size = 0;
    EXPECT_FALSE(m_FileSystem.GetFileLocation(entry, location, offset, size));
}

TEST(MemoryFileDataTest, MultiBlockSparseWritesReadAsZeros)
{
    MemoryFile file(kMemFile, nullptr, kFileOpenReadWrite);
    ASSERT_TRUE(file.Write(20000, 4, "data", nullptr));
    EXPECT_EQ(20004u, file.Size());
    std::vector<char> content(20004, 'x');
    uint64_t read = 0;
    ASSERT_TRUE(file.Read(0, content.size(), content.data(), &read));
    EXPECT_EQ(20004u, read);
    EXPECT_EQ(std::vector<char>(20000, '\0'), std::vector<char>(content.begin(), content.begin() + 20000));
    EXPECT_EQ(0, std::memcmp(content.data() + 20000, "data", 4));
}

TEST(MemoryFileDataTest, ShrinkingThenGrowingNeverBringsOldBytesBack)
{
    MultiBlocksMemoryFileData* multi = NuvroNew<MultiBlocksMemoryFileData>(kMemFile, kMemFile, 16);
    SingleBlockMemoryFileData* single = NuvroNew<SingleBlockMemoryFileData>(kMemFile, kMemFile, nullptr, 0, false);
    MemoryFileData* datas[] = {multi, single};
    for (MemoryFileData* data : datas)
    {
        const std::string secret(40, 's');
        ASSERT_EQ(40u, data->Write(0, secret.size(), secret.data()));
        data->SetLength(4);
        data->SetLength(40);
        std::string grown(40, 'x');
        EXPECT_EQ(40u, data->Read(0, 40, grown.data()));
        EXPECT_EQ(std::string(4, 's') + std::string(36, '\0'), grown);

        data->SetLength(2);
        ASSERT_EQ(1u, data->Write(30, 1, "w"));
        EXPECT_EQ(31u, data->Read(0, 40, grown.data()));
        EXPECT_EQ(std::string(2, 's') + std::string(28, '\0') + "w", grown.substr(0, 31));

        void* bytes = nullptr;
        ASSERT_TRUE(data->LockData(bytes));
        ASSERT_NE(nullptr, bytes);
        EXPECT_EQ('w', static_cast<char*>(bytes)[30]);
        data->UnlockData(bytes);
        data->Release();
    }
}

TEST(MemoryFileDataTest, ExternalBufferIsWrappedAndWritesStopAtItsEnd)
{
    char buffer[100] = {};
    SingleBlockMemoryFileData* data = NuvroNew<SingleBlockMemoryFileData>(kMemFile, kMemFile, buffer, sizeof(buffer), false);
    EXPECT_EQ(100u, data->Size());
    const char twenty[] = "abcdefghijklmnopqrst";
    EXPECT_EQ(10u, data->Write(90, 20, twenty));
    EXPECT_EQ(0, std::memcmp(buffer + 90, "abcdefghij", 10));
    EXPECT_EQ(0u, data->Write(100, 1, "z"));
    EXPECT_EQ(100u, data->Size());

    MemoryFileData* clone = data->Clone();
    data->Release();
    EXPECT_EQ(5u, clone->Write(100, 5, "clone"));  // a clone owns its bytes and grows
    EXPECT_EQ(105u, clone->Size());
    clone->Release();
}

TEST(MemoryFileDataTest, ReadAndWriteRespectTheFileMode)
{
    struct ModeCase
    {
        int mode;
        bool canRead;
        bool canWrite;
    };
    const ModeCase cases[] = {
        {kFileOpenRead, true, false},
        {kFileOpenWrite, false, true},
        {kFileOpenReadWrite, true, true},
        {kFileOpenAppend, false, true},
    };
    for (const ModeCase& c : cases)
    {
        MultiBlocksMemoryFileData* data = NuvroNew<MultiBlocksMemoryFileData>(kMemFile, kMemFile);
        data->Write(0, 3, "abc");
        MemoryFile file(kMemFile, data, c.mode);
        data->Release();
        char byte = 0;
        EXPECT_EQ(c.canRead, file.Read(0, 1, &byte, nullptr)) << c.mode;
        EXPECT_EQ(c.canWrite, file.Write(0, 1, "x", nullptr)) << c.mode;
        EXPECT_EQ(c.canWrite, file.SetLength(1)) << c.mode;
    }
}

TEST_F(MemoryFileSystemTest, ReadersOnSeveralThreadsShareOneFile)
{
    const std::string content(30000, 'r');
    ASSERT_TRUE(WriteFile("mem:/shared", content));
    std::vector<std::thread> threads;
    std::vector<int> matches(4, 0);
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([this, t, &content, &matches] {
            for (int round = 0; round < 50; ++round)
            {
                FileEntry entry = Entry("mem:/SHARED");
                if (!m_FileSystem.Open(entry, kFileOpenRead, 0))
                    continue;
                std::string read(content.size(), '\0');
                uint64_t count = 0;
                if (m_FileSystem.Read(entry, 0, read.size(), read.data(), &count) && read == content)
                    ++matches[t];
                m_FileSystem.Close(entry);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(std::vector<int>(4, 50), matches);
    FileEntry entry = Entry("mem:/shared");
    EXPECT_FALSE(m_FileSystem.IsLocked(entry));
    ASSERT_TRUE(m_FileSystem.Open(entry, kFileOpenWrite, 0));  // every reader has gone
    m_FileSystem.Close(entry);
}
