// One ability use played on the two devices of an online battle: the master decides the use
// on its first side and its request's answer carries the shared seed; the other device
// replays the same use on its second side (the master's figure as it sees it) from that
// seed. Each device starts from a running generator of its own. An extra applied at the
// start of the use draws inside the seeded window on both, so both draw the same numbers,
// and each device's generator is put back afterwards. Offline the start extra draws at the
// set-up, from the running generator. The same use is also played by the two players of one
// loopback room, the use and its answer travelling between them.

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "Game/Abilities/RecordingAbilityBar.h"
#include "Game/AbilityEffects/AbilityBehaviourTestSupport.h"
#include "Game/Battle/BattleSetup.h"
#include "Game/Battle/Players/RemoteBattlePlayer.h"
#include "Game/Online/TestOnlineRoom.h"
#include "Game/Online/TestOnlineSession.h"

namespace
{
using Game::AbilityEffects::TestAbilityBehaviour;
using Game::AbilityEffects::TestCreatedStatus;
using Game::Battle::ActionManager;

constexpr int32_t kSharedSeed = 4242;
constexpr int32_t kStartExtraStatus = 9;

// Each creation of the start extra's status, with the draws made from the shared seed by
// then (-1: the generator is not on the shared sequence).
std::vector<std::string>& ExtraLog()
{
    static std::vector<std::string> log;
    return log;
}

ScriptRuntime::Ref<Game::Abilities::StatusEffect> CreateCounted(const Game::AbilityEffects::StatusEffectValues& values)
{
    ExtraLog().push_back("extra after " + std::to_string(Game::AbilityEffects::RecordingRecords::DrawsSince(kSharedSeed)) + " draws");
    return TestCreatedStatus::Create(values);
}

class AbilityOnlineUseTest : public AbilityBehaviourTest
{
protected:
    void SetUp() override
    {
        AbilityBehaviourTest::SetUp();
        BuildAbilityBattle();
        Game::AbilityEffects::StatusCreation::Register(kStartExtraStatus, &CreateCounted);
        ExtraLog().clear();
        TestAbilityBehaviour::Log().clear();
        m_Ability = Ability();
        m_Ability->SetId(12);
        m_Ability->m_BehaviourTypeName = Text("TestAbilityBehaviour");
        m_Ability->m_BattleUseLimit = -1;
        m_Ability->set_WaitForBehaviour(false);
        m_Ability->m_Extra = ScriptRuntime::New<Game::Abilities::AbilityExtra>();
        m_Ability->m_Extra->ApplyAtStart = 1;
        m_Ability->m_Extra->Kind = 1;
        m_Ability->m_Extra->StatusCode = kStartExtraStatus;
        m_Ability->m_Extra->Chance = 1.0f;
        m_FirstMarker = SideWithAbility(m_FirstActions, First(), "firstMarker");
        m_SecondMarker = SideWithAbility(m_SecondActions, Second(), "secondMarker");
    }
    void TearDown() override
    {
        Game::Battle::BattleManager::SetCurrentSetup(nullptr);
        if (m_Room != nullptr)
        {
            m_Room->first.manager.ClearPending();
            m_Room->second.manager.ClearPending();
            Game::Online::OnlineConnectionManager::Install(nullptr);
            m_Room.reset();
        }
        TestAbilityBehaviour::Log().clear();
        ExtraLog().clear();
        m_FirstMarker = nullptr;
        m_SecondMarker = nullptr;
        m_Ability = nullptr;
        AbilityBehaviourTest::TearDown();
    }

