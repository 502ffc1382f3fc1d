/*
 * Checks the link between native objects and their script wrappers in both directions. The script
 * classes are registered under names that match, miss or clash with the names of the native types,
 * and the fixture registers those types and directs the host entries to the test classes. Tests
 * that need a wrapper class to be found call LoadClassTables first, because GetScriptingWrapper
 * gives null without a manager. The connecting test makes its wrappers itself and so needs no
 * tables.
 */
#include "Runtime/Scripting/ScriptingWrapper.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/Scripting.h"

namespace WrapperTestClasses
{
// Root of the wrapper classes. WrapEntries names it as the object class, so
// GetNativeTypeForScriptClass gives a native type only for this class and those below it.
class WrapObject : public ScriptRuntime::Object
{
public:
    // The classes derived from WrapObject inherit this field; WrapLoose, which stands outside that
    // line, has none.
    void* m_CachedPtr;
};
class WrapThing : public WrapObject
{
};
class WrapBehaviour : public WrapObject
{
};
class WrapScriptable : public WrapObject
{
};
class WrapGameBehaviour : public WrapBehaviour
{
};
class WrapGameConfig : public WrapScriptable
{
};
class WrapHostedThing : public WrapObject
{
};
class WrapLoose : public ScriptRuntime::Object
{
};
// Makes the first listed assembly, which forwards to the module assemblies, exist.
class WrapFacadeMarker : public ScriptRuntime::Object
{
};

class NativeWrapThing : public EditorExtension
{
public:
    using EditorExtension::EditorExtension;
    const TypeRecord* GetTypeInfo() const override { return &s_Type; }
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    static inline TypeRecord s_Type;
};
// No script class carries this type's name, so its wrapper class has to be found one step up, at
// NativeWrapThing.
class NativeWrapThingChild : public NativeWrapThing
{
public:
    using NativeWrapThing::NativeWrapThing;
    const TypeRecord* GetTypeInfo() const override { return &s_Type; }
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    static inline TypeRecord s_Type;
};
// Has no script class of its own. The search in GetScriptingWrapper stops before it reaches
// Object, so WrapObject does not serve as a fallback and the result is null.
class NativeWrapLonely : public EditorExtension
{
public:
    using EditorExtension::EditorExtension;
    const TypeRecord* GetTypeInfo() const override { return &s_Type; }
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    static inline TypeRecord s_Type;
};
class NativeWrapBehaviour : public EditorExtension
{
public:
    using EditorExtension::EditorExtension;
    // This flag makes GetScriptingWrapper return null before it looks for a class.
    // NativeWrapHostedThing inherits it.
    bool QueryFlag8() const override { return true; }
    const TypeRecord* GetTypeInfo() const override { return &s_Type; }
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    static inline TypeRecord s_Type;
};
// Lies in the behaviour family by its base type, while the script class of the same name is not a
// behaviour class. The mismatch exercises the family check in GetNativeTypeForScriptClass.
class NativeWrapHostedThing : public NativeWrapBehaviour
{
public:
    using NativeWrapBehaviour::NativeWrapBehaviour;
    const TypeRecord* GetTypeInfo() const override { return &s_Type; }
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    static inline TypeRecord s_Type;
};
} // namespace WrapperTestClasses

using namespace WrapperTestClasses;

#define WRAP_IMAGE "NuvroEngine.WrapTestModule.dll"
NUVRO_SCRIPT_CLASS(WrapObject, ScriptRuntime::Object, WRAP_IMAGE, "NuvroEngine", "Object")
{
    c.Field("m_CachedPtr", &WrapObject::m_CachedPtr);
    c.Kind(ScriptRuntime::kKindEngineObjectWrapper);
}
NUVRO_SCRIPT_CLASS(WrapThing, WrapObject, WRAP_IMAGE, "NuvroEngine", "NativeWrapThing") {}
NUVRO_SCRIPT_CLASS(WrapBehaviour, WrapObject, WRAP_IMAGE, "NuvroEngine", "NovaBehaviour") {}
// No native type is registered by this test under this name; the mapping swaps it for
// "NovaBehaviour", and only when the namespace is NuvroEngine as well.
NUVRO_SCRIPT_CLASS(WrapScriptable, WrapObject, WRAP_IMAGE, "NuvroEngine", "ScriptableObject") {}
// "Player" matches no native type registered here, so the mapping has to go on to the parent
// class.
NUVRO_SCRIPT_CLASS(WrapGameBehaviour, WrapBehaviour, "Wrap.Game.dll", "Game", "Player") {}
NUVRO_SCRIPT_CLASS(WrapGameConfig, WrapScriptable, "Wrap.Game.dll", "Game", "Settings") {}
NUVRO_SCRIPT_CLASS(WrapHostedThing, WrapObject, "Wrap.Game.dll", "Game", "NativeWrapHostedThing") {}
NUVRO_SCRIPT_CLASS(WrapFacadeMarker, ScriptRuntime::Object, "NuvroEngine.dll", "NuvroEngine", "WrapFacadeMarker") {}
// Shares its short name with WrapThing but does not derive from WrapObject. It must map to no
// native type, which shows that a matching name alone is not enough.
NUVRO_SCRIPT_CLASS(WrapLoose, ScriptRuntime::Object, "Wrap.Game.dll", "Game", "NativeWrapThing") {}

