// The rich-text input field's focus: activation in the late update, the on-screen keyboard
// on the phone (its text box, its text filtered, cut and written back, its states), the
// kept selection, the pointer's caret placement with double presses, the drag beyond the
// viewport, the blinking and the label's regeneration.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptApi/RichText/Controls/RichInputFieldTestSupport.h"

// Drives one input field per test through its focus life and checks what the field, the fake
// on-screen keyboard and the two listeners recorded. Tests set the fakes first, then act: Focus
// begins the edit and opens a keyboard where one is allowed, a later LateUpdate takes over
// keyboard text and status, Frame processes queued keys, and StepCoroutines advances the blink and
// the drag. Time passes only when a test moves the host's unscaledTime. The table tests reuse the
// same field for each case, so a case has to undo or override what the previous one left.
NUVRO_SCRIPT_CLASS(RichText::RichInputFieldReportListener, NuvroEngine::NovaBehaviour, "Nuvro.RichText.Tests.dll", "RichText.Tests", "RichInputFieldReportListener") {}

namespace RichText
{
namespace
{
using RichInputFieldFocusTest = RichInputFieldFixture;

// Runs the same steps with the keyboard's text box shown and hidden. Hidden means the field edits
// in place: it takes typed characters itself and draws its caret. Shown means it does neither.
// Text coming from the keyboard replaces the field's text in both modes.
TEST_F(RichInputFieldFocusTest, OnThePhoneTheKeyboardsTextBoxDecidesWhereTypingGoes)
{
    entry->platform = kPhonePlatform;
    source->hasTouch = true;
    field->set_selectAllOnFocus(false);
    for (const bool hideTextBox : {false, true})
    {
        SCOPED_TRACE(hideTextBox ? "text box hidden" : "text box shown");
        // The first round leaves the field focused. Ending the edit lets Focus open a new
        // keyboard, so that exactly one opening is counted in each round.
        field->EndEditing();
        entry->openings.clear();
        field->set_hideMobileInput(hideTextBox);
        field->set_text(System::String::New("ab"));
        entry->keyboardText = u"ab";
        Focus();
        // With the caret at 0 the appended x lands in front, which gives "xab" and not "abx".
        Place(0, 0);
        ASSERT_EQ(1u, entry->openings.size());
        EXPECT_EQ(hideTextBox, entry->hideInput);
        EXPECT_EQ(hideTextBox, field->InPlaceEditing());
        field->Append(u'x');
        EXPECT_EQ(hideTextBox ? "xab" : "ab", TextOf()) << "the field's own typing only while editing in place";

        // The host's mesh counter keeps growing over both rounds, so only the difference across
        // this one rebuild tells whether a caret was drawn.
        const int meshesBefore = host->canvasRendererDraws[field->m_caretRenderer.Get()].meshesSet;
        field->Rebuild(NuvroEngine::UI::CanvasUpdate::LatePreRender);
        EXPECT_EQ(hideTextBox ? 1 : 0, host->canvasRendererDraws[field->m_caretRenderer.Get()].meshesSet - meshesBefore) << "the caret is drawn";

        entry->keyboardText = u"typed";
        field->LateUpdate();
        EXPECT_EQ("typed", TextOf()) << "the keyboard's text is mirrored either way";
    }
}

// Each case configures the field, focuses it and compares the recorded opening with the expected
// one. The field gains focus in the refused cases too, since Focus asserts it; only the keyboard
// stays away.
TEST_F(RichInputFieldFocusTest, TheKeyboardOpensOnlyWhereTheFieldAllowsIt)
{
    entry->platform = kPhonePlatform;
    const struct Case
    {
        const char* what;
        RichInputContentType type;
        RichInputLineType lineType;
        bool readOnly;
        size_t openings;
        uint32_t keyboardType;
        bool secure;
        bool multiline;
    } cases[] = {
        {"a pin opens a secure number pad", RichInputContentType::Pin, RichInputLineType::SingleLine, false, 1, 4, true, false},
        {"new lines make it multi-line", RichInputContentType::Standard, RichInputLineType::MultiLineNewline, false, 1, 0, false, true},
        {"a custom field never opens it", RichInputContentType::Custom, RichInputLineType::SingleLine, false, 0, 0, false, false},
        {"nor does a read-only one", RichInputContentType::Standard, RichInputLineType::SingleLine, true, 0, 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        field->EndEditing();
        entry->openings.clear();
        field->set_contentType(c.type);
        field->set_lineType(c.lineType);
        if (c.type == RichInputContentType::Custom)
            field->set_contentType(RichInputContentType::Custom);
        field->set_readOnly(c.readOnly);
        // The limit is set for each case only to show that it is handed on to the keyboard, where
        // it is read back from the opening.
        field->set_characterLimit(6);
        Focus();
        ASSERT_EQ(c.openings, entry->openings.size());
        // With no opening recorded there is no element 0 to inspect, so the remaining checks apply
        // only to cases that open a keyboard.
        if (c.openings == 0)
            continue;
        EXPECT_EQ(c.keyboardType, entry->openings[0].keyboardType);
        EXPECT_EQ(c.secure, entry->openings[0].secure);
        EXPECT_EQ(c.multiline, entry->openings[0].multiline);
        EXPECT_EQ(6, entry->openings[0].characterLimit);
    }
}

// Setting the flag has to act on a keyboard that is already open, without waiting for another late
// update. The second half shows that the two hide settings read as true on a platform without a
// keyboard, even right after being set to false.
TEST_F(RichInputFieldFocusTest, HidingTheSoftKeyboardClosesAnOpenOneAtOnce)
{
    entry->platform = kPhonePlatform;
    Focus();
    ASSERT_NE(nullptr, field->touchScreenKeyboard().Get());
    field->set_hideSoftKeyboard(true);
    EXPECT_FALSE(entry->keyboardActive);
    EXPECT_EQ(nullptr, field->touchScreenKeyboard().Get());

    entry->platform = kNoKeyboardPlatform;
    field->set_hideSoftKeyboard(false);
    field->set_hideMobileInput(false);
    EXPECT_TRUE(field->hideSoftKeyboard()) << "elsewhere both stay hidden";
    EXPECT_TRUE(field->hideMobileInput());
}

// One late update takes the keyboard's text through the field's rules. Whenever the accepted text
// differs from the typed one it is written back: "1a2" loses its letter in an integer field, so
// "12" is written, while "abc" passes unchanged and causes no write. A limit of 0 cuts nothing. In
// the submitting field "ab\ncd" stops at the line break, so "ab" is kept, written back and
// submitted, and focus ends.
TEST_F(RichInputFieldFocusTest, TheKeyboardsTextIsFilteredCutAndWrittenBack)
{
    entry->platform = kPhonePlatform;
    const struct Case
    {
        const char* what;
        RichInputContentType type;
        RichInputLineType lineType;
        int32_t limit;
        bool readOnly;
        std::u16string typed;
        const char* text;
        std::vector<std::u16string> writtenBack;
        bool focused;
        Strings submits;
    } cases[] = {
        {"integers lose their letters", RichInputContentType::IntegerNumber, RichInputLineType::SingleLine, 0, false, u"1a2", "12", {u"12"}, true, {}},
        {"a text over the limit is cut", RichInputContentType::Standard, RichInputLineType::SingleLine, 3, false, u"abcdef", "abc", {u"abc"}, true, {}},
        {"a read-only field keeps its text", RichInputContentType::Standard, RichInputLineType::SingleLine, 0, true, u"abcdef", "start", {u"start"}, true, {}},
        {"an accepted text is not written back", RichInputContentType::Standard, RichInputLineType::SingleLine, 0, false, u"abc", "abc", {}, true, {}},
        {"a line break submits a submitting field", RichInputContentType::Standard, RichInputLineType::MultiLineSubmit, 0, false, u"ab\ncd", "ab", {u"ab"},
         false, {"ab"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        field->EndEditing();
        // The previous case may have left the field read-only; that is lifted before the content
        // type, limit and starting text are set up.
        field->set_readOnly(false);
        field->set_contentType(c.type);
        field->set_lineType(c.lineType);
        field->set_characterLimit(c.limit);
        field->set_text(System::String::New("start"));
        field->set_readOnly(c.readOnly);
        // A read-only field opens no keyboard of its own; this one was opened before.
        field->set_readOnly(false);
        Focus();
        // Read-only comes back only after Focus has opened the keyboard, which puts a read-only
        // field in front of an open keyboard.
        field->set_readOnly(c.readOnly);
        // Setup and focusing may have written to the keyboard as well. Clearing here leaves only
        // the writes of the one late update under test.
        entry->keyboardWrites.clear();
        reports->texts.clear();
        entry->keyboardText = c.typed;
        field->LateUpdate();
        EXPECT_EQ(c.text, TextOf());
        EXPECT_EQ(c.writtenBack, entry->keyboardWrites);
        EXPECT_EQ(c.focused, field->isFocused());
        EXPECT_EQ(c.submits, reports->texts);
    }
}

// The first late update mirrors "typed" while the keyboard is still open, and the second sees the
// ending status. All three endings drop the focus, the keyboard reference and the open keyboard,
// and report one status and one end of edit. Only status 1 submits, and only status 2 brings back
// "before".
TEST_F(RichInputFieldFocusTest, AClosingKeyboardEndsTheEditAndReportsItsState)
{
    entry->platform = kPhonePlatform;
    const struct Case
    {
        const char* what;
        int32_t status;
        const char* text;
        bool canceled;
        Strings submits;
    } cases[] = {
        {"done keeps the typing and submits", 1, "typed", false, {"typed"}},
        {"cancel restores the text before the edit", 2, "before", true, {}},
        {"losing focus keeps the typing", 3, "typed", false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        field->set_text(System::String::New("before"));
        // The previous case left its ending status in the fake. It returns to 0 so that the new
        // keyboard counts as open while the typing is taken over.
        entry->keyboardStatus = 0;
        Focus();
        entry->keyboardText = u"typed";
        field->LateUpdate();
        ASSERT_EQ("typed", TextOf());
        // The records are emptied between the two late updates, so the lists below hold just what
        // the closing caused.
        reports->statuses.clear();
        reports->texts.clear();
        listener->endEdits.clear();
        entry->keyboardStatus = c.status;
        field->LateUpdate();
        EXPECT_FALSE(field->isFocused());
        EXPECT_EQ(c.canceled, field->wasCanceled());
        EXPECT_EQ(c.text, TextOf());
        EXPECT_EQ(std::vector<int32_t>{c.status}, reports->statuses);
        EXPECT_EQ(c.submits, reports->texts);
        EXPECT_EQ(Strings{c.text}, listener->endEdits);
        EXPECT_EQ(nullptr, field->touchScreenKeyboard().Get());
        EXPECT_FALSE(entry->keyboardActive);
    }
}

// Queued keys are handled in order within one selected update, and the key that ends the edit also
// stops the processing. Enter therefore leaves the question mark unread in the queue.
TEST_F(RichInputFieldFocusTest, EnterSubmitsAndEscapeRestoresThroughTheSelectedUpdate)
{
    field->set_text(System::String::New("before"));
    Focus();
    Place(6, 6);
    entry->Type(u"!");
    entry->Key(13);
    entry->Type(u"?");
    Frame();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ("before!", TextOf()) << "the keys after the end stay queued";
    EXPECT_EQ(Strings{"before!"}, reports->texts);
    EXPECT_EQ(Strings{"before!"}, listener->endEdits);

    // The unread question mark would otherwise be processed before the x of the second edit.
    entry->queue.clear();
    Focus();
    Place(7, 7);
    entry->Type(u"x");
    entry->Key(27);
    Frame();
    EXPECT_TRUE(field->wasCanceled());
    // Escape goes back to the text at the start of this second edit, which already has the
    // exclamation mark from the first.
    EXPECT_EQ("before!", TextOf());
}

// With the reset on deactivation switched off, a deselected field keeps its selection. Two things
// release it in the late update: another input field becoming the selected object, or two presses
// in quick succession.
TEST_F(RichInputFieldFocusTest, AKeptSelectionGoesWithAnotherFieldOrAQuickSecondPress)
{
    field->set_resetOnDeactivation(false);
    field->set_text(System::String::New("abc"));
    Focus();
    Place(0, 2);
    field->HandleDeselect(nullptr);
    ASSERT_TRUE(field->m_selectionStillActive);

    Ref<NuvroEngine::GameObject> plain = host->NewGameObject();
    system->SetSelectedGameObject(plain);
    field->LateUpdate();
    EXPECT_TRUE(field->m_selectionStillActive) << "an object that is no field keeps it";
    Ref<NuvroEngine::GameObject> other = host->NewGameObject();
    host->AddComponent<RichInputField>(other.Get());
    system->SetSelectedGameObject(other);
    field->LateUpdate();
    EXPECT_FALSE(field->m_selectionStillActive);

    // The other field has just released the selection, so the flag is raised again by hand to test
    // the presses separately.
    field->m_selectionStillActive = true;
    system->SetSelectedGameObject(nullptr);
    // The key stays in the set, so each of the following late updates sees a new press at the time
    // then set.
    keysDown = {323};
    host->unscaledTime = 1.0f;
    field->LateUpdate();
    EXPECT_TRUE(field->m_selectionStillActive);
    host->unscaledTime = 1.6f;
    field->LateUpdate();
    EXPECT_TRUE(field->m_selectionStillActive) << "0.6 s later is no double press";
    // Each press is measured from the one before: 2.0 - 1.6 is 0.4 s and counts as double,
    // although the first press was a full second ago.
    host->unscaledTime = 2.0f;
    field->LateUpdate();
    EXPECT_FALSE(field->m_selectionStillActive);
}

// Characters are 10 wide, so in "ab cd" x = 33 falls on c, at string position 3, and the word runs
// from 3 to 5. x = 21 falls on the space at position 2, which is selected alone as 2 to 3. The y
// of -10 is the middle of the only line.
TEST_F(RichInputFieldFocusTest, ADoublePressOnAWordSelectsIt)
{
    const struct Case
    {
        const char* what;
        float x;
        float secondPressAfter;
        int32_t anchor;
        int32_t focus;
    } cases[] = {
        {"0.4 s apart on a word", 33, 0.4f, 3, 5},
        {"0.6 s apart only places the caret", 33, 0.6f, 3, 3},
        {"between words the one character", 21, 0.4f, 2, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        field->EndEditing();
        field->set_text(System::String::New("ab cd"));
        Focus();
        // The long gap keeps the first press from pairing with the last press of the previous
        // case.
        host->unscaledTime += 10.0f;
        field->HandlePointerDown(Pointer(c.x, -10));
        host->unscaledTime += c.secondPressAfter;
        field->HandlePointerDown(Pointer(c.x, -10));
        EXPECT_EQ(c.anchor, field->selectionStringAnchorPosition());
        EXPECT_EQ(c.focus, field->selectionStringFocusPosition());
    }

    // Shift moves only the focus.
    host->unscaledTime += 10.0f;
    field->HandlePointerDown(Pointer(11, -10));
    keysHeld = {304};
    host->unscaledTime += 10.0f;
    // x = 45 is the middle of d, which spans 40 to 50, and the caret goes behind it, to 5. The
    // anchor stays at 1, where the press at x = 11 put it.
    field->HandlePointerDown(Pointer(45, -10));
    EXPECT_EQ(1, field->selectionStringAnchorPosition());
    EXPECT_EQ(5, field->selectionStringFocusPosition());
}

// The text is 150 wide in a viewport of 100, and the pointer rests at 120, beyond the right edge.
// From there a coroutine moves the selection's focus one character per step while the anchor stays
// at 0, with no further drag event needed.
TEST_F(RichInputFieldFocusTest, ADragBeyondASingleLineViewportKeepsExtendingTheSelection)
{
    field->set_text(System::String::New("abcdefghijklmno"));
    Focus();
    Place(0, 0);
    Ref<NuvroEngine::UI::PointerEventData> drag = Pointer(120, -10);
    field->HandleBeginDrag(drag);
    field->HandleDrag(drag);
    ASSERT_NE(nullptr, field->m_dragCoroutine.Get());
    const int32_t reached = field->selectionStringFocusPosition();
    EXPECT_GE(reached, 12) << "the hit position, and the first step beyond it";
    ASSERT_NE(nullptr, field->m_dragWait.Get());
    EXPECT_FLOAT_EQ(0.05f, field->m_dragWait->waitTime());
    host->StepCoroutines();
    // The steps are counted from the position reached so far. The text has 15 characters, which
    // leaves room for the two steps checked here.
    EXPECT_EQ(reached + 1, field->selectionStringFocusPosition());
    host->StepCoroutines();
    EXPECT_EQ(reached + 2, field->selectionStringFocusPosition());
    EXPECT_EQ(0, field->selectionStringAnchorPosition());

    field->HandleEndDrag(drag);
    // Ending the drag does not clear the coroutine by itself in this check; the next step lets it
    // finish, and it must do so without moving the focus again.
    host->StepCoroutines();
    EXPECT_EQ(nullptr, field->m_dragCoroutine.Get());
    EXPECT_EQ(reached + 2, field->selectionStringFocusPosition());
}

// A running blink shows and hides the caret by the elapsed time. At a rate of zero the caret
// simply stays visible and no coroutine is started.
TEST_F(RichInputFieldFocusTest, TheCaretBlinksUnlessItsRateIsZero)
{
    host->unscaledTime = 0.0f;
    field->set_text(System::String::New("ab"));
    Focus();
    ASSERT_NE(nullptr, field->m_blinkCoroutine.Get());
    host->StepCoroutines();
    EXPECT_TRUE(field->caretVisible());
    // 0.85 blinks a second: shown for the first 0.59 s of each 1.18 s.
    host->unscaledTime = 0.7f;
    host->StepCoroutines();
    EXPECT_FALSE(field->caretVisible());

    field->EndEditing();
    // The blink coroutine notices the end of the edit when it is next stepped, and its reference
    // is cleared then.
    host->StepCoroutines();
    EXPECT_EQ(nullptr, field->m_blinkCoroutine.Get());
    field->set_caretBlinkRate(0.0f);
    const int started = host->StartedCoroutineCount();
    Focus();
    EXPECT_TRUE(field->caretVisible());
    EXPECT_EQ(nullptr, field->m_blinkCoroutine.Get());
    // The equal count proves that no coroutine was started at all, which the null reference alone
    // would not show for one that had already finished.
    EXPECT_EQ(started, host->StartedCoroutineCount());
}

// Rebuilding the label's mesh makes the field derive its caret positions again from its string
// positions. In "a<b>b</b>c" the tags take up string positions but no visible character, so string
// position 4 is the second visible character, with caret position 1.
TEST_F(RichInputFieldFocusTest, ARegeneratedLabelMovesTheCaretToItsStringPositions)
{
    label->set_richText(true);
    field->set_text(System::String::New("a<b>b</b>c"));
    Place(4, 4);
    // Only the caret positions are zeroed; the string positions stay at 4. A value of 1 afterwards
    // can therefore come only from the rebuild.
    field->m_caretAnchorPosition = field->m_caretFocusPosition = 0;
    label->RebuildMeshNow();
    EXPECT_EQ(1, field->selectionAnchorPosition()) << "the record at string position 4 is b's";
    EXPECT_EQ(1, field->selectionFocusPosition());

    field->m_caretAnchorPosition = field->m_caretFocusPosition = 0;
    playing = false;
    label->RebuildMeshNow();
    EXPECT_EQ(0, field->selectionAnchorPosition()) << "only while playing";
    playing = true;
    field->OnDisable();
    label->RebuildMeshNow();
    EXPECT_EQ(0, field->selectionAnchorPosition()) << "a disabled field no longer listens";
}
} // namespace
} // namespace RichText
