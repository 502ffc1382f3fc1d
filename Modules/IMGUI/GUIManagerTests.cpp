// The GUI driver and the module: which queued events reach GUI code and which leave the
// queue, display masks, the locked cursor, focus and tab navigation across behaviours,
// windows drawn in front of the behaviour that declares them, throwing GUI code, and
// the limits of the display stack.

#include "Modules/IMGUI/GUIManager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Modules/IMGUI/GUIClipMaterials.h"
#include "Modules/IMGUI/GUITextureDrawing.h"
#include "Modules/IMGUI/GUIWindows.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Modules/IMGUI/IMGUITestSupport.h"
#include "Modules/IMGUI/TestGUIBehaviourAccess.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Interfaces/TestScreenManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"

namespace
{
using imgui_test::FakeGUIBehaviour;
using imgui_test::LegacyGUITest;
using imgui_test::TestGUIBehaviourAccess;

// The hook lambdas capture nothing, so they reach the fixture's behaviours through this pointer.
// It is valid from SetUp to TearDown.
TestGUIBehaviourAccess* s_Access = nullptr;
// Shared by the hooks and Button, so that tests can compare the order of calls across them.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}
// Any non-null pointer stands for a thrown script exception or a window function.
ScriptingExceptionPtr FakeException() { return reinterpret_cast<ScriptingExceptionPtr>(uintptr_t(0x2000)); }

// Loads the GUI module afresh for each test and connects it to fake behaviours: a body added
// through m_Access runs as GUI code, and its return value says whether it threw.
class GUIManagerTest : public LegacyGUITest
{
protected:
    void SetUp() override
    {
        LegacyGUITest::SetUp();
        SetScreenManager(&m_Screen);
        LoadIMGUIModule();
        m_Access = std::make_unique<TestGUIBehaviourAccess>(Module());
        s_Access = m_Access.get();
        Module().GetManager().SetBehaviourAccess(m_Access.get());
        GUIBehaviourHooks hooks;
        // A body that returns true counts as having thrown. False, an empty body or an ID that is
        // not found gives null, meaning no exception.
        hooks.invokeOnGUI = [](ScriptingMethodPtr, int32_t instanceID) -> ScriptingExceptionPtr {
            FakeGUIBehaviour* behaviour = s_Access->Find(instanceID);
            return behaviour != nullptr && behaviour->body && behaviour->body(GetGUIState()) ? FakeException() : nullptr;
        };
        hooks.logException = [](ScriptingExceptionPtr, int32_t instanceID) { Calls().push_back("log " + std::to_string(instanceID)); };
        Module().SetHooks(hooks);
        GUIWindowHooks windowHooks;
        windowHooks.callWindowFunction = [](GUIWindow& window) { Calls().push_back("window " + std::to_string(window.id)); };
        SetGUIWindowHooks(windowHooks);
        // The queue is global, so leftover events would change the counts the tests check.
        GetGUIEventManager().ClearEvents();
        Calls().clear();
    }
    void TearDown() override
    {
        GetGUIEventManager().ClearEvents();
        SetGUIWindowHooks(GUIWindowHooks());
        // The manager holds m_Access as a raw pointer, so the module is unloaded before the object
        // behind it is destroyed.
        UnloadIMGUIModule();
        s_Access = nullptr;
        m_Access.reset();
        SetScreenManager(nullptr);
        ClearGUIMaterialCache();
        ResetGUIPixelGrid();
        LegacyGUITest::TearDown();
    }
    IMGUIModule& Module() { return *GetIMGUIModule(); }
    GUIManager& Manager() { return Module().GetManager(); }
    static InputEvent MakeEvent(int64_t type, Vector2f mouse = Vector2f(5, 5), int32_t display = 0)
    {
        InputEvent event(display);
        event.type = type;
        event.mousePosition = mouse;
        event.delta = Vector2f(0, 0);
        return event;
    }
    static InputEvent KeyEvent(int16_t character, uint32_t modifiers = 0)
    {
        InputEvent event = MakeEvent(kGUIKeyDown);
        event.character = character;
        event.modifiers = modifiers;
        return event;
    }
    // A control of its own that takes a click inside (0, 0, 10, 10) and uses it.
    static bool Button(GUIState& state, const char* name)
    {
        // The ID is requested on every event, before the type is looked at, so that the control
        // list sees the same sequence each time. Focus type 2 is not focusable, so a Button is no
        // tab stop.
        const int32_t id = state.GetControlID(1, 2);
        InputEvent& event = *state.currentEvent;
        if (state.GetTypeForControl(id) == kGUIMouseDown && event.mousePosition.x < 10 && event.mousePosition.y < 10)
            event.type = kGUIUsed;
        if (event.type == kGUIRepaint)
            Calls().push_back(name);
        return false;
    }

