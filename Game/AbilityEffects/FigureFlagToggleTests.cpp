// The figure flag toggle: the button shows the bound figure's flag and a press writes it;
// rebinding, unbinding and presses with no figure; the button's listener follows enable
// and disable.

#include "Game/AbilityEffects/FigureFlagToggle.h"

#include <gtest/gtest.h>

#include <vector>

#include "Game/Figures/TestFigures.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::AbilityEffects::FigureFlagToggle;
using Game::Figures::FigureStats;
using Game::Figures::TestFigures;
using ScriptRuntime::Ref;

// Builds one object with a button and the toggle under test, and counts every toggle of the button
// with a listener of its own.
class FigureFlagToggleTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        m_Object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("flag"));
        m_Button = m_Object->AddComponent<Sprite2DToolkit::ToggleButtonComponent>();
        m_Button->OnObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("on"));
        m_Button->OffObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("off"));
        m_Button->OnToggled.Add([this](Sprite2DToolkit::ToggleButtonComponent&) { ++m_Toggles; });
        // Added after the button, because the toggle looks for it on the same object when it
        // wakes.
        m_Toggle = m_Object->AddComponent<FigureFlagToggle>();
    }
    void TearDown() override
    {
        m_Toggle = nullptr;
        // The on and off objects are reached through m_Button, so they are destroyed before that
        // reference is dropped.
        for (Ref<NuvroEngine::GameObject> object : {m_Button->OnObject, m_Button->OffObject, m_Object})
            NuvroEngine::Object::DestroyImmediate(object.Get());
        m_Button = nullptr;
        m_Object = nullptr;
        ScriptLoopTest::TearDown();
    }

    Ref<NuvroEngine::GameObject> m_Object;
    Ref<Sprite2DToolkit::ToggleButtonComponent> m_Button;
    Ref<FigureFlagToggle> m_Toggle;
    int m_Toggles = 0;
};

TEST_F(FigureFlagToggleTest, TheButtonIsFoundOnItsObjectShowsTheFlagAndAPressWritesIt)
{
    EXPECT_EQ(m_Button.Get(), m_Toggle->Button.Get()) << "taken from the same object on wake";
    Ref<FigureStats> figure = TestFigures::Fighter(1, 10);
    figure->SetToggleFlag(true);
    m_Toggle->SetStats(figure);
    EXPECT_EQ(figure.Get(), m_Toggle->Stats().Get());
    EXPECT_TRUE(m_Button->IsOn());
    EXPECT_TRUE(m_Button->OnObject->activeSelf());
    EXPECT_FALSE(m_Button->OffObject->activeSelf());

    m_Button->Press();
    EXPECT_FALSE(figure->ToggleFlag());
    // Binding turns the button on for the first toggle and the press turns it off for the second.
    // The write then refreshes the button to the state it already has, which raises nothing and so
    // ends the circle.
    EXPECT_EQ(2, m_Toggles) << "the refresh after the write does not toggle again";
    figure->SetToggleFlag(true);
    EXPECT_TRUE(m_Button->IsOn()) << "a change of the figure shows";
}

TEST_F(FigureFlagToggleTest, BindingTheSameFigureTwiceSubscribesOnceAndNoneUnbindsLeavingTheButton)
{
    Ref<FigureStats> figure = TestFigures::Fighter(1, 10);
    // Compared as a difference, so the check does not depend on listeners the figure may already
    // have.
    const size_t before = figure->m_Changed.Count();
    m_Toggle->SetStats(figure);
    m_Toggle->SetFigure(figure);
    EXPECT_EQ(before + 1, figure->m_Changed.Count());

    // Setting the button from code raises the toggle event just as a press does, so the flag is
    // written as well.
    m_Button->SetOn(true);
    ASSERT_TRUE(figure->ToggleFlag());
    m_Toggle->SetStats(nullptr);
    EXPECT_EQ(before, figure->m_Changed.Count());
    EXPECT_TRUE(m_Button->IsOn()) << "the button stays as it was";
    figure->SetToggleFlag(false);
    EXPECT_TRUE(m_Button->IsOn()) << "the old figure no longer shows";

    Ref<FigureStats> other = TestFigures::Fighter(2, 10);
    m_Toggle->SetStats(figure);
    m_Toggle->SetStats(other);
    EXPECT_EQ(before, figure->m_Changed.Count()) << "rebinding leaves the old figure";
}

TEST_F(FigureFlagToggleTest, APressWithNoFigureChangesOnlyTheButtonAndDisableStopsListening)
{
    m_Button->Press();
    EXPECT_TRUE(m_Button->IsOn());
    EXPECT_EQ(nullptr, m_Toggle->Stats().Get());

    Ref<FigureStats> figure = TestFigures::Fighter(1, 10);
    m_Toggle->SetStats(figure);
    // The earlier press left the button on, but binding takes over the figure's flag, which is
    // off.
    EXPECT_FALSE(m_Button->IsOn());
    m_Toggle->set_enabled(false);
    // Turns the button on while the flag stays off. Enabling does not refresh the button, so the
    // two still differ afterwards, and it takes two presses to turn the flag on: the first writes
    // off, the second on.
    m_Button->Press();
    EXPECT_FALSE(figure->ToggleFlag()) << "a disabled toggle does not write";
    m_Toggle->set_enabled(true);
    m_Button->Press();  // off again: the flag was already off
    m_Button->Press();
    EXPECT_TRUE(figure->ToggleFlag()) << "enabled again, a press writes";

    // Destroys only the component; the figure outlives it and must not keep a handler to it.
    NuvroEngine::Object::DestroyImmediate(m_Toggle.Get());
    EXPECT_EQ(0u, figure->m_Changed.Count()) << "destroyed: the figure is left";
}
} // namespace
