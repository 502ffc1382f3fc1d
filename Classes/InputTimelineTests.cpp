/*
 * Feeds JSON text to the timeline parser and checks the events it fills in or the exact message it
 * fails with, then plays parsed timelines through a cursor at chosen clock times. The failure
 * tests are tables: a loop runs each row with a fresh timeline and error string, and in the tables
 * that mix good and bad input an empty expected message means the parse must succeed. The
 * lifecycle, touch and key code tables hold only the part that varies, and their loops build the
 * full JSON around it. Messages are compared word for word, so a change to the parser's wording
 * has to be made here as well.
 */
#include "Classes/InputTimeline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Measures the text with strlen, so it must end in a null character and is read only up to the
// first one. The nesting test passes its own length to ParseInputTimeline instead.
bool ParseTimelineText(const char* text, InputTimeline& timeline, std::string& error)
{
    return ParseInputTimeline(text, std::strlen(text), timeline, error);
}

TEST(InputTimelineTest, ReadsEveryKindOfEntryInOrder)
{
    // The order matters beyond the indexes checked below: entries 0 and 1 share time 0.5, so equal
    // times count as in order, and entries 6 to 9 walk one full trip to the background and back,
    // the only kind of sequence the parser accepts.
    const char* text = R"({"events": [
        {"time": 0.5, "type": "touch", "phase": "began", "finger": 2, "x": 100, "y": 200.5},
        {"time": 0.5, "type": "touch", "phase": "ended", "finger": 2},
        {"time": 1, "type": "key", "input": "a", "modifiers": 131072},
        {"time": 1, "type": "acceleration", "x": 0, "y": -1, "z": 0.25},
        {"time": 1.2, "type": "key", "code": 303, "pressed": true},
        {"time": 1.5, "type": "pad", "button": "leftShoulder", "pressed": true},
        {"time": 2, "type": "resignActive"}, {"time": 2.5, "type": "background"},
        {"time": 3, "type": "foreground"}, {"time": 3.5, "type": "becomeActive"},
        {"time": 4, "type": "memoryWarning"},
        {"time": 4.5, "type": "openURL", "url": "nuvro://battle?id=3"},
        {"time": 5, "type": "screens", "count": 2},
        {"time": 5.5, "type": "rotation", "orientation": 3}]})";
    InputTimeline timeline;
    std::string error;
    ASSERT_TRUE(ParseTimelineText(text, timeline, error)) << error;
    // Stops the test here on a wrong size, because the checks below index up to events[13].
    ASSERT_EQ(timeline.events.size(), 14u);
    const TimelineEvent& touch = timeline.events[0];
    EXPECT_EQ(touch.type, TimelineEventType::kTouch);
    EXPECT_EQ(touch.phase, TimelineTouchPhase::kBegan);
    EXPECT_EQ(touch.finger, 2);
    EXPECT_DOUBLE_EQ(touch.y, 200.5);
    EXPECT_EQ(timeline.events[2].text, "a");
    EXPECT_EQ(timeline.events[2].modifiers, 131072);
    // Key codes start at 1, so a count of 0 is free to mark an entry of input text; a reader of
    // the events can tell the two forms of key entry apart by it.
    EXPECT_EQ(timeline.events[2].count, 0) << "an entry of input text names no key code";
    EXPECT_DOUBLE_EQ(timeline.events[3].z, 0.25);
    EXPECT_EQ(timeline.events[4].type, TimelineEventType::kKey);
    EXPECT_EQ(timeline.events[4].count, 303);
    EXPECT_TRUE(timeline.events[4].pressed);
    EXPECT_TRUE(timeline.events[4].text.empty());
    EXPECT_TRUE(timeline.events[5].pressed);
    // The button's name is turned into its enum value and kept in count, here 4 for kLeftShoulder,
    // so reordering TimelinePadButton changes the stored numbers.
    EXPECT_EQ(timeline.events[5].count, int(TimelinePadButton::kLeftShoulder));
    EXPECT_EQ(timeline.events[11].type, TimelineEventType::kOpenURL);
    EXPECT_EQ(timeline.events[11].text, "nuvro://battle?id=3");
    // The orientation shares the count field with screen counts, pad buttons and key codes, so
    // count means nothing until type has been looked at.
    EXPECT_EQ(timeline.events[13].count, 3);
}

