// The reward pop-up: one pop-up for rewards of one frame, cards in arrival order with the
// other kinds refused, a mission's two currencies credited, figures granted on their card,
// granted then revealed, or left to their drawer, a figure item closed by any tap and the
// other cards only by the continue button, and the pop-up back in the pool at the end.

#include "Game/Missions/Rewards/RewardPopup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Figures/PlayerDataTestFixture.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TestNewFigureReveal.h"
#include "Game/Missions/Model/TestMissionList.h"
#include "Game/Missions/Rewards/RewardPopupTestSupport.h"
#include "Game/Missions/Rewards/TestVariantCardPanels.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Figures::PendingReward;
using Game::Missions::RewardPopup;
using ScriptRuntime::Ref;

// A type of 0 gives a card in coins and a type of 1 a card in gems, as the expected card texts
// below show.
Ref<PendingReward> Currency(int32_t type, int32_t amount)
{
    Ref<PendingReward> reward = ScriptRuntime::New<PendingReward>();
    reward->Kind = PendingReward::kCurrencyKind;
    reward->CurrencyType = type;
    reward->Amount = amount;
    return reward;
}

// A figure reward carries its own save record with id and level. With randomPick set, the pop-up
// treats the figure as drawn among others, which the third test relies on.
Ref<PendingReward> Figure(int32_t id, int32_t level, bool randomPick = false)
{
    Ref<PendingReward> reward = ScriptRuntime::New<PendingReward>();
    reward->Kind = PendingReward::kFigureKind;
    reward->Figure = ScriptRuntime::New<Game::Figures::FigureSaveData>();
    reward->Figure->DefinitionId = id;
    reward->Figure->Level = level;
    reward->RandomPick = randomPick;
    return reward;
}

// Leaves the other fields as the constructor set them, so a test fills in just the ids its kind
// needs.
Ref<PendingReward> OfKind(int32_t kind)
{
    Ref<PendingReward> reward = ScriptRuntime::New<PendingReward>();
    reward->Kind = kind;
    return reward;
}

// Runs the pop-up in a simulated frame loop with faked animator and input calls. Figure 5 starts
// out discovered and figure 6 does not, which gives the tests one known and one new figure.
class RewardPopupTest : public Game::Figures::PlayerDataTestFixture
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Missions.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        PlayerDataTestFixture::SetUp();
        // Two separate gem entries let the tests tell the singular from the plural: an amount of 1
        // must read "gem" and an amount of 5 "gems".
        m_Host.AddTable("EN", "Common", "<texts><entry key='CURRENCY_MAIN'>coins</entry><entry key='CURRENCY_SECOND_ONE'>gem</entry><entry key='CURRENCY_SECOND_MANY'>gems</entry></texts>");
        m_Host.Install();
        RegisterRandomInternalCalls();
        // Both statics are cleared before the stage is built, because its constructor registers
        // the prefab with the current pool; a reset after that would lose the registration.
        Game::Core::ObjectPool::ResetStatics();
        RewardPopup::ResetStatics();
        Sprite2DToolkit::Sprite2DHost::Install();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        m_Input = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Input->Add<void(ScriptRuntime::Object*, float)>("NuvroEngine.Animator::Update(System.Single)");
        // Reports a press of button 0 alone, and just while Frame holds m_Tapping up.
        m_Input->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", [this](int32_t button) { return button == 0 && m_Tapping; }).Static();

        m_Stage = std::make_unique<Game::Missions::RewardPopupStage>(MakeGameObject("card"));
        m_Root = m_Stage->root;
        m_Prefab = m_Stage->popup;

        // Each figure gets one unlockable numbered 40 plus its id, so figure 5 owns item 45 and
        // figure 6 owns item 46.
        for (int32_t id : {5, 6})
        {
            Ref<Game::Figures::FigureDefinition> definition = m_Figures.RollingDefinition(id, 5, 2);
            definition->Name = System::String::New("figure" + std::to_string(id));
            definition->Unlockables = ScriptRuntime::New<Game::Figures::FigureDefinition::UnlockableList>();
            definition->Unlockables->Add(ScriptRuntime::New<Game::Figures::FigureUnlockable>(40 + id, false));
            m_Sources.figures.push_back(definition);
        }
        // Figure 6 is deliberately left unregistered, so a grant of it takes the new-figure path.
        m_Data->RegisterDiscovery(5);

        m_Missions = std::make_unique<Game::Missions::TestMissionList>();
    }
    void TearDown() override
    {
        // The references to the prefab and its root are dropped before the stage destroys the
        // objects, and the pool's own object goes before its statics are reset. The fakes are
        // removed last, input before animators, the reverse of how SetUp made them.
        m_Missions.reset();
        m_Sources.figures.clear();
        m_Figures.Clear();
        m_Prefab = nullptr;
        m_Root = nullptr;
        m_Stage.reset();
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        RewardPopup::ResetStatics();
        DestroyCreatedGameObjects();
        m_Input.reset();
        m_Animators.reset();
        Sprite2DToolkit::Sprite2DHost::Reset();
        PlayerDataTestFixture::TearDown();
    }

    // A tap lasts exactly one frame: the flag falls again as soon as the loop has run, just as a
    // real button-down is reported in a single frame.
    void Frame(bool tap = false)
    {
        m_Tapping = tap;
        m_Loop.Frame(0.05);
        m_Tapping = false;
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    std::string Card() const { return m_Stage->Card(); }
    // Runs four frames in all, two with the close state half played and two with it at its end, so
    // the next queued card is already up when it returns.
    void Continue() { m_Stage->Continue(*m_Animators, [this] { Frame(); }); }
    // Counts the player's copies of a figure by definition id; entries without a definition are
    // passed over.
    int32_t Owned(int32_t id) const
    {
        int32_t count = 0;
        for (const Ref<Game::Figures::FigureInstance>& figure : *m_Data->get_Figures().Get())
            count += figure->Definition.Get() != nullptr && figure->Definition->Id == id ? 1 : 0;
        return count;
    }

    Game::Core::TestLocalizationHost m_Host;
    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Input;
    bool m_Tapping = false;
    std::unique_ptr<Game::Missions::RewardPopupStage> m_Stage;
    Ref<NuvroEngine::GameObject> m_Root;
    // The pool is given this very object as its free instance, so the tests can compare it with
    // Instance() to see that the pop-up was spawned from the pool.
    Ref<RewardPopup> m_Prefab;
    Game::Figures::TestFigures m_Figures;
    std::unique_ptr<Game::Missions::TestMissionList> m_Missions;
    // The cards' effect sounds.
    Game::Core::RecordingSoundPlayer m_Sounds;
};

