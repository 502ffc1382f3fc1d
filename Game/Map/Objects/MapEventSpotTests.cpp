// An event spot's conditions (its use today or for good, the chance roll that keeps the
// last look, the cooldown, the reward id, the hunt), its reactions by kind, the coin
// shower's share per particle and the purchase pop-up with its confirm against the coins.

#include "Game/Map/Objects/MapEventSpot.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Map/MapControllerTestSupport.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Missions/TestMissionServices.h"
#include "Game/Missions/TestRewardScreen.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Figures::PlayerData;
using Game::Map::MapEventSpot;
using ScriptRuntime::Ref;

// The fixture works on one spot at a time: MakeSpot builds it inactive, the test sets its fields,
// Begin wakes it and Tap clicks it. m_Spot, m_Visual and m_TapItem point to the latest spot, so a
// test that makes several destroys each one before the next.
class MapEventSpotTest : public Game::Map::MapControllerTest
{
protected:
    void SetUp() override
    {
        MapControllerTest::SetUp();
        // The code under test sees a running game without a main camera.
        m_Fakes->Add<bool()>("NuvroEngine.Application::get_isPlaying()", [] { return true; }).Static();
        m_Fakes->Add<ScriptRuntime::Object*()>("NuvroEngine.Camera::get_main()", []() -> ScriptRuntime::Object* { return nullptr; }).Static();
        Game::Core::TestResourceTable::Install();
        Wake();
        // The hub is made inactive and gets its dial first, so the field is already filled when
        // activation runs the hub's own code.
        m_Clock = MakeInactiveHub();
        m_Clock->ClockDial = Make("Dial", m_Clock->gameObject())->transform();
        m_Clock->gameObject()->SetActive(true);
        m_Loop.Frame(0.01);
        m_Rewards = std::make_unique<Game::Missions::TestRewardScreen>();
        m_Missions = std::make_unique<Game::Missions::TestMissionServices>();
    }
    void TearDown() override
    {
        // The references and the two doubles go first and the base fixture last, the reverse of
        // SetUp.
        m_Spot = nullptr;
        m_Visual = nullptr;
        m_Clock = nullptr;
        m_Rewards.reset();
        m_Missions.reset();
        Game::Core::TestResourceTable::Clear();
        MapControllerTest::TearDown();
    }
    // An inactive spot that shows always, keyed "spot".
    Ref<MapEventSpot> MakeSpot(int32_t kind)
    {
        // The object is switched off before the components are added, so the spot does not wake
        // until Begin, when the test has set its fields.
        Ref<NuvroEngine::GameObject> object = Make("Spot");
        object->SetActive(false);
        m_TapItem = object->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Spot = object->AddComponent<MapEventSpot>();
        m_Spot->Kind = kind;
        m_Spot->Key = System::String::New("spot");
        // A full chance keeps the random draw from deciding a test; the tests about chance set
        // their own value.
        m_Spot->Chance = 1.0f;
        // The visual is a child of its own, so Shown can read its active flag while the spot
        // itself stays active.
        m_Visual = Make("Spot Visual", object);
        m_Spot->Visual = m_Visual;
        return m_Spot;
    }
    void Begin()
    {
        // Activation and one frame give the spot its first refresh, with whatever fields the test
        // has set by then.
        m_Spot->gameObject()->SetActive(true);
        m_Loop.Frame(1.0 / 30.0);
    }
    bool Shown() { return m_Visual->activeSelf(); }
    void Tap()
    {
        // Two frames follow the click, so a reaction that runs on past the click's own frame is
        // done before the checks.
        m_TapItem->Item().SimulateClick();
        m_Loop.Frame(1.0 / 30.0);
        m_Loop.Frame(1.0 / 30.0);
    }
    static void SetStoredDay(int32_t day) { PlayerData::Instance()->set_DayIndex(day); }
    // Only the presence of the record under the spot's key counts, not its value. Each spot made
    // here has the key "spot", so a record left behind would mark the next one as used.
    static bool UsedRecord() { return PlayerData::Instance()->HasSavedInt("spot"); }
    // The entry joins ActiveMissions even when it is completed, so a completed entry can be told
    // from a missing one.
    static void AddEntry(int32_t id, bool completed)
    {
        Ref<Game::Missions::MissionEntry> entry = ScriptRuntime::New<Game::Missions::MissionEntry>(id);
        entry->IsCompleted = completed;
        PlayerData::Instance()->ActiveMissions->Add(entry);
    }

