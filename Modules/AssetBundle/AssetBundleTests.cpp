/*
 * Exercises bundle and manifest records through their stream and type-tree reads, then the name
 * lookups, preload lists and scene paths built on them. Tests in the fixture start with one fresh
 * bundle, fill its tables directly and rebuild its lookups before querying. Expected bytes and
 * older layouts are composed by hand, so a mistake made equally in writing and reading still
 * shows. Bundles registered with the global manager, opened archives and the global file system
 * outlive a single call, so the fixture notes them and undoes them after each test. The last test
 * drives the module callbacks through a registry of its own.
 */
#include "Modules/AssetBundle/AssetBundle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/AssetBundle/AssetBundleInterface.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/AssetBundleManifest.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/Archive/ArchiveBuilder.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
AssetInfo Info(int32_t index, int32_t size, int32_t asset)
{
    AssetInfo info;
    info.preloadIndex = index;
    info.preloadSize = size;
    info.asset = PPtr<Object>(asset);
    return info;
}

dynamic_array<uint8_t> Bytes(const StreamWriteTransfer& writer)
{
    return dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end());
}

// Owns the bundle under test and keeps track of what the helpers changed outside it, so that a
// test that stops early at an ASSERT still gets cleaned up.
class AssetBundleTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterAssetBundleClasses(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        m_Bundle = NewObject<AssetBundle>();
    }
    void TearDown() override
    {
        // The order matters. The manager holds plain pointers and is shared by the tests, so
        // bundles leave it before they are destroyed. The bundle goes before the readers because
        // its m_Archive may point at one, and the file system goes after the readers that were
        // opened through it.
        for (AssetBundle* bundle : m_Registered)
            GetAssetBundleManager().RemoveAssetBundle(*bundle);
        Object::DestroyPersistentAware(m_Bundle);
        for (ArchiveStorageReader* reader : m_Readers)
            reader->Release();
        if (m_FileSystem)
            DestroyGlobalFileSystem();
        ObjectModelTest::TearDown();
    }
    // Container entries and a preload table of the given instance IDs; the lookups are
    // rebuilt as after a read.
    void Fill(std::initializer_list<std::pair<const char*, AssetInfo>> entries, std::initializer_list<int32_t> preload = {})
    {
        // Entries with an equal path are kept side by side, which the lookup test relies on.
        // Nothing is cleared first, so a second call would add to the tables.
        for (const auto& entry : entries)
            m_Bundle->GetContainer().emplace(core::string(entry.first), entry.second);
        for (int32_t id : preload)
            m_Bundle->GetPreloadTable().push_back(PPtr<Object>(id));
        m_Bundle->RebuildLookups();
    }
    // Gives the instance IDs in the order the bundle reports them, so callers compare order as
    // well as content.
    std::vector<int32_t> Found(const char* name)
    {
        dynamic_array<const AssetInfo*> found;
        m_Bundle->FindAssets(name, found);
        std::vector<int32_t> assets;
        for (const AssetInfo* info : found)
            assets.push_back(info->asset.GetInstanceID());
        return assets;
    }
    // Writes a small archive to a temporary folder and opens it. The global file system is created
    // on the first call, and the flag makes TearDown destroy it. The reader stays owned by the
    // fixture, so a test may lend it to a bundle but must not release it.
    ArchiveStorageReader* OpenArchive()
    {
        if (!m_FileSystem)
        {
            CreateGlobalFileSystem();
            m_FileSystem = true;
        }
        ArchiveBuilder builder;
        builder.AddFile("CAB-scene", "scene bytes");
        const std::string path = TestEnvironment::MakeTempFolder("bundle") + "/scenes.bundle";
        EXPECT_TRUE(WriteArchiveBytes(path.c_str(), builder.Build(ArchiveBuildOptions())));
        ArchiveStorageReader* reader = NuvroNew<ArchiveStorageReader>(kMemFile, kMemFile);
        EXPECT_EQ(reader->Initialize(FileEntry(path.c_str()), 0, true, true), ArchiveStorageReader::kInitializeOk);
        m_Readers.push_back(reader);
        return reader;
    }
    // Use this instead of calling the manager directly, or the bundle stays in the global tables
    // after the test. A test that destroys such a bundle itself must first remove it from both the
    // manager and m_Registered.
    void Register(AssetBundle& bundle)
    {
        GetAssetBundleManager().AddAssetBundle(bundle);
        m_Registered.push_back(&bundle);
    }

    AssetBundle* m_Bundle = nullptr;
    // Not owned: these are just the bundles that TearDown has to take out of the manager.
    std::vector<AssetBundle*> m_Registered;
    std::vector<ArchiveStorageReader*> m_Readers;
    // True once this fixture has created the global file system, and so has to destroy it.
    bool m_FileSystem = false;
};

