// The script keyboard over the engine's keyboard calls and a recording shell keyboard:
// what opening hands the shell, the selection's range check, and the peer's one release.

#include "ScriptApi/CoreModule/TouchScreenKeyboard.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/RecordingKeyboardController.h"
#include "PlatformBindings/Core/ApplicationCallBindings.h"
#include "PlatformBindings/Device/DeviceBindings.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"

namespace KeyboardScriptTests
{
int s_Releases = 0;
// Replaces the engine's release call in one test, so it has to delete the peer as well as count;
// otherwise the peer would leak.
void CountedRelease(System::IntPtr peer)
{
    ++s_Releases;
    delete static_cast<IosTouchScreenKeyboard*>(peer.m_value);
}
} // namespace KeyboardScriptTests

namespace
{
using NuvroEngine::IntSpan;
using NuvroEngine::TouchScreenKeyboard;
using NuvroEngine::TouchScreenKeyboardType;
using ScriptRuntime::Ref;

// The class and, for argument errors, the parameter of what the call raised.
template<typename F>
std::string KeyboardErrorOf(F call)
{
    try
    {
        call();
    }
    catch (ScriptRuntime::ScriptException& exception)
    {
        // The cast happens before the class is known, so the pointer may only be used as an
        // ArgumentException once the name check below has confirmed the class.
        const auto* thrown = static_cast<const System::ArgumentException*>(exception.GetException());
        std::string text = ScriptRuntime::GetObjectClass(thrown)->FullName();
        // Only this class gets its parameter name appended; other exceptions compare by their bare
        // class name.
        if (text == "System.ArgumentNullException")
            text += " " + thrown->m_ParamName->ToUtf8();
        return text;
    }
    return "";
}

class KeyboardScriptTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the keyboard calls are
        // registered, and the controller is removed, while the script host is up.
        ScriptHostTest::SetUp();
        RegisterTouchScreenKeyboardInternalCalls();
        KeyboardScriptTests::s_Releases = 0;
    }
    void TearDown() override
    {
        // Each test keeps its recording shell in a local variable that is gone by now; clearing
        // the pointer keeps later tests from reaching a dead object.
        SetKeyboardController(nullptr);
        ScriptHostTest::TearDown();
    }
};

// No controller is set in this test, which is the state that yields status 2.
TEST_F(KeyboardScriptTest, StatusIsTwoWithoutTheShellsKeyboard)
{
    Ref<TouchScreenKeyboard> keyboard = TouchScreenKeyboard::Open(System::String::New("x"), TouchScreenKeyboardType::Default, false, false, false);
    EXPECT_EQ(keyboard->status(), 2);
    EXPECT_FALSE(TouchScreenKeyboard::visible());
    EXPECT_FALSE(keyboard->canGetSelection());
    EXPECT_FALSE(keyboard->canSetSelection());
}

TEST_F(KeyboardScriptTest, OpeningHandsTheShellItsTextAndTheShortFormsDefaults)
{
    RecordingKeyboardController shell;
    SetKeyboardController(&shell);
    Ref<TouchScreenKeyboard> keyboard = TouchScreenKeyboard::Open(System::String::New("Ada"), TouchScreenKeyboardType::EmailAddress, true, true, false, true);
    EXPECT_EQ(shell.text, "Ada");
    EXPECT_EQ(shell.placeholder, "");
    EXPECT_EQ(shell.limit, 0);
    EXPECT_EQ(shell.type, 7);
    EXPECT_TRUE(shell.multiline);
    // Pending shell requests are run before the keyboard's activity is checked; the text and
    // options above are expected as soon as Open returns.
    ProcessShellRequests();
    EXPECT_TRUE(keyboard->active());
    EXPECT_EQ(keyboard->status(), 0);
    EXPECT_FALSE(keyboard->done());

    keyboard->set_text(System::String::New("Grace"));
    struct Case { int32_t start, length; bool accepted; };
    // The text is now "Grace", so the limit is 5. {0, 5} and {5, 0} just fit, {1, 5} ends at 6,
    // two cases have a negative part, and the last would overflow a 32-bit sum.
    for (const Case& c : {Case{0, 5, true}, Case{5, 0, true}, Case{1, 5, false}, Case{-1, 1, false}, Case{0, -1, false}, Case{0x7fffffff, 1, false}})
    {
        // -9 is a marker no accepted case can produce, so finding it afterwards shows that a
        // refused selection never reached the shell.
        shell.selectionStart = shell.selectionLength = -9;
        EXPECT_EQ(KeyboardErrorOf([&] { keyboard->set_selection(IntSpan{c.start, c.length}); }), c.accepted ? "" : "System.ArgumentOutOfRangeException")
            << c.start << " " << c.length;
        EXPECT_EQ(shell.selectionStart, c.accepted ? c.start : -9);
    }
    // Set again because the loop ends on refused cases, which leave the marker in the shell.
    keyboard->set_selection(IntSpan{5, 0});
    const IntSpan selection = keyboard->selection();
    EXPECT_EQ(selection.start, 5);
    EXPECT_EQ(selection.length, 0);
}

