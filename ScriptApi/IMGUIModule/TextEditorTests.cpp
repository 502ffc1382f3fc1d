// The text editor on its own: operations by number, index rules around surrogate pairs,
// word and paragraph selection by the mouse, the copy buffer and the key bindings.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/IMGUIModule/Event.h"
#include "ScriptApi/IMGUIModule/GUIUtility.h"
#include "ScriptApi/IMGUIModule/TextEditor.h"
#include "ScriptApi/IMGUIModule/TextEditorTestFixture.h"

namespace
{
using NuvroEngine::Event;
using NuvroEngine::GUIUtility;
using NuvroEngine::TextEditOperation;
using NuvroEngine::TextEditor;
using NuvroEngine::Vector2;
using ScriptRuntime::Ref;
using Op = TextEditOperation;

using TextEditorTest = TextEditorFixture;

// One character stored as two UTF-16 units, so stepping over it moves an index by 2.
const std::u16string kEmoji = u"\U0001F600";

// Runs each operation on a fresh editor and checks the text, both ends of the selection and the
// returned flag. Most moves carry the anchor along with the cursor, while the extending ones leave
// it behind: from 1/1 in "ab\ncd", CaretDown gives 4/4 and ExtendDown 4/1.
TEST_F(TextEditorTest, OperationsMoveTheEndsOfTheSelectionAndEditTheText)
{
    // Neighbouring rows pin down differences that are easy to lose. In "one two", CaretWordRight
    // stops at the word's end, 3, but CaretNextWordStart also skips the space and stops at 4.
    // DeleteWordForward removes up to that second point, which leaves "two" and not " two".
    const struct
    {
        std::u16string text;
        int32_t cursor, anchor;
        Op operation;
        std::u16string edited;
        int32_t cursorAfter, anchorAfter;
        bool changed;
    } cases[] = {
        {u"ab", 0, 0, Op::DeleteBackward, u"ab", 0, 0, false},
        {u"a" + kEmoji, 3, 3, Op::DeleteBackward, u"a", 1, 1, true},  // both units of the pair
        {kEmoji + u"b", 0, 0, Op::CaretRight, kEmoji + u"b", 2, 2, false},
        {kEmoji + u"b", 0, 0, Op::DeleteForward, u"b", 0, 0, true},
        {u"abcd", 1, 3, Op::DeleteForward, u"ad", 1, 1, true},
        {u"abcd", 3, 1, Op::CaretLeft, u"abcd", 1, 1, false},  // a selection collapses to its start
        {u"abcd", 1, 3, Op::CaretRight, u"abcd", 3, 3, false},
        {u"one two", 0, 0, Op::CaretWordRight, u"one two", 3, 3, false},
        {u"one two", 0, 0, Op::CaretNextWordStart, u"one two", 4, 4, false},
        {u"it's here", 0, 0, Op::CaretWordRight, u"it's here", 4, 4, false},  // the apostrophe is part of the word
        {u"it's here", 0, 0, Op::CaretNextWordStart, u"it's here", 5, 5, false},
        {u"a\rb", 1, 1, Op::CaretNextWordStart, u"a\rb", 1, 1, false},  // other white space stops it
        {u"a\tb", 1, 1, Op::CaretNextWordStart, u"a\tb", 2, 2, false},
        {u"one two", 7, 7, Op::CaretWordLeft, u"one two", 4, 4, false},
        {u"one two", 7, 7, Op::CaretPrevWordEnd, u"one two", 4, 4, false},
        {u"one two", 7, 7, Op::DeleteWordBackward, u"one ", 4, 4, true},
        {u"one two", 0, 0, Op::DeleteWordForward, u"two", 0, 0, true},
        {u"one two", 7, 7, Op::DeleteWordForward, u"one two", 7, 7, false},
        {u"ab\ncd", 5, 5, Op::DeleteToLineStart, u"ab\n", 3, 3, true},
        {u"ab\ncd", 3, 3, Op::DeleteToLineStart, u"ab\ncd", 3, 3, false},
        {u"ab\ncd", 4, 4, Op::CaretLineStart, u"ab\ncd", 3, 3, false},
        {u"ab\ncd", 1, 1, Op::CaretLineEnd, u"ab\ncd", 2, 2, false},
        {u"ab\n\ncd", 6, 6, Op::CaretParagraphBackward, u"ab\n\ncd", 4, 4, false},
        {u"ab\ncd", 0, 0, Op::CaretParagraphForward, u"ab\ncd", 2, 2, false},
        {u"abc", 1, 1, Op::SelectEverything, u"abc", 0, 3, false},
        {u"abc", 2, 0, Op::ExtendTextEnd, u"abc", 3, 0, false},
        {u"abc", 2, 0, Op::CollapseSelection, u"abc", 2, 2, false},
        // Measured: ten points a character, twenty a line.
        {u"ab\ncd", 4, 4, Op::CaretUp, u"ab\ncd", 1, 1, false},
        {u"ab\ncd", 1, 1, Op::CaretDown, u"ab\ncd", 4, 4, false},
        {u"ab\ncd", 1, 1, Op::ExtendDown, u"ab\ncd", 4, 1, false},
        {u"ab cd\nef", 4, 4, Op::CaretVisualLineStart, u"ab cd\nef", 0, 0, false},
        {u"ab cd\nef", 1, 1, Op::CaretVisualLineEnd, u"ab cd\nef", 5, 5, false},
        {u"ab cd\nef", 4, 2, Op::ExtendVisualLineStartBoth, u"ab cd\nef", 0, 4, false},
    };
    // The vertical moves rest on the fixture's grid: index 4 of "ab\ncd" sits at (10, 20), and one
    // line higher (10, 0) maps back to index 1.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "operation " << int32_t(c.operation) << " at " << c.cursor << "/" << c.anchor << " in "
                                        << System::String::NewUtf16(c.text)->ToUtf8());
        // Every row uses a multi-line editor, since many of the texts hold line feeds.
        Ref<TextEditor> editor = MakeEditor(c.text, c.cursor, c.anchor, true);
        // The result tells whether the text was edited, not whether the operation did something:
        // plain moves return false, and so does a deletion with nothing to delete, such as
        // DeleteToLineStart at a line's start.
        EXPECT_EQ(c.changed, editor->RunOperation(int32_t(c.operation)));
        EXPECT_EQ(c.edited, TextOf(*editor));
        EXPECT_EQ(c.cursorAfter, editor->cursorIndex());
        EXPECT_EQ(c.anchorAfter, editor->anchorIndex());
    }
    // A number without an operation must leave the cursor alone, return false and write one
    // ordinary log entry that contains the number.
    for (int32_t unknown : {8, 24, 46, -1})
    {
        // Created inside the loop so that the expected count of one applies to each number
        // separately.
        LogCapture log;
        Ref<TextEditor> editor = MakeEditor(u"abc", 1, 1);
        EXPECT_FALSE(editor->RunOperation(unknown));
        EXPECT_EQ(1, log.CountOfType(kLogTypeLog)) << unknown;
        EXPECT_TRUE(log.Contains(std::to_string(unknown))) << "the message names the operation";
        EXPECT_EQ(1, editor->cursorIndex());
    }
}

