// Behaviours' OnGUI code on the real player loop, through the GUI module the player
// loads: queued events reach the script GUI after a layout pass, a button clicks on a
// release inside after a press inside and its events leave the queue, a label shows its
// tooltip on a repaint, what OnGUI throws is logged unless it leaves the pass, and the
// script style is the class whose fields the script host serializes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptApi/IMGUIModule/GUIScriptTestFixture.h"
#include "PlatformBindings/IMGUI/GUIEventBindings.h"
#include "PlatformBindings/IMGUI/GUIStyleBindings.h"
#include "PlatformBindings/IMGUI/GUIUtilityBindings.h"
#include "PlatformBindings/IMGUI/IMGUIRegistration.h"
#include "Modules/IMGUI/GUIDefaultSkin.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/BuiltinResourceRegistry.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TestPersistentManager.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/IMGUIModule/Event.h"
#include "ScriptApi/IMGUIModule/GUI.h"
#include "ScriptApi/IMGUIModule/GUIContent.h"
#include "ScriptApi/IMGUIModule/GUISkin.h"
#include "ScriptApi/IMGUIModule/GUIStyle.h"
#include "ScriptApi/IMGUIModule/GUIUtility.h"

namespace GUIScriptTestClasses
{
// A button above a label with a tooltip; after them it throws what it is told to.
class ButtonAndLabel : public NuvroEngine::NovaBehaviour
{
public:
    void OnGUI()
    {
        // The type is noted before any control runs, because a control that uses the event changes
        // its type to Used.
        s_Passes.push_back(int32_t(NuvroEngine::Event::current()->type()));
        if (NuvroEngine::GUI::Button(NuvroEngine::Rect{10.0f, 10.0f, 100.0f, 30.0f}, System::String::New("Go")))
            ++m_Clicks;
        auto tip = ScriptRuntime::New<NuvroEngine::GUIContent>(System::String::New(""), nullptr, System::String::New("Tip"));
        NuvroEngine::GUI::Label(NuvroEngine::Rect{10.0f, 50.0f, 100.0f, 20.0f}, tip, NuvroEngine::GUI::skin()->label());
        // The throw comes after both controls, so the button and the label have already handled
        // the event when the pass is cut short.
        if (s_Throw == 1)
            ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "the GUI code failed");
        // Value 2 raises the exception that means leaving the pass, which is treated as a signal
        // and not as an error.
        if (s_Throw == 2)
            ScriptRuntime::Raise(ScriptRuntime::New<NuvroEngine::AbortGUIPassException>().Get());
    }
    int32_t m_Clicks;
    static inline std::vector<int32_t> s_Passes;
    static inline int32_t s_Throw = 0;
};

// A window at (100, 100) whose function draws a button and a toggle below it, and which
// drags by any other press inside it.
class WindowUser : public NuvroEngine::NovaBehaviour
{
public:
    void OnGUI()
    {
        // The delegate is made on the first call and kept in a field, and the starting rect is set
        // with it, so later passes do not put a dragged window back at (100, 100).
        if (m_Function.Get() == nullptr)
        {
            m_Function = ScriptRuntime::New<NuvroEngine::GUI::WindowFunction>();
            m_Function->m_Function = ScriptRuntime::Delegate<void(int32_t)>(ScriptRuntime::Ref<WindowUser>(this), &WindowUser::DrawWindow);
            m_Rect = NuvroEngine::Rect{100.0f, 100.0f, 200.0f, 150.0f};
        }
        // The window's position comes back as the return value. Storing it and passing it in again
        // on the next pass is what lets a drag last.
        m_Rect = NuvroEngine::GUI::Window(7, m_Rect, m_Function, System::String::New("Win"));
    }
    void DrawWindow(int32_t id)
    {
        s_Windows.push_back(id);
        s_WindowSkin = NuvroEngine::GUI::skin().Get();
        // Positions here are relative to the window. With the window at (100, 100) the button
        // covers 105 to 155 across and 105 to 125 down on the screen, and the toggle covers 130 to
        // 150 down.
        if (NuvroEngine::GUI::Button(NuvroEngine::Rect{5.0f, 5.0f, 50.0f, 20.0f}, System::String::New("In")))
            ++m_Clicks;
        // The toggle returns its new state, so the result must be stored or the click would be
        // lost on the next pass.
        m_On = NuvroEngine::GUI::Toggle(NuvroEngine::Rect{5.0f, 30.0f, 50.0f, 20.0f}, m_On, NuvroEngine::GUIContent::empty(),
                                        NuvroEngine::GUI::skin()->button());
        // DragWindow comes last so that the button and the toggle get the press first. Called
        // before them, it would take presses meant for them.
        NuvroEngine::GUI::DragWindow();
    }
    ScriptRuntime::Ref<NuvroEngine::GUI::WindowFunction> m_Function;
    NuvroEngine::Rect m_Rect;
    int32_t m_Clicks;
    bool m_On;
    static inline std::vector<int32_t> s_Windows;
    // Kept just to compare its address with the skin the test expects; the tests do not read
    // through it.
    static inline ScriptRuntime::Object* s_WindowSkin = nullptr;
};

