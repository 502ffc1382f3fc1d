// The preparation screen's online lock-in on two players of one loopback room server: the
// team's positions and the battle item published before the lock-in call, the hand-over
// held until the controller is in battle and the opponent's team is there, the opponent's
// team and item in the set-up, and the master's start stamp once both are ready in the
// battle scene; a local lobby battle locks in offline.

#include "Game/Online/Screen/PvpBattleScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Battle/BattleManager.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Figures/FigureTestSupport.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Online/BinarySnapshot.h"
#include "Game/Online/OnlineBattleController.h"
#include "Game/Online/OnlineProperties.h"
#include "Game/Online/Screen/TeamComboLookup.h"
#include "Game/Online/TestOnlineRoom.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Battle::BattleManager;
using Game::Battle::BattleSetup;
using Game::Figures::FigureInstance;
using Game::Figures::PlayerData;
using Game::Online::OnlineBattleController;
using Game::Online::OnlineConnectionManager;
using Game::Online::PvpBattleScreen;
using Game::Online::TeamSlot;
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

// Runs the real screen as the first of two players joined to one in-memory room, and checks both
// what the second player can see and what the screen hands to the battle. The fixture installs the
// first player's manager as the current one, gives that player a team of three figures and builds
// a screen with three empty stage slots. The tests put figures in the slots, call ConfirmTeam and
// settle the network before reading properties on the other side. The opponent is played by
// writing straight to the first manager's copy of the opponent's sync. Much of the state is
// static, so each test depends on the resets at both ends.
class PvpBattleScreenOnlineTest : public Game::Figures::FigureLoopTest
{
protected:
    void SetUp() override
    {
        FigureLoopTest::SetUp();
        // Stands in for the engine's multi-touch switch. It is installed after the base set-up and
        // dropped after the base tear-down, so it covers the whole life of the screen.
        m_InputFakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_InputFakes->Add<void(bool)>("NuvroEngine.Input::set_multiTouchEnabled(System.Boolean)", [](bool) {}).Static();
        // The statics are cleared before the room and screen exist, so a set-up left by another
        // test cannot be picked up here.
        PvpBattleScreen::ResetStatics();
        BattleManager::ResetStatics();
        m_Room = std::make_unique<Game::Online::TestOnlineRoom>();
        m_Room->OpenRoom();
        // The screen reaches its session through the installed manager, which makes it act as the
        // room's first player. The second player serves as the observer.
        OnlineConnectionManager::Install(&m_Room->first.manager);
        m_Loader = std::make_unique<Game::FrontEnd::RecordingSceneLoader>();

        m_Player = ScriptRuntime::New<PlayerData>();
        PlayerData::SetInstance(m_Player);
        // All three figures share one definition and differ only in their uid, so tests tell them
        // apart by instance. Position in m_Team is uid minus one: m_Team[2] has uid 3.
        Ref<Game::Figures::FigureDefinition> definition = m_Figures.Definition(7);
        definition->TeamEligible = true;
        for (int32_t uid = 1; uid <= 3; ++uid)
        {
            Ref<FigureInstance> figure = m_Figures.Owned(definition, uid);
            m_Player->Figures->Add(figure);
            // The same figures go into the player's team in the same order, so an index in m_Team
            // is also the position that the lock-in publishes.
            m_Player->AddToTeam(figure);
            m_Team.push_back(figure);
        }
        m_Screen = Made("screen")->AddComponent<PvpBattleScreen>();
        m_Screen->Stage = Made("stage")->AddComponent<Game::Online::TeamStage>();
        // Walks the slots by address, since each Ref itself has to be assigned.
        for (Ref<TeamSlot>* slot : {&m_Screen->Stage->SlotA, &m_Screen->Stage->SlotB, &m_Screen->Stage->SlotC})
            *slot = Made("slot")->AddComponent<TeamSlot>();
    }
    // Takes things down from the users to what they use: tweens, screen and objects first, then
    // the battle session, then the player and the room. The manager is uninstalled before the room
    // that owns it is destroyed, so the static pointer never outlives it.
    void TearDown() override
    {
        // The screen's tweens go with the objects they move.
        Tweening::TweenHost::Reset();
        m_Screen = nullptr;
        m_Team.clear();
        m_Objects.clear();
        OnlineBattleController::StopSession();
        OnlineBattleController::ResetState();
        m_Loader.reset();
        PlayerData::SetInstance(nullptr);
        m_Player = nullptr;
        OnlineConnectionManager::Install(nullptr);
        m_Room.reset();
        OnlineConnectionManager::ResetStatics();
        BattleManager::ResetStatics();
        PvpBattleScreen::ResetStatics();
        FigureLoopTest::TearDown();
        m_InputFakes.reset();
    }
    // Creates an object and keeps a reference to it until TearDown, so tests can drop theirs.
    Ref<GameObject> Made(const std::string& name)
    {
        Ref<GameObject> made = ScriptRuntime::New<GameObject>(System::String::New(name));
        m_Objects.push_back(made);
        return made;
    }
    // Advances the loop in steps of 0.05 seconds until the time is reached: 2.6 seconds take about
    // 52 frames. Stepping matters because tweens and waits then pass through their stages instead
    // of jumping in one long frame.
    void RunFor(double seconds)
    {
        for (double gone = 0; gone < seconds; gone += 0.05)
            m_Loop.Frame(0.05);
    }
    // The first player's properties as the second one sees them.
    const Realtime::PropertyTable& FirstPlayersProperties() const
    {
        // Looks the first player up by actor number in the second client's room, so a value found
        // here has really crossed the server. Both players must be in the room, and the network
        // must be settled after a change.
        const Realtime::Room* room = m_Room->second.client->CurrentRoom();
        const Realtime::Player* first = room->Find(m_Room->first.client->LocalPlayer()->actor);
        return first->properties;
    }

