/*
 * Builds script classes at run time, makes them known to the engine through a replaced host
 * entries getter and a script manager, and gives tests behaviours whose fields they can read from
 * instance memory. SetUp goes in order of dependence: runtime, classes, host entries, manager,
 * then an empty binding registry. TearDown removes the users of the runtime before shutting it
 * down. Derived fixtures add classes through a hook that runs in the middle of SetUp.
 */
#pragma once
// Test support: script behaviours on the real behaviour host, with a live script instance
// of a game class "Game.Mover" (a float "speed", an int "count", an enumeration "mode"
// and a reference "target" to the engine's Transform), over a script manager whose one
// assembly holds the stand-ins of the core script classes the host needs.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Animation/Binding/GenericBindingRegistry.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Nova/ScriptTransferHandlers.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace script_behaviour_test
{
// The classes are built under this name and the manager is given the same name to open, so the two
// uses must agree.
inline constexpr const char* kBindingImage = "Animated.Behaviours.dll";
// The installed getter is a plain function without access to the fixture, so its data has to live
// outside. Being inline, it is one object for all translation units.
inline CoreModuleHostEntries s_BindingEntries;

inline CoreModuleHostEntries BindingEntries()
{
    return s_BindingEntries;
}
} // namespace script_behaviour_test

class ScriptBehaviourTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // SetUp creates a manager and AddMover a behaviour through NewObject, so both classes are
        // registered here.
        RegisterNovaManagerClass();
        RegisterNovaBehaviourClass();
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        // The hooks cover the whole life of the domain: they go in before it is initialised and
        // come out after Shutdown.
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Script Behaviour Tests");
        ScriptRuntime::ClassBuilder object(script_behaviour_test::kBindingImage, "NuvroEngine", "Object");
        object.Kind(ScriptRuntime::kKindEngineObjectWrapper);
        // Added before any class is derived, so the behaviour and component classes below inherit
        // the field.
        object.AddField("m_CachedPtr", ScriptRuntime::TypeOfClass(ScriptRuntime::FindCorlibClass("System", "IntPtr")));
        ScriptRuntime::Class* behaviour = ScriptRuntime::ClassBuilder(script_behaviour_test::kBindingImage, "NuvroEngine", "NovaBehaviour").Parent(object);
        m_BehaviourClass = behaviour;
        ScriptRuntime::Class* component = ScriptRuntime::ClassBuilder(script_behaviour_test::kBindingImage, "NuvroEngine", "Component").Parent(object);
        m_TransformClass = ScriptRuntime::ClassBuilder(script_behaviour_test::kBindingImage, "NuvroEngine", "Transform").Parent(component);
        ScriptRuntime::ClassBuilder mode(script_behaviour_test::kBindingImage, "Game", "Mode");
        // The underlying type fixes the storage of "mode", which is why tests read that field as
        // int32_t.
        mode.Enum(ScriptRuntime::FindCorlibClass("System", "Int32"));
        ScriptRuntime::ClassBuilder mover(script_behaviour_test::kBindingImage, "Game", "Mover");
        mover.Parent(behaviour);
        mover.AddField("speed", ScriptRuntime::TypeOfClass(ScriptRuntime::FindCorlibClass("System", "Single")));
        mover.AddField("count", ScriptRuntime::TypeOfClass(ScriptRuntime::FindCorlibClass("System", "Int32")));
        mover.AddField("mode", ScriptRuntime::TypeOfClass(mode));
        mover.AddField("target", ScriptRuntime::TypeOfClass(m_TransformClass));
        m_Mover = mover;
        BuildMoreScriptClasses();
        // The static outlives a test, so it is reset first and no class of an earlier domain stays
        // in it.
        script_behaviour_test::s_BindingEntries = CoreModuleHostEntries();
        script_behaviour_test::s_BindingEntries.objectClass = object;
        script_behaviour_test::s_BindingEntries.novaBehaviourClass = behaviour;
        // Kept so that TearDown can put the previous getter back.
        m_InstalledGetter = GetCoreModuleHostEntriesGetter();
        SetCoreModuleHostEntriesGetter(&script_behaviour_test::BindingEntries);
        // The field transfers find the core library's classes through the script manager.
        m_Manager = NewObject<NovaManager>();
        dynamic_array<core::string> names(kMemTempAlloc);
        names.push_back(core::string(script_behaviour_test::kBindingImage, kMemString));
        for (const char* image : m_MoreImages)
            names.push_back(core::string(image, kMemString));
        // One flag per name, so this is sized after the extra images have been added.
        dynamic_array<int32_t> flags(names.size(), 0, kMemTempAlloc);
        m_Manager->SetAssemblies(names, flags);
        m_Manager->OpenAssemblies();
        m_Manager->InitializeScriptClasses();
        m_Manager->BuildNativeTypeClassTables();
        RegisterScriptTransferHandlers();
        // The registry is global, and tables from an earlier test would describe classes of a
        // domain that is gone.
        kolvex::GetGenericBindingRegistry().ClearAllTables();
    }
    void TearDown() override
    {
        kolvex::GetGenericBindingRegistry().ClearAllTables();
        // The behaviours refer to script instances, so they are destroyed while the manager and
        // the runtime still exist.
        DestroyCreatedGameObjects();
        Object::DestroyPersistentAware(m_Manager);
        GameObjectTest::TearDown();
        SetCoreModuleHostEntriesGetter(m_InstalledGetter);
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
    }
    // Fixtures that need more script classes build them here, before the script manager
    // opens its assemblies; classes in other images name them in m_MoreImages.
    virtual void BuildMoreScriptClasses() {}

    NovaBehaviour* AddMover(GameObject* gameObject)
    {
        NovaBehaviour* behaviour = NewObject<NovaBehaviour>();
        // The script is assigned before the component is attached, so the behaviour already has
        // its class when it joins the game object.
        behaviour->GetManagedReference().SetScriptByClass(*behaviour, m_Mover, nullptr);
        gameObject->AppendComponent(behaviour);
        return behaviour;
    }
    // Reads the raw bytes at the field's offset in the instance. The name must be a field of
    // `m_Mover` and T must have exactly its size, since neither is checked here.
    template<typename T>
    T Field(NovaBehaviour* behaviour, const char* name) const
    {
        T value;
        std::memcpy(&value, reinterpret_cast<const char*>(behaviour->GetInstance()) + ScriptRuntime::FindField(m_Mover, name)->offset, sizeof(T));
        return value;
    }

    ScriptRuntime::Class* m_BehaviourClass = nullptr; // "NuvroEngine.NovaBehaviour"
    ScriptRuntime::Class* m_Mover = nullptr;
    ScriptRuntime::Class* m_TransformClass = nullptr;
    NovaManager* m_Manager = nullptr;
    // Holds bare pointers, so the strings must live until SetUp has copied them into the name
    // list; literals do.
    std::vector<const char*> m_MoreImages;
    CoreModuleHostEntriesGetter m_InstalledGetter = nullptr;
};
