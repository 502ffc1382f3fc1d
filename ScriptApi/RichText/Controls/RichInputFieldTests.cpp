// The rich-text input field on a grid-laid label: its first state, the content-type
// presets and what turns them custom, the text setter and the label (mask, end
// character, line limit), the validation of typed characters, the key table with the
// clipboard, deletion over tags and in raw mode, and the caret moves.

#include "ScriptApi/RichText/Controls/RichInputField.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/RichText/Controls/TestDoublingValidator.h"
#include "ScriptApi/RichText/Controls/TestMonospaceRichText.h"
#include "ScriptApi/RichText/Fonts/RichFontAsset.h"
#include "ScriptApi/UI/Controls/FakeTextEntry.h"
#include "ScriptApi/UI/EventSystem/EventSystem.h"
#include "ScriptApi/UI/FakeUIHost.h"
#include "ScriptApi/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UI/Controls/Selectable.h"

namespace RichText
{
namespace
{
using ScriptRuntime::Ref;
using Strings = std::vector<std::string>;

constexpr int32_t kNoKeyboardPlatform = 2;
// The modifier values are single bits, so a press can combine them with |, as the Home and End
// test does with kControl | kShift, which gives 3.
constexpr int32_t kControl = 2;
constexpr int32_t kShift = 1;

// Holds one input field whose label is a child object with a monospaced test layout, so caret
// results can be worked out from cell positions. Typing goes through the fake text entry, and the
// text events land in the listener. The tests read and write the field's m_ members directly where
// a setter would add side effects or hide the state being checked.
class RichInputFieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The runtime domain comes first because everything after it creates script objects, and
        // Shutdown is the matching last step of TearDown.
        ScriptRuntime::InitializeDomain("Rich input field tests");
        host = std::make_unique<NuvroEngine::UI::FakeUIHost>();
        entry = std::make_unique<NuvroEngine::UI::FakeTextEntry>();
        // The platform is chosen before the field component is added, so the field cannot see
        // another value while it is being set up.
        entry->platform = kNoKeyboardPlatform;
        // The rectangle starts at y -20 and is 20 high, so its top edge is at y 0. Field and label
        // share the same rectangle.
        Ref<NuvroEngine::GameObject> fieldObject = host->NewRectGameObject(NuvroEngine::Rect{0, -20, 100, 20}, NuvroEngine::Vector3{0, 0, 0});
        Ref<NuvroEngine::GameObject> labelObject =
            host->NewRectGameObject(NuvroEngine::Rect{0, -20, 100, 20}, NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, fieldObject.Get());
        label = host->AddComponent<TestMonospaceRichText>(labelObject.Get());
        // The label gets its font asset before the field takes it over, so the field's first work
        // on the label already finds a font.
        label->m_fontAsset = NuvroEngine::NewFakeEngineObject<RichFontAsset>();
        field = host->AddComponent<RichInputField>(fieldObject.Get());
        field->set_textComponent(label);
        listener = host->AddComponent<NuvroEngine::UI::InputFieldEditListener>(host->NewGameObject().Get());
        // Change and submit events go to the same listener under different methods. The tests here
        // read only the change list, which keeps one entry per event in order.
        field->onValueChanged()->AddListener(RichInputField::TextEvent::Action(listener.Get(), &NuvroEngine::UI::InputFieldEditListener::OnChanged));
        field->onSubmit()->AddListener(RichInputField::TextEvent::Action(listener.Get(), &NuvroEngine::UI::InputFieldEditListener::OnEndEdit));
    }
    void TearDown() override
    {
        // The fixture object outlives TearDown, so its references are emptied here by hand. Left
        // set, they would still hold script objects when the collector runs, and would be released
        // only after the runtime has shut down.
        field = nullptr;
        label = nullptr;
        listener = nullptr;
        // These resets clear state that is shared by the whole process, so that one test's
        // selectables, canvas queue, event system or parser state do not leak into the next.
        NuvroEngine::UI::Selectable::ResetForTests();
        NuvroEngine::UI::CanvasUpdateRegistry::ResetForTests();
        NuvroEngine::UI::EventSystem::ResetForTests();
        RichTextParsingUtilities::ResetStatics();
        // The field's event record goes before the fake calls it is released through.
        host.reset();
        // The collection runs while the fake entry still exists, so objects released at this point
        // can still make their calls into it. The entry goes next and the runtime last.
        ScriptRuntime::CollectGarbage();
        entry.reset();
        ScriptRuntime::Shutdown();
    }

