// The preparation screen's ways out: the leave of each battle kind (once, clearing the
// set-up), the tower's leave confirmation, the offline lock-in with its team order, its
// one hand-over and the tower's used item, and the countdown's random fill.

#include "Game/Online/Screen/PvpBattleScreen.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

#include "Game/Battle/BattleManager.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/FigureTestSupport.h"
#include "Game/Figures/SpecialBattleContext.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Online/TestOnlineSession.h"
#include "Game/Tower/TowerDefinition.h"
#include "Game/Tower/TowerRun.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Battle::BattleManager;
using Game::Battle::BattleSetup;
using Game::Figures::FigureInstance;
using Game::Figures::PlayerData;
using Game::Figures::SpecialBattleContext;
using Game::Online::PvpBattleScreen;
using Game::Online::PvpTeamPicker;
using Game::Online::TeamSlot;
using Game::Online::TeamStage;
using Game::Tower::TowerRun;
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

// Each test drives a PvpBattleScreen directly and reads the outcome from the recording loader and
// from static state. The picker, its stage and the player are made once in SetUp, while a test may
// open several screens over them. Slot figures, the battle team and the loader's requests
// therefore survive a second OpenScreen, and tests that loop over cases have to clear them.
class PvpBattleScreenFlowTest : public Game::Figures::FigureLoopTest
{
protected:
    void SetUp() override
    {
        FigureLoopTest::SetUp();
        m_InputFakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Gives the native multi-touch setter an empty body, so code that sets it during a test
        // has a registered call to land on.
        m_InputFakes->Add<void(bool)>("NuvroEngine.Input::set_multiTouchEnabled(System.Boolean)", [](bool) {}).Static();
        RegisterQuaternionInternalCalls();
        // These statics live as long as the process, so a pool, set-up or tower run left by an
        // earlier test would otherwise be seen by this one.
        Game::Core::ObjectPool::ResetStatics();
        PvpBattleScreen::ResetStatics();
        BattleManager::ResetStatics();
        TowerRun::ResetStatics();
        // The tests expect this name as the loaded scene whenever a leave goes back to the map.
        Game::Map::GameContext::SetMapSceneName(System::String::New("Map"));
        m_Loader = std::make_unique<Game::FrontEnd::RecordingSceneLoader>();

        m_Player = ScriptRuntime::New<PlayerData>();
        PlayerData::SetInstance(m_Player);
        // All four figures share this one definition, so the tests tell them apart by comparing
        // instance pointers, not definitions.
        Ref<Game::Figures::FigureDefinition> definition = m_Figures.Definition(7);
        definition->TeamEligible = true;
        definition->DisplayPrefabName = System::String::New("Figures/Model7");
        // The mirror of a special battle rebuilds figures through the catalog.
        m_Sources.figures.push_back(definition);
        // Makes four figures for three slots, which leaves one over for the random fill. The same
        // instance goes into the player's figures, the team and m_Team, so m_Team[0] is the figure
        // with uid 1 and m_Team[3] the one with uid 4.
        for (int32_t uid = 1; uid <= 4; ++uid)
        {
            Ref<FigureInstance> figure = m_Figures.Owned(definition, uid);
            figure->CurrentHealth = 10;
            m_Player->Figures->Add(figure);
            m_Player->AddToTeam(figure);
            m_Team.push_back(figure);
        }
        // The pooled model carries the last part of the definition's display prefab path, "Model7"
        // for "Figures/Model7". The pool must exist before any figure is put on a slot.
        Ref<GameObject> model = Made("Model7");
        model->SetActive(false);
        Game::Core::ObjectPool::Instance()->CreatePool(model, 3);

        m_Picker = Made("picker")->AddComponent<PvpTeamPicker>();
        m_Picker->Owner = m_Player;
        m_Picker->Stage = Made("stage")->AddComponent<TeamStage>();
        // Loops over pointers to the stage's fields, because each Ref itself is assigned here. A
        // list of Ref values would fill copies and leave the stage without slots.
        for (Ref<TeamSlot>* slot : {&m_Picker->Stage->SlotA, &m_Picker->Stage->SlotB, &m_Picker->Stage->SlotC})
        {
            *slot = Made("slot")->AddComponent<TeamSlot>();
            (*slot)->StandPoint = Made("stand")->transform();
        }
        // Comes last because the screen takes over both the picker and the stage built above.
        OpenScreen();
    }
    // A new screen over the same picker and stage.
    void OpenScreen()
    {
        // A new screen carries no mark of an earlier leave or lock-in, which is why tests open
        // another one to act again. The static set-up is not touched here, and earlier screens
        // stay referenced in m_Objects.
        m_Screen = Made("screen")->AddComponent<PvpBattleScreen>();
        m_Screen->Picker = m_Picker;
        m_Screen->Stage = m_Picker->Stage;
    }
    void TearDown() override
    {
        // The screen's tweens go with the objects they move.
        Tweening::TweenHost::Reset();
        // The fixture drops its own references before the statics are reset, so neither screen nor
        // figures are held by the test when the base class tears down.
        m_Screen = nullptr;
        m_Picker = nullptr;
        m_Team.clear();
        m_Objects.clear();
        m_Loader.reset();
        m_Sources.figures.clear();
        PlayerData::SetInstance(nullptr);
        m_Player = nullptr;
        TowerRun::ResetStatics();
        BattleManager::ResetStatics();
        PvpBattleScreen::ResetStatics();
        // The special battle statics and the pending conversation are not reset in the lines of
        // SetUp above, so a test that sets them relies on this clean-up.
        SpecialBattleContext::ResetStatics();
        Game::Map::GameEvents::SetPendingConversation(std::string());
        Game::Map::GameContext::ResetStatics();
        Game::Core::ObjectPool::ResetStatics();
        FigureLoopTest::TearDown();
        // Released after the base teardown, so the fake native calls stay registered while the
        // base class is still taking things down.
        m_InputFakes.reset();
    }
    // Every object made here is also kept in m_Objects, so it stays referenced until TearDown even
    // when the test keeps only a component of it.
    Ref<GameObject> Made(const std::string& name)
    {
        Ref<GameObject> made = ScriptRuntime::New<GameObject>(System::String::New(name));
        m_Objects.push_back(made);
        return made;
    }
    // Puts one set-up object in both places it is read from: the screen's static and the picker.
    // Each call makes a new object, so an opponent team filled in an earlier case does not carry
    // over. The returned reference lets a test change the set-up before the lock-in or compare it
    // by identity afterwards.
    Ref<BattleSetup> Prepare(int32_t kind)
    {
        Ref<BattleSetup> setup = ScriptRuntime::New<BattleSetup>(kind);
        PvpBattleScreen::SetSetup(setup);
        m_Screen->Picker->Setup = setup;
        return setup;
    }
    // Player-loop frames for the time given, enough for the closing animation.
    void RunFor(double seconds)
    {
        // Advances in whole steps of 0.05 s, and since 0.05 has no exact binary form the sum may
        // need one step more than expected. Callers that check a moment in time therefore keep a
        // margin of several steps.
        for (double gone = 0; gone < seconds; gone += 0.05)
            m_Loop.Frame(0.05);
    }
    // Returns the scene names in the order they were requested. Comparing the result with a list
    // of one name checks the destination and also that nothing was requested twice.
    std::vector<std::string> Loads() const
    {
        std::vector<std::string> scenes;
        for (const auto& request : m_Loader->Requests())
            scenes.push_back(request.sceneName);
        return scenes;
    }

