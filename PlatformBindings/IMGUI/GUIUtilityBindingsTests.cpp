/*
 * Runs the GUI utility calls, and the GUI text setter, by their registered names on small script
 * objects built for the tests. The fixture starts the runtime and the GUI states with an empty
 * event queue. The queue, the window list and the default skin outlive a single call, so teardown
 * clears them to keep one test from affecting the next.
 */
#include "PlatformBindings/IMGUI/GUIUtilityBindings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "PlatformBindings/IMGUI/GUITextBindings.h"
#include "Modules/IMGUI/GUIDefaultSkin.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIWindows.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace GUIUtilityBindingsTestClasses
{
// A script event: its first field is its native record.
class ScriptEvent : public ScriptRuntime::Object
{
public:
    // Has to be the first field, because PopEvent reads the address right behind the object
    // header.
    void* m_Ptr;
};
// A script GUI content with the three fields the window call reads.
class ScriptContent : public ScriptRuntime::Object
{
public:
    // The fields are found by the names registered below, so their order here does not matter.
    ScriptRuntime::Ref<System::String> m_Text;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_Image;
    ScriptRuntime::Ref<System::String> m_Tooltip;
};
} // namespace GUIUtilityBindingsTestClasses

NUVRO_SCRIPT_CLASS(GUIUtilityBindingsTestClasses::ScriptEvent, ScriptRuntime::Object, "Tests.dll", "Tests", "GUIUtilityBindingsEvent")
{
    c.Field("m_Ptr", &GUIUtilityBindingsTestClasses::ScriptEvent::m_Ptr);
}

NUVRO_SCRIPT_CLASS(GUIUtilityBindingsTestClasses::ScriptContent, ScriptRuntime::Object, "Tests.dll", "Tests", "GUIUtilityBindingsContent")
{
    c.Field("m_Text", &GUIUtilityBindingsTestClasses::ScriptContent::m_Text);
    c.Field("m_Image", &GUIUtilityBindingsTestClasses::ScriptContent::m_Image);
    c.Field("m_Tooltip", &GUIUtilityBindingsTestClasses::ScriptContent::m_Tooltip);
}

namespace
{
using ScriptArgument = ScriptRuntime::Object*;
using PopTarget = GUIUtilityBindingsTestClasses::ScriptEvent;
using WindowTitle = GUIUtilityBindingsTestClasses::ScriptContent;

// Counts calls of the debug-break hook. The variable outlives a test, so the one that uses it sets
// it to zero first.
int s_DebugBreaks = 0;

class GUIUtilityBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("GUI Utility Binding Tests");
        CreateGUIStates();
        // The queue is reached through a global accessor, so leftover events must go before a test
        // counts its own.
        GetGUIEventManager().ClearEvents();
        RegisterGUIUtilityInternalCalls();
    }
    void TearDown() override
    {
        GetGUIEventManager().ClearEvents();
        GUIState& state = GetGUIState();
        // The window list hangs off the current state, so it is deleted while that state still
        // exists. For tests that declared no window the pointer may be null, and deleting null
        // does nothing.
        delete state.windows;
        state.windows = nullptr;
        DestroyGUIStates();
        ResetEternalGUIState();
        ResetDefaultGUISkin();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
    }
    template<typename F>
    static F* Call(const char* name)
    {
        F* function = ScriptRuntime::FindInternalCall<F>(name);
        EXPECT_NE(nullptr, function) << name;
        return function;
    }
};

TEST_F(GUIUtilityBindingsTest, PopEventTakesTheFrontIntoTheTargetWithItsOwnCommandName)
{
    auto* pop = Call<bool(ScriptArgument)>("NuvroEngine.Event::PopEvent");
    ASSERT_NE(nullptr, pop);
    ScriptRuntime::Ref<PopTarget> target = ScriptRuntime::New<PopTarget>();
    // The test owns this record and destroys it at its end, since the script object only holds the
    // address.
    InputEvent* record = CreateStandaloneInputEvent(0);
    target->m_Ptr = record;
    // A marker value: it must survive the pop from the empty queue and be overwritten by 13 in the
    // first real one.
    record->keyCode = 42;

    EXPECT_FALSE(pop(target.Get())) << "an empty queue";
    EXPECT_EQ(42, record->keyCode) << "the target is left as it was";

    // The two events differ in display, type, key and command name, so the checks can tell which
    // one came out.
    InputEvent queued(1);
    queued.type = 4;
    queued.keyCode = 13;
    queued.mousePosition = Vector2f(3.0f, 4.0f);
    queued.SetCommandName("Copy");
    GetGUIEventManager().QueueEvent(queued);
    InputEvent second(0);
    second.type = 0;
    GetGUIEventManager().QueueEvent(second);

    EXPECT_FALSE(pop(nullptr)) << "no target takes nothing";
    ScriptRuntime::Ref<PopTarget> empty = ScriptRuntime::New<PopTarget>();
    EXPECT_FALSE(pop(empty.Get())) << "a target without a record takes nothing";
    ASSERT_EQ(2u, GetGUIEventManager().GetEventCount());

    EXPECT_TRUE(pop(target.Get()));
    EXPECT_EQ(4, record->type);
    EXPECT_EQ(13, record->keyCode);
    EXPECT_EQ(1, record->displayIndex);
    EXPECT_EQ(3.0f, record->mousePosition.x);
    EXPECT_STREQ("Copy", record->GetCommandName());
    // The pointers must differ, as the queued event and the popped record each have to hold the
    // name themselves.
    EXPECT_NE(queued.commandName, record->commandName) << "a copy of its own";
    EXPECT_EQ(1u, GetGUIEventManager().GetEventCount());
    EXPECT_TRUE(pop(target.Get()));
    EXPECT_EQ(0, record->type) << "oldest first";
    // The name "Copy" from the previous pop must not remain in the reused record.
    EXPECT_STREQ("", record->GetCommandName());
    EXPECT_FALSE(pop(target.Get()));
    DestroyStandaloneInputEvent(record);
}