TEST_F(AssetBundleTest, NewRecordsAreHiddenWithTheirDefaults)
{
    EXPECT_EQ(m_Bundle->GetHideFlags(), 61u);
    EXPECT_EQ(m_Bundle->m_RuntimeCompatibility, 1u);
    EXPECT_EQ(m_Bundle->m_PathFlags, 7);
    EXPECT_EQ(m_Bundle->m_MainAsset.asset.GetInstanceID(), 0);
    AssetBundleManifest* manifest = NewObject<AssetBundleManifest>();
    EXPECT_EQ(manifest->GetHideFlags(), 61u);
    EXPECT_STREQ(manifest->GetTypeInfo()->module, "AssetBundle");
    Object::DestroyPersistentAware(manifest);
}

// Compares the written bytes with a hand-made stream, then reads them back by both routes and
// writes them again. Equal bytes the second time show that no stored field was lost or changed.
TEST_F(AssetBundleTest, StreamLayoutAndRoundTripThroughBothReads)
{
    m_Bundle->SetName("ui");
    Fill({{"assets/ui/icon.png", Info(0, 1, 40)}}, {42});
    m_Bundle->m_MainAsset = Info(0, 0, 40);
    m_Bundle->m_AssetBundleName = SharedConstString("ui");
    m_Bundle->m_Dependencies.push_back(SharedConstString("shared"));
    m_Bundle->m_ExplicitDataLayout = true;
    // Zero survives the write because the layout is explicit. With m_ExplicitDataLayout false, the
    // write would turn 0 into 4 and the expected bytes below would differ.
    m_Bundle->m_PathFlags = 0;
    m_Bundle->m_SceneHashes[core::string("Assets/Title.nuvro")] = core::string("CAB-title");
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*m_Bundle, bytes, 0);

    StreamWriteTransfer w;
    w.WriteString(std::string("ui"));
    // The preload table: a count of 1, then the reference as a 32-bit 42 followed by a 64-bit
    // zero. The references further down have the same two parts.
    w.Write<int32_t>(1);
    w.Write<int32_t>(42);
    w.Write<int64_t>(0);
    w.Align();
    w.Write<int32_t>(1);
    w.WriteString(std::string("assets/ui/icon.png"));
    // One container entry after its path: preload index 0, preload size 1, asset 40. The main
    // asset follows in the same form with 0, 0, 40.
    for (int32_t value : {0, 1, 40})
        w.Write<int32_t>(value);
    w.Write<int64_t>(0);
    for (int32_t value : {0, 0, 40})
        w.Write<int32_t>(value);
    w.Write<int64_t>(0);
    w.Write<uint32_t>(1);
    w.WriteString(std::string("ui"));
    w.Write<int32_t>(1);
    w.WriteString(std::string("shared"));
    // A one-byte false, padded by the Align so that the next integer starts on a boundary.
    w.Write<uint8_t>(0);
    w.Align();
    // The explicit-layout switch is set as true above but takes a whole int in the stream, which
    // the type-tree check below confirms.
    w.Write<int32_t>(1);
    w.Write<int32_t>(0);
    w.Write<int32_t>(1);
    w.WriteString(std::string("Assets/Title.nuvro"));
    w.WriteString(std::string("CAB-title"));
    EXPECT_EQ(bytes, Bytes(w));

    TypeTree tree;
    BuildTypeTreeForObject(*m_Bundle, tree, 0);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 3);
    EXPECT_STREQ(tree.Root().FindChildByPath("m_Container.Array.data.second").GetTypeName(), "AssetInfo");
    EXPECT_STREQ(tree.Root().FindChildByPath("m_ExplicitDataLayout").GetTypeName(), "int");
    for (bool checkedRead : {false, true})
    {
        AssetBundle* back = NewObject<AssetBundle>();
        if (checkedRead)
            EXPECT_TRUE(ReadObjectChecked(*back, tree, bytes));
        else
            ReadObjectFromBytes(*back, bytes, 0);
        dynamic_array<uint8_t> again;
        WriteObjectToBytes(*back, again, 0);
        EXPECT_EQ(again, bytes) << checkedRead;
        EXPECT_EQ(back->m_PathFlags, 0);
        ASSERT_NE(back->FindPreloadInfo(40), nullptr);
        // The container entry and the main asset both refer to 40, but with preload sizes 1 and 0.
        // Getting 1 shows that the lookup was rebuilt from the container during the read.
        EXPECT_EQ(back->FindPreloadInfo(40)->preloadSize, 1);
        Object::DestroyPersistentAware(back);
    }
}