// An index between the two units of a pair moves forward past it, from 2 to 3 and not back to 1.
// Out-of-range values stop at the nearest end of the text, here 0 or 4.
TEST_F(TextEditorTest, IndicesStayInTheTextAndNeverInsideASurrogatePair)
{
    const std::u16string text = u"a" + kEmoji + u"b";  // the pair's units are 1 and 2
    const struct
    {
        int32_t given, kept;
    } cases[] = {{2, 3}, {1, 1}, {-5, 0}, {99, 4}, {4, 4}};
    for (const auto& c : cases)
    {
        Ref<TextEditor> editor = MakeEditor(text, 0, 0);
        editor->set_cursorIndex(c.given);
        editor->set_anchorIndex(c.given);
        EXPECT_EQ(c.kept, editor->cursorIndex()) << c.given;
        EXPECT_EQ(c.kept, editor->anchorIndex()) << c.given;
    }
    // Both ends start beyond the length of the replacement, so setting the text must correct them
    // without any call to the index setters.
    Ref<TextEditor> editor = MakeEditor(text, 4, 3);
    editor->set_text(System::String::NewUtf16(u"a"));
    EXPECT_EQ(1, editor->cursorIndex()) << "a shorter text pulls both ends in";
    EXPECT_EQ(1, editor->anchorIndex());
    // A null text has to behave like an empty one, with the cursor back at 0.
    editor->set_text(nullptr);
    EXPECT_EQ(u"", TextOf(*editor));
    EXPECT_EQ(0, editor->cursorIndex());
}

