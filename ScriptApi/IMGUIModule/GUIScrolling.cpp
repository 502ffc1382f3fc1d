// Sliders, scrollbars and scroll views of GUI. A slider's work for one event is done by a
// handler made for the call; times of the repeating trough and arrow presses are read
// from the date-time clock.

#include "ScriptApi/IMGUIModule/GUIScrolling.h"

#include <algorithm>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptDateTime.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/IMGUIModule/GUICalls.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/RectOffset.h"
#include "ScriptApi/IMGUIModule/Event.h"
#include "ScriptApi/IMGUIModule/GUI.h"
#include "ScriptApi/IMGUIModule/GUIContent.h"
#include "ScriptApi/IMGUIModule/GUISkin.h"
#include "ScriptApi/IMGUIModule/GUIStyle.h"
#include "ScriptApi/IMGUIModule/GUIUtility.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using StateStack = System::Collections::Generic::List<Ref<ScrollViewState>>;

ScriptCall<GUICalls::get_usePageScrollbars> s_GUIUsePageScrollbars;
ScriptCall<GUICalls::InternalRepaintEditorWindow> s_GUIRepaintEditorWindow;

constexpr float kMinimumThumbHitSize = 12.0f;
// A fraction of the visible size, so part of the old page stays in view: a page of 100 moves by
// 90.
constexpr float kPageStep = 0.9f;
constexpr int64_t kTicksPerMillisecond = System::DateTime::kTicksPerSecond / 1000;
// In ticks of the date-time clock: a held press waits 250 ms for its first repeat, then at least
// 30 ms between repeats.
constexpr int64_t kFirstRepeatDelay = 250 * kTicksPerMillisecond;
constexpr int64_t kRepeatInterval = 30 * kTicksPerMillisecond;
constexpr float kArrowStep = 10.0f;
// Turns wheel delta into content units: a delta of 3 scrolls by 60.
constexpr float kWheelFactor = 20.0f;

struct ScrollStatics
{
    // ID of the scroller whose arrow button is held, 0 for none.
    int32_t scrollRepeatControlID = 0;
    // Side of the thumb on which a paging press began: 1 past its leading edge, -1 before it. A
    // press that starts a drag leaves it 0.
    int32_t troughSide = 0;
    // One deadline serves both trough paging and the arrow buttons.
    int64_t nextRepeatTime = 0;
    // Open scroll views, innermost last: BeginScrollView adds one and EndScrollView removes it.
    Ref<StateStack> scrollViewStates;
    uint64_t generation = 0;
};
ScrollStatics& ScrollValues()
{
    static ScrollStatics statics;
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    if (statics.generation != generation)
    {
        (void)statics.scrollViewStates.Detach();
        // The old list has to be detached before this assignment, which would otherwise release an
        // object of a runtime that is gone.
        statics = ScrollStatics();
        statics.nextRepeatTime = System::DateTime::Now().Ticks();
        statics.generation = generation;
    }
    if (statics.scrollViewStates.Get() == nullptr)
        statics.scrollViewStates = ScriptRuntime::New<StateStack>();
    return statics;
}

int64_t RepeatClockNow() { return System::DateTime::Now().Ticks(); }