TEST_F(AssetBundleTest, LowerCaseLookupIsAddedUnlessTheLayoutIsExplicitAndNoIndexIsBuilt)
{
    // Bit 4 is added unless the layout is explicit and bits 1 and 2 are both clear. So explicit
    // with 0 stays 0, explicit with 3 becomes 7, and a layout that is not explicit turns 0 into 4.
    const struct { bool explicitLayout; int32_t flags; int32_t after; } cases[] = {{true, 0, 0}, {false, 0, 4}, {true, 3, 7}, {false, 1, 5}, {true, 2, 6}};
    for (const auto& c : cases)
    {
        m_Bundle->m_ExplicitDataLayout = c.explicitLayout;
        m_Bundle->m_PathFlags = c.flags;
        dynamic_array<uint8_t> bytes;
        WriteObjectToBytes(*m_Bundle, bytes, 0);
        EXPECT_EQ(m_Bundle->m_PathFlags, c.after) << c.flags; // the write completes them too
        // A new record starts with flags 7, so the results 0, 4, 5 and 6 can only come from the
        // stored value and not from the default.
        AssetBundle* back = NewObject<AssetBundle>();
        ReadObjectFromBytes(*back, bytes, 0);
        EXPECT_EQ(back->m_PathFlags, c.after) << c.flags;
        Object::DestroyPersistentAware(back);
    }
}

