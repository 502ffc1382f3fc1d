// The preparation screen's opening on the player loop, for two players of one loopback
// room server: on the master one countdown object for the room and one countdown start,
// after the header's 3 + 0.35 + 0.25 s; on the other client neither; both clients keep a
// countdown, whose expiry fills the team at random and locks it in; the picker's buttons
// stay off until the end, which is announced once; each model is loaded once; the back
// button shows only with its save flag.

#include "Game/Online/Screen/PvpBattleScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Battle/BattleManager.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Figures/FigureTestSupport.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Online/OnlineBattleController.h"
#include "Game/Online/OnlineProperties.h"
#include "Game/Online/RoomCountdown.h"
#include "Game/Online/TestOnlineRoom.h"
#include "Game/Online/TestOnlineSession.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/AsyncOperationCalls.h"
#include "ScriptApi/Calls/CoreModule/ResourcesCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Battle::BattleManager;
using Game::Battle::BattleSetup;
using Game::Figures::FigureInstance;
using Game::Figures::PlayerData;
using Game::Online::OnlineBattleController;
using Game::Online::OnlineConnectionManager;
using Game::Online::PvpBattleScreen;
using Game::Online::PvpTeamPicker;
using Game::Online::RoomCountdown;
using Game::Online::TeamSlot;
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

// The fixture fakes the engine's loading calls, opens a loopback room with two clients and gives
// the player four figures. A test calls OpenScreen for one client, may then change the set-up or
// attach widgets, and steps time with Frame. The waits of the opening run on those frames, while
// tweens move only when a test steps their manager.
class PvpBattleScreenOpeningTest : public Game::Figures::FigureLoopTest
{
protected:
    // The header's waits are whole numbers of these frames: 3 s is 60, 0.35 s is 7 and 0.25 s is
    // 5.
    static constexpr double kFrame = 0.05;

