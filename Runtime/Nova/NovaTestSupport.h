#pragma once
// Test support for the script asset, method cache and script reference: game objects
// and behaviours, the script runtime started, the engine's core script classes as small
// stand-ins (registered in NovaTestClassesTests.cpp), a script manager whose assemblies
// are open, and a native script host registered as "NovaBehaviour".

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Nova/NovaScript.h"
#include "Runtime/Nova/NovaScriptCache.h"
#include "Runtime/Nova/SerializableManagedRef.h"
#include "Runtime/Nova/TestGUIStyleClass.h"
#include "Runtime/Nova/TypeOrderTable.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace NovaTestClasses
{
inline constexpr const char* kCoreImage = "NuvroEngine.CoreModule.dll";
inline constexpr const char* kGameImage = "Assembly-Game.dll";

class EngineObject : public ScriptRuntime::Object
{
public:
    void* m_CachedPtr;
};
class RenderTexture : public EngineObject
{
};
// The script class "NuvroEngine.NovaBehaviour".
class NovaBehaviourScript : public EngineObject
{
};
class ScriptableObject : public EngineObject
{
};
// The default execution order of a class: 7 for the classes named "Ordered".
class AttributeHelperEngine : public ScriptRuntime::Object
{
public:
    static int32_t GetDefaultExecutionOrderFor(ScriptRuntime::Ref<ScriptRuntime::Object> type);
    // "Player" requires ScriptableObject (and a null entry), and its parent type
    // NovaBehaviour forbids a second one; the classes a test lists in s_Requirements
    // require what it lists; other classes answer null.
    static ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<ScriptRuntime::Object>>> GetRequiredComponents(ScriptRuntime::Ref<ScriptRuntime::Object> type);
    static ScriptRuntime::Ref<ScriptRuntime::Object> GetParentTypeDisallowingMultipleInclusion(ScriptRuntime::Ref<ScriptRuntime::Object> type);
    // Calls of the three queries.
    static inline int s_Queries = 0;
    // A test's own requirements, class by class; the test empties it when done.
    static inline std::vector<std::pair<ScriptingClassPtr, std::vector<ScriptingClassPtr>>> s_Requirements;
};

// What coroutines yield, and the reflection call of behaviours.
class YieldInstruction : public ScriptRuntime::Object
{
};
class WaitForSeconds : public YieldInstruction
{
public:
    void ctor(float seconds) { m_Seconds = seconds; }
    float m_Seconds;
};
class WaitForFixedUpdate : public YieldInstruction
{
};
class WaitForEndOfFrame : public YieldInstruction
{
};
// The script side of a coroutine record; its finaliser releases the record.
class CoroutineObject : public YieldInstruction
{
public:
    ~CoroutineObject() override;
    void* m_Ptr;
};
class SetupCoroutine : public ScriptRuntime::Object
{
public:
    // Records each call as "InvokeMember <name>" and calls nothing.
    static ScriptRuntime::Ref<ScriptRuntime::Object> InvokeMember(ScriptRuntime::Ref<ScriptRuntime::Object> target, ScriptRuntime::Ref<System::String> name,
                                                                  ScriptRuntime::Ref<ScriptRuntime::Object> argument);
    // Records "InvokeMoveNext", advances the enumerator and writes whether it moved.
    static void InvokeMoveNext(ScriptRuntime::Ref<ScriptRuntime::Object> enumerator, bool* moved);
    static inline std::vector<std::string> s_Calls;
};

// What the field serialization selects by, and one value type of its rows.
class SerializeFieldMarker : public ScriptRuntime::Object
{
};
// Names a field's former serialized name; FormerName declares one on a field.
class FormerNameMarker : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<System::String> m_oldName;
};
ScriptRuntime::Field& FormerName(ScriptRuntime::Field& field, const char* oldName);
class SerializePrivateVariablesMarker : public ScriptRuntime::Object
{
};
struct SerializationCallbackReceiverTag;
struct Vector3
{
    float x;
    float y;
    float z;
};
// Kept column by column: element row R, column C at float R + 4 * C.
struct Matrix4x4
{
    float m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33;
};
struct Rect
{
    float x;
    float y;
    float width;
    float height;
};
struct LayerMask
{
    uint32_t m_Mask;
};
struct Color32
{
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;
};

