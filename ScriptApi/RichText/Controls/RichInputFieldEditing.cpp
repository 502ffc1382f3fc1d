// The rich-text input field's editing: the key table, typing through validation, the
// deletions in character and raw mode, the clipboard, and the caret moves over the
// label's character records or, with rich-text editing allowed, over the raw string.

#include <algorithm>
#include <array>
#include <string>

#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/IMGUIModule/GUIUtility.h"
#include "ScriptApi/RichText/Controls/RichInputField.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/RichText/TextInfo/RichTextInfo.h"
#include "ScriptApi/RichText/TextInfo/RichTextStrings.h"
#include "ScriptApi/UI/EventSystem/BaseInput.h"
#include "ScriptApi/UI/EventSystem/BaseInputModule.h"
#include "ScriptApi/UI/EventSystem/EventSystem.h"

namespace RichText
{
namespace
{
// Word moves stop one past these.
constexpr std::array<char16_t, 6> kRichWordSeparators = {u' ', u'.', u',', u'\t', u'\r', u'\n'};

// Key codes of the engine's key numbering.
constexpr int32_t kRichBackspaceKey = 8;
constexpr int32_t kRichReturnKey = 13;
constexpr int32_t kRichEscapeKey = 27;
constexpr int32_t kRichLetterAKey = 97;
constexpr int32_t kRichLetterCKey = 99;
constexpr int32_t kRichLetterVKey = 118;
constexpr int32_t kRichLetterXKey = 120;
constexpr int32_t kRichDeleteKey = 127;
constexpr int32_t kRichKeypadEnterKey = 271;
constexpr int32_t kRichUpArrowKey = 273;
constexpr int32_t kRichDownArrowKey = 274;
constexpr int32_t kRichRightArrowKey = 275;
constexpr int32_t kRichLeftArrowKey = 276;
constexpr int32_t kRichHomeKey = 278;
constexpr int32_t kRichEndKey = 279;
constexpr int32_t kRichPageUpKey = 280;
constexpr int32_t kRichPageDownKey = 281;

// The modifiers are bits that can be combined, so KeyPressed tests each with a mask: shift and
// control held together arrive as 3.
constexpr int32_t kRichShiftModifier = 1;
constexpr int32_t kRichControlModifier = 2;
constexpr int32_t kRichAltModifier = 4;
constexpr int32_t kRichCommandModifier = 8;

// Platforms whose keyboards can hide their own text line or keyboard.
constexpr int32_t kRichIPhonePlatform = 8;
constexpr int32_t kRichAndroidPlatform = 11;
constexpr int32_t kRichTvPlatform = 31;

bool IsRichWordSeparator(char16_t c)
{
    return std::find(kRichWordSeparators.begin(), kRichWordSeparators.end(), c) != kRichWordSeparators.end();
}
bool IsKeyboardTextPlatform(int32_t platform)
{
    return platform == kRichIPhonePlatform || platform == kRichAndroidPlatform || platform == kRichTvPlatform;
}
// This is the wider set of the two. For the three extra platform numbers InPlaceEditing still
// answers true, whatever the hide settings say.
bool IsSoftKeyboardPlatform(int32_t platform)
{
    return IsKeyboardTextPlatform(platform) || platform == 18 || platform == 19 || platform == 20;
}
} // namespace

// The input object of the current input module has precedence over the engine's global input, and
// each link of that chain may be missing. A null answer from either source becomes the empty
// string, so CompositionLength can read the result without a check.
RichInputField::Ref<System::String> RichInputField::compositionString()
{
    Ref<NuvroEngine::UI::EventSystem> system = NuvroEngine::UI::EventSystem::current();
    Ref<System::String> composition;
    if (system != nullptr && system->currentInputModule() != nullptr && system->currentInputModule()->input() != nullptr)
        composition = system->currentInputModule()->input()->compositionString();
    else
        composition = NuvroEngine::Input::compositionString();
    return composition.Get() != nullptr ? composition : String::Empty();
}

RichInputField::Ref<System::String> RichInputField::clipboard()
{
    return NuvroEngine::GUIUtility::systemCopyBuffer();
}

void RichInputField::set_clipboard(Ref<String> value)
{
    NuvroEngine::GUIUtility::set_systemCopyBuffer(std::move(value));
}

int32_t RichInputField::CompositionLength()
{
    return static_cast<int32_t>(compositionString()->View().size());
}

bool RichInputField::OnKeyboardTextPlatform()
{
    return IsKeyboardTextPlatform(static_cast<int32_t>(NuvroEngine::Application::platform()));
}

bool RichInputField::OnSoftKeyboardPlatform()
{
    return IsSoftKeyboardPlatform(static_cast<int32_t>(NuvroEngine::Application::platform()));
}

// Decides who owns the editing: true means the field changes its text itself, false means the
// on-screen keyboard's own text line does. Append refuses input and PushEditsToKeyboard stays
// silent when this is false.
bool RichInputField::InPlaceEditing()
{
    if (m_forceInPlaceEditing)
        return true;
    const int32_t platform = static_cast<int32_t>(NuvroEngine::Application::platform());
    // A platform outside the soft keyboard set counts as having its keyboard hidden, so the next
    // test sends it to in-place editing.
    const bool hideSoftKeyboard = IsSoftKeyboardPlatform(platform) ? m_hideSoftKeyboard : true;
    if (!NuvroEngine::TouchScreenKeyboard::isSupported() || hideSoftKeyboard || platform == 18 || platform == 19 || platform == 20)
        return true;
    // What gets this far is one of the three keyboard text platforms with its soft keyboard
    // showing. There the field edits in place just when the keyboard's own text line is hidden.
    return IsKeyboardTextPlatform(platform) ? m_hideMobileInput : true;
}

// Keeps the keyboard's copy equal to m_text after an edit made by the field. When the keyboard
// does the editing, its text is the source and is not overwritten from here.
void RichInputField::PushEditsToKeyboard()
{
    if (m_keyboard != nullptr && InPlaceEditing())
        m_keyboard->set_text(m_text);
}

// The caret is not clamped here, so callers must pass the index of an existing record. The result
// refers into the label's own array, not to a copy, so read what you need from it before the text
// is replaced.
const RichCharacterInfo& RichInputField::CharacterAt(int32_t caret) const
{
    return (*m_textComponent->textInfo()->characterInfo)[caret];
}

// Gives the raw string index just past the character. A record can span several units: one at
// index 4 with length 2 ends at 6.
int32_t RichInputField::EndOfCharacter(int32_t caret) const
{
    const RichCharacterInfo& character = CharacterAt(caret);
    return character.index + character.stringLength;
}

// Finds the first character that starts at or after the raw index, by a scan from the front. With
// records starting at 0 and 4, as when markup lies between them, raw index 2 gives caret 1. An
// index past the last start gives the character count.
int32_t RichInputField::CaretFromStringIndex(int32_t stringIndex)
{
    const int32_t count = CharacterCount();
    for (int32_t i = 0; i < count; ++i)
        if (CharacterAt(i).index >= stringIndex)
            return i;
    return count;
}

// Finds the first character that ends after the raw index, so an index inside a character gives
// that character. For a two-unit character at 0, raw index 1 gives caret 0 here, while
// CaretFromStringIndex moves on to 1.
int32_t RichInputField::MinCaretFromStringIndex(int32_t stringIndex)
{
    const int32_t count = CharacterCount();
    for (int32_t i = 0; i < count; ++i)
        if (stringIndex < EndOfCharacter(i))
            return i;
    return count;
}

// Clamps first, so callers may pass a target that lies outside the records.
int32_t RichInputField::StringIndexFromCaret(int32_t caret)
{
    return CharacterAt(ClampCaretPosition(caret)).index;
}

// Both ends of the selection are kept twice: as raw string indices here and as label character
// indices in SetCaretPositions. The two differ as soon as markup or surrogate pairs occur, so code
// that moves one pair has to consider the other.
void RichInputField::SetStringPositions(int32_t anchor, int32_t focus)
{
    m_stringAnchorPosition = ClampStringPosition(anchor);
    m_stringFocusPosition = ClampStringPosition(focus);
}

void RichInputField::SetCaretPositions(int32_t anchor, int32_t focus)
{
    m_caretAnchorPosition = ClampCaretPosition(anchor);
    m_caretFocusPosition = ClampCaretPosition(focus);
}

// Handles shortcuts and navigation by key code first. What is not consumed there falls through to
// the typed character at the end. Finish tells the caller to end the editing; the other outcomes
// are Continue.
RichInputEditState RichInputField::KeyPressed(Ref<NuvroEngine::Event> e)
{
    const int32_t modifiers = e->modifiers();
    // On the Mac family the command key takes the part that control has elsewhere.
    const bool commandFamily = NuvroEngine::SystemInfo::operatingSystemFamily() == NuvroEngine::OperatingSystemFamily::MacOSX;
    const bool ctrl = (modifiers & (commandFamily ? kRichCommandModifier : kRichControlModifier)) != 0;
    const bool shift = (modifiers & kRichShiftModifier) != 0;
    const bool alt = (modifiers & kRichAltModifier) != 0;
    // The letter shortcuts need the key without alt or shift. Control with alt can be a way of
    // typing a character on some keyboard layouts, so that combination goes on to the character
    // handling.
    const bool ctrlOnly = ctrl && !alt && !shift;
    const int32_t key = e->keyCode();

    switch (key)
    {
    case kRichBackspaceKey:
        Backspace();
        return RichInputEditState::Continue;
    case kRichReturnKey:
    case kRichKeypadEnterKey:
        // A field with any other line type, including a multi-line one, ends its editing on
        // return. With MultiLineNewline the key falls through, and character 13 becomes a line
        // feed below.
        if (m_lineType != RichInputLineType::MultiLineNewline)
        {
            m_releaseSelection = true;
            return RichInputEditState::Finish;
        }
        break;
    case kRichEscapeKey:
        m_releaseSelection = true;
        // Escape and return both release the selection, and this flag is what tells them apart
        // afterwards.
        m_wasCanceled = true;
        return RichInputEditState::Finish;
    case kRichLetterAKey:
        if (ctrlOnly)
        {
            SelectAll();
            return RichInputEditState::Continue;
        }
        break;
    case kRichLetterCKey:
        if (ctrlOnly)
        {
            // A password never reaches the clipboard.
            set_clipboard(m_inputType == RichInputType::Password ? String::Empty() : SelectedText());
            return RichInputEditState::Continue;
        }
        break;
    case kRichLetterVKey:
        if (ctrlOnly)
        {
            // Pasting takes the same path as typing, so each unit is filtered, validated and
            // counted against the limit.
            Append(clipboard());
            return RichInputEditState::Continue;
        }
        break;
    case kRichLetterXKey:
        if (ctrlOnly)
        {
            // The clipboard has to be filled before Delete, which collapses the selection that
            // SelectedText reads. For a password the clipboard receives an empty string and the
            // selected text is still deleted.
            set_clipboard(m_inputType == RichInputType::Password ? String::Empty() : SelectedText());
            Delete();
            PushEditsToKeyboard();
            RefreshLabel();
            RaiseValueChanged();
            return RichInputEditState::Continue;
        }
        break;
    case kRichDeleteKey:
        DeleteForward();
        return RichInputEditState::Continue;
    case kRichUpArrowKey:
        // The second argument is goToEnd: up on the first line goes to the start of the text, and
        // down on the last line goes to its end, instead of staying put.
        MoveUp(shift, true);
        return RichInputEditState::Continue;
    case kRichDownArrowKey:
        MoveDown(shift, true);
        return RichInputEditState::Continue;
    case kRichRightArrowKey:
        // The plain ctrl flag is passed here, not ctrlOnly, so shift and control together extend
        // the selection by a word.
        MoveRight(shift, ctrl);
        return RichInputEditState::Continue;
    case kRichLeftArrowKey:
        MoveLeft(shift, ctrl);
        return RichInputEditState::Continue;
    case kRichHomeKey:
        CaretToLineStart(shift, ctrl);
        return RichInputEditState::Continue;
    case kRichEndKey:
        CaretToLineEnd(shift, ctrl);
        return RichInputEditState::Continue;
    case kRichPageUpKey:
        CaretPageUp(shift, true);
        return RichInputEditState::Continue;
    case kRichPageDownKey:
        CaretPageDown(shift, true);
        return RichInputEditState::Continue;
    default:
        break;
    }

    char16_t ch = e->character();
    if (multiLine())
    {
        // Carriage return and character 3 are stored as a line feed, so that a line break has one
        // form in the text.
        if (ch == 13 || ch == 3)
            ch = u'\n';
    }
    else
    {
        // A single-line field swallows tab, line feed and carriage return before they can reach
        // AcceptsCharacter.
        if (ch == 9 || ch == 10 || ch == 13)
            return RichInputEditState::Continue;
        if (ch == 3)
            ch = u'\n';
    }
    if (AcceptsCharacter(ch))
        Append(ch);
    // An input method that is still composing delivers no character, yet its pending text has
    // changed, so the label must be refreshed although m_text is the same.
    if (ch == 0 && CompositionLength() > 0)
        RefreshLabel();
    return RichInputEditState::Continue;
}

// Feeds the string one unit at a time into the single-character Append, so a paste of three
// accepted characters runs validation and the change event three times.
void RichInputField::Append(Ref<String> input)
{
    if (m_readOnly || !InPlaceEditing() || input.Get() == nullptr)
        return;
    // The units are copied because validation and change callbacks run while the loop is still
    // reading.
    const std::u16string units(input->View());
    for (char16_t ch : units)
        if (ch >= 32 || ch == 9 || ch == 10 || ch == 13)
            Append(ch);
}

// Chooses one validation: the callback if set, otherwise the custom validator, otherwise the
// built-in rules. A result of 0 rejects the character, and the callback or the rules may also
// return a different one to insert.
void RichInputField::Append(char16_t ch)
{
    if (m_readOnly || !InPlaceEditing())
        return;
    if (static_cast<bool>(m_onValidateInput))
        ch = m_onValidateInput(m_text, stringAnchorInternal(), ch);
    else if (m_characterValidation == RichCharacterValidation::CustomValidator)
    {
        // The validator has edited the text itself.
        if (Validate(m_text, stringAnchorInternal(), ch) == 0)
            return;
        // Insert is not called on this path, so the change event and the label refresh are issued
        // here.
        RaiseValueChanged();
        RefreshLabel();
        return;
    }
    else if (m_characterValidation != RichCharacterValidation::None)
        ch = Validate(m_text, stringAnchorInternal(), ch);
    if (ch != 0)
        Insert(ch);
}

void RichInputField::Insert(char16_t ch)
{
    if (m_readOnly)
        return;
    // The selection goes first, so typing replaces it and the limit is checked against the
    // shortened text. With a limit of 5, a full text and 2 units selected, 3 units remain and the
    // new one fits.
    Delete();
    if (m_characterLimit > 0 && TextLength() >= m_characterLimit)
        return;
    std::u16string units = Units();
    units.insert(static_cast<size_t>(ClampStringPosition(m_stringAnchorPosition)), 1, ch);
    const int32_t stringAnchor = stringAnchorInternal();
    const int32_t caretAnchor = caretAnchorInternal();
    ReplaceText(units);
    // A surrogate pair arrives as two calls but is one character in the label. From 0, the high
    // half moves the string position to 1 and leaves the caret at 0; the low half moves them to 2
    // and 1.
    if (!RichTextParsingUtilities::IsHighSurrogate(ch))
        SetCaretPositions(caretAnchor + 1, caretAnchor + 1);
    SetStringPositions(stringAnchor + 1, stringAnchor + 1);
    PushEditsToKeyboard();
    RaiseValueChanged();
}

// Removes the selection and collapses both ends, without telling the keyboard, the label or the
// listeners. Callers do that afterwards, so replacing a selection by typing does not report the
// deletion separately.
void RichInputField::Delete()
{
    if (m_readOnly || !hasSelection())
        return;
    std::u16string units = Units();
    // SelectAll sets just the string positions, so a pending select-all must be cut by raw
    // indices; the caret positions would describe an older range.
    if (m_richTextEditingAllowed || m_selectAllPending)
    {
        const int32_t low = std::clamp(std::min(stringAnchorInternal(), stringFocusInternal()), 0, TextLength());
        const int32_t high = std::clamp(std::max(stringAnchorInternal(), stringFocusInternal()), 0, TextLength());
        units.erase(static_cast<size_t>(low), static_cast<size_t>(high - low));
        // Both ends collapse to the lower one: with the anchor at 5 and the focus at 2, three
        // units go and both end up at 2.
        if (m_stringAnchorPosition > m_stringFocusPosition)
            m_stringAnchorPosition = m_stringFocusPosition;
        else
            m_stringFocusPosition = m_stringAnchorPosition;
        ReplaceText(units);
        // Storing the positions again clamps them to the text that is now shorter.
        SetStringPositions(m_stringAnchorPosition, m_stringFocusPosition);
        m_selectAllPending = false;
        return;
    }
    const int32_t caretAnchor = ClampCaretPosition(caretAnchorInternal());
    const int32_t caretFocus = ClampCaretPosition(caretFocusInternal());
    int32_t low;
    int32_t high;
    // The cut runs from the start of the first selected character to the end of the last. With
    // one-unit records at 0, 1 and 5, carets 1 to 3 erase raw units 1 to 5, with the markup
    // between them, while markup outside that span stays.
    if (caretAnchor < caretFocus)
    {
        low = CharacterAt(caretAnchor).index;
        high = EndOfCharacter(caretFocus - 1);
    }
    else
    {
        // Here the focus is the lower end. It may stand past the last record, and the anchor may
        // be 0, and neither has a record to read, hence the two fallbacks.
        low = caretFocus < CharacterCount() ? CharacterAt(caretFocus).index : 0;
        high = caretAnchor > 0 ? EndOfCharacter(caretAnchor - 1) : low;
    }
    low = std::clamp(low, 0, TextLength());
    // The upper bound is held at or above the lower one, so the erased length cannot become
    // negative when both carets are equal.
    high = std::clamp(high, low, TextLength());
    units.erase(static_cast<size_t>(low), static_cast<size_t>(high - low));
    ReplaceText(units);
    SetStringPositions(low, low);
    const int32_t caret = std::min(caretAnchor, caretFocus);
    SetCaretPositions(caret, caret);
}

// Listeners are told last, when the keyboard already has the new text and the label refresh has
// been requested.
void RichInputField::AfterDeletion()
{
    PushEditsToKeyboard();
    RefreshLabel();
    RaiseValueChanged();
}

// A selection is removed as a whole. Otherwise raw mode removes one code point before the string
// position, which may be part of a tag, and character mode removes the label character before the
// caret.
void RichInputField::Backspace()
{
    if (m_readOnly)
        return;
    if (hasSelection())
    {
        Delete();
        AfterDeletion();
        return;
    }
    std::u16string units = Units();
    if (m_richTextEditingAllowed)
    {
        const int32_t anchor = stringAnchorInternal();
        if (anchor <= 0)
            return;
        const int32_t n = anchor >= 2 && RichTextParsingUtilities::IsLowSurrogate(units[static_cast<size_t>(anchor - 1)]) ? 2 : 1;
        // The positions move before the erase, which then starts at the new anchor. For a pair
        // ending at 6 they go to 4, and units 4 and 5 are erased.
        SetStringPositions(anchor - n, anchor - n);
        units.erase(static_cast<size_t>(stringAnchorInternal()), static_cast<size_t>(n));
        ReplaceText(units);
        const int32_t caret = caretAnchorInternal() - 1;
        SetCaretPositions(caret, caret);
    }
    else
    {
        const int32_t p = caretAnchorInternal();
        if (p > 0 && p <= CharacterCount())
        {
            const RichCharacterInfo& removed = CharacterAt(p - 1);
            const int32_t at = std::clamp(removed.index, 0, static_cast<int32_t>(units.size()));
            units.erase(static_cast<size_t>(at), static_cast<size_t>(std::clamp(removed.stringLength, 0, static_cast<int32_t>(units.size()) - at)));
            // The string position becomes the end of the character before the removed one, not the
            // removed one's own index. With one-unit records at 0 and 4, a backspace at caret 2
            // erases unit 4 and puts the position at 1, in front of the markup between them.
            const int32_t position = p > 1 ? EndOfCharacter(p - 2) : CharacterAt(0).index;
            ReplaceText(units);
            SetStringPositions(position, position);
            SetCaretPositions(p - 1, p - 1);
        }
    }
    // The next drawing uses this mark to pull a scrolled text back into view and then clears it.
    m_lastKeyWasBackspace = true;
    AfterDeletion();
}

// The positions stay where they are, since the text behind the caret moves up to it.
void RichInputField::DeleteForward()
{
    if (m_readOnly)
        return;
    if (hasSelection())
    {
        Delete();
        AfterDeletion();
        return;
    }
    std::u16string units = Units();
    if (m_richTextEditingAllowed)
    {
        const int32_t anchor = stringAnchorInternal();
        if (anchor >= TextLength())
            return;
        // A high surrogate is removed together with the unit after it, unless it is the last unit
        // of the text.
        const bool pair = RichTextParsingUtilities::IsHighSurrogate(units[static_cast<size_t>(anchor)]) && anchor + 1 < TextLength();
        units.erase(static_cast<size_t>(anchor), pair ? 2 : 1);
        ReplaceText(units);
        AfterDeletion();
        return;
    }
    const int32_t p = caretAnchorInternal();
    // The last record stands for the end of the text: the caret may rest on it, but there is
    // nothing after it to delete.
    if (p >= CharacterCount() - 1)
        return;
    const RichCharacterInfo& removed = CharacterAt(p);
    const int32_t at = std::clamp(removed.index, 0, static_cast<int32_t>(units.size()));
    units.erase(static_cast<size_t>(at), static_cast<size_t>(std::clamp(removed.stringLength, 0, static_cast<int32_t>(units.size()) - at)));
    ReplaceText(units);
    AfterDeletion();
}

// The cut is made by raw indices, so markup inside the selection is copied with it. Clamping
// matters because substr throws when its start lies past the end.
RichInputField::Ref<System::String> RichInputField::SelectedText()
{
    if (!hasSelection())
        return String::Empty();
    const int32_t low = std::clamp(std::min(stringAnchorInternal(), stringFocusInternal()), 0, TextLength());
    const int32_t high = std::clamp(std::max(stringAnchorInternal(), stringFocusInternal()), 0, TextLength());
    return String::NewUtf16(Units().substr(static_cast<size_t>(low), static_cast<size_t>(high - low)));
}

// The anchor goes to the end and the focus to the start. The caret positions are left alone, and
// the pending flag makes Delete rely on the string positions instead.
void RichInputField::SelectAll()
{
    m_selectAllPending = true;
    SetStringPositions(TextLength(), 0);
}

// The search starts one past the focus, so a separator right at the focus is passed over. In "ab
// cd" from 0 it finds the space at 2 and returns 3; from 3 there is none left, and it returns the
// length, 5.
int32_t RichInputField::NextWordStart()
{
    const std::u16string units = Units();
    const int32_t length = static_cast<int32_t>(units.size());
    const int32_t from = stringFocusInternal() + 1;
    if (from >= length)
        return length;
    for (int32_t i = from; i < length; ++i)
        if (IsRichWordSeparator(units[static_cast<size_t>(i)]))
            return i + 1;
    return length;
}

// Starting two before the focus skips the separator directly in front of it. In "ab cd" 5 leads to
// 3, and 3 leads to 0 instead of staying at 3. The minimum keeps the first read inside the text.
int32_t RichInputField::PreviousWordStart()
{
    const std::u16string units = Units();
    const int32_t from = std::min(stringFocusInternal() - 2, static_cast<int32_t>(units.size()) - 1);
    if (from < 0)
        return 0;
    for (int32_t i = from; i >= 0; --i)
        if (IsRichWordSeparator(units[static_cast<size_t>(i)]))
            return i + 1;
    return 0;
}

void RichInputField::MoveRight(bool shift, bool ctrl)
{
    // Without shift a selection just collapses to its upper end, and the caret takes no further
    // step.
    if (hasSelection() && !shift)
    {
        const int32_t high = std::max(stringAnchorInternal(), stringFocusInternal());
        SetStringPositions(high, high);
        const int32_t caret = CaretFromStringIndex(stringFocusInternal());
        SetCaretPositions(caret, caret);
        return;
    }
    int32_t target;
    if (ctrl)
        target = NextWordStart();
    else if (m_richTextEditingAllowed)
    {
        const int32_t focus = stringFocusInternal();
        // Raw mode goes unit by unit, through tags as well, but steps over both halves of a
        // surrogate pair.
        target = focus + (focus < TextLength() && RichTextParsingUtilities::IsHighSurrogate(Units()[static_cast<size_t>(focus)]) ? 2 : 1);
    }
    else
        target = EndOfCharacter(ClampCaretPosition(caretFocusInternal()));
    if (shift)
    {
        // With shift the anchor stays, so just the focus pair is moved.
        m_stringFocusPosition = ClampStringPosition(target);
        m_caretFocusPosition = ClampCaretPosition(CaretFromStringIndex(stringFocusInternal()));
        return;
    }
    SetStringPositions(target, target);
    // In raw mode the string position can walk through markup while the caret stays. With one-unit
    // records at 0 and 4 and the caret at 1, positions 2 to 4 leave it there, and position 5, the
    // end of that character, moves it to 2.
    if (stringAnchorInternal() >= EndOfCharacter(ClampCaretPosition(caretAnchorInternal())))
    {
        const int32_t caret = CaretFromStringIndex(stringFocusInternal());
        SetCaretPositions(caret, caret);
    }
}

void RichInputField::MoveLeft(bool shift, bool ctrl)
{
    // The mirror of MoveRight: a selection collapses to its lower end and no step follows.
    if (hasSelection() && !shift)
    {
        const int32_t low = std::min(stringAnchorInternal(), stringFocusInternal());
        SetStringPositions(low, low);
        const int32_t caret = CaretFromStringIndex(stringFocusInternal());
        SetCaretPositions(caret, caret);
        return;
    }
    int32_t target;
    const int32_t caretFocus = ClampCaretPosition(caretFocusInternal());
    if (ctrl)
        target = PreviousWordStart();
    else if (m_richTextEditingAllowed)
    {
        const int32_t focus = stringFocusInternal();
        target = focus - (focus >= 2 && focus <= TextLength() && RichTextParsingUtilities::IsLowSurrogate(Units()[static_cast<size_t>(focus - 1)]) ? 2 : 1);
    }
    else
        target = caretFocus > 1 ? EndOfCharacter(caretFocus - 2) : CharacterAt(0).index;
    if (shift)
    {
        m_stringFocusPosition = ClampStringPosition(target);
        m_caretFocusPosition = ClampCaretPosition(CaretFromStringIndex(stringFocusInternal()));
        return;
    }
    SetStringPositions(target, target);
    const int32_t caretAnchor = ClampCaretPosition(caretAnchorInternal());
    // The caret steps back only when the string position has reached the start of the character
    // before it; until then a raw step has moved inside markup.
    if (caretAnchor > 0 && CharacterAt(caretAnchor - 1).index >= stringAnchorInternal())
    {
        const int32_t caret = CaretFromStringIndex(stringFocusInternal());
        SetCaretPositions(caret, caret);
    }
}

// Finds the caret on another line that is nearest to the x of the start character. Characters from
// first up to but not including end are measured, and an empty range gives end.
int32_t RichInputField::ClosestOnLine(int32_t start, int32_t first, int32_t end)
{
    if (first >= end)
        return end;
    const RichCharacterInfo& o = CharacterAt(start);
    int32_t best = -1;
    float bestDistance = 32767.0f;
    float bestRatio = 0.0f;
    for (int32_t i = first; i < end; ++i)
    {
        const RichCharacterInfo& c = CharacterAt(i);
        const float width = c.xAdvance - c.origin;
        // A zero-width character has no halves to land on; only its distance counts.
        const float r = width != 0.0f ? (o.origin - c.origin) / width : -1.0f;
        // The x lies within this character, and its nearer side wins. For a character from 20 to
        // 30, x 24 gives 0.4 and its own index, while x 26 gives 0.6 and the next one.
        if (r >= 0.0f && r <= 1.0f)
            return r < 0.5f ? i : i + 1;
        const float distance = std::abs(o.origin - c.origin);
        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
            bestRatio = r;
        }
    }
    if (best < 0)
        return end;
    // Nothing contained the x, so the nearest left edge decides. Past the end of a line ending at
    // 20, with its last character at 10, x 50 gives a ratio of 4 and so the caret after that
    // character.
    return bestRatio >= 0.5f ? best + 1 : best;
}

