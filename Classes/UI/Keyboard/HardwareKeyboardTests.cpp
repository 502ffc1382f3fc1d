#include "Classes/UI/Keyboard/HardwareKeyboard.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Classes/UI/Keyboard/KeyboardDelegate.h"
#include "Classes/UI/Keyboard/KeyboardTestSupport.h"
#include "Runtime/Input/FakeClock.h"

namespace
{
TEST(HardwareKeyboard, CommandsBecomeKeyCodes)
{
    struct Case { const char16_t* input; int64_t flags; int32_t code; };
    const Case cases[] = {
        {u"a", 0, 'a'}, {u"5", 0, '5'}, {u"5", UIKeyModifierNumericPad, 261}, {u"0", UIKeyModifierNumericPad, 256},
        {u"A", UIKeyModifierShift, kKeyLeftShift}, {u"\r", 0, kKeyReturn}, {u"\r", UIKeyModifierNumericPad, kKeypadEnter},
        {u"*", UIKeyModifierNumericPad, KeyNameToCode("[*]")}, {u".", UIKeyModifierNumericPad, KeyNameToCode("[.]")},
        {u"=", UIKeyModifierNumericPad, kKeypadEquals}, {u"\b", 0, kKeyBackspace}, {u"\t", 0, kKeyTab}, {u" ", 0, kKeySpace},
        {UIKeyInputUpArrow, 0, kKeyUpArrow}, {UIKeyInputDownArrow, 0, kKeyDownArrow}, {UIKeyInputLeftArrow, 0, kKeyLeftArrow},
        {UIKeyInputRightArrow, 0, kKeyRightArrow}, {UIKeyInputEscape, 0, kKeyEscape},
        {u"", UIKeyModifierAlphaShift, kKeyCapsLock}, {u"", UIKeyModifierControl, kKeyLeftControl}, {u"", UIKeyModifierAlternate, kKeyLeftAlt},
        {u"", UIKeyModifierCommand, kKeyLeftCommand}, {u"", 0, 0},
        // The special constants count by identity, not by their text; characters beyond
        // ASCII have no key.
        {u"\uF700", 0, 0}, {u"\u00E9", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HardwareKeyboard::KeyCodeForCommand(UIKeyCommand(c.input, c.flags)), c.code) << int(c.input[0]) << " " << c.flags;
}

TEST(HardwareKeyboard, TheCommandListHas126DistinctCommands)
{
    const UIKeyCommandList commands = HardwareKeyboard::createKeyboard();
    ASSERT_EQ(commands.size(), 126u);
    std::set<std::pair<std::u16string, int64_t>> distinct;
    for (const UIKeyCommandRef& command : commands)
        distinct.insert({command->inputText(), command->modifierFlags()});
    // The second backslash is the one repeat.
    EXPECT_EQ(distinct.size(), 125u);
}

class HardwareKeyboardTest : public KeyboardInputTest
{
protected:
    // One display-link tick at the given time: the release check, then the frame's end.
    void Tick(double time)
    {
        m_Clock.Set(time);
        m_Keys.processKeyboard();
    }
    void Press(const char16_t* input, int64_t flags, double time)
    {
        m_Clock.Set(time);
        m_Keys.handleCommand(UIKeyCommand(input, flags));
    }

    FakeClock m_Clock;
    HardwareKeyboard m_Keys{&m_Clock};
};

TEST_F(HardwareKeyboardTest, ATapIsReleasedOnTheFirstTickAfterHalfASecond)
{
    Press(u"a", 0, 10.0);
    EXPECT_TRUE(m_Input->GetKeyDown('a'));
    EXPECT_EQ(std::string(m_Input->GetInputString().c_str()), "a");
    m_Input->InputEndFrame();
    const double ticks[] = {10.1, 10.3, 10.5};
    for (double time : ticks)
    {
        Tick(time);
        EXPECT_TRUE(m_Input->GetKey('a')) << time;
        EXPECT_FALSE(m_Input->GetKeyUp('a'));
    }
    Tick(10.52);
    EXPECT_TRUE(m_Input->GetKeyUp('a'));
    EXPECT_FALSE(m_Keys.IsHeld('a'));
}

TEST_F(HardwareKeyboardTest, SystemRepeatKeepsTheKeyHeld)
{
    Press(UIKeyInputLeftArrow, 0, 1.0);
    m_Input->InputEndFrame();
    for (double time = 1.3; time < 3.0; time += 0.3)
    {
        Press(UIKeyInputLeftArrow, 0, time);
        Tick(time + 0.01);
        EXPECT_TRUE(m_Input->GetKey(kKeyLeftArrow)) << time;
        EXPECT_FALSE(m_Input->GetKeyDown(kKeyLeftArrow)) << "a repeat is no new press";
    }
    // The last repeat came at 2.8.
    Tick(3.3);
    EXPECT_TRUE(m_Input->GetKey(kKeyLeftArrow));
    Tick(3.31);
    EXPECT_FALSE(m_Input->GetKey(kKeyLeftArrow));
}

TEST_F(HardwareKeyboardTest, KeysAreReleasedInCodeOrder)
{
    Press(u"z", 0, 1.0);
    Press(u"b", 0, 1.0);
    Press(u"", UIKeyModifierShift, 1.0);
    GetGUIEventManager().ClearEvents();
    Tick(2.0);
    std::vector<int> released;
    InputEvent event(0);
    while (GetGUIEventManager().PopEvent(event))
    {
        EXPECT_EQ(event.type, 5);
        released.push_back(event.keyCode);
    }
    EXPECT_EQ(released, (std::vector<int>{'b', 'z', kKeyLeftShift}));
}

TEST_F(HardwareKeyboardTest, NoCommandsWhileTheOnScreenKeyboardShows)
{
    // Before any keyboard opened the commands are offered.
    EXPECT_NE(m_Keys.keyCommands(), nullptr);
    KeyboardCreate(0, true, false, false, false, "", "", 0);
    EXPECT_EQ(m_Keys.keyCommands(), nullptr);
    KeyboardDelegate::Instance().textInputDone();
    const UIKeyCommandList* commands = m_Keys.keyCommands();
    ASSERT_NE(commands, nullptr);
    EXPECT_EQ(commands->size(), 126u);
    // A key press finds its command in the list.
    const UIKeyCommandRef match = FindMatchingKeyCommand(*commands, u"5", UIKeyModifierNumericPad);
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(HardwareKeyboard::KeyCodeForCommand(*match), 261);
}

TEST_F(HardwareKeyboardTest, WithoutTheClassicInputManagerKeysReachOnlyTheNewInput)
{
    static std::vector<int32_t> s_NewInputKeys;
    s_NewInputKeys.clear();
    SetNewInputKeyHandlers([](int32_t code, bool down) { s_NewInputKeys.push_back(down ? code : -code); }, nullptr);
    m_Settings->m_DisableOldInputManagerSupport = true;
    Press(u"q", 0, 1.0);
    Tick(2.0);
    EXPECT_FALSE(m_Input->GetKeyDown('q'));
    EXPECT_FALSE(m_Input->GetKeyUp('q'));
    EXPECT_EQ(s_NewInputKeys, (std::vector<int32_t>{'q', -'q'}));
    SetNewInputKeyHandlers(nullptr, nullptr);
}
} // namespace