    // The text set, the caret at the string position (the caret record found from it),
    // the reports cleared.
    void Start(const std::u16string& text, int32_t stringPosition)
    {
        // The order matters: the caret can be looked up only after the label has been laid out for
        // the new text, and the change list is cleared last because setting a different text
        // raises an event.
        field->set_text(System::String::NewUtf16(text));
        Place(stringPosition, stringPosition);
        listener->changes.clear();
    }
    void Place(int32_t anchor, int32_t focus)
    {
        // String positions index the stored text, tags included, while caret positions index the
        // label's character records. In "a<b>b</b>" the second letter is at string index 4 but is
        // record 1. Both pairs must describe the same selection, so the caret pair is derived from
        // the string pair. A focus below the anchor is allowed and stands for a backwards
        // selection.
        field->m_stringAnchorPosition = anchor;
        field->m_stringFocusPosition = focus;
        field->m_caretAnchorPosition = field->CaretFromStringIndex(anchor);
        field->m_caretFocusPosition = field->CaretFromStringIndex(focus);
    }
    // One key press through the GUI event queue, the label refreshed after it as a frame
    // does.
    RichInputEditState Press(int32_t keyCode, char16_t character = 0, int32_t modifiers = 0)
    {
        // The key is queued in the fake and popped back as a real event, so the field sees what
        // the GUI queue would deliver. A failed pop is reported here rather than showing up as a
        // puzzling text mismatch later.
        entry->Key(keyCode, character, modifiers);
        Ref<NuvroEngine::Event> e = ScriptRuntime::New<NuvroEngine::Event>();
        EXPECT_TRUE(NuvroEngine::Event::PopEvent(e));
        const RichInputEditState state = field->KeyPressed(e);
        // Without this refresh the next press would move or delete by the character records of the
        // text from before this key.
        field->RefreshLabel();
        return state;
    }
    void Type(const std::u16string& text)
    {
        // Key code 0 leaves only the character to act on. Each character is a press of its own
        // with a label refresh after it, so validation of the second one already sees the first in
        // the text.
        for (char16_t ch : text)
            Press(0, ch);
    }
    std::string TextOf() { return field->text()->ToUtf8(); }
    // Copies the characters out of the view, so the result stays valid when the label's text is
    // replaced.
    std::u16string Label() { return std::u16string(label->text()->View()); }
    static std::string Utf8(const std::u16string& text) { return System::String::NewUtf16(text)->ToUtf8(); }

    std::unique_ptr<NuvroEngine::UI::FakeUIHost> host;
    std::unique_ptr<NuvroEngine::UI::FakeTextEntry> entry;
    Ref<TestMonospaceRichText> label;
    Ref<RichInputField> field;
    Ref<NuvroEngine::UI::InputFieldEditListener> listener;
};

TEST_F(RichInputFieldTest, StartsWithItsDocumentedSettings)
{
    // Apart from the label and the two listeners nothing has been set on the field, so these are
    // the values it is created with.
    EXPECT_EQ(field->asteriskChar(), u'*');
    EXPECT_TRUE(field->restoreTextOnEscape());
    EXPECT_TRUE(field->selectAllOnFocus());
    EXPECT_TRUE(field->resetOnDeactivation());
    EXPECT_TRUE(field->richText());
    EXPECT_FALSE(field->richTextEditingAllowed());
    EXPECT_FLOAT_EQ(field->pointSize(), 14.0f);
    EXPECT_FLOAT_EQ(field->caretBlinkRate(), 0.85f);
    EXPECT_FLOAT_EQ(field->m_doublePressDelay, 0.5f);
    EXPECT_EQ(field->caretWidth(), 1);
    EXPECT_EQ(field->contentType(), RichInputContentType::Standard);
    EXPECT_EQ(field->lineType(), RichInputLineType::SingleLine);
    EXPECT_EQ(TextOf(), "");
}

TEST_F(RichInputFieldTest, SettingTheSameTextRaisesNothingAndNullStoresEmpty)
{
    field->set_text(System::String::New("ab"));
    EXPECT_EQ(listener->changes, Strings{"ab"});
    field->set_text(System::String::New("ab"));
    // Still a single entry: the second call found an equal text and raised no event.
    EXPECT_EQ(listener->changes, Strings{"ab"});
    field->set_text(nullptr);
    EXPECT_EQ(TextOf(), "");
    // Checks the reference itself, so null is turned into an empty string object and callers of
    // text() need no null check.
    ASSERT_NE(field->text().Get(), nullptr);
    // The removed character never reaches the text; the label ends in the caret's record.
    field->set_text(System::String::NewUtf16(std::u16string(u"a\0b", 3)));
    EXPECT_EQ(TextOf(), "ab");
    EXPECT_EQ(Label(), u"ab\u200B");
    // Two letters plus the zero-width record at the end make three. Caret positions therefore run
    // from 0 to characterCount - 1, and the last one is the place after the text.
    EXPECT_EQ(label->textInfo()->characterCount, 3);
    // The silent form stores without the event.
    listener->changes.clear();
    field->SetTextWithoutNotify(System::String::New("xy"));
    EXPECT_EQ(TextOf(), "xy");
    EXPECT_TRUE(listener->changes.empty());
}

