// Toggles and toggle groups: flipping, the group's one-on rule and its events.

#include "ScriptApi/UI/Controls/Toggle.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/UI/Controls/RecordingGraphic.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UI/EventSystem/UIEventTestSupport.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace UIToggleTests
{
class ToggleListener : public ScriptRuntime::Object
{
public:
    void Take(bool value)
    {
        NuvroEngine::UI::TestEventLog().push_back(label + (value ? " on" : " off"));
        if (reaction)
            reaction();
    }
    std::string label;
    std::function<void()> reaction;
};
} // namespace UIToggleTests

NUVRO_SCRIPT_CLASS(UIToggleTests::ToggleListener, ScriptRuntime::Object, "Tests.dll", "Tests", "UIToggleListener")
{
    c.Method("Take", &UIToggleTests::ToggleListener::Take);
}

namespace
{
using namespace NuvroEngine::UI;
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;
using UIToggleTests::ToggleListener;

class UIToggleTest : public UIEventTestFixture
{
protected:
    void SetUp() override
    {
        UIEventTestFixture::SetUp();
        host->fakes.Add<void(ScriptRuntime::Object*, ScriptRuntime::Object*)>("NuvroEngine.UISystemProfilerApi::AddMarker(System.String,NuvroEngine.Object)").Static();
    }
    void TearDown() override
    {
        m_Listeners.clear();
        Selectable::ResetForTests();
        ListPool<Ref<Toggle>>::ResetForTests();
        UIEventTestFixture::TearDown();
    }
    Ref<ToggleGroup> NewGroup(bool allowSwitchOff)
    {
        Ref<ToggleGroup> group = host->AddComponent<ToggleGroup>(host->NewGameObject().Get());
        group->set_allowSwitchOff(allowSwitchOff);
        return group;
    }
    Ref<Toggle> NewToggle(const std::string& label, Ref<ToggleGroup> group, bool isOn = false)
    {
        Ref<GameObject> object = host->NewGameObject();
        Ref<Toggle> toggle = host->AddComponent<Toggle>(object.Get());
        toggle->m_Graphic = Ref<NuvroEngine::UI::Graphic>(host->AddComponent<RecordingGraphic>(object.Get()).Get());
        toggle->m_Group = group;
        toggle->m_IsOn = isOn;
        Ref<ToggleListener> listener = ScriptRuntime::New<ToggleListener>();
        listener->label = label;
        m_Listeners.push_back(listener);
        toggle->onValueChanged()->AddListener(NuvroEngine::Events::NuvroAction<bool>(listener, &ToggleListener::Take));
        toggle->OnEnable();
        return toggle;
    }
    static RecordingGraphic& Check(Toggle& toggle) { return *static_cast<RecordingGraphic*>(toggle.m_Graphic.Get()); }
    Ref<PointerEventData> Click(PointerButton button = PointerButton::Left)
    {
        Ref<PointerEventData> data = ScriptRuntime::New<PointerEventData>(Ref<EventSystem>());
        data->set_button(button);
        return data;
    }

