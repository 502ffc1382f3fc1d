// The avatar's walk over the district: steps handed over at 98 % with a settle tween and
// the camera zoom carried from node to node, stops that halt a free walk but not a route
// (and a place open by day only that is passed at night), bends, swipes back and out of
// range, stopping on an edge, arrival callbacks, a conversation node and the scene change
// that leaves the map.

#include "Game/Map/Navigation/MapPathfinder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Game/Core/Services/TypeKeyedRegistry.h"

#include "Game/Map/Navigation/TestMapGraph.h"
#include "Game/Map/TicketHuntController.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace
{
using Game::Map::MapNode;
using Game::Map::MapPathfinder;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// At file level because the handler is registered as a plain function and cannot hold state of its
// own. It outlives a test, so the test that uses it clears it first.
std::vector<std::string> s_NodeMessages;
void RecordNodeMessage(Ref<Game::Map::MapNodeMessage> message)
{
    // Text and number in one string, such as "GateReached 0", lets one comparison check both.
    s_NodeMessages.push_back(message->Text->ToUtf8() + " " + std::to_string(message->Number));
}

// Counts arrival callbacks for the plain function below; SetUp sets it back to 0 for each test.
int s_WalkArrivals = 0;
void CountWalkArrival()
{
    ++s_WalkArrivals;
}

// Adds a game context, an events hub and the district's nodes to the map graph fixture. The avatar
// is left to each test, since the starting place differs.
class MapPathfinderWalkTest : public Game::Map::MapGraphTest
{
protected:
    void SetUp() override
    {
        MapGraphTest::SetUp();
        s_WalkArrivals = 0;
        m_Context = Make("Scene Context")->AddComponent<Game::Map::TestGameContext>();
        Game::Map::GameContext::SetInstance(m_Context);
        m_Hub = MakeHub();
        MakeDistrict();
    }
    void TearDown() override
    {
        // The references are dropped before the base class takes the scene down.
        m_Context = nullptr;
        m_Hub = nullptr;
        m_Follow = nullptr;
        MapGraphTest::TearDown();
    }
    // Optional camera: only a test that calls this has a follow, and the others run the walk
    // without one.
    Ref<Game::Map::MapCameraFollow> FollowCamera(float size)
    {
        m_Follow = Make("Camera rig")->AddComponent<Game::Map::MapCameraFollow>();
        m_Follow->set_TargetZoom(size);
        m_Avatar->Follow = m_Follow;
        return m_Follow;
    }
    Vector3 SavedPosition()
    {
        // If nothing was saved the text does not parse and these values stay. They lie far from
        // the district, so a missing save cannot pass for the position 0, 0, 0.
        Vector3 saved{-99, -99, -99};
        std::sscanf(SavedString(MapPathfinder::kPositionKey).c_str(), "(%f, %f, %f)", &saved.x, &saved.y, &saved.z);
        return saved;
    }
    std::string CurrentName() { return m_Avatar->CurrentNode->gameObject()->name()->ToUtf8(); }

    Ref<Game::Map::TestGameContext> m_Context;
    Ref<Game::Map::TestGameEvents> m_Hub;
    Ref<Game::Map::MapCameraFollow> m_Follow;
};

// Follows the walk from 4 units west of Plaza, over Plaza and East, to Harbour, frame by frame up
// to the first handover.
TEST_F(MapPathfinderWalkTest, EachStepStartsAtThePreviousStepsNinetyEightPercentWithTheZoomCarriedAlong)
{
    MakeAvatar(-4, 0);
    FollowCamera(12.0f);
    Node(kPlaza)->OverridesCameraZoom = true;
    Node(kPlaza)->CameraZoom = 10.0f;
    Node(kHarbour)->OverridesCameraZoom = true;
    Node(kHarbour)->CameraZoom = 16.0f;
    ASSERT_TRUE(m_Avatar->FindPath(Node(kHarbour)));

    // 4 units at 2 per second: frames of 0.099 s reach 98 % in the 20th frame.
    for (int frame = 1; frame < 20; ++frame)
    {
        m_Loop.Frame(0.099);
        ASSERT_EQ("Plaza", CurrentName()) << frame;
        // The whole step takes 2 s, so after 10 frames the fraction is 0.495 and the zoom should
        // be about 11.01 on its way from 12 to 10.
        const float fraction = 0.099f * frame / 2.0f;
        EXPECT_NEAR(12.0f - 2.0f * fraction, m_Follow->get_TargetZoom(), 0.02f) << frame;
    }
    EXPECT_EQ(nullptr, m_Avatar->SettleTween.get());
    // Frame 19 ends at 1.881 s or 94 %, frame 20 at 1.98 s or 99 %. The 3.96 units walked by then
    // put the avatar at x -0.04.
    m_Loop.Frame(0.099);
    EXPECT_EQ("East", CurrentName()) << "the next step starts before the avatar reached Plaza";
    EXPECT_NE(nullptr, m_Avatar->SettleTween.get());
    EXPECT_EQ(Node(kPlaza).Get(), m_Avatar->PreviousNode.Get());
    EXPECT_NEAR(-0.04f, AvatarAt().x, 0.01f);
    EXPECT_EQ(10.0f, m_Avatar->ZoomFrom);
    EXPECT_EQ(10.0f, m_Avatar->ZoomTo) << "East keeps the follow's own size";

    ASSERT_TRUE(m_Loop.FramesUntil([&] { return CurrentName() == "Harbour"; }, 40, 0.099));
    EXPECT_EQ(10.0f, m_Avatar->ZoomFrom);
    EXPECT_EQ(16.0f, m_Avatar->ZoomTo);
    // 0.99 s of a 2 s step is 49.5 %, which takes the zoom from 10 to 12.97 on its way to 16.
    Walk(0.99);
    EXPECT_NEAR(13.0f, m_Follow->get_TargetZoom(), 0.05f) << "half way up to Harbour's zoom";
    ASSERT_TRUE(WalkUntilStanding());
    EXPECT_EQ(16.0f, m_Follow->get_TargetZoom());
    // Halting at a stop ends the settle tween too: the avatar stays where the step
    // handed over.
    EXPECT_NEAR(4.0f, AvatarAt().z, 0.1f);
}

// The same stop is met twice: first by a free walk, which ends there, then by a route to the gate,
// for which it is only a node on the way.
TEST_F(MapPathfinderWalkTest, AStopHaltsAFreeWalkButNotARouteWithStepsLeft)
{
    MakeAvatar(0, 0);
    // A free walk east takes the bend at East and halts at the Harbour stop by day.
    ASSERT_TRUE(m_Avatar->WalkInDirection(true, 0.0f));
    ASSERT_TRUE(WalkUntilStanding());
    EXPECT_EQ("Harbour", CurrentName());
    EXPECT_EQ(Node(kEast).Get(), m_Avatar->PreviousNode.Get());
    EXPECT_EQ(kSceneName, SavedString(MapPathfinder::kSceneKey));
    EXPECT_NEAR(4.0f, SavedPosition().z, 0.1f) << "the position is saved where the avatar halted";
    EXPECT_TRUE(Node(kHarbour)->StopBehaviour->enabled());
    EXPECT_EQ(0u, m_Loads->Count());

    // A route through the stop passes it and leaves through the gate.
    ASSERT_TRUE(m_Avatar->FindPath(Node(kShop)));
    // The behaviour is checked right after FindPath, with no frame run: it goes off when the step
    // starts, not on the next arrival.
    EXPECT_FALSE(Node(kHarbour)->StopBehaviour->enabled()) << "leaving the stop";
    // Sets the avatar down one node before the stop, so the route to the gate has to pass it with
    // a step still left.
    m_Avatar->PlaceAtNode(Node(kEast));
    ASSERT_TRUE(m_Avatar->FindPath(Node(kGate)));
    ASSERT_TRUE(WalkUntilStanding());
    EXPECT_EQ("Gate", CurrentName());
}

// The free walk that halts at Harbour by day runs on to the gate at night. One arrival there must
// cause each leaving action once.
TEST_F(MapPathfinderWalkTest, AtNightThePlaceOpenByDayIsPassedAndTheGateLeavesTheMap)
{
    m_Hub->SetNightClock();
    MakeAvatar(0, 0);
    ASSERT_TRUE(m_Avatar->WalkInDirection(true, 0.0f));
    ASSERT_TRUE(WalkUntilStanding());
    EXPECT_EQ("Gate", CurrentName());

    // The load, spawn name and start flag come from the gate node; the saves, the finished task
    // and the advance of 20 come from EnterScene.
    ASSERT_EQ(1u, m_Loads->Count());
    EXPECT_EQ(kGateScene, m_Loads->Last().sceneName);
    EXPECT_EQ(kGateSpawn, Game::Map::GameContext::SpawnObjectName());
    EXPECT_TRUE(Game::Map::GameContext::StartedAtStartNode());
    EXPECT_FALSE(m_Avatar->InputEnabled);
    EXPECT_EQ(kSceneName, SavedString(MapPathfinder::kSceneKey));
    EXPECT_EQ(1u, m_Progress->cycleWrites.size()) << "the clock is saved";
    EXPECT_EQ(1, m_Progress->profileBuilds);
    EXPECT_EQ(1, m_Hub->completedTasks);
    EXPECT_EQ(std::vector<int32_t>{20}, m_Progress->timeAdvances);
    EXPECT_EQ(1, m_Context->leavings);

    // A second call with another scene must stop at the leaving check, before it loads or
    // completes a task again.
    m_Avatar->EnterScene("Elsewhere");
    EXPECT_EQ(1u, m_Loads->Count()) << "a map that is leaving leaves once";
    EXPECT_EQ(1, m_Hub->completedTasks);
}

// Three swipes during a walk east from Plaza, which differ in direction and in how far the avatar
// has come.
TEST_F(MapPathfinderWalkTest, SwipesWhileWalkingTurnBackOrQueueATurn)
{
    MakeAvatar(0, 0);
    // Back along the edge being walked: at once.
    ASSERT_TRUE(m_Avatar->WalkInDirection(true, 0.0f));
    // One unit along the edge. The swipe to 180 then makes Plaza the node ahead and East the one
    // behind, although East was never reached.
    Walk(0.5);
    ASSERT_TRUE(m_Avatar->WalkInDirection(true, 180.0f));
    EXPECT_EQ("Plaza", CurrentName());
    EXPECT_EQ(Node(kEast).Get(), m_Avatar->PreviousNode.Get());
    EXPECT_TRUE(m_Avatar->get_IsMoving());
    ASSERT_TRUE(WalkUntilStanding());
    EXPECT_EQ("West", CurrentName()) << "on through the plaza, up to the closed node";

    // Towards another edge of the node just left, within 0.15 of it: back and along it.
    m_Avatar->PlaceAtNode(Node(kPlaza));
    ASSERT_TRUE(m_Avatar->WalkInDirection(true, 0.0f));
    // 0.05 s at 2 units per second is 0.1 units, inside the turning distance of 0.15.
    m_Loop.Frame(0.05);
    ASSERT_TRUE(m_Avatar->WalkInDirection(true, 90.0f));
    EXPECT_EQ("Plaza", CurrentName());
    // Two steps were queued, Plaza and North. The one to Plaza has already been taken, so only
    // North is left.
    ASSERT_EQ(1, m_Avatar->Route->Count());
    EXPECT_EQ(Node(kNorth).Get(), (*m_Avatar->Route)[0]->Node.Get());
    ASSERT_TRUE(WalkUntilStanding());
    EXPECT_EQ("North", CurrentName());

    // Farther than that: the turn waits for the next node (Harbour lies 90 degrees off
    // the walk to East).
    m_Avatar->PlaceAtNode(Node(kPlaza));
    ASSERT_TRUE(m_Avatar->WalkInDirection(true, 0.0f));
    // Now 1 unit from Plaza, too far to turn back. The walk goes on to East and the turn there is
    // the only step in the route.
    Walk(0.5);
    ASSERT_TRUE(m_Avatar->WalkInDirection(true, 90.0f));
    EXPECT_EQ("East", CurrentName());
    ASSERT_EQ(1, m_Avatar->Route->Count());
    EXPECT_EQ(Node(kHarbour).Get(), (*m_Avatar->Route)[0]->Node.Get());
    EXPECT_FALSE(m_Avatar->FollowingRoute);
}

// Needs an edge longer than the swipe range, so it builds its own: 12 units from Start to Far,
// with Side at a right angle beyond it.
TEST_F(MapPathfinderWalkTest, ASwipeFarFromTheNodeAheadIsIgnoredUnlessTheRangeIsOff)
{
    Ref<MapNode> start = MakeNode("Start", 20, 0);
    Ref<MapNode> far = MakeNode("Far", 32, 0);
    Ref<MapNode> side = MakeNode("Side", 32, 6);
    Link(start, far);
    Link(far, side);
    // After the links are made, and before an avatar walks on them.
    WakeNodes();
    for (bool limit : {true, false})
    {
        MakeAvatar(20, 0);
        m_Avatar->LimitSwipeRange = limit;
        ASSERT_TRUE(m_Avatar->WalkInDirection(true, 0.0f));
        // 2 of the 12 units are walked, which leaves 10. With the limit on the swipe is refused
        // and queues nothing.
        Walk(1.0);
        EXPECT_EQ(!limit, m_Avatar->WalkInDirection(true, 90.0f)) << "10 units from Far";
        EXPECT_EQ(limit ? 0 : 1, m_Avatar->Route->Count());
        Walk(3.0);
        // 8 units walked and 4 left, in range with either setting. With the limit off this is the
        // second swipe, and the route must still hold one step and not two.
        EXPECT_TRUE(m_Avatar->WalkInDirection(true, 90.0f)) << "4 units from Far";
        ASSERT_EQ(1, m_Avatar->Route->Count());
        EXPECT_EQ(side.Get(), (*m_Avatar->Route)[0]->Node.Get());
        // Ends the step halfway, before the next pass makes a new avatar at Start.
        m_Avatar->StopMoving(false, false);
    }
}

// Checks the links of a stop node from both sides and then that walking off it removes them all.
TEST_F(MapPathfinderWalkTest, StoppingOnAnEdgeSplicesInANodeWithTheEdgesOwnDirections)
{
    MakeAvatar(0, 0);
    m_Avatar->StopMoving(true, true);
    EXPECT_EQ("Plaza", CurrentName()) << "standing, nothing happens";
    EXPECT_EQ("<none>", SavedString(MapPathfinder::kPositionKey));

    // An edge whose directions are not the straight line between its ends: the stop
    // node keeps the edge's own angles.
    (*Node(kPlaza)->NeighbourAngles)[0] = 5.0f;
    (*Node(kEast)->NeighbourAngles)[0] = -170.0f;
    ASSERT_TRUE(m_Avatar->FindPath(Node(kEast)));
    Walk(1.0);
    m_Avatar->StopMoving(true, true);
    Ref<MapNode> stop = m_Avatar->CurrentNode;
    EXPECT_TRUE(stop->IsTemporary);
    EXPECT_FALSE(m_Avatar->get_IsMoving());
    EXPECT_EQ(nullptr, m_Avatar->SettleTween.get());
    EXPECT_TRUE(m_Avatar->Nodes->Contains(stop));
    // One second at 2 units per second, on the way from x 0 to 4: the node sits in the middle, 2
    // units from either end.
    EXPECT_NEAR(2.0f, stop->Position().x, 1e-4f);
    EXPECT_NEAR(2.0f, SavedPosition().x, 1e-4f);
    ASSERT_EQ(2, stop->Neighbours->Count());
    // The node ahead is linked first and the one behind second; the checks by index rely on this
    // order.
    EXPECT_EQ(Node(kEast).Get(), (*stop->Neighbours)[0].Get());
    EXPECT_EQ(5.0f, (*stop->NeighbourAngles)[0]);
    EXPECT_EQ(Node(kPlaza).Get(), (*stop->Neighbours)[1].Get());
    EXPECT_EQ(-170.0f, (*stop->NeighbourAngles)[1]);
    EXPECT_FLOAT_EQ(2.0f, stop->GetDistanceTo(Node(kEast)));
    const int32_t atEast = Node(kEast)->IndexOfNeighbour(stop);
    const int32_t atPlaza = Node(kPlaza)->IndexOfNeighbour(stop);
    ASSERT_GE(atEast, 0);
    ASSERT_GE(atPlaza, 0);
    EXPECT_EQ(-170.0f, (*Node(kEast)->NeighbourAngles)[atEast]);
    EXPECT_EQ(5.0f, (*Node(kPlaza)->NeighbourAngles)[atPlaza]);

    // Walking off the stop node takes it out of the graph again.
    ASSERT_TRUE(m_Avatar->FindPath(Node(kPlaza)));
    // The avatar left towards Plaza, so the other neighbour of the removed node, East, now counts
    // as the one behind.
    EXPECT_EQ(Node(kEast).Get(), m_Avatar->PreviousNode.Get());
    EXPECT_FALSE(m_Avatar->Nodes->Contains(stop));
    EXPECT_EQ(-1, Node(kEast)->IndexOfNeighbour(stop));
    EXPECT_EQ(-1, Node(kPlaza)->IndexOfNeighbour(stop));
}

// Runs the same two walks without and with a hunt and compares what the nodes did.
TEST_F(MapPathfinderWalkTest, DuringATicketHuntNodesPlayNoMusicOrConversationAndStopsArePassed)
{
    Ref<NuvroEngine::AudioClip> tune = NuvroEngine::NewFakeEngineObject<NuvroEngine::AudioClip>();
    Node(kNorth)->Music = tune;
    Ref<Game::Map::TicketHuntController> hunt = Make("Ticket Hunt")->AddComponent<Game::Map::TicketHuntController>();
    MakeAvatar(0, 0);
    const struct
    {
        bool running;
        size_t music, conversations;
        // Without a hunt the shop's conversation starts and ends the arrival early, so no callback
        // is counted. With one the conversation is skipped and the callback runs.
        int arrivals;
    } cases[] = {{false, 1, 1, 0}, {true, 0, 0, 1}};
    for (const auto& c : cases)
    {
        hunt->IsRunning = c.running;
        // Refilled on each pass, so that the hunt does not run out during the walks.
        hunt->TimeLeft = 1000.0f;
        m_Context->music.clear();
        m_Context->conversations.clear();
        s_WalkArrivals = 0;
        m_Avatar->PlaceAtNode(Node(kPlaza));
        ASSERT_TRUE(m_Avatar->FindPath(Node(kNorth)));
        ASSERT_TRUE(WalkUntilStanding());
        EXPECT_EQ(c.music, m_Context->music.size()) << c.running;
        m_Avatar->PlaceAtNode(Node(kPlaza));
        m_Avatar->GoToNode(Node(kShop), MapPathfinder::ArrivalAction(&CountWalkArrival));
        ASSERT_TRUE(WalkUntilStanding());
        EXPECT_EQ("Shop", CurrentName());
        EXPECT_EQ(c.conversations, m_Context->conversations.size()) << c.running;
        EXPECT_EQ(c.arrivals, s_WalkArrivals) << c.running << ": the hunt's walk goes on to its callback";
    }

    // By day the place open by day is passed while the hunt runs, and the gate leaves.
    m_Avatar->PlaceAtNode(Node(kPlaza));
    // Harbour would halt this walk by day; the hunt still running from the last pass lets it
    // through. This part comes last because reaching the gate leaves the map.
    ASSERT_TRUE(m_Avatar->WalkInDirection(true, 0.0f));
    ASSERT_TRUE(WalkUntilStanding());
    EXPECT_EQ("Gate", CurrentName());
    EXPECT_EQ(1u, m_Loads->Count());
}

TEST_F(MapPathfinderWalkTest, TheStoryHearsOfEveryNodeTheAvatarArrivesOn)
{
    MakeAvatar(0, 0);
    // Without a story installed the walk goes on as before.
    ASSERT_TRUE(m_Avatar->FindPath(Node(kNorth)));
    ASSERT_TRUE(WalkUntilStanding());
    EXPECT_EQ("North", CurrentName());

    Game::Map::TestMapStoryLink story;
    ASSERT_TRUE(m_Avatar->FindPath(Node(kSouth)));
    ASSERT_TRUE(WalkUntilStanding());
    std::vector<std::string> arrived;
    // Names are compared instead of nodes, so a failure shows the way that was walked. North is
    // missing because the avatar started there and did not arrive on it.
    for (const Ref<NuvroEngine::NovaBehaviour>& node : story.arrivals)
        arrived.push_back(node->gameObject()->name()->ToUtf8());
    // South is no stop: the walk goes on straight to the road's end at Shop.
    EXPECT_EQ((std::vector<std::string>{"Plaza", "South", "Shop"}), arrived) << "each node on the way, in order";
}

// Goes through the ways a wait can end: refused for a null node, dropped for an unreachable one,
// run on arrival and passed over by a conversation.
TEST_F(MapPathfinderWalkTest, ArrivalCallbacksRunOnceOnArrivalAndAreDroppedWhenTheTargetLeavesTheRoute)
{
    MakeAvatar(-4, 0);
    const MapPathfinder::ArrivalAction counted(&CountWalkArrival);
    EXPECT_FALSE(m_Avatar->GoToNode(nullptr, counted));
    EXPECT_FALSE(m_Avatar->WaitingForArrival);

    // No way leads to Park, so FindPath fails, yet the wait is set. One frame of Update clears
    // both the wait and the callback.
    EXPECT_FALSE(m_Avatar->GoToNode(Node(kPark), counted));
    EXPECT_TRUE(m_Avatar->WaitingForArrival);
    m_Loop.Frame(0.1);
    EXPECT_FALSE(m_Avatar->WaitingForArrival);
    EXPECT_FALSE(static_cast<bool>(m_Avatar->ArrivalCallback));

    ASSERT_TRUE(m_Avatar->GoToNode(Node(kNorth), counted));
    ASSERT_TRUE(WalkUntilStanding());
    EXPECT_EQ("North", CurrentName());
    // Exactly 1: the failed call to Park must not have left a callback that also counts here.
    EXPECT_EQ(1, s_WalkArrivals);
    EXPECT_FALSE(m_Avatar->WaitingForArrival);

    // A conversation node hands over to the scene controller, without the callback.
    ASSERT_TRUE(m_Avatar->GoToNode(Node(kShop), counted));
    ASSERT_TRUE(WalkUntilStanding());
    EXPECT_EQ("Shop", CurrentName());
    ASSERT_EQ(1u, m_Context->conversations.size());
    EXPECT_EQ(m_Conversation.Get(), m_Context->conversations[0].Get());
    // Still 1 from the walk to North, since OnArrived returns after starting the conversation.
    EXPECT_EQ(1, s_WalkArrivals);
}
TEST_F(MapPathfinderWalkTest, ANodeThatSendsAMessagePublishesItsTextInsteadOfChangingTheScene)
{
    // The list is static and SetUp does not empty it.
    s_NodeMessages.clear();
    const Game::Core::GameAction<Game::Map::MapNodeMessage> handler(&RecordNodeMessage);
    Game::Core::TypeKeyedRegistry::Instance()->TryGet(handler);
    // The gate keeps its target scene, so both actions are possible and the order in OnArrived
    // decides.
    Node(kGate)->SendsMessage = true;
    Node(kGate)->MessageText = System::String::New("GateReached");
    m_Hub->SetDay(false);
    MakeAvatar(0, 0);
    ASSERT_TRUE(m_Avatar->FindPath(Node(kGate)));
    ASSERT_TRUE(WalkUntilStanding());
    // The 0 is the number OnArrived puts into the message it sends.
    EXPECT_EQ(std::vector<std::string>{"GateReached 0"}, s_NodeMessages);
    EXPECT_EQ(0u, m_Loads->Count()) << "the message comes instead of the scene change";
    // The registry is shared through Instance, so the handler is taken off again before the next
    // test.
    Game::Core::TypeKeyedRegistry::Instance()->TryRemove(handler);
}
} // namespace
