// The push button: left clicks and submits press it, other buttons and a control that
// cannot be used do not, and a submit shows the pressed tint and fades back.

#include "ScriptApi/UI/Controls/Button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptApi/UI/Controls/RecordingGraphic.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UI/EventSystem/UIEventTestSupport.h"

namespace
{
using namespace NuvroEngine::UI;
using NuvroEngine::Color;
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

// Counts the clicks it hears; may disable the button it listens to.
class ClickListener : public NuvroEngine::NovaBehaviour
{
public:
    // Counts first and then disables, so the click that switches the button off is itself counted.
    void OnClick()
    {
        ++clicks;
        if (disableOnClick != nullptr)
            disableOnClick->set_interactable(false);
    }
    int clicks = 0;
    // Not owned; the fixture's reference keeps the button alive. Null means the listener only
    // counts.
    Button* disableOnClick = nullptr;
};
} // namespace

NUVRO_SCRIPT_CLASS(ClickListener, NuvroEngine::NovaBehaviour, "NuvroEngine.UI.Tests.dll", "NuvroEngine.UI.Tests", "ButtonClickListener") {}

namespace
{
// One button shares its object with a graphic that records each fade, and two listeners sit on
// objects of their own. Tests read the clicks from the listeners and the visible state from the
// recorded fades.
class UIButtonTest : public UIEventTestFixture
{
protected:
    void SetUp() override
    {
        UIEventTestFixture::SetUp();
        Ref<GameObject> object = host->NewGameObject();
        graphic = host->AddComponent<RecordingGraphic>(object.Get());
        button = host->AddComponent<Button>(object.Get());
        // The test calls the life cycle methods by hand, after the graphic is on the object.
        button->Awake();
        button->OnEnable();
        first = host->AddComponent<ClickListener>(host->NewGameObject().Get());
        second = host->AddComponent<ClickListener>(host->NewGameObject().Get());
        // The order matters to the test in which the first listener disables the button: the
        // second must still be due when that happens.
        button->onClick()->AddListener(NuvroEngine::Events::NuvroAction<>(first.Get(), &ClickListener::OnClick));
        button->onClick()->AddListener(NuvroEngine::Events::NuvroAction<>(second.Get(), &ClickListener::OnClick));
    }
    void TearDown() override
    {
        // References go before the shared selectable state is reset and before the base fixture
        // takes the host and runtime down.
        button = nullptr;
        graphic = nullptr;
        first = second = nullptr;
        Selectable::ResetForTests();
        UIEventTestFixture::TearDown();
    }
    Ref<PointerEventData> Click(PointerButton which)
    {
        Ref<PointerEventData> data = ScriptRuntime::New<PointerEventData>(Ref<EventSystem>());
        data->m_Button = which;
        return data;
    }
    // The tints faded to since the last look.
    std::vector<Color> TakeTints()
    {
        std::vector<Color> tints;
        for (size_t i = seenFades; i < graphic->fades.size(); ++i)
            tints.push_back(graphic->fades[i].color);
        seenFades = graphic->fades.size();
        return tints;
    }

