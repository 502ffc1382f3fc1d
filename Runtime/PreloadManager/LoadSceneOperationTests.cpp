/*
 * Tests scene loading from end to end on small level files written to a temporary folder: what a
 * load creates, keeps, destroys and tells the rest of the engine. The fixture registers small test
 * classes, brings up the file, persistent-data, settings and scene managers in order of
 * dependence, and takes them down again after a test. A load is driven in one of three ways: at
 * once through the fixture's helper, queued and advanced by pumping the preload manager, or as a
 * bare operation whose preload step the test thread calls itself. Results are read from counts of
 * registered objects and from file-level recorders, which outlive a test and so are cleared before
 * they are used.
 */
#include "Runtime/PreloadManager/LoadSceneOperation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Input/PlatformInputHooks.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialization/PathNamePersistentManager.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Serialization/SerializedFileWriter.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Written into the level files and also given to SetSerializedFileEngineVersion in SetUp, so the
// files and the running engine name the same version.
constexpr const char* kSceneTestEngineVersion = "9.9.9f9";
constexpr int32_t kSceneAssetClassID = 100995;
constexpr int32_t kSceneGlobalManagerClassID = 100996;
constexpr int32_t kSceneMeshClassID = 43;
constexpr int32_t kLevelListenerClassID = 100997;

