// The view helpers and small components on the real player loop: the culler's slots,
// check rhythm, band and target; the tall-screen layout; the unscaled spinner; the
// settings defaults; the home button; the hider's transition cover; the marker classes'
// script names; the follower, the axis rotator's order and the looping scroller's wrap.

#include "Game/FrontEnd/Views/ViewHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/FrontEnd/TestFrontEndContext.h"
#include "Game/FrontEnd/Views/SmallComponents.h"
#include "Game/FrontEnd/Views/ViewportCuller.h"
#include "Game/FrontEnd/Views/ViewsTestSupport.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace ViewHelpersTests
{
// The rotator's handler here is a plain function without state of its own, so it collects into
// this shared list; a test clears the list before using it.
std::vector<NuvroEngine::Quaternion> s_Rotations;
void KeepRotation(NuvroEngine::Quaternion rotation) { s_Rotations.push_back(rotation); }
} // namespace ViewHelpersTests

namespace
{
using namespace Game::FrontEnd;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Gives each test a context of its own with a fake camera and restarts the culler's shared state
// on both sides of the test, so neither slots nor cameras carry over.
class ViewHelpersTest : public FrontEndViewTest
{
protected:
    void SetUp() override
    {
        FrontEndViewTest::SetUp();
        // Slots are handed out from static state; without the reset, cullers made by an earlier
        // test would shift the slot numbers expected here.
        ViewportCuller::ResetStatics();
        m_Context = std::make_unique<TestFrontEndContext>();
        m_Context->mapCamera = Fake<NuvroEngine::Camera>();
    }
    void TearDown() override
    {
        // Drops the camera reference while the context still exists, then the context itself.
        m_Context->mapCamera = nullptr;
        m_Context.reset();
        ViewportCuller::ResetStatics();
        // The toolkit's items go with their objects, before the toolkit's manager.
        DestroyCreatedGameObjects();
        Sprite2DToolkit::Sprite2DHost::Reset();
        // The base was set up first and is torn down last, after the steps that still work on its
        // objects.
        FrontEndViewTest::TearDown();
    }
    // A culler at the world point (the fake camera's viewport point is the point / 100)
    // with a target object of its own.
    Ref<ViewportCuller> MakeCuller(float x, float y, GameObject** targetOut = nullptr)
    {
        GameObject* gameObject = MakeGameObject("culler");
        TransformOf(gameObject)->SetPosition(Vector3f(x, y, 0.0f));
        // The script goes onto an object that is not active yet, so the culler wakes only at the
        // activation below, when its target is already set and active.
        Ref<ViewportCuller> culler = AddScriptOn<ViewportCuller>(gameObject);
        GameObject* target = MakeGameObject("target");
        target->Activate();
        culler->target = GameObjectRefOf(target);
        gameObject->Activate();
        // Only tests that look at the target itself ask for it; the others pass nothing.
        if (targetOut != nullptr)
            *targetOut = target;
        return culler;
    }
    static bool Near(float a, float b) { return std::fabs(a - b) < 1e-3f; }

