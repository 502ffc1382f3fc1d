// The reward screen: a mission's entries in order with levels and packs, figure rewards
// drawn among alternatives, the currency cards' names, the figure card against the reveal
// of a new figure with its counter, Close and FinishAndReload once each, the map left alone
// outside it, the save written while saving is off, and a loadout item owned and equipped.

#include "Game/Missions/Rewards/RewardScreenBehaviour.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Figures/NewFigureReward.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Items/TraitItem.h"
#include "Game/Missions/Model/MissionScreenTestFixture.h"
#include "Game/Missions/Model/TestMissionList.h"
#include "Game/Missions/Rewards/RewardPackScreen.h"
#include "Game/Missions/Rewards/TestRewardScreenHost.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Figures::PendingReward;
using Game::Missions::RewardEntry;
using Game::Missions::RewardScreenBehaviour;
using ScriptRuntime::Ref;

// Builds a figure record by hand. A level of 0 is allowed and stands for no level of its own: in
// the cases below FigureReward(8, 0) comes out as "figure 8 level 1", while FigureReward(6, 3)
// keeps its 3.
Ref<PendingReward> FigureReward(int32_t id, int32_t level)
{
    Ref<PendingReward> reward = ScriptRuntime::New<PendingReward>();
    reward->Kind = PendingReward::kFigureKind;
    reward->Figure = ScriptRuntime::New<Game::Figures::FigureSaveData>();
    reward->Figure->DefinitionId = id;
    reward->Figure->Level = level;
    return reward;
}

// "coin 50", "second 1", "figure 5 level 1", "item A 7", "item B 3", "item C 2",
// "variant 5/45", "packs 3 of type 1", or "none".
std::string Describe(const RewardEntry& entry)
{
    // The first match wins, so the order of the checks is part of the result: an entry holding
    // both currencies reads as its coins alone. Amounts are tested with > 0 and ids with >= 0,
    // because a fresh entry has amounts of 0 and ids of -1, and 0 is therefore a usable id.
    if (entry.coinAmount > 0)
        return "coin " + std::to_string(entry.coinAmount);
    if (entry.secondCurrencyAmount > 0)
        return "second " + std::to_string(entry.secondCurrencyAmount);
    // Has to come before the figure check: a variant entry carries a figure id too, and "variant
    // 5/45" would otherwise read as a plain figure 5.
    if (entry.variantId >= 0)
        return "variant " + std::to_string(entry.figureId) + "/" + std::to_string(entry.variantId);
    // The level is written out even when nobody set it, since a fresh entry has level 1. The "
    // drawn" ending is the sole trace of randomPick in the text.
    if (entry.figureId >= 0)
        return "figure " + std::to_string(entry.figureId) + " level " + std::to_string(entry.figureLevel) + (entry.randomPick ? " drawn" : "");
    if (entry.itemAId >= 0)
        return "item A " + std::to_string(entry.itemAId);
    if (entry.itemBId >= 0)
        return "item B " + std::to_string(entry.itemBId);
    if (entry.itemCId >= 0)
        return "item C " + std::to_string(entry.itemCId);
    if (entry.packs.Get() != nullptr)
    {
        // Writes the number of packs, then Kind:SubKind:child count for each one, so three records
        // of kind 3, sub-kind 1 and three children read "packs 3 3:1:3 3:1:3 3:1:3". Children is
        // read without a null check, so a pack record in an entry needs its array set.
        std::string text = "packs " + std::to_string(entry.packs->Count());
        for (const Ref<PendingReward>& pack : *entry.packs.Get())
            text += " " + std::to_string(pack->Kind) + ":" + std::to_string(pack->SubKind) + ":" + std::to_string(pack->Children->Length());
        return text;
    }
    return "none";
}

