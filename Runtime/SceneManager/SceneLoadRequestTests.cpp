/*
 * Drives RuntimeSceneManager through load, integrate, unload, merge and keep-alive requests, with
 * fakes in place of file loading, script notification, physics and asset bundles. Hooks installed
 * by the fixture turn a load request into an entry in s_Requests and a script notification into
 * text in s_Notifications, so tests compare plain values and their order. A requested scene stays
 * in the loading state until a test brackets it with BeginSceneIntegration and
 * EndSceneIntegration. The hooks, the global manager pointer and the moved-root callback are
 * process-wide, so SetUp installs them and TearDown takes them back, destroying game objects
 * before the manager.
 */
#include "Runtime/SceneManager/RuntimeSceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Serialization/PathNamePersistentManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A load the tests finish by hand.
class RecordedSceneLoad : public AsyncOperation
{
public:
    explicit RecordedSceneLoad(MemLabelId label) : AsyncOperation(label) {}
    // Not being done, the operation never completes a load by itself, so the scene's state changes
    // just when a test integrates it.
    bool IsDone() const override { return false; }
    float GetProgress() const override { return 0.0f; }
};

// Holds copies of the strings, so an entry stays readable after the scene it came from is
// unloaded.
struct LoadRequestRecord
{
    int32_t buildIndex;
    std::string path;
    std::string levelFile;
    std::string sharedAssetsFile;
    SceneLoadMode mode;
};
std::vector<LoadRequestRecord> s_Requests;
int s_UnloadRequests = 0;
std::vector<std::string> s_Notifications;

// Takes the place of the real loader: it notes what the manager resolved the request to and reads
// no file. Returning an operation rather than null lets LoadScene report success to the caller.
AsyncOperation* RecordSceneLoad(RuntimeScene* scene, const core::string& levelFile, const SceneLoadParameters& parameters)
{
    s_Requests.push_back({scene->GetBuildIndex(), scene->GetPath().c_str(), levelFile.c_str(), scene->GetSharedAssetsFile().c_str(), parameters.mode});
    return NewAsyncOperation<RecordedSceneLoad>(kMemDefault);
}
AsyncOperation* RecordUnload()
{
    ++s_UnloadRequests;
    return NewAsyncOperation<RecordedSceneLoad>(kMemDefault);
}
// Loaded, unloaded and active events share one list of strings, so a test can check their order
// across kinds as well as their values.
void NoteLoaded(int32_t handle, int32_t mode) { s_Notifications.push_back("loaded " + std::to_string(handle) + " " + std::to_string(mode)); }
void NoteUnloaded(int32_t handle) { s_Notifications.push_back("unloaded " + std::to_string(handle)); }
void NoteActive(int32_t previous, int32_t next) { s_Notifications.push_back("active " + std::to_string(previous) + " " + std::to_string(next)); }
std::vector<int> s_MovedRoots;
void NoteMovedRoot(Object* object, int) { s_MovedRoots.push_back(object->GetInstanceID()); }

