// The text field control of GUI: the field's text is edited by the text editor kept for
// its control ID. On mobile platforms a press opens the on-screen keyboard, whose text the
// field takes on every repaint; elsewhere the mouse places the cursor and selects, and
// keys run the editor's bound operations or type characters the font can show.

#include <string>

#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/TouchScreenKeyboard.h"
#include "ScriptApi/IMGUIModule/Event.h"
#include "ScriptApi/IMGUIModule/GUI.h"
#include "ScriptApi/IMGUIModule/GUIContent.h"
#include "ScriptApi/IMGUIModule/GUISettings.h"
#include "ScriptApi/IMGUIModule/GUISkin.h"
#include "ScriptApi/IMGUIModule/GUIStyle.h"
#include "ScriptApi/IMGUIModule/GUIUtility.h"
#include "ScriptApi/IMGUIModule/TextEditor.h"
#include "ScriptApi/TextRenderingModule/Font.h"

namespace NuvroEngine
{
namespace
{
constexpr char16_t kTypedLineFeed = 10;
constexpr char16_t kTypedTab = 9;
// The same number as kTypedTab but compared with the key code, while the other is compared with
// the typed character. A Tab press can show up as either.
constexpr int32_t kTabKey = 9;

// A plain number, so a restart of the script runtime needs only the generation check.
struct TextFieldStatics
{
    // The field that last opened the on-screen keyboard, or -1 when none has.
    int32_t hotTextFieldID = -1;
    uint64_t generation = 0;
};
TextFieldStatics& TextFieldValues()
{
    static TextFieldStatics statics;
    // The check runs on each access, so after a restart the first caller gets -1 and not the ID of
    // a field from before it. The static object itself stays in place, so a returned reference
    // remains valid.
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    if (statics.generation != generation)
    {
        statics.hotTextFieldID = -1;
        statics.generation = generation;
    }
    return statics;
}

Ref<System::String> CutTo(Ref<System::String> text, int32_t maxLength)
{
    // A negative length means no limit, and a null text comes back as null. The length counts
    // UTF-16 units: "hello" cut to 3 is "hel", and cut to 0 is an empty string.
    if (maxLength < 0 || text.Get() == nullptr || text->Length() <= maxLength)
        return text;
    return System::String::NewUtf16(text->View().substr(0, size_t(maxLength)));
}

// The mask character once for every character of the text.
Ref<System::String> Masked(const Ref<System::String>& text, char16_t maskChar)
{
    // A null text counts as length 0 and gives an empty mask, so callers need not check first.
    const int32_t length = text.Get() != nullptr ? text->Length() : 0;
    return System::String::NewUtf16(std::u16string(size_t(length), maskChar));
}

bool HasGlyph(GUIStyle& style, char16_t character)
{
    // The style's own font decides first and the current skin's font stands in when the style has
    // none. With neither, the script gets a null reference exception, not a false answer.
    Ref<Font> font = style.font();
    if (font.Get() == nullptr)
    {
        Ref<GUISkin> skin = GUI::skin();
        if (skin.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        font = skin->font();
    }
    if (font.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return font->HasCharacter(character);
}

void HandleTouchKeyboard(Event& event, TextEditor& editor, Rect position, int32_t id, GUIContent& content, bool multiline, int32_t maxLength,
                         GUIStyle& style, Ref<System::String> secureText, char16_t maskChar)
{
    // Only a press inside the field and a repaint do anything on this path; all other events leave
    // here untouched and unused.
    TextFieldStatics& statics = TextFieldValues();
    if (event.type() == EventType::MouseDown && position.Contains(event.mousePosition()))
    {
        GUIUtility::set_hotControl(id);
        // One field at a time owns the keyboard. The editor of the field that had it drops its
        // reference, or on the next repaint that field would take in the text typed for this one.
        if (statics.hotTextFieldID != -1 && statics.hotTextFieldID != id)
            GUIUtility::GetControlState<TextEditor>(statics.hotTextFieldID)->m_TouchKeyboard = nullptr;
        statics.hotTextFieldID = id;
        if (GUIUtility::keyboardControl() != id)
            GUIUtility::set_keyboardControl(id);
        const bool secure = secureText.Get() != nullptr;
        // The keyboard starts from the secure text when there is one and otherwise from the
        // field's text, already cut to the maximum length by DoTextField.
        editor.m_TouchKeyboard =
            TouchScreenKeyboard::Open(secure ? secureText : content.m_Text, TouchScreenKeyboardType(0), true, multiline, secure);
        event.Use();
        return;
    }
    if (event.type() != EventType::Repaint)
        return;
    if (TouchScreenKeyboard* keyboard = editor.m_TouchKeyboard.Get())
    {
        // The text is taken before the status is looked at, so what was typed last still arrives
        // in the repaint that finds the keyboard finished.
        content.m_Text = CutTo(keyboard->text(), maxLength);
        if (keyboard->status() != 0)
        {
            editor.m_TouchKeyboard = nullptr;
            // The change is reported once, when the keyboard is done. While it is open the text is
            // updated on each repaint without raising the flag.
            GUI::set_changed(true);
        }
    }
    // The mask is put into the content only for the drawing. The real text goes back afterwards,
    // because TextField returns the content's text to the script.
    Ref<System::String> kept = content.m_Text;
    if (secureText.Get() != nullptr)
        content.m_Text = Masked(kept, maskChar);
    style.Draw(position, Ref<GUIContent>(&content), id, false);
    content.m_Text = std::move(kept);
}

// A field given a secure text shows only the mask and never copies its text, as on the
// on-screen keyboard path.
void HandleKeysAndMouse(Event& event, TextEditor& editor, Rect position, int32_t id, GUIContent& content, bool multiline, int32_t maxLength,
                        GUIStyle& style, bool secure, char16_t maskChar)
{
    editor.m_IsPassword = secure;
    // Set by the keys that alter the text; the block at the end then copies the editor's text back
    // once for all of them.
    bool changed = false;
    switch (event.type())
    {
    case EventType::MouseDown:
        if (position.Contains(event.mousePosition()))
        {
            GUIUtility::set_hotControl(id);
            GUIUtility::set_keyboardControl(id);
            editor.m_HasFocus = true;
            editor.PlaceCursorAt(event.mousePosition());
            Ref<GUISettings> settings = GUI::skin()->settings();
            // A second click selects the word and a third the paragraph, each only if the skin's
            // settings allow it. Snap unit 0 goes with words and 1 with paragraphs, and a
            // following drag then selects whole units until the release turns that off.
            if (event.clickCount() == 2 && settings->doubleClickSelectsWord())
            {
                editor.SelectWordAtCursor();
                editor.SetDragSnapUnit(0);
                editor.SetDragSelectsWholeUnits(true);
            }
            if (event.clickCount() == 3 && settings->tripleClickSelectsLine())
            {
                editor.SelectParagraphAtCursor();
                editor.SetDragSelectsWholeUnits(true);
                editor.SetDragSnapUnit(1);
            }
            event.Use();
        }
        break;
    case EventType::MouseDrag:
        // The test is for the hot control and not for the position, so a drag that began in the
        // field goes on selecting after the mouse leaves it. The release below is handled the same
        // way.
        if (GUIUtility::hotControl() == id)
        {
            if (event.shiftHeld())
                editor.PlaceCursorAt(event.mousePosition());
            else
                editor.ExtendSelectionTo(event.mousePosition());
            event.Use();
        }
        break;
    case EventType::MouseUp:
        if (GUIUtility::hotControl() == id)
        {
            editor.SetDragSelectsWholeUnits(false);
            GUIUtility::set_hotControl(0);
            event.Use();
        }
        break;
    case EventType::KeyDown:
    {
        if (GUIUtility::keyboardControl() != id)
            return;
        // Bound operations come before typing, so a key that is bound never inserts its character
        // as well.
        if (editor.TryKeyBinding(Ref<Event>(&event)))
        {
            event.Use();
            content.m_Text = editor.text();
            changed = true;
            break;
        }
        const char16_t character = event.character();
        // Tabs move the keyboard focus, which is left to others.
        if (event.keyCode() == kTabKey || character == kTypedTab)
            return;
        // In a single-line field Return is left unused for others, unless Alt is held, in which
        // case the line feed is inserted.
        if (character == kTypedLineFeed && !multiline && !event.altHeld())
            return;
        // A line feed passes without asking the font, which need not have a glyph for it. Other
        // characters the font cannot show are dropped, and their event stays unused.
        if (character == kTypedLineFeed || HasGlyph(style, character))
        {
            editor.Insert(character);
            changed = true;
        }
        else if (character == 0)
        {
            // A key event without a character can come from an input method that is composing. The
            // selected text is then removed at once, to make room for what is being composed.
            Ref<System::String> composition = Input::compositionString();
            if (composition.Get() != nullptr && composition->Length() > 0)
            {
                editor.ReplaceSelectionWith(System::String::New(""));
                changed = true;
            }
            event.Use();
        }
        break;
    }
    case EventType::Repaint:
    {
        Ref<System::String> kept = content.m_Text;
        if (secure)
            content.m_Text = Masked(kept, maskChar);
        // Without keyboard focus the style draws the text plainly; with it the editor draws, from
        // the masked text if the field is secure.
        if (GUIUtility::keyboardControl() != id)
            style.Draw(position, Ref<GUIContent>(&content), id, false);
        else
            editor.DrawEditing(content.m_Text);
        content.m_Text = std::move(kept);
        break;
    }
    default:
        break;
    }
    // Reached after the switch for as long as the field has the focus. The early returns above,
    // for a Tab or a Return left to others, skip it.
    if (GUIUtility::keyboardControl() == id)
        GUIUtility::set_textFieldInput(true);
    if (changed)
    {
        GUI::set_changed(true);
        // The editor may now hold more than is allowed, so the limit is applied to the copy: with
        // a maximum of 3, typing "d" after "abc" gives "abcd" in the editor and "abc" in the
        // content. DoTextField hands the cut text back to the editor on the next event.
        content.m_Text = CutTo(editor.text(), maxLength);
        event.Use();
    }
}
} // namespace

int32_t GUI::hotTextFieldID() { return TextFieldValues().hotTextFieldID; }

Ref<System::String> GUI::TextField(Rect position, Ref<System::String> text)
{
    GUIUtility::RequireInsideGUIPass();
    Ref<GUISkin> current = skin();
    if (current.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return TextField(position, std::move(text), current->textField());
}

Ref<System::String> GUI::TextField(Rect position, Ref<System::String> text, Ref<GUIStyle> style)
{
    GUIUtility::RequireInsideGUIPass();
    // The temporary content is one shared object, so its text is read out in the return below,
    // before another control can reuse it.
    Ref<GUIContent> content = GUIContent::TempFromText(std::move(text));
    const int32_t id = GUIUtility::GetControlID(FocusType::Keyboard, position);
    // The -1 means no maximum length.
    DoTextField(position, id, content, false, -1, std::move(style));
    return content->m_Text;
}

void GUI::DoTextField(Rect position, int32_t id, Ref<GUIContent> content, bool multiline, int32_t maxLength, Ref<GUIStyle> style)
{
    // A null secure text makes this an ordinary field, so the mask character of 0 is not used.
    DoTextField(position, id, std::move(content), multiline, maxLength, std::move(style), nullptr, 0);
}

void GUI::DoTextField(Rect position, int32_t id, Ref<GUIContent> content, bool multiline, int32_t maxLength, Ref<GUIStyle> style,
                      Ref<System::String> secureText)
{
    DoTextField(position, id, std::move(content), multiline, maxLength, std::move(style), std::move(secureText), 0);
}

void GUI::DoTextField(Rect position, int32_t id, Ref<GUIContent> content, bool multiline, int32_t maxLength, Ref<GUIStyle> style,
                      Ref<System::String> secureText, char16_t maskChar)
{
    GUIUtility::RequireInsideGUIPass();
    if (content.Get() == nullptr || style.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // The text is cut before the editor sees it, so a script that passes in too long a text gets
    // the shortened one back even when no key was pressed.
    content->m_Text = CutTo(content->m_Text, maxLength);
    // The editor is kept by control ID, so cursor and selection last from one event to the next.
    // The text, position and style are set anew each time because they belong to the caller and
    // may have changed.
    Ref<TextEditor> editor = GUIUtility::GetControlState<TextEditor>(id);
    editor->set_text(content->m_Text);
    editor->set_position(position);
    editor->m_Style = style;
    editor->m_Multiline = multiline;
    editor->m_ControlID = id;
    // Comes after the control ID is set, since an editor just created for this field does not know
    // its ID before.
    editor->UpdateFocus();
    Event* current = Event::current().Get();
    if (current == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    Event& event = *current;
    if (Application::isMobilePlatform())
        HandleTouchKeyboard(event, *editor, position, id, *content, multiline, maxLength, *style, std::move(secureText), maskChar);
    else
        HandleKeysAndMouse(event, *editor, position, id, *content, multiline, maxLength, *style, secureText.Get() != nullptr, maskChar);
    // Runs after either handler, even one that returned early, so the scroll offset follows the
    // cursor position and text the event has just left behind.
    editor->RefreshScrollOffsetForEvent(Event::current());
}
} // namespace NuvroEngine