TEST(InputTimelineTest, BadEntriesFailNamingTheEntry)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    // Entries are numbered from 0 in the messages, and faults of the file as a whole carry no
    // entry number. Several rows sit one step outside a limit: finger 128 when 127 is the last,
    // acceleration 17 against 16, orientation 5 against 4, key codes 0 and 323 around 1 to 322. A
    // time out of order is printed with six decimals, while an out of range value is printed in
    // short form, such as -1.
    const Case cases[] = {
        {R"({"events": [{"time": 1, "type": "memoryWarning"}, {"time": 0.5, "type": "memoryWarning"}]})", "entry 1: time 0.500000 is before the previous entry's 1.000000"},
        {R"({"events": [{"type": "memoryWarning"}]})", "entry 0: \"time\" is missing"},
        {R"({"events": [{"time": -1, "type": "memoryWarning"}]})", "entry 0: \"time\" is out of range (-1)"},
        {R"({"events": [{"time": 0, "type": "shake"}]})", "entry 0: unknown type \"shake\""},
        {R"({"events": [{"time": 0, "type": "touch", "phase": "began", "finger": 128, "x": 1, "y": 1}]})", "entry 0: \"finger\" is out of range (128)"},
        {R"({"events": [{"time": 0, "type": "touch", "phase": "began", "finger": 0, "x": -3, "y": 1}]})", "entry 0: \"x\" is out of range (-3)"},
        {R"({"events": [{"time": 0, "type": "touch", "phase": "began", "finger": 0, "y": 1}]})", "entry 0: \"x\" is missing"},
        {R"({"events": [{"time": 0, "type": "touch", "phase": "lifted", "finger": 0}]})", "entry 0: unknown touch phase \"lifted\""},
        {R"({"events": [{"time": 0, "type": "acceleration", "x": 0, "y": 17, "z": 0}]})", "entry 0: \"y\" is out of range (17)"},
        {R"({"events": [{"time": 0, "type": "rotation", "orientation": 5}]})", "entry 0: \"orientation\" is out of range (5)"},
        {R"({"events": [{"time": 0, "type": "screens", "count": 0}]})", "entry 0: \"count\" is out of range (0)"},
        {R"({"events": [{"time": 0, "type": "openURL", "url": ""}]})", "entry 0: \"url\" is empty"},
        {R"({"events": [{"time": 0, "type": "pad", "button": "a", "pressed": 1}]})", "entry 0: \"pressed\" is not true or false"},
        {R"({"events": [{"time": 0, "type": "pad", "button": "start", "pressed": true}]})", "entry 0: unknown pad button \"start\""},
        {R"({"events": [{"time": "soon", "type": "memoryWarning"}]})", "entry 0: \"time\" is not a number"},
        {R"({"events": [{"time": 0, "type": "key", "code": 0, "pressed": true}]})", "entry 0: \"code\" is out of range (0)"},
        {R"({"events": [{"time": 0, "type": "key", "code": 323, "pressed": true}]})", "entry 0: \"code\" is out of range (323)"},
        {R"({"events": [{"time": 0, "type": "key", "code": 30.5, "pressed": true}]})", "entry 0: \"code\" is not a whole number"},
        {R"({"events": [{"time": 0, "type": "key", "code": 303}]})", "entry 0: \"pressed\" is missing"},
        {R"({"events": [{"time": 0, "type": "key", "code": 303, "pressed": true, "modifiers": 0}]})", "entry 0: \"modifiers\" goes with \"input\", not \"code\""},
        {R"({"events": [{"time": 0, "type": "key", "input": "a", "pressed": true}]})", "entry 0: \"pressed\" goes with \"code\", not \"input\""},
        {R"({"events": [{"time": 0, "type": "key", "input": "a", "code": 97}]})", "entry 0: gives both \"input\" and \"code\""},
        {R"({"events": [{"time": 0, "type": "key", "modifiers": 0}]})", "entry 0: gives neither \"input\" nor \"code\""},
        {R"({"events": [{"time": 0, "type": "key", "input": ""}]})", "entry 0: \"input\" is empty"},
        {R"({"events": [3]})", "entry 0: is not an object"},
        {R"({"events": [{"time": 0, "type": "memoryWarning"}, {"time": 1, "type": "key", "input": "a", "input": "b"}]})", "entry 1: \"input\" appears twice"},
        {R"({"events": [{"time": 0, "time": 1, "type": "memoryWarning"}]})", "entry 0: \"time\" appears twice"},
        {R"({"events": [], "events": [{"time": 0, "type": "memoryWarning"}]})", "the timeline names \"events\" twice"},
        {R"({"frames": []})", "the timeline has no \"events\" array"},
        {R"([1, 2])", "the timeline is not a JSON object"},
    };
    for (const Case& c : cases)
    {
        InputTimeline timeline;
        std::string error;
        EXPECT_FALSE(ParseTimelineText(c.text, timeline, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        // A failed parse leaves no events behind, even when entries before the bad one were good:
        // in the first row entry 0 is valid and entry 1 fails, and the list must still be empty.
        EXPECT_TRUE(timeline.events.empty());
    }
    InputTimeline timeline;
    std::string error;
    EXPECT_FALSE(ParseTimelineText(R"({"events": [)", timeline, error));
    // rfind with position 0 can match only at the start, so this tests the prefix alone and leaves
    // the JSON parser's own wording after it open.
    EXPECT_EQ(error.rfind("not JSON: ", 0), 0u) << error;
    // Reuses the error string that still holds the previous message, so the exact match below also
    // shows that a new failure replaces the old text and does not append to it.
    EXPECT_FALSE(LoadInputTimeline("/nonexistent/timeline.json", timeline, error));
    EXPECT_EQ(error, "cannot open /nonexistent/timeline.json");
}

// Lifecycle changes and touches in the order a device sends them, and orders it never
// sends, which would leave the player waiting for ever or drop a touch at play time.
TEST(InputTimelineTest, LifecycleChangesAndTouchesMustFollowWhatTheDeviceSends)
{
    struct LifecycleCase
    {
        std::vector<const char*> types;
        const char* error;   // empty when the timeline is read
    };
    // The rows trace three states. From active only resignActive is accepted, giving inactive;
    // from inactive, becomeActive or background; from background, only foreground, which gives
    // inactive again. That is why the third row may go to the background twice without becoming
    // active between, and it also shows that a timeline may end while inactive.
    const LifecycleCase lifecycles[] = {
        {{"resignActive", "becomeActive", "resignActive", "becomeActive"}, ""},
        {{"resignActive", "background", "foreground", "becomeActive"}, ""},
        {{"resignActive", "background", "foreground", "background", "foreground"}, ""},
        {{"resignActive", "resignActive"}, "entry 1: the device never sends \"resignActive\" while the application is inactive"},
        {{"becomeActive"}, "entry 0: the device never sends \"becomeActive\" while the application is active"},
        {{"background"}, "entry 0: the device never sends \"background\" while the application is active"},
        {{"foreground"}, "entry 0: the device never sends \"foreground\" while the application is active"},
        {{"resignActive", "background", "becomeActive"}, "entry 2: the device never sends \"becomeActive\" while the application is in the background"},
        {{"resignActive", "background", "resignActive"}, "entry 2: the device never sends \"resignActive\" while the application is in the background"},
    };
    for (const LifecycleCase& c : lifecycles)
    {
        // One entry per type, one second after the one before.
        std::string text = R"({"events": [)";
        // The index serves as the time, so entries stay in order. For i = 1 and "background" this
        // appends: , {"time": 1, "type": "background"}. The std::string in the middle is needed
        // because two character pointers cannot be added.
        for (size_t i = 0; i < c.types.size(); ++i)
            text += (i > 0 ? ", " : "") + std::string(R"({"time": )") + std::to_string(i) + R"(, "type": ")" + c.types[i] + "\"}";
        text += "]}";
        InputTimeline timeline;
        std::string error;
        EXPECT_EQ(ParseTimelineText(text.c_str(), timeline, error), c.error[0] == '\0') << text;
        // Runs for accepted rows too, where it checks that a successful parse leaves the error
        // string empty.
        EXPECT_EQ(error, c.error) << text;
    }

    struct Case
    {
        const char* events;
        const char* error;   // empty when the timeline is read
    };
    // Both ended and cancelled lift a finger, and a lifted finger may begin again, as the first
    // row does with finger 1. Stationary needs a finger that is down, just as moved does. Fingers
    // are tracked one by one: with finger 3 down, ending finger 2 still fails.
    const Case touches[] = {
        {R"({"phase": "began", "finger": 1, "x": 1, "y": 1}, {"phase": "moved", "finger": 1, "x": 2, "y": 1}, {"phase": "stationary", "finger": 1},
            {"phase": "ended", "finger": 1}, {"phase": "began", "finger": 1, "x": 1, "y": 1}, {"phase": "cancelled", "finger": 1})", ""},
        {R"({"phase": "moved", "finger": 0, "x": 1, "y": 1})", "entry 0: finger 0 is not down"},
        {R"({"phase": "began", "finger": 3, "x": 1, "y": 1}, {"phase": "ended", "finger": 2})", "entry 1: finger 2 is not down"},
        {R"({"phase": "began", "finger": 0, "x": 1, "y": 1}, {"phase": "ended", "finger": 0}, {"phase": "stationary", "finger": 0})", "entry 2: finger 0 is not down"},
        {R"({"phase": "began", "finger": 0, "x": 1, "y": 1}, {"phase": "cancelled", "finger": 0}, {"phase": "cancelled", "finger": 0})", "entry 2: finger 0 is not down"},
        {R"({"phase": "began", "finger": 5, "x": 1, "y": 1}, {"phase": "began", "finger": 5, "x": 2, "y": 2})", "entry 1: finger 5 is already down"},
    };
    for (const Case& c : touches)
    {
        // Every entry is a touch at time 0.
        std::string text = std::string(R"({"events": [)") + c.events + "]}";
        // Inserts the shared members just after each opening brace, so {"phase" becomes {"time":
        // 0, "type": "touch", "phase". The brace is then followed by "time", so the search from at
        // + 1 cannot find the same entry again and the loop ends.
        for (size_t at = text.find("{\"phase\""); at != std::string::npos; at = text.find("{\"phase\"", at + 1))
            text.insert(at + 1, R"("time": 0, "type": "touch", )");
        InputTimeline timeline;
        std::string error;
        EXPECT_EQ(ParseTimelineText(text.c_str(), timeline, error), c.error[0] == '\0') << text;
        EXPECT_EQ(error, c.error) << text;
    }
}