TEST_F(RewardPopupTest, RewardsOfOneFrameShareOnePopupAndShowInOrderWithPacksRefused)
{
    // All three rewards are handed over before any frame runs. The first spawns the pop-up, the
    // second is queued with one log line, and the third is refused with its kind number, 3, at the
    // end of the message.
    LogCapture log;
    RewardPopup::ShowReward(Currency(0, 100));
    RewardPopup::ShowReward(Figure(5, 3));
    RewardPopup::ShowReward(OfKind(PendingReward::kNoticeKind));
    ASSERT_EQ(m_Prefab.Get(), RewardPopup::Instance().Get());
    EXPECT_EQ((NuvroEngine::Vector3{5000.0f, 0.0f, 0.0f}), m_Root->transform()->position());
    EXPECT_EQ(1, log.Count(RewardPopup::kQueuedText));
    EXPECT_EQ(1, log.Count(std::string(RewardPopup::kRefusedText) + "3"));
    EXPECT_EQ(1, m_Prefab->queue->Count()) << "the currency is on screen, the figure waits";

    Frame();
    EXPECT_EQ("currency +100 coins", Card());
    Continue();
    EXPECT_EQ("figure figure5", Card());
    Continue();
    // Continue ends with the last card closed; the pop-up needs one more frame to find its queue
    // empty and go back to the pool.
    Frame();
    EXPECT_EQ("none", Card());
    EXPECT_EQ(nullptr, RewardPopup::Instance().Get()) << "back in the pool";
    EXPECT_FALSE(m_Root->activeSelf());

    // Showing a reward after the return proves that the pooled object can be used again, and the
    // amount of 1 covers the singular name.
    RewardPopup::ShowReward(Currency(1, 1));
    EXPECT_EQ(m_Prefab.Get(), RewardPopup::Instance().Get()) << "spawned again";
    Frame();
    EXPECT_EQ("currency +1 gem", Card());
    Continue();
    Frame();
    EXPECT_EQ(nullptr, RewardPopup::Instance().Get());
}

TEST_F(RewardPopupTest, AMissionsTwoCurrenciesShowAsTwoCardsAndAreBothCredited)
{
    Ref<Game::Missions::MissionDefinition> mission = ScriptRuntime::New<Game::Missions::MissionDefinition>();
    mission->id = 12;
    mission->coinReward = 100;
    mission->secondCurrencyReward = 5;
    // The item is set so the test can prove that the pop-up passes over it: two cards are
    // expected, not three.
    mission->rewardItemId = 7;
    m_Missions->list->missions->Add(mission);
    // The balances are read first and compared as differences, so the test does not depend on what
    // the fixture's player starts with.
    const int32_t coins = m_Data->get_Coins();
    const int32_t second = m_Data->get_SecondCurrency();

    RewardPopup::ShowMissionRewards(12);
    Frame();
    EXPECT_EQ("currency +100 coins", Card());
    EXPECT_EQ(coins + 100, m_Data->get_Coins()) << "credited when its card shows";
    Continue();
    EXPECT_EQ("currency +5 gems", Card());
    EXPECT_EQ(second + 5, m_Data->get_SecondCurrency());
    Continue();
    Frame();
    EXPECT_EQ(nullptr, RewardPopup::Instance().Get()) << "the item is not shown here";

    // With no mission 99 in the list nothing is queued, yet a pop-up is spawned; two frames are
    // enough for it to return to the pool.
    RewardPopup::ShowMissionRewards(99);
    Frames(2);
    EXPECT_EQ(nullptr, RewardPopup::Instance().Get()) << "an unknown mission: spawned and pooled at once";
}

