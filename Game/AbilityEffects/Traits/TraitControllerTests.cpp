// The trait controller of a figure: one subscription per trigger with one draw per trait of
// it in list order, the chances of 0 and 1, the triggers' conditions (a defeating hit, the
// first entry, entering and leaving, the fight's start and swapping out), the periodic
// check on 0.4 s frames, the removal of every triggered trait as the battle ends, a source
// set again or replaced, the shared seed online, the peer's periodic check taken from the
// master client only, and the controller every figure record owns.

#include "Game/AbilityEffects/Traits/TraitController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Game/AbilityEffects/DamageStatuses/SpeedStatuses.h"
#include "Game/AbilityEffects/Traits/TraitTestSupport.h"
#include "Game/Battle/BattleSetup.h"
#include "Game/Online/OnlineProperties.h"
#include "Game/Online/TestOnlineRoom.h"
#include "Game/Online/TestOnlineSession.h"
#include "Runtime/Input/TimeManager.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::AbilityEffects::MeterSpeedStatus;
using Game::AbilityEffects::TraitController;
using ScriptRuntime::Ref;

// Raises the events of a figure and its battle by hand and reads the outcome from the figure's
// stat bonuses. Most tests equip an item whose traits add to a stat on a trigger, so the number
// shows which trait ran and how often. Where a chance matters, Draws works out beforehand what the
// generator gives for a seed, and the test seeds again before it fires. A draw passes when it is
// at most the chance, which the tests probe with the nearest neighbouring float. The battle setup
// and the installed connection outlast a test, so tests that set them by hand clear them at the
// end.
class TraitControllerTest : public TraitTest
{
protected:
    static std::vector<float> Draws(int32_t seed, int count)
    {
        // Seeds the one global generator and leaves it advanced by count values. A test that wants
        // a firing to meet these same values has to call InitState with the seed again afterwards.
        NuvroEngine::Random::InitState(seed);
        std::vector<float> draws;
        for (int i = 0; i < count; ++i)
            draws.push_back(NuvroEngine::Random::value());
        return draws;
    }
    void TakeHit(Ref<Game::Battle::HitResult> hit) { Owner()->m_DamageTaken.Invoke(hit); }
};

TEST_F(TraitControllerTest, TwoTraitsOfOneTriggerShareASubscriptionAndEachDrawsItsOwnValueInListOrder)
{
    // Three values for two traits: the first two decide the traits, and the third shows afterwards
    // that exactly two were used up.
    const std::vector<float> draws = Draws(7, 3);
    // The first passes its draw, the second just misses its own.
    Equip({Bonus(9, 1, 1, draws[0]), Bonus(9, 2, 1, std::nextafter(draws[1], 0.0f))});
    // Both traits wait for trigger 9, yet the list holds it once. A subscription per trait would
    // run the pair twice for one hit.
    EXPECT_EQ(std::vector<int32_t>{9}, m_Controller->Subscribed);
    NuvroEngine::Random::InitState(7);
    TakeHit(Hit(5, 2));
    EXPECT_EQ(1, BonusOf(1));
    EXPECT_EQ(0, BonusOf(2));
    EXPECT_EQ(draws[2], NuvroEngine::Random::value()) << "two draws for the hit, one per trait";
}

TEST_F(TraitControllerTest, AChanceOfZeroNeverRunsNorDrawsAndAChanceOfOneAlwaysRunsAndDrawsOnce)
{
    struct Case
    {
        float chance;
        int32_t bonus;
        // How many values the firing should take from the generator. It also serves as the index
        // of the value that must come next.
        int draws;
    } cases[] = {{0.0f, 0, 0}, {-1.0f, 0, 0}, {1.0f, 1, 1}};
    for (const Case& c : cases)
    {
        // Leaving the battle takes a triggered trait's bonus off even when it never fired, so the
        // stat is set to zero only after this call. In the other order a pass would start below
        // zero.
        m_Controller->UnregisterBattle();
        m_Controller->ClearSource();
        Owner()->SetStatBonus(1, 0);
        Equip({Bonus(11, 1, 1, c.chance)});
        const std::vector<float> draws = Draws(3, 2);
        NuvroEngine::Random::InitState(3);
        Owner()->m_DamageDodged.Invoke(Hit(5, 2));
        EXPECT_EQ(c.bonus, BonusOf(1)) << "chance " << c.chance;
        // With chance 1 the firing uses draws[0], so the next value is draws[1]; with chance 0 or
        // -1 nothing is drawn and the next is still draws[0].
        EXPECT_EQ(draws[static_cast<size_t>(c.draws)], NuvroEngine::Random::value()) << "chance " << c.chance;
    }
}