    std::unique_ptr<Game::Missions::TestRewardScreen> m_Rewards;
    std::unique_ptr<Game::Missions::TestMissionServices> m_Missions;
    Ref<Game::Map::TestGameEvents> m_Clock;
    Ref<Sprite2DToolkit::UIItemComponent> m_TapItem;
    Ref<MapEventSpot> m_Spot;
    Ref<NuvroEngine::GameObject> m_Visual;
};

// A use leaves a record under the spot's key. For a use of the day it goes once the stored day has
// changed, for a permanent one it stays.
TEST_F(MapEventSpotTest, AUseHidesTheSpotForTheDayOrForGood)
{
    for (const bool permanent : {false, true})
    {
        SCOPED_TRACE(permanent ? "permanent" : "for the day");
        // The stored day is set level with the hub's day, so the use falls on the current day.
        SetStoredDay(m_Clock->get_Day());
        MakeSpot(MapEventSpot::kRewardAmount);
        m_Spot->UseIsPermanent = permanent;
        m_Spot->RewardAmount = 30;
        Begin();
        ASSERT_TRUE(Shown());
        Tap();
        EXPECT_FALSE(Shown());
        EXPECT_TRUE(UsedRecord());
        // A refresh on the same day must not bring the used spot back.
        m_Spot->Refresh();
        EXPECT_FALSE(Shown());
        // The stored day moves on.
        SetStoredDay(m_Clock->get_Day() + 1);
        // The stored day is now one past the day of the use: this refresh drops the day's record
        // and shows the spot, but keeps a permanent record and the spot hidden.
        m_Spot->Refresh();
        EXPECT_EQ(Shown(), !permanent);
        EXPECT_EQ(UsedRecord(), permanent);
        // Both passes share one key, so the object and its record are removed before the next spot
        // is made.
        NuvroEngine::Object::DestroyImmediate(m_Spot->gameObject().Get());
        PlayerData::Instance()->ClearSavedInt("spot");
    }
}

TEST_F(MapEventSpotTest, AFailedRollKeepsTheLastLook)
{
    MakeSpot(MapEventSpot::kRewardAmount);
    // The first refresh runs at full chance, so the spot starts out shown; the chance is halved
    // only after that.
    Begin();
    m_Spot->Chance = 0.5f;
    // A fixed seed gives the same twelve draws on each run, which the two counts at the end depend
    // on.
    NuvroEngine::Random::InitState(11);
    bool wasShown = Shown();
    int passes = 0;
    int fails = 0;
    for (int i = 0; i < 12; ++i)
    {
        // The next draw, read ahead and put back.
        const NuvroEngine::Random::State before = NuvroEngine::Random::state();
        // This reads the number the coming Refresh will draw: 0.3 would pass and 0.7 would fail.
        // It holds as long as the roll is the first draw Refresh makes.
        const bool passed = NuvroEngine::Random::value() < 0.5f;
        // Without putting the state back, Refresh would draw the following number and the
        // prediction would be for the wrong one.
        NuvroEngine::Random::set_state(before);
        // Every other refresh starts from a hidden spot.
        if (i % 2 == 1)
            m_Spot->Hide(false), wasShown = false;
        m_Spot->Refresh();
        // A passed roll shows the spot. A failed one leaves it as it was, shown or hidden, which
        // is why odd passes begin with a hidden spot.
        EXPECT_EQ(Shown(), passed ? true : wasShown) << "refresh " << i;
        wasShown = Shown();
        (passed ? passes : fails) += 1;
    }
    // Both outcomes must have come up, or the loop would have tested only one side of the roll.
    EXPECT_GT(passes, 0);
    EXPECT_GT(fails, 0);
}

