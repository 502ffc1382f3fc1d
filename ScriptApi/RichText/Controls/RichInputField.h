#pragma once
// The rich-text input field: an editable text control that draws nothing of its own but
// drives a rich-text component showing its text. Its configuration: content types that
// preset the line, input and keyboard types and the character validation, the validation
// of each typed character, the text setter, and the label pipeline (password mask, the
// composition at the anchor, the invisible end character the caret stands on, the line
// limit). Positions exist twice: string positions index the edited text, caret positions
// the label's laid-out character records, so by default the caret steps over tags and
// never splits one; with rich-text editing allowed it moves over the raw string.
// Editing (RichInputFieldEditing.cpp): the key table, typing, deletion, the clipboard and
// the caret moves. Focus (RichInputFieldFocus.cpp): focus is taken in the late update after
// it is asked for, the on-screen keyboard mirrored, the pointer placing the caret and
// dragging the selection, the caret blinking. Drawing (RichInputFieldDrawing.cpp): a caret
// object beside the label draws the caret or the selection, and the label is moved inside
// its viewport to keep the caret in sight, also through the scrollbar and the wheel.

#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/Events/NuvroEvent.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/TouchScreenKeyboard.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"
#include "ScriptApi/IMGUIModule/Event.h"
#include "ScriptApi/RichText/Controls/RichInputValidator.h"
#include "ScriptApi/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UI/Controls/Scrollbar.h"
#include "ScriptApi/UI/Controls/Selectable.h"
#include "ScriptApi/UI/Graphic.h"
#include "ScriptApi/UI/LayoutInterfaces.h"
#include "ScriptApi/UI/VertexHelper.h"

