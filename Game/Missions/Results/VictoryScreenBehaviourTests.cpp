// The victory screen: the cards' XP of a reward of 50 (defeated, took part, neither, bench)
// and their places in a centred row; the coins split over the arriving coins (25 over 10
// credits 3 five times and 2 five times, fewer coins than particles 1 each, no particles
// all at once); and a seeded battle end: the cards dealt by the animator's event with the
// set-up's XP, a tap before the arming event and a second tap after it doing nothing, the
// coins credited as they arrive, the session win of a session battle, the defeated
// opponent and the mission progress of the set-up, and the next scene loaded once the
// outro has played.

#include "Game/Missions/Results/VictoryScreenBehaviour.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/TestFigures.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Missions/Model/MissionScreenTestFixture.h"
#include "Game/Missions/Results/LevelUpDisplay.h"
#include "Game/Missions/Results/TestVictoryBattle.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Missions::FigureXpCard;
using Game::Missions::VictoryScreenBehaviour;
using ScriptRuntime::Ref;

// These are static functions of the screen, so the test needs no fixture, scene or player data.
TEST(VictoryScreenRulesTest, CardXpAndPlaces)
{
    // The arguments are the reward, whether the figure was defeated and whether it took part.
    // Defeat is decided first: with both flags true the figure gets 25 of 50, not the full 50.
    EXPECT_EQ(25, VictoryScreenBehaviour::TeamXp(50, true, true)) << "defeated";
    EXPECT_EQ(50, VictoryScreenBehaviour::TeamXp(50, false, true)) << "took part";
    EXPECT_EQ(38, VictoryScreenBehaviour::TeamXp(50, false, false)) << "did not take part";
    EXPECT_EQ(10, VictoryScreenBehaviour::BenchXp(50, false));
    EXPECT_EQ(0, VictoryScreenBehaviour::BenchXp(50, true));
    // A reward of 1 still gives a bench figure 1 XP, so a small reward does not vanish in the
    // division.
    EXPECT_EQ(1, VictoryScreenBehaviour::BenchXp(1, false)) << "rounded up";
    EXPECT_FLOAT_EQ(0.0f, VictoryScreenBehaviour::CardX(0, 1, 100.0f));
    // The places lie evenly around zero, one spacing apart: for four cards the first is at (0 -
    // 1.5) * 100 = -150 and the last at (3 - 1.5) * 100 = 150.
    const float four[] = {-150.0f, -50.0f, 50.0f, 150.0f};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(four[i], VictoryScreenBehaviour::CardX(i, 4, 100.0f)) << i;
}