    std::vector<Ref<ToggleListener>> m_Listeners;
};

TEST_F(UIToggleTest, ClicksAndSubmitsFlipAndTheCheckFades)
{
    Ref<Toggle> toggle = NewToggle("T", nullptr);
    ASSERT_EQ(1u, Check(*toggle.Get()).alphaFades.size());
    EXPECT_EQ(0.0f, Check(*toggle.Get()).alphaFades[0].color.a);
    EXPECT_EQ(0.0f, Check(*toggle.Get()).alphaFades[0].duration);

    toggle->HandlePointerClick(Click());
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(1.0f, Check(*toggle.Get()).alphaFades.back().color.a);
    EXPECT_EQ(0.1f, Check(*toggle.Get()).alphaFades.back().duration);
    toggle->HandlePointerClick(Click(PointerButton::Right));
    EXPECT_TRUE(toggle->isOn());
    toggle->HandleSubmit(ScriptRuntime::New<BaseEventData>(Ref<EventSystem>()));
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ((std::vector<std::string>{"T on", "T off"}), TakeLog());

    // Setting the value it has sends nothing; without a transition the check jumps.
    toggle->set_isOn(false);
    EXPECT_TRUE(TakeLog().empty());
    toggle->m_ToggleTransition = ToggleTransition::None;
    toggle->set_isOn(true);
    EXPECT_EQ(0.0f, Check(*toggle.Get()).alphaFades.back().duration);

    // A toggle that is not interactable ignores clicks.
    toggle->set_interactable(false);
    toggle->HandlePointerClick(Click());
    EXPECT_TRUE(toggle->isOn());
}

TEST_F(UIToggleTest, TheOnlyToggleOnInAStrictGroupStaysOnAndReportsTrue)
{
    Ref<ToggleGroup> group = NewGroup(false);
    Ref<Toggle> a = NewToggle("A", group, true);
    Ref<Toggle> b = NewToggle("B", group);
    TakeLog();
    a->set_isOn(false);
    EXPECT_TRUE(a->isOn());
    EXPECT_EQ((std::vector<std::string>{"A on"}), TakeLog());

    group->set_allowSwitchOff(true);
    a->set_isOn(false);
    EXPECT_FALSE(a->isOn());
    EXPECT_FALSE(group->AnyToggleOn());
    EXPECT_EQ((std::vector<std::string>{"A off"}), TakeLog());
}

TEST_F(UIToggleTest, TurningOneOnTurnsTheOthersOffFirst)
{
    Ref<ToggleGroup> group = NewGroup(true);
    Ref<Toggle> a = NewToggle("A", group, true);
    Ref<Toggle> b = NewToggle("B", group);
    Ref<Toggle> c = NewToggle("C", group);
    TakeLog();
    c->set_isOn(true);
    EXPECT_EQ((std::vector<std::string>{"A off", "C on"}), TakeLog());
    Ref<ToggleGroup::ToggleList> active = group->ActiveToggles();
    ASSERT_EQ(1, active->Count());
    EXPECT_EQ(c.Get(), (*active.Get())[0].Get());

    // Turning all off works in a strict group too and restores its rule.
    group->set_allowSwitchOff(false);
    group->TurnAllTogglesOff();
    EXPECT_FALSE(group->AnyToggleOn());
    EXPECT_FALSE(group->allowSwitchOff());
    EXPECT_EQ((std::vector<std::string>{"C off"}), TakeLog());

    // A disabled toggle leaves the group's list.
    b->m_IsOn = true;
    EXPECT_TRUE(group->AnyToggleOn());
    host->SetEnabled(b.Get(), false);
    b->OnDisable();
    EXPECT_FALSE(group->AnyToggleOn());
    EXPECT_EQ(group.Get(), b->group().Get());

    // A toggle that is not registered is refused.
    EXPECT_EQ("System.ArgumentException", ScriptRuntime::ScriptExceptionRaisedBy([&] { group->HandleToggleTurnedOn(b); }));
    EXPECT_EQ("System.ArgumentException", ScriptRuntime::ScriptExceptionRaisedBy([&] { group->HandleToggleTurnedOn(Ref<Toggle>()); }));
}

TEST_F(UIToggleTest, ANewGroupTakesTheToggleAndItsOnState)
{
    Ref<ToggleGroup> first = NewGroup(true);
    Ref<ToggleGroup> second = NewGroup(true);
    Ref<Toggle> moving = NewToggle("M", first, true);
    Ref<Toggle> other = NewToggle("O", second, true);
    TakeLog();
    moving->set_group(second);
    EXPECT_EQ(0, first->m_Toggles->Count());
    EXPECT_EQ(2, second->m_Toggles->Count());
    EXPECT_FALSE(other->isOn());
    EXPECT_TRUE(moving->isOn());
    EXPECT_EQ((std::vector<std::string>{"O off"}), TakeLog());
}

TEST_F(UIToggleTest, AnAnimatedValueTheCheckDoesNotShowYetIsReplayed)
{
    Ref<Toggle> toggle = NewToggle("T", nullptr);
    Ref<NuvroEngine::CanvasRenderer> renderer = host->AddComponent<NuvroEngine::CanvasRenderer>(toggle->m_Graphic->gameObject().Get());
    TakeLog();
    // Off and shown off: nothing happens.
    host->canvasRendererAlpha[renderer.Get()] = 0.0f;
    toggle->OnDidApplyAnimationProperties();
    EXPECT_TRUE(TakeLog().empty());
    // An animation turned it on while the check still shows off: replayed with its event.
    toggle->m_IsOn = true;
    const size_t fades = Check(*toggle.Get()).alphaFades.size();
    toggle->OnDidApplyAnimationProperties();
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ((std::vector<std::string>{"T on"}), TakeLog());
    EXPECT_EQ(fades + 1, Check(*toggle.Get()).alphaFades.size());
    EXPECT_EQ(1.0f, Check(*toggle.Get()).alphaFades.back().color.a);
}

TEST_F(UIToggleTest, AHandlerThatDisablesTogglesDoesNotBreakTheWalk)
{
    Ref<ToggleGroup> group = NewGroup(true);
    Ref<Toggle> a = NewToggle("A", group, true);
    Ref<Toggle> b = NewToggle("B", group, true);
    Ref<Toggle> c = NewToggle("C", group, true);
    Ref<Toggle> d = NewToggle("D", group);
    // When A turns off its listener disables B, which leaves the group's list mid-walk.
    m_Listeners[0]->reaction = [&] {
        host->SetEnabled(b.Get(), false);
        b->OnDisable();
    };
    TakeLog();
    d->set_isOn(true);
    EXPECT_FALSE(a->isOn());
    EXPECT_FALSE(c->isOn());
    EXPECT_TRUE(d->isOn());
    EXPECT_EQ((std::vector<std::string>{"A off", "B off", "C off", "D on"}), TakeLog());
}
} // namespace
