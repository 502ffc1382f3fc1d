// The level-up display: the offers of a level (the level's own upgrades but those taken,
// else random stats without stat 2 or the stat upgraded last, each while its list and its
// maximum allow), a stat card's gain capped at the maximum, the deal's places and the
// single-card prefab, one choice per gained level before the next figure, the next figure's
// continued entry without the level-up sound, the raised models, and levels that offer
// nothing passed over so the display always ends.

#include "Game/Missions/Results/LevelUpDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Missions/Model/MissionScreenTestFixture.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Figures::FigureDefinition;
using Game::Figures::FigureInstance;
using Game::Figures::FigureUpgrade;
using Game::Figures::TestFigures;
using Game::Missions::LevelUpCard;
using Game::Missions::LevelUpDisplay;
using ScriptRuntime::Ref;

// Keeps just the stats, without order or repeats, because a roll may deal them in any order. Two
// offers of one stat would merge here, so the number of offers has to be checked apart from the
// set.
std::set<int32_t> OfferedStats(const LevelUpDisplay::OptionList& offers)
{
    std::set<int32_t> stats;
    for (const Ref<FigureUpgrade>& offer : offers)
        stats.insert(offer->StatType);
    return stats;
}

// Builds a display and its cards by hand around a fake animator, a fake resource load and a
// recording sound player. The tests then play the animators' part themselves: they send the
// markers, run frames for the coroutines and click cards, and read the result from the recorded
// plays and sounds.
class LevelUpDisplayTest : public Game::Missions::MissionScreenTestFixture
{
protected:
    void SetUp() override
    {
        SetUpScreenScripts();
        RegisterRandomInternalCalls();
        // A fixed seed makes the rolls the same on each run.
        NuvroEngine::Random::InitState(20270104);
        // The pool and the current display live in statics that outlast a test, so both are
        // cleared before anything is built here and again in TearDown.
        Game::Core::ObjectPool::ResetStatics();
        LevelUpDisplay::ResetStatics();
        Sprite2DToolkit::Sprite2DHost::Install();
        Tweening::TweenHost::EnsureDriver();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<ScriptRuntime::Object*(ScriptRuntime::Object*, ScriptRuntime::Object*)>(
                   "NuvroEngine.Resources::Load",
                   [this](ScriptRuntime::Object* path, ScriptRuntime::Object*) -> ScriptRuntime::Object* {
                       // One path yields the model and any other yields null, so a definition
                       // without this path gets no prefab from the load. The template is read when
                       // the call comes, which is why it may be created after the fake is added.
                       return System::String::Utf8Of(Ref<System::String>(static_cast<System::String*>(path))) == kModelPath ? m_ModelTemplate.Get() : nullptr;
                   })
            .Static();
        m_Fakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)", [](ScriptRuntime::Object*) { return -1; }).Static();

