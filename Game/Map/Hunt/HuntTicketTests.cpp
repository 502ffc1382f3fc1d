// The hunt's ticket: collected only while the hunt runs, where it gives the player one
// hunt ticket and the hunt its seconds per ticket, leaves the hunt's list and goes back to
// the pool at the pool's next pass (the hunt's end then releases it no second time); before the start it stays
// armed where it stands.

#include "Game/Map/Hunt/HuntTicket.h"

#include <gtest/gtest.h>

#include <memory>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/MapTestSupport.h"
#include "Game/Map/TicketHuntController.h"
#include "Game/Map/TicketHuntSettings.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"

namespace
{
using Game::Map::HuntTicket;
using Game::Map::TicketHuntController;
using ScriptRuntime::Ref;

class HuntTicketTest : public Game::Map::MapSceneTest
{
protected:
    void SetUp() override
    {
        MapSceneTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        m_Tuning = std::make_unique<Game::Map::TestMapTuning>();
        m_Tuning->huntSettings = NuvroEngine::ScriptableObject::CreateInstance<Game::Map::TicketHuntSettings>();
        m_Tuning->huntSettings->secondsPerTicket = 5.0f;
        m_Player = ScriptRuntime::New<Game::Figures::PlayerData>();
        Game::Figures::PlayerData::SetInstance(m_Player);
        m_Hunt = Make("Ticket hunt")->AddComponent<TicketHuntController>();
        m_Prefab = Make("Ticket");
        m_Prefab->SetActive(false);
        m_Prefab->AddComponent<HuntTicket>();
    }
    void TearDown() override
    {
        m_Hunt = nullptr;
        m_Prefab = nullptr;
        m_Player = nullptr;
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        if (m_Tuning->huntSettings != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Tuning->huntSettings.Get(), true);
        m_Tuning.reset();
        MapSceneTest::TearDown();
    }
    // A ticket spawned from the pool onto the hunt's list, as the placement puts it.
    Ref<HuntTicket> PlaceTicket()
    {
        Ref<NuvroEngine::GameObject> spawned = Game::Core::ObjectPool::SpawnPrefab(m_Prefab, {1.0f, 0.0f, 2.0f});
        EXPECT_NE(nullptr, spawned);
        if (m_Hunt->Tickets == nullptr)
            m_Hunt->Tickets = ScriptRuntime::New<TicketHuntController::ObjectList>();
        m_Hunt->Tickets->Add(spawned);
        return spawned->GetComponent<HuntTicket>();
    }

    Game::Core::RecordingSoundPlayer m_Sounds;
    std::unique_ptr<Game::Map::TestMapTuning> m_Tuning;
    Ref<Game::Figures::PlayerData> m_Player;
    Ref<TicketHuntController> m_Hunt;
    Ref<NuvroEngine::GameObject> m_Prefab;
};

TEST_F(HuntTicketTest, BeforeTheHuntRunsATicketStaysArmedWhereItStands)
{
    Ref<HuntTicket> ticket = PlaceTicket();
    m_Hunt->IsPreparing = true;
    ticket->Trigger();
    EXPECT_FALSE(ticket->get_IsTriggered());
    EXPECT_TRUE(ticket->gameObject()->activeSelf());
    EXPECT_EQ(0, m_Player->get_Currency());
    EXPECT_EQ(1, m_Hunt->Tickets->Count());
    EXPECT_TRUE(m_Sounds.m_Requests.empty());
}

TEST_F(HuntTicketTest, ACollectedTicketCountsOnceAddsItsSecondsAndIsReleasedOnlyOnceByTheEnd)
{
    Ref<HuntTicket> first = PlaceTicket();
    Ref<HuntTicket> second = PlaceTicket();
    m_Hunt->IsRunning = true;
    m_Hunt->TimeLeft = 8.0f;
    first->Trigger();
    first->Trigger();
    EXPECT_EQ(1, m_Player->get_Currency()) << "one ticket, once";
    EXPECT_FLOAT_EQ(13.0f, m_Hunt->TimeLeft);
    m_Loop.Frame(0.05);
    EXPECT_FALSE(first->gameObject()->activeSelf()) << "back in the pool";
    ASSERT_EQ(1, m_Hunt->Tickets->Count());
    EXPECT_EQ(second->gameObject().Get(), (*m_Hunt->Tickets)[0].Get());
    ASSERT_EQ(1u, m_Sounds.m_Requests.size());
    EXPECT_EQ(HuntTicket::kCollectSound, m_Sounds.m_Requests[0].name);

    LogCapture log;
    m_Hunt->TimeLeft = 0.0f;
    m_Hunt->EndHunt();
    m_Loop.Frame(0.05);
    EXPECT_FALSE(second->gameObject()->activeSelf());
    EXPECT_FALSE(log.Contains(Game::Core::ObjectPool::kDoubleReleaseText)) << log.ConsoleText();

    // Spawned again for the next hunt, the same ticket can be collected again.
    Ref<HuntTicket> again = PlaceTicket();
    EXPECT_EQ(first.Get(), again.Get()) << "the pool hands the collected ticket out again";
    m_Hunt->IsRunning = true;
    again->Trigger();
    m_Loop.Frame(0.05);
    EXPECT_FALSE(again->gameObject()->activeSelf());
}
} // namespace
