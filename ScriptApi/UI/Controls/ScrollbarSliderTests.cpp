// The scrollbar and the slider: stepped and clamped values, their events, the anchors they
// drive and the moves that change them.

#include "ScriptApi/UI/Controls/Scrollbar.h"
#include "ScriptApi/UI/Controls/Slider.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/UI/EventSystem/UIEventTestSupport.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace UIScrollbarSliderTests
{
// Records each event value in arrival order, so a test can check both what was sent and that
// nothing was.
class ValueListener : public ScriptRuntime::Object
{
public:
    void Take(float value) { values.push_back(value); }
    std::vector<float> values;
};
} // namespace UIScrollbarSliderTests

// Registers the listener as a script class; the fixture creates it with ScriptRuntime::New and
// binds Take as an event target.
NUVRO_SCRIPT_CLASS(UIScrollbarSliderTests::ValueListener, ScriptRuntime::Object, "Tests.dll", "Tests", "UIValueListener")
{
    c.Method("Take", &UIScrollbarSliderTests::ValueListener::Take);
}

namespace
{
using namespace NuvroEngine::UI;
using NuvroEngine::GameObject;
using NuvroEngine::Rect;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;
using UIScrollbarSliderTests::ValueListener;

// Builds controls that are already wired to a handle and a listener and have been enabled, so a
// test starts with a control that draws and reports its changes.
class UIScrollbarSliderTest : public UIEventTestFixture
{
protected:
    void SetUp() override
    {
        UIEventTestFixture::SetUp();
        // Scrollbar::Set calls AddMarker just before it raises the event, so the host needs a
        // stand-alone fake of it for each test that sends a value.
        host->fakes.Add<void(ScriptRuntime::Object*, ScriptRuntime::Object*)>("NuvroEngine.UISystemProfilerApi::AddMarker(System.String,NuvroEngine.Object)").Static();
        listener = ScriptRuntime::New<ValueListener>();
    }
    void TearDown() override
    {
        // Let go before the base fixture tears down, in the reverse of the order in SetUp, where
        // the base comes first.
        listener = nullptr;
        Selectable::ResetForTests();
        UIEventTestFixture::TearDown();
    }
    // A rect transform under a container rect, as a handle or fill sits in its track.
    Ref<NuvroEngine::RectTransform> NewHandle()
    {
        // The parent matters: RefreshCachedReferences takes the handle's parent as the container,
        // and without one no anchors would be written.
        Ref<GameObject> container = host->NewRectGameObject(Rect{0, 0, 100, 20}, Vector3{0, 0, 0});
        Ref<GameObject> handle = host->NewRectGameObject(Rect{0, 0, 20, 20}, Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, container.Get());
        return Ref<NuvroEngine::RectTransform>(static_cast<NuvroEngine::RectTransform*>(handle->transform().Get()));
    }
    Ref<Scrollbar> NewScrollbar()
    {
        Ref<Scrollbar> scrollbar = host->AddComponent<Scrollbar>(host->NewRectGameObject(Rect{0, 0, 100, 20}, Vector3{0, 0, 0}).Get());
        // Written straight to the field, so nothing is cached or drawn until OnEnable below looks
        // up the container.
        scrollbar->m_HandleRect = NewHandle();
        // Attached before OnEnable without spoiling the record, because OnEnable sets the value
        // without the callback.
        scrollbar->onValueChanged()->AddListener(NuvroEngine::Events::NuvroAction<float>(listener, &ValueListener::Take));
        scrollbar->OnEnable();
        return scrollbar;
    }
    Ref<Slider> NewSlider()
    {
        Ref<Slider> slider = host->AddComponent<Slider>(host->NewRectGameObject(Rect{0, 0, 100, 20}, Vector3{0, 0, 0}).Get());
        // Fill and handle get a container each, so the anchors of one can be checked apart from
        // the other.
        slider->m_FillRect = NewHandle();
        slider->m_HandleRect = NewHandle();
        slider->onValueChanged()->AddListener(NuvroEngine::Events::NuvroAction<float>(listener, &ValueListener::Take));
        slider->OnEnable();
        return slider;
    }
    Ref<AxisEventData> Move(MoveDirection direction)
    {
        // The event carries a null event system; the direction is the part HandleMove reads
        // itself.
        Ref<AxisEventData> data = ScriptRuntime::New<AxisEventData>(Ref<EventSystem>());
        data->set_moveDir(direction);
        return data;
    }

