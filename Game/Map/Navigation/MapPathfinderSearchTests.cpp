// Routes, reachability, nearest nodes and points of the district's graph: the start node
// taken first, closed nodes, taps on nodes and past the end of an edge, target nodes of
// successive taps, the direction cone, and a route that always starts where the avatar
// stands and follows the graph's edges.

#include "Game/Map/Navigation/MapPathfinder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Map/Navigation/TestMapGraph.h"

namespace
{
using Game::Map::MapNode;
using Game::Map::MapPathfinder;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

class MapPathfinderSearchTest : public Game::Map::MapGraphTest
{
protected:
    std::vector<std::string> RouteNames()
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < m_Avatar->Route->Count(); ++i)
            names.push_back((*m_Avatar->Route)[i]->Node->gameObject()->name()->ToUtf8());
        return names;
    }
    std::vector<std::string> NamesOf(const Ref<MapPathfinder::NodeList>& nodes)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < nodes->Count(); ++i)
            names.push_back((*nodes)[i]->gameObject()->name()->ToUtf8());
        return names;
    }
};

TEST_F(MapPathfinderSearchTest, TheAvatarStartsOnTheNearestAccessibleNodeAndSearchesLeaveNoScratch)
{
    MakeDistrict();
    MakeAvatar(-7.5f, 0.3f);
    EXPECT_EQ(Node(kWest).Get(), m_Avatar->CurrentNode.Get()) << "Closed is nearer but shut";
    EXPECT_EQ(Node(kWest).Get(), m_Avatar->SnapNode.Get());
    EXPECT_TRUE(MapPathfinder::IsSamePoint(Node(kWest)->Position(), AvatarAt()));

    // West comes late in the list; the start of distance 0 is still the first taken.
    EXPECT_EQ((std::vector<std::string>{"West", "Plaza", "East", "North", "South", "Harbour", "Shop", "Gate"}),
              NamesOf(m_Avatar->GetNodesByDistance()));
    for (const Ref<MapNode>& node : m_Nodes)
    {
        EXPECT_TRUE(std::isinf(node->PathDistance)) << node->gameObject()->name()->ToUtf8();
        EXPECT_FALSE(node->Visited);
    }
}

TEST_F(MapPathfinderSearchTest, ClosedNodesAreOnlyPassedByReachabilityThatIncludesThem)
{
    MakeDistrict();
    MakeAvatar(-4, 0);
    const struct
    {
        int target;
        bool includeClosed;
        bool reachable;
    } cases[] = {
        {kPark, false, false}, {kPark, true, true},   {kClosed, false, false}, {kClosed, true, true},
        {kGate, false, true},  {kShop, false, true},  {kPlaza, false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.reachable, m_Avatar->IsReachable(Node(c.target), c.includeClosed)) << c.target << " " << c.includeClosed;
    for (const Ref<MapNode>& node : m_Nodes)
        EXPECT_FALSE(node->Visited);

    EXPECT_FALSE(m_Avatar->FindPath(Node(kPark)));
    EXPECT_FALSE(m_Avatar->FindPath(Node(kClosed)));
    EXPECT_FALSE(m_Avatar->get_IsMoving());
    EXPECT_FALSE(m_Avatar->FindPath(Node(kWest))) << "the node the avatar stands on is no route";
    EXPECT_EQ(0, m_Avatar->Route->Count());
}

TEST_F(MapPathfinderSearchTest, ARouteListsTheNodesAfterTheCurrentOneAndStartsWalking)
{
    MakeDistrict();
    MakeAvatar(-4, 0);
    ASSERT_TRUE(m_Avatar->FindPath(Node(kGate)));
    EXPECT_TRUE(m_Avatar->FollowingRoute);
    EXPECT_TRUE(m_Avatar->get_IsMoving());
    EXPECT_EQ(Node(kPlaza).Get(), m_Avatar->CurrentNode.Get()) << "the first step is under way";
    EXPECT_EQ((std::vector<std::string>{"East", "Harbour", "Gate"}), RouteNames());
}

TEST_F(MapPathfinderSearchTest, ARouteThatTheBackTraceCannotFollowTakesTheSearchChain)
{
    // Start - Hub - Goal, where Goal lists only a one-way node Lure that the search gave
    // a small distance: tracing back from Goal by smallest distances reaches Lure and
    // dead-ends there, which would send the avatar from Start straight to Lure.
    Ref<MapNode> start = MakeNode("Start", 0, 0);
    Ref<MapNode> hub = MakeNode("Hub", 4, 0);
    Ref<MapNode> goal = MakeNode("Goal", 8, 0);
    Ref<MapNode> lure = MakeNode("Lure", 1, 3);
    start->Neighbours->Add(hub);
    start->Neighbours->Add(lure);
    hub->Neighbours->Add(goal);
    goal->Neighbours->Add(lure);
    WakeNodes();
    MakeAvatar(0, 0);
    ASSERT_TRUE(m_Avatar->FindPath(goal));
    EXPECT_EQ(hub.Get(), m_Avatar->CurrentNode.Get());
    EXPECT_EQ((std::vector<std::string>{"Goal"}), RouteNames());
}

TEST_F(MapPathfinderSearchTest, TapsSnapToTheNearestPointOfThePaths)
{
    MakeDistrict();
    MakeAvatar(-4, 0);

    // Exactly on a node: no target node.
    ASSERT_TRUE(m_Avatar->NearestPointOnPaths({0, 0, 4}));
    EXPECT_EQ(0, m_Avatar->TargetNodes->Count());
    EXPECT_FALSE(m_Avatar->HasTargetNode);
    ASSERT_TRUE(WalkUntilStanding());
    EXPECT_EQ(Node(kNorth).Get(), m_Avatar->CurrentNode.Get());

    // Past the end of North's one edge (the angle at North is above 90 degrees): snaps
    // to North, where the avatar already stands.
    EXPECT_FALSE(m_Avatar->NearestPointOnPaths({-1.0f, 0, 5.0f}));
    EXPECT_EQ(0, m_Avatar->TargetNodes->Count());

    // Beside an edge: a stop node at the foot of the perpendicular, linked both ways.
    ASSERT_TRUE(m_Avatar->NearestPointOnPaths({0.5f, 0, -6.0f}));
    ASSERT_EQ(1, m_Avatar->TargetNodes->Count());
    Ref<MapNode> target = (*m_Avatar->TargetNodes)[0];
    EXPECT_TRUE(target->IsTemporary);
    EXPECT_TRUE(target->IsStop);
    EXPECT_TRUE(MapPathfinder::IsSamePoint({0, 0, -6.0f}, target->Position()));
    EXPECT_TRUE(target->IsLinkedTo(Node(kSouth)) && target->IsLinkedTo(Node(kShop)));
    EXPECT_TRUE(Node(kSouth)->IsLinkedTo(target) && Node(kShop)->IsLinkedTo(target));
    EXPECT_TRUE(m_Avatar->Nodes->Contains(target));
    ASSERT_TRUE(WalkUntilStanding());
    EXPECT_EQ(target.Get(), m_Avatar->CurrentNode.Get());
    EXPECT_TRUE(MapPathfinder::IsSamePoint({0, 0, -6.0f}, AvatarAt()));
}

TEST_F(MapPathfinderSearchTest, ASecondTapKeepsOnlyTheNewTargetAndTheOneTheAvatarStandsOn)
{
    MakeDistrict();
    MakeAvatar(0, 0);
    ASSERT_TRUE(m_Avatar->NearestPointOnPaths({2.0f, 0, 0.5f}));
    Ref<MapNode> first = (*m_Avatar->TargetNodes)[0];
    ASSERT_TRUE(m_Avatar->NearestPointOnPaths({-1.5f, 0, 0.5f}));
    ASSERT_EQ(1, m_Avatar->TargetNodes->Count());
    Ref<MapNode> second = (*m_Avatar->TargetNodes)[0];
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_FALSE(m_Avatar->Nodes->Contains(first)) << "the first target is not where the avatar stands";
    EXPECT_FALSE(Node(kPlaza)->IsLinkedTo(first));
    m_Loop.Frame(0.0);
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(first.Get())) << "destroyed";

    ASSERT_TRUE(WalkUntilStanding());
    EXPECT_EQ(second.Get(), m_Avatar->CurrentNode.Get()) << m_Avatar->CurrentNode->gameObject()->name()->ToUtf8() << " " << AvatarAt().x << "," << AvatarAt().z;
    ASSERT_TRUE(m_Avatar->NearestPointOnPaths({0.5f, 0, 2.0f}));
    ASSERT_EQ(1, m_Avatar->TargetNodes->Count());
    // The avatar's own target node was kept for the walk off it: the walk leaves it
    // towards Plaza, with West behind, and only then takes it out of the graph.
    EXPECT_EQ(Node(kPlaza).Get(), m_Avatar->CurrentNode.Get());
    EXPECT_EQ(Node(kWest).Get(), m_Avatar->PreviousNode.Get());
    EXPECT_FALSE(m_Avatar->Nodes->Contains(second));
    EXPECT_FALSE(Node(kWest)->IsLinkedTo(second));
}

