/*
 * Takes curve bindings through both of their steps: a path, class and attribute name first become
 * a GenericBinding of hashes and IDs, and that binding is then tied to a live object as a
 * BoundCurve, through which values are read and written. The fixture owns a handler that answers
 * with fixed numbers, so a test can tell from the result which route a binding took. The other
 * tests follow the routes for a game object's active state, animator attributes and serialized
 * engine fields. The registry comes from a global accessor, so a handler registered by a test has
 * to be withdrawn again.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Animation/Binding/CurveBinding.h"
#include "Runtime/Animation/Binding/GenericBindingRegistry.h"
#include "Runtime/Animation/Evaluation/HumanNames.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Utilities/CRC32.h"

using namespace kolvex;

namespace
{
// Serves one float property, "size", of any component.
class SizeBinding final : public ::KolvexAnimation::IGenericBinding
{
public:
    float GetFloatValue(const ::KolvexAnimation::BoundCurveRecord&) const override { return m_Size; }
    void SetFloatValue(const ::KolvexAnimation::BoundCurveRecord&, float value) const override { m_Size = value; }
    void SetObjectReferenceValue(const ::KolvexAnimation::BoundCurveRecord&, int32_t) const override {}
    int32_t GetObjectReferenceValue(const ::KolvexAnimation::BoundCurveRecord&) const override { return 0; }
    // Accepts a value curve on "size" and refuses the rest. The 77 stored here replaces the usual
    // name hash and comes back as the binding's attribute, which shows that the handler was asked.
    bool GenerateBinding(const char* attribute, bool isObjectReference, ::KolvexAnimation::BoundCurveRecord& record) const override
    {
        if (isObjectReference || std::string(attribute) != "size")
            return false;
        record.attributeHash = 77;
        return true;
    }
    // Recognises its own curves by the 77 from GenerateBinding. The test compares the returned
    // record by address, so m_ValueType can stay unfilled, and the index 3 reappears in the bound
    // curve's record.
    const TypeRecord* GetBoundValue(Object*, const ::KolvexAnimation::BoundCurveRecord& record, int32_t& index) const override
    {
        index = 3;
        return record.attributeHash == 77 ? &m_ValueType : nullptr;
    }
    core::string GetSerializedPropertyName(const ::KolvexAnimation::BoundCurveRecord&) const override { return core::string(); }
    core::string GetAttributeName(const ::KolvexAnimation::BoundCurveRecord&) const override { return core::string(); }

    // Mutable because the interface declares its setters const.
    mutable float m_Size = 1.5f;
    TypeRecord m_ValueType;
};

class GenericBindingRegistryTest : public GameObjectTest
{
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        InstallGenericBindingRegistrar();
    }
    // The registry hands back the very pointer it was given, and m_Handler dies with the fixture,
    // so the handler is withdrawn before the registrar goes. This also runs after tests that
    // registered nothing or have already withdrawn it.
    void TearDown() override
    {
        ::KolvexAnimation::RegisterPropertyBinding(Nuvro::Component::GetTypeStatic(), kSizeHandler, nullptr);
        RemoveGenericBindingRegistrar();
        GameObjectTest::TearDown();
    }
    // Any binding the handler accepts carries this number as its customType; 0 there means that no
    // handler took it.
    static constexpr int kSizeHandler = 5;
    SizeBinding m_Handler;
};
} // namespace

TEST_F(GenericBindingRegistryTest, AHandlerOfABaseClassServesDerivedClasses)
{
    GenericBindingRegistry& registry = GetGenericBindingRegistry();
    ::KolvexAnimation::RegisterPropertyBinding(Nuvro::Component::GetTypeStatic(), kSizeHandler, &m_Handler);
    ASSERT_EQ(&m_Handler, registry.GetHandler(kSizeHandler));

    // The handler is registered for Component but the binding is asked for on Transform, so the
    // lookup has to climb to the base class.
    const GenericBinding size = registry.CreateGenericBinding(core::string("Child"), Transform::GetTypeStatic(), 0, core::string("size"), false);
    EXPECT_EQ(kSizeHandler, size.customType);
    EXPECT_EQ(77u, size.attribute);
    EXPECT_EQ(CRC32::ComputeText("Child"), size.path);
    const GenericBinding other = registry.CreateGenericBinding(core::string(), Transform::GetTypeStatic(), 0, core::string("weight"), false);
    EXPECT_EQ(0, other.customType);
    EXPECT_EQ(0u, other.path) << "the empty path hashes to 0";
    EXPECT_EQ(0, registry.CreateGenericBinding(core::string(), Transform::GetTypeStatic(), 0, core::string("size"), true).customType)
        << "the handler refuses object references";

    GameObject* gameObject = MakeGameObject("child");
    BoundCurve bound;
    // The binding's path is the hash of "Child" while the object is named "child", and the bind
    // still succeeds: the caller chooses the object, and its name is not compared with the path
    // here.
    ASSERT_EQ(&m_Handler.m_ValueType, registry.BindCustomOrActive(size, *gameObject, bound));
    EXPECT_EQ(3, bound.record.propertyIndex);
    // 1.5 is the initial m_Size, so the read went through the handler.
    EXPECT_EQ(1.5f, registry.GetFloat(bound));
    // SetFloatValue returns nothing, so the registry has no change to report even though the value
    // goes from 1.5 to 4.
    EXPECT_FALSE(registry.SetFloat(bound, 4.0f)) << "a handler's write reports no change";
    EXPECT_EQ(4.0f, m_Handler.m_Size);

    // Withdrawn, the class's curves no longer bind through the handler.
    ::KolvexAnimation::RegisterPropertyBinding(Nuvro::Component::GetTypeStatic(), kSizeHandler, nullptr);
    // The binding still carries customType 5 from before the withdrawal, so the handler is looked
    // up at bind time and not remembered in the binding.
    EXPECT_EQ(nullptr, registry.BindCustomOrActive(size, *gameObject, bound));
    EXPECT_EQ(0, registry.CreateGenericBinding(core::string(), Transform::GetTypeStatic(), 0, core::string("size"), false).customType);
}

TEST_F(GenericBindingRegistryTest, TheActiveStateBindsBelowTheRootOnly)
{
    GenericBindingRegistry& registry = GetGenericBindingRegistry();
    GameObject* gameObject = MakeGameObject("child");
    const TypeRecord* gameObjectType = gameObject->GetTypeInfo();
    // The two bindings differ in their path alone: the empty one marks the root and hashes to 0.
    const GenericBinding root = registry.CreateGenericBinding(core::string(), gameObjectType, 0, core::string("m_IsActive"), false);
    const GenericBinding child = registry.CreateGenericBinding(core::string("child"), gameObjectType, 0, core::string("m_IsActive"), false);
    BoundCurve bound;
    EXPECT_EQ(nullptr, registry.BindCustomOrActive(root, *gameObject, bound));
    ASSERT_NE(nullptr, registry.BindCustomOrActive(child, *gameObject, bound));
    EXPECT_EQ(kBindGameObjectActive, bound.kind);
    // The float is judged by its magnitude: 0.0005 counts as off and -0.002 as on, so the cut-off
    // lies between 0.0005 and 0.002. Reading back gives 0 and not 0.0005, because the state is
    // stored and not the number.
    EXPECT_FALSE(registry.SetFloat(bound, 0.0005f));
    EXPECT_FALSE(gameObject->IsActive());
    EXPECT_EQ(0.0f, registry.GetFloat(bound));
    registry.SetFloat(bound, -0.002f);
    EXPECT_TRUE(gameObject->IsActive());
}

TEST_F(GenericBindingRegistryTest, AnimatorAttributesInTheHumanoidTableBecomeCurveIndices)
{
    // The table has to exist before a name is looked up by index or matched by the registry, and
    // it is released at the end of the test.
    human::BuildHumanCurveNameTable();
    TypeRecord animator;
    // The ID is the one field filled in, and it is enough for the registry to treat the record as
    // the animator's.
    animator.persistentTypeID = 95;
    const char* name = human::GetHumanCurveName(42);
    ASSERT_NE(nullptr, name);
    // A round trip: index 42 gives a name, and binding that name gives 42 back as the attribute in
    // place of a hash.
    const GenericBinding muscle = GetGenericBindingRegistry().CreateGenericBinding(core::string(), &animator, 0, core::string(name), false);
    EXPECT_EQ(42u, muscle.attribute);
    EXPECT_EQ(8, muscle.customType);
    EXPECT_TRUE(GenericBindingRegistry::IsHumanoidCurveBinding(muscle));
    // A name outside the table keeps its hash as the attribute.
    const GenericBinding speed = GetGenericBindingRegistry().CreateGenericBinding(core::string(), &animator, 0, core::string("Speed"), false);
    EXPECT_EQ(CRC32::ComputeText("Speed"), speed.attribute);
    EXPECT_FALSE(GenericBindingRegistry::IsHumanoidCurveBinding(speed));
    // A transform binding takes its attribute as a number, so the 2 passes through without
    // hashing.
    const GenericBinding transform = GetGenericBindingRegistry().CreateTransformBinding(core::string("a/b"), 2);
    EXPECT_EQ(4, transform.typeID);
    EXPECT_EQ(2u, transform.attribute);
    human::ReleaseHumanCurveNameTable();
}

TEST_F(GenericBindingRegistryTest, EngineFieldsBindThroughTheClassTypeTree)
{
    GenericBindingRegistry& registry = GetGenericBindingRegistry();
    registry.ClearAllTables();
    GameObject* root = MakeGameObject("root");
    Transform* child = TransformOf(MakeGameObject("child", TransformOf(root)));
    child->SetSerializedLocalPose(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    const TypeRecord* transformType = Transform::GetTypeStatic();

    BoundCurve bound;
    const GenericBinding y = registry.CreateGenericBinding(core::string("child"), transformType, 0, core::string("m_LocalPosition.y"), false);
    // Bind returns the record of the value's type and puts the target, its instance ID and the
    // kind into the bound curve.
    ASSERT_EQ(GetCoreValueType("float"), registry.Bind(y, *child, bound));
    EXPECT_EQ(kBindFloat, bound.kind);
    EXPECT_EQ(child, bound.target);
    EXPECT_EQ(child->GetInstanceID(), bound.targetInstanceID);
    // The pose was set to (1, 2, 3), so y reads 2.
    EXPECT_EQ(2.0f, registry.GetFloat(bound));
    EXPECT_TRUE(registry.SetFloat(bound, 7.5f));
    EXPECT_EQ(7.5f, child->GetSerializedLocalPosition().y);
    EXPECT_FALSE(registry.SetFloat(bound, 7.5f)) << "the same value is no change";

    // The same bound curve is reused from the successful bind above, so the first refusal also
    // shows that Bind clears the old kind and target when it fails.
    struct Case
    {
        const char* attribute;
        bool objectReference;
        const char* why;
    } refused[] = {
        {"m_LocalPosition.y", true, "an object-reference curve on a float field"},
        {"m_LocalPosition", false, "a node that is no value"},
        {"m_LocalPosition.q", false, "an unknown attribute"},
    };
    for (const Case& c : refused)
    {
        const GenericBinding binding = registry.CreateGenericBinding(core::string("child"), transformType, 0, core::string(c.attribute), c.objectReference);
        EXPECT_EQ(nullptr, registry.Bind(binding, *child, bound)) << c.why;
        EXPECT_EQ(kUnbound, bound.kind) << c.why;
        EXPECT_EQ(nullptr, bound.target) << c.why;
    }

    // The animator drives its own values: accepted, left unbound.
    GenericBinding animator;
    // The float type comes back although the address stays null, so a non-null result alone does
    // not mean there is memory to write to.
    animator.typeID = 95;
    animator.attribute = CRC32::ComputeText("Speed");
    EXPECT_EQ(GetCoreValueType("float"), registry.Bind(animator, *child, bound));
    EXPECT_EQ(nullptr, bound.address);
    // A class the game object has no component of.
    GenericBinding renderer = y;
    // The rest is copied from the binding that worked, so the type ID alone causes the refusal.
    renderer.typeID = GameObject::GetTypeStatic()->persistentTypeID + 100000;
    EXPECT_EQ(nullptr, registry.Bind(renderer, *child, bound));
}