TEST_F(AssetBundleTest, NamesFindAssetsByPathFileNameAndBareName)
{
    m_Bundle->m_PathFlags = 3;
    m_Bundle->m_ExplicitDataLayout = true;
    Fill({{"assets/art/hero.png", Info(0, 0, 10)}, {"assets/art/hero.png", Info(0, 0, 12)}, {"assets/sound/hero.ogg", Info(0, 0, 14)}});
    dynamic_array<uint8_t> bytes;
    // Written for its side effect: it completes flags 3 to 7, and the bytes are not used. The
    // mixed-case queries below depend on that added bit.
    WriteObjectToBytes(*m_Bundle, bytes, 0);
    ASSERT_EQ(m_Bundle->m_PathFlags, 7);
    // Case and backslashes make no difference here. The bare name "hero" gathers both .png entries
    // and the .ogg one, in container order, while a partial path such as "art/hero.png" matches
    // nothing because it is neither a full path nor a file name.
    const struct { const char* name; std::vector<int32_t> assets; } cases[] = {
        {"assets/art/hero.png", {10, 12}}, {"Assets/Art/HERO.png", {10, 12}}, {"assets\\art\\hero.png", {10, 12}},
        {"hero.png", {10, 12}}, {"hero", {10, 12, 14}}, {"HERO.OGG", {14}}, {"art/hero.png", {}}, {"hero.jpg", {}}, {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Found(c.name), c.assets) << c.name;
    // Without the lower-case bit a stored capital letter must match exactly.
    m_Bundle->m_PathFlags = 0;
    m_Bundle->GetContainer().emplace(core::string("Assets/Big.png"), Info(0, 0, 16));
    // The flags and the container have both changed, so the lookups must be rebuilt before the
    // next query.
    m_Bundle->RebuildLookups();
    EXPECT_EQ(Found("Assets/Big.png"), std::vector<int32_t>{16});
    EXPECT_EQ(Found("assets/big.png"), std::vector<int32_t>{});
    // The three hero entries are still in the container, but with flags 0 there is no index by
    // bare name, so nothing is found.
    EXPECT_EQ(Found("hero"), std::vector<int32_t>{});
}

TEST_F(AssetBundleTest, OlderStoredVersions)
{
    // Version 1: the container maps paths straight to references, the main asset is one.
    TypeTree tree;
    StreamWriteTransfer w;
    {
        // The tree is built by hand because the current record describes its container values as
        // AssetInfo, not as plain references. It has just the container and the main asset, so the
        // other fields of the record are absent from the stored data.
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "AssetBundle", nullptr, 0);
        build.SetVersion(1);
        build.BeginField("m_Container", "map", nullptr, 0);
        build.BeginArray("Array", "Array", nullptr, 0);
        build.BeginField("data", "pair", nullptr, 0);
        build.TransferString("first", nullptr);
        // One zero ID serves both references, since the tree records their layout and not their
        // values.
        const int32_t id = 0;
        pptr_detail::TransferTypeTree(Object::GetTypeStatic(), "second", &id, 0, build);
        build.EndField();
        build.EndArray();
        build.EndField();
        pptr_detail::TransferTypeTree(Object::GetTypeStatic(), "m_MainAsset", &id, 0, build);
        build.EndField();
    }
    w.Write<int32_t>(1);
    w.WriteString(std::string("assets/a.png"));
    w.Write<int32_t>(20);
    w.Write<int64_t>(0);
    w.Write<int32_t>(22);
    w.Write<int64_t>(0);
    const dynamic_array<uint8_t> bytes = Bytes(w);
    // This field is not in the old tree, so the read must leave the value set here untouched.
    m_Bundle->m_AssetBundleName = SharedConstString("kept");
    EXPECT_TRUE(ReadObjectChecked(*m_Bundle, tree, bytes));
    ASSERT_EQ(m_Bundle->GetContainer().size(), 1u);
    const AssetInfo& entry = m_Bundle->GetContainer().begin()->second;
    EXPECT_EQ(entry.asset.GetInstanceID(), 20);
    // A plain reference carries no preload slice, so the entry made from it gets an empty one.
    EXPECT_EQ(entry.preloadSize, 0);
    EXPECT_EQ(m_Bundle->m_MainAsset.asset.GetInstanceID(), 22);
    // A new record has 1 here. Data older than version 3 resets it to 0 instead of leaving the
    // default.
    EXPECT_EQ(m_Bundle->m_RuntimeCompatibility, 0u);
    EXPECT_EQ(m_Bundle->m_PathFlags, 7);
    EXPECT_STREQ(m_Bundle->m_AssetBundleName.c_str(), "kept");

    // Versions 2 and 3 of one layout: only version 3 reads the compatibility value.
    AssetBundle* source = NewObject<AssetBundle>();
    source->m_RuntimeCompatibility = 5;
    TypeTree current;
    BuildTypeTreeForObject(*source, current, 0);
    dynamic_array<uint8_t> currentBytes;
    WriteObjectToBytes(*source, currentBytes, 0);
    for (uint16_t version : {uint16_t(2), uint16_t(3)})
    {
        // Just the version number in the tree changes; the bytes hold 5 in both rounds. Version 2
        // must ignore that 5 and give 0, and version 3 must take it.
        current.GetNode(current.Root()).m_Version = version;
        EXPECT_TRUE(ReadObjectChecked(*m_Bundle, current, currentBytes));
        EXPECT_EQ(m_Bundle->m_RuntimeCompatibility, version == 3 ? 5u : 0u) << version;
    }
    Object::DestroyPersistentAware(source);
}