    std::unique_ptr<TestFrontEndContext> m_Context;
};

// Makes 21 cullers in a row: the first 19 get 0 to 18, then the count goes on at 2 and 3. Slots 0
// and 1 are left out of the second round.
TEST_F(ViewHelpersTest, CullerSlotsRunToEighteenThenFromTwoAgain)
{
    std::vector<int32_t> slots;
    for (int i = 0; i < 21; ++i)
        slots.push_back(MakeCuller(50.0f, 50.0f)->slot);
    for (int i = 0; i <= 18; ++i)
        EXPECT_EQ(i, slots[static_cast<size_t>(i)]);
    EXPECT_EQ(2, slots[19]) << "the 20th culler";
    EXPECT_EQ(3, slots[20]);
}

TEST_F(ViewHelpersTest, TheFarBandIsSixTimesTheVisibleOne)
{
    struct Case
    {
        Vector3 point;
        float factor;
        bool inside;
    };
    // Six times the band means both bounds times six: 1.2 becomes 7.2 and -0.2 becomes -1.2.
    // Points on these limits still get factor 1, while 7.3 and -1.3 get 4.
    const NuvroEngine::Vector2 range{-0.2f, 1.2f};
    const Case cases[] = {
        {{0.5f, 0.5f, 0}, 1, true},   {{1.2f, -0.2f, 0}, 1, true}, {{1.3f, 0.5f, 0}, 1, false}, {{7.2f, 0.5f, 0}, 1, false},
        {{7.3f, 0.5f, 0}, 4, false},  {{0.5f, -1.3f, 0}, 4, false}, {{-1.2f, 0.5f, 0}, 1, false},
    };
    for (const Case& c : cases)
    {
        // Factor and visibility are separate answers: x 1.3 is outside the visible range and yet
        // near enough for factor 1.
        EXPECT_EQ(c.factor, ViewportCuller::IntervalFactorFor(c.point, range)) << c.point.x << "," << c.point.y;
        EXPECT_EQ(c.inside, ViewportCuller::IsInside(c.point, range)) << c.point.x << "," << c.point.y;
    }
}

// Counts camera queries over 240 frames for a near and then a far culler, each beside helpers that
// occupy the first two slots, and compares the counts after taking the helpers' share away.
TEST_F(ViewHelpersTest, AFarCullerChecksFourTimesLessOftenThanANearOne)
{
    // Slot 0 and slot 1 take the first two; the measured two both get slot 2... and 3.
    MakeCuller(0.0f, 0.0f);
    MakeCuller(0.0f, 0.0f);
    // Its viewport point is 1.5, out of view but inside the near band, so it checks at the plain
    // interval.
    Ref<ViewportCuller> near = MakeCuller(150.0f, 50.0f);
    // Two frames let the new cullers get past their first checks before counting starts.
    Frames(2);
    const int before = viewportQueries;
    Frames(240);
    const int nearAndOthers = viewportQueries - before;
    // The near culler must not add to the second count. Its two helpers stay alive, which is why
    // four of them are subtracted there.
    NuvroEngine::Object::DestroyImmediate(near->gameObject().Get());
    // Starting the slots over gives the far culler slot 2, the same as the near one had, so
    // distance is the only difference between the two measurements.
    ViewportCuller::ResetStatics();
    MakeCuller(0.0f, 0.0f);
    MakeCuller(0.0f, 0.0f);
    // Its viewport point is 8, beyond the near band, where the factor is 4.
    MakeCuller(800.0f, 50.0f);
    Frames(2);
    const int beforeFar = viewportQueries;
    Frames(240);
    // The four slot-0 and slot-1 cullers check every frame.
    const int others = 4 * 240;
    // Only two helpers ran in the first window, so half of the 960 checks is taken off; the second
    // window had all four.
    const int nearChecks = nearAndOthers - others / 2;
    const int farChecks = viewportQueries - beforeFar - others;
    EXPECT_GT(nearChecks, 0);
    // The tolerance allows for a window that begins or ends in the middle of a check interval.
    EXPECT_NEAR(4.0, static_cast<double>(nearChecks) / farChecks, 0.5) << nearChecks << " near, " << farChecks << " far";
}

// Follows one culler through hiding its target, finding it activated by other code, hiding it
// again and showing it once it is back in view. Each step depends on the state the one before
// left.
TEST_F(ViewHelpersTest, TheCullerHidesAndShowsItsTargetAndAcceptsAnotherActivation)
{
    GameObject* target = nullptr;
    Ref<ViewportCuller> culler = MakeCuller(150.0f, 50.0f, &target);
    Frames(2);
    EXPECT_TRUE(culler->hidden);
    EXPECT_FALSE(target->IsActive());

    // The culler has slot 0: it checks in every frame.
    target->Activate();
    Frames(1);
    // The check does not force the target off at once: finding it active while marked hidden, it
    // only corrects its own mark.
    EXPECT_TRUE(target->IsActive()) << "activated by other code while hidden, it stays";
    EXPECT_FALSE(culler->hidden) << "and counts as visible";
    // One more frame is needed because the previous check was spent on correcting the mark.
    Frames(1);
    EXPECT_FALSE(target->IsActive()) << "still outside, the next check hides it as a visible one";

    // The viewport point becomes 0.5, in view. The target is inactive at this point, so only the
    // culler's own check can bring it back.
    culler->transform()->set_position(Vector3{50.0f, 50.0f, 0.0f});
    target->Deactivate(kDefaultDeactivate);
    Frames(2);
    EXPECT_TRUE(target->IsActive()) << "back in view, shown again";
    EXPECT_FALSE(culler->hidden);
}

// Runs each height and flag combination on a fresh object. The object starts at x 5 and scale 3,
// values found in neither layout, so a kept part can be told from an applied one.
TEST_F(ViewHelpersTest, TheTallLayoutOnlyAtItsTwoHeightsEachPartKeptByItsFlag)
{
    struct Case
    {
        int32_t height;
        bool keepPosition;
        bool keepScale;
        float expectedX;
        float expectedScale;
    };
    // With height 2436 and the position kept, x stays 5 while the scale still becomes 2, which
    // shows that the flags work independently.
    const Case cases[] = {
        {2436, false, false, 9.0f, 2.0f}, {609, false, false, 9.0f, 2.0f}, {2435, false, false, 1.0f, 1.0f},
        {2437, false, false, 1.0f, 1.0f}, {2436, true, false, 5.0f, 2.0f}, {2436, false, true, 9.0f, 3.0f},
    };
    for (const Case& c : cases)
    {
        // The height the faked screen reports, set before Apply because Apply reads it.
        screenHeight = c.height;
        GameObject* gameObject = MakeGameObject("layout");
        TransformOf(gameObject)->SetLocalPosition(Vector3f(5.0f, 0.0f, 0.0f));
        TransformOf(gameObject)->SetLocalScale(Vector3f(3.0f, 3.0f, 3.0f));
        Ref<DeviceLayoutOverride> layout = AddScriptOn<DeviceLayoutOverride>(gameObject);
        layout->keepPosition = c.keepPosition;
        layout->keepScale = c.keepScale;
        layout->keepRotation = true;
        layout->position = {1.0f, 0.0f, 0.0f};
        layout->scale = {1.0f, 1.0f, 1.0f};
        layout->tallPosition = {9.0f, 0.0f, 0.0f};
        layout->tallScale = {2.0f, 2.0f, 2.0f};
        // Called directly, so the result does not depend on Start or on a frame being run.
        layout->Apply();
        EXPECT_EQ(c.expectedX, layout->transform()->localPosition().x) << c.height;
        EXPECT_EQ(c.expectedScale, layout->transform()->localScale().x) << c.height;
    }
}

TEST_F(ViewHelpersTest, TheSpinnerTurnsOnUnscaledTimeAlsoWhenTimeStands)
{
    Ref<UnscaledSpinner> spinner = AddSceneScript<UnscaledSpinner>("spinner");
    EXPECT_EQ(-270.0f, spinner->degreesPerSecond);
    // At scale zero the game's time stands still, so any turn measured below comes from the
    // unscaled clock.
    NuvroEngine::Time::set_timeScale(0.0f);
    // Run before the first reading, so that a first frame with a step of its own is not part of
    // the measured turn.
    Frames(1);
    const float before = spinner->transform()->localEulerAngles().z;
    Frames(6);
    const float after = spinner->transform()->localEulerAngles().z;
    // The time scale is global; it is restored before the assertion so that a failure cannot leave
    // time standing for others.
    NuvroEngine::Time::set_timeScale(1.0f);
    float turned = after - before;
    // Euler angles read back between 0 and 360, so a small negative turn can cross zero: from 5 to
    // 338 gives 333, which is -22 minus 5, or -27. This works while the real turn stays under half
    // a circle.
    if (turned > 180.0f)
        turned -= 360.0f;
    EXPECT_NEAR(-270.0 * 6 * kFrame, turned, 0.05);
}

TEST_F(ViewHelpersTest, SettingsAndListDefaults)
{
    Ref<PairedIntSettings> settings = AddSceneScript<PairedIntSettings>("settings");
    EXPECT_EQ(3, settings->first);
    EXPECT_EQ(3, settings->second);
    Ref<EntryListAsset> asset = ScriptRuntime::New<EntryListAsset>();
    // An assertion that ends the test, since the next line reads through the pointer.
    ASSERT_NE(nullptr, asset->entries.Get());
    EXPECT_EQ(0, asset->entries->Count());
}

TEST_F(ViewHelpersTest, TheHomeButtonLoadsTheHomeSceneWithTheTransition)
{
    // Records load requests while it lives, so the test can look at the arguments without a scene
    // being loaded.
    RecordingSceneLoader loader;
    GameObject* gameObject = MakeGameObject("home");
    Ref<HomeButton> home = AddScriptOn<HomeButton>(gameObject);
    // Set before activation, because OnEnable subscribes only when a button is present.
    home->button = AddScriptOn<Sprite2DToolkit::UIItemComponent>(gameObject);
    gameObject->Activate();
    home->button->Item().SimulateClick();
    // Stops the test here when nothing was recorded, as the lines below read the last request.
    ASSERT_EQ(1u, loader.Count());
    EXPECT_EQ("Home", loader.Last().sceneName);
    EXPECT_TRUE(loader.Last().showTransition);
    EXPECT_EQ("", loader.Last().currentSceneOverride);
    EXPECT_FALSE(loader.Last().skipRequiredCheck);
    EXPECT_EQ(nullptr, loader.Last().afterLoad.Get());
    gameObject->Deactivate(kDefaultDeactivate);
    // The item itself still takes the simulated click; the unchanged count comes from OnDisable
    // having removed the handler.
    home->button->Item().SimulateClick();
    EXPECT_EQ(1u, loader.Count()) << "disabled, it no longer listens";
}

TEST_F(ViewHelpersTest, AHiderWithoutAnObjectTakesTheActiveTransitionCoverAtWake)
{
    // Made first and never activated, so a search that counted inactive objects could pick it.
    GameObject* asleep = MakeGameObject("asleepCover");
    AddScriptOn<TransitionCover>(asleep);
    Ref<TransitionCover> cover = AddSceneScript<TransitionCover>("cover");
    Ref<SceneObjectHider> hider = AddSceneScript<SceneObjectHider>("hider");
    EXPECT_EQ(cover.Get(), hider->hiddenObject.Get()) << "the active one, not the inactive one";
    hider->Hide();
    EXPECT_FALSE(cover->gameObject()->activeSelf());

    Ref<SceneMarker> own = AddSceneScript<SceneMarker>("own");
    AddSceneScript<TransitionCover>("otherCover");
    // Created inactive, so its own object can be assigned before Awake runs. An active cover
    // exists by then, so an Awake that ignored the assigned object would take that one and fail
    // the check.
    Ref<SceneObjectHider> kept = AddSceneScript<SceneObjectHider>("keeper", false);
    kept->hiddenObject = own;
    kept->gameObject()->SetActive(true);
    EXPECT_EQ(own.Get(), kept->hiddenObject.Get()) << "its own object stays";
}

// Scenes and bundles name these classes; their names and shapes are what they rely on.
TEST_F(ViewHelpersTest, TheMarkerClassesAreFoundByTheirScriptNames)
{
    const ScriptRuntime::Image* image = ScriptRuntime::FindImage("Game.FrontEnd.dll");
    ASSERT_NE(nullptr, image);
    for (const char* name : {"SceneMarker", "TransitionCover", "SceneObjectHider"})
    {
        ScriptRuntime::Class* found = ScriptRuntime::FindClass(image, "Game.FrontEnd", name);
        ASSERT_NE(nullptr, found) << name;
        // Having the behaviour base is what lets these classes be attached to game objects as
        // components.
        EXPECT_TRUE(ScriptRuntime::ClassHasParent(found, ScriptRuntime::ClassOf<NuvroEngine::NovaBehaviour>())) << name;
    }
    ScriptRuntime::Class* attribute = ScriptRuntime::FindClass(image, "Game.FrontEnd", "TypeReferenceAttribute");
    ASSERT_NE(nullptr, attribute);
    // Looked up by parameter count: the one argument is the type.
    EXPECT_NE(nullptr, ScriptRuntime::FindMethod(attribute, "ctor", 1)) << "made with the class it names";
    // The same instance size as the plain System.Object means that no field was added.
    EXPECT_EQ(ScriptRuntime::FindCorlibClass("System", "Object")->instanceSize, attribute->instanceSize) << "it keeps nothing";
}

TEST_F(ViewHelpersTest, AFollowerWithEveryFlagOffLeavesItsTransform)
{
    Ref<NuvroEngine::Transform> target = AddSceneScript<SceneMarker>("target")->transform();
    target->set_position(Vector3{4.0f, 5.0f, 6.0f});
    target->set_localScale(Vector3{2.0f, 2.0f, 2.0f});
    // Its flags are left untouched, so the first half covers a follower as it is created, even
    // with a target set.
    Ref<TransformFollower> follower = AddSceneScript<TransformFollower>("follower");
    follower->target = target;
    follower->transform()->set_position(Vector3{1.0f, 1.0f, 1.0f});
    Frames(2);
    EXPECT_EQ(1.0f, follower->transform()->position().x);
    EXPECT_EQ(1.0f, follower->transform()->localScale().x);

    follower->followPosition = true;
    follower->positionOffset = Vector3{0.0f, 1.0f, 0.0f};
    follower->followScale = true;
    follower->scaleOffset = Vector3{0.5f, 0.0f, 0.0f};
    Frames(1);
    EXPECT_EQ(4.0f, follower->transform()->position().x);
    // The target's 5 plus the offset 1; x has no offset and takes the target's 4 unchanged.
    EXPECT_EQ(6.0f, follower->transform()->position().y);
    EXPECT_EQ(2.5f, follower->transform()->localScale().x);
}

// Compares one rotator frame with the same two turns made by hand, once in the expected order and
// once reversed.
TEST_F(ViewHelpersTest, TheRotatorTurnsAboutDownThenRightInLocalSpace)
{
    ViewHelpersTests::s_Rotations.clear();
    axes[AxisRotator::kHorizontalAxis] = 30.0f;
    axes[AxisRotator::kVerticalAxis] = 40.0f;
    Ref<AxisRotator> rotator = AddSceneScript<AxisRotator>("rotator");
    rotator->Rotated = AxisRotator::RotatedHandler(&ViewHelpersTests::KeepRotation);
    // Readings of 30 and 40 at half speed give the 15 and 20 degrees used by hand below.
    rotator->speed = 0.5f;
    Frames(1);
    axes.clear();
    Ref<NuvroEngine::Transform> ordered = AddSceneScript<SceneMarker>("ordered")->transform();
    ordered->Rotate(Vector3{0.0f, -1.0f, 0.0f}, 15.0f, NuvroEngine::Space::Self);
    ordered->Rotate(Vector3{1.0f, 0.0f, 0.0f}, 20.0f, NuvroEngine::Space::Self);
    Ref<NuvroEngine::Transform> reversed = AddSceneScript<SceneMarker>("reversed")->transform();
    reversed->Rotate(Vector3{1.0f, 0.0f, 0.0f}, 20.0f, NuvroEngine::Space::Self);
    reversed->Rotate(Vector3{0.0f, -1.0f, 0.0f}, 15.0f, NuvroEngine::Space::Self);
    const NuvroEngine::Quaternion turned = rotator->transform()->rotation();
    EXPECT_LT(NuvroEngine::Quaternion::Angle(turned, ordered->rotation()), 0.01f);
    // Shows that the order matters at these angles; if both orders ended alike, the check above
    // would prove nothing about it.
    EXPECT_GT(NuvroEngine::Quaternion::Angle(turned, reversed->rotation()), 1.0f);
    ASSERT_FALSE(ViewHelpersTests::s_Rotations.empty());
    // The first report already holds both turns, so the handler runs after the second one, not
    // between them.
    EXPECT_LT(NuvroEngine::Quaternion::Angle(ViewHelpersTests::s_Rotations[0], ordered->rotation()), 0.01f);
    // Taken off so that no later Update adds to the shared list.
    rotator->Rotated = AxisRotator::RotatedHandler();
}

TEST_F(ViewHelpersTest, TheScrollerTakesTheAbsoluteLengthAndWraps)
{
    GameObject* gameObject = MakeGameObject("scroller");
    Ref<LoopingScroller> scroller = AddScriptOn<LoopingScroller>(gameObject);
    // Negative on purpose and set before activation, because Awake is what turns it into 10.
    scroller->length = -10.0f;
    scroller->speed = 60.0f;
    scroller->horizontal = true;
    TransformOf(gameObject)->SetLocalPosition(Vector3f(9.5f, 3.0f, 0.0f));
    gameObject->Activate();
    EXPECT_EQ(10.0f, scroller->length);
    float last = 9.5f;
    int wraps = 0;
    for (int frame = 0; frame < 30; ++frame)
    {
        Frames(1);
        const Vector3 position = scroller->transform()->localPosition();
        EXPECT_GE(position.x, 0.0f);
        EXPECT_LT(position.x, 10.0f);
        EXPECT_EQ(3.0f, position.y) << "the other axis stays";
        // The speed is positive, so x can only get smaller by a wrap.
        if (position.x < last)
            ++wraps;
        last = position.x;
    }
    // Half a second at 60 covers 30 units, from 9.5 to 39.5 without wrapping; that passes 10, 20
    // and 30, one wrap each.
    EXPECT_EQ(3, wraps) << "from 9.5, 60 units a second over a length of 10 for half a second";
}

// Runs one frame of a chosen length per case and checks the moved coordinate against a value
// worked out by hand, with the untouched coordinates at 7 and 3 to show any spill.
TEST_F(ViewHelpersTest, TheScrollerWrapsAroundItsLengthInTheDirectionOfItsSpeed)
{
    struct Case
    {
        float speed;
        bool horizontal;
        bool unscaled;
        float start;
        double frame;
        float expected;
    };
    // The vertical case moves y from 2 by 4 times 0.1 to 2.4, short of the length, so nothing
    // wraps. The last case runs on scaled time, where the cap does not apply: 0.2 s moves the full
    // 0.8.
    const Case cases[] = {
        {4, true, false, 9.9f, 0.1, 0.3f},
        {-4, true, false, 0.1f, 0.1, 9.7f},
        {4, false, false, 2, 0.1, 2.4f},
        {0, true, false, 10, 0.1, 10},
        {0, true, false, 0, 0.1, 0},
        // A hitch of half a second moves an unscaled scroller by 0.03 s worth only.
        {4, true, true, 1, 0.5, 1.12f},
        {4, true, false, 1, 0.2, 1.8f},
    };
    // The loop's first frame has a fixed step of its own.
    m_Loop.Frame(0.1);
    for (const Case& c : cases)
    {
        Ref<NuvroEngine::GameObject> holder = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("scroller"));
        // A separate object from the one holding the scroller, so the cases go through the target
        // and not the scroller's own transform.
        Ref<NuvroEngine::GameObject> moved = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("moved"));
        moved->transform()->set_localPosition(c.horizontal ? Vector3{c.start, 7, 3} : Vector3{7, c.start, 3});
        Ref<LoopingScroller> scroller = holder->AddComponent<LoopingScroller>();
        scroller->length = 10;
        scroller->speed = c.speed;
        scroller->horizontal = c.horizontal;
        scroller->unscaledTime = c.unscaled;
        scroller->target = moved->transform();
        m_Loop.Frame(c.frame);
        const Vector3 position = moved->transform()->localPosition();
        EXPECT_NEAR(c.expected, c.horizontal ? position.x : position.y, 1e-4f) << c.speed << " from " << c.start;
        EXPECT_FLOAT_EQ(7.0f, c.horizontal ? position.y : position.x) << "the other coordinates stay";
        EXPECT_FLOAT_EQ(3.0f, position.z);
        // Removes this case's scroller, so that only the next case's one runs in the next frame.
        NuvroEngine::Object::DestroyImmediate(holder.Get());
    }
}
} // namespace