    std::unique_ptr<Game::FrontEnd::RecordingSceneLoader> m_Loader;
    // Its figures list is the catalog from which a mirrored team is rebuilt, so the shared
    // definition has to be in it.
    Game::Figures::TestPlayerDataSources m_Sources;
    Ref<PlayerData> m_Player;
    // The team in the order it was joined; an index here is the figure's uid minus one.
    std::vector<Ref<FigureInstance>> m_Team;
    Ref<PvpTeamPicker> m_Picker;
    Ref<PvpBattleScreen> m_Screen;
    std::vector<Ref<GameObject>> m_Objects;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_InputFakes;
};

// Kind 1 is absent from the table because a tower battle asks for confirmation first, which the
// next test covers. For kind 2 the destination also depends on the alternative return flag: the
// special battles scene without it, the map with it.
TEST_F(PvpBattleScreenFlowTest, EachKindLeavesOnceToItsSceneAndClearsTheSetupAndTheSpecialBattle)
{
    const struct
    {
        int32_t kind; // -1: no set-up
        bool alternativeReturn;
        const char* scene;
    } cases[] = {
        {-1, false, "Map"},
        {0, false, "Map"},
        {2, false, PvpBattleScreen::kSpecialBattlesScene},
        {2, true, "Map"},
        {3, false, PvpBattleScreen::kBattleLobbyScene},
        {4, false, PvpBattleScreen::kBattleLobbyScene},
        {5, false, PvpBattleScreen::kBattleLobbyScene},
        {6, false, "Map"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        m_Loader->Clear();
        OpenScreen();
        if (c.kind >= 0)
            Prepare(c.kind);
        // Set for every row, not just kind 2, so the check below shows that the leave ends the
        // special battle whatever the kind.
        SpecialBattleContext::set_IsActive(true);
        SpecialBattleContext::set_AlternativeReturn(c.alternativeReturn);
        // Set again in each pass, because a leave to the map in an earlier row has emptied it.
        Game::Map::GameEvents::SetPendingConversation("Event_Intro");
        m_Screen->OnBackPressed();
        // The second press must add no request; a repeated leave would make the list two names
        // long and fail the comparison below.
        m_Screen->OnBackPressed();
        EXPECT_EQ(std::vector<std::string>{c.scene}, Loads());
        EXPECT_TRUE(m_Screen->get_IsLeaving());
        EXPECT_EQ(nullptr, PvpBattleScreen::Setup().Get());
        EXPECT_FALSE(SpecialBattleContext::get_IsActive());
        // Only the way back to the map drops the map's pending event.
        EXPECT_EQ(std::string(c.scene) == "Map" ? "" : "Event_Intro", Game::Map::GameEvents::PendingConversation());
    }
}

TEST_F(PvpBattleScreenFlowTest, ADeclinedTowerLeaveKeepsTheScreenMarkedAsLeavingAndAConfirmedOneEndsTheRun)
{
    Ref<BattleSetup> setup = Prepare(1);
    int asked = 0;
    // The screen asks through this callback and takes false as a refusal, so counting the calls
    // shows whether the second press gets as far as the question.
    m_Screen->ConfirmTowerLeave = [&asked] {
        ++asked;
        return false;
    };
    m_Screen->OnBackPressed();
    m_Screen->OnBackPressed();
    EXPECT_EQ(1, asked) << "a declined leave still blocks the back button";
    EXPECT_TRUE(Loads().empty());
    // A refusal leaves the set-up in place, so the battle can still be locked in or end by its
    // countdown.
    EXPECT_EQ(setup.Get(), PvpBattleScreen::Setup().Get());

    // The first screen ignores further presses, so a confirmed leave needs a new one. Prepare is
    // not called again: the set-up kept by the refusal is still of kind 1, and the new screen
    // meets the same tower battle.
    OpenScreen();
    m_Screen->ConfirmTowerLeave = [] { return true; };
    TowerRun::SetTower(NuvroEngine::ScriptableObject::CreateInstance<Game::Tower::TowerDefinition>());
    TowerRun::StartRun();
    m_Screen->OnBackPressed();
    EXPECT_EQ(std::vector<std::string>{"Map"}, Loads());
    EXPECT_FALSE(TowerRun::HasActiveRun());
}

TEST_F(PvpBattleScreenFlowTest, AnOfflineLockInTakesTheSlotsInTeamOrderAndHandsTheSetupOverOnce)
{
    for (int32_t kind : {0, 2, 4})
    {
        SCOPED_TRACE(kind);
        m_Loader->Clear();
        OpenScreen();
        // The stage is shared by all three passes, so the figures placed in the previous pass are
        // taken off first.
        for (const Ref<TeamSlot>* slot : {&m_Screen->Stage->SlotA, &m_Screen->Stage->SlotB, &m_Screen->Stage->SlotC})
            (*slot)->Figure = nullptr;
        Ref<BattleSetup> setup = Prepare(kind);
        // Puts a figure that stands on no slot into the battle team beforehand. The count of three
        // below shows that the lock-in replaces the old battle team instead of adding to it.
        m_Player->AddToBattleTeam(m_Team[3]);
        m_Screen->Stage->SlotA->Figure = m_Team[0];
        m_Screen->Stage->SlotB->Figure = m_Team[1];
        m_Screen->Stage->SlotC->Figure = m_Team[2];

        m_Screen->ConfirmTeam();
        // A second lock-in must change nothing: not the team, not the number of scene requests.
        m_Screen->ConfirmTeam();
        // Stops the test here if the count is wrong, because the lines below index the team
        // directly.
        ASSERT_EQ(3, m_Player->get_BattleTeam()->Count());
        // Team order is slot B, then A, then C, so figures 0, 1 and 2 on A, B and C come out as 1,
        // 0, 2.
        EXPECT_EQ(m_Team[1].Get(), (*m_Player->get_BattleTeam())[0].Get());
        EXPECT_EQ(m_Team[0].Get(), (*m_Player->get_BattleTeam())[1].Get());
        EXPECT_EQ(m_Team[2].Get(), (*m_Player->get_BattleTeam())[2].Get());
        EXPECT_TRUE(Loads().empty()) << "the closing animation plays first";
        // The closing animation lasts 2.45 s when the model fade adds nothing, so 2.6 s passes its
        // end by three steps.
        RunFor(2.6);
        EXPECT_EQ(std::vector<std::string>{BattleManager::kBattleSceneName}, Loads());
        // The very same object moves from the screen's static to the battle manager. Each pass has
        // its own set-up, so one left from the pass before could not satisfy this.
        EXPECT_EQ(setup.Get(), BattleManager::CurrentSetup().Get());
        EXPECT_EQ(nullptr, PvpBattleScreen::Setup().Get());
    }
}

TEST_F(PvpBattleScreenFlowTest, TheClosingAnimationHandsOverWhenTheLaterOfTheCameraTurnAndTheModelFadeEnds)
{
    const struct
    {
        float fadeDelay;
        // Without a delay the camera turn is the last to end, at 2.45 s. A fade delay of 1.5 s
        // pushes the end of the fade beyond it, to 2.95 s, and the hand-over waits for that.
        double end;
    } cases[] = {{0.0f, 2.45}, {1.5f, 2.95}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.end);
        m_Loader->Clear();
        OpenScreen();
        m_Screen->ModelFadeDelay = c.fadeDelay;
        m_Screen->BackButton = Made("back")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        Prepare(2);
        // No slot holds a figure here, so this also relies on an empty team being accepted by the
        // lock-in and the hand-over.
        m_Screen->ConfirmTeam();
        EXPECT_FALSE(m_Screen->BackButton->gameObject()->activeSelf()) << "the back button goes at once";
        // Stops three steps before the expected end and then goes three steps past it. For the
        // first case that is 2.30 s with no request and 2.60 s with exactly one.
        RunFor(c.end - 0.15);
        EXPECT_TRUE(Loads().empty());
        RunFor(0.3);
        EXPECT_EQ(std::vector<std::string>{BattleManager::kBattleSceneName}, Loads());
    }
}