// Runs the screen on a player, a map, a mission list, an animator and input that the tests
// control. A test queues rewards with a Show call, steps the script loop with Frame, moves the
// animators by hand with SetCurrent, and then reads the queue, the texts, the player data and the
// calls the map received.
class RewardScreenBehaviourTest : public Game::Missions::MissionScreenTestFixture
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Missions.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.Items.dll");
        PlayerDataTestFixture::SetUp();
        // Holds just the three currency names. One gem and several gems have separate keys, which
        // lets the currency test tell "+1 gem" from "+2 gems".
        m_Texts.AddTable("EN", "Common", "<texts><entry key='CURRENCY_MAIN'>coins</entry><entry key='CURRENCY_SECOND_ONE'>gem</entry><entry key='CURRENCY_SECOND_MANY'>gems</entry></texts>");
        m_Texts.Install();
        // Random runs on internal calls, which the test of figures drawn among alternatives needs
        // for InitState and for the draw itself.
        RegisterRandomInternalCalls();
        Sprite2DToolkit::Sprite2DHost::Install();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The lambda reads m_Tapping at the time of the call, so a tap can be switched on for a
        // single frame without registering the fake again. Buttons other than 0 are never down.
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", [this](int32_t button) { return button == 0 && m_Tapping; }).Static();
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonUp(System.Int32)", [](int32_t) { return false; }).Static();

        m_Root = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("rewards"));
        m_Screen = m_Root->AddComponent<RewardScreenBehaviour>();
        // The animator is allocated as a bare object of its class and then tied to the "card"
        // object's transform. That link is what gives animator->gameObject() an answer, which the
        // figure test uses to see whether the card is up.
        m_Screen->animator = Ref<NuvroEngine::Animator>(
            static_cast<NuvroEngine::Animator*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::Animator>())));
        Scripting::ConnectScriptingWrapper(m_Screen->animator.Get(), TransformOf(MakeGameObject("card")));
        m_Screen->figureNameText = Part("name")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        m_Screen->figureLevelText = Part("level")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        m_Screen->cardRoot = Part("cardRoot");
        m_Screen->currencyGroup = Part("currency");
        m_Screen->currencyText = Part("amount")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        m_Screen->revealInstance = Part("reveal");
        // Starts hidden, so a test that finds it active knows that the screen switched it on.
        m_Screen->revealInstance->SetActive(false);
        m_Screen->revealCounterText = Part("counter")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        m_Screen->revealCloseButton = Part("reveal close");
        m_Screen->itemPanelB = Part("panel B");
        m_Screen->itemPanelBAnimator = Ref<NuvroEngine::Animator>(
            static_cast<NuvroEngine::Animator*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::Animator>())));
        Scripting::ConnectScriptingWrapper(m_Screen->itemPanelBAnimator.Get(), TransformOf(MakeGameObject("panel B look")));

        // Three figures make the "/ 3" of the reveal's counter. Figure 5 is registered as
        // discovered a few lines on, which leaves 6 and 8 as new ones; adding a definition here
        // changes the expected counter texts.
        m_Sources.figures = {m_Figures.RollingDefinition(5, 5, 2), m_Figures.RollingDefinition(6, 5, 2), m_Figures.RollingDefinition(8, 5, 2)};
        for (const Ref<Game::Figures::FigureDefinition>& definition : m_Sources.figures)
            definition->Name = System::String::New("figure" + std::to_string(definition->Id));
        m_Data->RegisterDiscovery(5);
        // The one item the sources know, under id 3. Other ids the tests use, such as 99, find
        // nothing, which is how the queue test gets an entry with nothing to show.
        m_Loadout = NuvroEngine::ScriptableObject::CreateInstance<Game::Items::LoadoutItem>();
        m_Loadout->Id = 3;
        m_Sources.items[3] = m_Loadout;

        m_Missions = std::make_unique<Game::Missions::TestMissionList>();
    }
    void TearDown() override
    {
        m_Missions.reset();
        // The sources let go of the item before it is destroyed, so they are not left holding a
        // dead object.
        m_Sources.items.clear();
        NuvroEngine::Object::DestroyImmediate(m_Loadout.Get());
        m_Loadout = nullptr;
        m_Sources.figures.clear();
        m_Figures.Clear();
        m_Screen = nullptr;
        // The screen is a component of this object and goes with it; m_Screen is dropped first so
        // that no reference to it stays behind in the fixture.
        NuvroEngine::Object::DestroyImmediate(m_Root.Get());
        m_Root = nullptr;
        // The pool may not exist if nothing in the test asked for it, hence the null check. Its
        // statics are reset either way, so the next test starts without a pool from this one.
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        Game::Missions::RewardPackScreen::ClearInstance();
        DestroyCreatedGameObjects();
        // The fakes and the animator calls go after the objects have been destroyed, so scripts
        // that still run during destruction find their internal calls in place.
        m_Fakes.reset();
        m_Animators.reset();
        Sprite2DToolkit::Sprite2DHost::Reset();
        PlayerDataTestFixture::TearDown();
    }

    // Advances the loop by one frame. The tap lasts for that frame alone: the flag is cleared
    // afterwards, so a later frame cannot mistake it for a second tap.
    void Frame(bool tap = false, double seconds = 1.0 / 60.0)
    {
        m_Tapping = tap;
        m_Loop.Frame(seconds);
        m_Tapping = false;
    }
    // Passes a wait in coarse steps of 0.1 instead of sixtieths. The span is rounded up to whole
    // steps, and the rounding in the running sum can add one more, so treat the argument as a
    // minimum and not as an exact time.
    void FramesFor(double seconds)
    {
        for (double t = 0.0; t < seconds; t += 0.1)
            Frame(false, 0.1);
    }
    // Describes what still waits. The entry on screen has already left the queue and is missing
    // here, so a test that wants the whole list has to call this before the first Frame.
    std::vector<std::string> Pending() const
    {
        std::vector<std::string> entries;
        for (const Ref<RewardEntry>& entry : *m_Screen->pending.Get())
            entries.push_back(Describe(*entry.Get()));
        return entries;
    }
    // Adds the mission to the list the screen searches, so ShowMissionRewards(id) can find it. The
    // caller may fill in rewards afterwards, because the list holds the same object and not a
    // copy.
    Ref<Game::Missions::MissionDefinition> Mission(int32_t id)
    {
        Ref<Game::Missions::MissionDefinition> mission = ScriptRuntime::New<Game::Missions::MissionDefinition>();
        mission->id = id;
        m_Missions->list->missions->Add(mission);
        return mission;
    }
    Ref<RewardScreenBehaviour::EntryList> Entries(std::vector<Ref<RewardEntry>> entries)
    {
        Ref<RewardScreenBehaviour::EntryList> list = ScriptRuntime::New<RewardScreenBehaviour::EntryList>();
        for (const Ref<RewardEntry>& entry : entries)
            list->Add(entry);
        return list;
    }
    // Sets the amounts and nothing else; ids stay at -1, so the entry shows a currency card.
    // Coins(0, 2) gives two of the second currency and no coins.
    static Ref<RewardEntry> Coins(int32_t main, int32_t second = 0)
    {
        Ref<RewardEntry> entry = ScriptRuntime::New<RewardEntry>();
        entry->coinAmount = main;
        entry->secondCurrencyAmount = second;
        return entry;
    }
    // Leaves the level at its default of 1 and variantId at -1, which keeps the entry a figure and
    // not a variant.
    static Ref<RewardEntry> FigureEntry(int32_t id, bool randomPick)
    {
        Ref<RewardEntry> entry = ScriptRuntime::New<RewardEntry>();
        entry->figureId = id;
        entry->randomPick = randomPick;
        return entry;
    }
    // Lets a card close: OnRewardShown, then the close state past its 0.8.
    void CloseCard()
    {
        // Meant for an empty queue. With entries left, OnRewardShown brings up the next card
        // instead of closing, as the currency test shows. The close state is set by hand because
        // playback stands where the test puts it.
        m_Screen->OnRewardShown();
        m_Animators->SetCurrent(m_Screen->animator.Get(), RewardScreenBehaviour::kCloseState, 0.9f);
        Frame();
        Frame();
    }

    // Records what the screen asks of the map as words: "hide", "restore", "return point" and
    // "load". As a direct member it exists before SetUp builds the screen and outlasts TearDown.
    Game::Missions::TestRewardScreenHost m_Map;
    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    bool m_Tapping = false;
    Ref<Game::Items::LoadoutItem> m_Loadout;
    Ref<RewardScreenBehaviour> m_Screen;
    // Held by pointer so that it can be made after the base SetUp and dropped as the first step of
    // TearDown.
    std::unique_ptr<Game::Missions::TestMissionList> m_Missions;
    // The screen's open, card and click sounds.
    Game::Core::RecordingSoundPlayer m_Sounds;
};

