// Dragging and paging: the scrollbar's page repeat and handle drag, the slider's jump and
// drag, and the scroll view's rubber-banded drag, on an overlay canvas whose screen
// points are world points.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ScriptApi/UI/Controls/ScrollRect.h"
#include "ScriptApi/UI/Controls/Scrollbar.h"
#include "ScriptApi/UI/Controls/Slider.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UI/EventSystem/UIEventTestSupport.h"
#include "ScriptApi/UI/RecordingLayoutRebuildRequests.h"

namespace
{
using namespace NuvroEngine::UI;
using NuvroEngine::GameObject;
using NuvroEngine::Quaternion;
using NuvroEngine::Rect;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

class UIDragTest : public UIEventTestFixture
{
protected:
    void SetUp() override
    {
        UIEventTestFixture::SetUp();
        host->fakes.Add<void(ScriptRuntime::Object*, ScriptRuntime::Object*)>("NuvroEngine.UISystemProfilerApi::AddMarker(System.String,NuvroEngine.Object)").Static();
    }
    void TearDown() override
    {
        Selectable::ResetForTests();
        UIEventTestFixture::TearDown();
    }
    // A 100 by 20 track at the origin holding a 20 by 20 rect.
    Ref<NuvroEngine::RectTransform> NewTrackedRect()
    {
        Ref<GameObject> track = host->NewRectGameObject(Rect{0, 0, 100, 20}, Vector3{0, 0, 0});
        Ref<GameObject> inner = host->NewRectGameObject(Rect{0, 0, 20, 20}, Vector3{0, 0, 0}, Quaternion{0, 0, 0, 1}, track.Get());
        return NuvroEngine::CastTo<NuvroEngine::RectTransform>(inner->transform().Get());
    }
    // Places a handle where its anchors put it in its 100-unit track, as a layout would.
    void FollowAnchors(NuvroEngine::RectTransform* handle) { host->SetPosition(handle, Vector3{host->AnchorMin(handle).x * 100.0f, 0, 0}); }
    Ref<PointerEventData> Press(Vector2 at)
    {
        Ref<PointerEventData> data = ScriptRuntime::New<PointerEventData>(Ref<EventSystem>());
        data->m_PointerPressRaycast.screenPosition = at;
        data->set_position(at);
        return data;
    }
};

TEST_F(UIDragTest, HoldingOnTheTrackPagesOnceAFrameUntilTheHandleCoversThePress)
{
    Ref<Scrollbar> scrollbar = host->AddComponent<Scrollbar>(host->NewRectGameObject(Rect{0, 0, 100, 20}, Vector3{0, 0, 0}).Get());
    scrollbar->m_HandleRect = NewTrackedRect();
    scrollbar->OnEnable();
    Ref<PointerEventData> press = Press(Vector2{90, 10});
    scrollbar->HandlePointerDown(press);
    std::vector<float> values{scrollbar->value()};
    for (int frame = 0; frame < 8; ++frame)
    {
        FollowAnchors(scrollbar->handleRect().Get());
        host->StepCoroutines();
        values.push_back(scrollbar->value());
    }
    const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    ASSERT_EQ(std::size(expected), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(expected[i], values[i], 1e-5f) << i;
    EXPECT_EQ(1, host->RunningCoroutineCount());
    // Letting go ends the repeat at the next frame.
    scrollbar->HandlePointerUp(press);
    host->StepCoroutines();
    EXPECT_EQ(0, host->RunningCoroutineCount());

    // A secondary button neither selects nor pages.
    Ref<PointerEventData> right = Press(Vector2{5, 10});
    right->set_button(PointerButton::Right);
    scrollbar->HandlePointerDown(right);
    EXPECT_EQ(1, host->StartedCoroutineCount());
}

TEST_F(UIDragTest, DraggingTheHandleKeepsThePressPointUnderThePointer)
{
    Ref<Scrollbar> scrollbar = host->AddComponent<Scrollbar>(host->NewRectGameObject(Rect{0, 0, 100, 20}, Vector3{0, 0, 0}).Get());
    scrollbar->m_HandleRect = NewTrackedRect();
    scrollbar->OnEnable();
    // Pressed 4 units right of the handle's centre.
    Ref<PointerEventData> drag = Press(Vector2{14, 10});
    scrollbar->HandleBeginDrag(drag);
    EXPECT_FALSE(scrollbar->m_PointerDownNotDragging);
    EXPECT_FLOAT_EQ(4.0f, scrollbar->m_Offset.x);
    drag->set_position(Vector2{54, 10});
    scrollbar->HandleDrag(drag);
    EXPECT_FLOAT_EQ(0.5f, scrollbar->value());
    // A handle as long as the track leaves no room to drag.
    scrollbar->set_size(1.0f);
    drag->set_position(Vector2{90, 10});
    scrollbar->HandleDrag(drag);
    EXPECT_FLOAT_EQ(0.5f, scrollbar->value());
}

TEST_F(UIDragTest, ASliderJumpsToAPressBesideItsHandleAndDragsFromOneOnIt)
{
    Ref<Slider> slider = host->AddComponent<Slider>(host->NewRectGameObject(Rect{0, 0, 100, 20}, Vector3{0, 0, 0}).Get());
    slider->m_HandleRect = NewTrackedRect();
    slider->OnEnable();
    slider->HandlePointerDown(Press(Vector2{25, 10}));
    EXPECT_FLOAT_EQ(0.25f, slider->value());
    FollowAnchors(slider->handleRect().Get());

    // On the handle (now at 25..45): the value stays and the drag keeps the offset.
    Ref<PointerEventData> onHandle = Press(Vector2{35, 10});
    slider->HandlePointerDown(onHandle);
    EXPECT_FLOAT_EQ(0.25f, slider->value());
    EXPECT_FLOAT_EQ(10.0f, slider->m_Offset.x);
    onHandle->set_position(Vector2{60, 10});
    slider->HandleDrag(onHandle);
    EXPECT_FLOAT_EQ(0.5f, slider->value());
    onHandle->set_position(Vector2{500, 10});
    slider->HandleDrag(onHandle);
    EXPECT_FLOAT_EQ(1.0f, slider->value());
}

TEST_F(UIDragTest, DragsOverAnotherDisplayThanThePressesMoveNeitherScrollbarNorSlider)
{
    Ref<Scrollbar> scrollbar = host->AddComponent<Scrollbar>(host->NewRectGameObject(Rect{0, 0, 100, 20}, Vector3{0, 0, 0}).Get());
    scrollbar->m_HandleRect = NewTrackedRect();
    scrollbar->OnEnable();
    Ref<PointerEventData> drag = Press(Vector2{10, 10});
    scrollbar->HandleBeginDrag(drag);
    host->pointerDisplay = 1;
    drag->set_position(Vector2{50, 10});
    scrollbar->HandleDrag(drag);
    EXPECT_FLOAT_EQ(0.0f, scrollbar->value());
    // Back on the display of the press, the drag goes on.
    host->pointerDisplay = 0;
    scrollbar->HandleDrag(drag);
    EXPECT_FLOAT_EQ(0.5f, scrollbar->value());

    Ref<Slider> slider = host->AddComponent<Slider>(host->NewRectGameObject(Rect{0, 0, 100, 20}, Vector3{0, 0, 0}).Get());
    slider->m_HandleRect = NewTrackedRect();
    slider->OnEnable();
    host->pointerDisplay = 1;
    slider->HandlePointerDown(Press(Vector2{75, 10}));
    EXPECT_FLOAT_EQ(0.0f, slider->value());
    host->pointerDisplay = 0;
    slider->HandlePointerDown(Press(Vector2{75, 10}));
    EXPECT_FLOAT_EQ(0.75f, slider->value());
}

TEST_F(UIDragTest, DraggingAnElasticContentPastTheEdgeStretchesLikeARubberBand)
{
    RecordingLayoutRebuildRequests layout;
    Ref<GameObject> view = host->NewRectGameObject(Rect{0, 0, 200, 200}, Vector3{0, 0, 0});
    Ref<GameObject> contentObject = host->NewRectGameObject(Rect{0, 0, 200, 400}, Vector3{0, 0, 0}, Quaternion{0, 0, 0, 1}, view.Get());
    Ref<NuvroEngine::RectTransform> content = NuvroEngine::CastTo<NuvroEngine::RectTransform>(contentObject->transform().Get());
    Ref<ScrollRect> scroll = host->AddComponent<ScrollRect>(view.Get());
    scroll->set_content(content);
    scroll->OnEnable();

    Ref<PointerEventData> drag = Press(Vector2{100, 100});
    scroll->HandleBeginDrag(drag);
    EXPECT_TRUE(scroll->m_Dragging);
    // 100 units up pulls the content's lower edge 100 units past the view's.
    drag->set_position(Vector2{100, 200});
    scroll->HandleDrag(drag);
    EXPECT_NEAR(ScrollRect::RubberBandOffset(100, 200), content->anchoredPosition().y, 1e-4f);
    EXPECT_NEAR(43.137f, content->anchoredPosition().y, 1e-3f);
    // Down inside the content's range it follows the pointer exactly.
    drag->set_position(Vector2{100, 20});
    scroll->HandleDrag(drag);
    EXPECT_FLOAT_EQ(-80.0f, content->anchoredPosition().y);
    scroll->OnEndDrag(drag);
    EXPECT_FALSE(scroll->m_Dragging);

    // A clamped view holds the content at its edge.
    scroll->set_movementType(MovementMode::Clamped);
    scroll->HandleBeginDrag(drag);
    drag->set_position(Vector2{100, 400});
    scroll->HandleDrag(drag);
    EXPECT_FLOAT_EQ(0.0f, content->anchoredPosition().y);
}
} // namespace
