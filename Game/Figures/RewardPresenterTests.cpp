// Pending rewards: the deep copy, the random figure item with its draws and its fallback
// to acquired items, and the presenter that shows the queue in three groups, waits for
// each pop-up, and takes only what it showed out of the queue before it saves.

#include "Game/Figures/RewardPresenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Services/NamedEvents.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "Game/Figures/TestRewardPopups.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Missions/TestMissionServices.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Figures::FigureDefinition;
using Game::Figures::FigureUnlockable;
using Game::Figures::PendingReward;
using Game::Figures::PlayerData;
using Game::Figures::RewardPresenter;
using ScriptRuntime::Ref;

// Sets just the two fields the presenter sorts by. In the presenter test kind 3 is a notice, while
// kinds 2 and 0 belong to the rest.
Ref<PendingReward> RewardOf(int32_t kind, int32_t subKind = 0)
{
    Ref<PendingReward> reward = ScriptRuntime::New<PendingReward>();
    reward->Kind = kind;
    reward->SubKind = subKind;
    return reward;
}

// The player data, the presenter and the event bus keep static state that would carry over from
// one test to the next, so it is reset both before and after each test.
class PendingRewardTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        RegisterRandomInternalCalls();
        PlayerData::ResetStatics();
        RewardPresenter::ResetStatics();
        Game::Core::NamedEvents::ResetStatics();
        // A fixed seed gives each test the same random draws on every run.
        NuvroEngine::Random::InitState(3);
    }
    void TearDown() override
    {
        // The objects go first, while the event bus and the registered presenter are still in
        // place for the components' own clean-up.
        for (Ref<NuvroEngine::GameObject>& object : m_Objects)
            NuvroEngine::Object::DestroyImmediate(object.Get());
        m_Objects.clear();
        PlayerData::ResetStatics();
        RewardPresenter::ResetStatics();
        Game::Core::NamedEvents::ResetStatics();
        // The script references held by the test sources are let go before the base class takes
        // its part down.
        m_Sources.figures.clear();
        m_Figures.Clear();
        ScriptLoopTest::TearDown();
    }
    // A discovered figure whose items are the ids, special as flagged.
    Ref<FigureDefinition> Discovered(int32_t id, std::vector<std::pair<int32_t, bool>> items)
    {
        Ref<FigureDefinition> definition = m_Figures.Definition(id);
        for (const auto& [itemId, special] : items)
            definition->Unlockables->Add(ScriptRuntime::New<FigureUnlockable>(itemId, special));
        // The player data keeps just the id, so the definition itself is put in the test source.
        m_Sources.figures.push_back(definition);
        PlayerData::Instance()->get_DiscoveredFigureIds()->Add(id);
        return definition;
    }
    Ref<RewardPresenter> MakePresenter()
    {
        // Kept in m_Objects so that TearDown can destroy it, even when a test stops early at a
        // failed ASSERT.
        m_Objects.push_back(ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Rewards")));
        // The presenter is subscribed by the time this returns: the tests raise the event right
        // after it, without running a frame.
        return m_Objects.back()->AddComponent<RewardPresenter>();
    }

    Game::Figures::TestSaveSystem m_Store;
    Game::Figures::TestPlayerDataSources m_Sources;
    Game::Missions::TestMissionServices m_Missions;
    Game::Figures::TestFigures m_Figures;
    std::vector<Ref<NuvroEngine::GameObject>> m_Objects;
};

// Changes the copy after copying and then looks at the original, which shows a shared child or
// figure at once.
TEST_F(PendingRewardTest, ACopiedRewardsChildrenAndFigureAreItsOwn)
{
    Ref<PendingReward> reward = RewardOf(2);
    reward->Figure = ScriptRuntime::New<Game::Figures::FigureSaveData>();
    // Two slots, of which one is filled, so the copy also has to cope with a null child.
    reward->Children = ScriptRuntime::NewArray<Ref<PendingReward>>(2);
    (*reward->Children)[0] = RewardOf(0);
    reward->RandomPick = true;
    reward->VariantLook = true;
    Ref<PendingReward> copy = reward->Copy();
    EXPECT_TRUE(copy->RandomPick);
    EXPECT_TRUE(copy->VariantLook);
    (*copy->Children)[0]->Amount = 5;
    copy->Figure->Level = 9;
    // The copy's child was set to 5 and its figure to level 9; the original still has amount 0 and
    // level 1.
    EXPECT_EQ(0, (*reward->Children)[0]->Amount);
    EXPECT_EQ(nullptr, (*copy->Children)[1].Get());
    EXPECT_EQ(1, reward->Figure->Level);
    // Param was never set, so this is its starting value carried over by the copy.
    EXPECT_EQ(-1, copy->Param);
}

