// The scroll view: bounds, overflow and the rubber band, wheel scrolling, the spring,
// inertia, normalized positions and the scrollbars kept in step.

#include "ScriptApi/UI/Controls/ScrollRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UI/EventSystem/UIEventTestSupport.h"
#include "ScriptApi/UI/RecordingLayoutRebuildRequests.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace UIScrollRectTests
{
// Collects the positions a view reports. It is a script object because the action passed to
// AddListener binds an object of that kind together with its method.
class PositionListener : public ScriptRuntime::Object
{
public:
    void Take(NuvroEngine::Vector2 value) { positions.push_back(value); }
    // Kept in arrival order. Tests clear it before a step so that its size counts the events of
    // that step alone.
    std::vector<NuvroEngine::Vector2> positions;
};
} // namespace UIScrollRectTests

// Registers the class with the script runtime. The registered name, UIScrollPositionListener,
// differs from the C++ class name, so a lookup by name must use the registered one.
NUVRO_SCRIPT_CLASS(UIScrollRectTests::PositionListener, ScriptRuntime::Object, "Tests.dll", "Tests", "UIScrollPositionListener")
{
    c.Method("Take", &UIScrollRectTests::PositionListener::Take);
}

namespace
{
using namespace NuvroEngine::UI;
using NuvroEngine::GameObject;
using NuvroEngine::Rect;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;
using UIScrollRectTests::PositionListener;

// Shared scene for the scroll tests. The content is 200 units taller than the view and starts with
// the lower edges aligned, so anchored y 0 is vertical position 0 and moving the content down to y
// -200 is position 1. A positive y lifts the content off the view's lower edge and counts as
// overshoot.
class UIScrollRectTest : public UIEventTestFixture
{
protected:
    void SetUp() override
    {
        UIEventTestFixture::SetUp();
        host->fakes.Add<void(ScriptRuntime::Object*, ScriptRuntime::Object*)>("NuvroEngine.UISystemProfilerApi::AddMarker(System.String,NuvroEngine.Object)").Static();
        listener = ScriptRuntime::New<PositionListener>();
        // A 200 by 200 view over a 200 by 400 content whose lower edge sits on the view's.
        Ref<GameObject> view = host->NewRectGameObject(Rect{0, 0, 200, 200}, Vector3{0, 0, 0});
        Ref<GameObject> contentObject = host->NewRectGameObject(Rect{0, 0, 200, 400}, Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, view.Get());
        content = NuvroEngine::CastTo<NuvroEngine::RectTransform>(contentObject->transform().Get());
        scroll = host->AddComponent<ScrollRect>(view.Get());
        scroll->set_content(content);
        scroll->onValueChanged()->AddListener(NuvroEngine::Events::NuvroAction<Vector2>(listener, &PositionListener::Take));
        // Enabling and running one frame settles the bounds and the remembered previous state, so
        // a later LateUpdate compares against this layout and not against an unset one. This frame
        // also caches the view rect.
        scroll->OnEnable();
        scroll->LateUpdate();
        // Drops whatever the setup frame reported, so a test sees only the events it causes.
        listener->positions.clear();
    }
    void TearDown() override
    {
        // The script references are released while the host still exists; the base TearDown comes
        // last.
        listener = nullptr;
        content = nullptr;
        scroll = nullptr;
        Selectable::ResetForTests();
        UIEventTestFixture::TearDown();
    }
    // Builds an event that carries a wheel delta and no event system, which is enough for calling
    // HandleScroll directly.
    Ref<PointerEventData> Wheel(Vector2 delta)
    {
        Ref<PointerEventData> data = ScriptRuntime::New<PointerEventData>(Ref<EventSystem>());
        data->set_scrollDelta(delta);
        return data;
    }