TEST_F(MapPathfinderSearchTest, NoUsableEdgeStopsTheAvatarAndSavesItsPosition)
{
    MakeAvatar(1.5f, 2.5f);
    EXPECT_FALSE(m_Avatar->NearestPointOnPaths({3, 0, 3}));
    EXPECT_EQ("(1.5, 0, 2.5)", SavedString(MapPathfinder::kPositionKey));
    EXPECT_NE("<none>", SavedString(MapPathfinder::kSceneKey));

    Ref<MapNode> lonely = MakeNode("Lonely", 0, 0);
    WakeNodes();
    m_Avatar->Nodes->Add(lonely);
    EXPECT_FALSE(m_Avatar->NearestPointOnPaths({3, 0, 3})) << "a node without neighbours";
}

TEST_F(MapPathfinderSearchTest, TheDirectionConeIsHalfTheToleranceEachSide)
{
    Ref<MapNode> centre = MakeNode("Centre", 0, 0);
    Ref<MapNode> west = MakeNode("West", -10, -1.763f);   // about -170 degrees
    Ref<MapNode> north = MakeNode("North", 0, 10);
    Ref<MapNode> northEast = MakeNode("NorthEast", 10, 10);
    Link(centre, west);
    Link(centre, north);
    Link(centre, northEast);
    WakeNodes();
    MakeAvatar(0, 0);
    const struct
    {
        float angle;
        const char* expected;
    } cases[] = {
        {170.0f, "West"}, {-170.0f, "West"}, {147.0f, ""}, {90.0f, "North"}, {68.0f, "North"},
        {67.0f, "NorthEast"}, {23.0f, "NorthEast"}, {22.0f, ""},
    };
    for (const auto& c : cases)
    {
        Ref<Game::Map::MapPathStep> step = m_Avatar->FindNeighbourInDirection(centre, c.angle);
        EXPECT_EQ(c.expected, step->Node != nullptr ? step->Node->gameObject()->name()->ToUtf8() : "") << c.angle;
    }
    north->IsAccessible = false;
    EXPECT_EQ(nullptr, m_Avatar->FindNeighbourInDirection(centre, 90.0f)->Node.Get()) << "closed";
    EXPECT_EQ(nullptr, m_Avatar->FindNeighbourInDirection(nullptr, 90.0f)->Node.Get());
}
} // namespace
