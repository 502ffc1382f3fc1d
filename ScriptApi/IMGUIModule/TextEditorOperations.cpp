// The text editor's operations by number: caret moves collapse the selection, extends
// move only the cursor, deletes and the copy buffer operations change the text.

#include <algorithm>
#include <string>
#include <utility>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/TouchScreenKeyboard.h"
#include "ScriptApi/IMGUIModule/Event.h"
#include "ScriptApi/IMGUIModule/GUIContent.h"
#include "ScriptApi/IMGUIModule/GUIStyle.h"
#include "ScriptApi/IMGUIModule/TextEditor.h"

namespace NuvroEngine
{
// Works on the cursor and anchor through their setters, which keep both inside the text and off
// the middle of a surrogate pair. Some cases run another operation by calling back in here, and
// they depend on how that one treats a selection. The return value reports a text change only, so
// pure caret and selection moves return false.
bool TextEditor::RunOperation(int32_t operation)
{
    m_KeepCursorVisible = true;
    // Measured once, before any edit. No case reads it again after changing the text, and a new
    // case must not either.
    const int32_t length = Length();
    switch (TextEditOperation(operation))
    {
    case TextEditOperation::CaretLeft:
        // With a selection the key only collapses it to the smaller index and takes no step:
        // anchor 2 and cursor 5 both end at 2. Without one, the caret moves back by one whole
        // character, so a surrogate pair is crossed at once.
        if (!SelectionNotEmpty())
        {
            set_cursorIndex(PreviousIndex(m_AnchorIndex));
            set_anchorIndex(m_CursorIndex);
        }
        else if (m_CursorIndex < m_AnchorIndex)
            set_anchorIndex(m_CursorIndex);
        else
            set_cursorIndex(m_AnchorIndex);
        return false;
    case TextEditOperation::CaretRight:
        // The mirror of CaretLeft: a selection collapses to its larger index, so anchor 2 and
        // cursor 5 both end at 5.
        if (!SelectionNotEmpty())
        {
            set_cursorIndex(NextIndex(m_AnchorIndex));
            UpdateFocus();
            // Reads the cursor again after the focus update, so the anchor follows whatever index
            // the cursor has by then.
            set_anchorIndex(m_CursorIndex);
        }
        else if (m_CursorIndex < m_AnchorIndex)
            set_cursorIndex(m_AnchorIndex);
        else
            set_anchorIndex(m_CursorIndex);
        return false;
    case TextEditOperation::CaretUp:
    case TextEditOperation::CaretDown:
    {
        const bool up = TextEditOperation(operation) == TextEditOperation::CaretUp;
        // Up collapses to the larger index, down to the smaller.
        if (up == (m_AnchorIndex < m_CursorIndex))
            set_anchorIndex(m_CursorIndex);
        else
            set_cursorIndex(m_AnchorIndex);
        // Has to follow the collapse, since the pixel position used below must belong to the index
        // the caret now has.
        RefreshPixelPositions();
        // y grows downwards and x is kept, so the caret stays near its column. With a line height
        // of 15, a cursor at y 30 looks up the text at 29 for up and at 50 for down.
        m_CursorPixelPos.y += up ? -1.0f : Style().lineHeight() + 5.0f;
        const int32_t index = IndexAt(m_CursorPixelPos);
        set_anchorIndex(index);
        set_cursorIndex(index);
        return false;
    }
    case TextEditOperation::CaretLineStart:
    {
        // Starts from the smaller end of the selection, while CaretLineEnd starts from the larger,
        // so the caret leaves the selection on the side it moves towards.
        const int32_t start = LineStartBefore(std::min(m_CursorIndex, m_AnchorIndex));
        set_cursorIndex(start);
        set_anchorIndex(start);
        return false;
    }
    case TextEditOperation::CaretLineEnd:
    {
        const int32_t end = EndOfLine(std::max(m_CursorIndex, m_AnchorIndex));
        set_cursorIndex(end);
        set_anchorIndex(end);
        return false;
    }
    case TextEditOperation::CaretTextStart:
        set_cursorIndex(0);
        set_anchorIndex(0);
        return false;
    case TextEditOperation::CaretTextEnd:
        set_cursorIndex(length);
        set_anchorIndex(length);
        return false;
    case TextEditOperation::CaretVisualLineStart:
    {
        // The target is worked out before either setter runs, because the search depends on both
        // indices.
        const int32_t start = VisualLineStart(std::min(m_CursorIndex, m_AnchorIndex));
        set_anchorIndex(start);
        set_cursorIndex(start);
        return false;
    }
    case TextEditOperation::CaretVisualLineEnd:
    {
        const int32_t end = VisualLineEnd(std::max(m_CursorIndex, m_AnchorIndex));
        set_anchorIndex(end);
        set_cursorIndex(end);
        return false;
    }
    case TextEditOperation::CaretWordLeft:
        // Moves the cursor to the selection's smaller end first, so the separator search starts
        // there. ExtendWordLeft relies on this: it makes both ends equal beforehand so that the
        // search starts at its own cursor.
        set_cursorIndex(std::min(m_CursorIndex, m_AnchorIndex));
        set_cursorIndex(PreviousSeparator(m_CursorIndex));
        set_anchorIndex(m_CursorIndex);
        return false;
    case TextEditOperation::CaretWordRight:
    {
        // Searches from the larger end; ExtendWordRight depends on that in the same way.
        set_cursorIndex(std::max(m_CursorIndex, m_AnchorIndex));
        const int32_t end = NextSeparator(m_CursorIndex);
        set_anchorIndex(end);
        set_cursorIndex(end);
        return false;
    }
    case TextEditOperation::CaretParagraphForward:
        set_cursorIndex(std::max(m_CursorIndex, m_AnchorIndex));
        if (m_CursorIndex < length)
        {
            // The extra 1 steps past a line feed the cursor stands at, so repeated presses go on
            // to the next line. In "ab\ncd" a cursor at 2 searches from 3 and reaches 5.
            const int32_t end = EndOfLine(m_CursorIndex + 1);
            set_cursorIndex(end);
            set_anchorIndex(end);
        }
        return false;
    case TextEditOperation::CaretParagraphBackward:
    {
        set_cursorIndex(std::min(m_CursorIndex, m_AnchorIndex));
        // Starting two units back skips the line feed just before a cursor at a line's start. In
        // "ab\ncd" a cursor at 5 searches from 3, finds the feed at 2 and lands on 3; from 3 it
        // searches from 1, ahead of that feed. At 0 or 1 the search index would be negative, so
        // the result is 0 directly.
        const int32_t start = m_CursorIndex > 1 ? LastLineFeedAtOrBefore(m_CursorIndex - 2) + 1 : 0;
        set_cursorIndex(start);
        set_anchorIndex(start);
        return false;
    }
    case TextEditOperation::CaretNextWordStart:
        // A selection is only collapsed, to its larger end, and no word is skipped. The nested
        // call cannot recurse further, since CaretRight calls no other operation.
        if (SelectionNotEmpty())
            return RunOperation(int32_t(TextEditOperation::CaretRight));
        {
            const int32_t start = StartOfNextWord(m_CursorIndex);
            set_anchorIndex(start);
            set_cursorIndex(start);
        }
        return false;
    case TextEditOperation::CaretPrevWordEnd:
        // As above, but CaretLeft collapses to the smaller end.
        if (SelectionNotEmpty())
            return RunOperation(int32_t(TextEditOperation::CaretLeft));
        {
            const int32_t end = EndOfPreviousWord(m_CursorIndex);
            set_anchorIndex(end);
            set_cursorIndex(end);
        }
        return false;
    case TextEditOperation::ExtendLeft:
        // Right after a word was selected, the ends are swapped so that the selection grows to the
        // left. With anchor 4 and cursor 8 the cursor becomes 4 and the anchor 8, and the step
        // gives 3 to 8; without the swap it would shrink to 4 to 7.
        if (m_JustSelectedWord && m_AnchorIndex < m_CursorIndex)
        {
            const int32_t cursor = m_CursorIndex;
            set_cursorIndex(m_AnchorIndex);
            set_anchorIndex(cursor);
        }
        // Cleared on the first extension, so later ones move the cursor without swapping and can
        // shrink the selection again.
        m_JustSelectedWord = false;
        set_cursorIndex(PreviousIndex(m_CursorIndex));
        return false;
    case TextEditOperation::ExtendRight:
        // The mirror swap: cursor 4 and anchor 8 become cursor 8 and anchor 4, then the cursor
        // steps to 9.
        if (m_JustSelectedWord && m_CursorIndex < m_AnchorIndex)
        {
            const int32_t cursor = m_CursorIndex;
            set_cursorIndex(m_AnchorIndex);
            set_anchorIndex(cursor);
        }
        m_JustSelectedWord = false;
        set_cursorIndex(NextIndex(m_CursorIndex));
        return false;
    case TextEditOperation::ExtendUp:
        // Uses the same pixel offsets as CaretUp and CaretDown, but from the cursor as it stands:
        // nothing is collapsed and the anchor stays.
        RefreshPixelPositions();
        m_CursorPixelPos.y -= 1.0f;
        set_cursorIndex(IndexAt(m_CursorPixelPos));
        return false;
    case TextEditOperation::ExtendDown:
        RefreshPixelPositions();
        m_CursorPixelPos.y += Style().lineHeight() + 5.0f;
        set_cursorIndex(IndexAt(m_CursorPixelPos));
        return false;
    case TextEditOperation::ExtendTextStart:
        set_cursorIndex(0);
        return false;
    case TextEditOperation::ExtendTextEnd:
        set_cursorIndex(length);
        return false;
    case TextEditOperation::ExtendVisualLineStartBoth:
        // Grows the selection at its lower end whichever end the cursor is. With anchor 4, cursor
        // 8 and a line start at 0, the cursor becomes 0 and the anchor 8, where
        // ExtendVisualLineStart would leave 0 to 4.
        if (m_CursorIndex < m_AnchorIndex)
            set_cursorIndex(VisualLineStart(m_CursorIndex));
        else
        {
            const int32_t cursor = m_CursorIndex;
            // The anchor must be read here before the next line overwrites it, and the old cursor
            // is kept in a local because this call replaces it.
            set_cursorIndex(VisualLineStart(m_AnchorIndex));
            set_anchorIndex(cursor);
        }
        return false;
    case TextEditOperation::ExtendVisualLineEndBoth:
        // Grows the upper end in the same manner: anchor 8, cursor 4 and a line end at 12 give
        // cursor 12 and anchor 4. Equal ends take the other branch, which leaves the anchor at the
        // old cursor.
        if (m_CursorIndex > m_AnchorIndex)
            set_cursorIndex(VisualLineEnd(m_CursorIndex));
        else
        {
            const int32_t cursor = m_CursorIndex;
            set_cursorIndex(VisualLineEnd(m_AnchorIndex));
            set_anchorIndex(cursor);
        }
        return false;
    case TextEditOperation::ExtendVisualLineStart:
        set_cursorIndex(VisualLineStart(m_CursorIndex));
        return false;
    case TextEditOperation::ExtendVisualLineEnd:
        set_cursorIndex(VisualLineEnd(m_CursorIndex));
        return false;
    case TextEditOperation::ExtendWordLeft:
    {
        const int32_t anchor = m_AnchorIndex;
        const int32_t cursor = m_CursorIndex;
        // Collapses to the cursor for the nested call, which would otherwise search from the
        // smaller end: 4 instead of 8 for anchor 4 and cursor 8. The real anchor is put back
        // afterwards.
        set_anchorIndex(cursor);
        RunOperation(int32_t(TextEditOperation::CaretWordLeft));
        set_anchorIndex(anchor);
        // A cursor that started after the anchor stops at it instead of crossing. With anchor 4
        // and cursor 8, a word step that lands on 2 is pulled back to 4, and the next press goes
        // on from there. The anchor has to be restored by now, as the comparison reads it.
        if (anchor < cursor)
            set_cursorIndex(std::max(m_CursorIndex, m_AnchorIndex));
        return false;
    }
    case TextEditOperation::ExtendWordRight:
    {
        const int32_t anchor = m_AnchorIndex;
        const int32_t cursor = m_CursorIndex;
        set_anchorIndex(cursor);
        RunOperation(int32_t(TextEditOperation::CaretWordRight));
        set_anchorIndex(anchor);
        // The same stop in the other direction: cursor 4 and anchor 6 with a word step to 9 ends
        // at 6.
        if (cursor < anchor)
            set_cursorIndex(std::min(m_CursorIndex, m_AnchorIndex));
        return false;
    }
    case TextEditOperation::ExtendPrevWordEnd:
        // Unlike ExtendWordLeft, this may carry the cursor past the anchor in one press.
        set_cursorIndex(EndOfPreviousWord(m_CursorIndex));
        return false;
    case TextEditOperation::ExtendNextWordStart:
        set_cursorIndex(StartOfNextWord(m_CursorIndex));
        return false;
    case TextEditOperation::ExtendParagraphBackward:
        if (m_CursorIndex < 2)
        {
            set_cursorIndex(0);
            set_anchorIndex(0);
        }
        else
        {
            const bool wasAfter = m_CursorIndex > m_AnchorIndex;
            set_cursorIndex(LastLineFeedAtOrBefore(m_CursorIndex - 2) + 1);
            // The cursor pauses at the anchor when the line start lies beyond it: anchor 4, cursor
            // 9 and a line start at 0 give 4.
            if (wasAfter && m_CursorIndex < m_AnchorIndex)
                set_cursorIndex(m_AnchorIndex);
        }
        return false;
    case TextEditOperation::ExtendParagraphForward:
        if (m_CursorIndex < length)
        {
            const bool wasBefore = m_CursorIndex < m_AnchorIndex;
            set_cursorIndex(EndOfLine(m_CursorIndex + 1));
            // Pauses at the anchor likewise: cursor 2, anchor 6 and a line end at 10 give 6.
            if (wasBefore && m_CursorIndex > m_AnchorIndex)
                set_cursorIndex(m_AnchorIndex);
        }
        return false;
    case TextEditOperation::DeleteForward:
        // A selection takes the place of the single character: it is removed and nothing more. The
        // other delete operations begin in the same way, so past this point the cursor and anchor
        // are equal.
        if (RemoveSelection())
            return true;
        if (m_CursorIndex >= length)
            return false;
        // Only text after the cursor goes, so both indices stay valid unchanged. A surrogate pair
        // at index 3 is removed whole, from 3 to 5.
        RemoveRange(m_CursorIndex, NextIndex(m_CursorIndex));
        return true;
    case TextEditOperation::DeleteBackward:
    {
        if (RemoveSelection())
            return true;
        if (m_CursorIndex <= 0)
            return false;
        // Found before the removal, since the search reads the text around the old cursor. Both
        // indices are then set to it, because the text they stood behind is gone.
        const int32_t start = PreviousIndex(m_CursorIndex);
        RemoveRange(start, m_CursorIndex);
        set_cursorIndex(start);
        set_anchorIndex(start);
        return true;
    }
    case TextEditOperation::DeleteWordBackward:
    {
        if (RemoveSelection())
            return true;
        const int32_t start = EndOfPreviousWord(m_CursorIndex);
        // No word end before the cursor means nothing is removed, and false tells the caller that
        // the text is unchanged.
        if (start == m_CursorIndex)
            return false;
        RemoveRange(start, m_CursorIndex);
        set_cursorIndex(start);
        set_anchorIndex(start);
        return true;
    }
    case TextEditOperation::DeleteWordForward:
    {
        if (RemoveSelection())
            return true;
        const int32_t end = StartOfNextWord(m_CursorIndex);
        if (m_CursorIndex >= length)
            return false;
        RemoveRange(m_CursorIndex, end);
        return true;
    }
    case TextEditOperation::DeleteToLineStart:
    {
        if (RemoveSelection())
            return true;
        const int32_t start = LineStartBefore(m_CursorIndex);
        // A cursor already at its line's start removes nothing, so the line feed before it is
        // kept.
        if (start == m_CursorIndex)
            return false;
        RemoveRange(start, m_CursorIndex);
        set_cursorIndex(start);
        set_anchorIndex(start);
        return true;
    }
    case TextEditOperation::Cut:
        return Cut();
    case TextEditOperation::Copy:
        Copy();
        return false;
    case TextEditOperation::Paste:
        return Paste();
    case TextEditOperation::SelectEverything:
        // The cursor goes to the start and the anchor to the end, so the cursor is the smaller
        // end. For a text of length 10, CaretLeft then collapses to 0 and CaretRight to 10.
        set_cursorIndex(0);
        set_anchorIndex(length);
        return false;
    case TextEditOperation::CollapseSelection:
        set_anchorIndex(m_CursorIndex);
        return false;
    default:
        // The enum's underlying type is fixed, so any number may be passed in. The gaps in the
        // numbering, 8, 9, 24 and 25, end up here too and leave the text and the selection as they
        // were.
        Debug::Log(System::String::New("Unimplemented text editor operation: " + std::to_string(operation)));
        return false;
    }
}
} // namespace NuvroEngine

