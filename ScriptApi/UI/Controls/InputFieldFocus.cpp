// The input field's focus: asked for by selection, click, submit or script and taken in
// the next late update; given up by the end of an edit, a cancel, deselection or
// disabling. With an on-screen keyboard the field mirrors the keyboard's text, selection
// and status every frame; without one it switches the input method's composition on.

#include <algorithm>
#include <string>

#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/UI/Controls/InputField.h"
#include "ScriptApi/UI/EventSystem/BaseInputModule.h"
#include "ScriptApi/UI/EventSystem/EventSystem.h"

namespace NuvroEngine::UI
{
namespace
{
// Any status but this one ends the edit in LateUpdate; the canceled one also brings the original
// text back.
constexpr int32_t kKeyboardVisible = 0;
constexpr int32_t kKeyboardCanceled = 2;
constexpr char16_t kEndOfText = 3;

// A null string reads as empty, so null and empty texts compare equal. The view doesn't own its
// characters: the string must outlive it.
std::u16string_view FocusView(const Ref<System::String>& text)
{
    return text.Get() != nullptr ? text->View() : std::u16string_view();
}
} // namespace

// Only asks for the focus; LateUpdate takes it. Nothing happens without a text component that has
// a font, or while the field is inactive or not interactable.
void InputField::ActivateInputField()
{
    if (m_TextComponent == nullptr || m_TextComponent->font() == nullptr || !IsActive() || !IsInteractionAllowed())
        return;
    // The field can still be focused while its keyboard has been put away. The same keyboard is
    // shown again with the field's current text, as LateUpdate won't open one for a focused field.
    if (isFocused() && m_Keyboard != nullptr && !m_Keyboard->active())
    {
        m_Keyboard->set_active(true);
        m_Keyboard->set_text(m_Text);
    }
    m_ShouldActivateNextUpdate = true;
}

// Takes the focus. Without a current event system it returns with the field unfocused, and the
// request isn't repeated, since LateUpdate clears it either way.
void InputField::ActivateInputFieldInternal()
{
    Ref<EventSystem> system = EventSystem::current();
    if (system == nullptr)
        return;
    // Selecting the object can run OnSelect, which may ask for the focus again. LateUpdate
    // therefore clears the request after this method and not before.
    if (system->currentSelectedGameObject().Get() != gameObject().Get())
        system->SetSelectedGameObject(gameObject());

    if (NuvroEngine::TouchScreenKeyboard::isSupported())
    {
        Ref<BaseInput> source = input();
        if (source != nullptr && source->touchSupported())
            NuvroEngine::TouchScreenKeyboard::set_hideInput(shouldHideMobileInput());
        m_Keyboard = NuvroEngine::TouchScreenKeyboard::Open(m_Text, static_cast<NuvroEngine::TouchScreenKeyboardType>(m_KeyboardType),
                                                            m_InputType == InputType::AutoCorrect, multiLine(), m_InputType == InputType::Password, false,
                                                            System::String::Empty(), m_CharacterLimit);
        // With a keyboard the caret starts at the end of the text; without one OnFocus decides on
        // the selection.
        MoveTextEnd(false);
    }
    else
    {
        if (Ref<BaseInput> source = input(); source != nullptr)
            source->set_imeCompositionMode(NuvroEngine::IMECompositionMode::On);
        OnFocus();
    }
    m_AllowInput = true;
    // The text a cancel goes back to. The cancel flag is cleared with it, or a cancel from an
    // earlier edit would undo this one.
    m_OriginalText = m_Text;
    m_WasCanceled = false;
    SetCaretVisible();
    UpdateLabel();
}

// Ends the edit. Calls on a field that isn't being edited return at once, so one edit reports its
// end once, even if the escape key and a deselection both lead here.
void InputField::DeactivateInputField()
{
    if (!m_AllowInput)
        return;
    m_HasDoneFocusTransition = false;
    // Cleared before the text is restored and the end is reported, so a listener that deactivates
    // the field again returns at the check above.
    m_AllowInput = false;
    if (m_Placeholder != nullptr)
        m_Placeholder->set_enabled(FocusView(m_Text).empty());
    if (m_TextComponent != nullptr && IsInteractionAllowed())
    {
        // Comes before SendOnSubmit, so that listeners of a canceled edit see the restored text.
        if (m_WasCanceled)
            set_text(m_OriginalText);
        SendOnSubmit();
        if (m_Keyboard != nullptr)
        {
            m_Keyboard->set_active(false);
            // Let go of, so the next focus opens a new keyboard. LateUpdate has to check for null
            // after anything that may end the edit.
            m_Keyboard = nullptr;
        }
        m_CaretPosition = m_CaretSelectPosition = 0;
        if (Ref<BaseInput> source = input(); source != nullptr)
            source->set_imeCompositionMode(NuvroEngine::IMECompositionMode::Auto);
    }
    MarkGeometryAsDirty();
}

void InputField::OnSelect(Ref<BaseEventData> eventData)
{
    Selectable::OnSelect(eventData);
    if (shouldActivateOnSelect())
        ActivateInputField();
}

// LateUpdate calls this with a null event to end an edit itself, so the event can't be relied on
// here.
void InputField::OnDeselect(Ref<BaseEventData> eventData)
{
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

void InputField::OnPointerClick(Ref<PointerEventData> eventData)
{
    if (eventData->button() != PointerButton::Left)
        return;
    ActivateInputField();
}

// Submitting a field that is already focused asks for nothing.
void InputField::OnSubmit(Ref<BaseEventData>)
{
    if (!IsActive() || !IsInteractionAllowed())
        return;
    if (!isFocused())
        m_ShouldActivateNextUpdate = true;
}

// The first press is shown as it is; from then on each state becomes Highlighted, until
// DeactivateInputField clears the flag. The look thus stays put while the pointer comes and goes
// during an edit.
void InputField::ApplyState(InteractionState state, bool instant)
{
    if (m_HasDoneFocusTransition)
        state = InteractionState::Highlighted;
    else if (state == InteractionState::Pressed)
        m_HasDoneFocusTransition = true;
    Selectable::ApplyState(state, instant);
}

// Takes a pending focus first, then mirrors the keyboard. The frame that takes the focus returns
// early, so mirroring starts one frame later.
void InputField::LateUpdate()
{
    if (m_ShouldActivateNextUpdate)
    {
        if (!isFocused())
        {
            ActivateInputFieldInternal();
            m_ShouldActivateNextUpdate = false;
            return;
        }
        m_ShouldActivateNextUpdate = false;
    }
    if (InPlaceEditing() || !isFocused())
        return;
    AssignPositioningIfNeeded();

    // The keyboard is gone or closed. Its last text is still taken over unless the field is
    // read-only; after a cancel, DeactivateInputField then replaces that text with the original.
    if (m_Keyboard == nullptr || m_Keyboard->status() != kKeyboardVisible)
    {
        if (m_Keyboard != nullptr)
        {
            if (!m_ReadOnly)
                set_text(m_Keyboard->text());
            if (m_Keyboard->status() == kKeyboardCanceled)
                m_WasCanceled = true;
        }
        OnDeselect(nullptr);
        return;
    }

    Ref<System::String> keyboardText = m_Keyboard->text();
    if (FocusView(keyboardText) != FocusView(m_Text))
    {
        if (m_ReadOnly)
        {
            m_Keyboard->set_text(m_Text);
        }
        else
        {
            // A copy of the unfiltered text, compared with the result further down to see whether
            // the keyboard needs correcting.
            const std::u16string typed(FocusView(keyboardText));
            std::u16string built;
            built.reserve(typed.size());
            // The text is rebuilt from nothing, each character checked against those accepted
            // before it. With digits only, "1a2" gives "1", drops the a, then checks the 2 at
            // position 1 behind "1" and ends as "12". A validation callback takes the place of the
            // built-in rule.
            for (char16_t c : typed)
            {
                if (c == u'\r' || c == kEndOfText)
                    c = u'\n';
                if (static_cast<bool>(m_OnValidateInput))
                    c = m_OnValidateInput(System::String::NewUtf16(built), static_cast<int32_t>(built.size()), c);
                else if (m_CharacterValidation != CharacterValidation::None)
                    c = Validate(System::String::NewUtf16(built), static_cast<int32_t>(built.size()), c);
                // Checked after validation, so a line feed that was refused doesn't submit.
                // Whatever follows it is dropped: "ab\ncd" ends the edit with "ab".
                if (m_LineType == LineType::MultiLineSubmit && c == u'\n')
                {
                    ReplaceText(built);
                    m_Keyboard->set_text(m_Text);
                    OnDeselect(nullptr);
                    return;
                }
                if (c != 0)
                    built.push_back(c);
            }
            // Cut after filtering, so refused characters don't use up the limit: digits only with
            // a limit of 3 turn "1a234" into "1234" and then "123". A limit of 0 means none.
            if (m_CharacterLimit > 0 && built.size() > static_cast<size_t>(m_CharacterLimit))
                built.resize(static_cast<size_t>(m_CharacterLimit));
            ReplaceText(built);
            if (m_Keyboard->canGetSelection())
            {
                UpdateCaretFromKeyboard();
            }
            else
            {
                m_CaretSelectPosition = m_CaretPosition = TextLength();
            }
            // Written back only if filtering or the limit changed something; otherwise the
            // keyboard already shows the same text.
            if (FocusView(m_Text) != typed)
                m_Keyboard->set_text(m_Text);
            SendOnValueChangedAndUpdateLabel();
        }
    }
    else if (m_HideMobileInput && m_Keyboard->canSetSelection())
    {
        // With the keyboard's own input box hidden, the field owns the selection and hands it
        // over. Caret 5 and select position 2 become start 2 and length 3; the direction is lost.
        const int32_t start = std::min(caretPositionInternal(), caretSelectPositionInternal());
        const int32_t length = std::abs(caretPositionInternal() - caretSelectPositionInternal());
        m_Keyboard->set_selection(NuvroEngine::IntSpan{start, length});
    }
    else if (!m_HideMobileInput && m_Keyboard->canGetSelection())
    {
        UpdateCaretFromKeyboard();
    }

    // Checked again because the steps above can end the edit, for instance through a value change
    // listener, and the status may have changed meanwhile.
    if (m_Keyboard != nullptr && m_Keyboard->status() != kKeyboardVisible)
    {
        if (m_Keyboard->status() == kKeyboardCanceled)
            m_WasCanceled = true;
        OnDeselect(nullptr);
    }
}

// Start and length become the two ends: {2, 3} puts the caret at 2 and the select position at 5.
// As it may run every frame, the blink restarts and the label is rebuilt only when an end has
// moved.
void InputField::UpdateCaretFromKeyboard()
{
    const NuvroEngine::IntSpan selection = m_Keyboard->selection();
    const int32_t start = selection.start;
    const int32_t end = selection.start + selection.length;
    bool changed = false;
    if (caretPositionInternal() != start)
    {
        changed = true;
        SetCaretPositionInternal(start);
    }
    if (caretSelectPositionInternal() != end)
    {
        changed = true;
        SetCaretSelectPositionInternal(end);
    }
    if (changed)
    {
        m_BlinkStartTime = NuvroEngine::Time::unscaledTime();
        UpdateLabel();
    }
}
} // namespace NuvroEngine::UI
