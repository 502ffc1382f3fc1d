/*
 * Keeps an input field's stored text, selection, settings and drawn label in step, and registers
 * the field with the script runtime. A new text runs through SetText, which cleans and stores it,
 * passes it to the keyboard, pulls the selection into range, redraws through RefreshLabel and then
 * raises the change event. RefreshLabel builds what is shown from m_text, the composition and the
 * mask, and can call back into SetText when a line limit is passed; m_preventLabelUpdate ends that
 * loop. The selection is held twice, in string units and in laid-out characters, and writing one
 * pair marks the other as stale. Typed characters are filtered by Validate, whose rule often comes
 * from the content type preset.
 */
#include "ScriptApi/RichText/Controls/RichInputField.h"

#include <algorithm>
#include <cwctype>
#include <regex>
#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/EditorAttributes.h"
#include "ScriptApi/RichText/Containers/RichTextPropertyUtility.h"
#include "ScriptApi/RichText/Controls/RichMenuPath.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/RichText/TextInfo/RichTextInfo.h"
#include "ScriptApi/RichText/TextInfo/RichTextStrings.h"
#include "ScriptApi/UI/EventSystem/EventHandlerRegistration.h"

namespace RichText
{
namespace
{
// What an e-mail address takes beside letters, digits, "@" and ".": the printable
// specials of an unquoted local part.
constexpr std::u16string_view kRichEmailSpecials = u"!#$%&'*+-/=?^_`{|}~";

// Accepts the ten ASCII digits alone, so digits of other scripts are refused wherever a number is
// validated.
bool IsRichDigit(char16_t ch)
{
    return ch >= u'0' && ch <= u'9';
}
// Plain ranges keep this independent of the locale. An accented letter fails here, which is what
// keeps it out of alphanumeric and e-mail input.
bool IsRichAsciiLetter(char16_t ch)
{
    return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
}
// Follows the C locale in force, unlike the ASCII test above, so the set of letters accepted for
// names can differ between locales.
bool IsRichLetter(char16_t ch)
{
    return std::iswalpha(static_cast<wint_t>(ch)) != 0;
}
// Case through the package's pinned fold tables: a letter is upper case when folding it
// down changes it, lower case when folding it up does.
bool IsRichUpper(char16_t ch)
{
    return RichTextParsingUtilities::MapCaseA(static_cast<int32_t>(ch)) != static_cast<int32_t>(ch);
}
// A character that neither fold changes is neither upper nor lower case, so name validation passes
// it on without altering it.
bool IsRichLower(char16_t ch)
{
    return RichTextParsingUtilities::MapCaseB(static_cast<int32_t>(ch)) != static_cast<int32_t>(ch);
}
char16_t RichToUpper(char16_t ch)
{
    return static_cast<char16_t>(RichTextParsingUtilities::MapCaseB(static_cast<int32_t>(ch)));
}
char16_t RichToLower(char16_t ch)
{
    return static_cast<char16_t>(RichTextParsingUtilities::MapCaseA(static_cast<int32_t>(ch)));
}
// Turns a null string into an empty view, which lets callers measure and search without a null
// test. The view borrows the string's units instead of copying them, so it must not be used after
// the string is gone.
std::u16string_view RichViewOf(const ScriptRuntime::Ref<System::String>& text)
{
    return text.Get() != nullptr ? text->View() : std::u16string_view();
}
// Tests one character, not the whole text. The pattern is run on a string of length one, so
// "[0-9]" accepts "7", while "[0-9]{2}" can never match. The expression is compiled again on each
// call.
bool MatchesPattern(const ScriptRuntime::Ref<System::String>& pattern, char16_t ch)
{
    // std::wregex works on wchar_t, so the pattern is widened unit by unit first.
    std::wstring widePattern;
    for (char16_t unit : RichViewOf(pattern))
        widePattern += static_cast<wchar_t>(unit);
    // A pattern that does not compile matches nothing.
    try
    {
        const std::wregex expression(widePattern);
        return std::regex_search(std::wstring(1, static_cast<wchar_t>(ch)), expression);
    }
    catch (const std::regex_error&)
    {
        return false;
    }
}
} // namespace

// Writes the fields directly rather than through the setters, because those would redraw the
// label, queue rebuilds or switch the content type while the object is still half set up.
void RichInputField::ctor()
{
    m_viewportAdjustmentDisabled = false;
    m_scrollPosition = 0.0f;
    m_scrollSensitivity = 1.0f;
    m_contentType = RichInputContentType::Standard;
    m_inputType = RichInputType::Standard;
    m_asteriskChar = u'*';
    m_keyboardType = 0;
    m_lineType = RichInputLineType::SingleLine;
    m_hideMobileInput = false;
    m_hideSoftKeyboard = false;
    m_characterValidation = RichCharacterValidation::None;
    m_regexPattern = String::Empty();
    m_pointSize = 14.0f;
    m_characterLimit = 0;
    // The event objects exist from the start, so listeners can be added before the first edit. The
    // Raise methods still test for null, since these references are serialized fields.
    m_onEndEdit = ScriptRuntime::New<TextEvent>();
    m_onSubmit = ScriptRuntime::New<TextEvent>();
    m_onSelect = ScriptRuntime::New<TextEvent>();
    m_onDeselect = ScriptRuntime::New<TextEvent>();
    m_onTextSelection = ScriptRuntime::New<SelectionEvent>();
    m_onEndTextSelection = ScriptRuntime::New<SelectionEvent>();
    m_onValueChanged = ScriptRuntime::New<TextEvent>();
    m_onKeyboardStatusChanged = ScriptRuntime::New<KeyboardStatusEvent>();
    // Channels are written as 8-bit values over 255, so 50 becomes about 0.196. This colour is
    // returned by caretColor() only while m_customCaretColor is set or there is no text component.
    m_caretColor = NuvroEngine::Color{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};
    m_customCaretColor = false;
    // The alpha of 192 / 255, about 0.75, leaves the highlight partly see-through.
    m_selectionColor = NuvroEngine::Color{168.0f / 255.0f, 206.0f / 255.0f, 255.0f / 255.0f, 192.0f / 255.0f};
    m_text = String::Empty();
    m_caretBlinkRate = 0.85f;
    m_caretWidth = 1;
    m_readOnly = false;
    m_richText = true;
    m_stringAnchorPosition = 0;
    m_stringFocusPosition = 0;
    m_caretAnchorPosition = 0;
    m_caretFocusPosition = 0;
    m_allowInput = false;
    m_shouldActivateNextUpdate = false;
    m_updateDrag = false;
    m_dragPositionOutOfBounds = false;
    m_caretVisible = false;
    m_blinkStartTime = 0.0f;
    m_textBeforeEdit = String::Empty();
    m_wasCanceled = false;
    m_keepHighlightedLook = false;
    m_preventLabelUpdate = false;
    m_forceInPlaceEditing = false;
    m_forceLabelMeshUpdate = false;
    m_scrollbarUpdateNeeded = false;
    m_isUpdatingScrollbarValues = false;
    m_lastKeyWasBackspace = false;
    m_pointerDownClickTime = 0.0f;
    m_lastReleaseClickTime = 0.0f;
    m_doublePressDelay = 0.5f;
    m_selectAllOnFocus = true;
    m_selectAllPending = false;
    m_resetOnDeactivation = true;
    m_selectionStillActive = false;
    m_releaseSelection = false;
    m_restoreTextOnEscape = true;
    m_richTextEditingAllowed = false;
    // Zero turns the line cut in RefreshLabel off.
    m_lineLimit = 0;
    m_textSelectionSent = false;
    m_stringPositionsDirty = false;
    m_caretPositionsDirty = false;
    m_forceCaretScroll = false;
    m_processingEvent = ScriptRuntime::New<NuvroEngine::Event>();
    // The base constructor runs last, so it already finds the fields above filled, as it would in
    // C#, where field initialisers run before the base constructor.
    Selectable::ctor();
}

void RichInputField::set_textViewport(Ref<NuvroEngine::RectTransform> value)
{
    RichTextPropertyUtility::SetClass(&m_textViewport, std::move(value));
}

void RichInputField::set_textComponent(Ref<RichTextBase> value)
{
    // A newly assigned component has its own wrapping setting, so the one that fits the current
    // line type is pushed to it.
    if (RichTextPropertyUtility::SetClass(&m_textComponent, std::move(value)))
        ApplyWrapModeToText();
}

void RichInputField::set_placeholder(Ref<NuvroEngine::UI::Graphic> value)
{
    RichTextPropertyUtility::SetClass(&m_placeholder, std::move(value));
}

void RichInputField::set_verticalScrollbar(Ref<NuvroEngine::UI::Scrollbar> value)
{
    m_verticalScrollbar = std::move(value);
}

void RichInputField::set_scrollSensitivity(float value)
{
    if (RichTextPropertyUtility::SetValue(&m_scrollSensitivity, value))
        MarkCaretGeometryDirty();
}

void RichInputField::set_contentType(RichInputContentType value)
{
    // The preset is applied after the new type is stored, because ApplyContentTypePreset looks the
    // row up by m_contentType.
    if (RichTextPropertyUtility::SetValue(&m_contentType, value))
        ApplyContentTypePreset();
}

void RichInputField::set_inputType(RichInputType value)
{
    // A preset fixes the input type, so changing it by hand means the field no longer matches its
    // content type, which then becomes Custom. The keyboard type, validation and validator setters
    // follow the same rule.
    if (RichTextPropertyUtility::SetValue(&m_inputType, value))
        SwitchToCustom();
}

void RichInputField::set_keyboardType(int32_t value)
{
    if (RichTextPropertyUtility::SetValue(&m_keyboardType, value))
        SwitchToCustom();
}

void RichInputField::set_characterValidation(RichCharacterValidation value)
{
    if (RichTextPropertyUtility::SetValue(&m_characterValidation, value))
        SwitchToCustom();
}

void RichInputField::set_inputValidator(Ref<RichInputValidator> value)
{
    if (RichTextPropertyUtility::SetClass(&m_inputValidator, std::move(value)))
        SwitchToCustom();
}

void RichInputField::set_lineType(RichInputLineType value)
{
    if (!RichTextPropertyUtility::SetValue(&m_lineType, value))
        return;
    // The first two presets leave the line type open, so those content types survive this change.
    // A Password field given MultiLineNewline becomes Custom instead.
    SwitchToCustomUnless(RichInputContentType::Standard, RichInputContentType::Autocorrected);
    ApplyWrapModeToText();
}

// The limit is worked out at the time of the call: asking for 5 on a single-line field stores 1,
// and it stays 1 if the line type changes later. Set the line type first. The label is not redrawn
// here; the limit takes effect at the next RefreshLabel.
void RichInputField::set_lineLimit(int32_t value)
{
    m_lineLimit = m_lineType == RichInputLineType::SingleLine ? 1 : value;
}

void RichInputField::set_asteriskChar(char16_t value)
{
    if (RichTextPropertyUtility::SetValue(&m_asteriskChar, value))
        RefreshLabel();
}

void RichInputField::set_characterLimit(int32_t value)
{
    // Negative limits become 0 before the comparison, so going from 0 to -5 counts as no change
    // and nothing is redrawn.
    if (!RichTextPropertyUtility::SetValue(&m_characterLimit, std::max(0, value)))
        return;
    RefreshLabel();
    // The keyboard gets the value asked for, as the platform clamps its own.
    if (m_keyboard != nullptr)
        m_keyboard->set_characterLimit(value);
}

void RichInputField::set_pointSize(float value)
{
    if (!RichTextPropertyUtility::SetValue(&m_pointSize, std::max(0.0f, value)))
        return;
    // Passes the stored size rather than the argument, so a request for -3 reaches the text
    // components as 0.
    SetGlobalPointSize(m_pointSize);
    RefreshLabel();
}

void RichInputField::set_fontAsset(Ref<RichFontAsset> value)
{
    if (!RichTextPropertyUtility::SetClass(&m_fontAsset, std::move(value)))
        return;
    SetGlobalFontAsset(m_fontAsset);
    RefreshLabel();
}

// There is no change test here, so the mode is pushed to the text component even when the value is
// the same. This also brings a component assigned later into line.
void RichInputField::set_richText(bool value)
{
    m_richText = value;
    ApplyRichModeToText();
}

// Without a custom colour the caret follows the text component, read at the time of the call, so a
// later change of text colour needs no copy here.
NuvroEngine::Color RichInputField::caretColor()
{
    if (m_customCaretColor || m_textComponent == nullptr)
        return m_caretColor;
    return m_textComponent->color();
}

void RichInputField::set_caretColor(NuvroEngine::Color value)
{
    if (RichTextPropertyUtility::SetColor(&m_caretColor, value))
        MarkCaretGeometryDirty();
}

void RichInputField::set_customCaretColor(bool value)
{
    if (RichTextPropertyUtility::SetValue(&m_customCaretColor, value))
        MarkCaretGeometryDirty();
}

void RichInputField::set_selectionColor(NuvroEngine::Color value)
{
    if (RichTextPropertyUtility::SetColor(&m_selectionColor, value))
        MarkCaretGeometryDirty();
}

void RichInputField::set_caretBlinkRate(float value)
{
    // The blink restarts with the new rate once the caret is drawn for a focused field.
    if (RichTextPropertyUtility::SetValue(&m_caretBlinkRate, value) && m_allowInput)
        SetCaretVisible();
}

void RichInputField::set_caretWidth(int32_t value)
{
    if (RichTextPropertyUtility::SetValue(&m_caretWidth, value))
        MarkCaretGeometryDirty();
}

// Moves both ends to one place, which collapses any selection to a plain caret.
void RichInputField::set_caretPosition(int32_t value)
{
    set_selectionAnchorPosition(value);
    set_selectionFocusPosition(value);
}

// Positions stay frozen while a composition is in progress, because RefreshLabel inserts the
// composed text at the string anchor. Outside one, the caret index is clamped and the string
// positions are flagged as stale, to be derived from it afterwards.
void RichInputField::set_selectionAnchorPosition(int32_t value)
{
    if (CompositionLength() != 0)
        return;
    m_caretAnchorPosition = ClampCaretPosition(value);
    m_stringPositionsDirty = true;
}

void RichInputField::set_selectionFocusPosition(int32_t value)
{
    if (CompositionLength() != 0)
        return;
    m_caretFocusPosition = ClampCaretPosition(value);
    m_stringPositionsDirty = true;
}

// Works in units of m_text, where caretPosition works in laid-out characters. The two differ when
// the string holds something that is not laid out as one character, such as a rich text tag.
void RichInputField::set_stringPosition(int32_t value)
{
    set_selectionStringAnchorPosition(value);
    set_selectionStringFocusPosition(value);
}

void RichInputField::set_selectionStringAnchorPosition(int32_t value)
{
    if (CompositionLength() != 0)
        return;
    m_stringAnchorPosition = ClampStringPosition(value);
    // The flag names the other pair: a string position was written, so the caret positions are now
    // the stale ones.
    m_caretPositionsDirty = true;
}

void RichInputField::set_selectionStringFocusPosition(int32_t value)
{
    if (CompositionLength() != 0)
        return;
    m_stringFocusPosition = ClampStringPosition(value);
    m_caretPositionsDirty = true;
}

// Writes the settings straight into the fields. Going through set_inputType or the other setters
// would call SwitchToCustom and replace the content type that is being applied.
void RichInputField::ApplyContentTypePreset()
{
    struct Preset
    {
        // False for the rows whose content types may be multi-line, so their current line type is
        // kept.
        bool writesLineType;
        RichInputType inputType;
        int32_t keyboardType;
        RichCharacterValidation validation;
    };
    // Indexed by content type; the custom type and anything past it keep everything.
    static constexpr Preset kPresets[] = {
        {false, RichInputType::Standard, 0, RichCharacterValidation::None},
        {false, RichInputType::AutoCorrect, 0, RichCharacterValidation::None},
        {true, RichInputType::Standard, 4, RichCharacterValidation::Integer},
        {true, RichInputType::Standard, 2, RichCharacterValidation::Decimal},
        {true, RichInputType::Standard, 1, RichCharacterValidation::Alphanumeric},
        {true, RichInputType::Standard, 0, RichCharacterValidation::Name},
        {true, RichInputType::Standard, 7, RichCharacterValidation::EmailAddress},
        {true, RichInputType::Password, 0, RichCharacterValidation::None},
        {true, RichInputType::Password, 4, RichCharacterValidation::Digit},
    };
    // The cast makes the enum usable as an index, and the range test covers values outside the
    // table, negative ones included. With nine rows, 0 to 8 are valid. Index 2, for example, sets
    // a single line, Standard input, keyboard type 4 and Integer validation. A new row must go in
    // at the place its enum value gives.
    const int32_t type = static_cast<int32_t>(m_contentType);
    if (type < 0 || type >= static_cast<int32_t>(std::size(kPresets)))
        return;
    const Preset& preset = kPresets[type];
    if (preset.writesLineType)
        m_lineType = RichInputLineType::SingleLine;
    m_inputType = preset.inputType;
    m_keyboardType = preset.keyboardType;
    m_characterValidation = preset.validation;
    // Needed because the line type may just have changed without passing through set_lineType,
    // which would have updated the wrapping itself.
    ApplyWrapModeToText();
}

// Marks the content type as Custom unless it is one of those given. The nested set_contentType
// call finds no preset row for Custom, so the current settings survive and the calls end there.
template<typename... Allowed>
void RichInputField::SwitchToCustomUnless(Allowed... allowed)
{
    if (m_contentType == RichInputContentType::Custom)
        return;
    // With no arguments this fold over || is false by definition, so SwitchToCustom() exempts no
    // type but Custom itself.
    if (((m_contentType == allowed) || ...))
        return;
    set_contentType(RichInputContentType::Custom);
}

void RichInputField::SwitchToCustom()
{
    SwitchToCustomUnless();
}

void RichInputField::ApplyWrapModeToText()
{
    if (m_textComponent != nullptr)
        m_textComponent->set_enableWordWrapping(multiLine());
}

void RichInputField::ApplyRichModeToText()
{
    if (m_textComponent != nullptr)
        m_textComponent->set_richText(m_richText);
}

void RichInputField::SetGlobalPointSize(float size)
{
    // Exactly the component base, so a plain graphic placeholder is left alone.
    if (auto* placeholderText = dynamic_cast<RichTextBase*>(m_placeholder.Get()); placeholderText != nullptr)
        placeholderText->set_fontSize(size);
    if (m_textComponent != nullptr)
        m_textComponent->set_fontSize(size);
}

void RichInputField::SetGlobalFontAsset(Ref<RichFontAsset> font)
{
    // dynamic_cast gives null both for a missing placeholder and for one that is not a rich text,
    // so one test covers the two cases.
    if (auto* placeholderText = dynamic_cast<RichTextBase*>(m_placeholder.Get()); placeholderText != nullptr)
        placeholderText->set_font(font);
    if (m_textComponent != nullptr)
        m_textComponent->set_font(font);
}

// Decides what a typed character becomes: itself, a changed one, or 0 for refused. With no rule
// set, or while the field is disabled, it passes through untouched. Apart from the custom
// validator case, the text is only read, not modified.
char16_t RichInputField::Validate(Ref<String> text, int32_t position, char16_t ch)
{
    if (m_characterValidation == RichCharacterValidation::None || !enabled())
        return ch;
    const std::u16string_view units = RichViewOf(text);
    const int32_t length = static_cast<int32_t>(units.size());
    // The character at the insertion index stands for the previous one, which is the
    // last character when typing at the end.
    const char16_t previous = length > 0 ? units[static_cast<size_t>(std::clamp(position, 0, length - 1))] : u' ';
    // Clamped in the same way, so at the end of the text previous and next are the same last
    // character. An empty text acts as if it had a space before and a line break after the
    // insertion point, which is why the first letter of a name is capitalised.
    const char16_t next = length > 0 ? units[static_cast<size_t>(std::clamp(position + 1, 0, length - 1))] : u'\n';
    auto holds = [&](char16_t c) { return units.find(c) != std::u16string_view::npos; };

    switch (m_characterValidation)
    {
    case RichCharacterValidation::Digit:
        return IsRichDigit(ch) ? ch : 0;
    case RichCharacterValidation::Integer:
    case RichCharacterValidation::Decimal:
        // Nothing may go in front of a leading minus sign: with "-5", typing "3" at position 0
        // gives 0.
        if (position == 0 && length > 0 && units[0] == u'-')
            return 0;
        if (IsRichDigit(ch))
            return ch;
        // A minus sign is also accepted when either end of the selection is at the start, so
        // position 2 passes if the anchor is 0.
        if (ch == u'-' && (position == 0 || stringAnchorInternal() == 0 || stringFocusInternal() == 0))
            return ch;
        // One decimal point per text: "1.5" refuses a second one wherever it is typed.
        if (ch == u'.' && m_characterValidation == RichCharacterValidation::Decimal && !holds(u'.'))
            return ch;
        return 0;
    case RichCharacterValidation::Alphanumeric:
        return IsRichAsciiLetter(ch) || IsRichDigit(ch) ? ch : 0;
    case RichCharacterValidation::Name:
        if (IsRichLetter(ch))
        {
            // Lower case is raised after a space: "john " plus "s" at position 5 sees the space at
            // index 4 and gives "S".
            if (IsRichLower(ch) && previous == u' ')
                return RichToUpper(ch);
            // Upper case is lowered inside a word, so "John" plus "S" gives "s". After an
            // apostrophe both cases are left as typed, which allows "O'Neil" as well as "o'neil".
            if (IsRichUpper(ch) && previous != u' ' && previous != u'\'')
                return RichToLower(ch);
            return ch;
        }
        // Keeps separators from piling up: "Ann " refuses another space, and a space beside an
        // apostrophe is refused too. An empty text refuses one as well, since its previous
        // character counts as a space.
        if (ch == u' ')
            return previous != u' ' && previous != u'\'' && next != u' ' && next != u'\'' ? ch : 0;
        // One apostrophe is allowed per text, and not directly after a space.
        if (ch == u'\'')
            return previous != u' ' && previous != u'\'' && next != u'\'' && !holds(u'\'') ? ch : 0;
        return 0;
    case RichCharacterValidation::Regex:
        return MatchesPattern(m_regexPattern, ch) ? ch : 0;
    case RichCharacterValidation::EmailAddress:
        if (IsRichAsciiLetter(ch) || IsRichDigit(ch))
            return ch;
        if (ch == u'@')
            return holds(u'@') ? 0 : ch;
        if (kRichEmailSpecials.find(ch) != std::u16string_view::npos)
            return ch;
        // Prevents two dots in a row. In "a.b", a dot at position 1 meets the existing one and is
        // refused, while one at position 3 is accepted.
        if (ch == u'.')
            return previous != u'.' && next != u'.' ? ch : 0;
        return 0;
    case RichCharacterValidation::CustomValidator:
    {
        // A destroyed validator counts as none.
        if (!NuvroEngine::Object::op_Implicit(m_inputValidator.Get()))
            return 0;
        // The validator works on local copies, and what they hold after the call becomes the
        // field's text and position. It can therefore rewrite the text as well as judge the
        // character.
        Ref<String> edited = text;
        int32_t editedPosition = position;
        const char16_t result = m_inputValidator->Validate(edited, editedPosition, ch);
        // Stored before the position is clamped, because ClampStringPosition measures m_text. A
        // null result is replaced by an empty string. This bypasses SetText, so no change event is
        // raised and no label is refreshed here.
        m_text = edited.Get() != nullptr ? edited : String::Empty();
        m_stringAnchorPosition = m_stringFocusPosition = ClampStringPosition(editedPosition);
        return result;
    }
    default:
        return ch;
    }
}

// Equal text returns early without an event, so setting the same value from a change handler does
// not loop. A null value skips that shortcut and is handled as empty text, even when the field is
// already empty.
void RichInputField::SetText(Ref<String> value, bool sendCallback)
{
    const std::u16string_view incoming = RichViewOf(value);
    if (value.Get() != nullptr && incoming == RichViewOf(m_text))
        return;
    // The comparison above used the raw value. One that differs from m_text only by
    // kRemovedCharacter therefore still takes the whole path, event included.
    std::u16string cleaned(incoming);
    std::erase(cleaned, kRemovedCharacter);
    ReplaceText(cleaned);
    // The keyboard receives the stored text rather than the argument, so it does not get back the
    // characters that were removed.
    if (m_keyboard != nullptr)
        m_keyboard->set_text(m_text);
    // Shorter text can leave positions past its end. Going from 10 units to 4, an anchor of 7
    // collapses both ends to 4, while an anchor of 2 with a focus of 7 keeps the anchor and moves
    // the focus to 4.
    const int32_t length = TextLength();
    if (m_stringAnchorPosition > length)
        m_stringAnchorPosition = m_stringFocusPosition = length;
    else if (m_stringFocusPosition > length)
        m_stringFocusPosition = length;
    UpdateTextPositionFromScroll(0.0f);
    m_forceCaretScroll = true;
    // Has to be set before RefreshLabel, which reads and clears it. If that call returns early,
    // the flag stays set and the rebuild happens on a later refresh.
    m_forceLabelMeshUpdate = true;
    RefreshLabel();
    // Raised last, so listeners find the text, the keyboard and the positions already updated.
    if (sendCallback)
        RaiseValueChanged();
}

// Rebuilds the displayed string from scratch instead of patching it. It does nothing without a
// text component and font, or when reached again while a refresh is running.
void RichInputField::RefreshLabel()
{
    if (m_textComponent == nullptr || m_textComponent->font() == nullptr || m_preventLabelUpdate)
        return;
    m_preventLabelUpdate = true;
    const std::u16string_view composition = RichViewOf(compositionString());
    std::u16string full = Units();
    // The composition is spliced into the copy at the string anchor and does not touch m_text. The
    // clamp matters because std::u16string::insert throws when the index is past the end.
    if (!composition.empty())
        full.insert(static_cast<size_t>(std::clamp(m_stringAnchorPosition, 0, static_cast<int32_t>(full.size()))), composition);
    const bool masked = m_inputType == RichInputType::Password;
    // One mask character per UTF-16 unit keeps the shown string as long as the real one, so the
    // same index fits both.
    const std::u16string shown = masked ? std::u16string(full.size(), m_asteriskChar) : full;
    const bool empty = full.empty();
    // The test includes the composition, so the placeholder disappears as soon as composing
    // starts, before anything is stored.
    if (m_placeholder != nullptr)
        m_placeholder->set_enabled(empty);
    if (!empty)
        SetCaretVisible();
    // The end character is added even to empty text, so the component is never given an empty
    // string.
    m_textComponent->set_text(String::NewUtf16(shown + kLabelEndCharacter));

    if (m_lineLimit > 0)
    {
        // The line count is read right below, so the layout has to be brought up to date with the
        // string just set.
        m_textComponent->RebuildMeshNow();
        Ref<RichTextInfo> info = m_textComponent->textInfo();
        if (info != nullptr && m_lineLimit < info->lineCount)
        {
            // Goes from lines to characters to string units: with a limit of 2, the last character
            // of lineInfo[1] is looked up, and its index plus its length gives the first unit to
            // drop.
            const int32_t last = (*info->lineInfo)[m_lineLimit - 1].lastCharacterIndex;
            const RichCharacterInfo& character = (*info->characterInfo)[last];
            int32_t cut = character.index + character.stringLength;
            // The cut is found on the shown string, which is the mask or holds the
            // composition; the edited text is cut at the same character instead, so
            // neither the mask nor the composition is ever stored as text.
            if (!composition.empty() && cut > m_stringAnchorPosition)
                cut = std::max(m_stringAnchorPosition, cut - static_cast<int32_t>(composition.size()));
            const std::u16string kept = Units().substr(0, static_cast<size_t>(std::clamp(cut, 0, TextLength())));
            // The RefreshLabel inside this SetText returns at once because m_preventLabelUpdate is
            // set, so the label is written again below. The change event is sent, since the stored
            // text really was shortened.
            SetText(String::NewUtf16(kept), true);
            // Reads the field again instead of reusing the kept string, so the label shows what
            // SetText actually stored.
            const std::u16string keptShown = masked ? std::u16string(static_cast<size_t>(TextLength()), m_asteriskChar) : Units();
            m_textComponent->set_text(String::NewUtf16(keptShown + kLabelEndCharacter));
        }
    }
    if (m_forceLabelMeshUpdate)
    {
        // Also picks up the request left by the SetText above, so text that was cut gets its mesh
        // rebuilt in the same refresh.
        m_forceLabelMeshUpdate = false;
        m_textComponent->RebuildMeshNow();
    }
    MarkCaretGeometryDirty();
    m_scrollbarUpdateNeeded = true;
    // Released at the very end; the early return at the top leaves it alone, as the flag then
    // belongs to the refresh still running.
    m_preventLabelUpdate = false;
}

// Only queues the field for a graphic rebuild, so setters can call it freely without drawing
// anything themselves.
void RichInputField::MarkCaretGeometryDirty()
{
    NuvroEngine::UI::CanvasUpdateRegistry::RegisterForGraphicRebuild(this);
}

void RichInputField::RaiseValueChanged()
{
    if (m_onValueChanged != nullptr)
        m_onValueChanged->Invoke(m_text);
}

void RichInputField::RaiseEndEdit()
{
    if (m_onEndEdit != nullptr)
        m_onEndEdit->Invoke(m_text);
}

void RichInputField::RaiseSubmit()
{
    if (m_onSubmit != nullptr)
        m_onSubmit->Invoke(m_text);
}

void RichInputField::RaiseFocus()
{
    if (m_onSelect != nullptr)
        m_onSelect->Invoke(m_text);
}

void RichInputField::RaiseFocusLost()
{
    if (m_onDeselect != nullptr)
        m_onDeselect->Invoke(m_text);
}

// Records that a selection was announced, even with no event object, so that RaiseEndTextSelection
// reports an end only after a start.
void RichInputField::RaiseTextSelection()
{
    m_textSelectionSent = true;
    if (m_onTextSelection != nullptr)
        m_onTextSelection->Invoke(m_text, stringAnchorInternal(), stringFocusInternal());
}

void RichInputField::RaiseEndTextSelection()
{
    if (!m_textSelectionSent)
        return;
    if (m_onEndTextSelection != nullptr)
        m_onEndTextSelection->Invoke(m_text, stringAnchorInternal(), stringFocusInternal());
    m_textSelectionSent = false;
}

void RichInputField::RaiseKeyboardStatusChanged(int32_t status)
{
    if (m_onKeyboardStatusChanged != nullptr)
        m_onKeyboardStatusChanged->Invoke(status);
}

// Counts UTF-16 units, not visible characters: a character outside the basic plane counts as two.
int32_t RichInputField::TextLength() const
{
    return static_cast<int32_t>(RichViewOf(m_text).size());
}

std::u16string RichInputField::Units() const
{
    return std::u16string(RichViewOf(m_text));
}

// Depends on the last layout of the text component and is 0 when there is none, which makes
// ClampCaretPosition return 0 for any input.
int32_t RichInputField::CharacterCount() const
{
    if (m_textComponent == nullptr || m_textComponent->textInfo() == nullptr)
        return 0;
    return m_textComponent->textInfo()->characterCount;
}

// The length itself is a valid position, as it stands for the place after the last unit.
int32_t RichInputField::ClampStringPosition(int32_t position) const
{
    return std::clamp(position, 0, TextLength());
}

// The upper bound is the index of the last laid-out character, so a count of 4 allows 0 to 3. The
// inner max keeps the bound from dropping to -1 on an empty layout, which std::clamp does not
// allow.
int32_t RichInputField::ClampCaretPosition(int32_t position) const
{
    return std::clamp(position, 0, std::max(0, CharacterCount() - 1));
}

// Reports the references held by the validation callback, which is not among the fields registered
// with c.Field below. The cast relies on this function being registered for RichInputField alone.
void RichInputField::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<RichInputField*>(object)->m_onValidateInput.VisitReferences(visitor);
}
} // namespace RichText