    // The side's figure has the ability unlocked, with a ready marker for it on a full meter.
    Ref<Game::Abilities::RecordingAbilityBar> SideWithAbility(const Ref<ActionManager>& side, const Ref<Stats>& record, const char* name)
    {
        record->CurrentAbilities->Add(m_Ability);
        record->Definition->Abilities->Add(ScriptRuntime::New<Game::Figures::FigureAbilityEntry>(m_Ability->Id(), 10));
        record->UnlockedAbilityCount = 1;
        side->m_MeterBar = Made((std::string(name) + "Meter").c_str())->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
        side->m_MaxMeter = ActionManager::kFixedMeterWidth;
        side->SetMeterFraction(1.0f);
        Ref<Game::Abilities::RecordingAbilityBar> marker = Made(name)->AddComponent<Game::Abilities::RecordingAbilityBar>();
        marker->Setup(record, m_Ability);
        marker->set_Position(50.0f);
        marker->set_IsReady(true);
        side->m_Markers->Add(marker);
        return marker;
    }
    void GoOnline()
    {
        OnlineBattle();
        m_Connection.serverTime = 17;
        m_Connection.answerAfterFrames = 2;
        m_Connection.useSeed = kSharedSeed;
    }
    void OnlineBattle()
    {
        Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>();
        setup->m_Mode = 2;
        Game::Battle::BattleManager::SetCurrentSetup(setup);
    }
    // The two players in one loopback room, the first its master, the second answering each
    // ability use with the shared seed.
    void OpenRoom()
    {
        OnlineBattle();
        m_Room = std::make_unique<Game::Online::TestOnlineRoom>();
        m_Room->OpenRoom();
        m_Room->second.manager.useSeed = kSharedSeed;
    }
    // Frames of the battle, the peer answering before each.
    void Frames(int count)
    {
        for (int frame = 0; frame < count; ++frame)
        {
            m_Connection.Tick();
            if (m_Room != nullptr)
                m_Room->net.Settle();
            Step(1.0 / 60.0);
        }
    }
    // What a device logged of the start extra, and whether its running generator came
    // back as it was.
    struct DeviceResult
    {
        std::vector<std::string> log;
        bool generatorRestored;
    };
    DeviceResult PlayOn(int32_t runningSeed, const std::function<void()>& use)
    {
        ExtraLog().clear();
        NuvroEngine::Random::InitState(runningSeed);
        const NuvroEngine::Random::State before = NuvroEngine::Random::state();
        use();
        Frames(20);
        DeviceResult result{ExtraLog(), SameState(before, NuvroEngine::Random::state())};
        m_Battle->Resume();
        return result;
    }