    // As a fixture member it is constructed before SetUp runs, so the layout requests made by
    // OnEnable are already recorded here instead of reaching the canvas update registry.
    RecordingLayoutRebuildRequests layout;
    Ref<PositionListener> listener;
    Ref<NuvroEngine::RectTransform> content;
    Ref<ScrollRect> scroll;
};

// For 100 past the edge of a 200 view, 200 * (1 - 1 / (1 + 0.55 * 100 / 200)) gives 43.137. The
// sign follows the overshoot, and a huge overshoot levels off at the view size. With an empty view
// the ratio would divide by zero, 0 by 0 in the last case, so the result must be a plain 0 and not
// NaN.
TEST_F(UIScrollRectTest, TheRubberBandGrowsSlowerThanTheOvershoot)
{
    const struct
    {
        float overshoot;
        float viewSize;
        float expected;
    } cases[] = {
        {100, 200, 43.137257f}, {-100, 200, -43.137257f}, {0, 200, 0}, {1e9f, 200, 200}, {100, 0, 0}, {0, 0, 0},
    };
    for (const auto& c : cases)
    {
        const float band = ScrollRect::RubberBandOffset(c.overshoot, c.viewSize);
        EXPECT_NEAR(c.expected, band, 1e-3f) << c.overshoot << " in " << c.viewSize;
        EXPECT_FALSE(std::isnan(band));
    }
}

TEST_F(UIScrollRectTest, DefaultsAndBounds)
{
    // Never enabled or attached to a game object, so the values checked below come from
    // construction alone.
    Ref<ScrollRect> fresh = ScriptRuntime::New<ScrollRect>();
    EXPECT_TRUE(fresh->m_Horizontal);
    EXPECT_TRUE(fresh->m_Vertical);
    EXPECT_EQ(MovementMode::Elastic, fresh->m_MovementType);
    EXPECT_EQ(0.1f, fresh->m_Elasticity);
    EXPECT_TRUE(fresh->m_Inertia);
    EXPECT_EQ(0.135f, fresh->m_DecelerationRate);
    EXPECT_EQ(1.0f, fresh->m_ScrollSensitivity);
    EXPECT_EQ(ScrollbarMode::AlwaysShown, fresh->m_HorizontalScrollbarVisibility);

    scroll->UpdateBounds();
    EXPECT_EQ(400.0f, scroll->m_ContentBounds.size().y);
    EXPECT_EQ(200.0f, scroll->m_ViewBounds.size().y);
    EXPECT_EQ(0.0f, scroll->verticalNormalizedPosition());
    EXPECT_EQ(0.0f, scroll->ComputeOverflowOffset(Vector2{0, 0}).y);
    // Lifting the content by 100 would put its lower edge 100 above the view's; the offset is the
    // correction that brings it back, hence the opposite sign.
    EXPECT_EQ(-100.0f, scroll->ComputeOverflowOffset(Vector2{0, 100}).y);
}

TEST_F(UIScrollRectTest, ASmallClampedContentStaysPinnedAtItsPivot)
{
    Ref<GameObject> smallObject = host->NewRectGameObject(Rect{0, 100, 50, 100}, Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, scroll->gameObject().Get());
    Ref<NuvroEngine::RectTransform> small = NuvroEngine::CastTo<NuvroEngine::RectTransform>(smallObject->transform().Get());
    // The pivot decides where the missing size is added. The content is 50 by 100 with its top at
    // 200; with pivot (0, 1) the extra 100 of height goes below and the extra 150 of width to the
    // right, so the top stays at 200 and the left edge at 0.
    host->SetPivot(small.Get(), Vector2{0, 1});
    scroll->set_content(small);
    scroll->set_movementType(MovementMode::Clamped);
    scroll->UpdateBounds();
    // Taken as large as the view, anchored at its top-left corner.
    EXPECT_EQ(200.0f, scroll->m_ContentBounds.size().y);
    EXPECT_EQ(200.0f, scroll->m_ContentBounds.max().y);
    EXPECT_EQ(0.0f, scroll->m_ContentBounds.min().x);
    // The wheel asks for a move of 30, but bounds as large as the view leave no room, so the
    // clamped mode cancels it entirely.
    scroll->HandleScroll(Wheel(Vector2{0, 30}));
    scroll->LateUpdate();
    EXPECT_EQ(0.0f, small->anchoredPosition().y);
    // With nothing hidden there is no distance to take a fraction of, so the position is one of
    // the two ends. The test accepts either, but nothing between them and no NaN.
    const float position = scroll->verticalNormalizedPosition();
    EXPECT_TRUE(position == 0.0f || position == 1.0f) << position;
}

// The spring is one SmoothDamp step from 100 toward 0. Its smoothing time is the elasticity, 0.1,
// and three times that, 0.3, in a frame that follows wheel input, so the spring fights the wheel
// less.
TEST_F(UIScrollRectTest, AnElasticOvershootSpringsBackSlowerAfterTheWheel)
{
    const float dt = host->unscaledDeltaTime;
    for (bool afterWheel : {false, true})
    {
        content->set_anchoredPosition(Vector2{0, 100});
        // SmoothDamp carries its speed from frame to frame through the velocity, so the second
        // pass must start from rest to match the expected value, which is computed from speed 0.
        scroll->m_Velocity = Vector2{0, 0};
        scroll->m_Scrolling = afterWheel;
        scroll->LateUpdate();
        float speed = 0;
        const float expected = NuvroEngine::Mathf::SmoothDamp(100, 0, &speed, afterWheel ? 0.3f : 0.1f, std::numeric_limits<float>::infinity(), dt);
        EXPECT_FLOAT_EQ(expected, content->anchoredPosition().y) << afterWheel;
        // The wheel flag lasts a single frame: LateUpdate clears it, and the following frame
        // springs back at the normal rate again.
        EXPECT_FALSE(scroll->m_Scrolling);
    }
}

TEST_F(UIScrollRectTest, InertiaDecaysAndSnapsBelowOneUnitPerSecond)
{
    // Free movement keeps the spring out of the result; the upward motion below goes past the
    // lower edge, and an elastic view would pull it back.
    scroll->set_movementType(MovementMode::Free);
    // Already under one unit per second, so the speed is dropped to zero before it can move the
    // content at all.
    scroll->m_Velocity = Vector2{0, 0.9f};
    scroll->LateUpdate();
    EXPECT_EQ(0.0f, scroll->m_Velocity.y);
    EXPECT_EQ(0.0f, content->anchoredPosition().y);

    scroll->m_Velocity = Vector2{0, 100};
    scroll->LateUpdate();
    // The deceleration rate is the share of speed left after a whole second, so a frame keeps 100
    // * 0.135^dt. The decay comes before the move, which is why the distance is the reduced speed
    // times dt.
    const float kept = 100.0f * std::pow(0.135f, host->unscaledDeltaTime);
    EXPECT_FLOAT_EQ(kept, scroll->m_Velocity.y);
    EXPECT_FLOAT_EQ(kept * host->unscaledDeltaTime, content->anchoredPosition().y);
    ASSERT_EQ(1u, listener->positions.size());

    // Without inertia the remaining speed is discarded in the next frame instead of decaying.
    scroll->m_Inertia = false;
    scroll->LateUpdate();
    EXPECT_EQ(0.0f, scroll->m_Velocity.y);
    // Nothing moved or resized: no event.
    listener->positions.clear();
    scroll->LateUpdate();
    EXPECT_TRUE(listener->positions.empty());
}

// While dragging, velocity is the distance moved since the last frame divided by the frame time.
// With a frame time of zero that division has no usable result, so the velocity is left at 0.
TEST_F(UIScrollRectTest, AFrameWithoutTimeMeasuresNoDragVelocity)
{
    scroll->m_Dragging = true;
    content->set_anchoredPosition(Vector2{0, -50});
    host->unscaledDeltaTime = 0;
    scroll->LateUpdate();
    EXPECT_EQ(0.0f, scroll->m_Velocity.y);
    EXPECT_FALSE(std::isnan(scroll->m_Velocity.y));
    host->unscaledDeltaTime = 0.1f;
    content->set_anchoredPosition(Vector2{0, -60});
    scroll->LateUpdate();
    // The zero-length frame still remembered -50 as the previous position, so this frame measures
    // -10 over 0.1 s, which is -100. Had that frame been skipped entirely, the same step would
    // have measured -60 over 0.1 s.
    EXPECT_FLOAT_EQ(-100.0f, scroll->m_Velocity.y);
}

TEST_F(UIScrollRectTest, ScrollPositionsMoveTheContentUnlessWithinAHundredth)
{
    scroll->set_verticalNormalizedPosition(1.0f);
    // 400 of content in a 200 view hides 200, so position 1 puts the content 200 down and 0.5 puts
    // it 100 down.
    EXPECT_FLOAT_EQ(-200.0f, content->localPosition().y);
    EXPECT_FLOAT_EQ(1.0f, scroll->verticalNormalizedPosition());
    scroll->m_Velocity = Vector2{0, 7};
    // 0.99996 of the way is 0.008 units off: nothing moves and the velocity stays.
    scroll->set_verticalNormalizedPosition(0.99996f);
    EXPECT_FLOAT_EQ(-200.0f, content->localPosition().y);
    EXPECT_EQ(7.0f, scroll->m_Velocity.y);
    scroll->set_verticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(-100.0f, content->localPosition().y);
    // An actual move stops the motion on that axis; otherwise inertia would carry the content away
    // from the position just set.
    EXPECT_EQ(0.0f, scroll->m_Velocity.y);
    // A NaN position must leave the content alone, since a NaN written to the transform would
    // spread into the bounds computed from it.
    scroll->set_verticalNormalizedPosition(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(-100.0f, content->localPosition().y);
}

TEST_F(UIScrollRectTest, AVerticalOnlyViewTurnsAWiderWheelDeltaVertical)
{
    scroll->m_Horizontal = false;
    scroll->set_movementType(MovementMode::Free);
    // Sideways input is the larger part, so -30 replaces the vertical 5 and keeps its sign, and
    // nothing is left for the disabled axis.
    scroll->HandleScroll(Wheel(Vector2{-30, 5}));
    EXPECT_TRUE(scroll->m_Scrolling);
    EXPECT_EQ(0.0f, content->anchoredPosition().x);
    EXPECT_EQ(-30.0f, content->anchoredPosition().y);
    scroll->m_Horizontal = true;
    scroll->m_Vertical = false;
    // The mirrored case. The wheel's y is negated before the axes are compared, so 10 becomes -10
    // and then moves x, while y keeps its earlier -30.
    scroll->HandleScroll(Wheel(Vector2{2, 10}));
    EXPECT_EQ(-10.0f, content->anchoredPosition().x);
    EXPECT_EQ(-30.0f, content->anchoredPosition().y);
}

TEST_F(UIScrollRectTest, ScrollbarsFollowTheViewAndMoveIt)
{
    Ref<Scrollbar> bar = host->AddComponent<Scrollbar>(host->NewRectGameObject(Rect{0, 0, 20, 200}, Vector3{0, 0, 0}).Get());
    bar->set_direction(ScrollbarDirection::BottomToTop);
    bar->OnEnable();
    scroll->set_verticalScrollbar(bar);
    scroll->SyncScrollbars(Vector2{0, 0});
    // The bar's size is the visible share of the content, 200 of 400.
    EXPECT_FLOAT_EQ(0.5f, bar->size());
    EXPECT_FLOAT_EQ(0.0f, bar->value());
    // The bar's change event reaches the view through the listener that set_verticalScrollbar
    // attached, and moves the content as setting the position directly would.
    bar->set_value(1.0f);
    EXPECT_FLOAT_EQ(-200.0f, content->localPosition().y);

    // A removed bar no longer moves the view.
    scroll->set_verticalScrollbar(nullptr);
    bar->set_value(0.0f);
    EXPECT_FLOAT_EQ(-200.0f, content->localPosition().y);
}
} // namespace

namespace
{
// Adds a separate viewport and two bars to the shared scene, so that the space taken by the bars
// shows up in the viewport's size delta.
class UIScrollLayoutTest : public UIScrollRectTest
{
protected:
    // A viewport and two bars as children of the scroll view, all in the given mode.
    void AddViewportAndBars(ScrollbarMode mode)
    {
        GameObject* own = scroll->gameObject().Get();
        Ref<GameObject> viewport = host->NewRectGameObject(Rect{0, 0, 200, 200}, Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, own);
        scroll->set_viewport(NuvroEngine::CastTo<NuvroEngine::RectTransform>(viewport->transform().Get()));
        // The view rect is cached at first use, here in the fixture's first frame.
        scroll->m_ViewRect = nullptr;
        horizontal = host->AddComponent<Scrollbar>(host->NewRectGameObject(Rect{0, 0, 200, 20}, Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, own).Get());
        vertical = host->AddComponent<Scrollbar>(host->NewRectGameObject(Rect{0, 0, 30, 200}, Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, own).Get());
        vertical->set_direction(ScrollbarDirection::BottomToTop);
        scroll->set_horizontalScrollbar(horizontal);
        scroll->set_verticalScrollbar(vertical);
        scroll->m_HorizontalScrollbarVisibility = mode;
        scroll->m_VerticalScrollbarVisibility = mode;
        scroll->m_VerticalScrollbarSpacing = 5;
        scroll->m_HorizontalScrollbarSpacing = 2;
        // Phase 0 caches each bar's expand flag and thickness from the fields set above, so it has
        // to run after them. A test that changes a bar or a mode later needs to cache again.
        scroll->RebuildForPhase(0);
    }
    // Fetches the view rect on each call; the helper above has reset the cached one, so this
    // resolves to the viewport and not to the scroll view itself.
    NuvroEngine::RectTransform* View() { return scroll->viewRect().Get(); }