// Checks the queue before any frame has run, while it still holds every entry of the mission. No
// reward is given to the player here.
TEST_F(RewardScreenBehaviourTest, AMissionsRewardsBecomeEntriesInOrder)
{
    struct Case
    {
        const char* name;
        std::function<void(Game::Missions::MissionDefinition&)> fill;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"coins, figures and an item",
         [](Game::Missions::MissionDefinition& m) {
             m.coinReward = 50;
             m.figureRewards->Add(FigureReward(6, 3));
             m.figureRewards->Add(FigureReward(8, 0));
             m.rewardItemId = 7;
         },
         {"coin 50", "figure 6 level 3", "figure 8 level 1", "item A 7"}},
        {"three packs of the special type",
         [](Game::Missions::MissionDefinition& m) {
             // The packs travel together: packCount 3 makes one entry with three records, not
             // three entries. packType 1 turns up as each record's SubKind.
             m.packReward = ScriptRuntime::New<Game::Missions::PackReward>();
             m.packReward->packType = 1;
             m.packReward->packCount = 3;
         },
         {"packs 3 3:1:3 3:1:3 3:1:3"}},
        {"a figure item of both ids and the three item kinds",
         [](Game::Missions::MissionDefinition& m) {
             // The letters shift on the way: itemRewardA ends up as the entry's item B and
             // itemRewardB as its item C, while the entry's item A comes from rewardItemId in the
             // first case. The bundle is filled in last and also queued last.
             m.secondCurrencyReward = 2;
             m.itemRewardA = 3;
             m.itemRewardB = 2;
             m.bundleReward = ScriptRuntime::New<PendingReward>();
             m.bundleReward->Kind = PendingReward::kFigureItemKind;
             m.bundleReward->FigureId = 5;
             m.bundleReward->ItemId = 45;
         },
         {"second 2", "item B 3", "item C 2", "variant 5/45"}},
    };
    int32_t id = 20;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Takes ids 21, 22 and 23. Earlier missions stay in the list, so every case needs an id of
        // its own to be found by.
        Ref<Game::Missions::MissionDefinition> mission = Mission(++id);
        test.fill(*mission.Get());
        m_Screen->ShowMissionRewards(id);
        EXPECT_EQ(test.entries, Pending());
        EXPECT_EQ(mission.Get(), m_Screen->mission.Get());
        EXPECT_TRUE(m_Screen->isShowing);
        // The next case starts afresh.
        m_Screen->StopAllCoroutines();
        // Clearing the queue alone is not enough: while isShowing is set, the next case would
        // count as a show during a reveal and join the old one.
        m_Screen->pending->Clear();
        m_Screen->isShowing = false;
        m_Screen->m_Revealing = false;
    }
    // No mission has id 99. The screen must also forget mission 23 from the last case, or a later
    // close could claim the wrong one.
    m_Screen->ShowMissionRewards(99);
    EXPECT_EQ(nullptr, m_Screen->mission.Get());
    EXPECT_TRUE(Pending().empty());
    EXPECT_FALSE(m_Screen->isShowing);
}