TEST_F(MapEventSpotTest, TheConditionsThatHideASpot)
{
    // Entry 40 is open, entry 41 is completed and entry 42, which the cases also name, is never
    // added.
    AddEntry(40, false);
    AddEntry(41, true);
    Game::Figures::SaveSystem::SetInt("cooldown", 3);
    // Each case changes a plain, visible spot in the few fields its condition needs, so a wrong
    // result points to that condition.
    const struct
    {
        const char* what;
        std::function<void(MapEventSpot&)> setUp;
        bool shown;
    } cases[] = {
        {"a plain spot", [](MapEventSpot&) {}, true},
        {"kind 4 without a reward", [](MapEventSpot& s) { s.Kind = MapEventSpot::kRewardById; }, false},
        {"kind 4 with a reward", [](MapEventSpot& s) { s.Kind = MapEventSpot::kRewardById, s.RewardId = 2; }, true},
        {"kind 6 passes any chance", [](MapEventSpot& s) { s.Kind = MapEventSpot::kMissionMessage, s.Chance = 0.0f; }, true},
        {"a day not reached", [](MapEventSpot& s) { s.MinDay = 1; }, false},
        {"an open entry", [](MapEventSpot& s) { s.CheckProgress = true, s.EntryId = 40; }, true},
        {"a completed entry", [](MapEventSpot& s) { s.CheckProgress = true, s.EntryId = 41; }, false},
        {"a missing entry", [](MapEventSpot& s) { s.CheckProgress = true, s.EntryId = 42; }, false},
        {"the entry unchecked", [](MapEventSpot& s) { s.EntryId = 42; }, true},
        {"an unread letter", [](MapEventSpot& s) { s.NeedsReadLetter = true, s.LetterId = 7; }, false},
        {"second half only, in the first", [](MapEventSpot& s) { s.TimeOfDay = 2; }, false},
        {"first half only, in the first", [](MapEventSpot& s) { s.TimeOfDay = 1; }, true},
        {"a cooldown with nothing stored", [](MapEventSpot& s) { s.UseCooldown = true, s.CooldownKey = System::String::New("none"); }, false},
        {"a cooldown not over", [](MapEventSpot& s) { s.UseCooldown = true, s.CooldownKey = System::String::New("cooldown"), s.CooldownDays = 3; }, false},
        {"a cooldown over", [](MapEventSpot& s) { s.UseCooldown = true, s.CooldownKey = System::String::New("cooldown"), s.CooldownDays = 2; }, true},
    };
    // Day 5 against the 3 stored under "cooldown" makes two days passed: a cooldown of 2 is over,
    // one of 3 is not.
    SetStoredDay(5);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeSpot(MapEventSpot::kRewardAmount);
        // The case's fields are set while the spot is still inactive, so its first refresh already
        // goes by them.
        c.setUp(*m_Spot);
        Begin();
        EXPECT_EQ(Shown(), c.shown);
        // Nothing is tapped here, so there is no use record to clear, only the object to remove.
        NuvroEngine::Object::DestroyImmediate(m_Spot->gameObject().Get());
    }
}

TEST_F(MapEventSpotTest, EverySpotHidesWhenAHuntStarts)
{
    Ref<Game::Map::TicketHuntController> hunt = Make("Hunt")->AddComponent<Game::Map::TicketHuntController>();
    MakeSpot(MapEventSpot::kRewardAmount);
    Begin();
    ASSERT_TRUE(Shown());
    // The hunt's state is set by hand before its event is raised, so a listener that looks at the
    // hunt finds it running.
    hunt->IsRunning = true;
    hunt->TimeLeft = 1000.0f;
    hunt->m_HuntStarted.Invoke();
    // No frame and no Refresh comes between the event and this check, so the spot has to hide in
    // its handler.
    EXPECT_FALSE(Shown());
}