// Without a viewport the height is 0, and a page move then goes to the nearest line with a higher
// or lower baseline.
float RichInputField::ViewportHeight()
{
    return m_textViewport != nullptr ? m_textViewport->rect().height : 0.0f;
}

int32_t RichInputField::CharacterAboveCaret(int32_t start, bool goToEnd)
{
    return CharacterOnLineAbove(start, goToEnd, false);
}

int32_t RichInputField::CharacterPageAbove(int32_t start, bool goToEnd)
{
    return CharacterOnLineAbove(start, goToEnd, true);
}

int32_t RichInputField::CharacterBelowCaret(int32_t start, bool goToEnd)
{
    return CharacterOnLineBelow(start, goToEnd, false);
}

int32_t RichInputField::CharacterPageBelow(int32_t start, bool goToEnd)
{
    return CharacterOnLineBelow(start, goToEnd, true);
}

int32_t RichInputField::CharacterOnLineAbove(int32_t start, bool goToEnd, bool page)
{
    Ref<RichTextInfo> info = m_textComponent->textInfo();
    const int32_t count = info->characterCount;
    if (count == 0)
        return 0;
    // The caret may stand past the last record, so it is brought back onto one before its line is
    // read.
    if (start >= count)
        start = count - 1;
    const int32_t line = CharacterAt(start).lineNumber;
    if (line - 1 < 0)
        return goToEnd ? 0 : start;
    const RichLineInfo* lines = info->lineInfo->begin();
    if (!page)
        return ClosestOnLine(start, lines[line - 1].firstCharacterIndex, lines[line].firstCharacterIndex - 1);
    // When no line is far enough away, the first line is the target, so a page move near the top
    // still moves.
    int32_t target = 0;
    for (int32_t candidate = line - 1; candidate > 0; --candidate)
        if (lines[candidate].baseline > lines[line].baseline + ViewportHeight())
        {
            target = candidate;
            break;
        }
    return ClosestOnLine(start, lines[target].firstCharacterIndex, lines[target].lastCharacterIndex);
}

