// The scene calls as scripts reach them: the checks before the active scene changes,
// the scene list by position and by name, the build's scene list by name or path, loads
// and moves of root objects.

#include "Runtime/SceneManager/Bindings/SceneBindings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/CoreModule/EngineCallbacks.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using ScriptObject = ScriptRuntime::Object*;

// A load that never finishes, so the tests see the manager and the script object as they are just
// after a load has started.
class PendingSceneLoad : public AsyncOperation
{
public:
    explicit PendingSceneLoad(MemLabelId label) : AsyncOperation(label) {}
    bool IsDone() const override { return false; }
    float GetProgress() const override { return 0.0f; }
};

// Installed as the manager's hook for creating load operations. It ignores the scene and
// parameters, so no scene file is needed; the caller has to release the operation it gets.
AsyncOperation* StartPendingLoad(RuntimeScene*, const core::string&, const SceneLoadParameters&)
{
    return NewAsyncOperation<PendingSceneLoad>(kMemDefault);
}

// Filled by NoteMovedObject. It is static and outlives a test, so SetUp clears it, and a test that
// arranges objects first clears it again.
std::vector<std::pair<int, int>> s_MovedObjects; // (game object ID, new handle)
void NoteMovedObject(Object* object, int handle)
{
    s_MovedObjects.push_back({object->GetInstanceID(), handle});
}

// The exception a call raised, as "Class: message", or "" when it returned.
std::string RaisedBy(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        const auto* raised = static_cast<const System::Exception*>(exception.GetException());
        std::string text = ScriptRuntime::GetObjectClass(raised)->name;
        // Told apart by its parameter name instead of its message, as in "ArgumentNullException
        // [go]".
        if (text == "ArgumentNullException")
        {
            const auto* argument = static_cast<const System::ArgumentException*>(raised);
            return text + " [" + (argument->m_ParamName.Get() != nullptr ? argument->m_ParamName->ToUtf8() : "") + "]";
        }
        text += ":";
        // An exception with a null message gives "Class:" with no space after it.
        if (raised->m_Message.Get() != nullptr)
            text += " " + raised->m_Message->ToUtf8();
        return text;
    }
    return "";
}