namespace
{
// The behaviour and scriptable object entries decide which classes count as behaviour classes; a
// class below neither of them may not map into the NovaBehaviour family.
CoreModuleHostEntries WrapEntries()
{
    CoreModuleHostEntries entries;
    entries.objectClass = ScriptRuntime::ClassOf<WrapObject>();
    entries.novaBehaviourClass = ScriptRuntime::ClassOf<WrapBehaviour>();
    entries.scriptableObjectClass = ScriptRuntime::ClassOf<WrapScriptable>();
    return entries;
}

class ScriptingWrapperTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        // GetNativeTypeForScriptClass returns null for every class while the object class entry is
        // null, so the mapping test depends on this getter.
        SetCoreModuleHostEntriesGetter(&WrapEntries);
    }
    void RegisterTestClasses() override
    {
        ScriptHostTest::RegisterTestClasses();
        // The second member is the base type. GetScriptingWrapper climbs from type to base type,
        // so these links decide which class a derived type ends up with.
        RegisterObjectClass({&NativeWrapThing::s_Type, EditorExtension::GetTypeStatic(), "NativeWrapThing", "", "WrapTest", 91001, sizeof(NativeWrapThing),
                             &ProduceObjectOfType<NativeWrapThing>});
        RegisterObjectClass({&NativeWrapThingChild::s_Type, &NativeWrapThing::s_Type, "NativeWrapThingChild", "", "WrapTest", 91002,
                             sizeof(NativeWrapThingChild), &ProduceObjectOfType<NativeWrapThingChild>});
        RegisterObjectClass({&NativeWrapLonely::s_Type, EditorExtension::GetTypeStatic(), "NativeWrapLonely", "", "WrapTest", 91003,
                             sizeof(NativeWrapLonely), &ProduceObjectOfType<NativeWrapLonely>});
        // Registered as "NovaBehaviour", not under its C++ name, because
        // GetNativeTypeForScriptClass finds the root of the behaviour family by that name.
        RegisterObjectClass({&NativeWrapBehaviour::s_Type, EditorExtension::GetTypeStatic(), "NovaBehaviour", "", "WrapTest", 114,
                             sizeof(NativeWrapBehaviour), &ProduceObjectOfType<NativeWrapBehaviour>});
        RegisterObjectClass({&NativeWrapHostedThing::s_Type, &NativeWrapBehaviour::s_Type, "NativeWrapHostedThing", "", "WrapTest", 91004,
                             sizeof(NativeWrapHostedThing), &ProduceObjectOfType<NativeWrapHostedThing>});
    }
    // Makes the manager and fills the tables that GetClassForNativeType reads. It is kept out of
    // SetUp so that a test can run without a manager.
    void LoadClassTables()
    {
        NovaManager& manager = MakeOpenManager({"NuvroEngine.dll", WRAP_IMAGE, "Wrap.Game.dll"}, {0, 2, 0});
        manager.BuildNativeTypeClassTables();
    }
};

TEST_F(ScriptingWrapperTest, AnObjectHasOneWrapperUntilItIsDestroyed)
{
    LoadClassTables();
    NativeWrapThing* thing = NewObject<NativeWrapThing>();
    // The reference keeps the wrapper alive after its native object is destroyed, so that its
    // cleared pointer can still be read below.
    ScriptRuntime::Ref<ScriptRuntime::Object> wrapper(Scripting::GetScriptingWrapper(thing));
    ASSERT_NE(nullptr, wrapper.Get());
    EXPECT_EQ(ScriptRuntime::ClassOf<WrapThing>(), Scripting::GetObjectClass(wrapper.Get()));
    EXPECT_EQ(wrapper.Get(), Scripting::GetScriptingWrapper(thing)) << "a second request returns the same wrapper";
    EXPECT_EQ(wrapper.Get(), Scripting::GetScriptingWrapperForInstanceID(thing->GetInstanceID()));
    EXPECT_EQ(thing, Scripting::GetCachedPtr(wrapper.Get()));
    // Copied now because the native object can no longer be asked for its ID once it is destroyed.
    const int id = thing->GetInstanceID();
    EXPECT_EQ(id, Scripting::GetInstanceIDFromScriptingWrapper(wrapper.Get()));

    Object::DestroyPersistentAware(thing);
    EXPECT_EQ(nullptr, Scripting::GetCachedPtr(wrapper.Get()));
    EXPECT_EQ(0, Scripting::GetInstanceIDFromScriptingWrapper(wrapper.Get()));
    // The old ID no longer leads to an object, so the lookup passes null on and no new wrapper is
    // made.
    EXPECT_EQ(nullptr, Scripting::GetScriptingWrapperForInstanceID(id));
    EXPECT_EQ(0, Scripting::GetInstanceIDFromScriptingWrapper(nullptr));
    EXPECT_EQ(nullptr, Scripting::GetScriptingWrapperForInstanceID(0));
}

