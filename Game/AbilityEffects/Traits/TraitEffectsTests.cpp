// The trait kinds as a figure's controller applies and removes them: a stat bonus undone by
// its removal and an empty one that changes nothing, the figure's factors and the battle's
// chances and weights given back by their removal, a heal made larger, damage gathered
// while the battle is paused and dealt once on the resume, a share of the side's gauge, a
// freeze against the figure's resistance, the receiver of a heal by side, the coins of a
// defeated figure (paid for an opponent, sent to the other side for one's own), a hit reaction without its first flag, and the statuses by type.

#include "Game/AbilityEffects/Traits/TraitController.h"

#include <gtest/gtest.h>

#include <functional>

#include "Game/AbilityEffects/ControlStatuses.h"
#include "Game/AbilityEffects/DodgeCounterEffect.h"
#include "Game/AbilityEffects/ReflectDamageEffect.h"
#include "Game/AbilityEffects/RegenerationEffect.h"
#include "Game/AbilityEffects/ThornsAuraEffect.h"
#include "Game/AbilityEffects/UnavailableEffect.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Battle/Drops/DropCapsule.h"
#include "Game/Battle/RosterCard.h"
#include "Game/Battle/StatusKind4Effect.h"
#include "Game/Battle/TeamRoster.h"
#include "Game/AbilityEffects/Traits/TraitTestSupport.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using ScriptRuntime::Ref;

// Some tests call the controller directly through Apply, others raise the figure's or the battle's
// own events after Equip. The coin counter and the drop weights are static and would leak into the
// next test, so the fixture puts them back after each one.
class TraitEffectsTest : public TraitTest
{
protected:
    void TearDown() override
    {
        // The counters are locals of a test body. A failed ASSERT leaves the body before its own
        // Install(nullptr), and this line then drops the pointer to the dead local.
        Game::Battle::CoinShowerCounter::Install(nullptr);
        Game::Battle::DropCapsule::ResetStatics();
        TraitTest::TearDown();
    }
    // Goes straight to ApplyEffect, so the event named by the entry's trigger need not happen. The
    // argument stands for what that event would hand over: a heal record, a hit, or the stats of
    // the defeated figure.
    void Apply(const Ref<Entry>& entry, bool remove = false, Ref<ScriptRuntime::Object> argument = nullptr)
    {
        m_Controller->ApplyEffect(entry, remove, argument);
    }
    // Equips the trait that gathers damage while the battle is paused (trigger and kind 9,
    // amount 4, aimed at the opposing side), pauses the battle and listens to the opponent.
    Ref<Game::AbilityEffects::DamageStatusLog> PauseWithGatheringTrait()
    {
        // Equip comes before the pause, because the controller has to be registered with the
        // battle when the pause begins. The returned log holds the hits that reach the opponent,
        // and is empty until the resume deals the gathered damage.
        Ref<Entry> gather = Trait(9, 9);
        gather->Amount = 4;
        gather->TargetSide = 1;
        Equip({gather});
        Ref<Game::AbilityEffects::DamageStatusLog> opponent = Listen(m_Opponent->Stats());
        m_Battle->Pause(true);
        return opponent;
    }
};

TEST_F(TraitEffectsTest, AStatBonusIsUndoneByItsRemovalAndAnEmptyOneRaisesNoChange)
{
    // An item without traits joins the battle but brings no bonus of its own, so what moves the
    // stat below comes from Apply.
    Equip({});
    const int32_t start = BonusOf(2);
    Apply(Bonus(0, 2, 3));
    EXPECT_EQ(start + 3, BonusOf(2));
    // This is a new entry with the same numbers, not the one applied above: the removal works from
    // the index and the amount, not from the entry's identity.
    Apply(Bonus(0, 2, 3), true);
    EXPECT_EQ(start, BonusOf(2));
    const int changes = m_Changes->count;
    // Both calls are checked through the change count, since index 7 has no bonus that could be
    // read back.
    Apply(Bonus(0, 2, 0));
    Apply(Bonus(0, 7, 3));
    EXPECT_EQ(changes, m_Changes->count) << "no amount, or a stat outside 0..4";
}