// One row names a content type and the four settings expected once it has been chosen.
struct PresetCase
{
    RichInputContentType type;
    RichInputLineType lineType;
    RichInputType inputType;
    int32_t keyboardType;
    RichCharacterValidation validation;
};

TEST_F(RichInputFieldTest, ContentTypesPresetTheFieldsWithoutTurningCustom)
{
    // Autocorrected and Standard expect MultiLineNewline because the loop sets that beforehand and
    // these two leave the line type alone. The other rows must force SingleLine.
    const PresetCase cases[] = {
        {RichInputContentType::Autocorrected, RichInputLineType::MultiLineNewline, RichInputType::AutoCorrect, 0, RichCharacterValidation::None},
        {RichInputContentType::IntegerNumber, RichInputLineType::SingleLine, RichInputType::Standard, 4, RichCharacterValidation::Integer},
        {RichInputContentType::DecimalNumber, RichInputLineType::SingleLine, RichInputType::Standard, 2, RichCharacterValidation::Decimal},
        {RichInputContentType::Alphanumeric, RichInputLineType::SingleLine, RichInputType::Standard, 1, RichCharacterValidation::Alphanumeric},
        {RichInputContentType::Name, RichInputLineType::SingleLine, RichInputType::Standard, 0, RichCharacterValidation::Name},
        {RichInputContentType::EmailAddress, RichInputLineType::SingleLine, RichInputType::Standard, 7, RichCharacterValidation::EmailAddress},
        {RichInputContentType::Password, RichInputLineType::SingleLine, RichInputType::Password, 0, RichCharacterValidation::None},
        {RichInputContentType::Pin, RichInputLineType::SingleLine, RichInputType::Password, 4, RichCharacterValidation::Digit},
        {RichInputContentType::Standard, RichInputLineType::MultiLineNewline, RichInputType::Standard, 0, RichCharacterValidation::None},
    };
    for (const PresetCase& c : cases)
    {
        SCOPED_TRACE(static_cast<int32_t>(c.type));
        field->set_contentType(RichInputContentType::Custom);
        // These starting values are written past the setters. No row expects keyboard type 9, so a
        // match further down proves that the preset wrote the keyboard type itself.
        field->m_lineType = RichInputLineType::MultiLineNewline;
        field->m_keyboardType = 9;
        field->set_contentType(c.type);
        // Choosing a preset changes the same settings whose own setters can turn the type custom,
        // so this checks that the chosen type survives its own changes.
        EXPECT_EQ(field->contentType(), c.type);
        EXPECT_EQ(field->lineType(), c.lineType);
        EXPECT_EQ(field->inputType(), c.inputType);
        EXPECT_EQ(field->keyboardType(), c.keyboardType);
        EXPECT_EQ(field->characterValidation(), c.validation);
        EXPECT_EQ(label->enableWordWrapping(), field->multiLine());
    }
}

TEST_F(RichInputFieldTest, ChangingAPresetFieldTurnsTheTypeCustomAndKeepsTheRest)
{
    field->set_contentType(RichInputContentType::Pin);
    // The Pin preset gives keyboard type 4, so 1 is a real change. Only the keyboard and the
    // content type may differ afterwards; the password input and digit validation stay.
    field->set_keyboardType(1);
    EXPECT_EQ(field->contentType(), RichInputContentType::Custom);
    EXPECT_EQ(field->inputType(), RichInputType::Password);
    EXPECT_EQ(field->characterValidation(), RichCharacterValidation::Digit);
    EXPECT_EQ(field->keyboardType(), 1);

    // Only the two free-text types take a multi-line field.
    field->set_contentType(RichInputContentType::IntegerNumber);
    field->set_lineType(RichInputLineType::MultiLineNewline);
    EXPECT_EQ(field->contentType(), RichInputContentType::Custom);
    for (RichInputContentType kept : {RichInputContentType::Standard, RichInputContentType::Autocorrected})
    {
        field->set_contentType(kept);
        // Going through SingleLine first makes the next call a real change of line type, whatever
        // the preset left in place.
        field->set_lineType(RichInputLineType::SingleLine);
        field->set_lineType(RichInputLineType::MultiLineSubmit);
        EXPECT_EQ(field->contentType(), kept);
        EXPECT_TRUE(label->enableWordWrapping());
    }
}