    Ref<RecordingGraphic> graphic;
    Ref<Button> button;
    Ref<ClickListener> first;
    Ref<ClickListener> second;
    size_t seenFades = 0;
};

TEST_F(UIButtonTest, OnlyALeftClickOnAUsableButtonPressesIt)
{
    const struct
    {
        PointerButton which;
        bool interactable;
        int clicks;
    } cases[] = {
        {PointerButton::Left, true, 1},
        {PointerButton::Right, true, 0},
        {PointerButton::Middle, true, 0},
        {PointerButton::Left, false, 0},
    };
    for (const auto& c : cases)
    {
        first->clicks = 0;
        // Set for each row, because the flag stays on the button from one row to the next.
        button->set_interactable(c.interactable);
        host->profilerSamples.clear();
        button->OnPointerClick(Click(c.which));
        EXPECT_EQ(c.clicks, first->clicks) << int(c.which) << " " << c.interactable;
        // A refused click must leave no profiler marker either, so the marker count equals the
        // click count.
        EXPECT_EQ(c.clicks, static_cast<int>(host->profilerSamples.size())) << "one marker a press";
    }
    // This count is not reset between rows, so 1 is the total for all four.
    EXPECT_EQ(1, second->clicks) << "every listener of a press";
}

TEST_F(UIButtonTest, ASubmitShowsThePressedTintAndFadesBackOverTheFadeTime)
{
    const ColorBlock colors = button->colors();
    // Drops the fades that setup caused, so the next look shows the submit alone.
    TakeTints();
    button->OnSubmit(Ref<BaseEventData>());
    EXPECT_EQ(1, first->clicks);
    std::vector<Color> tints = TakeTints();
    // Exactly one tint: the way back must not have begun within the submit.
    ASSERT_EQ(1u, tints.size());
    EXPECT_FLOAT_EQ(colors.m_PressedColor.r, tints[0].r);

    // The default fade takes 0.1 s; the host's frames take 0.25 s of unscaled time.
    ASSERT_EQ(1, host->RunningCoroutineCount());
    // The coroutine added the first 0.25 s when it was started, which is already past 0.1 s, so a
    // single step ends the wait and applies the state.
    host->StepCoroutines();
    tints = TakeTints();
    ASSERT_EQ(1u, tints.size());
    EXPECT_FLOAT_EQ(colors.m_NormalColor.r, tints[0].r) << "back to the state it is in";
    EXPECT_EQ(0, host->RunningCoroutineCount());

    // Without a fade time the way back runs in the submit's own frame.
    ColorBlock instant = colors;
    instant.set_fadeDuration(0);
    button->set_colors(instant);
    // Assigning colours may itself cause a fade; discarding it keeps the count below to the
    // submit's two.
    TakeTints();
    button->OnSubmit(Ref<BaseEventData>());
    EXPECT_EQ(2u, TakeTints().size()) << "pressed, then back at once";
    EXPECT_EQ(0, host->RunningCoroutineCount());
}

TEST_F(UIButtonTest, TwoSubmitsWithinTheFadeEachFadeBack)
{
    TakeTints();
    button->OnSubmit(Ref<BaseEventData>());
    button->OnSubmit(Ref<BaseEventData>());
    EXPECT_EQ(2, first->clicks);
    // The second submit does not stop the first coroutine; the two wait side by side and each
    // applies the state when it is done.
    EXPECT_EQ(2, host->RunningCoroutineCount());
    // Discards the pressed tints, so the two counted after the step are the two returns.
    TakeTints();
    host->StepCoroutines();
    EXPECT_EQ(2u, TakeTints().size());
    EXPECT_EQ(0, host->RunningCoroutineCount());
}

TEST_F(UIButtonTest, AListenerThatDisablesTheButtonStopsThePressedTintButNotTheOtherListeners)
{
    // The button becomes unusable in the middle of its own event, after Press has passed its
    // check. Invoke carries on to the second listener, while OnSubmit checks again and stops
    // there.
    first->disableOnClick = button.Get();
    TakeTints();
    button->OnSubmit(Ref<BaseEventData>());
    EXPECT_EQ(1, first->clicks);
    EXPECT_EQ(1, second->clicks);
    const Color pressed = button->colors().m_PressedColor;
    // Disabling may fade to the disabled tint, so other tints are allowed. Alpha is compared too
    // because the default pressed and disabled colours are alike in red, green and blue.
    for (const Color& tint : TakeTints())
        EXPECT_FALSE(tint.r == pressed.r && tint.g == pressed.g && tint.b == pressed.b && tint.a == pressed.a) << "no pressed tint";
    EXPECT_EQ(0, host->RunningCoroutineCount()) << "no fade back";
}
} // namespace