    void SetUp() override
    {
        FigureLoopTest::SetUp();
        RegisterQuaternionInternalCalls();
        // Only this test's tweens run when the test steps the manager.
        Tweening::TweenHost::Reset();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<void(bool)>("NuvroEngine.Input::set_multiTouchEnabled(System.Boolean)", [](bool) {}).Static();
        // Records each path asked for, in order, and hands back a fresh request. The fake returns
        // a bare pointer, so m_Requests holds the reference that keeps the request alive.
        m_Fakes->Add<ResourcesCalls::LoadAsyncInternal::Signature>(ResourcesCalls::LoadAsyncInternal::kScriptName,
                                                                    [this](ScriptRuntime::Object* path, ScriptRuntime::Object*) -> ScriptRuntime::Object* {
                                                                        m_Loads.push_back(static_cast<System::String*>(path)->ToUtf8());
                                                                        m_Requests.push_back(ScriptRuntime::New<NuvroEngine::ResourceRequest>());
                                                                        return m_Requests.back().Get();
                                                                    })
            .Static();
        // A synchronous load finds nothing, so the models have to come from the pools filled
        // below.
        m_Fakes->Add<ResourcesCalls::Load::Signature>(ResourcesCalls::Load::kScriptName,
                                                      [](ScriptRuntime::Object*, ScriptRuntime::Object*) -> ScriptRuntime::Object* { return nullptr; })
            .Static();
        // No request ever reports itself done, so a load that was started stays pending for the
        // whole test.
        m_Fakes->Add<AsyncOperationCalls::get_isDone::Signature>(AsyncOperationCalls::get_isDone::kScriptName, [](ScriptRuntime::Object*) { return false; });
        m_Fakes->Add<ResourcesCalls::UnloadUnusedAssets::Signature>(ResourcesCalls::UnloadUnusedAssets::kScriptName,
                                                                     []() -> ScriptRuntime::Object* { return nullptr; })
            .Static();
        // These statics outlive a fixture, so they are emptied before the room and the screen are
        // made.
        Game::Core::ObjectPool::ResetStatics();
        PvpBattleScreen::ResetStatics();
        BattleManager::ResetStatics();
        m_Room = std::make_unique<Game::Online::TestOnlineRoom>();
        m_Room->OpenRoom();
        m_Loader = std::make_unique<Game::FrontEnd::RecordingSceneLoader>();

        m_Player = ScriptRuntime::New<PlayerData>();
        PlayerData::SetInstance(m_Player);
        Ref<Game::Figures::FigureDefinition> definition = m_Figures.Definition(7);
        definition->TeamEligible = true;
        definition->DisplayPrefabName = System::String::New("Figures/Model7");
        Ref<Game::Figures::FigureDefinition> other = m_Figures.Definition(8);
        other->TeamEligible = true;
        other->DisplayPrefabName = System::String::New("Figures/Model8");
        // Four figures, one more than the stage has slots. Uids 1, 2 and 4 share definition 7 and
        // uid 3 has definition 8, so the team holds one model three times and another once.
        for (int32_t uid = 1; uid <= 4; ++uid)
        {
            Ref<FigureInstance> figure = m_Figures.Owned(uid == 3 ? other : definition, uid);
            figure->CurrentHealth = 10;
            m_Player->Figures->Add(figure);
            m_Player->AddToTeam(figure);
        }
        // Each pool is named after the last part of a prefab path, as Model7 is for
        // Figures/Model7. A size of 3 covers the case where all three slots take figures of
        // definition 7.
        for (const char* name : {"Model7", "Model8"})
        {
            Ref<GameObject> model = Made(name);
            model->SetActive(false);
            Game::Core::ObjectPool::Instance()->CreatePool(model, 3);
        }
    }
    void TearDown() override
    {
        // The screen's tweens go with the objects they move.
        Tweening::TweenHost::Reset();
        // The fixture's own references to script objects are all dropped before the base's
        // teardown.
        m_Screen = nullptr;
        m_Objects.clear();
        m_Requests.clear();
        OnlineBattleController::StopSession();
        OnlineBattleController::ResetState();
        m_Loader.reset();
        PlayerData::SetInstance(nullptr);
        m_Player = nullptr;
        // The installed manager belongs to a player of m_Room, so it is uninstalled first; the
        // other order would leave a pointer to a destroyed manager.
        OnlineConnectionManager::Install(nullptr);
        m_Room.reset();
        OnlineConnectionManager::ResetStatics();
        BattleManager::ResetStatics();
        PvpBattleScreen::ResetStatics();
        Game::Core::ObjectPool::ResetStatics();
        FigureLoopTest::TearDown();
        // The fakes go last, so that engine calls made during the base's teardown still find them.
        m_Fakes.reset();
    }
    Ref<GameObject> Made(const std::string& name)
    {
        Ref<GameObject> made = ScriptRuntime::New<GameObject>(System::String::New(name));
        // Keeps the object referenced until TearDown, so a test may drop its own reference without
        // the collector taking the object.
        m_Objects.push_back(made);
        return made;
    }
    // The screen of an online open match on the player's client, with its picker, stage
    // and back button; the opening starts on the next frame.
    void OpenScreen(Game::Online::TestOnlinePlayer& player)
    {
        // The online statics act for the installed manager, so this line decides whose client the
        // screen runs on: m_Room->first is the master, m_Room->second the other player.
        OnlineConnectionManager::Install(&player.manager);
        // Kind 3 is the online match. The set-up is in place before the screen wakes, and a test
        // can still replace or fill it before the first frame.
        PvpBattleScreen::SetSetup(ScriptRuntime::New<BattleSetup>(3));
        // The scene's references are there when the screen wakes.
        Ref<GameObject> screenObject = Made("screen");
        // A component added to an active object wakes at once, so the host stays inactive until
        // every reference has been set and is activated at the very end.
        screenObject->SetActive(false);
        m_Screen = screenObject->AddComponent<PvpBattleScreen>();
        m_Screen->Picker = Made("picker")->AddComponent<PvpTeamPicker>();
        m_Screen->Stage = Made("stage")->AddComponent<Game::Online::TeamStage>();
        // Picker and screen share one stage, so both work on the same three slots.
        m_Screen->Picker->Stage = m_Screen->Stage;
        for (Ref<TeamSlot>* slot : {&m_Screen->Stage->SlotA, &m_Screen->Stage->SlotB, &m_Screen->Stage->SlotC})
        {
            *slot = Made("slot")->AddComponent<TeamSlot>();
            (*slot)->StandPoint = Made("stand")->transform();
        }
        // A single card is enough to observe the picker: CardsEnabled reads the input of this one.
        Ref<Game::Online::PvpFigureCard> card = Made("card")->AddComponent<Game::Online::PvpFigureCard>();
        card->Input = Made("card input")->AddComponent<Game::Online::PvpSlot>();
        m_Screen->Picker->Cards->Add(card);
        m_Screen->BackButton = Made("back")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Screen->add_IntroFinished(&CountIntro);
        // The counter is static because the handler is a plain function, so it would carry over
        // from an earlier screen unless cleared here.
        s_Intros = 0;
        screenObject->SetActive(true);
    }
    // One frame of the player loop and of both clients.
    void Frame()
    {
        // The script loop runs before the room, so what the screen sends in a frame can travel in
        // that same frame. The time is added last, so m_Time is the end of the frame just run.
        m_Loop.Frame(kFrame);
        m_Room->Frame(static_cast<float>(kFrame));
        m_Time += kFrame;
    }
    size_t CountdownViews() const
    {
        // Counts on the second client, so a countdown made by the master is seen only once it has
        // travelled through the room.
        size_t count = 0;
        for (const Realtime::View& view : m_Room->second.client->Views())
            count += view.prefab == RoomCountdown::kPrefab ? 1 : 0;
        return count;
    }
    bool CountdownStartWritten() const
    {
        // Reads the second client's copy of the room properties, which shows that the start was
        // published and not merely set on the master.
        return m_Room->second.client->CurrentRoom()->properties.GetFloat(Game::Online::RoomProperties::kCountdownStartTime).has_value();
    }
    bool CardsEnabled() const { return (*m_Screen->Picker->Cards)[0]->Input->enabled(); }

