/*
 * Turns the key commands of a view into key down and key up reports. keyCommands offers the list
 * to match; a matched command enters handleCommand, which maps it to a code, reports a new key
 * down and stamps its time in m_HeldKeys. A repeat only renews the stamp, and processKeyboard
 * reports up the keys whose stamp has grown too old. Both go through ReportHardwareKey, and
 * without regular calls of processKeyboard a key would stay down.
 */
#include "Classes/UI/Keyboard/HardwareKeyboard.h"

#include <iterator>
#include <vector>

#include "Classes/UI/Keyboard/KeyboardDelegate.h"
#include "Platform/Base/Clock.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
constexpr double kReleaseAfterSeconds = 0.5;

NewInputKeyHandler s_NewInputKeys = nullptr;
NewInputKeyCommandHandler s_NewInputCommands = nullptr;

// Missing settings count as on, so keys still reach the input manager.
bool IsClassicInputManagerOn()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings == nullptr || !settings->m_DisableOldInputManagerSupport;
}

// The main-row keys, then the shifted ones, then space, tab, return, backspace and a
// second backslash.
constexpr const char16_t* kPlainInputs[] = {
    u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"0", u"-", u"=", u"q", u"w", u"e", u"r", u"t", u"y", u"u", u"i", u"o", u"p",
    u"[", u"]", u"a", u"s", u"d", u"f", u"g", u"h", u"j", u"k", u"l", u";", u"'", u"\\", u"`", u"z", u"x", u"c", u"v", u"b", u"n", u"m",
    u",", u".", u"/", u"!", u"@", u"#", u"$", u"%", u"^", u"&", u"*", u"(", u")", u"_", u"+", u"{", u"}", u":", u"\"", u"|", u"<", u">",
    u"?", u"~", u" ", u"\t", u"\r", u"\b", u"\\",
};
constexpr const char16_t* kNumericPadInputs[] = {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"0", u"-", u"=", u"*", u"+", u"/", u".", u"\r"};
constexpr const char16_t* kShiftedLetters[] = {u"Q", u"W", u"E", u"R", u"T", u"Y", u"U", u"I", u"O", u"P", u"A", u"S", u"D",
                                               u"F", u"G", u"H", u"J", u"K", u"L", u"Z", u"X", u"C", u"V", u"B", u"N", u"M"};
constexpr int64_t kSingleModifiers[] = {UIKeyModifierAlphaShift, UIKeyModifierShift, UIKeyModifierControl, UIKeyModifierAlternate, UIKeyModifierCommand};
static_assert(std::size(kPlainInputs) == 73 && std::size(kNumericPadInputs) == 17 && std::size(kShiftedLetters) == 26);

struct NamedModifier
{
    int64_t flag;
    int32_t code;
};
// Later flags override earlier ones.
constexpr NamedModifier kModifierKeys[] = {
    {UIKeyModifierAlphaShift, kKeyCapsLock}, {UIKeyModifierShift, kKeyLeftShift}, {UIKeyModifierControl, kKeyLeftControl},
    {UIKeyModifierAlternate, kKeyLeftAlt}, {UIKeyModifierCommand, kKeyLeftCommand},
};
} // namespace

HardwareKeyboard::HardwareKeyboard(Clock* clock) : m_Clock(clock != nullptr ? clock : &GetSystemClock())
{
}

double HardwareKeyboard::Now() const
{
    return m_Clock->GetElapsedSeconds();
}

UIKeyCommandList HardwareKeyboard::createKeyboard()
{
    UIKeyCommandList commands;
    // 73 plain, 17 numeric pad and 26 shifted inputs, 4 arrows with escape, and 5 lone modifiers
    // make 126; a longer or shorter table changes this sum and the static_assert.
    commands.reserve(126);
    for (const char16_t* input : kPlainInputs)
        commands.push_back(UIKeyCommand::keyCommandWithInput(input, 0));
    for (const char16_t* input : kNumericPadInputs)
        commands.push_back(UIKeyCommand::keyCommandWithInput(input, UIKeyModifierNumericPad));
    for (const char16_t* input : kShiftedLetters)
        commands.push_back(UIKeyCommand::keyCommandWithInput(input, UIKeyModifierShift));
    for (const char16_t* input : {UIKeyInputUpArrow, UIKeyInputDownArrow, UIKeyInputLeftArrow, UIKeyInputRightArrow, UIKeyInputEscape})
        commands.push_back(UIKeyCommand::keyCommandWithInput(input, 0));
    // A lone modifier has no text, so KeyCodeForCommand starts from 0 and takes the code from the
    // flag alone.
    for (int64_t modifier : kSingleModifiers)
        commands.push_back(UIKeyCommand::keyCommandWithInput(u"", modifier));
    return commands;
}

