#pragma once
// The editing state behind a text field: one editor per field's control ID, kept by the
// GUI's control state cache, so the cursor (the moving end of the selection), the anchor
// (its fixed end) and the scroll offset last from event to event. It works on UTF-16
// text and never leaves an index inside a surrogate pair; it measures through the field's
// style and copies, cuts and pastes through the system copy buffer.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class Event;
class GUIContent;
class GUIStyle;
class TouchScreenKeyboard;

// The editing operations that keys are bound to; the numbers are stable.
enum class TextEditOperation : int32_t
{
    CaretLeft = 0,
    CaretRight = 1,
    CaretUp = 2,
    CaretDown = 3,
    CaretLineStart = 4,
    CaretLineEnd = 5,
    CaretTextStart = 6,
    CaretTextEnd = 7,
    CaretVisualLineStart = 10,
    CaretVisualLineEnd = 11,
    CaretWordLeft = 12,
    CaretWordRight = 13,
    CaretParagraphForward = 14,
    CaretParagraphBackward = 15,
    CaretNextWordStart = 16,
    CaretPrevWordEnd = 17,
    ExtendLeft = 18,
    ExtendRight = 19,
    ExtendUp = 20,
    ExtendDown = 21,
    ExtendTextStart = 22,
    ExtendTextEnd = 23,
    ExtendVisualLineStartBoth = 26,
    ExtendVisualLineEndBoth = 27,
    ExtendVisualLineStart = 28,
    ExtendVisualLineEnd = 29,
    ExtendWordLeft = 30,
    ExtendWordRight = 31,
    ExtendPrevWordEnd = 32,
    ExtendNextWordStart = 33,
    ExtendParagraphBackward = 34,
    ExtendParagraphForward = 35,
    DeleteForward = 36,
    DeleteBackward = 37,
    DeleteWordBackward = 38,
    DeleteWordForward = 39,
    DeleteToLineStart = 40,
    Cut = 41,
    Copy = 42,
    Paste = 43,
    SelectEverything = 44,
    CollapseSelection = 45,
};

class TextEditor : public ScriptRuntime::Object
{
public:
    Ref<System::String> text();
    // Null stands for the empty text; the cursor and anchor are kept valid.
    void set_text(Ref<System::String> value);
    Rect position() { return m_Position; }
    // A changed rectangle updates the scroll offset.
    void set_position(Rect value);
    int32_t cursorIndex() { return m_CursorIndex; }
    // Clamped into the text and moved off a surrogate pair's second half.
    void set_cursorIndex(int32_t value);
    int32_t anchorIndex() { return m_AnchorIndex; }
    void set_anchorIndex(int32_t value);
    bool SelectionNotEmpty() { return m_CursorIndex != m_AnchorIndex; }
    // The rectangle the text is measured in.
    virtual Rect textRect() { return m_Position; }

    // Gains focus when the keyboard control is this field's, loses it otherwise.
    void UpdateFocus() { OnUpdateFocus(); }
    virtual void OnUpdateFocus();
    virtual void OnCursorIndexChanged() {}
    virtual void OnAnchorIndexChanged() {}
    void OnGainFocus();
    void OnLoseFocus();

    // Runs the operation bound to the event's key (caps lock ignored); false when no
    // operation is bound to it.
    bool TryKeyBinding(Ref<Event> event);
    // True when the operation changed the text.
    bool RunOperation(int32_t operation);

    void Insert(char16_t character);
    void ReplaceSelectionWith(Ref<System::String> replacement);
    bool RemoveSelection();
    void Copy();
    bool Cut();
    bool Paste();

    // The anchor goes to the point; the cursor too unless shift is held.
    void PlaceCursorAt(Vector2 point);
    void ExtendSelectionTo(Vector2 point);
    void SelectWordAtCursor();
    void SelectParagraphAtCursor();
    void SetDragSelectsWholeUnits(bool on);
    void SetDragSnapUnit(uint8_t unit) { m_DragSnapUnit = unit; }

    // Draws the text with cursor, selection and the input method's composition text.
    void DrawEditing(Ref<System::String> newText);
    // Scrolls so that the cursor is visible when it moved, and within the text's size.
    void RefreshScrollOffset();
    // On every event but the repaint and the layout.
    void RefreshScrollOffsetForEvent(Ref<Event> event);

    // The field's state, read and written by the text field controls.
    Ref<TouchScreenKeyboard> m_TouchKeyboard;
    int32_t m_ControlID = 0;
    Ref<GUIStyle> m_Style;
    bool m_Multiline = false;
    bool m_IsPassword = false;
    bool m_HasFocus = false;
    Vector2 m_ScrollOffset{};
    Ref<GUIContent> m_Content;
    Rect m_Position{};
    int32_t m_CursorIndex = 0;
    int32_t m_AnchorIndex = 0;
    bool m_KeepCursorVisible = false;
    Vector2 m_CursorPixelPos{};
    Vector2 m_AnchorPixelPos{};
    bool m_DragSelectsWholeUnits = false;
    int32_t m_DragAnchorIndex = 0;
    uint8_t m_DragSnapUnit = 0;
    bool m_JustSelectedWord = false;

    void ctor();

private:
    std::u16string_view Units();
    int32_t Length();
    int32_t NextIndex(int32_t index);
    int32_t PreviousIndex(int32_t index);
    int32_t ValidIndex(int32_t index);
    int32_t ClassAt(int32_t index);
    Vector2 PixelOf(int32_t index);
    int32_t IndexAt(Vector2 point);
    void RefreshPixelPositions();
    int32_t VisualLineStart(int32_t index);
    int32_t VisualLineEnd(int32_t index);
    int32_t EndOfLine(int32_t index);
    int32_t LineStartBefore(int32_t index);
    int32_t LastLineFeedAtOrBefore(int32_t index);
    int32_t NextSeparator(int32_t index);
    int32_t PreviousSeparator(int32_t index);
    int32_t StartOfNextWord(int32_t index);
    int32_t EndOfPreviousWord(int32_t index);
    int32_t EndOfClass(int32_t index, bool forward);
    void RemoveRange(int32_t from, int32_t to);
    void SetText(std::u16string_view value);
    GUIStyle& Style();
};
} // namespace NuvroEngine