    static int s_Intros;
    static void CountIntro() { ++s_Intros; }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<std::string> m_Loads;
    std::vector<Ref<NuvroEngine::ResourceRequest>> m_Requests;
    std::unique_ptr<Game::Online::TestOnlineRoom> m_Room;
    std::unique_ptr<Game::FrontEnd::RecordingSceneLoader> m_Loader;
    Ref<PlayerData> m_Player;
    Ref<PvpBattleScreen> m_Screen;
    std::vector<Ref<GameObject>> m_Objects;
    // Starts at 0 in each test, as gtest builds a new fixture for every one, and so measures the
    // time since the screen was opened.
    double m_Time = 0;
};
int PvpBattleScreenOpeningTest::s_Intros = 0;

TEST_F(PvpBattleScreenOpeningTest, TheMasterMakesOneCountdownAndStartsItAfterTheHeaderAndItsExpiryLocksARandomTeamIn)
{
    OpenScreen(m_Room->first);
    double startedAt = -1;
    double introAt = -1;
    // Six seconds reach past the latest end accepted below, 5.1 + 6 * 0.05 = 5.4 s, and leave room
    // for a second announcement to show up.
    while (m_Time < 6.0)
    {
        Frame();
        // Only the first frame with a start time counts; -1 marks a moment that has not come yet.
        if (startedAt < 0 && CountdownStartWritten())
            startedAt = m_Time;
        if (introAt < 0 && s_Intros > 0)
            introAt = m_Time;
        // Checked on every frame before the announcement. The frame that announces the end is left
        // out, as the cards may already be on by then.
        if (introAt < 0)
        {
            EXPECT_FALSE(CardsEnabled()) << "the player picks only after the opening, at " << m_Time;
        }
    }
    EXPECT_EQ(1u, CountdownViews());
    // Each wait ends on the first frame at or past its time.
    EXPECT_GE(startedAt, 3.6 - 1e-9);
    // The window runs from 3 + 0.35 + 0.25 = 3.6 s to 3.6 + 4 * 0.05 = 3.8 s. The 1e-9 in the
    // lower bound absorbs the rounding of adding 0.05 many times.
    EXPECT_LE(startedAt, 3.6 + 4 * kFrame);
    // The end comes 1.5 s after the header's, with a few more frames of slack because more waits
    // lie before it.
    EXPECT_GE(introAt, 5.1 - 1e-9);
    EXPECT_LE(introAt, 5.1 + 6 * kFrame);
    EXPECT_EQ(1, s_Intros);
    EXPECT_TRUE(CardsEnabled());
    EXPECT_FALSE(m_Screen->BackButton->gameObject()->activeSelf()) << "no save flag, no back button";
    // Two figures of one model: each model is loaded once.
    EXPECT_EQ((std::vector<std::string>{"Figures/Model7", "Figures/Model8"}), m_Loads);

    // Both are asserted, as the next line and the end of the test depend on the second client
    // having a countdown of its own.
    ASSERT_NE(nullptr, m_Room->first.manager.Countdown());
    ASSERT_NE(nullptr, m_Room->second.manager.Countdown());
    EXPECT_TRUE(m_Room->second.manager.Countdown()->get_IsRunning()) << "the other client's countdown runs too";

    // A fixed seed makes the random choice of figures the same in every run.
    NuvroEngine::Random::InitState(5);
    // Moves the clocks beyond the countdown's end without running the frames between; the
    // following Frame lets the countdown notice it.
    m_Room->AdvanceClocks(30000);
    Frame();
    // Delivers the lock-in, which the second client must have received before its view of the
    // opponent is read.
    m_Room->net.Settle();
    // The expiry filled the three slots and locked them in.
    EXPECT_EQ(3, m_Player->get_BattleTeam()->Count());
    // The lock-in is checked from both sides: the master's own state and what the second client
    // knows of its opponent.
    EXPECT_TRUE(m_Room->first.manager.GetSharedState()->IsLockedIn);
    EXPECT_TRUE(m_Room->second.manager.GetOpponentState()->IsLockedIn);

    // The master's screen takes the countdown away for both players when it goes.
    NuvroEngine::Object::DestroyImmediate(m_Screen->gameObject().Get());
    m_Room->net.Settle();
    EXPECT_EQ(0u, CountdownViews());
    EXPECT_EQ(nullptr, m_Room->second.manager.Countdown());
}

