// The resolution at the hit moment: a team hit split over the living, the repeated-use
// reduction after the bonuses, a recoil that still hits an evading target's user, the
// second status effect's gates and draw, heals by side and scope, the field pickup's draw,
// the hit drops of the second team only (and the shared sequence kept online), and the
// team-mates shown beside a team's aimed figure.

#include <gtest/gtest.h>

#include "Game/Abilities/RepeatPenaltyStep.h"
#include "Game/AbilityEffects/AbilityBehaviourTestSupport.h"
#include "Game/Items/AccessoryItem.h"

namespace
{
using Game::AbilityEffects::AbilityBehaviour;
using Game::AbilityEffects::TestCreatedStatus;

// Drives the resolution in small built battles and reads the outcome from three places: the log of
// damage and heal records, the figures' health and the state of the random generator. The draw
// tests seed the generator after the ability is set up, resolve, and compare its state with that
// of the same seed after a known number of draws, so one draw too many or too few fails. Helpers
// set the critical rating and attach a second status effect; the battle, the figures and the
// ability come from the base fixture.
class AbilityResolutionTest : public AbilityBehaviourTest
{
protected:
    static void SetCritical(const Ref<Stats>& stats, int32_t rating) { (*stats->Stats.Get())[3] = rating; }
    // Fills in just the fields the gates read and returns the timer, so that a test can set more
    // on it.
    Ref<Game::Abilities::StatusTimer> SecondStatus(const Ref<AbilityDefinition>& ability, int32_t kind, float chance, bool onEvade)
    {
        ability->m_SecondaryStatusKind = kind;
        ability->m_SecondaryObject = ScriptRuntime::New<Game::Abilities::StatusTimer>();
        ability->m_SecondaryObject->Chance = chance;
        ability->m_SecondaryObject->ApplyOnEvade = onEvade;
        return ability->m_SecondaryObject;
    }
};

TEST_F(AbilityResolutionTest, ATeamHitSplitsOverTheLivingAndSkipsTheDefeatedAndPlaceholders)
{
    BuildAbilityBattle(1, 4);
    // The fifth member, which becomes the placeholder; the fourth is defeated below, so three of
    // the five can be hit.
    m_Battle->m_SecondTeam->Add(MakeTeam(1, 400)->operator[](0));
    Second(3)->CurrentHealth = 0;
    Ref<Stats> placeholder = Second(4);
    placeholder->Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
    m_Definitions.push_back(placeholder->Definition);
    placeholder->Definition->Name = System::String::New(AbilityBehaviour::kPlaceholderMarker);
    // Given full health so that its marker name alone can keep it out of the split.
    placeholder->CurrentHealth = kMaxHealth;
    // Has to be listened to as well, or a wrongful hit on it would not show in the log.
    m_Records->Listen(placeholder);
    Use(Ability(0, 10, 2))->Resolve();
    // 10 over three gives 4 to the aimed figure and 3 to each other. From a full health of 60 that
    // leaves 56 and 57.
    EXPECT_EQ((std::vector<std::string>{"damage 4", "damage 3", "damage 3"}), m_Records->m_Log);
    EXPECT_EQ(56, Second(0)->Health());
    EXPECT_EQ(57, Second(1)->Health());
    EXPECT_EQ(0, Second(3)->Health());
    EXPECT_EQ(kMaxHealth, placeholder->Health());
}

TEST_F(AbilityResolutionTest, TheRepeatedUseReductionHalvesTheAmountAfterTheCriticalBonusWasTaken)
{
    BuildAbilityBattle();
    Ref<Game::Abilities::RepeatPenaltyStep> step = ScriptRuntime::New<Game::Abilities::RepeatPenaltyStep>();
    step->Uses = 2;
    step->Reduction = 0.5f;
    m_Tuning->m_PenaltySteps = ScriptRuntime::New<System::Collections::Generic::List<Ref<Game::Abilities::RepeatPenaltyStep>>>();
    m_Tuning->m_PenaltySteps->Add(step);
    Ref<Game::Abilities::RepeatUseTracker> tracker = Game::Abilities::RepeatUseTracker::Create(m_Battle);
    Ref<AbilityDefinition> ability = Ability(0, 10, 1);
    ability->SetId(5);
    // Two finished uses reach the step's Uses of 2, so the resolution below is the first to be
    // reduced.
    tracker->OnAbilityFinished(m_FirstActions, First(), ability);
    tracker->OnAbilityFinished(m_FirstActions, First(), ability);
    SetCritical(First(), 99);
    Use(ability)->Resolve();
    // The third use: 10 halved to 5, and the full critical bonus of 15.
    EXPECT_EQ(std::vector<std::string>{"damage 20"}, m_Records->m_Log);
    // ReduceAmount finds the tracker through its shared instance, so it must be gone before
    // another test resolves an ability.
    tracker->Dispose();
}

TEST_F(AbilityResolutionTest, ARecoilHitsTheUserEvenWhenTheTargetEvadesAndThenNothingElseFollows)
{
    BuildAbilityBattle();
    m_FirstGauge->m_Item = NuvroEngine::ScriptableObject::CreateInstance<Game::Core::AccessoryItem>();
    Ref<AbilityDefinition> ability = Ability(0, 10, 3);
    ability->m_Evadable = true;
    ability->m_Extra = ScriptRuntime::New<Game::Abilities::AbilityExtra>();
    // Kind 3 would spawn a bonus through the drop spawner, so a spawner that exists at the end
    // would betray an extra that ran after the evasion.
    ability->m_Extra->Kind = 3;
    First()->CurrentAbilities->Add(ability);
    // Unlocked by its place among the definition's entries sorted by power.
    First()->Definition->Abilities->Add(ScriptRuntime::New<Game::Figures::FigureAbilityEntry>(ability->Id(), 10));
    First()->UnlockedAbilityCount = 1;
    SetDodge(Second(), 99);
    Use(ability)->Resolve();
    // Guards the test itself: with a locked ability the extra would be skipped for that reason and
    // the last check would prove nothing about evasion.
    EXPECT_TRUE(m_Behaviour->AbilityUnlocked);
    // The target's record comes first and is marked as evaded, the recoil follows as ordinary
    // damage and takes the user from 60 to 50.
    EXPECT_EQ((std::vector<std::string>{"evaded 10", "damage 10"}), m_Records->m_Log);
    EXPECT_EQ(50, First()->Health());
    EXPECT_EQ(nullptr, Game::Battle::DropSpawner::Existing().Get()) << "no drops and no bonus extra";
}

TEST_F(AbilityResolutionTest, TheSecondStatusEffectIsGatedByEvasionTotalAndChance)
{
    BuildAbilityBattle();
    // Registers a creator for kind 9 that notes what it makes, so the cases can count the status
    // effects.
    TestCreatedStatus::CreateFor(9);
    struct Case
    {
        const char* name;
        float chance;
        bool onEvade, evades;
        int32_t amount;
        int32_t draws;  // after the one critical roll (and the evasion roll when evadable)
        bool applied;
    };
    const Case cases[] = {
        {"chance 0 draws nothing", 0.0f, true, false, 10, 0, false},
        {"chance 1", 1.0f, true, false, 10, 1, true},
        {"evaded, applied on evasion", 1.0f, true, true, 10, 1, true},
        {"evaded, not on evasion", 1.0f, false, true, 10, 0, false},
    };
    for (const Case& c : cases)
    {
        Ref<AbilityDefinition> ability = Ability(0, c.amount, 1);
        // Set in every case so that the evasion roll is made each time and the base count of two
        // draws holds throughout.
        ability->m_Evadable = true;
        SecondStatus(ability, 9, c.chance, c.onEvade);
        SetDodge(Second(), c.evades ? 99 : 0);
        TestCreatedStatus::Created().clear();
        Use(ability);
        // No drop roll: without the target in the second team the hit throws no drops.
        Ref<Stats> aimed = Second(0);
        // Emptied after Use, which still needs the team to aim, and before the seeding.
        m_Battle->m_SecondTeam->Clear();
        NuvroEngine::Random::InitState(11);
        m_Behaviour->Resolve();
        // With chance 1 the state must be that of seed 11 after 3 draws; with a closed gate it
        // must be that after 2.
        EXPECT_TRUE(SameState(StateAfterDraws(11, 2 + c.draws), NuvroEngine::Random::state())) << c.name;
        EXPECT_EQ(c.applied ? 1u : 0u, TestCreatedStatus::Created().size()) << c.name;
        // The next case aims at this figure again, so it goes back into the team with full health.
        m_Battle->m_SecondTeam->Add(aimed);
        aimed->CurrentHealth = kMaxHealth;
    }
}

TEST_F(AbilityResolutionTest, HealsByTheirSideAndScope)
{
    BuildAbilityBattle(2, 1);
    struct Case
    {
        const char* name;
        int32_t side, scope, amount;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {"side 1 heals nothing", 1, 1, 10, {}},
        {"side 2 heals nothing", 2, 2, 10, {}},
        {"the aimed figure at least 1", 0, 1, 0, {"heal 1"}},
        {"the user", 0, 0, 7, {"heal 7"}},
    };
    for (const Case& c : cases)
    {
        Ref<AbilityDefinition> ability = Ability(4, c.amount, c.scope, c.side);
        // Both ends of the range are equal, so the power cannot change the amount.
        ability->m_AmountRange = Game::Abilities::IntRange(c.amount, c.amount);
        // Below full health, so that a heal has something to restore.
        First()->CurrentHealth = 40;
        m_Records->m_Log.clear();
        Use(ability);
        // Aimed at the user's own side after Use. The user is then the one healed, which leaves
        // nobody to thank.
        m_Behaviour->Target = m_Battle->m_FirstFigure;
        m_Behaviour->Resolve();
        EXPECT_EQ(c.records, m_Records->m_Log) << c.name;
    }
}

TEST_F(AbilityResolutionTest, AFieldPickupDrawsItsChoiceOnlyForTheEitherSelector)
{
    BuildAbilityBattle();
    // Selectors 0 and 1 name their choice and must leave the seed's state untouched; selector 2
    // costs exactly one draw.
    for (int32_t selector : {0, 1, 2})
    {
        Ref<AbilityDefinition> ability = Ability(8);
        ability->m_RangeSelector = selector;
        Use(ability);
        NuvroEngine::Random::InitState(3);
        m_Behaviour->Resolve();
        EXPECT_TRUE(SameState(StateAfterDraws(3, selector == 2 ? 1 : 0), NuvroEngine::Random::state())) << selector;
    }
}

TEST_F(AbilityResolutionTest, HitDropsComeOnlyForTheSecondTeamAndOnlineKeepTheSharedSequence)
{
    BuildAbilityBattle();
    Use(Ability());
    // A target of the first team: nothing, not even a draw.
    m_Behaviour->Target = m_Battle->m_FirstFigure;
    NuvroEngine::Random::InitState(5);
    m_Behaviour->SpawnHitDrops(true);
    EXPECT_TRUE(SameState(StateAfterDraws(5, 0), NuvroEngine::Random::state()));
    // The team check returns before the spawner is asked for, so none has been created yet.
    EXPECT_EQ(nullptr, Game::Battle::DropSpawner::Existing().Get());

    m_Behaviour->Target = m_Battle->m_SecondFigure;
    m_Behaviour->SpawnHitDrops(true);
    EXPECT_FALSE(SameState(StateAfterDraws(5, 0), NuvroEngine::Random::state())) << "offline the roll draws from the same generator";

    Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>();
    setup->m_Mode = 2;
    Game::Battle::BattleManager::SetCurrentSetup(setup);
    // Seeded anew because the offline call above has moved the generator on.
    NuvroEngine::Random::InitState(5);
    m_Behaviour->SpawnHitDrops(true);
    EXPECT_TRUE(SameState(StateAfterDraws(5, 0), NuvroEngine::Random::state()));
    // The setup is shared by the whole program, so it is cleared to let later tests run offline.
    // The checks above do not abort on failure, so this line is still reached.
    Game::Battle::BattleManager::SetCurrentSetup(nullptr);
}

TEST_F(AbilityResolutionTest, TeamMatesAppearBesideTheAimedFigureAtTheCompanionOffsets)
{
    BuildAbilityBattle(1, 4);
    GameObjectRef mate = Made("Mate");
    // The template itself stays inactive; what the test looks at are the figures taken from its
    // pool.
    mate->SetActive(false);
    Ref<Game::Battle::BattleFigure> template_ = mate->AddComponent<Game::Battle::BattleFigure>();
    template_->m_Animator = mate->AddComponent<NuvroEngine::Animator>();
    Game::Core::ObjectPool::Instance()->CreatePool(mate, 4);
    // The folder and the extension are there to be cut off, leaving the pool's name "Mate".
    for (const Ref<Stats>& entry : *m_Battle->m_SecondTeam.Get())
        entry->Definition->BattlePrefabName = System::String::New("Figures/Mate.prefab");
    m_Battle->m_BenchOffsetNear = {10.0f, 0.0f, 0.0f};
    m_Battle->m_BenchOffsetFar = {20.0f, 0.0f, 0.0f};
    m_Battle->m_SecondFigure->transform()->set_localPosition({100.0f, 0.0f, 0.0f});

    Use(Ability(0, 10, 1))->ShowTeamMates();
    EXPECT_EQ(0, m_Behaviour->SummonedFigures->Count()) << "only for a team ability";
    Use(Ability(0, 10, 2))->ShowTeamMates();
    // Stops the test on a wrong count, since the loop below reads three entries by index.
    ASSERT_EQ(3, m_Behaviour->SummonedFigures->Count());
    // The user is on the first side, so the offsets are subtracted from 100: 10 for the first
    // team-mate, 20 for the two after it.
    const float expected[] = {90.0f, 80.0f, 80.0f};
    for (int32_t i = 0; i < 3; ++i)
    {
        const Ref<Game::Battle::BattleFigure>& placed = (*m_Behaviour->SummonedFigures.Get())[i];
        EXPECT_FLOAT_EQ(expected[i], placed->transform()->localPosition().x) << i;
        // The aimed figure is at index 0, so the walk round the team yields members 1, 2 and 3 in
        // that order.
        EXPECT_EQ(Second(i + 1).Get(), placed->Stats().Get()) << i;
    }
    // A defeated mate goes back to the pool at once; the list itself stays until Finish.
    Second(1)->CurrentHealth = 0;
    m_Behaviour->ReleaseTeamMates();
    Step(1.0 / 60.0);
    // Index 0 holds the companion of member 1, the one just defeated.
    EXPECT_FALSE((*m_Behaviour->SummonedFigures.Get())[0]->gameObject()->activeSelf());
    EXPECT_EQ(3, m_Behaviour->SummonedFigures->Count());
    m_Behaviour->Finish();
    EXPECT_EQ(0, m_Behaviour->SummonedFigures->Count());

    // A team of one shows nobody.
    Ref<Stats> aimed = Second(0);
    m_Battle->m_SecondTeam->Clear();
    m_Battle->m_SecondTeam->Add(aimed);
    Use(Ability(0, 10, 2))->ShowTeamMates();
    EXPECT_EQ(0, m_Behaviour->SummonedFigures->Count());
}
} // namespace
