// The hunt's random placement: the settings' counts with the bonuses of owned keys, one
// object per reachable node and none within 2 units of the avatar, tickets before
// pickups when the nodes run short, each pickup a boost or a slow-down; without random
// placement the scene's layouts place, and without layouts nothing is placed.

#include "Game/Map/Hunt/TicketHuntPlacer.h"

#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/Hunt/SpeedPickup.h"
#include "Game/Map/Hunt/TicketHuntLayouts.h"
#include "Game/Map/Navigation/TestMapHuntGraph.h"
#include "Game/Missions/MissionRecords.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Map::SpeedPickup;
using Game::Map::TicketHuntLayouts;
using Game::Map::TicketHuntPlacement;
using Game::Map::TicketHuntPlacer;
using ScriptRuntime::Ref;

// Its value does not matter; it only has to be the same in the bonus entry and in the completed
// mission that makes the player own it.
constexpr int32_t kBonusKey = 4711;

// Tests the placer through the installed TicketHuntPlacement, as the game reaches it, so the
// static installation is covered too. Random placement is on by default here, with one bonus of
// one ticket and one pickup that counts only when the player owns its key.
class TicketHuntPlacerTest : public Game::Map::MapHuntGraphTest
{
protected:
    void SetUp() override
    {
        MapHuntGraphTest::SetUp();
        // A holder left in the static by an earlier test would place layouts where the last test
        // expects nothing.
        TicketHuntLayouts::ResetStatics();
        // The avatar on the plaza: of the eight reachable nodes the plaza is too near.
        MakeAvatar(0, 0);
        m_Context->PathFinder = m_Avatar;
        Ref<NuvroEngine::GameObject> ticket = Make("HuntTicket");
        ticket->SetActive(false);
        Game::Core::TestResourceTable::AddObject(TicketHuntLayouts::kTicketPath, ticket);
        Ref<NuvroEngine::GameObject> pickup = Make("SpeedPickup");
        pickup->SetActive(false);
        pickup->AddComponent<SpeedPickup>();
        Game::Core::TestResourceTable::AddObject(TicketHuntLayouts::kPickupPath, pickup);
        m_Settings->randomPlacement = true;
        Ref<Game::Map::TicketHuntBonus> bonus = ScriptRuntime::New<Game::Map::TicketHuntBonus>();
        bonus->key = kBonusKey;
        bonus->extraTickets = 1;
        bonus->extraBoosts = 1;
        m_Settings->bonusEntries = ScriptRuntime::New<Game::Map::TicketHuntSettings::BonusList>();
        m_Settings->bonusEntries->Add(bonus);
    }
    void TearDown() override
    {
        TicketHuntLayouts::ResetStatics();
        MapHuntGraphTest::TearDown();
    }
    // Both lists must exist after every call, whichever source placed the objects, since the tests
    // read their counts directly.
    void Place()
    {
        ASSERT_NE(TicketHuntPlacement::Installed(), nullptr) << "the hunt's library installs its placement";
        TicketHuntPlacement::Installed()->Place(m_Tickets, m_Pickups);
        ASSERT_NE(m_Tickets, nullptr);
        ASSERT_NE(m_Pickups, nullptr);
    }
    // Gives the objects of both lists back to the pool between rounds. A list may still be null
    // here, so the loop checks for it.
    void ReleasePlaced()
    {
        for (const Ref<TicketHuntPlacement::ObjectList>& list : {m_Tickets, m_Pickups})
            for (int32_t i = 0; list != nullptr && i < list->Count(); ++i)
                Game::Core::ObjectPool::Release((*list)[i], true);
    }

    Ref<TicketHuntPlacement::ObjectList> m_Tickets;
    Ref<TicketHuntPlacement::ObjectList> m_Pickups;
};