// A key code goes down and comes up in turn; codes are held apart from each other.
TEST(InputTimelineTest, KeyCodesMustGoDownAndUpInTurn)
{
    struct Case
    {
        const char* events;
        const char* error;   // empty when the timeline is read
    };
    // The first row overlaps two keys, presses 303 again after its release, and ends with it still
    // down, which is accepted. The last row uses both ends of the code range: key 1 is still down
    // when 322 is released a second time, so a mere count of pressed keys would not catch the
    // fault.
    const Case cases[] = {
        {R"({"code": 303, "pressed": true}, {"code": 256, "pressed": true}, {"code": 256, "pressed": false}, {"code": 303, "pressed": false},
            {"code": 303, "pressed": true})", ""},
        {R"({"code": 303, "pressed": false})", "entry 0: key 303 is not down"},
        {R"({"code": 303, "pressed": true}, {"code": 303, "pressed": true})", "entry 1: key 303 is already down"},
        {R"({"code": 322, "pressed": true}, {"code": 1, "pressed": true}, {"code": 322, "pressed": false}, {"code": 322, "pressed": false})",
         "entry 3: key 322 is not down"},
    };
    for (const Case& c : cases)
    {
        // Every entry is a key at time 0.
        std::string text = std::string(R"({"events": [)") + c.events + "]}";
        for (size_t at = text.find("{\"code\""); at != std::string::npos; at = text.find("{\"code\"", at + 1))
            text.insert(at + 1, R"("time": 0, "type": "key", )");
        InputTimeline timeline;
        std::string error;
        EXPECT_EQ(ParseTimelineText(text.c_str(), timeline, error), c.error[0] == '\0') << text;
        EXPECT_EQ(error, c.error) << text;
    }
}

