/*
 * Drives the keyboard delegate through the free Keyboard functions, the text field's own edit
 * calls and the script object, and checks text, status, focus, layout and traits after each step.
 * Time is simulated: a fake clock feeds the delayed calls, so a delayed hide happens when a test
 * waits for it. The delegate is a single shared instance that the loops reopen for each row, and
 * the fixture destroys it between tests.
 */
#include "Classes/UI/Keyboard/KeyboardDelegate.h"

#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/IosTouchScreenKeyboard.h"
#include "Runtime/Input/FakeClock.h"
#include "Runtime/Input/PlatformInputHooks.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Starts each test with no delegate, a fresh system keyboard and an empty queue of delayed calls.
// The main view has a fixed size, and the layout test's expected numbers are worked out from it.
class KeyboardDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UIKeyboard::shared().ResetForTests();
        UIDelayedCalls::shared().ResetForTests();
        // The queue gets the address of a fixture member, so the clock outlives the test body and
        // the teardown that resets the queue.
        UIDelayedCalls::shared().SetClock(&m_Clock);
        SetKeyboardMainView(&m_MainView, 0.0f, 0.0f);
    }
    void TearDown() override
    {
        // The delegate goes first, while the main view, the delayed calls and the system keyboard
        // it works with are still set up.
        KeyboardDelegate::DestroyInstanceForTests();
        SetKeyboardMainView(nullptr, 0.0f, 0.0f);
        UIDelayedCalls::shared().ResetForTests();
        UIKeyboard::shared().ResetForTests();
    }
    // Opens the keyboard and shows it, as the shell does on the next tick.
    KeyboardDelegate& Open(const char* text, int32_t limit = 0, bool multiline = false, int32_t typeIndex = 0)
    {
        KeyboardCreate(typeIndex, true, multiline, false, false, text, "placeholder", limit);
        KeyboardShow();
        return KeyboardDelegate::Instance();
    }
    // Time passes and the run loop runs the delayed calls that fell due.
    void Wait(double seconds)
    {
        // The clock has to move before RunDue, which would otherwise judge the calls by the old
        // time.
        m_Clock.Advance(seconds);
        UIDelayedCalls::shared().RunDue();
    }

    FakeClock m_Clock;
    UIView m_MainView{CGRect{0, 0, 320, 568}};
};

TEST_F(KeyboardDelegateTest, TheCharacterLimitCutsTypingAndRefusesEmoji)
{
    struct Case { const char* opened; int32_t limit; const char16_t* typed; const char* expected; };
    // A change that would pass the limit is cut to the room left: "abc" with limit 5 has room for
    // 2, so "defg" adds "de". With an emoji in it nothing is kept, not even a leading "x" that
    // would have fitted. The heart alone makes 4 characters of 5 and passes; after "abcd" the
    // heart and "x" would make 6, so both are refused.
    const Case cases[] = {
        {"abc", 5, u"defg", "abcde"},
        {"abc", 5, u"de", "abcde"},
        {"abcde", 5, u"f", "abcde"},
        {"abc", 0, u"defghij", "abcdefghij"},
        // An emoji anywhere in a change over the limit refuses all of it.
        {"abc", 5, u"x\U0001F600y", "abc"},
        {"abc", 5, u"\u2764", "abc\u2764"},  // within the limit, anything goes
        {"abcd", 5, u"\u2764x", "abcd"},
        {"abc", 5, u"1\u20E3zz", "abc"},
    };
    for (const Case& c : cases)
    {
        KeyboardDelegate& keyboard = Open(c.opened, c.limit);
        keyboard.textField().Type(c.typed);
        EXPECT_EQ(KeyboardGetText(), c.expected) << c.opened << " + " << UTF16ToUTF8Text(c.typed);
    }
}

TEST_F(KeyboardDelegateTest, DeletingIsNeverBlockedAndOutsideRangesAreRefused)
{
    KeyboardDelegate& keyboard = Open("abc", 3);
    // Text set from code is not cut: six characters stand in a field limited to 3, which gives the
    // deletion below a text that is over the limit both before and after it.
    KeyboardSetText("abcdef");
    keyboard.textField().Type(u"");  // backspace
    EXPECT_EQ(KeyboardGetText(), "abcde");
    // Replaces "bcd" by one letter, 5 - 3 + 1 = 3 characters, which just meets the limit.
    keyboard.textField().Replace(NSRange{1, 3}, u"Z");
    EXPECT_EQ(KeyboardGetText(), "aZe");
    // Against the three characters of "aZe": an end at 7, a negative start, a start past the end,
    // and a negative length. Each must leave the text untouched.
    const NSRange outside[] = {{2, 5}, {-1, 1}, {4, 0}, {0, -1}};
    for (NSRange range : outside)
    {
        keyboard.textField().Replace(range, u"!");
        EXPECT_EQ(KeyboardGetText(), "aZe") << range.location << " " << range.length;
    }
}

