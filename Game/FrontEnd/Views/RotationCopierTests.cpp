// The rotation copier and the change tracker on the real player loop: the tracker's
// thresholds (so a slowly turning tracked target is never followed), the follow switch
// at start and on Target, the same target set again, the axes kept from the same space,
// and, for a target without a tracker on the map, the check rhythm on the copier's own
// slots, the off-screen stop and the three seconds of copying after a camera move.

#include "Game/FrontEnd/Views/RotationCopier.h"

#include <gtest/gtest.h>

#include "Game/FrontEnd/TestFrontEndContext.h"
#include "Game/FrontEnd/Views/ViewportCuller.h"
#include "Game/FrontEnd/Views/ViewsTestSupport.h"

namespace
{
using namespace Game::FrontEnd;
using NuvroEngine::Quaternion;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Gives each test fresh slot counters and a context with a fake map camera. The map branch stays
// off until a test sets hasMapController, so by default a copier behaves as outside the map.
class RotationCopierTest : public FrontEndViewTest
{
protected:
    void SetUp() override
    {
        FrontEndViewTest::SetUp();
        // Both counters are static and outlive a test; without the reset the expected slot numbers
        // would depend on which tests ran before.
        RotationCopier::ResetStatics();
        ViewportCuller::ResetStatics();
        m_Context = std::make_unique<TestFrontEndContext>();
        m_Context->mapCamera = Fake<NuvroEngine::Camera>();
    }
    void TearDown() override
    {
        // Objects go first, while the context still exists: a subscribed copier's OnDestroy asks
        // the current context to remove its handler.
        DestroyCreatedGameObjects();
        m_Context->mapCamera = nullptr;
        m_Context.reset();
        RotationCopier::ResetStatics();
        ViewportCuller::ResetStatics();
        FrontEndViewTest::TearDown();
    }
    Ref<NuvroEngine::Transform> MakeTarget(bool withTracker)
    {
        GameObject* gameObject = MakeGameObject("target");
        // Only rotation is tracked, as that is the one flag the copier reads.
        if (withTracker)
            AddScriptOn<TransformChangeTracker>(gameObject)->trackRotation = true;
        gameObject->Activate();
        return GameObjectRefOf(gameObject)->transform();
    }
    // A copier at the world point (the fake camera's viewport point is the point / 100).
    Ref<RotationCopier> MakeCopier(const Ref<NuvroEngine::Transform>& target, bool follow, Vector3 position = Vector3{50, 50, 0})
    {
        GameObject* gameObject = MakeGameObject("copier");
        TransformOf(gameObject)->SetPosition(Vector3f(position.x, position.y, position.z));
        Ref<RotationCopier> copier = AddScriptOn<RotationCopier>(gameObject);
        // The fields are written directly and before activation, so Awake finds them and makes the
        // first copy. Going through set_Target would copy at this point instead.
        copier->target = target;
        copier->follow = follow;
        gameObject->Activate();
        return copier;
    }
    static float ZOf(const Ref<RotationCopier>& copier) { return copier->transform()->eulerAngles().z; }
    static void TurnTo(const Ref<NuvroEngine::Transform>& target, float z) { target->set_rotation(Quaternion::Euler(0, 0, z)); }