TEST_F(RichInputFieldTest, ASingleLineFieldAlwaysHasALineLimitOfOne)
{
    // The field starts as SingleLine, so 5 is replaced by 1 instead of being stored for later.
    // Code that wants a higher limit must set the line type first, as the line limit tests below
    // do.
    field->set_lineLimit(5);
    EXPECT_EQ(field->lineLimit(), 1);
    field->set_lineType(RichInputLineType::MultiLineNewline);
    field->set_lineLimit(5);
    EXPECT_EQ(field->lineLimit(), 5);
}

// Describes one typed character: the text already there, the insert position, the other end of the
// selection, and the result. An expected value of 0 means refused; otherwise it is the character
// to insert, which may differ in case from the one typed.
struct ValidationCase
{
    RichCharacterValidation validation;
    const char16_t* text;
    int32_t position;
    int32_t selectionStart;
    char16_t ch;
    char16_t expected;
};

TEST_F(RichInputFieldTest, ValidationAcceptsRefusesAndRecases)
{
    using V = RichCharacterValidation;
    // The two "123" rows with a minus at position 3 differ only in the selection start. With 3
    // nothing is selected and the sign is refused; with 0 the whole number is about to be
    // replaced, so the sign would come first and is accepted. In "-12" a digit at position 0 would
    // land before the sign and is refused. Name rows recase by the character before: "j" at the
    // start gives "J", while "O" after "J" gives "o".
    const ValidationCase cases[] = {
        {V::Digit, u"", 0, 0, u'7', u'7'},
        {V::Digit, u"", 0, 0, u'a', 0},
        {V::Integer, u"12", 0, 0, u'-', u'-'},
        {V::Integer, u"123", 3, 3, u'-', 0},
        {V::Integer, u"123", 3, 0, u'-', u'-'},
        {V::Integer, u"-12", 0, 0, u'5', 0},
        {V::Integer, u"12", 2, 2, u'.', 0},
        {V::Decimal, u"12", 2, 2, u'.', u'.'},
        {V::Decimal, u"1.2", 3, 3, u'.', 0},
        {V::Alphanumeric, u"", 0, 0, u'Z', u'Z'},
        {V::Alphanumeric, u"", 0, 0, u'_', 0},
        {V::Name, u"", 0, 0, u'j', u'J'},
        {V::Name, u"J", 1, 1, u'O', u'o'},
        {V::Name, u"Jo ", 3, 3, u' ', 0},
        {V::Name, u"Jo", 2, 2, u'\'', u'\''},
        {V::Name, u"O'Ne", 4, 4, u'\'', 0},
        {V::Name, u"Jo", 2, 2, u'3', 0},
        {V::EmailAddress, u"a@b", 3, 3, u'@', 0},
        {V::EmailAddress, u"ab", 2, 2, u'@', u'@'},
        {V::EmailAddress, u"a.", 2, 2, u'.', 0},
        {V::EmailAddress, u"ab", 2, 2, u'.', u'.'},
        {V::EmailAddress, u"ab", 2, 2, u'+', u'+'},
        {V::EmailAddress, u"ab", 2, 2, u' ', 0},
    };
    for (const ValidationCase& c : cases)
    {
        SCOPED_TRACE(Utf8(c.text) + " + " + Utf8(std::u16string(1, c.ch)));
        // The state is written directly, so no event or label update takes part. Validate gets the
        // text and the position as arguments but takes the selection start from the field, which
        // is why the anchor has to be set as well.
        field->m_characterValidation = c.validation;
        field->m_text = System::String::NewUtf16(c.text);
        field->m_stringAnchorPosition = c.selectionStart;
        field->m_stringFocusPosition = c.position;
        EXPECT_EQ(field->Validate(field->text(), c.position, c.ch), c.expected);
    }
}

TEST_F(RichInputFieldTest, ARegexFieldTakesWhatThePatternMatchesAndABadPatternNothing)
{
    field->set_characterValidation(RichCharacterValidation::Regex);
    field->set_regexPattern(System::String::New("[a-c]"));
    EXPECT_EQ(field->Validate(field->text(), 0, u'b'), u'b');
    EXPECT_EQ(field->Validate(field->text(), 0, u'd'), 0);
    // The character class is not closed, so this is not a valid pattern. The letter tried next
    // matched the earlier pattern, so its refusal also shows that the old pattern is no longer in
    // use.
    field->set_regexPattern(System::String::New("[a-"));
    EXPECT_EQ(field->Validate(field->text(), 0, u'a'), 0);
}

