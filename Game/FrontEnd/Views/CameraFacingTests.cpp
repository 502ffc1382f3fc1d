// The camera facing on the real player loop: a rig whose camera child looks along its own
// tilt, and a plain target without a camera. The facing takes the camera's rotation over
// the rig's, applies at once only while it keeps facing, follows the target after each
// frame and leaves the object alone for the target it holds already and for a target
// that is gone.

#include "Game/FrontEnd/Views/CameraFacing.h"

#include <gtest/gtest.h>

#include "Game/FrontEnd/Views/SmallComponents.h"
#include "Game/FrontEnd/Views/ViewsTestSupport.h"
#include "Runtime/Camera/Bindings/CameraBindings.h"
#include "Runtime/Camera/Camera.h"
#include "ScriptApi/CoreModule/Camera.h"

namespace
{
using Game::FrontEnd::CameraFacing;
using Game::FrontEnd::SceneMarker;
using NuvroEngine::Quaternion;
using ScriptRuntime::Ref;

// Holds the scene the tests share: the rig with its camera, the plain target and the visual that
// does the facing.
class CameraFacingTest : public FrontEndViewTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        FrontEndViewTest::RegisterMoreTestClasses();
        RegisterCameraClass();
    }
    void SetUp() override
    {
        FrontEndViewTest::SetUp();
        RegisterCameraInternalCalls();
        m_Rig = AddSceneScript<SceneMarker>("rig")->transform();
        // The rig is turned 90 degrees about y and the camera below it tilts 50 about its own x,
        // so their world rotations differ and a test can tell which one was copied.
        m_Rig->set_rotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
        // The new object's parent has to be given as a runtime transform, so this goes from the
        // script object to the runtime object behind it.
        GameObject* rigObject = static_cast<GameObject*>(static_cast<Object*>(m_Rig->gameObject()->GetCachedPointer()));
        Ref<NuvroEngine::GameObject> cameraObject = GameObjectRefOf(MakeGameObject("camera", rigObject->QueryComponent<Transform>()));
        cameraObject->transform()->set_localRotation(Quaternion::Euler(50.0f, 0.0f, 0.0f));
        m_Camera = cameraObject->AddComponent<NuvroEngine::Camera>();
        cameraObject->SetActive(true);
        m_Plain = AddSceneScript<SceneMarker>("plain")->transform();
        m_Plain->set_rotation(Quaternion::Euler(0.0f, -30.0f, 0.0f));
        m_Facing = AddSceneScript<CameraFacing>("visual");
    }
    Quaternion Facing() { return m_Facing->transform()->rotation(); }

    Ref<NuvroEngine::Transform> m_Rig;
    Ref<NuvroEngine::Camera> m_Camera;
    Ref<NuvroEngine::Transform> m_Plain;
    Ref<CameraFacing> m_Facing;
};

// The visual starts at the identity rotation, which serves here as the sign that nothing was
// applied.
TEST_F(CameraFacingTest, ASetTargetFacesItsCameraAtOnceOnlyWhileKeepingTheFacing)
{
    ASSERT_NE(nullptr, m_Camera.Get());
    m_Facing->SetTarget(m_Rig);
    EXPECT_EQ(m_Camera.Get(), m_Facing->TargetCamera.Get());
    EXPECT_TRUE(Quaternion::op_Equality(Quaternion::identity(), Facing())) << "not keeping the facing: nothing applied";
    Frames(1);
    EXPECT_TRUE(Quaternion::op_Equality(Quaternion::identity(), Facing())) << "nor after the frame";

    m_Facing->set_KeepFacing(true);
    m_Facing->SetTarget(m_Plain);
    // The lookup on the new target replaces the rig's camera with null, so Apply falls through to
    // the target's own rotation.
    EXPECT_EQ(nullptr, m_Facing->TargetCamera.Get()) << "the plain target has no camera";
    EXPECT_TRUE(Quaternion::op_Equality(m_Plain->rotation(), Facing())) << "applied at once";
    m_Facing->SetTarget(m_Rig);
    EXPECT_TRUE(Quaternion::op_Equality(m_Camera->transform()->rotation(), Facing())) << "the camera's rotation, not the rig's";
    EXPECT_FALSE(Quaternion::op_Equality(m_Rig->rotation(), Facing()));
}

TEST_F(CameraFacingTest, KeepingTheFacingFollowsTheTargetAfterEachFrameAndTheSameTargetAgainDoesNothing)
{
    m_Facing->set_KeepFacing(true);
    m_Facing->SetTarget(m_Rig);
    // Only the rig is turned; the camera follows as its child, so the stored TargetCamera gives a
    // new world rotation without another SetTarget.
    m_Rig->set_rotation(Quaternion::Euler(0.0f, 180.0f, 0.0f));
    Frames(1);
    EXPECT_TRUE(Quaternion::op_Equality(m_Camera->transform()->rotation(), Facing())) << "the turned rig's camera";

    m_Facing->set_KeepFacing(false);
    // Identity marks the object again, so the SetTarget below would show if it applied anything.
    m_Facing->transform()->set_rotation(Quaternion::identity());
    m_Facing->set_KeepFacing(true);
    m_Facing->SetTarget(m_Rig);
    EXPECT_TRUE(Quaternion::op_Equality(Quaternion::identity(), Facing())) << "the target it holds: not applied again";
    Frames(1);
    EXPECT_FALSE(Quaternion::op_Equality(Quaternion::identity(), Facing())) << "the frame applies it";
}

TEST_F(CameraFacingTest, ATargetThatIsGoneLeavesTheObjectAsItIs)
{
    m_Facing->set_KeepFacing(true);
    m_Facing->SetTarget(m_Plain);
    // A tilt of 10 degrees about x matches neither the plain target's rotation nor identity, so a
    // rotation applied by mistake would show.
    m_Facing->transform()->set_rotation(Quaternion::Euler(10.0f, 0.0f, 0.0f));
    // The destruction takes effect at once, so the frame below already runs with a dead target.
    NuvroEngine::Object::DestroyImmediate(m_Plain->gameObject().Get());
    Frames(1);
    EXPECT_TRUE(Quaternion::op_Equality(Quaternion::Euler(10.0f, 0.0f, 0.0f), Facing()));
    // With null held, Apply finds neither a camera nor a target, and the tilt lasts through this
    // frame too.
    m_Facing->SetTarget(nullptr);
    Frames(1);
    EXPECT_TRUE(Quaternion::op_Equality(Quaternion::Euler(10.0f, 0.0f, 0.0f), Facing()));
}
} // namespace
