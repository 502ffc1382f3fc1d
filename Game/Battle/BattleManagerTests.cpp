// The battle manager in a code-built battle scene: its defaults, what Awake finds and
// hides, the input pause of both sides with the calls it makes in order, the handlers it
// adds when enabled and takes away when disabled or destroyed, and the events' checked
// handlers, and the defeated active figure handed to the defeat handling.

#include "Game/Battle/BattleManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Battle/BattleSceneTestSupport.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/Services/TestPreferenceCalls.h"
#include "Game/Core/SoundSources/TestSoundSourceFactory.h"
#include "Game/Online/TestOnlineSession.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/AudioModule/TestAudioCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace
{
using Game::Battle::BattleEvent;
using Game::Battle::BattleManager;
using ScriptRuntime::Ref;
using Calls = std::vector<std::string>;

// Listener whose methods stand as event handlers, because a handler is built from a script object
// and one of its methods. The tests read m_Count as starting from zero right after New, with no
// constructor call in between.
class BattleEventCounter : public ScriptRuntime::Object
{
public:
    void Count() { ++m_Count; }
    void CountFlag(bool) { ++m_Count; }
    void CountRecord(Ref<Game::Figures::FigureStats>) { ++m_Count; }
    // Keeps the record as well as counting, so a test can check which figure was handed over and
    // not only that something was.
    void KeepRecord(Ref<Game::Figures::FigureStats> record)
    {
        ++m_Count;
        m_Record = record;
    }
    int m_Count;
    Ref<Game::Figures::FigureStats> m_Record;
};

// Every expected float here is exactly representable in binary, so EXPECT_EQ can compare without a
// tolerance. A default such as 0.1 would still match the same float literal, but not a value
// reached by arithmetic.
TEST_F(BattleSceneTest, ANewManagerHoldsTheSceneDefaults)
{
    BuildBattleScene();
    const BattleManager& battle = *m_Battle.Get();
    EXPECT_EQ(1.5f, battle.m_BenchOffsetNear.x);
    EXPECT_EQ(0.0f, battle.m_BenchOffsetNear.y);
    EXPECT_EQ(0.0f, battle.m_BenchOffsetNear.z);
    EXPECT_EQ(-1.5f, battle.m_BenchOffsetFar.x);
    EXPECT_EQ(0.0f, battle.m_BenchOffsetFar.y);
    EXPECT_EQ(0.0f, battle.m_BenchOffsetFar.z);
    EXPECT_EQ(3.5f, battle.m_EntranceDelay);
    EXPECT_EQ(0.5f, battle.m_EntranceStagger);
    EXPECT_EQ(0.0f, battle.m_FlashDelay);
    EXPECT_EQ(1.0f, battle.m_FlashDuration);
    EXPECT_EQ(2, battle.m_FlashEase);
    EXPECT_EQ(-1, battle.m_ArenaOverride);
    EXPECT_EQ(10, battle.m_TestTowerFloor);
    EXPECT_EQ(-1, battle.m_TestFirstAccessory);
    EXPECT_EQ(-1, battle.m_TestSecondAccessory);
    EXPECT_EQ(1.0f, battle.m_MeterFillScale);
    EXPECT_EQ(1.0f, battle.m_AppPauseTimeScale);
    EXPECT_EQ(1.0f, battle.m_InfoTimeScale);
    EXPECT_EQ(1.0f, battle.m_MusicVolume);
    EXPECT_FALSE(battle.IsPaused());
    EXPECT_FALSE(battle.IsInProgress());
}

TEST_F(BattleSceneTest, AwakePublishesTheManagerHidesTheActivePanelsInOrderAndStartsTheAppManager)
{
    Ref<Game::Core::PersistentAppManager> appManager = Game::Core::PersistentAppManager::Instance();
    // Both flags are first set to the opposite of what is expected at the end, so the last two
    // checks can only pass if building the scene really changed them.
    appManager->m_ActiveState = false;
    appManager->m_IsPaused = true;
    BuildBattleScene();

    EXPECT_EQ(m_Battle.Get(), BattleManager::Instance().Get());
    // The order is part of the check: the defeat screen goes first, then the victory screen, then
    // the two extra panels. The pause menu and the heal item button are not in this list, so the
    // loop below checks by their own active flag that they were hidden too.
    EXPECT_EQ((Calls{"defeatScreen.OnDisable()", "victoryScreen.OnDisable()", "hiddenAtStartA.OnDisable()", "hiddenAtStartB.OnDisable()"}), m_BuildCalls);
    for (const Ref<NuvroEngine::Component>& hidden : {m_Battle->m_DefeatScreen, Ref<NuvroEngine::Component>(m_Battle->m_VictoryScreen), Ref<NuvroEngine::Component>(m_PauseMenu),
                                                      m_Battle->m_HiddenAtStartA, m_Battle->m_HiddenAtStartB, Ref<NuvroEngine::Component>(m_HealItemButton)})
        EXPECT_FALSE(hidden->gameObject()->activeSelf()) << hidden->gameObject()->name()->ToUtf8();
    EXPECT_TRUE(appManager->ActiveState());
    EXPECT_FALSE(appManager->IsPaused());
}

TEST_F(BattleSceneTest, AwakeLeavesPanelsThatAreNotActiveThemselvesAsTheyAre)
{
    // The parent is never activated. A child placed under it can have its own active flag on and
    // still not be active in the scene, which is the case this test needs.
    GameObject* parked = MakeGameObject("parked");
    Ref<Game::Battle::RecordingPanel> inactive = AddSceneScript<Game::Battle::RecordingPanel>("inactive", false);
    Ref<Game::Battle::RecordingPanel> underParked =
        AddSceneScript<Game::Battle::RecordingPanel>("underParked", true, static_cast<Transform*>(parked->GetTransformComponent()));
    // Guards the setup: if the child's own flag were already off, the later check that Awake
    // switched it off would prove nothing.
    ASSERT_TRUE(underParked->gameObject()->activeSelf());

    // The manager is put on an object that is not active yet, so the panel fields can be filled
    // before Activate lets Awake run. Filled afterwards, they would still be empty when Awake
    // looks at them.
    GameObject* managerObject = MakeGameObject("battleManager");
    m_Battle = AddScriptOn<BattleManager>(managerObject);
    m_Battle->m_DefeatScreen = inactive;
    m_Battle->m_HiddenAtStartA = underParked;
    managerObject->Activate();

    EXPECT_FALSE(inactive->gameObject()->activeSelf());
    // Active itself under an inactive parent: switched off, which it never noticed.
    EXPECT_FALSE(underParked->gameObject()->activeSelf());
    // Neither panel was active in the scene, so hiding them must not lead to an OnDisable call on
    // either one.
    EXPECT_EQ(Calls{}, TakeRecordedCalls());
}

TEST_F(BattleSceneTest, AwakeFindsTheStageByTypeOnlyWhenTheFieldIsEmpty)
{
    // Has to be set before the build, because Awake runs during it. With the field left empty, the
    // stage can only get there by the manager's own search.
    m_KeepStageRootEmpty = true;
    BuildBattleScene();
    EXPECT_EQ(m_Stage.Get(), m_Battle->m_StageRoot.Get());
}

// Pausing is a state and not a counter: a second Pause while paused does nothing, and a single
// Resume ends the pause however many Pause calls came before it.
TEST_F(BattleSceneTest, TwoPausesAndOneResumeRaiseEachEventOnceAndCallBothSidesInOrder)
{
    BuildBattleScene();
    Ref<BattleEventCounter> paused = ScriptRuntime::New<BattleEventCounter>();
    Ref<BattleEventCounter> resumed = ScriptRuntime::New<BattleEventCounter>();
    m_Battle->add_Paused(BattleEvent<>::Handler(paused, &BattleEventCounter::Count));
    m_Battle->add_Resumed(BattleEvent<>::Handler(resumed, &BattleEventCounter::Count));
    // Taken before the pause and compared at the end, since this pause works by locking input and
    // must leave the game's time scale alone.
    const float timeScale = NuvroEngine::Time::timeScale();

    m_Battle->Pause(true);
    // Passes the other grey flag on purpose. If the second call got through, Disable(false) and
    // SetGreyWhenLocked(false) would show up in the recorded calls below.
    m_Battle->Pause(false);
    EXPECT_TRUE(m_Battle->IsPaused());
    // Taking the calls also empties the record, so the list checked after Resume holds only what
    // Resume did. Both action managers come first, then each roster gets its grey setting before
    // its input lock.
    EXPECT_EQ((Calls{"firstActions.Disable(true)", "secondActions.Disable(true)", "firstRoster.SetGreyWhenLocked(true)", "firstRoster.SetAcceptsInput(false)",
                     "secondRoster.SetGreyWhenLocked(true)", "secondRoster.SetAcceptsInput(false)"}),
              TakeRecordedCalls());
    m_Battle->Resume();
    m_Battle->Resume();
    EXPECT_FALSE(m_Battle->IsPaused());
    // Resuming sets the grey flag to true on both rosters again, whatever the pause had passed,
    // and only then lets them accept input.
    EXPECT_EQ((Calls{"firstActions.Enable()", "secondActions.Enable()", "firstRoster.SetGreyWhenLocked(true)", "firstRoster.SetAcceptsInput(true)",
                     "secondRoster.SetGreyWhenLocked(true)", "secondRoster.SetAcceptsInput(true)"}),
              TakeRecordedCalls());
    // Each event was raised once for two calls, so listeners can pair one Paused with one Resumed.
    EXPECT_EQ(1, paused->m_Count);
    EXPECT_EQ(1, resumed->m_Count);
    EXPECT_EQ(timeScale, NuvroEngine::Time::timeScale());
}

TEST_F(BattleSceneTest, TheFirstDefeatedActiveFigureIsHandedToTheDefeatHandling)
{
    BuildBattleScene();
    Ref<BattleEventCounter> due = ScriptRuntime::New<BattleEventCounter>();
    m_Battle->add_DefeatDue(BattleManager::RecordEvent::Handler(due, &BattleEventCounter::KeepRecord));
    // These are the same record objects the manager reads, so changing CurrentHealth below is
    // enough to defeat a figure without playing an attack.
    const Ref<Game::Figures::FigureStats> first = m_Battle->FirstFigure()->Stats();
    const Ref<Game::Figures::FigureStats> second = m_Battle->SecondFigure()->Stats();
    struct Case
    {
        int32_t firstHealth;
        int32_t secondHealth;
        // A plain pointer is enough here, because the two Refs above keep the records alive for
        // the whole test. Null means that no event is expected.
        const Game::Figures::FigureStats* expected;
    } cases[] = {
        {10, 10, nullptr},
        {10, 0, second.Get()},
        {0, 0, first.Get()},
    };
    // The first side is looked at first. With health 10 and 0 the second record is handed over;
    // with 0 and 0 only the first one is, and the event is still raised once and not twice.
    for (const Case& c : cases)
    {
        // The listener is shared by all the cases, so its count and record are cleared; otherwise
        // a case that raises nothing would see the previous result.
        due->m_Count = 0;
        due->m_Record = nullptr;
        first->CurrentHealth = c.firstHealth;
        second->CurrentHealth = c.secondHealth;
        m_Battle->HandleDefeats();
        EXPECT_EQ(c.expected != nullptr ? 1 : 0, due->m_Count) << c.firstHealth << " and " << c.secondHealth;
        EXPECT_EQ(c.expected, due->m_Record.Get()) << c.firstHealth << " and " << c.secondHealth;
    }
}

TEST_F(BattleSceneTest, APauseWithoutGreyKeepsTheCardsColoured)
{
    BuildBattleScene();
    m_Battle->Pause(false);
    // The flag reaches the action managers and both rosters alike. It only changes the look:
    // SetAcceptsInput(false) is sent just as in a grey pause.
    EXPECT_EQ((Calls{"firstActions.Disable(false)", "secondActions.Disable(false)", "firstRoster.SetGreyWhenLocked(false)", "firstRoster.SetAcceptsInput(false)",
                     "secondRoster.SetGreyWhenLocked(false)", "secondRoster.SetAcceptsInput(false)"}),
              TakeRecordedCalls());
}

TEST_F(BattleSceneTest, DisablingTheManagerTakesAwayEveryHandlerEnablingAdded)
{
    BuildBattleScene();
    Ref<Game::Core::PersistentAppManager> appManager = Game::Core::PersistentAppManager::Instance();
    // What the battle's start adds on the pause menu goes with the others.
    m_PauseMenu->add_QuitRequested(BattleEvent<>::Handler(m_Battle, &BattleManager::OnQuitRequested));
    // Pairs a readable name with a function that counts the handlers at the moment it is called,
    // so the same list can be checked before and after the manager is disabled.
    struct Source
    {
        const char* name;
        std::function<size_t()> count;
    };
    const std::vector<Source> sources = {
        {"firstActions.ActionStarted", [&] { return m_FirstActions->m_ActionStarted.Count(); }},
        {"secondActions.ActionStarted", [&] { return m_SecondActions->m_ActionStarted.Count(); }},
        {"firstActions.AbilityExecuting", [&] { return m_FirstActions->m_AbilityExecuting.Count(); }},
        {"secondActions.AbilityExecuting", [&] { return m_SecondActions->m_AbilityExecuting.Count(); }},
        {"firstActions.AbilityExecuted", [&] { return m_FirstActions->m_AbilityExecuted.Count(); }},
        {"secondActions.AbilityExecuted", [&] { return m_SecondActions->m_AbilityExecuted.Count(); }},
        {"firstRoster.SwapRequested", [&] { return m_FirstRoster->m_SwapRequested.Count(); }},
        {"secondRoster.SwapRequested", [&] { return m_SecondRoster->m_SwapRequested.Count(); }},
        {"firstRoster.Expanded", [&] { return m_FirstRoster->m_Expanded.Count(); }},
        {"firstRoster.Engaged", [&] { return m_FirstRoster->m_Engaged.Count(); }},
        {"firstRoster.Collapsing", [&] { return m_FirstRoster->m_Collapsing.Count(); }},
        {"firstRoster.Collapsed", [&] { return m_FirstRoster->m_Collapsed.Count(); }},
        {"healItemButton.Armed", [&] { return m_HealItemButton->m_ArmedEvent.Count(); }},
        {"healItemButton.Disarmed", [&] { return m_HealItemButton->m_Disarmed.Count(); }},
        {"appManager.PauseChanged", [&] { return appManager->m_PauseChanged.Count(); }},
        {"pauseMenu.QuitRequested", [&] { return m_PauseMenu->QuitHandlerCount(); }},
    };
    // Exactly one handler each: zero would mean that enabling missed the event, and two that it
    // was added twice, so that one removal would leave one behind.
    for (const Source& source : sources)
        EXPECT_EQ(1u, source.count()) << source.name;
    // The manager listens to the expand event of the first roster only, which is why the second
    // roster's is not in the list above.
    EXPECT_EQ(0u, m_SecondRoster->m_Expanded.Count());

    // Switching the object off runs the disable step without destroying the manager, so its fields
    // and the other objects can still be read.
    m_Battle->gameObject()->SetActive(false);
    for (const Source& source : sources)
        EXPECT_EQ(0u, source.count()) << source.name;
}

TEST_F(BattleSceneTest, AnAbilityAboutToRunOnEitherSidePausesBothSidesInGrey)
{
    for (bool second : {false, true})
    {
        // Each pass builds its own scene, so the pause left by the first side cannot make the
        // check of the second side pass.
        BuildBattleScene();
        // Both branches are converted to the common base Ref, as the conditional operator needs
        // one type for its two results.
        const Ref<Game::Battle::ActionManager> actions = second ? Ref<Game::Battle::ActionManager>(m_SecondActions) : Ref<Game::Battle::ActionManager>(m_FirstActions);
        actions->m_AbilityExecuting.Invoke(actions, m_Battle->FirstFigure()->Stats(), nullptr);
        EXPECT_TRUE(m_Battle->IsPaused()) << second;
        const Calls calls = TakeRecordedCalls();
        // Stops here if the number is wrong, because the checks below index into the list. Entries
        // 0 and 4 stand for the whole order, one from the action managers and one from the second
        // roster; TwoPausesAndOneResumeRaiseEachEventOnceAndCallBothSidesInOrder checks all six.
        ASSERT_EQ(6u, calls.size()) << second;
        EXPECT_EQ("firstActions.Disable(true)", calls[0]);
        EXPECT_EQ("secondRoster.SetGreyWhenLocked(true)", calls[4]);
        // The old manager and the static state must be gone before the next pass builds a scene,
        // or the new scene would meet what the first one left behind.
        DestroyCreatedGameObjects();
        ResetBattleStatics();
    }
}

TEST_F(BattleSceneTest, AnActionOfTheSecondSideLocksTheSecondRosterOnly)
{
    BuildBattleScene();
    m_SecondActions->m_ActionStarted.Invoke(m_SecondActions);
    // One call and no more: a started action locks the roster of its own side, without the grey
    // setting and without pausing the other side.
    EXPECT_EQ(Calls{"secondRoster.SetAcceptsInput(false)"}, TakeRecordedCalls());
    m_FirstActions->m_ActionStarted.Invoke(m_FirstActions);
    EXPECT_EQ(Calls{"firstRoster.SetAcceptsInput(false)"}, TakeRecordedCalls());
}

TEST_F(BattleSceneTest, AChangedFirstTeamRecordRefreshesTheFirstSidesMarkers)
{
    BuildBattleScene();
    // Calls the handler directly, so the test covers what it does and not how it is attached to a
    // record.
    m_Battle->OnFirstTeamRecordChanged();
    EXPECT_EQ(Calls{"firstActions.RefreshMarkerStates()"}, TakeRecordedCalls());
}

TEST_F(BattleSceneTest, AnOpponentWhoLeftOrLostTheConnectionIsShownGrey)
{
    BuildBattleScene();
    for (bool left : {true, false})
    {
        // Put back to white on each pass, so the grey from the first way of losing the opponent
        // cannot satisfy the check of the second.
        m_Battle->m_OpponentNameLabel->set_color(NuvroEngine::Color::white());
        if (left)
            m_Battle->OnOpponentLeft(nullptr);
        else
            m_Battle->OnConnectionLost();
        const NuvroEngine::Color colour = m_Battle->m_OpponentNameLabel->color();
        EXPECT_EQ(0.5f, colour.r) << left;
        EXPECT_EQ(0.5f, colour.g) << left;
        EXPECT_EQ(0.5f, colour.b) << left;
        // Only the colour channels are halved; the label stays fully opaque.
        EXPECT_EQ(1.0f, colour.a) << left;
    }
}

// Destroying the manager clears some of its events completely and leaves four as they are: the
// info pause opening and closing, and a figure entering and leaving.
TEST_F(BattleSceneTest, DestroyingTheManagerDropsTheBattleWideHandlersAndKeepsTheFour)
{
    // The connection and the session have to exist before the scene is built, since the manager
    // attaches to InviteSelected during the build, as the count of one below shows.
    Game::Online::TestOnlineConnectionManager connection;
    Game::Online::TestMatchSession session;
    BuildBattleScene();
    Ref<Game::Battle::TokenSpawner> spawner = Game::Battle::TokenSpawner::Instance();
    // From here to the gauge the manager's handlers are added by hand, so that destroying it has
    // something to take away on objects that outlive it.
    spawner->add_TokenTaken(BattleEvent<>::Handler(m_Battle, &BattleManager::SignalPeer));
    connection.PlayerLeft.Add(Game::Online::OnlineConnectionManager::PlayerHandler(m_Battle, &BattleManager::OnOpponentLeft));
    connection.ConnectionLost.Add(BattleEvent<>::Handler(m_Battle, &BattleManager::OnConnectionLost));
    m_FirstGauge->add_LongPressed(BattleEvent<>::Handler(m_Battle, &BattleManager::OpenAccessoryInfo));
    EXPECT_EQ(1u, session.InviteSelected.Count());
    // Set so that the check after the destruction sees the flag really being cleared.
    Game::Tower::TowerBattleContext::SetRunning(true);

    Ref<BattleEventCounter> listener = ScriptRuntime::New<BattleEventCounter>();
    const BattleEvent<>::Handler count(listener, &BattleEventCounter::Count);
    // The reference stays usable after the destruction: m_Battle still holds the script object,
    // although its engine object is gone by then. That is what lets the events be read afterwards.
    BattleManager& battle = *m_Battle.Get();
    // The handler added to these belongs to a separate listener, not to the manager, so an empty
    // event later means that the whole event was dropped and not just the manager's own entries.
    std::vector<BattleEvent<>*> dropped = {&battle.m_BattleStarting, &battle.m_BattleStarted, &battle.m_ResultPublished, &battle.m_Paused, &battle.m_Resumed};
    std::vector<BattleEvent<>*> kept = {&battle.m_InfoPauseOpened, &battle.m_InfoPauseClosed};
    for (BattleEvent<>* event : dropped)
        event->Add(count);
    for (BattleEvent<>* event : kept)
        event->Add(count);
    const BattleManager::RecordEvent::Handler countRecord(listener, &BattleEventCounter::CountRecord);
    std::vector<BattleManager::RecordEvent*> droppedFigureEvents = {&battle.m_FigureEntered, &battle.m_FigureLeft};
    std::vector<BattleManager::RecordEvent*> keptFigureEvents = {&battle.m_FigureEntering, &battle.m_FigureLeaving};
    for (BattleManager::RecordEvent* event : droppedFigureEvents)
        event->Add(countRecord);
    for (BattleManager::RecordEvent* event : keptFigureEvents)
        event->Add(countRecord);

    // Destroys at once and not at the end of the frame, so the results can be checked on the next
    // lines.
    NuvroEngine::Object::DestroyImmediate(m_Battle->gameObject().Get());

    for (BattleEvent<>* event : dropped)
        EXPECT_TRUE(event->IsEmpty());
    // The listener's handler is still the only one, which shows that these events were neither
    // cleared nor added to.
    for (BattleEvent<>* event : kept)
        EXPECT_EQ(1u, event->Count());
    for (BattleManager::RecordEvent* event : droppedFigureEvents)
        EXPECT_TRUE(event->IsEmpty());
    for (BattleManager::RecordEvent* event : keptFigureEvents)
        EXPECT_EQ(1u, event->Count());
    EXPECT_TRUE(spawner->m_TokenTaken.IsEmpty());
    EXPECT_TRUE(connection.PlayerLeft.IsEmpty());
    EXPECT_TRUE(connection.ConnectionLost.IsEmpty());
    EXPECT_TRUE(session.InviteSelected.IsEmpty());
    EXPECT_TRUE(m_FirstGauge->m_LongPressed.IsEmpty());
    EXPECT_FALSE(Game::Tower::TowerBattleContext::IsRunning());
    EXPECT_EQ(nullptr, BattleManager::Instance().Get());
}

TEST_F(BattleSceneTest, DestroyingTheManagerMakesNoTokenSpawner)
{
    BuildBattleScene();
    NuvroEngine::Object::DestroyImmediate(m_Battle->gameObject().Get());
    // Asks through Existing as well as by searching the scene. Calling Instance here could create
    // the very spawner whose absence is being checked.
    EXPECT_EQ(nullptr, Game::Battle::TokenSpawner::Existing().Get());
    EXPECT_EQ(nullptr, NuvroEngine::Object::FindObjectOfType<Game::Battle::TokenSpawner>().Get());
}

TEST_F(BattleSceneTest, AHandlerOfAnotherDelegateTypeIsRefusedAsAnInvalidCast)
{
    Ref<BattleEventCounter> listener = ScriptRuntime::New<BattleEventCounter>();
    // Looks the methods up by name and parameter count, which works only because the registration
    // at the end of the file lists both.
    const ScriptRuntime::Method* fitting = ScriptRuntime::FindMethod(ScriptRuntime::ClassOf<BattleEventCounter>(), "Count", 0);
    const ScriptRuntime::Method* flagged = ScriptRuntime::FindMethod(ScriptRuntime::ClassOf<BattleEventCounter>(), "CountFlag", 1);
    ASSERT_NE(nullptr, fitting);
    ASSERT_NE(nullptr, flagged);
    BattleEvent<> event;
    // Adding and removing both check the method's signature first. A refused call leaves the event
    // unchanged, so it is still empty afterwards.
    EXPECT_EQ("System.InvalidCastException", ScriptRuntime::ScriptExceptionRaisedBy([&] { event.AddMethod(listener.Get(), *flagged); }));
    EXPECT_EQ("System.InvalidCastException", ScriptRuntime::ScriptExceptionRaisedBy([&] { event.RemoveMethod(listener.Get(), *flagged); }));
    EXPECT_TRUE(event.IsEmpty());

    event.AddMethod(listener.Get(), *fitting);
    event.Invoke();
    EXPECT_EQ(1, listener->m_Count);
    event.RemoveMethod(listener.Get(), *fitting);
    EXPECT_TRUE(event.IsEmpty());

    // The same check the other way round: an event that passes a flag refuses a method without
    // parameters.
    BattleEvent<bool> flagEvent;
    EXPECT_EQ("System.InvalidCastException", ScriptRuntime::ScriptExceptionRaisedBy([&] { flagEvent.AddMethod(listener.Get(), *fitting); }));
    flagEvent.AddMethod(listener.Get(), *flagged);
    flagEvent.Invoke(true);
    // Two in total: one from Count through the first event and one from CountFlag through this
    // one. The refused calls added nothing.
    EXPECT_EQ(2, listener->m_Count);
}


// The battle scene with the game's sound player over the audio module's test calls.
class BattleMusicTest : public BattleSceneTest
{
protected:
    // The fake calls come first because the audio calls are built on them. The preference and
    // resource calls are added before the sound player is asked for, so they are in place whenever
    // it needs them.
    void SetUp() override
    {
        BattleSceneTest::SetUp();
        Game::Core::SoundPlayer::ResetStatics();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Audio = std::make_unique<NuvroEngine::TestAudioCalls>(*m_Fakes);
        m_Sources = std::make_unique<Game::Core::TestSoundSourceFactory>();
        using ScriptRuntime::Object;
        Game::Core::AddDefaultPreferenceCalls(*m_Fakes);
        // Every resource load finds nothing, so the clip the test plays is registered by hand
        // under its name below.
        m_Fakes->Add<Object*(Object*, Object*)>("NuvroEngine.Resources::Load", [](Object*, Object*) -> Object* { return nullptr; }).Static();
        m_Player = Game::Core::SoundPlayer::Instance();
        ASSERT_NE(nullptr, m_Player.Get());
        m_Player->RegisterClip(NuvroEngine::NewFakeEngineObject<NuvroEngine::AudioClip>(), "Theme");
    }
    void TearDown() override
    {
        // The player can still be null here if SetUp stopped early. It is destroyed while the fake
        // calls exist, because destroying it may reach the audio calls.
        if (m_Player)
            NuvroEngine::Object::DestroyImmediate(m_Player->gameObject().Get());
        m_Player = nullptr;
        Game::Core::SoundPlayer::ResetStatics();
        DestroyCreatedGameObjects();
        // Collects what the test left over before the fakes go, which are then released in the
        // reverse of the order they were made.
        ScriptRuntime::CollectGarbage();
        m_Sources.reset();
        m_Audio.reset();
        m_Fakes.reset();
        BattleSceneTest::TearDown();
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<NuvroEngine::TestAudioCalls> m_Audio;
    std::unique_ptr<Game::Core::TestSoundSourceFactory> m_Sources;
    Ref<Game::Core::SoundPlayer> m_Player;
};

TEST_F(BattleMusicTest, DisablingTheManagerStopsTheBattleMusicAndHandsItsSourceBack)
{
    BuildBattleScene();
    // "Theme" is the name the clip was registered under, while "battleMusic" names this playing
    // sound and is what IsPlaying asks for.
    m_Battle->m_MusicSource = m_Player->Play("Theme", Game::Core::SoundPlayer::kMusicGroup, "battleMusic", true, false, true, 1.0f, 0.0f);
    ASSERT_NE(nullptr, m_Battle->m_MusicSource.Get());
    // Without this, the last check would also pass if the music had never started.
    ASSERT_TRUE(m_Player->IsPlaying("battleMusic"));
    m_Battle->gameObject()->SetActive(false);
    EXPECT_FALSE(m_Player->IsPlaying("battleMusic"));
}
} // namespace

NUVRO_SCRIPT_CLASS(BattleEventCounter, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Battle.Tests", "BattleEventCounter")
{
    // Count and CountFlag are listed because a test finds them by name; the other handlers are
    // used only through member pointers.
    c.Method("Count", &BattleEventCounter::Count);
    c.Method("CountFlag", &BattleEventCounter::CountFlag);
    c.Field("m_Record", &BattleEventCounter::m_Record);
}