TEST_F(RichInputFieldTest, NameFieldsTypeJohnInEitherCaseAndRefuseADoubleSpace)
{
    field->set_contentType(RichInputContentType::Name);
    for (const std::u16string typed : {u"john", u"JOHN"})
    {
        // The second round must start from an empty field again, otherwise its letters would
        // follow the "John" of the first round and all be lowered.
        Start(u"", 0);
        Type(typed);
        EXPECT_EQ(TextOf(), "John");
    }
    // The caret still stands after "John". The first space is taken, the second is refused because
    // it follows a space, and the "s" begins a new word and is raised, which gives "John S".
    Type(u"  s");
    EXPECT_EQ(TextOf(), "John S");
}

TEST_F(RichInputFieldTest, TheCharacterLimitStopsInsertsButNotTypingOverASelection)
{
    field->set_characterLimit(3);
    Start(u"abc", 3);
    // The text already has three characters, so the insert is dropped whole and no change event is
    // raised.
    field->Insert(u'd');
    EXPECT_EQ(TextOf(), "abc");
    EXPECT_TRUE(listener->changes.empty());
    // Selects the "b". Typing removes it first, which brings the length down to 2, so the "x" fits
    // under the limit of 3.
    Place(1, 2);
    Type(u"x");
    EXPECT_EQ(TextOf(), "axc");
    // A negative limit is stored as 0.
    field->set_characterLimit(-4);
    EXPECT_EQ(field->characterLimit(), 0);
}

TEST_F(RichInputFieldTest, APasswordShowsTheMaskAndNeverReachesTheClipboard)
{
    field->set_contentType(RichInputContentType::Password);
    Start(u"secret", 6);
    EXPECT_EQ(Label(), u"******\u200B");
    // The clipboard is filled beforehand to tell two outcomes apart: copying from a password field
    // overwrites it with an empty string rather than leaving the old content.
    entry->clipboard = u"kept";
    field->SelectAll();
    Press(99, u'c', kControl);
    EXPECT_EQ(entry->clipboard, u"");
    entry->clipboard = u"kept";
    Press(120, u'x', kControl);
    EXPECT_EQ(entry->clipboard, u"");
    // Cutting still deletes the selected password, although nothing of it is copied. The single
    // event comes from the cut; the copy before it raised none.
    EXPECT_EQ(TextOf(), "");
    EXPECT_EQ(listener->changes, Strings{""});

    // A plain field copies and cuts the selected text.
    field->set_inputType(RichInputType::Standard);
    Start(u"hello", 0);
    // Positions 1 to 3 of "hello" cover "el". The cut leaves "hlo" with the caret at 1, so the
    // paste that follows puts "el" back in the same place.
    Place(1, 3);
    Press(99, u'c', kControl);
    EXPECT_EQ(entry->clipboard, u"el");
    Press(120, u'x', kControl);
    EXPECT_EQ(TextOf(), "hlo");
    Press(118, u'v', kControl);
    EXPECT_EQ(TextOf(), "hello");
}

// One key press on the text "ab" with the caret at its end, with the edit state it returns and the
// text it leaves.
struct KeyCase
{
    RichInputLineType lineType;
    int32_t keyCode;
    char16_t character;
    RichInputEditState state;
    const char* text;
};

TEST_F(RichInputFieldTest, TheKeyTableEndsEditsOrTypes)
{
    using L = RichInputLineType;
    // A carriage return is stored as a line feed where it is typed into the text, and leaves "ab"
    // untouched where it ends the edit. The row with key 127 has nothing after the caret to
    // delete, and its character must not be inserted either.
    const KeyCase cases[] = {
        {L::SingleLine, 13, u'\r', RichInputEditState::Finish, "ab"},
        {L::SingleLine, 271, u'\r', RichInputEditState::Finish, "ab"},
        {L::MultiLineSubmit, 13, u'\r', RichInputEditState::Finish, "ab"},
        {L::MultiLineNewline, 13, u'\r', RichInputEditState::Continue, "ab\n"},
        {L::MultiLineNewline, 0, 3, RichInputEditState::Continue, "ab\n"},
        {L::SingleLine, 0, u'\t', RichInputEditState::Continue, "ab"},
        {L::SingleLine, 0, 3, RichInputEditState::Continue, "ab\n"},
        {L::SingleLine, 127, 127, RichInputEditState::Continue, "ab"},
        {L::SingleLine, 8, 0, RichInputEditState::Continue, "a"},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.keyCode) + " " + std::to_string(static_cast<int32_t>(c.lineType)));
        field->m_lineType = c.lineType;
        // A finishing key sets this flag, so it is cleared for each row. Otherwise the first
        // Finish would make later Continue rows fail.
        field->m_releaseSelection = false;
        Start(u"ab", 2);
        EXPECT_EQ(Press(c.keyCode, c.character), c.state);
        EXPECT_EQ(TextOf(), c.text);
        EXPECT_EQ(field->m_releaseSelection, c.state == RichInputEditState::Finish);
    }
    EXPECT_FALSE(field->AcceptsCharacter(127));
    EXPECT_TRUE(field->AcceptsCharacter(u'a'));

    Start(u"ab", 1);
    EXPECT_EQ(Press(27), RichInputEditState::Finish);
    EXPECT_TRUE(field->wasCanceled());
    EXPECT_TRUE(field->m_releaseSelection);
    // Delete removes the character after the caret.
    Start(u"ab", 0);
    Press(127);
    EXPECT_EQ(TextOf(), "b");
    EXPECT_EQ(listener->changes, Strings{"b"});
}