TEST_F(PvpBattleScreenOpeningTest, TheOtherClientMakesNoCountdownAndWritesNoStartAndLeavesTheCountdownWhenItGoes)
{
    OpenScreen(m_Room->second);
    // The same six seconds as in the master's test, past both 3.6 and 5.1 s, so a countdown or a
    // start would have appeared by now.
    while (m_Time < 6.0)
        Frame();
    EXPECT_EQ(0u, CountdownViews());
    EXPECT_FALSE(CountdownStartWritten());
    EXPECT_EQ(1, s_Intros);

    // No screen is open on the master here, so its manager makes the countdown directly.
    m_Room->first.manager.InstantiateCountdown();
    m_Room->net.Settle();
    ASSERT_EQ(1u, CountdownViews());
    NuvroEngine::Object::DestroyImmediate(m_Screen->gameObject().Get());
    m_Room->net.Settle();
    // Unlike the master's, this screen must leave the room's countdown alone when it is destroyed,
    // or the master would lose it too.
    EXPECT_EQ(1u, CountdownViews());
    EXPECT_NE(nullptr, m_Room->second.manager.Countdown());
}

TEST_F(PvpBattleScreenOpeningTest, TheOpponentsLockInPopsTheReadyIndicatorWithItsSoundAndThenKeepsItPulsing)
{
    Game::Core::RecordingSoundPlayer sounds;
    OpenScreen(m_Room->first);
    // The panel may be attached after the wake, since the opening runs from the next frame on.
    m_Screen->TeamPanel = Made("panel")->AddComponent<Game::Online::PvpTeamPanel>();
    m_Screen->TeamPanel->OpponentReadyIndicator = Made("ready");
    m_Screen->TeamPanel->OpponentReadyIndicator->SetActive(false);
    Frame();

    // SetLockedIn is static and acts for the installed manager. The second player's is installed
    // for that one call, and the first's is back before the room delivers the change, so the open
    // screen receives it as its opponent's.
    OnlineConnectionManager::Install(&m_Room->second.manager);
    OnlineConnectionManager::SetLockedIn(true);
    OnlineConnectionManager::Install(&m_Room->first.manager);
    m_Room->net.Settle();
    Ref<GameObject> indicator = m_Screen->TeamPanel->OpponentReadyIndicator;
    EXPECT_TRUE(indicator->activeSelf());
    // The pop starts from a tenth of the size, seen here before any tween has been stepped.
    EXPECT_FLOAT_EQ(0.1f, indicator->transform()->localScale().x);
    ASSERT_FALSE(sounds.m_Requests.empty());
    EXPECT_EQ(PvpBattleScreen::kOpponentReadySound, sounds.m_Requests.back().name);

    Tween::Manager& tweens = Tweening::TweenHost::Manager();
    // The pop has two halves of 0.15 s: from 0.1 up to 2.0, then back down to 1.0.
    tweens.Update(0.15f, 0.15f);
    EXPECT_NEAR(2.0f, indicator->transform()->localScale().x, 1e-4f);
    tweens.Update(0.15f, 0.15f);
    EXPECT_NEAR(1.0f, indicator->transform()->localScale().x, 1e-4f);
    // The pulse goes out to 1.2 and back for good.
    for (int loop = 0; loop < 3; ++loop)
    {
        // Half a second per leg: steps 0 and 2 end at 1.2, step 1 at 1.0. The third step shows
        // that the pulse starts over.
        tweens.Update(0.5f, 0.5f);
        EXPECT_NEAR(loop % 2 == 0 ? 1.2f : 1.0f, indicator->transform()->localScale().x, 1e-3f) << loop;
    }
    Tweening::TweenHost::Reset();
}

