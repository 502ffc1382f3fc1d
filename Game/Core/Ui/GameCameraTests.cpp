// The game camera's anchors: anchors placed as direct children are taken on wake (the
// first of a point kept, the others destroyed at the end of the frame), a grandchild is
// not taken, made anchors sit at the depth of the camera's parent, one point always gives
// one transform, and the centre attachment lands on the middle-centre anchor.

#include "Game/Core/Ui/GameCamera.h"

#include <gtest/gtest.h>

#include "Game/Core/Services/ObjectPool.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Core::GameCamera;
using ScriptRuntime::Ref;
using Sprite2D::Anchor;

// Builds an inactive camera object for each test and resets the camera and pool statics
// afterwards, so that no instance carries over. Tests place anchors first and then call Wake,
// because Awake collects anchors only once.
class GameCameraTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        GameCamera::ResetStatics();
        m_CameraObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Interface Camera"));
        // Kept inactive so that Awake waits for Wake, which leaves the test time to place anchors
        // and set the position.
        m_CameraObject->SetActive(false);
    }
    void TearDown() override
    {
        // The pool object is destroyed before the reset, since the static instance is the way to
        // reach it.
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        // A test that destroys the camera itself sets this member to null, which skips a second
        // destruction here.
        if (m_CameraObject != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_CameraObject.Get());
        m_CameraObject = nullptr;
        GameCamera::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    // The parent can be the camera or another placed anchor; the second case is how a test gets a
    // grandchild.
    Ref<NuvroEngine::Transform> PlaceAnchor(const char* name, Anchor point, const Ref<NuvroEngine::Transform>& parent)
    {
        Ref<NuvroEngine::GameObject> anchor = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        anchor->transform()->SetParent(parent, false);
        anchor->AddComponent<Sprite2DToolkit::CameraAnchorComponent>()->SetAnchorPoint(point);
        return anchor->transform();
    }
    Ref<GameCamera> Wake()
    {
        // The component is added while the object is inactive, and the activation that follows
        // runs Awake. The returned camera has therefore already taken its anchors.
        Ref<GameCamera> camera = m_CameraObject->AddComponent<GameCamera>();
        m_CameraObject->SetActive(true);
        return camera;
    }

    Ref<NuvroEngine::GameObject> m_CameraObject;
};

TEST_F(GameCameraTest, PlacedAnchorsAreTakenOncePerPointAndOnlyFromDirectChildren)
{
    const Ref<NuvroEngine::Transform> own = m_CameraObject->transform();
    const Ref<NuvroEngine::Transform> first = PlaceAnchor("first", Anchor::kUpperLeft, own);
    const Ref<NuvroEngine::Transform> second = PlaceAnchor("second", Anchor::kUpperLeft, own);
    const Ref<NuvroEngine::Transform> holder = PlaceAnchor("holder", Anchor::kLowerRight, own);
    // The only middle-centre anchor sits below another anchor, so for the camera that point has no
    // anchor yet.
    const Ref<NuvroEngine::Transform> grandchild = PlaceAnchor("grandchild", Anchor::kMiddleCenter, holder);

    Ref<GameCamera> camera = Wake();
    EXPECT_EQ(camera.Get(), GameCamera::Instance().Get());
    EXPECT_EQ(first.Get(), camera->UpperLeftAnchor().Get());
    EXPECT_EQ(holder.Get(), camera->LowerRightAnchor().Get());
    // Destroy takes effect at the end of the frame, so one frame has to pass before the duplicate
    // can be checked.
    m_Loop.Frame(0.1);
    // Nothing assigns to this reference, so it compares equal to null only because its object has
    // been destroyed.
    EXPECT_EQ(nullptr, second) << "the second anchor of a point is destroyed";
    EXPECT_NE(nullptr, first);

    // Awake skipped the grandchild, so this call makes a new anchor directly under the camera.
    Ref<NuvroEngine::Transform> centre = camera->MiddleCenterAnchor();
    EXPECT_NE(grandchild.Get(), centre.Get()) << "a grandchild is no anchor of the camera";
    EXPECT_EQ(own.Get(), centre->parent().Get());
    EXPECT_EQ("Anchor (MiddleCenter)", centre->gameObject()->name()->ToUtf8());
}

