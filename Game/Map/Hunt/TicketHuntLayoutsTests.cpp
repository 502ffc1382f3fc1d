// The hunt's spawn layouts: the holder collecting its layouts and hiding itself, a layout
// with a node the avatar cannot reach never chosen and the others about equally often, and
// the patrol speed a pickup point hands its pickup.

#include "Game/Map/Hunt/TicketHuntLayouts.h"

#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Map/Hunt/SpeedPickup.h"
#include "Game/Map/Navigation/TestMapHuntGraph.h"
#include "Game/Map/TicketHuntSettings.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Map::HuntSpawnPoint;
using Game::Map::PickupSpawnPoint;
using Game::Map::SpeedPickup;
using Game::Map::TicketHuntLayout;
using Game::Map::TicketHuntLayouts;
using Game::Map::TicketSpawnPoint;
using ScriptRuntime::Ref;

// Builds a small hunt scene: template objects for both resource paths and a holder that stays
// inactive while a test adds its layouts. A test then calls StartHolder, or activates the holder
// itself, and only afterwards asks for a layout.
class TicketHuntLayoutsTest : public Game::Map::MapHuntGraphTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the lines below use its context, settings and
        // helpers.
        MapHuntGraphTest::SetUp();
        // The holder is reached through a static, so one left by an earlier test would otherwise
        // be visible here.
        TicketHuntLayouts::ResetStatics();
        MakeAvatar(0, 0);
        m_Context->PathFinder = m_Avatar;
        // The two speeds differ from each other and from the 5.0 a point sets for itself, so a
        // wrong source shows up in the result.
        m_Settings->boostPatrolSpeed = 3.0f;
        m_Settings->slowPatrolSpeed = 1.5f;
        Ref<NuvroEngine::GameObject> ticket = Make("HuntTicket");
        ticket->SetActive(false);
        Game::Core::TestResourceTable::AddObject(TicketHuntLayouts::kTicketPath, ticket);
        Ref<NuvroEngine::GameObject> pickup = Make("SpeedPickup");
        pickup->SetActive(false);
        pickup->AddComponent<SpeedPickup>();
        Game::Core::TestResourceTable::AddObject(TicketHuntLayouts::kPickupPath, pickup);
        m_Holder = Make("Hunt Layouts");
        // Deactivated before the component is added, so the holder starts only once its children
        // are in place.
        m_Holder->SetActive(false);
        m_Layouts = m_Holder->AddComponent<TicketHuntLayouts>();
    }
    void TearDown() override
    {
        // The references go before the base fixture takes the scene down, and the static is
        // cleared so that the next test finds no holder.
        m_Layouts = nullptr;
        m_Holder = nullptr;
        TicketHuntLayouts::ResetStatics();
        MapHuntGraphTest::TearDown();
    }
    // An inactive layout under the holder with a ticket point on each node.
    Ref<TicketHuntLayout> AddLayout(const std::string& name, std::vector<int> nodes)
    {
        Ref<NuvroEngine::GameObject> object = Make(name, m_Holder);
        object->SetActive(false);
        Ref<TicketHuntLayout> layout = object->AddComponent<TicketHuntLayout>();
        // One ticket point per node makes the number of spawned tickets tell which layout was
        // chosen.
        for (int node : nodes)
            Make(name + " point", object)->AddComponent<TicketSpawnPoint>()->node = Node(node);
        return layout;
    }
    // Start is a coroutine, so activation alone is not enough; three frames take it to the point
    // where the holder has hidden itself. Layouts and points must be added before this call.
    void StartHolder()
    {
        m_Holder->SetActive(true);
        m_Loop.Frame(0.1);
        m_Loop.Frame(0.1);
        m_Loop.Frame(0.1);
    }
    static void ReleaseAll(const Ref<TicketHuntLayouts::ObjectList>& objects)
    {
        for (int32_t i = 0; i < objects->Count(); ++i)
            Game::Core::ObjectPool::Release((*objects)[i], true);
    }

    Ref<NuvroEngine::GameObject> m_Holder;
    Ref<TicketHuntLayouts> m_Layouts;
};

