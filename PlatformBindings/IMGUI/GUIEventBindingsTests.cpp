/*
 * Drives the event and GUI bindings the way scripts reach them, by looking each call up by name
 * and calling the returned function. The fixture starts a script domain and the GUI states for
 * each test and installs callbacks that count notifications. The tests then compare what the calls
 * answer with the native records and states behind them, covering a record's life from creation to
 * destruction, the current event outliving its record, and notifications sent for real changes
 * only.
 */
#include "PlatformBindings/IMGUI/GUIEventBindings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "Modules/IMGUI/GUIState.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace GUIEventBindingsTestClasses
{
// A script event: its first field is its native record.
class ScriptEvent : public ScriptRuntime::Object
{
public:
    // Has to stay the first field, because the bindings read the address directly behind the
    // object header and not by field name.
    void* m_Ptr;
};
} // namespace GUIEventBindingsTestClasses

using GUIEventBindingsTestClasses::ScriptEvent;

NUVRO_SCRIPT_CLASS(ScriptEvent, ScriptRuntime::Object, "Tests.dll", "Tests", "GUIEventBindingsEvent")
{
    c.Field("m_Ptr", &ScriptEvent::m_Ptr);
}

namespace
{
using Self = ScriptRuntime::Object*;

// The callback lambdas capture nothing, so they count in these statics; SetUp zeroes them to keep
// one test's counts out of the next.
int s_TakeCaptures = 0;
int s_RemoveCaptures = 0;
int s_ChangedMarks = 0;

class GUIEventBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hooks go in before the domain starts and come out after it has shut down. The calls
        // are registered last, once domain, states and callbacks are in place.
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("GUI Event Binding Tests");
        CreateGUIStates();
        s_TakeCaptures = s_RemoveCaptures = s_ChangedMarks = 0;
        GUIScriptCallbacks callbacks;
        callbacks.takeCapture = [] { ++s_TakeCaptures; };
        callbacks.removeCapture = [] { ++s_RemoveCaptures; };
        callbacks.markGUIChanged = [] { ++s_ChangedMarks; };
        SetGUIScriptCallbacks(callbacks);
        RegisterGUIEventInternalCalls();
    }
    void TearDown() override
    {
        // Empty callbacks replace the counting ones first, so nothing the rest of the teardown
        // does is counted.
        SetGUIScriptCallbacks(GUIScriptCallbacks());
        DestroyGUIStates();
        ResetEternalGUIState();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
    }
    template<typename F>
    static F* Call(const char* name)
    {
        // A fatal ASSERT cannot be used in a function that returns a value, so a missing call is
        // only recorded and null is returned. The tests therefore check HasFailure() before they
        // use the pointers.
        F* function = ScriptRuntime::FindInternalCall<F>(name);
        EXPECT_NE(nullptr, function) << name;
        return function;
    }
};

// Gives the full class name of the script exception the body raises, or an empty string when it
// returns normally. Other C++ exceptions pass through.
std::string RaisedBy(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        return ScriptRuntime::GetObjectClass(exception.GetException())->FullName();
    }
    return "";
}

