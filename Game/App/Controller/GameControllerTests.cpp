// The gift-figure claim of opened links on the real player loop, over the test doubles of
// the save store, the reward screen, the scene flow and the title manager: which value
// grants which figure, the readiness checks in order, the notices and their timing on the
// fake clock, a repeated claim, and two claims of one figure at once granting it once.

#include "Game/App/Controller/GameController.h"

#include <gtest/gtest.h>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/SceneState/TestSceneFlowState.h"
#include "Game/App/AssetRegistry.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Core/Ui/NoticePopupTestSupport.h"
#include "Game/Figures/NewFigureReward.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/FrontEnd/LinkHandler.h"
#include "Game/Core/SceneState/TestTitleTransitionManager.h"
#include "Game/Map/GameContext.h"
#include "Game/Missions/TestRewardScreen.h"
#include "Game/Story/Guide/ConversationManager.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Core::GameController;
using Game::Core::NoticePopup;
using ScriptRuntime::Ref;

// The name the faked scene manager reports as the active scene. A test assigns it to move between
// scenes, with no scene being loaded.
std::string s_ControllerTestScene = "Map";

void ReadControllerTestActiveScene(int32_t* handle)
{
    *handle = 1;
}
// Ignores the scene handle, so the fixed handle 1 above is enough: whatever scene is asked about
// has the current test name.
ScriptRuntime::Object* ReadControllerTestSceneName(int32_t)
{
    return System::String::New(s_ControllerTestScene).DetachFloating();
}

