// The input field's editing: the per-frame drain of the GUI event queue while focused,
// the key table, typing through validation, the clipboard and the caret moves.

#include <algorithm>
#include <array>
#include <string>

#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/IMGUIModule/GUIUtility.h"
#include "ScriptApi/UI/Controls/InputField.h"
#include "ScriptApi/UI/EventSystem/BaseInputModule.h"
#include "ScriptApi/UI/EventSystem/EventSystem.h"

namespace NuvroEngine::UI
{
namespace
{
// Word moves stop one past these.
constexpr std::array<char16_t, 6> kWordSeparators = {u' ', u'.', u',', u'\t', u'\r', u'\n'};
// Longer texts refuse further typing, keeping the label's layout within the vertex cap.
constexpr int32_t kMaxTypedLength = 16381;
// Event types are compared as plain integers in OnUpdateSelected, so these two must keep the
// values of the engine's event numbering.
constexpr int32_t kValidateCommandType = 13;
constexpr int32_t kExecuteCommandType = 14;
constexpr std::u16string_view kSelectAllCommand = u"SelectAll";

// Key codes of the engine's key numbering.
constexpr int32_t kBackspaceKey = 8;
constexpr int32_t kReturnKey = 13;
constexpr int32_t kEscapeKey = 27;
constexpr int32_t kLetterAKey = 97;
constexpr int32_t kLetterCKey = 99;
constexpr int32_t kLetterVKey = 118;
constexpr int32_t kLetterXKey = 120;
constexpr int32_t kDeleteKey = 127;
constexpr int32_t kKeypadEnterKey = 271;
constexpr int32_t kUpArrowKey = 273;
constexpr int32_t kDownArrowKey = 274;
constexpr int32_t kRightArrowKey = 275;
constexpr int32_t kLeftArrowKey = 276;
constexpr int32_t kHomeKey = 278;
constexpr int32_t kEndKey = 279;

// The modifiers are bits that can be combined: 3 is shift with control. They are tested with a
// mask and not by equality.
constexpr int32_t kShiftModifier = 1;
constexpr int32_t kControlModifier = 2;
constexpr int32_t kAltModifier = 4;
constexpr int32_t kCommandModifier = 8;

// Reads a null text as an empty one. The view does not own its characters, so a method that edits
// copies them into a u16string before ReplaceText swaps the string out.
std::u16string_view EditedView(const Ref<System::String>& text)
{
    return text.Get() != nullptr ? text->View() : std::u16string_view();
}

bool IsWordSeparator(char16_t c)
{
    return std::find(kWordSeparators.begin(), kWordSeparators.end(), c) != kWordSeparators.end();
}
} // namespace

Ref<System::String> InputField::clipboard()
{
    return NuvroEngine::GUIUtility::systemCopyBuffer();
}

void InputField::set_clipboard(Ref<System::String> value)
{
    NuvroEngine::GUIUtility::set_systemCopyBuffer(std::move(value));
}

// Null when there is no current event system or it has no input module, so callers have to check
// the result.
Ref<BaseInput> InputField::input()
{
    Ref<EventSystem> system = EventSystem::current();
    if (system == nullptr || system->currentInputModule() == nullptr)
        return nullptr;
    return system->currentInputModule()->input();
}

// Falls back to the engine's own input when no module supplies a source. A null composition is
// replaced by the empty string, because KeyPressed asks for its length without a check.
Ref<System::String> InputField::compositionString()
{
    Ref<BaseInput> source = input();
    Ref<System::String> composition = source != nullptr ? source->compositionString() : NuvroEngine::Input::compositionString();
    return composition.Get() != nullptr ? composition : System::String::Empty();
}

// False wherever an on-screen keyboard is supported. Both Append overloads refuse then, so typed
// and pasted characters do not enter the text through them.
bool InputField::InPlaceEditing()
{
    return !NuvroEngine::TouchScreenKeyboard::isSupported();
}

// Counts UTF-16 units, the same units in which the caret positions index the text.
int32_t InputField::TextLength() const
{
    return static_cast<int32_t>(EditedView(m_Text).size());
}

// Swaps the string and nothing else: the caret positions, the change callback and the label are
// left to the caller.
void InputField::ReplaceText(std::u16string value)
{
    m_Text = System::String::NewUtf16(value);
}

// Drains the GUI event queue once per call while the field is focused. Key presses go to
// KeyPressed, and its Finish result ends the edit at once, leaving later events in the queue. The
// event data is marked used even when the queue was empty.
void InputField::OnUpdateSelected(Ref<BaseEventData> eventData)
{
    if (!isFocused())
        return;
    // One event record, made at the first edit and reused for every event after.
    if (m_ProcessingEvent == nullptr)
        m_ProcessingEvent = ScriptRuntime::New<NuvroEngine::Event>();
    bool consumedEvent = false;
    bool finished = false;
    while (NuvroEngine::Event::PopEvent(m_ProcessingEvent))
    {
        const int32_t rawType = static_cast<int32_t>(m_ProcessingEvent->rawType());
        if (rawType == static_cast<int32_t>(NuvroEngine::EventType::KeyDown))
        {
            consumedEvent = true;
            if (KeyPressed(m_ProcessingEvent) == EditState::Finish)
            {
                // The edit is ended before the label is refreshed, so the label is built for the
                // unfocused state, which shows the text from its start.
                DeactivateInputField();
                UpdateLabel();
                finished = true;
                break;
            }
        }
        const int32_t type = static_cast<int32_t>(m_ProcessingEvent->type());
        // Both the validate and the execute event select everything. Getting both is harmless, as
        // selecting all twice gives the same positions.
        if (type == kValidateCommandType || type == kExecuteCommandType)
        {
            if (EditedView(m_ProcessingEvent->commandName()) == kSelectAllCommand)
            {
                SelectAll();
                consumedEvent = true;
            }
        }
    }
    // One refresh covers the whole batch of keys. Handlers such as SelectAll, MoveLeft and Insert
    // do not refresh the label themselves and depend on this call.
    if (!finished && consumedEvent)
        UpdateLabel();
    eventData->Use();
}

// Works in two stages. Key codes with an editing meaning are handled in the switch and return,
// while those that break out of it go on to be treated as typed characters. Finish tells
// OnUpdateSelected to end the edit.
InputField::EditState InputField::KeyPressed(Ref<NuvroEngine::Event> e)
{
    const int32_t modifiers = e->modifiers();
    // On macOS the command key takes the part that control plays elsewhere.
    const bool commandFamily = NuvroEngine::SystemInfo::operatingSystemFamily() == NuvroEngine::OperatingSystemFamily::MacOSX;
    const bool ctrl = (modifiers & (commandFamily ? kCommandModifier : kControlModifier)) != 0;
    const bool shift = (modifiers & kShiftModifier) != 0;
    const bool alt = (modifiers & kAltModifier) != 0;
    // The letter shortcuts need the control key alone. With control and alt both held, as for some
    // keyboard layouts' extra characters, the letter keys fall through to typing.
    const bool ctrlOnly = ctrl && !alt && !shift;

    switch (e->keyCode())
    {
    case kBackspaceKey:
        Backspace();
        return EditState::Continue;
    case kDeleteKey:
        ForwardSpace();
        return EditState::Continue;
    case kHomeKey:
        MoveTextStart(shift);
        return EditState::Continue;
    case kEndKey:
        MoveTextEnd(shift);
        return EditState::Continue;
    case kLetterAKey:
        if (ctrlOnly)
        {
            SelectAll();
            return EditState::Continue;
        }
        break;
    case kLetterCKey:
        if (ctrlOnly)
        {
            // A password is not given out: the clipboard receives an empty string. Copying without
            // a selection does the same, so either way the previous clipboard content is replaced.
            set_clipboard(m_InputType != InputType::Password ? GetSelectedString() : System::String::Empty());
            return EditState::Continue;
        }
        break;
    case kLetterVKey:
        if (ctrlOnly)
        {
            // Pasting runs through the string overload of Append, so each character meets the same
            // validation and length limit as a typed one.
            Append(clipboard());
            return EditState::Continue;
        }
        break;
    case kLetterXKey:
        if (ctrlOnly)
        {
            // The selection must reach the clipboard before Delete removes it. In a read-only
            // field Delete does nothing, so cutting then works as a copy.
            set_clipboard(m_InputType != InputType::Password ? GetSelectedString() : System::String::Empty());
            Delete();
            // Raised whether or not anything was cut.
            SendOnValueChanged();
            UpdateLabel();
            return EditState::Continue;
        }
        break;
    case kLeftArrowKey:
        MoveLeft(shift, ctrl);
        return EditState::Continue;
    case kRightArrowKey:
        MoveRight(shift, ctrl);
        return EditState::Continue;
    case kUpArrowKey:
        MoveUp(shift);
        return EditState::Continue;
    case kDownArrowKey:
        MoveDown(shift);
        return EditState::Continue;
    case kReturnKey:
    case kKeypadEnterKey:
        // Return ends the edit in single-line and submitting fields. In a MultiLineNewline field
        // it breaks out of the switch and is inserted below as a line break.
        if (m_LineType != LineType::MultiLineNewline)
            return EditState::Finish;
        break;
    case kEscapeKey:
        // Set before returning, so the flag is already in place when OnUpdateSelected calls
        // DeactivateInputField.
        m_WasCanceled = true;
        return EditState::Finish;
    default:
        break;
    }

    char16_t c = e->character();
    // This has to come before IsValidChar, which accepts tabs and line feeds for any field.
    if (!multiLine() && (c == u'\t' || c == u'\r' || c == u'\n'))
        return EditState::Continue;
    // Carriage return and code 3 are turned into a line feed, so that typed line breaks are stored
    // in one form.
    if (c == u'\r' || c == 3)
        c = u'\n';
    if (IsValidChar(c))
        Append(c);
    // While an input method is composing, key events arrive without a character. The label is
    // refreshed so that the pending composition shows before anything is committed to the text.
    if (c == 0 && compositionString()->Length() > 0)
        UpdateLabel();
    return EditState::Continue;
}

// Tab and line feed are accepted before the font is asked, since they need no glyph. Any other
// character needs a font that has it, so without a text component or font only those two pass.
bool InputField::IsValidChar(char16_t c)
{
    if (c == 127)
        return false;
    if (c == u'\t' || c == u'\n')
        return true;
    if (m_TextComponent == nullptr || m_TextComponent->font() == nullptr)
        return false;
    return m_TextComponent->font()->HasCharacter(c);
}

Ref<System::String> InputField::GetSelectedString()
{
    if (!HasSelection())
        return System::String::Empty();
    // The caret may be on either side of the selection's other end, hence the min and max.
    // Positions 5 and 2 on abcdef give cde. Both ends are cut to the text's length, as substr
    // throws when its start lies beyond the end.
    const int32_t start = std::min(caretPositionInternal(), caretSelectPositionInternal());
    const int32_t end = std::max(caretPositionInternal(), caretSelectPositionInternal());
    const std::u16string_view text = EditedView(m_Text);
    const size_t from = std::min(static_cast<size_t>(start), text.size());
    const size_t to = std::min(static_cast<size_t>(end), text.size());
    return System::String::NewUtf16(std::u16string(text.substr(from, to - from)));
}

// Drops control characters other than tab, carriage return and line feed, then hands the rest on
// one at a time. The change callback is therefore raised for each accepted character and not once
// for the whole string.
void InputField::Append(Ref<System::String> input)
{
    if (m_ReadOnly || !InPlaceEditing())
        return;
    const std::u16string characters(EditedView(input));
    for (char16_t c : characters)
    {
        if (c >= u' ' || c == u'\t' || c == u'\r' || c == u'\n')
            Append(c);
    }
}

void InputField::Append(char16_t input)
{
    // Surrogate halves are refused singly, so a character that UTF-16 stores as a pair cannot be
    // entered here.
    if ((input >= 0xD800 && input <= 0xDFFF) || m_ReadOnly)
        return;
    // The length is compared with greater-than, so a text of exactly 16381 still takes one more
    // character. A selection is still counted, because it is removed only later, in Insert.
    if (TextLength() > kMaxTypedLength || !InPlaceEditing())
        return;
    // Validation sees the text with the selection still in it, and the lower end of the selection
    // as the place of insertion. A callback takes precedence over the built-in rules. Either may
    // swap the character for another, and a result of 0 refuses it.
    const int32_t insertionPoint = std::min(selectionFocusPosition(), selectionAnchorPosition());
    if (static_cast<bool>(m_OnValidateInput))
        input = m_OnValidateInput(m_Text, insertionPoint, input);
    else if (m_CharacterValidation != CharacterValidation::None)
        input = Validate(m_Text, insertionPoint, input);
    if (input == 0)
        return;
    Insert(input);
}

void InputField::Insert(char16_t c)
{
    if (m_ReadOnly)
        return;
    // Typing over a selection replaces it: the selection goes even when the limit then
    // refuses the character, and that deletion is a change worth reporting.
    const bool removedSelection = HasSelection();
    Delete();
    // The limit is checked after the deletion, so a full field can still have characters replaced.
    // With a limit of 3, typing x over the b of abc first leaves ac and then gives axc.
    if (m_CharacterLimit > 0 && TextLength() >= m_CharacterLimit)
    {
        if (removedSelection)
            SendOnValueChanged();
        return;
    }
    std::u16string text(EditedView(m_Text));
    const size_t at = std::min(static_cast<size_t>(m_CaretPosition), text.size());
    text.insert(at, 1, c);
    ReplaceText(std::move(text));
    // Both ends go one past the new character. Moving only one of them would leave a selection
    // behind, which the next typed character would replace.
    const int32_t next = caretPositionInternal() + 1;
    SetCaretPositionInternal(next);
    SetCaretSelectPositionInternal(next);
    SendOnValueChanged();
}

// Removes the selected text without raising the change callback or refreshing the label, which
// callers do as they need. Without a selection it does nothing, so Insert can call it
// unconditionally.
void InputField::Delete()
{
    if (m_ReadOnly || !HasSelection())
        return;
    std::u16string text(EditedView(m_Text));
    const int32_t anchor = caretPositionInternal();
    const int32_t focus = caretSelectPositionInternal();
    const int32_t length = static_cast<int32_t>(text.size());
    const int32_t from = std::clamp(std::min(anchor, focus), 0, length);
    const int32_t to = std::clamp(std::max(anchor, focus), 0, length);
    text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
    ReplaceText(std::move(text));
    // Only the higher end has to move, as the lower one already marks the place of the cut. With
    // anchor 1 and focus 4, abcdef becomes aef and the focus goes to 1.
    if (anchor < focus)
        SetCaretSelectPositionInternal(anchor);
    else
        SetCaretPositionInternal(focus);
}

void InputField::Backspace()
{
    if (m_ReadOnly)
        return;
    if (HasSelection())
    {
        Delete();
    }
    else
    {
        const int32_t position = caretPositionInternal();
        // At the start of the text there is nothing to remove, so neither the callback nor the
        // label is touched. The upper bound keeps the erase index inside the text.
        if (position <= 0 || position > TextLength())
            return;
        std::u16string text(EditedView(m_Text));
        text.erase(static_cast<size_t>(position - 1), 1);
        ReplaceText(std::move(text));
        // The removed character lay before the caret, so both ends step back with it: at 3 in abcd
        // the c goes and the caret lands on 2.
        SetCaretPositionInternal(position - 1);
        SetCaretSelectPositionInternal(position - 1);
    }
    SendOnValueChanged();
    UpdateLabel();
}

void InputField::ForwardSpace()
{
    if (m_ReadOnly)
        return;
    if (HasSelection())
    {
        Delete();
    }
    else
    {
        const int32_t position = caretPositionInternal();
        if (position < 0 || position >= TextLength())
            return;
        std::u16string text(EditedView(m_Text));
        // The removed character lies after the caret, so the positions stay as they are. At the
        // end of the text the method has already returned without reporting a change.
        text.erase(static_cast<size_t>(position), 1);
        ReplaceText(std::move(text));
    }
    SendOnValueChanged();
    UpdateLabel();
}

void InputField::SelectAll()
{
    // The caret goes to the end and the selection's moving end to the start. A following shift and
    // right arrow therefore shrinks the selection from its left side. In an empty text both are 0
    // and nothing is selected.
    SetCaretPositionInternal(TextLength());
    SetCaretSelectPositionInternal(0);
}

void InputField::MoveTextStart(bool shift)
{
    // Shift moves only the selecting end and so extends the selection from the caret. Without
    // shift both ends move, which clears it.
    if (shift)
    {
        SetCaretSelectPositionInternal(0);
    }
    else
    {
        SetCaretPositionInternal(0);
        SetCaretSelectPositionInternal(caretPositionInternal());
    }
    UpdateLabel();
}

void InputField::MoveTextEnd(bool shift)
{
    const int32_t end = TextLength();
    if (shift)
    {
        SetCaretSelectPositionInternal(end);
    }
    else
    {
        SetCaretPositionInternal(end);
        SetCaretSelectPositionInternal(caretPositionInternal());
    }
    UpdateLabel();
}

void InputField::MoveLeft(bool shift, bool ctrl)
{
    // With a selection and no shift, the arrow only collapses to the left edge and does not step
    // further. Selecting 2 to 5 and pressing left gives 2, not 1.
    if (HasSelection() && !shift)
    {
        const int32_t start = std::min(caretPositionInternal(), caretSelectPositionInternal());
        SetCaretPositionInternal(start);
        SetCaretSelectPositionInternal(start);
        return;
    }
    // Steps are measured from the selecting end, the one that shift moves. At position 0 the
    // target is -1, which is passed to the setters without being bounded here.
    const int32_t target = ctrl ? FindPrevWordBegin() : caretSelectPositionInternal() - 1;
    if (!shift)
        SetCaretPositionInternal(target);
    SetCaretSelectPositionInternal(target);
}

void InputField::MoveRight(bool shift, bool ctrl)
{
    // The mirror of MoveLeft: a selection collapses to its right edge without a further step.
    if (HasSelection() && !shift)
    {
        const int32_t end = std::max(caretPositionInternal(), caretSelectPositionInternal());
        SetCaretPositionInternal(end);
        SetCaretSelectPositionInternal(end);
        return;
    }
    const int32_t target = ctrl ? FindNextWordBegin() : caretSelectPositionInternal() + 1;
    if (!shift)
        SetCaretPositionInternal(target);
    SetCaretSelectPositionInternal(target);
}

int32_t InputField::FindNextWordBegin()
{
    const std::u16string_view text = EditedView(m_Text);
    // The search starts one past the current position, so a separator directly at the caret is
    // skipped. In "ab cd" from 0 the space at 2 is found and the result is 3, the start of cd.
    // With no separator ahead the result is the text's end.
    const int32_t from = caretSelectPositionInternal() + 1;
    if (from < 0 || from >= static_cast<int32_t>(text.size()))
        return static_cast<int32_t>(text.size());
    for (size_t i = static_cast<size_t>(from); i < text.size(); ++i)
    {
        if (IsWordSeparator(text[i]))
            return static_cast<int32_t>(i) + 1;
    }
    return static_cast<int32_t>(text.size());
}

int32_t InputField::FindPrevWordBegin()
{
    const std::u16string_view text = EditedView(m_Text);
    // Starting two back skips the separator just before the caret, which would otherwise hold it
    // in place. In "ab cd" position 5 goes to 3, and from 3 the next call goes to 0.
    const int32_t from = caretSelectPositionInternal() - 2;
    if (from < 0)
        return 0;
    for (int32_t i = std::min(from, static_cast<int32_t>(text.size()) - 1); i >= 0; --i)
    {
        if (IsWordSeparator(text[static_cast<size_t>(i)]))
            return i + 1;
    }
    return 0;
}

void InputField::MoveUp(bool shift, bool goToFirstChar)
{
    // Unlike MoveLeft, this does not stop after collapsing: the line move then starts from the
    // selection's upper end.
    if (HasSelection() && !shift)
    {
        const int32_t start = std::min(caretPositionInternal(), caretSelectPositionInternal());
        SetCaretPositionInternal(start);
        SetCaretSelectPositionInternal(start);
    }
    // A single-line field has no line above, so up goes to the start of the text.
    const int32_t target = multiLine() ? LineUpCharacterPosition(caretSelectPositionInternal(), goToFirstChar) : 0;
    if (!shift)
        SetCaretPositionInternal(target);
    SetCaretSelectPositionInternal(target);
}

void InputField::MoveDown(bool shift, bool goToLastChar)
{
    if (HasSelection() && !shift)
    {
        const int32_t end = std::max(caretPositionInternal(), caretSelectPositionInternal());
        SetCaretPositionInternal(end);
        SetCaretSelectPositionInternal(end);
    }
    // In a single-line field down goes to the end of the text, the counterpart of MoveUp.
    const int32_t target = multiLine() ? LineDownCharacterPosition(caretSelectPositionInternal(), goToLastChar) : TextLength();
    if (!shift)
        SetCaretPositionInternal(target);
    SetCaretSelectPositionInternal(target);
}

// Keeps the column by comparing x positions from the label's layout. It takes the first character
// of the line above that starts at or right of the caret's x, or that line's end if the line is
// too short.
int32_t InputField::LineUpCharacterPosition(int32_t originalPos, bool goToFirstChar)
{
    NuvroEngine::TextGenerator* generator = cachedInputTextGenerator().Get();
    // A position without a laid-out character has no x to compare, and indexing the list with it
    // would run past its end.
    if (originalPos >= generator->characterCount())
        return 0;
    Ref<NuvroEngine::TextGenerator::List<UICharInfo>> characters = generator->characters();
    const float x = (*characters)[originalPos].position.x;
    const int32_t line = DetermineCharacterLine(originalPos, generator);
    if (line <= 0)
        return goToFirstChar ? 0 : originalPos;
    Ref<NuvroEngine::TextGenerator::List<UILineInfo>> lines = generator->lines();
    // The character before the current line's first one closes the line above. In "a\nbcd" from
    // the d at 4, the line starts at 2, so end is 1. The a lies left of the d's column, so the
    // caret lands on 1, after the a.
    const int32_t end = (*lines)[line].firstCharIndex - 1;
    for (int32_t i = (*lines)[line - 1].firstCharIndex; i < end; ++i)
    {
        if ((*characters)[i].position.x >= x)
            return i;
    }
    return end;
}

int32_t InputField::LineDownCharacterPosition(int32_t originalPos, bool goToLastChar)
{
    NuvroEngine::TextGenerator* generator = cachedInputTextGenerator().Get();
    // The bound is the visible character count here, so from a position beyond the laid-out text
    // the caret goes to the end of the whole text.
    if (originalPos >= generator->characterCountVisible())
        return TextLength();
    Ref<NuvroEngine::TextGenerator::List<UICharInfo>> characters = generator->characters();
    const float x = (*characters)[originalPos].position.x;
    const int32_t line = DetermineCharacterLine(originalPos, generator);
    if (line + 1 < generator->lineCount())
    {
        // The search covers the next line up to its end position, which is also the answer when no
        // character there reaches the caret's column.
        const int32_t end = GetLineEndPosition(generator, line + 1);
        for (int32_t i = (*generator->lines())[line + 1].firstCharIndex; i < end; ++i)
        {
            if ((*characters)[i].position.x >= x)
                return i;
        }
        return end;
    }
    // There is no laid-out line below. The flag decides whether the caret jumps to the end of the
    // text or stays where it was.
    return goToLastChar ? TextLength() : originalPos;
}
} // namespace NuvroEngine::UI
