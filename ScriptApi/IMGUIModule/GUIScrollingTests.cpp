// Sliders, scrollbars and scroll views on the real player loop: a plain slider's thumb
// jumps under a press and follows the drag, a small thumb is grabbed within its hit box,
// trough presses page and repeat on the date-time clock until the thumb reaches the
// mouse, arrow buttons step by 10 either way, a scroll view clips and moves its content
// and takes wheel scrolling, and the layout's areas and scroll views place controls the
// clicks then reach.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptDateTime.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/CoreModule/RectOffset.h"
#include "ScriptApi/IMGUIModule/Event.h"
#include "ScriptApi/IMGUIModule/GUI.h"
#include "ScriptApi/IMGUIModule/GUIContent.h"
#include "ScriptApi/IMGUIModule/GUILayout.h"
#include "ScriptApi/IMGUIModule/GUILayoutEntries.h"
#include "ScriptApi/IMGUIModule/GUILayoutUtility.h"
#include "ScriptApi/IMGUIModule/GUIScriptTestFixture.h"
#include "ScriptApi/IMGUIModule/GUIUtility.h"

namespace GUIScrollingTestClasses
{
// What the behaviour's OnGUI runs.
inline std::function<void()> s_Body;

// Stands in for a user's script. OnGUI forwards to s_Body, so each test swaps in its own GUI code
// by assigning a lambda instead of registering another class.
class ScrollingUser : public NuvroEngine::NovaBehaviour
{
public:
    void OnGUI()
    {
        // SetUp attaches the behaviour before a test has assigned a body and TearDown empties it
        // again. Calling an empty std::function would throw, so an unset body draws nothing.
        if (s_Body)
            s_Body();
    }
};
} // namespace GUIScrollingTestClasses

NUVRO_SCRIPT_CLASS(GUIScrollingTestClasses::ScrollingUser, NuvroEngine::NovaBehaviour, "ScriptLoop.Tests.dll", "Tests", "ScrollingUser")
{
    c.Method("OnGUI", &GUIScrollingTestClasses::ScrollingUser::OnGUI);
}

