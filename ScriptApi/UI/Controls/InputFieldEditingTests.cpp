// The input field's editing: the key table, typing through validation, the clipboard,
// the character limit and the composition.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptApi/UI/Controls/InputFieldTestSupport.h"

namespace
{
using namespace NuvroEngine::UI;

using InputFieldEditingTest = InputFieldTestFixture;

// Each case runs on the same field: the old edit ends, Start sets text and selection, the keys are
// queued and one Frame handles them all. Word moves stop just after a separator: in "ab cd,ef"
// ctrl right from 0 finds the space at 2 and stops at 3, then finds the comma at 5 and stops at 6.
// With none ahead it goes to the text's length.
TEST_F(InputFieldEditingTest, KeysEditMoveAndEndTheEdit)
{
    // The arguments of one entry->Key call. Rows that only type a character leave the code 0, so
    // "return" as key 13 ends a single-line edit while a bare '\r' is just a refused character.
    struct Key
    {
        int32_t code;
        char16_t character;
        // Bits that can be combined, as in kControl | kShift, which makes the a key type instead
        // of select.
        int32_t modifiers;
    };
    const struct Case
    {
        const char* what;
        InputField::LineType lineType;
        std::u16string text;
        // The anchor may lie past the focus: 3 and 1 is a selection of "bc" in "abcd" made
        // backwards, and deleting it must still leave "ad" with both positions at 1.
        int32_t anchor;
        int32_t focus;
        std::vector<Key> keys;
        std::u16string expected;
        // Both are 0 in the rows that end the edit, since DeactivateInputField resets the two
        // positions.
        int32_t expectedAnchor;
        int32_t expectedFocus;
        // The number of value change reports. Moving the caret, selecting, a refused character and
        // a deletion with nothing to delete count as 0.
        int changes;
        bool stillFocused;
    } cases[] = {
        {"return in a newline field inserts a line feed", InputField::LineType::MultiLineNewline, u"ab", 1, 1, {{13, u'\r', 0}}, u"a\nb", 2, 2, 1, true},
        {"return in a single-line field ends the edit", InputField::LineType::SingleLine, u"ab", 1, 1, {{13, u'\r', 0}}, u"ab", 0, 0, 0, false},
        {"keypad enter in a submitting field ends the edit", InputField::LineType::MultiLineSubmit, u"ab", 1, 1, {{271, u'\n', 0}}, u"ab", 0, 0, 0, false},
        {"tab, line feed and return typed into one line", InputField::LineType::SingleLine, u"ab", 1, 1, {{0, u'\t', 0}, {0, u'\n', 0}, {0, u'\r', 0}}, u"ab", 1, 1, 0,
         true},
        {"typing replaces the selection", InputField::LineType::SingleLine, u"abcd", 1, 3, {{0, u'x', 0}}, u"axd", 2, 2, 1, true},
        {"backspace at the start", InputField::LineType::SingleLine, u"ab", 0, 0, {{8, 0, 0}}, u"ab", 0, 0, 0, true},
        {"backspace", InputField::LineType::SingleLine, u"ab", 2, 2, {{8, 0, 0}}, u"a", 1, 1, 1, true},
        {"delete at the end", InputField::LineType::SingleLine, u"ab", 2, 2, {{127, 0, 0}}, u"ab", 2, 2, 0, true},
        {"delete keeps the caret", InputField::LineType::SingleLine, u"ab", 0, 0, {{127, 0, 0}}, u"b", 0, 0, 1, true},
        {"delete removes the selection", InputField::LineType::SingleLine, u"abcd", 3, 1, {{127, 0, 0}}, u"ad", 1, 1, 1, true},
        {"left with a selection collapses to its start", InputField::LineType::SingleLine, u"abcd", 3, 1, {{276, 0, 0}}, u"abcd", 1, 1, 0, true},
        {"right with a selection collapses to its end", InputField::LineType::SingleLine, u"abcd", 3, 1, {{275, 0, 0}}, u"abcd", 3, 3, 0, true},
        {"shift left extends", InputField::LineType::SingleLine, u"abcd", 3, 3, {{276, 0, kShift}, {276, 0, kShift}}, u"abcd", 3, 1, 0, true},
        {"up in one line goes to 0", InputField::LineType::SingleLine, u"abcd", 2, 2, {{273, 0, 0}}, u"abcd", 0, 0, 0, true},
        {"down in one line goes to the end", InputField::LineType::SingleLine, u"abcd", 2, 2, {{274, 0, 0}}, u"abcd", 4, 4, 0, true},
        {"ctrl right stops one past the next separator", InputField::LineType::SingleLine, u"ab cd,ef", 0, 0, {{275, 0, kControl}}, u"ab cd,ef", 3, 3, 0, true},
        {"ctrl right twice", InputField::LineType::SingleLine, u"ab cd,ef", 0, 0, {{275, 0, kControl}, {275, 0, kControl}}, u"ab cd,ef", 6, 6, 0, true},
        {"ctrl right without a separator ahead", InputField::LineType::SingleLine, u"ab cd", 3, 3, {{275, 0, kControl}}, u"ab cd", 5, 5, 0, true},
        {"ctrl left goes to the word's start", InputField::LineType::SingleLine, u"ab cd.ef", 7, 7, {{276, 0, kControl}}, u"ab cd.ef", 6, 6, 0, true},
        {"ctrl left from the start of a word", InputField::LineType::SingleLine, u"ab cd.ef", 6, 6, {{276, 0, kControl}}, u"ab cd.ef", 3, 3, 0, true},
        {"home and shift end", InputField::LineType::SingleLine, u"abcd", 2, 2, {{278, 0, 0}, {279, 0, kShift}}, u"abcd", 0, 4, 0, true},
        {"ctrl a selects everything", InputField::LineType::SingleLine, u"abcd", 2, 2, {{97, u'a', kControl}}, u"abcd", 4, 0, 0, true},
        {"shift ctrl a types an a", InputField::LineType::SingleLine, u"b", 1, 1, {{97, u'A', kControl | kShift}}, u"bA", 2, 2, 1, true},
        {"a character the font lacks", InputField::LineType::SingleLine, u"ab", 2, 2, {{0, u'\x1f', 0}}, u"ab", 2, 2, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A case that stays focused would otherwise leak into the next: LateUpdate only drops a
        // focus request when the field already has focus. The end of edit raised here doesn't
        // count, as Start clears the reports.
        field->DeactivateInputField();
        field->set_lineType(c.lineType);
        Start(c.text, c.anchor, c.focus);
        for (const Key& key : c.keys)
            entry->Key(key.code, key.character, key.modifiers);
        Frame();
        EXPECT_EQ(Utf8(c.expected), TextOf());
        EXPECT_EQ(c.expectedAnchor, field->selectionAnchorPosition());
        EXPECT_EQ(c.expectedFocus, field->selectionFocusPosition());
        EXPECT_EQ(size_t(c.changes), listener->changes.size());
        EXPECT_EQ(c.stillFocused, field->isFocused());
        // Ending the edit reports once; a field that is still focused must not have reported at
        // all.
        EXPECT_EQ(c.stillFocused ? 0u : 1u, listener->endEdits.size());
        // The key that ends an edit is the last one in its row, so nothing may be left over in
        // either kind of case.
        EXPECT_TRUE(entry->queue.empty());
    }
}

// The cancel path through DeactivateInputField: the text "xy" is replaced by the one stored at
// focus time before the end of the edit is reported, so the listener gets "start" and not "xy".
TEST_F(InputFieldEditingTest, EscapeEndsTheEditRestoringTheTextFromFocusTime)
{
    // Set before Focus, because the text to restore is stored when the focus is taken.
    field->set_text(System::String::New("start"));
    // Focus and not Start, which would overwrite the selection of the whole text with positions of
    // its own.
    Focus();
    entry->Type(u"xy");
    Frame();
    EXPECT_EQ("xy", TextOf()) << "focus selected everything, typing replaced it";
    entry->Key(27);
    // Queued behind the escape key to show that processing stops there: the z neither reaches the
    // text nor leaves the queue.
    entry->Type(u"z");
    Frame();
    EXPECT_FALSE(field->isFocused());
    EXPECT_TRUE(field->wasCanceled());
    EXPECT_EQ("start", TextOf());
    EXPECT_EQ((Strings{"start"}), listener->endEdits);
    EXPECT_EQ(1u, entry->queue.size()) << "the keys after the end wait for the next frame";
}

TEST_F(InputFieldEditingTest, ClipboardCopiesCutsAndPastes)
{
    Start(u"hello world", 0, 5);
    entry->Key(99, u'c', kControl);
    Frame();
    EXPECT_EQ(u"hello", entry->clipboard);

    // Pasting drops control characters other than tabs and line breaks.
    field->m_CaretPosition = field->m_CaretSelectPosition = 11;
    // Four characters of which three survive: \x01 is dropped, the tab stays. The caret stands at
    // 11, the end of "hello world", so the paste lands behind it.
    entry->clipboard = u"!\x01\t?";
    entry->Key(118, u'v', kControl);
    Frame();
    EXPECT_EQ("hello world!\t?", TextOf());

    // A cut raises the value change even with nothing selected, and on a read-only field.
    listener->changes.clear();
    entry->Key(120, u'x', kControl);
    Frame();
    EXPECT_EQ("hello world!\t?", TextOf());
    EXPECT_EQ(1u, listener->changes.size());
    field->set_readOnly(true);
    // Only one end of the selection moves; the other stays at the end of the text, so everything
    // is selected and the cut has something to copy.
    field->m_CaretPosition = 0;
    entry->Key(120, u'x', kControl);
    entry->Type(u"q");
    Frame();
    EXPECT_EQ("hello world!\t?", TextOf()) << "read-only: nothing cut, nothing typed";
    EXPECT_EQ(u"hello world!\t?", entry->clipboard) << "copying still works";
    // One report from each of the two cuts; the refused q adds none.
    EXPECT_EQ(2u, listener->changes.size());

    field->set_readOnly(false);
    field->set_contentType(InputField::ContentType::Password);
    entry->Key(99, u'c', kControl);
    Frame();
    EXPECT_EQ(u"", entry->clipboard) << "a password is never copied";
}

// With this family kControl no longer starts a shortcut, and modifier 8 takes over its part.
TEST_F(InputFieldEditingTest, TheCommandFamilysCtrlIsTheCommandKey)
{
    host->operatingSystemFamily = 1;
    Start(u"abc", 0, 3);
    // "abc" is selected from 0 to 3, so the c typed here replaces all of it.
    entry->Key(99, u'c', kControl);
    Frame();
    EXPECT_EQ(u"", entry->clipboard) << "control types a c there";
    EXPECT_EQ("c", TextOf());
    // The caret was behind the typed c; moving one end to 0 selects that character for the copy.
    field->m_CaretPosition = 0;
    entry->Key(99, u'c', 8);
    Frame();
    EXPECT_EQ(u"c", entry->clipboard);
}

// Typing first deletes the selection and then checks the limit. "abcd" without its b is "acd",
// three characters against a limit of 2, so the x is refused although the deletion stays.
TEST_F(InputFieldEditingTest, TypingAtTheLimitOverASelectionDeletesItAndReportsOnce)
{
    // A limit lowered below the text's length leaves the text as it is.
    Start(u"abcd", 1, 2);
    field->set_characterLimit(2);
    entry->Type(u"x");
    Frame();
    EXPECT_EQ("acd", TextOf());
    EXPECT_EQ((Strings{"acd"}), listener->changes) << "the deletion is reported, once";
    // Nothing is selected any more, so this x has neither a deletion nor an insertion to report.
    entry->Type(u"x");
    Frame();
    EXPECT_EQ("acd", TextOf());
    EXPECT_EQ(1u, listener->changes.size());

    field->set_characterLimit(4);
    // Puts the caret behind "acd". One place is free under the limit of 4: x takes it, y and z are
    // refused.
    field->m_CaretPosition = field->m_CaretSelectPosition = 3;
    entry->Type(u"xyz");
    Frame();
    EXPECT_EQ("acdx", TextOf()) << "typing stops at the limit";
}

// Character by character: the minus is taken at the start, then 1; a and the point are refused; 2
// is taken; the last minus is refused because it isn't at the start. Three accepted characters
// make three reports.
TEST_F(InputFieldEditingTest, ValidationFiltersTypedCharacters)
{
    field->set_contentType(InputField::ContentType::IntegerNumber);
    Start(u"", 0, 0);
    entry->Type(u"-1a.2-");
    Frame();
    EXPECT_EQ("-12", TextOf());
    EXPECT_EQ(3u, listener->changes.size()) << "a refused character raises nothing";
}

// Append is called directly, without the key queue. The halves of a surrogate pair are refused one
// by one, and a text of 16382 characters takes no more.
TEST_F(InputFieldEditingTest, SurrogatesAndOverlongTextsAppendNothing)
{
    Start(u"", 0, 0);
    field->Append(char16_t(0xD83D));
    field->Append(char16_t(0xDE00));
    EXPECT_EQ("", TextOf());
    field->set_text(System::String::NewUtf16(std::u16string(16382, u'a')));
    field->m_CaretPosition = field->m_CaretSelectPosition = 0;
    // Drops reports from the setup, so that only one raised by Append could show up below.
    listener->changes.clear();
    field->Append(u'b');
    EXPECT_EQ(16382, field->text()->Length());
    EXPECT_TRUE(listener->changes.empty());
    field->set_text(System::String::NewUtf16(std::u16string(16381, u'a')));
    field->Append(u'b');
    EXPECT_EQ(16382, field->text()->Length()) << "16381 characters still take one more";
}

TEST_F(InputFieldEditingTest, WithAnOnScreenKeyboardKeysAndPasteChangeNothing)
{
    // Has to come before Start, as the choice between keyboard and in-place editing is made when
    // the focus is taken.
    entry->platform = 8;
    Start(u"ab", 2, 2);
    entry->clipboard = u"zz";
    entry->Type(u"cd");
    entry->Key(118, u'v', kControl);
    Frame();
    EXPECT_EQ("ab", TextOf());
    EXPECT_TRUE(listener->changes.empty());
}

// Public positions include the composition's length, the stored ones don't: 1 in "ab" reads as 1 +
// 2 = 3 while "xy" is composed. The composition appears in the label only, never in the field's
// text.
TEST_F(InputFieldEditingTest, ACompositionShiftsThePositionsAndShowsAtTheAnchor)
{
    Start(u"ab", 1, 1);
    source->composition = u"xy";
    EXPECT_EQ(3, field->caretPosition());
    // If this write were taken, the position would read 0 + 2 = 2 below.
    field->set_caretPosition(0);
    EXPECT_EQ(3, field->caretPosition()) << "writes wait for the composition to end";
    // An event with neither code nor character: the frame has something to process, but nothing to
    // type.
    entry->Key(0, 0);
    Frame();
    EXPECT_EQ("axyb", Label());
    EXPECT_EQ("ab", TextOf());
    source->composition.clear();
    field->set_caretPosition(0);
    EXPECT_EQ(0, field->caretPosition());
}

// The lines start at 0, 4 and 7. From column 2 of the first, down gives 4 + 2 = 6, which is also
// the end of "de", and down again gives 7 + 2 = 9. All lines fit the 50 wide rect at 10 a
// character, so none wraps.
TEST_F(InputFieldEditingTest, MultiLineUpAndDownKeepTheColumn)
{
    field->set_lineType(InputField::LineType::MultiLineNewline);
    Start(u"abc\nde\nfghi", 2, 2);
    field->ForceLabelUpdate();
    entry->Key(274);
    Frame();
    EXPECT_EQ(6, field->caretPosition()) << "the second line is shorter: its end";
    entry->Key(274);
    Frame();
    EXPECT_EQ(9, field->caretPosition());
    entry->Key(273, 0, kShift);
    Frame();
    EXPECT_EQ(6, field->caretPosition());
    EXPECT_EQ(9, field->selectionAnchorPosition());
    // The selection runs from 6 to 9. Collapsing to 6 and then going up gives 2; going up from 9
    // would have given 6.
    entry->Key(273);
    Frame();
    EXPECT_EQ(2, field->caretPosition()) << "a selection first collapses to its start";
    entry->Key(273);
    Frame();
    EXPECT_EQ(0, field->caretPosition()) << "up on the first line goes to its start";
}
} // namespace