TEST_F(PvpBattleScreenFlowTest, OnlyABattleAgainstTheComputerMovesTheStoryOnAndOnlyOnce)
{
    for (int32_t kind : {0, 1, 2, 4})
    {
        SCOPED_TRACE(kind);
        OpenScreen();
        Prepare(kind);
        // Read afresh in each pass, since the kind 0 pass has already moved the time on for the
        // ones after it.
        const int32_t before = m_Player->get_TimeOfDay();
        m_Screen->ConfirmTeam();
        m_Screen->ConfirmTeam();
        // Kind 0 adds kStoryAdvance once although the team is confirmed twice; the other kinds
        // must leave the time as it was.
        EXPECT_EQ(before + (kind == 0 ? PvpBattleScreen::kStoryAdvance : 0), m_Player->get_TimeOfDay());
    }
}

TEST_F(PvpBattleScreenFlowTest, TheBackButtonLeavesOnceWhileTheScreenIsEnabled)
{
    Prepare(0);
    m_Screen->BackButton = Made("back")->AddComponent<Sprite2DToolkit::UIItemComponent>();
    // Called by hand because the button is assigned only after the component was added, and the
    // screen attaches to the button's click in OnEnable.
    m_Screen->OnEnable();
    m_Screen->BackButton->Item().OnClick.Raise();
    m_Screen->BackButton->Item().OnClick.Raise();
    EXPECT_EQ(std::vector<std::string>{"Map"}, Loads());

    m_Loader->Clear();
    OpenScreen();
    Prepare(0);
    m_Screen->BackButton = Made("back")->AddComponent<Sprite2DToolkit::UIItemComponent>();
    m_Screen->OnEnable();
    // OnDisable has to undo what OnEnable attached; otherwise the click below would still request
    // the map.
    m_Screen->OnDisable();
    m_Screen->BackButton->Item().OnClick.Raise();
    EXPECT_TRUE(Loads().empty()) << "a disabled screen hears no back button";
}