        m_ModelTemplate = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Model"));
        m_ModelTemplate->SetActive(false);
        m_Root = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("LevelUpDisplay"));
        // Inactive before the component is added, so that the display does not wake while its
        // animators, anchor and labels are still null. Awake is called by hand once they are set.
        m_Root->SetActive(false);
        m_Display = m_Root->AddComponent<LevelUpDisplay>();
        m_Display->screenAnimator = AnimatorOn("screen");
        m_Display->figureAnimator = AnimatorOn("figure");
        // The anchor gets a parent of its own because the model is expected beside the anchor,
        // under the same parent, and not beneath it.
        Ref<NuvroEngine::GameObject> stage = Part(m_Root, "Stage");
        m_Display->modelAnchor = Part(stage, "Anchor")->transform();
        // Three different numbers, so that a swapped axis or a raised height shows in the model's
        // position.
        m_Display->modelAnchor->set_localPosition(NuvroEngine::Vector3{1.0f, 2.0f, 3.0f});
        m_Display->nameLabel = Part(m_Root, "Name")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        m_Display->levelLabel = Part(m_Root, "Level")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        m_Display->Awake();
        // One pool per card prefab; the second name is the first with the single-card suffix. Each
        // holds three cards, the most a level can offer, so a deal can be met from the free cards
        // as long as the earlier ones have come back.
        for (const char* pool : {"LevelUpCard", "LevelUpCardSingle"})
        {
            Game::Core::ObjectPool::Pool cards{pool, nullptr, {}};
            for (int32_t i = 0; i < 3; ++i)
                cards.free.push_back(MakeCard(pool));
            // The prefab is one of the free cards themselves, so it can only be set after they are
            // made.
            cards.prefab = cards.free[0];
            Game::Core::ObjectPool::Instance()->m_Pools.push_back(cards);
        }
    }
    // The display goes first, while its cards and the pool still exist, and the pool's object goes
    // before the statics that lead to it are cleared. The fake calls are released only after the
    // objects, since destroying these may still reach them.
    void TearDown() override
    {
        m_Display = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Root.Get());
        for (const Ref<NuvroEngine::GameObject>& card : m_Cards)
            NuvroEngine::Object::DestroyImmediate(card.Get());
        m_Cards.clear();
        NuvroEngine::Object::DestroyImmediate(m_ModelTemplate.Get());
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        LevelUpDisplay::ResetStatics();
        Tweening::TweenHost::Reset();
        m_Figures.Clear();
        DestroyCreatedGameObjects();
        m_Fakes.reset();
        m_Animators.reset();
        Sprite2DToolkit::Sprite2DHost::Reset();
        PlayerDataTestFixture::TearDown();
    }

    // Makes an inactive card with a button, an icon and three labels. The animator, the ability
    // frame and the two extra icons stay null, so whatever the tests run on a card has to work
    // without them. The object is also kept in m_Cards, as TearDown destroys the cards from there.
    Ref<NuvroEngine::GameObject> MakeCard(const char* name)
    {
        Ref<NuvroEngine::GameObject> object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        object->SetActive(false);
        Ref<LevelUpCard> card = object->AddComponent<LevelUpCard>();
        card->button = object->AddComponent<Sprite2DToolkit::UIItemComponent>();
        card->icon = Part(object, "Icon")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        card->titleLabel = Part(object, "Title")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        card->valueLabel = Part(object, "Value")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        card->detailLabel = Part(object, "Detail")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        m_Cards.push_back(object);
        return object;
    }
    static Ref<NuvroEngine::GameObject> Part(const Ref<NuvroEngine::GameObject>& parent, const char* name)
    {
        Ref<NuvroEngine::GameObject> made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        made->transform()->SetParent(parent->transform(), false);
        return made;
    }
    // The animator is allocated directly rather than added as a component, then connected by hand
    // to the transform of a new game object. Its plays are looked up by the animator object, so
    // the screen's and the figure's stay apart.
    Ref<NuvroEngine::Animator> AnimatorOn(const char* name)
    {
        Ref<NuvroEngine::Animator> animator(static_cast<NuvroEngine::Animator*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::Animator>())));
        Scripting::ConnectScriptingWrapper(animator.Get(), TransformOf(MakeGameObject(name)));
        return animator;
    }
    // A figure of a rolling definition at the level with the upgrades taken (rank 1 plus one
    // per upgrade).
    Ref<FigureInstance> Figure(const Ref<FigureDefinition>& definition, int32_t level)
    {
        // Each figure gets the next id, so two figures of one test are never taken for the same
        // one.
        return m_Figures.Owned(definition, ++m_Uid, level);
    }
    // Sends a marker to the second event source if asked, else to the first. The tests send the
    // closed marker through both, as either one has to be understood.
    static void Marker(const Ref<LevelUpDisplay>& display, const char* text, bool second)
    {
        Ref<NuvroEngine::AnimationEvent> marker = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
        marker->set_stringParameter(System::String::New(text));
        second ? display->OnEventB(marker) : display->OnEventA(marker);
    }
    // Steps the loop at 60 frames a second until the time is covered; waits and tweens move on
    // only here, so nothing timed happens between two calls.
    void Frames(double seconds)
    {
        for (double t = 0.0; t < seconds; t += 1.0 / 60.0)
            m_Loop.Frame(1.0 / 60.0);
    }
    // Fires the deal marker and lets the deal run out.
    void Deal()
    {
        Marker(m_Display, LevelUpDisplay::kDealMarker, true);
        // Has to outlast the dealing of three cards and the step that makes them touchable. With a
        // longer deal the clicks that follow would come too early.
        Frames(0.5);
    }
    // Lists the states played since the animator was made, not since the last look, so a test that
    // shows several figures sees the plays add up.
    std::vector<std::string> PlaysOf(const Ref<NuvroEngine::Animator>& animator)
    {
        std::vector<std::string> names;
        for (const NuvroEngine::TestAnimatorCalls::PlayCall& call : m_Animators->Of(animator.Get()).plays)
            names.push_back(call.stateName);
        return names;
    }
    std::vector<std::string> Sounds() const
    {
        std::vector<std::string> names;
        for (const Game::Core::SoundPlayRequest& request : m_Sounds.m_Requests)
            names.push_back(request.name);
        return names;
    }

    static constexpr const char* kModelPath = "Models/Figure";
    Game::Core::RecordingSoundPlayer m_Sounds;
    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Ref<NuvroEngine::GameObject> m_ModelTemplate;
    Ref<LevelUpDisplay> m_Display;
    std::vector<Ref<NuvroEngine::GameObject>> m_Cards;
    int32_t m_Uid = 0;
};