TEST_F(AssetBundleTest, PreloadDataOfAnAssetAndSlicesOutsideTheTableRefused)
{
    // The table has three entries. Slice (0, 2) gives 50 and 52, slice (1, 5) would end at 6 and
    // slice (-1, 1) starts before the table, so the last two are refused as a whole, not cut
    // short.
    Fill({{"assets/a.png", Info(0, 2, 30)}, {"assets/b.png", Info(1, 5, 32)}, {"assets/c.png", Info(-1, 1, 34)}}, {50, 52, 54});
    AssetBundleInterfaceImpl& api = GetAssetBundleInterface();
    dynamic_array<int32_t> ids;
    // A null bundle, an object of another type and an unknown name each give false.
    EXPECT_FALSE(api.GetAssetPreloadData(nullptr, "a", ids));
    AssetBundleManifest* manifest = NewObject<AssetBundleManifest>();
    EXPECT_FALSE(api.GetAssetPreloadData(manifest, "a", ids));
    Object::DestroyPersistentAware(manifest);
    EXPECT_FALSE(api.GetAssetPreloadData(m_Bundle, "missing", ids));

    EXPECT_TRUE(api.GetAssetPreloadData(m_Bundle, "a", ids));
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), (std::vector<int32_t>{50, 52}));
    LogCapture log;
    for (const char* outside : {"b", "c"})
    {
        ids.clear();
        // The result says that the asset was found, not that it has preload data: a refused slice
        // still returns true, adds nothing and logs one message.
        EXPECT_TRUE(api.GetAssetPreloadData(m_Bundle, outside, ids)) << outside;
        EXPECT_TRUE(ids.empty()) << outside;
    }
    EXPECT_EQ(log.Count("outside the asset bundle's preload table"), 2);
}

// Relies on the global manager being empty, which holds because the fixture unregisters the
// bundles of earlier tests. The bundle under test is not registered here.
TEST_F(AssetBundleTest, AnEmptyManagerFindsNothingAndTheTypeQueryStillAnswers)
{
    AssetBundleInterfaceImpl& api = GetAssetBundleInterface();
    core::string path, file, shared;
    EXPECT_FALSE(api.GetSceneFilePaths("Title", path, file, shared));
    EXPECT_FALSE(api.GetSceneFilePaths("Levels/Title", path, file, shared));
    dynamic_array<int32_t> rooted;
    api.CollectRootedObjects(rooted);
    EXPECT_TRUE(rooted.empty());
    EXPECT_STREQ(api.GetArchivePathPrefix(), "archive:/");
    EXPECT_TRUE(api.IsAssetBundleType(AssetBundle::GetTypeStatic()));
    EXPECT_FALSE(api.IsAssetBundleType(AssetBundleManifest::GetTypeStatic()));
    EXPECT_FALSE(api.IsAssetBundleType(nullptr));

    dynamic_array<core::string> names;
    names.push_back(core::string("ui"));
    dynamic_array<int32_t> ids;
    api.CollectPreloadDependencies(names, ids, 0);
    EXPECT_TRUE(ids.empty());
    // Loaded objects are not followed: the list only comes back ascending, once each.
    AssetBundle* other = NewObject<AssetBundle>();
    ids.push_back(other->GetInstanceID());
    ids.push_back(m_Bundle->GetInstanceID());
    ids.push_back(other->GetInstanceID());
    api.CollectPreloadDependencies(names, ids, 0);
    // The test does not assume which of the two objects got the lower ID.
    const int32_t low = std::min(other->GetInstanceID(), m_Bundle->GetInstanceID());
    const int32_t high = std::max(other->GetInstanceID(), m_Bundle->GetInstanceID());
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), (std::vector<int32_t>{low, high}));
    Object::DestroyPersistentAware(other);
}

// The list starts as 2. The slice (0, 2) in "ui" adds 4 and 6, the slice (0, 1) in "shared" adds
// 8, and 8 is in neither container, so the search ends with 2, 4, 6, 8. The unknown name "missing"
// is passed over.
TEST_F(AssetBundleTest, PreloadDependenciesFollowTheNamedBundlesAndTheirDependencies)
{
    // ui: asset 2 preloads 4 and 6; 6 is found in the dependency "shared", which preloads 8.
    m_Bundle->m_AssetBundleName = SharedConstString("ui");
    m_Bundle->m_Dependencies.push_back(SharedConstString("shared"));
    Fill({{"assets/ui.png", Info(0, 2, 2)}}, {4, 6});
    AssetBundle* shared = NewObject<AssetBundle>();
    shared->m_AssetBundleName = SharedConstString("shared");
    shared->GetContainer().emplace(core::string("assets/atlas.png"), Info(0, 1, 6));
    shared->GetPreloadTable().push_back(PPtr<Object>(8));
    shared->RebuildLookups();
    // Registered first so that it is the first element of m_Registered, which the erase at the end
    // counts on.
    Register(*shared);
    Register(*m_Bundle);

    dynamic_array<core::string> names;
    names.push_back(core::string("missing"));
    names.push_back(core::string("ui"));
    dynamic_array<int32_t> ids;
    ids.push_back(2);
    GetAssetBundleInterface().CollectPreloadDependencies(names, ids, 0);
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), (std::vector<int32_t>{2, 4, 6, 8}));
    // This bundle is destroyed here and not by the fixture, so it leaves the manager and
    // m_Registered first. Otherwise TearDown would use a destroyed bundle.
    GetAssetBundleManager().RemoveAssetBundle(*shared);
    m_Registered.erase(m_Registered.begin());
    Object::DestroyPersistentAware(shared);
}