TEST_F(RichInputFieldTest, BackspaceAtTheStartRefreshesInCharacterModeAndDoesNothingInRawMode)
{
    Start(u"ab", 0);
    field->Backspace();
    EXPECT_EQ(TextOf(), "ab");
    // Start cleared the list, so this entry comes from the backspace itself: nothing was removed,
    // yet the unchanged text is reported.
    EXPECT_EQ(listener->changes, Strings{"ab"});
    EXPECT_TRUE(field->m_lastKeyWasBackspace);

    field->set_richTextEditingAllowed(true);
    // The first half left the flag true, so it has to be cleared for the check below to mean
    // anything. Start then sets an equal text and serves mainly to put the caret back at 0.
    field->m_lastKeyWasBackspace = false;
    Start(u"ab", 0);
    field->Backspace();
    EXPECT_TRUE(listener->changes.empty());
    EXPECT_FALSE(field->m_lastKeyWasBackspace);
}

TEST_F(RichInputFieldTest, TheCaretStepsOverTagsAndDeletingKeepsThem)
{
    Start(u"a<b>b</b>", 0);
    // Two letters and the end record.
    ASSERT_EQ(label->textInfo()->characterCount, 3);
    Press(275);
    Press(275);
    EXPECT_EQ(field->caretPosition(), 2);
    // The caret already stands on the end record, index 2, so a further move right changes
    // nothing.
    Press(275);
    EXPECT_EQ(field->caretPosition(), 2);
    // The record before the caret is the letter at string index 4. Only that one character is cut,
    // so both tags stay and the caret goes back to record 1.
    Press(8);
    EXPECT_EQ(TextOf(), "a<b></b>");
    EXPECT_EQ(field->caretPosition(), 1);

    // String position 1 is the "<", but it maps to record 1, the letter behind the tag. Delete
    // must therefore take index 4 and not index 1.
    Start(u"a<b>b</b>", 1);
    EXPECT_EQ(field->caretPosition(), 1);
    Press(127);
    EXPECT_EQ(TextOf(), "a<b></b>");

    // Raw mode walks the string, tags included.
    field->set_richTextEditingAllowed(true);
    // In raw mode the character before position 4 is the ">" at index 3, so backspace breaks the
    // tag instead of skipping it.
    Start(u"a<b>b</b>", 4);
    Press(8);
    EXPECT_EQ(TextOf(), "a<bb</b>");
}

TEST_F(RichInputFieldTest, ASelectionIsDeletedByCharacterRecords)
{
    Start(u"a<i>bc</i>d", 0);
    // The records of b and c selected: the tag before b is kept as the anchor's start.
    field->m_caretAnchorPosition = 1;
    field->m_caretFocusPosition = 3;
    field->m_stringAnchorPosition = 1;
    field->m_stringFocusPosition = 6;
    Press(8);
    EXPECT_EQ(TextOf(), "a<i></i>d");
    EXPECT_EQ(field->caretPosition(), 1);

    // Select all works on the string positions.
    field->SelectAll();
    EXPECT_EQ(Utf8(std::u16string(field->SelectedText()->View())), "a<i></i>d");
    // Here the selection runs from "a" at index 0 through "d" at index 8, so the tags lying
    // between them go as well.
    Press(8);
    EXPECT_EQ(TextOf(), "");
}

TEST_F(RichInputFieldTest, TheLineLimitCutsTheTextAfterTheLastAllowedLine)
{
    // The line type must come before the limit, because a single-line field would hold the limit
    // at 1.
    field->set_lineType(RichInputLineType::MultiLineNewline);
    field->set_lineLimit(2);
    field->set_text(System::String::New("one\ntwo\nthree"));
    // The third line starts at index 8, and the text is cut there. The line feed that ends the
    // second line belongs to that line and stays.
    EXPECT_EQ(TextOf(), "one\ntwo\n");
    // Looks only at the latest report, so the check is that listeners end up with the text as cut,
    // whatever was reported before it.
    EXPECT_EQ(listener->changes.back(), "one\ntwo\n");
    EXPECT_EQ(Label(), u"one\ntwo\n\u200B");
}