    TestScreenManager m_Screen{200, 200};
    std::unique_ptr<TestGUIBehaviourAccess> m_Access;
};

// Queues a key with code 1, which the body uses, a key with code 0, which it leaves, and a mouse
// move. The first must go; the other two must stay in their order.
TEST_F(GUIManagerTest, UsedQueuedEventsLeaveTheQueueAndUnusedOnesAndMouseMovesStay)
{
    std::vector<int64_t> seen;
    m_Access->Add(10, [&seen](GUIState& state) {
        seen.push_back(state.currentEvent->type);
        if (state.currentEvent->type == kGUIKeyDown && state.currentEvent->keyCode == 1)
            state.currentEvent->type = kGUIUsed;
        return false;
    });
    InputEvent used = KeyEvent(0);
    used.keyCode = 1;
    GetGUIEventManager().QueueEvent(used);
    GetGUIEventManager().QueueEvent(KeyEvent(0));
    GetGUIEventManager().QueueEvent(MakeEvent(kGUIMouseMove));
    // Running the pass through the player loop slot also proves that loading the module fills that
    // slot.
    ASSERT_NE(nullptr, GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPreUpdateIMGUISendQueuedEvents]);
    GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPreUpdateIMGUISendQueuedEvents]();

    ASSERT_EQ(2u, GetGUIEventManager().GetEventCount());
    EXPECT_EQ(0, GetGUIEventManager().GetEvent(0)->keyCode);
    EXPECT_EQ(kGUIMouseMove, GetGUIEventManager().GetEvent(1)->type);
    // Each key event: a layout pass, then the event itself; the mouse move never came.
    EXPECT_EQ((std::vector<int64_t>{kGUILayout, kGUIKeyDown, kGUILayout, kGUIKeyDown}), seen);
    // The repaint of display 0 uses the last queued event's mouse.
    EXPECT_EQ(kGUIMouseMove, Manager().GetLastEvent(0)->type);
}

// Mask 1 has only bit 0 set, so an event of display 1 (bit 1, value 2) misses the behaviour and
// one of display 0 reaches it.
TEST_F(GUIManagerTest, ABehaviourGetsOnlyEventsOfTheDisplaysInItsMaskAndALockedCursorIsFarAway)
{
    std::vector<std::pair<int32_t, Vector2f>> seen;
    FakeGUIBehaviour& behaviour = m_Access->Add(10, [&seen](GUIState& state) {
        seen.emplace_back(state.displayIndex, state.clipState.GetAbsoluteMousePosition());
        return false;
    });
    behaviour.displayMask = 1;
    // Without a layout pass the body runs once per delivery, so the size of seen counts
    // deliveries: 1 after the first accepted click, 3 after the locked click and the repaint.
    behaviour.usesLayout = false;
    InputEvent onOne = MakeEvent(kGUIMouseDown, Vector2f(5, 5), 1);
    Manager().DoGUIEvent(onOne, true);
    EXPECT_TRUE(seen.empty());
    InputEvent onZero = MakeEvent(kGUIMouseDown, Vector2f(5, 5), 0);
    Manager().DoGUIEvent(onZero, true);
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(Vector2f(5, 5), seen[0].second);

    m_Screen.SetCursorLockMode(1);
    Manager().DoGUIEvent(onZero, true);
    Manager().RepaintDisplay(0);
    ASSERT_EQ(3u, seen.size());
    EXPECT_EQ(Vector2f(-10000, -10000), seen[1].second);
    EXPECT_EQ(Vector2f(-10000, -10000), seen[2].second);
}

TEST_F(GUIManagerTest, AClickThatNobodyUsesClearsTheKeyboardFocus)
{
    int32_t focus = 0;
    m_Access->Add(10, [&focus](GUIState& state) {
        // The exchange sets the focus once and zeroes the request, so later events show the focus
        // as the driver left it.
        if (focus != 0)
            state.SetKeyboardControl(std::exchange(focus, 0));
        return Button(state, "button");
    });
    focus = 77;
    InputEvent key = KeyEvent('a');
    Manager().DoGUIEvent(key, true);
    EXPECT_EQ(77, Manager().GetPersistentKeyboardControl(0));
    InputEvent inside = MakeEvent(kGUIMouseDown, Vector2f(5, 5));
    Manager().DoGUIEvent(inside, true);
    EXPECT_EQ(kGUIUsed, inside.type);
    EXPECT_EQ(77, Manager().GetPersistentKeyboardControl(0));
    // (50, 50) misses the button, so the click stays unused and the focus falls from 77 to 0.
    InputEvent outside = MakeEvent(kGUIMouseDown, Vector2f(50, 50));
    Manager().DoGUIEvent(outside, true);
    EXPECT_EQ(kGUIMouseDown, outside.type);
    EXPECT_EQ(0, Manager().GetPersistentKeyboardControl(0));
}