TEST_F(TraitControllerTest, ADefeatingHitFiresUnlessItDefeatsTheSecondTeamsLastFigure)
{
    Equip({Bonus(3, 1, 1)});
    // The spare gives the second team another figure besides the opponent, so that the opponent's
    // defeat need not be the defeat of the whole team.
    Ref<Stats> spare = (*MakeTeam(1, 302).Get())[0];
    SetRating(spare, Game::Figures::kStatHealth, 10);
    spare->CurrentHealth = 10;
    m_Battle->m_SecondTeam->Add(spare);
    struct Case
    {
        int32_t targetHealth;
        int32_t spareHealth;
        int32_t bonus;
    } cases[] = {
        {10, 10, 0}, // the target lives
        {0, 10, 1},  // another figure of the team is left
        {0, 0, 0},   // the last figure of the second team
    };
    for (const Case& c : cases)
    {
        Owner()->SetStatBonus(1, 0);
        // The event is raised directly and no damage is dealt by the test, so these health values
        // stand for the state after the hit, which the condition reads.
        m_Opponent->Stats()->CurrentHealth = c.targetHealth;
        spare->CurrentHealth = c.spareHealth;
        Ref<Game::Battle::HitResult> hit = Hit(5, 2);
        hit->attacker = Owner();
        hit->target = m_Opponent->Stats();
        Owner()->m_DamageDealt.Invoke(hit);
        EXPECT_EQ(c.bonus, BonusOf(1)) << c.targetHealth << " and " << c.spareHealth;
    }
}

TEST_F(TraitControllerTest, TheFirstEntryFiresOnceAndEnteringAndLeavingApplyAndRemove)
{
    Equip({Bonus(7, 1, 1), Bonus(6, 2, 5)});
    for (int entry = 1; entry <= 2; ++entry)
    {
        // Counted before the entry is announced, so whoever listens to the entry finds the
        // appearance already in the count.
        m_Battle->CountAppearance(Owner());
        m_Battle->RaiseFigureEntered(Owner());
        // Stat 1 stays at 1 through the second entry, since trigger 7 fires once. Stat 2 runs 5,
        // 0, 5, 0, because leaving takes the trait of trigger 6 off and the next entry applies it
        // again.
        EXPECT_EQ(1, BonusOf(1)) << "entry " << entry;
        EXPECT_EQ(5, BonusOf(2)) << "entry " << entry;
        m_Battle->RaiseFigureLeft(Owner());
        EXPECT_EQ(0, BonusOf(2)) << "entry " << entry;
    }
    // The opponent's entry reaches the same battle event, so the controller has to compare the
    // figure with its owner before it fires.
    m_Battle->RaiseFigureEntered(m_Opponent->Stats());
    EXPECT_EQ(0, BonusOf(2)) << "another figure";
}

TEST_F(TraitControllerTest, EveryFigureRecordOwnsAControllerThatItsWornItemAndTheBattleDrive)
{
    Ref<Stats> record = ScriptRuntime::New<Stats>(7);
    // The record holds its traits through a more general type; the cast reaches the controller's
    // own members and gives null if something else is installed.
    Ref<TraitController> own(dynamic_cast<TraitController*>(record->GetHeldItemEffects()->Traits.Get()));
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(record.Get(), own->Owner.Get());
    // Reads this record's bonuses, since the record is a separate figure from the fixture's owner.
    const auto bonusOf = [&record](int32_t stat) { return (*record->StatBonus.Get())[stat]; };

    record->HeldItemSlotUnlocked = true;
    record->SetHeldItem(Item({Bonus(0, 1, 2), Bonus(9, 2, 1)}));
    EXPECT_EQ(2, bonusOf(1)) << "the permanent trait, outside any battle";
    // The new item moves the permanent trait from stat 1 to stat 3: the 2 is taken off and 4 is
    // put on. Without the removal, each change of item would leave its bonus behind.
    record->SetHeldItem(Item({Bonus(0, 3, 4), Bonus(9, 2, 1)}));
    EXPECT_EQ(0, bonusOf(1));
    EXPECT_EQ(4, bonusOf(3));

    own->EnterBattle(*m_Battle.Get(), *m_Side.Get());
    EXPECT_EQ(m_Side.Get(), own->Battler.Get());
    // Only trigger 9 is listed. The permanent trait of trigger 0 was applied with the item and
    // needs no event.
    EXPECT_EQ(std::vector<int32_t>{9}, own->Subscribed);
    record->m_DamageTaken.Invoke(Hit(5, 2));
    EXPECT_EQ(1, bonusOf(2));
    own->LeaveBattle();
    EXPECT_FALSE(own->get_Registered());
    EXPECT_EQ(0, bonusOf(2)) << "the triggered trait taken off with the battle";

    // An item without traits takes the worn one's off.
    Ref<Game::Items::ItemDefinition> plain = NuvroEngine::ScriptableObject::CreateInstance<Game::Items::ItemDefinition>();
    record->SetHeldItem(plain);
    EXPECT_EQ(0, bonusOf(3));
    EXPECT_EQ(nullptr, own->Source);
    NuvroEngine::Object::DestroyImmediate(plain.Get(), true);
}

