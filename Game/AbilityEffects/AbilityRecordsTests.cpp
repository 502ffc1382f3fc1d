// The damage and heal records of a behaviour: the critical and advantage bonuses, the
// draws of the rolls, a defeated receiver that draws but never evades, the split of one
// amount over a team and the share-out of a team heal.

#include <gtest/gtest.h>

#include "Game/AbilityEffects/AbilityBehaviourTestSupport.h"

namespace
{
using Game::AbilityEffects::AbilityBehaviour;

// The second side has three figures, enough for the team split and the share-out. The ratings are
// written straight into the stat list, the critical one at place 3 and the evasion one at place 4.
class AbilityRecordsTest : public AbilityBehaviourTest
{
protected:
    void SetUp() override
    {
        AbilityBehaviourTest::SetUp();
        BuildAbilityBattle(1, 3);
    }
    static void SetCritical(const Ref<Stats>& stats, int32_t rating) { (*stats->Stats.Get())[3] = rating; }
    static void SetDodge(const Ref<Stats>& stats, int32_t rating) { (*stats->Stats.Get())[4] = rating; }
};

// Runs each row through the same behaviour. No seed is set, so the critical ratings of 99 and 0
// have to settle the roll whatever is drawn.
TEST_F(AbilityRecordsTest, TheCriticalAndAdvantageBonusesComeFromTheGivenAmount)
{
    struct Case
    {
        int32_t amount, sourceElement, receiverElement, critical;
        bool allowAdvantage;
        int32_t criticalBonus, advantageBonus;
    };
    // The elements 0 to 5 form a ring in which each beats the next and 5 beats 0, while 6 stands
    // outside it. The row from 0 to 1 would earn a bonus if advantage were allowed.
    const Case cases[] = {
        {10, 6, 6, 99, true, 15, 0},  // a critical hit: 1.5 x 10
        {10, 6, 6, 0, true, 0, 0},    // none
        {3, 5, 0, 0, true, 0, 1},     // 5 beats 0: 0.25 x 3 is raised to 1
        {10, 5, 0, 0, true, 0, 2},    // 2.5 truncated
        {10, 0, 5, 0, true, 0, 0},    // 0 does not beat 5
        {10, 6, 0, 0, true, 0, 0},    // no element beats nothing
        {10, 0, 1, 0, false, 0, 0},   // advantage not allowed
    };
    Use(Ability());
    for (const Case& c : cases)
    {
        First()->Definition->Element = c.sourceElement;
        Second()->Definition->Element = c.receiverElement;
        SetCritical(First(), c.critical);
        // The record is released at the end of each round, so the next call renews the same one. A
        // bonus of 15 left over from the first row would show in the second, which expects 0.
        Ref<Game::Battle::DamageInfo> record = m_Behaviour->CreateDamage(First(), Second(), c.amount, 2, c.allowAdvantage);
        EXPECT_EQ(c.criticalBonus, record->criticalBonus) << c.amount << " " << c.sourceElement;
        EXPECT_EQ(c.advantageBonus, record->typeBonus) << c.amount << " " << c.sourceElement;
        EXPECT_EQ(c.amount + c.criticalBonus + c.advantageBonus, record->GetTotal());
        EXPECT_EQ(c.sourceElement, record->attackerType);
        EXPECT_EQ(m_Behaviour->Definition.Get(), record->source.Get());
    }
    // Element 6 has no neighbour in either direction, and stepping back from 0 wraps round to 5.
    int32_t beaten = -1;
    EXPECT_FALSE(AbilityBehaviour::NextElement(6, beaten));
    EXPECT_FALSE(AbilityBehaviour::PreviousElement(6, beaten));
    EXPECT_TRUE(AbilityBehaviour::PreviousElement(0, beaten));
    EXPECT_EQ(5, beaten);
}

// Counts the draws by comparing the generator's state with that of one seeded alike and advanced
// by a known number of draws. The count matters because a shared seed gives the same hits on two
// devices only if both draw equally often.
TEST_F(AbilityRecordsTest, ARecordDrawsItsCriticalRollAndItsEvasionRollOnlyWhenEvadable)
{
    Ref<AbilityDefinition> ability = Ability();
    Use(ability);
    SetDodge(Second(), 99);
    for (bool evadable : {false, true})
    {
        ability->m_Evadable = evadable;
        // Seeded anew in each round, so both start from the same state: one draw when the hit
        // cannot be evaded, two when it can.
        NuvroEngine::Random::InitState(7);
        Ref<Game::Battle::DamageInfo> record = m_Behaviour->CreateDamage(First(), Second(), 10, 2, true);
        EXPECT_TRUE(SameState(StateAfterDraws(7, evadable ? 2 : 1), NuvroEngine::Random::state())) << evadable;
        EXPECT_EQ(evadable, record->dodged);
    }
    // A defeated receiver still draws its evasion roll, but never evades.
    Second()->CurrentHealth = 0;
    // The ability is still evadable from the last round of the loop and the receiver keeps its
    // rating of 99, so only its health of 0 can stop the evasion.
    NuvroEngine::Random::InitState(7);
    EXPECT_FALSE(m_Behaviour->CreateDamage(First(), Second(), 10, 2, true)->dodged);
    EXPECT_TRUE(SameState(StateAfterDraws(7, 2), NuvroEngine::Random::state()));
}

// Brings the second team to five: three living figures, one defeated and one placeholder. Only the
// first three may count.
TEST_F(AbilityRecordsTest, AnAmountIsSplitOverTheLivingTeamAndTheAimedFigureTakesTheRest)
{
    m_Battle->m_SecondTeam->Add(MakeTeam(1, 300)->operator[](0));
    m_Battle->m_SecondTeam->Add(MakeTeam(1, 301)->operator[](0));
    Ref<Stats> defeated = Second(3);
    defeated->CurrentHealth = 0;
    Ref<Stats> placeholder = Second(4);
    placeholder->Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
    m_Definitions.push_back(placeholder->Definition);
    // The placeholder is known by this name in its definition. It is alive and not aimed at, so
    // the name alone keeps it out of the count.
    placeholder->Definition->Name = System::String::New(AbilityBehaviour::kPlaceholderMarker);
    Use(Ability(0, 10, 2));
    int32_t aimed = 0;
    int32_t other = 0;
    // Three figures count, so 10 gives 3 each, and the remainder of 1 goes to the aimed one.
    m_Behaviour->SplitAmongTargets(10, aimed, other);
    EXPECT_EQ(4, aimed);
    EXPECT_EQ(3, other);
    // A team with nobody alive divides by 1.
    for (const Ref<Stats>& entry : *m_Battle->m_SecondTeam.Get())
        entry->CurrentHealth = 0;
    // 10 divided by 1 leaves no remainder, so both shares are the full 10.
    m_Behaviour->SplitAmongTargets(10, aimed, other);
    EXPECT_EQ(10, aimed);
    EXPECT_EQ(10, other);
}

// Checks the health after the heal and also the single heal records, which show that a full figure
// gets a record of 0 and is not skipped.
TEST_F(AbilityRecordsTest, ATeamHealIsSharedOutAndWhatFullFiguresCannotTakeGoesToTheOthers)
{
    struct Case
    {
        const char* name;
        int32_t amount;
        int32_t healths[3];
        int32_t after[3];
        std::vector<std::string> records;
    };
    // The maximum is 60 for each figure. In the second row the shares are 4, 3 and 3. The two full
    // figures pass on 6 points, and the user takes them one a round until it has 10. In the third
    // row all 10 points are left over and the first round finds no taker.
    const Case cases[] = {
        {"two over three", 2, {50, 50, 50}, {51, 51, 51}, {"heal 1", "heal 1", "heal 1"}},
        {"overflow to the user", 10, {50, 60, 60}, {60, 60, 60}, {"heal 10", "heal 0", "heal 0"}},
        {"everybody full", 10, {60, 60, 60}, {60, 60, 60}, {"heal 0", "heal 0", "heal 0"}},
    };
    // The user heals its own team, the second one, from its first place.
    for (const Case& c : cases)
    {
        Use(Ability(4, c.amount, 2, 0));
        // Set after Use, which prepares the behaviour, so that the user belongs to the team it
        // heals. Its place 0 makes the list order equal to the team order, and the expected values
        // can be read by index.
        m_Behaviour->User = m_Battle->m_SecondFigure;
        for (int32_t i = 0; i < 3; ++i)
            Second(i)->CurrentHealth = c.healths[i];
        // Emptied for each row, so the comparison below sees only the records of this heal.
        m_Records->m_Log.clear();
        Ref<AbilityBehaviour::TeamList> healed = ScriptRuntime::New<AbilityBehaviour::TeamList>();
        m_Behaviour->ShareOutHeal(c.amount, healed);
        EXPECT_EQ(3, healed->Count()) << c.name;
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(c.after[i], Second(i)->Health()) << c.name << " " << i;
        EXPECT_EQ(c.records, m_Records->m_Log) << c.name;
    }
}

// Unlike a team at full health, which gets records of 0, a team with nobody alive gets no record
// at all: ShareOutHeal returns before it divides by the count.
TEST_F(AbilityRecordsTest, AHealWithNobodyToHealGivesNothing)
{
    Use(Ability(4, 10, 2, 0));
    for (const Ref<Stats>& entry : *m_Battle->m_SecondTeam.Get())
        entry->CurrentHealth = 0;
    m_Behaviour->User = m_Battle->m_SecondFigure;
    Ref<AbilityBehaviour::TeamList> healed = ScriptRuntime::New<AbilityBehaviour::TeamList>();
    m_Records->m_Log.clear();
    m_Behaviour->ShareOutHeal(10, healed);
    EXPECT_EQ(0, healed->Count());
    EXPECT_TRUE(m_Records->m_Log.empty());
}

// A record somebody still holds is never made again under them; one nobody holds is, with
// every field back at its default whatever a handler changed on it.
TEST_F(AbilityRecordsTest, ANewRecordNeverChangesOneThatIsStillHeldAndStartsFromTheDefaults)
{
    Use(Ability());
    // Holding this record raises its count above that of the spare alone, so the next call has to
    // make another one. The changed fields would reveal a renewal under the holder.
    Ref<Game::Battle::DamageInfo> kept = m_Behaviour->CreateDamage(First(), Second(), 10, 2, true);
    kept->dodged = true;
    kept->flagA = false;
    kept->isReaction = true;
    Ref<Game::Battle::DamageInfo> next = m_Behaviour->CreateDamage(First(), Second(1), 7, 1, false);
    EXPECT_NE(kept.Get(), next.Get());
    EXPECT_EQ(10, kept->amount);
    EXPECT_TRUE(kept->dodged);
    EXPECT_EQ(Second().Get(), kept->target.Get());

    // A plain pointer, kept only to compare addresses. A second Ref would count as a holder and
    // prevent the reuse that is tested here.
    Game::Battle::DamageInfo* dropped = next.Get();
    next->dodged = true;
    next->flagA = false;
    next->flagB = false;
    next->isReaction = true;
    next->count = 4;
    // Drops the last reference outside the behaviour, which leaves the spare as the only holder.
    next = nullptr;
    // The arguments differ from those of the dropped record in amount, kind, advantage and
    // receiver, so a value that was not renewed would be noticed, as would the flags and the count
    // changed above.
    Ref<Game::Battle::DamageInfo> again = m_Behaviour->CreateDamage(First(), Second(2), 5, 2, true);
    EXPECT_EQ(dropped, again.Get()) << "the dropped record is made again";
    EXPECT_EQ(5, again->amount);
    EXPECT_EQ(2, again->sourceKind);
    EXPECT_TRUE(again->sourceFlag);
    EXPECT_EQ(Second(2).Get(), again->target.Get());
    EXPECT_EQ(First().Get(), again->attacker.Get());
    EXPECT_FALSE(again->dodged);
    EXPECT_TRUE(again->flagA);
    EXPECT_TRUE(again->flagB);
    EXPECT_FALSE(again->isReaction);
    EXPECT_EQ(1, again->count);
    EXPECT_EQ(10, kept->amount) << "the kept record is untouched";
}
} // namespace
