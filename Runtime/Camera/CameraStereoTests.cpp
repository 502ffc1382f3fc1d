#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace
{
// A device with fixed eye matrices that records the cameras it was given.
class EyeDevice : public IVRDevice
{
public:
    bool IsActive() const override { return active; }
    void AddCamera(Camera& camera) override { events.push_back(camera.GetInstanceID()); }
    void RemoveCamera(Camera& camera) override { events.push_back(-camera.GetInstanceID()); }
    bool GetEyeViewMatrix(const Camera&, int eye, Matrix4x4f& out) override
    {
        out.SetTranslate(Vector3f(eye == 0 ? 0.03f : -0.03f, 0, 0));
        return true;
    }
    bool GetEyeProjectionMatrix(const Camera&, int eye, Matrix4x4f& out) override
    {
        out.SetPerspective(eye == 0 ? 90.0f : 80.0f, 1, 0.1f, 100);
        return true;
    }
    bool GetStereoSeparation(float& value) const override
    {
        if (!reportsSeparation)
            return false;
        value = 0.07f;
        return true;
    }
    bool active = true;
    bool reportsSeparation = true;
    std::vector<int32_t> events;
};

class CameraStereoTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        SetIVRDevice(&m_Device);
    }
    void TearDown() override
    {
        CameraTest::TearDown();
        SetIVRDevice(nullptr);
    }
    EyeDevice m_Device;
};

TEST_F(CameraStereoTest, TheDeviceTakesAndDropsCamerasByTargetEye)
{
    Camera* camera = MakeCamera("Main");
    const int32_t id = camera->GetInstanceID();
    camera->SetTargetEye(3);  // unchanged: nothing told
    camera->SetTargetEye(0);
    camera->SetTargetEye(1);
    camera->SetTargetEye(2);
    EXPECT_EQ((std::vector<int32_t>{-id, id, id}), m_Device.events);
    // A destroyed camera leaves the device.
    m_Device.events.clear();
    DestroyGameObject(camera->GetGameObject());
    EXPECT_EQ(std::vector<int32_t>{-id}, m_Device.events);
}

TEST_F(CameraStereoTest, StereoNeedsAnActiveDeviceAnEyeAndNoTargetTexture)
{
    struct Case
    {
        bool active;
        int targetEye;
        bool targetTexture;
        bool intoTexture;
        bool stereo;
    } cases[] = {
        {true, 3, false, false, true},
        {false, 3, false, false, false},
        {true, 0, false, false, false},
        {true, 3, true, false, false},
        {true, 3, true, true, true},
    };
    for (const Case& c : cases)
    {
        Camera* camera = MakeCamera("Main");
        m_Device.active = c.active;
        camera->SetTargetEye(c.targetEye);
        if (c.targetTexture)
            camera->SetTargetTexture(MakeTexture(64, 64));
        camera->SetStereoIntoTargetTexture(c.intoTexture);
        EXPECT_EQ(c.stereo, camera->GetStereoEnabled()) << c.active << c.targetEye << c.targetTexture << c.intoTexture;
    }
    SetIVRDevice(nullptr);
    EXPECT_FALSE(MakeCamera("Main")->GetStereoEnabled());
}

TEST_F(CameraStereoTest, EyeMatricesAndSeparationComeFromTheDevice)
{
    Camera* camera = MakeCamera("Main");
    EXPECT_EQ(0.03f, camera->GetStereoViewMatrix(0).Get(0, 3));
    EXPECT_EQ(-0.03f, camera->GetStereoViewMatrix(1).Get(0, 3));
    Matrix4x4f expected;
    expected.SetPerspective(80.0f, 1, 0.1f, 100);
    EXPECT_EQ(expected.m_Data[0], camera->GetStereoProjectionMatrix(1).m_Data[0]);
    Matrix4x4f product;
    MultiplyMatrices4x4(camera->GetStereoProjectionMatrix(0), camera->GetStereoViewMatrix(0), product);
    const Matrix4x4f& worldToClip = camera->GetStereoWorldToClipMatrix(0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(product.m_Data[i], worldToClip.m_Data[i]) << i;

    EXPECT_EQ(0.07f, camera->GetStereoSeparation());
    m_Device.reportsSeparation = false;
    EXPECT_EQ(0.022f, camera->GetStereoSeparation());
    m_Device.active = false;
    m_Device.reportsSeparation = true;
    EXPECT_EQ(0.022f, camera->GetStereoSeparation());
}
} // namespace