TEST_F(TraitControllerTest, TheFightsStartAndTheFigureSwappingOutFireTheirTraitsWhileInTheBattle)
{
    struct Case
    {
        int32_t trigger;
        std::function<void()> raise;
    } cases[] = {
        {13, [this] { m_Battle->RaiseBattleStarted(); }},
        {14, [this] { Owner()->RaiseSwappingOut(); }},
    };
    for (const Case& c : cases)
    {
        m_Controller->ClearSource();
        Equip({Bonus(c.trigger, 1, 2)});
        // Measured from the value at hand, not from zero: two firings add 4 and leaving takes back
        // 2, so a pass can leave a rest in the stat for the next one.
        const int32_t start = BonusOf(1);
        c.raise();
        c.raise();
        EXPECT_EQ(start + 4, BonusOf(1)) << c.trigger;
        m_Controller->UnregisterBattle();
        // Read after leaving, because leaving itself takes the trait off. From here on, raising
        // the event must not move the stat.
        const int32_t left = BonusOf(1);
        c.raise();
        EXPECT_EQ(left, BonusOf(1)) << c.trigger << ", after the battle";
    }
    // Another figure swapping out fires nothing.
    Equip({Bonus(14, 3, 2)});
    // Stat 3 was not touched by the cases above, so any change in it could come only from this
    // event.
    m_Opponent->Stats()->RaiseSwappingOut();
    EXPECT_EQ(0, BonusOf(3));
}

TEST_F(TraitControllerTest, ThePeriodicCheckFallsEveryThreeSecondsOfHastedUnpausedPlayAsTheSidesFigure)
{
    // Frames of 0.4 s are longer than the clock's usual longest step.
    struct LongerSteps
    {
        // The old limit is put back by the destructor, so it also returns when the ASSERT below
        // ends the test early.
        LongerSteps() : longest(GetTimeManager().GetMaximumDeltaTime()) { GetTimeManager().SetMaximumDeltaTime(1.0f); }
        ~LongerSteps() { GetTimeManager().SetMaximumDeltaTime(longest); }
        float longest;
    } longerSteps;
    Equip({Bonus(15, 1, 1)});
    // Haste on the owner's side is a condition of the periodic check; the end of the test shows
    // that checks stop without it.
    Ref<MeterSpeedStatus> haste = ScriptRuntime::New<MeterSpeedStatus>(m_Side, 2, nullptr, -1.0f);
    m_Statuses->ApplyToBattler(m_Side, haste);
    std::vector<float> checks;
    double time = 0.0;
    for (int frame = 0; frame < 24; ++frame)
    {
        m_Loop.Frame(0.4);
        time += 0.4;
        // Each check adds 1 to the stat, so a bonus that differs from the number of recorded times
        // means a check fell in this frame.
        if (BonusOf(1) != static_cast<int32_t>(checks.size()))
            checks.push_back(static_cast<float>(time));
    }
    // Fatal on purpose, since the lines below index three entries.
    ASSERT_EQ(3u, checks.size()) << (checks.empty() ? 0.0f : checks.back());
    // Within one frame's rounding of 3.2, 6.0 and 9.2 s.
    EXPECT_NEAR(3.2f, checks[0], 0.41f);
    // Eight frames reach 3.2 s, 0.2 past the three seconds. With that carried over, seven more
    // frames complete the next period at 6.0 s, and then eight more are needed, to 9.2 s. A timer
    // reset to zero would give 6.4 and 9.6.
    EXPECT_NEAR(6.0f, checks[1], 0.41f);
    EXPECT_NEAR(9.2f, checks[2], 0.41f);
    EXPECT_NEAR(2.8f, checks[1] - checks[0], 0.41f) << "the overshoot carries over";
    // No check while paused or without the haste.
    const int32_t before = BonusOf(1);
    // Ten frames make 4 s, longer than a whole period, so a check would show if the timer ran
    // during the pause. The same length is used again after the haste has ended.
    m_Battle->Pause(true);
    for (int frame = 0; frame < 10; ++frame)
        m_Loop.Frame(0.4);
    m_Battle->Resume();
    haste->End();
    for (int frame = 0; frame < 10; ++frame)
        m_Loop.Frame(0.4);
    EXPECT_EQ(before, BonusOf(1));
}