TEST_F(AssetBundleTest, RootedObjectsComeBackAscendingWithoutDuplicates)
{
    // A local manager keeps these records out of the global one. Asking for key 1 twice must give
    // the same record, or one of its two IDs would be lost.
    AssetBundleManager manager;
    manager.GetRootedObjects(1).instanceIDs.push_back(9);
    manager.GetRootedObjects(1).instanceIDs.push_back(3);
    manager.GetRootedObjects(2).instanceIDs.push_back(9);
    manager.GetRootedObjects(2).instanceIDs.push_back(-4);
    dynamic_array<int32_t> rooted;
    // An ID already in the list stays in front. Sorting and the removal of duplicates apply to the
    // appended part, so 9, 3, 9, -4 arrive after 100 as -4, 3, 9.
    rooted.push_back(100);
    manager.CollectRootedObjects(rooted);
    EXPECT_EQ(std::vector<int32_t>(rooted.begin(), rooted.end()), (std::vector<int32_t>{100, -4, 3, 9}));
}

TEST_F(AssetBundleTest, SceneFilePathsOfABundleOfScenes)
{
    // Set before registration, because the manager files scene paths and scene names just for a
    // bundle of scenes.
    m_Bundle->m_IsStreamedSceneAssetBundle = true;
    Fill({{"Assets/Levels/Arena.nuvro", Info(0, 0, 0)}, {"Assets/Levels/Arena.v2.nuvro", Info(0, 0, 0)}, {"Assets/Title.nuvro", Info(0, 0, 0)}});
    m_Bundle->m_SceneHashes[core::string("Assets/Title.nuvro")] = core::string("CAB-1234");
    Register(*m_Bundle);
    AssetBundleInterfaceImpl& api = GetAssetBundleInterface();
    core::string path, file, shared;
    EXPECT_FALSE(api.GetSceneFilePaths("Arena", path, file, shared)); // no archive

    m_Bundle->m_Archive = OpenArchive();
    m_Bundle->m_Archive->SetPrefix("BuildPlayer-scenes");
    // The path is "archive:/", the archive's prefix, a slash and a file name. That name is the
    // scene's stored hash name if it has one, as for Title, and otherwise "BuildPlayer-" with the
    // scene name. Queries may leave out the leading "Assets/" and the extension, and "Arena.v2"
    // keeps its inner dot. The archive holds none of these files, so success does not mean that
    // they exist.
    const struct { const char* query; const char* path; const char* file; } cases[] = {
        {"Arena", "Assets/Levels/Arena.nuvro", "archive:/BuildPlayer-scenes/BuildPlayer-Arena"},
        {"Levels/Arena.nuvro", "Assets/Levels/Arena.nuvro", "archive:/BuildPlayer-scenes/BuildPlayer-Arena"},
        {"Assets/Levels/Arena", "Assets/Levels/Arena.nuvro", "archive:/BuildPlayer-scenes/BuildPlayer-Arena"},
        {"Levels/Arena.v2", "Assets/Levels/Arena.v2.nuvro", "archive:/BuildPlayer-scenes/BuildPlayer-Arena.v2"},
        {"Title", "Assets/Title.nuvro", "archive:/BuildPlayer-scenes/CAB-1234"},
    };
    for (const auto& c : cases)
    {
        // An ASSERT, because after a failed query the strings could still hold the results of the
        // previous case.
        ASSERT_TRUE(api.GetSceneFilePaths(c.query, path, file, shared)) << c.query;
        EXPECT_EQ(path, c.path) << c.query;
        EXPECT_EQ(file, c.file) << c.query;
        EXPECT_EQ(shared, core::string(c.file) + ".sharedAssets") << c.query;
    }
    EXPECT_FALSE(api.GetSceneFilePaths("Levels/Nowhere", path, file, shared));
}