// A minimal level manager that the fixture registers under the name "RenderSettings", so scenes
// have a concrete class to create and hold in their kRenderSettings slot.
class TestRenderSettings : public LevelGameManager
{
public:
    TestRenderSettings(MemLabelId label, int creationMode) : LevelGameManager(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};

// Counts the deactivations of its game object: a physics part would leave its world.
class PhysicsPartProbe : public Nuvro::Component
{
public:
    PhysicsPartProbe(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    // The counter is static, so it is shared by all probes and is not reset by SetUp; a test that
    // reads it has to zero it first.
    void OnDeactivate(int) override { ++s_Deactivations; }
    static inline int s_Deactivations = 0;
};

class SceneLoadRequestTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterGameObjectClasses();
        // The class name given here is the string by which CreateGameObjectWithComponents is later
        // asked for the probe.
        RegisterObjectClass({&PhysicsPartProbe::s_Type, Nuvro::Component::GetTypeStatic(), "PhysicsPartProbe", "", "Core", 100998, sizeof(PhysicsPartProbe),
                             &ProduceObjectOfType<PhysicsPartProbe>});
        RegisterBuildSettingsClass();
        RegisterObjectClass({&TestRenderSettings::s_Type, LevelGameManager::GetTypeStatic(), "RenderSettings", "", "Core", 104, sizeof(TestRenderSettings),
                             &ProduceObjectOfType<TestRenderSettings>});
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // Saved before the replacement so that TearDown can put back whatever hooks were installed
        // before the test.
        m_SavedHooks = GetSceneManagerHooks();
        SceneManagerHooks hooks;
        hooks.createLoadSceneOperation = &RecordSceneLoad;
        hooks.createUnloadUnusedAssetsOperation = &RecordUnload;
        hooks.sceneLoaded = &NoteLoaded;
        hooks.sceneUnloaded = &NoteUnloaded;
        hooks.activeSceneChanged = &NoteActive;
        SetSceneManagerHooks(hooks);
        GetGlobalCallbacks().objectSceneChanged.Register(&NoteMovedRoot);
        s_Requests.clear();
        s_Notifications.clear();
        s_MovedRoots.clear();
        s_UnloadRequests = 0;
        m_Settings = NewObject<BuildSettings>();
        // The position in this list is the build index: Boot is 0 and the two scenes named Level1
        // are 1 and 2. The shared short name lets a test show which one a plain name selects.
        m_Settings->SetScenes(dynamic_array<core::string>({"Assets/Scenes/Boot.nuvro", "Assets/Scenes/Level1.nuvro", "Assets/Other/Level1.nuvro"}, kMemTempAlloc));
        m_Settings->OnLoaded(0);
        SetManagerInContext(kBuildSettings, m_Settings);
        m_Manager = std::make_unique<RuntimeSceneManager>();
        // Game objects are created without naming a scene, so their roots reach the active scene
        // through this global manager.
        SetRuntimeSceneManager(m_Manager.get());
    }
    void TearDown() override
    {
        // These are the references that Load and the physics test collected from LoadScene.
        for (AsyncOperation* operation : m_Operations)
            operation->Release();
        // Cleared before any object is destroyed, so nothing can reach the manager through the
        // global while the test is being dismantled.
        SetRuntimeSceneManager(nullptr);
        dynamic_array<int32_t> live(kMemTempAlloc);
        Object::FindAllDerivedObjectIDs(GameObject::GetTypeStatic(), live, false);
        // The IDs are gathered first and looked up again one by one, because destroying a parent
        // takes its children with it. The ID of such a child then gives null and is skipped.
        for (int32_t id : live)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediate(object, true);
        m_Manager.reset();
        GetGlobalCallbacks().objectSceneChanged.Unregister(&NoteMovedRoot);
        SetSceneManagerHooks(m_SavedHooks);
        UnregisterGameObjectMessages();
        ObjectModelTest::TearDown();
    }
    // Requests a load with no physics flags. Mode 0 is single and 1 is additive. A negative
    // buildIndex leaves the choice to the name. The result is null when the request is refused;
    // otherwise the fixture keeps the operation and releases it in TearDown, so callers must not
    // release it.
    AsyncOperation* Load(const char* name, int32_t buildIndex, int32_t mode = 0)
    {
        AsyncOperation* operation = m_Manager->LoadScene(name, buildIndex, mode, 0, false);
        if (operation != nullptr)
            m_Operations.push_back(operation);
        return operation;
    }
    // The new object has no parent, so its transform becomes a root of the active scene; a test
    // must have made one active first. The closing nullptr ends the list of component names.
    GameObject* MakeRoot(const char* name)
    {
        return CreateGameObjectWithComponents(name, "Transform", nullptr);
    }

    SceneManagerHooks m_SavedHooks;
    BuildSettings* m_Settings = nullptr;
    std::unique_ptr<RuntimeSceneManager> m_Manager;
    std::vector<AsyncOperation*> m_Operations;
};