const UIKeyCommandList* HardwareKeyboard::keyCommands()
{
    // A keyboard that was never opened shows nothing, so its first status does not keep
    // the hardware keys away.
    if (KeyboardDelegate::Instance().isShowing())
        return nullptr;
    if (!m_CommandsBuilt)
    {
        m_Commands = createKeyboard();
        m_CommandsBuilt = true;
    }
    // Points at the member, so the list lives only as long as this object.
    return &m_Commands;
}

int32_t HardwareKeyboard::KeyCodeForCommand(const UIKeyCommand& command)
{
    const std::u16string& input = command.inputText();
    // The first character is cut to its low byte and read as signed: "a" gives 97, while 0xE9
    // gives -23, which the range check turns into 0.
    int32_t code = input.empty() ? 0 : int32_t(static_cast<int8_t>(static_cast<uint8_t>(input[0])));
    if (!isValidCodeForButton(code))
        code = 0;

    const int64_t flags = command.modifierFlags();
    // Shift together with control first gives kKeyLeftShift, then kKeyLeftControl, which stays.
    for (const NamedModifier& modifier : kModifierKeys)
    {
        if ((flags & modifier.flag) != 0)
            code = modifier.code;
    }

    // Replaces the code found so far: the pad's "5" arrives as 53 and leaves as kKeypad0 + 5, and
    // its minus is looked up under the name "[-]".
    if ((flags & UIKeyModifierNumericPad) != 0 && !input.empty())
    {
        const char16_t key = input[0];
        if (key == u'\r')
            code = KeyNameToCode("enter");
        else if (key == u'*' || key == u'+' || key == u'-' || key == u'.' || key == u'/')
        {
            const char name[] = {'[', char(key), ']', '\0'};
            code = KeyNameToCode(name);
        }
        else if (key >= u'0' && key <= u'9')
            code = kKeypad0 + (key - u'0');
        else if (key == u'=')
            code = KeyNameToCode("equals");
    }

    struct Special { const char16_t* input; int32_t code; };
    const Special specials[] = {{UIKeyInputUpArrow, kKeyUpArrow}, {UIKeyInputDownArrow, kKeyDownArrow}, {UIKeyInputRightArrow, kKeyRightArrow},
                                {UIKeyInputLeftArrow, kKeyLeftArrow}, {UIKeyInputEscape, kKeyEscape}};
    // Checked last, so an arrow or escape wins over the code taken from the first character of its
    // input constant.
    for (const Special& special : specials)
    {
        if (command.input() == special.input)
            code = special.code;
    }
    return code;
}

void HardwareKeyboard::handleCommand(const UIKeyCommand& command)
{
    if (s_NewInputCommands != nullptr)
        s_NewInputCommands(command);
    const int32_t code = KeyCodeForCommand(command);
    auto held = m_HeldKeys.find(code);
    if (held != m_HeldKeys.end())
    {
        // The system's repeat: the key stays down.
        held->second = Now();
        return;
    }
    ReportHardwareKey(code, true);
    m_HeldKeys.emplace(code, Now());
}

void HardwareKeyboard::processKeyboard()
{
    if (m_HeldKeys.empty())
        return;
    const double now = Now();
    std::vector<int32_t> released;
    for (const auto& [code, lastSeen] : m_HeldKeys)
    {
        // Strictly more than the limit: a key last seen at 10.25 is still held at 10.75 and goes
        // up at the first tick after that.
        if (now - lastSeen > kReleaseAfterSeconds)
            released.push_back(code);
    }
    // The codes were gathered first because erasing within the map's own loop would invalidate its
    // iterator. Each key is erased before its report, so a handler that asks IsHeld is already
    // told false.
    for (int32_t code : released)
    {
        m_HeldKeys.erase(code);
        ReportHardwareKey(code, false);
    }
}

void ReportHardwareKey(int32_t code, bool down)
{
    if (s_NewInputKeys != nullptr)
        s_NewInputKeys(code, down);
    // The setting silences only the input manager; the new input system's handler has been called
    // by now.
    if (!IsClassicInputManagerOn())
        return;
    if (InputManager* input = GetInputManagerPtr())
        input->ProcessKeyEvent(code, down);
}

void SetNewInputKeyHandlers(NewInputKeyHandler keyHandler, NewInputKeyCommandHandler commandHandler)
{
    // Both handlers are replaced together, and a null one is skipped from then on.
    s_NewInputKeys = keyHandler;
    s_NewInputCommands = commandHandler;
}
