/*
 * Reads bundle files through the engine's file system under the "res:" prefix. The fixture creates
 * the global file system, mounts the handler and writes two assets into a test bundle, and the
 * tests then open them by path like ordinary files.
 */
#include "PlatformDependent/iPhonePlayer/AssetCatalogDataAssets.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "Platform/Foundation/FoundationTestSupport.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class AssetCatalogDataAssetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateGlobalFileSystem();
        m_Handler = CreateAssetCatalogFileSystemHandler();
        ASSERT_TRUE(GetFileSystem().Mount(m_Handler));
        m_Folders.WriteBundleFile("Assets/a", "alpha bytes");
        m_Folders.WriteBundleFile("Assets/sounds/click", "click");
    }
    // The handler is unmounted before it is destroyed, so the file system never holds a deleted
    // handler.
    void TearDown() override
    {
        GetFileSystem().Unmount(m_Handler);
        DestroyAssetCatalogFileSystemHandler(m_Handler);
        DestroyGlobalFileSystem();
    }
    static std::string ReadAll(const char* path)
    {
        FileAccessor accessor;
        if (!accessor.Open(path, kFileOpenRead))
            return "<none>";
        char buffer[64] = {};
        uint64_t read = 0;
        accessor.Read(sizeof(buffer), buffer, &read);
        accessor.Close();
        return std::string(buffer, static_cast<size_t>(read));
    }

    FoundationTestFolders m_Folders;
    AssetCatalogFileSystemHandler* m_Handler = nullptr;
};
} // namespace

TEST_F(AssetCatalogDataAssetsTest, ResPathsReadTheBundlesDataAssets)
{
    struct Case
    {
        const char* path;
        const char* content;
    };
    // Slashes after the prefix do not matter, folders are part of the name, and a path that climbs
    // out of the assets finds nothing.
    const Case cases[] = {
        {"res:a", "alpha bytes"},
        {"res:///a", "alpha bytes"},
        {"res:/sounds/click", "click"},
        {"res:sounds/click", "click"},
        {"res:missing", "<none>"},
        {"res:../Info.plist", "<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadAll(c.path), c.content) << c.path;

    // The size, 11 for "alpha bytes", is known without opening the file; opening for writing in
    // either mode is refused.
    FileEntry unopened("res:a");
    EXPECT_EQ(unopened.Size(), 11u);
    EXPECT_TRUE(unopened.Exists());
    EXPECT_FALSE(FileAccessor().Open("res:a", kFileOpenWrite));
    EXPECT_FALSE(FileAccessor().Open("res:a", kFileOpenReadWrite));
}

TEST_F(AssetCatalogDataAssetsTest, AnOpenFileKeepsItsAssetUntilClosed)
{
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open("res:a", kFileOpenRead));
    // With the file gone a new lookup fails, while the open accessor still reads from the asset it
    // holds.
    ASSERT_EQ(unlink((m_Folders.Bundle() + "/Assets/a").c_str()), 0);
    EXPECT_FALSE(FileEntry("res:a").Exists());
    char buffer[16] = {};
    uint64_t read = 0;
    EXPECT_TRUE(accessor.Read(5, buffer, &read));
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(read)), "alpha");
    EXPECT_TRUE(accessor.Close());
}
