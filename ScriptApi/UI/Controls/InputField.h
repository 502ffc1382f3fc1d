#pragma once
// The text entry control. Its configuration: the content types that preset line, input
// and keyboard types and the character validation, the validation of each typed
// character, the text setter that cleans, filters and cuts a new value, the selection's
// anchor and focus kept within the text, and the value-changed and end-edit events.
// Editing (InputFieldEditing.cpp): while focused it drains the GUI event queue each frame,
// turning keys into edits, moves and clipboard work. Drawing (InputFieldDrawing.cpp): the
// label holds only the window of the text around the caret, and a hidden sibling object
// draws the caret or the selection. Focus (InputFieldFocus.cpp): focus is taken one frame
// after it is asked for; on phones the on-screen keyboard is the source of the text.

#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/Events/NuvroEvent.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/TouchScreenKeyboard.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"
#include "ScriptApi/IMGUIModule/Event.h"
#include "ScriptApi/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UI/Controls/Selectable.h"
#include "ScriptApi/UI/LayoutInterfaces.h"
#include "ScriptApi/UI/Text.h"
#include "ScriptApi/UI/VertexHelper.h"

namespace NuvroEngine::UI
{
class BaseInput;

class InputField : public Selectable,
                   public IUpdateSelectedHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IPointerClickHandler,
                   public ISubmitHandler,
                   public ICanvasElement,
                   public ILayoutElement
{
public:
    enum class EditState : int32_t
    {
        Continue = 0,
        Finish = 1,
    };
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
    void set_caretColor(NuvroEngine::Color value);
    bool customCaretColor() const { return m_CustomCaretColor; }
    void set_customCaretColor(bool value);
    NuvroEngine::Color selectionColor() const { return m_SelectionColor; }
    void set_selectionColor(NuvroEngine::Color value);
    float caretBlinkRate() const { return m_CaretBlinkRate; }
    // Restarts the blinking of a focused field.
    void set_caretBlinkRate(float value);
    int32_t caretWidth() const { return m_CaretWidth; }
    void set_caretWidth(int32_t value);
    bool isFocused() const { return m_AllowInput; }
    bool wasCanceled() const { return m_WasCanceled; }
    Ref<NuvroEngine::TouchScreenKeyboard> touchScreenKeyboard() const { return m_Keyboard; }
    int32_t drawStart() const { return m_DrawStart; }
    int32_t drawEnd() const { return m_DrawEnd; }
    bool caretVisible() const { return m_CaretVisible; }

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

    // Editing. The system clipboard.
    static Ref<System::String> clipboard();
    static void set_clipboard(Ref<System::String> value);
    // The current event system's input module's input source, or none.
    static Ref<BaseInput> input();
    // The composition being typed through an input method, "" for none.
    static Ref<System::String> compositionString();
    // Keys edit the text in place unless the platform has an on-screen keyboard.
    static bool InPlaceEditing();
    void OnUpdateSelected(Ref<BaseEventData> eventData) override;
    void ProcessEvent(Ref<NuvroEngine::Event> e) { KeyPressed(std::move(e)); }
    EditState KeyPressed(Ref<NuvroEngine::Event> e);
    virtual void Append(Ref<System::String> input);
    virtual void Append(char16_t input);
    Ref<System::String> GetSelectedString();
    bool IsValidChar(char16_t c);
    void SelectAll();
    void MoveTextStart(bool shift);
    void MoveTextEnd(bool shift);
    void MoveLeft(bool shift, bool ctrl);
    void MoveRight(bool shift, bool ctrl);
    void MoveUp(bool shift) { MoveUp(shift, true); }
    void MoveDown(bool shift) { MoveDown(shift, true); }
    void MoveUp(bool shift, bool goToFirstChar);
    void MoveDown(bool shift, bool goToLastChar);
    int32_t FindNextWordBegin();
    int32_t FindPrevWordBegin();
    int32_t LineUpCharacterPosition(int32_t originalPos, bool goToFirstChar);
    int32_t LineDownCharacterPosition(int32_t originalPos, bool goToLastChar);
    void Backspace();
    void ForwardSpace();
    // Removes the selection.
    void Delete();
    void Insert(char16_t c);

    // Drawing.
    void Rebuild(CanvasUpdate update) override;
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }
    Ref<NuvroEngine::Transform> transform() override { return UIBehaviour::transform(); }
    ScriptRuntime::Object* QueueObject() override { return this; }
    void MarkGeometryAsDirty();
    void UpdateCaretMaterial();
    void AssignPositioningIfNeeded();
    void OnFillVBO(Ref<NuvroEngine::Mesh> vbo);
    void GenerateCaret(VertexHelper* vbo, NuvroEngine::Vector2 roundingOffset);
    void GenerateHighlight(VertexHelper* vbo, NuvroEngine::Vector2 roundingOffset);
    void SetDrawRangeToContainCaretPosition(int32_t caretPos);
    static int32_t DetermineCharacterLine(int32_t charPos, NuvroEngine::TextGenerator* generator);
    static int32_t GetLineStartPosition(NuvroEngine::TextGenerator* generator, int32_t line);
    static int32_t GetLineEndPosition(NuvroEngine::TextGenerator* generator, int32_t line);
    int32_t GetCharacterIndexFromPosition(NuvroEngine::Vector2 pos);
    // A screen point in the text component's local space: unchanged without a canvas;
    // through the inverse of its transform on an overlay canvas; else where the canvas
    // camera's ray meets the text's plane, (0, 0) without a camera or a meeting point.
    NuvroEngine::Vector2 ScreenToLocal(NuvroEngine::Vector2 screen);
    int32_t GetUnclampedCharacterLineFromPosition(NuvroEngine::Vector2 pos, NuvroEngine::TextGenerator* generator);
    void SetCaretVisible();
    void SetCaretActive();
    ScriptRuntime::IEnumerator CaretBlink();
    bool MayDrag(const Ref<PointerEventData>& eventData);
    void OnPointerDown(Ref<PointerEventData> eventData) override;
    void OnBeginDrag(Ref<PointerEventData> eventData) override;
    void OnDrag(Ref<PointerEventData> eventData) override;
    void OnEndDrag(Ref<PointerEventData> eventData) override;
    ScriptRuntime::IEnumerator MouseDragOutsideRect(Ref<PointerEventData> eventData);
    void OnEnable() override;
    void OnDisable() override;
    // The field's own generator of the whole shown text, made at first use.
    Ref<NuvroEngine::TextGenerator> cachedInputTextGenerator();

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() override { return 0; }
    float preferredWidth() override;
    float flexibleWidth() override { return -1; }
    float minHeight() override { return 0; }
    float preferredHeight() override;
    float flexibleHeight() override { return -1; }
    int32_t layoutPriority() override { return 1; }

