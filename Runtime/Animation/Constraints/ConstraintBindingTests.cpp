#include <gtest/gtest.h>

#include "Runtime/Animation/Binding/GenericBindingRegistry.h"
#include "Runtime/Animation/Constraints/ConstraintBindings.h"
#include "Runtime/Animation/Constraints/ConstraintTestSupport.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

using kolvex::BoundCurve;
using kolvex::GetGenericBindingRegistry;

namespace
{
class ConstraintTestAnimation : public IAnimation
{
};

class ConstraintBindingTest : public ConstraintTest
{
protected:
    void SetUp() override
    {
        // The bindings are made by the classes' initialisation, which needs the module.
        kolvex::InstallGenericBindingRegistrar();
        SetIAnimation(&m_Animation);
        ConstraintTest::SetUp();
        m_Object = MakeObject("Constrained");
        m_Source = MakeObject("Source");
    }
    void TearDown() override
    {
        ConstraintTest::TearDown();
        SetIAnimation(nullptr);
        kolvex::RemoveGenericBindingRegistrar();
        kolvex::DestroyGenericBindingRegistry();
    }

    // Binds a curve on the object's constraint of the class through the registry, as a
    // clip's curves are bound; null when nothing binds.
    const TypeRecord* Bind(const TypeRecord* type, const char* attribute, bool isObjectReference, BoundCurve& bound)
    {
        const GenericBinding binding = GetGenericBindingRegistry().CreateGenericBinding(core::string(), type, 0, core::string(attribute), isObjectReference);
        if (binding.customType == 0)
            return nullptr;
        return GetGenericBindingRegistry().BindCustomOrActive(binding, *m_Object, bound);
    }

    ConstraintTestAnimation m_Animation;
    GameObject* m_Object = nullptr;
    GameObject* m_Source = nullptr;
};

uint32_t AttributeOf(int bindingType, const char* path, bool isObjectReference)
{
    uint32_t attribute = 0;
    EXPECT_TRUE(GetConstraintAnimationBinding(bindingType)->ParsePath(path, isObjectReference, attribute)) << path;
    return attribute;
}
} // namespace

TEST_F(ConstraintBindingTest, PathsBindTheirPropertyIdAndIndex)
{
    const struct
    {
        int bindingType;
        const char* path;
        bool isObjectReference;
        int32_t id;
        uint32_t index;
    } cases[] = {
        {kPositionConstraintBindingType, "m_Sources.Array.data[2].weight", false, 12, 2},
        {kPositionConstraintBindingType, "m_Sources.Array.data[0].sourceTransform", true, 11, 0},
        {kPositionConstraintBindingType, "m_AffectTranslationY", false, 8, 0xFFFFFFF},
        {kPositionConstraintBindingType, "m_Weight", false, 3, 0xFFFFFFF},
        {kScaleConstraintBindingType, "m_ScalingOffset.x", false, 4, 0xFFFFFFF},
        {kParentConstraintBindingType, "m_TranslationOffsets.Array.data[1].z", false, 10, 1},
        {kParentConstraintBindingType, "m_RotationOffsets.Array.data[0].y", false, 12, 0},
        {kParentConstraintBindingType, "m_Sources.Array.data[3].weight", false, 15, 3},
        {kAimConstraintBindingType, "m_WorldUpObject", true, 5, 0xFFFFFFF},
        {kLookAtConstraintBindingType, "m_Roll", false, 5, 0xFFFFFFF},
    };
    for (const auto& c : cases)
    {
        const uint32_t attribute = AttributeOf(c.bindingType, c.path, c.isObjectReference);
        EXPECT_EQ(c.id, ConstraintAnimationBinding::PropertyId(attribute)) << c.path;
        EXPECT_EQ(c.index, ConstraintAnimationBinding::PropertyIndex(attribute)) << c.path;
    }
}

TEST_F(ConstraintBindingTest, PathsOfAnotherKindOrNameBindNothing)
{
    const struct
    {
        const TypeRecord* type;
        const char* path;
        bool isObjectReference;
    } cases[] = {
        {PositionConstraint::GetTypeStatic(), "m_Sources.Array.data[0].sourceTransform", false},
        {PositionConstraint::GetTypeStatic(), "m_Weight", true},
        {ScaleConstraint::GetTypeStatic(), "m_ScaleOffset.x", false},
        {AimConstraint::GetTypeStatic(), "m_Roll", false},
    };
    AddConstraint<PositionConstraint>(m_Object);
    AddConstraint<ScaleConstraint>(m_Object);
    AddConstraint<AimConstraint>(m_Object);
    for (const auto& c : cases)
    {
        BoundCurve bound;
        EXPECT_EQ(nullptr, Bind(c.type, c.path, c.isObjectReference, bound)) << c.path;
    }
}

TEST_F(ConstraintBindingTest, ASourceWeightCurveWritesOnlyASourceThatExists)
{
    PositionConstraint* constraint = AddActiveConstraint<PositionConstraint>(m_Object, {{m_Source, 0.5f}, {m_Source, 0.5f}});
    BoundCurve bound;
    ASSERT_EQ(GetCoreValueType("float"), Bind(PositionConstraint::GetTypeStatic(), "m_Sources.Array.data[2].weight", false, bound));
    GetGenericBindingRegistry().SetFloat(bound, 0.75f);
    EXPECT_EQ(2u, constraint->GetSources().size());
    EXPECT_EQ(0.0f, GetGenericBindingRegistry().GetFloat(bound));
    constraint->AddSource(ConstraintSource{PPtr<Transform>(), 0.1f});
    GetGenericBindingRegistry().SetFloat(bound, 0.75f);
    EXPECT_EQ(0.75f, constraint->GetSources()[2].weight);
    EXPECT_EQ(0.75f, GetGenericBindingRegistry().GetFloat(bound));
}