TEST_F(GameCameraTest, AMadeAnchorSitsAtTheDepthOfTheCamerasParentAndIsMadeOnce)
{
    // All three coordinates are non-zero to show that only z is used: the anchors are expected at
    // local (0, 0, 10), with 10 being -(-10).
    m_CameraObject->transform()->set_localPosition(NuvroEngine::Vector3{3.0f, 2.0f, -10.0f});
    Ref<GameCamera> camera = Wake();
    const Anchor points[] = {Anchor::kLowerLeft, Anchor::kUpperRight, Anchor::kMiddleCenter};
    for (Anchor point : points)
    {
        Ref<NuvroEngine::Transform> anchor = camera->GetAnchor(point);
        const NuvroEngine::Vector3 local = anchor->localPosition();
        EXPECT_EQ(0.0f, local.x);
        EXPECT_EQ(0.0f, local.y);
        EXPECT_EQ(10.0f, local.z);
        EXPECT_EQ(1.0f, anchor->localScale().y);
        // The second request must come from the list and return the same transform.
        EXPECT_EQ(anchor.Get(), camera->GetAnchor(point).Get());
        Ref<Sprite2DToolkit::CameraAnchorComponent> component = anchor->gameObject()->GetComponent<Sprite2DToolkit::CameraAnchorComponent>();
        ASSERT_NE(nullptr, component);
        EXPECT_EQ(point, component->AnchorPoint());
    }
    // Three points were each asked for twice, and Awake found none, so exactly three entries
    // remain.
    EXPECT_EQ(3u, camera->m_Anchors.size());
}

TEST_F(GameCameraTest, TheInstanceIsClearedWhenItsCameraGoes)
{
    Ref<GameCamera> camera = Wake();
    EXPECT_EQ(camera.Get(), GameCamera::Instance().Get());
    // The immediate form runs OnDestroy within the call, so the instance can be checked without
    // running a frame.
    NuvroEngine::Object::DestroyImmediate(m_CameraObject.Get());
    m_CameraObject = nullptr;
    EXPECT_EQ(nullptr, GameCamera::Instance());
}

TEST_F(GameCameraTest, TheCentreAttachmentGoesOnTheMiddleCentreAnchorASecondAfterItStarts)
{
    Ref<GameCamera> camera = Wake();
    Ref<NuvroEngine::GameObject> attached = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("CenterAttachment"));
    // Starts away from the origin, so the zero local position checked at the end cannot be a
    // leftover.
    attached->transform()->set_position(NuvroEngine::Vector3{5.0f, 5.0f, 5.0f});
    // The object carries the last part of kAttachedPath as its name. Once released it is inactive,
    // and the coroutine's spawn is expected to bring this same object back, which is why its
    // active state shows when the wait is over.
    Game::Core::ObjectPool::Release(attached, true);
    m_Loop.Frame(0.1);

    Ref<NuvroEngine::GameObject> holder = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("holder"));
    holder->AddComponent<Game::Core::CenterAnchorAttachment>();
    // Half a second is less than the one-second delay, so the object must still be inactive.
    m_Loop.Frame(0.5);
    EXPECT_FALSE(attached->activeSelf()) << "still waiting";
    EXPECT_TRUE(m_Loop.FramesUntil([&] { return attached->activeSelf(); }, 10));
    // The coroutine's own request already stored this anchor, so the call returns the transform
    // the object was attached to.
    Ref<NuvroEngine::Transform> centre = camera->MiddleCenterAnchor();
    EXPECT_EQ(centre.Get(), attached->transform()->parent().Get());
    const NuvroEngine::Vector3 local = attached->transform()->localPosition();
    EXPECT_EQ(0.0f, local.x);
    EXPECT_EQ(0.0f, local.y);
    EXPECT_EQ(0.0f, local.z);
    NuvroEngine::Object::DestroyImmediate(holder.Get());
    NuvroEngine::Object::DestroyImmediate(attached.Get());
}
} // namespace