TEST_F(TraitControllerTest, LeavingTheBattleRemovesEveryTriggeredTraitOnceAlsoOnesThatNeverFired)
{
    // The permanent trait sits on stat 0 and the triggered ones on stats 1 to 3, two of them under
    // one trigger, so each removal can be read separately.
    Equip({Bonus(0, 0, 2), Bonus(9, 1, 3), Bonus(9, 2, 1), Bonus(4, 3, 1)});
    EXPECT_EQ(2, BonusOf(0)) << "the permanent trait as the item is set";
    m_Controller->UnregisterBattle();
    EXPECT_EQ(2, BonusOf(0));
    // Removal subtracts the amount whether or not the trait was applied: nothing fired here, so
    // stat 1 goes from 0 to -3.
    EXPECT_EQ(-3, BonusOf(1));
    EXPECT_EQ(-1, BonusOf(2));
    EXPECT_EQ(-1, BonusOf(3));
    EXPECT_TRUE(m_Controller->Subscribed.empty());
    m_Controller->UnregisterBattle();
    EXPECT_EQ(-3, BonusOf(1)) << "once";
}

TEST_F(TraitControllerTest, TheSameSourceChangesNothingAndAnotherTakesTheOldPermanentTraitsOffFirst)
{
    Ref<Game::Items::TraitItem> first = Item({Bonus(0, 1, 4)});
    m_Controller->SetSource(first);
    // The count of change notices is compared as well as the stat. Taking the trait off and
    // putting it on again would also end at 4, but would raise notices.
    const int changes = m_Changes->count;
    m_Controller->SetSource(first);
    EXPECT_EQ(4, BonusOf(1));
    EXPECT_EQ(changes, m_Changes->count);
    m_Controller->SetSource(Item({Bonus(0, 1, 1)}));
    // The old 4 comes off before the new 1 goes on, which gives 1 and not 5.
    EXPECT_EQ(1, BonusOf(1));
    m_Controller->ClearSource();
    EXPECT_EQ(0, BonusOf(1));
}

TEST_F(TraitControllerTest, OnlineTwoFiringsUnderAnUnchangedSharedSeedDrawTheSameValues)
{
    Game::Online::TestOnlineConnectionManager connection;
    connection.sharedSeed = 11;
    Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>();
    setup->m_Mode = 2;
    Game::Battle::BattleManager::SetCurrentSetup(setup);
    const float draw = Draws(11, 1)[0];
    // Just above the seed's draw: it fails every time until the seed changes.
    Equip({Bonus(11, 1, 1, std::nextafter(draw, 0.0f))});
    NuvroEngine::Random::InitState(99);
    const float outside = NuvroEngine::Random::value();
    // Seeded again so that the next value is once more the one in outside. If a firing left the
    // shared seed's state behind, the final comparison would fail.
    NuvroEngine::Random::InitState(99);
    for (int firing = 0; firing < 2; ++firing)
        Owner()->m_DamageDodged.Invoke(Hit(5, 2));
    EXPECT_EQ(0, BonusOf(1));
    EXPECT_EQ(outside, NuvroEngine::Random::value()) << "the generator's own state is put back";
    connection.sharedSeed = 12;
    // The first value of seed 12 may also lie above this chance, so the firing is checked only
    // when that value passes.
    if (Draws(12, 1)[0] <= std::nextafter(draw, 0.0f))
    {
        Owner()->m_DamageDodged.Invoke(Hit(5, 2));
        EXPECT_EQ(1, BonusOf(1));
    }
    Game::Battle::BattleManager::SetCurrentSetup(nullptr);
}

