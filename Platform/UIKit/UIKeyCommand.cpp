/*
 * Holds the special input constants, builds immutable key commands and finds the first one in a
 * list that matches a key press.
 */
#include "Platform/UIKit/UIKeyCommand.h"

// Private-use characters, as the system's own special inputs are.
const char16_t* const UIKeyInputUpArrow = u"\uF700";
const char16_t* const UIKeyInputDownArrow = u"\uF701";
const char16_t* const UIKeyInputLeftArrow = u"\uF702";
const char16_t* const UIKeyInputRightArrow = u"\uF703";
const char16_t* const UIKeyInputEscape = u"\x1B";

// Null input becomes empty text. m_Text is built from m_Input, so m_Input must stay declared
// before it.
UIKeyCommand::UIKeyCommand(const char16_t* input, int64_t modifierFlags)
    : m_Input(input != nullptr ? input : u""), m_Text(m_Input), m_ModifierFlags(modifierFlags)
{
}

UIKeyCommandRef UIKeyCommand::keyCommandWithInput(const char16_t* input, int64_t modifierFlags)
{
    return std::make_shared<const UIKeyCommand>(input, modifierFlags);
}

UIKeyCommandRef FindMatchingKeyCommand(const UIKeyCommandList& commands, const char16_t* input, int64_t modifierFlags)
{
    const std::u16string text(input != nullptr ? input : u"");
    for (const UIKeyCommandRef& command : commands)
    {
        // Flags must be equal as a whole: Shift does not match Shift with Command.
        if (command->modifierFlags() == modifierFlags && (command->input() == input || command->inputText() == text))
            return command;
    }
    return nullptr;
}
