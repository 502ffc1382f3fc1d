#include <gtest/gtest.h>

#include <cstring>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Animation/Binding/CurveBinding.h"
#include "Runtime/Animation/Binding/GenericBindingRegistry.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Nova/ScriptTransferHandlers.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

using namespace kolvex;

namespace
{
constexpr const char* kBindingImage = "Animated.Behaviours.dll";
CoreModuleHostEntries s_BindingEntries;

CoreModuleHostEntries BindingEntries()
{
    return s_BindingEntries;
}

// Script behaviours of a game class with a float, an int and an enumeration field, on the
// real behaviour host.
class ScriptBehaviourBindingTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterNovaManagerClass();
        RegisterNovaBehaviourClass();
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Script Behaviour Binding Tests");
        ScriptRuntime::ClassBuilder object(kBindingImage, "NuvroEngine", "Object");
        object.Kind(ScriptRuntime::kKindEngineObjectWrapper);
        object.AddField("m_CachedPtr", ScriptRuntime::TypeOfClass(ScriptRuntime::FindCorlibClass("System", "IntPtr")));
        ScriptRuntime::Class* behaviour = ScriptRuntime::ClassBuilder(kBindingImage, "NuvroEngine", "NovaBehaviour").Parent(object);
        ScriptRuntime::Class* component = ScriptRuntime::ClassBuilder(kBindingImage, "NuvroEngine", "Component").Parent(object);
        m_TransformClass = ScriptRuntime::ClassBuilder(kBindingImage, "NuvroEngine", "Transform").Parent(component);
        ScriptRuntime::ClassBuilder mode(kBindingImage, "Game", "Mode");
        mode.Enum(ScriptRuntime::FindCorlibClass("System", "Int32"));
        ScriptRuntime::ClassBuilder mover(kBindingImage, "Game", "Mover");
        mover.Parent(behaviour);
        mover.AddField("speed", ScriptRuntime::TypeOfClass(ScriptRuntime::FindCorlibClass("System", "Single")));
        mover.AddField("count", ScriptRuntime::TypeOfClass(ScriptRuntime::FindCorlibClass("System", "Int32")));
        mover.AddField("mode", ScriptRuntime::TypeOfClass(mode));
        mover.AddField("target", ScriptRuntime::TypeOfClass(m_TransformClass));
        m_Mover = mover;
        s_BindingEntries = CoreModuleHostEntries();
        s_BindingEntries.objectClass = object;
        s_BindingEntries.novaBehaviourClass = behaviour;
        m_InstalledGetter = GetCoreModuleHostEntriesGetter();
        SetCoreModuleHostEntriesGetter(&BindingEntries);
        // The field transfers find the core library's classes through the script manager.
        m_Manager = NewObject<NovaManager>();
        dynamic_array<core::string> names(kMemTempAlloc);
        names.push_back(core::string(kBindingImage, kMemString));
        dynamic_array<int32_t> flags(kMemTempAlloc);
        flags.push_back(0);
        m_Manager->SetAssemblies(names, flags);
        m_Manager->OpenAssemblies();
        m_Manager->InitializeScriptClasses();
        m_Manager->BuildNativeTypeClassTables();
        RegisterScriptTransferHandlers();
        GetGenericBindingRegistry().ClearAllTables();
    }
    void TearDown() override
    {
        GetGenericBindingRegistry().ClearAllTables();
        DestroyCreatedGameObjects();
        Object::DestroyPersistentAware(m_Manager);
        GameObjectTest::TearDown();
        SetCoreModuleHostEntriesGetter(m_InstalledGetter);
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
    }
    NovaBehaviour* AddMover(GameObject* gameObject)
    {
        NovaBehaviour* behaviour = NewObject<NovaBehaviour>();
        behaviour->GetManagedReference().SetScriptByClass(*behaviour, m_Mover, nullptr);
        gameObject->AppendComponent(behaviour);
        return behaviour;
    }
    template<typename T>
    T Field(NovaBehaviour* behaviour, const char* name) const
    {
        T value;
        std::memcpy(&value, reinterpret_cast<const char*>(behaviour->GetInstance()) + ScriptRuntime::FindField(m_Mover, name)->offset, sizeof(T));
        return value;
    }

    ScriptRuntime::Class* m_Mover = nullptr;
    ScriptRuntime::Class* m_TransformClass = nullptr;
    NovaManager* m_Manager = nullptr;
    CoreModuleHostEntriesGetter m_InstalledGetter = nullptr;
};
} // namespace