TEST_F(LevelUpDisplayTest, ALevelOffersItsUpgradesNotTakenElseRandomStatsWithoutStatTwoOrTheStatUpgradedLast)
{
    // The upgrade ids used below follow the stat: 1000 and 1001 are the two of stat 0, 1300 and
    // 1301 those of stat 3, and 1400 is the first of stat 4.
    Ref<FigureDefinition> rolling = m_Figures.RollingDefinition(5, 5, 2);
    Ref<FigureInstance> fresh = Figure(rolling, 2);
    const Ref<Game::Figures::LevelEntry> level2 = rolling->Progression->GetLevel(2);
    // A fresh figure has four candidates, stats 0, 1, 3 and 4, for three places, so the outcome
    // depends on the roll. Several seeds make it unlikely that a wrongly admitted stat 2 stays
    // unseen.
    for (int32_t seed = 1; seed <= 8; ++seed)
    {
        NuvroEngine::Random::InitState(seed);
        const LevelUpDisplay::OptionList offers = LevelUpDisplay::Offers(*fresh.Get(), *level2.Get());
        EXPECT_EQ(3u, offers.size()) << seed;
        EXPECT_EQ(0u, OfferedStats(offers).count(Game::Figures::kStatSpeed)) << "stat 2 is never rolled; seed " << seed;
    }

    // The critical stat upgraded last: health, strength and dodge, the next of each list.
    Ref<FigureInstance> raised = Figure(rolling, 2);
    // With stat 3 out as the last upgraded, exactly three candidates remain for three places, so
    // the expected set holds whatever the roll.
    raised->UnlockUpgrade(rolling->Progression->FindUnlock(1300));
    const LevelUpDisplay::OptionList afterCritical = LevelUpDisplay::Offers(*raised.Get(), *level2.Get());
    EXPECT_EQ((std::set<int32_t>{0, 1, 4}), OfferedStats(afterCritical));

    // Health's list used up and strength at its maximum: only dodge is left beside critical.
    raised->UnlockUpgrade(rolling->Progression->FindUnlock(1000));
    raised->UnlockUpgrade(rolling->Progression->FindUnlock(1001));
    // Setting the maximum to the value already shown leaves strength no room, although its list
    // still has upgrades.
    rolling->StatMaxStrength = raised->GetShownStat(Game::Figures::kStatStrength);
    // Makes critical the last upgraded stat again. Without this step health would be the last one,
    // and critical could return to the offers with 1301.
    raised->UnlockUpgrade(rolling->Progression->FindUnlock(1301));
    const LevelUpDisplay::OptionList exhausted = LevelUpDisplay::Offers(*raised.Get(), *level2.Get());
    EXPECT_EQ((std::set<int32_t>{4}), OfferedStats(exhausted)) << "critical upgraded last, health used up, strength at its maximum";
    ASSERT_EQ(1u, exhausted.size());
    EXPECT_EQ(1400, exhausted[0]->Id);

    // A level's own upgrades come first, the taken ones left out; without them and without
    // random stats a level offers nothing.
    Ref<Game::Figures::LevelEntry> authored = ScriptRuntime::New<Game::Figures::LevelEntry>(0, 100);
    // Of these three only 7 may come through. Upgrade 8, made with false as its last argument, is
    // left out although the figure never took it, and 9 is taken below.
    authored->Unlocks->Add(TestFigures::Upgrade(7, FigureUpgrade::kHeldItemSlotUpgrade));
    authored->Unlocks->Add(TestFigures::Upgrade(8, FigureUpgrade::kAbilityUpgrade, 0, 0, false));
    authored->Unlocks->Add(TestFigures::Upgrade(9, FigureUpgrade::kSecondSlotUpgrade));
    // Rolling is switched on to show that it adds no stats while the level has an upgrade of its
    // own to offer.
    authored->Enabled = true;
    // A separately made upgrade with the same id, so what was taken cannot be recognised by object
    // identity.
    raised->UnlockUpgrade(TestFigures::Upgrade(9, FigureUpgrade::kSecondSlotUpgrade));
    const LevelUpDisplay::OptionList own = LevelUpDisplay::Offers(*raised.Get(), *authored.Get());
    ASSERT_EQ(1u, own.size());
    EXPECT_EQ(7, own[0]->Id);
    authored->Unlocks->Clear();
    authored->Enabled = false;
    EXPECT_TRUE(LevelUpDisplay::Offers(*raised.Get(), *authored.Get()).empty());
}