int32_t RichInputField::CharacterOnLineBelow(int32_t start, bool goToEnd, bool page)
{
    Ref<RichTextInfo> info = m_textComponent->textInfo();
    const int32_t count = info->characterCount;
    // For an empty label this gives -1, which MoveVertically clamps when it stores the target.
    if (start >= count)
        return count - 1;
    const int32_t line = CharacterAt(start).lineNumber;
    if (line + 1 >= info->lineCount)
        return goToEnd ? count - 1 : start;
    const RichLineInfo* lines = info->lineInfo->begin();
    int32_t target = line + 1;
    if (page)
    {
        target = info->lineCount - 1;
        for (int32_t candidate = line + 1; candidate < info->lineCount; ++candidate)
            if (lines[candidate].baseline < lines[line].baseline - ViewportHeight())
            {
                target = candidate;
                break;
            }
    }
    return ClosestOnLine(start, lines[target].firstCharacterIndex, lines[target].lastCharacterIndex);
}

void RichInputField::MoveVertically(bool shift, bool up, bool page, bool goToEnd)
{
    // Unlike the sideways moves, a selection is collapsed in the direction of travel and the move
    // then goes on from there.
    if (hasSelection() && !shift)
    {
        const int32_t collapsed = up ? std::min(caretAnchorInternal(), caretFocusInternal()) : std::max(caretAnchorInternal(), caretFocusInternal());
        SetCaretPositions(collapsed, collapsed);
    }
    int32_t target;
    // A single-line field has no line above or below, so up goes to the start and down to the last
    // record.
    if (!multiLine())
        target = up ? 0 : CharacterCount() - 1;
    else if (up)
        target = page ? CharacterPageAbove(caretFocusInternal(), goToEnd) : CharacterAboveCaret(caretFocusInternal(), goToEnd);
    else
        target = page ? CharacterPageBelow(caretFocusInternal(), goToEnd) : CharacterBelowCaret(caretFocusInternal(), goToEnd);
    if (shift)
    {
        // Vertical moves are worked out in label characters. The caret is set first and the string
        // position is derived from it, so this order matters.
        m_caretFocusPosition = ClampCaretPosition(target);
        m_stringFocusPosition = ClampStringPosition(StringIndexFromCaret(caretFocusInternal()));
    }
    else
    {
        SetCaretPositions(target, target);
        const int32_t position = StringIndexFromCaret(caretFocusInternal());
        SetStringPositions(position, position);
    }
    // Scrolling comes after the caret has its new place, and a single-line field is left where it
    // is.
    if (page && multiLine())
        ScrollByPage(up);
}