// Gives each test a fresh manager, a build list of two scenes and a recorder of scene changes, and
// calls the bindings by their registered names as scripts do. Scenes get their load state set by
// hand, because the installed load operation never completes.
class SceneBindingsTest : public ScriptHostTest
{
protected:
    void RegisterTestClasses() override
    {
        ScriptHostTest::RegisterTestClasses();
        RegisterGameObjectClasses();
        RegisterBuildSettingsClass();
    }
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterSceneInternalCalls();
        // The hooks are shared by the whole process, so the previous ones are kept and put back in
        // TearDown.
        m_SavedHooks = GetSceneManagerHooks();
        SceneManagerHooks hooks;
        hooks.createLoadSceneOperation = &StartPendingLoad;
        SetSceneManagerHooks(hooks);
        m_Settings = NewObject<BuildSettings>();
        // The position in this list is the build index: Boot is 0 and Title is 1.
        m_Settings->SetScenes(dynamic_array<core::string>({"Assets/Boot.nuvro", "Assets/Scenes/Title.nuvro"}, kMemTempAlloc));
        m_Settings->OnLoaded(0);
        SetManagerInContext(kBuildSettings, m_Settings);
        m_Manager = std::make_unique<RuntimeSceneManager>();
        // The bindings get a plain pointer; the fixture stays the owner and must withdraw it
        // before destroying the manager.
        SetRuntimeSceneManager(m_Manager.get());
        GetGlobalCallbacks().objectSceneChanged.Register(&NoteMovedObject);
        s_MovedObjects.clear();
    }
    void TearDown() override
    {
        // Unregistered first, so that nothing done during the cleanup is recorded as a move.
        GetGlobalCallbacks().objectSceneChanged.Unregister(&NoteMovedObject);
        // The script references go before the native objects they wrap and before the base class
        // ends the script host.
        m_Wrappers.clear();
        // Withdrawn from the global access but not destroyed yet: the objects destroyed below may
        // still be roots in its scenes, so the scenes have to outlive them.
        SetRuntimeSceneManager(nullptr);
        dynamic_array<int32_t> live(kMemTempAlloc);
        Object::FindAllDerivedObjectIDs(GameObject::GetTypeStatic(), live, false);
        // IDs are looked up one by one because destroying one object may take a later one with it,
        // such as a child of a destroyed parent.
        for (int32_t id : live)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediate(object, true);
        m_Manager.reset();
        SetSceneManagerHooks(m_SavedHooks);
        UnregisterGameObjectMessages();
        ScriptHostTest::TearDown();
    }

    // A scene listed by the manager with that path, in that load state.
    RuntimeScene* AddScene(const char* path, SceneLoadState state)
    {
        // Only the listing of the scene is wanted, so the operation is released at once; the scene
        // stays in the manager's list.
        m_Manager->CreateSceneAndOperation(core::string(path), core::string(), core::string(), -1, SceneLoadParameters())->Release();
        // A new scene is appended, so it is the last one.
        RuntimeScene* added = m_Manager->GetSceneAt(m_Manager->GetSceneCount() - 1);
        added->SetLoadState(state);
        return added;
    }
    ScriptObject WrapperOf(GameObject& gameObject)
    {
        // The reference kept in m_Wrappers holds the script object until TearDown, which lets
        // tests use the returned plain pointer freely. Growth of the vector does not matter, since
        // the pointer is to the object and not to the element.
        m_Wrappers.emplace_back(Scripting::NewObjectForNative(ScriptRuntime::ClassOf<NuvroEngine::GameObject>(), &gameObject));
        return m_Wrappers.back().Get();
    }

    // These look the calls up by full name, so a name that differs from the registered one fails
    // here even if the function itself works.
    ScriptRuntime::InternalCall<bool(int32_t*)> m_SetActive{"NuvroEngine.SceneManagement.SceneManager::SetActiveScene_Injected"};
    ScriptRuntime::InternalCall<void(int32_t*)> m_GetActive{"NuvroEngine.SceneManagement.SceneManager::GetActiveScene_Injected"};
    ScriptRuntime::InternalCall<void(int32_t, int32_t*)> m_GetAt{"NuvroEngine.SceneManagement.SceneManager::GetSceneAt_Injected"};
    ScriptRuntime::InternalCall<void(ScriptObject, int32_t*)> m_GetByName{"NuvroEngine.SceneManagement.SceneManager::GetSceneByName_Injected"};
    ScriptRuntime::InternalCall<void(ScriptObject, int32_t*)> m_Move{"NuvroEngine.SceneManagement.SceneManager::MoveGameObjectToScene_Injected"};
    ScriptRuntime::InternalCall<ScriptObject(ScriptObject, int32_t, int32_t*, bool)> m_Load{
        "NuvroEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal_Injected"};
    ScriptRuntime::InternalCall<ScriptObject(int32_t)> m_GetName{"NuvroEngine.SceneManagement.Scene::GetNameInternal"};
    ScriptRuntime::InternalCall<int32_t(int32_t)> m_GetBuildIndex{"NuvroEngine.SceneManagement.Scene::GetBuildIndexInternal"};
    ScriptRuntime::InternalCall<int32_t(ScriptObject)> m_BuildIndexByPath{"NuvroEngine.SceneManagement.SceneUtility::GetBuildIndexByScenePath"};

    SceneManagerHooks m_SavedHooks;
    BuildSettings* m_Settings = nullptr;
    std::unique_ptr<RuntimeSceneManager> m_Manager;
    std::vector<ScriptRuntime::Ref<ScriptRuntime::Object>> m_Wrappers;
};

std::string NameOf(ScriptObject name)
{
    // The marker keeps a null string distinct from an empty one in comparisons.
    return name != nullptr ? static_cast<System::String*>(name)->ToUtf8() : "(null)";
}

