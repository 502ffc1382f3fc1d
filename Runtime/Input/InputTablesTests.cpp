/*
 * Tests three small input tables: the GUI event queue, the joystick names and the default cursor.
 * Tests that use process-wide objects clear or reassign them first, and the joystick tests put a
 * fake clock and controller list in place and restore the real calls afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Input/CursorState.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/JoystickNames.h"
#include "Runtime/Utilities/SystemInformation.h"

namespace
{
InputEvent Event(int64_t type, int32_t button = 0)
{
    InputEvent event(0);
    event.type = type;
    event.button = button;
    return event;
}

TEST(GUIEventManager, DropsTheGuiOnlyTypes)
{
    GUIEventManager queue;
    // Types 0 to 23 are each queued once, and popping shows which ones stay and that they keep
    // their order. Seven are dropped: 9, 10, 11, 15, 16, 20 and 21.
    for (int64_t type = 0; type <= 23; ++type)
        queue.QueueEvent(Event(type));
    std::vector<int64_t> kept;
    InputEvent out(0);
    while (queue.PopEvent(out))
        kept.push_back(out.type);
    EXPECT_EQ(kept, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 17, 18, 19, 22, 23}));
    EXPECT_FALSE(queue.PopEvent(out));
}

TEST(GUIEventManager, IndexedAccessAndNewestPointerEvent)
{
    GUIEventManager& queue = GetGUIEventManager();
    queue.ClearEvents();
    // The button numbers 1 to 4 tell the events apart. Pointer 7 has two events, at indices 0 and
    // 2, so the search below must return button 3 rather than button 1.
    queue.QueueEvent(Event(0, 1), 7);
    queue.QueueEvent(Event(1, 2), 8);
    queue.QueueEvent(Event(2, 3), 7);
    queue.QueueEvent(Event(3, 4));
    ASSERT_EQ(queue.GetEventCount(), 4u);
    EXPECT_EQ(queue.GetEvent(0)->button, 1);
    EXPECT_EQ(queue.GetEvent(4), nullptr);
    ASSERT_NE(queue.FindNewestPointerEvent(7), nullptr);
    EXPECT_EQ(queue.FindNewestPointerEvent(7)->button, 3);
    EXPECT_EQ(queue.FindNewestPointerEvent(9), nullptr);
    queue.RemoveEvent(2);
    EXPECT_EQ(queue.FindNewestPointerEvent(7)->button, 1);
    // An index past the end removes nothing, so the count stays at the 3 left by the removal
    // above.
    queue.RemoveEvent(10);
    EXPECT_EQ(queue.GetEventCount(), 3u);
    queue.ClearEvents();
    EXPECT_EQ(queue.GetEventCount(), 0u);
}

// The end-of-frame clearing leaves an empty queue alone and must still empty one that holds
// events, however many and whether or not empty frames came before them.
TEST(GUIEventManager, TheFrameClearingEmptiesTheQueueWhateverItHolds)
{
    struct Case
    {
        const char* name;
        int emptyFramesBefore;
        int queued;
    };
    const Case cases[] = {
        {"nothing queued", 0, 0},
        {"one event", 0, 1},
        {"several events", 0, 5},
        {"one event after an empty frame", 1, 1},
        {"several events after two empty frames", 2, 3},
    };
    GUIEventManager& queue = GetGUIEventManager();
    queue.ClearEvents();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.emptyFramesBefore; ++i)
            ClearGUIEventsOfFrame();
        for (int i = 0; i < c.queued; ++i)
            queue.QueueEvent(Event(0, i + 1));
        // Checked before the clearing, so that a case cannot pass just because its events were
        // never queued.
        ASSERT_EQ(queue.GetEventCount(), size_t(c.queued));
        EXPECT_EQ(queue.HasEvents(), c.queued != 0);
        ClearGUIEventsOfFrame();
        EXPECT_EQ(queue.GetEventCount(), 0u);
        EXPECT_FALSE(queue.HasEvents());
    }
}

double s_Now = 0.0;
int s_Refreshes = 0;
std::vector<const char*> s_Controllers;

class JoystickNamesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Now = 100.0;
        s_Refreshes = 0;
        s_Controllers = {"Pad A", "Pad B"};
        GetSystemInformationCalls().getElapsedSeconds = [] { return s_Now; };
        GetSystemInformationCalls().getConnectedControllerNames = [](dynamic_array<core::string>& names) {
            ++s_Refreshes;
            names.clear();
            for (const char* name : s_Controllers)
                names.push_back(core::string(name));
        };
        // The table outlives a single test, so names registered earlier would shift the indices
        // expected here. The reset also makes the first lookup refresh.
        ResetJoystickNames();
    }
    void TearDown() override
    {
        ResetSystemInformationCalls();
        ResetJoystickNames();
    }
};

TEST_F(JoystickNamesTest, PlatformDevicesComeFirst)
{
    EXPECT_EQ(GetJoystickIndex(nullptr), -1);
    // The two pads come first, so the first registered name gets 0 + 2 = 2. Asking again finds the
    // same entry instead of adding one.
    EXPECT_EQ(GetJoystickIndex("Remote"), 2);
    EXPECT_EQ(GetJoystickIndex("Remote"), 2);
    EXPECT_EQ(GetJoystickIndex("remote"), 3);  // names compare case-sensitively
    EXPECT_TRUE(IsJoystickConnected("Remote"));
    SetJoystickConnected("Remote", false);
    EXPECT_FALSE(IsJoystickConnected("Remote"));
}

TEST_F(JoystickNamesTest, ThePlatformListIsRefreshedAtMostOncePerSecond)
{
    GetJoystickIndex("Remote");
    EXPECT_EQ(s_Refreshes, 1);
    s_Controllers = {"Pad A"};
    s_Now += 0.5;
    EXPECT_EQ(GetJoystickIndex("Remote"), 2);
    EXPECT_EQ(s_Refreshes, 1);
    // Now 1.1 seconds after the refresh, so the list is read again. One pad is left, and the index
    // of the same name falls from 2 to 1.
    s_Now += 0.6;
    EXPECT_EQ(GetJoystickIndex("Remote"), 1);
    EXPECT_EQ(s_Refreshes, 2);
}

TEST(CursorState, TheDefaultCursorNeedsATexture)
{
    CursorState& state = GetCursorState();
    // The state is shared by the process, so it goes back to its defaults first.
    state = CursorState();
    SetDefaultCursor(0, Vector2f(1.0f, 2.0f));
    EXPECT_FALSE(state.changed);
    SetDefaultCursor(42, Vector2f(3.0f, 4.0f));
    EXPECT_TRUE(state.changed);
    EXPECT_EQ(state.defaultCursor.textureInstanceID, 42);
    EXPECT_EQ(state.currentCursor.textureInstanceID, 42);
    EXPECT_EQ(state.currentCursor.hotspot.y, 4.0f);
    EXPECT_EQ(state.currentCursor.mode, 0);
}
}