TEST_F(SceneLoadRequestTest, ScenesMissingFromTheBuildLogOneOfThreeErrors)
{
    struct Case
    {
        const char* name;
        int32_t buildIndex;
        const char* message;
    };
    // A non-negative index decides alone, even beside a valid name: "Boot" with 3 fails on the
    // index, as the build's last index is 2. The name is used just when the index is negative.
    // With neither, the message repeats the index it was given, -1 or -7.
    const Case cases[] = {
        {"", 5, "Scene with build index: 5 couldn't be loaded because it has not been added to the build settings.\nTo add a scene to the build settings use the menu File->Build Settings..."},
        {"Boot", 3, "Scene with build index: 3 couldn't be loaded because it has not been added to the build settings."},
        {"Missing", -1, "Scene 'Missing' couldn't be loaded because it has not been added to the build settings or the AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu File->Build Settings..."},
        {"", -1, "Cannot load scene: Invalid scene name (empty string) and invalid build index -1"},
        {"", -7, "Cannot load scene: Invalid scene name (empty string) and invalid build index -7"},
    };
    for (const Case& test : cases)
    {
        // A new capture for each case keeps the counts from adding up across the table.
        LogCapture log;
        EXPECT_EQ(Load(test.name, test.buildIndex), nullptr) << test.message;
        EXPECT_EQ(log.Count(test.message), 1) << test.message;
        EXPECT_EQ(log.CountOfType(kLogTypeError), 1) << test.message;
    }
    // A refused request never reaches the load hook and leaves no half-made scene in the list.
    EXPECT_TRUE(s_Requests.empty());
    EXPECT_EQ(m_Manager->GetSceneCount(), 0u);
}

TEST_F(SceneLoadRequestTest, RequestsResolveToTheBuildsFilesAndTheIndexWinsOverTheName)
{
    // Index 0 overrides the name, so this loads Boot. The next call has just the short name and
    // gets index 1, the first of the two matches; the full path in the third is what reaches index
    // 2.
    ASSERT_NE(Load("Level1", 0), nullptr);
    ASSERT_NE(Load("Level1", -1, 1), nullptr);
    ASSERT_NE(Load("Assets/Other/Level1.nuvro", -1, 1), nullptr);
    ASSERT_EQ(s_Requests.size(), 3u);
    EXPECT_EQ(s_Requests[0].buildIndex, 0);
    EXPECT_EQ(s_Requests[0].path, "Assets/Scenes/Boot.nuvro");
    EXPECT_EQ(s_Requests[0].levelFile, "level0");
    EXPECT_EQ(s_Requests[0].sharedAssetsFile, "sharedassets0.assets");
    EXPECT_EQ(s_Requests[0].mode, kSceneLoadSingle);
    EXPECT_EQ(s_Requests[1].buildIndex, 1);
    EXPECT_EQ(s_Requests[1].mode, kSceneLoadAdditive);
    EXPECT_EQ(s_Requests[2].levelFile, "level2");
    // Only single loads queue an unused-asset unload behind them.
    EXPECT_EQ(s_UnloadRequests, 1);
    // Loading scenes count; the "DontDestroyOnLoad" scene never does.
    EXPECT_EQ(m_Manager->GetSceneCount(), 3u);
    EXPECT_EQ(m_Manager->GetSceneAt(0)->GetLoadState(), kSceneLoading);
    EXPECT_EQ(m_Manager->GetSceneAt(0)->GetName(), "Boot");
    EXPECT_EQ(m_Manager->GetSceneAt(0)->GetMemoryLabel(), kMemSceneLoad);
    RuntimeScene& keep = m_Manager->GetDontDestroyOnLoadScene();
    EXPECT_EQ(keep.GetName(), "DontDestroyOnLoad");
    EXPECT_EQ(keep.GetBuildIndex(), -1);
    EXPECT_EQ(keep.GetLoadState(), kSceneLoaded);
    EXPECT_EQ(m_Manager->GetSceneByHandle(keep.GetHandle()), &keep);
    EXPECT_NE(keep.GetHandle(), 0);
}

TEST_F(SceneLoadRequestTest, ScenesAreFoundByNameIgnoringCase)
{
    Load("", 0);
    Load("", 1, 1);
    struct Case
    {
        const char* query;
        int expectedIndex; // in the loaded list; -1 for none
    };
    // The whole name must match apart from case, so "Level" and "Level12" find nothing. A path
    // also works, with or without its extension, but it has to be complete: "Other/Level1" is
    // refused. The two loads above were made in build order, so list positions 0 and 1 are Boot
    // and Level1.
    const Case cases[] = {{"level1", 1}, {"LEVEL1", 1}, {"Level1", 1}, {"boot", 0}, {"Level", -1}, {"Level12", -1}, {"", -1},
                          {"assets/scenes/level1.nuvro", 1}, {"Assets/Scenes/Boot", 0}, {"Other/Level1", -1}};
    for (const Case& test : cases)
    {
        RuntimeScene* expected = test.expectedIndex < 0 ? nullptr : m_Manager->GetSceneAt(size_t(test.expectedIndex));
        EXPECT_EQ(m_Manager->GetSceneByName(test.query), expected) << test.query;
    }
}