TEST_F(RichInputFieldTest, APasswordFieldCutsItsTextNotTheMask)
{
    field->set_lineType(RichInputLineType::MultiLineNewline);
    field->set_inputType(RichInputType::Password);
    field->set_lineLimit(1);
    // With three columns the six mask characters wrap into two lines. The limit of 1 cuts at index
    // 3, a position found on the masked label but applied to the real text, so "abc" must remain
    // and not "***".
    label->columns = 3;
    field->set_text(System::String::New("abcdef"));
    EXPECT_EQ(TextOf(), "abc");
    EXPECT_EQ(listener->changes.back(), "abc");
    EXPECT_EQ(Label(), u"***\u200B");
}

TEST_F(RichInputFieldTest, ACustomValidatorEditsTheTextItself)
{
    field->set_characterValidation(RichCharacterValidation::CustomValidator);
    Start(u"", 0);
    // With this validation chosen but no validator assigned, the typed character is dropped.
    Type(u"a");
    EXPECT_EQ(TextOf(), "");
    Ref<TestDoublingValidator> validator = NuvroEngine::NewFakeEngineObject<TestDoublingValidator>();
    field->set_inputValidator(validator);
    // The validator writes the character twice and moves the position itself: "a" gives "aa" with
    // the caret at 2, then "b" gives "aabb" with the caret at 4. Each key press still raises a
    // single event.
    Type(u"ab");
    EXPECT_EQ(TextOf(), "aabb");
    EXPECT_EQ(field->stringPosition(), 4);
    EXPECT_EQ(listener->changes, (Strings{"aa", "aabb"}));
}

TEST_F(RichInputFieldTest, ReadOnlyBlocksEditingButNotCopying)
{
    field->set_readOnly(true);
    // Setting the text from code works on a read-only field; what is blocked is editing by keys
    // and through Insert.
    Start(u"abc", 3);
    Type(u"d");
    Press(8);
    Press(127);
    field->Insert(u'e');
    EXPECT_EQ(TextOf(), "abc");
    EXPECT_TRUE(listener->changes.empty());
    Place(0, 2);
    Press(99, u'c', kControl);
    EXPECT_EQ(entry->clipboard, u"ab");
}

TEST_F(RichInputFieldTest, HorizontalMovesCollapseAndStopAtTheEnds)
{
    Start(u"ab cd", 5);
    // The caret is already behind the last character, so both positions must stay where they are.
    Press(275);
    EXPECT_EQ(field->stringPosition(), 5);
    EXPECT_EQ(field->caretPosition(), 5);
    // Ctrl-left after the separator goes to the start of the previous word.
    Start(u"ab cd", 3);
    Press(276, 0, kControl);
    EXPECT_EQ(field->stringPosition(), 0);
    Start(u"ab cd", 1);
    // There is no separator before position 1, so the search ends at the start of the text.
    EXPECT_EQ(field->PreviousWordStart(), 0);
    Start(u"ab cd ef", 0);
    Press(275, 0, kControl);
    // The word move passes the space at index 2 and stops at the start of the next word.
    EXPECT_EQ(field->stringPosition(), 3);

    // A selection collapses to its lower end going left and its higher end going right.
    Start(u"abcd", 0);
    // The anchor is above the focus here, so the lower end is the focus. The move only collapses
    // the selection and takes no extra step, which leaves both ends at 1.
    Place(3, 1);
    Press(276);
    EXPECT_EQ(field->stringPosition(), 1);
    EXPECT_EQ(field->selectionStringAnchorPosition(), 1);
    Place(1, 3);
    Press(275);
    EXPECT_EQ(field->stringPosition(), 3);
    EXPECT_EQ(field->caretPosition(), 3);
    // Shift moves only the focus.
    Start(u"abcd", 1);
    Press(275, 0, kShift);
    EXPECT_EQ(field->selectionStringAnchorPosition(), 1);
    EXPECT_EQ(field->stringPosition(), 2);
}