TEST_F(GUIEventBindingsTest, AFreshRecordReadsItsDefaultsAndKeepsWhatIsWritten)
{
    auto* create = Call<System::IntPtr(int32_t)>("NuvroEngine.Event::Internal_Create");
    auto* destroy = Call<void(System::IntPtr)>("NuvroEngine.Event::Internal_Destroy");
    auto* rawType = Call<int32_t(Self)>("NuvroEngine.Event::get_rawType");
    auto* type = Call<int32_t(Self)>("NuvroEngine.Event::get_type");
    auto* commandName = Call<System::String*(Self)>("NuvroEngine.Event::get_commandName");
    auto* use = Call<void(Self)>("NuvroEngine.Event::Internal_Use");
    auto* setCharacter = Call<void(Self, char16_t)>("NuvroEngine.Event::set_character");
    auto* character = Call<int16_t(Self)>("NuvroEngine.Event::get_character");
    auto* setKeyCode = Call<void(Self, int32_t)>("NuvroEngine.Event::set_keyCode");
    auto* keyCode = Call<int32_t(Self)>("NuvroEngine.Event::get_keyCode");
    auto* setModifiers = Call<void(Self, int32_t)>("NuvroEngine.Event::set_modifiers");
    auto* modifiers = Call<int32_t(Self)>("NuvroEngine.Event::get_modifiers");
    ASSERT_FALSE(HasFailure());

    ScriptRuntime::Ref<ScriptEvent> event = ScriptRuntime::New<ScriptEvent>();
    event->m_Ptr = create(2).m_value;
    ASSERT_NE(nullptr, event->m_Ptr);
    EXPECT_EQ(2, static_cast<InputEvent*>(event->m_Ptr)->displayIndex);
    EXPECT_EQ(11, rawType(event.Get()));
    // The filtered and the raw type agree here, so the display's filter leaves the default type
    // alone.
    EXPECT_EQ(11, type(event.Get()));
    ScriptRuntime::Ref<System::String> name(commandName(event.Get()));
    ASSERT_NE(nullptr, name.Get());
    EXPECT_EQ("", name->ToUtf8());

    setCharacter(event.Get(), char16_t(0x8001));
    EXPECT_GT(0, character(event.Get())) << "read back sign-extended";
    // The largest 16-bit value must come back positive, unlike the character above, which is
    // sign-extended.
    setKeyCode(event.Get(), 0xFFFF);
    EXPECT_EQ(65535, keyCode(event.Get()));
    setModifiers(event.Get(), 6);
    EXPECT_EQ(6, modifiers(event.Get()));
    use(event.Get());
    EXPECT_EQ(12, rawType(event.Get()));

    destroy(System::IntPtr{event->m_Ptr});
    // Address 0 must be accepted without an exception.
    destroy(System::IntPtr{nullptr});
    // Destroying does not clear the script object's field. The test does it by hand, so that the
    // next read raises the exception instead of touching freed memory.
    event->m_Ptr = nullptr;
    EXPECT_EQ("System.ArgumentNullException", RaisedBy([&] { rawType(event.Get()); }));
    // A null object takes the other path to the same exception: there is no field to read at all.
    EXPECT_EQ("System.ArgumentNullException", RaisedBy([&] { use(nullptr); }));
}

TEST_F(GUIEventBindingsTest, DestroyingTheCurrentEventsRecordLeavesTheStateACopyOfItsOwn)
{
    auto* create = Call<System::IntPtr(int32_t)>("NuvroEngine.Event::Internal_Create");
    auto* destroy = Call<void(System::IntPtr)>("NuvroEngine.Event::Internal_Destroy");
    auto* makeCurrent = Call<void(System::IntPtr)>("NuvroEngine.Event::Internal_SetNativeEvent");
    ASSERT_FALSE(HasFailure());
    const System::IntPtr record = create(1);
    // A type other than the default 11, so that the copy checked below cannot be mistaken for a
    // fresh record.
    static_cast<InputEvent*>(record.m_value)->type = kGUIMouseDown;
    makeCurrent(record);
    GUIState& state = *GetGUIStateForDisplay(1);
    ASSERT_EQ(record.m_value, state.currentEvent);
    // This record is on the same display but was never made current, so destroying it must leave
    // the state's pointer alone.
    const System::IntPtr other = create(1);
    destroy(other);
    EXPECT_EQ(record.m_value, state.currentEvent) << "another record changes nothing";

    destroy(record);
    // Only the old address is compared, as the record itself is gone. The type and display read
    // next come from the state's own copy.
    ASSERT_NE(record.m_value, state.currentEvent);
    EXPECT_EQ(kGUIMouseDown, state.currentEvent->type);
    EXPECT_EQ(1, state.currentEvent->displayIndex);
}