TEST_F(SceneBindingsTest, SettingTheActiveSceneChecksTheSceneFirst)
{
    RuntimeScene* loading = AddScene("Assets/Scenes/Arena.nuvro", kSceneLoading);
    RuntimeScene* loaded = AddScene("Assets/Scenes/Title.nuvro", kSceneLoaded);
    struct Case
    {
        int32_t handle;
        const char* raised;
    };
    // Each row passes the checks that stop the rows before it: handle 0 finds no scene, the
    // DontDestroyOnLoad scene is found but refused, and Arena is an ordinary scene that is only
    // loading.
    const Case cases[] = {
        {0, "ArgumentException: SceneManager.SetActiveScene failed; invalid scene"},
        {m_Manager->GetDontDestroyOnLoadScene().GetHandle(), "ArgumentException: SceneManager.SetActiveScene failed; the internal DontDestroyOnLoad scene cannot be set active."},
        {loading->GetHandle(), "ArgumentException: SceneManager.SetActiveScene failed; scene 'Arena' is not loaded and therefore cannot be set active"},
    };
    for (const Case& test : cases)
    {
        int32_t handle = test.handle;
        EXPECT_EQ(test.raised, RaisedBy([&] { m_SetActive(&handle); }));
    }

    int32_t handle = loaded->GetHandle();
    EXPECT_TRUE(m_SetActive(&handle));
    EXPECT_TRUE(m_SetActive(&handle)) << "already active is still this scene";
    int32_t active = 0;
    m_GetActive(&active);
    EXPECT_EQ(loaded->GetHandle(), active);
}

TEST_F(SceneBindingsTest, ScenesByPositionAndByName)
{
    // Both scenes are named "Title", so a search by name has to settle for the first in the list,
    // while a path can still reach the second.
    RuntimeScene* plain = AddScene("Title.nuvro", kSceneLoaded);
    RuntimeScene* nested = AddScene("Scenes/Title.nuvro", kSceneLoaded);
    int32_t handle = 7;
    EXPECT_EQ("IndexOutOfRangeException: Scene index \"-1\" is out of range.", RaisedBy([&] { m_GetAt(-1, &handle); }));
    // With two scenes added, 2 is the first position outside, which also shows that the
    // DontDestroyOnLoad scene is not counted.
    EXPECT_EQ("IndexOutOfRangeException: Scene index \"2\" is out of range.", RaisedBy([&] { m_GetAt(2, &handle); }));
    m_GetAt(1, &handle);
    EXPECT_EQ(nested->GetHandle(), handle);

    struct Case
    {
        const char* query;
        int32_t expected;
    };
    // The handle variable is reused from row to row, so a miss must really write 0: "Other/Title"
    // runs while it still holds the nested scene's handle.
    const Case cases[] = {
        {"title", plain->GetHandle()},
        {"Scenes/title", nested->GetHandle()},
        {"Other/Title", 0},
        {"", 0},
    };
    for (const Case& test : cases)
    {
        ScriptRuntime::Ref<System::String> query = System::String::New(test.query);
        m_GetByName(query.Get(), &handle);
        EXPECT_EQ(test.expected, handle) << test.query;
    }
    m_GetByName(nullptr, &handle);
    EXPECT_EQ(0, handle) << "null reads as the empty name";

    EXPECT_EQ("Title", NameOf(m_GetName(nested->GetHandle())));
    EXPECT_EQ("(null)", NameOf(m_GetName(0)));
    EXPECT_EQ(-1, m_GetBuildIndex(0));
}

TEST_F(SceneBindingsTest, TheBuildIndexOfASceneByNameOrPath)
{
    struct Case
    {
        const char* query;
        int32_t expected;
    };
    // The build list accepts a bare name, the full path, and a path without "Assets/" and the
    // extension; an empty query matches nothing.
    const Case cases[] = {
        {"Boot", 0}, {"Title", 1}, {"Assets/Scenes/Title.nuvro", 1}, {"Scenes/Title", 1}, {"Atlantis", -1}, {"", -1},
    };
    for (const Case& test : cases)
    {
        ScriptRuntime::Ref<System::String> query = System::String::New(test.query);
        EXPECT_EQ(test.expected, m_BuildIndexByPath(query.Get())) << test.query;
    }
    EXPECT_EQ(-1, m_BuildIndexByPath(nullptr));
}

