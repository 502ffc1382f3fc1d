#pragma once
// Test support: the physics front end with its script side, over the engine's own calls.
// The script runtime runs with the core and physics modules' assemblies open, the physics
// manager's queries run on the test query engine, and script objects are made bound to
// new engine components.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Dynamics/Bindings/PhysicsBindings.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/TestPhysicsQueryEngine.h"
#include "Runtime/Nova/GameObjectBindings.h"
#include "Runtime/Nova/NovaBindings.h"
#include "Runtime/Scripting/EngineScriptManagerTestSupport.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/PhysicsModule/Physics.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

class PhysicsScriptTest : public PhysicsTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        PhysicsTest::RegisterMoreTestClasses();
        RegisterNovaManagerClass();
    }
    void SetUp() override
    {
        PhysicsTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Physics script tests");
        RegisterPhysicsInternalCalls();
        RegisterNovaInternalCalls();
        RegisterGameObjectInternalCalls();
        OpenAssemblies({"NuvroEngine.dll", "NuvroEngine.CoreModule.dll", "NuvroEngine.PhysicsModule.dll"});
        m_Manager->GetPhysicsQuery().SetEngine(&m_Engine);
    }
    void TearDown() override
    {
        m_Wrappers.clear();
        if (m_Scripts != nullptr)
            ::Object::DestroyPersistentAware(m_Scripts);
        m_Scripts = nullptr;
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        PhysicsTest::TearDown();
    }
    // A script manager over the assemblies named, whose classes stand for the native types.
    void OpenAssemblies(std::initializer_list<const char*> names)
    {
        if (m_Scripts != nullptr)
            ::Object::DestroyPersistentAware(m_Scripts);
        m_Scripts = NewEngineScriptManager(names);
    }

    // The script object of the native one (made on first use), kept for the test.
    template<typename Script>
    Script* ScriptOf(::Object* native)
    {
        ScriptingObjectPtr wrapper = Scripting::GetScriptingWrapper(native);
        if (wrapper == nullptr)
        {
            ScriptRuntime::Ref<Script> made = ScriptRuntime::New<Script>();
            wrapper = Scripting::ConnectScriptingWrapper(made.Get(), native);
        }
        m_Wrappers.push_back(ScriptRuntime::Ref<ScriptRuntime::Object>(wrapper));
        return static_cast<Script*>(wrapper);
    }
    // A script object of the class bound to nothing.
    template<typename Script>
    Script* Unbound()
    {
        ScriptRuntime::Ref<Script> made = ScriptRuntime::New<Script>();
        m_Wrappers.push_back(ScriptRuntime::Ref<ScriptRuntime::Object>(made.Get()));
        return made.Get();
    }

    // A unit box at the position given, on the layer given.
    BoxCollider* MakeBox(const char* name, const Vector3f& position, uint32_t layer = 0, bool trigger = false)
    {
        GameObject* gameObject = MakeGameObject(name);
        gameObject->SetLayer(layer);
        TransformOf(gameObject)->SetPosition(position);
        BoxCollider* box = Add<BoxCollider>(gameObject);
        box->ResetToDefaults();
        gameObject->Activate();
        box->SetIsTrigger(trigger);
        SyncTransforms();
        return box;
    }

    TestPhysicsQueryEngine m_Engine;
    NovaManager* m_Scripts = nullptr;
    std::vector<ScriptRuntime::Ref<ScriptRuntime::Object>> m_Wrappers;
};

// The class of the exception the call raised; "" when it raised none.
template<typename F>
std::string PhysicsScriptErrorOf(F call)
{
    try
    {
        call();
    }
    catch (ScriptRuntime::ScriptException& exception)
    {
        return ScriptRuntime::GetObjectClass(exception.GetException())->FullName();
    }
    return "";
}