namespace
{
using NuvroEngine::EventType;
using NuvroEngine::GUI;
using NuvroEngine::GUIContent;
using NuvroEngine::GUILayout;
using NuvroEngine::GUIStyle;
using NuvroEngine::MakeLayoutOptions;
using NuvroEngine::Rect;
using NuvroEngine::Vector2;
using ScriptRuntime::Ref;

// The date-time clock is replaced through a plain function pointer, which can't capture, so the
// time it reports lives at namespace scope.
int64_t s_ClockMicroseconds = 0;
int64_t FakeClockMicroseconds() { return s_ClockMicroseconds; }

// Drives controls through whole events: Send queues one input event and runs a frame, Repaint runs
// the repaint, and Advance alone moves time. A control's value goes through a local variable that
// the body passes in and assigns back, so the result of one event is the input of the next.
class GUIScrollingTest : public GUIScriptFixture
{
protected:
    void SetUp() override
    {
        GUIScriptFixture::SetUp();
        // An arbitrary fixed start. The tests depend only on how far Advance moves from it, and
        // without a call to Advance two events happen at the same instant.
        s_ClockMicroseconds = 1'700'000'000'000'000;
        System::SetDateTimeClock(&FakeClockMicroseconds);
        AddScript<GUIScrollingTestClasses::ScrollingUser>("scrolling");
    }
    void TearDown() override
    {
        // The body captures locals of the finished test by reference, so it is dropped before
        // anything else here could run OnGUI again.
        GUIScrollingTestClasses::s_Body = nullptr;
        System::SetDateTimeClock(nullptr);
        GUIScriptFixture::TearDown();
    }
    // The clock counts microseconds: 250 ms adds 250,000.
    void Advance(int64_t milliseconds) { s_ClockMicroseconds += milliseconds * 1000; }
    // Delivers exactly one input event and fails the test if OnGUI raised anything. Such an
    // exception ends up in the log and doesn't reach the caller, so the log is the place to look
    // for it.
    void Send(int64_t type, float x, float y, Vector2f delta = Vector2f(0.0f, 0.0f))
    {
        // An event that no control used stays in the queue after the frame. Without the clearing,
        // the next Send would deliver it a second time.
        GetGUIEventManager().ClearEvents();
        Queue(type, x, y, delta);
        LogCapture log;  // texts find no font here
        m_Loop.Frame();
        EXPECT_EQ(0, log.CountOfType(kLogTypeException)) << log.ConsoleText();
    }
    // Runs the body twice, first for the layout event and then for the repaint event. Work timed
    // by the clock, such as repeated steps, shows up here, so call Advance first when time
    // matters.
    void Repaint()
    {
        LogCapture log;  // texts find no font here
        GetIMGUIModule()->GetManager().RepaintDisplay(0);
        EXPECT_EQ(0, log.CountOfType(kLogTypeException)) << log.ConsoleText();
    }
    // A size of 0 leaves that direction unfixed. A scrollbar thumb made this way gets its length
    // from the page size, while a plain slider's thumb needs a width given here.
    static Ref<GUIStyle> Plain(float fixedWidth = 0.0f, float fixedHeight = 0.0f)
    {
        auto style = ScriptRuntime::New<GUIStyle>();
        style->set_fixedWidth(fixedWidth);
        style->set_fixedHeight(fixedHeight);
        return style;
    }
};

// Travel is the track's width less the thumb's. With 110 and 10 that is 100 pixels for 100 values:
// a press at 60 puts the thumb's left edge at 60 - 5 = 55, and a drag to 70 adds 10. A press that
// grabs the thumb leaves the value alone until the drag. With a thumb of 4 the travel is 106, so
// dragging from 50 to 60.6 moves 10.6 / 1.06 = 10 units.
TEST_F(GUIScrollingTest, APlainSliderJumpsUnderAPressOnItsTrackAndAThumbIsGrabbedWithinItsHitBox)
{
    const struct
    {
        const char* name;
        float value;
        float thumbWidth;
        float pressX;
        float dragX;
        float afterPress;
        float afterDrag;
    } cases[] = {
        // 110 wide, thumb 10: one pixel per value unit. The thumb's middle lands under the
        // mouse and the drag moves it from there.
        {"a press on the track", 0.0f, 10.0f, 60.0f, 70.0f, 55.0f, 65.0f},
        {"a press on the thumb", 50.0f, 10.0f, 52.0f, 62.0f, 50.0f, 60.0f},
        // Thumb 4 wide at x 53: its hit box is 49 to 61. 1.06 pixels per value unit.
        {"inside the hit box of a thin thumb", 50.0f, 4.0f, 50.0f, 60.6f, 50.0f, 60.0f},
        {"just outside it", 50.0f, 4.0f, 48.0f, 48.0f, (48.0f - 2.0f) / 1.06f, (48.0f - 2.0f) / 1.06f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        float value = c.value;
        Ref<GUIStyle> track = Plain();
        Ref<GUIStyle> thumb = Plain(c.thumbWidth);
        GUIScrollingTestClasses::s_Body = [&] { value = GUI::HorizontalSlider(Rect{0, 0, 110, 20}, value, 0.0f, 100.0f, track, thumb); };
        Send(kGUIMouseDown, c.pressX, 10.0f);
        // Compared with a tolerance because 1.06 pixels per unit has no exact float form.
        EXPECT_NEAR(c.afterPress, value, 1e-4f);
        Send(kGUIMouseDrag, c.dragX, 10.0f);
        EXPECT_NEAR(c.afterDrag, value, 1e-4f);
        Send(kGUIMouseUp, c.dragX, 10.0f);
        // The release must give up the hot control, or the next case's press would meet a slider
        // still being dragged.
        EXPECT_EQ(0, HotControl());
    }
}

// With both ends at 50 there is no range to map pixels onto, so the slider must neither change the
// value nor take the press.
TEST_F(GUIScrollingTest, ASliderWithEqualEndsDrawsOnlyItsTrackAndIgnoresPresses)
{
    // Static storage lets the captureless lambda below reach the list. It then outlives the test,
    // so it is cleared in case the test runs again in the same process.
    static std::vector<ScriptRuntime::Object*> s_Drawn;
    s_Drawn.clear();
    ScriptRuntime::FakeInternalCalls fakes;
    fakes.Add<void(ScriptRuntime::Object*, const Rectf*, ScriptRuntime::Object*, int32_t, bool)>(
        "NuvroEngine.GUIStyle::Internal_Draw2_Injected",
        [](ScriptRuntime::Object* style, const Rectf*, ScriptRuntime::Object*, int32_t, bool) { s_Drawn.push_back(style); });
    Ref<GUIStyle> track = Plain();
    Ref<GUIStyle> thumb = Plain(10.0f);
    float value = 50.0f;
    GUIScrollingTestClasses::s_Body = [&] { value = GUI::HorizontalSlider(Rect{0, 0, 110, 20}, value, 50.0f, 50.0f, track, thumb); };
    Send(kGUIMouseDown, 60.0f, 10.0f);
    EXPECT_EQ(50.0f, value);
    EXPECT_EQ(0, HotControl());
    // A control that uses an event removes it from the queue, so a count of one shows the press
    // went unused.
    EXPECT_EQ(1u, GetGUIEventManager().GetEventCount()) << "the press is left to others";
    Repaint();
    // The list also covers the frame of the press, so this shows that neither that frame nor the
    // layout pass drew anything and that the repaint drew the track once, without a thumb.
    EXPECT_EQ(std::vector<ScriptRuntime::Object*>{track.Get()}, s_Drawn);
}

// The space of 30 puts the slider at y 30 to 50. The presses at y 40 hit it and the last one, at y
// 10, falls into the space above.
TEST_F(GUIScrollingTest, ALaidOutSliderTakesTheSkinsStylesAndFollowsADragWhereItWasPlaced)
{
    // The call below passes no styles, so the thumb's width has to come from the skin.
    Skin().horizontalSliderThumb()->set_fixedWidth(10.0f);
    float value = 0.0f;
    Rect placed{};
    GUIScrollingTestClasses::s_Body = [&] {
        GUILayout::Space(30.0f);
        value = GUILayout::HorizontalSlider(value, 0.0f, 100.0f, MakeLayoutOptions({GUILayout::Width(110.0f), GUILayout::Height(20.0f)}));
        // Rects are known only once the layout pass is over, so the position is read on the
        // repaint.
        if (NuvroEngine::Event::current()->type() == EventType::Repaint)
            placed = NuvroEngine::GUILayoutUtility::GetLastRect();
    };
    Repaint();
    EXPECT_EQ(30.0f, placed.y);
    EXPECT_EQ(110.0f, placed.width);
    // One pixel per value unit: the thumb's middle lands under the press at 60, 40 down.
    Send(kGUIMouseDown, 60.0f, 40.0f);
    EXPECT_EQ(55.0f, value);
    // The drag is relative to where the press grabbed the thumb: 30 pixels left of 60 takes 55 to
    // 25.
    Send(kGUIMouseDrag, 30.0f, 40.0f);
    EXPECT_EQ(25.0f, value);
    Send(kGUIMouseUp, 30.0f, 40.0f);
    Send(kGUIMouseDown, 60.0f, 10.0f);
    EXPECT_EQ(25.0f, value) << "a press above the slider misses it";
}

// The track spans x 10 to 110, so at value v the thumb covers 10 + v to 20 + v. The press at 80
// lies beyond it and each page adds 0.9 * 10 = 9. Six repeats after the first page give 63, where
// the thumb covers the mouse.
TEST_F(GUIScrollingTest, ATroughPressPagesAndRepeatsWhileHeldUntilTheThumbReachesTheMouse)
{
    // Buttons 10 wide, a track of 100 for the values 0 to 100, a thumb of 10 units.
    float value = 0.0f;
    Ref<GUIStyle> track = Plain();
    Ref<GUIStyle> thumb = Plain();
    Ref<GUIStyle> left = Plain(10.0f);
    Ref<GUIStyle> right = Plain(10.0f);
    GUIScrollingTestClasses::s_Body = [&] { value = GUI::Scroller(Rect{0, 0, 120, 20}, value, 10.0f, 0.0f, 100.0f, track, thumb, left, right, true); };
    Send(kGUIMouseDown, 80.0f, 10.0f);
    // The first page happens on the press itself, unlike an arrow button's first step, which waits
    // for a repaint.
    EXPECT_EQ(9.0f, value) << "0.9 of the thumb towards the mouse";
    const struct
    {
        int64_t after;
        float expected;
    } repaints[] = {
        {100, 9.0f}, {160, 18.0f},  // the first repeat 250 ms after the press
        {10, 18.0f}, {20, 27.0f},   // then every 30 ms
        {30, 36.0f}, {30, 45.0f}, {30, 54.0f}, {30, 63.0f},
        {30, 63.0f},  // the thumb (73 to 83) has reached the mouse at 80: the press ends
        {300, 63.0f},
    };
    for (const auto& repaint : repaints)
    {
        // Time moves before the repaint because the repaint compares the clock with the time of
        // the next step. The waits add up: 100 + 160 = 260 ms is past the first 250.
        Advance(repaint.after);
        Repaint();
        EXPECT_EQ(repaint.expected, value);
    }
    // No mouse up was sent: the scroller let go of the control by itself when the thumb arrived.
    EXPECT_EQ(0, HotControl());
}

// The left button covers x 0 to 10 and the right one 110 to 120. Each moves the value 10 towards
// the end on its own side, so on a reversed bar the left button adds. The value can't pass the
// range less the thumb: 85 + 10 = 95 is cut to 100 - 10 = 90.
TEST_F(GUIScrollingTest, ArrowButtonsStepByTenEitherWayAndRepeatAfterAFirstWait)
{
    const struct
    {
        const char* name;
        float leftValue;
        float rightValue;
        float value;
        float pressX;
        float afterFirstStep;
    } cases[] = {
        {"the left button", 0.0f, 100.0f, 50.0f, 5.0f, 40.0f},
        {"the right button", 0.0f, 100.0f, 50.0f, 115.0f, 60.0f},
        {"the left button of a reversed bar", 100.0f, 0.0f, 50.0f, 5.0f, 60.0f},
        {"the right button of a reversed bar", 100.0f, 0.0f, 50.0f, 115.0f, 40.0f},
        {"the end less the thumb clamps", 0.0f, 100.0f, 85.0f, 115.0f, 90.0f},
        {"a reversed bar clamps to its start less the thumb", 100.0f, 0.0f, 85.0f, 5.0f, 90.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        float value = c.value;
        Ref<GUIStyle> track = Plain();
        Ref<GUIStyle> thumb = Plain();
        Ref<GUIStyle> left = Plain(10.0f);
        Ref<GUIStyle> right = Plain(10.0f);
        GUIScrollingTestClasses::s_Body = [&] {
            value = GUI::Scroller(Rect{0, 0, 120, 20}, value, 10.0f, c.leftValue, c.rightValue, track, thumb, left, right, true);
        };
        Send(kGUIMouseDown, c.pressX, 10.0f);
        EXPECT_EQ(c.value, value) << "a held button steps on the repaints";
        Repaint();
        EXPECT_EQ(c.afterFirstStep, value);
        // Ends the hold, so that the next case starts with no button held.
        Send(kGUIMouseUp, c.pressX, 10.0f);
    }

    float value = 50.0f;
    Ref<GUIStyle> plain = Plain();
    Ref<GUIStyle> button = Plain(10.0f);
    GUIScrollingTestClasses::s_Body = [&] { value = GUI::Scroller(Rect{0, 0, 120, 20}, value, 10.0f, 0.0f, 100.0f, plain, plain, button, button, true); };
    Send(kGUIMouseDown, 5.0f, 10.0f);
    // Total time held decides the steps: one on the first repaint, none at 249 ms, then one each
    // at 250, 280 and 310 ms.
    const struct
    {
        int64_t after;
        float expected;
    } repaints[] = {{0, 40.0f}, {249, 40.0f}, {1, 30.0f}, {29, 30.0f}, {1, 20.0f}, {30, 10.0f}};
    for (const auto& repaint : repaints)
    {
        Advance(repaint.after);
        Repaint();
        EXPECT_EQ(repaint.expected, value) << repaint.after;
    }
    // Only 10 of the 30 ms to the next step have passed at the release.
    Advance(10);
    Send(kGUIMouseUp, 5.0f, 10.0f);
    EXPECT_EQ(10.0f, value) << "the release before the next step adds none";
}

// Each bar takes 15 off the view, which leaves 200 - 15 = 185 by 100 - 15 = 85. The furthest
// position is therefore 400 - 185 = 215 across and 300 - 85 = 215 down.
TEST_F(GUIScrollingTest, AScrollViewMovesItsContentUnderItsClipAndTheWheelMovesItWithinTheContent)
{
    Skin().horizontalScrollbar()->set_fixedHeight(15.0f);
    Skin().verticalScrollbar()->set_fixedWidth(15.0f);
    Vector2 scroll{0.0f, 0.0f};
    Vector2 pressedAt{-1.0f, -1.0f};
    GUIScrollingTestClasses::s_Body = [&] {
        Ref<NuvroEngine::GUISkin> skin = GUI::skin();
        scroll = GUI::BeginScrollView(Rect{10, 10, 200, 100}, scroll, Rect{0, 0, 400, 300}, false, false, skin->horizontalScrollbar(),
                                      skin->verticalScrollbar(), GUIStyle::none());
        // Read between begin and end, while the view's clip is active, so the mouse position is
        // already in content coordinates.
        NuvroEngine::Event& event = *NuvroEngine::Event::current().Get();
        if (event.type() == EventType::MouseDown)
            pressedAt = event.mousePosition();
        GUI::EndScrollView(true);
    };
    // What shows is 185 by 85 of the 400 by 300: the wheel moves 20 per unit within that.
    const struct
    {
        const char* name;
        Vector2 at;
        Vector2f delta;
        Vector2 expected;
    } wheels[] = {
        {"down by 3", {50, 50}, {0, 3}, {0, 60}},
        {"outside the view", {300, 50}, {0, 3}, {0, 60}},
        {"past the end", {50, 50}, {0, 50}, {0, 215}},
        {"right and back up past the start", {50, 50}, {2, -20}, {40, 0}},
        {"right past the end", {50, 50}, {20, 0}, {215, 0}},
    };
    // The position carries over from case to case, so their order matters. The fourth starts from
    // {0, 215}: 2 * 20 gives x 40, and 215 - 400 is cut to y 0.
    for (const auto& wheel : wheels)
    {
        SCOPED_TRACE(wheel.name);
        Send(kGUIScrollWheel, wheel.at.x, wheel.at.y, wheel.delta);
        Repaint();  // the next begin hands the change out
        EXPECT_EQ(wheel.expected.x, scroll.x);
        EXPECT_EQ(wheel.expected.y, scroll.y);
    }
    // A press in the view lands in content coordinates: moved by the view's corner and
    // by the scroll position.
    scroll = Vector2{30.0f, 60.0f};
    // 50 - 10 + 30 = 70 across and 50 - 10 + 60 = 100 down. With no wheel change pending, the
    // position the caller passes in is the one used.
    Send(kGUIMouseDown, 50.0f, 50.0f);
    EXPECT_EQ(70.0f, pressedAt.x);
    EXPECT_EQ(100.0f, pressedAt.y);
}

// A bar takes its size and its margin from the view: 200 - 15 - 5 = 180 and 100 - 15 - 5 = 80. If
// the margins were left out of the limit, the wheel would stop 5 short and the content's last 5
// pixels could never show.
TEST_F(GUIScrollingTest, TheWheelStopsWhereTheContentsEndShowsBesideBarsWithMargins)
{
    Skin().horizontalScrollbar()->set_fixedHeight(15.0f);
    Skin().horizontalScrollbar()->margin()->set_top(5);
    Skin().verticalScrollbar()->set_fixedWidth(15.0f);
    Skin().verticalScrollbar()->margin()->set_left(5);
    Vector2 scroll{0.0f, 0.0f};
    GUIScrollingTestClasses::s_Body = [&] {
        Ref<NuvroEngine::GUISkin> skin = GUI::skin();
        scroll = GUI::BeginScrollView(Rect{10, 10, 200, 100}, scroll, Rect{0, 0, 400, 300}, false, false, skin->horizontalScrollbar(),
                                      skin->verticalScrollbar(), GUIStyle::none());
        GUI::EndScrollView(true);
    };
    // 180 by 80 of the content show beside the bars and their margins.
    Send(kGUIScrollWheel, 50.0f, 50.0f, Vector2f(50.0f, 50.0f));
    Repaint();
    EXPECT_EQ(400.0f - 180.0f, scroll.x);
    EXPECT_EQ(300.0f - 80.0f, scroll.y);
}

// Empty styles reserve no room for bars, so the full 200 by 100 shows. An x of 250 over content
// 400 wide is cut to 400 - 200 = 200, and content smaller than the view allows only 0.
TEST_F(GUIScrollingTest, AViewWithoutScrollBarStylesKeepsItsPositionWithinWhatItCanShow)
{
    const struct
    {
        const char* name;
        Rect view;
        Vector2 given;
        Vector2 expected;
    } cases[] = {
        {"content narrower than the view", {0, 0, 150, 80}, {25, 10}, {0, 0}},
        {"content larger than the view", {0, 0, 400, 300}, {250, 10}, {200, 10}},
        {"a negative position", {0, 0, 400, 300}, {-5, -5}, {0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector2 scroll = c.given;
        GUIScrollingTestClasses::s_Body = [&] {
            scroll = GUI::BeginScrollView(Rect{0, 0, 200, 100}, scroll, c.view, false, false, GUIStyle::none(), GUIStyle::none(), GUIStyle::none());
            GUI::EndScrollView(true);
        };
        // One repaint is enough, because the begin call returns the limited position directly;
        // only wheel changes wait for a later begin.
        Repaint();
        EXPECT_EQ(c.expected.x, scroll.x);
        EXPECT_EQ(c.expected.y, scroll.y);
    }
}

// Uses its own log capture because the fixture's Repaint would fail on the exception expected
// here. The count of two also shows that the error in the layout pass doesn't keep the repaint
// pass from running.
TEST_F(GUIScrollingTest, EndingAScrollViewThatIsNotOpenRaisesTheEmptyStackError)
{
    GUIScrollingTestClasses::s_Body = [] { GUI::EndScrollView(true); };
    LogCapture log;
    GetIMGUIModule()->GetManager().RepaintDisplay(0);
    EXPECT_EQ(2, log.Count("Stack empty.")) << "the layout event's and the repaint's: " << log.ConsoleText();
}

// Five buttons of 300 by 30 make content of 300 by 150 in an area of 200 by 100, too large both
// ways. The layout figures are checked first, then clicks before and after scrolling.
TEST_F(GUIScrollingTest, ALaidOutScrollViewInAnAreaPlacesItsContentAtItsMinimumAndClicksFollowTheScroll)
{
    Skin().horizontalScrollbar()->set_fixedHeight(15.0f);
    Skin().verticalScrollbar()->set_fixedWidth(15.0f);
    Vector2 scroll{0.0f, 0.0f};
    Rect area{};
    std::vector<Rect> buttons;
    std::vector<int32_t> clicks(5, 0);
    Ref<NuvroEngine::GUIScrollGroup> view;
    GUIScrollingTestClasses::s_Body = [&] {
        const bool repaint = NuvroEngine::Event::current()->type() == EventType::Repaint;
        GUILayout::BeginArea(Rect{10, 20, 200, 100});
        // The current group changes with each begin call: here it is the area's, and after
        // BeginScrollView it is the view's.
        if (repaint)
            area = NuvroEngine::GUILayoutUtility::current()->rootGroup->rect;
        // From here until EndScrollView the current group is the scroll group. The unchecked cast
        // below relies on being made right after this call.
        scroll = GUILayout::BeginScrollView(scroll, nullptr);
        if (repaint)
            view = Ref<NuvroEngine::GUIScrollGroup>(static_cast<NuvroEngine::GUIScrollGroup*>(NuvroEngine::GUILayoutUtility::current()->rootGroup.Get()));
        for (size_t i = 0; i < clicks.size(); ++i)
        {
            if (GUILayout::Button(System::String::New("B"), MakeLayoutOptions({GUILayout::Width(300.0f), GUILayout::Height(30.0f)})))
                ++clicks[i];
            // Later repaints append again, so the list holds exactly five entries only after the
            // first one.
            if (repaint)
                buttons.push_back(NuvroEngine::GUILayoutUtility::GetLastRect());
        }
        GUILayout::EndScrollView();
        GUILayout::EndArea();
    };
    Repaint();
    // The area keeps its size whatever its content asks; the view fills it, its content
    // is placed at the content's own size, 300 by 150, and both bars show.
    EXPECT_EQ(10.0f, area.x);
    EXPECT_EQ(20.0f, area.y);
    EXPECT_EQ(200.0f, area.width);
    EXPECT_EQ(100.0f, area.height);
    ASSERT_NE(nullptr, view.Get());
    EXPECT_EQ(200.0f, view->rect.width);
    EXPECT_EQ(100.0f, view->rect.height);
    EXPECT_EQ(300.0f, view->clientWidth);
    EXPECT_EQ(150.0f, view->clientHeight);
    EXPECT_TRUE(view->needsHorizontalScrollbar);
    ASSERT_EQ(5u, buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        // These rects are relative to the content, so the area's corner at 10, 20 isn't part of
        // them.
        EXPECT_EQ(0.0f, buttons[i].x) << i;
        EXPECT_EQ(30.0f * float(i), buttons[i].y) << i;
        EXPECT_EQ(300.0f, buttons[i].width) << i;
    }

    // A click 40 below the area's top hits the second button; scrolled down by 40 the
    // same place shows the third.
    for (const auto& [delta, hit] : {std::pair{0.0f, 1}, std::pair{2.0f, 2}})
    {
        // The area starts at y 20, so a click at 60 is 40 into the view: 40 / 30 falls in button
        // 1. After scrolling by 40 it is 80 into the content, which is button 2.
        SCOPED_TRACE(hit);
        if (delta != 0.0f)
        {
            // 2 * 20 = 40 stays below the limit of 150 - 85 = 65, so nothing is cut off.
            Send(kGUIScrollWheel, 60.0f, 60.0f, Vector2f(0.0f, delta));
            Repaint();
            EXPECT_EQ(40.0f, scroll.y);
        }
        std::fill(clicks.begin(), clicks.end(), 0);
        // A button reports its click on the release, so both events are needed, at the same place.
        Send(kGUIMouseDown, 60.0f, 60.0f);
        Send(kGUIMouseUp, 60.0f, 60.0f);
        for (size_t i = 0; i < clicks.size(); ++i)
            EXPECT_EQ(int32_t(i) == hit ? 1 : 0, clicks[i]) << i;
    }
}

// The four passes must run in this order. Horizontal placement decides whether the horizontal bar
// is needed, and the height measured next has to include that bar: 37 instead of 20 for the wide
// content. The group asks for a minimum width of 32, or the content's own if smaller.
TEST_F(GUIScrollingTest, AScrollGroupAsksItsParentForLittleAndReservesTheBarsItNeeds)
{
    // One style serves both bars: the horizontal one uses its height and top margin, 15 + 2 = 17,
    // and the vertical one its width and left margin, 15 + 3 = 18.
    auto bar = Plain(15.0f, 15.0f);
    bar->margin()->set_top(2);
    bar->margin()->set_left(3);
    const struct
    {
        const char* name;
        float contentWidth;
        float contentHeight;
        float width;
        float height;
        float minWidth;  // what the group asks of its parent
        float maxHeight;
        bool horizontalBar;
        float clientWidth;
        float clientHeight;
    } cases[] = {
        {"content that fits", 100, 50, 200, 100, 32, 50, false, 200, 100},
        // The horizontal bar's fixed height and margin top are reserved: 20 + 15 + 2.
        {"content too wide", 300, 20, 200, 100, 32, 37, true, 300, 83},
        // The vertical bar's fixed width and margin left come off the width: 200 - 18.
        {"content too tall", 100, 150, 200, 100, 32, 150, false, 182, 150},
        {"a small content asks for its own size", 20, 10, 200, 100, 20, 10, false, 200, 100},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto group = ScriptRuntime::New<NuvroEngine::GUIScrollGroup>();
        group->resetsPosition = true;
        group->horizontalScrollbar = bar;
        group->verticalScrollbar = bar;
        // Equal minimum and maximum sizes make the content rigid, so a bar can't be avoided by
        // squeezing it.
        group->Add(ScriptRuntime::New<NuvroEngine::GUILayoutEntry>(c.contentWidth, c.contentWidth, c.contentHeight, c.contentHeight, GUIStyle::none()));
        group->MeasureWidth();
        EXPECT_EQ(c.minWidth, group->minWidth);
        group->PlaceHorizontally(0.0f, c.width);
        EXPECT_EQ(c.horizontalBar, group->needsHorizontalScrollbar);
        group->MeasureHeight();
        EXPECT_EQ(c.maxHeight, group->maxHeight);
        // Only now is it known whether the content is too tall, so this pass can still narrow the
        // client width set by the horizontal one, from 200 to 182.
        group->PlaceVertically(0.0f, c.height);
        EXPECT_EQ(c.clientWidth, group->clientWidth);
        EXPECT_EQ(c.clientHeight, group->clientHeight);
        // Bars come off the client size only; the group's own rect keeps the size it was given.
        EXPECT_EQ(c.width, group->rect.width);
        EXPECT_EQ(c.height, group->rect.height);
    }
}
} // namespace
