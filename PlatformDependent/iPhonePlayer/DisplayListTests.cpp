/*
 * Checks the display list against a made-up shell whose screens are small numbers cast to handles.
 * Each screen's size follows from its number and every size read is counted, so the tests can tell
 * a cached size from a new read. The fixture empties the list before and after each test because
 * its slots are global.
 */
#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "PlatformDependent/iPhonePlayer/RenderingShellBridge.h"

namespace
{
int s_ResolutionReads = 0;

// Screen 2 reports 200 by 20, so a size shows which handle was asked about.
void ResolutionOfHandle(void* handle, int32_t* width, int32_t* height)
{
    ++s_ResolutionReads;
    *width = int32_t(reinterpret_cast<intptr_t>(handle)) * 100;
    *height = int32_t(reinterpret_cast<intptr_t>(handle)) * 10;
}

// The handles are only compared and converted back to numbers, never dereferenced.
void* Screen(intptr_t n)
{
    return reinterpret_cast<void*>(n);
}

class DisplayListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetDisplayListForTests();
        RenderingShellBridge bridge;
        bridge.renderingResolution = ResolutionOfHandle;
        SetRenderingShellBridge(bridge);
        s_ResolutionReads = 0;
    }
    void TearDown() override
    {
        SetRenderingShellBridge(RenderingShellBridge());
        ResetDisplayListForTests();
    }
    // The list's array lives until the call returns, which is enough because the update copies the
    // handles out.
    static void Publish(std::initializer_list<void*> handles) { NuvroUpdateDisplayList(handles.begin(), int32_t(handles.size())); }
    static void* HandleAt(int32_t index)
    {
        const DisplayListEntry* entry = NuvroGetDisplay(index);
        return entry != nullptr ? entry->handle : nullptr;
    }
};
}

TEST_F(DisplayListTest, SlotsKeepTheirIndicesAcrossDisconnects)
{
    Publish({Screen(1)});
    EXPECT_EQ(GetDisplayListSlotCount(), 1);
    EXPECT_EQ(HandleAt(NuvroDisplayManagerPrimaryDisplayIndex()), Screen(1));

    Publish({Screen(1), Screen(2), Screen(3)});
    Publish({Screen(1), Screen(3)});
    // The count includes the emptied slot 1; screen 3 keeps index 2 and does not move down.
    EXPECT_EQ(GetDisplayListSlotCount(), 3);
    EXPECT_EQ(HandleAt(1), nullptr);
    EXPECT_EQ(HandleAt(2), Screen(3));
    // The next screen takes the emptied slot.
    Publish({Screen(1), Screen(3), Screen(4)});
    // Screen 4 reuses index 1, so the count does not grow.
    EXPECT_EQ(HandleAt(1), Screen(4));
    EXPECT_EQ(GetDisplayListSlotCount(), 3);
}

TEST_F(DisplayListTest, AtMostEightScreensAreListed)
{
    void* handles[9];
    for (int i = 0; i < 9; ++i)
        handles[i] = Screen(i + 1);
    NuvroUpdateDisplayList(handles, 8);
    EXPECT_EQ(GetDisplayListSlotCount(), 8);
    EXPECT_EQ(HandleAt(7), Screen(8));
    // A ninth finds no slot, whatever the caller passes.
    NuvroUpdateDisplayList(handles, 9);
    EXPECT_EQ(GetDisplayListSlotCount(), 8);
    // Screens 1 to 8 hold all the slots, and the ninth handle lies beyond the eight an update
    // looks at.
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(HandleAt(i), Screen(9));
    EXPECT_EQ(HandleAt(8), nullptr);
    EXPECT_EQ(HandleAt(-1), nullptr);
}

TEST_F(DisplayListTest, TheRenderingSizeIsReadOncePerChange)
{
    Publish({Screen(1), Screen(2)});
    const DisplayListEntry* entry = NuvroGetDisplay(1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->renderingWidth, 200);
    EXPECT_EQ(entry->renderingHeight, 20);
    // The slot is fresh now, so this second lookup must not raise the read count.
    NuvroGetDisplay(1);
    EXPECT_EQ(s_ResolutionReads, 1);
    EXPECT_TRUE(IsDisplayListSlotFresh(1));

    NuvroDisplaySurfaceChanged(Screen(2));
    EXPECT_FALSE(IsDisplayListSlotFresh(1));
    // Screen 7 is not listed, so its change is ignored; the one further read below comes from
    // screen 2's own change.
    NuvroDisplaySurfaceChanged(Screen(7));
    NuvroGetDisplay(1);
    EXPECT_EQ(s_ResolutionReads, 2);
    // Publishing again makes every slot read its size anew.
    NuvroGetDisplay(0);
    // Both slots were fresh just before this call, so the cleared flags come from publishing, even
    // though the same screens stay in the same slots.
    Publish({Screen(1), Screen(2)});
    EXPECT_FALSE(IsDisplayListSlotFresh(0));
    EXPECT_FALSE(IsDisplayListSlotFresh(1));
}