// Seven nodes are usable: eight reachable ones less the plaza under the avatar. With the bonus 3
// and 2 become 4 and 3, which fills all seven; 5 and 5 leave two nodes for pickups; 10 and 5 are
// cut to 7 and 0.
TEST_F(TicketHuntPlacerTest, RandomPlacementPutsOneObjectPerReachableNodeAwayFromTheAvatar)
{
    const struct
    {
        int32_t tickets, pickups;
        bool ownsBonusKey;
        int32_t placedTickets, placedPickups;
    } cases[] = {
        {3, 2, false, 3, 2},
        {3, 2, true, 4, 3},
        {5, 5, false, 5, 2},
        {10, 5, false, 7, 0},
    };
    NuvroEngine::Random::InitState(5);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.tickets << " tickets, " << c.pickups << " pickups, bonus " << c.ownsBonusKey);
        Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
        // The player data is reached through a shared instance, so the mission added for the
        // second case would otherwise still grant the bonus in the third.
        player->ForgetCompletedMission(kBonusKey);
        if (c.ownsBonusKey)
        {
            // Ownership of a key is set up here as a completed mission with that id.
            Ref<Game::Missions::CompletedMission> owned = ScriptRuntime::New<Game::Missions::CompletedMission>();
            owned->Id = kBonusKey;
            player->CompletedMissions->Add(owned);
        }
        m_Settings->maxTickets = c.tickets;
        m_Settings->maxBoosts = c.pickups;
        // Ten rounds give different draws, and the counts have to hold in every one because they
        // depend on the number of nodes, not on which are drawn.
        for (int round = 0; round < 10; ++round)
        {
            Place();
            EXPECT_EQ(m_Tickets->Count(), c.placedTickets);
            EXPECT_EQ(m_Pickups->Count(), c.placedPickups);
            // Shared by both lists, so a pickup on a ticket's node is caught as well as two
            // tickets on one node.
            std::set<std::pair<float, float>> taken;
            for (const Ref<TicketHuntPlacement::ObjectList>& list : {m_Tickets, m_Pickups})
                for (int32_t i = 0; i < list->Count(); ++i)
                {
                    const NuvroEngine::Vector3 at = (*list)[i]->transform()->position();
                    // Strictly greater, matching the placer, which rejects a node at exactly the
                    // clearance.
                    EXPECT_GT(NuvroEngine::Vector3::Distance(at, m_Avatar->transform()->position()), TicketHuntPlacer::kAvatarClearance);
                    EXPECT_TRUE(taken.insert({at.x, at.z}).second) << "two objects on the node at " << at.x << ", " << at.z;
                    EXPECT_FALSE(at.x == -8.0f) << "the closed node and the park behind it are out of reach";
                }
            ReleasePlaced();
        }
    }
}

TEST_F(TicketHuntPlacerTest, EachRandomPickupIsABoostOrASlowDownAboutEquallyOften)
{
    // With no tickets all seven usable nodes go to pickups, so 40 rounds give 7 x 40 = 280 of
    // them.
    m_Settings->maxTickets = 0;
    m_Settings->maxBoosts = 7;
    NuvroEngine::Random::InitState(33);
    // Indexed directly by the pickup's kind, which works only while the two kinds are 0 and 1.
    int kinds[2] = {0, 0};
    for (int round = 0; round < 40; ++round)
    {
        Place();
        for (int32_t i = 0; i < m_Pickups->Count(); ++i)
            ++kinds[(*m_Pickups)[i]->GetComponent<SpeedPickup>()->kind];
        ReleasePlaced();
    }
    EXPECT_EQ(kinds[0] + kinds[1], 280);
    // About 140 of each kind are expected; the bound of 100 leaves room for chance.
    EXPECT_GT(kinds[SpeedPickup::kBoost], 100);
    EXPECT_GT(kinds[SpeedPickup::kSlowDown], 100);
}

// The first call has no holder and must place nothing although five tickets are allowed, so there
// is no fallback to random nodes. The second finds a holder with one layout of one point.
TEST_F(TicketHuntPlacerTest, WithoutRandomPlacementTheLayoutsPlaceAndWithoutLayoutsNothingIs)
{
    m_Settings->randomPlacement = false;
    m_Settings->maxTickets = 5;
    Place();
    EXPECT_EQ(m_Tickets->Count(), 0);
    EXPECT_EQ(m_Pickups->Count(), 0);

    Ref<NuvroEngine::GameObject> holder = Make("Hunt Layouts");
    // Kept inactive until the layout and its point are attached, because the holder collects them
    // when it starts.
    holder->SetActive(false);
    holder->AddComponent<TicketHuntLayouts>();
    Ref<NuvroEngine::GameObject> layout = Make("Layout", holder);
    layout->SetActive(false);
    layout->AddComponent<Game::Map::TicketHuntLayout>();
    Make("Point", layout)->AddComponent<Game::Map::TicketSpawnPoint>()->node = Node(kEast);
    holder->SetActive(true);
    // The holder's Start coroutine needs these frames before its layouts can be used.
    for (int frame = 0; frame < 3; ++frame)
        m_Loop.Frame(0.1);
    Place();
    // One ticket, not five: the settings' maximum does not apply to a hand-made layout.
    ASSERT_EQ(m_Tickets->Count(), 1);
    EXPECT_EQ((*m_Tickets)[0]->transform()->position().x, 4.0f);
    ReleasePlaced();
}
} // namespace