TEST_F(TraitEffectsTest, AHealGivenGrowsToTheCeilingOfTheFactorTimesTheHealAndTheAmount)
{
    Equip({});
    Ref<Entry> larger = Trait(12, 12);
    larger->Value = 1.5f;
    larger->Amount = 2;
    Ref<Game::AbilityEffects::HealInfo> heal = ScriptRuntime::New<Game::AbilityEffects::HealInfo>(10);
    Apply(larger, false, heal);
    // The amount is added before the factor is applied: (10 + 2) * 1.5 = 18. Multiplying first
    // would give 10 * 1.5 + 2 = 17.
    EXPECT_EQ(18, heal->Amount);
    // A hit record is an object of the wrong type for this kind, so it must be ignored just like a
    // null argument, and the heal from before stays at 18.
    Apply(larger, false, Hit(10, 2));
    Apply(larger, false, nullptr);
    EXPECT_EQ(18, heal->Amount) << "without a heal record nothing changes";
}

TEST_F(TraitEffectsTest, DamageGatheredWhilePausedIsDealtOnceOnTheResumeAndNeverGathersAgain)
{
    Ref<Game::AbilityEffects::DamageStatusLog> opponent = PauseWithGatheringTrait();
    Owner()->m_DamageTaken.Invoke(Hit(5, 2));
    Owner()->m_DamageTaken.Invoke(Hit(5, 2));
    EXPECT_TRUE(opponent->entries.empty());
    // Each hit taken during the pause adds the entry's amount of 4, not the hit's own 5, so two
    // hits make 8. Nothing reaches the opponent while the pause lasts.
    EXPECT_EQ(8, m_Controller->PendingDamage);
    m_Battle->Resume();
    ASSERT_EQ(1u, opponent->entries.size());
    // The sum arrives as one hit of 8, not as two hits of 4.
    EXPECT_EQ("0.00 hit 8+0+0", opponent->entries[0]);
    // The pending sum is emptied once dealt; otherwise the next resume would deal the same 8
    // again.
    EXPECT_EQ(0, m_Controller->PendingDamage);
    // The trait's own hit reaching the owner gathers nothing.
    Owner()->m_DamageTaken.Invoke(opponent->last);
    EXPECT_EQ(0, m_Controller->PendingDamage);
}

TEST_F(TraitEffectsTest, AGatheredHitIsDroppedWhenTheReceiverOrTheOwnerIsDown)
{
    Ref<Game::AbilityEffects::DamageStatusLog> opponent = PauseWithGatheringTrait();
    Owner()->m_DamageTaken.Invoke(Hit(5, 2));
    // The owner goes down after the hit was gathered and before the resume, so the check has to be
    // made when the damage is dealt, not when it is collected.
    Owner()->CurrentHealth = 0;
    m_Battle->Resume();
    EXPECT_TRUE(opponent->entries.empty());
    // A dropped hit clears the sum and the target as well, so neither is left over for a later
    // resume.
    EXPECT_EQ(0, m_Controller->PendingDamage);
    EXPECT_EQ(nullptr, m_Controller->PendingTarget);
}

TEST_F(TraitEffectsTest, AGaugeShareAddsAndRemovesThatPartOfTheGaugesCapacity)
{
    Ref<Game::Core::AccessoryItem> item = NuvroEngine::ScriptableObject::CreateInstance<Game::Core::AccessoryItem>();
    // The two limits differ so that the result tells which one the share is taken from: 0.25 * 200
    // = 50, while the cap of 400 would give 100.
    item->m_MaxCharge = 200;
    item->m_ChargeCap = 400;
    m_Battle->m_FirstGauge->m_Item = item;
    m_Battle->m_FirstGauge->set_IsSetUp(true);
    Ref<Entry> share = Trait(13, 20);
    share->Value = 0.25f;
    Equip({});
    Apply(share);
    EXPECT_EQ(50.0f, m_Battle->m_FirstGauge->Charge());
    // The removal takes off the same share it added, 50 - 50 = 0.
    Apply(share, true);
    EXPECT_EQ(0.0f, m_Battle->m_FirstGauge->Charge());
}

