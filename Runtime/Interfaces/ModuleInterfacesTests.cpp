/*
 * Checks that an interface slot holds what was last set and that AnalyticsForward reaches a module
 * only while one is registered. Also tests AnyBoundsOverlap4, which asks whether any of a list of
 * boxes meets any of four query boxes. The slots are shared global state, so the slot tests start
 * from an empty slot and empty it again.
 */
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include <gtest/gtest.h>

#include "Runtime/Interfaces/BoundsOverlap.h"
#include "Runtime/Interfaces/TestAnalytics.h"

namespace
{
class TestAudio : public IAudio
{
};

TEST(ModuleInterfaces, SlotIsNullBeforeItsModuleStartsAndAfterItStops)
{
    EXPECT_EQ(GetIAudio(), nullptr);
    TestAudio audio;
    SetIAudio(&audio);
    EXPECT_EQ(GetIAudio(), &audio);
    // The slot outlives this test while audio is a local, so it must be emptied before audio goes
    // out of scope.
    SetIAudio(nullptr);
    EXPECT_EQ(GetIAudio(), nullptr);
}

TEST(ModuleInterfaces, AnalyticsForwardCallsTheModuleOnlyWhenOneIsRegistered)
{
    EXPECT_EQ(AnalyticsForward("event", nullptr), 0);
    TestAnalytics analytics;
    SetIAnalytics(&analytics);
    int parameters = 0;
    EXPECT_EQ(AnalyticsForward("deviceStatus", &parameters), 7);
    EXPECT_STREQ(analytics.lastName, "deviceStatus");
    EXPECT_EQ(analytics.lastParameters, &parameters);
    SetIAnalytics(nullptr);
    EXPECT_EQ(AnalyticsForward("event", nullptr), 0);
}

QueryBoxes4 FourUnitBoxesAlongX()
{
    QueryBoxes4 queries = {};
    for (int q = 0; q < 4; ++q)
    {
        // Centres fall at x = 0, 10, 20 and 30; with half extents of 1 the fourth box spans 29 to
        // 31, so a unit box centred at 32 just touches it.
        queries.centerX[q] = float(q * 10);
        queries.extentX[q] = queries.extentY[q] = queries.extentZ[q] = 1.0f;
    }
    return queries;
}

TEST(BoundsOverlap, TouchingFacesOverlapAndSeparatedBoxesDoNot)
{
    const QueryBoxes4 queries = FourUnitBoxesAlongX();
    struct
    {
        CenterExtentBox box;
        bool overlaps;
    } const cases[] = {
        {{{32.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}}, true},   // touches the fourth box's face exactly
        {{{32.5f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}}, false},  // just past it
        {{{5.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}}, false},   // between two query boxes
        {{{10.0f, 1.5f, -1.5f}, {1.0f, 1.0f, 1.0f}}, true},  // overlaps on every axis
        {{{10.0f, 0.0f, 2.5f}, {1.0f, 1.0f, 1.0f}}, false},  // apart on z only
    };
    for (const auto& row : cases)
        EXPECT_EQ(AnyBoundsOverlap4(queries, &row.box, 1), row.overlaps) << row.box.center[0] << " " << row.box.center[2];

    // Only the last entry overlaps, so a count of 3 finds it and a count of 2 must not read that
    // far.
    const CenterExtentBox mixed[] = {cases[1].box, cases[2].box, cases[3].box};
    EXPECT_TRUE(AnyBoundsOverlap4(queries, mixed, 3));
    EXPECT_FALSE(AnyBoundsOverlap4(queries, mixed, 2));
    EXPECT_FALSE(AnyBoundsOverlap4(queries, nullptr, 0));
}
} // namespace
