#include "Runtime/Transform/RectTransformPropertyBinding.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Transform/RectTransformTestFixture.h"

using KolvexAnimation::BoundCurveRecord;
using UI::RectTransform;

namespace
{
// Empty because registration only asks whether an animation interface is present.
class TestAnimation : public IAnimation
{
};

struct Registration
{
    const TypeRecord* type = nullptr;
    // Starts at a value no test expects, so a registration that never happened cannot pass for
    // type 28.
    int bindingType = -1;
    KolvexAnimation::IGenericBinding* binding = nullptr;
    // Counts withdrawals too: registering and then unregistering gives 2.
    int calls = 0;
};
// Static so that the registrar lambda can reach it without a capture; SetUp resets it for each
// test.
Registration s_Registration;

class RectTransformPropertyBindingTest : public RectTransformTest
{
protected:
    void SetUp() override
    {
        RectTransformTest::SetUp();
        s_Registration = Registration();
        // The registrar and the module must both be in place before the binding is registered:
        // without the module nothing would be created, and without the registrar the call would
        // not be recorded.
        KolvexAnimation::SetPropertyBindingRegistrar([](const TypeRecord* type, int bindingType, KolvexAnimation::IGenericBinding* binding) {
            s_Registration.type = type;
            s_Registration.bindingType = bindingType;
            s_Registration.binding = binding;
            ++s_Registration.calls;
        });
        SetIAnimation(&m_Animation);
        RegisterRectTransformPropertyBinding();
    }
    void TearDown() override
    {
        // Withdrawn first, while the registrar is still installed. In tests that already
        // unregistered the binding this call does nothing.
        UnregisterRectTransformPropertyBinding();
        SetIAnimation(nullptr);
        KolvexAnimation::SetPropertyBindingRegistrar(nullptr);
        RectTransformTest::TearDown();
    }

    // Binds the attribute on the target the way the animation system does: the name
    // gives the hash, the hash gives the property index.
    BoundCurveRecord Bind(const char* attribute, Object* target)
    {
        const RectTransformPropertyBinding& binding = *GetRectTransformPropertyBinding();
        BoundCurveRecord record;
        record.target = target;
        EXPECT_TRUE(binding.GenerateBinding(attribute, false, record)) << attribute;
        // The record's own propertyIndex is the output argument, so the returned record is ready
        // for GetFloatValue and SetFloatValue. The checks are EXPECT because ASSERT cannot be used
        // in a function that returns a value.
        EXPECT_EQ(GetCoreValueType("float"), binding.GetBoundValue(target, record, record.propertyIndex)) << attribute;
        return record;
    }

    // Registered by address, so it has to live until TearDown clears the interface.
    TestAnimation m_Animation;
};
} // namespace

TEST_F(RectTransformPropertyBindingTest, RegistersElevenPropertiesAsBindingType28)
{
    ASSERT_NE(nullptr, GetRectTransformPropertyBinding());
    EXPECT_EQ(1, s_Registration.calls);
    EXPECT_EQ(RectTransform::GetTypeStatic(), s_Registration.type);
    EXPECT_EQ(28, s_Registration.bindingType);
    EXPECT_EQ(GetRectTransformPropertyBinding(), s_Registration.binding);
    EXPECT_EQ(11, GetRectTransformPropertyBinding()->GetProperties().GetCount());

    // Listed in registration order, because the loop expects each position to equal the property
    // index.
    const char* const attributes[] = {"m_LocalPosition.z", "m_AnchoredPosition.x", "m_AnchoredPosition.y", "m_AnchorMin.x",
                                      "m_AnchorMin.y",     "m_AnchorMax.x",        "m_AnchorMax.y",        "m_SizeDelta.x",
                                      "m_SizeDelta.y",     "m_Pivot.x",            "m_Pivot.y"};
    RectTransform* t = MakeRect("t");
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(i, Bind(attributes[i], t).propertyIndex) << attributes[i];

    // Type cleanup withdraws the registration before the binding goes away.
    UnregisterRectTransformPropertyBinding();
    EXPECT_EQ(nullptr, GetRectTransformPropertyBinding());
    EXPECT_EQ(2, s_Registration.calls);
    EXPECT_EQ(nullptr, s_Registration.binding);
}

TEST_F(RectTransformPropertyBindingTest, WithoutTheAnimationModuleNothingIsRegistered)
{
    UnregisterRectTransformPropertyBinding();
    SetIAnimation(nullptr);
    // Cleared after the fixture's binding is withdrawn, since the withdrawal itself counts as a
    // call; the 0 below then speaks for the second registration alone.
    s_Registration = Registration();
    RegisterRectTransformPropertyBinding();
    EXPECT_EQ(nullptr, GetRectTransformPropertyBinding());
    EXPECT_EQ(0, s_Registration.calls);
}