// Selecting "two" leaves the cursor at its end, 7, and the anchor at 4. The first ExtendLeft swaps
// them and then steps from 4 to 3, so the word stays selected. A second swap would put the cursor
// back at 7 and step it to 6, which is why the next call must simply continue to 2.
TEST_F(TextEditorTest, ASelectedWordGrowsTowardsTheSideItIsExtendedTo)
{
    Ref<TextEditor> editor = MakeEditor(u"one two three", 5, 5);
    editor->SelectWordAtCursor();
    EXPECT_EQ(7, editor->cursorIndex());
    EXPECT_EQ(4, editor->anchorIndex());
    editor->RunOperation(int32_t(Op::ExtendLeft));
    EXPECT_EQ(3, editor->cursorIndex()) << "the ends swap first, so the selection grows to the left";
    EXPECT_EQ(7, editor->anchorIndex());
    editor->RunOperation(int32_t(Op::ExtendLeft));
    EXPECT_EQ(2, editor->cursorIndex()) << "only right after the word was selected";
}

// The paragraphs start at 0, 3 and 7. Selecting "bbb" takes its line feed along, hence cursor 7,
// while the drag to the earlier paragraph ends the selection at 6, before that feed.
TEST_F(TextEditorTest, ATripleClickedParagraphIsDraggedByWholeParagraphs)
{
    // Paragraphs "aa", "bbb" and "cc"; the click lands in "bbb".
    const std::u16string text = u"aa\nbbb\ncc";
    // On the fixture's grid the first point maps to index 1, inside "aa", and the second to index
    // 8, inside "cc". Neither is a paragraph edge, so the expected ends can only come from
    // snapping.
    const struct
    {
        Vector2 dragTo;
        int32_t cursor, anchor;
    } cases[] = {
        {Vector2{10.0f, 0.0f}, 0, 6},   // up: from the start of "aa" to the end of "bbb", its line feed left out
        {Vector2{10.0f, 40.0f}, 9, 3},  // down: from the start of "bbb" to the end of "cc"
    };
    for (const auto& c : cases)
    {
        // A new editor for each direction, because a drag changes the ends that the next one would
        // start from.
        Ref<TextEditor> editor = MakeEditor(text, 4, 4, true);
        editor->SelectParagraphAtCursor();
        EXPECT_EQ(7, editor->cursorIndex());
        EXPECT_EQ(3, editor->anchorIndex());
        editor->SetDragSelectsWholeUnits(true);
        // Unit 1 snaps to paragraphs; the word drag test passes 0.
        editor->SetDragSnapUnit(1);
        editor->ExtendSelectionTo(c.dragTo);
        EXPECT_EQ(c.cursor, editor->cursorIndex()) << c.dragTo.y;
        EXPECT_EQ(c.anchor, editor->anchorIndex()) << c.dragTo.y;
    }
}

TEST_F(TextEditorTest, CopyCutAndPasteGoThroughTheSystemCopyBuffer)
{
    // Dereferences the buffer without a null check, so it must hold a string whenever this is
    // called.
    auto buffer = [] { return std::u16string(GUIUtility::systemCopyBuffer()->View()); };
    auto setBuffer = [](const std::u16string& text) { GUIUtility::set_systemCopyBuffer(System::String::NewUtf16(text)); };

    // The cursor lies before the anchor here, so copying has to take the range from the lower to
    // the higher end whichever of them the cursor is.
    Ref<TextEditor> editor = MakeEditor(u"hello world", 0, 5);
    editor->RunOperation(int32_t(Op::Copy));
    EXPECT_EQ(u"hello", buffer());
    EXPECT_TRUE(editor->RunOperation(int32_t(Op::Cut)));
    EXPECT_EQ(u" world", TextOf(*editor));

    Ref<TextEditor> password = MakeEditor(u"secret", 0, 6);
    password->m_IsPassword = true;
    // A known value goes in first, so that an unwanted copy would show as a changed buffer.
    setBuffer(u"kept");
    password->Copy();
    // Cut must refuse as a whole: removing the text without copying it would lose it.
    EXPECT_FALSE(password->Cut());
    EXPECT_EQ(u"kept", buffer()) << "a password is never copied";
    EXPECT_EQ(u"secret", TextOf(*password));

    const struct
    {
        // A carriage return followed by a line feed counts as one break, so it turns into a single
        // space and not two.
        std::u16string pasted;
        bool multiline;
        std::u16string edited;
    } cases[] = {
        {u"one\ntwo", false, u"aone twob"},   // a single line joins pasted lines with a space
        {u"one\r\ntwo", false, u"aone twob"},
        {u"one\rtwo", false, u"aone twob"},
        {u"one\ntwo", true, u"aone\ntwob"},
    };
    for (const auto& c : cases)
    {
        setBuffer(c.pasted);
        Ref<TextEditor> target = MakeEditor(u"ab", 1, 1, c.multiline);
        EXPECT_TRUE(target->RunOperation(int32_t(Op::Paste)));
        EXPECT_EQ(c.edited, TextOf(*target));
        // Each pasted text ends up 7 units long, so inserting it at 1 puts the cursor at 8 in all
        // rows, with nothing left selected.
        EXPECT_EQ(8, target->cursorIndex());
        EXPECT_EQ(8, target->anchorIndex());
    }
    // Pasting an empty buffer is no edit: it returns false and the text stays as it was.
    setBuffer(u"");
    Ref<TextEditor> target = MakeEditor(u"ab", 1, 1);
    EXPECT_FALSE(target->Paste());
    EXPECT_EQ(u"ab", TextOf(*target));
}