TEST_F(RewardScreenBehaviourTest, AFigureDrawnAmongAlternativesTakesOneOfThem)
{
    // The fixed seed makes a failure repeatable. The check below accepts whichever alternative is
    // drawn, so it does not depend on the generator's sequence.
    NuvroEngine::Random::InitState(7);
    Ref<PendingReward> drawn = FigureReward(5, 2);
    drawn->RandomPick = true;
    // Figure 6 is offered twice, at levels 4 and 9, so the level proves that id and level come
    // from the same alternative. The record's own figure, 5 at level 2, is not among the accepted
    // results.
    drawn->Children = ScriptRuntime::NewArray<Ref<PendingReward>>(3);
    (*drawn->Children)[0] = FigureReward(6, 4);
    (*drawn->Children)[1] = FigureReward(8, 0);
    (*drawn->Children)[2] = FigureReward(6, 9);
    Ref<PendingReward> alone = FigureReward(8, 0);
    alone->RandomPick = true;
    Ref<RewardScreenBehaviour::FigureRewardList> rewards = ScriptRuntime::New<RewardScreenBehaviour::FigureRewardList>();
    rewards->Add(drawn);
    rewards->Add(alone);
    m_Screen->ShowFigureRewards(rewards);
    const std::vector<std::string> entries = Pending();
    ASSERT_EQ(2u, entries.size());
    EXPECT_TRUE(entries[0] == "figure 6 level 4 drawn" || entries[0] == "figure 8 level 1 drawn" || entries[0] == "figure 6 level 9 drawn") << entries[0];
    EXPECT_EQ("figure 8 level 1 drawn", entries[1]) << "no alternatives: its own figure";

    // The game's own hand-over of a new figure joins as a figure entry.
    Ref<RewardScreenBehaviour::RewardList> records = ScriptRuntime::New<RewardScreenBehaviour::RewardList>();
    records->Add(ScriptRuntime::New<Game::Figures::NewFigureReward>(6));
    records->Add(ScriptRuntime::New<PendingReward>());
    // Nothing has been dismissed, so this show joins the two entries above. The new figure makes
    // the third, and the blank PendingReward adds none.
    m_Screen->Present(records);
    EXPECT_EQ("figure 6 level 1", Pending().back());
    EXPECT_EQ(3u, Pending().size());
}