    // Shared by the controls a test creates, so values from several of them land in one list
    // unless it is cleared between.
    Ref<ValueListener> listener;
};

TEST_F(UIScrollbarSliderTest, ScrollbarStepsRoundHalvesToEven)
{
    Ref<Scrollbar> scrollbar = NewScrollbar();
    // Three steps allow the readings 0, 0.5 and 1.
    scrollbar->set_numberOfSteps(3);
    const struct
    {
        // The raw value is doubled, rounded and halved. 0.25 gives 0.5, a tie that goes to 0; 0.75
        // gives 1.5, a tie that goes to 2 and reads 1; 0.3 gives 0.6 and reads 0.5. The last two
        // rows are clamped to 1 and 0 before any snapping.
        float raw;
        float reads;
    } cases[] = {{0.25f, 0.0f}, {0.75f, 1.0f}, {0.5f, 0.5f}, {0.3f, 0.5f}, {1.5f, 1.0f}, {-2.0f, 0.0f}};
    for (const auto& c : cases)
    {
        scrollbar->set_value(c.raw);
        EXPECT_EQ(c.reads, scrollbar->value()) << c.raw;
    }
    // Three steps have two gaps, hence 1 / 2. A single step counts as no stepping, so the size of
    // a move falls back to 0.1.
    EXPECT_EQ(0.5f, scrollbar->stepSize());
    scrollbar->set_numberOfSteps(1);
    EXPECT_EQ(0.1f, scrollbar->stepSize());

    const struct
    {
        // Sizes beyond the range are stored at the nearer bound, while 0.4 passes through
        // unchanged.
        float input;
        float stored;
    } sizes[] = {{1.5f, 1.0f}, {-1.0f, 0.0f}, {0.4f, 0.4f}};
    for (const auto& s : sizes)
    {
        scrollbar->set_size(s.input);
        EXPECT_EQ(s.stored, scrollbar->size()) << s.input;
    }
    // Both are exact halves with an even floor, -2 and 2, so both go down. The negative case shows
    // that the tie is judged on the floor and not by dropping the fraction.
    EXPECT_EQ(-2.0f, NuvroEngine::UI::RoundHalfToEven(-1.5f));
    EXPECT_EQ(2.0f, NuvroEngine::UI::RoundHalfToEven(2.5f));
}

TEST_F(UIScrollbarSliderTest, ScrollbarSendsOnlyWhenTheSteppedValueDiffersFromTheOldRawValue)
{
    Ref<Scrollbar> scrollbar = NewScrollbar();
    scrollbar->set_value(0.5f);
    // Without steps the reading equals the raw value, so moving to 0.5 is a plain change and is
    // sent once.
    EXPECT_EQ((std::vector<float>{0.5f}), listener->values);
    scrollbar->set_numberOfSteps(3);
    // Empties the record so that the checks below see only what the next calls send.
    listener->values.clear();
    // Raw 0.6 steps to 0.5, the previous raw value: nothing is sent.
    scrollbar->set_value(0.6f);
    EXPECT_TRUE(listener->values.empty());
    // The raw value moved even though no event went out; the next case depends on that.
    EXPECT_EQ(0.6f, scrollbar->m_Value);
    // Raw 0.55 still steps to 0.5, but the old raw value 0.6 differs: sent.
    scrollbar->set_value(0.55f);
    EXPECT_EQ((std::vector<float>{0.5f}), listener->values);
    // NaN leaves the value alone.
    scrollbar->set_value(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(0.55f, scrollbar->m_Value);
}

TEST_F(UIScrollbarSliderTest, ScrollbarHandleAnchorsFollowValueSizeAndDirection)
{
    Ref<Scrollbar> scrollbar = NewScrollbar();
    // With size 0.25 the handle's edge travels over 0.75 of the track, which gives the anchors in
    // the table.
    scrollbar->set_size(0.25f);
    const struct
    {
        ScrollbarDirection direction;
        float value;
        // Expected anchors. Value 0 puts the handle at 0 to 0.25 from the left, or at 0.75 to 1
        // when the direction is reversed. Value 1 puts it at 0.75 to 1 going up, or at 0 to 0.25
        // going down. The other axis stays at 0 to 1.
        Vector2 min;
        Vector2 max;
    } cases[] = {
        {ScrollbarDirection::LeftToRight, 0.0f, {0, 0}, {0.25f, 1}},
        {ScrollbarDirection::RightToLeft, 0.0f, {0.75f, 0}, {1, 1}},
        {ScrollbarDirection::BottomToTop, 1.0f, {0, 0.75f}, {1, 1}},
        {ScrollbarDirection::TopToBottom, 1.0f, {0, 0}, {1, 0.25f}},
    };
    for (const auto& c : cases)
    {
        scrollbar->set_direction(c.direction);
        scrollbar->set_value(c.value);
        // set_value returns without drawing when the reading is unchanged, as between the first
        // two rows, so the anchors are refreshed explicitly before they are read.
        scrollbar->RefreshVisuals();
        const Vector2 min = host->AnchorMin(scrollbar->handleRect().Get());
        const Vector2 max = host->AnchorMax(scrollbar->handleRect().Get());
        EXPECT_FLOAT_EQ(c.min.x, min.x) << static_cast<int>(c.direction);
        EXPECT_FLOAT_EQ(c.min.y, min.y) << static_cast<int>(c.direction);
        EXPECT_FLOAT_EQ(c.max.x, max.x) << static_cast<int>(c.direction);
        EXPECT_FLOAT_EQ(c.max.y, max.y) << static_cast<int>(c.direction);
    }
}

TEST_F(UIScrollbarSliderTest, MovesAlongTheAxisChangeTheValue)
{
    Ref<Scrollbar> scrollbar = NewScrollbar();
    scrollbar->set_value(0.5f);
    // No steps are set, so one move is worth 0.1 and goes from 0.5 to 0.6.
    scrollbar->HandleMove(Move(MoveDirection::Right));
    EXPECT_FLOAT_EQ(0.6f, scrollbar->value());
    // The value stays at 0.6 when the direction changes; only the meaning of a move flips, so the
    // same move to the right now lowers it.
    scrollbar->set_direction(ScrollbarDirection::RightToLeft);
    scrollbar->HandleMove(Move(MoveDirection::Right));
    EXPECT_FLOAT_EQ(0.5f, scrollbar->value());
    // A move across the axis navigates instead and leaves the value.
    scrollbar->HandleMove(Move(MoveDirection::Up));
    EXPECT_FLOAT_EQ(0.5f, scrollbar->value());
    EXPECT_EQ(nullptr, scrollbar->FindLeftNeighbour().Get());

    Ref<Slider> slider = NewSlider();
    // With the maximum at 10 one move is expected to carry the slider to 1, not by the 0.1 a
    // stepless scrollbar uses.
    slider->set_maxValue(10);
    slider->HandleMove(Move(MoveDirection::Right));
    EXPECT_FLOAT_EQ(1.0f, slider->value());
    // Whole numbers keep the move at 1 here, so the value goes to 2 and back to 1.
    slider->set_wholeNumbers(true);
    slider->HandleMove(Move(MoveDirection::Right));
    EXPECT_FLOAT_EQ(2.0f, slider->value());
    slider->HandleMove(Move(MoveDirection::Left));
    EXPECT_FLOAT_EQ(1.0f, slider->value());
}

TEST_F(UIScrollbarSliderTest, EachDirectionStepsTheWayItsMovesPoint)
{
    const struct
    {
        ScrollbarDirection direction;
        MoveDirection move;
        // The value expected after one move from 0.5. Moves along the axis give 0.6 or 0.4
        // depending on the reversal. The last two rows must leave 0.5 alone: one move crosses the
        // axis and the other has no direction.
        float value;
    } cases[] = {
        {ScrollbarDirection::LeftToRight, MoveDirection::Right, 0.6f}, {ScrollbarDirection::LeftToRight, MoveDirection::Left, 0.4f},
        {ScrollbarDirection::RightToLeft, MoveDirection::Right, 0.4f}, {ScrollbarDirection::RightToLeft, MoveDirection::Left, 0.6f},
        {ScrollbarDirection::BottomToTop, MoveDirection::Up, 0.6f},    {ScrollbarDirection::BottomToTop, MoveDirection::Down, 0.4f},
        {ScrollbarDirection::TopToBottom, MoveDirection::Up, 0.4f},    {ScrollbarDirection::TopToBottom, MoveDirection::Down, 0.6f},
        {ScrollbarDirection::BottomToTop, MoveDirection::Right, 0.5f}, {ScrollbarDirection::LeftToRight, MoveDirection::None, 0.5f},
    };
    for (const auto& c : cases)
    {
        // A fresh scrollbar for each row, so neither the value nor the direction of an earlier row
        // carries over.
        Ref<Scrollbar> scrollbar = NewScrollbar();
        scrollbar->set_direction(c.direction);
        scrollbar->set_value(0.5f);
        scrollbar->HandleMove(Move(c.move));
        EXPECT_FLOAT_EQ(c.value, scrollbar->value()) << static_cast<int>(c.direction) << " " << static_cast<int>(c.move);
        // Automatic navigation finds no neighbour along the control's own axis.
        const bool vertical = c.direction == ScrollbarDirection::BottomToTop || c.direction == ScrollbarDirection::TopToBottom;
        EXPECT_EQ(nullptr, (vertical ? scrollbar->FindUpNeighbour() : scrollbar->FindLeftNeighbour()).Get());
    }
}

TEST_F(UIScrollbarSliderTest, SliderClampsRoundsAndNormalizes)
{
    Ref<Slider> slider = NewSlider();
    slider->set_maxValue(10);
    slider->set_wholeNumbers(true);
    const struct
    {
        // 2.5 and 3.5 are ties that go to the even 2 and 4, as in RoundHalfToEven; 11 and -1 end
        // at the bounds 10 and 0.
        float input;
        float stored;
    } cases[] = {{2.5f, 2.0f}, {3.5f, 4.0f}, {11.0f, 10.0f}, {-1.0f, 0.0f}};
    for (const auto& c : cases)
    {
        slider->set_value(c.input);
        EXPECT_EQ(c.stored, slider->value()) << c.input;
    }

    Ref<Slider> other = NewSlider();
    listener->values.clear();
    other->set_value(0.6f);
    // Drops the event for 0.6, so the list can only hold what switching to whole numbers sends.
    listener->values.clear();
    // Switching the mode must round the stored 0.6 to 1 at once and report it, without waiting for
    // the next set_value.
    other->set_wholeNumbers(true);
    EXPECT_EQ(1.0f, other->m_Value);
    EXPECT_EQ((std::vector<float>{1.0f}), listener->values);

    // Equal bounds read 0 and put the handle at the start.
    Ref<Slider> flat = NewSlider();
    // Both bounds at 5 leave a range of zero width, where a position within the range has no
    // meaning; 0 is the expected answer, not NaN.
    flat->set_minValue(5);
    flat->set_maxValue(5);
    EXPECT_EQ(0.0f, flat->normalizedValue());
    EXPECT_EQ(0.0f, host->AnchorMin(flat->handleRect().Get()).x);
    // A minimum above the maximum is accepted as it stands.
    Ref<Slider> inverted = NewSlider();
    // The value is expected to follow the raised minimum to 3.
    inverted->set_minValue(3);
    EXPECT_EQ(3.0f, inverted->value());
}

TEST_F(UIScrollbarSliderTest, SliderDrivesFillAndHandleOrAFilledImage)
{
    Ref<Slider> slider = NewSlider();
    slider->set_value(0.25f);
    // The fill stretches from the start of the track to the value.
    EXPECT_FLOAT_EQ(0.25f, host->AnchorMax(slider->fillRect().Get()).x);
    EXPECT_FLOAT_EQ(0.0f, host->AnchorMin(slider->fillRect().Get()).x);
    // Both handle anchors sit on the value itself, a single point, unlike the scrollbar's handle,
    // whose anchors span its size.
    EXPECT_FLOAT_EQ(0.25f, host->AnchorMin(slider->handleRect().Get()).x);
    EXPECT_FLOAT_EQ(0.25f, host->AnchorMax(slider->handleRect().Get()).x);
    slider->set_direction(ScrollbarDirection::RightToLeft);
    // Reversed, 0.25 is measured from the far end: the fill now begins at 1 - 0.25 = 0.75 and the
    // handle stands there too.
    EXPECT_FLOAT_EQ(0.75f, host->AnchorMin(slider->fillRect().Get()).x);
    EXPECT_FLOAT_EQ(0.75f, host->AnchorMin(slider->handleRect().Get()).x);

    Ref<Image> fill = host->AddComponent<Image>(slider->fillRect()->gameObject().Get());
    fill->set_type(Image::Type::Filled);
    // The image was added after the slider had been enabled, so the references are refreshed
    // before the value is set.
    slider->RefreshCachedReferences();
    slider->set_value(0.5f);
    // With a filled image the value goes into fillAmount, and the fill's anchors keep the whole 0
    // to 1 span in place of ending at 0.5.
    EXPECT_FLOAT_EQ(0.5f, fill->fillAmount());
    EXPECT_FLOAT_EQ(0.0f, host->AnchorMin(slider->fillRect().Get()).x);
    EXPECT_FLOAT_EQ(1.0f, host->AnchorMax(slider->fillRect().Get()).x);

    // A fill that is the slider's own rect is dropped.
    slider->m_FillRect = Ref<NuvroEngine::RectTransform>(static_cast<NuvroEngine::RectTransform*>(slider->transform().Get()));
    slider->RefreshCachedReferences();
    EXPECT_EQ(nullptr, slider->fillRect().Get());
}
// The layout values a direction flip reads and writes.
struct RectLayout
{
    // The order matters: LayoutOf and the tables of the flip test fill this struct by position.
    Vector2 pivot, sizeDelta, anchoredPosition, anchorMin, anchorMax;
};
RectLayout LayoutOf(NuvroEngine::RectTransform* rect)
{
    return RectLayout{rect->pivot(), rect->sizeDelta(), rect->anchoredPosition(), rect->anchorMin(), rect->anchorMax()};
}
// Compares field by field and names the field and axis in each message, so one failure shows which
// part of a flip went wrong. It uses EXPECT checks, so the remaining fields are still compared.
void ExpectLayout(const RectLayout& expected, NuvroEngine::RectTransform* rect, const std::string& where)
{
    const RectLayout got = LayoutOf(rect);
    const std::pair<const char*, std::pair<Vector2, Vector2>> values[] = {
        {"pivot", {expected.pivot, got.pivot}},
        {"sizeDelta", {expected.sizeDelta, got.sizeDelta}},
        {"anchoredPosition", {expected.anchoredPosition, got.anchoredPosition}},
        {"anchorMin", {expected.anchorMin, got.anchorMin}},
        {"anchorMax", {expected.anchorMax, got.anchorMax}},
    };
    for (const auto& [name, pair] : values)
    {
        EXPECT_FLOAT_EQ(pair.first.x, pair.second.x) << where << " " << name << ".x";
        EXPECT_FLOAT_EQ(pair.first.y, pair.second.y) << where << " " << name << ".y";
    }
}

TEST_F(UIScrollbarSliderTest, SetDirectionFlipsTheOwnRectKeepingItsPlaceAndItsChildrenFully)
{
    // Own rect: only pivot and size move (positioning kept); the child and grandchild
    // have their positions and anchors flipped too.
    const RectLayout own{{0.2f, 0.7f}, {100, 20}, {3, 4}, {0.1f, 0.2f}, {0.3f, 0.6f}};
    // Pivot, size, position and anchors differ between x and y, so a swap or a mirror on the wrong
    // axis shows up in the result.
    const RectLayout child{{0.2f, 0.5f}, {10, 30}, {5, 7}, {0.1f, 0.0f}, {0.3f, 1.0f}};
    const struct
    {
        ScrollbarDirection from, to;
        bool includeRectLayouts;
        // Expected layouts after the change. Mirroring the child on x turns pivot 0.2 into 0.8 and
        // position 5 into -5; its anchors 0.1 and 0.3 become 1 - 0.3 = 0.7 and 1 - 0.1 = 0.9,
        // trading places so the minimum stays below the maximum. A swap exchanges x and y in each
        // pair.
        RectLayout own, child;
    } cases[] = {
        // Reversed on the same axis: a mirror on that axis.
        {ScrollbarDirection::LeftToRight, ScrollbarDirection::RightToLeft, true,
         {{0.8f, 0.7f}, {100, 20}, {3, 4}, {0.1f, 0.2f}, {0.3f, 0.6f}},
         {{0.8f, 0.5f}, {10, 30}, {-5, 7}, {0.7f, 0.0f}, {0.9f, 1.0f}}},
        {ScrollbarDirection::BottomToTop, ScrollbarDirection::TopToBottom, true,
         {{0.2f, 0.3f}, {100, 20}, {3, 4}, {0.1f, 0.2f}, {0.3f, 0.6f}},
         {{0.2f, 0.5f}, {10, 30}, {5, -7}, {0.1f, 0.0f}, {0.3f, 1.0f}}},
        // Another axis, same reversal: a swap.
        {ScrollbarDirection::LeftToRight, ScrollbarDirection::BottomToTop, true,
         {{0.7f, 0.2f}, {20, 100}, {3, 4}, {0.1f, 0.2f}, {0.3f, 0.6f}},
         {{0.5f, 0.2f}, {30, 10}, {7, 5}, {0.0f, 0.1f}, {1.0f, 0.3f}}},
        // Both: the swap, then the mirror on the new (vertical) axis.
        {ScrollbarDirection::LeftToRight, ScrollbarDirection::TopToBottom, true,
         {{0.7f, 0.8f}, {20, 100}, {3, 4}, {0.1f, 0.2f}, {0.3f, 0.6f}},
         {{0.5f, 0.8f}, {30, 10}, {7, -5}, {0.0f, 0.7f}, {1.0f, 0.9f}}},
        // Without the rect layouts, or to the same direction, nothing moves.
        {ScrollbarDirection::LeftToRight, ScrollbarDirection::TopToBottom, false, own, child},
        {ScrollbarDirection::RightToLeft, ScrollbarDirection::RightToLeft, true, own, child},
    };
    // The scrollbar and the slider run through the same rows and must give the same layouts.
    for (bool slider : {false, true})
        for (const auto& c : cases)
        {
            // Each row builds its own chain of three rects, because a flip changes them in place.
            Ref<GameObject> object = host->NewRectGameObject(Rect{0, 0, 100, 20}, Vector3{0, 0, 0});
            Ref<GameObject> childObject = host->NewRectGameObject(Rect{0, 0, 10, 30}, Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, object.Get());
            // A second level with the child's layout and the child's expected result: it shows
            // that the flip goes on below the direct children.
            Ref<GameObject> grandchildObject =
                host->NewRectGameObject(Rect{0, 0, 10, 30}, Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, childObject.Get());
            auto* ownRect = static_cast<NuvroEngine::RectTransform*>(object->transform().Get());
            auto* childRect = static_cast<NuvroEngine::RectTransform*>(childObject->transform().Get());
            auto* grandchildRect = static_cast<NuvroEngine::RectTransform*>(grandchildObject->transform().Get());
            // Sets the starting layout by hand on all three rects, so the expected values do not
            // depend on how the host derives a layout from a rect.
            for (auto [rect, layout] : {std::pair{ownRect, own}, std::pair{childRect, child}, std::pair{grandchildRect, child}})
            {
                rect->set_pivot(layout.pivot);
                rect->set_sizeDelta(layout.sizeDelta);
                rect->set_anchoredPosition(layout.anchoredPosition);
                rect->set_anchorMin(layout.anchorMin);
                rect->set_anchorMax(layout.anchorMax);
            }
            // Labels a failure with the control and the numeric directions, such as "scrollbar
            // 0->3" for LeftToRight to TopToBottom.
            const std::string where = std::string(slider ? "slider " : "scrollbar ") + std::to_string(int(c.from)) + "->" + std::to_string(int(c.to)) +
                                      (c.includeRectLayouts ? "" : " without rect layouts");
            if (slider)
            {
                Ref<Slider> control = host->AddComponent<Slider>(object.Get());
                // The starting direction goes straight into the field, so no setter runs before
                // the call under test.
                control->m_Direction = c.from;
                control->SetDirection(c.to, c.includeRectLayouts);
                EXPECT_EQ(c.to, control->direction()) << where;
            }
            else
            {
                Ref<Scrollbar> control = host->AddComponent<Scrollbar>(object.Get());
                // The scrollbar has no handle and so no container, which makes RefreshVisuals
                // return at once; the changes seen in the rects come from the flip alone.
                control->m_Direction = c.from;
                control->SetDirection(c.to, c.includeRectLayouts);
                EXPECT_EQ(c.to, control->direction()) << where;
            }
            ExpectLayout(c.own, ownRect, where + " own");
            ExpectLayout(c.child, childRect, where + " child");
            // The grandchild is held to the child's expectation, since both started from the same
            // layout.
            ExpectLayout(c.child, grandchildRect, where + " grandchild");
        }
}

TEST_F(UIScrollbarSliderTest, LayoutFlipsLeaveAMissingRectAlone)
{
    // FlipLayoutForDirection passes on the result of a dynamic_cast, which is null for a transform
    // that is not a rect transform, so both helpers have to accept null.
    NuvroEngine::RectTransformUtility::MirrorLayoutOnAxis(nullptr, 0, false, true);
    NuvroEngine::RectTransformUtility::SwapLayoutAxes(nullptr, false, true);
    Ref<GameObject> object = host->NewRectGameObject(Rect{0, 0, 10, 10}, Vector3{0, 0, 0});
    auto* rect = static_cast<NuvroEngine::RectTransform*>(object->transform().Get());
    // Unequal sizes, so that a swap carried out after the destruction would be visible.
    rect->set_sizeDelta(Vector2{10, 20});
    host->Destroy(rect);
    NuvroEngine::RectTransformUtility::MirrorLayoutOnAxis(rect, 0, false, true);
    NuvroEngine::RectTransformUtility::SwapLayoutAxes(rect, false, true);
    // The calls on the null and the destroyed rect must also pass quietly, with no entry in the
    // host's log.
    EXPECT_TRUE(host->log.empty());
    // Nothing was written to the gone object.
    EXPECT_EQ(10.0f, host->SizeDelta(rect).x);
}
} // namespace