// Builds an inactive screen with its prompts, reward text and card parent, and fills the two card
// pools by hand. Tests set m_Battle, call Show, and then drive the screen with Event, Frames and
// Tap in place of an animator and a real mouse.
class VictoryScreenBehaviourTest : public Game::Missions::MissionScreenTestFixture
{
protected:
    void SetUp() override
    {
        SetUpScreenScripts();
        // The pool and the level-up display keep static state that outlives a test, so it is
        // cleared before this test fills it.
        Game::Core::ObjectPool::ResetStatics();
        Game::Missions::LevelUpDisplay::ResetStatics();
        Sprite2DToolkit::Sprite2DHost::Install();
        Tweening::TweenHost::EnsureDriver();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The fake reads m_Tapping at the moment of the call, so a test can switch the tap on and
        // off between frames. Buttons other than 0 are never down.
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", [this](int32_t button) { return button == 0 && m_Tapping; }).Static();
        m_Root = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Victory"));
        // The root is inactive while the screen is added and its parts are wired, so a test can
        // call Show first and activate the finished screen afterwards.
        m_Root->SetActive(false);
        m_Screen = m_Root->AddComponent<VictoryScreenBehaviour>();
        m_Screen->promptA = Part(m_Root, "PromptA");
        m_Screen->promptB = Part(m_Root, "PromptB");
        m_Screen->rewardText = Part(m_Root, "Reward")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        m_Screen->cardParent = Part(m_Root, "Cards")->transform();
        for (const char* pool : {"VictoryTeamCard", "VictoryBenchCard"})
        {
            Game::Core::ObjectPool::Pool cards{pool, nullptr, {}};
            // The tests deal at most three cards from one pool, so four free cards are enough.
            for (int32_t i = 0; i < 4; ++i)
            {
                Ref<NuvroEngine::GameObject> card = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(pool));
                card->SetActive(false);
                card->AddComponent<FigureXpCard>();
                // Kept here as well as in the pool, so that TearDown can destroy each card
                // wherever the screen has put it.
                m_Cards.push_back(card);
                cards.free.push_back(card);
            }
            // The first free card doubles as the prefab, so the pool has no separate prefab object
            // to destroy.
            cards.prefab = cards.free[0];
            // Added only once the list and the prefab are filled, because push_back stores a copy
            // and later changes to the local pool would be lost.
            Game::Core::ObjectPool::Instance()->m_Pools.push_back(cards);
        }
        m_Definition = m_Figures.Definition(7);
    }
    // The screen and its cards go first, then the pool and its statics, then the tweens and
    // figures. The engine fakes are removed only after the game objects, so they still answer
    // while objects are being destroyed, and the base fixture comes last.
    void TearDown() override
    {
        m_Screen = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Root.Get());
        for (const Ref<NuvroEngine::GameObject>& card : m_Cards)
            NuvroEngine::Object::DestroyImmediate(card.Get());
        m_Cards.clear();
        // The instance is looked up again and may be null; its game object has to be destroyed
        // before ResetStatics.
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        Tweening::TweenHost::Reset();
        m_Figures.Clear();
        DestroyCreatedGameObjects();
        m_Fakes.reset();
        Sprite2DToolkit::Sprite2DHost::Reset();
        PlayerDataTestFixture::TearDown();
    }
    static Ref<NuvroEngine::GameObject> Part(const Ref<NuvroEngine::GameObject>& parent, const char* name)
    {
        Ref<NuvroEngine::GameObject> made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        made->transform()->SetParent(parent->transform(), false);
        return made;
    }
    // A figure of the player, in the team or on the bench.
    Ref<Game::Figures::FigureInstance> Own(bool inTeam)
    {
        m_Data->AddFigure(m_Definition);
        // The new figure is read back as the last of the list, so this relies on AddFigure
        // appending. A figure that is not added to the team counts as bench.
        Ref<Game::Figures::FigureInstance> figure = (*m_Data->get_Figures())[m_Data->get_Figures()->Count() - 1];
        if (inTeam)
            m_Data->AddToTeam(figure);
        return figure;
    }
    // Hands the screen the event directly, as no animator plays in these tests; the screen tells
    // events apart by the string parameter.
    void Event(const char* name)
    {
        Ref<NuvroEngine::AnimationEvent> fired = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
        fired->set_stringParameter(System::String::New(name));
        m_Screen->OnAnimationEvent(fired);
    }
    void Frames(double seconds)
    {
        // The small margin absorbs rounding in the summed steps: Frames(1.0 / 60.0) runs exactly
        // one frame, and Frames(1.0) does not slip into a 61st.
        for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0)
        {
            m_Loop.Frame(1.0 / 60.0);
            // A press counts for one frame only, so a long run after a tap does not tap again on
            // each frame.
            m_Tapping = false;
        }
    }
    void Tap()
    {
        m_Tapping = true;
        Frames(1.0 / 60.0);
    }

    // Supplies what the screen asks about the battle: who took part, the coin reward, the progress
    // and opponent keys and the next scene. Tests fill it before calling Show.
    Game::Missions::TestVictoryBattle m_Battle;
    Game::FrontEnd::RecordingSceneLoader m_Loader;
    Ref<Game::Figures::FigureDefinition> m_Definition;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Ref<VictoryScreenBehaviour> m_Screen;
    std::vector<Ref<NuvroEngine::GameObject>> m_Cards;
    bool m_Tapping = false;
};