    // Focus.
    void ActivateInputField();
    void ActivateInputFieldInternal();
    void DeactivateInputField();
    void OnSelect(Ref<BaseEventData> eventData) override;
    void OnDeselect(Ref<BaseEventData> eventData) override;
    void OnPointerClick(Ref<PointerEventData> eventData) override;
    void OnSubmit(Ref<BaseEventData> eventData) override;
    void ApplyState(InteractionState state, bool instant) override;
    void LateUpdate();
    void UpdateCaretFromKeyboard();
    void OnFocus() { SelectAll(); }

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

    Ref<NuvroEngine::TouchScreenKeyboard> m_Keyboard;
    int32_t m_CaretPosition;
    int32_t m_CaretSelectPosition;
    Ref<NuvroEngine::RectTransform> m_CaretRectTrans;
    Ref<ScriptRuntime::Array<UIVertex>> m_CursorVerts;
    Ref<NuvroEngine::TextGenerator> m_InputTextCache;
    Ref<NuvroEngine::CanvasRenderer> m_CachedInputRenderer;
    bool m_PreventFontCallback;
    Ref<NuvroEngine::Mesh> m_Mesh;
    bool m_AllowInput;
    bool m_ShouldActivateNextUpdate;
    bool m_UpdateDrag;
    bool m_DragPositionOutOfBounds;
    bool m_CaretVisible;
    Ref<NuvroEngine::Coroutine> m_BlinkCoroutine;
    Ref<NuvroEngine::Coroutine> m_DragCoroutine;
    float m_BlinkStartTime;
    int32_t m_DrawStart;
    int32_t m_DrawEnd;
    Ref<System::String> m_OriginalText;
    bool m_WasCanceled;
    bool m_HasDoneFocusTransition;
    Ref<NuvroEngine::WaitForSecondsRealtime> m_WaitForSecondsRealtime;
    Ref<NuvroEngine::Event> m_ProcessingEvent;

protected:
    // Writes the window of the shown text (masked for a password, with the composition at
    // the anchor) into the label, moving the window to hold the caret, and shows the
    // placeholder only while there is no text.
    virtual void UpdateLabel();

private:
    void EnforceContentType();
    void EnforceTextHOverflow();
    void SetToCustom();
    void SetToCustomIfContentTypeIsNot(ContentType a, ContentType b, ContentType c);
    int32_t CompositionLength();
    int32_t ClampPosition(int32_t position) const;
    int32_t TextLength() const;
    bool HasSelection() { return caretPositionInternal() != caretSelectPositionInternal(); }
    int32_t caretPositionInternal() { return m_CaretPosition + CompositionLength(); }
    int32_t caretSelectPositionInternal() { return m_CaretSelectPosition + CompositionLength(); }
    void SetCaretPositionInternal(int32_t value) { m_CaretPosition = ClampPosition(value); }
    void SetCaretSelectPositionInternal(int32_t value) { m_CaretSelectPosition = ClampPosition(value); }
    void ReplaceText(std::u16string value);
    void CreateCursorVerts();
    void RegisterLabelCallbacks();
    void UnregisterLabelCallbacks();
};
} // namespace NuvroEngine::UI
