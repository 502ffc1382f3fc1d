// The figure box's handling on the engine's physics: the hook hinge's settings, grabbing
// (refused for a hanging box without its hook), the drag hinge on its string from the hook,
// the free box's breakable drag hinge, the shop whose boxes stay put, the back's tap
// window and the fall out of the shop.

#include "Game/Figures/Shop/FigureBox.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Game/Figures/Shop/BlindBoxShelves.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Dynamics/Bindings/JointBindings.h"
#include "Runtime/Dynamics/Bindings/TestScriptPhysics.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/PhysicsModule/Joint.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace
{
using namespace Game::Figures::Shop;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Runs real boxes on the script loop with physics. The tests mostly call the box's methods
// directly and then read the joints on the engine's side.
class FigureBoxHandlingTest : public WithScriptPhysics<ScriptLoopTest>
{
protected:
    void SetUp() override
    {
        WithScriptPhysics<ScriptLoopTest>::SetUp();
        RegisterJointInternalCalls();
        RegisterQuaternionInternalCalls();
        // The table of components allowed more than once is read again now that the hinge
        // class is registered (an earlier test of the program may have filled it without).
        CleanupComponentRequirements();
        // FollowsFinger and Update ask for the one global shelves instance. Shelves left over from
        // another test would change their answers, so the statics are cleared both before and
        // after each test.
        BlindBoxShelves::ResetStatics();
        // Setting multi-touch is answered by an empty fake, so the call succeeds and changes
        // nothing.
        m_Fakes.Add<void(bool)>("NuvroEngine.Input::set_multiTouchEnabled(System.Boolean)", [](bool) {}).Static();
    }
    void TearDown() override
    {
        BlindBoxShelves::ResetStatics();
        WithScriptPhysics<ScriptLoopTest>::TearDown();
        CleanupComponentRequirements();
    }
    // A box with a body at the point, woken there (its hook point).
    Ref<FigureBox> HangingBox(Vector3 at)
    {
        Ref<NuvroEngine::GameObject> object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("box"));
        // The position comes before the FigureBox is added because Awake records it as the hook
        // point.
        object->transform()->set_position(at);
        // The body also has to be there first, since Awake looks it up once and keeps the result.
        object->AddComponent<NuvroEngine::Rigidbody>();
        object->AddComponent<NuvroEngine::BoxCollider>();
        // Adding the component runs Awake but not yet Start, so the box has no hook until a test
        // calls SetUpHook.
        Ref<FigureBox> box = object->AddComponent<FigureBox>();
        return box;
    }
    // The engine's joint behind the script object, so the checks see the values that really
    // arrived there. The joint must not be null.
    static ::HingeJoint& Native(const Ref<NuvroEngine::HingeJoint>& joint) { return *static_cast<::HingeJoint*>(joint->m_CachedPtr); }
    static float Length(Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

    ScriptRuntime::FakeInternalCalls m_Fakes;
};

// The expected values are written out as numbers instead of taken from the FigureBox constants, so
// changing a constant fails here.
TEST_F(FigureBoxHandlingTest, TheHookHingeSwingsAboutZFromNoughtTo180WithoutBounce)
{
    Ref<FigureBox> box = HangingBox({2.0f, 3.0f, 0.5f});
    EXPECT_FLOAT_EQ(3.0f, box->hookPosition.y) << "where it woke";
    EXPECT_EQ(nullptr, box->hookJoint.Get());
    box->SetUpHook();
    ASSERT_NE(nullptr, box->hookJoint.Get());
    ::HingeJoint& hook = Native(box->hookJoint);
    EXPECT_EQ(Vector3f(0, 0, 1), hook.GetAxis());
    EXPECT_EQ(Vector3f(2, 3, 0.5f), hook.GetConnectedAnchor());
    EXPECT_FLOAT_EQ(0.0f, hook.GetLimits().min);
    EXPECT_FLOAT_EQ(180.0f, hook.GetLimits().max);
    EXPECT_FLOAT_EQ(0.0f, hook.GetLimits().bounciness);
    EXPECT_FLOAT_EQ(10000.0f, hook.GetLimits().bounceMinVelocity);
    EXPECT_FLOAT_EQ(0.0001f, hook.GetLimits().contactDistance);
    EXPECT_TRUE(hook.GetUseMotor());

    Ref<FigureBox> free = HangingBox({0.0f, 0.0f, 0.0f});
    free->hangsOnHook = false;
    free->SetUpHook();
    EXPECT_EQ(nullptr, free->hookJoint.Get()) << "a box that does not hang has no hook";
}

// SetUpHook is not called for the first box, so it should hang but has no hinge. The second box
// does have its hook, which leaves inBasket as the sole reason for the refusal.
TEST_F(FigureBoxHandlingTest, AHangingBoxWithoutItsHookOrInTheBasketCannotBeGrabbed)
{
    Ref<FigureBox> unhooked = HangingBox({0.0f, 0.0f, 0.0f});
    unhooked->AttachDragJoint(0.5f, -1.0f);
    EXPECT_EQ(nullptr, unhooked->dragJoint.Get());

    Ref<FigureBox> inBasket = HangingBox({0.0f, 0.0f, 0.0f});
    inBasket->SetUpHook();
    inBasket->inBasket = true;
    inBasket->AttachDragJoint(0.5f, -1.0f);
    EXPECT_EQ(nullptr, inBasket->dragJoint.Get());
}

TEST_F(FigureBoxHandlingTest, ADraggedHangingBoxHangsOnAStringOf14TowardsTheFinger)
{
    Ref<FigureBox> box = HangingBox({1.0f, 2.0f, 0.0f});
    box->SetUpHook();
    // The flag is set by hand because BeginDrag would ask the main camera for the finger's point.
    // Without the flag FollowFinger returns at once.
    box->dragged = true;
    box->AttachDragJoint(1.0f, 1.0f);
    ASSERT_NE(nullptr, box->dragJoint.Get());
    EXPECT_FALSE(Native(box->dragJoint).GetEnableCollision());
    EXPECT_FALSE(Native(box->dragJoint).GetAutoConfigureConnectedAnchor());
    const Vector3 hook{1.0f, 2.0f, 0.0f};
    // The fingers lie far below, far to the right, closer than the string is long, and down to the
    // left. For (0.5, 1.9) the offset from the hook is (-0.5, -0.1) with length about 0.51.
    // Stretched to 14 it is about (-13.73, -2.75), so the anchor lands near (-12.73, -0.75).
    for (Vector3 finger : {Vector3{1.0f, -30.0f, 0.0f}, Vector3{40.0f, 2.0f, 0.0f}, Vector3{0.5f, 1.9f, 0.0f}, Vector3{-3.0f, -4.0f, 0.0f}})
    {
        box->FollowFinger(finger);
        const Vector3f anchor = Native(box->dragJoint).GetConnectedAnchor();
        const Vector3 fromHook{anchor.x - hook.x, anchor.y - hook.y, anchor.z - hook.z};
        EXPECT_NEAR(FigureBox::kDragString, Length(fromHook), 1e-4f) << finger.x << "," << finger.y;
        const Vector3 toFinger{finger.x - hook.x, finger.y - hook.y, 0.0f};
        // On the ray from the hook through the finger, however near or far the finger is.
        EXPECT_NEAR(0.0f, fromHook.x * toFinger.y - fromHook.y * toFinger.x, 1e-3f) << finger.x << "," << finger.y;
        // The cross product above is also zero for an anchor on the far side of the hook. The
        // positive dot product rules that side out.
        EXPECT_GT(fromHook.x * toFinger.x + fromHook.y * toFinger.y, 0.0f) << finger.x << "," << finger.y;
    }
    box->EndDrag();
    EXPECT_FALSE(box->dragged);
    EXPECT_EQ(nullptr, box->dragJoint.Get());
}

TEST_F(FigureBoxHandlingTest, AFreeBoxsDragHingeBreaksAbove6000AndFollowsTheFinger)
{
    Ref<FigureBox> box = HangingBox({0.0f, 0.0f, 0.25f});
    box->SetUpHook();
    box->Detach(false, true);
    EXPECT_EQ(nullptr, box->hookJoint.Get());
    // Detach removes the hinge but not this flag. Left set, it would make AttachDragJoint refuse
    // the box.
    box->hangsOnHook = false;
    box->dragged = true;
    box->AttachDragJoint(0.2f, 0.1f);
    ASSERT_NE(nullptr, box->dragJoint.Get());
    EXPECT_FLOAT_EQ(6000.0f, Native(box->dragJoint).GetBreakForce());
    EXPECT_FLOAT_EQ(6000.0f, Native(box->dragJoint).GetBreakTorque());
    EXPECT_TRUE(Native(box->dragJoint).GetUseLimits());
    EXPECT_FLOAT_EQ(0.25f, Native(box->dragJoint).GetConnectedAnchor().z) << "the box's own depth";
    // The finger's depth of 99 must not reach the anchor, which keeps the 0.25 from the grab.
    box->FollowFinger({7.0f, -2.0f, 99.0f});
    EXPECT_EQ(Vector3f(7.0f, -2.0f, 0.25f), Native(box->dragJoint).GetConnectedAnchor());
}

// Each step changes one condition of FollowsFinger, so each refusal has a single cause.
TEST_F(FigureBoxHandlingTest, NoBoxFollowsTheFingerInTheShopWhoseBoxesStayPut)
{
    Ref<FigureBox> box = HangingBox({0.0f, 0.0f, 0.0f});
    box->dragged = true;
    EXPECT_TRUE(box->FollowsFinger()) << "no shelves: nothing blocks";
    ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("shelves"))->AddComponent<BlindBoxShelves>();
    EXPECT_TRUE(box->FollowsFinger());
    BlindBoxShelves::Context()->ShopCode = FigureBox::kFixedBoxShopCode;
    EXPECT_FALSE(box->FollowsFinger());
    // Another shop code lifts the first refusal, so the last check depends on inUnitSlot alone.
    BlindBoxShelves::Context()->ShopCode = 3;
    box->inUnitSlot = true;
    EXPECT_FALSE(box->FollowsFinger());
}

