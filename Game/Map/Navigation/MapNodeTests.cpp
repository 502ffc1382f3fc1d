// The node graph's edges: directions and lengths worked out at wake-up, look-ups by angle
// and by node, links added once, and a temporary node kept tied to the permanent graph
// when its temporary partner goes.

#include "Game/Map/Navigation/MapNode.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Game/Map/Navigation/TestMapGraph.h"

namespace
{
using Game::Map::MapNode;
using ScriptRuntime::Ref;

// Adds nothing to the graph fixture except a suite name of its own for the edge tests.
class MapNodeTest : public Game::Map::MapGraphTest
{
};

TEST_F(MapNodeTest, EdgesKeepTheirDirectionAndLengthInTheGroundPlane)
{
    // The expected angle is atan2(z, x) in degrees, counted from +x towards +z: (-1, -1) gives
    // -135, and straight along -x gives +180, not -180. In the last row the length is sqrt(9 + 16)
    // = 5 while the angle stays 0.
    const struct
    {
        float x, y, z;
        float angle;
        float distance;
    } cases[] = {
        {1, 0, 1, 45.0f, std::sqrt(2.0f)},
        {-1, 0, -1, -135.0f, std::sqrt(2.0f)},
        {-3, 0, 0, 180.0f, 3.0f},
        {0, 0, -2, -90.0f, 2.0f},
        {0, 0, 5, 90.0f, 5.0f},
        // Height enters the length, never the direction.
        {3, 4, 0, 0.0f, 5.0f},
    };
    for (const auto& c : cases)
    {
        // Fresh nodes for each case keep the edge under test at index 0.
        Ref<MapNode> from = MakeNode("From", 0, 0);
        Ref<MapNode> to = MakeNode("To", c.x, c.z);
        // MakeNode takes only x and z, so the height is set here, and before Awake, which measures
        // the edge.
        to->transform()->set_position({c.x, c.y, c.z});
        from->Neighbours->Add(to);
        from->Awake();
        ASSERT_EQ(1, from->NeighbourAngles->Count());
        EXPECT_NEAR(c.angle, (*from->NeighbourAngles)[0], 1e-4f) << c.x << ", " << c.y << ", " << c.z;
        EXPECT_NEAR(c.distance, from->GetDistanceTo(to), 1e-5f);
    }

    Ref<MapNode> a = MakeNode("A", 0, 0);
    Ref<MapNode> b = MakeNode("B", 1, 1);
    Link(a, b);
    WakeNodes();
    // From B at (1, 1) back to A the offset is (-1, -1), hence -135 where the forward edge has 45.
    EXPECT_NEAR(-135.0f, (*b->NeighbourAngles)[0], 1e-4f) << "the reverse edge";
    // -1 stands for "not a neighbour" and cannot be mistaken for a length, which is never
    // negative.
    EXPECT_EQ(-1.0f, a->GetDistanceTo(MakeNode("Stranger", 2, 2)));
    EXPECT_EQ(-1.0f, a->GetDistanceTo(nullptr));
}

TEST_F(MapNodeTest, DistancesEnteredInTheSceneStayInFrontOfTheComputedOnes)
{
    Ref<MapNode> a = MakeNode("A", 0, 0);
    Ref<MapNode> b = MakeNode("B", 3, 0);
    Ref<MapNode> c = MakeNode("C", 0, 4);
    a->Neighbours->Add(b);
    a->Neighbours->Add(c);
    // Only one length is entered for two neighbours. Awake appends 3 and 4 behind it, giving 10,
    // 3, 4, and the look-up goes by the neighbour's index: C at index 1 reads 3, although it lies
    // 4 away.
    a->NeighbourDistances->Add(10.0f);
    a->Awake();
    EXPECT_EQ(10.0f, a->GetDistanceTo(b));
    EXPECT_EQ(3.0f, a->GetDistanceTo(c)) << "the computed lengths follow the entered one";
    EXPECT_EQ(3, a->NeighbourDistances->Count());
    EXPECT_EQ(2, a->NeighbourAngles->Count()) << "angles are always computed afresh";
    EXPECT_FALSE(a->Visited);
    EXPECT_TRUE(std::isinf(a->PathDistance));
}

TEST_F(MapNodeTest, FindNeighbourByAngleComparesPlainDifferences)
{
    Ref<MapNode> a = MakeNode("A", 0, 0);
    Ref<MapNode> west = MakeNode("SouthWest", -10, -0.1745f);   // about -179 degrees
    Ref<MapNode> north = MakeNode("North", 0, 10);
    // The order of linking fixes the indexes expected below: SouthWest is 0, North is 1.
    Link(a, west);
    Link(a, north);
    WakeNodes();
    // 179 against -179 differs by 358, though the directions are 2 degrees apart round the circle.
    // 95 against 90 differs by exactly 5 and fails; 94.9 differs by 4.9 and matches.
    const struct
    {
        float angle, tolerance;
        int expected;
    } cases[] = {
        {179.0f, 5.0f, -1},    // no wrap at 180
        {-179.0f, 5.0f, 0},
        {-175.0f, 5.0f, 0},
        {95.0f, 5.0f, -1},     // strictly less than the tolerance
        {94.9f, 5.0f, 1},
        {90.0f, 0.1f, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, a->FindNeighbourByAngle(c.angle, c.tolerance)) << c.angle << " within " << c.tolerance;
}

TEST_F(MapNodeTest, AddingLinksOnceAndIgnoringNone)
{
    Ref<MapNode> a = MakeNode("A", 0, 0);
    Ref<MapNode> b = MakeNode("B", 0, 2);
    a->AddNeighbour(b, 90.0f, 2.0f);
    // The second call brings another angle and length; the first pair has to survive it.
    a->AddNeighbour(b, 12.0f, 7.0f);
    EXPECT_EQ(1, a->Neighbours->Count());
    EXPECT_EQ(90.0f, (*a->NeighbourAngles)[0]);
    EXPECT_EQ(2.0f, a->GetDistanceTo(b));

    a->AddNeighbour(Ref<MapNode>());
    EXPECT_EQ(1, a->Neighbours->Count()) << "no node is ignored";
    a->RemoveNeighbour(MakeNode("Stranger", 5, 5));
    EXPECT_EQ(1, a->Neighbours->Count());

    EXPECT_TRUE(a->IsLinkedTo(b));
    EXPECT_FALSE(a->IsLinkedTo(nullptr));
    Ref<MapNode> fallback = MakeNode("Fallback", 1, 1);
    EXPECT_FALSE(a->IsLinkedTo(fallback));
    // The fallback counts as linked without ever entering Neighbours.
    a->FallbackNeighbour = fallback;
    EXPECT_TRUE(a->IsLinkedTo(fallback));
}

TEST_F(MapNodeTest, ATemporaryNodeThatLosesItsTemporaryPartnerLinksToItsFallbackBothWays)
{
    Ref<MapNode> fallback = MakeNode("Fallback", 0, 0);
    Ref<MapNode> stop = MakeNode("Stop", 2, 0);
    Ref<MapNode> target = MakeNode("Target", 3, 0);
    Ref<MapNode> permanent = MakeNode("Permanent", 2, 2);
    for (const Ref<MapNode>& node : {stop, target})
        node->IsTemporary = true;
    stop->FallbackNeighbour = fallback;
    stop->AddNeighbour(target);
    stop->AddNeighbour(permanent);

    stop->RemoveNeighbour(permanent);
    EXPECT_FALSE(stop->IsLinkedTo(permanent));
    // IsLinkedTo would be true here through FallbackNeighbour alone, so the test looks for a real
    // entry in the list.
    EXPECT_EQ(-1, stop->IndexOfNeighbour(fallback)) << "a permanent neighbour's removal links nothing";

    stop->RemoveNeighbour(target);
    ASSERT_EQ(1, stop->Neighbours->Count());
    EXPECT_EQ(fallback.Get(), (*stop->Neighbours)[0].Get());
    // Stop lies 2 along +x from the fallback, so the way back points to 180 and the way out to 0,
    // both with length 2.
    EXPECT_NEAR(180.0f, (*stop->NeighbourAngles)[0], 1e-4f);
    EXPECT_EQ(2.0f, stop->GetDistanceTo(fallback));
    ASSERT_EQ(0, fallback->IndexOfNeighbour(stop));
    EXPECT_NEAR(0.0f, (*fallback->NeighbourAngles)[0], 1e-4f);
    EXPECT_EQ(2.0f, fallback->GetDistanceTo(stop));
}
} // namespace