    std::unique_ptr<Game::Online::TestOnlineRoom> m_Room;
    std::unique_ptr<Game::FrontEnd::RecordingSceneLoader> m_Loader;
    Ref<PlayerData> m_Player;
    std::vector<Ref<FigureInstance>> m_Team;
    Ref<PvpBattleScreen> m_Screen;
    // Holds the made objects for the length of the test.
    std::vector<Ref<GameObject>> m_Objects;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_InputFakes;
};

// Follows one online battle from the lock-in through the hand-over to the start stamp, with each
// stage building on the one before.
TEST_F(PvpBattleScreenOnlineTest, TheTeamGoesOutWithTheLockInAndTheBattleWaitsForTheOpponentsTeam)
{
    Ref<BattleSetup> setup = ScriptRuntime::New<BattleSetup>(3);
    setup->m_FirstAccessory = 4;
    PvpBattleScreen::SetSetup(setup);
    // Slots A and B hold team positions 0 and 2, with a gap between, so that publishing slot
    // numbers in place of team positions would show.
    m_Screen->Stage->SlotA->Figure = m_Team[0];
    m_Screen->Stage->SlotB->Figure = m_Team[2];
    m_Screen->ConfirmTeam();
    m_Room->net.Settle();

    // Team order: the second slot, then the first; positions in the player's team.
    const std::optional<Realtime::Bytes> team = FirstPlayersProperties().GetBytes(Game::Online::PlayerProperties::kTeam);
    // The property is a serialized list, so it is decoded before the check. Slot B comes first,
    // which gives 2 and then 0.
    ASSERT_TRUE(team.has_value());
    Ref<ScriptRuntime::Object> indexes = Game::Online::BinarySnapshot::Deserialize(*team);
    auto* list = dynamic_cast<System::Collections::Generic::List<int32_t>*>(indexes.Get());
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(2, list->Count());
    EXPECT_EQ(2, (*list)[0]);
    EXPECT_EQ(0, (*list)[1]);
    // The fallback of -9 makes a missing property fail, as it can never equal the 4 set above.
    EXPECT_EQ(4, FirstPlayersProperties().GetInt(Game::Online::PlayerProperties::kBattleItem).value_or(-9));
    // The flag is checked on both sides: in the player's own shared state, and in the second
    // client's view of its opponent.
    EXPECT_TRUE(m_Room->first.manager.GetSharedState()->IsLockedIn);
    EXPECT_TRUE(m_Room->second.manager.GetOpponentState()->IsLockedIn);

    Game::Online::OnlinePlayerSync* opponent = m_Room->first.manager.GetOpponentState();
    Ref<OnlineBattleController> controller = OnlineBattleController::get_Instance();
    ASSERT_NE(nullptr, controller.Get());
    Ref<FigureInstance> theirs = m_Figures.Owned(m_Figures.Definition(9), 40);
    // Each step meets just one of the two conditions: first a team without the battle state, then
    // the battle state without a team. Neither may start the hand-over, so the loader stays empty.
    const struct
    {
        const char* state;
        bool team;
    } notYet[] = {{"Waiting", true}, {OnlineBattleController::kBattle, false}};
    for (const auto& step : notYet)
    {
        controller->State = System::String::New(step.state);
        opponent->Team.clear();
        if (step.team)
            opponent->Team.push_back(theirs);
        m_Screen->Update();
        EXPECT_EQ(0u, m_Loader->Count()) << step.state;
    }
    // The loop has left the state at battle, so adding the team completes the pair and the next
    // Update starts the closing.
    opponent->Team.push_back(theirs);
    m_Screen->Update();
    EXPECT_EQ(0u, m_Loader->Count()) << "the closing animation plays first";
    // Long enough for the closing animation to finish and request the scene.
    RunFor(2.6);
    ASSERT_EQ(1u, m_Loader->Count());
    EXPECT_EQ(BattleManager::kBattleSceneName, m_Loader->Last().sceneName);
    // The very same set-up object moves on to the battle, and the screen lets go of its own
    // reference.
    EXPECT_EQ(setup.Get(), BattleManager::CurrentSetup().Get());
    EXPECT_EQ(nullptr, PvpBattleScreen::Setup().Get());
    ASSERT_EQ(1, setup->m_SecondTeam->Count());
    EXPECT_EQ(theirs.Get(), (*setup->m_SecondTeam)[0].Get());
    // No item was given to the opponent in this test, and the set-up then carries -1.
    EXPECT_EQ(-1, setup->m_SecondAccessory);

    // In the battle scene: the master stamps the start once both players are ready.
    ScriptRuntime::IEnumerator afterLoad = m_Loader->Last().afterLoad;
    // The routine handed to the loader is stepped by hand. Neither player is ready on the first
    // step and only the first on the second, so both report more to come; with both ready it ends.
    ASSERT_NE(nullptr, afterLoad.Get());
    EXPECT_TRUE(afterLoad->MoveNext());
    m_Room->first.manager.GetSharedState()->IsReadyInBattle = true;
    EXPECT_TRUE(afterLoad->MoveNext());
    opponent->IsReadyInBattle = true;
    EXPECT_FALSE(afterLoad->MoveNext());
    m_Room->net.Settle();
    // Read from the second client after settling, which shows that the stamp is a room property
    // and not just a local value.
    EXPECT_TRUE(m_Room->second.client->CurrentRoom()->properties.GetInt(Game::Online::RoomProperties::kBattleStartTime).has_value());
}

