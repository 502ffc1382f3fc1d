// The target snap jumps only when its target changes, the group toggle passes over a
// missing entry, and the range helpers' bounds and fraction.

#include "Game/Map/Objects/SmallBehaviours.h"

#include <gtest/gtest.h>

#include "Game/Map/MapTestSupport.h"

namespace
{
using Game::Map::RangeHelpers;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Supplies the scene and the frame loop; the range helpers need neither and use a plain test
// below.
class SmallBehavioursTest : public Game::Map::MapSceneTest
{
protected:
    // One step of a thirtieth of a second; each Frame call gives the snap an Update in which to
    // notice a change.
    static constexpr double kFrame = 1.0 / 30.0;
};

// Moving the current target leaves the object; another target moves it at once; none
// leaves it where it is, and the same target set again after none moves it back.
TEST_F(SmallBehavioursTest, TheSnapJumpsOnlyWhenItsTargetChanges)
{
    Ref<NuvroEngine::GameObject> a = Make("A");
    Ref<NuvroEngine::GameObject> b = Make("B");
    a->transform()->set_position({1.0f, 2.0f, 3.0f});
    b->transform()->set_position({-4.0f, 0.0f, 8.0f});
    Ref<Game::Map::TargetSnap> snap = Make("Snap")->AddComponent<Game::Map::TargetSnap>();
    // Reads the position anew at each call, so the checks see the place after the latest frame.
    const auto at = [&snap] { return snap->transform()->position(); };
    snap->target = a->transform();
    m_Loop.Frame(kFrame);
    EXPECT_FLOAT_EQ(1.0f, at().x);
    // Same reference, new place: the comparison is between references, so Update returns early.
    a->transform()->set_position({9.0f, 9.0f, 9.0f});
    m_Loop.Frame(kFrame);
    EXPECT_FLOAT_EQ(1.0f, at().x) << "a moving target is not followed";
    snap->target = b->transform();
    m_Loop.Frame(kFrame);
    EXPECT_FLOAT_EQ(-4.0f, at().x);
    EXPECT_FLOAT_EQ(8.0f, at().z);
    snap->target = nullptr;
    m_Loop.Frame(kFrame);
    EXPECT_FLOAT_EQ(-4.0f, at().x) << "no target: the object stays";
    EXPECT_EQ(nullptr, snap->lastTarget.Get());
    snap->target = b->transform();
    // Moved while the snap has no target. Had the none not been stored, b would still equal the
    // last target and the object would stay at -4 and not go to 5.
    b->transform()->set_position({5.0f, 0.0f, 0.0f});
    m_Loop.Frame(kFrame);
    EXPECT_FLOAT_EQ(5.0f, at().x);
}

TEST_F(SmallBehavioursTest, TheGroupTogglePassesOverAMissingEntry)
{
    Ref<NuvroEngine::GameObject> first = Make("First");
    Ref<NuvroEngine::GameObject> last = Make("Last");
    Ref<Game::Map::ObjectGroupToggle> group = Make("Group")->AddComponent<Game::Map::ObjectGroupToggle>();
    // Slot 1 stays empty between two filled ones, so the checks on the last object show that the
    // loop goes on past the gap.
    group->objects = ScriptRuntime::NewArray<Ref<NuvroEngine::GameObject>>(3);
    (*group->objects)[0] = first;
    (*group->objects)[2] = last;
    group->SetAllActive(false);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_FALSE(last->activeSelf());
    group->SetAllActive(true);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_TRUE(last->activeSelf());
}

TEST(RangeHelpersTest, TheBoundsBelongOnlyToAnInclusiveRangeAndANegativeValueHasANegativeFraction)
{
    struct Row
    {
        float value, min, max;
        bool inclusive, inRange;
    };
    // The bounds 5 and 10 appear in both modes with opposite results; 7 lies inside, and 4.9 and
    // 10.1 lie just outside an inclusive range.
    const Row rows[] = {{5, 5, 10, false, false}, {5, 5, 10, true, true}, {10, 5, 10, false, false}, {10, 5, 10, true, true},
                        {7, 5, 10, false, true}, {4.9f, 5, 10, true, false}, {10.1f, 5, 10, true, false}};
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.inRange, RangeHelpers::InRange(row.value, row.min, row.max, row.inclusive)) << row.value << " " << row.inclusive;
        // Only whole values go to the integer overload. 10.1 would be cut to 10, which is inside
        // the inclusive range although the row expects it outside.
        if (row.value == static_cast<float>(static_cast<int32_t>(row.value)))
        {
            EXPECT_EQ(row.inRange, RangeHelpers::InRange(static_cast<int32_t>(row.value), static_cast<int32_t>(row.min), static_cast<int32_t>(row.max), row.inclusive));
        }
    }
    // The whole part of -1.25 is -1, which leaves -0.25; -2 leaves nothing. These fractions are
    // exact in binary, so no rounding enters.
    EXPECT_FLOAT_EQ(-0.25f, RangeHelpers::Frac(-1.25f));
    EXPECT_FLOAT_EQ(0.75f, RangeHelpers::Frac(3.75f));
    EXPECT_FLOAT_EQ(0.0f, RangeHelpers::Frac(-2.0f));
}
} // namespace
