// The toggle group over three toggle buttons: a press switches the pressed one on and the
// others off, pressing the selected one again leaves none, Select chooses by index (none
// outside the toggles), each change of the selection is raised once, and a disabled group
// no longer hears its toggles.

#include "Game/Toolkits/Sprite2D/ToggleGroupComponent.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Sprite2DToolkit::ToggleButtonComponent;
using Sprite2DToolkit::ToggleGroupComponent;
using ScriptRuntime::Ref;

// Builds a group of three toggles, none with an on or off object, and logs the selected index at
// each OnChange in m_Changes.
class ToggleGroupComponentTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Toolkits.dll");
        ScriptLoopTest::SetUp();
        GameObject* groupObject = MakeGameObject("tabs");
        m_Group = AddScriptOn<ToggleGroupComponent>(groupObject);
        // The array is filled before the group's object is activated, since OnEnable hooks the
        // toggles it finds at that moment; one stored later would go unheard.
        m_Group->m_Toggles = ScriptRuntime::NewArray<Ref<ToggleButtonComponent>>(3);
        for (int32_t i = 0; i < 3; ++i)
        {
            GameObject* toggleObject = MakeGameObject("toggle");
            (*m_Group->m_Toggles)[i] = AddScriptOn<ToggleButtonComponent>(toggleObject);
            toggleObject->Activate();
        }
        groupObject->Activate();
        // The index is read inside the listener, which also shows that the selection is stored
        // before the event is raised.
        m_Hook = m_Group->OnChange.Add([this](ToggleGroupComponent& group) { m_Changes.push_back(group.SelectedIndex()); });
    }
    void TearDown() override
    {
        // The listener captures the fixture, so it is removed while the group is still held.
        m_Group->OnChange.Remove(m_Hook);
        m_Group = nullptr;
        DestroyCreatedGameObjects();
        ScriptLoopTest::TearDown();
    }
    Ref<ToggleButtonComponent> Toggle(int32_t index) { return (*m_Group->m_Toggles)[index]; }
    std::vector<bool> OnStates()
    {
        std::vector<bool> states;
        for (int32_t i = 0; i < 3; ++i)
            states.push_back(Toggle(i)->IsOn());
        return states;
    }

    Ref<ToggleGroupComponent> m_Group;
    std::vector<int32_t> m_Changes;
    int m_Hook = 0;
};

TEST_F(ToggleGroupComponentTest, APressOrASelectSwitchesOneOnAndEachChangeIsRaisedOnce)
{
    // The steps run in order on the same group, and each row's changes hold the whole history so
    // far. A step that changes nothing, such as selecting the first toggle again, repeats the list
    // of the row before.
    const struct
    {
        const char* what;
        int32_t pressed;   // -1: none pressed, Select is used
        int32_t selected;  // Select's index when nothing is pressed
        int32_t expected;
        std::vector<bool> on;
        std::vector<int32_t> changes;
    } steps[] = {
        {"press the second", 1, 0, 1, {false, true, false}, {1}},
        {"press the third", 2, 0, 2, {false, false, true}, {1, 2}},
        {"press the third again", 2, 0, -1, {false, false, false}, {1, 2, -1}},
        {"select the first", -1, 0, 0, {true, false, false}, {1, 2, -1, 0}},
        {"select the first again", -1, 0, 0, {true, false, false}, {1, 2, -1, 0}},
        {"select outside the toggles", -1, 5, -1, {false, false, false}, {1, 2, -1, 0, -1}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        if (step.pressed >= 0)
            Toggle(step.pressed)->Press();
        else
            m_Group->Select(step.selected);
        EXPECT_EQ(step.expected, m_Group->SelectedIndex());
        // With -1 expected, SelectedToggle has to give null as well.
        EXPECT_EQ(step.expected >= 0 ? Toggle(step.expected).Get() : nullptr, m_Group->SelectedToggle().Get());
        EXPECT_EQ(step.on, OnStates());
        EXPECT_EQ(step.changes, m_Changes);
    }
}

TEST_F(ToggleGroupComponentTest, ADisabledGroupNoLongerHearsItsToggles)
{
    // Switching the group off removes its hooks. Toggle 1 still turns itself on, but the selection
    // stays at -1.
    m_Group->set_enabled(false);
    Toggle(1)->Press();
    EXPECT_EQ(-1, m_Group->SelectedIndex());
    EXPECT_TRUE(m_Changes.empty());
    // Switching it on hooks the toggles again without reading their states, so toggle 1 is on and
    // yet not selected.
    m_Group->set_enabled(true);
    Toggle(0)->Press();
    EXPECT_EQ(0, m_Group->SelectedIndex());
    // Toggle 1 goes off although it was never the selected one, because Select sets every toggle
    // and not just the previous choice.
    EXPECT_EQ((std::vector<bool>{true, false, false}), OnStates());
}
} // namespace