// Two behaviours with two focusable fields each form a ring of four: ids[0] and ids[1] belong to
// behaviour 10, ids[2] and ids[3] to behaviour 11.
TEST_F(GUIManagerTest, TabMovesTheFocusForwardAndShiftTabBackAcrossBehaviours)
{
    std::vector<int32_t> ids;
    int32_t focus = 0;
    auto fields = [&ids, &focus](GUIState& state) {
        if (focus != 0)
            state.SetKeyboardControl(std::exchange(focus, 0));
        const int32_t first = state.GetControlID(5, 1);
        const int32_t second = state.GetControlID(5, 1);
        // One delivery lays out both behaviours and yields all four IDs. Later passes hand out the
        // same ones, and the limit keeps them from being added again.
        if (state.currentEvent->type == kGUILayout && ids.size() < 4)
        {
            ids.push_back(first);
            ids.push_back(second);
        }
        return false;
    };
    m_Access->Add(10, fields);
    m_Access->Add(11, fields);
    InputEvent layout = MakeEvent(kGUIMouseUp, Vector2f(500, 500));
    Manager().DoGUIEvent(layout, true);
    ASSERT_EQ(4u, ids.size());

    // Tab from ids[1], the last field of the first behaviour, goes on to ids[2]; from ids[3] it
    // wraps to ids[0]. Shift+Tab from ids[2] goes back to ids[1], and from ids[0] it wraps to
    // ids[3].
    const struct
    {
        uint32_t modifiers;
        int32_t from;
        int32_t to;
    } cases[] = {{0, ids[0], ids[1]}, {0, ids[1], ids[2]}, {0, ids[3], ids[0]}, {1, ids[0], ids[3]}, {1, ids[2], ids[1]}, {1, ids[1], ids[0]}};
    for (const auto& c : cases)
    {
        // A key event in which the first behaviour focuses the control, then the tab.
        focus = c.from;
        // The body takes c.from during this delivery, and the exchange keeps it from setting the
        // focus again during the tab.
        InputEvent seed = KeyEvent('x');
        Manager().DoGUIEvent(seed, true);
        ASSERT_EQ(c.from, Manager().GetPersistentKeyboardControl(0));
        InputEvent tab = KeyEvent(9, c.modifiers);
        Manager().DoGUIEvent(tab, true);
        EXPECT_EQ(c.to, Manager().GetPersistentKeyboardControl(0)) << c.from << " " << c.modifiers;
    }
}

// Focus type 1 would make both controls tab stops, but the behaviour has no layout pass, so the
// tab must leave the focus at 4242.
TEST_F(GUIManagerTest, TabDoesNothingWithoutBehavioursThatUseLayout)
{
    int32_t focus = 0;
    FakeGUIBehaviour& behaviour = m_Access->Add(10, [&focus](GUIState& state) {
        if (focus != 0)
            state.SetKeyboardControl(std::exchange(focus, 0));
        state.GetControlID(5, 1);
        state.GetControlID(5, 1);
        return false;
    });
    behaviour.usesLayout = false;
    focus = 4242;
    InputEvent seed = KeyEvent('x');
    Manager().DoGUIEvent(seed, true);
    InputEvent tab = KeyEvent(9);
    Manager().DoGUIEvent(tab, true);
    EXPECT_EQ(4242, Manager().GetPersistentKeyboardControl(0));
}

TEST_F(GUIManagerTest, ABehavioursWindowIsDrawnInFrontOfItsOwnDrawing)
{
    m_Access->Add(10, [](GUIState& state) {
        GUIWindowDeclaration window;
        window.id = 3;
        window.clientRect = Rectf(20, 20, 50, 50);
        window.function = reinterpret_cast<ScriptingObjectPtr>(uintptr_t(0x1000));
        DoGUIWindow(state, window);
        return Button(state, "behaviour");
    });
    Manager().RepaintDisplay(0);
    // The layout pass lays the window out once, then the repaint draws it after the behaviour.
    EXPECT_EQ((std::vector<std::string>{"window 3", "behaviour", "window 3"}), Calls());
    ASSERT_NE(nullptr, Manager().GetWindowState(0));
    // The body declares window 3 in the layout pass and again in the repaint, yet only one window
    // is kept.
    EXPECT_EQ(1u, Manager().GetWindowState(0)->GetWindows().size());
}

