#include "Runtime/SceneManager/RuntimeSceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A load the tests finish by hand.
class RecordedSceneLoad : public AsyncOperation
{
public:
    explicit RecordedSceneLoad(MemLabelId label) : AsyncOperation(label) {}
    bool IsDone() const override { return false; }
    float GetProgress() const override { return 0.0f; }
};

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
void NoteLoaded(int32_t handle, int32_t mode) { s_Notifications.push_back("loaded " + std::to_string(handle) + " " + std::to_string(mode)); }
void NoteUnloaded(int32_t handle) { s_Notifications.push_back("unloaded " + std::to_string(handle)); }
void NoteActive(int32_t previous, int32_t next) { s_Notifications.push_back("active " + std::to_string(previous) + " " + std::to_string(next)); }
std::vector<int> s_MovedRoots;
void NoteMovedRoot(Object* object, int) { s_MovedRoots.push_back(object->GetInstanceID()); }

class TestRenderSettings : public LevelGameManager
{
public:
    TestRenderSettings(MemLabelId label, int creationMode) : LevelGameManager(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};

class SceneLoadRequestTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterGameObjectClasses();
        RegisterBuildSettingsClass();
        RegisterObjectClass({&TestRenderSettings::s_Type, LevelGameManager::GetTypeStatic(), "RenderSettings", "", "Core", 104, sizeof(TestRenderSettings),
                             &ProduceObjectOfType<TestRenderSettings>});
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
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
        m_Settings->SetScenes(dynamic_array<core::string>({"Assets/Scenes/Boot.nuvro", "Assets/Scenes/Level1.nuvro", "Assets/Other/Level1.nuvro"}, kMemTempAlloc));
        m_Settings->OnLoaded(0);
        SetManagerInContext(kBuildSettings, m_Settings);
        m_Manager = std::make_unique<RuntimeSceneManager>();
        SetRuntimeSceneManager(m_Manager.get());
    }
    void TearDown() override
    {
        for (AsyncOperation* operation : m_Operations)
            operation->Release();
        SetRuntimeSceneManager(nullptr);
        dynamic_array<int32_t> live(kMemTempAlloc);
        Object::FindAllDerivedObjectIDs(GameObject::GetTypeStatic(), live, false);
        for (int32_t id : live)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediate(object, true);
        m_Manager.reset();
        GetGlobalCallbacks().objectSceneChanged.Unregister(&NoteMovedRoot);
        SetSceneManagerHooks(m_SavedHooks);
        UnregisterGameObjectMessages();
        ObjectModelTest::TearDown();
    }
    AsyncOperation* Load(const char* name, int32_t buildIndex, int32_t mode = 0)
    {
        AsyncOperation* operation = m_Manager->LoadScene(name, buildIndex, mode, 0, false);
        if (operation != nullptr)
            m_Operations.push_back(operation);
        return operation;
    }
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
    const Case cases[] = {
        {"", 5, "Scene with build index: 5 couldn't be loaded because it has not been added to the build settings.\nTo add a scene to the build settings use the menu File->Build Settings..."},
        {"Boot", 3, "Scene with build index: 3 couldn't be loaded because it has not been added to the build settings."},
        {"Missing", -1, "Scene 'Missing' couldn't be loaded because it has not been added to the build settings or the AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu File->Build Settings..."},
        {"", -1, "Cannot load scene: Invalid scene name (empty string) and invalid build index -1"},
        {"", -7, "Cannot load scene: Invalid scene name (empty string) and invalid build index -7"},
    };
    for (const Case& test : cases)
    {
        LogCapture log;
        EXPECT_EQ(Load(test.name, test.buildIndex), nullptr) << test.message;
        EXPECT_EQ(log.Count(test.message), 1) << test.message;
        EXPECT_EQ(log.CountOfType(kLogTypeError), 1) << test.message;
    }
    EXPECT_TRUE(s_Requests.empty());
    EXPECT_EQ(m_Manager->GetSceneCount(), 0u);
}

TEST_F(SceneLoadRequestTest, RequestsResolveToTheBuildsFilesAndTheIndexWinsOverTheName)
{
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
    childTransform->SetParent(root->QueryComponent<Transform>());
    ASSERT_EQ(root->QueryComponent<Transform>()->GetScene(), scene);
    s_MovedRoots.clear();

    // Through a component of the root: the root moves, and a second call changes nothing.
    EXPECT_TRUE(m_Manager->DontDestroyOnLoad(*root->QueryComponent<Transform>()));
    EXPECT_TRUE(m_Manager->DontDestroyOnLoad(*root));
    EXPECT_EQ(s_MovedRoots, std::vector<int>{root->GetInstanceID()});
    EXPECT_EQ(root->QueryComponent<Transform>()->GetScene(), &m_Manager->GetDontDestroyOnLoadScene());
    EXPECT_EQ(scene->GetRootCount(), 0u);

    LogCapture log;
    EXPECT_FALSE(m_Manager->DontDestroyOnLoad(*child));
    EXPECT_EQ(log.Count("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects."), 1);
    // Not a game object or component: no message.
    EXPECT_FALSE(m_Manager->DontDestroyOnLoad(*m_Settings));
    EXPECT_EQ(log.Records().size(), 1u);

    std::vector<int32_t> kept;
    m_Manager->CollectDontDestroyOnLoadObjects(kept);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), root->GetInstanceID()), 1);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), child->GetInstanceID()), 1);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), childTransform->GetInstanceID()), 1);
}

TEST_F(SceneLoadRequestTest, TheLastLoadedSceneCannotBeUnloaded)
{
    RuntimeScene* first = m_Manager->CreateAndActivateEmptyScene();
    LogCapture log;
    EXPECT_FALSE(m_Manager->UnloadScene(first, false));
    EXPECT_EQ(log.Count("Unloading the last loaded scene (build index: -1), is not supported. Please use SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene."), 1);
    RuntimeScene* second = m_Manager->CreateAndActivateEmptyScene();
    m_Manager->SetActiveScene(first);
    s_Notifications.clear();
    const int32_t firstHandle = first->GetHandle();
    EXPECT_TRUE(m_Manager->UnloadScene(first, false));
    EXPECT_EQ(m_Manager->GetActiveScene(), second);
    EXPECT_EQ(m_Manager->GetSceneCount(), 1u);
    const std::vector<std::string> expected = {"active " + std::to_string(firstHandle) + " " + std::to_string(second->GetHandle()),
                                               "unloaded " + std::to_string(firstHandle)};
    EXPECT_EQ(s_Notifications, expected);
    // A loading scene cannot be unloaded, nor one that is not listed.
    Load("", 1, 1);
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
    const int32_t firstID = first->GetInstanceID();
    LogCapture log;
    scene->AssignLevelManagers({first, second});
    EXPECT_EQ(log.Count("Multiple managers are loaded of type: RenderSettings"), 1);
    EXPECT_EQ(scene->GetLevelManagerID(kRenderSettings), firstID);
    EXPECT_EQ(scene->GetLevelManagerID(kLightmapSettings), 0);
    Object::DestroyPersistentAware(second);
    scene->DestroyLevelManagers();
    EXPECT_EQ(Object::IDToPointer(firstID), nullptr);
    Object::DestroyPersistentAware(created);
}
} // namespace
