// The safe-area adapter on the real player loop: nothing raised on the first frame, a
// rotation that raises its event without re-fitting, a safe-area change that re-fits every
// adapter in registry order without an event, the landscape flag by platform, the anchors
// as fractions of the canvas's pixels (left alone for a canvas without pixels), and the
// polling passed on when the first adapter goes.

#include "Game/FrontEnd/Views/SafeAreaAdapter.h"

#include <gtest/gtest.h>

#include "Game/FrontEnd/Views/ViewsTestSupport.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace SafeAreaAdapterTests
{
// Kept outside the fixture because the listeners are plain functions and cannot reach a test
// object's members.
int s_OrientationEvents = 0;
int s_ResolutionEvents = 0;
void CountOrientation() { ++s_OrientationEvents; }
void CountResolution() { ++s_ResolutionEvents; }
} // namespace SafeAreaAdapterTests

namespace
{
using Game::FrontEnd::SafeAreaAdapter;
using SafeAreaAdapterTests::s_OrientationEvents;
using SafeAreaAdapterTests::s_ResolutionEvents;
using ScriptRuntime::Ref;

// Replaces canvases and rectangles with fakes whose sizes and anchor writes sit in tables, so a
// test can set the screen and count fits without real layout.
class SafeAreaAdapterTest : public FrontEndViewTest
{
protected:
    void SetUp() override
    {
        FrontEndViewTest::SetUp();
        // Comes before the listeners are added, because the reset drops the events together with
        // their listeners.
        SafeAreaAdapter::ResetStatics();
        s_OrientationEvents = s_ResolutionEvents = 0;
        SafeAreaAdapter::OrientationChanged()->AddListener(NuvroEngine::Events::NuvroAction<>(&SafeAreaAdapterTests::CountOrientation));
        SafeAreaAdapter::ResolutionChanged()->AddListener(NuvroEngine::Events::NuvroAction<>(&SafeAreaAdapterTests::CountResolution));
    }
    void TearDown() override
    {
        FrontEndViewTest::TearDown();
        SafeAreaAdapter::ResetStatics();
    }
    // An adapter on a canvas of the screen's pixels, with or without the safe-area child.
    Ref<SafeAreaAdapter> MakeAdapter(const char* name, bool withChild = true)
    {
        GameObject* gameObject = MakeGameObject(name);
        Ref<SafeAreaAdapter> adapter = AddScriptOn<SafeAreaAdapter>(gameObject);
        gameObject->Activate();
        // Set after activation, because Awake fills these fields from the real object and would
        // overwrite the fakes. Start runs in the first frame and therefore already fits the fake
        // child.
        adapter->canvas = Fake<NuvroEngine::Canvas>();
        pixelRects[adapter->canvas.Get()] = NuvroEngine::Rect{0.0f, 0.0f, 1125.0f, 2436.0f};
        adapter->canvasRect = Fake<NuvroEngine::RectTransform>();
        sizeDeltas[adapter->canvasRect.Get()] = NuvroEngine::Vector2{1125.0f, 2436.0f};
        if (withChild)
        {
            adapter->safeAreaRect = Fake<NuvroEngine::RectTransform>();
            // The height differs from the canvas's 2436, so a test can tell which rectangle a
            // reported size came from.
            sizeDeltas[adapter->safeAreaRect.Get()] = NuvroEngine::Vector2{1125.0f, 2202.0f};
        }
        return adapter;
    }
    // One fit counts as one write, although it sets both anchors.
    int Writes(const Ref<SafeAreaAdapter>& adapter) { return anchorsOf[adapter->safeAreaRect.Get()].writes; }
};

TEST_F(SafeAreaAdapterTest, TheFirstFrameRaisesNothingAndStartFitsTheChild)
{
    Ref<SafeAreaAdapter> adapter = MakeAdapter("canvas");
    // Three frames, so that a fit repeated on later frames would show in the count.
    Frames(3);
    EXPECT_EQ(0, s_OrientationEvents + s_ResolutionEvents);
    const Anchors anchors = anchorsOf[adapter->safeAreaRect.Get()];
    EXPECT_EQ(1, anchors.writes) << "Start fits once";
    EXPECT_FLOAT_EQ(0.0f, anchors.minX);
    EXPECT_FLOAT_EQ(102.0f / 2436.0f, anchors.minY);
    EXPECT_FLOAT_EQ(1.0f, anchors.maxX);
    // 2304 is the bottom edge 102 plus the height 2202. Horizontally the area fills the canvas,
    // which gives 0 and 1.
    EXPECT_FLOAT_EQ(2304.0f / 2436.0f, anchors.maxY);
    EXPECT_FALSE(SafeAreaAdapter::IsLandscape());
}

TEST_F(SafeAreaAdapterTest, ARotationRaisesItsEventAndASafeAreaChangeRefitsEveryAdapterSilently)
{
    Ref<SafeAreaAdapter> first = MakeAdapter("first");
    Ref<SafeAreaAdapter> second = MakeAdapter("second");
    Frames(2);
    ASSERT_EQ(2u, SafeAreaAdapter::RegisteredCount());
    // The order of activation is the order of the registry, so the first adapter is the one that
    // polls below.
    EXPECT_EQ(first.Get(), SafeAreaAdapter::RegisteredAt(0));

    // Orientation 3 is a landscape value. The safe area stays as it was, which separates the event
    // from the re-fit.
    orientation = 3;
    Frames(1);
    EXPECT_EQ(1, s_OrientationEvents);
    EXPECT_TRUE(SafeAreaAdapter::IsLandscape());
    EXPECT_EQ(1, Writes(first)) << "the safe area has not changed";
    EXPECT_EQ(1, Writes(second));

    // Now only the safe area changes, so the fit must come without a second event.
    safeArea = NuvroEngine::Rect{132.0f, 63.0f, 2172.0f, 1062.0f};
    Frames(1);
    EXPECT_EQ(1, s_OrientationEvents) << "no event without a rotation";
    EXPECT_EQ(2, Writes(first));
    EXPECT_EQ(2, Writes(second));
    // The fake canvas still has its portrait width of 1125, so that is the divisor. Reading the
    // second adapter shows that the fit reaches beyond the one that polls.
    EXPECT_FLOAT_EQ(132.0f / 1125.0f, anchorsOf[second->safeAreaRect.Get()].minX);
    Frames(2);
    EXPECT_EQ(2, Writes(first)) << "only changes re-fit";
}

TEST_F(SafeAreaAdapterTest, LandscapeByOrientationOnMobileAndByShapeElsewhere)
{
    struct Case
    {
        bool mobile;
        int32_t orientation;
        int32_t width;
        int32_t height;
        bool landscape;
    };
    // Shape and orientation disagree on purpose. The mobile rows are all taller than wide, so only
    // the orientation can make them landscape; the last row has a landscape orientation off mobile
    // and must still be false.
    const Case cases[] = {
        {true, 3, 1125, 2436, true}, {true, 4, 1125, 2436, true}, {true, 2, 1125, 2436, false},
        {false, 1, 2436, 1125, true}, {false, 1, 1125, 2436, false}, {false, 3, 1000, 1000, false},
    };
    for (const Case& c : cases)
    {
        // Each case needs a new baseline, which the next Awake takes only after a reset. The reset
        // also drops the listeners, so they are added again.
        SafeAreaAdapter::ResetStatics();
        SafeAreaAdapter::OrientationChanged()->AddListener(NuvroEngine::Events::NuvroAction<>(&SafeAreaAdapterTests::CountOrientation));
        SafeAreaAdapter::ResolutionChanged()->AddListener(NuvroEngine::Events::NuvroAction<>(&SafeAreaAdapterTests::CountResolution));
        s_OrientationEvents = s_ResolutionEvents = 0;
        // A size and orientation that differ from what the cases set: each mobile row then changes
        // the orientation once and each other row the size once, giving exactly one event.
        screenWidth = 640;
        screenHeight = 480;
        orientation = 1;
        mobile = c.mobile;
        Ref<SafeAreaAdapter> adapter = MakeAdapter("canvas");
        Frames(1);
        const int writesBefore = Writes(adapter);
        orientation = c.orientation;
        screenWidth = c.width;
        screenHeight = c.height;
        // Changed in every case, so that off mobile the unchanged write count proves the safe area
        // is not watched there.
        safeArea = NuvroEngine::Rect{1.0f, 2.0f, 3.0f, 4.0f};
        Frames(1);
        EXPECT_EQ(c.landscape, SafeAreaAdapter::IsLandscape()) << c.mobile << " " << c.orientation << " " << c.width << "x" << c.height;
        EXPECT_EQ(c.mobile ? 1 : 0, s_OrientationEvents);
        EXPECT_EQ(c.mobile ? 0 : 1, s_ResolutionEvents);
        if (!c.mobile)
        {
            EXPECT_EQ(writesBefore, Writes(adapter)) << "never re-fitted off mobile";
        }
        NuvroEngine::Object::DestroyImmediate(adapter->gameObject().Get());
        // The fake screen is shared by the cases, so the starting area is put back before the next
        // adapter fits itself.
        safeArea = NuvroEngine::Rect{0.0f, 102.0f, 1125.0f, 2202.0f};
    }
}

TEST_F(SafeAreaAdapterTest, ACanvasWithoutPixelsLeavesTheAnchors)
{
    Ref<SafeAreaAdapter> adapter = MakeAdapter("canvas");
    // Width and height are set to zero one at a time, so each half of the condition is tested
    // alone.
    pixelRects[adapter->canvas.Get()] = NuvroEngine::Rect{0.0f, 0.0f, 0.0f, 2436.0f};
    Frames(1);
    EXPECT_EQ(0, Writes(adapter));
    pixelRects[adapter->canvas.Get()] = NuvroEngine::Rect{0.0f, 0.0f, 1125.0f, 0.0f};
    // Called directly because Start has already run and the safe area has not changed, so no frame
    // would try another fit.
    adapter->ApplySafeArea();
    EXPECT_EQ(0, Writes(adapter));
}

TEST_F(SafeAreaAdapterTest, AnAdapterWithoutTheChildPollsAndTheNextTakesOverWhenItGoes)
{
    // Created first, so the adapter without the child is the one that polls.
    Ref<SafeAreaAdapter> bare = MakeAdapter("bare", false);
    Ref<SafeAreaAdapter> fitted = MakeAdapter("fitted");
    Frames(1);
    // The two sizes come from different adapters: the safe area from the second, as the first has
    // no child, and the canvas from the first.
    const NuvroEngine::Vector2 safeSize = SafeAreaAdapter::GetSafeAreaSize();
    EXPECT_EQ(2202.0f, safeSize.y) << "the first adapter that has the child";
    EXPECT_EQ(2436.0f, SafeAreaAdapter::GetCanvasSize().y);

    orientation = 4;
    Frames(1);
    EXPECT_EQ(1, s_OrientationEvents) << "the bare adapter polls as the first";
    // OnDestroy runs at once, so the registry is already down to one before the next frame.
    NuvroEngine::Object::DestroyImmediate(bare->gameObject().Get());
    ASSERT_EQ(1u, SafeAreaAdapter::RegisteredCount());
    // The new poller compares with the shared last orientation, 4, left by the destroyed adapter.
    // Going back to 1 is therefore one change and one more event.
    orientation = 1;
    Frames(1);
    EXPECT_EQ(2, s_OrientationEvents) << "the next one polls";
}
} // namespace