TEST_F(GUIUtilityBindingsTest, TheClipboardRoundTripsTextThroughScriptStrings)
{
    auto* get = Call<System::String*()>("NuvroEngine.GUIUtility::get_systemCopyBuffer");
    auto* set = Call<void(System::String*)>("NuvroEngine.GUIUtility::set_systemCopyBuffer");
    ASSERT_FALSE(HasFailure());
    // The second text is 10 bytes but 7 characters in UTF-8, so mixing up the two counts would
    // show in the text read back.
    const char* texts[] = {"copied", "na\xC3\xAFve \xE2\x82\xAC", ""};
    for (const char* text : texts)
    {
        ScriptRuntime::Ref<System::String> value = System::String::New(text);
        set(value.Get());
        ScriptRuntime::Ref<System::String> read(get());
        ASSERT_NE(nullptr, read.Get()) << text;
        EXPECT_EQ(text, read->ToUtf8());
    }
    set(nullptr);
    ScriptRuntime::Ref<System::String> cleared(get());
    EXPECT_EQ("", cleared->ToUtf8()) << "a null string sets the empty text";
}

TEST_F(GUIUtilityBindingsTest, AWindowDeclaredFromScriptKeepsItsTitleAndIsNeverModal)
{
    auto* doWindow = Call<void(int32_t, int32_t, const Rectf*, ScriptArgument, ScriptArgument, ScriptArgument, ScriptArgument, bool, Rectf*)>("NuvroEngine.GUI::Internal_DoWindow_Injected");
    ASSERT_NE(nullptr, doWindow);
    ScriptRuntime::Ref<WindowTitle> title = ScriptRuntime::New<WindowTitle>();
    title->m_Text = System::String::New("Inventory");
    title->m_Tooltip = System::String::New("Your items");

    const Rectf client(10.0f, 20.0f, 100.0f, 50.0f);
    // Starts at -1 so that an unwritten result would show.
    Rectf result(-1.0f, -1.0f, -1.0f, -1.0f);
    // The title's image field was left null, which must arrive as image ID 0 in the window.
    doWindow(3, 77, &client, nullptr, title.Get(), nullptr, nullptr, false, &result);
    EXPECT_EQ(10.0f, result.x);
    EXPECT_EQ(50.0f, result.height);
    GUIWindowState* windows = GetGUIState().windows;
    ASSERT_NE(nullptr, windows);
    ASSERT_EQ(1u, windows->GetWindows().size());
    const GUIWindow& window = *windows->GetWindows()[0];
    EXPECT_EQ(3, window.id);
    EXPECT_EQ(77, window.instanceID);
    EXPECT_EQ(u"Inventory", window.title.text);
    EXPECT_EQ(u"Your items", window.title.tooltip);
    EXPECT_EQ(0, window.title.image);
    EXPECT_FALSE(windows->HasModalWindow());

    // A null title logs one warning and still declares the window, with an empty title. The
    // different ID, 4, makes it a second window.
    LogCapture log;
    doWindow(4, 77, &client, nullptr, nullptr, nullptr, nullptr, false, &result);
    EXPECT_EQ(1, log.Count("GUIContent is null. Use GUIContent.none."));
    EXPECT_EQ(2u, windows->GetWindows().size());
    EXPECT_TRUE(windows->GetWindows()[1]->title.text.empty());
}

void CountDebugBreak() { ++s_DebugBreaks; }

TEST_F(GUIUtilityBindingsTest, AMissingDefaultSkinIsAFatalErrorAndNull)
{
    auto* skin = Call<ScriptArgument(int32_t)>("NuvroEngine.GUIUtility::Internal_GetDefaultSkin");
    ASSERT_NE(nullptr, skin);
    s_DebugBreaks = 0;
    // Set for the two lookups only and taken off below, so it does not stay behind for other
    // tests.
    SetDebugBreakHook(&CountDebugBreak);
    LogCapture log;
    EXPECT_EQ(nullptr, skin(0));
    // The second miss has to log and break again, which gives the two counts of 2 below. The
    // different argument makes no difference.
    EXPECT_EQ(nullptr, skin(1)) << "a miss is not remembered";
    SetDebugBreakHook(nullptr);
    EXPECT_EQ(2, log.Count("Failed to find default skin in editor resources!"));
    EXPECT_EQ(2, s_DebugBreaks) << "logged as fatal";
}

TEST_F(GUIUtilityBindingsTest, SettingTheTextOfAGUITextWhoseElementIsGoneRaises)
{
    RegisterGUITextInternalCalls();
    auto* setText = Call<void(ScriptArgument, System::String*)>("NuvroEngine.GUIText::set_text");
    ASSERT_NE(nullptr, setText);
    ScriptRuntime::Ref<System::String> text = System::String::New("Score");
    ScriptRuntime::Ref<PopTarget> unbound = ScriptRuntime::New<PopTarget>();
    // Two ways to have no element: a null receiver, and an object of the event class whose pointer
    // was never set.
    for (ScriptArgument self : {static_cast<ScriptArgument>(nullptr), static_cast<ScriptArgument>(unbound.Get())})
    {
        // Starts fresh for each receiver, so the second cannot pass on the first one's result.
        std::string raised;
        try
        {
            setText(self, text.Get());
        }
        catch (const ScriptRuntime::ScriptException& exception)
        {
            raised = ScriptRuntime::GetObjectClass(exception.GetException())->FullName();
        }
        EXPECT_EQ("System.NullReferenceException", raised);
    }
}
} // namespace