// The parser keeps no frame per level on the thread's stack, and a file nested deeper
// than a timeline can use is refused wherever the nesting is.
TEST(InputTimelineTest, NestingIsLimitedWithoutExhaustingTheStack)
{
    // Builds balanced arrays, for example [[[]]] for 3 levels.
    const auto nested = [](size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    struct Case
    {
        std::string text;
        std::string error;   // empty when the timeline is read
    };
    // Containers already open count towards the limit, and the byte is the offset, from 0, of the
    // bracket that opens level 33. In the second row the root object is level 1 and the arrays
    // start at byte 24, so the 32nd bracket is at 24 + 31 = 55. In the third, three levels are
    // open at byte 58, so the 30th is at 58 + 29 = 87. The balanced 400000 levels fail at the same
    // byte as the unclosed ones. The braces fail earlier, as a syntax error, since an object needs
    // a name first.
    const Case cases[] = {
        {R"({"events": [], "notes": )" + nested(kTimelineMaxNesting - 1) + "}", ""},
        {R"({"events": [], "notes": )" + nested(kTimelineMaxNesting) + "}", "nested deeper than 32 levels at byte 55"},
        {R"({"events": [{"time": 0, "type": "memoryWarning", "notes": )" + nested(kTimelineMaxNesting) + "}]}", "nested deeper than 32 levels at byte 87"},
        {std::string(400000, '['), "nested deeper than 32 levels at byte 32"},
        {nested(400000), "nested deeper than 32 levels at byte 32"},
        {std::string(200000, '{') , "not JSON: Missing a name for object member. at byte 1"},
    };
    for (const Case& c : cases)
    {
        InputTimeline timeline;
        std::string error;
        // The length comes from the string itself, and failure output is cut to 80 characters
        // because a row can be 800000 characters long.
        EXPECT_EQ(ParseInputTimeline(c.text.data(), c.text.size(), timeline, error), c.error.empty()) << c.text.substr(0, 80);
        EXPECT_EQ(error, c.error) << c.text.substr(0, 80);
    }
}

TEST(InputTimelineTest, CursorHandsOutEachDueEntryOnce)
{
    InputTimeline timeline;
    std::string error;
    ASSERT_TRUE(ParseTimelineText(R"({"events": [{"time": 0.1, "type": "memoryWarning"}, {"time": 0.1, "type": "resignActive"},
                                     {"time": 0.3, "type": "becomeActive"}]})", timeline, error));
    // The cursor keeps a pointer to the timeline and does not copy it, so the timeline must
    // outlive the cursor and its events must stay in place.
    TimelineCursor cursor(timeline);
    EXPECT_EQ(cursor.NextDue(0.05), nullptr);
    // This call uses up the first entry even though its result is only compared with null. Two
    // entries are due at 0.2 and one call hands out one, so a caller has to repeat the call with
    // the same time until it returns null.
    ASSERT_NE(cursor.NextDue(0.2), nullptr);
    const TimelineEvent* second = cursor.NextDue(0.2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->type, TimelineEventType::kResignActive);
    // Null here means only that nothing is due yet: the entry at 0.3 is still waiting, which is
    // why Finished is false on the next line.
    EXPECT_EQ(cursor.NextDue(0.2), nullptr);
    EXPECT_FALSE(cursor.Finished());
    ASSERT_NE(cursor.NextDue(0.3), nullptr);
    EXPECT_TRUE(cursor.Finished());
}