TEST_F(RewardScreenBehaviourTest, CurrencyCardsNameTheirCurrencyAndWaitForOnRewardShown)
{
    // Read before the first reveal, since an amount is given as its card comes up and not when it
    // is dismissed.
    const int32_t second = m_Data->get_SecondCurrency();
    m_Screen->ShowEntries(Entries({Coins(0, 1), Coins(0, 2), Coins(40)}));
    Frame();
    EXPECT_EQ("+1 gem", m_Screen->currencyText->Text().Text());
    EXPECT_EQ((std::vector<std::string>{"hide"}), m_Map.calls);
    // Two further frames without OnRewardShown: the text must not move on to "+2 gems" by itself.
    Frame();
    Frame();
    EXPECT_EQ("+1 gem", m_Screen->currencyText->Text().Text()) << "the card stays";
    m_Screen->OnRewardShown();
    Frame();
    EXPECT_EQ("+2 gems", m_Screen->currencyText->Text().Text());
    // 1 + 2 = 3: the second amount is already in the player's data although its card is still up.
    EXPECT_EQ(second + 3, m_Data->get_SecondCurrency());
    m_Screen->OnRewardShown();
    Frame();
    EXPECT_EQ("+40 coins", m_Screen->currencyText->Text().Text());
    CloseCard();
    EXPECT_FALSE(m_Screen->isShowing);
    EXPECT_EQ("restore", m_Map.calls.back());
}

