// The windows of a display: declaration and removal by layout passes, the window a
// click or a repaint goes to, dragging through the GUI matrix, and the misuse errors.

#include "Modules/IMGUI/GUIWindows.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Modules/IMGUI/GUIClipMaterials.h"
#include "Modules/IMGUI/GUITextureDrawing.h"
#include "Modules/IMGUI/IMGUITestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/InputEvent.h"

namespace
{
using imgui_test::LegacyGUITest;

// One call of a window function: which window ran, and the event type it saw on entry.
struct WindowRun
{
    int32_t id;
    int64_t type;
};

// Static storage, because the hook is a plain function pointer and its lambda can capture nothing.
std::vector<WindowRun>& WindowRuns()
{
    static std::vector<WindowRun> runs;
    return runs;
}
// What a test wants done inside the window function. It is reached the same way as the run list,
// and when empty the run is just recorded.
std::function<void(GUIWindow&)>& WindowBody()
{
    static std::function<void(GUIWindow&)> body;
    return body;
}

// Any non-null pointer stands for a script window function.
ScriptingObjectPtr FakeFunction() { return reinterpret_cast<ScriptingObjectPtr>(uintptr_t(0x1000)); }

class GUIWindowsTest : public LegacyGUITest
{
protected:
    void SetUp() override
    {
        LegacyGUITest::SetUp();
        CreateGUIStates();
        WindowRuns().clear();
        WindowBody() = nullptr;
        // Only the window function is hooked. With hold, release and drawFrame null, the fake
        // function pointer is compared with null and never handed on.
        GUIWindowHooks hooks;
        hooks.callWindowFunction = [](GUIWindow& window) {
            WindowRuns().push_back({window.id, GetGUIState().currentEvent->type});
            if (WindowBody())
                WindowBody()(window);
        };
        SetGUIWindowHooks(hooks);
    }
    void TearDown() override
    {
        // The empty hooks go in first, so nothing is called while the windows are destroyed. The
        // windows are deleted before DestroyGUIStates, since State() is needed to reach them.
        SetGUIWindowHooks(GUIWindowHooks());
        WindowBody() = nullptr;
        delete State().windows;
        State().windows = nullptr;
        DestroyGUIStates();
        ClearGUIMaterialCache();
        ResetGUIPixelGrid();
        LegacyGUITest::TearDown();
    }
    GUIState& State() { return GetGUIState(); }
    InputEvent& Event() { return *State().currentEvent; }
    void SetEvent(int64_t type, Vector2f mouse)
    {
        Event().type = type;
        Event().mousePosition = mouse;
        Event().delta = Vector2f(0, 0);
    }
    // One layout pass in which the behaviour declares the windows given.
    void Layout(std::initializer_list<std::pair<int32_t, Rectf>> windows, const Matrix4x4f& matrix = Matrix4x4f::identity)
    {
        SetEvent(kGUILayout, Vector2f(0, 0));
        // Clears the used marks of windows from earlier passes. In a test's first layout there are
        // none, and DoGUIWindow makes the state below.
        if (State().windows != nullptr)
            State().windows->SendEventToWindows(State(), true, false);
        State().clipState.BeginOnGUI(Event());
        // Set before the declarations, because each one captures the matrix current at that
        // moment.
        State().clipState.SetUserMatrix(Event(), matrix);
        for (const auto& [id, rect] : windows)
        {
            GUIWindowDeclaration declaration;
            declaration.id = id;
            declaration.clientRect = rect;
            declaration.function = FakeFunction();
            DoGUIWindow(State(), declaration);
        }
        State().clipState.EndOnGUI(Event());
        State().clipState.BeginOnGUI(Event());
        // Removes what was not declared and runs the remaining windows once. It needs a window
        // state, so the first layout of a test has to declare at least one window.
        State().windows->RepaintAndLayoutWindows(State(), false);
        State().clipState.EndOnGUI(Event());
    }
    // An input event handed to the windows; the runs it caused.
    std::vector<int32_t> Send(int64_t type, Vector2f mouse)
    {
        SetEvent(type, mouse);
        // Layout runs the window functions too, so their entries are dropped to leave just those
        // of this event.
        WindowRuns().clear();
        State().windows->SendEventToWindows(State(), true, false);
        std::vector<int32_t> ids;
        for (const WindowRun& run : WindowRuns())
            ids.push_back(run.id);
        return ids;
    }
    // Ids from front to back, as the list stands after its last sort.
    std::vector<int32_t> Order() const
    {
        std::vector<int32_t> ids;
        for (const auto& window : GetGUIState().windows->GetWindows())
            ids.push_back(window->id);
        return ids;
    }
};

TEST_F(GUIWindowsTest, AClickInAnOverlapGoesToTheFrontWindowAndAClickOnTheBackOneBringsItForward)
{
    // Both windows are new with depth -1, so the stable sort keeps the declaration order and
    // window 1 is in front.
    Layout({{1, Rectf(0, 0, 100, 100)}, {2, Rectf(50, 50, 100, 100)}});
    EXPECT_EQ((std::vector<int32_t>{1, 2}), Order());

    // (75, 75) lies in both rects, which overlap from (50, 50) to (100, 100), so the order
    // decides.
    EXPECT_EQ((std::vector<int32_t>{1}), Send(kGUIMouseDown, Vector2f(75, 75)));
    EXPECT_EQ(1, State().windows->GetFocusedWindowID());
    EXPECT_EQ((std::vector<int32_t>{1, 2}), Order());

    // (140, 140) is inside window 2 alone, which spans 50 to 150. The press gives it depth -1 and
    // the sort puts it first.
    EXPECT_EQ((std::vector<int32_t>{2}), Send(kGUIMouseDown, Vector2f(140, 140)));
    EXPECT_EQ(2, State().windows->GetFocusedWindowID());
    EXPECT_EQ((std::vector<int32_t>{2, 1}), Order());
    // The same overlap point as before now reaches window 2, which shows that the hit test follows
    // the new order.
    EXPECT_EQ((std::vector<int32_t>{2}), Send(kGUIMouseDown, Vector2f(75, 75)));

    // Outside every window: nobody gets it and focus is cleared.
    EXPECT_TRUE(Send(kGUIMouseDown, Vector2f(400, 400)).empty());
    EXPECT_EQ(-1, State().windows->GetFocusedWindowID());
}

TEST_F(GUIWindowsTest, AnUndeclaredWindowDisappearsAndTakesTheFocusWithIt)
{
    Layout({{1, Rectf(0, 0, 100, 100)}, {2, Rectf(200, 0, 100, 100)}});
    Send(kGUIMouseDown, Vector2f(250, 50));
    ASSERT_EQ(2, State().windows->GetFocusedWindowID());
    // Window 2 keeps its cleared mark and is swept. As no listed window has the focused id any
    // more, focus falls back to -1.
    Layout({{1, Rectf(0, 0, 100, 100)}});
    EXPECT_EQ((std::vector<int32_t>{1}), Order());
    EXPECT_EQ(-1, State().windows->GetFocusedWindowID());
    // An unknown id answers an empty rect, which tells a removed window from one that merely lost
    // focus.
    EXPECT_EQ(Rectf(0, 0, 0, 0), State().windows->GetWindowRect(2));
    EXPECT_EQ(Rectf(0, 0, 100, 100), State().windows->GetWindowRect(1));
}

TEST_F(GUIWindowsTest, ARepaintDrawsBackToFrontAndHoverOnlyForTheWindowUnderTheMouse)
{
    Layout({{1, Rectf(0, 0, 100, 100)}, {2, Rectf(50, 50, 100, 100)}});
    std::vector<bool> hover;
    // Records the flag as it stands during each run, since the repaint loop changes it from window
    // to window.
    WindowBody() = [&hover](GUIWindow&) { hover.push_back(GetGUIState().eternal->allowHover); };
    SetEvent(kGUIRepaint, Vector2f(75, 75));
    WindowRuns().clear();
    State().clipState.BeginOnGUI(Event());
    State().windows->RepaintAndLayoutWindows(State(), false);
    State().clipState.EndOnGUI(Event());
    ASSERT_EQ(2u, WindowRuns().size());
    // Window 2 is behind, so it runs first and sees hover off. Window 1 is the topmost one under
    // (75, 75) and sees it on.
    EXPECT_EQ(2, WindowRuns()[0].id);
    EXPECT_EQ(1, WindowRuns()[1].id);
    EXPECT_EQ((std::vector<bool>{false, true}), hover);
    // After the loop hover is allowed again, as there is no modal window.
    EXPECT_TRUE(State().eternal->allowHover);
    EXPECT_EQ(1, State().mouseUsed);
}

TEST_F(GUIWindowsTest, DraggingFollowsTheMouseThroughTheInverseGUIMatrixAndSurvivesTheNextDeclaration)
{
    Matrix4x4f doubled;
    doubled.SetScale(Vector3f(2, 2, 1));
    Layout({{1, Rectf(10, 10, 50, 40)}}, doubled);
    // The body runs for every event type, so one DragWindow call serves the press, the drag and
    // the release.
    WindowBody() = [](GUIWindow&) { GetGUIState().windows->DragWindow(GetGUIState(), Rectf(0, 0, 50, 10)); };

    // The window covers (20, 20)-(120, 100) on screen; its title strip is the top 20 points.
    Send(kGUIMouseDown, Vector2f(30, 24));
    EXPECT_EQ(kGUIUsed, Event().type);
    EXPECT_NE(0, State().GetHotControl());
    Send(kGUIMouseDrag, Vector2f(70, 44));
    EXPECT_EQ(kGUIUsed, Event().type);
    // (70, 44) - (10, 4) = (60, 40), which the inverse matrix halves to (30, 20). The size stays
    // that of the press.
    EXPECT_EQ(Rectf(30, 20, 50, 40), State().windows->GetWindowRect(1));
    Send(kGUIMouseUp, Vector2f(70, 44));
    EXPECT_EQ(0, State().GetHotControl());

    // Declared again with its old client rect, it keeps where it was dragged to.
    WindowBody() = nullptr;
    Layout({{1, Rectf(10, 10, 50, 40)}}, doubled);
    EXPECT_EQ(Rectf(30, 20, 50, 40), State().windows->GetWindowRect(1));
    // The layout before this one used up the moved flag, so now the declared rect applies again.
    Layout({{1, Rectf(10, 10, 50, 40)}}, doubled);
    EXPECT_EQ(Rectf(10, 10, 50, 40), State().windows->GetWindowRect(1));
}

TEST_F(GUIWindowsTest, MisusesAreReportedWithTheirOwnMessages)
{
    LogCapture log;
    GUIState& state = State();
    // Made by hand because DragWindow is called before a declaration could create the state. With
    // no window running, it reports the error and returns.
    state.windows = new GUIWindowState();
    state.windows->DragWindow(state, Rectf(0, 0, 10, 10));
    EXPECT_EQ(1, log.Count("Dragwindow can only be called within a window callback"));

    GUIWindowDeclaration modal;
    modal.id = 5;
    modal.clientRect = Rectf(1, 2, 3, 4);
    modal.function = FakeFunction();
    modal.modal = true;
    DoGUIWindow(state, modal);
    GUIWindowDeclaration second = modal;
    second.id = 6;
    // Window 5 holds the modal slot, so window 6 is not created and its own client rect comes
    // back.
    EXPECT_EQ(Rectf(1, 2, 3, 4), DoGUIWindow(state, second));
    EXPECT_EQ(1, log.Count("You cannot show two modal windows at once"));
    GUIWindowDeclaration plain = second;
    plain.modal = false;
    // Now window 6 exists as an ordinary window, so declaring it modal next takes the other path:
    // it is refused as modal but stays in the list.
    DoGUIWindow(state, plain);
    DoGUIWindow(state, second);
    EXPECT_EQ(1, log.Count("Attempting to show modal windows at once; the newer windows will not be modal"));

    // A window declared from a window's own function.
    Rectf nested(9, 9, 9, 9);
    WindowBody() = [&nested](GUIWindow&) {
        GUIWindowDeclaration inner;
        inner.id = 7;
        inner.clientRect = Rectf(5, 5, 5, 5);
        nested = DoGUIWindow(GetGUIState(), inner);
    };
    SetEvent(kGUIRepaint, Vector2f(0, 0));
    // Runs window 5 alone, so the nested declaration happens once and its message is counted once.
    state.windows->RepaintModalWindow(state);
    EXPECT_EQ(Rectf(0, 0, 0, 0), nested);
    EXPECT_EQ(1, log.Count("GUI Error: You called GUI.Window inside a another window's function. Ensure to call it in a OnGUI code path."));
    // The refused declaration left no window 7 behind.
    EXPECT_EQ(Rectf(0, 0, 0, 0), state.windows->GetWindowRect(7));
}
} // namespace