    Ref<AbilityDefinition> m_Ability;
    Ref<Game::Abilities::RecordingAbilityBar> m_FirstMarker;
    Ref<Game::Abilities::RecordingAbilityBar> m_SecondMarker;
    Game::Online::TestOnlineConnectionManager m_Connection;
    std::unique_ptr<Game::Online::TestOnlineRoom> m_Room;
};

TEST_F(AbilityOnlineUseTest, BothDevicesDrawTheStartExtraFromTheSharedSeedAndPutTheirGeneratorsBack)
{
    GoOnline();

    // The master: its instant use waits for the answer, whose seed the use then runs under.
    m_Connection.isMaster = true;
    const DeviceResult master = PlayOn(1, [&] { m_FirstActions->UseAbility(m_FirstMarker); });
    ASSERT_EQ(1u, m_Connection.abilityUses.size());
    EXPECT_EQ(kSharedSeed, m_Connection.abilityUses[0].answer->seed);

    // The other device: the same use of the remote player, with the seed it was sent.
    m_Connection.isMaster = false;
    m_SecondActions->gameObject()->AddComponent<Game::Battle::RemoteBattlePlayer>()->set_Seed(m_Connection.abilityUses[0].answer->seed);
    // The player binds to the side (and draws its own numbers) in the frame after it comes.
    Frames(1);
    const DeviceResult replay = PlayOn(2, [&] { m_SecondActions->OnMarkerTapped(m_SecondMarker); });
    EXPECT_EQ(1u, m_Connection.abilityUses.size()) << "the replaying device sends nothing";

    // The extra's chance is the first draw of the shared sequence on both devices.
    const std::vector<std::string> expected = {"extra after 1 draws"};
    EXPECT_EQ(expected, master.log);
    EXPECT_EQ(expected, replay.log);
    EXPECT_TRUE(master.generatorRestored);
    EXPECT_TRUE(replay.generatorRestored);
    EXPECT_EQ((std::vector<std::string>{"run TestAbilityBehaviour", "finish TestAbilityBehaviour", "run TestAbilityBehaviour",
                                        "finish TestAbilityBehaviour"}),
              TestAbilityBehaviour::Log());
}

// The same use on the two devices of one loopback room: the master's use travels to the
// other device, whose answer carries the seed; that device replays the use it received
// under the seed it answered with.
TEST_F(AbilityOnlineUseTest, InOneRoomTheMastersUseReachesThePeerWhoseAnswerSeedsTheUseOnBothDevices)
{
    OpenRoom();
    Game::Online::TestRoomConnectionManager& master = m_Room->first.manager;
    Game::Online::TestRoomConnectionManager& peer = m_Room->second.manager;
    ASSERT_TRUE(master.IsMasterClient());
    Game::Online::OnlineConnectionManager::Install(&master);
    const DeviceResult first = PlayOn(1, [&] { m_FirstActions->UseAbility(m_FirstMarker); });
    ASSERT_EQ(1u, peer.receivedUses.size());
    EXPECT_EQ(m_Ability->Id(), peer.receivedUses[0].abilityId);
    EXPECT_EQ(0, peer.receivedUses[0].charging) << "an instant use is sent as it executes";

    Game::Online::OnlineConnectionManager::Install(&peer);
    m_SecondActions->gameObject()->AddComponent<Game::Battle::RemoteBattlePlayer>()->set_Seed(peer.useSeed);
    Frames(1);
    ASSERT_EQ(m_SecondMarker->Definition()->Id(), peer.receivedUses[0].abilityId);
    const DeviceResult replay = PlayOn(2, [&] { m_SecondActions->OnMarkerTapped(m_SecondMarker); });
    EXPECT_TRUE(peer.sentUses.empty()) << "the replaying device sends nothing";
    EXPECT_EQ(1u, master.sentUses.size());

    const std::vector<std::string> expected = {"extra after 1 draws"};
    EXPECT_EQ(expected, first.log);
    EXPECT_EQ(expected, replay.log);
    EXPECT_TRUE(first.generatorRestored);
    EXPECT_TRUE(replay.generatorRestored);
    EXPECT_EQ(0, master.droppedCalls + peer.droppedCalls);
}

TEST_F(AbilityOnlineUseTest, InOneRoomAUseThePeerRefusesRunsNothingOnTheMaster)
{
    OpenRoom();
    m_Room->second.manager.scriptedAnswers = {false};
    Game::Online::OnlineConnectionManager::Install(&m_Room->first.manager);
    const DeviceResult master = PlayOn(1, [&] { m_FirstActions->UseAbility(m_FirstMarker); });
    EXPECT_EQ(1u, m_Room->second.manager.receivedUses.size());
    EXPECT_TRUE(master.log.empty());
    EXPECT_TRUE(master.generatorRestored);
    EXPECT_TRUE(TestAbilityBehaviour::Log().empty());
}

TEST_F(AbilityOnlineUseTest, ARefusedUseAppliesNoStartExtra)
{
    GoOnline();
    m_Connection.isMaster = true;
    m_Connection.useAnswers = {false};
    const DeviceResult master = PlayOn(1, [&] { m_FirstActions->UseAbility(m_FirstMarker); });
    EXPECT_TRUE(master.log.empty());
    EXPECT_TRUE(master.generatorRestored);
    EXPECT_TRUE(TestAbilityBehaviour::Log().empty());
}

TEST_F(AbilityOnlineUseTest, OfflineTheStartExtraDrawsAtTheSetUpFromTheRunningGenerator)
{
    // Counted from the running generator's own seed: the extra's chance is its first draw.
    NuvroEngine::Random::InitState(kSharedSeed);
    m_FirstActions->UseAbility(m_FirstMarker);
    EXPECT_EQ(std::vector<std::string>{"extra after 1 draws"}, ExtraLog());
    StepFor(0.3);
    EXPECT_EQ((std::vector<std::string>{"run TestAbilityBehaviour", "finish TestAbilityBehaviour"}), TestAbilityBehaviour::Log());
}
} // namespace