// The runtime's wrapper of an exception thrown by an invoked method.
class TargetInvocationException : public System::Exception
{
};

class StyleHolder : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<NuvroEngine::GUIStyle> m_Style;
    // Placed behind the style so that a read which takes too many or too few bytes for the style
    // shows up here as a wrong number.
    int32_t m_After;
};
} // namespace GUIScriptTestClasses

NUVRO_SCRIPT_CLASS(GUIScriptTestClasses::ButtonAndLabel, NuvroEngine::NovaBehaviour, "ScriptLoop.Tests.dll", "Tests", "ButtonAndLabel")
{
    // Only the instance field is listed. The static members are plain C++ state shared with the
    // tests and are no part of the script class.
    c.Field("m_Clicks", &GUIScriptTestClasses::ButtonAndLabel::m_Clicks);
    c.Method("OnGUI", &GUIScriptTestClasses::ButtonAndLabel::OnGUI);
}

NUVRO_SCRIPT_CLASS(GUIScriptTestClasses::WindowUser, NuvroEngine::NovaBehaviour, "ScriptLoop.Tests.dll", "Tests", "WindowUser")
{
    c.Field("m_Function", &GUIScriptTestClasses::WindowUser::m_Function);
    c.Field("m_Rect", &GUIScriptTestClasses::WindowUser::m_Rect);
    c.Field("m_Clicks", &GUIScriptTestClasses::WindowUser::m_Clicks);
    c.Field("m_On", &GUIScriptTestClasses::WindowUser::m_On);
    c.Method("OnGUI", &GUIScriptTestClasses::WindowUser::OnGUI);
}
// Registered under the namespace and name of the runtime's own wrapper, though in the tests'
// assembly. It lists no fields, since the inner exception it carries is inherited.
NUVRO_SCRIPT_CLASS(GUIScriptTestClasses::TargetInvocationException, System::Exception, "ScriptLoop.Tests.dll", "System.Reflection", "TargetInvocationException") {}
NUVRO_SCRIPT_CLASS(GUIScriptTestClasses::StyleHolder, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Tests", "StyleHolder")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Style", &GUIScriptTestClasses::StyleHolder::m_Style);
    c.Field("m_After", &GUIScriptTestClasses::StyleHolder::m_After);
}