// Builds the few real objects a claim touches, with doubles for the rest, and leaves the game in a
// state where only the required conversation is missing. A test that wants an immediate grant
// therefore calls CompleteConversation first.
class GameControllerTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        ScriptRuntime::AddInternalCall("NuvroEngine.SceneManagement.SceneManager::GetActiveScene_Injected", &ReadControllerTestActiveScene);
        ScriptRuntime::AddInternalCall("NuvroEngine.SceneManagement.Scene::GetNameInternal", &ReadControllerTestSceneName);
        RegisterScriptableObjectInternalCalls();
        // The name outlives a single test, so one that ended in "Title" would otherwise leave the
        // next in an excluded scene.
        s_ControllerTestScene = "Map";
        Game::Core::TestResourceTable::Install();
        // The singletons are static and shared by all tests in the process, so each is forgotten
        // before new ones are made below.
        Game::Core::AssetRegistry::ResetStatics();
        Game::Core::PersistentAppManager::ResetStatics();
        Game::Core::ObjectPool::ResetStatics();
        NoticePopup::ResetStatics();
        Game::Map::GameContext::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        Game::FrontEnd::LinkHandler::ResetStatics();
        GameController::ResetStatics();
        Tweening::TweenHost::Reset();

        // Only the two titles have texts. They differ, which lets OpenNoticeTitle tell the
        // "received" notice from the "claimed" one.
        m_Localization.AddTable("EN", "Common",
                                "<texts><entry key='GiftReceivedTitle'>received</entry><entry key='GiftClaimedTitle'>claimed</entry></texts>");
        m_Localization.Install();
        m_Settings = Game::Core::TestResourceTable::Add<Game::Core::GameSettings>(Game::Core::AssetRegistry::kGameSettingsPath);
        m_Catalog = Game::Core::TestResourceTable::Add<Game::Core::FigureCatalog>(Game::Core::AssetRegistry::kFigureCatalogPath);
        m_Catalog->Figures = ScriptRuntime::New<Game::Core::FigureCatalog::FigureList>();
        // The order matters to the test of a missing figure: 80 lies at index 0 and 81 at index 1,
        // and that test removes index 1.
        m_Catalog->Figures->Add(m_Figures.Definition(80));
        m_Catalog->Figures->Add(m_Figures.Definition(81));

        m_Pool = Game::Core::ObjectPool::Instance();
        m_Made.push_back(Game::Core::PoolTestNotice("NoticePopup"));
        m_Made.push_back(ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("map context")));
        // The context sits on the object pushed last, so this line has to follow that push
        // directly.
        m_Context = m_Made.back()->AddComponent<Game::Map::GameContext>();
        Game::Map::GameContext::SetInstance(m_Context);
        m_AppManager = Game::Core::PersistentAppManager::Instance();
        // Set before the controller is made, because the controller's OnEnable uses the link
        // handler without a null check.
        Game::FrontEnd::LinkHandler::SetInstance(ScriptRuntime::New<Game::FrontEnd::LinkHandler>());
        m_Controller = GameController::Instance();
        m_Loop.Frame(0.1);
    }
    void TearDown() override
    {
        Tweening::TweenHost::Reset();
        // The controller goes first, while the link handler is still set, so that OnDisable can
        // find the handler and unsubscribe. The statics are reset only after the objects are
        // destroyed.
        if (m_Controller != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Controller->gameObject().Get());
        m_Controller = nullptr;
        for (Ref<NuvroEngine::GameObject>& made : m_Made)
            if (made != nullptr)
                NuvroEngine::Object::DestroyImmediate(made.Get());
        m_Made.clear();
        m_Context = nullptr;
        if (m_AppManager != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_AppManager->gameObject().Get());
        m_AppManager = nullptr;
        if (m_Pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Pool->gameObject().Get());
        m_Pool = nullptr;
        m_Settings = nullptr;
        m_Catalog = nullptr;
        m_Figures.Clear();
        Game::FrontEnd::LinkHandler::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        Game::Map::GameContext::ResetStatics();
        NoticePopup::ResetStatics();
        GameController::ResetStatics();
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::PersistentAppManager::ResetStatics();
        Game::Core::AssetRegistry::ResetStatics();
        Game::Core::TestResourceTable::Clear();
        ScriptLoopTest::TearDown();
    }

    // The same save key CanGrantReward reads, built from the same step number, so the tests follow
    // a change of the constant.
    static std::string ConversationKey()
    {
        return Game::Story::ConversationManager::StepKey(static_cast<Game::Story::ConversationStep>(GameController::kRequiredConversation));
    }
    void CompleteConversation() { Game::Figures::SaveSystem::SetInt(ConversationKey(), 1); }
    // Adds an unrelated entry ahead of the one under test, so the controller has to pick the claim
    // out by its key. The name must not be "source", since a dictionary refuses a duplicate key.
    void OpenLink(const std::string& name, const std::string& value)
    {
        Ref<Game::FrontEnd::LinkHandler::Parameters> parameters = ScriptRuntime::New<Game::FrontEnd::LinkHandler::Parameters>();
        parameters->Add(System::String::New("source"), System::String::New("mail"));
        parameters->Add(System::String::New(name), System::String::New(value));
        Game::FrontEnd::LinkHandler::Instance()->RaiseLinkOpened(parameters);
    }
    // 1 opens the link for figure 81, any other number the one for figure 80. The value is read
    // from the settings at the call, as the controller does on its side.
    void OpenGiftLink(int which) { OpenLink(GameController::kClaimParameterName, which == 1 ? GameController::FirstLinkValue() : GameController::SecondLinkValue()); }
    // The figure ids granted so far, in order.
    std::vector<int32_t> Granted() const
    {
        // Flattens the presented lists into one. The cast is unchecked and holds because the
        // controller puts nothing but NewFigureReward objects into its lists.
        std::vector<int32_t> ids;
        for (const auto& list : m_Rewards.presented)
            for (const Ref<ScriptRuntime::Object>& reward : *list.Get())
                ids.push_back(static_cast<Game::Figures::NewFigureReward*>(reward.Get())->figureId);
        return ids;
    }
    // Empty when no notice is open, so comparing it with an expected title also fails cleanly
    // without a popup.
    static std::string OpenNoticeTitle()
    {
        Ref<NoticePopup> open = NoticePopup::Instance();
        return open != nullptr ? open->titleText->text()->ToUtf8() : std::string();
    }
    // Each frame advances the clock by 0.1 s, so five frames make up one retry wait of 0.5 s and
    // Frames(20) covers four of them.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Loop.Frame(0.1);
    }

    Game::Core::TestLocalizationHost m_Localization;
    Game::Core::TestSceneFlowState m_Flow;
    Game::FrontEnd::TestTitleTransitionManager m_Title;
    Game::Missions::TestRewardScreen m_Rewards;
    Game::Figures::TestSaveSystem m_Save;
    Game::Figures::TestFigures m_Figures;
    Ref<Game::Core::GameSettings> m_Settings;
    Ref<Game::Core::FigureCatalog> m_Catalog;
    Ref<Game::Core::ObjectPool> m_Pool;
    Ref<Game::Map::GameContext> m_Context;
    Ref<Game::Core::PersistentAppManager> m_AppManager;
    Ref<GameController> m_Controller;
    // Objects the fixture made directly and has to destroy itself; TearDown walks the list and
    // then empties it.
    std::vector<Ref<NuvroEngine::GameObject>> m_Made;
};

