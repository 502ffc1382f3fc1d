#include "ScriptApi/IMGUIModule/TextEditor.h"

#include <algorithm>
#include <string>

#include <unicode/uchar.h>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/RectOffset.h"
#include "ScriptApi/CoreModule/TouchScreenKeyboard.h"
#include "ScriptApi/IMGUIModule/Event.h"
#include "ScriptApi/IMGUIModule/GUIContent.h"
#include "ScriptApi/IMGUIModule/GUIStyle.h"
#include "ScriptApi/IMGUIModule/GUIUtility.h"
#include "ScriptApi/IMGUIModule/TextEditorKeyBindings.h"

namespace NuvroEngine
{
namespace
{
constexpr char16_t kUnitLineFeed = 10;
constexpr char16_t kUnitCarriageReturn = 13;
constexpr char16_t kUnitTab = 9;
constexpr char16_t kUnitSpace = 32;
constexpr char16_t kUnitApostrophe = 39;

constexpr int32_t kLetterLike = 0;
constexpr int32_t kSymbol = 1;
constexpr int32_t kWhiteSpace = 3;

bool IsLowSurrogate(char16_t unit) { return (unit >> 10) == 55; }

int32_t CharacterClass(char16_t unit)
{
    if (u_isUWhiteSpace(unit))
        return kWhiteSpace;
    switch (u_charType(unit))
    {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_DECIMAL_DIGIT_NUMBER:
        return kLetterLike;
    default:
        return unit == kUnitApostrophe ? kLetterLike : kSymbol;
    }
}

Event& EditorEvent()
{
    Event* event = Event::current().Get();
    if (event == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *event;
}
} // namespace

void TextEditor::ctor()
{
    m_Style = GUIStyle::none();
    m_Content = ScriptRuntime::New<GUIContent>();
}

std::u16string_view TextEditor::Units()
{
    if (m_Content.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const System::String* value = m_Content->m_Text.Get();
    return value != nullptr ? value->View() : std::u16string_view();
}

int32_t TextEditor::Length() { return int32_t(Units().size()); }

GUIStyle& TextEditor::Style()
{
    if (m_Style.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *m_Style;
}

Ref<System::String> TextEditor::text()
{
    if (m_Content.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return m_Content->m_Text;
}

void TextEditor::SetText(std::u16string_view value) { m_Content->m_Text = System::String::NewUtf16(value); }

void TextEditor::set_text(Ref<System::String> value)
{
    if (m_Content.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    m_Content->m_Text = value.Get() != nullptr ? std::move(value) : System::String::New("");
    set_cursorIndex(m_CursorIndex);
    set_anchorIndex(m_AnchorIndex);
}

void TextEditor::set_position(Rect value)
{
    if (Rect::op_Equality(value, m_Position))
        return;
    m_Position = value;
    RefreshScrollOffset();
}

int32_t TextEditor::NextIndex(int32_t index)
{
    const std::u16string_view units = Units();
    const int32_t length = int32_t(units.size());
    if (index < length)
        ++index;
    while (index < length && IsLowSurrogate(units[size_t(index)]))
        ++index;
    return index;
}

int32_t TextEditor::PreviousIndex(int32_t index)
{
    const std::u16string_view units = Units();
    if (index > 0)
        --index;
    while (index > 0 && IsLowSurrogate(units[size_t(index)]))
        --index;
    return index;
}

int32_t TextEditor::ValidIndex(int32_t index)
{
    const std::u16string_view units = Units();
    const int32_t length = int32_t(units.size());
    index = std::clamp(index, 0, length);
    if (index == 0 || index == length || !IsLowSurrogate(units[size_t(index)]))
        return index;
    return NextIndex(index);
}

void TextEditor::set_cursorIndex(int32_t value)
{
    const int32_t previous = m_CursorIndex;
    m_CursorIndex = ValidIndex(value);
    if (m_CursorIndex != previous)
    {
        m_KeepCursorVisible = true;
        OnCursorIndexChanged();
    }
}

void TextEditor::set_anchorIndex(int32_t value)
{
    const int32_t previous = m_AnchorIndex;
    m_AnchorIndex = ValidIndex(value);
    if (m_AnchorIndex != previous)
        OnAnchorIndexChanged();
}

void TextEditor::OnUpdateFocus()
{
    const int32_t keyboardControl = GUIUtility::keyboardControl();
    if (m_HasFocus && m_ControlID != keyboardControl)
        OnLoseFocus();
    if (!m_HasFocus && m_ControlID == keyboardControl)
        OnGainFocus();
}

void TextEditor::OnGainFocus()
{
    if (m_Multiline)
    {
        set_anchorIndex(0);
        set_cursorIndex(0);
    }
    else
    {
        RunOperation(int32_t(TextEditOperation::SelectEverything));
    }
    m_HasFocus = true;
}

void TextEditor::OnLoseFocus()
{
    m_HasFocus = false;
    m_ScrollOffset = Vector2{};
}

int32_t TextEditor::ClassAt(int32_t index)
{
    return CharacterClass(Units()[size_t(index)]);
}

Vector2 TextEditor::PixelOf(int32_t index) { return Style().GetCursorPixelPosition(textRect(), m_Content, index); }
int32_t TextEditor::IndexAt(Vector2 point) { return Style().GetCursorStringIndex(textRect(), m_Content, point); }

void TextEditor::RefreshPixelPositions()
{
    m_CursorPixelPos = PixelOf(m_CursorIndex);
    m_AnchorPixelPos = PixelOf(m_AnchorIndex);
}

int32_t TextEditor::VisualLineStart(int32_t index) { return IndexAt(Vector2{0.0f, PixelOf(index).y}); }

int32_t TextEditor::VisualLineEnd(int32_t index)
{
    const Vector2 pixel = PixelOf(index);
    return IndexAt(Vector2{pixel.x + 5000.0f, pixel.y});
}

int32_t TextEditor::EndOfLine(int32_t index)
{
    const std::u16string_view units = Units();
    const size_t found = units.find(kUnitLineFeed, size_t(std::max(index, 0)));
    return found == std::u16string_view::npos ? int32_t(units.size()) : int32_t(found);
}

int32_t TextEditor::LastLineFeedAtOrBefore(int32_t index)
{
    if (index < 0)
        return -1;
    const std::u16string_view units = Units();
    if (units.empty())
        return -1;
    const size_t found = units.rfind(kUnitLineFeed, size_t(std::min(index, int32_t(units.size()) - 1)));
    return found == std::u16string_view::npos ? -1 : int32_t(found);
}

// The index after the last line feed before the index, or 0.
int32_t TextEditor::LineStartBefore(int32_t index) { return index > 0 ? LastLineFeedAtOrBefore(index - 1) + 1 : 0; }

int32_t TextEditor::NextSeparator(int32_t index)
{
    const int32_t length = Length();
    while (index < length && ClassAt(index) != kLetterLike)
        index = NextIndex(index);
    while (index < length && ClassAt(index) == kLetterLike)
        index = NextIndex(index);
    return index;
}

int32_t TextEditor::PreviousSeparator(int32_t index)
{
    do
    {
        index = PreviousIndex(index);
        if (index <= 0)
            return 0;
    } while (ClassAt(index) != kLetterLike);
    while (index > 0 && ClassAt(index) == kLetterLike)
        index = PreviousIndex(index);
    return ClassAt(index) == kLetterLike ? index : NextIndex(index);
}

int32_t TextEditor::StartOfNextWord(int32_t index)
{
    const std::u16string_view units = Units();
    const int32_t length = int32_t(units.size());
    if (index >= length)
        return index;
    const int32_t startClass = ClassAt(index);
    if (startClass != kWhiteSpace)
    {
        do
            index = NextIndex(index);
        while (index < length && ClassAt(index) == startClass);
    }
    else if (units[size_t(index)] == kUnitTab || units[size_t(index)] == kUnitLineFeed)
    {
        return NextIndex(index);
    }
    if (index == length)
        return length;
    if (units[size_t(index)] == kUnitSpace)
    {
        while (index < length && ClassAt(index) == kWhiteSpace)
            index = NextIndex(index);
    }
    return index;
}

int32_t TextEditor::EndOfPreviousWord(int32_t index)
{
    if (index <= 0)
        return 0;
    const std::u16string_view units = Units();
    index = PreviousIndex(index);
    while (index > 0 && units[size_t(index)] == kUnitSpace)
        index = PreviousIndex(index);
    const int32_t endClass = ClassAt(index);
    if (endClass == kWhiteSpace)
        return index;
    while (index > 0 && ClassAt(PreviousIndex(index)) == endClass)
        index = PreviousIndex(index);
    return index;
}

int32_t TextEditor::EndOfClass(int32_t index, bool forward)
{
    const int32_t length = Length();
    if (length == 0)
        return 0;
    if (index >= length)
        index = PreviousIndex(length);
    const int32_t startClass = ClassAt(index);
    if (forward)
    {
        do
        {
            index = NextIndex(index);
            if (index >= length)
                return length;
        } while (ClassAt(index) == startClass);
        return index;
    }
    do
    {
        index = PreviousIndex(index);
        if (index <= 0)
            return ClassAt(0) == startClass ? 0 : NextIndex(0);
    } while (ClassAt(index) == startClass);
    return NextIndex(index);
}

void TextEditor::RemoveRange(int32_t from, int32_t to)
{
    const std::u16string_view units = Units();
    std::u16string rest(units.substr(0, size_t(from)));
    rest.append(units.substr(size_t(to)));
    SetText(rest);
}

bool TextEditor::RemoveSelection()
{
    if (m_CursorIndex == m_AnchorIndex)
        return false;
    if (m_CursorIndex < m_AnchorIndex)
    {
        RemoveRange(m_CursorIndex, m_AnchorIndex);
        set_anchorIndex(m_CursorIndex);
    }
    else
    {
        RemoveRange(m_AnchorIndex, m_CursorIndex);
        set_cursorIndex(m_AnchorIndex);
    }
    return true;
}

void TextEditor::ReplaceSelectionWith(Ref<System::String> replacement)
{
    RemoveSelection();
    const std::u16string_view inserted = replacement.Get() != nullptr ? replacement->View() : std::u16string_view();
    const std::u16string_view units = Units();
    std::u16string result(units.substr(0, size_t(m_CursorIndex)));
    result.append(inserted);
    result.append(units.substr(size_t(m_CursorIndex)));
    SetText(result);
    set_cursorIndex(m_CursorIndex + int32_t(inserted.size()));
    set_anchorIndex(m_CursorIndex);
}

void TextEditor::Insert(char16_t character) { ReplaceSelectionWith(System::String::NewUtf16(std::u16string_view(&character, 1))); }

void TextEditor::Copy()
{
    if (m_CursorIndex == m_AnchorIndex || m_IsPassword)
        return;
    const int32_t from = std::min(m_CursorIndex, m_AnchorIndex);
    const int32_t to = std::max(m_CursorIndex, m_AnchorIndex);
    GUIUtility::set_systemCopyBuffer(System::String::NewUtf16(Units().substr(size_t(from), size_t(to - from))));
}

bool TextEditor::Cut()
{
    if (m_IsPassword)
        return false;
    Copy();
    return RemoveSelection();
}

bool TextEditor::Paste()
{
    Ref<System::String> pasted = GUIUtility::systemCopyBuffer();
    if (pasted.Get() == nullptr || pasted->Length() == 0)
        return false;
    if (!m_Multiline)
    {
        // A line break of either kind becomes one space, a carriage return and line feed pair too.
        std::u16string joined;
        const std::u16string_view units = pasted->View();
        for (size_t index = 0; index < units.size(); ++index)
        {
            const char16_t unit = units[index];
            if (unit == kUnitCarriageReturn && index + 1 < units.size() && units[index + 1] == kUnitLineFeed)
                ++index;
            joined.push_back(unit == kUnitLineFeed || unit == kUnitCarriageReturn ? kUnitSpace : unit);
        }
        pasted = System::String::NewUtf16(joined);
    }
    ReplaceSelectionWith(std::move(pasted));
    return true;
}

void TextEditor::PlaceCursorAt(Vector2 point)
{
    set_anchorIndex(IndexAt(point + m_ScrollOffset));
    if (!EditorEvent().shiftHeld())
        set_cursorIndex(m_AnchorIndex);
    UpdateFocus();
}

void TextEditor::ExtendSelectionTo(Vector2 point)
{
    if (!m_DragSelectsWholeUnits)
    {
        set_cursorIndex(IndexAt(point + m_ScrollOffset));
        return;
    }
    const int32_t index = ValidIndex(IndexAt(point + m_ScrollOffset));
    m_DragAnchorIndex = ValidIndex(m_DragAnchorIndex);
    const int32_t length = Length();
    if (m_DragSnapUnit == 0)
    {
        if (index >= m_DragAnchorIndex)
        {
            set_cursorIndex(EndOfClass(index, true));
            set_anchorIndex(EndOfClass(m_DragAnchorIndex, false));
        }
        else
        {
            set_cursorIndex(EndOfClass(index, false));
            set_anchorIndex(EndOfClass(m_DragAnchorIndex, true));
        }
    }
    else if (m_DragSnapUnit == 1)
    {
        if (index >= m_DragAnchorIndex)
        {
            set_cursorIndex(index < length ? EndOfLine(index) : length);
            set_anchorIndex(LastLineFeedAtOrBefore(std::max(0, m_DragAnchorIndex - 2)) + 1);
        }
        else
        {
            set_cursorIndex(index >= 1 ? LastLineFeedAtOrBefore(std::max(0, index - 2)) + 1 : 0);
            set_anchorIndex(LastLineFeedAtOrBefore(m_DragAnchorIndex));
        }
    }
}

void TextEditor::SelectWordAtCursor()
{
    const int32_t index = m_CursorIndex;
    if (m_CursorIndex < m_AnchorIndex)
    {
        set_cursorIndex(EndOfClass(index, false));
        set_anchorIndex(EndOfClass(index, true));
    }
    else
    {
        set_cursorIndex(EndOfClass(index, true));
        set_anchorIndex(EndOfClass(index, false));
    }
    m_JustSelectedWord = true;
}

void TextEditor::SelectParagraphAtCursor()
{
    if (m_CursorIndex < Length())
        set_cursorIndex(EndOfLine(m_CursorIndex) + 1);
    if (m_AnchorIndex != 0)
        set_anchorIndex(LastLineFeedAtOrBefore(m_AnchorIndex - 1) + 1);
}

void TextEditor::SetDragSelectsWholeUnits(bool on)
{
    m_DragSelectsWholeUnits = on;
    m_DragAnchorIndex = m_CursorIndex;
}

bool TextEditor::TryKeyBinding(Ref<Event> event)
{
    if (event.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const int32_t modifiers = event->modifiers();
    event->set_modifiers(modifiers & ~0x20);
    const int32_t operation = FindTextEditOperation(event);
    event->set_modifiers(modifiers);
    if (operation < 0)
        return false;
    RunOperation(operation);
    return true;
}

void TextEditor::RefreshScrollOffset()
{
    GUIStyle& style = Style();
    const Rect position = m_Position;
    m_CursorPixelPos = style.GetCursorPixelPosition(Rect{0.0f, 0.0f, position.width, position.height}, m_Content, m_CursorIndex);
    Ref<RectOffset> padding = style.padding();
    const Rect inner = padding->Remove(position);
    const float paddingLeft = float(padding->left());
    const float paddingTop = float(padding->top());
    const float paddingBottom = float(padding->bottom());
    const float lineHeight = style.lineHeight();
    const Vector2 contentSize{style.CalcSize(m_Content).x, style.CalcHeight(m_Content, position.width)};
    if (contentSize.x < position.width)
    {
        m_ScrollOffset.x = 0.0f;
    }
    else if (m_KeepCursorVisible)
    {
        if (m_CursorPixelPos.x + 1.0f > m_ScrollOffset.x + inner.width)
            m_ScrollOffset.x = m_CursorPixelPos.x - inner.width;
        if (m_CursorPixelPos.x < m_ScrollOffset.x + paddingLeft)
            m_ScrollOffset.x = m_CursorPixelPos.x - paddingLeft;
    }
    if (contentSize.y < inner.height)
    {
        m_ScrollOffset.y = 0.0f;
    }
    else if (m_KeepCursorVisible)
    {
        if (m_CursorPixelPos.y + lineHeight > m_ScrollOffset.y + inner.height + paddingTop)
            m_ScrollOffset.y = m_CursorPixelPos.y - inner.height - paddingTop + lineHeight;
        if (m_CursorPixelPos.y < m_ScrollOffset.y + paddingTop)
            m_ScrollOffset.y = m_CursorPixelPos.y - paddingTop;
    }
    if (m_ScrollOffset.y > 0.0f && contentSize.y - m_ScrollOffset.y < inner.height + paddingTop + paddingBottom)
        m_ScrollOffset.y = contentSize.y - inner.height - paddingTop - paddingBottom;
    if (!(m_ScrollOffset.y > 0.0f))
        m_ScrollOffset.y = 0.0f;
    m_KeepCursorVisible = false;
}

void TextEditor::RefreshScrollOffsetForEvent(Ref<Event> event)
{
    if (event.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const EventType type = event->type();
    if (type != EventType::Repaint && type != EventType::Layout)
        RefreshScrollOffset();
}

void TextEditor::DrawEditing(Ref<System::String> newText)
{
    GUIStyle& style = Style();
    Ref<System::String> kept = m_Content->m_Text;
    int32_t cursorPosition = m_CursorIndex;
    Ref<System::String> composition = Input::compositionString();
    const bool composing = composition.Get() != nullptr && composition->Length() > 0;
    if (composing)
    {
        const std::u16string_view units = newText.Get() != nullptr ? newText->View() : std::u16string_view();
        std::u16string shown(units.substr(0, std::min(units.size(), size_t(m_CursorIndex))));
        shown.append(composition->View());
        if (size_t(m_AnchorIndex) < units.size())
            shown.append(units.substr(size_t(m_AnchorIndex)));
        m_Content->m_Text = System::String::NewUtf16(shown);
        cursorPosition += composition->Length();
    }
    else
    {
        m_Content->m_Text = newText;
    }
    m_CursorPixelPos = style.GetCursorPixelPosition(Rect{0.0f, 0.0f, m_Position.width, m_Position.height}, m_Content, cursorPosition);
    const Vector2 contentOffset = style.contentOffset();
    style.set_contentOffset(contentOffset - m_ScrollOffset);
    style.set_Internal_clipOffset(m_ScrollOffset);
    Input::set_compositionCursorPos(m_CursorPixelPos + Vector2{m_Position.x, m_Position.y + style.lineHeight()} - m_ScrollOffset);
    if (composing)
        style.DrawWithTextSelection(m_Position, m_Content, m_ControlID, m_CursorIndex, m_CursorIndex + composition->Length(), true);
    else
        style.DrawWithTextSelection(m_Position, m_Content, m_ControlID, m_CursorIndex, m_AnchorIndex, false);
    style.set_contentOffset(contentOffset);
    style.set_Internal_clipOffset(Vector2{});
    m_Content->m_Text = std::move(kept);
}
} // namespace NuvroEngine