TEST_F(KeyboardDelegateTest, DoneCancelAndLostFocus)
{
    struct Case { void (*finish)(KeyboardDelegate&); int32_t status; const char* text; };
    // Each row ends the input in another way. Only cancelling goes back to the text the keyboard
    // was opened with; done, the return key and hiding keep what was typed.
    const Case cases[] = {
        {[](KeyboardDelegate& k) { k.textInputDone(); }, kKeyboardDone, "hello world"},
        {[](KeyboardDelegate& k) { k.textField().TapReturn(); }, kKeyboardDone, "hello world"},
        {[](KeyboardDelegate& k) { k.textInputCancel(); }, kKeyboardCanceled, "hello"},
        {[](KeyboardDelegate&) { KeyboardHide(); }, kKeyboardLostFocus, "hello world"},
    };
    for (const Case& c : cases)
    {
        KeyboardDelegate& keyboard = Open("hello");
        // From the second round on, this also shows that reopening clears the finished status of
        // the round before.
        EXPECT_EQ(KeyboardGetStatus(), kKeyboardVisible);
        EXPECT_TRUE(keyboard.textField().isFirstResponder());
        keyboard.textField().Type(u" world");
        c.finish(keyboard);
        // Focus is given up by a delayed call, so time has to pass before the field can be seen to
        // have lost it.
        Wait(0.1);
        EXPECT_EQ(KeyboardGetStatus(), c.status);
        EXPECT_EQ(KeyboardGetText(), c.text);
        EXPECT_FALSE(keyboard.textField().isFirstResponder());
        // A finished status stays until the keyboard opens again.
        keyboard.textInputDone();
        // A late done must not turn a canceled or lost-focus result into a completed one.
        EXPECT_EQ(KeyboardGetStatus(), c.status);
    }
}

TEST_F(KeyboardDelegateTest, HidingAndShowingWithinTheDelayKeepsTheKeyboardUp)
{
    KeyboardDelegate& keyboard = Open("text");
    keyboard.hide();
    // Shorter than the hide delay, so show() arrives while the hide is still pending and must call
    // it off. The longer wait after it would have let a surviving hide run.
    Wait(0.03);
    keyboard.show();
    Wait(0.1);
    EXPECT_TRUE(keyboard.textField().isFirstResponder());
    EXPECT_TRUE(KeyboardIsActive());

    keyboard.hide();
    // The field still has focus at 0.04 seconds and has lost it at 0.06, so the delay lies between
    // the two.
    Wait(0.04);
    EXPECT_TRUE(keyboard.textField().isFirstResponder());
    Wait(0.02);
    EXPECT_FALSE(keyboard.textField().isFirstResponder());
}

TEST_F(KeyboardDelegateTest, RotationLeavesActiveAlone)
{
    KeyboardDelegate& keyboard = Open("text");
    ASSERT_TRUE(keyboard.active());
    KeyboardDelegate::StartReorientation();
    // The same notification is posted twice. During the reorientation it must be ignored, since
    // the keyboard is only being moved; afterwards it means a real hide and clears active.
    UIKeyboard::shared().post(UIKeyboardWillHideNotification, UIKeyboard::shared().HiddenFrame());
    EXPECT_TRUE(keyboard.active());
    KeyboardDelegate::FinishReorientation();
    UIKeyboard::shared().post(UIKeyboardWillHideNotification, UIKeyboard::shared().HiddenFrame());
    EXPECT_FALSE(keyboard.active());
}

TEST_F(KeyboardDelegateTest, TheFieldSitsAboveTheKeyboard)
{
    KeyboardDelegate& keyboard = Open("text");
    // The system keyboard is 216 points high at the bottom of a 568-point window.
    EXPECT_EQ(keyboard.fieldToolbar().frame().y, 568.0f - 216.0f - 40.0f);
    EXPECT_EQ(keyboard.textFieldWidthConstraint(), 320.0f - 174.0f);
    // The area covers toolbar and keyboard together: it starts at 312 and is 256 high, reaching
    // the window's bottom edge at 568.
    const CGRect area = keyboard.queryArea();
    EXPECT_EQ(area.y, 568.0f - 216.0f - 40.0f);
    EXPECT_EQ(area.height, 216.0f + 40.0f);
}

TEST_F(KeyboardDelegateTest, HiddenInputDependsOnTheKeyboardType)
{
    struct Case { int32_t typeIndex; bool hidden; int64_t returnKey; };
    // Index 4 is the number pad, 11 the decimal pad; 0 the default keyboard.
    const Case cases[] = {{0, true, 9}, {4, false, 0}, {11, false, 0}, {3, true, 9}};
    for (const Case& c : cases)
    {
        KeyboardSetInputHidden(true);
        KeyboardDelegate& keyboard = Open("", 0, false, c.typeIndex);
        keyboard.updateInputHidden();
        EXPECT_EQ(keyboard.isInputHidden(), c.hidden) << c.typeIndex;
        EXPECT_EQ(keyboard.textField().returnKeyType, c.returnKey) << c.typeIndex;
        EXPECT_EQ(keyboard.fieldToolbar().isHidden(), c.hidden);
        // The request is made apart from opening the keyboard, so it is withdrawn here and not
        // left on for whatever opens next.
        KeyboardSetInputHidden(false);
    }
}

