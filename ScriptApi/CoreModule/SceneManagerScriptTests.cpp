// The script scene manager over the engine's scene calls: loads that answer their scene
// at once, the invalid scene for a load that could not start, the scene events in the
// order their handlers came, and scene equality against boxed values.

#include "ScriptApi/CoreModule/SceneManagerScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/SceneManager/Bindings/SceneBindings.h"
#include "PlatformBindings/Core/AsyncOperationBindings.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "ScriptApi/CoreModule/EngineCallbacks.h"

namespace
{
using NuvroEngine::SceneManagement::LoadSceneMode;
using NuvroEngine::SceneManagement::LoadSceneParameters;
using NuvroEngine::SceneManagement::Scene;
using NuvroEngine::SceneManagement::SceneManager;

// A load that never reports being done, so the tests see scenes that are listed but not yet
// loaded.
class UnfinishedSceneLoad : public AsyncOperation
{
public:
    explicit UnfinishedSceneLoad(MemLabelId label) : AsyncOperation(label) {}
    bool IsDone() const override { return false; }
    float GetProgress() const override { return 0.0f; }
};

// The loads started in the current test, oldest first, so back() is the latest. Each entry owns
// one reference, which TearDown releases.
std::vector<AsyncOperation*> s_StartedLoads;
// Stands in for the engine's own creation of a load operation. It ignores the scene, path and
// parameters, since the tests only need an operation to exist.
AsyncOperation* StartUnfinishedLoad(RuntimeScene*, const core::string&, const SceneLoadParameters&)
{
    AsyncOperation* operation = NewAsyncOperation<UnfinishedSceneLoad>(kMemDefault);
    // The test's own reference. It keeps the operation valid after its script handle has died, so
    // that the reference count can still be read.
    operation->Retain();
    s_StartedLoads.push_back(operation);
    return operation;
}

// What the handlers below heard, in call order. It outlives a single test, so SetUp clears it.
std::vector<std::string> s_Heard;
void FirstLoadedHandler(Scene scene, LoadSceneMode mode)
{
    // Writes the handler's name, the scene handle and the mode: scene 5 loaded additively gives
    // "first 5 1".
    s_Heard.push_back("first " + std::to_string(scene.m_Handle) + " " + std::to_string(static_cast<int>(mode)));
}
void SecondLoadedHandler(Scene scene, LoadSceneMode mode)
{
    s_Heard.push_back("second " + std::to_string(scene.m_Handle) + " " + std::to_string(static_cast<int>(mode)));
}
void ActiveChangedHandler(Scene previous, Scene next)
{
    s_Heard.push_back("active " + std::to_string(previous.m_Handle) + " " + std::to_string(next.m_Handle));
}

class SceneManagerScriptTest : public ScriptHostTest
{
protected:
    void RegisterTestClasses() override
    {
        ScriptHostTest::RegisterTestClasses();
        RegisterBuildSettingsClass();
    }
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterSceneInternalCalls();
        RegisterAsyncOperationInternalCalls();
        // The hooks are global, so the earlier ones are kept here and put back in TearDown.
        m_SavedHooks = GetSceneManagerHooks();
        SceneManagerHooks hooks;
        hooks.createLoadSceneOperation = &StartUnfinishedLoad;
        SetSceneManagerHooks(hooks);
        m_Settings = NewObject<BuildSettings>();
        // The position in this list is the build index: Boot is 0 and Arena is 1.
        m_Settings->SetScenes(dynamic_array<core::string>({"Assets/Scenes/Boot.nuvro", "Assets/Scenes/Arena.nuvro"}, kMemTempAlloc));
        m_Settings->OnLoaded(0);
        SetManagerInContext(kBuildSettings, m_Settings);
        m_Manager = std::make_unique<RuntimeSceneManager>();
        // Only the plain pointer is handed over; m_Manager keeps ownership. TearDown therefore
        // clears the global pointer before it destroys the manager.
        SetRuntimeSceneManager(m_Manager.get());
        s_Heard.clear();
    }
    void TearDown() override
    {
        // An unfinished load holds its script handle; let go, the handle dies and gives
        // its reference back. The one left is the test's own.
        for (AsyncOperation* operation : s_StartedLoads)
        {
            // The script handle is let go first, while the test's reference still keeps the
            // operation alive for the Release that follows.
            operation->ReleaseScriptWrapper();
            operation->Release();
        }
        s_StartedLoads.clear();
        SetRuntimeSceneManager(nullptr);
        m_Manager.reset();
        SetSceneManagerHooks(m_SavedHooks);
        ScriptHostTest::TearDown();
    }

    SceneManagerHooks m_SavedHooks;
    BuildSettings* m_Settings = nullptr;
    std::unique_ptr<RuntimeSceneManager> m_Manager;
};