namespace
{
using GUIScriptTestClasses::ButtonAndLabel;
using GUIScriptTestClasses::StyleHolder;
using GUIScriptTestClasses::WindowUser;

// Clears what ButtonAndLabel keeps in statics, so that a throw asked for by one test cannot reach
// the next. The counters and lists of WindowUser are cleared by the tests that read them.
class GUIScriptTest : public GUIScriptFixture
{
protected:
    void SetUp() override
    {
        GUIScriptFixture::SetUp();
        ButtonAndLabel::s_Passes.clear();
        ButtonAndLabel::s_Throw = 0;
    }
};

TEST_F(GUIScriptTest, AButtonClicksOnAReleaseInsideAfterAPressInsideAndItsEventsLeaveTheQueue)
{
    NovaBehaviour* behaviour = AddScript<ButtonAndLabel>("gui");
    m_Loop.Frame();
    ButtonAndLabel& script = ScriptOf<ButtonAndLabel>(behaviour);
    const struct
    {
        float downX, upX;
        bool press;
        int32_t clicks;
        size_t left;
    } cases[] = {
        {20.0f, 20.0f, true, 1, 0},     // press and release inside: both used
        {300.0f, 300.0f, true, 0, 2},   // outside: neither is the button's
        {20.0f, 300.0f, true, 0, 0},    // released outside: the button held the mouse
        {0.0f, 20.0f, false, 0, 1},     // a release without a press is not the button's
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.downX << " " << c.upX << " " << c.press);
        // The rows that miss the button leave events behind. Without this the next row would
        // replay them and count too many passes.
        GetGUIEventManager().ClearEvents();
        script.m_Clicks = 0;
        ButtonAndLabel::s_Passes.clear();
        if (c.press)
            Queue(kGUIMouseDown, c.downX, 20.0f);
        Queue(kGUIMouseUp, c.upX, 20.0f);
        m_Loop.Frame();
        EXPECT_EQ(c.clicks, script.m_Clicks);
        EXPECT_EQ(c.left, GetGUIEventManager().GetEventCount());
        // This holds for the third row too: a release outside gives no click but still frees the
        // mouse.
        EXPECT_EQ(0, HotControl()) << "the release lets the mouse go";
        // Every event is preceded by a layout pass.
        std::vector<int32_t> expected;
        if (c.press)
            expected = {int32_t(kGUILayout), int32_t(kGUIMouseDown)};
        // A row with a press expects four passes, layout, press, layout and release; the row
        // without one expects just the last two.
        expected.push_back(int32_t(kGUILayout));
        expected.push_back(int32_t(kGUIMouseUp));
        EXPECT_EQ(expected, ButtonAndLabel::s_Passes);
    }

    // Held between frames, the button owns the mouse.
    GetGUIEventManager().ClearEvents();
    // The press and the release now come in different frames, so the hot control has to outlast
    // the frame for the click to count. The last row above left m_Clicks at 0, so the 1 below is
    // this click alone.
    Queue(kGUIMouseDown, 20.0f, 20.0f);
    m_Loop.Frame();
    EXPECT_NE(0, HotControl());
    Queue(kGUIMouseUp, 20.0f, 20.0f);
    m_Loop.Frame();
    EXPECT_EQ(1, script.m_Clicks);
    EXPECT_EQ(0, HotControl());
}

TEST_F(GUIScriptTest, ALabelShowsItsTooltipOnARepaintWithTheMouseOverIt)
{
    AddScript<ButtonAndLabel>("gui");
    // The label covers 10 to 110 across and 50 to 70 down, so (20, 60) is over it and below the
    // button.
    Queue(kGUIMouseMove, 20.0f, 60.0f);
    m_Loop.Frame();
    EXPECT_EQ(std::vector<int32_t>{}, ButtonAndLabel::s_Passes) << "mouse moves never reach OnGUI";
    {
        LogCapture log;  // the button's text finds no font here
        // The frame above ran no OnGUI pass, so the repaint is asked for directly. It finds the
        // mouse where the move event left it.
        GetIMGUIModule()->GetManager().RepaintDisplay(0);
    }
    EXPECT_EQ((std::vector<int32_t>{int32_t(kGUILayout), int32_t(kGUIRepaint)}), ButtonAndLabel::s_Passes);
    EXPECT_EQ(u"Tip", GetGUIStateForDisplay(0)->mouseTooltip);
}