TEST_F(KeyboardDelegateTest, ParametersBecomeTraits)
{
    struct Case { int32_t typeIndex; bool autocorrection; bool alert; int64_t keyboardType; int64_t correction; int64_t appearance; int64_t capitalization; };
    // Type 8 falls back to keyboard type 0, as does the out-of-range 99, and 11 maps to 8.
    // Autocorrection switched off gives 1, not 0, and the alert flag sets appearance 1. Types 3, 7
    // and 10 switch capitalization off.
    const Case cases[] = {
        {0, true, false, 0, 0, 0, 2}, {3, false, true, 3, 1, 1, 0}, {7, true, false, 7, 0, 0, 0}, {8, true, false, 0, 0, 0, 2},
        {10, true, false, 10, 0, 0, 0}, {11, true, false, 8, 0, 0, 2}, {99, true, false, 0, 0, 0, 2},
    };
    for (const Case& c : cases)
    {
        // There is no KeyboardShow here: the traits must be in place as soon as the keyboard is
        // created.
        KeyboardCreate(c.typeIndex, c.autocorrection, false, true, c.alert, "t", "p", 0);
        const UITextInputView& field = KeyboardDelegate::Instance().textField();
        EXPECT_EQ(field.keyboardType, c.keyboardType) << c.typeIndex;
        EXPECT_EQ(field.autocorrectionType, c.correction);
        EXPECT_EQ(field.keyboardAppearance, c.appearance);
        EXPECT_EQ(field.autocapitalizationType, c.capitalization) << c.typeIndex;
        EXPECT_TRUE(field.secureTextEntry);
        EXPECT_EQ(UTF16ToUTF8Text(field.placeholder()), "p");
    }
    // Multi-line edits in the text view, which has no placeholder.
    KeyboardCreate(0, true, true, false, false, "lines", "p", 0);
    EXPECT_EQ(KeyboardDelegate::Instance().inputView(), &KeyboardDelegate::Instance().textView());
    EXPECT_EQ(UTF16ToUTF8Text(KeyboardDelegate::Instance().textView().text()), "lines");
}

TEST_F(KeyboardDelegateTest, ProgrammingErrorsAreReported)
{
    LogCapture log;
    KeyboardDelegate::Initialize();
    // The first call creates the instance silently; only the repeated one is reported.
    EXPECT_EQ(log.Records().size(), 0u);
    KeyboardDelegate::Initialize();
    EXPECT_TRUE(log.Contains("[KeyboardDelegate Initialize] called after creating keyboard"));
    {
        KeyboardDelegate second;
    }
    EXPECT_TRUE(log.Contains("You can have only one instance of KeyboardDelegate"));
}

TEST_F(KeyboardDelegateTest, WithoutAnInstanceAndThroughTheScriptObject)
{
    EXPECT_EQ(KeyboardGetStatus(), kKeyboardCanceled);
    EXPECT_FALSE(KeyboardIsActive());
    // Starting from 7 proves that the call writes zeros and does not merely leave the variables
    // alone.
    int32_t start = 7, length = 7;
    KeyboardGetSelection(start, length);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(length, 0);
    KeyboardShow();
    // Showing without a keyboard must not create one as a side effect.
    EXPECT_EQ(KeyboardDelegate::InstanceIfCreated(), nullptr);

    InstallShellKeyboardController();
    IosTouchScreenKeyboard script(core::string("caf\xC3\xA9"), 0, true, false, false, false, core::string(""), 0);
    // Shown at the next tick, not inside the script call.
    EXPECT_FALSE(KeyboardDelegate::Instance().textField().isFirstResponder());
    // Stands in for the next tick, which nothing else runs in this test.
    KeyboardShow();
    EXPECT_TRUE(script.IsActive());
    EXPECT_EQ(std::string(script.GetText().c_str()), "caf\xC3\xA9");
    script.SetSelection(1, 2);
    script.GetSelection(start, length);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(length, 2);
    script.SetActive(false);
    // No time has passed: the status changes at once, although focus is lost only after the delay.
    EXPECT_EQ(script.GetStatus(), kKeyboardLostFocus);

    // A scene load closes an open keyboard through the engine's hook.
    IosTouchScreenKeyboard reopened(core::string("x"), 0, true, false, false, false, core::string(""), 0);
    EXPECT_EQ(reopened.GetStatus(), kKeyboardVisible);
    ClosePlatformKeyboard();
    EXPECT_EQ(reopened.GetStatus(), kKeyboardLostFocus);
    RemoveShellKeyboardController();
    // With the controller removed the hook has nothing to close, and the call must simply return.
    ClosePlatformKeyboard();
}
} // namespace
