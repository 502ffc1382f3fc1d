/*
 * Tests the asset catalog handler through the global file system, with an in-memory catalog as its
 * source. The fixture mounts the handler under "res:" with one asset of ten bytes, so paths reach
 * it as they would from ordinary callers. The fake counts assets found but not yet released, which
 * lets the tests check that lookups and closed files leave nothing held.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "Runtime/File/AssetCatalogFileSystem.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class FakeCatalog : public AssetCatalogDataSource
{
public:
    bool FindDataAsset(const char* name, AssetCatalogData& outData) override
    {
        lastName = name;
        auto it = assets.find(name);
        if (it == assets.end())
            return false;
        outData.bytes = it->second.data();
        outData.length = it->second.size();
        // Map nodes do not move, so the bytes and the owner stay valid when a test adds further
        // assets.
        outData.owner = &it->second;
        ++held;
        return true;
    }
    void ReleaseDataAsset(AssetCatalogData& data) override
    {
        // Data without an owner was not counted when found, so it must not lower the count.
        if (data.owner != nullptr)
            --held;
        data = AssetCatalogData();
    }

    std::map<std::string, std::string> assets;
    std::string lastName;
    // Assets found and not yet released.
    int held = 0;
};

class AssetCatalogTest : public ::testing::Test
{
protected:
    AssetCatalogTest() : m_Handler("res:", &m_Catalog) {}

    void SetUp() override
    {
        CreateGlobalFileSystem();
        ASSERT_TRUE(GetFileSystem().Mount(&m_Handler));
        m_Catalog.assets["icons/big"] = "0123456789";
    }
    void TearDown() override
    {
        // The handler belongs to the fixture, so it is unmounted before the file system is
        // destroyed.
        GetFileSystem().Unmount(&m_Handler);
        DestroyGlobalFileSystem();
    }

    FakeCatalog m_Catalog;
    AssetCatalogFileSystemHandler m_Handler;
};
}

TEST_F(AssetCatalogTest, ResPathsReachTheCatalogReadOnly)
{
    FileEntry entry("res://icons/big");
    EXPECT_EQ(&m_Handler, entry.handler);
    EXPECT_TRUE(entry.Exists());
    // The source sees the bare name, without the prefix and both slashes.
    EXPECT_EQ("icons/big", m_Catalog.lastName);
    EXPECT_EQ(10u, entry.Size());

    struct ModeCase
    {
        int mode;
        bool opens;
    };
    for (ModeCase c : {ModeCase{kFileOpenWrite, false}, ModeCase{kFileOpenReadWrite, false}, ModeCase{kFileOpenAppend, false}, ModeCase{kFileOpenRead, true}})
    {
        FileAccessor accessor;
        EXPECT_EQ(c.opens, accessor.Open(entry, c.mode)) << c.mode;
    }

    FileEntry missing("res:/none");
    EXPECT_FALSE(missing.Exists());
    EXPECT_FALSE(FileAccessor().Open(missing, kFileOpenRead));
    // The prefix counts only at the very start of a path.
    EXPECT_NE(&m_Handler, FileEntry("/res:/elsewhere").handler);
}

TEST_F(AssetCatalogTest, ReadSeekAndCloseOnAnOpenAsset)
{
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open("res:/icons/big", kFileOpenRead));
    char buffer[8] = {};
    uint64_t read = 0;
    EXPECT_TRUE(accessor.Read(4, buffer, &read));
    EXPECT_EQ(4u, read);
    EXPECT_EQ(0, std::memcmp(buffer, "0123", 4));
    EXPECT_TRUE(accessor.Seek(3, kFileOriginEnd));
    EXPECT_EQ(7u, accessor.Position());
    // Eight bytes are asked for at position 7, and only three are left.
    EXPECT_TRUE(accessor.Read(8, buffer, &read));
    EXPECT_EQ(3u, read);
    EXPECT_TRUE(accessor.Read(20, 4, buffer, &read));  // beyond the end: nothing, and true
    EXPECT_EQ(0u, read);
    // One past the length of 10 is refused, while 10 itself would be allowed.
    EXPECT_FALSE(accessor.Seek(11, kFileOriginBegin));
    EXPECT_TRUE(accessor.Seek(5, 9));  // an unknown origin goes back to the start
    EXPECT_EQ(0u, accessor.Position());
    EXPECT_FALSE(accessor.Write(1, "x", nullptr));
    EXPECT_TRUE(accessor.Close());

    FileEntry closed("res:/icons/big");
    // This entry was never opened, so there is no handle to close.
    EXPECT_FALSE(m_Handler.Close(closed));
    EXPECT_TRUE(m_Handler.Lock(closed, kFileLockExclusive));
    // The handler has no answer of its own here; the base class returns false and sets the error.
    EXPECT_FALSE(m_Handler.IsReadOnly(closed));
    EXPECT_EQ(kFileSystemErrorNotSupported, closed.lastError);
    EXPECT_EQ("res:/a", m_Handler.ToAbsolutePath("a"));
}

TEST_F(AssetCatalogTest, EveryFoundAssetIsReleasedAndAnOpenOneOnlyAtClose)
{
    m_Catalog.assets["empty"] = "";
    FileEntry unopened("res:///icons/big");
    // Size and Exists each look the asset up and must release it again, as the count of 0 below
    // confirms.
    EXPECT_EQ(10u, unopened.Size());
    EXPECT_TRUE(unopened.Exists());
    EXPECT_EQ(0, m_Catalog.held);

    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open("res:icons/big", kFileOpenRead));
    EXPECT_EQ(1, m_Catalog.held);
    EXPECT_FALSE(accessor.Seek(11, kFileOriginEnd));  // the target wraps below zero
    EXPECT_TRUE(accessor.Seek(0, kFileOriginEnd));
    EXPECT_EQ(10u, accessor.Position());
    EXPECT_TRUE(accessor.Close());
    EXPECT_EQ(0, m_Catalog.held);

    // An asset of no bytes exists and reads nothing.
    FileAccessor empty;
    ASSERT_TRUE(empty.Open("res:empty", kFileOpenRead));
    char buffer[4];
    // Starts at 7 so that the 0 expected below must have been written by the read.
    uint64_t read = 7;
    EXPECT_TRUE(empty.Read(4, buffer, &read));
    EXPECT_EQ(0u, read);
    EXPECT_TRUE(empty.Close());
    EXPECT_EQ(0, m_Catalog.held);
    // The mode is refused before the lookup, so no asset is taken.
    EXPECT_FALSE(FileAccessor().Open("res:icons/big", kFileOpenWrite));
    EXPECT_EQ(0, m_Catalog.held);
}

TEST_F(AssetCatalogTest, WithoutACatalogNothingIsFound)
{
    m_Handler.SetDataSource(nullptr);
    LogCapture capture;
    FileEntry entry("res:/icons/big");
    EXPECT_FALSE(entry.Exists());
    // The message carries the asset name without its prefix, and shows that the lookup got as far
    // as the missing source.
    EXPECT_NE(std::string::npos, capture.ConsoleText().find("Asset catalog file system is available since iOS9 (path: \"icons/big\")"));
}