TEST_F(FigureBoxHandlingTest, TheBackTakesTapsOnlyWithinFiveDegreesOfFacingTheViewer)
{
    Ref<FigureBox> box = HangingBox({0.0f, 0.0f, 0.0f});
    const struct
    {
        float yaw;
        bool back;
    } cases[] = {{176.0f, true}, {174.0f, false}, {185.0f, true}, {186.0f, false}, {180.0f, true}, {0.0f, false}};
    // The distance from 180 decides: 176 is 4 away and passes, 174 and 186 are 6 away and fail,
    // and 185 sits on the limit of 5, which still counts.
    for (const auto& c : cases)
    {
        box->transform()->set_eulerAngles({0.0f, c.yaw, 0.0f});
        EXPECT_EQ(c.back, box->ShowsBack()) << c.yaw;
    }
}

TEST_F(FigureBoxHandlingTest, ABoxFallingBelowMinus20LeavesTheShelvesOnce)
{
    Ref<BlindBoxShelves> shelves = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("shelves"))->AddComponent<BlindBoxShelves>();
    Ref<FigureBox> box = HangingBox({0.0f, -19.5f, 0.0f});
    // A kinematic body does not fall, so the height is exactly what the test sets.
    box->body->set_isKinematic(true);
    shelves->shelfBoxes->Add(box->gameObject());
    // The same box is listed twice so that a repeated removal would show: one removal leaves 1, a
    // second would leave 0.
    shelves->shelfBoxes->Add(box->gameObject());
    box->Update();
    EXPECT_TRUE(box->gameObject()->activeSelf()) << "above -20";
    box->transform()->set_position({0.0f, -20.5f, 0.0f});
    box->Update();
    EXPECT_FALSE(box->gameObject()->activeSelf());
    EXPECT_EQ(1, shelves->shelfBoxes->Count()) << "removed once";
    // One real frame of the loop, unlike the direct Update calls above. The box is already
    // inactive, so the loop passes it over.
    m_Loop.Frame(0.1);
    EXPECT_EQ(1, shelves->shelfBoxes->Count()) << "a deactivated box updates no more";
}
} // namespace
