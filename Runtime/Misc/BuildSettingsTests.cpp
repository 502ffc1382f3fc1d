#include "Runtime/Misc/BuildSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Utilities/ProcessExit.h"

namespace
{
std::vector<int> s_ExitStatuses;

void RecordExit(int status)
{
    s_ExitStatuses.push_back(status);
}

Hash128 HashOf(uint8_t first)
{
    Hash128 hash;
    reinterpret_cast<uint8_t*>(hash.u64)[0] = first;
    return hash;
}

// The version-2 stream form, written straight from its layout.
struct BuildSettingsStream
{
    std::vector<std::string> scenes;
    std::string version = "5.0.0a1";
    std::string authToken;
    std::vector<std::pair<int32_t, uint8_t>> classHashes;
    std::vector<int32_t> graphicsAPIs;

    dynamic_array<uint8_t> Bytes() const
    {
        StreamWriteTransfer w;
        w.Write<int32_t>(int32_t(scenes.size()));
        for (const std::string& scene : scenes)
            w.WriteString(scene);
        w.Align();
        for (int emptyVector = 0; emptyVector < 3; ++emptyVector)
            w.Write<int32_t>(0);
        for (uint32_t word : {1u, 2u, 3u, 4u})
            w.Write<uint32_t>(word);
        for (uint8_t flag : {1, 0, 1, 1, 0, 1, 0})
            w.Write<uint8_t>(flag);
        w.Align();
        w.WriteString(version);
        w.WriteString(authToken);
        w.Write<int32_t>(int32_t(classHashes.size()));
        for (const auto& entry : classHashes)
        {
            w.Write<int32_t>(entry.first);
            const Hash128 hash = HashOf(entry.second);
            w.WriteDirect(hash.u64, 16);
        }
        w.Write<int32_t>(0);
        w.Write<int32_t>(int32_t(graphicsAPIs.size()));
        for (int32_t api : graphicsAPIs)
            w.Write<int32_t>(api);
        w.Align();
        return dynamic_array<uint8_t>(w.GetData().begin(), w.GetData().end());
    }
};

class BuildSettingsTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterBuildSettingsClass(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        s_ExitStatuses.clear();
        SetProcessExitHook(&RecordExit);
        m_Settings = NewObject<BuildSettings>();
        SetManagerInContext(kBuildSettings, m_Settings);
    }
    void TearDown() override
    {
        Object::DestroyPersistentAware(m_Settings);
        SetProcessExitHook(nullptr);
        ObjectModelTest::TearDown();
    }
    void SetScenes(std::initializer_list<const char*> scenes)
    {
        dynamic_array<core::string> list;
        for (const char* scene : scenes)
            list.push_back(core::string(scene));
        m_Settings->SetScenes(list);
        m_Settings->OnLoaded(0);
    }

    BuildSettings* m_Settings = nullptr;
};

TEST_F(BuildSettingsTest, LevelNamesFollowTheScenesAndOutOfRangeIndicesAreEmpty)
{
    SetScenes({"Assets/A.nuvro", "Assets/B.nuvro", "Assets/C.nuvro"});
    EXPECT_EQ(GetBuildSettings(), m_Settings);
    EXPECT_EQ(m_Settings->GetLevelName(0), "level0");
    EXPECT_EQ(m_Settings->GetLevelName(2), "level2");
    EXPECT_EQ(m_Settings->GetLevelName(3), "");
    EXPECT_EQ(m_Settings->GetLevelName(-1), "");
    EXPECT_EQ(m_Settings->GetSceneCount(), 3);
}

