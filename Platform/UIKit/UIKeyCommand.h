#pragma once
// Key commands: the responder offers a list of them and the system calls the action of
// the command whose input and modifier flags match a key press of a hardware keyboard,
// again and again while the key is held (the system repeat). No key release is ever
// reported. The special inputs (arrows, escape) are constants compared by identity.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum UIKeyModifierFlags : int64_t
{
    UIKeyModifierAlphaShift = 1 << 16,
    UIKeyModifierShift = 1 << 17,
    UIKeyModifierControl = 1 << 18,
    UIKeyModifierAlternate = 1 << 19,
    UIKeyModifierCommand = 1 << 20,
    UIKeyModifierNumericPad = 1 << 21,
};

extern const char16_t* const UIKeyInputUpArrow;
extern const char16_t* const UIKeyInputDownArrow;
extern const char16_t* const UIKeyInputLeftArrow;
extern const char16_t* const UIKeyInputRightArrow;
extern const char16_t* const UIKeyInputEscape;

class UIKeyCommand
{
public:
    // The input is kept as given: a special input stays that very constant.
    static std::shared_ptr<const UIKeyCommand> keyCommandWithInput(const char16_t* input, int64_t modifierFlags);
    UIKeyCommand(const char16_t* input, int64_t modifierFlags);

    const char16_t* input() const { return m_Input; }
    const std::u16string& inputText() const { return m_Text; }
    int64_t modifierFlags() const { return m_ModifierFlags; }

private:
    const char16_t* m_Input;
    std::u16string m_Text;
    int64_t m_ModifierFlags;
};

typedef std::shared_ptr<const UIKeyCommand> UIKeyCommandRef;
typedef std::vector<UIKeyCommandRef> UIKeyCommandList;

// The command of a list a key press matches, as the system finds it: the same input
// text (or the same special constant) and the same modifier flags; null when none does.
UIKeyCommandRef FindMatchingKeyCommand(const UIKeyCommandList& commands, const char16_t* input, int64_t modifierFlags);
