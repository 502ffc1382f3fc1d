// The daily missions' configuration and the achievements read back from the default
// bundle: a template of every kind at every difficulty, the pools and tags, the five
// achievements through the registry, found in any letter case, and the banner a
// completion brings up, made from its prefab. Run in the player loop on the engine's clock
// with the saves in memory, a completed mission of the bundle's list brings up the reward
// pop-up from its prefab, its cards play on the bundle's controller and the mission is
// claimed once the player has closed them; a mission's pack then opens on the pack screen
// made from its prefab. On the district map, which carries the reward screen, a completed
// mission's rewards show on the screen's card with the map's HUD hidden, and the card's
// continue button closes the screen and gives the HUD back.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>

#include "Game/App/AssetRegistry.h"
#include "Game/Missions/Achievements/AchievementBanner.h"
#include "Game/Missions/Achievements/AchievementConfig.h"
#include "Game/Missions/Daily/DailyMissionConfig.h"
#include "Game/Missions/Daily/DailyMissionManager.h"
#include "Application/Player/PlayerFirstScene.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Core/Ui/NoticePopup.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/FrontEnd/Title/TitleTransitionManager.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapAvatar.h"
#include "Game/Map/MapOverlayRoot.h"
#include "Game/Map/Navigation/MapPathfinder.h"
#include "Game/Missions/RewardScreen.h"
#include "Game/Missions/Rewards/RewardScreenBehaviour.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Missions/Model/MissionList.h"
#include "Game/Missions/Rewards/RewardPackScreen.h"
#include "Game/Missions/Rewards/RewardPopup.h"
#include "Game/Missions/Results/FigureXpCard.h"
#include "Game/Missions/Results/VictoryScreenBehaviour.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/Missions/Tracking/MissionTracker.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Startup/ToolkitStartup.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/PlayerLoopTestSupport.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace
{
using ScriptRuntime::Ref;

// Checks bundle content at two depths: plain reads of configuration assets, and whole reward flows
// run frame by frame. A reward flow starts a mission, reports its progress to the tracker, then
// lets FramesUntil run the loop until a card shows, clicks it away and looks for the claim in the
// player's data. Game singletons are static and shared by the tests of a process, so the fixtures
// clear the ones they use in ResetGameStatics. The map fixture inherits the reward fixture's
// helpers but has its own set-up and tear-down, because it needs the engine's managers and a first
// scene before the loop starts.
class MissionsContentTest : public DefaultBundleTest
{
protected:
    void ResetGameStatics() override
    {
        Game::Core::AssetRegistry::ResetStatics();
        Game::Missions::AchievementBanner::ResetStatics();
    }
};

TEST_F(MissionsContentTest, TheDailyConfigurationHasATemplateOfEveryKindAtEveryDifficulty)
{
    using Game::Missions::Daily::DailyMissionConfig;
    const Ref<DailyMissionConfig> config =
        NuvroEngine::Resources::Load<DailyMissionConfig>(System::String::New(Game::Missions::Daily::DailyMissionManager::kConfigPath));
    ASSERT_NE(nullptr, config.Get());
    // Templates with the same kind and difficulty fall into one entry, so the set's size counts
    // distinct shapes, not templates.
    std::set<std::pair<int32_t, int32_t>> shapes;
    for (const Ref<Game::Missions::DailyMissionTemplate>& made : *config->templates.Get())
    {
        shapes.insert({made->kind, made->difficulty});
        // Fatal on purpose: the next line indexes the first option, which needs the array to have
        // it.
        ASSERT_EQ(2, made->rewardOptions->Length());
        EXPECT_GT((*made->rewardOptions)[0]->amount, 0);
        EXPECT_LE(made->countRange.Min, made->countRange.Max);
    }
    EXPECT_EQ(9u, shapes.size());
    // The count of nine alone would also accept a stray kind that made up for a missing one;
    // looking up each pair rules that out. Kinds count from 0 and difficulties from 1, so the
    // pairs run from 0/1 to 2/3.
    for (int32_t kind = 0; kind < 3; ++kind)
        for (int32_t difficulty = 1; difficulty <= 3; ++difficulty)
            EXPECT_NE(nullptr, config->FindTemplate(kind, difficulty).Get()) << kind << "/" << difficulty;
    EXPECT_EQ(3, config->AllCharacterKeys()->Count());
    EXPECT_EQ(3, config->figureTags->Count());
    EXPECT_EQ(2, config->opponentTags->Count());
}

TEST_F(MissionsContentTest, TheRegistryHandsOutTheFiveAchievements)
{
    const Ref<Game::Missions::AchievementConfig> config = Game::Core::AssetRegistry::Instance()->AchievementConfig();
    ASSERT_NE(nullptr, config.Get());
    ASSERT_EQ(5, config->entries->Count());
    const Ref<Game::Missions::AchievementDefinition> collection = config->Find("collectioncount");
    ASSERT_NE(nullptr, collection.Get());
    EXPECT_TRUE(collection->incremental);
    EXPECT_EQ(10, collection->target);
    EXPECT_FALSE(config->Find("OnlineWin")->incremental);
    EXPECT_EQ(0, config->Find("MissionCollection")->target);
}
TEST_F(MissionsContentTest, ACompletionBringsUpTheBannerFromItsPrefab)
{
    // No completion is reported here; asking for the instance is enough to get the banner with its
    // parts wired.
    const Ref<Game::Missions::AchievementBanner> banner = Game::Missions::AchievementBanner::Instance();
    ASSERT_NE(nullptr, banner.Get());
    ASSERT_NE(nullptr, banner->panel.Get());
    EXPECT_NE(nullptr, banner->iconSprite.Get());
    EXPECT_NE(nullptr, banner->titleText.Get());
    EXPECT_NE(nullptr, banner->descriptionText.Get());
    EXPECT_EQ((NuvroEngine::Vector3{0.0f, 200.0f, 0.0f}), banner->hiddenPosition);
    // This test runs no frames, so the banner's object is destroyed on the spot instead of being
    // left for a later frame to remove.
    NuvroEngine::Object::DestroyImmediate(banner->gameObject().Get());
}

// Base for the tests that need time to pass: it runs the player loop by hand, one fixed step per
// frame, with saves held in memory. Its constants all describe one mission, so a test can start
// it, complete it and look up its entry without naming it again.
class MissionRewardsBundleTest : public DefaultBundleTest
{
protected:
    // A singleton left from an earlier test would carry its coins, missions or open pop-up into
    // this one. A test that brings another static instance into the flow needs its reset added
    // here.
    void ResetGameStatics() override
    {
        Game::Core::AssetRegistry::ResetStatics();
        Game::Core::ObjectPool::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        Game::Missions::MissionTracker::ResetStatics();
        Game::Missions::RewardPopup::ResetStatics();
        Game::Missions::RewardPackScreen::ClearInstance();
        Sprite2DToolkit::Sprite2DHost::Reset();
        Tweening::TweenHost::Reset();
    }
    void SetUp() override
    {
        DefaultBundleTest::SetUp();
        GameToolkits::ToolkitStartup::StartToolkits();
        // The callback slots are copied before the loop starts, so that TearDown can put back what
        // stood there beforehand; a copy taken after Start would include whatever Start had
        // changed.
        m_EngineSlots = GetPlayerLoopCallbackSlots();
        m_Loop.Start();
    }
    void TearDown() override
    {
        // The tracker and the pool go first, while the loop and the bundle are still up. Either
        // can be null when a test never brought it into being, hence the checks.
        if (Ref<Game::Missions::MissionTracker> tracker = Game::Missions::MissionTracker::Instance(); tracker != nullptr)
            NuvroEngine::Object::DestroyImmediate(tracker->gameObject().Get());
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        // Undoes SetUp in reverse: the loop stops before its callback slots are restored, and the
        // bundle's own tear-down comes last.
        m_Loop.Stop();
        RestorePlayerLoopCallbackSlots(m_EngineSlots);
        DefaultBundleTest::TearDown();
    }
    // Runs frames until the condition holds and returns whether it did, so a flow that stalls
    // fails its test instead of hanging it. The condition is called up to 301 times, before each
    // of 300 frames and once after the last, so it must be cheap and change nothing.
    bool FramesUntil(const std::function<bool()>& done)
    {
        for (int frame = 0; frame < kFrameBudget; ++frame)
        {
            if (done())
                return true;
            // Queued loads are completed before the frame, so a wait depends on the number of
            // frames and not on how fast the disk delivers a prefab or scene.
            if (HasPreloadManager() && GetPreloadManager().HasPendingOperations())
                GetPreloadManager().CompleteAll();
            m_Loop.Frame(kFrameSeconds);
        }
        // Covers a condition that only became true in the last frame, which the check at the top
        // of the loop would miss.
        return done();
    }
    // The bundle's first mission, a visit count of three, given the rewards and started.
    Ref<Game::Missions::MissionDefinition> StartRewardedMission(int32_t coins, int32_t secondCurrency)
    {
        const Ref<Game::Missions::MissionList> list = Game::Core::AssetRegistry::Instance()->MissionList();
        Ref<Game::Missions::MissionDefinition> mission = list != nullptr ? list->GetMission(kMissionId) : nullptr;
        // Covers both a missing list and an id the list lacks; callers assert on the result, so
        // either one ends the test at its start.
        if (mission.Get() == nullptr)
            return nullptr;
        // The rewards go onto the definition before the mission starts, replacing what the bundle
        // gives it, so the amounts the tests expect do not depend on the content. A zero leaves
        // that currency without a card.
        mission->coinReward = coins;
        mission->secondCurrencyReward = secondCurrency;
        mission->announceCompletion = true;
        Game::Figures::PlayerData::Instance()->StartMission(kMissionId, Game::Figures::PlayerData::MissionStart::Ordinary);
        return mission;
    }
    // The text of the currency card now showing, or "none" when there is no pop-up or its group is
    // hidden, itself or through a parent. Having a value for every state lets a wait poll it from
    // the first frame, before the pop-up exists.
    static std::string CurrencyCard()
    {
        const Ref<Game::Missions::RewardPopup> popup = Game::Missions::RewardPopup::Instance();
        if (popup == nullptr || !popup->currencyGroup->activeInHierarchy())
            return "none";
        return popup->currencyText->Text().Text();
    }
    // Joins the captured messages, one to a line, so that a wait that runs out prints what the
    // game logged on the way.
    static std::string Logged(const LogCapture& log)
    {
        std::string text;
        for (const CapturedLog& record : log.Records())
            text += record.message + "\n";
        return text;
    }

    // The id and the key must name the same mission: the id starts it and finds its entry, the key
    // is what progress is reported under.
    static constexpr int32_t kMissionId = 4;
    static constexpr const char* kMissionKey = "VisitHarbour";
    // At 30 steps a second, the budget of 300 frames gives a wait ten seconds of game time,
    // whatever the real time taken.
    static constexpr double kFrameSeconds = 1.0 / 30.0;
    static constexpr int kFrameBudget = 300;
    // A member, so it exists before SetUp runs and outlives TearDown; being declared ahead of the
    // loop, it is also destroyed after it.
    Game::Figures::TestSaveSystem m_Saves;
    PlayerLoopCallbackSlots m_EngineSlots;
    PlayerLoopDriver m_Loop;
};

TEST_F(MissionRewardsBundleTest, ACompletedMissionBringsUpTheRewardPopupFromItsPrefabAndIsClaimedWhenItCloses)
{
    using Game::Missions::RewardPopup;
    LogCapture log;
    ASSERT_NE(nullptr, StartRewardedMission(120, 5).Get());
    const Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    // Balances are read before the progress report and later compared as differences, so the
    // player's starting amounts do not matter.
    const int32_t coins = player->get_Coins();
    const int32_t gems = player->get_SecondCurrency();
    // Three visits in one report meet the whole count, so the mission completes at once; the
    // pop-up follows in a later frame, which is why the test waits for it.
    Game::Missions::MissionTracker::Instance()->ReportProgress(kMissionKey, 3);

    ASSERT_TRUE(FramesUntil([] { return RewardPopup::Instance() != nullptr; })) << Logged(log);
    const Ref<RewardPopup> popup = RewardPopup::Instance();
    EXPECT_EQ((NuvroEngine::Vector3{5000.0f, 0.0f, 0.0f}), popup->transform()->position());
    ASSERT_NE(nullptr, popup->animator.Get()) << "the prefab's card";
    ASSERT_TRUE(FramesUntil([] { return CurrencyCard() != "none"; })) << Logged(log);
    EXPECT_EQ("+120 coins", CurrencyCard());
    // The coins are paid by the time their card shows, before the mission is claimed. The same sum
    // is checked again after the claim, which would show a second payment.
    EXPECT_EQ(coins + 120, player->get_Coins());
    EXPECT_FALSE(popup->cardRoot->activeSelf());
    EXPECT_FALSE(popup->variantPanel->activeSelf());
    EXPECT_NE(nullptr, player->FindEntry(kMissionId).Get()) << "not claimed while its rewards show";

    // Each click closes one card: the first leads from the 120 coins to the 5 gems, and the
    // second, with nothing left to show, closes the pop-up.
    popup->continueButton->Item().SimulateClick();
    ASSERT_TRUE(FramesUntil([] { return CurrencyCard() == "+5 gems"; })) << "the close state ends and the second card plays\n" << Logged(log);
    EXPECT_EQ(gems + 5, player->get_SecondCurrency());
    popup->continueButton->Item().SimulateClick();
    // The static instance is cleared when the pop-up closes, but the local reference still holds
    // the object, so its inactive state can be read afterwards.
    ASSERT_TRUE(FramesUntil([] { return RewardPopup::Instance() == nullptr; })) << Logged(log);
    EXPECT_FALSE(popup->gameObject()->activeSelf()) << "back in the pool";
    // The claim may come some frames after the pop-up has gone, so it gets its own wait; it takes
    // the entry out and adds one completed mission.
    ASSERT_TRUE(FramesUntil([&] { return player->FindEntry(kMissionId).Get() == nullptr; })) << Logged(log);
    EXPECT_EQ(1, player->get_CompletedMissions()->Count());
    EXPECT_EQ(coins + 120, player->get_Coins());
    EXPECT_EQ(0, log.CountOfType(kLogTypeError)) << Logged(log);
    EXPECT_EQ(0, log.CountOfType(kLogTypeException)) << Logged(log);
}

TEST_F(MissionRewardsBundleTest, AMissionsPackOpensOnThePackScreenFromItsPrefabOnceThePopupHasClosed)
{
    using Game::Missions::RewardPackScreen;
    LogCapture log;
    // With no second currency there is a single card, so one click is enough to close the pop-up.
    Ref<Game::Missions::MissionDefinition> mission = StartRewardedMission(50, 0);
    ASSERT_NE(nullptr, mission.Get());
    // The pack is added after the mission has started but before its progress is reported, so the
    // test relies on rewards being read from the definition at completion or later.
    mission->packReward = ScriptRuntime::New<Game::Missions::PackReward>();
    mission->packReward->packType = 0;
    mission->packReward->packCount = 1;
    Game::Missions::MissionTracker::Instance()->ReportProgress(kMissionKey, 3);
    ASSERT_TRUE(FramesUntil([] { return CurrencyCard() == "+50 coins"; })) << Logged(log);
    Game::Missions::RewardPopup::Instance()->continueButton->Item().SimulateClick();

    ASSERT_TRUE(FramesUntil([] { return RewardPackScreen::Instance() != nullptr; })) << Logged(log);
    const Ref<RewardPackScreen> screen = RewardPackScreen::Instance();
    EXPECT_EQ((NuvroEngine::Vector3{4000.0f, 0.0f, 0.0f}), screen->transform()->position());
    // All three cards must be wired yet inactive at this point, since the test looks at the screen
    // before the pack is opened.
    ASSERT_EQ(3, screen->cards->Length());
    for (const Ref<Game::Missions::PackCard>& card : *screen->cards.Get())
    {
        ASSERT_NE(nullptr, card.Get());
        EXPECT_FALSE(card->gameObject()->activeSelf()) << "dealt only once the pack opens";
        EXPECT_NE(nullptr, card->animator.Get());
        EXPECT_NE(nullptr, card->contentAnchor.Get());
    }
    ASSERT_TRUE(FramesUntil([&] { return screen->packAnimator->gameObject()->activeSelf(); })) << "the intro reaches idle and the pack shows\n" << Logged(log);
    EXPECT_EQ("1/1", screen->counterLabel->Text().Text());
    ASSERT_NE(nullptr, screen->packMaterials.Get());
    ASSERT_EQ(1, screen->packMaterials->Length());
    const Ref<NuvroEngine::Texture> shown = (*screen->packMaterials)[0]->mainTexture();
    ASSERT_NE(nullptr, shown.Get()) << "the pack shows its type's texture";
    EXPECT_EQ("PackNormal", System::String::Utf8Of(shown->name()));
    ASSERT_NE(nullptr, screen->currencyCounter.Get());
    EXPECT_EQ(Game::Figures::PlayerData::Instance()->get_Coins(), screen->currencyCounter->Balance()) << "the coin counter follows the player";
    ASSERT_NE(nullptr, screen->animationEvents.Get()) << "the relay of the pack's events";
    // The test stops with the pack unopened, so the entry must still be there; a claim made as
    // soon as the pop-up closed would fail here.
    EXPECT_NE(nullptr, Game::Figures::PlayerData::Instance()->FindEntry(kMissionId).Get()) << "the claim waits for the pack";
    EXPECT_EQ(0, log.CountOfType(kLogTypeError)) << Logged(log);
    EXPECT_EQ(0, log.CountOfType(kLogTypeException)) << Logged(log);
}

// A victory's XP card as the screen spawns it: the prefab's clip tells the card to fill, and
// the figure gets the battle's XP; both rows' prefabs are there.
TEST_F(MissionRewardsBundleTest, AVictoryXpCardFromItsPrefabGivesItsFigureTheGainWhenItsClipFills)
{
    using Game::Missions::FigureXpCard;
    using Game::Missions::VictoryScreenBehaviour;
    LogCapture log;
    const Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    const Ref<Game::Figures::FigureDefinition> gust = NuvroEngine::Resources::Load<Game::Figures::FigureDefinition>(System::String::New("Figures/Gust"));
    ASSERT_NE(nullptr, gust.Get());
    player->AddFigure(gust);
    // The new figure is taken as the last in the list: with three figures held, index 2.
    const Ref<Game::Figures::FigureInstance> figure = (*player->get_Figures())[player->get_Figures()->Count() - 1];
    // The exact gain below is expected of a figure that can still earn XP, so one already at its
    // top level would not do.
    ASSERT_FALSE(figure->IsMaxLevel());
    const int32_t before = figure->Xp;

    // The bench row's card is only checked to spawn; the team row's card is the one played
    // through.
    EXPECT_NE(nullptr, Game::Core::ObjectPool::Spawn<FigureXpCard>(System::String::New(VictoryScreenBehaviour::kBenchCardPath), NuvroEngine::Vector3{}, false).Get());
    const Ref<FigureXpCard> card =
        Game::Core::ObjectPool::Spawn<FigureXpCard>(System::String::New(VictoryScreenBehaviour::kTeamCardPath), NuvroEngine::Vector3{}, false);
    ASSERT_NE(nullptr, card.Get()) << Logged(log);
    ASSERT_NE(nullptr, card->xpBar.Get());
    ASSERT_NE(nullptr, card->animationEvents.Get());
    card->SetFigure(figure, 5);
    // Only the first two characters are compared, which leaves the wording after the number open.
    EXPECT_EQ("+5", card->xpGainLabel->Text().Text().substr(0, 2));
    // The card gets its figure and gain before it is switched on, because the clip that triggers
    // the fill plays only on an active object.
    card->gameObject()->SetActive(true);
    EXPECT_EQ(before, figure->Xp) << "nothing before the clip's fill";
    // Waits for any change and not for the expected sum, so a wrong gain is reported with its
    // value instead of as a wait that ran out.
    ASSERT_TRUE(FramesUntil([&] { return figure->Xp != before; })) << Logged(log);
    EXPECT_EQ(before + 5, figure->Xp);
    EXPECT_EQ(0, log.CountOfType(kLogTypeError)) << Logged(log);
    EXPECT_EQ(0, log.CountOfType(kLogTypeException)) << Logged(log);
}

// Runs the same mission on a loaded map scene, where the rewards go to the scene's own screen and
// no pop-up is made.
class MapRewardScreenBundleTest : public MissionRewardsBundleTest
{
protected:
    void ResetGameStatics() override
    {
        MissionRewardsBundleTest::ResetGameStatics();
        Game::Core::PersistentAppManager::ResetStatics();
        Game::Core::NoticePopup::ResetStatics();
        Game::Core::TypeKeyedRegistry::ResetStatics();
        Game::FrontEnd::SceneLoader::ResetStatics();
        Game::FrontEnd::TitleTransitionManager::ResetStatics();
        Game::Map::GameContext::ResetStatics();
        Game::Map::GameEvents::ResetStatics();
        Game::Map::MapAvatar::ResetStatics();
        Game::Map::MapOverlayRoot::ResetStatics();
        Game::Map::MapPathfinder::ResetStatics();
    }
    void SetUp() override
    {
        // Calls the bundle fixture's set-up directly, skipping the reward fixture's: that one
        // would start the toolkits and the loop before the managers and the first scene are
        // loaded. A failed assertion here keeps the test body from running.
        DefaultBundleTest::SetUp();
        // Each manager is one bit of the mask; the shifts bind tighter than the |, so no
        // parentheses are needed.
        ASSERT_STREQ(LoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", 1u << kTagManager | 1u << kPhysicsManager | 1u << kAudioManager).c_str(), "");
        ASSERT_TRUE(PlayerLoadFirstScene((std::string(NUVRO_DEFAULT_BUNDLE_DIR) + "/Data").c_str(), false, nullptr, [] { return true; }));
        GameToolkits::ToolkitStartup::StartToolkits();
        m_EngineSlots = GetPlayerLoopCallbackSlots();
        m_Loop.Start();
    }
    void TearDown() override
    {
        // The persistent manager's object is destroyed while the loop still runs. Loading is then
        // stopped before the bundle goes, and the scenes are released after everything else.
        if (Ref<Game::Core::PersistentAppManager> manager = Game::Core::PersistentAppManager::Instance(); manager != nullptr)
            NuvroEngine::Object::DestroyImmediate(manager->gameObject().Get());
        m_Loop.Stop();
        RestorePlayerLoopCallbackSlots(m_EngineSlots);
        PlayerStopLoading();
        DefaultBundleTest::TearDown();
        PlayerReleaseScenes();
    }
};

TEST_F(MapRewardScreenBundleTest, OnTheMapACompletedMissionShowsOnTheScenesRewardScreenWithTheHudHiddenUntilItCloses)
{
    using Game::Missions::RewardScreenBehaviour;
    LogCapture log;
    NuvroEngine::SceneManagement::SceneManager::LoadScene(System::String::New(Game::Map::GameContext::kMapSceneName));
    // The scene loads over the following frames. The context can exist before its zone tracking is
    // on, so the wait needs both, and the first test guards the second against a null instance.
    ASSERT_TRUE(FramesUntil([] { return Game::Map::GameContext::Instance() != nullptr && Game::Map::GameContext::Instance()->get_ZoneTracking(); })) << Logged(log);
    // A plain pointer that does not keep the screen alive, so it holds only while the map scene is
    // loaded. The cast gives null both for no screen and for one of another type.
    auto* screen = dynamic_cast<RewardScreenBehaviour*>(Game::Missions::RewardScreen::Instance());
    ASSERT_NE(nullptr, screen) << "the map carries the reward screen";
    EXPECT_FALSE(screen->animator->gameObject()->activeSelf()) << "no card before a reward";
    const Ref<Game::Map::GameEvents> hud = Game::Map::GameEvents::Current();
    ASSERT_NE(nullptr, hud.Get());
    ASSERT_TRUE(hud->gameObject()->activeSelf());

    // Started only once the map is up and its HUD is known to show, so that the hidden HUD later
    // can be put down to the card.
    ASSERT_NE(nullptr, StartRewardedMission(120, 0).Get());
    const Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    const int32_t coins = player->get_Coins();
    Game::Missions::MissionTracker::Instance()->ReportProgress(kMissionKey, 3);
    ASSERT_TRUE(FramesUntil([&] { return screen->currencyGroup->activeInHierarchy(); })) << Logged(log);
    EXPECT_EQ("+120 coins", screen->currencyText->Text().Text());
    EXPECT_EQ(coins + 120, player->get_Coins());
    EXPECT_TRUE(screen->IsBusy());
    EXPECT_FALSE(hud->gameObject()->activeSelf()) << "the map's HUD is hidden while the card shows";
    EXPECT_EQ(nullptr, Game::Missions::RewardPopup::Instance().Get()) << "the scene's screen, not the pop-up";

    // The button is found by its name directly under the card's object; renaming or moving it in
    // the written scene breaks this lookup.
    const Ref<Sprite2DToolkit::UIItemComponent> seen =
        screen->animator->gameObject()->transform()->Find(System::String::New("Continue"))->gameObject()->GetComponent<Sprite2DToolkit::UIItemComponent>();
    ASSERT_NE(nullptr, seen.Get());
    seen->Item().SimulateClick();
    ASSERT_TRUE(FramesUntil([&] { return !screen->IsBusy(); })) << "the card's continue closes the screen\n" << Logged(log);
    EXPECT_FALSE(screen->animator->gameObject()->activeSelf());
    EXPECT_TRUE(hud->gameObject()->activeSelf()) << "the HUD is back";
    // No further wait, unlike the pop-up test: by the time the screen stops being busy, the
    // mission must already be claimed.
    EXPECT_EQ(nullptr, player->FindEntry(kMissionId).Get());
    EXPECT_EQ(1, player->get_CompletedMissions()->Count());
    EXPECT_EQ(coins + 120, player->get_Coins());
    EXPECT_EQ(0, log.CountOfType(kLogTypeException)) << Logged(log);
}
} // namespace