TEST_F(PvpBattleScreenFlowTest, AnAcceptedInvitationLeavesForTheLobbyWithTheInviteAndEndsATowerRun)
{
    Game::Online::TestMatchSession session;
    std::vector<Ref<ScriptRuntime::Object>> pending;
    PvpBattleScreen::SetPendingInviteSink([&pending](Ref<ScriptRuntime::Object> invite) { pending.push_back(invite); });
    // The screen from SetUp was opened before this session existed, so another is opened with the
    // session in place to hear its event.
    OpenScreen();
    session.SelectedInvite = Game::Online::TestMatchSession::MakeInvitation("F1");
    // No set-up has been prepared yet, so the invitation must neither load a scene nor reach the
    // sink. The single pending entry checked further down covers this call too.
    session.InviteAccepted().Invoke();
    EXPECT_TRUE(Loads().empty()) << "no battle being prepared";

    TowerRun::SetTower(NuvroEngine::ScriptableObject::CreateInstance<Game::Tower::TowerDefinition>());
    TowerRun::StartRun();
    Prepare(1);
    session.InviteAccepted().Invoke();
    EXPECT_EQ(std::vector<std::string>{PvpBattleScreen::kBattleLobbyScene}, Loads());
    EXPECT_EQ(nullptr, PvpBattleScreen::Setup().Get());
    EXPECT_FALSE(TowerRun::HasActiveRun());
    ASSERT_EQ(1u, pending.size());
    // The sink receives the selected invitation itself, compared by identity.
    EXPECT_EQ(session.SelectedInvite.Get(), pending[0].Get());

    m_Loader->Clear();
    Prepare(0);
    m_Screen->OnDisable();
    session.InviteAccepted().Invoke();
    EXPECT_TRUE(Loads().empty()) << "a disabled screen hears no invitation";
    // The sink's lambda holds a reference to the local list, so it is removed before that list
    // goes out of scope.
    PvpBattleScreen::SetPendingInviteSink(nullptr);
}