TEST_F(KeyboardScriptTest, ADestroyedHandleRaisesForItsPeerAndIsNotDone)
{
    RecordingKeyboardController shell;
    SetKeyboardController(&shell);
    Ref<TouchScreenKeyboard> keyboard = TouchScreenKeyboard::Open(System::String::New("Ada"), TouchScreenKeyboardType::Default, false, false, false);
    // Makes done() true while the peer exists, so the false expected after Destroy() comes from
    // the missing peer and not from the keyboard's state.
    shell.status = 1;
    EXPECT_TRUE(keyboard->done());
    keyboard->Destroy();
    EXPECT_EQ(KeyboardErrorOf([&] { keyboard->text(); }), "System.ArgumentNullException _nuvro_self");
    EXPECT_EQ(KeyboardErrorOf([&] { keyboard->set_active(true); }), "System.ArgumentNullException _nuvro_self");
    EXPECT_FALSE(keyboard->done());
    keyboard->Destroy();
}

TEST_F(KeyboardScriptTest, ThePeerIsReleasedOnceByDestroyOrByTheFinaliser)
{
    // Registered after SetUp has installed the engine's own calls, and before either handle
    // releases its peer.
    ScriptRuntime::AddInternalCall("NuvroEngine.TouchScreenKeyboard::Internal_Destroy", &KeyboardScriptTests::CountedRelease);
    RecordingKeyboardController shell;
    SetKeyboardController(&shell);
    {
        Ref<TouchScreenKeyboard> destroyed = TouchScreenKeyboard::Open(System::String::New("a"), TouchScreenKeyboardType::Default, false, false, false);
        destroyed->Destroy();
        destroyed->Destroy();
        EXPECT_EQ(KeyboardScriptTests::s_Releases, 1);
        ProcessShellRequests();
    }
    // The handle has left its scope by now; the count stays at 1 because Destroy() had already
    // cleared the pointer the finaliser tests.
    EXPECT_EQ(KeyboardScriptTests::s_Releases, 1);
    {
        // Never destroyed explicitly: leaving the scope drops the only reference, and the count of
        // 2 shows that the finaliser released the peer.
        Ref<TouchScreenKeyboard> collected = TouchScreenKeyboard::Open(System::String::New("b"), TouchScreenKeyboardType::Default, false, false, false);
    }
    EXPECT_EQ(KeyboardScriptTests::s_Releases, 2);
    // Releasing a peer leaves the keyboard on screen alone.
    EXPECT_TRUE(shell.active);
}

// A plain TEST without the script host, since IsSupportedOn makes no engine call. The range from
// -1 to 39 also covers the neighbours of each supported code.
TEST(KeyboardSupport, OnlyThePhoneTabletAndTheirSiblingPlatformsHaveOne)
{
    for (int32_t platform = -1; platform < 40; ++platform)
        EXPECT_EQ(TouchScreenKeyboard::IsSupportedOn(platform), platform == 8 || platform == 11 || platform == 31 || platform == 32) << platform;
}

TEST_F(KeyboardScriptTest, ThisPlatformHasAKeyboard)
{
    // isSupported() asks the engine for the platform, a call the fixture's keyboard registration
    // is not relied on to provide.
    RegisterApplicationCallInternalCalls();
    EXPECT_TRUE(TouchScreenKeyboard::isSupported());
}
} // namespace
