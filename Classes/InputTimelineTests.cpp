#include "Classes/InputTimeline.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
bool ParseTimelineText(const char* text, InputTimeline& timeline, std::string& error)
{
    return ParseInputTimeline(text, std::strlen(text), timeline, error);
}

TEST(InputTimelineTest, ReadsEveryKindOfEntryInOrder)
{
    const char* text = R"({"events": [
        {"time": 0.5, "type": "touch", "phase": "began", "finger": 2, "x": 100, "y": 200.5},
        {"time": 0.5, "type": "touch", "phase": "ended", "finger": 2},
        {"time": 1, "type": "key", "input": "a", "modifiers": 131072},
        {"time": 1, "type": "acceleration", "x": 0, "y": -1, "z": 0.25},
        {"time": 1.5, "type": "pad", "button": "leftShoulder", "pressed": true},
        {"time": 2, "type": "resignActive"}, {"time": 2.5, "type": "becomeActive"},
        {"time": 3, "type": "background"}, {"time": 3.5, "type": "foreground"},
        {"time": 4, "type": "memoryWarning"},
        {"time": 4.5, "type": "openURL", "url": "nuvro://battle?id=3"},
        {"time": 5, "type": "screens", "count": 2},
        {"time": 5.5, "type": "rotation", "orientation": 3}]})";
    InputTimeline timeline;
    std::string error;
    ASSERT_TRUE(ParseTimelineText(text, timeline, error)) << error;
    ASSERT_EQ(timeline.events.size(), 13u);
    const TimelineEvent& touch = timeline.events[0];
    EXPECT_EQ(touch.type, TimelineEventType::kTouch);
    EXPECT_EQ(touch.phase, TimelineTouchPhase::kBegan);
    EXPECT_EQ(touch.finger, 2);
    EXPECT_DOUBLE_EQ(touch.y, 200.5);
    EXPECT_EQ(timeline.events[2].text, "a");
    EXPECT_EQ(timeline.events[2].modifiers, 131072);
    EXPECT_DOUBLE_EQ(timeline.events[3].z, 0.25);
    EXPECT_TRUE(timeline.events[4].pressed);
    EXPECT_EQ(timeline.events[4].count, int(TimelinePadButton::kLeftShoulder));
    EXPECT_EQ(timeline.events[10].type, TimelineEventType::kOpenURL);
    EXPECT_EQ(timeline.events[10].text, "nuvro://battle?id=3");
    EXPECT_EQ(timeline.events[12].count, 3);
}

TEST(InputTimelineTest, BadEntriesFailNamingTheEntry)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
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
        {R"({"events": [3]})", "entry 0: is not an object"},
        {R"({"frames": []})", "the timeline has no \"events\" array"},
        {R"([1, 2])", "the timeline is not a JSON object"},
    };
    for (const Case& c : cases)
    {
        InputTimeline timeline;
        std::string error;
        EXPECT_FALSE(ParseTimelineText(c.text, timeline, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_TRUE(timeline.events.empty());
    }
    InputTimeline timeline;
    std::string error;
    EXPECT_FALSE(ParseTimelineText(R"({"events": [)", timeline, error));
    EXPECT_EQ(error.rfind("not JSON: ", 0), 0u) << error;
    EXPECT_FALSE(LoadInputTimeline("/nonexistent/timeline.json", timeline, error));
    EXPECT_EQ(error, "cannot open /nonexistent/timeline.json");
}

TEST(InputTimelineTest, CursorHandsOutEachDueEntryOnce)
{
    InputTimeline timeline;
    std::string error;
    ASSERT_TRUE(ParseTimelineText(R"({"events": [{"time": 0.1, "type": "memoryWarning"}, {"time": 0.1, "type": "background"},
                                     {"time": 0.3, "type": "foreground"}]})", timeline, error));
    TimelineCursor cursor(timeline);
    EXPECT_EQ(cursor.NextDue(0.05), nullptr);
    ASSERT_NE(cursor.NextDue(0.2), nullptr);
    const TimelineEvent* second = cursor.NextDue(0.2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->type, TimelineEventType::kBackground);
    EXPECT_EQ(cursor.NextDue(0.2), nullptr);
    EXPECT_FALSE(cursor.Finished());
    ASSERT_NE(cursor.NextDue(0.3), nullptr);
    EXPECT_TRUE(cursor.Finished());
}
} // namespace