TEST_F(LevelUpDisplayTest, AStatCardShowsItsGainUpToTheMaximum)
{
    Ref<FigureDefinition> rolling = m_Figures.RollingDefinition(5, 5, 2);
    Ref<FigureInstance> figure = Figure(rolling, 2);
    const int32_t shown = figure->GetShownStat(Game::Figures::kStatStrength);
    struct Case
    {
        int32_t maximum;
        int32_t gain;
    };
    // The option adds 5 in each row: with room for 2 the gain is 2, with room for 10 it is the
    // full 5, and at the maximum it is 0.
    for (const Case& row : {Case{shown + 2, 2}, Case{shown + 10, 5}, Case{shown, 0}})
    {
        rolling->StatMaxStrength = row.maximum;
        EXPECT_EQ(row.gain, LevelUpCard::StatGain(*figure.Get(), *TestFigures::Upgrade(1, FigureUpgrade::kStatUpgrade, Game::Figures::kStatStrength, 5).Get()))
            << "maximum " << row.maximum;
    }
    Ref<LevelUpCard> card = ScriptRuntime::Ref<NuvroEngine::GameObject>(m_Cards[0])->GetComponent<LevelUpCard>();
    // The last row above left the maximum at the shown value, which would make the gain 0; room
    // for 2 is needed for the label to read +2.
    rolling->StatMaxStrength = shown + 2;
    card->Setup(figure, TestFigures::Upgrade(1, FigureUpgrade::kStatUpgrade, Game::Figures::kStatStrength, 5));
    EXPECT_EQ("+2", card->valueLabel->Text().Text());
    // The detail line gives the stat as it is before the upgrade. The # signs are how the test
    // localization marks a key.
    EXPECT_EQ("#StatName_Strength#: " + std::to_string(shown), card->detailLabel->Text().Text());
}