TEST_F(RectTransformPropertyBindingTest, UnknownAttributesAndObjectReferenceCurvesGetNoBinding)
{
    const RectTransformPropertyBinding& binding = *GetRectTransformPropertyBinding();
    BoundCurveRecord record;
    EXPECT_FALSE(binding.GenerateBinding("m_Pivot.z", false, record));
    EXPECT_FALSE(binding.GenerateBinding("m_SizeDelta.x", true, record));
    EXPECT_EQ(0u, record.attributeHash);

    // Not a valid index, so any write to it by a failed lookup would show at the end.
    int32_t index = -7;
    record.attributeHash = 12345;
    EXPECT_EQ(nullptr, binding.GetBoundValue(nullptr, record, index));
    record = BoundCurveRecord();
    ASSERT_TRUE(binding.GenerateBinding("m_SizeDelta.x", false, record));
    // The hash is valid this time, so only the object-reference flag can cause the refusal.
    record.isObjectReference = 1;
    EXPECT_EQ(nullptr, binding.GetBoundValue(nullptr, record, index));
    EXPECT_EQ(-7, index);
    EXPECT_EQ(0, binding.GetObjectReferenceValue(record));
    EXPECT_TRUE(binding.GetAttributeName(record).empty());
}

TEST_F(RectTransformPropertyBindingTest, CurvesWriteThroughTheSetters)
{
    RectTransform* canvas = MakeCanvas("canvas", 200, 100);
    RectTransform* t = MakeRect("t", canvas);
    t->GetRect();
    const RectTransformPropertyBinding& binding = *GetRectTransformPropertyBinding();

    // One component changes, the other stays.
    const BoundCurveRecord sizeY = Bind("m_SizeDelta.y", t);
    binding.SetFloatValue(sizeY, 40);
    EXPECT_EQ(Vector2f(100, 40), t->GetSizeDelta());
    EXPECT_FLOAT_EQ(40, binding.GetFloatValue(sizeY));
    EXPECT_EQ(1, ReapplyCount());

    // The same anchor value every frame is announced once.
    const BoundCurveRecord anchorX = Bind("m_AnchorMin.x", t);
    Messages().clear();
    // The first write changes x from its default; the next two match the stored value and return
    // false. That gives one message, and the re-apply count goes from 1 to 2.
    for (int frame = 0; frame < 3; ++frame)
        binding.SetFloatValue(anchorX, 0.25f);
    EXPECT_EQ(std::vector<std::string>{"OnRectTransformDimensionsChange@t"}, Messages());
    EXPECT_EQ(Vector2f(0.25f, 0.5f), t->GetAnchorMin());
    EXPECT_EQ(2, ReapplyCount());

    // The anchored position is read with pending moves applied.
    t->SetLocalPosition(Vector3f(70, 30, 0));
    const BoundCurveRecord anchoredY = Bind("m_AnchoredPosition.y", t);
    // The anchors are centred in y at 50 of the canvas height 100, so local y 30 reads as 30 - 50
    // = -20. Writing 5 then puts local y at 50 + 5 = 55.
    EXPECT_FLOAT_EQ(-20, binding.GetFloatValue(anchoredY));
    binding.SetFloatValue(anchoredY, 5);
    EXPECT_FLOAT_EQ(55, t->GetLocalPosition().y);
}

TEST_F(RectTransformPropertyBindingTest, ACurveOnLocalZMovesOnlyZAndRunsTheLoadUpdate)
{
    RectTransform* canvas = MakeCanvas("canvas", 200, 100);
    RectTransform* t = MakeRect("t", canvas);
    t->SetAnchoredPosition(Vector2f(3, 4));
    t->GetRect();
    t->SetSizeDelta(Vector2f(10, 10));
    Messages().clear();
    // Both records are cleared after the setup, so the single request expected below comes from
    // the z write.
    ReapplyCount() = 0;
    const RectTransformPropertyBinding& binding = *GetRectTransformPropertyBinding();
    const BoundCurveRecord z = Bind("m_LocalPosition.z", t);

    binding.SetFloatValue(z, -2);
    // The canvas centre (100, 50) plus the anchored position (3, 4) gives (103, 54); only z
    // differs after the write.
    EXPECT_EQ(Vector3f(103, 54, -2), t->GetLocalPosition());
    EXPECT_EQ(Vector2f(3, 4), t->GetAnchoredPosition());
    EXPECT_EQ(1, ReapplyCount());
    EXPECT_FLOAT_EQ(-2, binding.GetFloatValue(z));

    // An unchanged z does nothing.
    binding.SetFloatValue(z, -2);
    EXPECT_EQ(1, ReapplyCount());
}