Event& ScrollEvent()
{
    Event* event = Event::current().Get();
    if (event == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *event;
}

GUIStyle& ScrollStyle(const Ref<GUIStyle>& style)
{
    if (style.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *style.Get();
}

// Compares identity, not content: a plain style that merely looks like none does not count.
bool IsNoneScrollStyle(const Ref<GUIStyle>& style) { return style.Get() == GUIStyle::none().Get(); }

// The skin's style named after the scrollbar's style with the suffix.
Ref<GUIStyle> PartStyle(const Ref<GUIStyle>& style, const char* suffix)
{
    Ref<GUISkin> skin = GUI::skin();
    if (skin.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    Ref<System::String> styleName = ScrollStyle(style).name();
    // For a style named "verticalscrollbar" and the suffix "upbutton" the skin is asked for
    // "verticalscrollbarupbutton".
    return skin->GetStyle(System::String::New((System::String::Utf8Of(styleName)) + suffix));
}

// One slider for one event: the caller's arguments and what follows from them.
struct SliderHandler
{
    Rect position;
    float currentValue;
    // Zero for a plain slider; for a scrollbar the visible part of the range, in value units.
    float size;
    // May be greater than end, in which case the value falls from left to right or from top to
    // bottom.
    float start;
    float end;
    Ref<GUIStyle> slider;
    Ref<GUIStyle> thumb;
    bool horizontal;
    int32_t id;

    float Handle();

private:
    // An empty range would make PixelsPerValue divide by zero, so presses and thumb drawing test
    // for it first.
    bool IsEmpty() const { return start == end; }
    float MinValue() const { return std::min(start, end); }
    // The value marks the near edge of the visible part, so size is taken off: a range of 0 to 100
    // with size 20 allows values from 0 to 80, in either direction.
    float MaxValue() const { return std::max(start, end) - size; }
    float Clamp(float value) const { return Mathf::Clamp(value, MinValue(), MaxValue()); }
    float Along(Vector2 point) const { return horizontal ? point.x : point.y; }
    float MouseAlong() { return horizontal ? ScrollEvent().mousePosition().x - position.x : ScrollEvent().mousePosition().y - position.y; }
    // The thumb's length for size 0; ThumbRect adds the pixels that size covers.
    float ThumbLength()
    {
        if (horizontal)
            return thumb->fixedWidth() != 0.0f ? thumb->fixedWidth() : float(thumb->padding()->horizontal());
        return thumb->fixedHeight() != 0.0f ? thumb->fixedHeight() : float(thumb->padding()->vertical());
    }
    // Signed: negative when start is greater than end. A track of 120 with 10 of padding and a
    // thumb of 10 leaves 100 pixels, so 0 to 100 gives 1 and 100 to 0 gives -1.
    float PixelsPerValue()
    {
        const float length = horizontal ? position.width - float(slider->padding()->horizontal()) : position.height - float(slider->padding()->vertical());
        return (length - ThumbLength()) / (end - start);
    }
    Rect ThumbRect();
    Rect ThumbHitRect();
    int32_t TroughSideNow() { return Along(ScrollEvent().mousePosition()) > (horizontal ? ThumbRect().x : ThumbRect().y) ? 1 : -1; }
    float PageValue();
    // Takes off half the thumb so that it is centred under the mouse. With size 0, a thumb of 10,
    // 1 pixel per value and start 0, the mouse at 55 gives 50, and the thumb covers 50 to 60.
    float ValueAtMouse() { return (MouseAlong() - (horizontal ? ThumbRect().width : ThumbRect().height) * 0.5f) / PixelsPerValue() + start - size * 0.5f; }
    // A plain slider has size 0 and so never pages, whatever the engine setting says.
    bool Pages() { return size != 0.0f && GUI::usePageScrollbars(); }
    Ref<SliderState> State() { return GUIUtility::GetControlState<SliderState>(id); }
    // Stores where the drag began, so that OnMouseDrag works from a fixed origin and rounding does
    // not add up from event to event.
    void StartDrag(float value)
    {
        Ref<SliderState> state = State();
        state->dragOriginMouse = MouseAlong();
        state->dragOriginValue = value;
        state->dragging = true;
    }
    float OnMouseDown();
    float OnMouseDrag();
    float OnMouseUp();
    float OnRepaint();
};

// Take 1 pixel per value, a thumb of 10, size 20, value 30 and no padding. A range of 0 to 100
// puts the thumb at 30 with length 30. For 100 to 0 the scale is -1, so the near edge comes from
// value plus size, (30 + 20 - 100) * -1 = 50, and the length is 10 + 20 = 30 again.
Rect SliderHandler::ThumbRect()
{
    Ref<RectOffset> padding = slider->padding();
    const float ppv = PixelsPerValue();
    const float thumbLength = ThumbLength();
    const float value = Clamp(currentValue);
    if (horizontal)
    {
        if (start < end)
            return Rect{(value - start) * ppv + position.x + float(padding->left()), position.y + float(padding->top()), size * ppv + thumbLength,
                        position.height - float(padding->vertical())};
        return Rect{(value + size - start) * ppv + position.x + float(padding->left()), position.y, thumbLength - size * ppv, position.height};
    }
    if (start < end)
        return Rect{position.x + float(padding->left()), (value - start) * ppv + position.y + float(padding->top()), position.width - float(padding->horizontal()),
                    size * ppv + thumbLength};
    return Rect{position.x + float(padding->left()), (value + size - start) * ppv + position.y + float(padding->top()), position.width - float(padding->horizontal()),
                thumbLength - size * ppv};
}

// Widens a small thumb evenly on both sides for presses: one 4 wide starts 4 earlier and becomes
// 12 wide. Drawing keeps to ThumbRect.
Rect SliderHandler::ThumbHitRect()
{
    Rect rect = ThumbRect();
    if (rect.width < kMinimumThumbHitSize)
    {
        rect.x -= (kMinimumThumbHitSize - rect.width) * 0.5f;
        rect.width = kMinimumThumbHitSize;
    }
    if (rect.height < kMinimumThumbHitSize)
    {
        rect.y -= (kMinimumThumbHitSize - rect.height) * 0.5f;
        rect.height = kMinimumThumbHitSize;
    }
    return rect;
}

// Moves one page towards the mouse. With 0 to 100, size 20 and value 30, a mouse past the thumb's
// far edge gives 30 + 18 = 48, otherwise 12. On a reversed range the sign flips, since moving
// towards end lowers the value.
float SliderHandler::PageValue()
{
    const Rect thumbRect = ThumbRect();
    const float pageBound = horizontal ? thumbRect.xMax() - position.x : thumbRect.yMax() - position.y;
    const float sign = start > end ? -1.0f : 1.0f;
    if (MouseAlong() > pageBound)
        return Clamp(currentValue + size * sign * kPageStep);
    return Clamp(currentValue - size * sign * kPageStep);
}

float SliderHandler::Handle()
{
    // With either style missing the slider does nothing: no event is used and the value comes back
    // unchanged.
    if (slider.Get() == nullptr || thumb.Get() == nullptr)
        return currentValue;
    switch (ScrollEvent().GetTypeForControl(id))
    {
    case EventType::MouseDown:
        return OnMouseDown();
    case EventType::MouseUp:
        return OnMouseUp();
    case EventType::MouseDrag:
        return OnMouseDrag();
    case EventType::Repaint:
        return OnRepaint();
    default:
        return currentValue;
    }
}

float SliderHandler::OnMouseDown()
{
    Event& event = ScrollEvent();
    if (!position.Contains(event.mousePosition()) || IsEmpty())
        return currentValue;
    ScrollStatics& statics = ScrollValues();
    statics.troughSide = 0;
    // Being the hot control is what lets OnMouseDrag, OnMouseUp and the repeat in OnRepaint
    // recognise the press as this slider's own.
    GUIUtility::set_hotControl(id);
    event.Use();
    if (ThumbHitRect().Contains(event.mousePosition()))
    {
        // Grabbing the thumb does not move it, so the value is returned as it came and the GUI is
        // not marked changed.
        StartDrag(Clamp(currentValue));
        return currentValue;
    }
    GUI::set_changed(true);
    if (Pages())
    {
        // A paging press does not drag. Clearing the flag stops OnMouseDrag from using an origin
        // left by an earlier press.
        State()->dragging = false;
        statics.nextRepeatTime = RepeatClockNow() + kFirstRepeatDelay;
        statics.troughSide = TroughSideNow();
        return PageValue();
    }
    // The thumb jumps under the mouse and follows it from there.
    const float value = ValueAtMouse();
    StartDrag(value);
    return Clamp(value);
}

float SliderHandler::OnMouseDrag()
{
    if (GUIUtility::hotControl() != id)
        return currentValue;
    Ref<SliderState> state = State();
    if (!state->dragging)
        return currentValue;
    GUI::set_changed(true);
    ScrollEvent().Use();
    // A drag begun at mouse 40 with value 30 and now at 65 gives 55 at 1 pixel per value. Clamping
    // is applied to the result and not to the origin, so a mouse that overshoots and returns finds
    // the thumb where it left it.
    return Clamp(state->dragOriginValue + (MouseAlong() - state->dragOriginMouse) / PixelsPerValue());
}

// Leaves the event alone unless this slider holds the press. The dragging flag may stay set:
// without the hot control OnMouseDrag ignores it, and the next press sets it anew.
float SliderHandler::OnMouseUp()
{
    if (GUIUtility::hotControl() == id)
    {
        ScrollEvent().Use();
        GUIUtility::set_hotControl(0);
    }
    return currentValue;
}

float SliderHandler::OnRepaint()
{
    Event& event = ScrollEvent();
    slider->Draw(position, GUIContent::empty(), id, false);
    // A value outside the range leaves the trough without a thumb, although ThumbRect itself would
    // clamp it.
    if (!IsEmpty() && currentValue >= MinValue() && currentValue <= MaxValue())
        thumb->Draw(ThumbRect(), GUIContent::empty(), id, false);
    if (GUIUtility::hotControl() != id || !position.Contains(event.mousePosition()) || IsEmpty())
        return currentValue;
    ScrollStatics& statics = ScrollValues();
    if (ThumbRect().Contains(event.mousePosition()))
    {
        // A held trough press ends once the thumb has reached the mouse.
        if (statics.troughSide != 0)
            GUIUtility::set_hotControl(0);
        return currentValue;
    }
    // Asks for another repaint, because the repeat is timed here and a still mouse brings no
    // events of its own.
    GUI::InternalRepaintEditorWindow();
    // Paging also waits while the mouse is on the other side of the thumb from where the press
    // began, so the thumb does not swing back and forth. After a press that started a drag,
    // troughSide is 0 and matches neither side.
    if (RepeatClockNow() < statics.nextRepeatTime || TroughSideNow() != statics.troughSide)
        return currentValue;
    statics.nextRepeatTime = RepeatClockNow() + kRepeatInterval;
    if (Pages())
    {
        State()->dragging = false;
        GUI::set_changed(true);
        return PageValue();
    }
    return Clamp(currentValue);
}
} // namespace

bool GUI::usePageScrollbars() { return s_GUIUsePageScrollbars(); }
void GUI::InternalRepaintEditorWindow() { s_GUIRepaintEditorWindow(); }

float GUI::HorizontalSlider(Rect position, float value, float leftValue, float rightValue, Ref<GUIStyle> slider, Ref<GUIStyle> thumb)
{
    // Size 0 lets the value run over the whole range; ID 0 has Slider take a control ID itself.
    return Slider(position, value, 0.0f, leftValue, rightValue, std::move(slider), std::move(thumb), true, 0);
}

float GUI::Slider(Rect position, float value, float size, float start, float end, Ref<GUIStyle> slider, Ref<GUIStyle> thumb, bool horizontal, int32_t id)
{
    GUIUtility::RequireInsideGUIPass();
    // Scroller passes the ID it has already taken. A second one here would shift the IDs of later
    // controls.
    if (id == 0)
        id = GUIUtility::GetControlID(sliderHint(), FocusType::Passive, position);
    // Filled by position, so the order has to match the field order of SliderHandler.
    SliderHandler handler{position, value, size, start, end, std::move(slider), std::move(thumb), horizontal, id};
    return handler.Handle();
}

float GUI::HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue, Ref<GUIStyle> style)
{
    GUIUtility::RequireInsideGUIPass();
    // The style is copied and not moved, because the PartStyle calls beside it read it too and
    // arguments have no fixed order of evaluation.
    return Scroller(position, value, size, leftValue, rightValue, style, PartStyle(style, "thumb"), PartStyle(style, "leftbutton"),
                    PartStyle(style, "rightbutton"), true);
}

float GUI::VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue, Ref<GUIStyle> style)
{
    GUIUtility::RequireInsideGUIPass();
    return Scroller(position, value, size, topValue, bottomValue, style, PartStyle(style, "thumb"), PartStyle(style, "upbutton"), PartStyle(style, "downbutton"),
                    false);
}