TEST_F(LevelUpDisplayTest, CardsAreDealtSideBySideAndASingleOfferComesFromItsOwnPrefab)
{
    struct Case
    {
        int32_t offers;
        std::vector<float> places;
        const char* prefab;
    };
    // Neighbours stand 104 apart and the row is centred on 0: card i of n is at (i - (n - 1) / 2)
    // * 104, so two cards stand at -52 and 52.
    for (const Case& row : {Case{3, {-104.0f, 0.0f, 104.0f}, "LevelUpCard"}, Case{2, {-52.0f, 52.0f}, "LevelUpCard"}, Case{1, {0.0f}, "LevelUpCardSingle"}})
    {
        Ref<FigureDefinition> definition = m_Figures.RollingDefinition(10 + row.offers, 3, 2);
        Ref<Game::Figures::LevelEntry> level2 = definition->Progression->GetLevel(2);
        // With rolling off, the number of cards is exactly the number of upgrades added here.
        level2->Enabled = false;
        for (int32_t i = 0; i < row.offers; ++i)
            level2->Unlocks->Add(TestFigures::Upgrade(50 + i, FigureUpgrade::kStatUpgrade, i, 1));
        Ref<FigureInstance> figure = Figure(definition, 2);
        m_Display->Enqueue(figure);
        m_Display->ShowNext();
        Deal();
        ASSERT_EQ(row.offers, m_Display->cards->Count()) << row.offers;
        for (int32_t i = 0; i < row.offers; ++i)
        {
            const Ref<LevelUpCard>& card = (*m_Display->cards)[i];
            EXPECT_EQ((NuvroEngine::Vector3{row.places[static_cast<size_t>(i)], 0.0f, -400.0f}), card->transform()->localPosition());
            EXPECT_EQ(row.prefab, System::String::Utf8Of(card->gameObject()->name()));
            EXPECT_TRUE(card->button->Item().Enabled()) << "touchable once all are dealt";
        }
        (*m_Display->cards)[0]->button->Item().SimulateClick();
        // Covers the 1.5 seconds after a choice and the 1 second in which the cards leave. The
        // cards must be back before the next row, since three and then two would exceed the pool's
        // three.
        Frames(3.0);
        EXPECT_EQ(0, m_Display->cards->Count()) << "back in the pool";
        Marker(m_Display, LevelUpDisplay::kClosedMarker, false);
    }
}

TEST_F(LevelUpDisplayTest, EachGainedLevelGetsAChoiceBeforeTheNextFigureEntersWithoutTheLevelUpSound)
{
    Ref<FigureDefinition> first = m_Figures.RollingDefinition(30, 5, 3);
    Ref<FigureDefinition> second = m_Figures.RollingDefinition(31, 5, 3);
    first->DisplayPrefabName = System::String::New(kModelPath);
    second->DisplayPrefabName = System::String::New(kModelPath);
    // At level 3 with rank 1 this figure has two choices to make, for levels 2 and 3; the other,
    // at level 2, has one.
    Ref<FigureInstance> twice = Figure(first, 3);
    Ref<FigureInstance> once = Figure(second, 2);
    m_Display->Enqueue(twice);
    m_Display->Enqueue(once);
    m_Display->Enqueue(twice);
    EXPECT_EQ(2, m_Display->pending->Count()) << "a figure is queued once";

    m_Display->ShowNext();
    EXPECT_TRUE(m_Root->activeSelf());
    ASSERT_NE(nullptr, m_Display->model.Get());
    // The anchor's height of 2 plus the raise of 0.4. The second figure, of definition 31, is not
    // raised and stands at 2.
    EXPECT_EQ((NuvroEngine::Vector3{1.0f, 2.4f, 3.0f}), m_Display->model->transform()->localPosition()) << "figure 30 stands higher";
    EXPECT_EQ(m_Display->modelAnchor->parent().Get(), m_Display->model->transform()->parent().Get());
    EXPECT_EQ("#REWARD_LEVEL# 3", m_Display->levelLabel->Text().Text());
    ASSERT_EQ(1u, m_Animators->Of(m_Display->figureAnimator.Get()).plays.size());
    EXPECT_EQ(0.0f, m_Animators->Of(m_Display->figureAnimator.Get()).plays[0].normalizedTime);
    EXPECT_EQ((std::vector<std::string>{LevelUpDisplay::kLevelUpSound}), Sounds());
    EXPECT_FLOAT_EQ(LevelUpDisplay::kLevelUpSoundDelay, m_Sounds.m_Requests[0].delay);

    for (int32_t choice = 0; choice < 2; ++choice)
    {
        // Only a figure's first cards wait for the marker. Those for its next level are dealt by
        // themselves after the choice, so here the frames just let that deal finish.
        if (choice == 0)
            Deal();
        else
            Frames(0.5);
        ASSERT_EQ(3, m_Display->cards->Count()) << "choice " << choice;
        (*m_Display->cards)[1]->button->Item().SimulateClick();
        (*m_Display->cards)[1]->button->Item().SimulateClick();
        // The rank starts at 1 and grows by one per choice: 2 after the first, 3 after the second.
        // The second click on the same card must not count.
        EXPECT_EQ(1 + choice + 1, twice->UpgradeCounter) << "one upgrade per click on one card";
        Frames(2.6);
    }
    EXPECT_EQ(3, twice->UpgradeCounter);
    EXPECT_EQ(1, m_Display->pending->Count()) << "the first figure is done";
    // One entry and one exit for two choices: the figure stays on stage between its levels.
    EXPECT_EQ((std::vector<std::string>{LevelUpDisplay::kEntryState, LevelUpDisplay::kOutState}), PlaysOf(m_Display->figureAnimator));
    EXPECT_TRUE(PlaysOf(m_Display->screenAnimator).empty()) << "the display stays for the next figure";
    EXPECT_EQ(LevelUpDisplay::kNextFigureSound, Sounds().back());

    const size_t soundsBefore = m_Sounds.m_Requests.size();
    Marker(m_Display, LevelUpDisplay::kClosedMarker, true);
    EXPECT_EQ(once.Get(), m_Display->figure.Get());
    EXPECT_EQ((NuvroEngine::Vector3{1.0f, 2.0f, 3.0f}), m_Display->model->transform()->localPosition());
    // A later figure starts its entry animation part of the way in, where the first one started at
    // 0.
    EXPECT_FLOAT_EQ(LevelUpDisplay::kContinuedEntryTime, m_Animators->Of(m_Display->figureAnimator.Get()).plays.back().normalizedTime);
    EXPECT_EQ(soundsBefore, m_Sounds.m_Requests.size()) << "no level-up sound for a later figure";
    Deal();
    (*m_Display->cards)[0]->button->Item().SimulateClick();
    Frames(2.6);
    EXPECT_EQ(0, m_Display->pending->Count());
    EXPECT_EQ((std::vector<std::string>{LevelUpDisplay::kOutState}), PlaysOf(m_Display->screenAnimator)) << "the last figure ends the display";
    Marker(m_Display, LevelUpDisplay::kClosedMarker, false);
    EXPECT_FALSE(m_Root->activeSelf());
}