    std::unique_ptr<TestFrontEndContext> m_Context;
};

TEST_F(RotationCopierTest, TheTrackerSeesATurnAboveATenthOfADegreeAndMovesFromAHundredthOfAUnit)
{
    struct Case
    {
        Vector3 a, b;
        bool close;
    };
    // The squared distances are 0.000081, 0.000121, 0.000072 and 0.000128 against a limit of
    // 0.0001. The last two rows show that two axes count together: 0.008 on each is already too
    // far.
    const Case cases[] = {{{0, 0, 0}, {0.009f, 0, 0}, true}, {{0, 0, 0}, {0.011f, 0, 0}, false}, {{1, 1, 1}, {1.006f, 1.006f, 1}, true},
                          {{1, 1, 1}, {1.008f, 1.008f, 1}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.close, TransformChangeTracker::AreClose(c.a, c.b)) << c.b.x << "," << c.b.y;

    // A tracked target turning 0.05 degrees a frame is never followed; 0.2 a frame is.
    Ref<NuvroEngine::Transform> target = MakeTarget(true);
    Ref<RotationCopier> copier = MakeCopier(target, true);
    Ref<TransformChangeTracker> tracker = target->GetComponent<TransformChangeTracker>();
    // Lets the tracker record its baseline and the copier get through Start, whose own copy would
    // otherwise blur what the loop measures.
    Frames(2);
    float z = 0.0f;
    for (int frame = 0; frame < 40; ++frame)
    {
        // Each step is compared with the frame before, so 40 steps of 0.05 reach 2 degrees without
        // one of them passing 0.1.
        TurnTo(target, z += 0.05f);
        Frames(1);
        EXPECT_FALSE(tracker->RotationChanged);
    }
    EXPECT_NEAR(0.0f, ZOf(copier), 1e-3f) << "2 degrees later";
    // One step above the limit is enough to catch up completely: the copier takes the target's
    // whole angle of 2.2 degrees, not just the last 0.2.
    TurnTo(target, z += 0.2f);
    Frames(1);
    EXPECT_TRUE(tracker->RotationChanged);
    EXPECT_NEAR(z, ZOf(copier), 1e-3f);
}

TEST_F(RotationCopierTest, WithoutFollowNothingIsCopiedAndTheSameTargetAgainDoesNothing)
{
    Ref<NuvroEngine::Transform> target = MakeTarget(false);
    TurnTo(target, 30.0f);
    // Target and new target stand at 30 and 60 degrees, so a copy at wake-up, in Start, in
    // LateUpdate or on the change of target would each show as a nonzero angle.
    Ref<RotationCopier> still = MakeCopier(target, false);
    Frames(3);
    Ref<NuvroEngine::Transform> other = MakeTarget(false);
    TurnTo(other, 60.0f);
    still->set_Target(other);
    Frames(2);
    EXPECT_NEAR(0.0f, ZOf(still), 1e-3f) << "neither at start nor on Target";

    // Outside the map a following copier copies at once and every frame.
    Ref<RotationCopier> copier = MakeCopier(target, true);
    // No frame has run since activation, so this angle can only come from Awake.
    EXPECT_NEAR(30.0f, ZOf(copier), 1e-3f) << "at wake-up";
    copier->set_Target(other);
    EXPECT_NEAR(60.0f, ZOf(copier), 1e-3f) << "a new target is copied at once";
    // Turned away by hand to 5 degrees so that a copy would be visible. With no tracker and no
    // map, the next LateUpdate brings back 60.
    copier->transform()->set_rotation(Quaternion::Euler(0, 0, 5));
    copier->set_Target(other);
    EXPECT_NEAR(5.0f, ZOf(copier), 1e-3f) << "the same target again does nothing";
    Frames(1);
    EXPECT_NEAR(60.0f, ZOf(copier), 1e-3f);
}

TEST_F(RotationCopierTest, AxesNotCopiedKeepTheOwnAngleOfTheSameSpace)
{
    struct Case
    {
        int32_t space;
        Vector3 expected;  // in the space copied
    };
    // The copier's parent turns it 30 degrees about z: local z 10 is world z 40.
    const Case cases[] = {{1, {10, 20, 10}}, {0, {10, 20, 40}}};
    for (const Case& c : cases)
    {
        Ref<NuvroEngine::Transform> target = MakeTarget(false);
        // The target has no parent, so its local and world angles agree and the two cases differ
        // only through the copier's parent. Its z of 50 must not appear in either result.
        target->set_rotation(Quaternion::Euler(10, 20, 50));
        GameObject* parent = MakeGameObject("parent");
        parent->Activate();
        GameObjectRefOf(parent)->transform()->set_rotation(Quaternion::Euler(0, 0, 30));
        GameObject* gameObject = MakeGameObject("copier", TransformOf(parent));
        // The copier's object is never activated, so the one copy comes from set_Target, and
        // CopyRotation has to fetch the transform itself.
        Ref<RotationCopier> copier = AddScriptOn<RotationCopier>(gameObject);
        copier->transform()->set_localRotation(Quaternion::Euler(0, 0, 10));
        copier->copyZ = false;
        copier->space = c.space;
        copier->follow = true;
        copier->set_Target(target);
        const Quaternion result = c.space == 1 ? copier->transform()->localRotation() : copier->transform()->rotation();
        // Compares the angle between the rotations, since different Euler triples can describe the
        // same rotation.
        EXPECT_LT(Quaternion::Angle(result, Quaternion::Euler(c.expected)), 0.01f) << "space " << c.space;
    }
}

TEST_F(RotationCopierTest, OnTheMapAnOffScreenCopierStopsAndCopiesForThreeSecondsAfterACameraMove)
{
    // Has to be set before the copier starts, because Start subscribes to the camera only if there
    // is a map controller.
    m_Context->hasMapController = true;
    Ref<NuvroEngine::Transform> target = MakeTarget(false);
    Ref<RotationCopier> copier = MakeCopier(target, true);
    // The slot and the subscription come after Start's wait for the end of the frame, so they are
    // read only after complete frames.
    Frames(2);
    EXPECT_EQ(0, copier->slot) << "slot 0 checks every frame";
    EXPECT_EQ(1u, m_Context->MapCameraListenerCount());
    TurnTo(target, 10.0f);
    Frames(1);
    EXPECT_NEAR(10.0f, ZOf(copier), 1e-3f) << "on screen";

    // x 150 gives a viewport x of 1.5, beyond the upper limit of 1.2. In slot 0 the next frame
    // already notices.
    copier->transform()->set_position(Vector3{150, 50, 0});
    Frames(1);
    EXPECT_TRUE(copier->offScreen);
    TurnTo(target, 20.0f);
    Frames(5);
    EXPECT_NEAR(10.0f, ZOf(copier), 1e-3f) << "off screen it stops";

    // The handler starts the coroutine, which sets forceUpdate before its first wait, so the very
    // next LateUpdate copies although the copier is still off screen.
    m_Context->MoveMapCamera();
    TurnTo(target, 30.0f);
    Frames(1);
    EXPECT_NEAR(30.0f, ZOf(copier), 1e-3f) << "after a camera move";
    // At 60 frames a second the window lasts about 180 frames. The turn to 40 comes in the 172nd
    // frame after the move, still inside it.
    Frames(170);
    TurnTo(target, 40.0f);
    Frames(1);
    EXPECT_NEAR(40.0f, ZOf(copier), 1e-3f) << "2.85 s later";
    // The turn to 50 comes in frame 188, past the window. The target rested at 40 until then, so
    // the copier holds that angle.
    Frames(15);
    TurnTo(target, 50.0f);
    Frames(1);
    EXPECT_NEAR(40.0f, ZOf(copier), 1e-3f) << "3.1 s later it has stopped";

    copier->set_AlwaysUpdate(true);
    Frames(1);
    EXPECT_NEAR(50.0f, ZOf(copier), 1e-3f) << "AlwaysUpdate copies off screen";
    // Runs OnDestroy at once, while the map controller is still there, so the handler must be gone
    // by the next line.
    NuvroEngine::Object::DestroyImmediate(copier->gameObject().Get());
    EXPECT_EQ(0u, m_Context->MapCameraListenerCount());
}

TEST_F(RotationCopierTest, CopiersKeepTheirOwnSlotsAndAFarCopierChecksFourTimesLessOften)
{
    m_Context->hasMapController = true;
    Ref<NuvroEngine::Transform> target = MakeTarget(false);
    GameObject* cullerObject = MakeGameObject("culler");
    AddScriptOn<ViewportCuller>(cullerObject);
    cullerObject->Activate();
    std::vector<Ref<RotationCopier>> copiers;
    // They do not follow, which shows that taking a slot and checking visibility do not depend on
    // follow.
    for (int i = 0; i < 21; ++i)
        copiers.push_back(MakeCopier(target, false, Vector3{50, 50, 0}));
    Frames(2);
    EXPECT_EQ(1, ViewportCuller::NextSlot()) << "the culler's counter is its own";
    // Slots are handed out in creation order up to 18, then the numbering goes on from 2, so the
    // twentieth and twenty-first copiers get 2 and 3.
    for (int i = 0; i <= 18; ++i)
        EXPECT_EQ(i, copiers[static_cast<size_t>(i)]->slot);
    EXPECT_EQ(2, copiers[19]->slot);
    EXPECT_EQ(3, copiers[20]->slot);

    // Copier 10 checks every 0.16 s near the view and every 0.64 s beyond six times it.
    for (size_t i = 0; i < copiers.size(); ++i)
        if (i != 10)
            NuvroEngine::Object::DestroyImmediate(copiers[i]->gameObject().Get());
    // The culler and the other copiers must go, because viewportQueries counts the queries of them
    // all and only copier 10 is to be measured.
    NuvroEngine::Object::DestroyImmediate(GameObjectRefOf(cullerObject).Get());
    Frames(2);
    int before = viewportQueries;
    Frames(240);
    // 240 frames are 4 s. An interval of 0.16 s is 9.6 frames, so a check falls on every tenth
    // frame, which makes 24.
    const int nearChecks = viewportQueries - before;
    // x 800 gives a viewport x of 8, far enough for the longest interval. The 60 frames that
    // follow leave time for a check to see the new place and stretch the interval before counting
    // starts.
    copiers[10]->transform()->set_position(Vector3{800, 50, 0});
    Frames(60);
    before = viewportQueries;
    Frames(240);
    const int farChecks = viewportQueries - before;
    // 0.64 s is 38.4 frames, so about 6 far checks fit into 240 frames. With so few, one more or
    // less shifts the ratio clearly, hence the wide tolerance.
    EXPECT_NEAR(4.0, static_cast<double>(nearChecks) / farChecks, 0.6) << nearChecks << " near, " << farChecks << " far";
    EXPECT_NEAR(24, nearChecks, 2);
}
} // namespace