using RichText::RichInputField;

// Scripts see this enum as nested inside RichInputField, although in C++ it sits directly in the
// namespace. The same holds for the three enums after it.
NUVRO_SCRIPT_STRUCT(RichText::RichInputContentType, "Nuvro.RichText.dll", "RichText", "RichInputField/ContentType")
{
    using T = RichText::RichInputContentType;
    c.EnumValue("Standard", T::Standard);
    c.EnumValue("Autocorrected", T::Autocorrected);
    c.EnumValue("IntegerNumber", T::IntegerNumber);
    c.EnumValue("DecimalNumber", T::DecimalNumber);
    c.EnumValue("Alphanumeric", T::Alphanumeric);
    c.EnumValue("Name", T::Name);
    c.EnumValue("EmailAddress", T::EmailAddress);
    c.EnumValue("Password", T::Password);
    c.EnumValue("Pin", T::Pin);
    c.EnumValue("Custom", T::Custom);
}
NUVRO_SCRIPT_STRUCT(RichText::RichInputType, "Nuvro.RichText.dll", "RichText", "RichInputField/InputType")
{
    c.EnumValue("Standard", RichText::RichInputType::Standard);
    c.EnumValue("AutoCorrect", RichText::RichInputType::AutoCorrect);
    c.EnumValue("Password", RichText::RichInputType::Password);
}
NUVRO_SCRIPT_STRUCT(RichText::RichInputLineType, "Nuvro.RichText.dll", "RichText", "RichInputField/LineType")
{
    c.EnumValue("SingleLine", RichText::RichInputLineType::SingleLine);
    c.EnumValue("MultiLineSubmit", RichText::RichInputLineType::MultiLineSubmit);
    c.EnumValue("MultiLineNewline", RichText::RichInputLineType::MultiLineNewline);
}
NUVRO_SCRIPT_STRUCT(RichText::RichCharacterValidation, "Nuvro.RichText.dll", "RichText", "RichInputField/CharacterValidation")
{
    using T = RichText::RichCharacterValidation;
    c.EnumValue("None", T::None);
    c.EnumValue("Digit", T::Digit);
    c.EnumValue("Integer", T::Integer);
    c.EnumValue("Decimal", T::Decimal);
    c.EnumValue("Alphanumeric", T::Alphanumeric);
    c.EnumValue("Name", T::Name);
    c.EnumValue("Regex", T::Regex);
    c.EnumValue("EmailAddress", T::EmailAddress);
    c.EnumValue("CustomValidator", T::CustomValidator);
}
NUVRO_SCRIPT_CLASS(RichInputField::TextEvent, NuvroEngine::Events::NuvroEvent<ScriptRuntime::Ref<System::String>>, "Nuvro.RichText.dll", "RichText",
                   "RichInputField/TextEvent")
{
    c.Flags(ScriptRuntime::kClassSerializable);
}
using RichSelectionEventBase = NuvroEngine::Events::NuvroEvent<ScriptRuntime::Ref<System::String>, int32_t, int32_t>;
// The base class is named through an alias because the commas between its template arguments would
// otherwise split the macro's argument list.
NUVRO_SCRIPT_CLASS(RichInputField::SelectionEvent, RichSelectionEventBase, "Nuvro.RichText.dll",
                   "RichText", "RichInputField/SelectionEvent")
{
    c.Flags(ScriptRuntime::kClassSerializable);
}
NUVRO_SCRIPT_CLASS(RichInputField::KeyboardStatusEvent, NuvroEngine::Events::NuvroEvent<int32_t>, "Nuvro.RichText.dll", "RichText",
                   "RichInputField/KeyboardStatusEvent")
{
    c.Flags(ScriptRuntime::kClassSerializable);
}
NUVRO_SCRIPT_CLASS(RichText::RichInputValidator, NuvroEngine::ScriptableObject, "Nuvro.RichText.dll", "RichText", "RichInputValidator")
{
    // Registered as virtual, since RichInputField calls it through whatever validator object it
    // was given.
    c.Method("Validate", &RichText::RichInputValidator::Validate).Virtual();
}