TEST_F(SceneLoadRequestTest, TheEndOfTheFirstIntegrationActivatesItAndTellsTheScripts)
{
    Load("", 0);
    Load("", 1, 1);
    RuntimeScene* first = m_Manager->GetSceneAt(0);
    RuntimeScene* second = m_Manager->GetSceneAt(1);
    m_Manager->BeginSceneIntegration(first);
    m_Manager->EndSceneIntegration(first, kSceneLoadSingle);
    m_Manager->BeginSceneIntegration(second);
    m_Manager->EndSceneIntegration(second, kSceneLoadAdditive);
    EXPECT_EQ(m_Manager->GetActiveScene(), first);
    EXPECT_EQ(first->GetLoadState(), kSceneLoaded);
    EXPECT_EQ(m_Manager->GetLoadingSceneCount(), 0u);
    // Activation is announced before the loaded event, and its old handle is 0 because no scene
    // was active. The second scene finds one already active and brings just its loaded event. The
    // last number is the load mode, 0 for single and 1 for additive.
    const std::vector<std::string> expected = {"active 0 " + std::to_string(first->GetHandle()), "loaded " + std::to_string(first->GetHandle()) + " 0",
                                               "loaded " + std::to_string(second->GetHandle()) + " 1"};
    EXPECT_EQ(s_Notifications, expected);
    // The "DontDestroyOnLoad" scene never becomes active.
    EXPECT_FALSE(m_Manager->SetActiveScene(&m_Manager->GetDontDestroyOnLoadScene()));
}

TEST_F(SceneLoadRequestTest, DontDestroyOnLoadMovesRootsOnceAndRefusesChildren)
{
    RuntimeScene* scene = m_Manager->CreateAndActivateEmptyScene();
    GameObject* root = MakeRoot("root");
    GameObject* child = MakeRoot("child");
    Transform* childTransform = child->QueryComponent<Transform>();
    // Parenting takes the child out of the scene's root list, which leaves one root to move; that
    // is why the scene's root count is 0 afterwards.
    childTransform->SetParent(root->QueryComponent<Transform>());
    ASSERT_EQ(root->QueryComponent<Transform>()->GetScene(), scene);
    // Drops the moves noted while the objects were being set up.
    s_MovedRoots.clear();

    // Through a component of the root: the root moves, and a second call changes nothing.
    EXPECT_TRUE(m_Manager->DontDestroyOnLoad(*root->QueryComponent<Transform>()));
    EXPECT_TRUE(m_Manager->DontDestroyOnLoad(*root));
    // Two successful calls give a single entry: a root that is already in the kept scene is
    // accepted without being announced again.
    EXPECT_EQ(s_MovedRoots, std::vector<int>{root->GetInstanceID()});
    EXPECT_EQ(root->QueryComponent<Transform>()->GetScene(), &m_Manager->GetDontDestroyOnLoadScene());
    EXPECT_EQ(scene->GetRootCount(), 0u);

    LogCapture log;
    // The child is refused although its root is already kept, since the test is whether the object
    // itself is a root.
    EXPECT_FALSE(m_Manager->DontDestroyOnLoad(*child));
    EXPECT_EQ(log.Count("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects."), 1);
    // Not a game object or component: no message.
    EXPECT_FALSE(m_Manager->DontDestroyOnLoad(*m_Settings));
    EXPECT_EQ(log.Records().size(), 1u);

    std::vector<int32_t> kept;
    // The collection follows the hierarchy downwards and includes components, so the child and its
    // transform are found through the moved root. Each ID must appear exactly once.
    m_Manager->CollectDontDestroyOnLoadObjects(kept);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), root->GetInstanceID()), 1);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), child->GetInstanceID()), 1);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), childTransform->GetInstanceID()), 1);
}