TEST_F(AssetBundleTest, ManifestRoundTripsThroughBothReads)
{
    AssetBundleManifest* manifest = NewObject<AssetBundleManifest>();
    manifest->AssetBundleNames.push_back({0, SharedConstString("ui")});
    manifest->AssetBundleNames.push_back({1, SharedConstString("shared")});
    manifest->AssetBundlesWithVariant.push_back(1);
    AssetBundleInfo info;
    // An uneven value, so that a change of byte order within the hash would show up in the
    // comparison.
    info.AssetBundleHash.u64[0] = 0x1122334455667788ull;
    info.AssetBundleDependencies.push_back(1);
    manifest->AssetBundleInfos.push_back({0, info});
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*manifest, bytes, 0);
    TypeTree tree;
    BuildTypeTreeForObject(*manifest, tree, 0);
    // The record keeps a plain array, but the tree must name it "set", the type given in the
    // transfer.
    EXPECT_STREQ(tree.Root().FindChildByPath("AssetBundlesWithVariant").GetTypeName(), "set");
    EXPECT_STREQ(tree.Root().FindChildByPath("AssetBundleInfos.Array.data.second.AssetBundleHash").GetTypeName(), "Hash128");
    for (bool checkedRead : {false, true})
    {
        AssetBundleManifest* back = NewObject<AssetBundleManifest>();
        if (checkedRead)
            EXPECT_TRUE(ReadObjectChecked(*back, tree, bytes));
        else
            ReadObjectFromBytes(*back, bytes, 0);
        // The size is asserted before the element is indexed, so a failed read stops the test
        // instead of reading past the end.
        ASSERT_EQ(back->AssetBundleNames.size(), 2u);
        EXPECT_STREQ(back->AssetBundleNames[1].second.c_str(), "shared");
        ASSERT_EQ(back->AssetBundleInfos.size(), 1u);
        EXPECT_EQ(back->AssetBundleInfos[0].second.AssetBundleHash, info.AssetBundleHash);
        EXPECT_EQ(back->AssetBundleInfos[0].second.AssetBundleDependencies.size(), 1u);
        Object::DestroyPersistentAware(back);
    }
    Object::DestroyPersistentAware(manifest);
}

// Runs without the fixture and invokes the callbacks by hand. It expects that no interface is set
// on entry. A second initialise must change nothing, and clean-up must return the global pointer
// to null.
TEST(AssetBundleModule, TheInterfaceIsGlobalWhileTheModuleIsInitialised)
{
    ModuleCallbackRegistry registry;
    RegisterAssetBundleModule(registry);
    ASSERT_EQ(registry.modules.size(), 1u);
    EXPECT_STREQ(registry.modules[0]->name, "AssetBundle");
    EXPECT_EQ(GetIAssetBundle(), nullptr);
    registry.moduleInitialize.Invoke();
    EXPECT_EQ(GetIAssetBundle(), &GetAssetBundleInterface());
    registry.moduleInitialize.Invoke();
    EXPECT_EQ(GetIAssetBundle(), &GetAssetBundleInterface());
    registry.moduleCleanup.Invoke();
    EXPECT_EQ(GetIAssetBundle(), nullptr);

    // Clean-up leaves an interface that another module set.
    AssetBundleInterfaceImpl other;
    SetIAssetBundle(&other);
    // Initialising must not replace an interface that is already set, so the pointer still leads
    // to the local one before and after clean-up.
    registry.moduleInitialize.Invoke();
    EXPECT_EQ(GetIAssetBundle(), &other);
    registry.moduleCleanup.Invoke();
    EXPECT_EQ(GetIAssetBundle(), &other);
    // The local interface is about to go out of scope, so the global pointer is cleared to keep it
    // from dangling.
    SetIAssetBundle(nullptr);
}
} // namespace