TEST_F(TraitEffectsTest, AFreezeLandsOnlyWhenTheDrawReachesTheFiguresResistance)
{
    Ref<Entry> freeze = Trait(13, 10);
    freeze->StatusType = 1;
    freeze->TargetSide = 1;
    freeze->Value = 2.0f;
    Equip({});
    // Seeding and drawing once shows the value the freeze will meet. The same seed is set again
    // before each Apply, so this holds as long as the resistance check takes the first draw.
    NuvroEngine::Random::InitState(21);
    const float draw = NuvroEngine::Random::value();
    struct Case
    {
        // The two resistances lie on either side of the boundary. The next float above the draw
        // resists, while a resistance equal to the draw does not, so the freeze lands when draw >=
        // resistance.
        float resistance;
        bool freezes;
    } cases[] = {{std::nextafter(draw, 1.0f), false}, {draw, true}};
    for (const Case& c : cases)
    {
        m_Opponent->Stats()->FreezeResistance = c.resistance;
        NuvroEngine::Random::InitState(21);
        Apply(freeze);
        Ref<Game::AbilityEffects::FreezeStatus> frozen = m_SecondActions->GetStatus<Game::AbilityEffects::FreezeStatus>();
        EXPECT_EQ(c.freezes, frozen != nullptr) << c.resistance;
        if (frozen != nullptr)
        {
            // The entry's Value becomes the time of the freeze, and the input it blocks is found
            // through the roster of the receiver's side.
            EXPECT_EQ(2.0f, frozen->Remaining);
            EXPECT_EQ(m_SecondRoster.Get(), frozen->InputController.Get());
            // Ending the freeze here keeps it from being found again by a later case or from
            // running on into TearDown.
            frozen->End();
        }
    }
}

TEST_F(TraitEffectsTest, AHealGoesToTheFigureTheSideAndTheOwnersPlaceChoose)
{
    // The entry's side is read relative to the owner's place. While the owner is the first side's
    // active figure, 0 means the owner and 1 the opponent; with figure B in that place the two
    // swap, so 0 heals the opponent and 1 the owner. Figure B itself is not the expected receiver
    // in either case.
    struct Case
    {
        const char* what;
        bool ownerActive;
        int32_t targetSide;
        bool ownerHealed;
    } cases[] = {
        {"own side, active owner", true, 0, true},
        {"other side, active owner", true, 1, false},
        {"own side, owner not active", false, 0, false},
        {"other side, owner not active", false, 1, true},
    };
    Equip({});
    for (const Case& c : cases)
    {
        m_Battle->m_FirstFigure = c.ownerActive ? m_FigureA : m_FigureB;
        // Both figures go back to 500 for each case, so a heal from the case before cannot hide a
        // wrong receiver in this one.
        Owner()->CurrentHealth = 500;
        m_Opponent->Stats()->CurrentHealth = 500;
        Ref<Entry> heal = Trait(13, 11);
        heal->Amount = 30;
        heal->TargetSide = c.targetSide;
        Apply(heal);
        // The two checks belong together: the 30 must reach the chosen figure and must not reach
        // the other.
        EXPECT_EQ(c.ownerHealed ? 530 : 500, Owner()->CurrentHealth) << c.what;
        EXPECT_EQ(c.ownerHealed ? 500 : 530, m_Opponent->Stats()->CurrentHealth) << c.what;
    }
}