TEST_F(GUIScriptTest, WhatOnGUIThrowsIsLoggedUnlessItLeavesThePass)
{
    AddScript<ButtonAndLabel>("gui");
    m_Loop.Frame();
    // Once in the layout pass and once for the event.
    for (const auto& [thrown, logged] : {std::pair{1, 2}, std::pair{2, 0}})
    {
        SCOPED_TRACE(thrown);
        ButtonAndLabel::s_Throw = thrown;
        GetGUIEventManager().ClearEvents();
        // At (300, 300) neither control takes the press, so it stays in the queue and the next
        // round has to clear it.
        Queue(kGUIMouseDown, 300.0f, 300.0f);
        LogCapture log;
        m_Loop.Frame();
        EXPECT_EQ(logged, log.Count("the GUI code failed"));
        // The throw skips the rest of the pass, so the clip stack has to be emptied on the way
        // out. A clip left over would shift and cut whatever is drawn next.
        EXPECT_EQ(0u, GetGUIStateForDisplay(0)->clipState.GetCount()) << "the clips are emptied";
    }
}
TEST_F(GUIScriptTest, TheScriptStyleIsTheClassWhoseFieldsTheScriptHostWritesAndReadsBack)
{
    // The script host recognises a style field by this class, so the round trip below depends on
    // the two being the same.
    EXPECT_EQ(ScriptRuntime::ClassOf<NuvroEngine::GUIStyle>(), GetCoreModuleHostEntries().guiStyleClass);
    auto source = ScriptRuntime::New<StyleHolder>();
    source->m_Style = ScriptRuntime::New<NuvroEngine::GUIStyle>();
    source->m_Style->set_name(System::String::New("Box"));
    source->m_Style->set_fixedWidth(100.0f);
    source->m_After = 9;
    // The holder is written to bytes and read into a second, new holder, so whatever the copy
    // shows must have come through the stream.
    StreamWriteTransfer writer(0);
    TransferScriptInstance(kScriptTransferStreamWrite, &writer, source.Get(), ScriptRuntime::ClassOf<StyleHolder>(), nullptr);
    const std::vector<unsigned char> bytes = writer.GetData();

    // The copy starts without setting a style, so the read has to supply the style object as well
    // as its values.
    auto copy = ScriptRuntime::New<StyleHolder>();
    StreamReadTransfer reader(bytes.data(), bytes.size());
    LogCapture log;
    TransferScriptInstance(kScriptTransferStreamRead, &reader, copy.Get(), ScriptRuntime::ClassOf<StyleHolder>(), nullptr);
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_EQ(0, log.Count("Failed to call function because it was null")) << "a style without an after-read method runs nothing";
    ASSERT_NE(nullptr, copy->m_Style.Get());
    // Two styles sharing one native record would pass the value checks below, yet a change to one
    // would change the other.
    EXPECT_NE(source->m_Style->m_Ptr, copy->m_Style->m_Ptr) << "a record of its own";
    EXPECT_EQ("Box", copy->m_Style->name()->ToUtf8());
    EXPECT_EQ(100.0f, copy->m_Style->fixedWidth());
    // A correct 9 shows that the read ended exactly where the written style ended.
    EXPECT_EQ(9, copy->m_After);
}

TEST_F(GUIScriptTest, EndingAPassFromAnExceptionAnswersWhetherItWasTheSignalToLeave)
{
    using Wrapper = GUIScriptTestClasses::TargetInvocationException;
    // Each of the three helpers returns the base exception type, which is what lets the wrappers
    // nest to any depth in the table.
    auto abort = [] { return ScriptRuntime::Ref<System::Exception>(ScriptRuntime::New<NuvroEngine::AbortGUIPassException>()); };
    auto other = [] { return ScriptRuntime::CreateCorlibException("System", "InvalidOperationException", "other"); };
    auto wrap = [](ScriptRuntime::Ref<System::Exception> inner) {
        auto wrapper = ScriptRuntime::New<Wrapper>();
        // The inner exception is set directly on the inherited field, and null is allowed, as the
        // fourth row needs.
        wrapper->m_InnerException = std::move(inner);
        return ScriptRuntime::Ref<System::Exception>(wrapper);
    };
    const struct
    {
        const char* name;
        ScriptRuntime::Ref<System::Exception> exception;
        bool leaves;
    } cases[] = {
        {"the signal", abort(), true},
        {"wrapped once", wrap(abort()), true},
        {"wrapped twice", wrap(wrap(abort())), true},
        {"a wrapper without an inner exception", wrap(nullptr), false},
        {"another exception", other(), false},
        {"another exception wrapped", wrap(other()), false},
    };
    // The wrappers are opened one after another until something else is found: two layers around
    // the signal still answer true, while an empty wrapper or one around another exception answers
    // false.
    for (const auto& c : cases)
        EXPECT_EQ(c.leaves, NuvroEngine::GUIUtility::EndGUIFromException(c.exception)) << c.name;
}