float GUI::Scroller(Rect position, float value, float size, float leftValue, float rightValue, Ref<GUIStyle> slider, Ref<GUIStyle> thumb,
                    Ref<GUIStyle> leftButton, Ref<GUIStyle> rightButton, bool horizontal)
{
    GUIUtility::RequireInsideGUIPass();
    const int32_t id = GUIUtility::GetControlID(sliderHint(), FocusType::Passive, position);
    GUIStyle& minimumStyle = ScrollStyle(leftButton);
    GUIStyle& maximumStyle = ScrollStyle(rightButton);
    Rect track;
    Rect minimumButton;
    Rect maximumButton;
    if (horizontal)
    {
        const float left = minimumStyle.fixedWidth();
        const float right = maximumStyle.fixedWidth();
        // The buttons' fixed sizes are cut from the track: a bar 200 wide with buttons of 15
        // leaves 170, starting 15 in.
        track = Rect{position.x + left, position.y, position.width - left - right, position.height};
        minimumButton = Rect{position.x, position.y, left, position.height};
        maximumButton = Rect{position.xMax() - right, position.y, right, position.height};
    }
    else
    {
        const float top = minimumStyle.fixedHeight();
        const float bottom = maximumStyle.fixedHeight();
        track = Rect{position.x, position.y + top, position.width, position.height - top - bottom};
        minimumButton = Rect{position.x, position.y, position.width, top};
        maximumButton = Rect{position.x, position.yMax() - bottom, position.width, bottom};
    }
    value = Slider(track, value, size, leftValue, rightValue, std::move(slider), std::move(thumb), horizontal, id);
    // Read between the slider and the buttons. A release the slider has taken already shows as
    // Used here, so a change to Used further down means a button took it.
    const bool wasRelease = ScrollEvent().type() == EventType::MouseUp;
    const bool forward = leftValue < rightValue;
    // The first button always moves towards leftValue, which means adding when the range is
    // reversed.
    if (ScrollerRepeatButton(id, minimumButton, std::move(leftButton)))
        value += forward ? -kArrowStep : kArrowStep;
    if (ScrollerRepeatButton(id, maximumButton, std::move(rightButton)))
        value += forward ? kArrowStep : -kArrowStep;
    if (wasRelease && ScrollEvent().type() == EventType::Used)
        ScrollValues().scrollRepeatControlID = 0;
    // Clamped again because the buttons add to the value after the slider did: with 0 to 100 and
    // size 20, 75 + 10 ends at 80.
    return forward ? Mathf::Clamp(value, leftValue, rightValue - size) : Mathf::Clamp(value, rightValue, leftValue - size);
}