TEST_F(MapEventSpotTest, EachKindReactsAndUsesTheSpot)
{
    // The entry that the kCompleteEntry case names has to exist; the last check reads its IsMet.
    AddEntry(12, false);
    const struct
    {
        int32_t kind;
        std::function<void(MapEventSpot&)> setUp;
        bool used;
    } cases[] = {
        {MapEventSpot::kRewards, [](MapEventSpot& s) { s.Rewards->Add(ScriptRuntime::New<ScriptRuntime::Object>()); }, true},
        {MapEventSpot::kRewardById, [](MapEventSpot& s) { s.RewardId = 4; }, true},
        {MapEventSpot::kCompleteEntry, [](MapEventSpot& s) { s.EntryToComplete = 12; }, true},
        {MapEventSpot::kMissionMessage, [](MapEventSpot& s) { s.MissionText = System::String::New("Find the bell"); }, true},
        {MapEventSpot::kRewardAmount, [](MapEventSpot& s) { s.RewardAmount = 0; }, true},
        {MapEventSpot::kFigureReward, [](MapEventSpot& s) { s.FigureReward = ScriptRuntime::New<Game::Map::FigurePick>(), s.FigureReward->FigureId = 9, s.FigureReward->Value = 2; }, true},
        // A kind whose value is unset is used all the same.
        {MapEventSpot::kFigureReward, [](MapEventSpot&) {}, true},
        {0, [](MapEventSpot&) {}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        MakeSpot(c.kind);
        c.setUp(*m_Spot);
        Begin();
        Tap();
        // A used spot has a record and is hidden. Kind 0 has no reaction, so it stays unused and
        // in view.
        EXPECT_EQ(UsedRecord(), c.used);
        EXPECT_EQ(Shown(), !c.used);
        NuvroEngine::Object::DestroyImmediate(m_Spot->gameObject().Get());
        PlayerData::Instance()->ClearSavedInt("spot");
    }
    EXPECT_EQ(m_Rewards->presented.size(), 1u);
    // The whole list is compared, in table order: an amount of 0 still reaches the reward screen,
    // while the figure kind without a pick adds no call although its spot is used.
    EXPECT_EQ(m_Rewards->calls, (std::vector<std::string>{"by id 4", "amount 0", "pair 9 2"}));
    // The message is searched for rather than compared as a list, so other recorded mission calls
    // do not matter.
    EXPECT_NE(std::find(m_Missions->calls.begin(), m_Missions->calls.end(), "message Find the bell"), m_Missions->calls.end());
    EXPECT_TRUE(PlayerData::Instance()->FindEntry(12)->IsMet);
}

TEST_F(MapEventSpotTest, TapsInTheOverviewOrWhileRewardsShowDoNothing)
{
    MakeSpot(MapEventSpot::kRewardAmount);
    m_Spot->RewardAmount = 5;
    Begin();
    m_Rewards->busy = true;
    Tap();
    EXPECT_FALSE(UsedRecord());
    m_Rewards->busy = false;
    m_Context->TouchCamera->IsOverview = true;
    Tap();
    EXPECT_FALSE(UsedRecord());
    m_Context->TouchCamera->IsOverview = false;
    // The last tap, with both obstacles gone, shows that the earlier two were refused because of
    // them and not because the tap failed to arrive.
    Tap();
    EXPECT_TRUE(UsedRecord());
}

// Coins are divided in whole numbers and the rest is kept: 12 on 5 gives 2 each and a remainder of
// 2. With fewer coins than particles, each counts 1 and nothing remains. No particles gives zeros.
TEST_F(MapEventSpotTest, TheShowerSharesItsCoinsOverTheParticles)
{
    const struct
    {
        int32_t coins;
        int32_t particles;
        int32_t perParticle;
        int32_t remainder;
    } cases[] = {{7, 7, 1, 0}, {7, 5, 1, 2}, {12, 5, 2, 2}, {3, 10, 1, 0}, {0, 5, 0, 0}, {7, 0, 0, 0}};
    // The spot is never activated; the sharing and the ticks are called directly, without a
    // particle system.
    MakeSpot(MapEventSpot::kCoinShower);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.coins) + " on " + std::to_string(c.particles));
        m_Spot->CoinAmount = c.coins;
        m_Spot->ShareCoins(c.particles);
        EXPECT_EQ(m_Spot->CoinsPerParticle, c.perParticle);
        EXPECT_EQ(m_Spot->CoinRemainder, c.remainder);
        PlayerData::Instance()->Coins = 0;
        // There is one tick per particle, but no more than there are coins: 3 coins on 10
        // particles make three ticks of 1.
        for (int32_t i = 0; i < std::min(c.particles, c.coins); ++i)
            m_Spot->AddCoinTick();
        // The ticks must pay out the remainder too: 12 on 5 is five ticks of 2, which is 10, plus
        // the remaining 2. With 7 coins on 0 particles nothing ticks and the sum stays 0.
        EXPECT_EQ(PlayerData::Instance()->get_Coins(), c.particles > 0 && c.coins >= c.particles ? c.coins : std::min(c.particles, c.coins));
    }
}

