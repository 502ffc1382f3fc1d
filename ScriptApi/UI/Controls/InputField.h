#pragma once
// The text entry control, so far its configuration: the content types that preset line,
// input and keyboard types and the character validation, the validation of each typed
// character, the text setter that cleans, filters and cuts a new value, the selection's
// anchor and focus kept within the text, and the value-changed and end-edit events. The
// label shows the text (masked for passwords) and the placeholder only while it is empty.

#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/Events/NuvroEvent.h"
#include "ScriptApi/UI/Controls/Selectable.h"
#include "ScriptApi/UI/Text.h"

namespace NuvroEngine::UI
{
class InputField : public Selectable
{
public:
    enum class ContentType : int32_t
    {
        Standard = 0,
        Autocorrected = 1,
        IntegerNumber = 2,
        DecimalNumber = 3,
        Alphanumeric = 4,
        Name = 5,
        EmailAddress = 6,
        Password = 7,
        Pin = 8,
        Custom = 9,
    };
    enum class InputType : int32_t
    {
        Standard = 0,
        AutoCorrect = 1,
        Password = 2,
    };
    enum class CharacterValidation : int32_t
    {
        None = 0,
        Integer = 1,
        Decimal = 2,
        Alphanumeric = 3,
        Name = 4,
        EmailAddress = 5,
    };
    enum class LineType : int32_t
    {
        SingleLine = 0,
        MultiLineSubmit = 1,
        MultiLineNewline = 2,
    };
    class SubmitEvent : public NuvroEngine::Events::NuvroEvent<Ref<System::String>>
    {
    };
    class OnChangeEvent : public NuvroEngine::Events::NuvroEvent<Ref<System::String>>
    {
    };
    // The text so far, where the character goes and the character; the character to
    // insert, 0 for none.
    using OnValidateInput = ScriptRuntime::Delegate<char16_t(Ref<System::String>, int32_t, char16_t)>;

    void ctor();

    Ref<System::String> text() const { return m_Text; }
    void set_text(Ref<System::String> value);
    Ref<Text> textComponent() const { return m_TextComponent; }
    void set_textComponent(Ref<Text> value);
    Ref<Graphic> placeholder() const { return m_Placeholder; }
    void set_placeholder(Ref<Graphic> value) { m_Placeholder = std::move(value); }
    ContentType contentType() const { return m_ContentType; }
    void set_contentType(ContentType value);
    InputType inputType() const { return m_InputType; }
    void set_inputType(InputType value);
    int32_t keyboardType() const { return m_KeyboardType; }
    void set_keyboardType(int32_t value);
    CharacterValidation characterValidation() const { return m_CharacterValidation; }
    void set_characterValidation(CharacterValidation value);
    LineType lineType() const { return m_LineType; }
    void set_lineType(LineType value);
    bool multiLine() const { return m_LineType == LineType::MultiLineSubmit || m_LineType == LineType::MultiLineNewline; }
    char16_t asteriskChar() const { return m_AsteriskChar; }
    void set_asteriskChar(char16_t value);
    int32_t characterLimit() const { return m_CharacterLimit; }
    // Kept at 0 or more; 0 is no limit.
    void set_characterLimit(int32_t value);
    bool readOnly() const { return m_ReadOnly; }
    void set_readOnly(bool value) { m_ReadOnly = value; }
    // The hide-mobile-input flag on the platforms whose keyboards can hide their own text
    // line, else always true.
    bool shouldHideMobileInput() const;
    void set_shouldHideMobileInput(bool value) { m_HideMobileInput = value; }
    bool shouldActivateOnSelect() const;
    Ref<SubmitEvent> onEndEdit() const { return m_OnEndEdit; }
    void set_onEndEdit(Ref<SubmitEvent> value) { m_OnEndEdit = std::move(value); }
    Ref<OnChangeEvent> onValueChanged() const { return m_OnValueChanged; }
    void set_onValueChanged(Ref<OnChangeEvent> value) { m_OnValueChanged = std::move(value); }
    [[deprecated("onValueChange has been renamed to onValueChanged")]] Ref<OnChangeEvent> onValueChange() const { return m_OnValueChanged; }
    [[deprecated("onValueChange has been renamed to onValueChanged")]] void set_onValueChange(Ref<OnChangeEvent> value) { m_OnValueChanged = std::move(value); }
    OnValidateInput onValidateInput() const { return m_OnValidateInput; }
    void set_onValidateInput(OnValidateInput value) { m_OnValidateInput = std::move(value); }
    // The stored colour when customised, else the label's.
    NuvroEngine::Color caretColor();
    void set_caretColor(NuvroEngine::Color value) { m_CaretColor = value; }
    bool customCaretColor() const { return m_CustomCaretColor; }
    void set_customCaretColor(bool value) { m_CustomCaretColor = value; }
    NuvroEngine::Color selectionColor() const { return m_SelectionColor; }
    void set_selectionColor(NuvroEngine::Color value) { m_SelectionColor = value; }
    float caretBlinkRate() const { return m_CaretBlinkRate; }
    void set_caretBlinkRate(float value) { m_CaretBlinkRate = value; }
    int32_t caretWidth() const { return m_CaretWidth; }
    void set_caretWidth(int32_t value) { m_CaretWidth = value; }
    bool isFocused() const { return m_AllowInput; }
    bool wasCanceled() const { return m_WasCanceled; }

    // The selection's ends as the public positions have them: past any composition
    // string being typed. Writes are ignored while one is, and kept within the text.
    int32_t caretPosition();
    void set_caretPosition(int32_t value);
    int32_t selectionAnchorPosition();
    void set_selectionAnchorPosition(int32_t value);
    int32_t selectionFocusPosition();
    void set_selectionFocusPosition(int32_t value);

    // The character to insert at the position of the text under the field's validation,
    // or 0 when it is refused.
    virtual char16_t Validate(Ref<System::String> text, int32_t pos, char16_t ch);
    void SendOnValueChanged();
    void SendOnSubmit();
    void SendOnValueChangedAndUpdateLabel();
    void ForceLabelUpdate() { UpdateLabel(); }
    // Shows the collector the validation callback's target.
    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    Ref<Text> m_TextComponent;
    Ref<Graphic> m_Placeholder;
    ContentType m_ContentType;
    InputType m_InputType;
    char16_t m_AsteriskChar;
    int32_t m_KeyboardType;
    LineType m_LineType;
    bool m_HideMobileInput;
    CharacterValidation m_CharacterValidation;
    int32_t m_CharacterLimit;
    Ref<SubmitEvent> m_OnEndEdit;
    Ref<OnChangeEvent> m_OnValueChanged;
    OnValidateInput m_OnValidateInput;
    NuvroEngine::Color m_CaretColor;
    bool m_CustomCaretColor;
    NuvroEngine::Color m_SelectionColor;
    Ref<System::String> m_Text;
    float m_CaretBlinkRate;
    int32_t m_CaretWidth;
    bool m_ReadOnly;

    int32_t m_CaretPosition;
    int32_t m_CaretSelectPosition;
    bool m_AllowInput;
    bool m_WasCanceled;

protected:
    // Shows the text, masked for a password, and the placeholder while it is empty.
    virtual void UpdateLabel();

private:
    void EnforceContentType();
    void EnforceTextHOverflow();
    void SetToCustom();
    void SetToCustomIfContentTypeIsNot(ContentType a, ContentType b, ContentType c);
    int32_t CompositionLength();
    int32_t ClampPosition(int32_t position) const;
};
} // namespace NuvroEngine::UI