TEST_F(SceneLoadRequestTest, TheLastLoadedSceneCannotBeUnloaded)
{
    RuntimeScene* first = m_Manager->CreateAndActivateEmptyScene();
    LogCapture log;
    // The scene was created empty and has no place in the build, which is why the message shows
    // build index -1.
    EXPECT_FALSE(m_Manager->UnloadScene(first, false));
    EXPECT_EQ(log.Count("Unloading the last loaded scene (build index: -1), is not supported. Please use SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene."), 1);
    RuntimeScene* second = m_Manager->CreateAndActivateEmptyScene();
    m_Manager->SetActiveScene(first);
    s_Notifications.clear();
    // Read now because unloading frees the scene, and the expected text below still needs its
    // handle.
    const int32_t firstHandle = first->GetHandle();
    EXPECT_TRUE(m_Manager->UnloadScene(first, false));
    EXPECT_EQ(m_Manager->GetActiveScene(), second);
    EXPECT_EQ(m_Manager->GetSceneCount(), 1u);
    // A successor is made active before the old scene is reported as unloaded, so scripts hear of
    // the unload with a valid active scene in place.
    const std::vector<std::string> expected = {"active " + std::to_string(firstHandle) + " " + std::to_string(second->GetHandle()),
                                               "unloaded " + std::to_string(firstHandle)};
    EXPECT_EQ(s_Notifications, expected);
    // A loading scene cannot be unloaded, nor one that is not listed.
    Load("", 1, 1);
    // The second scene is at index 0, so index 1 is the new request, which has not been integrated
    // and is still loading.
    EXPECT_FALSE(m_Manager->UnloadScene(m_Manager->GetSceneAt(1), false));
    RuntimeScene stray(kMemSceneManager);
    EXPECT_FALSE(m_Manager->UnloadScene(&stray, false));
}

TEST_F(SceneLoadRequestTest, DuplicateLevelManagersAreReportedAndTheFirstKept)
{
    RuntimeScene* scene = m_Manager->CreateAndActivateEmptyScene();
    // Missing managers are created for the classes the build registers.
    Object* created = scene->GetLevelManager(kRenderSettings);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(GetManagerFromContext(kRenderSettings), created);

    Object* first = NewObject<TestRenderSettings>();
    Object* second = NewObject<TestRenderSettings>();
    // Taken while the object exists; after DestroyLevelManagers the ID is the one thing left to
    // look it up by.
    const int32_t firstID = first->GetInstanceID();
    LogCapture log;
    // Both objects claim the same slot, so the first keeps it and the second is logged. The
    // assignment replaces the whole set: the earlier created manager drops out, and a slot nobody
    // claimed reads 0.
    scene->AssignLevelManagers({first, second});
    EXPECT_EQ(log.Count("Multiple managers are loaded of type: RenderSettings"), 1);
    EXPECT_EQ(scene->GetLevelManagerID(kRenderSettings), firstID);
    EXPECT_EQ(scene->GetLevelManagerID(kLightmapSettings), 0);
    // The rejected duplicate does not belong to the scene, so the test destroys it itself, as it
    // does below with the manager that was replaced.
    Object::DestroyPersistentAware(second);
    scene->DestroyLevelManagers();
    EXPECT_EQ(Object::IDToPointer(firstID), nullptr);
    Object::DestroyPersistentAware(created);
}
std::vector<std::string> s_Merges;
void NoteMerge(int source, int destination) { s_Merges.push_back(std::to_string(source) + " into " + std::to_string(destination)); }

TEST_F(SceneLoadRequestTest, MergingMovesTheRootsToTheEndOfTheDestinationAndUnloadsTheSource)
{
    RuntimeScene* destination = m_Manager->CreateAndActivateEmptyScene();
    GameObject* resident = MakeRoot("resident");
    // Creating the source also activates it, so the next two roots land there while the resident
    // stays in the destination.
    RuntimeScene* source = m_Manager->CreateAndActivateEmptyScene();
    GameObject* first = MakeRoot("first");
    GameObject* second = MakeRoot("second");
    ASSERT_EQ(source->GetRootCount(), 2u);
    // The source does not survive the merge, so its handle is read beforehand.
    const int32_t sourceHandle = source->GetHandle();
    GetGlobalCallbacks().didMergeScenes.Register(&NoteMerge);
    s_Merges.clear();
    s_MovedRoots.clear();

    // Merging a scene into itself does nothing: no merge is announced and the scene is not
    // unloaded.
    m_Manager->MergeScenes(destination, destination);
    EXPECT_TRUE(s_Merges.empty());
    m_Manager->MergeScenes(source, destination);
    EXPECT_EQ(s_Merges, std::vector<std::string>{std::to_string(sourceHandle) + " into " + std::to_string(destination->GetHandle())});
    // Roots move in their original order, each with its own announcement. They are appended, so
    // the destination ends as resident, first, second.
    EXPECT_EQ(s_MovedRoots, (std::vector<int>{first->GetInstanceID(), second->GetInstanceID()}));
    std::vector<GameObject*> roots;
    for (ListNode<Transform>* node = destination->GetRoots().first(); node != destination->GetRoots().end(); node = node->GetNext())
        roots.push_back(node->GetData()->GetGameObject());
    EXPECT_EQ(roots, (std::vector<GameObject*>{resident, first, second}));
    EXPECT_EQ(first->QueryComponent<Transform>()->GetScene(), destination);
    // The source is gone, its moved roots with their new scene.
    EXPECT_EQ(m_Manager->GetSceneByHandle(sourceHandle), nullptr);
    EXPECT_EQ(m_Manager->GetSceneCount(), 1u);
    dynamic_array<RuntimeScene*> loaded(kMemTempAlloc);
    m_Manager->CollectLoadedScenes(loaded);
    EXPECT_EQ(loaded.size(), 1u);
    // This callback belongs to the one test, and the fixture's TearDown does not know of it.
    GetGlobalCallbacks().didMergeScenes.Unregister(&NoteMerge);
}