NUVRO_SCRIPT_STRUCT(NuvroEngine::TextEditOperation, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "TextEditOperation") {}

// Binds the members to the names scripts use. The strings are separate from the C++ names, so
// renaming a member here must leave its string alone.
NUVRO_SCRIPT_CLASS(NuvroEngine::TextEditor, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "TextEditor")
{
    using NuvroEngine::TextEditor;
    c.Field("touchKeyboard", &TextEditor::m_TouchKeyboard);
    c.Field("controlID", &TextEditor::m_ControlID);
    c.Field("style", &TextEditor::m_Style);
    c.Field("multiline", &TextEditor::m_Multiline);
    c.Field("isPassword", &TextEditor::m_IsPassword);
    c.Field("hasFocus", &TextEditor::m_HasFocus);
    c.Field("scrollOffset", &TextEditor::m_ScrollOffset);
    c.Field("content", &TextEditor::m_Content);
    // The position and the two indices are registered as private because they have accessors
    // below; a direct write would skip the clamping and the scroll update in the setters.
    c.Field("m_Position", &TextEditor::m_Position, ScriptRuntime::kFieldPrivate);
    c.Field("m_CursorIndex", &TextEditor::m_CursorIndex, ScriptRuntime::kFieldPrivate);
    c.Field("m_AnchorIndex", &TextEditor::m_AnchorIndex, ScriptRuntime::kFieldPrivate);
    c.Field("keepCursorVisible", &TextEditor::m_KeepCursorVisible);
    c.Field("cursorPixelPos", &TextEditor::m_CursorPixelPos);
    c.Field("anchorPixelPos", &TextEditor::m_AnchorPixelPos);
    c.Field("dragSelectsWholeUnits", &TextEditor::m_DragSelectsWholeUnits);
    c.Field("dragAnchorIndex", &TextEditor::m_DragAnchorIndex);
    c.Field("dragSnapUnit", &TextEditor::m_DragSnapUnit);
    c.Field("justSelectedWord", &TextEditor::m_JustSelectedWord);
    c.Method(".ctor", &TextEditor::ctor);
    c.Method("get_text", &TextEditor::text);
    c.Method("set_text", &TextEditor::set_text);
    c.Method("get_position", &TextEditor::position);
    c.Method("set_position", &TextEditor::set_position);
    c.Method("get_cursorIndex", &TextEditor::cursorIndex);
    c.Method("set_cursorIndex", &TextEditor::set_cursorIndex);
    c.Method("get_anchorIndex", &TextEditor::anchorIndex);
    c.Method("set_anchorIndex", &TextEditor::set_anchorIndex);
    c.Method("SelectionNotEmpty", &TextEditor::SelectionNotEmpty);
    // The entries marked virtual match the methods declared virtual in the class, and the two must
    // be kept in step.
    c.Method("get_textRect", &TextEditor::textRect).Virtual();
    c.Method("OnUpdateFocus", &TextEditor::OnUpdateFocus).Virtual();
    c.Method("OnCursorIndexChanged", &TextEditor::OnCursorIndexChanged).Virtual();
    c.Method("OnAnchorIndexChanged", &TextEditor::OnAnchorIndexChanged).Virtual();
    c.Method("UpdateFocus", &TextEditor::UpdateFocus);
    c.Method("OnGainFocus", &TextEditor::OnGainFocus);
    c.Method("OnLoseFocus", &TextEditor::OnLoseFocus);
    c.Method("TryKeyBinding", &TextEditor::TryKeyBinding);
    // Takes a plain int32_t rather than the enum, which is why numbers without an operation need
    // the default case.
    c.Method("RunOperation", &TextEditor::RunOperation);
    c.Method("Insert", &TextEditor::Insert);
    c.Method("ReplaceSelectionWith", &TextEditor::ReplaceSelectionWith);
    c.Method("RemoveSelection", &TextEditor::RemoveSelection);
    c.Method("Copy", &TextEditor::Copy);
    c.Method("Cut", &TextEditor::Cut);
    c.Method("Paste", &TextEditor::Paste);
    c.Method("PlaceCursorAt", &TextEditor::PlaceCursorAt);
    c.Method("ExtendSelectionTo", &TextEditor::ExtendSelectionTo);
    c.Method("SelectWordAtCursor", &TextEditor::SelectWordAtCursor);
    c.Method("SelectParagraphAtCursor", &TextEditor::SelectParagraphAtCursor);
    c.Method("SetDragSelectsWholeUnits", &TextEditor::SetDragSelectsWholeUnits);
    c.Method("SetDragSnapUnit", &TextEditor::SetDragSnapUnit);
    c.Method("DrawEditing", &TextEditor::DrawEditing);
    c.Method("RefreshScrollOffset", &TextEditor::RefreshScrollOffset);
    c.Method("RefreshScrollOffsetForEvent", &TextEditor::RefreshScrollOffsetForEvent);
}