TEST_F(PvpBattleScreenFlowTest, ATowerLockInAddsOnlyARealItemToTheRunsUsedItems)
{
    TowerRun::SetTower(NuvroEngine::ScriptableObject::CreateInstance<Game::Tower::TowerDefinition>());
    TowerRun::StartRun();
    // The run is started once and not restarted, so its used items add up over the passes. An
    // accessory of -1 means none and is skipped, while 0 is a valid id: the list ends as 0, 12.
    for (int32_t item : {-1, 0, 12})
    {
        OpenScreen();
        // Prepare returns the object the screen will read, so the accessory has to be set before
        // ConfirmTeam.
        Prepare(1)->m_FirstAccessory = item;
        m_Screen->ConfirmTeam();
    }
    ASSERT_EQ(2, TowerRun::UsedItemIds()->Count());
    EXPECT_EQ(0, (*TowerRun::UsedItemIds())[0]);
    EXPECT_EQ(12, (*TowerRun::UsedItemIds())[1]);
}

TEST_F(PvpBattleScreenFlowTest, TheRandomFillPutsOneCandidateOnTheFirstFreeSlotInTeamOrder)
{
    // Three of the four team figures stand on no slot but are in the battle team, so one
    // candidate is left.
    const struct
    {
        bool aTaken, bTaken;
        int expected; // 0 A, 1 B, 2 C
    } cases[] = {{false, false, 1}, {false, true, 0}, {true, true, 2}};
    // Free slots are tried in the order B, A, C. With nothing taken the figure goes to B; with B
    // taken it goes to A, even though C is free as well; with A and B taken only C is left.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        OpenScreen();
        Prepare(0);
        // Battle team and slots belong to the shared player and stage, so both are emptied before
        // each case.
        m_Player->get_BattleTeam()->Clear();
        for (const Ref<TeamSlot>* slot : {&m_Screen->Stage->SlotA, &m_Screen->Stage->SlotB, &m_Screen->Stage->SlotC})
            (*slot)->Figure = nullptr;
        m_Player->AddToBattleTeam(m_Team[0]);
        m_Player->AddToBattleTeam(m_Team[1]);
        if (c.aTaken)
            m_Screen->Stage->SlotA->Figure = m_Team[0];
        if (c.bTaken)
            m_Screen->Stage->SlotB->Figure = m_Team[1];
        // With figures 0 to 2 in the battle team, m_Team[3] is the only candidate, so the random
        // choice can have just one result.
        m_Player->AddToBattleTeam(m_Team[2]);
        NuvroEngine::Random::InitState(5);

        m_Screen->OnTimerExpired();
        const Ref<TeamSlot> slots[] = {m_Screen->Stage->SlotA, m_Screen->Stage->SlotB, m_Screen->Stage->SlotC};
        EXPECT_EQ(m_Team[3].Get(), slots[c.expected]->Figure.Get());
        for (int i = 0; i < 3; ++i)
        {
            const bool taken = (i == 0 && c.aTaken) || (i == 1 && c.bTaken);
            // A slot may hold a figure only if it is the expected one or was taken beforehand, so
            // this shows that a single slot was filled.
            EXPECT_TRUE(i == c.expected || taken || slots[i]->Figure.Get() == nullptr) << i;
        }
    }
}