TEST_F(SceneBindingsTest, LoadsGiveAnOperationOrNullWithTheManagersError)
{
    // Additive mode with no local physics. The build index -1 passed below leaves the choice of
    // the scene to the name.
    int32_t parameters[2] = {1, 0};
    ScriptRuntime::Ref<System::String> title = System::String::New("Title");
    ScriptRuntime::Ref<ScriptRuntime::Object> operation(m_Load(title.Get(), -1, parameters, false));
    ASSERT_NE(nullptr, operation.Get());
    EXPECT_EQ(ScriptRuntime::ClassOf<NuvroEngine::AsyncOperation>(), ScriptRuntime::GetObjectClass(operation.Get()));
    EXPECT_NE(0, static_cast<NuvroEngine::AsyncOperation*>(operation.Get())->m_Ptr);
    // The scene is listed with its build index 1 although the operation will never report that it
    // is done.
    ASSERT_EQ(1u, m_Manager->GetSceneCount());
    EXPECT_EQ(1, m_Manager->GetSceneAt(0)->GetBuildIndex());
    EXPECT_EQ("Title", NameOf(m_GetName(m_Manager->GetSceneAt(0)->GetHandle()))) << "listed at once, loaded later";

    ScriptRuntime::Ref<System::String> missing = System::String::New("Missing");
    LogCapture log;
    // A failed load is no exception for the script: the call returns null, one error is logged,
    // and the scene count checked below stays at 1.
    std::string raised = RaisedBy([&] { EXPECT_EQ(nullptr, m_Load(missing.Get(), -1, parameters, true)); });
    EXPECT_EQ("", raised);
    EXPECT_EQ(1, log.Count("Scene 'Missing' couldn't be loaded because it has not been added to the build settings or the AssetBundle has not been loaded."));
    EXPECT_EQ(1u, m_Manager->GetSceneCount());

    // What the script object's release does with the operation.
    auto* script = static_cast<NuvroEngine::AsyncOperation*>(operation.Get());
    AsyncOperation* native = reinterpret_cast<AsyncOperation*>(script->m_Ptr);
    // Cleared before the releases, so the script object never points to an operation that is
    // already gone.
    script->m_Ptr = 0;
    native->ReleaseScriptWrapper();
    native->Release();
}

TEST_F(SceneBindingsTest, MovingRootObjectsBetweenScenes)
{
    RuntimeScene* first = AddScene("First.nuvro", kSceneLoaded);
    RuntimeScene* loading = AddScene("Second.nuvro", kSceneLoading);
    RuntimeScene* unloaded = AddScene("Third.nuvro", kSceneNotLoaded);
    GameObject* root = CreateGameObjectWithComponents("Root", "Transform", nullptr);
    GameObject* child = CreateGameObjectWithComponents("Child", "Transform", nullptr);
    // The child is taken out of the scene's roots before it gets a parent, as only objects without
    // a parent belong there.
    RemoveRootFromScene(*child->QueryComponent<Transform>());
    first->AddRoot(*root->QueryComponent<Transform>());
    child->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>());
    // Drops what the arranging above may have recorded, so that the list holds just the moves made
    // through the binding.
    s_MovedObjects.clear();

    ScriptObject rootWrapper = WrapperOf(*root);
    struct Case
    {
        ScriptObject gameObject;
        int32_t handle;
        const char* raised;
    };
    // The rows follow the order of the binding's checks. The child is aimed at the scene its
    // parent is in and is still refused, because the root check comes before the same-scene check;
    // the last row passes them all and returns without moving anything.
    const Case cases[] = {
        {nullptr, first->GetHandle(), "ArgumentNullException [go]"},
        {rootWrapper, 0, "ArgumentException: Destination scene is not valid"},
        {rootWrapper, unloaded->GetHandle(), "ArgumentException: Destination scene is not loaded"},
        {WrapperOf(*child), first->GetHandle(), "ArgumentException: Gameobject is not a root in a scene"},
        {rootWrapper, first->GetHandle(), ""},
    };
    for (const Case& test : cases)
    {
        // The call takes the handle by pointer, so it gets a copy it could write to instead of the
        // constant row.
        int32_t handle = test.handle;
        EXPECT_EQ(test.raised, RaisedBy([&] { m_Move(test.gameObject, &handle); })) << test.raised;
    }
    EXPECT_TRUE(s_MovedObjects.empty()) << "a root moved into its own scene sends nothing";
    EXPECT_EQ(first, root->QueryComponent<Transform>()->GetScene());

    // Only a scene in the not-loaded state is refused as a destination, so this one, still
    // loading, accepts the root.
    int32_t handle = loading->GetHandle();
    EXPECT_EQ("", RaisedBy([&] { m_Move(rootWrapper, &handle); })) << "a loading scene takes roots";
    EXPECT_EQ(loading, root->QueryComponent<Transform>()->GetScene());
    EXPECT_EQ(0u, first->GetRootCount());
    ASSERT_EQ(1u, s_MovedObjects.size());
    // One move gives one record, which carries the destination's handle and not that of the scene
    // left behind.
    EXPECT_EQ(std::make_pair(root->GetInstanceID(), loading->GetHandle()), s_MovedObjects[0]);
}
} // namespace
