// The scripted opponent's two figure-bound rules, and the peer's player replaying swaps,
// ability uses and drops.

#include "Game/Battle/Players/RemoteBattlePlayer.h"
#include "Game/Battle/Players/ScriptedBattlePlayer.h"

#include <typeinfo>

#include <gtest/gtest.h>

#include "Game/Battle/Players/BattlePlayerTestSupport.h"
#include "Game/Battle/SidePlayer.h"
#include "Game/Figures/FigureDefinition.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace
{
using Game::Battle::RemoteBattlePlayer;
using ScriptRuntime::Ref;
using GameObjectRef = ScriptRuntime::Ref<NuvroEngine::GameObject>;
using Game::Battle::ScriptedBattlePlayer;

// Adds figure definitions to the second side. The fixture owns those it creates and destroys them
// itself, before the base takes the scene down.
class SidePlayersTest : public BattlePlayerTest
{
protected:
    void TearDown() override
    {
        for (const Ref<Game::Figures::FigureDefinition>& definition : m_Definitions)
            NuvroEngine::Object::DestroyImmediate(definition.Get(), true);
        m_Definitions.clear();
        BattlePlayerTest::TearDown();
    }
    // Gives the second team's member a definition of the key and id.
    void Define(int32_t member, const char* key, int32_t id)
    {
        Ref<Game::Figures::FigureDefinition> definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
        definition->Name = System::String::New(key);
        definition->Id = id;
        m_Definitions.push_back(definition);
        SecondMember(member)->Definition = definition;
    }
    std::vector<Ref<Game::Figures::FigureDefinition>> m_Definitions;
};

TEST_F(SidePlayersTest, TheSetUpsModeChoosesTheSidesPlayer)
{
    BuildSecondSide(1);
    struct Case
    {
        int32_t mode;
        // Held by reference because type_info cannot be copied.
        const std::type_info& player;
    };
    // Mode 3 has no player of its own and gets the same one as mode 0.
    const Case cases[] = {{0, typeid(Game::Battle::BattlePlayer)}, {1, typeid(ScriptedBattlePlayer)}, {2, typeid(RemoteBattlePlayer)}, {3, typeid(Game::Battle::BattlePlayer)}};
    for (const Case& c : cases)
    {
        GameObjectRef side = Made("side");
        Ref<Game::Battle::SidePlayer> player = Game::Battle::SidePlayer::AddTo(*side.Get(), c.mode);
        ASSERT_NE(nullptr, player.Get());
        // Applied to a reference to the object, typeid names the type that was really created;
        // applied to the Ref it would name only the handle.
        const Game::Battle::SidePlayer& made = *player.Get();
        EXPECT_TRUE(typeid(made) == c.player) << "mode " << c.mode;
    }
}

TEST_F(SidePlayersTest, TheKeyFiguresDefeatKnocksOutEveryTeammateOnce)
{
    BuildSecondSide(4, 1);
    // The key figure is on the field; its teammates wait on the bench.
    Define(0, ScriptedBattlePlayer::kKeyFigureKey, 1);
    Define(1, "Someone", 2);
    SecondMember(2)->CurrentHealth = 37;
    Ref<ScriptedBattlePlayer> player = AddPlayer<ScriptedBattlePlayer>();
    ASSERT_EQ(SecondMember(0).Get(), player->KeyFigure().Get());

    std::vector<int32_t> hits;
    // The handler captures nothing, so it reaches the vector through a static pointer. The pointer
    // is set on each run, as a static is initialised just once, and cleared at the end because the
    // vector is local.
    static std::vector<int32_t>* s_Hits = nullptr;
    s_Hits = &hits;
    for (int32_t i = 0; i < 4; ++i)
        SecondMember(i)->add_DamageTaken(Game::Figures::FigureStats::DamageHandler(
            [](Ref<Game::Battle::HitResult> hit) { s_Hits->push_back(hit->Total()); }));

    // The defeat goes through SetHealth, whereas the set-up writes CurrentHealth directly.
    SecondMember(0)->SetHealth(0);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(SecondMember(i)->IsDefeated()) << "member " << i << ", the benched ones too";
    // Three hits for four members: the key figure lost its health without one, and its teammates
    // follow in team order. Member 2 had 37 left, so its hit is 37 and not the full health.
    EXPECT_EQ((std::vector<int32_t>{kFullHealth, 37, kFullHealth}), hits) << "each a hit of its whole health";

    // A second defeat of the key figure hits nobody again.
    hits.clear();
    // Raises both figures again so that the key figure really falls a second time, from 10 to 0.
    // Member 1 has to keep its 50.
    SecondMember(1)->CurrentHealth = 50;
    SecondMember(0)->CurrentHealth = 10;
    SecondMember(0)->SetHealth(0);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(50, SecondMember(1)->Health());
    s_Hits = nullptr;
}

TEST_F(SidePlayersTest, TheAnchorFigureNeverSwapsOut)
{
    BuildSecondSide(2, 1);
    m_Tuning->m_ComputerSwapChance = 1.0f;
    Define(0, ScriptedBattlePlayer::kAnchorFigureKey, 1);
    Define(1, "Other", 2);
    Ref<ScriptedBattlePlayer> player = AddPlayer<ScriptedBattlePlayer>();
    // Ten abilities and a certain swap roll would let an ordinary figure swap, so the refusal
    // comes from the anchor rule alone.
    player->m_AbilitiesSinceSwap = 10;
    EXPECT_FALSE(player->TrySwap());
    EXPECT_TRUE(SwapRequests().empty());
    EXPECT_FLOAT_EQ(1.0f, player->DecisionInterval());

    // Gives the active record the other member's definition without binding the player again,
    // which shows that the rule looks at the definition at each attempt.
    SecondMember(0)->Definition = m_Definitions[1];
    EXPECT_TRUE(player->TrySwap()) << "another active figure swaps as the computer does";
}

// The first message marks the charge and taps; the second stores 0.75 and marks the charge done
// without tapping. Two messages therefore leave one entry in the log.
TEST_F(SidePlayersTest, AChargedRemoteUseAndAnInstantOneEachTapTheMarkerOnce)
{
    BuildSecondSide(1, 2);
    auto marker = AddMarker(1);
    const int32_t id = marker->Definition()->Id();
    Ref<RemoteBattlePlayer> player = AddPlayer<RemoteBattlePlayer>();

    player->ReplayAbility(id, true, 0.0f);
    EXPECT_TRUE(m_SecondActions->RemoteCharging());
    player->ReplayAbility(id, false, 0.75f);
    EXPECT_EQ(1u, Taps().size()) << "charge, then execution";
    EXPECT_TRUE(m_SecondActions->RemoteChargeDone());
    EXPECT_FLOAT_EQ(0.75f, SecondRecord()->SyncValue);

    Taps().clear();
    // Lowers the flag by hand. While it is up, an execution is taken as the end of a charge and
    // returns before the tap.
    m_SecondActions->m_RemoteCharging = false;
    player->ReplayAbility(id, false, 0.5f);
    EXPECT_EQ(1u, Taps().size()) << "an execution alone";

    Taps().clear();
    // Two misses follow: an id that no marker has, then the right id on a marker that is not
    // ready.
    player->ReplayAbility(id + 100, false, 0.5f);
    marker->set_IsReady(false);
    player->ReplayAbility(id, false, 0.5f);
    EXPECT_TRUE(Taps().empty()) << "an id no ready marker holds";
}

TEST_F(SidePlayersTest, TheRemotePlayerMakesNoDecisionsAndCarriesTheSeed)
{
    BuildSecondSide(1, 2);
    AddMarker(1);
    m_SecondActions->SetMeterFraction(1.0f);
    Ref<RemoteBattlePlayer> player = AddPlayer<RemoteBattlePlayer>();
    EXPECT_EQ(-1, player->SharedSeed());
    player->set_Seed(99);
    // Read through the base type on the manager's object, so the value arrives by the virtual call
    // and not by the remote player's own getter.
    EXPECT_EQ(99, m_SecondActions->GetComponent<Game::Battle::SidePlayer>()->SharedSeed());
    // A forced decision, a full meter and a ready marker would make the computer act; two seconds
    // of frames and a direct call show that neither Update nor Decide does.
    player->m_ForceDecision = true;
    for (int32_t i = 0; i < 120; ++i)
        Step(1.0 / 60.0);
    player->Decide();
    EXPECT_TRUE(Taps().empty());
}

TEST_F(SidePlayersTest, ASwapOutsideTheTeamChangesNothing)
{
    BuildSecondSide(2, 2);
    Define(0, "First", 11);
    Define(1, "Second", 12);
    Ref<RemoteBattlePlayer> player = AddPlayer<RemoteBattlePlayer>();
    player->ReplaySwap(13);
    EXPECT_TRUE(SwapRequests().empty());
    EXPECT_EQ(SecondMember(0).Get(), m_SecondRoster->SelectedFigure().Get());
    // The valid swap comes second to prove that requests do reach the log, so the empty log above
    // means something.
    player->ReplaySwap(12);
    ASSERT_EQ(1u, SwapRequests().size());
    EXPECT_EQ(SecondMember(1).Get(), SwapRequests()[0].Get());
}

TEST_F(SidePlayersTest, ADropOfAnUnknownTypeIsRefusedAndOnlyARunningBattleTakesDrops)
{
    BuildSecondSide(1, 2);
    Define(0, "Peer", 5);
    Ref<RemoteBattlePlayer> player = AddPlayer<RemoteBattlePlayer>();
    // The starter is a plain function pointer and its lambda cannot capture, so the counter is
    // static and is reset on each run.
    static int32_t s_Started = 0;
    s_Started = 0;
    RemoteBattlePlayer::InstallDropStarter([](NuvroEngine::GameObject&, int32_t, Ref<Game::Battle::BattleFigure>, int32_t) { ++s_Started; });
    const std::string dropName = std::string(RemoteBattlePlayer::kDropObjectPrefix) + "Peer";

    player->ReplayDrop(3, 1);
    EXPECT_EQ(0, s_Started) << "the battle has not started";

    m_Battle->m_IsStarted = true;
    struct Case
    {
        int32_t type;
        bool taken;
    };
    // Takes both ends of the known range, 0 and 9, their neighbours just outside, and one value
    // far beyond any table.
    const Case cases[] = {{-1, false}, {0, true}, {9, true}, {10, false}, {1 << 30, false}};
    for (const Case& c : cases)
    {
        s_Started = 0;
        player->ReplayDrop(c.type, 1);
        EXPECT_EQ(c.taken ? 1 : 0, s_Started) << "type " << c.type;
    }
    // The object's name joins the prefix and the name of the active figure's definition,
    // RemoteDrop_Peer here.
    EXPECT_NE(nullptr, NuvroEngine::GameObject::Find(System::String::New(dropName)).Get());
    m_Battle->m_IsOver = true;
    s_Started = 0;
    player->ReplayDrop(3, 1);
    EXPECT_EQ(0, s_Started) << "the battle is over";
    // The starter outlives the test, so it is removed to keep later drops from calling this
    // counter.
    RemoteBattlePlayer::InstallDropStarter(nullptr);
}
} // namespace