TEST_F(LevelUpDisplayTest, LevelsThatOfferNothingArePassedOverAndTheDisplayStillEnds)
{
    // Level 2 offers nothing and rolls nothing; level 3 offers one upgrade.
    Ref<FigureDefinition> definition = m_Figures.RollingDefinition(40, 4, 2);
    definition->Progression->GetLevel(2)->Enabled = false;
    Ref<Game::Figures::LevelEntry> level3 = definition->Progression->GetLevel(3);
    level3->Enabled = false;
    level3->Unlocks->Add(TestFigures::Upgrade(77, FigureUpgrade::kHeldItemSlotUpgrade));
    // The one choice brings the rank to 2 while the level is 3, so the display must count the
    // level passed over to know that the figure is done.
    Ref<FigureInstance> figure = Figure(definition, 3);
    m_Display->Enqueue(figure);
    m_Display->ShowNext();
    Deal();
    ASSERT_EQ(1, m_Display->cards->Count()) << "level 2 passed over";
    EXPECT_EQ(77, (*m_Display->cards)[0]->option->Id);
    (*m_Display->cards)[0]->button->Item().SimulateClick();
    Frames(2.6);
    EXPECT_EQ((std::vector<std::string>{LevelUpDisplay::kOutState}), PlaysOf(m_Display->screenAnimator));

    // A figure none of whose levels offers anything ends the display at its deal.
    Ref<FigureDefinition> bare = m_Figures.RollingDefinition(41, 4, 0);
    // Rolling is still on for these levels, but the definition has no stat upgrades to roll from,
    // so they come out empty all the same.
    Ref<FigureInstance> stuck = Figure(bare, 3);
    m_Display->Enqueue(stuck);
    m_Display->ShowNext();
    Deal();
    EXPECT_EQ(0, m_Display->cards->Count());
    EXPECT_EQ(0, m_Display->pending->Count());
    // One exit from the figure before and one from this one, as the plays add up over the test.
    EXPECT_EQ(2u, PlaysOf(m_Display->screenAnimator).size()) << "the display plays out";
}
} // namespace