TEST_F(GUIEventBindingsTest, MouseKeyboardAndChangedFlagTellTheScriptSideOfChangesOnly)
{
    auto* grab = Call<void(int32_t)>("NuvroEngine.GUI::GrabMouseControl");
    auto* hasMouse = Call<bool(int32_t)>("NuvroEngine.GUI::HasMouseControl");
    auto* release = Call<void()>("NuvroEngine.GUI::ReleaseMouseControl");
    auto* setChanged = Call<void(bool)>("NuvroEngine.GUI::set_changed");
    auto* changed = Call<bool()>("NuvroEngine.GUI::get_changed");
    auto* setKeyboard = Call<void(int32_t)>("NuvroEngine.GUIUtility::Internal_SetKeyboardControl");
    auto* keyboard = Call<int32_t()>("NuvroEngine.GUIUtility::Internal_GetKeyboardControl");
    auto* hot = Call<int32_t()>("NuvroEngine.GUIUtility::Internal_GetHotControl");
    auto* flashSpeed = Call<float()>("NuvroEngine.GUISettings::Internal_GetCursorFlashSpeed");
    auto* pageScrollbars = Call<bool()>("NuvroEngine.GUI::get_usePageScrollbars");
    auto* setColor = Call<void(const ColorRGBAf*)>("NuvroEngine.GUI::set_color_Injected");
    auto* getColor = Call<void(ColorRGBAf*)>("NuvroEngine.GUI::get_color_Injected");
    ASSERT_FALSE(HasFailure());

    // Captures are counted step by step: grabbing 5 takes one, grabbing 0 removes one, and
    // grabbing 7 then releasing brings the removals to 2.
    grab(5);
    EXPECT_EQ(1, s_TakeCaptures);
    EXPECT_TRUE(hasMouse(5));
    EXPECT_EQ(5, hot());
    grab(0);
    EXPECT_EQ(1, s_RemoveCaptures) << "control 0 releases the capture";
    EXPECT_FALSE(hasMouse(5));
    grab(7);
    release();
    EXPECT_EQ(2, s_RemoveCaptures);
    EXPECT_EQ(0, hot());

    setChanged(true);
    setChanged(true);
    EXPECT_EQ(1, s_ChangedMarks) << "marked once for one change";
    EXPECT_TRUE(changed());
    // Going back to false is a change too, so the count rises from 1 to 2.
    setChanged(false);
    EXPECT_EQ(2, s_ChangedMarks);

    // A negative ID is stored as 0, meaning no control, while 9 is kept as given.
    setKeyboard(-1);
    EXPECT_EQ(0, keyboard());
    setKeyboard(9);
    EXPECT_EQ(9, keyboard());

    // Red and alpha differ, so a mix-up of the two would show.
    const ColorRGBAf tint{0.5f, 0.25f, 1.0f, 0.75f};
    setColor(&tint);
    ColorRGBAf read{};
    getColor(&read);
    EXPECT_EQ(tint.r, read.r);
    EXPECT_EQ(tint.a, read.a);
    auto* windowRect = Call<void(int32_t, Rectf*)>("NuvroEngine.GUILayoutUtility::Internal_GetWindowRect_Injected");
    // This call was looked up after the HasFailure() check above, so it needs a null check of its
    // own.
    ASSERT_NE(nullptr, windowRect);
    // Starts with non-zero values, so the zeros below must have been written by the call; window
    // 77 was never declared.
    Rectf rect(1.0f, 2.0f, 3.0f, 4.0f);
    windowRect(77, &rect);
    EXPECT_EQ(0.0f, rect.x);
    EXPECT_EQ(0.0f, rect.y);
    EXPECT_EQ(0.0f, rect.width);
    EXPECT_EQ(0.0f, rect.height) << "an unknown window";
    EXPECT_EQ(2.0f, flashSpeed());
    EXPECT_TRUE(pageScrollbars());
}
} // namespace