// The plain named asset at path ID 1 of every level file. Its constructor and destructor keep a
// count of instances, because an object that was made but never registered does not show up in
// LiveCount.
class SceneTestAsset : public NamedObject
{
public:
    SceneTestAsset(MemLabelId label, int creationMode) : NamedObject(label, creationMode) { ++s_Made; }
    ~SceneTestAsset() override { --s_Made; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    // Made and not freed yet, registered or not.
    static inline int s_Made = 0;
};
// Registered under the name "Mesh" with class ID 43. It gives each level file an object that is
// integrated progressively, while the plain asset waits in the load's batch.
class SceneTestMesh : public NamedObject
{
public:
    SceneTestMesh(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};
// Stored at path ID 2 of every level file, so that a test can prove a scene load passes over
// global managers found there.
class SceneTestGlobalManager : public GlobalGameManager
{
public:
    SceneTestGlobalManager(MemLabelId label, int creationMode) : GlobalGameManager(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};
// No level file written here contains this class, so a scene that has render settings after its
// load must have had them made for it.
class SceneTestRenderSettings : public LevelGameManager
{
public:
    SceneTestRenderSettings(MemLabelId label, int creationMode) : LevelGameManager(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};

// Only level2 stores one. The realtime GI part of a load asks for a data key when the scene brings
// such settings, so this class decides whether the "gi key" and "gi data" events appear.
class SceneTestLightmapSettings : public LevelGameManager
{
public:
    SceneTestLightmapSettings(MemLabelId label, int creationMode) : LevelGameManager(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};

// An asset, a global manager and a mesh; with a class ID given, a fourth object of it.
void WriteLevelFile(const std::string& path, int32_t extraClassID = 0)
{
    struct Stored
    {
        int64_t pathID;
        int32_t classID;
    };
    // Path IDs run from 1 without gaps, and the optional extra object takes 4.
    // WriteLevelFile(path, 157), for example, writes objects 1, 2 and 3 plus a LightmapSettings at
    // 4.
    std::vector<Stored> objects = {{1, kSceneAssetClassID}, {2, kSceneGlobalManagerClassID}, {3, kSceneMeshClassID}};
    if (extraClassID != 0)
        objects.push_back({4, extraClassID});
    SerializedFileWriter writer;
    // Without type trees the file does not describe the layout of its objects, so the bytes
    // written below have to match exactly what each class reads.
    writer.typeTreesEnabled = false;
    writer.engineVersion = kSceneTestEngineVersion;
    for (const Stored& stored : objects)
    {
        SerializedFileWriterType type;
        type.classID = stored.classID;
        writer.types.push_back(type);
        SerializedFileWriterObject object;
        object.pathID = stored.pathID;
        // Each object gets a type entry of its own, pushed just before, so its type index is the
        // last one: 0 for path ID 1, 1 for path ID 2, and so on.
        object.type = uint32_t(writer.types.size() - 1);
        if (stored.classID == kLevelListenerClassID)
        {
            // A component's stream: its game object reference, none here.
            object.data.assign(12, 0);
        }
        else
        {
            // A serialized name: a four-byte length followed by that many characters. Length 4 and
            // "item" fill the eight bytes exactly, so no padding is needed.
            object.data.assign(8, 0);
            const int32_t length = 4;
            std::memcpy(object.data.data(), &length, 4);
            std::memcpy(object.data.data() + 4, "item", 4);
        }
        writer.objects.push_back(std::move(object));
    }
    const std::vector<uint8_t> bytes = writer.Write();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A component that notes the build indices the level-loaded message brings.
class LevelListener : public Nuvro::Component
{
public:
    LevelListener(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    static inline std::vector<int32_t> s_Received;
};
// Handler for the level-loaded message. The payload is a pointer to the build index as int32, and
// it is copied out at once, so nothing here depends on how long the sender keeps it.
void OnLevelWasLoaded(Object*, int32_t, const void* data)
{
    LevelListener::s_Received.push_back(*static_cast<const int32_t*>(data));
}

// Takes the place of the preload manager's sleep. It ignores the requested duration and only gives
// up the processor, so waiting loads cost the tests no fixed delay yet other threads still get to
// run.
void YieldOnly(double)
{
    Thread::YieldProcessor();
}

// Filled side by side by RecordTiming: entry i of s_TimedScenes names the scene whose figures are
// entry i of s_Timings.
std::vector<SceneLoadTiming> s_Timings;
std::vector<std::string> s_TimedScenes;
void RecordTiming(const SceneLoadTiming& timing, const core::string& name)
{
    s_Timings.push_back(timing);
    s_TimedScenes.push_back(name.c_str());
}

// Owns the environment a scene load needs. The level files are written afresh for each test, and
// the tests reach them either through the two scenes of the build settings or by a full path.
class LoadSceneOperationTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterGameObjectClasses();
        RegisterBuildSettingsClass();
        RegisterQualitySettingsClass();
        // Each record ties a class's static TypeRecord to its base type, name, class ID, size and
        // factory. The ID must equal the one WriteLevelFile stores, since that is what links an
        // object in the file to the class made for it.
        RegisterObjectClass({&SceneTestAsset::s_Type, NamedObject::GetTypeStatic(), "SceneTestAsset", "", "Core", kSceneAssetClassID, sizeof(SceneTestAsset),
                             &ProduceObjectOfType<SceneTestAsset>});
        RegisterObjectClass({&SceneTestMesh::s_Type, NamedObject::GetTypeStatic(), "Mesh", "", "Core", kSceneMeshClassID, sizeof(SceneTestMesh),
                             &ProduceObjectOfType<SceneTestMesh>});
        RegisterObjectClass({&SceneTestGlobalManager::s_Type, GlobalGameManager::GetTypeStatic(), "SceneTestGlobalManager", "", "Core",
                             kSceneGlobalManagerClassID, sizeof(SceneTestGlobalManager), &ProduceObjectOfType<SceneTestGlobalManager>});
        RegisterObjectClass({&LevelListener::s_Type, Nuvro::Component::GetTypeStatic(), "LevelListener", "", "Core", kLevelListenerClassID, sizeof(LevelListener),
                             &ProduceObjectOfType<LevelListener>});
        RegisterObjectClass({&SceneTestRenderSettings::s_Type, LevelGameManager::GetTypeStatic(), "RenderSettings", "", "Core", 104,
                             sizeof(SceneTestRenderSettings), &ProduceObjectOfType<SceneTestRenderSettings>});
        RegisterObjectClass({&SceneTestLightmapSettings::s_Type, LevelGameManager::GetTypeStatic(), "LightmapSettings", "", "Core", 157,
                             sizeof(SceneTestLightmapSettings), &ProduceObjectOfType<SceneTestLightmapSettings>});
        RegisterRuntimeInitializeOnLoadManagerClass();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        CreateGlobalFileSystem();
        InitAsyncReadManager();
        SetSerializedFileEngineVersion(kSceneTestEngineVersion);
        m_Folder = TestEnvironment::MakeTempFolder("scene");
        WriteLevelFile(m_Folder + "/level0");
        WriteLevelFile(m_Folder + "/level1");
        WriteLevelFile(m_Folder + "/level2", 157);
        // Scenes of the build name their level files relative to the data folder.
        m_SavedDirectory = FileSystem::SetCurrentDirectory(m_Folder.c_str());
        // Comes after the file system, the read manager and the engine version are in place,
        // because loading serialized files goes through all three.
        InitPersistentManager();
        // The hooks are set before a test queues its first load, so the preload manager waits
        // through YieldOnly from the start.
        PreloadManagerHooks hooks;
        hooks.sleep = &YieldOnly;
        SetPreloadManagerHooks(hooks);
        m_Settings = NewObject<BuildSettings>();
        // Only build indices 0 and 1 exist in the settings. Queued loads go through them, while
        // level2 and level3 are reached only through LoadNow, which passes the file path itself.
        m_Settings->SetScenes(dynamic_array<core::string>({"Assets/Level0.nuvro", "Assets/Level1.nuvro"}, kMemTempAlloc));
        m_Settings->OnLoaded(0);
        SetManagerInContext(kBuildSettings, m_Settings);
        m_Scenes = std::make_unique<RuntimeSceneManager>();
        SetRuntimeSceneManager(m_Scenes.get());
        AddSceneLoadTimingCallback(&RecordTiming);
        s_Timings.clear();
        s_TimedScenes.clear();
    }
    void TearDown() override
    {
        RemoveSceneLoadTimingCallback(&RecordTiming);
        // Goes first among the managers: tearing it down finishes loads that are still waiting,
        // and that work needs the scene manager, the persistent manager and the registered
        // classes.
        DestroyPreloadManager();
        // Collects IDs and not pointers, because destroying a parent also destroys its children.
        // An ID met later in the list may then belong to nothing, which the lookup below answers
        // with null.
        dynamic_array<int32_t> gameObjects(kMemTempAlloc);
        Object::FindAllDerivedObjectIDs(GameObject::GetTypeStatic(), gameObjects, false);
        for (int32_t id : gameObjects)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediate(object, true);
        // The global pointer is cleared before the manager it points to is freed, so the steps
        // that follow cannot reach a dead manager.
        SetRuntimeSceneManager(nullptr);
        m_Scenes.reset();
        CleanupPersistentManager();
        // Frees whatever is still registered, such as the build settings, scene assets and level
        // managers. It runs after the game objects are gone, so what is left can be destroyed one
        // by one from a flat list.
        dynamic_array<Object*> live(kMemTempAlloc);
        Object::FindAllDerivedObjects(Object::GetTypeStatic(), live, false);
        for (Object* object : live)
            Object::DestroyNoLock(object);
        SetPreloadManagerHooks(PreloadManagerHooks());
        SetSerializedFileEngineVersion(nullptr);
        CleanupAsyncReadManager();
        // The saved directory is restored while the file system still exists.
        FileSystem::SetCurrentDirectory(m_SavedDirectory.c_str());
        DestroyGlobalFileSystem();
        UnregisterGameObjectMessages();
        ObjectModelTest::TearDown();
    }
    core::string Level(int index) const { return core::string((m_Folder + "/level" + std::to_string(index)).c_str()); }
    // Loads a scene and returns once it is integrated. The build index is passed on unchecked
    // against the settings, so index 3 loads "level3" as "Assets/Level3.nuvro" although the build
    // lists two scenes.
    RuntimeScene* LoadNow(int index, SceneLoadMode mode)
    {
        SceneLoadParameters parameters;
        parameters.mode = mode;
        return m_Scenes->LoadSceneImmediately(FormatString("Assets/Level%d.nuvro", index), Level(index), core::string(), index, parameters);
    }
    // Counts registered objects of the type or of a type derived from it. Objects that were read
    // but still wait for integration are not included.
    static size_t LiveCount(const TypeRecord* type)
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindAllDerivedObjects(type, objects, false);
        return objects.size();
    }
    // The objects of the scenes loaded so far still answered as loading, once every load has
    // registered its objects (none should be).
    static size_t CountStillLoading()
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindAllDerivedObjects(Object::GetTypeStatic(), objects, false);
        size_t loading = 0;
        // A registered object should no longer be found among the completed pending ones. Any hit
        // means that a load left its entry behind after registering the object.
        for (Object* object : objects)
            loading += GetPathNamePersistentManager()->GetCompletedPendingObject(object->GetInstanceID()) != nullptr ? 1 : 0;
        return loading;
    }