// In one loopback room the seed is the battle's start time that the master writes to the
// room: both devices read it from the room, and a firing on either draws the same value from
// it, so a chance just above that value lands on both and one just below it on neither.
TEST_F(TraitControllerTest, InOneRoomBothDevicesFireOnTheSeedTheRoomCarries)
{
    Game::Online::TestOnlineRoom room;
    room.OpenRoom();
    Realtime::PropertyTable start;
    start.Set(Game::Online::RoomProperties::kBattleStartTime, int32_t(11));
    room.first.client->SetRoomProperties(start);
    // Lets the property travel through the room. Before this, the second device may not have read
    // the seed yet.
    room.net.Settle();
    // These checks can end the test early, so they stand before the global setup and connection
    // are changed.
    ASSERT_EQ(11, room.first.manager.get_SharedSeed());
    ASSERT_EQ(11, room.second.manager.get_SharedSeed());
    Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>();
    setup->m_Mode = 2;
    Game::Battle::BattleManager::SetCurrentSetup(setup);
    const float draw = Draws(11, 1)[0];
    for (bool lands : {true, false})
    {
        Owner()->SetStatBonus(1, 0);
        Equip({Bonus(11, 1, 1, lands ? std::nextafter(draw, 1.0f) : std::nextafter(draw, 0.0f))});
        int32_t expected = 0;
        for (Game::Online::OnlineConnectionManager* device : {static_cast<Game::Online::OnlineConnectionManager*>(&room.first.manager),
                                                              static_cast<Game::Online::OnlineConnectionManager*>(&room.second.manager)})
        {
            // One controller plays both devices: what changes between the two firings is the
            // connection from which the seed is read.
            Game::Online::OnlineConnectionManager::Install(device);
            NuvroEngine::Random::InitState(99);
            const NuvroEngine::Random::State before = NuvroEngine::Random::state();
            Owner()->m_DamageDodged.Invoke(Hit(5, 2));
            expected += lands ? 1 : 0;
            // The bonus adds up over the devices: 1 and then 2 when the chance lies just above the
            // draw, and 0 both times when it lies just below.
            EXPECT_EQ(expected, BonusOf(1)) << lands;
            const NuvroEngine::Random::State after = NuvroEngine::Random::state();
            // Compares the whole generator state, so even one value drawn and not put back would
            // show.
            EXPECT_TRUE(before.s0 == after.s0 && before.s1 == after.s1 && before.s2 == after.s2 && before.s3 == after.s3) << lands;
        }
        m_Controller->ClearSource();
    }
    // The room and its two managers are locals of this test, so the installed pointer must be
    // cleared before they go.
    Game::Online::OnlineConnectionManager::Install(nullptr);
    Game::Battle::BattleManager::SetCurrentSetup(nullptr);
}

TEST_F(TraitControllerTest, APeersPeriodicCheckRunsOnlyFromTheMasterClientForAFigureInTheBattle)
{
    Equip({Bonus(15, 1, 1)});
    // The side is hasted so that a missing haste cannot be the reason for a refused request.
    m_Statuses->ApplyToBattler(m_Side, ScriptRuntime::New<MeterSpeedStatus>(m_Side, 2, nullptr, -1.0f));
    struct Case
    {
        int32_t serial;
        int32_t trigger;
        bool master;
        // Each refused case breaks one term: the sender is not the master, the serial belongs to
        // no figure in the battle, or the trigger is not the periodic one. The last case meets all
        // three.
        bool runs;
    } cases[] = {
        {Owner()->Uid, 15, false, false},
        {Owner()->Uid + 1000, 15, true, false},
        {Owner()->Uid, 9, true, false},
        {Owner()->Uid, 15, true, true},
    };
    for (const Case& c : cases)
    {
        Owner()->SetStatBonus(1, 0);
        EXPECT_EQ(c.runs, TraitController::HandlePeerRequest(c.serial, c.trigger, 5, c.master)) << c.serial << " " << c.trigger << " " << c.master;
        EXPECT_EQ(c.runs ? 1 : 0, BonusOf(1)) << c.serial << " " << c.trigger << " " << c.master;
    }
    // Repeats the request that was just accepted, so leaving the battle is the only difference.
    m_Controller->UnregisterBattle();
    EXPECT_FALSE(TraitController::HandlePeerRequest(Owner()->Uid, 15, 5, true)) << "no longer in the battle";
}
} // namespace