TEST_F(TraitEffectsTest, BattleKindsDoNothingOutsideABattle)
{
    // Equip is left out here, so the controller was never registered with a battle and cannot look
    // up a receiver for the heal.
    Ref<Entry> heal = Trait(13, 11);
    heal->Amount = 30;
    m_Controller->ApplyEffect(heal, false, nullptr);
    EXPECT_EQ(500, Owner()->CurrentHealth);
    m_Controller->ApplyEffect(Bonus(0, 1, 2), false, nullptr);
    EXPECT_EQ(2, BonusOf(1)) << "a stat bonus needs no battle";
}
TEST_F(TraitEffectsTest, TheFactorsChancesAndWeightsAreGivenBackByTheirRemoval)
{
    using Game::Battle::DropCapsule;
    // Each row is run twice, before and after the controller joins the battle. The battleOnly rows
    // must change nothing in the first run, because what they alter is reached through the battle.
    struct Case
    {
        const char* what;
        int32_t kind;
        int32_t amount;
        int32_t amount2;
        float value;
        bool battleOnly;
        // Reads the live value at each call, so one closure serves for the start, the change and
        // the return.
        std::function<float()> read;
        // The expected change in the unit that read returns. The two chance rows give their amount
        // in percent, so 25 becomes 0.25 and 50 becomes 0.5; the weight row uses the first amount
        // as the drop type and the second as the weight.
        float change;
    } cases[] = {
        {"power factor", 3, 0, 0, 0.25f, false, [this] { return Owner()->PowerFactor; }, 0.25f},
        {"gauge factor", 17, 0, 0, -0.5f, false, [this] { return Owner()->GaugeFactor; }, -0.5f},
        {"freeze resistance", 18, 0, 0, 0.25f, false, [this] { return Owner()->FreezeResistance; }, 0.25f},
        {"fizzle chance", 19, 0, 0, 0.125f, false, [this] { return Owner()->FizzleChance; }, 0.125f},
        {"drop type weight", 21, 4, 6, 0.0f, false, [] { return float(DropCapsule::WeightBonus(4)); }, 6.0f},
        {"coin drop chance", 6, 25, 0, 0.0f, true, [] { return Game::Battle::DropSpawner::Instance()->CoinChanceBonus(); }, 0.25f},
        {"bonus drop chance", 7, 50, 0, 0.0f, true, [] { return Game::Battle::DropSpawner::Instance()->BonusChanceBonus(); }, 0.5f},
        {"reward factor", 13, 0, 0, 0.5f, true, [this] { return m_Battle->RewardFactor; }, 0.5f},
    };
    // Builds a new entry for each call, so a removal can rely on nothing but the entry's numbers.
    const auto entryOf = [](const Case& c) {
        Ref<Entry> entry = Trait(0, c.kind);
        entry->Amount = c.amount;
        entry->Amount2 = c.amount2;
        entry->Value = c.value;
        return entry;
    };
    // Rows that work without a battle are undone at once, so that the second run starts from the
    // same values. The battleOnly rows have nothing to undo.
    for (const Case& c : cases)
    {
        const float start = c.read();
        Apply(entryOf(c));
        EXPECT_FLOAT_EQ(c.battleOnly ? start : start + c.change, c.read()) << c.what << ", outside a battle";
        if (!c.battleOnly)
            Apply(entryOf(c), true);
    }
    Equip({});
    for (const Case& c : cases)
    {
        const float start = c.read();
        Apply(entryOf(c));
        EXPECT_FLOAT_EQ(start + c.change, c.read()) << c.what;
        Apply(entryOf(c), true);
        EXPECT_FLOAT_EQ(start, c.read()) << c.what << ", removed";
    }
    // A drop type the draw does not know has no weight to move.
    for (int32_t key : {-1, Game::Battle::DropDraw::kTypeCount})
    {
        // The keys are the first values past each end of the valid types, -1 and the type count,
        // where a missing range check would write outside the weights.
        Ref<Entry> weight = Trait(0, 21);
        weight->Amount = key;
        weight->Amount2 = 6;
        Apply(weight);
    }
    // Going through every valid type also shows that no neighbouring weight was hit by the bad
    // keys and that type 4 from the table is back at zero.
    for (int32_t type = 0; type < Game::Battle::DropDraw::kTypeCount; ++type)
        EXPECT_EQ(0, DropCapsule::WeightBonus(type)) << type;
}