TEST_F(BuildSettingsTest, SceneIndexByNameFullPathOrShortPath)
{
    SetScenes({"Assets/Levels/Title.nuvro", "Assets/Levels/Map.nuvro", "Data/Arena.nuvro"});
    const struct { const char* query; int32_t index; } cases[] = {
        {"map", 1}, {"MAP", 1}, {"Title", 0},
        {"Assets/Levels/Map.nuvro", 1}, {"assets/levels/map.NUVRO", 1},
        {"Levels/Title", 0}, {"Levels/Title.nuvro", -1},
        {"arena", 2}, {"Data/Arena", 2}, {"Data/Arena.nuvro", 2},
        {"Levels/Map2", -1}, {"Nowhere", -1}, {"Ma", -1}, {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_Settings->GetSceneIndex(c.query), c.index) << c.query;
}

TEST(BuildSettingsPaths, IsPathUnderFolder)
{
    const struct { const char* path; const char* folder; bool under; } cases[] = {
        {"Assets/x", "Assets/", true}, {"assets/x", "Assets/", true}, {"Assets", "Assets/", true},
        {"Assets/", "Assets", true}, {"AssetsX/y", "Assets/", false}, {"Asset", "Assets/", false},
        {"A/sets/x", "Assets/", false}, {"Assets\\x", "Assets/", false}, {"anything", "", true},
        {"Assets/Levels/Map.nuvro", "Assets/Levels", true}, {"Assets/LevelsX", "Assets/Levels", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPathUnderFolder(c.path, c.folder), c.under) << c.path << " in " << c.folder;
}

TEST(BuildSettingsPaths, ShortPathsAndScenePaths)
{
    const struct { const char* path; const char* shortPath; } shortCases[] = {
        {"Assets/Levels/Map.nuvro", "Levels/Map"}, {"Data/Arena.nuvro", "Data/Arena"},
        {"Assets/Dir.v2/Scene", "Dir.v2/Scene"}, {"assets/x.nuvro", "x"},
    };
    for (const auto& c : shortCases)
        EXPECT_EQ(ScenePathToShortPath(c.path), c.shortPath) << c.path;

    const struct { const char* name; const char* path; } pathCases[] = {
        {"Levels/Map", "Assets/Levels/Map.nuvro"}, {"Assets/Levels/Map.NUVRO", "Assets/Levels/Map.NUVRO"},
        {"Map.nuvro", "Assets/Map.nuvro"}, {"assets/Map", "assets/Map.nuvro"},
    };
    for (const auto& c : pathCases)
        EXPECT_EQ(SceneNameToScenePath(c.name), c.path) << c.name;
}

TEST_F(BuildSettingsTest, DataOlderThanTheOldestReadableVersionEndsTheProcess)
{
    const struct { const char* version; bool refused; } cases[] = {
        {"5.0.0a1", false}, {"5.0.0a2", false}, {"2017.1.0f3", false}, {"5.0.0a0", true}, {"4.6.9f1", true}, {"1.6.0", true},
    };
    for (const auto& c : cases)
    {
        s_ExitStatuses.clear();
        BuildSettingsStream stream;
        stream.version = c.version;
        stream.authToken = "token-7Q2";
        LogCapture log;
        ReadObjectFromBytes(*m_Settings, stream.Bytes(), 0);
        EXPECT_EQ(s_ExitStatuses, c.refused ? std::vector<int>{1} : std::vector<int>{}) << c.version;
        EXPECT_EQ(log.Count("Incompatible build settings."), c.refused ? 1 : 0) << c.version;
        // The build's token never reaches the log.
        EXPECT_FALSE(log.Contains("token-7Q2"));
        EXPECT_EQ(log.ConsoleText().find("token-7Q2"), std::string::npos);
    }
}

TEST_F(BuildSettingsTest, CheckedReadWithoutAVersionFieldKeepsTheDefaultAndIsRefused)
{
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "BuildSettings", nullptr, 0);
        build.BeginField("scenes", "vector", nullptr, 0);
        build.BeginArray("Array", "Array", nullptr, 0);
        build.TransferString("data", nullptr);
        build.EndArray();
        build.EndField();
        build.EndField();
    }
    StreamWriteTransfer w;
    w.Write<int32_t>(1);
    w.WriteString(std::string("Assets/Only.nuvro"));
    const dynamic_array<uint8_t> bytes(w.GetData().begin(), w.GetData().end());
    LogCapture log;
    EXPECT_TRUE(ReadObjectChecked(*m_Settings, tree, bytes));
    EXPECT_EQ(m_Settings->GetVersion(), "1.6.0");
    EXPECT_EQ(s_ExitStatuses, std::vector<int>{1});
    EXPECT_EQ(log.Count("Incompatible build settings."), 1);
    ASSERT_EQ(m_Settings->GetScenes().size(), 1u);
    EXPECT_EQ(m_Settings->GetScenes()[0], "Assets/Only.nuvro");
}

