/*
 * Checks the light binding with a fake light, an empty animation module and a registrar that
 * records calls. Each test starts with no animation interface, and those that need the binding
 * install one before registering, since registration does nothing without it. Values travel as in
 * real use: a name is bound, resolved to an index, and a curve value is written through the
 * binding into the light's array. The last test reads the recorded calls to see the registration
 * withdrawn.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Camera/LightAnimationBinding.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
// A light as the animation sees it: one value per animated property.
class TestLight : public Behaviour
{
public:
    TestLight(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    // Indexed by LightAnimatedProperty, so a test can look up what a curve stored under the same
    // enum value.
    float values[kLightAnimatedPropertyCount] = {};
    int writes = 0;
};

// Needs no members: registration asks only whether an interface is present.
class TestAnimation : public IAnimation
{
};

struct Registration
{
    const TypeRecord* type;
    int bindingType;
    KolvexAnimation::IGenericBinding* binding;
};
// Keeps the registrar's calls in order, including the one with a null binding that withdraws a
// registration.
std::vector<Registration> s_Registrations;

// Stores the value exactly as it arrives, so any difference from the curve value comes from the
// binding's own conversion.
const LightAnimationAccess kAccess = {
    [](Object* light, LightAnimatedProperty p) { return static_cast<TestLight*>(light)->values[p]; },
    [](Object* light, LightAnimatedProperty p, float value) {
        static_cast<TestLight*>(light)->values[p] = value;
        ++static_cast<TestLight*>(light)->writes;
    },
};

class LightAnimationBindingTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterObjectClass({&TestLight::s_Type, Behaviour::GetTypeStatic(), "TestLight", "", "Core", 100108, sizeof(TestLight), &ProduceObjectOfType<TestLight>});
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        s_Registrations.clear();
        KolvexAnimation::SetPropertyBindingRegistrar([](const TypeRecord* type, int bindingType, KolvexAnimation::IGenericBinding* binding) {
            s_Registrations.push_back({type, bindingType, binding});
        });
    }
    void TearDown() override
    {
        // Runs while the recording registrar is still installed, because cleanup calls it to
        // withdraw the binding. After a test that has already cleaned up, it returns at once.
        CleanupLightAnimationBinding();
        KolvexAnimation::SetPropertyBindingRegistrar(nullptr);
        SetIAnimation(nullptr);
        GameObjectTest::TearDown();
    }
    // Binds the attribute and writes the curve value through the binding.
    static void Animate(TestLight* light, const char* attribute, float value)
    {
        // The steps depend on each other: GenerateBinding fills the record from the name,
        // GetBoundValue supplies the property index, and SetFloatValue needs both that index and
        // the target. A failed ASSERT leaves this helper but not the calling test.
        LightAnimationBinding* binding = GetLightAnimationBinding();
        KolvexAnimation::BoundCurveRecord record;
        ASSERT_TRUE(binding->GenerateBinding(attribute, false, record)) << attribute;
        int32_t index = -1;
        ASSERT_NE(binding->GetBoundValue(light, record, index), nullptr);
        record.propertyIndex = index;
        record.target = light;
        binding->SetFloatValue(record, value);
    }

    TestAnimation m_Animation;
};
}

// The fixture does not set an interface, so the registration returns before it creates a binding
// or calls the registrar.
TEST_F(LightAnimationBindingTest, NothingIsRegisteredWithoutAnAnimationModule)
{
    RegisterLightAnimationBinding(TestLight::GetTypeStatic(), kAccess);
    EXPECT_EQ(GetLightAnimationBinding(), nullptr);
    EXPECT_TRUE(s_Registrations.empty());
}

TEST_F(LightAnimationBindingTest, FourteenPropertiesUnderBindingType25)
{
    SetIAnimation(&m_Animation);
    RegisterLightAnimationBinding(TestLight::GetTypeStatic(), kAccess);
    ASSERT_NE(GetLightAnimationBinding(), nullptr);
    EXPECT_EQ(GetLightAnimationBinding()->GetProperties().GetCount(), 14);
    ASSERT_EQ(s_Registrations.size(), 1u);
    EXPECT_EQ(s_Registrations[0].type, TestLight::GetTypeStatic());
    EXPECT_EQ(s_Registrations[0].bindingType, 25);
    KolvexAnimation::BoundCurveRecord record;
    EXPECT_TRUE(GetLightAnimationBinding()->GenerateBinding("m_Shadows.m_NearPlane", false, record));
    EXPECT_EQ(record.attributeHash, CRC32::ComputeText("m_Shadows.m_NearPlane"));
    // Colour is registered per component, as in m_Color.r, so the bare name matches nothing. The
    // next line shows that a known name is also refused when the second argument is true.
    EXPECT_FALSE(GetLightAnimationBinding()->GenerateBinding("m_Color", false, record));
    EXPECT_FALSE(GetLightAnimationBinding()->GenerateBinding("m_Intensity", true, record));
}

TEST_F(LightAnimationBindingTest, CurveValuesAreConvertedBeforeTheyReachTheLight)
{
    SetIAnimation(&m_Animation);
    RegisterLightAnimationBinding(TestLight::GetTypeStatic(), kAccess);
    TestLight* light = NewObject<TestLight>();
    struct Case
    {
        const char* attribute;
        float curve;
        LightAnimatedProperty property;
        float stored;
    };
    // The halo rows test both sides of the 0.001 threshold and a negative value, which counts as
    // on. Intensity and range have one value to clamp and one to keep. The green row shows that a
    // negative colour component is not clamped.
    const Case cases[] = {
        {"m_DrawHalo", 0.0005f, kLightDrawHalo, 0.0f},
        {"m_DrawHalo", -0.5f, kLightDrawHalo, 1.0f},
        {"m_DrawHalo", 0.0011f, kLightDrawHalo, 1.0f},
        {"m_Intensity", -2.0f, kLightIntensity, 0.0f},
        {"m_Intensity", 1.5f, kLightIntensity, 1.5f},
        {"m_Range", -1.0f, kLightRange, 0.0f},
        {"m_Range", 7.0f, kLightRange, 7.0f},
        {"m_Color.g", -0.25f, kLightColorG, -0.25f},
        {"m_ColorTemperature", 6500.0f, kLightColorTemperature, 6500.0f},
    };
    for (const Case& c : cases)
    {
        // The same light serves all rows, and each row is checked straight after its own write, so
        // earlier values for the same property do not matter.
        Animate(light, c.attribute, c.curve);
        EXPECT_EQ(light->values[c.property], c.stored) << c.attribute << " " << c.curve;
    }
    Object::DestroyPersistentAware(light);
}

TEST_F(LightAnimationBindingTest, CleanupWithdrawsTheBindingBeforeFreeingIt)
{
    SetIAnimation(&m_Animation);
    RegisterLightAnimationBinding(TestLight::GetTypeStatic(), kAccess);
    CleanupLightAnimationBinding();
    // The first entry is the registration and the second the withdrawal: the same type with a null
    // binding.
    ASSERT_EQ(s_Registrations.size(), 2u);
    EXPECT_EQ(s_Registrations[1].type, TestLight::GetTypeStatic());
    EXPECT_EQ(s_Registrations[1].binding, nullptr);
    EXPECT_EQ(GetLightAnimationBinding(), nullptr);
}