TEST_F(VictoryScreenBehaviourTest, TheCoinsAreSplitOverTheArrivingCoins)
{
    struct Case
    {
        int32_t coins;
        int32_t maximum;
        std::vector<int32_t> credits;
    };
    // 25 over 10 is 2 each with 5 left over, so the first five arrivals credit 3 and the rest 2,
    // 15 + 10 = 25. 7 over 10 needs only seven arrivals, and a maximum of 0 makes one arrival
    // credit all 30.
    for (const Case& row : {Case{25, 10, {3, 3, 3, 3, 3, 2, 2, 2, 2, 2}}, Case{7, 10, {1, 1, 1, 1, 1, 1, 1}}, Case{30, 0, {30}}})
    {
        const VictoryScreenBehaviour::CoinShares shares = VictoryScreenBehaviour::SharesOf(row.coins, row.maximum);
        // The shares are written straight into the screen's fields, so arrivals can be counted
        // without playing the outro.
        m_Screen->coinsPerParticle = shares.perCoin;
        m_Screen->extraCoins = shares.extra;
        std::vector<int32_t> credits;
        int32_t total = 0;
        for (size_t arrival = 0; arrival < row.credits.size(); ++arrival)
        {
            // The balance carries over from row to row, so each credit is measured as a
            // difference.
            const int32_t before = m_Data->get_Coins();
            m_Screen->OnCoinArrived();
            credits.push_back(m_Data->get_Coins() - before);
            total += credits.back();
        }
        EXPECT_EQ(row.credits, credits) << row.coins << " over " << row.maximum;
        // The shares must add up to the reward, so that no coin is lost or made up by the
        // division.
        EXPECT_EQ(row.coins, total);
    }
}

TEST_F(VictoryScreenBehaviourTest, ASeededBattleEndDealsTheCardsArmsOneTapCreditsTheCoinsAndLoadsTheNextScene)
{
    // The three team figures cover the three XP cases in the order the cards are checked below:
    // took part, defeated, and neither.
    Ref<Game::Figures::FigureInstance> fought = Own(true);
    Ref<Game::Figures::FigureInstance> defeated = Own(true);
    Ref<Game::Figures::FigureInstance> watched = Own(true);
    Ref<Game::Figures::FigureInstance> bench = Own(false);
    defeated->CurrentHealth = 0;
    // The defeated figure is listed as having taken part too, so its 25 XP below shows that defeat
    // outweighs taking part.
    m_Battle.tookPart = {fought->Uid, defeated->Uid};
    m_Battle.kind = 3;
    m_Battle.coinReward = 25;
    m_Battle.progressKey = "WinOnline";
    m_Battle.opponentKey = "Rook";
    m_Battle.nextScene = "Lobby";
    const int32_t coins = m_Data->get_Coins();
    // Drops calls recorded before the screen is shown, so the comparison below sees only the
    // victory's own progress.
    m_Missions.calls.clear();

    // The set-up is a plain object whose content plays no part here; the values come from
    // m_Battle. What matters is that it is not null, as the next test shows.
    m_Screen->Show(m_Data, ScriptRuntime::New<ScriptRuntime::Object>(), VictoryScreenBehaviour::kNormalMode);
    m_Root->SetActive(true);
    EXPECT_EQ("25", m_Screen->rewardText->Text().Text());
    ASSERT_EQ(1, m_Screen->benchFigures->Count());
    EXPECT_EQ((std::vector<std::string>{"progress WinOnline 1"}), m_Missions.calls);
    EXPECT_TRUE(m_Data->IsKeyMarked("Rook")) << "the opponent is recorded as defeated";

    // This tap must not be remembered either: the prompt is still up, and the arming event only
    // comes later.
    Tap();
    EXPECT_TRUE(m_Screen->promptA->activeSelf()) << "a tap before the arming event does nothing";
    Event(VictoryScreenBehaviour::kCardsEvent);
    // One second is enough for the cards to be dealt and reach their places before the positions
    // are compared.
    Frames(1.0);
    EXPECT_EQ((std::vector<int32_t>{3}), m_Battle.sessionWins);
    ASSERT_EQ(3, m_Screen->teamCards->Count());
    ASSERT_EQ(1, m_Screen->benchCards->Count());
    struct Dealt
    {
        const Ref<FigureXpCard>& card;
        float x, y, z;
        int32_t xp;
    };
    // Three team cards spaced 100 apart stand at -100, 0 and 100, and the single bench card is
    // centred in its own row. The XP values are those of a reward of 50: 50, 25, 38 and 10.
    for (const Dealt& row : {Dealt{(*m_Screen->teamCards)[0], -100.0f, 140.0f, 0.0f, 50}, Dealt{(*m_Screen->teamCards)[1], 0.0f, 140.0f, 0.0f, 25},
                             Dealt{(*m_Screen->teamCards)[2], 100.0f, 140.0f, 0.0f, 38}, Dealt{(*m_Screen->benchCards)[0], 0.0f, 60.0f, -30.0f, 10}})
    {
        EXPECT_EQ((NuvroEngine::Vector3{row.x, row.y, row.z}), row.card->transform()->localPosition());
        EXPECT_EQ(row.xp, row.card->xpGain);
        EXPECT_TRUE(row.card->gameObject()->activeSelf());
    }
    EXPECT_EQ(bench.Get(), (*m_Screen->benchCards)[0]->get_Figure().Get());

    Event(VictoryScreenBehaviour::kTapReadyEvent);
    Tap();
    EXPECT_FALSE(m_Screen->promptA->activeSelf());
    EXPECT_FALSE(m_Screen->promptB->activeSelf());
    EXPECT_EQ(coins + 25, m_Data->get_Coins()) << "no coin particles: the reward at once";
    Tap();
    // Five seconds let the outro finish. The load count below also shows that the second tap did
    // not start a second outro.
    Frames(5.0);
    EXPECT_EQ(coins + 25, m_Data->get_Coins()) << "a second tap does nothing";
    ASSERT_EQ(1u, m_Loader.Count());
    EXPECT_EQ("Lobby", m_Loader.Last().sceneName);
}