// The extra bits are added to those the key string produced, so "#left" with caps lock carries
// both modifiers.
Ref<Event> Key(const char* key, int32_t extraModifiers = 0)
{
    Ref<Event> event = Event::ParseKeyString(System::String::New(key));
    event->set_modifiers(event->modifiers() | extraModifiers);
    return event;
}

// The caps lock bit must not hide a binding: "left" moves from 2 to 1 with and without it, and
// "#left" still extends, leaving the anchor at 2. An unbound key such as "x" returns false and
// moves nothing.
TEST_F(TextEditorTest, BoundKeysRunTheirOperationWhateverTheCapsLockAndKeepTheEventsModifiers)
{
    const struct
    {
        const char* key;
        int32_t capsLock;
        bool bound;
        int32_t cursor, anchor;
    } cases[] = {
        {"left", 0, true, 1, 1},
        {"left", 0x20, true, 1, 1},
        {"#left", 0x20, true, 1, 2},
        {"^a", 0, true, 0, 3},        // select everything
        {"^left", 0, true, 0, 0},
        {"backspace", 0x20, true, 1, 1},
        {"x", 0, false, 2, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.capsLock);
        Ref<TextEditor> editor = MakeEditor(u"abc", 2, 2);
        Ref<Event> event = Key(c.key, c.capsLock);
        // Read before the call, because the editor gets the same event object. If the lookup masks
        // the caps lock bit on it, the bit has to be back afterwards for whoever handles the event
        // next.
        const int32_t modifiers = event->modifiers();
        EXPECT_EQ(c.bound, editor->TryKeyBinding(event));
        EXPECT_EQ(modifiers, event->modifiers());
        EXPECT_EQ(c.cursor, editor->cursorIndex());
        EXPECT_EQ(c.anchor, editor->anchorIndex());
    }
}

TEST_F(TextEditorTest, TheFirstOperatingSystemFamilyBindsItsOwnKeys)
{
    // Set before any editor is made or key looked up; SetUp returns it to 0 for the next test.
    s_Family = 1;
    // "^a" selected everything under family 0; here it moves to the line's start and "%a" selects
    // everything instead.
    const struct
    {
        const char* key;
        int32_t cursor, anchor;
    } cases[] = {
        {"^a", 0, 0},   // the line's start
        {"%a", 0, 3},   // everything
        {"^e", 3, 3},
        {"left", 1, 1},
    };
    for (const auto& c : cases)
    {
        Ref<TextEditor> editor = MakeEditor(u"abc", 2, 2);
        EXPECT_TRUE(editor->TryKeyBinding(Key(c.key))) << c.key;
        EXPECT_EQ(c.cursor, editor->cursorIndex()) << c.key;
        EXPECT_EQ(c.anchor, editor->anchorIndex()) << c.key;
    }
}

// Starting from 2/2 in "abc", gaining focus gives 0/3 on a single line, the whole text selected,
// and 0/0 on several lines, with nothing selected.
TEST_F(TextEditorTest, AGainedFocusSelectsASingleLineAndPutsAMultiLineCursorFirst)
{
    const int32_t id = 987654;
    for (bool multiline : {false, true})
    {
        Ref<TextEditor> editor = MakeEditor(u"abc", 2, 2, multiline);
        editor->m_ScrollOffset = Vector2{30.0f, 0.0f};
        // Changing the keyboard control does not reach the editor by itself; the UpdateFocus call
        // after it notices the change and updates m_HasFocus.
        GetGUIStateForDisplay(0)->SetKeyboardControl(id);
        editor->UpdateFocus();
        EXPECT_TRUE(editor->m_HasFocus);
        EXPECT_EQ(0, editor->cursorIndex()) << multiline;
        EXPECT_EQ(multiline ? 0 : 3, editor->anchorIndex()) << multiline;
        GetGUIStateForDisplay(0)->SetKeyboardControl(0);
        editor->UpdateFocus();
        EXPECT_FALSE(editor->m_HasFocus);
        EXPECT_EQ(0.0f, editor->m_ScrollOffset.x) << "losing focus scrolls back";
    }
    // Text narrower than the field never scrolls sideways.
    Ref<TextEditor> editor = MakeEditor(u"abc", 3, 3);
    editor->m_ScrollOffset = Vector2{30.0f, 0.0f};
    // The setter alone has to correct the scroll, as no refresh is called here: 30 points of text
    // fit in 200, so the offset of 30 drops to 0.
    editor->set_position(NuvroEngine::Rect{0.0f, 0.0f, 200.0f, 20.0f});
    EXPECT_EQ(0.0f, editor->m_ScrollOffset.x);
}