TEST_F(RewardPopupTest, FiguresAreGrantedOnTheirCardGrantedThenRevealedOrLeftToTheirDrawer)
{
    // One row per path: the expected card after the first frame, how many copies the pop-up itself
    // adds, and whether the new-figure reveal is opened. A row with granted 0 leaves the adding to
    // whoever drew the figure.
    struct Case
    {
        const char* name;
        int32_t figureId;
        bool randomPick;
        const char* card;
        int32_t granted;
        bool revealed;
    };
    const Case cases[] = {
        {"known", 5, false, "figure figure5", 1, false},
        {"new", 6, false, "none", 1, true},
        {"known, drawn among others", 5, true, "none", 0, true},
    };
    // The cases share one player, so the order counts: figure 5 already has the copy from the
    // first case when the third one starts. That is why the owned count is taken anew in each
    // round.
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Game::Figures::TestNewFigureReveal reveal;
        const int32_t before = Owned(test.figureId);
        RewardPopup::ShowReward(Figure(test.figureId, 4, test.randomPick));
        Frame();
        EXPECT_EQ(test.card, Card());
        EXPECT_EQ(before + test.granted, Owned(test.figureId));
        EXPECT_EQ(test.revealed ? std::vector<int32_t>{test.figureId} : std::vector<int32_t>{}, reveal.shownFigureIds);
        if (test.revealed)
        {
            // The reveal is left open for several frames to show that the pop-up waits for the
            // dismissal and does not time out.
            Frames(3);
            EXPECT_NE(nullptr, RewardPopup::Instance().Get()) << "waits for the reveal";
            reveal.Dismiss();
            Frames(2);
        }
        else
            Continue();
        Frame();
        EXPECT_EQ(nullptr, RewardPopup::Instance().Get());
        EXPECT_EQ(before + test.granted, Owned(test.figureId)) << "granted once";
        // Comes out true for all three rows: figure 5 was registered in SetUp, and figure 6 has to
        // be registered by the time its reveal is over.
        EXPECT_EQ(test.granted != 0 || test.figureId == 5, m_Data->IsDiscovered(test.figureId));
    }
}

TEST_F(RewardPopupTest, AFigureItemCloseOnAnyTapTheOtherCardsOnlyOnContinue)
{
    Game::Missions::TestVariantCardPanels panels;
    // Item 46 is the unlockable SetUp gave to figure 6, while 99 belongs to no figure. The unknown
    // one is queued between two good rewards, so the test sees that skipping it does not stop the
    // queue.
    Ref<PendingReward> variant = OfKind(PendingReward::kFigureItemKind);
    variant->FigureId = 6;
    variant->ItemId = 46;
    Ref<PendingReward> unknown = OfKind(PendingReward::kFigureItemKind);
    unknown->FigureId = 6;
    unknown->ItemId = 99;
    Ref<RewardPopup::RewardList> items = ScriptRuntime::New<RewardPopup::RewardList>();
    items->Add(Currency(0, 20));
    items->Add(unknown);
    items->Add(variant);
    const int32_t coins = m_Data->get_Coins();
    RewardPopup::ShowRewards(items);
    Frame();
    EXPECT_EQ("currency +20 coins", Card());
    // The tap is followed by two idle frames, so a close wrongly started by it would have time to
    // show.
    Frame(true);
    Frames(2);
    EXPECT_EQ("currency +20 coins", Card()) << "a tap is not the continue button";
    Continue();
    EXPECT_EQ("variant", Card()) << "the unknown item is skipped";
    EXPECT_EQ((std::vector<std::string>{"6 46"}), panels.shown);
    Frames(2);
    EXPECT_EQ("variant", Card());
    Frame(true);
    Frame();
    // The "none" entry is the panel being cleared after the tap, so the card does not keep the old
    // item.
    EXPECT_EQ((std::vector<std::string>{"6 46", "none"}), panels.shown);
    EXPECT_EQ(nullptr, RewardPopup::Instance().Get());
    EXPECT_EQ(coins + 20, m_Data->get_Coins());
    EXPECT_FALSE(m_Data->HasAcquiredItem(46)) << "the figure item card grants nothing";
}
} // namespace