    Ref<Scrollbar> horizontal;
    Ref<Scrollbar> vertical;
};

TEST_F(UIScrollLayoutTest, ATallContentNarrowsTheViewByTheBarAndItsGap)
{
    AddViewportAndBars(ScrollbarMode::AutoHideAndExpand);
    EXPECT_TRUE(scroll->m_VSliderExpand);
    EXPECT_TRUE(scroll->m_HSliderExpand);
    EXPECT_EQ(30.0f, scroll->m_VSliderWidth);
    EXPECT_EQ(20.0f, scroll->m_HSliderHeight);

    scroll->LayoutHorizontally();
    // The bar's thickness of 30 plus its spacing of 5 comes off the width. The height stays whole
    // because the content, 200 wide, does not exceed the view's 200.
    EXPECT_EQ(-35.0f, host->SizeDelta(View()).x);
    EXPECT_EQ(0.0f, host->SizeDelta(View()).y);
    EXPECT_EQ((std::vector<int32_t>{kViewDrivenProperties}), scroll->m_Tracker);
    // An upper bound rather than an exact count: laying out the view may rebuild the content
    // immediately, and this keeps such rebuilds from multiplying.
    EXPECT_LE(layout.immediateRebuilds, 2);
    scroll->LayoutVertically();
    // The horizontal bar spans the side and leaves the corner to the vertical one.
    EXPECT_EQ(-35.0f, host->SizeDelta(horizontal->transform().Get()).x);
    EXPECT_EQ(0.0f, host->AnchorMin(horizontal->transform().Get()).x);
    EXPECT_EQ(1.0f, host->AnchorMax(horizontal->transform().Get()).x);
    // LayoutVertically adds the bars' sets after the view's own, in the order horizontal,
    // vertical.
    EXPECT_EQ((std::vector<int32_t>{kViewDrivenProperties, kHorizontalBarDrivenProperties, kVerticalBarDrivenProperties}), scroll->m_Tracker);
    // The literals are pinned because they are engine bits. The two bar sets share no bit and
    // together make up the view's: 5378 + 10756 = 16134.
    EXPECT_EQ(16134, kViewDrivenProperties);
    EXPECT_EQ(5378, kHorizontalBarDrivenProperties);
    EXPECT_EQ(10756, kVerticalBarDrivenProperties);

    scroll->RefreshScrollbarVisibility();
    EXPECT_TRUE(vertical->gameObject()->activeSelf());
    EXPECT_FALSE(horizontal->gameObject()->activeSelf());
}

TEST_F(UIScrollLayoutTest, AFittingContentShowsNoBarAndTheViewFillsTheScrollView)
{
    host->SetRect(content.Get(), Rect{0, 0, 200, 200});
    AddViewportAndBars(ScrollbarMode::AutoHideAndExpand);
    host->SetRect(View(), Rect{0, 0, 200, 200});
    scroll->LayoutHorizontally();
    // Anchors stretched across the parent with a zero size delta give the view exactly the
    // parent's size.
    EXPECT_EQ(0.0f, host->SizeDelta(View()).x);
    EXPECT_EQ(0.0f, host->SizeDelta(View()).y);
    EXPECT_EQ(1.0f, host->AnchorMax(View()).x);
    scroll->RefreshScrollbarVisibility();
    EXPECT_FALSE(vertical->gameObject()->activeSelf());
    EXPECT_FALSE(horizontal->gameObject()->activeSelf());
}

// AlwaysShown looks only at whether the axis is enabled, AutoHide only at whether the content
// overflows. Overflow needs more than 0.01 units: 200.005 in a 200 view still counts as fitting,
// 200.02 does not.
TEST_F(UIScrollLayoutTest, BarsAreShownByModeAndNeed)
{
    const struct
    {
        ScrollbarMode mode;
        float contentHeight;
        bool verticalAxis;
        bool shown;
    } cases[] = {
        {ScrollbarMode::AlwaysShown, 100, true, true},   {ScrollbarMode::AlwaysShown, 400, false, false}, {ScrollbarMode::AutoHide, 200.005f, true, false},
        {ScrollbarMode::AutoHide, 200.02f, true, true}, {ScrollbarMode::AutoHide, 400, false, true},
    };
    for (const auto& c : cases)
    {
        host->SetRect(content.Get(), Rect{0, 0, 200, c.contentHeight});
        scroll->m_Vertical = c.verticalAxis;
        scroll->UpdateBounds();
        // A new bar for each case, so a bar hidden by one case cannot decide the next.
        Ref<Scrollbar> bar = host->AddComponent<Scrollbar>(host->NewGameObject().Get());
        ScrollRect::ApplyScrollbarVisibility(scroll->verticalScrollNeeded(), scroll->m_Vertical, c.mode, bar.Get());
        EXPECT_EQ(c.shown, bar->gameObject()->activeSelf()) << static_cast<int>(c.mode) << " " << c.contentHeight;
    }
}

// No recording requests here: the view queues itself with the canvas update registry.
class UIScrollRectRegistryTest : public UIEventTestFixture
{
protected:
    // The rebuilder, the list pool and the canvas event hold static state that outlives the
    // fixture. It is reset here so that another test does not inherit queued work or active
    // counts.
    void TearDown() override
    {
        scroll = nullptr;
        LayoutRebuilder::ResetForTests();
        ListPool<Ref<NuvroEngine::Component>>::ResetForTests();
        UIEventTestFixture::TearDown();
        NuvroEngine::Canvas::ResetWillRenderCanvases();
    }
    Ref<ScrollRect> scroll;
};

TEST_F(UIScrollRectRegistryTest, AnEnabledViewIsLaidOutByTheNextCanvasUpdate)
{
    host->fakes.Add<void(ScriptRuntime::Object*, ScriptRuntime::Object*)>("NuvroEngine.UISystemProfilerApi::AddMarker(System.String,NuvroEngine.Object)").Static();
    Ref<GameObject> view = host->NewRectGameObject(Rect{0, 0, 200, 200}, Vector3{0, 0, 0});
    Ref<GameObject> contentObject = host->NewRectGameObject(Rect{0, 0, 200, 400}, Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, view.Get());
    scroll = host->AddComponent<ScrollRect>(view.Get());
    scroll->set_content(NuvroEngine::CastTo<NuvroEngine::RectTransform>(contentObject->transform().Get()));
    scroll->OnEnable();
    // The view as a canvas element, and a rebuilder of its rect, the view being a layout group.
    EXPECT_EQ(2, CanvasUpdateRegistry::instance().LayoutQueueCount());
    EXPECT_FALSE(scroll->m_HasRebuiltLayout);

    // Raising the canvas event runs the queued phases at once: the view marks its layout as
    // rebuilt, the queue empties and the rebuilder goes back to its pool.
    NuvroEngine::Canvas::SendWillRenderCanvases();
    EXPECT_TRUE(scroll->m_HasRebuiltLayout);
    EXPECT_EQ(0, CanvasUpdateRegistry::instance().LayoutQueueCount());
    EXPECT_EQ(0, LayoutRebuilder::Pool().activeCount());

    scroll->OnDisable();
    EXPECT_FALSE(scroll->m_HasRebuiltLayout);
    // OnDisable has cleared the flag, so a second canvas update would set it again if the view
    // were still queued.
    NuvroEngine::Canvas::SendWillRenderCanvases();
    EXPECT_FALSE(scroll->m_HasRebuiltLayout) << "a disabled view left the queue";
}
} // namespace