// The first call for a scroller steps at once and sets the long delay; later calls step when the
// deadline has passed. Held from 0 ms, it steps at 0, then from 250 ms on, then at least 30 ms
// after each step. Scroller clears the stored ID on release, so the next press steps at once
// again.
bool GUI::ScrollerRepeatButton(int32_t scrollerID, Rect rect, Ref<GUIStyle> style)
{
    if (!DoRepeatButton(rect, GUIContent::empty(), std::move(style), FocusType::Passive))
        return false;
    ScrollStatics& statics = ScrollValues();
    const bool first = statics.scrollRepeatControlID != scrollerID;
    statics.scrollRepeatControlID = scrollerID;
    bool step = false;
    if (first)
    {
        statics.nextRepeatTime = RepeatClockNow() + kFirstRepeatDelay;
        step = true;
    }
    else if (RepeatClockNow() >= statics.nextRepeatTime)
    {
        statics.nextRepeatTime = RepeatClockNow() + kRepeatInterval;
        step = true;
    }
    if (ScrollEvent().type() == EventType::Repaint)
        InternalRepaintEditorWindow();
    return step;
}

// Returns the scroll position for the caller to pass in next time. State and clip are pushed on
// layout and used events too, so that each call pairs with one EndScrollView.
Vector2 GUI::BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical,
                             Ref<GUIStyle> horizontalScrollbar, Ref<GUIStyle> verticalScrollbar, Ref<GUIStyle> background)
{
    GUIUtility::RequireInsideGUIPass();
    const int32_t id = GUIUtility::GetControlID(scrollViewHint(), FocusType::Passive);
    Ref<ScrollViewState> state = GUIUtility::GetControlState<ScrollViewState>(id);
    // A wheel turn handled in EndScrollView came too late for that call's return value, so it
    // replaces the caller's position here, once.
    if (state->applyPending)
    {
        scrollPosition = state->scrollPosition;
        state->applyPending = false;
    }
    state->outerRect = position;
    state->scrollPosition = scrollPosition;
    state->contentRect = viewRect;
    state->visibleArea = Rect{viewRect.x, viewRect.y, position.width, position.height};
    ScrollValues().scrollViewStates->Add(state);
    Rect clip = position;
    Event& event = ScrollEvent();
    const EventType type = event.type();
    // The IDs the two scroll bars take on other events, so later controls keep theirs.
    auto skipScrollbarIDs = [] {
        GUIUtility::GetControlID(sliderHint(), FocusType::Passive);
        GUIUtility::GetControlID(repeatButtonHint(), FocusType::Passive);
        GUIUtility::GetControlID(repeatButtonHint(), FocusType::Passive);
    };
    if (type == EventType::Layout)
    {
        // A bar takes three IDs, one for its slider and one for each arrow button. Whether bars
        // are needed is not worked out on layout, so both sets are skipped.
        skipScrollbarIDs();
        skipScrollbarIDs();
    }
    else if (type != EventType::Used)
    {
        GUIStyle& horizontalStyle = ScrollStyle(horizontalScrollbar);
        GUIStyle& verticalStyle = ScrollStyle(verticalScrollbar);
        // What is visible loses the bar and its margin, as the clip does, so that the wheel
        // stops where the content's end comes into view.
        auto reserveHorizontal = [&] {
            state->visibleArea.height = position.height - horizontalStyle.fixedHeight() - float(horizontalStyle.margin()->top());
            clip.height -= horizontalStyle.fixedHeight() + float(horizontalStyle.margin()->top());
        };
        // The order matters, since each bar takes room from the other direction. In a view of 100
        // by 100 with bars of 15 and no margins, content of 95 by 150 fits across at first; the
        // vertical bar cuts the width to 85, and now 95 needs the horizontal bar too.
        bool needHorizontal = alwaysShowHorizontal || viewRect.width > clip.width;
        if (needHorizontal)
            reserveHorizontal();
        const bool needVertical = alwaysShowVertical || viewRect.height > clip.height;
        if (needVertical)
        {
            state->visibleArea.width = position.width - verticalStyle.fixedWidth() - float(verticalStyle.margin()->left());
            clip.width -= verticalStyle.fixedWidth() + float(verticalStyle.margin()->left());
            if (!needHorizontal && viewRect.width > clip.width)
            {
                reserveHorizontal();
                needHorizontal = true;
            }
        }
        if (type == EventType::Repaint && !IsNoneScrollStyle(background))
            ScrollStyle(background).Draw(position, GUIContent::empty(), position.Contains(event.mousePosition()), false, needHorizontal && needVertical, false);
        if (needHorizontal && !IsNoneScrollStyle(horizontalScrollbar))
        {
            // The visible width is the bar's size, so content of 400 in a clip of 185 scrolls from
            // 0 to 215. The minimum covers a bar forced to show over narrower content: size then
            // equals the range and the position stays 0.
            scrollPosition.x = HorizontalScrollbar(Rect{position.x, position.yMax() - horizontalStyle.fixedHeight(), clip.width, horizontalStyle.fixedHeight()},
                                                   scrollPosition.x, std::min(clip.width, viewRect.width), 0.0f, viewRect.width, horizontalScrollbar);
        }
        else
        {
            skipScrollbarIDs();
            // With a real style no bar means the content fits, so the position returns to 0. With
            // the none style the bar is hidden but scrolling still works: content of 300 in a view
            // of 200 keeps positions from 0 to 100.
            scrollPosition.x = !IsNoneScrollStyle(horizontalScrollbar) ? 0.0f : Mathf::Clamp(scrollPosition.x, 0.0f, std::max(viewRect.width - position.width, 0.0f));
        }
        if (needVertical && !IsNoneScrollStyle(verticalScrollbar))
        {
            // Placed from the clip after both reservations, so the bar stops above the horizontal
            // one and does not overlap it.
            scrollPosition.y =
                VerticalScrollbar(Rect{clip.xMax() + float(verticalStyle.margin()->left()), clip.y, verticalStyle.fixedWidth(), clip.height}, scrollPosition.y,
                                  std::min(clip.height, viewRect.height), 0.0f, viewRect.height, verticalScrollbar);
        }
        else
        {
            skipScrollbarIDs();
            scrollPosition.y = !IsNoneScrollStyle(verticalScrollbar) ? 0.0f : Mathf::Clamp(scrollPosition.y, 0.0f, std::max(viewRect.height - position.height, 0.0f));
        }
    }
    // The offset is rounded to whole units: a scroll of 10.4 over a view starting at 0 shifts the
    // contents by -10. The unrounded position is still what the caller gets.
    GUIClip::Push(clip, Vector2{Mathf::Round(-scrollPosition.x - viewRect.x), Mathf::Round(-scrollPosition.y - viewRect.y)}, Vector2{}, false);
    return scrollPosition;
}