TEST_F(RewardScreenBehaviourTest, AKnownFigureShowsItsCardANewOrDrawnOneTheRevealWithItsCounter)
{
    struct Case
    {
        const char* name;
        int32_t figureId;
        bool randomPick;
        bool revealed;
        bool counterShown;
        const char* counters;
    };
    // The cases share one player, so their order counts. Figure 5 is known from the start; drawing
    // it again still sets the text, from one below the known count (0 / 3) up to it (1 / 3), with
    // the counter hidden. Figure 6 then goes from 1 / 3 to 2 / 3 and stays known.
    const Case cases[] = {
        {"known", 5, false, false, false, ""},
        {"known, drawn", 5, true, true, false, "0 / 3 then 1 / 3"},
        {"new", 6, false, true, true, "1 / 3 then 2 / 3"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        m_Screen->ShowEntries(Entries({FigureEntry(test.figureId, test.randomPick)}));
        Frame();
        Frame();
        EXPECT_EQ(test.revealed, m_Screen->revealInstance->activeSelf());
        // Card and reveal exclude each other: exactly one of the two objects is active for a
        // figure.
        EXPECT_EQ(!test.revealed, m_Screen->animator->gameObject()->activeSelf());
        if (test.revealed)
        {
            EXPECT_EQ(test.counterShown, m_Screen->revealCounterText->gameObject()->activeSelf());
            // Takes the starting text, lets time pass, and adds the later text if it differs. A
            // counter that never stepped would leave "1 / 3" alone and fail the comparison.
            std::string counters = m_Screen->revealCounterText->Text().Text();
            FramesFor(1.7);
            if (m_Screen->revealCounterText->Text().Text() != counters)
                counters += " then " + m_Screen->revealCounterText->Text().Text();
            EXPECT_EQ(test.counters, counters);
            // Even after 1.7 seconds the reveal is still up and waits to be dismissed.
            EXPECT_TRUE(m_Screen->waitingForRevealClose);
            m_Screen->FinishAndReload();
            m_Screen->OnRevealDismissed();
            Frame();
            Frame();
            EXPECT_FALSE(m_Screen->revealInstance->activeSelf());
        }
        // Figure 5 passes this from the start; it is the case of figure 6 that proves a reveal
        // records the discovery.
        EXPECT_TRUE(m_Data->IsDiscovered(test.figureId));
        CloseCard();
        EXPECT_FALSE(m_Screen->isShowing);
    }
}

TEST_F(RewardScreenBehaviourTest, CloseAndFinishAndReloadRunOnceAndOutsideTheMapLeaveItAlone)
{
    Ref<Game::Missions::MissionDefinition> mission = Mission(30);
    mission->coinReward = 5;
    // Gives the player an entry for mission 30. Without it FindEntry(30) would be null from the
    // beginning, and the check that the mission was claimed would prove nothing.
    m_Data->StartMission(30, Game::Figures::PlayerData::MissionStart::Ordinary);
    m_Data->set_SaveEnabled(false);
    const int saves = m_Store.saveCount;
    m_Screen->ShowMissionRewards(30);
    Frame();
    // Starts Close directly, twice before the next frame, while the coin card is still up. The
    // second run must find the first under way and leave the map and the save to it.
    m_Screen->StartCoroutine(m_Screen->Close());
    m_Screen->StartCoroutine(m_Screen->Close());
    m_Animators->SetCurrent(m_Screen->animator.Get(), RewardScreenBehaviour::kCloseState, 0.9f);
    Frame();
    Frame();
    EXPECT_EQ((std::vector<std::string>{"hide", "restore"}), m_Map.calls) << "closed once";
    EXPECT_EQ(nullptr, m_Data->FindEntry(30).Get()) << "the mission is claimed";
    EXPECT_GT(m_Store.saveCount, saves) << "written while saving is off";
    EXPECT_FALSE(m_Data->get_SaveEnabled()) << "and saving stays off";

    m_Map.calls.clear();
    // Puts a new figure in the waiting list by hand. FinishAndReload must do nothing while one is
    // there, and the refused call must not use up its single run, since the same call works once
    // the list is cleared.
    m_Screen->newFigures->Add(6);
    m_Screen->FinishAndReload();
    EXPECT_TRUE(m_Map.calls.empty()) << "a figure still waits for its reveal";
    m_Screen->newFigures->Clear();
    m_Screen->FinishAndReload();
    m_Screen->FinishAndReload();
    EXPECT_EQ((std::vector<std::string>{"return point", "load"}), m_Map.calls);

    m_Map.calls.clear();
    // With outsideMap set, neither "hide" nor "restore" may reach the map. This also shows that
    // the screen can show and close again after an earlier close.
    m_Screen->outsideMap = true;
    m_Screen->ShowEntries(Entries({Coins(7)}));
    Frame();
    CloseCard();
    EXPECT_TRUE(m_Map.calls.empty());
    EXPECT_FALSE(m_Screen->isShowing);
}

TEST_F(RewardScreenBehaviourTest, ALoadoutItemIsOwnedAndEquippedWhileFewerThanSixAre)
{
    m_Screen->ShowItemB(3);
    Frame();
    EXPECT_TRUE(m_Screen->itemPanelB->activeSelf());
    // Passes kPanelWait of 1.0 second first, and only then taps to send the panel away.
    FramesFor(1.1);
    Frame(true);
    // 0.95 lies beyond kPanelHiddenAt of 0.9, so the panel counts as hidden and the item can be
    // handed over.
    m_Animators->SetCurrent(m_Screen->itemPanelBAnimator.Get(), RewardScreenBehaviour::kPanelHideState, 0.95f);
    Frame();
    Frame();
    EXPECT_TRUE(m_Data->HasLoadoutItem(3));
    EXPECT_TRUE(m_Data->IsItemEquipped(3));
}

TEST_F(RewardScreenBehaviourTest, AShowWhileRewardsAreOnScreenJoinsTheQueue)
{
    m_Screen->ShowEntries(Entries({Coins(10)}));
    Frame();
    m_Screen->ShowEntries(Entries({Coins(20)}));
    m_Screen->ShowItemB(99);
    EXPECT_EQ((std::vector<std::string>{"coin 20", "item B 99"}), Pending()) << "joined behind the card on screen";
    // Read while the first card is up, so its 10 coins are already included and the second card
    // accounts for exactly 20 more.
    const int32_t coins = m_Data->get_Coins();
    m_Screen->OnRewardShown();
    Frame();
    EXPECT_EQ("+20 coins", m_Screen->currencyText->Text().Text());
    EXPECT_EQ(coins + 20, m_Data->get_Coins());
    // Dismisses the 20 coin card. Item 99 is not in the sources, so its entry needs no further
    // OnRewardShown, and the screen goes on to close.
    m_Screen->OnRewardShown();
    Frame();
    Frame();
    EXPECT_TRUE(Pending().empty()) << "an item that is no loadout item moves on by itself";
    m_Animators->SetCurrent(m_Screen->animator.Get(), RewardScreenBehaviour::kCloseState, 0.9f);
    Frame();
    Frame();
    EXPECT_FALSE(m_Screen->isShowing);
}
} // namespace

