#pragma once
// Test support: the core script API on the real player loop. The core module's own
// script classes (yield instructions, handles, behaviours) with the class cache and the
// engine's internal calls behind them, script behaviours of a test image attached to
// game objects, and the player loop stepped frame by frame on a fake clock. Test
// programs that use it link the core bindings (PlatformBindings_Core) too.

#include <gtest/gtest.h>

#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoopTestSupport.h"
#include "Runtime/Nova/GameObjectBindings.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Nova/NovaBindings.h"
#include "Runtime/Nova/NovaCoroutine.h"
#include "Runtime/Nova/TransformScriptCalls.h"
#include "Runtime/Nova/TypeOrderTable.h"
#include "PlatformBindings/Core/AsyncOperationBindings.h"
#include "PlatformBindings/Core/DebugBindings.h"
#include "PlatformBindings/Core/TimeBindings.h"
#include "Runtime/ScriptBindings/ScriptingClassProxy.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptingLogBindings.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

class ScriptLoopTest : public GameObjectTest
{
protected:
    // The image of the tests' own behaviour classes.
    static constexpr const char* kTestImage = "ScriptLoop.Tests.dll";

    void RegisterMoreTestClasses() override
    {
        RegisterNovaManagerClass();
        RegisterNovaBehaviourClass();
        RegisterTimeManagerClass();
        RegisterDelayedCallManagerClass();
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Script loop tests");
        RegisterScriptingClassProxies();
        RegisterNovaInternalCalls();
        RegisterTimeInternalCalls();
        RegisterScriptLogInternalCalls();
        RegisterDebugBindingsInternalCalls();
        RegisterAsyncOperationInternalCalls();
        RegisterTransformInternalCalls();
        RegisterGameObjectInternalCalls();
        TypeOrderTable::Initialize();
        m_Loop.Start([this] { StartManager(); });
        m_LiveCoroutinesAtStart = Coroutine::GetLiveCount();
    }
    void TearDown() override
    {
        DestroyCreatedGameObjects();
        m_Loop.ClearDelayedCalls();
        ScriptRuntime::CollectGarbage();
        EXPECT_EQ(m_LiveCoroutinesAtStart, Coroutine::GetLiveCount()) << "every coroutine record is freed";
        m_Loop.Stop();
        if (m_Manager != nullptr)
            Object::DestroyPersistentAware(m_Manager);
        m_Manager = nullptr;
        TypeOrderTable::Cleanup();
        GameObjectTest::TearDown();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
    }

    // The script manager over the facade, the core module and the test image, loaded as
    // the player loads it.
    void StartManager()
    {
        m_Manager = NewObject<NovaManager>();
        dynamic_array<core::string> names(kMemTempAlloc);
        names.push_back(core::string("NuvroEngine.dll", kMemString));
        names.push_back(core::string("NuvroEngine.CoreModule.dll", kMemString));
        names.push_back(core::string(kTestImage, kMemString));
        for (const char* image : m_MoreImages)
            names.push_back(core::string(image, kMemString));
        dynamic_array<int32_t> types(kMemTempAlloc);
        types.push_back(0);
        types.push_back(2);
        types.resize_initialized(names.size(), 0);
        m_Manager->SetAssemblies(names, types);
        m_Manager->OnLoaded(kDefaultAwakeFromLoad);
    }

    // A script behaviour of the class on a new active game object, awake and enabled.
    template<typename ScriptClass>
    NovaBehaviour* AddScript(const char* name = "script")
    {
        GameObject* gameObject = MakeGameObject(name);
        NovaBehaviour* behaviour = NewObject<NovaBehaviour>();
        behaviour->GetManagedReference().SetScriptByClass(*behaviour, ScriptRuntime::ClassOf<ScriptClass>(), nullptr);
        gameObject->AppendComponent(behaviour);
        gameObject->SetActive(true);
        return behaviour;
    }
    template<typename ScriptClass>
    static ScriptClass& ScriptOf(NovaBehaviour* behaviour)
    {
        return *static_cast<ScriptClass*>(behaviour->GetInstance());
    }
    // A script behaviour of the class added to the object, whose active state it leaves.
    template<typename ScriptClass>
    ScriptRuntime::Ref<ScriptClass> AddScriptOn(GameObject* gameObject)
    {
        NovaBehaviour* behaviour = NewObject<NovaBehaviour>();
        behaviour->GetManagedReference().SetScriptByClass(*behaviour, ScriptRuntime::ClassOf<ScriptClass>(), nullptr);
        gameObject->AppendComponent(behaviour);
        return ScriptRuntime::Ref<ScriptClass>(&ScriptOf<ScriptClass>(behaviour));
    }
    // A script behaviour of the class on a new object (under the parent), active when asked.
    template<typename ScriptClass>
    ScriptRuntime::Ref<ScriptClass> AddSceneScript(const char* name, bool activate = true, Transform* parent = nullptr)
    {
        GameObject* gameObject = MakeGameObject(name, parent);
        ScriptRuntime::Ref<ScriptClass> script = AddScriptOn<ScriptClass>(gameObject);
        if (activate)
            gameObject->Activate();
        return script;
    }

    PlayerLoopDriver m_Loop;
    NovaManager* m_Manager = nullptr;
    // Images of product script classes the manager loads besides the test image; set
    // before SetUp.
    std::vector<const char*> m_MoreImages;
    int m_LiveCoroutinesAtStart = 0;
};