// Script classes over a native curve, gradient and rectangle offset, whose
// constructors create the native value and whose finalisers free it.
class CurveObject : public ScriptRuntime::Object
{
public:
    void ctor();
    ~CurveObject() override;
    void* m_Ptr;
};
class GradientObject : public ScriptRuntime::Object
{
public:
    void ctor();
    ~GradientObject() override;
    void* m_Ptr;
};
class RectOffsetObject : public ScriptRuntime::Object
{
public:
    void ctor();
    ~RectOffsetObject() override;
    void* m_Ptr;
};

// Entries() leaves the style class (TestGUIStyleClass.h) out, as a build without the
// immediate-mode GUI does; EntriesWithStyleClass() adds it.
CoreModuleHostEntries Entries();
CoreModuleHostEntries EntriesWithStyleClass();

// The native host of script instances.
class ScriptHost : public Behaviour, public IManagedObjectHost
{
public:
    ScriptHost(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    bool QueryFlag8() const override { return true; }
    void CleanupBeforeDestroy() override
    {
        m_Reference.ReleaseInstance(*this);
        Behaviour::CleanupBeforeDestroy();
    }
    SerializableManagedRef& GetManagedReference() override { return m_Reference; }
    const SerializableManagedRef& GetManagedReference() const override { return m_Reference; }
    void ReleaseManagedObject() override { m_Reference.ReleaseInstance(*this); }

    ManagedNovaBehaviourRef m_Reference;
};
} // namespace NovaTestClasses

class NovaTest : public GameObjectTest
{
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Nova Tests");
        m_InstalledGetter = GetCoreModuleHostEntriesGetter();
        SetCoreModuleHostEntriesGetter(&NovaTestClasses::Entries);
        TypeOrderTable::Initialize();
    }
    void TearDown() override
    {
        DestroyManager();
        TypeOrderTable::Cleanup();
        SetCoreModuleHostEntriesGetter(m_InstalledGetter);
        GameObjectTest::TearDown();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
    }
    void RegisterMoreTestClasses() override
    {
        RegisterNovaManagerClass();
        RegisterTextAssetClass();
        RegisterNovaScriptClass();
        RegisterScriptHostClass();
    }
    // The class registered as "NovaBehaviour"; the behaviour tests register the real one.
    virtual void RegisterScriptHostClass()
    {
        RegisterObjectClass({&NovaTestClasses::ScriptHost::s_Type, Behaviour::GetTypeStatic(), "NovaBehaviour", "", "Core", 114,
                             sizeof(NovaTestClasses::ScriptHost), &ProduceObjectOfType<NovaTestClasses::ScriptHost>});
    }

    // A loaded script manager: assemblies open, class tables built.
    NovaManager& MakeManager(std::initializer_list<const char*> names = {"NuvroEngine.dll", NovaTestClasses::kCoreImage, NovaTestClasses::kGameImage},
                             std::initializer_list<int32_t> types = {0, 2, 0})
    {
        DestroyManager();
        m_Manager = NewObject<NovaManager>();
        dynamic_array<core::string> list(kMemTempAlloc);
        for (const char* name : names)
            list.push_back(core::string(name, kMemString));
        dynamic_array<int32_t> flags(kMemTempAlloc);
        for (int32_t value : types)
            flags.push_back(value);
        flags.resize_initialized(list.size(), 0);
        m_Manager->SetAssemblies(list, flags);
        m_Manager->OpenAssemblies();
        m_Manager->InitializeScriptClasses();
        m_Manager->BuildNativeTypeClassTables();
        return *m_Manager;
    }
    void DestroyManager()
    {
        if (m_Manager != nullptr)
            Object::DestroyPersistentAware(m_Manager);
        m_Manager = nullptr;
    }
    // A script asset naming the class, resolved against the manager's assemblies.
    NovaScript* MakeScript(const char* className, const char* nameSpace = "Game", const char* assembly = NovaTestClasses::kGameImage, int32_t order = 0)
    {
        NovaScript* script = NewObject<NovaScript>();
        script->SetNames(className, nameSpace, assembly);
        script->SetExecutionOrder(order);
        if (m_Manager != nullptr)
            m_Manager->AddScript(script->GetInstanceID());
        script->OnLoaded(kDefaultAwakeFromLoad);
        return script;
    }
    NovaTestClasses::ScriptHost* MakeHost(GameObject* owner)
    {
        NovaTestClasses::ScriptHost* host = NewObject<NovaTestClasses::ScriptHost>();
        if (owner != nullptr)
            owner->AppendComponent(host);
        return host;
    }

    NovaManager* m_Manager = nullptr;
    CoreModuleHostEntriesGetter m_InstalledGetter = nullptr;
};