TEST_F(ConstraintBindingTest, FlagCurvesSetAboveAThousandthEitherWay)
{
    PositionConstraint* constraint = AddConstraint<PositionConstraint>(m_Object);
    BoundCurve axis;
    ASSERT_EQ(GetCoreValueType("bool"), Bind(PositionConstraint::GetTypeStatic(), "m_AffectTranslationY", false, axis));
    BoundCurve active;
    ASSERT_EQ(GetCoreValueType("bool"), Bind(PositionConstraint::GetTypeStatic(), "m_Active", false, active));
    const struct
    {
        float value;
        bool set;
    } cases[] = {{0.0005f, false}, {0.002f, true}, {-1.0f, true}, {-0.0009f, false}};
    for (const auto& c : cases)
    {
        GetGenericBindingRegistry().SetFloat(axis, c.value);
        GetGenericBindingRegistry().SetFloat(active, c.value);
        EXPECT_EQ(c.set ? 7u : 5u, constraint->GetTranslationAxes()) << c.value;
        EXPECT_EQ(c.set, constraint->GetActive()) << c.value;
        EXPECT_EQ(c.set ? 1.0f : 0.0f, GetGenericBindingRegistry().GetFloat(axis)) << c.value;
    }
}

TEST_F(ConstraintBindingTest, TheLookAtActiveFlagIsAFloatAndItsRollTurnsTheWorldUp)
{
    LookAtConstraint* lookAt = AddConstraint<LookAtConstraint>(m_Object);
    BoundCurve active;
    EXPECT_EQ(GetCoreValueType("float"), Bind(LookAtConstraint::GetTypeStatic(), "m_Active", false, active));
    GetGenericBindingRegistry().SetFloat(active, 1.0f);
    EXPECT_TRUE(lookAt->GetActive());
    BoundCurve roll;
    ASSERT_EQ(GetCoreValueType("float"), Bind(LookAtConstraint::GetTypeStatic(), "m_Roll", false, roll));
    GetGenericBindingRegistry().SetFloat(roll, 90.0f);
    EXPECT_EQ(90.0f, lookAt->m_Roll);
    EXPECT_NEAR(-1.0f, lookAt->GetDerivedWorldUp().x, 1e-6f);
    EXPECT_NEAR(0.0f, lookAt->GetDerivedWorldUp().y, 1e-6f);
}

TEST_F(ConstraintBindingTest, ReferenceCurvesSetSourcesAndTheUpObject)
{
    AimConstraint* aim = AddActiveConstraint<AimConstraint>(m_Object, {{m_Source, 1}});
    const int32_t other = TransformOf(m_Object)->GetInstanceID();
    BoundCurve source;
    ASSERT_EQ(Transform::GetTypeStatic(), Bind(AimConstraint::GetTypeStatic(), "m_Sources.Array.data[0].sourceTransform", true, source));
    EXPECT_EQ(TransformOf(m_Source)->GetInstanceID(), GetGenericBindingRegistry().GetPPtr(source));
    GetGenericBindingRegistry().SetPPtr(source, other);
    EXPECT_EQ(other, aim->GetSources()[0].sourceTransform.GetInstanceID());
    BoundCurve up;
    ASSERT_EQ(Transform::GetTypeStatic(), Bind(AimConstraint::GetTypeStatic(), "m_WorldUpObject", true, up));
    GetGenericBindingRegistry().SetPPtr(up, other);
    EXPECT_EQ(other, aim->m_WorldUpObject.GetInstanceID());
    BoundCurve outside;
    ASSERT_NE(nullptr, Bind(AimConstraint::GetTypeStatic(), "m_Sources.Array.data[4].sourceTransform", true, outside));
    EXPECT_EQ(0, GetGenericBindingRegistry().GetPPtr(outside));
    GetGenericBindingRegistry().SetPPtr(outside, other);
    EXPECT_EQ(1u, aim->GetSources().size());
}

TEST_F(ConstraintBindingTest, ParentOffsetCurvesReachOnlyOffsetsThatExist)
{
    ParentConstraint* parent = AddConstraint<ParentConstraint>(m_Object);
    parent->m_Sources.push_back(ConstraintSource{PPtr<Transform>(), 1});
    parent->m_Sources.push_back(ConstraintSource{PPtr<Transform>(), 1});
    // As loaded before its check: one offset for two sources (the dropped second one
    // still lies in the array's storage).
    parent->m_TranslationOffsets.push_back(Vector3f(1, 2, 3));
    parent->m_TranslationOffsets.push_back(Vector3f(7, 8, 9));
    parent->m_TranslationOffsets.resize(1);
    BoundCurve first, second;
    ASSERT_NE(nullptr, Bind(ParentConstraint::GetTypeStatic(), "m_TranslationOffsets.Array.data[0].z", false, first));
    ASSERT_NE(nullptr, Bind(ParentConstraint::GetTypeStatic(), "m_TranslationOffsets.Array.data[1].z", false, second));
    EXPECT_EQ(3.0f, GetGenericBindingRegistry().GetFloat(first));
    GetGenericBindingRegistry().SetFloat(first, 6.0f);
    EXPECT_EQ(6.0f, parent->m_TranslationOffsets[0].z);
    EXPECT_EQ(0.0f, GetGenericBindingRegistry().GetFloat(second));
    GetGenericBindingRegistry().SetFloat(second, 6.0f);
    EXPECT_EQ(1u, parent->m_TranslationOffsets.size());
    parent->CheckConsistency();
    GetGenericBindingRegistry().SetFloat(second, 6.0f);
    EXPECT_EQ(6.0f, parent->m_TranslationOffsets[1].z);
}
