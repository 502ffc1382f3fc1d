/*
 * Checks that input events start from known defaults and that copies and assignments carry all
 * fields while each record keeps its own command-name text. MakeFilled supplies a record with
 * values unlike the defaults, and ExpectSameFields compares two records field by field.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Misc/InputEvent.h"

namespace
{
// Each field differs from what the constructor sets, so a field forgotten by a copy shows up as a
// mismatch, even the flag.
InputEvent MakeFilled(const char* command)
{
    InputEvent event(2);
    event.type = 4;
    event.mousePosition = Vector2f(10.5f, 20.0f);
    event.delta = Vector2f(-1.0f, 2.0f);
    event.button = 1;
    event.modifiers = 0x5;
    event.pressure = 0.75f;
    event.clickCount = 3;
    event.character = 'a';
    event.keyCode = 97;
    event.flag = true;
    event.SetCommandName(command);
    return event;
}

void ExpectSameFields(const InputEvent& expected, const InputEvent& actual)
{
    EXPECT_EQ(expected.type, actual.type);
    EXPECT_EQ(expected.mousePosition, actual.mousePosition);
    EXPECT_EQ(expected.delta, actual.delta);
    EXPECT_EQ(expected.button, actual.button);
    EXPECT_EQ(expected.modifiers, actual.modifiers);
    EXPECT_EQ(expected.pressure, actual.pressure);
    EXPECT_EQ(expected.clickCount, actual.clickCount);
    EXPECT_EQ(expected.character, actual.character);
    EXPECT_EQ(expected.keyCode, actual.keyCode);
    EXPECT_EQ(expected.displayIndex, actual.displayIndex);
    EXPECT_EQ(expected.flag, actual.flag);
    // Compares the characters, not the pointers, and treats a null name as equal to an empty one.
    EXPECT_STREQ(expected.GetCommandName(), actual.GetCommandName());
}
}

TEST(InputEventTest, NewRecordHasDefaults)
{
    InputEvent event(3);
    EXPECT_EQ(11, event.type);
    EXPECT_EQ(3, event.displayIndex);
    EXPECT_EQ(Vector2f(0.0f, 0.0f), event.mousePosition);
    EXPECT_EQ(Vector2f(0.0f, 0.0f), event.delta);
    EXPECT_EQ(0, event.button);
    EXPECT_EQ(0u, event.modifiers);
    EXPECT_EQ(0.0f, event.pressure);
    EXPECT_EQ(0, event.clickCount);
    EXPECT_EQ(0, event.character);
    EXPECT_EQ(0u, event.keyCode);
    EXPECT_EQ(nullptr, event.commandName);
    EXPECT_STREQ("", event.GetCommandName());
    EXPECT_FALSE(event.flag);
}

TEST(InputEventTest, CopiesOwnIndependentCommandNames)
{
    InputEvent* source = CreateStandaloneInputEvent(0);
    *source = MakeFilled("Copy");
    // The temporary assigned to the source has already freed its own "Copy" by now, so the source
    // must hold a duplicate.
    InputEvent copy(*source);
    ExpectSameFields(*source, copy);
    ASSERT_NE(nullptr, copy.commandName);
    // Compares addresses: equal text in two separate blocks is what lets both destructors free
    // their own.
    EXPECT_NE(source->commandName, copy.commandName);

    // Destroying or reassigning either side leaves the other's text intact.
    InputEvent assigned(9);
    // Starts from display 9 and ends with the source's 2, as assignment replaces the display index
    // too.
    assigned = *source;
    ExpectSameFields(*source, assigned);
    DestroyStandaloneInputEvent(source);
    EXPECT_STREQ("Copy", copy.GetCommandName());
    EXPECT_STREQ("Copy", assigned.GetCommandName());
    copy = MakeFilled("Paste");
    EXPECT_STREQ("Copy", assigned.GetCommandName());
    EXPECT_STREQ("Paste", copy.GetCommandName());
}

TEST(InputEventTest, AssignmentFromRecordWithoutNameAndToItself)
{
    InputEvent named = MakeFilled("SelectAll");
    InputEvent plain(1);
    // Assigning from a nameless record must drop "SelectAll" and leave null, not an empty string.
    named = plain;
    EXPECT_EQ(nullptr, named.commandName);
    ExpectSameFields(plain, named);

    InputEvent self = MakeFilled("Delete");
    char* before = self.commandName;
    InputEvent& alias = self;
    self = alias;
    // The same address shows that self-assignment returned early, with the text neither freed nor
    // duplicated.
    EXPECT_EQ(before, self.commandName);
    EXPECT_STREQ("Delete", self.GetCommandName());
    EXPECT_EQ(4, self.type);
}

TEST(InputEventTest, DuplicateEndsAtTheFirstZeroByte)
{
    // The array holds 11 bytes, but strlen stops at 3, so SetCommandName copies just "Cut" and its
    // terminator, and the copy constructor does the same.
    const char text[] = "Cut\0Hidden";
    InputEvent event(0);
    event.SetCommandName(text);
    InputEvent copy(event);
    EXPECT_EQ(3u, std::strlen(copy.commandName));
    EXPECT_STREQ("Cut", copy.commandName);
}