TEST_F(RichInputFieldTest, VerticalMovesFindTheClosestCharacterOnTheNextLine)
{
    // Single line: up goes to the start, down to the end record.
    Start(u"abcd", 2);
    Press(273);
    EXPECT_EQ(field->caretPosition(), 0);
    Press(274);
    // The four letters are records 0 to 3, so 4 is the end record.
    EXPECT_EQ(field->caretPosition(), 4);

    field->set_lineType(RichInputLineType::MultiLineNewline);
    // Lines: "abcdef\n" (records 0-6), "xy\n" (7-9), "klmnop" (10-15) and the end record.
    Start(u"abcdef\nxy\nklmnop", 12);
    // The caret starts on the "m", the third letter of the last line. Cells are 10 wide, so "y"
    // covers x 10 to 20 and its right edge is exactly as far along as the "m".
    Press(273);
    // m (x 20) sits at the right edge of y on the line above: after y.
    EXPECT_EQ(field->caretPosition(), 9);
    // Line up from the first line goes to the start of the text.
    Start(u"abcdef\nxy\nklmnop", 3);
    Press(273);
    EXPECT_EQ(field->caretPosition(), 0);
    // From x (origin 0) down lands before k; from b (origin 10) down lands before y.
    Start(u"abcdef\nxy\nklmnop", 7);
    Press(274);
    EXPECT_EQ(field->caretPosition(), 10);
    Start(u"abcdef\nxy\nklmnop", 1);
    Press(274);
    EXPECT_EQ(field->caretPosition(), 8);
    // Down from the last line goes to the end.
    Start(u"abcdef\nxy\nklmnop", 11);
    Press(274);
    EXPECT_EQ(field->caretPosition(), 16);
}

TEST_F(RichInputFieldTest, PageMovesGoAViewportAndStopAtTheLastLine)
{
    Ref<NuvroEngine::GameObject> viewport = host->NewRectGameObject(NuvroEngine::Rect{0, -30, 100, 30}, NuvroEngine::Vector3{0, 0, 0});
    // The object was created with a rectangle, so its transform is a RectTransform and the
    // downcast holds.
    field->set_textViewport(ScriptRuntime::Ref<NuvroEngine::RectTransform>(static_cast<NuvroEngine::RectTransform*>(viewport->transform().Get())));
    field->set_lineType(RichInputLineType::MultiLineNewline);
    // Five lines 20 apart under a viewport 30 high: a page is two lines.
    Start(u"ab\ncd\nef\ngh\nij", 1);
    // The records are "ab\n" 0-2, "cd\n" 3-5, "ef\n" 6-8, "gh\n" 9-11 and "ij" 12-13. From "b" in
    // the second column a page leads to "f", record 7, and another to "j", record 13, so the
    // column is kept.
    Press(281);
    EXPECT_EQ(field->caretPosition(), 7);
    Press(281);
    EXPECT_EQ(field->caretPosition(), 13);
    // From the fourth line the next page would pass the end: the last line it is.
    Start(u"ab\ncd\nef\ngh\nij", 9);
    Press(281);
    EXPECT_EQ(field->caretPosition(), 12);
    Press(280);
    EXPECT_EQ(field->caretPosition(), 6);
    // With shift the page move takes only the focus, from "e" on the third line to "a" on the
    // first, while the anchor stays at 6.
    Press(280, 0, kShift);
    EXPECT_EQ(field->caretPosition(), 0);
    EXPECT_EQ(field->selectionAnchorPosition(), 6);
}

TEST_F(RichInputFieldTest, AZeroWidthCharacterOnTheTargetLineIsPassedByDistance)
{
    field->set_lineType(RichInputLineType::MultiLineNewline);
    // The second line holds only zero-width spaces and the end record; from b (x 10) the
    // nearest by origin is the first of them, and no division by its width happens.
    Start(u"ab\n\u200B\u200B", 1);
    Press(274);
    // Records 0 to 2 are "ab" and the line feed, so 3 is the first zero-width space. The records
    // on that line share the same origin and are equally far from x 10, and the first of them
    // wins.
    EXPECT_EQ(field->caretPosition(), 3);
}

TEST_F(RichInputFieldTest, HomeAndEndGoToTheLineOrTextEnds)
{
    field->set_lineType(RichInputLineType::MultiLineNewline);
    Start(u"ab\ncd", 4);
    // The caret is on "d", record 4, so the line start is "c" at record 3, right after the line
    // feed, and the line end is the end record 5.
    Press(278);
    EXPECT_EQ(field->caretPosition(), 3);
    EXPECT_EQ(field->stringPosition(), 3);
    Press(279);
    EXPECT_EQ(field->caretPosition(), 5);
    Press(278, 0, kControl);
    EXPECT_EQ(field->caretPosition(), 0);
    // The earlier press left both ends of the selection at 0. With shift added only the focus goes
    // to the end of the text, so the anchor is still 0.
    Press(279, 0, kControl | kShift);
    EXPECT_EQ(field->caretPosition(), 5);
    EXPECT_EQ(field->selectionStringAnchorPosition(), 0);
}
} // namespace
} // namespace RichText