TEST_F(GameControllerTest, TheFirstValueGrantsOneFigureTheSecondTheOtherAndOthersNothing)
{
    CompleteConversation();
    struct Case
    {
        const char* name;
        std::string value;
        std::vector<int32_t> granted;
    };
    // The cases share one player and run in order, so the expected lists add up: the third case
    // grants 81, and the fourth expects 81 followed by 80. The first two fail on the value and on
    // the parameter name respectively.
    const Case cases[] = {
        {GameController::kClaimParameterName, "unknown", {}},
        {"other", GameController::FirstLinkValue(), {}},
        {GameController::kClaimParameterName, GameController::FirstLinkValue(), {81}},
        {GameController::kClaimParameterName, GameController::SecondLinkValue(), {81, 80}},
    };
    for (const Case& c : cases)
    {
        OpenLink(c.name, c.value);
        // Two frames are enough because the routine reaches no yield when the figure is unclaimed
        // and the game is idle.
        Frames(2);
        EXPECT_EQ(c.granted, Granted()) << c.name << " " << c.value;
        EXPECT_EQ(nullptr, NoticePopup::Instance()) << "an idle game grants without a notice first";
    }
    EXPECT_TRUE(Game::Figures::PlayerData::Instance()->IsUnlocked(GameController::UnlockKeyOf(80)));
    EXPECT_TRUE(Game::Figures::PlayerData::Instance()->IsUnlocked(GameController::UnlockKeyOf(81)));
}

TEST_F(GameControllerTest, TheLinkValuesComeFromTheSettings)
{
    CompleteConversation();
    // Changed after the controller was made, yet it still takes effect, because the settings are
    // read again for every link.
    m_Settings->m_GiftLinkFirstValue = System::String::New("winter");
    OpenLink(GameController::kClaimParameterName, "winter");
    OpenLink(GameController::kClaimParameterName, Game::Core::GameSettings::kDefaultGiftLinkFirstValue);
    Frames(2);
    EXPECT_EQ(std::vector<int32_t>{81}, Granted());
}

TEST_F(GameControllerTest, TheRewardWaitsForEachCheckInTurnThenForTheConversation)
{
    // Nothing has been saved under the conversation's key yet, so the check falls back to 0.
    EXPECT_FALSE(GameController::CanGrantReward()) << "the conversation is not done";
    CompleteConversation();
    EXPECT_TRUE(GameController::CanGrantReward());

    struct Check
    {
        const char* what;
        // True puts the obstacle in place and false removes it. For the scene context that means
        // true clears the instance.
        std::function<void(bool)> set;
    };
    const Check checks[] = {
        {"no scene context", [&](bool on) { Game::Map::GameContext::SetInstance(on ? nullptr : m_Context); }},
        {"a transition", [&](bool on) { m_Title.SetTransitioning(on); }},
        {"a dialogue", [&](bool on) { m_Flow.dialogueActive = on; }},
        {"a busy reward screen", [&](bool on) { m_Rewards.busy = on; }},
        {"a pause", [&](bool on) { on ? m_AppManager->Pause() : m_AppManager->Resume(); }},
        {"a conversation", [&](bool on) { m_Flow.conversationRunning = on; }},
    };
    // One obstacle is raised at a time while all else is ready, so a refusal can only come from
    // that check. The second expectation shows that it was fully removed before the next one.
    for (const Check& check : checks)
    {
        check.set(true);
        EXPECT_FALSE(GameController::CanGrantReward()) << check.what;
        check.set(false);
        EXPECT_TRUE(GameController::CanGrantReward()) << check.what;
    }
    Game::Figures::SaveSystem::SetInt(ConversationKey(), 0);
    EXPECT_FALSE(GameController::CanGrantReward()) << "a zero under the key is not done";
}

TEST_F(GameControllerTest, InAnExcludedSceneNothingShowsUntilItIsLeftThenTheGrantFollowsTheClosedNotice)
{
    CompleteConversation();
    s_ControllerTestScene = "Title";
    // Without a context CanGrantReward fails although the conversation is done, which sends the
    // claim down the path that shows a notice first.
    Game::Map::GameContext::SetInstance(nullptr);
    OpenGiftLink(1);
    Frames(20);
    EXPECT_EQ(nullptr, NoticePopup::Instance());
    EXPECT_TRUE(Granted().empty());

    s_ControllerTestScene = "Map";
    // The last poll may have run just before the scene changed, so the next can be a full 0.5 s
    // away: five frames, with one to spare.
    EXPECT_TRUE(m_Loop.FramesUntil([] { return NoticePopup::Instance() != nullptr; }, 6)) << "polled every 0.5 s";
    EXPECT_EQ("received", OpenNoticeTitle());
    // From here on the game is ready for the grant, so only the open notice holds the claim back
    // during the next 2 s.
    Game::Map::GameContext::SetInstance(m_Context);
    Frames(20);
    EXPECT_TRUE(Granted().empty()) << "not while the notice is open";

    NoticePopup::Instance()->Close();
    // Three frames are 0.3 s, still inside the 0.5 s wait that follows the closed notice.
    Frames(3);
    EXPECT_TRUE(Granted().empty()) << "the half second after the notice";
    EXPECT_TRUE(m_Loop.FramesUntil([&] { return !Granted().empty(); }, 5));
    EXPECT_EQ(std::vector<int32_t>{81}, Granted());
}