TEST_F(GUIScriptTest, TheTemporaryContentIsOneObjectClearedAtTheEndOfEveryPass)
{
    using NuvroEngine::GUIContent;
    ScriptRuntime::Ref<GUIContent> first = GUIContent::TempFromText(System::String::New("one"));
    // Something is left in the tooltip on purpose, to show that the next TempFromText clears it
    // and does not only replace the text.
    first->m_Tooltip = System::String::New("left over");
    ScriptRuntime::Ref<GUIContent> second = GUIContent::TempFromText(System::String::New("two"));
    // Because both are one object, a caller has to finish with the temporary content before
    // anything asks for it again: here first now reads "two" as well.
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ("two", second->m_Text->ToUtf8());
    EXPECT_EQ("", second->m_Tooltip->ToUtf8());
    NuvroEngine::GUIUtility::EndGUI(0);
    // The end of the pass sets the text to null but the tooltip to an empty string, so code that
    // holds on to the object must expect a null text.
    EXPECT_EQ(nullptr, second->m_Text.Get());
    EXPECT_EQ("", second->m_Tooltip->ToUtf8());
    // The shared empty content is a separate object and must come through the clearing with its
    // text still empty and not null.
    EXPECT_EQ("", GUIContent::empty()->m_Text->ToUtf8());
}

TEST_F(GUIScriptTest, UsingARepaintOrLayoutEventWarnsAndStillMarksItUsed)
{
    using NuvroEngine::EventType;
    // The second number is how many warnings are expected: one each for a repaint and a layout,
    // none for a press.
    for (const auto& [type, warns] : {std::pair{EventType::Repaint, 1}, std::pair{EventType::Layout, 1}, std::pair{EventType::MouseDown, 0}})
    {
        auto event = ScriptRuntime::New<NuvroEngine::Event>();
        event->set_type(type);
        LogCapture log;
        event->Use();
        EXPECT_EQ(warns, log.CountOfType(kLogTypeWarning)) << int32_t(type);
        // The warning does not stop the call: the event is marked used in all three cases.
        EXPECT_EQ(EventType::Used, event->rawType()) << int32_t(type);
    }
}

TEST_F(GUIScriptTest, AWindowDeclaredInOnGUIRunsItsFunctionWithItsIdAndItsButtonClicks)
{
    NovaBehaviour* behaviour = AddScript<WindowUser>("windows");
    m_Loop.Frame();
    WindowUser& script = ScriptOf<WindowUser>(behaviour);
    GetGUIEventManager().ClearEvents();
    // The first frame may already have run the window function, so the list is emptied to hold
    // only the runs caused by the click.
    WindowUser::s_Windows.clear();
    // The window's button sits at (5, 5) inside the window at (100, 100).
    Queue(kGUIMouseDown, 110.0f, 110.0f);
    Queue(kGUIMouseUp, 110.0f, 110.0f);
    m_Loop.Frame();
    ASSERT_FALSE(WindowUser::s_Windows.empty());
    // The number of runs is left open, as the function runs in several passes; the check is that
    // each of them got ID 7.
    EXPECT_EQ(std::vector<int32_t>(WindowUser::s_Windows.size(), 7), WindowUser::s_Windows);
    EXPECT_EQ(1, script.m_Clicks);
    EXPECT_EQ(0u, GetGUIEventManager().GetEventCount());
    EXPECT_EQ(m_Skin->GetInstance(), WindowUser::s_WindowSkin) << "the function runs under the skin the window was declared with";
}

TEST_F(GUIScriptTest, AToggleFlipsOnAClickAndAPressElsewhereInTheWindowDragsIt)
{
    NovaBehaviour* behaviour = AddScript<WindowUser>("windows");
    m_Loop.Frame();
    WindowUser& script = ScriptOf<WindowUser>(behaviour);
    // Two clicks in a row show both directions: the state stored from the first is what the second
    // flips back.
    for (bool expected : {true, false})
    {
        GetGUIEventManager().ClearEvents();
        // The point (110, 135) is (10, 35) inside the window, which is on the toggle, whose height
        // runs from 30 to 50, and below the button, which ends at 25.
        Queue(kGUIMouseDown, 110.0f, 135.0f);
        Queue(kGUIMouseUp, 110.0f, 135.0f);
        m_Loop.Frame();
        EXPECT_EQ(expected, script.m_On);
        EXPECT_EQ(0, script.m_Clicks) << "the button above is not pressed";
    }

    GetGUIEventManager().ClearEvents();
    // The press is (150, 100) inside the window, clear of both controls, so it falls through to
    // DragWindow. The mouse then moves by (10, 15), which takes the window from (100, 100) to
    // (110, 115).
    Queue(kGUIMouseDown, 250.0f, 200.0f);
    Queue(kGUIMouseDrag, 260.0f, 215.0f);
    Queue(kGUIMouseUp, 260.0f, 215.0f);
    m_Loop.Frame();
    EXPECT_EQ(0u, GetGUIEventManager().GetEventCount()) << "the drag used all three";
    m_Loop.Frame();
    EXPECT_EQ(110.0f, script.m_Rect.x);
    EXPECT_EQ(115.0f, script.m_Rect.y);
    // The drag moves the window and must not resize it.
    EXPECT_EQ(200.0f, script.m_Rect.width);
}