void RichInputField::CaretToTextStart(bool shift)
{
    if (m_richTextEditingAllowed)
    {
        if (!shift)
            m_stringAnchorPosition = 0;
        // With shift the anchor is kept and the focus goes to 0; without it the focus copies the
        // anchor that was just set.
        m_stringFocusPosition = shift ? 0 : ClampStringPosition(stringAnchorInternal());
    }
    else
    {
        m_caretFocusPosition = 0;
        if (!shift)
        {
            m_caretAnchorPosition = 0;
            m_stringAnchorPosition = ClampStringPosition(StringIndexFromCaret(0));
        }
        m_stringFocusPosition = ClampStringPosition(StringIndexFromCaret(0));
    }
    RefreshLabel();
}

void RichInputField::CaretToTextEnd(bool shift)
{
    if (m_richTextEditingAllowed)
    {
        if (!shift)
            m_stringAnchorPosition = TextLength();
        m_stringFocusPosition = shift ? TextLength() : ClampStringPosition(stringAnchorInternal());
    }
    else
    {
        // The end is the last record, not one past it, and the clamp covers a label without
        // characters.
        const int32_t last = ClampCaretPosition(CharacterCount() - 1);
        m_caretFocusPosition = last;
        if (!shift)
        {
            m_caretAnchorPosition = last;
            m_stringAnchorPosition = ClampStringPosition(StringIndexFromCaret(last));
        }
        m_stringFocusPosition = ClampStringPosition(StringIndexFromCaret(last));
    }
    RefreshLabel();
}