TEST_F(PvpBattleScreenFlowTest, TheCountdownAfterALockInFillsNothing)
{
    Prepare(0);
    m_Screen->ConfirmTeam();
    m_Loader->Clear();
    m_Screen->OnTimerExpired();
    EXPECT_TRUE(Loads().empty());
    // Slot B is the first one the random fill would use, so finding it empty is enough to show
    // that no fill took place.
    EXPECT_EQ(nullptr, m_Screen->Stage->SlotB->Figure.Get());
}

TEST_F(PvpBattleScreenFlowTest, ASpecialBattlesContextGreysTheCardsAtTheLockInOrMirrorsTheTeam)
{
    Ref<Game::Online::PvpFigureCard> card = Made("card")->AddComponent<Game::Online::PvpFigureCard>();
    // Three parts are needed because the greying touches parts 0 and 1 and must leave part 2
    // alone.
    for (int32_t part = 0; part < 3; ++part)
        card->Parts->Add(Made("part")->AddComponent<Sprite2DToolkit::SpriteComponent>());
    m_Picker->Cards->Add(card);
    // Grey is a red channel of exactly 0.5, a value a float holds without rounding, so a plain
    // comparison works.
    const auto partIsGrey = [&card](int32_t part) { return (*card->Parts)[part]->Sprite().GetColor().r == 0.5f; };
    const struct
    {
        int32_t kind;
        int32_t contextId;
        bool greyed;
        // The context counts only for kind 2: id 8 greys the cards, id 9 mirrors the team and id 7
        // does neither. The kind 0 rows repeat ids 8 and 9 to show that another kind ignores them.
        bool mirrored;
    } cases[] = {{2, 8, true, false}, {2, 9, false, true}, {2, 7, false, false}, {0, 8, false, false}, {0, 9, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.contextId));
        // The card is shared by all cases, so its parts go back to white; grey left from the first
        // row would otherwise fail the later ones.
        for (int32_t part = 0; part < 3; ++part)
            (*card->Parts)[part]->Sprite().SetColor({1.0f, 1.0f, 1.0f, 1.0f});
        Ref<SpecialBattleContext> context = ScriptRuntime::New<SpecialBattleContext>();
        context->Id = c.contextId;
        SpecialBattleContext::set_Current(context);
        OpenScreen();
        for (const Ref<TeamSlot>* slot : {&m_Screen->Stage->SlotA, &m_Screen->Stage->SlotB, &m_Screen->Stage->SlotC})
            (*slot)->Figure = nullptr;
        // Only one slot is filled, so a mirrored opponent team must have exactly one figure.
        m_Screen->Stage->SlotB->Figure = m_Team[2];
        Ref<BattleSetup> setup = Prepare(c.kind);
        m_Screen->ConfirmTeam();
        EXPECT_EQ(c.greyed, partIsGrey(0));
        EXPECT_EQ(c.greyed, partIsGrey(1));
        EXPECT_FALSE(partIsGrey(2)) << "only the picture and the frame";
        if (c.mirrored)
        {
            ASSERT_EQ(1, setup->m_SecondTeam->Count());
            const Ref<FigureInstance>& copy = (*setup->m_SecondTeam)[0];
            // The mirror is a new instance with the same definition. Sharing the instance would
            // let both sides of the battle change the same figure.
            EXPECT_NE(m_Team[2].Get(), copy.Get());
            EXPECT_EQ(m_Team[2]->Definition.Get(), copy->Definition.Get());
        }
        else
        {
            EXPECT_EQ(0, setup->m_SecondTeam->Count());
        }
    }
}

