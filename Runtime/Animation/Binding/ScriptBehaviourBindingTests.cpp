/*
 * Binds the fields of a live script behaviour through the generic binding registry, then writes
 * and reads them through the bound records. Lookups by key come first, then the conversion of
 * values and object references, and last the unloading of the script domain. The fixture empties
 * the registry during set-up, so the table counts checked along the way are exact.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Animation/Binding/CurveBinding.h"
#include "Runtime/Animation/Binding/GenericBindingRegistry.h"
#include "Runtime/Animation/Binding/ScriptBehaviourTestSupport.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Scripting/Scripting.h"

using namespace kolvex;

namespace
{
using ScriptBehaviourBindingTest = ScriptBehaviourTest;
} // namespace

TEST_F(ScriptBehaviourBindingTest, ScriptFieldsBindThroughTheirClassTable)
{
    GameObject* gameObject = MakeGameObject("Player");
    NovaBehaviour* first = AddMover(gameObject);
    // The fields live inside the script instance, so without one there is nothing to bind to or to
    // read back.
    ASSERT_TRUE(first->HasLiveInstance());
    GenericBindingRegistry& registry = GetGenericBindingRegistry();
    const TypeRecord* behaviourType = NovaBehaviour::GetTypeStatic();
    Transform& transform = *TransformOf(gameObject);

    // The reference flag of a key has to agree with the field: "speed" asked for as a reference
    // and "target" asked for as a value both stay unbound, just like an unknown name. The
    // enumeration reports int as its value type but keeps a kind of its own.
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
        // Fresh for each case, so a kind or target from an earlier bind cannot make a failed one
        // look right.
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
    // An enumeration stores a whole number, so 1.6 is rounded to 2 and reads back as 2.0.
    EXPECT_TRUE(registry.SetFloat(mode, 1.6f));
    EXPECT_EQ(2.5f, Field<float>(first, "speed"));
    EXPECT_EQ(2, Field<int32_t>(first, "mode"));
    EXPECT_EQ(2.0f, registry.GetFloat(mode));

    // An object-reference field holds the script side of the engine object.
    BoundCurve target;
    registry.Bind(registry.CreateGenericBinding(core::string(), behaviourType, 0, core::string("target"), true), transform, target);
    // An empty reference reads as instance ID 0.
    EXPECT_EQ(0, registry.GetPPtr(target));
    ScriptingExceptionPtr exception = nullptr;
    // Has to exist before the write, because the field stores this script object and not the
    // instance ID passed to SetPPtr.
    ASSERT_NE(nullptr, Scripting::NewObjectForNativeWithConstructor(m_TransformClass, &transform, &exception)) << "the transform's script side";
    EXPECT_TRUE(registry.SetPPtr(target, transform.GetInstanceID()));
    EXPECT_EQ(transform.GetInstanceID(), registry.GetPPtr(target));
    EXPECT_FALSE(registry.SetPPtr(target, transform.GetInstanceID())) << "the same object is no change";
    // Zero clears the field, which counts as a change because it still held the transform.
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