    std::string m_Folder;
    core::string m_SavedDirectory;
    BuildSettings* m_Settings = nullptr;
    std::unique_ptr<RuntimeSceneManager> m_Scenes;
};

TEST_F(LoadSceneOperationTest, TheFirstSceneLoadsItsObjectsButNeverTheLevelFilesGlobalManagers)
{
    RuntimeScene* scene = LoadNow(0, kSceneLoadFirstScene);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetLoadState(), kSceneLoaded);
    EXPECT_EQ(m_Scenes->GetActiveScene(), scene);
    EXPECT_EQ(m_Scenes->GetLoadingSceneCount(), 0u);
    EXPECT_EQ(LiveCount(SceneTestAsset::GetTypeStatic()), 1u);
    EXPECT_EQ(LiveCount(SceneTestMesh::GetTypeStatic()), 1u);
    // Path ID 2 of the file is a global manager. Zero here, next to one asset and one mesh, shows
    // that it was left out by kind and not because the file failed to load.
    EXPECT_EQ(LiveCount(SceneTestGlobalManager::GetTypeStatic()), 0u);
    // The plain asset and the mesh are the scene's own assets.
    EXPECT_EQ(scene->GetOwnedAssets().size(), 2u);
    // The scene's missing level manager was made and installed.
    EXPECT_NE(scene->GetLevelManagerID(kRenderSettings), 0);
    // The first scene also supplies the global level managers, so the context must hold the very
    // object the scene holds, not merely one of the same type.
    EXPECT_EQ(GetManagerFromContext(kRenderSettings), scene->GetLevelManager(kRenderSettings));
    ASSERT_EQ(s_Timings.size(), 1u);
    EXPECT_EQ(s_Timings[0].buildIndex, 0);
    EXPECT_EQ(s_TimedScenes[0], "Level0");
    EXPECT_EQ(CountStillLoading(), 0u);
    EXPECT_GE(s_Timings[0].backgroundMs, 0.0f);
    EXPECT_GE(s_Timings[0].finishMs, 0.0f);
    EXPECT_GE(s_Timings[0].stepsMs, 0.0f);
    // The total covers the background part, so it can never be the smaller of the two. The other
    // figures are checked only for being non-negative, as their real size depends on the machine.
    EXPECT_GE(s_Timings[0].totalMs, s_Timings[0].backgroundMs);
}

// Plays the script host's part: it makes a component count as a script asset, which lets the test
// follow that path without a real script object.
bool IsLevelListener(const Object& object)
{
    return object.Is<LevelListener>();
}

TEST_F(LoadSceneOperationTest, TheSceneOwnsItsScriptAssetsAndLabelsItsLevelFilesObjects)
{
    // Written by the test itself, since the fixture provides only level0 to level2. The listener
    // is the fourth object of the file.
    WriteLevelFile(m_Folder + "/level3", kLevelListenerClassID);
    const SceneScriptAssetQuery saved = SetSceneScriptAssetQuery(&IsLevelListener);
    RuntimeScene* scene = LoadNow(3, kSceneLoadAdditive);
    // Put back before the first assertion, because a failing ASSERT leaves the test at once and
    // would carry the query over into later tests.
    SetSceneScriptAssetQuery(saved);
    ASSERT_NE(scene, nullptr);
    dynamic_array<Object*> listeners(kMemTempAlloc);
    Object::FindAllDerivedObjects(LevelListener::GetTypeStatic(), listeners, false);
    ASSERT_EQ(listeners.size(), 1u);
    // The plain asset, the mesh and the component the script host counts as an asset.
    const dynamic_array<int32_t>& owned = scene->GetOwnedAssets();
    EXPECT_EQ(owned.size(), 3u);
    EXPECT_NE(std::find(owned.begin(), owned.end(), listeners[0]->GetInstanceID()), owned.end());
    EXPECT_EQ(scene->GetMemoryLabel().identifier, kMemSceneLoad.identifier);
    // Checks a batch asset, a mesh and a component, as these reach the scene by different ways and
    // each must still carry the scene's memory label.
    for (const TypeRecord* type : {SceneTestAsset::GetTypeStatic(), SceneTestMesh::GetTypeStatic(), LevelListener::GetTypeStatic()})
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindAllDerivedObjects(type, objects, false);
        ASSERT_EQ(objects.size(), 1u) << type->className;
        EXPECT_EQ(objects[0]->GetMemoryLabel().identifier, kMemSceneLoad.identifier) << type->className;
    }
}

TEST_F(LoadSceneOperationTest, ASingleLoadKeepsWhatDontDestroyOnLoadReachesAndDestroysTheRest)
{
    RuntimeScene* first = LoadNow(0, kSceneLoadFirstScene);
    ASSERT_NE(first, nullptr);
    GameObject* kept = CreateGameObjectWithComponents("kept", "Transform", nullptr);
    GameObject* child = CreateGameObjectWithComponents("child", "Transform", nullptr);
    // Only the parent is handed to DontDestroyOnLoad below, so the child can survive only if
    // protection is carried down the hierarchy.
    child->QueryComponent<Transform>()->SetParent(kept->QueryComponent<Transform>());
    GameObject* guarded = CreateGameObjectWithComponents("guarded", "Transform", nullptr);
    // Hide flag value 4 is the protection the load itself uses for the time of the destruction.
    // Setting it beforehand tells protection that was there already from protection the load
    // lends.
    guarded->SetHideFlags(4);
    GameObject* dropped = CreateGameObjectWithComponents("dropped", "Transform", nullptr);
    ASSERT_TRUE(m_Scenes->DontDestroyOnLoad(*kept));
    ASSERT_TRUE(m_Scenes->DontDestroyOnLoad(*guarded));
    // IDs are noted before the load because the pointers to destroyed objects are no longer valid
    // afterwards. An ID can still be looked up and then gives null.
    const int32_t keptID = kept->GetInstanceID(), childID = child->GetInstanceID(), guardedID = guarded->GetInstanceID(), droppedID = dropped->GetInstanceID();
    // The first scene may be freed by the second load, so its handle is read now and only the
    // handle is used later.
    const int32_t firstHandle = first->GetHandle();

    RuntimeScene* second = LoadNow(1, kSceneLoadSingle);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(Object::IDToPointer(keptID), nullptr);
    EXPECT_NE(Object::IDToPointer(childID), nullptr);
    EXPECT_NE(Object::IDToPointer(guardedID), nullptr);
    EXPECT_EQ(Object::IDToPointer(droppedID), nullptr);
    // Protection given for the load is taken back; protection held before stays.
    EXPECT_FALSE(kept->HasHideFlagValue4());
    EXPECT_FALSE(child->HasHideFlagValue4());
    EXPECT_TRUE(guarded->HasHideFlagValue4());
    // Only the new scene is left; it is active and its managers are the global ones.
    EXPECT_EQ(m_Scenes->GetSceneCount(), 1u);
    // The kept objects are alive at this point, yet the new scene is the only one counted: the
    // scene that holds them across loads does not appear in the list.
    EXPECT_EQ(m_Scenes->GetSceneAt(0), second);
    EXPECT_EQ(m_Scenes->GetSceneByHandle(firstHandle), nullptr);
    EXPECT_EQ(m_Scenes->GetActiveScene(), second);
    EXPECT_EQ(GetManagerFromContext(kRenderSettings), second->GetLevelManager(kRenderSettings));
}

TEST_F(LoadSceneOperationTest, AnAdditiveLoadDestroysNothingAndKeepsTheGlobalLevelManagers)
{
    RuntimeScene* first = LoadNow(0, kSceneLoadFirstScene);
    ASSERT_NE(first, nullptr);
    GameObject* survivor = CreateGameObjectWithComponents("survivor", "Transform", nullptr);
    const int32_t survivorID = survivor->GetInstanceID();
    Object* globalSettings = GetManagerFromContext(kRenderSettings);

    RuntimeScene* second = LoadNow(1, kSceneLoadAdditive);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(Object::IDToPointer(survivorID), nullptr);
    EXPECT_EQ(m_Scenes->GetSceneCount(), 2u);
    EXPECT_EQ(m_Scenes->GetActiveScene(), first);
    EXPECT_EQ(GetManagerFromContext(kRenderSettings), globalSettings);
    // The added scene still gets render settings of its own. They stay with that scene and do not
    // replace the ones in the context, which belong to the active scene.
    EXPECT_NE(second->GetLevelManagerID(kRenderSettings), first->GetLevelManagerID(kRenderSettings));
    EXPECT_EQ(CountStillLoading(), 0u);
}

// A load that has read its scene and is let go before its final integration leaves no
// object of its batch behind: dropped unqueued it frees them (its progressive objects stay
// pending, the persistent manager's to free), also when the last reference goes on another
// thread while this one asks for the batch's objects, and a preload manager torn down
// integrates it first. Either way every asset made is registered or freed, and none is
// answered as loading.
TEST_F(LoadSceneOperationTest, ALoadLetGoBeforeItsIntegrationLeavesNoObjectOfItsBatchBehind)
{
    enum LetGo
    {
        kDropped,
        kDroppedOnAnotherThread,
        kTornDown,
    };
    for (const LetGo letGo : {kDropped, kDroppedOnAnotherThread, kTornDown})
    {
        const bool tornDown = letGo == kTornDown;
        const char* const what = letGo == kDropped ? "dropped" : letGo == kTornDown ? "torn down" : "dropped on another thread";
        // Both counts are taken as differences, because s_Made is static and lives across tests
        // and the loop runs three cases in one fixture.
        const int madeBefore = SceneTestAsset::s_Made;
        const size_t registeredBefore = LiveCount(SceneTestAsset::GetTypeStatic());
        // The scene's asset, which waits in the batch as a loading object until the let-go.
        int32_t assetID = 0;
        // The scene's owned assets include the mesh too, so the type check is needed to pick the
        // asset that waits in the batch. It must run before the let-go, since it finds the object
        // only while that is still pending.
        auto findAsset = [&](const dynamic_array<int32_t>& owned) {
            for (int32_t id : owned)
                if (Object* loading = GetPathNamePersistentManager()->GetCompletedPendingObject(id))
                    if (loading->Is<SceneTestAsset>())
                        assetID = id;
        };
        if (tornDown)
        {
            AsyncOperation* operation = m_Scenes->LoadScene("", 1, 1, 0, false);
            ASSERT_NE(operation, nullptr);
            // Set before the first update, so the load stops once its background part is done and
            // its batch is still unintegrated when the preload manager goes.
            operation->SetAllowSceneActivation(false);
            PreloadManagerOperation* load = static_cast<PreloadManagerOperation*>(operation);
            RuntimeScene* scene = static_cast<LoadSceneOperation*>(load)->GetScene();
            // A frame budget that only a hung load exhausts.
            for (int frames = 0; load->GetState() != kPreloadOperationWaitingForMainThread && frames < 10000000; ++frames)
            {
                GetPreloadManager().UpdatePreloading();
                Thread::YieldProcessor();
            }
            ASSERT_EQ(load->GetState(), kPreloadOperationWaitingForMainThread);
            findAsset(scene->GetOwnedAssets());
            DestroyPreloadManager();
            // The caller's own reference keeps the operation readable after the manager is
            // destroyed; it is given back on the next line.
            EXPECT_TRUE(operation->IsDone());
            operation->Release();
        }
        else
        {
            RuntimeScene* scene = NuvroNew<RuntimeScene>(kMemSceneLoad, kMemSceneLoad, "Assets/Level0.nuvro", "", 0);
            SceneLoadParameters parameters;
            parameters.mode = kSceneLoadAdditive;
            LoadSceneOperation* load = NewAsyncOperation<LoadSceneOperation>(kMemFile, scene, Level(0), parameters);
            // The load took its own reference in its constructor, so after this the scene lives
            // exactly as long as the load. Its owned assets therefore have to be read before the
            // load is released.
            scene->Release();
            // This thread stands in for the preload thread.
            load->LoadOnPreloadThread();
            findAsset(scene->GetOwnedAssets());
            if (letGo == kDropped)
                load->Release();
            else
            {
                // The lookups race the release, so that the thread sanitizer build sees the
                // manager's tables changed unlocked.
                std::atomic<bool> released{false};
                std::thread releasing([&] {
                    load->Release();
                    released.store(true);
                });
                while (!released.load())
                    (void)GetPathNamePersistentManager()->GetCompletedPendingObject(assetID);
                // Joining before the flag goes out of scope is required, and it also makes
                // everything the release changed, the count in s_Made included, visible to the
                // checks below.
                releasing.join();
            }
        }
        // Without this the next check would prove nothing: if the asset had never been found,
        // looking up ID 0 could give null as well.
        ASSERT_NE(assetID, 0) << what;
        EXPECT_EQ(GetPathNamePersistentManager()->GetCompletedPendingObject(assetID), nullptr) << what;
        const size_t registered = LiveCount(SceneTestAsset::GetTypeStatic()) - registeredBefore;
        // Torn down, the load is integrated and one asset is registered; in both dropped cases
        // none is. The check after it compares the same number with the instances made, so an
        // asset neither registered nor freed shows up as a difference of one.
        EXPECT_EQ(registered, tornDown ? 1u : 0u) << what;
        EXPECT_EQ(SceneTestAsset::s_Made - madeBefore, int(registered)) << what;
        EXPECT_EQ(CountStillLoading(), 0u) << what;
    }
}

TEST_F(LoadSceneOperationTest, AHeldBackSceneStaysAtNinetyPercentUntilAllowed)
{
    AsyncOperation* operation = m_Scenes->LoadScene("", 1, 1, 0, false);
    ASSERT_NE(operation, nullptr);
    operation->SetAllowSceneActivation(false);
    PreloadManagerOperation* load = static_cast<PreloadManagerOperation*>(operation);
    int frames = 0;
    // A frame budget that only a hung load exhausts; the thread gets the processor between frames.
    while (load->GetState() != kPreloadOperationWaitingForMainThread && frames < 10000000)
    {
        GetPreloadManager().UpdatePreloading();
        Thread::YieldProcessor();
        ++frames;
    }
    ASSERT_EQ(load->GetState(), kPreloadOperationWaitingForMainThread);
    // Several more frames show that the load really holds and does not slip through on a later
    // update.
    for (int frame = 0; frame < 5; ++frame)
        GetPreloadManager().UpdatePreloading();
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(operation->GetProgress(), 0.9f);
    EXPECT_EQ(m_Scenes->GetSceneAt(0)->GetLoadState(), kSceneLoading);
    operation->SetAllowSceneActivation(true);
    // The background work is already done, so a single update is enough to wake the scene and
    // finish the operation.
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_EQ(m_Scenes->GetSceneAt(0)->GetLoadState(), kSceneLoaded);
    operation->Release();
}
TEST_F(LoadSceneOperationTest, OnlySingleLoadsTellTheActiveGameObjectsThatALevelWasLoaded)
{
    MessageDispatchTable& table = GetMessageDispatchTable();
    // The table is initialised, filled and then built; the handler takes effect for dispatch only
    // with the built table. It is registered before any listener exists.
    table.Initialize(Object::GetTypeStatic());
    table.RegisterHandler(LevelListener::GetTypeStatic(), GetLevelWasLoadedMessage(), &OnLevelWasLoaded, GetCoreValueType("int"));
    table.Build();
    LevelListener::s_Received.clear();
    ASSERT_NE(LoadNow(0, kSceneLoadFirstScene), nullptr);
    GameObject* listening = CreateGameObjectWithComponents("listening", "Transform", "LevelListener", nullptr);
    GameObject* inactive = CreateGameObjectWithComponents("inactive", "Transform", "LevelListener", nullptr);
    inactive->Deactivate(kDefaultDeactivate);
    // Both objects have to outlive the single load below. The inactive one is kept as well so that
    // it could receive the message, and its silence then proves the active check.
    ASSERT_TRUE(m_Scenes->DontDestroyOnLoad(*listening));
    ASSERT_TRUE(m_Scenes->DontDestroyOnLoad(*inactive));
    EXPECT_TRUE(LevelListener::s_Received.empty());

    ASSERT_NE(LoadNow(1, kSceneLoadAdditive), nullptr);
    EXPECT_TRUE(LevelListener::s_Received.empty());
    ASSERT_NE(LoadNow(1, kSceneLoadSingle), nullptr);
    // Exactly one entry: the first scene came before the listeners existed, the additive load
    // sends nothing, and the single load reaches only the active object with build index 1. A
    // second 1 would have come from the inactive one.
    EXPECT_EQ(LevelListener::s_Received, std::vector<int32_t>{1});
    table.Clear();
}

// Kept at file level because the counting lambda must convert to a plain function pointer and so
// cannot capture anything.
int s_QualityApplications = 0;

TEST_F(LoadSceneOperationTest, EveryLoadAppliesTheQualityLevelAgainOnceIntegrated)
{
    const QualityApplyFunctions saved = GetQualityApplyFunctions();
    QualityApplyFunctions counting;
    // One of the functions that applying a quality level calls is enough to count applications, as
    // it runs once for each.
    counting.setLODSettings = [](float, int) { ++s_QualityApplications; };
    SetQualityApplyFunctions(counting);
    QualitySettings* quality = NewObject<QualitySettings>();
    quality->ResetToDefaults();
    SetManagerInContext(kQualitySettings, quality);
    // Reset after the settings are installed, so anything applied during that setup is not counted
    // as the work of a load.
    s_QualityApplications = 0;

    const SceneLoadMode modes[] = {kSceneLoadFirstScene, kSceneLoadAdditive, kSceneLoadSingle};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(LoadNow(i == 0 ? 0 : 1, modes[i]), nullptr);
        // The running count must be 1, 2 and 3 after the three loads. Checking inside the loop
        // catches a mode that applies twice as well as one that skips, which a final total could
        // hide.
        EXPECT_EQ(s_QualityApplications, i + 1) << "load " << i;
    }
    // Taken out of the context before it is destroyed, so the context does not keep a pointer to a
    // freed manager.
    SetManagerInContext(kQualitySettings, nullptr);
    Object::DestroyPersistentAware(quality);
    SetQualityApplyFunctions(saved);
}
// What a scene load tells its neighbours, in the order they hear it. The realtime GI
// manager hears on the preload thread, the rest on the main thread.
std::mutex s_SceneEventsMutex;
std::vector<std::string> s_SceneEvents;
void NoteSceneEvent(const std::string& event)
{
    // The lock is needed because events arrive from the preload thread and the main thread. The
    // tests read the list without it, but only after a load has returned.
    std::lock_guard<std::mutex> lock(s_SceneEventsMutex);
    s_SceneEvents.push_back(event);
}
class RecordingAudio : public IAudio
{
public:
    void BeforeWorldDestroyed() override { NoteSceneEvent("audio"); }
};
// Answers the key request with "realtime" and records the key it is handed back, so the event "gi
// data realtime" proves that the same key travelled from one call to the other.
class RecordingGI : public IEnlighten
{
public:
    void BeginSceneLoad() override { NoteSceneEvent("gi begin"); }
    core::string GetSceneDataKey(int32_t, Object& settings) override
    {
        NoteSceneEvent(std::string("gi key ") + settings.GetType()->className);
        return core::string("realtime");
    }
    void AddSceneData(int32_t, const core::string& key, Object&) override { NoteSceneEvent(std::string("gi data ") + key.c_str()); }
    bool IsRealtimeGIEnabled() const override { return true; }
    void RefreshSystems() override { NoteSceneEvent("gi refresh"); }
    void RestartUpdateCycle() override { NoteSceneEvent("gi restart"); }
};
// The mode is written into the event as its number, which lets the expected lists tell the loads
// apart: 2 for the first scene, 1 for additive and 0 for single.
void NoteBeforeAwake(int, const int32_t*, size_t, int mode) { NoteSceneEvent("before awake " + std::to_string(mode)); }
void NoteAfterAwake(int, const int32_t*, size_t, int mode) { NoteSceneEvent("after awake " + std::to_string(mode)); }
void NoteAfterSingleLoad() { NoteSceneEvent("after single"); }
void NoteTouchesReset() { NoteSceneEvent("touches"); }
void NoteKeyboardClosed() { NoteSceneEvent("keyboard"); }
void NoteRunOnLoad(const char*, const char*, const char* className, const char* methodName)
{
    NoteSceneEvent(std::string("run on load ") + className + "." + methodName);
}