// The content is made once from its prefab under the content parent, at the parent's
// origin, unscaled and unturned whatever the prefab's own placement, and made again once
// the copy has been destroyed; a missing prefab or a resource that is no game object
// gives none and is looked up again next time.
TEST_F(RewardScreenBehaviourTest, TheContentIsMadeOnceUnderItsParentAndAgainOnceDestroyed)
{
    // Setting and reading Euler angles goes through quaternion math, which has its own internal
    // calls.
    RegisterQuaternionInternalCalls();
    std::vector<std::string> loads;
    ScriptRuntime::Object* resource = nullptr;
    // Both locals are captured by reference, so changing resource between calls changes what the
    // next load returns, and loads keeps the path of each request.
    m_Fakes->Add<ScriptRuntime::Object*(ScriptRuntime::Object*, ScriptRuntime::Object*)>(
               "NuvroEngine.Resources::Load",
               [&](ScriptRuntime::Object* path, ScriptRuntime::Object*) -> ScriptRuntime::Object* {
                   loads.push_back(static_cast<System::String*>(path)->ToUtf8());
                   return resource;
               })
        .Static();
    Ref<NuvroEngine::GameObject> parentObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("content parent"));
    Ref<NuvroEngine::Transform> parent = parentObject->transform();
    // A parent away from the origin tells local from world placement: a copy left at the world
    // origin would have the local position (-7, -8, -9) and not (0, 0, 0).
    parent->set_position(NuvroEngine::Vector3{7.0f, 8.0f, 9.0f});
    m_Screen->contentParent = parent;

    EXPECT_EQ(nullptr, m_Screen->get_Content().Get()) << "no prefab";
    resource = m_Loadout.Get();
    EXPECT_EQ(nullptr, m_Screen->get_Content().Get()) << "a resource that is no game object";

    Ref<NuvroEngine::GameObject> prefab = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("content prefab"));
    // Position, scale and turn all differ from the defaults, so a value carried over from the
    // prefab would show up in the nine numbers compared below.
    prefab->transform()->set_localPosition(NuvroEngine::Vector3{3.0f, 4.0f, 5.0f});
    prefab->transform()->set_localScale(NuvroEngine::Vector3{2.0f, 2.0f, 2.0f});
    prefab->transform()->set_localEulerAngles(NuvroEngine::Vector3{0.0f, 0.0f, 30.0f});
    resource = prefab.Get();
    Ref<NuvroEngine::GameObject> content = m_Screen->get_Content();
    ASSERT_NE(nullptr, content.Get());
    EXPECT_NE(prefab.Get(), content.Get()) << "a copy, not the prefab";
    EXPECT_EQ(content.Get(), m_Screen->get_Content().Get());
    // Two loads that gave nothing usable plus the one that worked. The repeated get_Content
    // returned the living copy and did not load.
    EXPECT_EQ(3u, loads.size()) << "loaded once while the copy lives";
    Ref<NuvroEngine::Transform> placed = content->transform();
    EXPECT_EQ(parent.Get(), placed->parent().Get());
    const NuvroEngine::Vector3 position = placed->localPosition();
    const NuvroEngine::Vector3 scale = placed->localScale();
    const NuvroEngine::Vector3 angles = placed->localEulerAngles();
    EXPECT_EQ((std::vector<float>{0, 0, 0, 1, 1, 1, 0, 0, 0}),
              (std::vector<float>{position.x, position.y, position.z, scale.x, scale.y, scale.z, angles.x, angles.y, angles.z}));

    // The screen still holds its reference to the copy, but the object behind it is destroyed;
    // get_Content has to notice that and not just test for a null reference.
    NuvroEngine::Object::DestroyImmediate(content.Get());
    Ref<NuvroEngine::GameObject> again = m_Screen->get_Content();
    ASSERT_NE(nullptr, again.Get());
    EXPECT_NE(content.Get(), again.Get());
    EXPECT_EQ(parent.Get(), again->transform()->parent().Get());
    // The fourth load belongs to the second copy, and every request used the same path.
    EXPECT_EQ((std::vector<std::string>(4, RewardScreenBehaviour::kContentPath)), loads);
    // Takes the second copy along, since it is a child of this object. The prefab has no parent
    // here and is destroyed separately.
    NuvroEngine::Object::DestroyImmediate(parentObject.Get());
    NuvroEngine::Object::DestroyImmediate(prefab.Get());
}