// Kind 4 takes the offline path although a room is open and a manager installed. Nothing is
// published, the lock-in flag stays down, and the scene load carries no routine to run afterwards.
TEST_F(PvpBattleScreenOnlineTest, ALocalLobbyBattleLocksInOffline)
{
    PvpBattleScreen::SetSetup(ScriptRuntime::New<BattleSetup>(4));
    m_Screen->Stage->SlotB->Figure = m_Team[1];
    m_Screen->ConfirmTeam();
    m_Room->net.Settle();
    EXPECT_FALSE(FirstPlayersProperties().GetBytes(Game::Online::PlayerProperties::kTeam).has_value());
    EXPECT_FALSE(m_Room->first.manager.GetSharedState()->IsLockedIn);
    RunFor(2.6);
    ASSERT_EQ(1u, m_Loader->Count());
    EXPECT_EQ(nullptr, m_Loader->Last().afterLoad.Get());
}
// Runs the lock-in twice with a fresh screen, first with the opponent's team missing and then with
// it there. The sound, the hidden hint and the disabled inputs are expected both times; only the
// indicator and the fight button differ.
TEST_F(PvpBattleScreenOnlineTest, TheLockInSoundsLocksTheSlotButtonsAndShowsTheWaitingIndicatorOnlyWithoutTheOpponentsTeam)
{
    Game::Core::RecordingSoundPlayer sounds;
    for (bool opponentTeamHere : {false, true})
    {
        SCOPED_TRACE(opponentTeamHere);
        // Emptied for each pass, so that the first request checked below belongs to this lock-in.
        sounds.m_Requests.clear();
        m_Screen = Made("screen")->AddComponent<PvpBattleScreen>();
        m_Screen->Stage = Made("stage")->AddComponent<Game::Online::TeamStage>();
        for (Ref<TeamSlot>* slot : {&m_Screen->Stage->SlotA, &m_Screen->Stage->SlotB, &m_Screen->Stage->SlotC})
            *slot = Made("slot")->AddComponent<TeamSlot>();
        m_Screen->SlotBar = Made("bar")->AddComponent<Game::Online::PvpSlotBar>();
        for (Ref<Game::Online::PvpSlot>* slot : {&m_Screen->SlotBar->Slot1, &m_Screen->SlotBar->Slot2, &m_Screen->SlotBar->Slot3})
        {
            *slot = Made("bar slot")->AddComponent<Game::Online::PvpSlot>();
            (*slot)->Input = Made("bar input")->AddComponent<Game::Online::PvpSlot>();
        }
        m_Screen->TeamPanel = Made("panel")->AddComponent<Game::Online::PvpTeamPanel>();
        m_Screen->TeamPanel->ActionButton = Made("fight")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Screen->TeamPanel->WaitingIndicator = Made("waiting");
        // Starts hidden, so finding it active can only be the work of the lock-in.
        m_Screen->TeamPanel->WaitingIndicator->SetActive(false);
        m_Screen->SelectionHint = Made("hint")->transform();
        Game::Online::OnlinePlayerSync* opponent = m_Room->first.manager.GetOpponentState();
        opponent->Team.clear();
        if (opponentTeamHere)
            opponent->Team.push_back(m_Team[0]);
        PvpBattleScreen::SetSetup(ScriptRuntime::New<BattleSetup>(5));
        m_Screen->Stage->SlotB->Figure = m_Team[1];
        m_Screen->ConfirmTeam();

        // Indicator and fight button swap places: without the opponent's team the indicator shows
        // and the button is gone, with it the button stays and the indicator remains hidden.
        EXPECT_EQ(opponentTeamHere ? 0u : 1u, m_Screen->TeamPanel->WaitingIndicator->activeSelf() ? 1u : 0u);
        EXPECT_EQ(!opponentTeamHere, !m_Screen->TeamPanel->ActionButton->gameObject()->activeSelf());
        EXPECT_FALSE(m_Screen->SelectionHint->gameObject()->activeSelf());
        for (const Ref<Game::Online::PvpSlot>* slot : {&m_Screen->SlotBar->Slot1, &m_Screen->SlotBar->Slot2, &m_Screen->SlotBar->Slot3})
            EXPECT_FALSE((*slot)->Input->enabled());
        ASSERT_FALSE(sounds.m_Requests.empty());
        EXPECT_EQ(PvpBattleScreen::kLockInSound, sounds.m_Requests[0].name);
        // Ends the session within the loop, so the second pass does not begin with the controller
        // state left by the first.
        OnlineBattleController::StopSession();
        OnlineBattleController::ResetState();
    }
}
// The opponent has two figures in both passes, so what decides is the number of members in the
// combo found, not the size of the team.
TEST_F(PvpBattleScreenOnlineTest, TheOpponentTeamsBestComboGoesIntoTheSetupOnlyWithTwoOrMoreMembers)
{
    Ref<FigureInstance> first = m_Figures.Owned(m_Figures.Definition(9), 40);
    Ref<FigureInstance> second = m_Figures.Owned(m_Figures.Definition(10), 41);
    for (size_t members : {1u, 2u})
    {
        SCOPED_TRACE(members);
        // Returns kind 3 and value 45 with either one or two members. It captures the loop's
        // variable by reference, so it may only be called while that pass is running; the next
        // pass replaces it.
        Game::Online::TeamComboLookup::Install([&](Game::Online::TeamComboLookup::FigureList& team) {
            Game::Online::TeamCombo combo;
            combo.kind = 3;
            combo.value = 45;
            for (size_t i = 0; i < members && i < static_cast<size_t>(team.Count()); ++i)
                combo.members.push_back(team[static_cast<int32_t>(i)]);
            return combo;
        });
        m_Loader->Clear();
        m_Screen = Made("screen")->AddComponent<PvpBattleScreen>();
        m_Screen->Stage = Made("stage")->AddComponent<Game::Online::TeamStage>();
        for (Ref<TeamSlot>* slot : {&m_Screen->Stage->SlotA, &m_Screen->Stage->SlotB, &m_Screen->Stage->SlotC})
            *slot = Made("slot")->AddComponent<TeamSlot>();
        m_Screen->Stage->SlotB->Figure = m_Team[0];
        Ref<BattleSetup> setup = ScriptRuntime::New<BattleSetup>(3);
        PvpBattleScreen::SetSetup(setup);
        m_Screen->ConfirmTeam();
        m_Room->net.Settle();
        Game::Online::OnlinePlayerSync* opponent = m_Room->first.manager.GetOpponentState();
        opponent->Team.clear();
        opponent->Team.push_back(first);
        opponent->Team.push_back(second);
        OnlineBattleController::get_Instance()->State = System::String::New(OnlineBattleController::kBattle);
        // With the battle state and the team both there, this one Update already fills the combo
        // fields. No frames need to run, as they are written before the closing ends.
        m_Screen->Update();
        if (members < 2)
        {
            // A combo of one member leaves the kind at 0 and the list empty, even though the
            // lookup did return kind 3.
            EXPECT_EQ(0, setup->m_ComboKind);
            EXPECT_EQ(0, setup->m_ComboMembers->Count());
            continue;
        }
        EXPECT_EQ(3, setup->m_ComboKind);
        EXPECT_EQ(45, setup->m_ComboValue);
        ASSERT_EQ(2, setup->m_ComboMembers->Count());
        EXPECT_EQ(first.Get(), (*setup->m_ComboMembers)[0].Get());
        EXPECT_EQ(second.Get(), (*setup->m_ComboMembers)[1].Get());
    }
    // Takes the lookup out again, because it refers to a variable of this test.
    Game::Online::TeamComboLookup::Install(nullptr);
}
} // namespace
