// The per-display GUI state: control IDs that stay the same from event to event, the
// hot and keyboard controls with what they tell the script side, tab order across
// control lists, the event filter of controls, and the display stack.

#include "Modules/IMGUI/GUIState.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Modules/IMGUI/GUIClipMaterials.h"
#include "Modules/IMGUI/GUITextureDrawing.h"
#include "Modules/IMGUI/IMGUITestSupport.h"
#include "Runtime/Misc/InputEvent.h"

namespace
{
using imgui_test::LegacyGUITest;

// One log shared by the fixture's callbacks and the tests. The callbacks capture nothing, so they
// reach it through this function; SetUp empties it so that calls from an earlier test don't count.
std::vector<std::string>& ScriptCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Every test gets fresh GUI states and a script side that just records the names of the calls it
// receives. State() is the state of display 0. Tests that run GUI code bracket it with Begin and
// End.
class GUIStateTest : public LegacyGUITest
{
protected:
    void SetUp() override
    {
        LegacyGUITest::SetUp();
        CreateGUIStates();
        ScriptCalls().clear();
        GUIScriptCallbacks callbacks;
        callbacks.takeCapture = [] { ScriptCalls().push_back("TakeCapture"); };
        callbacks.removeCapture = [] { ScriptCalls().push_back("RemoveCapture"); };
        callbacks.markGUIChanged = [] { ScriptCalls().push_back("MarkGUIChanged"); };
        SetGUIScriptCallbacks(callbacks);
    }
    // Takes down in the reverse order of SetUp: the recording callbacks go first, then the states
    // and the drawing caches, and the base fixture last.
    void TearDown() override
    {
        SetGUIScriptCallbacks(GUIScriptCallbacks());
        DestroyGUIStates();
        ClearGUIMaterialCache();
        ResetGUIPixelGrid();
        LegacyGUITest::TearDown();
    }
    GUIState& State() { return *GetGUIStateForDisplay(0); }
    // Starts GUI code of the list for an event of the type with the mouse at the point.
    void Begin(ObjectGUIState& list, int64_t type, Vector2f mouse = Vector2f(5, 5))
    {
        State().currentEvent->type = type;
        State().currentEvent->mousePosition = mouse;
        State().currentEvent->delta = Vector2f(0, 0);
        // The clip state has to see the event before the list's GUI code starts; End closes the
        // two in the opposite order.
        State().clipState.BeginOnGUI(*State().currentEvent);
        State().BeginGUICode(list);
    }
    void End()
    {
        State().EndGUICode();
        State().clipState.EndOnGUI(*State().currentEvent);
    }
};

constexpr int32_t kHintA = 101;
constexpr int32_t kHintB = 202;
constexpr int32_t kPassive = 2;
constexpr int32_t kKeyboard = 1;

TEST_F(GUIStateTest, TheSameCallsGiveTheSameIDsOnEveryEventAndAUsedEventGetsNone)
{
    ObjectGUIState list;
    Begin(list, kGUILayout);
    const int32_t a = State().GetControlID(kHintA, kPassive);
    const int32_t b = State().GetControlID(kHintB, kPassive);
    End();
    // The focus type is the same for both, so the hint or the place in the list must tell the two
    // controls apart.
    EXPECT_NE(a, b);

    Begin(list, kGUIRepaint);
    EXPECT_EQ(a, State().GetControlID(kHintA, kPassive));
    EXPECT_EQ(b, State().GetControlID(kHintB, kPassive));
    End();

    Begin(list, kGUIUsed);
    // A used event returns -1 and leaves the list alone, which the entry count of 2 confirms.
    EXPECT_EQ(-1, State().GetControlID(kHintA, kPassive));
    End();
    EXPECT_EQ(2u, list.entries.size());

    // B alone first keeps its ID; A, searched for after B's entry, is new.
    Begin(list, kGUIRepaint);
    EXPECT_EQ(b, State().GetControlID(kHintB, kPassive));
    const int32_t laterA = State().GetControlID(kHintA, kPassive);
    End();
    EXPECT_NE(a, laterA);
    EXPECT_NE(b, laterA);
    // The list held A and B. Finding B moved the search past the old A, so the later A was
    // appended as a third entry while the old one stayed.
    EXPECT_EQ(3u, list.entries.size());
}

// No Begin here, so there is no list to look the hint up in and the counter alone decides the ID.
TEST_F(GUIStateTest, OutsideGUICodeEveryIDIsFreshAndTheCounterWrapsToOne)
{
    const int32_t first = State().GetControlID(kHintA, kPassive);
    EXPECT_EQ(first + 1, State().GetControlID(kHintA, kPassive));
    // Sets the counter itself to its last value. That value is still handed out, and the next ID
    // is 1, not 0, because 0 stands for no control in the hot and keyboard fields.
    GetEternalGUIState().nextControlID = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(std::numeric_limits<int32_t>::max(), State().GetControlID(kHintA, kPassive));
    EXPECT_EQ(1, State().GetControlID(kHintA, kPassive));
}

TEST_F(GUIStateTest, AFocusableControlsRectIsKeptOnEventsOtherThanLayout)
{
    const Rectf rect(1, 2, 3, 4);
    // Focus types 1 and 3 keep the rect, 0 and 2 do not, and a Layout event keeps none whatever
    // the type.
    const struct
    {
        int64_t type;
        int32_t focusType;
        bool kept;
    } cases[] = {
        {kGUIRepaint, kKeyboard, true},
        {kGUIMouseDown, 3, true},
        {kGUILayout, kKeyboard, false},
        {kGUIRepaint, kPassive, false},
        {kGUIRepaint, 0, false},
    };
    for (const auto& c : cases)
    {
        ObjectGUIState list;
        Begin(list, c.type);
        State().GetControlID(kHintA, c.focusType, &rect);
        End();
        // A rect of four -1 values marks an entry whose rect was not stored. Each case uses its
        // own list, so entries[0] is the entry that this case created.
        EXPECT_EQ(c.kept ? rect : Rectf(-1, -1, -1, -1), list.entries[0].rect) << c.type << " " << c.focusType;
    }
}

TEST_F(GUIStateTest, HotKeyboardAndChangedTellTheScriptSideOnlyWhatTheyShould)
{
    State().SetHotControl(7);
    EXPECT_TRUE(State().HasMouseControl(7));
    // Releasing sets the hot control back to 0, and that change is what sends RemoveCapture after
    // the earlier TakeCapture.
    State().ReleaseMouseControl();
    EXPECT_EQ(0, State().GetHotControl());
    EXPECT_EQ((std::vector<std::string>{"TakeCapture", "RemoveCapture"}), ScriptCalls());

    // A negative ID is stored as 0, so the field holds either a real control or none.
    State().SetKeyboardControl(-1);
    EXPECT_EQ(0, State().keyboardControl);
    State().SetKeyboardControl(9);
    EXPECT_EQ(9, State().keyboardControl);

    ScriptCalls().clear();
    // Starting from false makes the first true a real change. The second true changes nothing, so
    // one call is expected from the three.
    State().SetChanged(false);
    State().SetChanged(true);
    State().SetChanged(true);
    EXPECT_EQ((std::vector<std::string>{"MarkGUIChanged"}), ScriptCalls());
}

// Two lists of two focusable controls each, run on a KeyDown with the keyboard control set.
struct TabFixture
{
    ObjectGUIState first, second;
    int32_t ids[4] = {};
};

// ids[0] and ids[1] belong to the first list, ids[2] and ids[3] to the second. The passive control
// between each pair must be stepped over in both directions.
TEST_F(GUIStateTest, TabWalksTheFocusableControlsAndWrapsAcrossTheLists)
{
    TabFixture tabs;
    ObjectGUIState* lists[] = {&tabs.first, &tabs.second};
    // Hand out the IDs once.
    for (int list = 0; list < 2; ++list)
    {
        Begin(*lists[list], kGUILayout);
        tabs.ids[2 * list] = State().GetControlID(kHintA, kKeyboard);
        State().GetControlID(kHintB, kPassive);
        tabs.ids[2 * list + 1] = State().GetControlID(kHintA, kKeyboard);
        End();
    }
    // focused is an index into ids, with -1 for no focus. From 1, a forward step crosses into the
    // second list at ids[2]; from 3 it wraps to ids[0]. Without focus, forward starts at the first
    // control and backward at the last.
    const struct
    {
        int focused;
        int direction;
        int32_t expected;
    } cases[] = {
        {0, +1, tabs.ids[1]}, {1, +1, tabs.ids[2]}, {3, +1, tabs.ids[0]}, {2, -1, tabs.ids[1]},
        {0, -1, tabs.ids[3]}, {3, -1, tabs.ids[2]}, {-1, +1, tabs.ids[0]}, {-1, -1, tabs.ids[3]},
    };
    for (const auto& c : cases)
    {
        State().keyboardControl = c.focused < 0 ? 0 : tabs.ids[c.focused];
        // Both lists run again with the new keyboard control in place before the search. The calls
        // repeat the hints and order used when the IDs were handed out, so the IDs stay the same.
        for (ObjectGUIState* list : lists)
        {
            Begin(*list, kGUIKeyDown);
            State().GetControlID(kHintA, kKeyboard);
            State().GetControlID(kHintB, kPassive);
            State().GetControlID(kHintA, kKeyboard);
            End();
        }
        EXPECT_EQ(c.expected, FindNextKeyboardControl(lists, 2, c.direction)) << c.focused << " " << c.direction;
    }
    ObjectGUIState empty;
    ObjectGUIState* none[] = {&empty};
    // With nothing focusable the answer is 0, whether the list is empty or there are no lists.
    EXPECT_EQ(0, FindNextKeyboardControl(none, 1, +1));
    EXPECT_EQ(0, FindNextKeyboardControl(none, 0, -1));
}

TEST_F(GUIStateTest, ControlsSeeEventsOutsideTheClipOrNotMeantForThemAsIgnore)
{
    const int32_t kHot = 50, kOther = 51, kFocused = 52;
    // With no hot control, a mouse press outside the clip is ignored but a drag passes. With one,
    // a drag outside reaches the hot control and is hidden from the others, while a key still
    // reaches the focused control.
    const struct
    {
        int32_t hot;
        int64_t type;
        bool inside;
        int32_t control;
        int64_t expected;
    } cases[] = {
        {0, kGUIMouseDown, false, kOther, kGUIIgnore},
        {0, kGUIMouseUp, false, kOther, kGUIIgnore},
        {0, kGUIDragPerform, false, kOther, kGUIIgnore},
        {0, 16, false, kOther, kGUIIgnore},
        {0, kGUIMouseDrag, false, kOther, kGUIMouseDrag},
        {0, kGUIKeyDown, false, kOther, kGUIKeyDown},
        {0, kGUIMouseDown, true, kOther, kGUIMouseDown},
        {kHot, kGUIMouseDrag, false, kHot, kGUIMouseDrag},
        {kHot, kGUIMouseDrag, false, kOther, kGUIIgnore},
        {kHot, 21, false, kOther, kGUIIgnore},
        {kHot, kGUIMouseDown, true, kOther, kGUIMouseDown},
        {kHot, kGUIKeyDown, false, kFocused, kGUIKeyDown},
        {kHot, kGUIScrollWheel, false, kOther, kGUIIgnore},
        {kHot, kGUIRepaint, false, kOther, kGUIRepaint},
        {kHot, 22, false, kOther, 22},
    };
    State().keyboardControl = kFocused;
    for (const auto& c : cases)
    {
        // Written straight to the field, so setting up a case runs no capture callback.
        GetEternalGUIState().hotControl = c.hot;
        ObjectGUIState list;
        // The clip pushed next covers 0 to 10 on both axes, so (5, 5) is inside it and (50, 50)
        // outside.
        Begin(list, c.type, c.inside ? Vector2f(5, 5) : Vector2f(50, 50));
        State().clipState.Push(*State().currentEvent, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
        EXPECT_EQ(c.expected, State().GetTypeForControl(c.control)) << c.hot << " " << c.type << " " << c.inside;
        State().clipState.Pop(*State().currentEvent);
        End();
    }
}

TEST_F(GUIStateTest, TheDisplayStackSelectsTheStateAndRefusesWhatItCannotHold)
{
    EXPECT_EQ(&State(), &GetGUIState());
    EXPECT_TRUE(PushGUIDisplay(3));
    EXPECT_EQ(3, GetGUIState().displayIndex);
    // A refused push leaves the stack as it was, so it needs no matching pop.
    EXPECT_FALSE(PushGUIDisplay(8));
    EXPECT_FALSE(PushGUIDisplay(-1));
    // One push is already on the stack, so starting at 1 fills it exactly. The remainder keeps
    // each display index in range.
    for (int i = 1; i < kGUIDisplayStackDepth; ++i)
        ASSERT_TRUE(PushGUIDisplay(i % kGUIDisplayCount));
    EXPECT_FALSE(PushGUIDisplay(1));
    EXPECT_EQ(kGUIDisplayStackDepth, GetGUIDisplayStackDepth());
    for (int i = 1; i < kGUIDisplayStackDepth; ++i)
        PopGUIDisplay();
    EXPECT_EQ(3, GetGUIState().displayIndex);
    PopGUIDisplay();
    // The stack is already empty here. This extra pop must do no harm, and display 0 is what an
    // empty stack selects.
    PopGUIDisplay();
    EXPECT_EQ(0, GetGUIState().displayIndex);
}

TEST_F(GUIStateTest, ANewCurrentEventReplacesTheStatesOwnRecord)
{
    InputEvent* other = CreateStandaloneInputEvent(0);
    State().SetCurrentEvent(other);
    EXPECT_EQ(other, State().currentEvent);
    EXPECT_FALSE(State().ownsEvent);
    // Setting the event that is already current must keep it in place.
    State().SetCurrentEvent(other);
    EXPECT_EQ(other, State().currentEvent);
    // The state points at the event without owning it, so the states go first and the test
    // destroys the event itself. New states are then made for TearDown to destroy.
    DestroyGUIStates();
    DestroyStandaloneInputEvent(other);
    CreateGUIStates();
}
} // namespace