void RichInputField::CaretToLineStart(bool shift, bool ctrl)
{
    int32_t caret = 0;
    int32_t position = 0;
    // With control, or in an empty label, both positions stay 0, the start of the whole text.
    if (!ctrl && CharacterCount() > 0)
    {
        // The line is taken from the anchor, even when shift moves just the focus.
        const int32_t line = CharacterAt(ClampCaretPosition(caretAnchorInternal())).lineNumber;
        caret = (*m_textComponent->textInfo()->lineInfo)[line].firstCharacterIndex;
        // The raw position is the end of the character before the line, so markup that opens the
        // line stays to the right. If that character ends at 3 and the line's first one starts at
        // 6, the position is 3.
        position = caret > 0 ? EndOfCharacter(caret - 1) : 0;
    }
    if (shift)
        m_stringFocusPosition = ClampStringPosition(position);
    else
    {
        m_stringAnchorPosition = ClampStringPosition(position);
        m_stringFocusPosition = ClampStringPosition(stringAnchorInternal());
        m_caretAnchorPosition = ClampCaretPosition(caret);
    }
    m_caretFocusPosition = ClampCaretPosition(caret);
    RefreshLabel();
}

void RichInputField::CaretToLineEnd(bool shift, bool ctrl)
{
    // An empty label has no last record to read, so there is nothing to move to.
    if (CharacterCount() == 0)
        return;
    int32_t caret = CharacterCount() - 1;
    if (!ctrl)
    {
        const int32_t line = CharacterAt(ClampCaretPosition(caretAnchorInternal())).lineNumber;
        caret = (*m_textComponent->textInfo()->lineInfo)[line].lastCharacterIndex;
    }
    // The position is the start of the line's last record. Where that record is the line break, as
    // at 2 in a first line of a, b and a break, the caret stands before the break and stays on its
    // line.
    const int32_t position = CharacterAt(ClampCaretPosition(caret)).index;
    if (shift)
        m_stringFocusPosition = ClampStringPosition(position);
    else
    {
        m_stringAnchorPosition = ClampStringPosition(position);
        m_stringFocusPosition = ClampStringPosition(stringAnchorInternal());
        m_caretAnchorPosition = ClampCaretPosition(caret);
    }
    m_caretFocusPosition = ClampCaretPosition(caret);
    RefreshLabel();
}
} // namespace RichText