NUVRO_SCRIPT_CLASS(RichInputField, NuvroEngine::UI::Selectable, "Nuvro.RichText.dll", "RichText", "RichInputField")
{
    c.Traverse(&RichInputField::Traverse);
    NuvroEngine::UI::RegisterEventHandlers<RichInputField, NuvroEngine::UI::Selectable>(c);
    c.Implements<NuvroEngine::UI::ICanvasElement>();
    c.Implements<NuvroEngine::UI::ILayoutElement>();
    c.Method("Rebuild", &RichInputField::Rebuild).Virtual();
    c.Method("LateUpdate", &RichInputField::LateUpdate);
    c.CustomAttribute<NuvroEngine::ComponentMenuAttribute>(RichText::MenuPath{"UI/Glyphora - Input Field"});
    const auto serialized = ScriptRuntime::kFieldPrivate;
    // Marks state that belongs to a running session, such as positions, focus and caret drawing
    // objects, as opposed to settings that are saved. A new field should take this set if its
    // value means nothing after a reload.
    const auto runTime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    // Script-side names drop the m_ prefix, so the string and the member have to be kept matched
    // by hand.
    c.Field("keyboard", &RichInputField::m_keyboard, runTime);
    c.Field("textViewport", &RichInputField::m_textViewport, serialized);
    c.Field("textComponent", &RichInputField::m_textComponent, serialized);
    c.Field("placeholder", &RichInputField::m_placeholder, serialized);
    c.Field("verticalScrollbar", &RichInputField::m_verticalScrollbar, serialized);
    c.Field("scrollSensitivity", &RichInputField::m_scrollSensitivity, serialized);
    c.Field("contentType", &RichInputField::m_contentType, serialized);
    c.Field("inputType", &RichInputField::m_inputType, serialized);
    c.Field("asteriskChar", &RichInputField::m_asteriskChar, serialized);
    c.Field("keyboardType", &RichInputField::m_keyboardType, serialized);
    c.Field("lineType", &RichInputField::m_lineType, serialized);
    c.Field("hideMobileInput", &RichInputField::m_hideMobileInput, serialized);
    c.Field("hideSoftKeyboard", &RichInputField::m_hideSoftKeyboard, serialized);
    c.Field("characterValidation", &RichInputField::m_characterValidation, serialized);
    c.Field("regexPattern", &RichInputField::m_regexPattern, serialized);
    c.Field("pointSize", &RichInputField::m_pointSize, serialized);
    c.Field("characterLimit", &RichInputField::m_characterLimit, serialized);
    c.Field("onEndEdit", &RichInputField::m_onEndEdit, serialized);
    c.Field("onSubmit", &RichInputField::m_onSubmit, serialized);
    c.Field("onSelect", &RichInputField::m_onSelect, serialized);
    c.Field("onDeselect", &RichInputField::m_onDeselect, serialized);
    c.Field("onTextSelection", &RichInputField::m_onTextSelection, serialized);
    c.Field("onEndTextSelection", &RichInputField::m_onEndTextSelection, serialized);
    c.Field("onValueChanged", &RichInputField::m_onValueChanged, serialized);
    c.Field("onKeyboardStatusChanged", &RichInputField::m_onKeyboardStatusChanged, serialized);
    c.Field("caretColor", &RichInputField::m_caretColor, serialized);
    c.Field("customCaretColor", &RichInputField::m_customCaretColor, serialized);
    c.Field("selectionColor", &RichInputField::m_selectionColor, serialized);
    // The text is saved with the field, while the selection positions below are not.
    c.Field("text", &RichInputField::m_text, serialized);
    c.Field("caretBlinkRate", &RichInputField::m_caretBlinkRate, serialized);
    c.Field("caretWidth", &RichInputField::m_caretWidth, serialized);
    c.Field("readOnly", &RichInputField::m_readOnly, serialized);
    c.Field("richText", &RichInputField::m_richText, serialized);
    c.Field("stringAnchorPosition", &RichInputField::m_stringAnchorPosition, runTime);
    c.Field("stringFocusPosition", &RichInputField::m_stringFocusPosition, runTime);
    c.Field("caretAnchorPosition", &RichInputField::m_caretAnchorPosition, runTime);
    c.Field("caretFocusPosition", &RichInputField::m_caretFocusPosition, runTime);
    c.Field("allowInput", &RichInputField::m_allowInput, runTime);
    c.Field("textBeforeEdit", &RichInputField::m_textBeforeEdit, runTime);
    c.Field("wasCanceled", &RichInputField::m_wasCanceled, runTime);
    c.Field("fontAsset", &RichInputField::m_fontAsset, serialized);
    c.Field("selectAllOnFocus", &RichInputField::m_selectAllOnFocus, serialized);
    c.Field("resetOnDeactivation", &RichInputField::m_resetOnDeactivation, serialized);
    c.Field("restoreTextOnEscape", &RichInputField::m_restoreTextOnEscape, serialized);
    c.Field("richTextEditingAllowed", &RichInputField::m_richTextEditingAllowed, serialized);
    c.Field("lineLimit", &RichInputField::m_lineLimit, serialized);
    c.Field("inputValidator", &RichInputField::m_inputValidator, serialized);
    c.Field("processingEvent", &RichInputField::m_processingEvent, runTime);
    c.Field("blinkCoroutine", &RichInputField::m_blinkCoroutine, runTime);
    c.Field("dragCoroutine", &RichInputField::m_dragCoroutine, runTime);
    c.Field("dragWait", &RichInputField::m_dragWait, runTime);
    c.Field("dragEvent", &RichInputField::m_dragEvent, runTime);
    c.Field("lastSelectedObject", &RichInputField::m_lastSelectedObject, runTime);
    c.Field("caretRectTransform", &RichInputField::m_caretRectTransform, runTime);
    c.Field("cursorVerts", &RichInputField::m_cursorVerts, runTime);
    c.Field("caretRenderer", &RichInputField::m_caretRenderer, runTime);
    c.Field("lastCaretPosition", &RichInputField::m_lastCaretPosition, runTime);
    c.Field("caretMesh", &RichInputField::m_caretMesh, runTime);
    c.Method("get_text", &RichInputField::text);
    c.Method("set_text", &RichInputField::set_text);
    c.Method("SetTextWithoutNotify", &RichInputField::SetTextWithoutNotify);
    c.Method("get_contentType", &RichInputField::contentType);
    c.Method("set_contentType", &RichInputField::set_contentType);
    c.Method("get_lineType", &RichInputField::lineType);
    c.Method("set_lineType", &RichInputField::set_lineType);
    c.Method("get_characterLimit", &RichInputField::characterLimit);
    c.Method("set_characterLimit", &RichInputField::set_characterLimit);
    c.Method("get_onValueChanged", &RichInputField::onValueChanged);
    c.Method("get_onEndEdit", &RichInputField::onEndEdit);
    c.Method("get_onSubmit", &RichInputField::onSubmit);
    c.Method("get_isFocused", &RichInputField::isFocused);
    c.Method("get_caretPosition", &RichInputField::caretPosition);
    c.Method("set_caretPosition", &RichInputField::set_caretPosition);
    c.Method("AcceptsCharacter", &RichInputField::AcceptsCharacter).Virtual();
    c.Method("SelectAll", &RichInputField::SelectAll);
    c.Method("ProcessEvent", &RichInputField::ProcessEvent);
    c.Method("RefreshLabelNow", &RichInputField::RefreshLabelNow);
}