TEST_F(PvpBattleScreenFlowTest, TheOpponentCardsShowTheOpponentTeamAndHideTheRest)
{
    m_Screen->TeamPanel = Made("panel")->AddComponent<Game::Online::PvpTeamPanel>();
    for (int32_t i = 0; i < 3; ++i)
        m_Screen->TeamPanel->OpponentCards->Add(Made("opponent card")->AddComponent<Game::Abilities::FigureLevelLabel>());
    const auto card = [this](int32_t i) { return (*m_Screen->TeamPanel->OpponentCards)[i]; };
    // Going from 2 to 3 shows that a card hidden in one refresh comes back in the next, and going
    // to 0 shows that all three are hidden again.
    for (int32_t count : {2, 3, 0})
    {
        SCOPED_TRACE(count);
        Ref<BattleSetup> setup = Prepare(0);
        for (int32_t i = 0; i < count; ++i)
            setup->m_SecondTeam->Add(m_Team[i]);
        // With a count of 2, cards 0 and 1 are active and show figures 0 and 1, while card 2 is
        // inactive.
        m_Screen->RefreshOpponentCards();
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(i < count, card(i)->gameObject()->activeSelf()) << i;
            if (i < count)
            {
                EXPECT_EQ(m_Team[i].Get(), card(i)->Figure().Get()) << i;
            }
        }
    }
    PvpBattleScreen::SetSetup(nullptr);
    // The refresh must also cope with no set-up at all and treat it as an empty opponent team.
    m_Screen->RefreshOpponentCards();
    EXPECT_FALSE(card(0)->gameObject()->activeSelf()) << "no battle: no opponent";
}
TEST_F(PvpBattleScreenFlowTest, TheClosingAnimationFadesTheCaptionInSendsThePanelAwayAndTiltsTheCamera)
{
    Prepare(0);
    m_Screen->FightLabel = Made("fight")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
    m_Screen->FightBackdrop = Made("backdrop")->AddComponent<Sprite2DToolkit::SpriteComponent>();
    // Switched off first, so that finding it active after ConfirmTeam proves the lock-in turned it
    // on. It starts fully transparent and only fades in later.
    m_Screen->FightBackdrop->gameObject()->SetActive(false);
    m_Screen->VersusCamera = Made("camera")->AddComponent<Sprite2DToolkit::ToolkitCameraComponent>();
    m_Screen->TeamPanel = Made("panel")->AddComponent<Game::Online::PvpTeamPanel>();
    m_Screen->TeamPanel->LeftPortraitAnchor = Made("left")->transform();
    m_Screen->TeamPanel->RightPortraitAnchor = Made("right")->transform();
    m_Screen->TeamPanel->FightButtonBody = Made("fight button")->transform();
    m_Screen->TeamPanel->TitleLabel = Made("title")->transform();
    m_Screen->ConfirmTeam();
    EXPECT_TRUE(m_Screen->FightBackdrop->gameObject()->activeSelf());
    EXPECT_EQ(0.0f, m_Screen->FightBackdrop->Sprite().GetColor().a);
    EXPECT_EQ(0.0f, m_Screen->FightLabel->Text().GetColor().a);

    Tween::Manager& tweens = Tweening::TweenHost::Manager();
    // Steps the tweens directly instead of running player-loop frames, so the checks fall on exact
    // times. By 0.45 s the panel parts have travelled their full 200 units and the fight button
    // has shrunk to nothing.
    tweens.Update(0.45f, 0.45f);
    EXPECT_NEAR(-200.0f, m_Screen->TeamPanel->LeftPortraitAnchor->localPosition().y, 1e-3f);
    EXPECT_NEAR(200.0f, m_Screen->TeamPanel->RightPortraitAnchor->localPosition().y, 1e-3f);
    EXPECT_NEAR(-200.0f, m_Screen->TeamPanel->TitleLabel->localPosition().y, 1e-3f);
    EXPECT_NEAR(0.0f, m_Screen->TeamPanel->FightButtonBody->localScale().x, 1e-4f);
    // Brings the total to 1.0 s: the caption is fully visible while the backdrop has not begun to
    // fade.
    tweens.Update(0.55f, 0.55f);
    EXPECT_NEAR(1.0f, m_Screen->FightLabel->Text().GetColor().a, 1e-4f) << "the caption in a second";
    EXPECT_NEAR(0.0f, m_Screen->FightBackdrop->Sprite().GetColor().a, 1e-4f) << "the backdrop waits for 1.45 s";
    // Reaches 1.45 s, where the backdrop's wait ends, and the next step goes on to 2.45 s. By then
    // the backdrop is opaque and the camera has tilted to 14 degrees.
    tweens.Update(0.45f, 0.45f);
    tweens.Update(1.0f, 1.0f);
    EXPECT_NEAR(1.0f, m_Screen->FightBackdrop->Sprite().GetColor().a, 1e-4f);
    EXPECT_NEAR(14.0f, m_Screen->VersusCamera->transform()->localEulerAngles().x, 1e-2f);
}
TEST_F(PvpBattleScreenFlowTest, ASpecialBattlesBannerSlidesInWithTheClosingAnimation)
{
    for (int32_t kind : {2, 0})
    {
        SCOPED_TRACE(kind);
        OpenScreen();
        Prepare(kind);
        m_Screen->SpecialBattleBanner = Made("banner")->AddComponent<Game::Battle::SpecialBattleBanner>();
        // The slide starts from this stored position and goes 200 units to the right: x from -50
        // to 150, with y staying at 10. For kind 0 the banner is never moved and remains at the
        // origin.
        m_Screen->SpecialBattleBanner->StoredPosition = NuvroEngine::Vector3{-50, 10, 0};
        m_Screen->ConfirmTeam();
        Tweening::TweenHost::Manager().Update(0.5f, 0.5f);
        const NuvroEngine::Vector3 at = m_Screen->SpecialBattleBanner->transform()->position();
        EXPECT_NEAR(kind == 2 ? 150.0f : 0.0f, at.x, 1e-3f);
        EXPECT_NEAR(kind == 2 ? 10.0f : 0.0f, at.y, 1e-3f);
        // Drops the tweens of this pass, so they do not run on into the next one.
        Tweening::TweenHost::Reset();
    }
}
} // namespace