TEST_F(PvpBattleScreenOpeningTest, TheBackButtonShowsAtTheHeadersEndOnlyWithItsSaveFlag)
{
    Game::Figures::SaveSystem::SetInt(std::string(PvpBattleScreen::kBackButtonSavePattern) + "11", 1);
    // Makes sure the flag can be read back, so that a hidden button later on cannot come from a
    // save that never took.
    ASSERT_EQ(1, Game::Figures::SaveSystem::GetIntOrDefault(std::string(PvpBattleScreen::kBackButtonSavePattern) + "11", 0));
    OpenScreen(m_Room->first);
    Frame();
    EXPECT_FALSE(m_Screen->BackButton->gameObject()->activeSelf()) << "hidden on awake";
    // The loop ends at 3.5 s, or one frame later through rounding; even 3.55 is still before the
    // header's end at 3.6.
    while (m_Time < 3.5)
        Frame();
    EXPECT_FALSE(m_Screen->BackButton->gameObject()->activeSelf());
    // 3.8 s gives the three waits of the header the same four frames of slack as the countdown's
    // start.
    while (m_Time < 3.8)
        Frame();
    EXPECT_TRUE(m_Screen->BackButton->gameObject()->activeSelf());
    // The flag is saved outside the fixture, and the first test expects the button to stay hidden
    // without it.
    Game::Figures::SaveSystem::DeleteKey(std::string(PvpBattleScreen::kBackButtonSavePattern) + "11");
}