TEST_F(PendingRewardTest, TheRandomFigureItemKeepsToItsClassAndPrefersItemsNotYetAcquired)
{
    // Figure 5 has the ordinary items 10 and 11 and the special item 20; figure 6 has the ordinary
    // item 12. With 10 and 11 acquired below, an ordinary pick has 12 as its one new item.
    Discovered(5, {{10, false}, {11, false}, {20, true}});
    Discovered(6, {{12, false}});
    PlayerData::Instance()->RegisterAcquiredItem(10);
    PlayerData::Instance()->RegisterAcquiredItem(11);
    // Repeated because the pick is random: a single draw could hit 12 by luck even if acquired
    // items were still in the running.
    for (int i = 0; i < 20; ++i)
    {
        Ref<PendingReward> reward = PendingReward::RandomFigureItem(false, 0.0f, 0.0f);
        ASSERT_NE(nullptr, reward.Get());
        EXPECT_EQ(PendingReward::kFigureItemKind, reward->Kind);
        EXPECT_EQ(12, reward->ItemId) << "the only ordinary item not acquired";
        EXPECT_EQ(6, reward->FigureId);
    }
    Ref<PendingReward> special = PendingReward::RandomFigureItem(true, 0.0f, 0.0f);
    ASSERT_NE(nullptr, special.Get());
    EXPECT_EQ(20, special->ItemId);
    PlayerData::Instance()->RegisterAcquiredItem(20);
    // Item 12 is still not acquired, yet the answer must be 20: the fallback loosens the rule on
    // acquired items, not the class asked for.
    Ref<PendingReward> again = PendingReward::RandomFigureItem(true, 0.0f, 0.0f);
    ASSERT_NE(nullptr, again.Get()) << "every special one acquired: the acquired ones are allowed";
    EXPECT_EQ(20, again->ItemId);
}

TEST_F(PendingRewardTest, NoItemOfTheChosenClassGivesNothingAndChancesOfZeroDrawNothing)
{
    // The one item is ordinary, so asking for a special one leaves nothing to pick from, acquired
    // or not.
    Discovered(5, {{10, false}});
    // The generator is shared, so a needless draw would change the random results that come after
    // it. Two words of its state are compared around the call.
    const NuvroEngine::Random::State before = NuvroEngine::Random::state();
    EXPECT_EQ(nullptr, PendingReward::RandomFigureItem(true, 0.0f, 0.0f).Get());
    const NuvroEngine::Random::State after = NuvroEngine::Random::state();
    EXPECT_EQ(before.s0, after.s0) << "no draw for a forced class, a chance of 0 or an empty pick";
    EXPECT_EQ(before.s3, after.s3);
}

TEST_F(PendingRewardTest, ThePresenterShowsTheNoticeGroupsThenTheRestAndKeepsRewardsQueuedMeanwhile)
{
    Game::Figures::TestRewardPopups popups;
    Ref<RewardPresenter> presenter = MakePresenter();
    Ref<PlayerData> data = PlayerData::Instance();
    data->get_RewardQueue()->Add(RewardOf(3, 0));
    // Queued between the two notices but expected last: the group decides the order, not the place
    // in the queue.
    data->get_RewardQueue()->Add(RewardOf(2));
    data->get_RewardQueue()->Add(RewardOf(3, 1));
    // Only the difference is checked at the end, so saves made before this point do not matter.
    const int saves = m_Store.saveCount;

    Game::Core::NamedEvents::Raise(RewardPresenter::kRewardsCanShowEvent);
    EXPECT_TRUE(presenter->get_IsPresenting());
    EXPECT_FALSE(data->get_SaveEnabled());
    // The first pop-up opens inside the raise itself, before any frame has run.
    EXPECT_EQ((std::vector<std::string>{"notice 3/0"}), popups.shows);
    m_Loop.Frame(0.02);
    EXPECT_EQ(1u, popups.shows.size()) << "waits while the notice is open";
    // Arrives after the presenter has copied the queue into its lists, so it belongs to none of
    // the groups and must not be removed at the end.
    data->QueueReward(RewardOf(0));
    // Closing just changes the flag; Update sees it in the next frame and opens the next group in
    // that same frame.
    popups.noticeOpen = false;
    m_Loop.Frame(0.02);
    EXPECT_EQ((std::vector<std::string>{"notice 3/0", "notice 3/1"}), popups.shows);
    popups.noticeOpen = false;
    m_Loop.Frame(0.02);
    EXPECT_EQ((std::vector<std::string>{"notice 3/0", "notice 3/1", "mission 2/0"}), popups.shows);
    popups.missionOpen = false;
    // Update asks for stage 4 here, which shows nothing and finishes: saving is on again and the
    // shown rewards are gone.
    m_Loop.Frame(0.02);
    EXPECT_FALSE(presenter->get_IsPresenting());
    EXPECT_TRUE(data->get_SaveEnabled());
    // One save in all, the one made at the end; queueing a reward during the presentation added
    // none.
    EXPECT_EQ(saves + 1, m_Store.saveCount);
    ASSERT_EQ(1, data->get_RewardQueue()->Count()) << "the reward queued while the pop-ups were open stays";
    EXPECT_EQ(0, (*data->get_RewardQueue())[0]->Kind);

    // Its Awake finds the first presenter registered and leaves that registration alone.
    Ref<RewardPresenter> second = MakePresenter();
    EXPECT_EQ(presenter.Get(), RewardPresenter::Instance().Get()) << "a second copy removes itself";
}

TEST_F(PendingRewardTest, AnEmptyQueueShowsNothing)
{
    Game::Figures::TestRewardPopups popups;
    Ref<RewardPresenter> presenter = MakePresenter();
    // The handler returns on the zero count before it sets IsPresenting, turns saving off or makes
    // a list.
    Game::Core::NamedEvents::Raise(RewardPresenter::kRewardsCanShowEvent);
    EXPECT_FALSE(presenter->get_IsPresenting());
    EXPECT_TRUE(popups.shows.empty());
}
} // namespace