TEST_F(ScriptingWrapperTest, TheClassComesFromTheNearestNativeTypeWithOne)
{
    LoadClassTables();
    struct Case
    {
        Object* native;
        ScriptingClassPtr expected;
    };
    // The child type has no class and takes the one of its base, WrapThing. The lonely type climbs
    // as far as Object and gets nothing, and the two behaviour types are refused by their flag
    // before the climb starts.
    const Case cases[] = {
        {NewObject<NativeWrapThing>(), ScriptRuntime::ClassOf<WrapThing>()},
        {NewObject<NativeWrapThingChild>(), ScriptRuntime::ClassOf<WrapThing>()},
        {NewObject<NativeWrapLonely>(), nullptr},
        {NewObject<NativeWrapBehaviour>(), nullptr},   // script behaviours get no wrapper here
        {NewObject<NativeWrapHostedThing>(), nullptr},
        {nullptr, nullptr},
    };
    for (const Case& test : cases)
    {
        ScriptingObjectPtr wrapper = Scripting::GetScriptingWrapper(test.native);
        // A missing wrapper is compared as a null class, which lets one table hold both outcomes
        // and keeps GetObjectClass from being called on null.
        EXPECT_EQ(test.expected, wrapper != nullptr ? Scripting::GetObjectClass(wrapper) : nullptr)
            << (test.native != nullptr ? test.native->GetTypeInfo()->className : "null");
    }
}

TEST_F(ScriptingWrapperTest, WithoutAScriptManagerNoWrapperIsMade)
{
    NativeWrapThing* thing = NewObject<NativeWrapThing>();
    // LoadClassTables is left out on purpose: the object itself is valid and its type has a
    // matching script class, so the absent manager is what yields null.
    EXPECT_EQ(nullptr, Scripting::GetScriptingWrapper(thing));
}

TEST_F(ScriptingWrapperTest, ConnectingKeepsTheFirstWrapper)
{
    NativeWrapThing* thing = NewObject<NativeWrapThing>();
    // Both wrappers are made directly from the class and start unbound, so the two calls below
    // compete for the same native object.
    ScriptRuntime::Ref<ScriptRuntime::Object> first(Scripting::NewObject(ScriptRuntime::ClassOf<WrapThing>()));
    ScriptRuntime::Ref<ScriptRuntime::Object> second(Scripting::NewObject(ScriptRuntime::ClassOf<WrapThing>()));
    EXPECT_EQ(first.Get(), Scripting::ConnectScriptingWrapper(first.Get(), thing));
    // The return value is the wrapper that is in force, not the one passed in. Callers must go on
    // with the result, since the second wrapper was never bound.
    EXPECT_EQ(first.Get(), Scripting::ConnectScriptingWrapper(second.Get(), thing));
    EXPECT_EQ(nullptr, Scripting::GetCachedPtr(second.Get())) << "the refused wrapper stays unbound";
    EXPECT_EQ(first.Get(), thing->GetScriptObjectHandle().Resolve());
}

TEST_F(ScriptingWrapperTest, ScriptClassesMapToTheNativeTypeThatHostsThem)
{
    LoadClassTables();
    struct Case
    {
        ScriptingClassPtr klass;
        const TypeRecord* expected;
    };
    // Player finds no type by its own name and reaches NovaBehaviour through its parent. Settings
    // climbs to ScriptableObject, which is looked up as NovaBehaviour. WrapHostedThing finds a
    // type by name, but the family check rejects it, so the climb goes on to Object. WrapLoose
    // fails the object class test before any name is looked up.
    const Case cases[] = {
        {ScriptRuntime::ClassOf<WrapThing>(), &NativeWrapThing::s_Type},
        {ScriptRuntime::ClassOf<WrapGameBehaviour>(), &NativeWrapBehaviour::s_Type},
        {ScriptRuntime::ClassOf<WrapGameConfig>(), &NativeWrapBehaviour::s_Type},  // ScriptableObject stands for NovaBehaviour
        {ScriptRuntime::ClassOf<WrapScriptable>(), &NativeWrapBehaviour::s_Type},
        // Not a behaviour class: its name's native type lies in the behaviour family.
        {ScriptRuntime::ClassOf<WrapHostedThing>(), Object::GetTypeStatic()},
        {ScriptRuntime::ClassOf<WrapLoose>(), nullptr},
        {nullptr, nullptr},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.expected, Scripting::GetNativeTypeForScriptClass(test.klass)) << (test.klass != nullptr ? Scripting::GetClassName(test.klass) : "null");
}
} // namespace
