#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/CameraAnimationBinding.h"
#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
// Registration tests the interface pointer for null and nothing more, so an empty module is
// enough.
class CameraBindingTestAnimation : public IAnimation
{
};

// One call to the registrar. A null binding in it is a withdrawal.
struct CameraBindingRegistration
{
    const TypeRecord* type;
    int bindingType;
    KolvexAnimation::IGenericBinding* binding;
};
std::vector<CameraBindingRegistration> s_CameraBindingRegistrations;

// The camera class initialises with an animation module present, so its binding exists.
class CameraAnimationBindingTest : public CameraTest
{
protected:
    void SetUp() override
    {
        // The list outlives each test, so entries left by an earlier one would upset the counts
        // and indices checked below.
        s_CameraBindingRegistrations.clear();
        // Other classes of the fixture may register bindings of their own.
        KolvexAnimation::SetPropertyBindingRegistrar([](const TypeRecord* type, int bindingType, KolvexAnimation::IGenericBinding* binding) {
            if (type == Camera::GetTypeStatic())
                s_CameraBindingRegistrations.push_back({type, bindingType, binding});
        });
        // The module has to be in place before the base set-up: registration returns early when
        // there is no animation interface, and no binding would exist.
        SetIAnimation(&m_Animation);
        CameraTest::SetUp();
    }
    void TearDown() override
    {
        // The base goes first, so the module and the registrar are still installed while the
        // camera class cleans up.
        CameraTest::TearDown();
        SetIAnimation(nullptr);
        KolvexAnimation::SetPropertyBindingRegistrar(nullptr);
    }

    // Makes a record ready for the float calls: GenerateBinding fills it from the property name,
    // GetBoundValue finds the property's index on this camera, and both the index and the target
    // are then stored in the record.
    static KolvexAnimation::BoundCurveRecord Bind(Camera* camera, const char* attribute)
    {
        KolvexAnimation::BoundCurveRecord record;
        CameraAnimationBinding* binding = GetCameraAnimationBinding();
        EXPECT_TRUE(binding->GenerateBinding(attribute, false, record)) << attribute;
        int32_t index = -1;
        EXPECT_EQ(binding->GetBoundValue(camera, record, index), GetCoreValueType("float"));
        record.propertyIndex = index;
        record.target = camera;
        return record;
    }

    CameraBindingTestAnimation m_Animation;
};
} // namespace

TEST(CameraAnimationBindingAbsentTest, NoBindingWithoutAnAnimationModule)
{
    // Cleared explicitly so that the early return for a missing module is the path taken.
    SetIAnimation(nullptr);
    RegisterCameraAnimationBinding();
    EXPECT_EQ(GetCameraAnimationBinding(), nullptr);
}

TEST_F(CameraAnimationBindingTest, TwoFloatPropertiesRegisteredForTheCameraClass)
{
    CameraAnimationBinding* binding = GetCameraAnimationBinding();
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->GetProperties().GetCount(), 2);
    // A single call is expected: the binding is registered once for the class, not once per
    // property.
    ASSERT_EQ(s_CameraBindingRegistrations.size(), 1u);
    EXPECT_EQ(s_CameraBindingRegistrations[0].type, Camera::GetTypeStatic());
    EXPECT_EQ(s_CameraBindingRegistrations[0].bindingType, CameraAnimationBinding::kBindingType);
    EXPECT_EQ(s_CameraBindingRegistrations[0].binding, binding);

    KolvexAnimation::BoundCurveRecord record;
    EXPECT_TRUE(binding->GenerateBinding("field of view", false, record));
    EXPECT_EQ(record.attributeHash, CRC32::ComputeText("field of view"));
    EXPECT_TRUE(binding->GenerateBinding("m_FocalLength", false, record));
    // The same name is refused once the second argument is true, as both properties are floats.
    EXPECT_FALSE(binding->GenerateBinding("m_FocalLength", true, record));
    EXPECT_FALSE(binding->GenerateBinding("m_FieldOfView", false, record));
    // Names match by exact case, so this spelling finds nothing.
    EXPECT_FALSE(binding->GenerateBinding("Field Of View", false, record));
}