TEST_F(TraitEffectsTest, TheCoinsOfADefeatedOpponentComeInSharesThatAddUpToTheAmount)
{
    Game::Battle::RecordingCoinCounter counter;
    Game::Battle::CoinShowerCounter::Install(&counter);
    Ref<Entry> coins = Trait(3, 4);
    coins->Amount = 25;
    Equip({});
    // The argument is the defeated figure's stats, and its side decides what happens. The opponent
    // belongs to the second side, so the coins are paid.
    Apply(coins, false, m_Opponent->Stats());
    ASSERT_EQ(std::vector<int32_t>{25}, counter.emitted);
    // 25 coins over 10 particles give 2 each with 5 left over, and the first five particles take
    // one more: 5 * 3 + 5 * 2 = 25.
    EXPECT_EQ((std::vector<int32_t>{3, 3, 3, 3, 3, 2, 2, 2, 2, 2}), counter.credited);

    // Fewer coins than particles: one coin each.
    counter.credited.clear();
    // With 4 coins there are 4 shares of one, not ten shares of which six would be worth nothing.
    coins->Amount = 4;
    Apply(coins, false, m_Opponent->Stats());
    EXPECT_EQ((std::vector<int32_t>{1, 1, 1, 1}), counter.credited);

    // The first side's own figure counts nothing here, and without the defeated figure
    // nothing starts.
    counter.credited.clear();
    Apply(coins, false, Owner());
    Apply(coins, false, nullptr);
    Apply(coins, false, ScriptRuntime::New<Game::AbilityEffects::HealInfo>(10));
    EXPECT_TRUE(counter.credited.empty());
    // The list was not cleared in between, so it still holds the showers of 25 and of 4, and the
    // three calls above added none.
    EXPECT_EQ(2u, counter.emitted.size());
    Game::Battle::CoinShowerCounter::Install(nullptr);
}

TEST_F(TraitEffectsTest, TheCoinsOfADefeatedFirstSideFigureFlyToTheOtherSidesRosterAndPayNobody)
{
    // The counter records coins sent to a place apart from showers and credits, which is how the
    // test tells this path from the paid one.
    Game::Battle::RecordingCoinCounter counter;
    Game::Battle::CoinShowerCounter::Install(&counter);
    Ref<Entry> coins = Trait(3, 4);
    coins->Amount = 25;
    Equip({});
    // Without a card on the other side's roster there is nowhere to fly to.
    Apply(coins, false, Owner());
    EXPECT_TRUE(counter.sent.empty());

    // The destination is the parent of the first card, not the card itself, so the card needs a
    // row above it whose transform can be recognised.
    Ref<NuvroEngine::GameObject> row = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("cardRow"));
    Ref<NuvroEngine::GameObject> cardObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("card"));
    cardObject->transform()->SetParent(row->transform(), false);
    if (m_SecondRoster->m_Cards == nullptr)
        m_SecondRoster->m_Cards = ScriptRuntime::New<Game::Battle::TeamRoster::CardList>();
    m_SecondRoster->m_Cards->Add(cardObject->AddComponent<Game::Battle::RosterCard>());
    Apply(coins, false, Owner());
    ASSERT_EQ(1u, counter.sent.size());
    // All 25 coins leave in one call and are not split into shares, since nobody is credited with
    // them.
    EXPECT_EQ(25, counter.sent[0].count);
    EXPECT_EQ(row->transform().Get(), counter.sent[0].destination.Get()) << "the place of the roster's first card";
    EXPECT_TRUE(counter.emitted.empty()) << "no shower to the coin counter";
    EXPECT_TRUE(counter.credited.empty());

    // The list is emptied before the row is destroyed, so the roster is not left with a reference
    // into destroyed objects when the scene is taken down.
    m_SecondRoster->m_Cards->Clear();
    NuvroEngine::Object::DestroyImmediate(row.Get());
    Game::Battle::CoinShowerCounter::Install(nullptr);
}

TEST_F(TraitEffectsTest, ADamageReactionLosesItsFirstFlag)
{
    // This trait is equipped, not applied by hand, so the test covers the whole way from the
    // owner's hit event through the controller to the record.
    Equip({Trait(8, 8)});
    // Both flags start as true, so a lost first flag must be the trait's work, and the second one
    // shows that the rest of the record is left alone.
    Ref<Game::Figures::HitArgs> reaction = ScriptRuntime::New<Game::Figures::HitArgs>(true, true);
    Owner()->RaiseHit(reaction);
    EXPECT_FALSE(reaction->FlagA);
    EXPECT_TRUE(reaction->FlagB);
}