TEST_F(LoadSceneOperationTest, ALoadTellsItsNeighboursInOrder)
{
    RecordingAudio audio;
    RecordingGI gi;
    SetIAudio(&audio);
    SetIEnlighten(&gi);
    SetResetTouchesHook(&NoteTouchesReset);
    SetCloseKeyboardHook(&NoteKeyboardClosed);
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.didLoadSceneObjects.Register(&NoteBeforeAwake);
    callbacks.didIntegrateSceneObjects.Register(&NoteAfterAwake);
    callbacks.didLoadScene.Register(&NoteAfterSingleLoad);
    SetRunOnLoadMethodInvoker(&NoteRunOnLoad);
    RuntimeInitializeOnLoadManager* runOnLoad = NewObject<RuntimeInitializeOnLoadManager>();
    runOnLoad->m_AssemblyNames.push_back(core::string("Game.dll"));
    runOnLoad->m_NamespaceNames.push_back(core::string(""));
    RuntimeInitializeClassInfo boot;
    boot.m_ClassName = "Boot";
    // One assembly, one namespace, one class and one method are enough here, and only the names
    // are filled in. The expected event "run on load Boot.AfterLoad" joins the class entry with
    // the method entry.
    runOnLoad->m_ClassInfos.push_back(boot);
    RuntimeInitializeClassMethodInfo afterLoad;
    afterLoad.m_MethodName = "AfterLoad";
    runOnLoad->m_ClassMethodInfos.push_back(afterLoad);
    runOnLoad->m_AfterMethodExecutionOrders.push_back(0);
    SetManagerInContext(kRuntimeInitializeOnLoadManager, runOnLoad);
    s_SceneEvents.clear();

    // The first scene brings lighting settings; it replaces the world and then runs the
    // game's after-load methods.
    ASSERT_NE(LoadNow(2, kSceneLoadFirstScene), nullptr);
    // The GI events come first because they belong to the background part. The world is announced
    // as going before the new objects wake, and the game's after-load method runs last, when the
    // scene is complete.
    const std::vector<std::string> first = {"gi begin",   "gi key LightmapSettings", "gi data realtime", "gi refresh",   "gi restart",
                                            "keyboard",   "audio",                   "touches",          "before awake 2", "after awake 2",
                                            "after single", "run on load Boot.AfterLoad"};
    EXPECT_EQ(s_SceneEvents, first);
    // An additive load destroys nothing, so nothing is told about the world going.
    s_SceneEvents.clear();
    ASSERT_NE(LoadNow(0, kSceneLoadAdditive), nullptr);
    // Level0 has no lighting settings, so the key and data events are absent while the GI system
    // is still refreshed and restarted. The single-load callback is missing too.
    const std::vector<std::string> additive = {"gi begin", "gi refresh", "gi restart", "before awake 1", "after awake 1"};
    EXPECT_EQ(s_SceneEvents, additive);
    s_SceneEvents.clear();
    ASSERT_NE(LoadNow(1, kSceneLoadSingle), nullptr);
    // Like the first load it replaces the world, so keyboard, audio and touches are told again.
    // The after-load method is not run a second time, as it belongs to the first scene only.
    const std::vector<std::string> single = {"gi begin", "gi refresh", "gi restart", "keyboard", "audio", "touches", "before awake 0", "after awake 0", "after single"};
    EXPECT_EQ(s_SceneEvents, single);

    // The recorders are locals of this test and the hooks are global, so all of them are
    // unregistered here before the recorders go out of scope.
    SetManagerInContext(kRuntimeInitializeOnLoadManager, nullptr);
    Object::DestroyPersistentAware(runOnLoad);
    SetRunOnLoadMethodInvoker(nullptr);
    callbacks.didLoadSceneObjects.Unregister(&NoteBeforeAwake);
    callbacks.didIntegrateSceneObjects.Unregister(&NoteAfterAwake);
    callbacks.didLoadScene.Unregister(&NoteAfterSingleLoad);
    SetResetTouchesHook(nullptr);
    SetCloseKeyboardHook(nullptr);
    SetIEnlighten(nullptr);
    SetIAudio(nullptr);
}
} // namespace