TEST_F(BuildSettingsTest, StreamFormRoundTripsAndSortsClassHashes)
{
    BuildSettingsStream stream;
    stream.scenes = {"Assets/Title.nuvro", "Assets/Levels/Map.nuvro"};
    stream.classHashes = {{141, 9}, {-1, 5}, {141, 3}, {987654, 1}};
    stream.graphicsAPIs = {16, 11, 8};
    const dynamic_array<uint8_t> bytes = stream.Bytes();
    ReadObjectFromBytes(*m_Settings, bytes, 0);
    EXPECT_TRUE(s_ExitStatuses.empty());

    EXPECT_EQ(m_Settings->GetScenes().size(), 2u);
    EXPECT_EQ(m_Settings->GetBuildGUID(), GUID(1, 2, 3, 4));
    EXPECT_TRUE(m_Settings->HasShadows());
    EXPECT_FALSE(m_Settings->HasSoftShadows());
    EXPECT_FALSE(m_Settings->IsDebugBuild());
    EXPECT_EQ(m_Settings->GetGraphicsAPIs().size(), 3u);

    // Sorted by type (none first), then by hash; an unknown ID keeps a placeholder type.
    const dynamic_array<BuildSettings::RuntimeClassHash>& hashes = m_Settings->GetRuntimeClassHashes();
    ASSERT_EQ(hashes.size(), 4u);
    EXPECT_EQ(hashes[0].first, nullptr);
    EXPECT_EQ(hashes[1].first, BuildSettings::GetTypeStatic());
    EXPECT_EQ(hashes[1].second, HashOf(3));
    EXPECT_EQ(hashes[2].second, HashOf(9));
    ASSERT_NE(hashes[3].first, nullptr);
    EXPECT_EQ(hashes[3].first->persistentTypeID, 987654);

    // Written back, the sorted record is the stream of the sorted input.
    BuildSettingsStream sorted = stream;
    sorted.classHashes = {{-1, 5}, {141, 3}, {141, 9}, {987654, 1}};
    dynamic_array<uint8_t> written;
    WriteObjectToBytes(*m_Settings, written, 0);
    EXPECT_EQ(written, sorted.Bytes());
}

TEST_F(BuildSettingsTest, ATruncatedSceneListKeepsTheScenesReadWhole)
{
    StreamWriteTransfer w;
    w.Write<int32_t>(3);
    w.WriteString(std::string("Assets/One.nuvro"));
    w.Write<int32_t>(40); // the second name's length, and no bytes behind it
    const dynamic_array<uint8_t> bytes(w.GetData().begin(), w.GetData().end());
    LogCapture log;
    ReadObjectFromBytes(*m_Settings, bytes, 0);
    ASSERT_EQ(m_Settings->GetScenes().size(), 1u);
    EXPECT_EQ(m_Settings->GetScenes()[0], "Assets/One.nuvro");
    EXPECT_EQ(s_ExitStatuses, std::vector<int>{1}); // no version was read either
}

TEST_F(BuildSettingsTest, TypeTreeDescribesTheStreamAndTheCheckedReadFollowsIt)
{
    BuildSettingsStream stream;
    stream.scenes = {"Assets/Title.nuvro"};
    stream.classHashes = {{141, 2}};
    stream.graphicsAPIs = {16};
    const dynamic_array<uint8_t> bytes = stream.Bytes();

    TypeTree tree;
    BuildTypeTreeForObject(*m_Settings, tree, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_EQ(root.GetNode().m_Version, 2);
    const char* names[] = {"scenes", "preloadedPlugins", "enabledVRDevices", "buildTags", "buildGUID", "hasShadows", "hasSoftShadows",
                           "hasLocalLightShadows", "enableDynamicBatching", "isDebugBuild", "usesOnMouseEvents", "hasClusterRendering",
                           "m_Version", "m_AuthToken", "runtimeClassHashes", "scriptHashes", "m_GraphicsAPIs"};
    TypeTreeIterator field = root.FirstChild();
    for (const char* name : names)
    {
        ASSERT_TRUE(field.IsValid()) << name;
        EXPECT_STREQ(field.GetName(), name);
        field = field.NextSibling();
    }
    EXPECT_FALSE(field.IsValid());
    const TypeTreeIterator pair = root.FindChildByPath("runtimeClassHashes.Array.data");
    ASSERT_TRUE(pair.IsValid());
    EXPECT_STREQ(pair.GetTypeName(), "pair");
    EXPECT_STREQ(pair.FirstChild().GetTypeName(), "Type*");
    EXPECT_STREQ(pair.FirstChild().NextSibling().GetTypeName(), "Hash128");

    BuildSettings* other = NewObject<BuildSettings>();
    EXPECT_TRUE(ReadObjectChecked(*other, tree, bytes));
    EXPECT_TRUE(s_ExitStatuses.empty());
    dynamic_array<uint8_t> written;
    WriteObjectToBytes(*other, written, 0);
    EXPECT_EQ(written, bytes);
    Object::DestroyPersistentAware(other);
}
} // namespace