// Instance is checked before the first frame, so the holder must be reachable as soon as it is
// activated. The point counts 2 and 1 also show that the layouts keep the order in which they were
// added.
TEST_F(TicketHuntLayoutsTest, TheHolderHidesItselfOnceItsLayoutsHaveTheirPoints)
{
    AddLayout("First", {kEast, kNorth});
    AddLayout("Second", {kSouth});
    m_Holder->SetActive(true);
    EXPECT_EQ(TicketHuntLayouts::Instance().Get(), m_Layouts.Get());
    m_Loop.Frame(0.1);
    m_Loop.Frame(0.1);
    m_Loop.Frame(0.1);
    EXPECT_FALSE(m_Holder->activeSelf());
    ASSERT_NE(m_Layouts->layouts, nullptr);
    ASSERT_EQ(m_Layouts->layouts->Length(), 2);
    EXPECT_EQ((*m_Layouts->layouts)[0]->spawnPoints->Length(), 2);
    EXPECT_EQ((*m_Layouts->layouts)[1]->spawnPoints->Length(), 1);
}

// The layouts hold 1, 2 and 3 points, so each ticket count stands for one layout. "Locked" pairs
// the reachable north node with the unreachable park: one bad node must rule out the whole layout,
// not just its own point.
TEST_F(TicketHuntLayoutsTest, ALayoutBehindALockedPathIsNeverChosenAndTheOthersAboutEquallyOften)
{
    AddLayout("One", {kEast});
    AddLayout("Locked", {kNorth, kPark});
    AddLayout("Three", {kSouth, kWest, kHarbour});
    StartHolder();
    // A fixed seed makes the 300 draws repeat exactly from run to run.
    NuvroEngine::Random::InitState(21);
    std::map<int32_t, int> byCount;
    const int draws = 300;
    for (int i = 0; i < draws; ++i)
    {
        // Both lists start null on each draw, so SpawnLayout has to create them, the pickup list
        // too although no layout here has pickups.
        Ref<TicketHuntLayouts::ObjectList> pickups;
        Ref<TicketHuntLayouts::ObjectList> tickets;
        m_Layouts->SpawnLayout(pickups, tickets);
        ASSERT_NE(tickets, nullptr);
        EXPECT_EQ(pickups->Count(), 0);
        ++byCount[tickets->Count()];
        ReleaseAll(tickets);
    }
    EXPECT_EQ(byCount.count(2), 0u) << "the layout with the park behind the closed node";
    // With two layouts left, about 150 draws each are expected; the bound of 100 leaves room for
    // chance.
    EXPECT_GT(byCount[1], draws / 3);
    EXPECT_GT(byCount[3], draws / 3);
}

// Kind 0 without its own speed takes 3.0 and kind 1 takes 1.5, while kind 1 with customSpeed keeps
// the point's 5.0.
TEST_F(TicketHuntLayoutsTest, APickupPointTakesTheSettingsPatrolSpeedOfItsKindUnlessItHasItsOwn)
{
    Ref<NuvroEngine::GameObject> object = Make("Pickups", m_Holder);
    object->SetActive(false);
    object->AddComponent<TicketHuntLayout>();
    const struct
    {
        uint8_t kind;
        bool customSpeed;
        float expected;
    } cases[] = {{0, false, 3.0f}, {1, false, 1.5f}, {1, true, 5.0f}};
    for (const auto& c : cases)
    {
        Ref<PickupSpawnPoint> point = Make("Pickup point", object)->AddComponent<PickupSpawnPoint>();
        point->node = Node(kEast);
        point->kind = c.kind;
        point->patrols = true;
        point->customSpeed = c.customSpeed;
        // Set on all three points, so the first two cases prove that the value is ignored while
        // customSpeed is false.
        point->speed = 5.0f;
        point->waypoints->Add(Node(kEast));
        point->waypoints->Add(Node(kPlaza));
        point->waypointMode = SpeedPickup::kBackAndForthMode;
    }
    StartHolder();
    Ref<TicketHuntLayouts::ObjectList> pickups;
    Ref<TicketHuntLayouts::ObjectList> tickets;
    m_Layouts->SpawnLayout(pickups, tickets);
    // All three points name the east node and all three pickups appear, so a layout may put
    // several objects on one node, unlike random placement.
    ASSERT_EQ(pickups->Count(), 3);
    EXPECT_EQ(tickets->Count(), 0);
    // Comparing by index relies on the pickups coming back in the order in which their points were
    // added.
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        Ref<SpeedPickup> pickup = (*pickups)[i]->GetComponent<SpeedPickup>();
        EXPECT_EQ(pickup->kind, cases[i].kind);
        EXPECT_FLOAT_EQ(pickup->speed, cases[i].expected);
        EXPECT_EQ(pickup->startWaypoint.Get(), Node(kEast).Get());
        EXPECT_EQ(pickup->waypointMode, SpeedPickup::kBackAndForthMode);
        EXPECT_EQ(pickup->transform()->position(), Node(kEast)->transform()->position());
    }
}
} // namespace