// Physics worlds handed out by number; releases are noted.
class CountingPhysics2D : public IPhysics2D
{
public:
    int32_t CreatePhysicsScene() override { return ++last; }
    void DestroyPhysicsScene(int32_t handle) override { released.push_back(handle); }
    int32_t GetDefaultPhysicsSceneHandle() const override { return 1; }
    // Counting starts at 10 here and at 20 in the 3D fake, so the first worlds are 11 and 21 and a
    // number tells which fake it came from.
    int32_t last = 10;
    std::vector<int32_t> released;
};
class CountingPhysics : public IPhysics
{
public:
    int32_t CreatePhysicsScene() override { return ++last; }
    void ReleasePhysicsScene(int32_t handle) override { released.push_back(handle); }
    int32_t last = 20;
    std::vector<int32_t> released;
};

TEST_F(SceneLoadRequestTest, ScenesAskForPhysicsWorldsByFlagAndGiveThemBackWithTheirRecord)
{
    CountingPhysics2D physics2D;
    CountingPhysics physics;
    SetIPhysics2D(&physics2D);
    SetIPhysics(&physics);
    // This scene takes index 0, so the request for flags[i] is found at index i + 1.
    m_Manager->CreateAndActivateEmptyScene();
    const int32_t flags[] = {0, 1, 2, 3};
    // Calls LoadScene directly because Load passes 0 for the flags. The same build index is
    // requested four times, and each request gets a scene of its own.
    for (int32_t flag : flags)
        m_Operations.push_back(m_Manager->LoadScene("", 1, 1, flag, false));
    // Bit 1 asks for a 2D world and bit 2 for a 3D one. Flags 1 and 3 therefore take 2D worlds 11
    // and 12, and flags 2 and 3 take 3D worlds 21 and 22. A scene that did not ask holds 0.
    const int32_t expected2D[] = {0, 11, 0, 12};
    const int32_t expected3D[] = {0, 0, 21, 22};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(m_Manager->GetSceneAt(i + 1)->GetPhysicsScene2D(), expected2D[i]) << "flags " << flags[i];
        EXPECT_EQ(m_Manager->GetSceneAt(i + 1)->GetPhysicsScene3D(), expected3D[i]) << "flags " << flags[i];
    }
    // A root that moves between scenes of one physics world stays active; one that
    // changes worlds is deactivated and activated again.
    RuntimeScene* plain = m_Manager->GetSceneAt(0);
    RuntimeScene* own2D = m_Manager->GetSceneAt(2);
    GameObject* probe = CreateGameObjectWithComponents("probe", "Transform", "PhysicsPartProbe", nullptr);
    Transform& probeRoot = *probe->QueryComponent<Transform>();
    ASSERT_EQ(probeRoot.GetScene(), plain);
    PhysicsPartProbe::s_Deactivations = 0;
    struct Move
    {
        RuntimeScene* to;
        int deactivations;
    };
    // The expected counts are running totals. The scene at index 1 was loaded with flags 0 and
    // shares the plain scene's worlds, so the count stays 0. Entering own2D makes it 1, moving
    // from own2D to itself leaves it at 1, and returning to plain makes it 2.
    const Move moves[] = {{m_Manager->GetSceneAt(1), 0}, {own2D, 1}, {own2D, 1}, {plain, 2}};
    for (const Move& move : moves)
    {
        // The old scene is read first because unlinking clears it. Unlinking must come before
        // AddRoot, which leaves an already linked root where it is. The notification is last, once
        // the root is in its new scene.
        RuntimeScene* from = probeRoot.GetScene();
        RemoveRootFromScene(probeRoot);
        move.to->AddRoot(probeRoot);
        NotifyRootSceneChanged(*probe, move.to, from);
        EXPECT_EQ(PhysicsPartProbe::s_Deactivations, move.deactivations);
        EXPECT_TRUE(probe->IsActiveInHierarchy());
    }
    // The last scene finishes loading and is unloaded: its record goes, and its worlds.
    RuntimeScene* last = m_Manager->GetSceneAt(4);
    m_Manager->BeginSceneIntegration(last);
    m_Manager->EndSceneIntegration(last, kSceneLoadAdditive);
    ASSERT_TRUE(m_Manager->UnloadScene(last, false));
    EXPECT_EQ(physics2D.released, std::vector<int32_t>{12});
    EXPECT_EQ(physics.released, std::vector<int32_t>{22});
    // Destroyed here rather than in TearDown because the remaining scenes give back worlds 11 and
    // 21, and the fakes that receive them are locals of this test.
    m_Manager.reset();
    EXPECT_EQ(physics2D.released, (std::vector<int32_t>{12, 11}));
    EXPECT_EQ(physics.released, (std::vector<int32_t>{22, 21}));
    SetIPhysics(nullptr);
    SetIPhysics2D(nullptr);
}