TEST_F(GameControllerTest, BeforeTheConversationTheNoticeShowsAndTheGrantWaitsForIt)
{
    // The scene is "Map", so the notice needs no polling and is open after a single frame; only
    // the conversation is missing.
    OpenGiftLink(2);
    Frames(1);
    EXPECT_EQ("received", OpenNoticeTitle());
    NoticePopup::Instance()->Close();
    // 3 s of polling with nothing granted shows that the closed notice alone does not release the
    // reward.
    Frames(30);
    EXPECT_TRUE(Granted().empty());
    CompleteConversation();
    EXPECT_TRUE(m_Loop.FramesUntil([&] { return !Granted().empty(); }, 6));
    EXPECT_EQ(std::vector<int32_t>{80}, Granted());
}

TEST_F(GameControllerTest, ASecondClaimShowsTheClaimedNoticeAndGrantsNothing)
{
    CompleteConversation();
    OpenGiftLink(1);
    Frames(2);
    ASSERT_EQ(std::vector<int32_t>{81}, Granted());

    // The capture starts after the first claim, so the counts below cover the second claim alone.
    LogCapture log;
    OpenGiftLink(1);
    Frames(2);
    EXPECT_EQ("claimed", OpenNoticeTitle());
    EXPECT_EQ(std::vector<int32_t>{81}, Granted());
    EXPECT_EQ(1, log.Count(std::string(GameController::kClaimStartedText) + "81"));
    EXPECT_EQ(1, log.Count(std::string(GameController::kAlreadyClaimedText) + "81"));

    // Closed so that the title read further down can only come from the notice of the next claim.
    NoticePopup::Instance()->Close();
    Frames(2);
    // Figure 80 is put into the player's collection without an unlock key, so the claim can be
    // refused only because the figure is owned.
    Game::Figures::PlayerData::Instance()->get_CollectionA()->Add(m_Figures.Owned(m_Catalog->GetFigure(80), 1));
    OpenGiftLink(2);
    Frames(2);
    EXPECT_EQ("claimed", OpenNoticeTitle()) << "an owned figure counts as claimed";
    EXPECT_EQ(std::vector<int32_t>{81}, Granted());
}

TEST_F(GameControllerTest, TwoClaimsOfOneFigureWaitingTogetherGrantItOnce)
{
    LogCapture log;
    // Both links open before any grant, so both routines pass the first claim check and go on to
    // wait for the conversation.
    OpenGiftLink(1);
    OpenGiftLink(1);
    Frames(1);
    ASSERT_NE(nullptr, NoticePopup::Instance());
    NoticePopup::Instance()->Close();
    Frames(10);
    // Each of the two claims shows its own notice, so a second one may be open once the first is
    // closed. It has to be closed too, or its claim would stay waiting.
    if (NoticePopup::Instance() != nullptr)
        NoticePopup::Instance()->Close();
    Frames(10);
    // Both claims are polling by now. The first to wake grants the figure and records the key; the
    // other finds the key in its repeated check and ends with a log line and no notice.
    CompleteConversation();
    Frames(10);
    EXPECT_EQ(std::vector<int32_t>{81}, Granted());
    EXPECT_EQ(1, log.Count(std::string(GameController::kClaimGrantedText) + "81"));
    EXPECT_EQ(1, log.Count(std::string(GameController::kAlreadyClaimedText) + "81"));
    EXPECT_EQ(1u, Game::Figures::PlayerData::Instance()->UnlockedKeys().size());
}

TEST_F(GameControllerTest, AFigureMissingFromTheCatalogEndsTheClaimWithAnError)
{
    CompleteConversation();
    // Index 1 holds figure 81, the one the first link value asks for.
    m_Catalog->Figures->RemoveAt(1);
    LogCapture log;
    OpenGiftLink(1);
    Frames(2);
    // The lookup comes before any notice or readiness check, so the claim ends with the error
    // alone, even in a game that is ready to grant.
    EXPECT_EQ(1, log.Count(std::string(GameController::kUnknownFigureText) + "81"));
    EXPECT_TRUE(Granted().empty());
    EXPECT_EQ(nullptr, NoticePopup::Instance());
}

TEST_F(GameControllerTest, TheControllerIsMadeOnceOnItsOwnObject)
{
    // SetUp already made the controller, so this call has to return that one and not build a
    // second.
    EXPECT_EQ(m_Controller.Get(), GameController::Instance().Get());
    EXPECT_EQ(GameController::kObjectName, m_Controller->gameObject()->name()->ToUtf8());
}
} // namespace
