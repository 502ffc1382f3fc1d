/*
 * Holds the editing state of a text input field: its settings, its text and the two ends of its
 * selection, and registers all of it with the script runtime. A content type is a preset that
 * writes the line type, input type, keyboard type and validation together, while changing one of
 * these alone can turn the content type into Custom. Assigned text goes through set_text, which
 * strips characters, applies the limit and the validation, pulls the selection back inside the
 * text, and then sends the change event before the label is updated. Selection ends are indexes
 * into m_Text in UTF-16 units, and the public getters add the length of any text still being
 * composed.
 */
#include "ScriptApi/UI/Controls/InputField.h"

#include <algorithm>
#include <cwctype>
#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"
#include "ScriptApi/UI/EventSystem/BaseInputModule.h"
#include "ScriptApi/UI/EventSystem/EventHandlerRegistration.h"
#include "ScriptApi/UI/EventSystem/EventSystem.h"
#include "ScriptApi/UIModule/Canvas.h"

// The withdrawn event name is still registered.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace NuvroEngine::UI
{
namespace
{
// A character no text shows or keyboard types: removed from every value set.
constexpr char16_t kRemovedCharacter = u'\0';
// What an e-mail address takes beside letters, digits, "@" and ".".
constexpr std::u16string_view kEmailSpecialCharacters = u"!#$%&'*+-/=?^_`{|}~";
// The platforms whose on-screen keyboards can hide their own text line, and the one where
// navigating onto the field does not start an edit.
constexpr int32_t kIPhonePlatform = 8;
constexpr int32_t kAndroidPlatform = 11;
constexpr int32_t kTvPlatform = 31;

// Takes ASCII digits only, so digits of other scripts are refused by the number and alphanumeric
// validations.
bool IsDigit(char16_t ch)
{
    return ch >= u'0' && ch <= u'9';
}
bool IsAsciiLetter(char16_t ch)
{
    return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
}
// The answer depends on the C library's current locale, so letters beyond ASCII may count in one
// process and not in another. A letter stored as a surrogate pair is judged one half at a time.
bool IsLetter(char16_t ch)
{
    return std::iswalpha(static_cast<wint_t>(ch)) != 0;
}
bool IsUpper(char16_t ch)
{
    return std::iswupper(static_cast<wint_t>(ch)) != 0;
}
bool IsLower(char16_t ch)
{
    return std::iswlower(static_cast<wint_t>(ch)) != 0;
}
char16_t ToUpper(char16_t ch)
{
    return static_cast<char16_t>(std::towupper(static_cast<wint_t>(ch)));
}
char16_t ToLower(char16_t ch)
{
    return static_cast<char16_t>(std::towlower(static_cast<wint_t>(ch)));
}
// The view does not own its characters, so the string must outlive it. Null reads as empty, which
// lets callers skip their own check.
std::u16string_view ViewOf(const Ref<System::String>& text)
{
    return text.Get() != nullptr ? text->View() : std::u16string_view();
}
} // namespace

// The defaults are written before the base constructor runs, so whatever it calls already finds
// them. EnforceTextHOverflow comes last because its answer depends on the line type set above.
void InputField::ctor()
{
    m_ContentType = ContentType::Standard;
    m_InputType = InputType::Standard;
    m_AsteriskChar = u'*';
    m_KeyboardType = 0;
    m_LineType = LineType::SingleLine;
    m_HideMobileInput = false;
    m_CharacterValidation = CharacterValidation::None;
    m_CharacterLimit = 0;
    // Works out to about 0.196 in each channel, an opaque dark grey. The caretColor getter returns
    // it only with m_CustomCaretColor set or without a text component.
    m_CaretColor = NuvroEngine::Color{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};
    m_CustomCaretColor = false;
    m_SelectionColor = NuvroEngine::Color{168.0f / 255.0f, 206.0f / 255.0f, 255.0f / 255.0f, 192.0f / 255.0f};
    m_Text = System::String::Empty();
    m_CaretBlinkRate = 0.85f;
    m_CaretWidth = 1;
    m_ReadOnly = false;
    m_OnEndEdit = ScriptRuntime::New<SubmitEvent>();
    m_OnValueChanged = ScriptRuntime::New<OnChangeEvent>();
    m_OriginalText = System::String::Empty();
    Selectable::ctor();
    EnforceTextHOverflow();
}

// The old component is unregistered before it is replaced, since afterwards there would be no
// reference left to do it with. The early return keeps the same component from being registered
// twice. Null is accepted and detaches the field from its label.
void InputField::set_textComponent(Ref<Text> value)
{
    if (m_TextComponent.Get() == value.Get())
        return;
    if (m_TextComponent != nullptr)
        UnregisterLabelCallbacks();
    m_TextComponent = std::move(value);
    EnforceTextHOverflow();
    if (m_TextComponent != nullptr)
        RegisterLabelCallbacks();
    UpdateLabel();
}

// The new type is stored first because EnforceContentType switches on it. Setting the current type
// again returns early and does not reapply its preset.
void InputField::set_contentType(ContentType value)
{
    if (m_ContentType == value)
        return;
    m_ContentType = value;
    EnforceContentType();
}

// The value is stored before the switch to Custom and survives it, because the Custom case writes
// no settings. Setting Standard on a Password field therefore gives a Custom field with plain
// input that keeps keyboard type 0 and no validation.
void InputField::set_inputType(InputType value)
{
    if (m_InputType == value)
        return;
    m_InputType = value;
    SetToCustom();
}

// The rest of the preset stays in force: a Pin field given another keyboard type becomes Custom
// but still has Password input and Integer validation.
void InputField::set_keyboardType(int32_t value)
{
    if (m_KeyboardType == value)
        return;
    m_KeyboardType = value;
    SetToCustom();
}

// Text already in the field is not checked again; the new rule applies to characters offered from
// now on.
void InputField::set_characterValidation(CharacterValidation value)
{
    if (m_CharacterValidation == value)
        return;
    m_CharacterValidation = value;
    SetToCustom();
}

void InputField::set_lineType(LineType value)
{
    if (m_LineType == value)
        return;
    m_LineType = value;
    // The Standard and Autocorrected presets leave the line type alone, so any line type agrees
    // with them. The other presets force SingleLine, so a field using one of them has to become
    // Custom to hold a different value.
    SetToCustomIfContentTypeIsNot(ContentType::Standard, ContentType::Autocorrected, ContentType::Custom);
    EnforceTextHOverflow();
}

void InputField::set_asteriskChar(char16_t value)
{
    if (m_AsteriskChar == value)
        return;
    m_AsteriskChar = value;
    UpdateLabel();
}

// Negative values become 0, which means no limit. The clamp comes before the comparison, so
// setting -5 on an unlimited field changes nothing.
void InputField::set_characterLimit(int32_t value)
{
    value = std::max(0, value);
    if (m_CharacterLimit == value)
        return;
    // The setter leaves m_Text at its present length; set_text applies the limit to the next value
    // assigned.
    m_CharacterLimit = value;
    UpdateLabel();
    // A keyboard that is already open gets the new limit too, so both sides agree on it.
    if (m_Keyboard != nullptr)
        m_Keyboard->set_characterLimit(value);
}

// The stored flag counts only on the three listed platforms. Elsewhere the answer is true,
// whatever the flag says.
bool InputField::shouldHideMobileInput() const
{
    const int32_t platform = static_cast<int32_t>(NuvroEngine::Application::platform());
    if (platform == kIPhonePlatform || platform == kAndroidPlatform || platform == kTvPlatform)
        return m_HideMobileInput;
    return true;
}

bool InputField::shouldActivateOnSelect() const
{
    return static_cast<int32_t>(NuvroEngine::Application::platform()) != kTvPlatform;
}

// Without a custom colour the caret follows the label's current colour, so recolouring the label
// recolours the caret. The stored colour also serves when there is no label to ask.
NuvroEngine::Color InputField::caretColor()
{
    if (m_CustomCaretColor || m_TextComponent == nullptr)
        return m_CaretColor;
    return m_TextComponent->color();
}

void InputField::SetToCustom()
{
    if (m_ContentType == ContentType::Custom)
        return;
    set_contentType(ContentType::Custom);
}

void InputField::SetToCustomIfContentTypeIsNot(ContentType a, ContentType b, ContentType c)
{
    if (m_ContentType == a || m_ContentType == b || m_ContentType == c)
        return;
    set_contentType(ContentType::Custom);
}

// Writes the fields directly instead of calling the setters, because those call SetToCustom and
// would at once replace the content type just chosen. The label and the text are left alone.
void InputField::EnforceContentType()
{
    struct Preset
    {
        // When true, the lineType of the same row is not read and the field keeps its own.
        bool keepsLineType;
        LineType lineType;
        InputType inputType;
        int32_t keyboardType;
        CharacterValidation validation;
    };
    auto apply = [this](const Preset& preset) {
        if (!preset.keepsLineType)
            m_LineType = preset.lineType;
        m_InputType = preset.inputType;
        m_KeyboardType = preset.keyboardType;
        m_CharacterValidation = preset.validation;
    };
    switch (m_ContentType)
    {
    case ContentType::Standard:
        apply({true, LineType::SingleLine, InputType::Standard, 0, CharacterValidation::None});
        break;
    case ContentType::Autocorrected:
        apply({true, LineType::SingleLine, InputType::AutoCorrect, 0, CharacterValidation::None});
        break;
    case ContentType::IntegerNumber:
        apply({false, LineType::SingleLine, InputType::Standard, 4, CharacterValidation::Integer});
        break;
    case ContentType::DecimalNumber:
        apply({false, LineType::SingleLine, InputType::Standard, 2, CharacterValidation::Decimal});
        break;
    case ContentType::Alphanumeric:
        apply({false, LineType::SingleLine, InputType::Standard, 1, CharacterValidation::Alphanumeric});
        break;
    case ContentType::Name:
        apply({false, LineType::SingleLine, InputType::Standard, 6, CharacterValidation::Name});
        break;
    case ContentType::EmailAddress:
        apply({false, LineType::SingleLine, InputType::Standard, 7, CharacterValidation::EmailAddress});
        break;
    // Password changes only how input is treated; with no validation it accepts whatever
    // characters are typed.
    case ContentType::Password:
        apply({false, LineType::SingleLine, InputType::Password, 0, CharacterValidation::None});
        break;
    // Shares the keyboard type and the validation of IntegerNumber and differs from it only in the
    // input type.
    case ContentType::Pin:
        apply({false, LineType::SingleLine, InputType::Password, 4, CharacterValidation::Integer});
        break;
    // Leaves the settings as they are. The single setters rely on this, as they store their value
    // first and switch to Custom afterwards.
    case ContentType::Custom:
        break;
    }
    // The preset may have just turned a multi-line field into a single-line one, so the label's
    // overflow mode has to follow.
    EnforceTextHOverflow();
}

// The label's overflow mode is derived from the line type, so this has to run after either the
// line type or the text component changes. Without a text component there is nothing to set, and
// set_textComponent calls it again once one arrives.
void InputField::EnforceTextHOverflow()
{
    if (m_TextComponent == nullptr)
        return;
    m_TextComponent->set_horizontalOverflow(multiLine() ? 0 : 1);
}

// Counts the UTF-16 units an input method is still composing, which are not yet part of m_Text.
// Without an event system, an active input module or a composition string the answer is 0, so
// positions then equal the stored ones.
int32_t InputField::CompositionLength()
{
    Ref<EventSystem> system = EventSystem::current();
    if (system == nullptr || system->currentInputModule() == nullptr)
        return 0;
    Ref<System::String> composition = system->currentInputModule()->input()->compositionString();
    return composition.Get() != nullptr ? composition->Length() : 0;
}

// The upper bound is the length itself, not the last index, because the caret may stand behind the
// last character. For "abc", 7 becomes 3, -1 becomes 0 and 3 stays.
int32_t InputField::ClampPosition(int32_t position) const
{
    return std::clamp(position, 0, static_cast<int32_t>(ViewOf(m_Text).size()));
}

// Reports the focus end of the selection, moved past the text being composed: a stored 2 with 3
// units in composition gives 5.
int32_t InputField::caretPosition()
{
    return m_CaretSelectPosition + CompositionLength();
}

// Puts both ends on the same spot, which leaves nothing selected. During composition both calls do
// nothing.
void InputField::set_caretPosition(int32_t value)
{
    set_selectionAnchorPosition(value);
    set_selectionFocusPosition(value);
}

// The anchor is kept in m_CaretPosition and the moving end in m_CaretSelectPosition, so the field
// named after the caret is not the one caretPosition reports.
int32_t InputField::selectionAnchorPosition()
{
    return m_CaretPosition + CompositionLength();
}

// Ignored during composition. The getter adds the composed length then, so writing back a value
// just read would shift the stored anchor.
void InputField::set_selectionAnchorPosition(int32_t value)
{
    if (CompositionLength() != 0)
        return;
    m_CaretPosition = ClampPosition(value);
}

int32_t InputField::selectionFocusPosition()
{
    return m_CaretSelectPosition + CompositionLength();
}

// Leaves the anchor where it is, so moving the focus alone grows or shrinks the selection.
void InputField::set_selectionFocusPosition(int32_t value)
{
    if (CompositionLength() != 0)
        return;
    m_CaretSelectPosition = ClampPosition(value);
}

// Null is treated as empty text. The early comparison uses the value before cleaning, so assigning
// "a\nb" to a single-line field that holds "ab" still runs through and sends the change event,
// though the text ends up the same.
void InputField::set_text(Ref<System::String> value)
{
    const std::u16string_view incoming = ViewOf(value);
    if (incoming == ViewOf(m_Text))
        return;
    std::u16string cleaned;
    cleaned.reserve(incoming.size());
    for (char16_t ch : incoming)
    {
        if (ch == kRemovedCharacter)
            continue;
        // Both halves of a line break are dropped, so "a\r\nb" becomes "ab". The multi-line types
        // keep them.
        if (m_LineType == LineType::SingleLine && (ch == u'\n' || ch == u'\r'))
            continue;
        cleaned.push_back(ch);
    }

    // Either source of validation leads to the slower path that feeds characters singly. If a
    // callback is set it decides alone, and Validate is not called.
    const bool validating = static_cast<bool>(m_OnValidateInput) || m_CharacterValidation != CharacterValidation::None;
    if (!validating)
    {
        // The limit counts UTF-16 units, so a limit of 3 cuts "abcde" to "abc".
        if (m_CharacterLimit > 0 && cleaned.size() > static_cast<size_t>(m_CharacterLimit))
            cleaned.resize(static_cast<size_t>(m_CharacterLimit));
        m_Text = System::String::NewUtf16(cleaned);
    }
    else
    {
        // Validate looks at the stored selection as well as at the position it is given. Putting
        // both ends behind the incoming text keeps an old selection at 0 from letting a minus
        // through in the middle: "1-2" in an Integer field becomes "12".
        m_Text = System::String::Empty();
        m_CaretPosition = m_CaretSelectPosition = static_cast<int32_t>(cleaned.size());
        // The limit counts characters offered, not accepted. With a limit of 3 and Integer
        // validation, "a1b2" offers a, 1 and b, and the result is "1".
        const size_t fed = m_CharacterLimit > 0 ? std::min(static_cast<size_t>(m_CharacterLimit), cleaned.size()) : cleaned.size();
        std::u16string built;
        for (size_t i = 0; i < fed; ++i)
        {
            // The validator is shown only what has been accepted so far, so its position is the
            // length of that text and not the index in the input.
            Ref<System::String> soFar = System::String::NewUtf16(built);
            const char16_t accepted =
                static_cast<bool>(m_OnValidateInput) ? m_OnValidateInput(soFar, static_cast<int32_t>(built.size()), cleaned[i]) : Validate(soFar, static_cast<int32_t>(built.size()), cleaned[i]);
            // Zero means refused. Another result is stored as returned and may differ from the
            // input, as when Name validation turns "bob" into "Bob".
            if (accepted != 0)
                built.push_back(accepted);
        }
        m_Text = System::String::NewUtf16(built);
    }

    // A position beyond the new end would index outside the text. If the anchor is beyond it, both
    // ends move to the end; if only the focus is, the anchor stays. With ends 1 and 5 and the new
    // text "abc", they become 1 and 3.
    const int32_t length = static_cast<int32_t>(ViewOf(m_Text).size());
    if (length < m_CaretPosition)
        m_CaretPosition = m_CaretSelectPosition = length;
    else if (length < m_CaretSelectPosition)
        m_CaretSelectPosition = length;
    // Comes last so that listeners see the final text and a valid selection. A listener that
    // assigns the same text again hits the early return and causes no loop.
    SendOnValueChangedAndUpdateLabel();
}

// Judges one character about to be inserted at pos into text and returns it, a changed form of it,
// or 0 to refuse it. A disabled field lets everything through, just as None does. Nothing is
// stored here, so callers have to use the returned character and not their own.
char16_t InputField::Validate(Ref<System::String> text, int32_t pos, char16_t ch)
{
    if (m_CharacterValidation == CharacterValidation::None || !enabled())
        return ch;
    const std::u16string_view value = ViewOf(text);
    // Outside the text both helpers give a zero character, which equals no separator, so the ends
    // of the text need no special case.
    const auto before = [&]() -> char16_t { return pos > 0 && static_cast<size_t>(pos - 1) < value.size() ? value[static_cast<size_t>(pos - 1)] : u'\0'; };
    const auto at = [&]() -> char16_t { return pos >= 0 && static_cast<size_t>(pos) < value.size() ? value[static_cast<size_t>(pos)] : u'\0'; };

    switch (m_CharacterValidation)
    {
    case CharacterValidation::Integer:
    case CharacterValidation::Decimal:
    {
        // Nothing may go in front of a leading minus: with "-5" and the caret at 0, typing 3 is
        // refused.
        const bool cursorBeforeDash = pos == 0 && !value.empty() && value[0] == u'-';
        // The exception is a selection that starts at 0 and so covers the minus, as typing will
        // replace it. With "-5" and ends at 0 and 1, the 3 is accepted.
        const bool dashInSelection = !value.empty() && value[0] == u'-' &&
                                     ((m_CaretPosition == 0 && m_CaretSelectPosition > 0) || (m_CaretSelectPosition == 0 && m_CaretPosition > 0));
        const bool selectionAtStart = m_CaretPosition == 0 || m_CaretSelectPosition == 0;
        if (cursorBeforeDash && !dashInSelection)
            return 0;
        if (IsDigit(ch))
            return ch;
        // One decimal point is allowed in the whole text, and it is a full stop whatever the
        // locale. Integer fields refuse it.
        if (ch == u'.' && m_CharacterValidation == CharacterValidation::Decimal && value.find(u'.') == std::u16string_view::npos)
            return ch;
        // A minus passes at position 0, or while either stored selection end is 0.
        if (ch == u'-' && (pos == 0 || selectionAtStart))
            return ch;
        return 0;
    }
    case CharacterValidation::Alphanumeric:
        // Accented letters are refused here, whereas Name validation can accept them.
        return IsAsciiLetter(ch) || IsDigit(ch) ? ch : 0;
    case CharacterValidation::Name:
    {
        const bool atStart = pos == 0;
        const char16_t previous = before();
        if (IsLetter(ch))
        {
            // Only the start and a space raise a small letter: "john" becomes "John", while
            // "o'brien" becomes "O'brien".
            if (IsLower(ch) && (atStart || previous == u' '))
                return ToUpper(ch);
            // A capital survives at the start, after a space or after an apostrophe, so "O'Brien"
            // stays as typed and "SMITH" becomes "Smith".
            if (!IsUpper(ch) || atStart || previous == u' ' || previous == u'\'')
                return ch;
            return ToLower(ch);
        }
        // The whole text may hold one apostrophe, wherever it stands.
        if (ch == u'\'' && value.find(u'\'') != std::u16string_view::npos)
            return 0;
        if (ch == u' ' || ch == u'\'')
        {
            // Separators may not touch each other, so the character on each side of the insertion
            // point is checked. A second space after "Ann " is refused.
            if (previous == u' ' || previous == u'\'')
                return 0;
            if (pos < 0 || static_cast<size_t>(pos) >= value.size())
                return ch;
            const char16_t next = at();
            return next == u' ' || next == u'\'' ? 0 : ch;
        }
        return 0;
    }
    case CharacterValidation::EmailAddress:
    {
        if (IsAsciiLetter(ch) || IsDigit(ch))
            return ch;
        // Only the first "@" is accepted; the shape of the address as a whole is not checked.
        if (ch == u'@' && value.find(u'@') == std::u16string_view::npos)
            return ch;
        if (kEmailSpecialCharacters.find(ch) != std::u16string_view::npos)
            return ch;
        if (ch != u'.')
            return 0;
        // The characters at and after the insertion point, each kept within the text.
        if (value.empty())
            return ch;
        // Relies on the text not being empty, as the upper bound would be -1 otherwise. At the end
        // both positions fall back to the last character, so a dot after "a." is refused and one
        // after "a.b" is accepted. Inserting at 1 in "a.b" is refused because a dot already stands
        // there.
        const int32_t last = static_cast<int32_t>(value.size()) - 1;
        const char16_t here = value[static_cast<size_t>(std::clamp(pos, 0, last))];
        const char16_t next = value[static_cast<size_t>(std::clamp(pos + 1, 0, last))];
        return here == u'.' || next == u'.' ? 0 : ch;
    }
    // A value outside the known rules refuses every character.
    default:
        return 0;
    }
}

// A missing event object is skipped, but the profiler marker is added either way.
void InputField::SendOnValueChanged()
{
    NuvroEngine::UISystemProfilerApi::AddMarker(System::String::New("InputField.value"), this);
    if (m_OnValueChanged.Get() != nullptr)
        m_OnValueChanged->Invoke(m_Text);
}

// Despite the method's name, the event sent is m_OnEndEdit, and it carries the current text.
void InputField::SendOnSubmit()
{
    NuvroEngine::UISystemProfilerApi::AddMarker(System::String::New("InputField.onSubmit"), this);
    if (m_OnEndEdit.Get() != nullptr)
        m_OnEndEdit->Invoke(m_Text);
}

// Listeners run first, so if one of them changes the text, the label is updated from the changed
// text.
void InputField::SendOnValueChangedAndUpdateLabel()
{
    SendOnValueChanged();
    UpdateLabel();
}

// The validation callback is not among the registered fields, so the objects it refers to are
// reported to the collector here. Without this they could be freed while the field still calls
// them.
void InputField::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<InputField*>(object)->m_OnValidateInput.VisitReferences(visitor);
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::InputField;

// The slash in the script name marks a type nested in InputField.
NUVRO_SCRIPT_STRUCT(InputField::ContentType, "NuvroEngine.UI.dll", "NuvroEngine.UI", "InputField/ContentType")
{
    using T = InputField::ContentType;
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
NUVRO_SCRIPT_STRUCT(InputField::InputType, "NuvroEngine.UI.dll", "NuvroEngine.UI", "InputField/InputType")
{
    c.EnumValue("Standard", InputField::InputType::Standard);
    c.EnumValue("AutoCorrect", InputField::InputType::AutoCorrect);
    c.EnumValue("Password", InputField::InputType::Password);
}
NUVRO_SCRIPT_STRUCT(InputField::CharacterValidation, "NuvroEngine.UI.dll", "NuvroEngine.UI", "InputField/CharacterValidation")
{
    using T = InputField::CharacterValidation;
    c.EnumValue("None", T::None);
    c.EnumValue("Integer", T::Integer);
    c.EnumValue("Decimal", T::Decimal);
    c.EnumValue("Alphanumeric", T::Alphanumeric);
    c.EnumValue("Name", T::Name);
    c.EnumValue("EmailAddress", T::EmailAddress);
}
NUVRO_SCRIPT_STRUCT(InputField::LineType, "NuvroEngine.UI.dll", "NuvroEngine.UI", "InputField/LineType")
{
    c.EnumValue("SingleLine", InputField::LineType::SingleLine);
    c.EnumValue("MultiLineSubmit", InputField::LineType::MultiLineSubmit);
    c.EnumValue("MultiLineNewline", InputField::LineType::MultiLineNewline);
}
// This and OnChangeEvent add nothing to the same base but are separate types, so each has its own
// script name. Both are marked serializable because the input field saves one of each.
NUVRO_SCRIPT_CLASS(InputField::SubmitEvent, NuvroEngine::Events::NuvroEvent<ScriptRuntime::Ref<System::String>>, "NuvroEngine.UI.dll", "NuvroEngine.UI",
                   "InputField/SubmitEvent")
{
    c.Flags(ScriptRuntime::kClassSerializable);
}
NUVRO_SCRIPT_CLASS(InputField::OnChangeEvent, NuvroEngine::Events::NuvroEvent<ScriptRuntime::Ref<System::String>>, "NuvroEngine.UI.dll", "NuvroEngine.UI",
                   "InputField/OnChangeEvent")
{
    c.Flags(ScriptRuntime::kClassSerializable);
}

// Script code and saved data find members by the strings given here, so renaming a C++ member is
// harmless as long as its string stays the same.
NUVRO_SCRIPT_CLASS(InputField, NuvroEngine::UI::Selectable, "NuvroEngine.UI.dll", "NuvroEngine.UI", "InputField")
{
    c.Traverse(&InputField::Traverse);
    NuvroEngine::UI::RegisterEventHandlers<InputField, NuvroEngine::UI::Selectable>(c);
    c.Implements<NuvroEngine::UI::ICanvasElement>();
    c.Implements<NuvroEngine::UI::ILayoutElement>();
    c.Method("Rebuild", &InputField::Rebuild).Virtual();
    c.Method("LateUpdate", &InputField::LateUpdate);
    using NuvroEngine::Serialization::FormerlySerializedAs;
    const auto serialized = ScriptRuntime::kFieldPrivate;
    // Data saved under the second name still loads into this field. Dropping such a name would
    // lose the value from that data.
    FormerlySerializedAs(c.Field("m_TextComponent", &InputField::m_TextComponent, serialized), "text");
    c.Field("m_Placeholder", &InputField::m_Placeholder, serialized);
    c.Field("m_ContentType", &InputField::m_ContentType, serialized);
    FormerlySerializedAs(c.Field("m_InputType", &InputField::m_InputType, serialized), "inputType");
    FormerlySerializedAs(c.Field("m_AsteriskChar", &InputField::m_AsteriskChar, serialized), "asteriskChar");
    FormerlySerializedAs(c.Field("m_KeyboardType", &InputField::m_KeyboardType, serialized), "keyboardType");
    c.Field("m_LineType", &InputField::m_LineType, serialized);
    FormerlySerializedAs(c.Field("m_HideMobileInput", &InputField::m_HideMobileInput, serialized), "hideMobileInput");
    FormerlySerializedAs(c.Field("m_CharacterValidation", &InputField::m_CharacterValidation, serialized), "validation");
    FormerlySerializedAs(c.Field("m_CharacterLimit", &InputField::m_CharacterLimit, serialized), "characterLimit");
    // Each call hands the field on to the next, so the event can be loaded under three further
    // names.
    FormerlySerializedAs(FormerlySerializedAs(FormerlySerializedAs(c.Field("m_OnEndEdit", &InputField::m_OnEndEdit, serialized), "onSubmit"), "m_OnSubmit"),
                         "m_EndEdit");
    FormerlySerializedAs(FormerlySerializedAs(c.Field("m_OnValueChanged", &InputField::m_OnValueChanged, serialized), "onValueChange"), "m_OnValueChange");
    c.Field("m_CaretColor", &InputField::m_CaretColor, serialized);
    c.Field("m_CustomCaretColor", &InputField::m_CustomCaretColor, serialized);
    FormerlySerializedAs(c.Field("m_SelectionColor", &InputField::m_SelectionColor, serialized), "selectionColor");
    FormerlySerializedAs(c.Field("m_Text", &InputField::m_Text, serialized), "mValue");
    c.Field("m_CaretBlinkRate", &InputField::m_CaretBlinkRate, serialized);
    c.Field("m_CaretWidth", &InputField::m_CaretWidth, serialized);
    c.Field("m_ReadOnly", &InputField::m_ReadOnly, serialized);
    // State of a running edit is visible to the runtime but not saved, so a loaded field does not
    // bring back an old selection, keyboard or drag.
    const auto runTime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("m_Keyboard", &InputField::m_Keyboard, runTime);
    c.Field("m_CaretPosition", &InputField::m_CaretPosition, runTime);
    c.Field("m_CaretSelectPosition", &InputField::m_CaretSelectPosition, runTime);
    // The script name differs from the C++ member here, and lookups by name need the script
    // spelling.
    c.Field("caretRectTrans", &InputField::m_CaretRectTrans, runTime);
    c.Field("m_CursorVerts", &InputField::m_CursorVerts, runTime);
    c.Field("m_InputTextCache", &InputField::m_InputTextCache, runTime);
    c.Field("m_CachedInputRenderer", &InputField::m_CachedInputRenderer, runTime);
    c.Field("m_PreventFontCallback", &InputField::m_PreventFontCallback, runTime);
    c.Field("m_Mesh", &InputField::m_Mesh, runTime);
    c.Field("m_AllowInput", &InputField::m_AllowInput, runTime);
    c.Field("m_ShouldActivateNextUpdate", &InputField::m_ShouldActivateNextUpdate, runTime);
    c.Field("m_UpdateDrag", &InputField::m_UpdateDrag, runTime);
    c.Field("m_DragPositionOutOfBounds", &InputField::m_DragPositionOutOfBounds, runTime);
    c.Field("m_CaretVisible", &InputField::m_CaretVisible, runTime);
    c.Field("m_BlinkCoroutine", &InputField::m_BlinkCoroutine, runTime);
    c.Field("m_DragCoroutine", &InputField::m_DragCoroutine, runTime);
    c.Field("m_BlinkStartTime", &InputField::m_BlinkStartTime, runTime);
    c.Field("m_DrawStart", &InputField::m_DrawStart, runTime);
    c.Field("m_DrawEnd", &InputField::m_DrawEnd, runTime);
    c.Field("m_OriginalText", &InputField::m_OriginalText, runTime);
    c.Field("m_WasCanceled", &InputField::m_WasCanceled, runTime);
    c.Field("m_HasDoneFocusTransition", &InputField::m_HasDoneFocusTransition, runTime);
    c.Field("m_WaitForSecondsRealtime", &InputField::m_WaitForSecondsRealtime, runTime);
    c.Field("m_ProcessingEvent", &InputField::m_ProcessingEvent, runTime);
    c.Method("get_text", &InputField::text);
    c.Method("set_text", &InputField::set_text);
    c.Method("get_textComponent", &InputField::textComponent);
    c.Method("set_textComponent", &InputField::set_textComponent);
    c.Method("get_contentType", &InputField::contentType);
    c.Method("set_contentType", &InputField::set_contentType);
    c.Method("get_inputType", &InputField::inputType);
    c.Method("set_inputType", &InputField::set_inputType);
    c.Method("get_keyboardType", &InputField::keyboardType);
    c.Method("set_keyboardType", &InputField::set_keyboardType);
    c.Method("get_characterValidation", &InputField::characterValidation);
    c.Method("set_characterValidation", &InputField::set_characterValidation);
    c.Method("get_lineType", &InputField::lineType);
    c.Method("set_lineType", &InputField::set_lineType);
    c.Method("get_characterLimit", &InputField::characterLimit);
    c.Method("set_characterLimit", &InputField::set_characterLimit);
    c.Method("get_onEndEdit", &InputField::onEndEdit);
    c.Method("get_onValueChanged", &InputField::onValueChanged);
    c.Method("get_onValueChange", &InputField::onValueChange);
    c.Method("get_caretPosition", &InputField::caretPosition);
    c.Method("set_caretPosition", &InputField::set_caretPosition);
    // Protected and virtual on the script side, so a derived script class can supply its own rule.
    c.Method("Validate", &InputField::Validate, ScriptRuntime::kMethodFamily).Virtual();
    c.Method("get_isFocused", &InputField::isFocused);
    c.Method("get_selectionAnchorPosition", &InputField::selectionAnchorPosition);
    c.Method("set_selectionAnchorPosition", &InputField::set_selectionAnchorPosition);
    c.Method("get_selectionFocusPosition", &InputField::selectionFocusPosition);
    c.Method("set_selectionFocusPosition", &InputField::set_selectionFocusPosition);
    c.Method("ActivateInputField", &InputField::ActivateInputField);
    c.Method("DeactivateInputField", &InputField::DeactivateInputField);
    c.Method("ForceLabelUpdate", &InputField::ForceLabelUpdate);
    c.Method("OnEnable", &InputField::OnEnable).Virtual();
    c.Method("OnDisable", &InputField::OnDisable).Virtual();
}

#pragma GCC diagnostic pop
