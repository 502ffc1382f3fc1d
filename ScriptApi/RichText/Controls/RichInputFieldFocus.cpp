// The rich-text input field's focus: asked for by selection, click or submit and taken in
// the next late update; given up by the end of an edit, the keyboard closing, deselection
// or disabling. With an on-screen keyboard that shows its own text box the late update
// mirrors the keyboard's text, selection and status; otherwise keys reach the field
// through the selected object's update. The pointer places the caret, a double press
// selects a word, a drag extends the selection and keeps extending it while the pointer is
// outside the viewport. The caret blinks while the field is focused.

#include <algorithm>
#include <cmath>
#include <string>

#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/RichText/Controls/RichInputField.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/RichText/TextInfo/RichTextEvents.h"
#include "ScriptApi/RichText/TextInfo/RichTextInfo.h"
#include "ScriptApi/RichText/TextInfo/RichTextStrings.h"
#include "ScriptApi/UI/ContentSizeFitter.h"
#include "ScriptApi/UI/Controls/InputField.h"
#include "ScriptApi/UI/EventSystem/BaseInput.h"
#include "ScriptApi/UI/EventSystem/EventSystem.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace RichText
{
namespace
{
// Keyboard states: open for editing, confirmed, cancelled, closed some other way.
constexpr int32_t kRichKeyboardOpen = 0;
constexpr int32_t kRichKeyboardDone = 1;
constexpr int32_t kRichKeyboardCanceled = 2;
constexpr int32_t kRichKeyboardLostFocus = 3;
constexpr char16_t kRichEndOfText = 3;
// Hit sides of the caret search.
constexpr int32_t kRichBeforeCharacter = 1;
constexpr int32_t kRichAfterCharacter = 2;
// Seconds between two caret steps while a drag is held outside the viewport. A single-line field
// moves at most about twenty characters a second, a multi-line field about ten lines.
constexpr float kRichSingleLineDragInterval = 0.05f;
constexpr float kRichMultiLineDragInterval = 0.1f;
constexpr int32_t kRichValidateCommand = 13;
constexpr int32_t kRichExecuteCommand = 14;
constexpr std::u16string_view kRichSelectAllCommand = u"SelectAll";
constexpr auto kRichLeftShiftKey = static_cast<NuvroEngine::KeyCode>(304);

// A null string gives an empty view, so null and empty text compare as equal. The view borrows the
// string's storage, so the caller has to keep the string alive while using it.
std::u16string_view FocusViewOf(const ScriptRuntime::Ref<System::String>& text)
{
    return text.Get() != nullptr ? text->View() : std::u16string_view();
}

ScriptRuntime::Ref<NuvroEngine::UI::BaseInput> ModuleInput()
{
    return NuvroEngine::UI::InputField::input();
}
} // namespace

// The requested value counts only on a platform where the keyboard can show its own text.
// Elsewhere true is stored whatever is passed, which agrees with what shouldHideMobileInput
// reports there.
void RichInputField::set_hideMobileInput(bool value)
{
    m_hideMobileInput = OnKeyboardTextPlatform() ? value : true;
}

// Only a platform with a soft keyboard can store false, and that call returns before the closing
// step. On every other path the stored value is true, so a keyboard that is still open is closed
// and its reference dropped.
void RichInputField::set_hideSoftKeyboard(bool value)
{
    if (OnSoftKeyboardPlatform())
    {
        m_hideSoftKeyboard = value;
        if (!value)
            return;
    }
    else
    {
        m_hideSoftKeyboard = true;
    }
    if (m_keyboard != nullptr && NuvroEngine::TouchScreenKeyboard::isSupported() && m_keyboard->active())
    {
        m_keyboard->set_active(false);
        m_keyboard = nullptr;
    }
}

// The platform test is repeated on reading, so a stored false has no effect where the platform
// cannot honour it.
bool RichInputField::shouldHideMobileInput()
{
    return OnKeyboardTextPlatform() ? m_hideMobileInput : true;
}

bool RichInputField::shouldHideSoftKeyboard()
{
    return OnSoftKeyboardPlatform() ? m_hideSoftKeyboard : true;
}

bool RichInputField::keyboardUsesEvents()
{
    return !OnKeyboardTextPlatform();
}

// Only records the request; ActivateInternal does the work from LateUpdate. A field without a text
// component or font, or one that is inactive or not interactable, ignores the call.
void RichInputField::BeginEditing()
{
    if (m_textComponent == nullptr || m_textComponent->font() == nullptr || !IsActive() || !IsInteractionAllowed())
        return;
    // The field is already being edited but its keyboard has closed. It has to be reopened here,
    // because LateUpdate merely clears the request while m_allowInput is set and would not call
    // ActivateInternal.
    if (m_allowInput && m_keyboard != nullptr && !m_keyboard->active())
    {
        m_keyboard->set_active(true);
        m_keyboard->set_text(m_text);
    }
    m_shouldActivateNextUpdate = true;
}

// Starts the edit. Without an event system it returns before m_allowInput is set, and LateUpdate
// clears the request all the same, so a new request is needed to try again.
void RichInputField::ActivateInternal()
{
    Ref<NuvroEngine::UI::EventSystem> system = NuvroEngine::UI::EventSystem::current();
    if (system == nullptr)
        return;
    if (system->currentSelectedGameObject().Get() != gameObject().Get())
        system->SetSelectedGameObject(gameObject());

    Ref<NuvroEngine::UI::BaseInput> source = ModuleInput();
    const bool supported = NuvroEngine::TouchScreenKeyboard::isSupported();
    if (!supported || shouldHideSoftKeyboard())
    {
        // Composition is switched on only where no on-screen keyboard exists; EndEditing sets the
        // mode back to Auto.
        if (!supported && source != nullptr)
            source->set_imeCompositionMode(NuvroEngine::IMECompositionMode::On);
        OnFocus();
    }
    else
    {
        if (source != nullptr && source->touchSupported())
            NuvroEngine::TouchScreenKeyboard::set_hideInput(shouldHideMobileInput());
        if (!m_readOnly && m_contentType != RichInputContentType::Custom)
        {
            m_keyboard = NuvroEngine::TouchScreenKeyboard::Open(m_text, static_cast<NuvroEngine::TouchScreenKeyboardType>(m_keyboardType),
                                                                m_inputType == RichInputType::AutoCorrect, multiLine(), m_inputType == RichInputType::Password,
                                                                false, String::Empty(), m_characterLimit);
            if (OnKeyboardTextPlatform() && !m_hideMobileInput)
            {
                CaretToTextEnd(false);
            }
            else
            {
                OnFocus();
                if (m_keyboard != nullptr)
                {
                    // The selection may run backwards, while the keyboard wants a start and a
                    // length. With ten characters, anchor 7 and focus 3, the start is 3 and the
                    // length is min(4, 10 - 3) = 4. The second term keeps the span from reaching
                    // past the end of the text.
                    const int32_t start = ClampStringPosition(std::min(stringAnchorInternal(), stringFocusInternal()));
                    const int32_t length = std::min(std::abs(stringAnchorInternal() - stringFocusInternal()), TextLength() - start);
                    m_keyboard->set_selection(NuvroEngine::IntSpan{start, length});
                }
            }
        }
    }
    // This must be set before SetCaretVisible, which returns at once while the field is not being
    // edited. The text saved next is what EndEditing puts back after a cancelled edit.
    m_allowInput = true;
    m_textBeforeEdit = m_text;
    m_wasCanceled = false;
    SetCaretVisible();
    RefreshLabel();
}

// May be called repeatedly: the first test makes later calls do nothing, so one edit raises its
// end events at most once. The flag is cleared before the text is restored and the events go out,
// so a handler that gets back here returns immediately.
void RichInputField::EndEditing()
{
    if (!m_allowInput)
        return;
    m_keepHighlightedLook = false;
    m_allowInput = false;
    if (m_placeholder != nullptr)
        m_placeholder->set_enabled(FocusViewOf(m_text).empty());
    if (m_textComponent != nullptr && IsInteractionAllowed())
    {
        if (m_wasCanceled && m_restoreTextOnEscape)
            SetText(m_textBeforeEdit, true);
        if (m_keyboard != nullptr)
        {
            m_keyboard->set_active(false);
            m_keyboard = nullptr;
        }
        // The selection normally outlives the edit; LateUpdate and CaretBlink go on reading this
        // flag. It is dropped at once when the field resets on deactivation, or when
        // MirrorKeyboard saw the keyboard confirmed or cancelled. That second request serves a
        // single edit and is cleared here.
        m_selectionStillActive = true;
        if (m_resetOnDeactivation || m_releaseSelection)
        {
            m_selectionStillActive = false;
            m_releaseSelection = false;
            m_lastSelectedObject = nullptr;
        }
        RaiseEndEdit();
        RaiseEndTextSelection();
        if (Ref<NuvroEngine::UI::BaseInput> source = ModuleInput(); source != nullptr)
            source->set_imeCompositionMode(NuvroEngine::IMECompositionMode::Auto);
    }
    MarkCaretGeometryDirty();
    m_scrollbarUpdateNeeded = true;
}

void RichInputField::ReleaseSelection()
{
    m_selectionStillActive = false;
    MarkCaretGeometryDirty();
}

// The order matters: a pending activation comes first, then the scrollbar, the kept selection and
// finally the keyboard. The update that activates the field returns straight away, so the newly
// opened keyboard is first read in a later update.
void RichInputField::LateUpdate()
{
    if (m_shouldActivateNextUpdate)
    {
        if (!m_allowInput)
        {
            ActivateInternal();
            // Cleared after the activation, so that a request raised meanwhile, when selecting the
            // object leads to HandleSelect and BeginEditing, is dropped along with it.
            m_shouldActivateNextUpdate = false;
            return;
        }
        m_shouldActivateNextUpdate = false;
    }
    if (m_scrollbarUpdateNeeded)
    {
        UpdateScrollbar();
        m_scrollbarUpdateNeeded = false;
    }

    // A selection kept after the edit ended goes once another field is selected or the
    // pointer is pressed twice in quick succession.
    if (!m_allowInput && m_selectionStillActive)
    {
        Ref<NuvroEngine::UI::EventSystem> system = NuvroEngine::UI::EventSystem::current();
        Ref<NuvroEngine::GameObject> selected = system != nullptr ? system->currentSelectedGameObject() : nullptr;
        if (selected != nullptr && selected.Get() != gameObject().Get())
        {
            // Remembering the object limits the component lookup below to once for each newly
            // selected object instead of once a frame. Selecting something that is not an input
            // field, such as a button, leaves the kept selection in place.
            if (selected.Get() == m_lastSelectedObject.Get())
                return;
            m_lastSelectedObject = selected;
            if (selected->GetComponent<RichInputField>() != nullptr)
            {
                m_selectionStillActive = false;
                MarkCaretGeometryDirty();
                m_lastSelectedObject = nullptr;
            }
            return;
        }
        if (NuvroEngine::Input::GetKeyDown(NuvroEngine::KeyCode::Mouse0))
        {
            const float now = NuvroEngine::Time::unscaledTime();
            // With a delay of 0.5, presses at 2.0 and 2.3 count as a pair because 2.3 < 2.5, and
            // the selection goes. A second press at 2.6 does not, but becomes the reference for
            // the next one.
            const bool secondPress = now < m_lastReleaseClickTime + m_doublePressDelay;
            m_lastReleaseClickTime = now;
            if (secondPress)
            {
                m_selectionStillActive = false;
                MarkCaretGeometryDirty();
                return;
            }
        }
    }

    // Elsewhere key events drive an in-place edit through the selected object's update.
    if (InPlaceEditing() && !OnKeyboardTextPlatform())
        return;
    if (!m_allowInput)
        return;
    LayoutCaretIfNeeded();
    // An edit that reaches this point depends on the keyboard for its text. With none left it
    // cannot continue, so it is ended as if the field had been deselected.
    if (m_keyboard == nullptr)
    {
        HandleDeselect(nullptr);
        return;
    }
    MirrorKeyboard();
}

// Needs a non-null m_keyboard, which LateUpdate has checked. HandleDeselect reaches EndEditing,
// which can set m_keyboard to null, so each branch that calls it returns without touching the
// keyboard again.
void RichInputField::MirrorKeyboard()
{
    const int32_t status = m_keyboard->status();
    if (status != kRichKeyboardOpen)
    {
        // The final text is taken over before the status is handled, so the submit and end events
        // that follow find it in the field. A read-only field keeps its own text.
        if (!m_readOnly)
            SetText(m_keyboard->text(), true);
        if (status == kRichKeyboardLostFocus)
        {
            RaiseKeyboardStatusChanged(status);
        }
        else if (status == kRichKeyboardCanceled)
        {
            // Both flags must be set before the HandleDeselect call below, since EndEditing reads
            // them there. The second one lets it replace the text just taken from the keyboard
            // with the text from before the edit, if restoring is enabled.
            m_releaseSelection = true;
            m_wasCanceled = true;
            RaiseKeyboardStatusChanged(status);
        }
        else if (status == kRichKeyboardDone)
        {
            // Submit has to come before the deselection. While m_allowInput is still set,
            // HandleSubmit only raises the event; after EndEditing it would also request a new
            // activation, and the field would open again in the next late update.
            m_releaseSelection = true;
            HandleSubmit(nullptr);
            RaiseKeyboardStatusChanged(status);
        }
        HandleDeselect(nullptr);
        return;
    }

    const Ref<String> keyboardText = m_keyboard->text();
    const std::u16string typed(FocusViewOf(keyboardText));
    if (typed == FocusViewOf(m_text))
    {
        if (m_hideMobileInput && static_cast<int32_t>(NuvroEngine::Application::platform()) == 11)
            PullSelectionFromKeyboard();
    }
    else if (m_readOnly)
    {
        // A read-only field never takes typed text: its own text is written back over the
        // keyboard's.
        m_keyboard->set_text(m_text);
    }
    else
    {
        // The text is rebuilt from the keyboard's, character by character through the
        // validation, which sees the text so far.
        ReplaceText(std::u16string());
        for (char16_t ch : typed)
        {
            // Both characters become a line feed before validation, so the validators and the
            // submit test below have just one form of line break to deal with.
            if (ch == kRichEndOfText || ch == u'\r')
                ch = u'\n';
            // The insertion point handed to validation is the end of the text accepted so far, not
            // the position in the typed text. The two drift apart once a character has been
            // rejected.
            const int32_t length = TextLength();
            if (static_cast<bool>(m_onValidateInput))
                ch = m_onValidateInput(m_text, length, ch);
            else if (m_characterValidation != RichCharacterValidation::None)
                ch = Validate(m_text, length, ch);
            // The line break submits instead of being inserted. From "ab", a line break and "cd"
            // the field keeps "ab"; the rest is dropped and the keyboard is given the shortened
            // text. Submit again precedes deselection, so that it does not request a new edit.
            if (ch == u'\n' && m_lineType == RichInputLineType::MultiLineSubmit)
            {
                m_keyboard->set_text(m_text);
                HandleSubmit(nullptr);
                HandleDeselect(nullptr);
                return;
            }
            // Validation rejects a character by returning zero. If a validator refuses digits,
            // "a1b" is rebuilt as "ab".
            if (ch != 0)
                ReplaceText(Units() + ch);
        }
        // The limit applies to accepted characters, after validation has removed the others. With
        // a limit of 5, "abcdefg" is cut to "abcde"; zero or less means no limit.
        if (m_characterLimit > 0 && TextLength() > m_characterLimit)
            ReplaceText(Units().substr(0, static_cast<size_t>(m_characterLimit)));
        // The selection is read before the corrected text goes back to the keyboard, so it is the
        // one that belongs to the typed text. PullSelectionFromKeyboard clamps it to the text the
        // field actually kept.
        PullSelectionFromKeyboard();
        // Written back only if validation, line break conversion or the limit changed something;
        // otherwise the keyboard already shows the same text.
        if (FocusViewOf(m_text) != std::u16string_view(typed))
            m_keyboard->set_text(m_text);
        RefreshLabel();
        RaiseValueChanged();
    }

    // The keyboard may have closed while its text was read.
    if (m_keyboard == nullptr)
        return;
    const int32_t after = m_keyboard->status();
    if (after == kRichKeyboardOpen)
        return;
    if (after == kRichKeyboardCanceled)
        m_wasCanceled = true;
    HandleDeselect(nullptr);
}

// Turns the keyboard's start and length into an anchor and a focus: start 2 with length 3 gives
// string positions 2 and 5. The caret positions are derived from those, because they count
// laid-out characters while the string also holds rich-text tags.
void RichInputField::PullSelectionFromKeyboard()
{
    const NuvroEngine::IntSpan selection = m_keyboard->selection();
    if (selection.start == 0 && selection.length == 0)
        return;
    bool changed = false;
    if (selection.start != stringAnchorInternal())
    {
        m_stringAnchorPosition = ClampStringPosition(selection.start);
        m_caretAnchorPosition = ClampCaretPosition(CaretFromStringIndex(stringAnchorInternal()));
        changed = true;
    }
    if (selection.start + selection.length != stringFocusInternal())
    {
        m_stringFocusPosition = ClampStringPosition(selection.start + selection.length);
        m_caretFocusPosition = ClampCaretPosition(CaretFromStringIndex(stringFocusInternal()));
        changed = true;
    }
    if (changed)
    {
        // Restarting the blink period puts the caret in its visible half right after a move.
        m_blinkStartTime = NuvroEngine::Time::unscaledTime();
        RefreshLabel();
    }
}

// The focus event is raised before the edit is requested, so its listeners run ahead of the
// activation, which waits for a late update.
void RichInputField::HandleSelect(Ref<NuvroEngine::UI::BaseEventData> eventData)
{
    Selectable::HandleSelect(std::move(eventData));
    RaiseFocus();
    BeginEditing();
}

// Also called with null from the late update to end an edit that the keyboard closed. Listeners
// get the end-of-edit events before the loss of focus; the latter is raised even if no edit was
// running.
void RichInputField::HandleDeselect(Ref<NuvroEngine::UI::BaseEventData> eventData)
{
    EndEditing();
    Selectable::HandleDeselect(std::move(eventData));
    RaiseFocusLost();
}

void RichInputField::HandlePointerClick(Ref<NuvroEngine::UI::PointerEventData> eventData)
{
    if (eventData->button() == NuvroEngine::UI::PointerButton::Left)
        BeginEditing();
}

void RichInputField::HandleSubmit(Ref<NuvroEngine::UI::BaseEventData>)
{
    if (!IsActive() || !IsInteractionAllowed())
        return;
    // A submit on a field that is selected but not being edited also starts an edit. The submit
    // event is raised in both cases.
    if (!m_allowInput)
        m_shouldActivateNextUpdate = true;
    RaiseSubmit();
}

// The first Pressed state passes through unchanged and sets the flag. From then on each state,
// such as Normal when the pointer leaves, is shown as Highlighted until EndEditing clears the
// flag.
void RichInputField::ApplyState(NuvroEngine::UI::InteractionState state, bool instant)
{
    if (m_keepHighlightedLook)
        state = NuvroEngine::UI::InteractionState::Highlighted;
    else if (state == NuvroEngine::UI::InteractionState::Pressed)
        m_keepHighlightedLook = true;
    Selectable::ApplyState(state, instant);
}

// Drains the queued events into one reused event object. The label is refreshed once after the
// loop rather than for each key, so several keys in one frame cost a single refresh.
void RichInputField::HandleUpdateSelected(Ref<NuvroEngine::UI::BaseEventData> eventData)
{
    if (!m_allowInput)
        return;
    bool consumed = false;
    while (NuvroEngine::Event::PopEvent(m_processingEvent))
    {
        const int32_t rawType = static_cast<int32_t>(m_processingEvent->rawType());
        if (rawType == static_cast<int32_t>(NuvroEngine::EventType::KeyDown))
        {
            // The finishing key ends the loop, and events queued behind it are not read here.
            // Submit is raised while the edit still runs, and since the label is refreshed on the
            // spot, consumed is reset to avoid a second refresh.
            if (KeyPressed(m_processingEvent) == RichInputEditState::Finish)
            {
                RaiseSubmit();
                EndEditing();
                RefreshLabel();
                consumed = false;
                break;
            }
            consumed = true;
        }
        const int32_t type = static_cast<int32_t>(m_processingEvent->type());
        if ((type == kRichValidateCommand || type == kRichExecuteCommand) && FocusViewOf(m_processingEvent->commandName()) == kRichSelectAllCommand)
        {
            SelectAll();
            consumed = true;
        }
    }
    if (consumed)
        RefreshLabel();
    if (eventData != nullptr)
        eventData->Use();
}

// Shared gate for pressing and for all drag handlers. While a keyboard with its own text box is in
// use, the pointer may move the caret only if that box is hidden.
bool RichInputField::CanDrag(const Ref<NuvroEngine::UI::PointerEventData>& eventData)
{
    if (!IsActive() || !IsInteractionAllowed() || eventData->button() != NuvroEngine::UI::PointerButton::Left || m_textComponent == nullptr)
        return false;
    if (m_keyboard != nullptr && !shouldHideSoftKeyboard() && OnKeyboardTextPlatform())
        return m_hideMobileInput;
    return true;
}

void RichInputField::HandleBeginDrag(Ref<NuvroEngine::UI::PointerEventData> eventData)
{
    if (CanDrag(eventData))
        m_updateDrag = true;
}

void RichInputField::HandleEndDrag(Ref<NuvroEngine::UI::PointerEventData> eventData)
{
    if (CanDrag(eventData))
        m_updateDrag = false;
}

// Returns the index of the character at the point and reports through side which edge of it was
// hit. Empty text gives -1 and side 0, which StringPositionAtHit turns into no position.
int32_t RichInputField::HitCaret(const Ref<NuvroEngine::UI::PointerEventData>& eventData, NuvroEngine::Vector2 position, int32_t* side)
{
    *side = 0;
    if (CharacterCount() == 0)
        return -1;
    return RichTextUtilities::FindCaretIndexAtPoint(m_textComponent.Get(), NuvroEngine::Vector3{position.x, position.y, 0.0f}, eventData->pressEventCamera().Get(),
                                                    side);
}

int32_t RichInputField::StringPositionAtHit(int32_t character, int32_t side)
{
    // A point the search could not place gives no position.
    if (character < 0 || character >= CharacterCount())
        return -1;
    if (side == kRichAfterCharacter)
        return EndOfCharacter(character);
    if (side != kRichBeforeCharacter)
        return -1;
    // The two cases differ when tags stand before the character. In "a<b>b</b>" with the tags
    // parsed, the second letter starts at index 4. With rich-text editing the caret goes there,
    // behind the tag; otherwise it goes to 1, the end of the first letter.
    if (m_richTextEditingAllowed)
        return CharacterAt(character).index;
    return character > 0 ? EndOfCharacter(character - 1) : CharacterAt(0).index;
}

void RichInputField::HandlePointerDown(Ref<NuvroEngine::UI::PointerEventData> eventData)
{
    if (!CanDrag(eventData))
        return;
    NuvroEngine::UI::EventSystem::current()->SetSelectedGameObject(gameObject(), eventData);
    // Selecting the object only requests an edit, which starts in a late update, so this still
    // tells whether the press found the field already being edited.
    const bool wasFocused = m_allowInput;
    Selectable::HandlePointerDown(eventData);
    // There is no visible editing to place a caret in yet, so the press only asks for the edit.
    if (!InPlaceEditing() && (m_keyboard == nullptr || !m_keyboard->active()))
    {
        HandleSelect(eventData);
        return;
    }
    const bool shift = NuvroEngine::Input::GetKey(kRichLeftShiftKey) || NuvroEngine::Input::GetKey(NuvroEngine::KeyCode::RightShift);
    const float now = NuvroEngine::Time::unscaledTime();
    const float previous = m_pointerDownClickTime;
    m_pointerDownClickTime = now;

    // A first press that focuses a field selecting all on focus leaves the positions to
    // the activation.
    if (wasFocused || !m_selectAllOnFocus)
    {
        int32_t side = 0;
        const int32_t character = HitCaret(eventData, eventData->position(), &side);
        const int32_t position = StringPositionAtHit(character, side);
        if (position >= 0)
        {
            // With shift held the anchor stays, so the selection runs from the old anchor to the
            // pressed point.
            if (!shift)
                m_stringAnchorPosition = ClampStringPosition(position);
            m_stringFocusPosition = ClampStringPosition(position);
        }
        const bool doublePress = now < previous + m_doublePressDelay;
        if (doublePress && character >= 0 && character < CharacterCount())
        {
            const NuvroEngine::Vector3 point{eventData->position().x, eventData->position().y, 0.0f};
            const int32_t word = RichTextUtilities::FindWordAtPoint(m_textComponent.Get(), point, eventData->pressEventCamera().Get());
            // A double press outside a word selects the single character under it. Character 4
            // gives caret positions 4 and 5, and the string range covers that character's whole
            // length in the source text.
            if (word == -1)
            {
                m_caretAnchorPosition = ClampCaretPosition(character);
                m_caretFocusPosition = ClampCaretPosition(caretAnchorInternal() + 1);
                m_stringAnchorPosition = ClampStringPosition(CharacterAt(character).index);
                m_stringFocusPosition = ClampStringPosition(stringAnchorInternal() + CharacterAt(character).stringLength);
            }
            else
            {
                const RichWordInfo& info = (*m_textComponent->textInfo()->wordInfo)[word];
                // The caret end lies one past the last character: a word of characters 6 to 10
                // gives 6 and 11. The string end is therefore taken from character 11 - 1 = 10,
                // which leaves out tags that follow the word.
                m_caretAnchorPosition = ClampCaretPosition(info.firstCharacterIndex);
                m_caretFocusPosition = ClampCaretPosition(info.lastCharacterIndex + 1);
                m_stringAnchorPosition = ClampStringPosition(CharacterAt(caretAnchorInternal()).index);
                m_stringFocusPosition = ClampStringPosition(EndOfCharacter(caretFocusInternal() - 1));
            }
        }
        else
        {
            const int32_t caret = ClampCaretPosition(CaretFromStringIndex(stringAnchorInternal()));
            m_caretAnchorPosition = m_caretFocusPosition = caret;
        }
    }
    RefreshLabel();
    eventData->Use();
}

// Moves only the focus end; the anchor stays where the press put it. A point that gives no
// position leaves the selection as it was.
void RichInputField::HandleDrag(Ref<NuvroEngine::UI::PointerEventData> eventData)
{
    if (!CanDrag(eventData))
        return;
    int32_t side = 0;
    const int32_t character = HitCaret(eventData, eventData->position(), &side);
    const int32_t position = StringPositionAtHit(character, side);
    if (position >= 0)
    {
        m_stringFocusPosition = ClampStringPosition(position);
        m_caretFocusPosition = ClampCaretPosition(CaretFromStringIndex(stringFocusInternal()));
    }
    MarkCaretGeometryDirty();
    m_dragPositionOutOfBounds = m_textViewport != nullptr && !NuvroEngine::RectTransformUtility::RectangleContainsScreenPoint(
                                                                 m_textViewport.Get(), eventData->position(), eventData->pressEventCamera().Get());
    // Only one coroutine runs at a time. The event is kept so that the coroutine can read the
    // pointer while it rests outside and no drag calls arrive. Later calls update the flag above,
    // which stops the coroutine once the pointer is back inside.
    if (m_dragPositionOutOfBounds && m_dragCoroutine == nullptr)
    {
        m_dragEvent = eventData;
        m_dragCoroutine = StartCoroutine(DragOutsideViewport());
    }
    eventData->Use();
}

// Takes one step per interval in the direction the pointer left the viewport: lines for multi-line
// fields, characters for the others. Clearing m_dragCoroutine at the end is what allows HandleDrag
// to start it again.
ScriptRuntime::IEnumerator RichInputField::DragOutsideViewport()
{
    while (m_updateDrag && m_dragPositionOutOfBounds)
    {
        NuvroEngine::Vector2 local{};
        NuvroEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(m_textViewport.Get(), m_dragEvent->position(), m_dragEvent->pressEventCamera().Get(),
                                                                            &local);
        const NuvroEngine::Rect viewport = m_textViewport->rect();
        if (multiLine())
        {
            if (local.y > viewport.yMax())
                MoveUp(true, true);
            else if (local.y < viewport.yMin())
                MoveDown(true, true);
        }
        else
        {
            if (local.x < viewport.xMin())
                MoveLeft(true, false);
            else if (local.x > viewport.xMax())
                MoveRight(true, false);
        }
        RefreshLabel();
        const float interval = multiLine() ? kRichMultiLineDragInterval : kRichSingleLineDragInterval;
        if (m_dragWait == nullptr)
            m_dragWait = ScriptRuntime::New<NuvroEngine::WaitForSecondsRealtime>(interval);
        else
            m_dragWait->set_waitTime(interval);
        co_yield m_dragWait;
    }
    m_dragCoroutine = nullptr;
    m_dragEvent = nullptr;
}

void RichInputField::SetCaretVisible()
{
    if (!m_allowInput)
        return;
    m_caretVisible = true;
    m_blinkStartTime = NuvroEngine::Time::unscaledTime();
    SetCaretActive();
}

// A blink rate of zero or less means a steady caret and no coroutine. Otherwise one is started
// only if none is running, so repeated calls do not stack up.
void RichInputField::SetCaretActive()
{
    if (!m_allowInput)
        return;
    if (m_caretBlinkRate > 0.0f)
    {
        if (m_blinkCoroutine == nullptr)
            m_blinkCoroutine = StartCoroutine(CaretBlink());
    }
    else
    {
        m_caretVisible = true;
    }
}

ScriptRuntime::IEnumerator RichInputField::CaretBlink()
{
    m_caretVisible = true;
    co_yield nullptr;
    while ((m_allowInput || m_selectionStillActive) && m_caretBlinkRate > 0.0f)
    {
        const float period = 1.0f / m_caretBlinkRate;
        // The caret shows during the first half of each period. At a rate of 2 the period is 0.5
        // seconds: 0.3 seconds after the start it is off, as 0.3 >= 0.25, and at 0.6 it is on
        // again, as the remainder is 0.1.
        const bool on = std::fmod(NuvroEngine::Time::unscaledTime() - m_blinkStartTime, period) < period * 0.5f;
        if (on != m_caretVisible)
        {
            m_caretVisible = on;
            // A selection does not blink: only the caret's mesh is drawn again.
            if (!hasSelection())
                MarkCaretGeometryDirty();
        }
        co_yield nullptr;
    }
    m_blinkCoroutine = nullptr;
}

void RichInputField::RegisterLabelCallbacks()
{
    Ref<RichInputField> self(this);
    m_textComponent->RegisterDirtyVerticesCallback(NuvroEngine::UI::Graphic::Callback(self, &RichInputField::MarkCaretGeometryDirty));
    m_textComponent->RegisterDirtyVerticesCallback(NuvroEngine::UI::Graphic::Callback(self, &RichInputField::RefreshLabelNow));
}

// Has to name the same target and methods as RegisterLabelCallbacks; a callback added there must
// be removed here too.
void RichInputField::UnregisterLabelCallbacks()
{
    Ref<RichInputField> self(this);
    m_textComponent->UnregisterDirtyVerticesCallback(NuvroEngine::UI::Graphic::Callback(self, &RichInputField::MarkCaretGeometryDirty));
    m_textComponent->UnregisterDirtyVerticesCallback(NuvroEngine::UI::Graphic::Callback(self, &RichInputField::RefreshLabelNow));
}

void RichInputField::OnEnable()
{
    Selectable::OnEnable();
    if (m_text.Get() == nullptr)
        m_text = String::Empty();
    // The caret object is made once, in play mode only. OnDisable clears its drawing but keeps the
    // renderer, so enabling the field again reuses it.
    if (NuvroEngine::Application::isPlaying() && m_caretRenderer == nullptr && m_textComponent != nullptr)
    {
        // A fitter sizes the field to its text, which then never needs moving.
        m_viewportAdjustmentDisabled = gameObject()->GetComponent<NuvroEngine::UI::ContentSizeFitter>() != nullptr;
        MakeCaretObject();
    }
    if (m_caretRenderer != nullptr)
        ApplyCaretMaterial();
    if (m_textComponent != nullptr)
    {
        RegisterLabelCallbacks();
        if (m_verticalScrollbar != nullptr)
        {
            m_textComponent->set_ignoreRectMaskCulling(true);
            m_verticalScrollbar->onValueChanged()->AddListener(
                NuvroEngine::UI::Scrollbar::ScrollEvent::Action(this, &RichInputField::OnScrollbarValueChange));
        }
        RefreshLabel();
    }
    RichTextEvents::TextRegenerated().Add(RichTextEvents::TextRegeneratedList::Callback(Ref<RichInputField>(this), &RichInputField::OnTextRegenerated));
}

void RichInputField::OnDisable()
{
    // Dropping the reference lets SetCaretActive start a fresh coroutine for the next edit.
    m_blinkCoroutine = nullptr;
    EndEditing();
    if (m_textComponent != nullptr)
    {
        UnregisterLabelCallbacks();
        if (m_verticalScrollbar != nullptr)
            m_verticalScrollbar->onValueChanged()->RemoveListener(
                NuvroEngine::UI::Scrollbar::ScrollEvent::Action(this, &RichInputField::OnScrollbarValueChange));
    }
    NuvroEngine::UI::CanvasUpdateRegistry::UnregisterForRebuild(this);
    if (m_caretRenderer != nullptr)
        m_caretRenderer->Clear();
    if (m_caretMesh != nullptr)
        NuvroEngine::Object::DestroyImmediate(m_caretMesh.Get());
    m_caretMesh = nullptr;
    RichTextEvents::TextRegenerated().Remove(RichTextEvents::TextRegeneratedList::Callback(Ref<RichInputField>(this), &RichInputField::OnTextRegenerated));
    Selectable::OnDisable();
}

// The event is shared by all text objects, so those of other fields are filtered out, as are
// updates during an input method composition. New layout can change which character a string index
// falls on; the string positions are kept and the caret positions recomputed from them.
void RichInputField::OnTextRegenerated(Ref<NuvroEngine::Object> text)
{
    if (text.Get() != m_textComponent.Get() || m_textComponent.Get() == nullptr || !NuvroEngine::Application::isPlaying() || CompositionLength() != 0)
        return;
    m_caretAnchorPosition = ClampCaretPosition(CaretFromStringIndex(stringAnchorInternal()));
    m_caretFocusPosition = ClampCaretPosition(CaretFromStringIndex(stringFocusInternal()));
}
} // namespace RichText