// The offset changes by the smallest amount that shows the cursor. With a width of 50, cursor 7
// sits at x = 70 and needs 70 - 50 = 20. Cursor 7 in the four-line text has its line's bottom at
// 80, which needs 80 - 40 = 40.
TEST_F(TextEditorTest, TextWiderOrTallerThanTheFieldScrollsOnlyToBringTheCursorIntoView)
{
    const struct
    {
        const char* name;
        std::u16string text;
        float width, height;
        int32_t cursor;
        Vector2 scrolled;
        // Without this request the cursor's place is ignored, but the limits still hold: 33 stays
        // because 100 points of text allow up to 50, whereas 70 is cut to 80 - 40 = 40.
        bool keepVisible;
        Vector2 expected;
    } cases[] = {
        {"the end of a long line", u"abcdefghij", 50, 20, 10, {0, 0}, true, {50, 0}},
        {"back to its start", u"abcdefghij", 50, 20, 0, {50, 0}, true, {0, 0}},
        {"a cursor in view stays", u"abcdefghij", 50, 20, 3, {0, 0}, true, {0, 0}},
        {"just past the right edge", u"abcdefghij", 50, 20, 7, {0, 0}, true, {20, 0}},
        {"left alone unless asked", u"abcdefghij", 50, 20, 10, {33, 0}, false, {33, 0}},
        {"a narrow text never scrolls", u"abc", 50, 20, 3, {33, 0}, true, {0, 0}},
        {"the last of four lines", u"a\nb\nc\nd", 50, 40, 7, {0, 0}, true, {0, 40}},
        {"back to the first line", u"a\nb\nc\nd", 50, 40, 0, {0, 40}, true, {0, 0}},
        {"never past the text's end", u"a\nb\nc\nd", 50, 40, 7, {0, 70}, false, {0, 40}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<TextEditor> editor = MakeEditor(c.text, c.cursor, c.cursor, true);
        // Written to the field directly because set_position adjusts the scroll too; this way
        // RefreshScrollOffset is the only call that can change the offset.
        editor->m_Position = NuvroEngine::Rect{0.0f, 0.0f, c.width, c.height};
        editor->m_ScrollOffset = c.scrolled;
        editor->m_KeepCursorVisible = c.keepVisible;
        editor->RefreshScrollOffset();
        EXPECT_EQ(c.expected.x, editor->m_ScrollOffset.x);
        EXPECT_EQ(c.expected.y, editor->m_ScrollOffset.y);
        // The request lasts for one refresh. If it stayed set, each later refresh would pull the
        // view back to the cursor.
        EXPECT_FALSE(editor->m_KeepCursorVisible);
    }
}

TEST_F(TextEditorTest, ADoubleClickedWordIsDraggedByWholeWords)
{
    // "one two three": the click selects "two" (4 to 7) and the drag is anchored at the
    // selection's cursor end, 7, the space after it; each end snaps to its class's edge.
    const struct
    {
        Vector2 dragTo;
        int32_t cursor, anchor;
    } cases[] = {
        {Vector2{100.0f, 0.0f}, 13, 7},  // right into "three": to its end
        {Vector2{10.0f, 0.0f}, 0, 8},    // left into "one": to its start, the space run kept
    };
    // The points map to index 10, inside "three", and index 1, inside "one". The cursor snaps
    // outwards to 13 or 0; in the leftward drag the anchor also moves from 7 to 8, past the space.
    for (const auto& c : cases)
    {
        Ref<TextEditor> editor = MakeEditor(u"one two three", 5, 5);
        editor->SelectWordAtCursor();
        editor->SetDragSnapUnit(0);
        editor->SetDragSelectsWholeUnits(true);
        editor->ExtendSelectionTo(c.dragTo);
        EXPECT_EQ(c.cursor, editor->cursorIndex()) << c.dragTo.x;
        EXPECT_EQ(c.anchor, editor->anchorIndex()) << c.dragTo.x;
    }
}
} // namespace