TEST_F(PvpBattleScreenOpeningTest, AnOnlineOpeningShowsThePublishedFiguresOnTheOpponentCards)
{
    OpenScreen(m_Room->first);
    Ref<BattleSetup> setup = PvpBattleScreen::Setup();
    Ref<Game::Figures::FigureDefinition> definition = m_Figures.Definition(30);
    Ref<FigureInstance> shown = m_Figures.Owned(definition, 60);
    // The set-up is filled after the wake but before the first frame, which is when the cards are
    // dealt.
    setup->m_CardFigures->Add(shown);
    // Two figures of the same definition in the second team: cards filled from that list would
    // show uid 61 and turn the second card on as well.
    setup->m_SecondTeam->Add(m_Figures.Owned(definition, 61));
    setup->m_SecondTeam->Add(m_Figures.Owned(definition, 62));
    m_Screen->TeamPanel = Made("panel")->AddComponent<Game::Online::PvpTeamPanel>();
    // One card more than there are published figures, so the surplus card has to be switched off.
    for (int32_t i = 0; i < 2; ++i)
        m_Screen->TeamPanel->OpponentCards->Add(Made("opponent card")->AddComponent<Game::Abilities::FigureLevelLabel>());
    Frame();
    const Ref<Game::Abilities::FigureLevelLabel>& first = (*m_Screen->TeamPanel->OpponentCards)[0];
    // Compares the objects themselves, as all three figures share one definition.
    EXPECT_EQ(shown.Get(), first->Figure().Get());
    EXPECT_TRUE(first->gameObject()->activeSelf());
    EXPECT_FALSE((*m_Screen->TeamPanel->OpponentCards)[1]->gameObject()->activeSelf());
}
TEST_F(PvpBattleScreenOpeningTest, TheHeaderShowsBothPlayersAndThenLeavesForThePanelsAnchors)
{
    Realtime::PropertyTable theirs;
    theirs.Set(Game::Online::PlayerProperties::kPortrait, std::string("Portrait_Fox"));
    theirs.Set(Game::Online::PlayerProperties::kLevel, 7);
    theirs.Set(Game::Online::PlayerProperties::kRating, 1450);
    // The opponent publishes level 7 and rating 1450 before the screen opens, and Settle brings
    // them to the first client.
    m_Room->second.client->SetLocalPlayerProperties(theirs);
    m_Room->net.Settle();
    Game::Core::TestLocalizationHost localization;
    localization.AddTable("EN", "Common", "<texts><entry key='PvpBattleScreen_Opponent'>Opponent:</entry></texts>");
    localization.AddTable("EN", "Battle", "<texts/>");
    localization.Install();
    // The local player's name, level and rating come from the session and belong on the header's
    // left side.
    Game::Online::TestMatchSession session;
    session.SetDisplayName(System::String::New("Me"));
    session.Level = 3;
    session.Rating = 2600;
    OpenScreen(m_Room->first);
    // The right side has two sources: the name comes from the set-up, the level and rating from
    // the opponent's room properties.
    PvpBattleScreen::Setup()->m_OpponentName = System::String::New("Rival");
    Ref<Game::Online::VersusHeader> header = Made("header")->AddComponent<Game::Online::VersusHeader>();
    header->Root = Made("root")->AddComponent<Game::Online::PvpSlot>();
    // The labels are of two widget types, so each loop goes over pointers to fields of one type
    // and fills them in place.
    for (Ref<RichText::RichTextBase>* label : {&header->LeftName, &header->RightName, &header->LeftLevelLabel, &header->LeftRatingLabel})
        *label = Made("label")->AddComponent<RichText::RecordingRichText>();
    for (Ref<Sprite2DToolkit::TextMeshComponent>* label : {&header->RightRatingLabel, &header->RightLevelLabel})
        *label = Made("text mesh")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
    for (Ref<Sprite2DToolkit::SpriteComponent>* sprite : {&header->LeftPortrait, &header->RightPortrait, &header->Divider, &header->RightExtra})
        *sprite = Made("sprite")->AddComponent<Sprite2DToolkit::SpriteComponent>();
    m_Screen->Header = header;
    m_Screen->TeamPanel = Made("panel")->AddComponent<Game::Online::PvpTeamPanel>();
    m_Screen->TeamPanel->LeftPortraitAnchor = Made("left anchor")->transform();
    m_Screen->TeamPanel->RightPortraitAnchor = Made("right anchor")->transform();
    m_Screen->TeamPanel->OpponentLabel = Made("opponent label")->AddComponent<RichText::RecordingRichText>();
    Frame();
    const auto text = [](const Ref<RichText::RichTextBase>& label) { return label->text() != nullptr ? label->text()->ToUtf8() : std::string(); };
    EXPECT_EQ("Me", text(header->LeftName));
    EXPECT_EQ("3", text(header->LeftLevelLabel));
    EXPECT_EQ("2600", text(header->LeftRatingLabel));
    EXPECT_EQ("Rival", text(header->RightName));
    EXPECT_EQ("1450", header->RightRatingLabel->Text().Text()) << "the opponent's published rating";
    EXPECT_EQ("7", header->RightLevelLabel->Text().Text());
    // The panel's label joins the localized prefix to the opponent's user id, not to the name
    // Rival that the header shows.
    EXPECT_EQ("Opponent:" + m_Room->second.userId, text(m_Screen->TeamPanel->OpponentLabel));

    // One frame beyond the 3 s stay, so the departure has begun and its tweens exist when the
    // manager is stepped.
    while (m_Time < 3.0 + kFrame)
        Frame();
    EXPECT_FALSE(header->Root->enabled()) << "the departure starts after the stay";
    Tween::Manager& tweens = Tweening::TweenHost::Manager();
    tweens.Update(0.35f, 0.35f);
    // By the end of the first leg the portrait hangs under the panel's anchor, so the positions
    // below are relative to that anchor.
    EXPECT_EQ(m_Screen->TeamPanel->RightPortraitAnchor.Get(), header->RightPortrait->transform()->parent().Get());
    // The right portrait stops 146.2 - 135 = 11.2 units further out than the left one.
    EXPECT_NEAR(146.2f, header->RightPortrait->transform()->localPosition().x, 1e-3f) << "online, a little further out";
    EXPECT_NEAR(-135.0f, header->LeftPortrait->transform()->localPosition().x, 1e-3f);
    EXPECT_NEAR(0.0f, header->Divider->transform()->localScale().x, 1e-4f);
    // The tweens of the first leg are done, but the wait beside them runs on frames, so the header
    // is still on.
    EXPECT_TRUE(header->enabled());
    // Runs the frames through the 0.35 s wait, 3 + 0.35 = 3.35 s, after which the second leg's
    // tweens can be stepped.
    while (m_Time < 3.35 + kFrame)
        Frame();
    tweens.Update(0.25f, 0.25f);
    EXPECT_NEAR(-400.0f, header->LeftPortrait->transform()->localPosition().x, 1e-3f);
    EXPECT_FALSE(header->enabled());
    Tweening::TweenHost::Reset();
}