TEST(InputTimelineTest, AnEntryAtAFramesTimeIsDueInThatFrameWhateverTheRunsStart)
{
    InputTimeline timeline;
    std::string error;
    ASSERT_TRUE(ParseTimelineText(R"({"events": [{"time": 1.0, "type": "memoryWarning"}]})", timeline, error));
    // Thirty frame periods summed from starts that differ come out either side of 1.0.
    for (const double start : {0.0, 0.1, 0.3721, 1.7, 12.34})
    {
        double clock = start;
        for (int frame = 0; frame < 30; ++frame)
            clock += 1.0 / 30;
        // A new cursor for each start, because a cursor that has handed out the single entry would
        // return null from then on.
        TimelineCursor cursor(timeline);
        // The sum may fall a rounding error short of 1.0, so a plain comparison of the entry's
        // time with now could put the entry off by a whole frame.
        EXPECT_NE(cursor.NextDue(clock - start), nullptr) << "start " << start << ", run time " << clock - start;
        // Needs its own cursor: the one above has already passed the entry and would return null
        // whatever the time.
        TimelineCursor early(timeline);
        // Bounds the slack from the other side: one frame earlier the run time is about 29/30, or
        // 0.967, and the entry must not be due yet. Any tolerance therefore has to stay well below
        // a frame of about 0.033 seconds.
        EXPECT_EQ(early.NextDue((clock - 1.0 / 30) - start), nullptr) << "start " << start;
    }
}
} // namespace