namespace RichText
{
class RichTextBase;
class RichFontAsset;

enum class RichInputContentType : int32_t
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
enum class RichInputType : int32_t
{
    Standard = 0,
    AutoCorrect = 1,
    Password = 2,
};
enum class RichInputLineType : int32_t
{
    SingleLine = 0,
    MultiLineSubmit = 1,
    MultiLineNewline = 2,
};
enum class RichCharacterValidation : int32_t
{
    None = 0,
    Digit = 1,
    Integer = 2,
    Decimal = 3,
    Alphanumeric = 4,
    Name = 5,
    Regex = 6,
    EmailAddress = 7,
    CustomValidator = 8,
};
enum class RichInputEditState : int32_t
{
    Continue = 0,
    Finish = 1,
};

class RichInputField : public NuvroEngine::UI::Selectable,
                       public NuvroEngine::UI::IUpdateSelectedHandler,
                       public NuvroEngine::UI::IBeginDragHandler,
                       public NuvroEngine::UI::IDragHandler,
                       public NuvroEngine::UI::IEndDragHandler,
                       public NuvroEngine::UI::IPointerClickHandler,
                       public NuvroEngine::UI::ISubmitHandler,
                       public NuvroEngine::UI::IScrollHandler,
                       public NuvroEngine::UI::ICanvasElement,
                       public NuvroEngine::UI::ILayoutElement
{
public:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;
    using String = System::String;

    class TextEvent : public NuvroEngine::Events::NuvroEvent<Ref<String>>
    {
    };
    // The text and the anchor and focus string positions of the shown selection.
    class SelectionEvent : public NuvroEngine::Events::NuvroEvent<Ref<String>, int32_t, int32_t>
    {
    };
    class KeyboardStatusEvent : public NuvroEngine::Events::NuvroEvent<int32_t>
    {
    };
    // The text so far, where the character goes and the character; the character to
    // insert, 0 for none.
    using OnValidateInput = ScriptRuntime::Delegate<char16_t(Ref<String>, int32_t, char16_t)>;

    // The edited text never holds this character: setting a text removes it.
    static constexpr char16_t kRemovedCharacter = u'\0';
    // The label ends in this invisible character, so the caret has a record after the
    // last character typed.
    static constexpr char16_t kLabelEndCharacter = u'\u200B';

    void ctor();

    // Configuration.
    Ref<String> text() const { return m_text; }
    void set_text(Ref<String> value) { SetText(std::move(value), true); }
    void SetTextWithoutNotify(Ref<String> value) { SetText(std::move(value), false); }
    Ref<NuvroEngine::RectTransform> textViewport() const { return m_textViewport; }
    void set_textViewport(Ref<NuvroEngine::RectTransform> value);
    Ref<RichTextBase> textComponent() const { return m_textComponent; }
    void set_textComponent(Ref<RichTextBase> value);
    Ref<NuvroEngine::UI::Graphic> placeholder() const { return m_placeholder; }
    void set_placeholder(Ref<NuvroEngine::UI::Graphic> value);
    Ref<NuvroEngine::UI::Scrollbar> verticalScrollbar() const { return m_verticalScrollbar; }
    void set_verticalScrollbar(Ref<NuvroEngine::UI::Scrollbar> value);
    float scrollSensitivity() const { return m_scrollSensitivity; }
    void set_scrollSensitivity(float value);
    RichInputContentType contentType() const { return m_contentType; }
    void set_contentType(RichInputContentType value);
    RichInputType inputType() const { return m_inputType; }
    void set_inputType(RichInputType value);
    int32_t keyboardType() const { return m_keyboardType; }
    void set_keyboardType(int32_t value);
    RichInputLineType lineType() const { return m_lineType; }
    void set_lineType(RichInputLineType value);
    bool multiLine() const { return m_lineType == RichInputLineType::MultiLineSubmit || m_lineType == RichInputLineType::MultiLineNewline; }
    int32_t lineLimit() const { return m_lineLimit; }
    void set_lineLimit(int32_t value);
    RichCharacterValidation characterValidation() const { return m_characterValidation; }
    void set_characterValidation(RichCharacterValidation value);
    Ref<RichInputValidator> inputValidator() const { return m_inputValidator; }
    void set_inputValidator(Ref<RichInputValidator> value);
    Ref<String> regexPattern() const { return m_regexPattern; }
    void set_regexPattern(Ref<String> value) { m_regexPattern = std::move(value); }
    char16_t asteriskChar() const { return m_asteriskChar; }
    void set_asteriskChar(char16_t value);
    int32_t characterLimit() const { return m_characterLimit; }
    // Kept at 0 or more; 0 is no limit.
    void set_characterLimit(int32_t value);
    float pointSize() const { return m_pointSize; }
    void set_pointSize(float value);
    Ref<RichFontAsset> fontAsset() const { return m_fontAsset; }
    void set_fontAsset(Ref<RichFontAsset> value);
    bool readOnly() const { return m_readOnly; }
    void set_readOnly(bool value) { m_readOnly = value; }
    bool richText() const { return m_richText; }
    void set_richText(bool value);
    bool richTextEditingAllowed() const { return m_richTextEditingAllowed; }
    void set_richTextEditingAllowed(bool value) { m_richTextEditingAllowed = value; }
    bool selectAllOnFocus() const { return m_selectAllOnFocus; }
    void set_selectAllOnFocus(bool value) { m_selectAllOnFocus = value; }
    bool resetOnDeactivation() const { return m_resetOnDeactivation; }
    void set_resetOnDeactivation(bool value) { m_resetOnDeactivation = value; }
    bool restoreTextOnEscape() const { return m_restoreTextOnEscape; }
    void set_restoreTextOnEscape(bool value) { m_restoreTextOnEscape = value; }
    bool hideMobileInput() const { return m_hideMobileInput; }
    // Stored only on the platforms whose keyboards can hide their text line; elsewhere
    // the line is always hidden.
    void set_hideMobileInput(bool value);
    bool hideSoftKeyboard() const { return m_hideSoftKeyboard; }
    // Stored only on the platforms whose keyboards can be hidden; hiding it closes an open
    // keyboard at once.
    void set_hideSoftKeyboard(bool value);
    bool shouldHideMobileInput();
    bool shouldHideSoftKeyboard();
    bool keyboardUsesEvents();
    // The stored colour when customised, else the label's.
    NuvroEngine::Color caretColor();
    void set_caretColor(NuvroEngine::Color value);
    bool customCaretColor() const { return m_customCaretColor; }
    void set_customCaretColor(bool value);
    NuvroEngine::Color selectionColor() const { return m_selectionColor; }
    void set_selectionColor(NuvroEngine::Color value);
    float caretBlinkRate() const { return m_caretBlinkRate; }
    void set_caretBlinkRate(float value);
    int32_t caretWidth() const { return m_caretWidth; }
    void set_caretWidth(int32_t value);
    bool isFocused() const { return m_allowInput; }
    bool wasCanceled() const { return m_wasCanceled; }
    bool caretVisible() const { return m_caretVisible; }
    Ref<NuvroEngine::TouchScreenKeyboard> touchScreenKeyboard() const { return m_keyboard; }

    Ref<TextEvent> onEndEdit() const { return m_onEndEdit; }
    void set_onEndEdit(Ref<TextEvent> value) { m_onEndEdit = std::move(value); }
    Ref<TextEvent> onSubmit() const { return m_onSubmit; }
    void set_onSubmit(Ref<TextEvent> value) { m_onSubmit = std::move(value); }
    Ref<TextEvent> onSelect() const { return m_onSelect; }
    void set_onSelect(Ref<TextEvent> value) { m_onSelect = std::move(value); }
    Ref<TextEvent> onDeselect() const { return m_onDeselect; }
    void set_onDeselect(Ref<TextEvent> value) { m_onDeselect = std::move(value); }
    Ref<SelectionEvent> onTextSelection() const { return m_onTextSelection; }
    void set_onTextSelection(Ref<SelectionEvent> value) { m_onTextSelection = std::move(value); }
    Ref<SelectionEvent> onEndTextSelection() const { return m_onEndTextSelection; }
    void set_onEndTextSelection(Ref<SelectionEvent> value) { m_onEndTextSelection = std::move(value); }
    Ref<TextEvent> onValueChanged() const { return m_onValueChanged; }
    void set_onValueChanged(Ref<TextEvent> value) { m_onValueChanged = std::move(value); }
    Ref<KeyboardStatusEvent> onKeyboardStatusChanged() const { return m_onKeyboardStatusChanged; }
    void set_onKeyboardStatusChanged(Ref<KeyboardStatusEvent> value) { m_onKeyboardStatusChanged = std::move(value); }
    OnValidateInput onValidateInput() const { return m_onValidateInput; }
    void set_onValidateInput(OnValidateInput value) { m_onValidateInput = std::move(value); }

    // Positions as the public sees them: past any composition being typed. Writes are
    // ignored while one is, and kept in range.
    int32_t caretPosition() { return caretFocusInternal(); }
    void set_caretPosition(int32_t value);
    int32_t selectionAnchorPosition() { return caretAnchorInternal(); }
    void set_selectionAnchorPosition(int32_t value);
    int32_t selectionFocusPosition() { return caretFocusInternal(); }
    void set_selectionFocusPosition(int32_t value);
    int32_t stringPosition() { return stringFocusInternal(); }
    void set_stringPosition(int32_t value);
    int32_t selectionStringAnchorPosition() { return stringAnchorInternal(); }
    void set_selectionStringAnchorPosition(int32_t value);
    int32_t selectionStringFocusPosition() { return stringFocusInternal(); }
    void set_selectionStringFocusPosition(int32_t value);

    // The text pipeline.
    void SetText(Ref<String> value, bool sendCallback);
    void RefreshLabel();
    void RefreshLabelNow() { RefreshLabel(); }
    void RaiseValueChangedAndRefresh()
    {
        RefreshLabel();
        RaiseValueChanged();
    }
    // The character to insert at the position of the text under the field's validation,
    // or 0 when it is refused.
    char16_t Validate(Ref<String> text, int32_t position, char16_t ch);

    // Editing.
    virtual bool AcceptsCharacter(char16_t ch) { return ch != 127; }
    virtual void Append(Ref<String> input);
    virtual void Append(char16_t ch);
    RichInputEditState KeyPressed(Ref<NuvroEngine::Event> e);
    void ProcessEvent(Ref<NuvroEngine::Event> e) { KeyPressed(std::move(e)); }
    void Insert(char16_t ch);
    // Removes the selection.
    void Delete();
    void Backspace();
    void DeleteForward();
    Ref<String> SelectedText();
    void SelectAll();
    void OnFocus()
    {
        if (m_selectAllOnFocus)
            SelectAll();
    }
    // Typing goes straight into the text unless the platform has an on-screen keyboard
    // that the field hands the text to.
    bool InPlaceEditing();
    // The composition being typed through an input method, "" for none.
    static Ref<String> compositionString();
    static Ref<String> clipboard();
    static void set_clipboard(Ref<String> value);

    // Caret moves.
    void MoveLeft(bool shift, bool ctrl);
    void MoveRight(bool shift, bool ctrl);
    void MoveUp(bool shift) { MoveUp(shift, true); }
    void MoveDown(bool shift) { MoveDown(shift, true); }
    void MoveUp(bool shift, bool goToEnd) { MoveVertically(shift, true, false, goToEnd); }
    void MoveDown(bool shift, bool goToEnd) { MoveVertically(shift, false, false, goToEnd); }
    // A page is the viewport's height.
    void CaretPageUp(bool shift) { CaretPageUp(shift, true); }
    void CaretPageDown(bool shift) { CaretPageDown(shift, true); }
    void CaretPageUp(bool shift, bool goToEnd) { MoveVertically(shift, true, true, goToEnd); }
    void CaretPageDown(bool shift, bool goToEnd) { MoveVertically(shift, false, true, goToEnd); }
    void CaretToTextStart(bool shift);
    void CaretToTextEnd(bool shift);
    void CaretToLineStart(bool shift, bool ctrl);
    void CaretToLineEnd(bool shift, bool ctrl);
    int32_t NextWordStart();
    int32_t PreviousWordStart();
    int32_t CharacterAboveCaret(int32_t start, bool goToEnd);
    int32_t CharacterBelowCaret(int32_t start, bool goToEnd);
    int32_t CharacterPageAbove(int32_t start, bool goToEnd);
    int32_t CharacterPageBelow(int32_t start, bool goToEnd);

    // Lookups between the two kinds of position.
    int32_t CaretFromStringIndex(int32_t stringIndex);
    int32_t StringIndexFromCaret(int32_t caret);
    int32_t MinCaretFromStringIndex(int32_t stringIndex);
    int32_t MaxCaretFromStringIndex(int32_t stringIndex) { return CaretFromStringIndex(stringIndex); }

    // Events.
    void RaiseValueChanged();
    void RaiseEndEdit();
    void RaiseSubmit();
    void RaiseFocus();
    void RaiseFocusLost();
    void RaiseTextSelection();
    void RaiseEndTextSelection();
    void RaiseKeyboardStatusChanged(int32_t status);

    // The caret and selection are drawn at the graphic rebuild this asks for.
    void MarkCaretGeometryDirty();
    // Hands the edited text to an open on-screen keyboard.
    void PushEditsToKeyboard();

    // Focus, the keyboard and the pointer.
    void BeginEditing();
    void EndEditing();
    void ReleaseSelection();
    void LateUpdate();
    void HandleSelect(Ref<NuvroEngine::UI::BaseEventData> eventData) override;
    void HandleDeselect(Ref<NuvroEngine::UI::BaseEventData> eventData) override;
    void HandlePointerDown(Ref<NuvroEngine::UI::PointerEventData> eventData) override;
    void HandlePointerClick(Ref<NuvroEngine::UI::PointerEventData> eventData);
    void HandleSubmit(Ref<NuvroEngine::UI::BaseEventData> eventData);
    void HandleBeginDrag(Ref<NuvroEngine::UI::PointerEventData> eventData);
    void HandleDrag(Ref<NuvroEngine::UI::PointerEventData> eventData);
    void HandleEndDrag(Ref<NuvroEngine::UI::PointerEventData> eventData);
    void HandleUpdateSelected(Ref<NuvroEngine::UI::BaseEventData> eventData);
    void HandleScroll(Ref<NuvroEngine::UI::PointerEventData> eventData);
    void OnPointerClick(Ref<NuvroEngine::UI::PointerEventData> eventData) override { HandlePointerClick(std::move(eventData)); }
    void OnSubmit(Ref<NuvroEngine::UI::BaseEventData> eventData) override { HandleSubmit(std::move(eventData)); }
    void OnBeginDrag(Ref<NuvroEngine::UI::PointerEventData> eventData) override { HandleBeginDrag(std::move(eventData)); }
    void OnDrag(Ref<NuvroEngine::UI::PointerEventData> eventData) override { HandleDrag(std::move(eventData)); }
    void OnEndDrag(Ref<NuvroEngine::UI::PointerEventData> eventData) override { HandleEndDrag(std::move(eventData)); }
    void OnUpdateSelected(Ref<NuvroEngine::UI::BaseEventData> eventData) override { HandleUpdateSelected(std::move(eventData)); }
    void OnScroll(Ref<NuvroEngine::UI::PointerEventData> eventData) override { HandleScroll(std::move(eventData)); }
    void ApplyState(NuvroEngine::UI::InteractionState state, bool instant) override;
    bool CanDrag(const Ref<NuvroEngine::UI::PointerEventData>& eventData);
    void SetCaretVisible();
    void SetCaretActive();
    void OnEnable() override;
    void OnDisable() override;
    // The label laid out again: the caret follows its string positions.
    void OnTextRegenerated(Ref<NuvroEngine::Object> text);

    // Drawing.
    void Rebuild(NuvroEngine::UI::CanvasUpdate update) override;
    void RebuildGeometry();
    void FillCaretMesh(NuvroEngine::Mesh* mesh);
    void GenerateCaret(NuvroEngine::UI::VertexHelper* helper);
    void GenerateHighlight(NuvroEngine::UI::VertexHelper* helper);
    void LayoutCaretIfNeeded();
    void KeepCaretInViewport(NuvroEngine::Vector2 start, float height, bool isCharVisible);
    void UpdateScrollbar();
    void OnScrollbarValueChange(float value);
    void UpdateTextPositionFromScroll(float value);
    Ref<NuvroEngine::Mesh> caretMesh();

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() override { return 0.0f; }
    float preferredWidth() override;
    float flexibleWidth() override { return -1.0f; }
    float minHeight() override { return 0.0f; }
    float preferredHeight() override;
    float flexibleHeight() override { return -1.0f; }
    int32_t layoutPriority() override { return 1; }

    // The canvas element.
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() override { return NuvroEngine::UI::UIBehaviour::IsDestroyed(); }
    Ref<NuvroEngine::Transform> transform() override { return NuvroEngine::UI::UIBehaviour::transform(); }
    ScriptRuntime::Object* QueueObject() override { return this; }

    // Shows the collector the validation callback's target.
    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    Ref<NuvroEngine::TouchScreenKeyboard> m_keyboard;
    Ref<NuvroEngine::RectTransform> m_textViewport;
    Ref<RichTextBase> m_textComponent;
    Ref<NuvroEngine::UI::Graphic> m_placeholder;
    Ref<NuvroEngine::UI::Scrollbar> m_verticalScrollbar;
    bool m_viewportAdjustmentDisabled;
    float m_scrollPosition;
    float m_scrollSensitivity;
    RichInputContentType m_contentType;
    RichInputType m_inputType;
    char16_t m_asteriskChar;
    int32_t m_keyboardType;
    RichInputLineType m_lineType;
    bool m_hideMobileInput;
    bool m_hideSoftKeyboard;
    RichCharacterValidation m_characterValidation;
    Ref<String> m_regexPattern;
    float m_pointSize;
    int32_t m_characterLimit;
    Ref<TextEvent> m_onEndEdit;
    Ref<TextEvent> m_onSubmit;
    Ref<TextEvent> m_onSelect;
    Ref<TextEvent> m_onDeselect;
    Ref<SelectionEvent> m_onTextSelection;
    Ref<SelectionEvent> m_onEndTextSelection;
    Ref<TextEvent> m_onValueChanged;
    Ref<KeyboardStatusEvent> m_onKeyboardStatusChanged;
    OnValidateInput m_onValidateInput;
    NuvroEngine::Color m_caretColor;
    bool m_customCaretColor;
    NuvroEngine::Color m_selectionColor;
    Ref<String> m_text;
    float m_caretBlinkRate;
    int32_t m_caretWidth;
    bool m_readOnly;
    bool m_richText;
    int32_t m_stringAnchorPosition;
    int32_t m_stringFocusPosition;
    int32_t m_caretAnchorPosition;
    int32_t m_caretFocusPosition;
    bool m_allowInput;
    bool m_shouldActivateNextUpdate;
    bool m_updateDrag;
    bool m_dragPositionOutOfBounds;
    bool m_caretVisible;
    float m_blinkStartTime;
    Ref<String> m_textBeforeEdit;
    bool m_wasCanceled;
    bool m_keepHighlightedLook;
    bool m_preventLabelUpdate;
    bool m_forceInPlaceEditing;
    bool m_forceLabelMeshUpdate;
    bool m_scrollbarUpdateNeeded;
    bool m_isUpdatingScrollbarValues;
    bool m_lastKeyWasBackspace;
    float m_pointerDownClickTime;
    float m_lastReleaseClickTime;
    float m_doublePressDelay;
    Ref<RichFontAsset> m_fontAsset;
    bool m_selectAllOnFocus;
    bool m_selectAllPending;
    bool m_resetOnDeactivation;
    bool m_selectionStillActive;
    bool m_releaseSelection;
    bool m_restoreTextOnEscape;
    bool m_richTextEditingAllowed;
    int32_t m_lineLimit;
    Ref<RichInputValidator> m_inputValidator;
    bool m_textSelectionSent;
    bool m_stringPositionsDirty;
    bool m_caretPositionsDirty;
    bool m_forceCaretScroll;
    Ref<NuvroEngine::Event> m_processingEvent;
    Ref<NuvroEngine::Coroutine> m_blinkCoroutine;
    Ref<NuvroEngine::Coroutine> m_dragCoroutine;
    Ref<NuvroEngine::WaitForSecondsRealtime> m_dragWait;
    Ref<NuvroEngine::GameObject> m_lastSelectedObject;
    Ref<NuvroEngine::RectTransform> m_caretRectTransform;
    Ref<ScriptRuntime::Array<NuvroEngine::UIVertex>> m_cursorVerts;
    Ref<NuvroEngine::CanvasRenderer> m_caretRenderer;
    NuvroEngine::Vector2 m_lastCaretPosition;
    Ref<NuvroEngine::Mesh> m_caretMesh;
    // The pointer event the running drag coroutine reads; a coroutine frame is no slot the
    // collector sees.
    Ref<NuvroEngine::UI::PointerEventData> m_dragEvent;

private:
    void ApplyContentTypePreset();
    template<typename... Allowed>
    void SwitchToCustomUnless(Allowed... allowed);
    void SwitchToCustom();
    void ApplyWrapModeToText();
    void ApplyRichModeToText();
    void SetGlobalPointSize(float size);
    void SetGlobalFontAsset(Ref<RichFontAsset> font);
    // The platforms whose keyboards can hide their text line (the phones and the TV), and
    // those whose keyboards can be hidden (those and the consoles).
    static bool OnKeyboardTextPlatform();
    static bool OnSoftKeyboardPlatform();
    void ActivateInternal();
    void PullSelectionFromKeyboard();
    void MirrorKeyboard();
    ScriptRuntime::IEnumerator CaretBlink();
    ScriptRuntime::IEnumerator DragOutsideViewport();
    // The string position at the hit character's side, or -1 for no side.
    int32_t StringPositionAtHit(int32_t character, int32_t side);
    int32_t HitCaret(const Ref<NuvroEngine::UI::PointerEventData>& eventData, NuvroEngine::Vector2 position, int32_t* side);
    void MakeCaretObject();
    void ApplyCaretMaterial();
    void MoveText(float dx, float dy);
    void ScrollByPage(bool up);
    void RegisterLabelCallbacks();
    void UnregisterLabelCallbacks();

    int32_t CompositionLength();
    int32_t stringAnchorInternal() { return m_stringAnchorPosition + CompositionLength(); }
    int32_t stringFocusInternal() { return m_stringFocusPosition + CompositionLength(); }
    int32_t caretAnchorInternal() { return m_caretAnchorPosition + CompositionLength(); }
    int32_t caretFocusInternal() { return m_caretFocusPosition + CompositionLength(); }
    bool hasSelection() { return stringAnchorInternal() != stringFocusInternal(); }
    int32_t ClampStringPosition(int32_t position) const;
    int32_t ClampCaretPosition(int32_t position) const;
    int32_t TextLength() const;
    int32_t CharacterCount() const;
    // The end of a character record: its index plus the source characters it stands for.
    int32_t EndOfCharacter(int32_t caret) const;
    const struct RichCharacterInfo& CharacterAt(int32_t caret) const;
    std::u16string Units() const;
    void ReplaceText(const std::u16string& value) { m_text = String::NewUtf16(value); }
    void SetStringPositions(int32_t anchor, int32_t focus);
    void SetCaretPositions(int32_t anchor, int32_t focus);
    void AfterDeletion();
    void MoveVertically(bool shift, bool up, bool page, bool goToEnd);
    int32_t CharacterOnLineAbove(int32_t start, bool goToEnd, bool page);
    int32_t CharacterOnLineBelow(int32_t start, bool goToEnd, bool page);
    // The caret position on the line's characters first..end closest to the start
    // character's x position.
    int32_t ClosestOnLine(int32_t start, int32_t first, int32_t end);
    float ViewportHeight();
};
} // namespace RichText