TEST_F(PvpBattleScreenOpeningTest, OnlyAnOnlineBattleKeepsTheOpponentsOnlineParts)
{
    // Kind 3 keeps everything and kind 4 hides everything, while kind 0 hides the two groups but
    // keeps the extra sprite on the header's right.
    const struct
    {
        int32_t kind;
        bool groupsShown;
        bool rightExtraShown;
    } cases[] = {{3, true, true}, {4, false, false}, {0, false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        OpenScreen(m_Room->first);
        // Replaces the kind 3 that OpenScreen set. It counts because the parts are shown or hidden
        // on the first frame, not on the wake.
        PvpBattleScreen::SetSetup(ScriptRuntime::New<BattleSetup>(c.kind));
        m_Screen->OpponentRatingGroup = Made("rating group")->transform();
        m_Screen->OpponentExtraGroup = Made("extra group")->transform();
        m_Screen->Header = Made("header")->AddComponent<Game::Online::VersusHeader>();
        m_Screen->Header->RightExtra = Made("extra")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        Frame();
        EXPECT_EQ(c.groupsShown, m_Screen->OpponentRatingGroup->gameObject()->activeSelf());
        EXPECT_EQ(c.groupsShown, m_Screen->OpponentExtraGroup->gameObject()->activeSelf());
        EXPECT_EQ(c.rightExtraShown, m_Screen->Header->RightExtra->gameObject()->activeSelf());
        // Each round opens a screen of its own, so the old one goes before the next wakes.
        NuvroEngine::Object::DestroyImmediate(m_Screen->gameObject().Get());
    }
}

TEST_F(PvpBattleScreenOpeningTest, TheIntroSoundPlaysOnceWhenTheHeaderHasGone)
{
    Game::Core::RecordingSoundPlayer sounds;
    OpenScreen(m_Room->first);
    m_Screen->IntroClip = System::String::New("Sfx_VersusIntro");
    // The recorder takes other sounds too, so the requests are filtered by the clip's name before
    // they are counted.
    const auto intros = [&sounds] {
        std::vector<Game::Core::SoundPlayRequest> played;
        for (const Game::Core::SoundPlayRequest& request : sounds.m_Requests)
            if (request.name == "Sfx_VersusIntro")
                played.push_back(request);
        return played;
    };
    // 3.5 s lies before the header's end at 3.6, and 5.5 s past the end of the whole opening, so a
    // second play would be counted.
    while (m_Time < 3.5)
        Frame();
    EXPECT_TRUE(intros().empty());
    while (m_Time < 5.5)
        Frame();
    ASSERT_EQ(1u, intros().size());
    // The delay travels with the request, so the recorder sees the sound at once and not after the
    // delay has passed.
    EXPECT_FLOAT_EQ(PvpBattleScreen::kIntroClipDelay, intros()[0].delay);
}
} // namespace