TEST_F(TraitEffectsTest, EachStatusTypeStartsItsClassWithTheEntrysNumbersOnItsHolder)
{
    // The four numbers all differ, so a value copied into the wrong field of a status shows up in
    // the checks.
    Ref<Game::Abilities::StatusEffectSettings> settings = ScriptRuntime::New<Game::Abilities::StatusEffectSettings>();
    settings->Value = 40;
    settings->Mode = 3;
    settings->Duration = 2.5f;
    settings->Strength = 0.125f;
    const Ref<Stats> target = m_Opponent->Stats();
    struct Case
    {
        int32_t type;
        // Finds the status where its type lives, either on the second side's actions or on the
        // figure's stats, compares its numbers and ends it, so that the next type starts with a
        // clean target.
        std::function<void(const Ref<Stats>&)> check;
    } cases[] = {
        {4,
         [this](const Ref<Stats>&) {
             Ref<Game::Battle::StatusKind4Effect> field = m_SecondActions->GetStatus<Game::Battle::StatusKind4Effect>();
             ASSERT_NE(nullptr, field);
             EXPECT_EQ(3, field->PickupKind);
             EXPECT_EQ(40, field->ValuePercent);
             EXPECT_EQ(2.5f, field->Duration);
             EXPECT_EQ(0.125f, field->Interval);
             field->End();
         }},
        {7,
         [this](const Ref<Stats>&) {
             Ref<Game::AbilityEffects::DodgeCounterEffect> counter = m_SecondActions->GetStatus<Game::AbilityEffects::DodgeCounterEffect>();
             ASSERT_NE(nullptr, counter);
             // The strength becomes a percentage, 0.125 * 100 = 12.5. A half is rounded to the
             // even number, 12; rounding halves up would give 13.
             EXPECT_EQ(12, counter->DodgeBonus) << "12.5 goes to the even neighbour";
             EXPECT_EQ(40, counter->CounterDamage);
             EXPECT_EQ(2.5f, counter->Duration);
             counter->End();
         }},
        {9,
         [](const Ref<Stats>& stats) {
             Ref<Game::AbilityEffects::ReflectDamageEffect> reflect = stats->GetStatus<Game::AbilityEffects::ReflectDamageEffect>();
             ASSERT_NE(nullptr, reflect);
             // The duration here is the entry's own Value of 1.5, not the 2.5 of the settings.
             EXPECT_EQ(1.5f, reflect->Duration);
             reflect->End();
         }},
        {10,
         [](const Ref<Stats>& stats) {
             Ref<Game::AbilityEffects::UnavailableEffect> unavailable = stats->GetStatus<Game::AbilityEffects::UnavailableEffect>();
             ASSERT_NE(nullptr, unavailable);
             EXPECT_TRUE(stats->IsUnavailable());
             unavailable->End();
         }},
        {13,
         [this](const Ref<Stats>&) {
             Ref<Game::AbilityEffects::ThornsAuraEffect> thorns = m_SecondActions->GetStatus<Game::AbilityEffects::ThornsAuraEffect>();
             ASSERT_NE(nullptr, thorns);
             EXPECT_EQ(2.5f, thorns->Duration);
             // The stun chance stays at zero although the settings carry a strength.
             EXPECT_EQ(0.0f, thorns->StunChance);
             thorns->End();
         }},
        {26,
         [](const Ref<Stats>& stats) {
             Ref<Game::AbilityEffects::RegenerationEffect> regeneration = stats->GetStatus<Game::AbilityEffects::RegenerationEffect>();
             ASSERT_NE(nullptr, regeneration);
             EXPECT_EQ(40, regeneration->HealAmount);
             EXPECT_EQ(0.125f, regeneration->Interval);
             EXPECT_EQ(2.5f, regeneration->Duration);
             regeneration->End();
         }},
    };
    Equip({});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // Kind 10 is the same kind the freeze test uses; StatusType alone chooses the class that
        // is started.
        Ref<Entry> status = Trait(13, 10);
        status->StatusType = c.type;
        status->TargetSide = 1;
        status->Value = 1.5f;
        status->Settings = settings;
        Apply(status);
        c.check(target);
        EXPECT_TRUE(m_Side->StatusEffects()->Count() == 0 && Owner()->StatusEffects()->Count() == 0) << "nothing on the own side";
    }
}
} // namespace