// Adds a purchase spot, already begun, with a price of 100 and entry 30 to complete, and a pop-up
// prefab at the path the spot loads from.
class MapEventSpotPurchaseTest : public MapEventSpotTest
{
protected:
    void SetUp() override
    {
        MapEventSpotTest::SetUp();
        Ref<NuvroEngine::GameObject> prefab = Make("PurchasePopup");
        // The prefab stays inactive, so OpenPopup, which takes only active pop-ups, cannot mistake
        // it for an opened one.
        prefab->SetActive(false);
        Ref<Game::FrontEnd::PopupWidget> popup = prefab->AddComponent<Game::FrontEnd::PopupWidget>();
        popup->confirmButton = Make("Confirm", prefab)->AddComponent<Sprite2DToolkit::UIItemComponent>();
        Game::Core::TestResourceTable::AddObject(MapEventSpot::kPurchasePopupPath, prefab);
        AddEntry(30, false);
        MakeSpot(MapEventSpot::kPurchase);
        m_Spot->Price = 100;
        m_Spot->EntryToComplete = 30;
        Begin();
    }
    Ref<Game::FrontEnd::PopupWidget> OpenPopup()
    {
        Tap();
        Ref<Game::FrontEnd::PopupWidget> found;
        // A pop-up closed earlier may still exist, so only an active one counts; the result is
        // null when the tap opened none.
        Ref<ScriptRuntime::Array<Ref<Game::FrontEnd::PopupWidget>>> popups = NuvroEngine::Object::FindObjectsOfType<Game::FrontEnd::PopupWidget>();
        for (int32_t i = 0; popups != nullptr && i < popups->Length(); ++i)
            if ((*popups)[i]->gameObject()->activeSelf())
                found = (*popups)[i];
        return found;
    }
    void Close(const Ref<Game::FrontEnd::PopupWidget>& popup, bool accept)
    {
        // The answer is set before the pop-up goes inactive, so it is there as soon as the spot
        // notices the closing. The two frames let the spot act on it.
        popup->result = accept;
        popup->gameObject()->SetActive(false);
        m_Loop.Frame(1.0 / 30.0);
        m_Loop.Frame(1.0 / 30.0);
    }
};

TEST_F(MapEventSpotPurchaseTest, ThePopupAsksThePriceAndAnAcceptedOfferIsPaidOnce)
{
    PlayerData::Instance()->Coins = 150;
    Ref<Game::FrontEnd::PopupWidget> popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->transform()->localPosition(), (NuvroEngine::Vector3{0.0f, 0.0f, -200.0f}));
    EXPECT_TRUE(popup->confirmButton->Item().Enabled());
    // While the offer is open the spot is busy and the avatar takes no input; both must be undone
    // after the close.
    EXPECT_TRUE(m_Spot->Busy);
    EXPECT_FALSE(m_Avatar->inputEnabled);
    // A second tap while the pop-up is open opens no other.
    m_TapItem->Item().SimulateClick();
    Close(popup, true);
    // 150 less the price of 100 leaves 50, so the second click did not lead to a second payment.
    EXPECT_EQ(PlayerData::Instance()->get_Coins(), 50);
    EXPECT_TRUE(UsedRecord());
    EXPECT_TRUE(PlayerData::Instance()->FindEntry(30)->IsMet);
    EXPECT_FALSE(m_Spot->Busy);
    EXPECT_TRUE(m_Avatar->inputEnabled);
}

TEST_F(MapEventSpotPurchaseTest, TooFewCoinsOrADeclineLeaveTheSpotUnused)
{
    // One coin short of the price: the pop-up still opens, but with its confirm button disabled.
    PlayerData::Instance()->Coins = 99;
    Ref<Game::FrontEnd::PopupWidget> popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->confirmButton->Item().Enabled());
    Close(popup, false);
    EXPECT_FALSE(UsedRecord());
    EXPECT_EQ(PlayerData::Instance()->get_Coins(), 99);

    // Enough coins at the opening, too few at the confirm: nothing is spent or used.
    PlayerData::Instance()->Coins = 120;
    // That a pop-up opens again shows that the decline released the spot.
    popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->confirmButton->Item().Enabled());
    // The coins fall below the price while the pop-up is open, so the check made at the opening no
    // longer holds.
    PlayerData::Instance()->Coins = 40;
    Close(popup, true);
    EXPECT_FALSE(UsedRecord());
    EXPECT_EQ(PlayerData::Instance()->get_Coins(), 40);
    EXPECT_FALSE(PlayerData::Instance()->FindEntry(30)->IsMet);
    EXPECT_TRUE(Shown());
}
} // namespace