TEST_F(ScriptBehaviourBindingTest, ScriptFieldsBindThroughTheirClassTable)
{
    GameObject* gameObject = MakeGameObject("Player");
    NovaBehaviour* first = AddMover(gameObject);
    ASSERT_TRUE(first->HasLiveInstance());
    GenericBindingRegistry& registry = GetGenericBindingRegistry();
    const TypeRecord* behaviourType = NovaBehaviour::GetTypeStatic();
    Transform& transform = *TransformOf(gameObject);

    struct Case
    {
        const char* attribute;
        bool objectReference;
        const TypeRecord* valueType;
        int32_t kind;
    } cases[] = {
        {"speed", false, GetCoreValueType("float"), kBindFloat},
        {"count", false, GetCoreValueType("int"), kBindInt},
        {"mode", false, GetCoreValueType("int"), kBindEnum},
        {"speed", true, nullptr, kUnbound},
        {"target", true, Transform::GetTypeStatic(), kBindScriptObjectReference},
        {"target", false, nullptr, kUnbound},
        {"missing", false, nullptr, kUnbound},
    };
    for (const Case& c : cases)
    {
        BoundCurve bound;
        const GenericBinding binding = registry.CreateGenericBinding(core::string(), behaviourType, 0, core::string(c.attribute), c.objectReference);
        EXPECT_EQ(c.valueType, registry.Bind(binding, transform, bound)) << c.attribute;
        EXPECT_EQ(c.kind, bound.kind) << c.attribute;
        EXPECT_EQ(c.kind != kUnbound ? first : nullptr, bound.target) << c.attribute;
    }
    EXPECT_EQ(1u, registry.GetScriptTableCount()) << "one table per script class";

    BoundCurve speed, mode;
    registry.Bind(registry.CreateGenericBinding(core::string(), behaviourType, 0, core::string("speed"), false), transform, speed);
    registry.Bind(registry.CreateGenericBinding(core::string(), behaviourType, 0, core::string("mode"), false), transform, mode);
    EXPECT_TRUE(registry.SetFloat(speed, 2.5f));
    EXPECT_TRUE(registry.SetFloat(mode, 1.6f));
    EXPECT_EQ(2.5f, Field<float>(first, "speed"));
    EXPECT_EQ(2, Field<int32_t>(first, "mode"));
    EXPECT_EQ(2.0f, registry.GetFloat(mode));

    // An object-reference field holds the script side of the engine object.
    BoundCurve target;
    registry.Bind(registry.CreateGenericBinding(core::string(), behaviourType, 0, core::string("target"), true), transform, target);
    EXPECT_EQ(0, registry.GetPPtr(target));
    ScriptingExceptionPtr exception = nullptr;
    ASSERT_NE(nullptr, Scripting::NewObjectForNativeWithConstructor(m_TransformClass, &transform, &exception)) << "the transform's script side";
    EXPECT_TRUE(registry.SetPPtr(target, transform.GetInstanceID()));
    EXPECT_EQ(transform.GetInstanceID(), registry.GetPPtr(target));
    EXPECT_FALSE(registry.SetPPtr(target, transform.GetInstanceID())) << "the same object is no change";
    EXPECT_TRUE(registry.SetPPtr(target, 0));
    EXPECT_EQ(0, registry.GetPPtr(target));

    // A second behaviour of the class shares the table; binding targets the one running
    // the key's script, the first on the game object here.
    GameObject* other = MakeGameObject("Other");
    NovaBehaviour* second = AddMover(other);
    BoundCurve secondSpeed;
    registry.Bind(registry.CreateGenericBinding(core::string(), behaviourType, 0, core::string("speed"), false), *TransformOf(other), secondSpeed);
    EXPECT_EQ(second, secondSpeed.target);
    EXPECT_EQ(1u, registry.GetScriptTableCount());

    // Script classes may change when the script domain goes: their tables go with it.
    GetGlobalCallbacks().beforeDomainUnload.Invoke();
    EXPECT_EQ(0u, registry.GetScriptTableCount());
}