// Controls and window calls driven by hand on the master event, as inside a pass.
class GUIControlTest : public GUIScriptTest
{
protected:
    void SetUp() override
    {
        GUIScriptTest::SetUp();
        // A depth of 1 stands for an open pass, which the controls called directly by these tests
        // expect. TearDown sets it back to 0 before the base fixture is taken down.
        GetGUIStateForDisplay(0)->guiDepth = 1;
        // Native depends on this call, since it reads the record behind the current event.
        NuvroEngine::Event::Internal_MakeMasterEventCurrent(0);
        // With null set, GUI::skin() gives the fixture's skin, which the window test below asserts
        // before it starts.
        NuvroEngine::GUI::set_skin(nullptr);
    }
    void TearDown() override
    {
        GetGUIStateForDisplay(0)->guiDepth = 0;
        GUIScriptTest::TearDown();
    }
    // Returns the native record behind the current script event, so a field written here is what
    // the controls read through Event in the same test.
    static InputEvent& Native() { return *static_cast<InputEvent*>(NuvroEngine::Event::current()->m_Ptr); }
};

TEST_F(GUIControlTest, AControlAnswersAReleaseOnlyAfterItsPressAndASpaceOnlyWithKeyboardFocus)
{
    using NuvroEngine::EventType;
    using NuvroEngine::GUI;
    using NuvroEngine::GUIUtility;
    // Any number would do, provided it differs from 0, which means no control, and from the 5 that
    // stands for another control below.
    constexpr int32_t kID = 77;
    const struct
    {
        const char* name;
        int64_t type;
        float x;
        int32_t hot, keyboard;
        char16_t character;
        bool on, result, changed, used;
        int32_t hotAfter;
    } cases[] = {
        {"press inside", kGUIMouseDown, 20, 0, 0, 0, false, false, false, true, kID},
        {"press outside", kGUIMouseDown, 300, 0, 0, 0, false, false, false, false, 0},
        {"release inside after the press", kGUIMouseUp, 20, kID, 0, 0, false, true, true, true, 0},
        {"a toggle flips back", kGUIMouseUp, 20, kID, 0, 0, true, false, true, true, 0},
        {"release outside after the press", kGUIMouseUp, 300, kID, 0, 0, false, false, false, true, 0},
        {"release inside without the press", kGUIMouseUp, 20, 0, 0, 0, false, false, false, false, 0},
        {"drag while held", kGUIMouseDrag, 300, kID, 0, 0, false, false, false, true, kID},
        {"space with keyboard focus", kGUIKeyDown, 300, 0, kID, u' ', false, true, true, true, 0},
        {"a toggle flips on a space", kGUIKeyDown, 300, 0, kID, u' ', true, false, true, true, 0},
        {"space without keyboard focus", kGUIKeyDown, 300, 0, 5, u' ', false, false, false, false, 0},
        {"another key with keyboard focus", kGUIKeyDown, 300, 0, kID, u'a', false, false, false, false, 0},
    };
    const NuvroEngine::Rect position{10.0f, 10.0f, 100.0f, 30.0f};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row sets the whole state it starts from, since the row before may have left the
        // control hot or the changed flag raised.
        GUIUtility::set_hotControl(c.hot);
        GUIUtility::set_keyboardControl(c.keyboard);
        GUI::set_changed(false);
        Native().type = c.type;
        Native().mousePosition = Vector2f(c.x, 20.0f);
        Native().character = int16_t(c.character);
        // The clip state takes the event in after its fields are written, so the mouse position
        // the control sees belongs to this row.
        GetGUIStateForDisplay(0)->clipState.BeginOnGUI(Native());
        EXPECT_EQ(c.result, GUI::DoControl(kID, c.on, NuvroEngine::GUIContent::empty(), GUI::skin()->button(), position));
        EXPECT_EQ(c.changed, GUI::changed());
        EXPECT_EQ(c.used, NuvroEngine::Event::current()->rawType() == EventType::Used);
        EXPECT_EQ(c.hotAfter, GUIUtility::hotControl());
    }
    GUIUtility::set_hotControl(0);
}