TEST_F(SceneManagerScriptTest, ALoadAnswersTheNewSceneAtOnceAndAFailedOneTheInvalidScene)
{
    Scene boot = SceneManager::LoadScene(System::String::New("Boot"), LoadSceneParameters());
    EXPECT_NE(0, boot.m_Handle);
    EXPECT_EQ("Boot", boot.name()->ToUtf8()) << "named before it is loaded";
    EXPECT_EQ(0, boot.buildIndex());

    // Loaded additively so that Boot stays listed and the count below reaches 2.
    Scene arena = SceneManager::LoadScene(1, LoadSceneParameters(LoadSceneMode::Additive));
    EXPECT_EQ("Arena", arena.name()->ToUtf8());
    EXPECT_EQ(2, SceneManager::sceneCount());
    EXPECT_EQ(2, SceneManager::sceneCountInBuildSettings());
    // The lower-case name finds "Arena", so letter case does not matter in the lookup.
    EXPECT_EQ(arena.m_Handle, SceneManager::GetSceneByName(System::String::New("arena")).m_Handle);

    LogCapture log;
    // Two scenes are listed at this point. Taking the last one without checking the load would
    // answer Arena instead of handle 0.
    Scene missing = SceneManager::LoadScene(System::String::New("Missing"), LoadSceneParameters(LoadSceneMode::Additive));
    EXPECT_EQ(0, missing.m_Handle) << "not the last listed scene";
    EXPECT_EQ(nullptr, missing.name().Get());
    EXPECT_EQ(-1, missing.buildIndex());
    // Counted before the next failing load, so the one error belongs to the synchronous attempt
    // alone.
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    EXPECT_EQ(nullptr, SceneManager::LoadSceneAsync(System::String::New("Missing")).Get());
    EXPECT_EQ(2, SceneManager::sceneCount());

    ScriptRuntime::Ref<NuvroEngine::AsyncOperation> operation = SceneManager::LoadSceneAsync(0, LoadSceneMode::Additive);
    ASSERT_NE(nullptr, operation.Get());
    // The script operation carries the address of the native one in m_Ptr, and back() is the load
    // started just above.
    EXPECT_EQ(reinterpret_cast<intptr_t>(s_StartedLoads.back()), operation->m_Ptr);
}

TEST_F(SceneManagerScriptTest, AFinishedLoadIsGivenBackWhenItsScriptHandleDies)
{
    ScriptRuntime::Ref<NuvroEngine::AsyncOperation> operation = SceneManager::LoadSceneAsync(1, LoadSceneMode::Additive);
    ASSERT_NE(nullptr, operation.Get());
    AsyncOperation* native = s_StartedLoads.back();
    EXPECT_EQ(2, native->GetReferenceCount()) << "the script handle's and the test's";
    // Completion alone must not give back the script handle's reference, so the count stays at 2
    // while the script holds it.
    native->InvokeCompletionEvent();
    EXPECT_EQ(2, native->GetReferenceCount()) << "held while the script still holds its handle";
    operation = nullptr;
    // Clearing the variable only makes the handle unreachable. Its reference is given back when
    // the collector runs, which takes the count from 2 to 1, the test's own.
    ScriptRuntime::CollectGarbage();
    EXPECT_EQ(1, native->GetReferenceCount());
}

TEST_F(SceneManagerScriptTest, SceneEventsCallTheirHandlersInTheOrderAdded)
{
    SceneManager::Internal_SceneLoaded(Scene{5}, 1);
    EXPECT_TRUE(s_Heard.empty()) << "no handlers, nothing to do";

    // The second handler is added first, so the expected order can only come from the order of
    // adding.
    SceneManager::add_sceneLoaded(&SecondLoadedHandler);
    SceneManager::add_sceneLoaded(&FirstLoadedHandler);
    SceneManager::add_activeSceneChanged(&ActiveChangedHandler);
    SceneManager::Internal_SceneLoaded(Scene{5}, 1);
    SceneManager::Internal_ActiveSceneChanged(Scene{0}, Scene{5});
    // Leaves no entry in the expected list, as no handler can be added for this event.
    SceneManager::Internal_SceneUnloaded(Scene{5});
    SceneManager::remove_sceneLoaded(&SecondLoadedHandler);
    // Only the first handler is left, so this adds "first 7 0". The change of active scene below
    // adds nothing, because its handler was removed just before.
    SceneManager::Internal_SceneLoaded(Scene{7}, 0);
    SceneManager::remove_activeSceneChanged(&ActiveChangedHandler);
    SceneManager::Internal_ActiveSceneChanged(Scene{5}, Scene{7});
    const std::vector<std::string> expected = {"second 5 1", "first 5 1", "active 0 5", "first 7 0"};
    EXPECT_EQ(expected, s_Heard);
    // The event record outlives the test body, so the last handler is taken out again.
    SceneManager::remove_sceneLoaded(&FirstLoadedHandler);
}

TEST_F(SceneManagerScriptTest, ScenesEqualOnlyBoxedScenesWithTheirHandle)
{
    const Scene none;
    const Scene other{3};
    // Has the same value as the invalid scene's handle, so only the class check can tell the two
    // boxed values apart.
    const int32_t zero = 0;
    ScriptRuntime::Ref<ScriptRuntime::Object> boxedNone(ScriptRuntime::Box(ScriptRuntime::ClassOf<Scene>(), &none));
    ScriptRuntime::Ref<ScriptRuntime::Object> boxedOther(ScriptRuntime::Box(ScriptRuntime::ClassOf<Scene>(), &other));
    ScriptRuntime::Ref<ScriptRuntime::Object> boxedZero(ScriptRuntime::Box(ScriptRuntime::ClassOfValue<int32_t>(), &zero));
    // The invalid scene equals another invalid scene, as handles are compared without asking
    // whether they name a scene.
    EXPECT_TRUE(none.Equals(boxedNone.Get()));
    EXPECT_FALSE(none.Equals(boxedOther.Get()));
    EXPECT_FALSE(none.Equals(boxedZero.Get()));
    EXPECT_FALSE(none.Equals(nullptr));
}
} // namespace