TEST_F(GUIManagerTest, ThrowingGUICodeLeavesNoClipsAndIsLogged)
{
    m_Access->Add(10, [](GUIState& state) {
        // This push has no matching pop, as when script code throws between the two; the count of
        // 0 below shows that the clip is removed all the same.
        state.clipState.Push(*state.currentEvent, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
        return true;
    });
    LogCapture log;
    InputEvent event = MakeEvent(kGUIMouseDown);
    Manager().DoGUIEvent(event, true);
    EXPECT_EQ(0u, GetGUIStateForDisplay(0)->clipState.GetCount());
    // Two entries, because the body throws in the layout pass and again for the mouse down.
    EXPECT_EQ((std::vector<std::string>{"log 10", "log 10"}), Calls());
    EXPECT_FALSE(log.Contains("GUIClips"));
    // A depth of 0 shows that EndGUICode ran for each BeginGUICode although the body threw.
    EXPECT_EQ(0, GetGUIStateForDisplay(0)->guiDepth);
}

TEST_F(GUIManagerTest, EventsOfUnknownDisplaysAndTooDeeplyNestedDeliveriesAreRefused)
{
    int runs = 0;
    m_Access->Add(10, [&runs](GUIState&) {
        ++runs;
        return false;
    });
    for (int32_t display : {-1, 8, 1000})
    {
        InputEvent event = MakeEvent(kGUIMouseDown, Vector2f(5, 5), display);
        Manager().DoGUIEvent(event, true);
        EXPECT_EQ(kGUIMouseDown, event.type);
        Manager().RepaintDisplay(display);
    }
    EXPECT_EQ(0, runs);
    // Fills all 128 places of the display stack, leaving no room for the delivery below.
    for (int i = 0; i < kGUIDisplayStackDepth; ++i)
        ASSERT_TRUE(PushGUIDisplay(0));
    InputEvent nested = MakeEvent(kGUIMouseDown);
    Manager().DoGUIEvent(nested, true);
    EXPECT_EQ(0, runs);
    // A refused delivery must not pop either: the depth is still 128, not 127.
    EXPECT_EQ(kGUIDisplayStackDepth, GetGUIDisplayStackDepth());
    for (int i = 0; i < kGUIDisplayStackDepth; ++i)
        PopGUIDisplay();
    Manager().DoGUIEvent(nested, true);
    // With the stack empty again the same event is accepted; the two runs are its layout pass and
    // the mouse down.
    EXPECT_EQ(2, runs);
}

TEST_F(GUIManagerTest, TheModuleAnswersDisplayOneForClassesWithoutAReadableTarget)
{
    EXPECT_EQ(1, Module().GetGUITargetDisplays(nullptr));
    // A mask that was read passes through, so 6 stays 6. A mask of -1 counts as no answer and a
    // failed read discards the 6, so both give 1.
    const struct
    {
        bool read;
        int32_t mask;
        int32_t expected;
    } cases[] = {{true, 6, 6}, {true, -1, 1}, {false, 6, 1}};
    static int32_t s_Mask = 0;
    static bool s_Read = false;
    GUIBehaviourHooks hooks;
    hooks.getGUITargetDisplays = [](ScriptingClassPtr, int32_t& mask) {
        mask = s_Mask;
        return s_Read;
    };
    Module().SetHooks(hooks);
    for (const auto& c : cases)
    {
        s_Mask = c.mask;
        s_Read = c.read;
        EXPECT_EQ(c.expected, Module().GetGUITargetDisplays(reinterpret_cast<ScriptingClassPtr>(uintptr_t(0x3000))));
    }
    EXPECT_EQ(static_cast<IIMGUI*>(&Module()), GetIIMGUI());
    // Unloading must withdraw the interface pointer and the player loop slot, or the loop would
    // call into a module that is gone.
    UnloadIMGUIModule();
    EXPECT_EQ(nullptr, GetIIMGUI());
    EXPECT_EQ(nullptr, GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPreUpdateIMGUISendQueuedEvents]);
    // TearDown unloads the module once more, so it is loaded again here.
    LoadIMGUIModule();
}
} // namespace