TEST_F(VictoryScreenBehaviourTest, TheScriptedModeIgnoresTheEventsAndAVictoryWithoutASetUpGivesNoXp)
{
    Own(true);
    m_Battle.kind = 3;
    m_Battle.opponentKey = "Rook";
    m_Battle.progressKey = "WinOnline";
    m_Missions.calls.clear();
    // The battle has an opponent, a progress key and a kind just as in the seeded test, so the
    // mode alone makes the difference.
    m_Screen->Show(m_Data, ScriptRuntime::New<ScriptRuntime::Object>(), VictoryScreenBehaviour::kScriptedMode);
    EXPECT_FALSE(m_Data->IsKeyMarked("Rook")) << "a scripted battle's opponent is not recorded";
    m_Root->SetActive(true);
    EXPECT_FALSE(m_Screen->promptA->activeSelf());
    Event(VictoryScreenBehaviour::kCardsEvent);
    Event(VictoryScreenBehaviour::kTapReadyEvent);
    // Both events have been sent by now, so a normal screen would be armed. Here the tap starts
    // nothing: no cards are dealt and no scene is loaded.
    Tap();
    Frames(1.0);
    EXPECT_EQ(0, m_Screen->teamCards->Count());
    EXPECT_EQ(0u, m_Loader.Count());

    // A normal victory without a set-up: no XP, no session win nor mission step, and the
    // scene of a battle without a set-up.
    m_Screen->Show(m_Data, nullptr, VictoryScreenBehaviour::kNormalMode);
    // The same screen, still active, now follows the events, so the second Show has replaced the
    // scripted mode.
    Event(VictoryScreenBehaviour::kCardsEvent);
    Frames(1.0);
    ASSERT_EQ(1, m_Screen->teamCards->Count());
    EXPECT_EQ(0, (*m_Screen->teamCards)[0]->xpGain);
    // m_Battle still has kind 3 and both keys, so these three checks show that the missing set-up
    // alone holds back the session win, the mission step and the opponent's mark.
    EXPECT_TRUE(m_Battle.sessionWins.empty());
    EXPECT_TRUE(m_Missions.calls.empty());
    EXPECT_FALSE(m_Data->IsKeyMarked("Rook"));
    Event(VictoryScreenBehaviour::kTapReadyEvent);
    Tap();
    Frames(5.0);
    // The count covers both parts of the test, so the scripted part has added no load.
    ASSERT_EQ(1u, m_Loader.Count());
    EXPECT_EQ("Map", m_Loader.Last().sceneName);
}
} // namespace