// A group takes the mouse when it has a content or a style of its own and the mouse is inside it.
// With the shared empty content and the none style it lets the press through to what lies behind.
TEST_F(GUIControlTest, AGroupWithNothingToShowNeverTakesTheMouse)
{
    using NuvroEngine::GUI;
    // A new style with nothing set is enough: what counts is that it is not the none style.
    auto boxed = ScriptRuntime::New<NuvroEngine::GUIStyle>();
    auto titled = ScriptRuntime::New<NuvroEngine::GUIContent>(System::String::New("title"));
    const struct
    {
        const char* name;
        Ref<NuvroEngine::GUIContent> content;
        Ref<NuvroEngine::GUIStyle> style;
        float x;
        int used;
    } cases[] = {
        {"empty content and no style", NuvroEngine::GUIContent::empty(), NuvroEngine::GUIStyle::none(), 20, 0},
        {"a style of its own", NuvroEngine::GUIContent::empty(), boxed, 20, 1},
        {"a content of its own", titled, NuvroEngine::GUIStyle::none(), 20, 1},
        {"the mouse outside", titled, boxed, 300, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GUIState& state = *GetGUIStateForDisplay(0);
        // The flag stays set once a control has taken the mouse, so it is reset for each row.
        state.mouseUsed = 0;
        Native().type = kGUIMouseDown;
        Native().mousePosition = Vector2f(c.x, 20.0f);
        state.clipState.BeginOnGUI(Native());
        GUI::BeginGroup(NuvroEngine::Rect{10.0f, 10.0f, 100.0f, 30.0f}, c.content, c.style);
        GUI::EndGroup();
        EXPECT_EQ(c.used, state.mouseUsed);
        // BeginGroup and EndGroup have to leave the clip stack as they found it, whether or not
        // the group took the mouse.
        EXPECT_EQ(0u, state.clipState.GetCount());
    }
}

// These two are globals because the window function is a lambda turned into a plain function
// pointer, which cannot capture the test's locals.
inline ScriptRuntime::Object* s_SkinInWindow = nullptr;
inline bool s_WindowRaises = false;

TEST_F(GUIControlTest, AWindowFunctionRunsInTheWindowsSkinAndTheCallersSkinComesBackEvenWhenItRaises)
{
    using NuvroEngine::GUI;
    Native().type = kGUIRepaint;
    ScriptRuntime::Object* callers = GUI::skin().Get();
    // Checked first, so that the window's skin below is known to differ from the caller's.
    ASSERT_EQ(m_Skin->GetInstance(), callers);
    ScriptRuntime::Ref<NuvroEngine::GUISkin> windowSkin = NuvroEngine::ScriptableObject::CreateInstance<NuvroEngine::GUISkin>();
    auto function = ScriptRuntime::New<GUI::WindowFunction>();
    function->m_Function = ScriptRuntime::Delegate<void(int32_t)>(+[](int32_t) {
        s_SkinInWindow = GUI::skin().Get();
        if (s_WindowRaises)
            ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "the window failed");
    });
    // The same call runs on the normal path and on the raising one. The skin has to be put back on
    // both, or the rest of the caller's OnGUI would draw with the window's skin.
    for (bool raises : {false, true})
    {
        SCOPED_TRACE(raises);
        s_WindowRaises = raises;
        // Reset so that the pointer noted in the first round cannot satisfy the check in the
        // second.
        s_SkinInWindow = nullptr;
        bool raised = false;
        try
        {
            GUI::CallWindowDelegate(function, 3, 0, windowSkin, 0, 0.0f, 0.0f, NuvroEngine::GUIStyle::none());
        }
        catch (const ScriptRuntime::ScriptException&)
        {
            raised = true;
        }
        // The exception has to reach the caller: putting the skin back must not swallow it.
        EXPECT_EQ(raises, raised);
        EXPECT_EQ(windowSkin.Get(), s_SkinInWindow);
        EXPECT_EQ(callers, GUI::skin().Get());
    }
    // The skin was created by this test, so the test destroys it.
    NuvroEngine::Object::DestroyImmediate(windowSkin.Get());
}
} // namespace
