/*
 * Checks the lifetime rules of style records and their handles: views reach the right part, die
 * with their record and stay dead when the slot is used again. Copies and stand-alone states are
 * checked for independence from the styles around them. The tests share one process-wide table, so
 * they destroy what they create.
 */
#include "Modules/IMGUI/GUIStyleHandles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(GUIStyleHandles, ViewsReachTheirPartAndDieWithTheRecord)
{
    // Taken as a baseline because the table is shared; the test compares against it and not
    // against zero.
    const int32_t live = GUIStyleHandles::GetLiveCount();
    GUIStyle* record = GUIStyleHandles::CreateStyle();
    ASSERT_EQ(record, GUIStyleHandles::FindStyle(record));

    const intptr_t hover = GUIStyleHandles::GetStateView(record, 1);
    const intptr_t overflow = GUIStyleHandles::GetOffsetView(record, 3);
    ASSERT_TRUE(GUIStyleHandles::IsHandle(hover));
    EXPECT_FALSE(GUIStyleHandles::IsHandle(reinterpret_cast<intptr_t>(record))) << "an address is never a handle";
    EXPECT_EQ(&record->m_Hover, GUIStyleHandles::FindState(hover));
    EXPECT_EQ(&record->m_Overflow, GUIStyleHandles::FindOffset(overflow));
    EXPECT_EQ(nullptr, GUIStyleHandles::FindOffset(hover)) << "a state view is no offset";
    EXPECT_EQ(nullptr, GUIStyleHandles::FindState(overflow)) << "nor an offset view a state";

    struct Case
    {
        int32_t index;
        bool state;
        bool offset;
    };
    // Indices 4 to 7 exist for states only, as there are eight states but four offsets; -1 and 8
    // lie outside both.
    const Case cases[] = {{-1, false, false}, {0, true, true}, {3, true, true}, {4, true, false}, {7, true, false}, {8, false, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.state, GUIStyleHandles::GetStateView(record, c.index) != 0) << c.index;
        EXPECT_EQ(c.offset, GUIStyleHandles::GetOffsetView(record, c.index) != 0) << c.index;
    }

    GUIStyleHandles::DestroyStyle(record);
    EXPECT_EQ(nullptr, GUIStyleHandles::FindStyle(record));
    EXPECT_EQ(nullptr, GUIStyleHandles::FindState(hover));
    EXPECT_EQ(nullptr, GUIStyleHandles::FindOffset(overflow));
    // The address has already left the map, so this call finds no slot and the count drops only
    // once.
    GUIStyleHandles::DestroyStyle(record);
    GUIStyleHandles::DestroyStyle(nullptr);
    EXPECT_EQ(live, GUIStyleHandles::GetLiveCount()) << "a second destroy frees nothing";

    // This takes the slot just freed, whose generation is now one higher, so the same part of the
    // same slot gives a different handle.
    GUIStyle* reused = GUIStyleHandles::CreateStyle();
    EXPECT_NE(hover, GUIStyleHandles::GetStateView(reused, 1)) << "a reused slot hands out new views";
    EXPECT_EQ(nullptr, GUIStyleHandles::FindState(hover)) << "old views stay dead";
    GUIStyleHandles::DestroyStyle(reused);
}

TEST(GUIStyleHandles, CopiesAndStandAloneStatesAreTheirOwn)
{
    GUIStyle* style = GUIStyleHandles::CreateStyle();
    // The copy must keep this text after the source is renamed and then destroyed.
    style->m_Name = core::string("a name longer than fifteen characters");
    GUIStyle* copy = GUIStyleHandles::CopyStyle(*style);
    style->m_Name = core::string("renamed");
    EXPECT_EQ("a name longer than fifteen characters", std::string(copy->m_Name.c_str()));
    GUIStyleHandles::DestroyStyle(style);
    EXPECT_EQ(copy, GUIStyleHandles::FindStyle(copy));

    // Built on the stack and so never entered in the address map, which is why no view of it can
    // be made.
    GUIStyle unregistered;
    EXPECT_EQ(nullptr, GUIStyleHandles::FindStyle(&unregistered)) << "only records made here count";
    EXPECT_EQ(0, GUIStyleHandles::GetStateView(&unregistered, 0));

    const intptr_t state = GUIStyleHandles::CreateState();
    GUIStyleState* standalone = GUIStyleHandles::FindState(state);
    ASSERT_NE(nullptr, standalone);
    EXPECT_EQ(0, standalone->m_Background);
    EXPECT_EQ(1.0f, standalone->m_TextColor.a);
    // The handle is valid but its kind is a state view, so nothing is freed and a new view still
    // resolves.
    GUIStyleHandles::DestroyState(GUIStyleHandles::GetStateView(copy, 0));
    EXPECT_NE(nullptr, GUIStyleHandles::FindState(GUIStyleHandles::GetStateView(copy, 0))) << "a view is not freed as a state";
    GUIStyleHandles::DestroyState(state);
    EXPECT_EQ(nullptr, GUIStyleHandles::FindState(state));
    // Zero lacks the top bit that marks a handle, so decoding stops at once.
    EXPECT_EQ(nullptr, GUIStyleHandles::FindState(0));
    GUIStyleHandles::DestroyStyle(copy);
}
} // namespace