// A bundle that holds one scene, "Arena".
class OneSceneBundle : public IAssetBundle
{
public:
    // The name has to match exactly, including case. The three outputs are written just when the
    // answer is true, so a miss leaves the caller's strings as they were.
    bool GetSceneFilePaths(const char* name, core::string& scenePath, core::string& sceneFilePath, core::string& sharedAssetsFilePath) override
    {
        if (std::string(name) != "Arena")
            return false;
        scenePath = "Assets/Bundled/Arena.nuvro";
        sceneFilePath = "archive:/CAB-arena/BuildPlayer-Arena";
        sharedAssetsFilePath = "archive:/CAB-arena/BuildPlayer-Arena.sharedAssets";
        return true;
    }
    void CollectRootedObjects(dynamic_array<int32_t>&) override {}
    bool IsAssetBundleType(const TypeRecord*) override { return false; }
};

TEST_F(SceneLoadRequestTest, ALoadedBundlesSceneIsTakenOnlyWhenBothOfItsFilesAreKnown)
{
    OneSceneBundle bundle;
    SetIAssetBundle(&bundle);
    InitPersistentManager();
    PathNamePersistentManager& files = *GetPathNamePersistentManager();
    // Only the scene file is known so far. The bundle does offer "Arena", but without its shared
    // assets file the request is refused with a single error.
    files.InsertPathName("archive:/CAB-arena/BuildPlayer-Arena", true);
    {
        LogCapture log;
        EXPECT_EQ(Load("Arena", -1), nullptr);
        EXPECT_EQ(log.CountOfType(kLogTypeError), 1);
    }
    files.InsertPathName("archive:/CAB-arena/BuildPlayer-Arena.sharedAssets", true);
    ASSERT_NE(Load("Arena", -1), nullptr);
    ASSERT_EQ(s_Requests.size(), 1u);
    // A scene from a bundle has no place in the build, hence -1, and its files are the bundle's
    // paths instead of numbered level files.
    EXPECT_EQ(s_Requests[0].buildIndex, -1);
    EXPECT_EQ(s_Requests[0].path, "Assets/Bundled/Arena.nuvro");
    EXPECT_EQ(s_Requests[0].levelFile, "archive:/CAB-arena/BuildPlayer-Arena");
    EXPECT_EQ(s_Requests[0].sharedAssetsFile, "archive:/CAB-arena/BuildPlayer-Arena.sharedAssets");
    // The name comes from the scene path, without its folders and extension.
    EXPECT_EQ(m_Manager->GetSceneAt(0)->GetName(), "Arena");
    // Other names still go to the build.
    ASSERT_NE(Load("Level1", -1), nullptr);
    EXPECT_EQ(s_Requests[1].buildIndex, 1);
    CleanupPersistentManager();
    SetIAssetBundle(nullptr);
}
} // namespace