// Clip and state are popped before the wheel is looked at, so the early return leaves both stacks
// balanced.
void GUI::EndScrollView(bool handleScrollWheel)
{
    GUIUtility::RequireInsideGUIPass();
    StateStack& states = *ScrollValues().scrollViewStates.Get();
    if (states.Count() == 0)
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "Stack empty.");
    Ref<ScrollViewState> state = states[states.Count() - 1];
    GUIClip::Pop();
    states.RemoveAt(states.Count() - 1);
    Event& event = ScrollEvent();
    // Inner views end first and use the wheel event they handle, so an outer view sees Used here
    // and does not scroll as well.
    if (!handleScrollWheel || event.type() != EventType::ScrollWheel || !state->outerRect.Contains(event.mousePosition()))
        return;
    const Vector2 delta = event.delta();
    Vector2& position = state->scrollPosition;
    position.x = Mathf::Clamp(position.x + delta.x * kWheelFactor, 0.0f, state->contentRect.width - state->visibleArea.width);
    // Content of 400 with 100 visible stops at 300: from 290, a delta of 3 reaches 350 and is cut
    // back.
    position.y = Mathf::Clamp(position.y + delta.y * kWheelFactor, 0.0f, state->contentRect.height - state->visibleArea.height);
    // Content smaller than the visible area makes the upper limit negative, for example 80 - 100 =
    // -20, and the clamp can then return it.
    position.x = std::max(position.x, 0.0f);
    position.y = std::max(position.y, 0.0f);
    // The position lives in the state until the next BeginScrollView with the same control ID
    // picks it up.
    state->applyPending = true;
    event.Use();
}
} // namespace NuvroEngine

// A slider handler lasts for one call, so what a drag needs between events is kept in this object,
// looked up by control ID.
NUVRO_SCRIPT_CLASS(NuvroEngine::SliderState, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "SliderState")
{
    using NuvroEngine::SliderState;
    c.Field("dragOriginMouse", &SliderState::dragOriginMouse);
    c.Field("dragOriginValue", &SliderState::dragOriginValue);
    c.Field("dragging", &SliderState::dragging);
}

NUVRO_SCRIPT_CLASS(NuvroEngine::ScrollViewState, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "ScrollViewState")
{
    using NuvroEngine::ScrollViewState;
    c.Field("outerRect", &ScrollViewState::outerRect);
    c.Field("visibleArea", &ScrollViewState::visibleArea);
    c.Field("contentRect", &ScrollViewState::contentRect);
    c.Field("scrollPosition", &ScrollViewState::scrollPosition);
    c.Field("applyPending", &ScrollViewState::applyPending);
}