TEST_F(CameraAnimationBindingTest, CurvesDriveTheFieldOfViewOnlyOutsidePhysicalMode)
{
    CameraAnimationBinding* binding = GetCameraAnimationBinding();
    ASSERT_NE(binding, nullptr);
    Camera* camera = MakeCamera("animated");
    const KolvexAnimation::BoundCurveRecord fov = Bind(camera, "field of view");
    const KolvexAnimation::BoundCurveRecord focal = Bind(camera, "m_FocalLength");

    // Plain projection: the field of view goes through the camera's clamping setter and
    // the focal length is stored without touching the field of view.
    binding->SetFloatValue(fov, 200.0f);
    // The curve wrote 200, and the camera's setter limits it to 179.
    EXPECT_EQ(camera->GetFov(), 179.0f);
    binding->SetFloatValue(fov, 45.0f);
    EXPECT_FLOAT_EQ(binding->GetFloatValue(fov), 45.0f);
    binding->SetFloatValue(focal, 35.0f);
    EXPECT_FLOAT_EQ(binding->GetFloatValue(focal), 35.0f);
    EXPECT_FLOAT_EQ(camera->GetFov(), 45.0f);

    // Physical (sensor 36 x 24): the field of view follows the focal length, reads as the
    // angle derived from it and ignores curve writes.
    binding->SetFloatValue(focal, 50.0f);
    camera->SetPhysicalMode(true);
    // Half the sensor height over the focal length is 12 / 50 = 0.24, whose arctangent doubled is
    // about 26.99 degrees.
    EXPECT_NEAR(binding->GetFloatValue(fov), 26.991467f, 1e-4f);
    binding->SetFloatValue(fov, 90.0f);
    EXPECT_FLOAT_EQ(camera->GetFocalLength(), 50.0f);
    EXPECT_NEAR(binding->GetFloatValue(fov), 26.991467f, 1e-4f);
    binding->SetFloatValue(focal, 12.0f);
    // At focal length 12 the ratio is 12 / 12 = 1, so the half angle is 45 degrees and the whole
    // 90.
    EXPECT_NEAR(binding->GetFloatValue(fov), 90.0f, 1e-4f);
    EXPECT_NEAR(camera->GetFov(), 90.0f, 1e-4f);
    // A focal length too short for the sensor is clamped by the camera.
    binding->SetFloatValue(focal, 0.001f);
    // This is the length at which a sensor 24 high spans 179 degrees: 12 / tan(89.5 degrees),
    // about 0.1047.
    EXPECT_NEAR(camera->GetFocalLength(), 0.10472272f, 1e-6f);
}

TEST_F(CameraAnimationBindingTest, RecordsOfOtherObjectsOrIndicesAreIgnored)
{
    CameraAnimationBinding* binding = GetCameraAnimationBinding();
    ASSERT_NE(binding, nullptr);
    Camera* camera = MakeCamera("animated");
    KolvexAnimation::BoundCurveRecord record = Bind(camera, "field of view");
    record.target = MakeGameObject("not a camera");
    binding->SetFloatValue(record, 30.0f);
    // A record whose target is of another class reads as zero, and the write before it is dropped.
    EXPECT_EQ(binding->GetFloatValue(record), 0.0f);
    record.target = camera;
    // Two properties occupy indices 0 and 1, so 2 is the first index past the end.
    record.propertyIndex = 2;
    binding->SetFloatValue(record, 30.0f);
    EXPECT_EQ(binding->GetFloatValue(record), 0.0f);
    // Neither write of 30 reached the camera.
    EXPECT_EQ(camera->GetFov(), 60.0f);
}

TEST_F(CameraAnimationBindingTest, CleanupWithdrawsTheBindingBeforeFreeingIt)
{
    CleanupCameraAnimationBinding();
    // Entry 0 is the registration made during set-up, and entry 1 comes from the clean-up just
    // run.
    ASSERT_EQ(s_CameraBindingRegistrations.size(), 2u);
    EXPECT_EQ(s_CameraBindingRegistrations[1].type, Camera::GetTypeStatic());
    EXPECT_EQ(s_CameraBindingRegistrations[1].bindingType, CameraAnimationBinding::kBindingType);
    // The withdrawal repeats the type and kind of the registration with a null binding.
    EXPECT_EQ(s_CameraBindingRegistrations[1].binding, nullptr);
    EXPECT_EQ(GetCameraAnimationBinding(), nullptr);
}
