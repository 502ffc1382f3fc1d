// The figure model: level progress against the level table, stat changes and the change
// event they raise, the definition's stat switches and look-ups, and the variants' sorted
// ability entries and model paths.

#include "Game/Figures/FigureInstance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Figures/FigureTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using namespace Game::Figures;
using ScriptRuntime::Ref;

// Script object that serves as the target of a figure's two events. It counts every Changed event
// and keeps the Flag of each change announced by the applying event, in order of arrival, so a
// case can check the two events separately.
class FigureChangeCounter : public ScriptRuntime::Object
{
public:
    void OnChanged() { ++m_Changes; }
    void OnStatChanged(Ref<StatChange> change) { m_Flags.push_back(change->Flag); }

    int m_Changes = 0;
    std::vector<bool> m_Flags;
};

class FigureModelTest : public Game::Figures::FigureLoopTest
{
protected:
    // Subscribes one new counter to both events and returns it. It sees only what is raised after
    // this call, so it has to be attached before the change under test is applied.
    Ref<FigureChangeCounter> Listen(const Ref<FigureInstance>& figure)
    {
        Ref<FigureChangeCounter> counter = ScriptRuntime::New<FigureChangeCounter>();
        figure->add_Changed(FigureInstance::ChangedHandler(counter, &FigureChangeCounter::OnChanged));
        figure->add_ModifierApplying(FigureInstance::StatChangeHandler(counter, &FigureChangeCounter::OnStatChanged));
        return counter;
    }

};

TEST_F(FigureModelTest, ANewFigureTakesLevelOneAndTheDefinitionsBaseStats)
{
    Ref<FigureDefinition> definition = m_Figures.Definition(7);
    // Set before the figure is built, so the constructor already finds it. The value 3 also sets
    // critical apart from dodge, which stays 0.
    definition->BaseCritical = 3;
    Ref<FigureInstance> figure = ScriptRuntime::New<FigureInstance>(12, definition);
    EXPECT_EQ(12, figure->Value());
    EXPECT_EQ(1, figure->ValueA());
    EXPECT_EQ(0, figure->Xp);
    // Indexed by stat type: health, strength, speed, critical, dodge. At level one the rolled stat
    // and the stat at level agree for all five.
    const int32_t expected[] = {20, 5, 5, 3, 0};
    for (int32_t type = 0; type < kStatTypeCount; ++type)
    {
        EXPECT_EQ(expected[type], figure->GetRolledStat(type)) << type;
        EXPECT_EQ(expected[type], figure->GetStatAtLevel(type)) << type;
    }
    // Type 9 lies outside 0 to 4. The answer 0 is dodge's and not critical's 3, so the figure
    // falls back differently from the definition, whose switches fall back to critical.
    EXPECT_EQ(0, figure->GetRolledStat(9)) << "any other type reads the dodge stat";
}

TEST_F(FigureModelTest, LevelProgressRunsFromTheLevelsStartToTheNextOne)
{
    struct Case
    {
        int32_t level;
        int32_t xp;
        float progress;
        bool maxLevel;
    };
    // Progress is the share of the current level's own span that has been covered: at level 1, 50
    // is half way, and at level 2 it takes 200. Experience below the level's start, such as 90 at
    // level 2, gives 0 and not a negative share. Level 3 is already the last, so level 4 lies past
    // the table and answers 0 while still counting as the maximum.
    const Case cases[] = {
        {1, 0, 0.0f, false},  {1, 50, 0.5f, false}, {2, 200, 0.5f, false},
        {2, 90, 0.0f, false}, {3, 600, 1.0f, true}, {4, 900, 0.0f, true},
    };
    Ref<FigureDefinition> definition = m_Figures.Definition(1);
    for (const Case& c : cases)
    {
        Ref<FigureInstance> figure = m_Figures.Owned(definition, 1, c.level, c.xp);
        EXPECT_FLOAT_EQ(c.progress, figure->GetLevelProgress()) << c.level << " " << c.xp;
        EXPECT_EQ(c.maxLevel, figure->IsMaxLevel()) << c.level;
    }
    // Start and next threshold are both 40, so the span is 0 and a plain division would have no
    // answer; the result is a full 1. The table is swapped only after the loop, since all figures
    // above share this definition.
    definition->Progression = m_Figures.Levels({{40, 40}});
    EXPECT_FLOAT_EQ(1.0f, m_Figures.Owned(definition, 2, 1, 40)->GetLevelProgress()) << "a level without a span is complete";
    // Built from an id alone, without a definition, so there is no level table to read. It still
    // has to answer both questions.
    Ref<FigureInstance> placeholder = ScriptRuntime::New<FigureInstance>(-1);
    EXPECT_TRUE(placeholder->IsMaxLevel());
    EXPECT_FLOAT_EQ(0.0f, placeholder->GetLevelProgress());
}

TEST_F(FigureModelTest, ModifiersMoveTheModifierFieldsOfStatsOneToFourAndNotifyWhenTheyChange)
{
    // One modifier and its expected trace. Only one of amount and fraction is passed on, picked by
    // fractional; bonus and scale are the modifier fields afterwards, and changes is the number of
    // Changed events.
    struct Case
    {
        const char* name;
        int32_t type;
        int32_t amount;
        float fraction;
        bool fractional;
        int32_t bonus;
        float scale;
        int changes;
    };
    // A flat amount is added to a bonus that starts at 0, and a fraction to a scale that starts at
    // 1: 1 + 1.0 gives 2 for speed, 1 - 0.5 gives 0.5 for critical. Zero amounts, health and
    // unknown types leave both fields as they were and raise no Changed event.
    const Case cases[] = {
        {"strength plus 3", 1, 3, 0, false, 3, 1.0f, 1},
        {"speed doubled", 2, 0, 1.0f, true, 0, 2.0f, 1},
        {"dodge minus 2", 4, -2, 0, false, -2, 1.0f, 1},
        {"a zero amount", 1, 0, 0, false, 0, 1.0f, 0},
        {"a zero fraction", 2, 0, 0.0f, true, 0, 1.0f, 0},
        {"critical halved", 3, 0, -0.5f, true, 0, 0.5f, 1},
        {"health is left alone", 0, 7, 0, false, 0, 1.0f, 0},
        {"an unknown type is left alone", 9, 7, 0, false, 0, 1.0f, 0},
    };
    Ref<FigureDefinition> definition = m_Figures.Definition(1);
    for (const Case& c : cases)
    {
        // A new figure and counter for each case, because modifiers add up on a figure and would
        // carry over into the next row.
        Ref<FigureInstance> figure = m_Figures.Owned(definition, 1);
        Ref<FigureChangeCounter> counter = Listen(figure);
        // The constructor overload decides the form: the amount comes second for a flat change,
        // the fraction last for a factor. Both pass true as the flag.
        Ref<StatChange> change = c.fractional ? ScriptRuntime::New<StatChange>(c.type, nullptr, nullptr, true, c.fraction)
                                              : ScriptRuntime::New<StatChange>(c.type, c.amount, nullptr, nullptr, true);
        figure->ApplyStatChange(change);
        // Type 9 has no fields of its own to inspect, so dodge is read instead, the stat that
        // other types fall back to. Its bonus must still be 0, which shows that the fallback holds
        // for reading but not for applying.
        const int32_t shown = c.type >= 0 && c.type < kStatTypeCount ? c.type : kStatDodge;
        EXPECT_EQ(c.bonus, figure->GetModifierBonus(shown)) << c.name;
        EXPECT_FLOAT_EQ(c.scale, figure->GetModifierScale(shown)) << c.name;
        // Modifiers are kept beside the stat and are not folded into it: after strength plus 3 the
        // stat at level still equals the base value.
        EXPECT_EQ(definition->GetBaseStat(shown), figure->GetStatAtLevel(shown)) << c.name << ": the totals stay";
        EXPECT_EQ(c.changes, counter->m_Changes) << c.name;
        // Exactly one applying event per call, even where nothing moves. A listener must therefore
        // not take it as a sign that the figure changed; Changed says that.
        EXPECT_EQ(1u, counter->m_Flags.size()) << c.name << ": the applying event sees every modifier";
    }
}

TEST_F(FigureModelTest, AStatChangeCarriesItsStatsLabelAndItsFormDecidesWhatIsApplied)
{
    const struct
    {
        // Health and speed have an empty label, while an unknown type has none at all. Both
        // constructors must give the same answer, so each row is built in both forms.
        int32_t type;
        const char* label;
    } labels[] = {{0, ""}, {1, StatChange::kStrengthLabel}, {2, ""}, {3, StatChange::kCriticalLabel}, {4, StatChange::kDodgeLabel}, {7, nullptr}};
    for (const auto& c : labels)
    {
        for (const Ref<StatChange>& change : {ScriptRuntime::New<StatChange>(c.type, 1, nullptr, nullptr, false),
                                              ScriptRuntime::New<StatChange>(c.type, nullptr, nullptr, false, 0.5f)})
        {
            // Null is checked as a pointer, so that a missing label cannot pass for an empty one.
            if (c.label == nullptr)
                EXPECT_EQ(nullptr, change->Label.Get()) << c.type;
            else
                EXPECT_EQ(c.label, System::String::Utf8Of(change->Label)) << c.type;
        }
    }

    // A change made flat applies its amount, and one made a factor its fraction.
    Ref<FigureInstance> figure = m_Figures.Owned(m_Figures.Definition(1), 1);
    // The change is made as a factor and then given an amount as well, so one object carries 1.0
    // and 4 at once and only its form can decide which is used.
    Ref<StatChange> change = ScriptRuntime::New<StatChange>(kStatStrength, nullptr, nullptr, false, 1.0f);
    change->Amount = 4;
    EXPECT_FALSE(change->IsFlat());
    change->set_IsFlat(true);
    figure->ApplyStatChange(change);
    EXPECT_EQ(4, figure->GetModifierBonus(kStatStrength));
    EXPECT_FLOAT_EQ(1.0f, figure->GetModifierScale(kStatStrength));
    // The same figure takes the change a second time, now as a factor. The bonus of 4 left by the
    // first call stays, and the scale goes from 1 to 1 + 1.0 = 2.
    change->set_IsFlat(false);
    figure->ApplyStatChange(change);
    EXPECT_EQ(4, figure->GetModifierBonus(kStatStrength));
    EXPECT_FLOAT_EQ(2.0f, figure->GetModifierScale(kStatStrength));
}

TEST_F(FigureModelTest, ScaledStatsRoundUpAndANegativeScaleCountsAsNone)
{
    // The arrays are written directly to pick the inputs of the sum. 21 times 1.25 is exactly
    // 26.25 in floating point, so the step to 27 comes from rounding up and not from a float
    // error.
    Ref<FigureInstance> figure = m_Figures.Owned(m_Figures.Definition(1), 1);
    (*figure->Stats.Get())[kStatHealth] = 21;
    (*figure->StatScale.Get())[kStatHealth] = 1.25f;
    EXPECT_EQ(27, figure->ComputeTotal()) << "26.25 rounds up";
    (*figure->StatScale.Get())[kStatStrength] = -1.0f;
    (*figure->StatBonus.Get())[kStatStrength] = 2;
    // The scale of -1 counts as 0, which wipes out the strength stat, and the bonus of 2 is added
    // afterwards. Scaling the bonus too would give 0.
    EXPECT_EQ(2, figure->ComputeStat1());
}

TEST_F(FigureModelTest, AnAbilityIsUnlockedWhenItsPlaceAmongTheSortedEntriesIsBelowTheUnlockedCount)
{
    using Game::Abilities::AbilityDefinition;
    Ref<AbilityDefinition> first = m_Figures.Ability(1);
    Ref<AbilityDefinition> second = m_Figures.Ability(2);
    Ref<AbilityDefinition> absent = m_Figures.Ability(3);
    Ref<AbilityDefinition> linked = m_Figures.Ability(4);
    // An ability of the linked kind has no place of its own here: the answer is that of the
    // ability whose id is in m_StatusId, found through the catalog.
    linked->m_SecondNumberKind = FigureInstance::kLinkedAbilityKind;
    linked->m_StatusId = 1;
    Ref<AbilityDefinition> linkedToSecond = m_Figures.Ability(5);
    linkedToSecond->m_SecondNumberKind = FigureInstance::kLinkedAbilityKind;
    linkedToSecond->m_StatusId = 2;
    Ref<Game::Abilities::AbilityCatalog> catalog = m_Figures.Catalog({first, second, absent, linked, linkedToSecond});
    // The place is the one in the definition's entries sorted by power: the first ability
    // is the weaker one although it is listed second.
    Ref<FigureDefinition> definition = m_Figures.Definition(1);
    definition->Abilities->Add(TestFigures::Entry(2, 40));
    definition->Abilities->Add(TestFigures::Entry(1, 10));
    Ref<FigureInstance> figure = m_Figures.Owned(definition, 1);
    // The figure's own list is filled in the opposite order to the powers, so the result cannot
    // come from the order in which abilities were chosen.
    figure->Abilities()->Add(second);
    figure->Abilities()->Add(first);
    figure->UnlockedAbilityCount = 1;
    struct Case
    {
        Ref<AbilityDefinition> ability;
        bool unlocked;
    };
    // With a count of 1 only place 0 is unlocked. Ability 1 (power 10) has place 0 and ability 2
    // (power 40) place 1; ability 3 has no entry and so stays locked. The linked ones repeat the
    // answers for 1 and 2.
    const Case cases[] = {{first, true}, {second, false}, {absent, false}, {linked, true}, {linkedToSecond, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.unlocked, FigureInstance::AddAbilityCheck(figure, c.ability, catalog)) << c.ability->Id();

    LogCapture log;
    // No ability 99 is in the catalog, so the link leads nowhere: the answer is locked, and the id
    // is logged after the error text.
    linked->m_StatusId = 99;
    EXPECT_FALSE(FigureInstance::AddAbilityCheck(figure, linked, catalog));
    EXPECT_TRUE(log.Contains(std::string(FigureInstance::kMissingLinkedAbilityError) + "99"));
}

TEST_F(FigureModelTest, TheDefinitionsStatSwitchesAnswerTheCriticalEntryForOtherTypes)
{
    Ref<FigureDefinition> definition = m_Figures.Definition(1);
    definition->StatBonusCritical = 4;
    const int32_t maxima[] = {50, 20, 50, 30, 30};
    for (int32_t type = 0; type < kStatTypeCount; ++type)
        EXPECT_EQ(maxima[type], definition->GetStatMax(type)) << type;
    // Critical and dodge share the maximum 30, so critical is moved to 31 to show which of them
    // answers for type 7.
    definition->StatMaxCritical = 31;
    EXPECT_EQ(31, definition->GetStatMax(7));
    EXPECT_EQ(4, definition->GetStatBonus(-1));
    EXPECT_EQ(0, definition->GetBaseStat(12));
}

TEST_F(FigureModelTest, SkinsAndVariantsAreFoundByIdAndByExactKey)
{
    Ref<FigureDefinition> definition = m_Figures.Definition(1);
    definition->Skins->Add(TestFigures::Skin(3, "skin3"));
    definition->Skins->Add(TestFigures::Skin(5, "skin5"));
    // FindAbilityByIndex looks through the skins and compares ids, not positions: 5 finds the
    // second of two skins, and 4, which no skin has, gives null.
    EXPECT_EQ("skin5", definition->FindAbilityByIndex(5)->IconSpriteName->ToUtf8());
    EXPECT_EQ(nullptr, definition->FindAbilityByIndex(4).Get());

    // The two keys differ only in case, and the one listed second is asked for, so a search that
    // ignored case would return the wrong variant. A mere prefix and a null key both find nothing.
    definition->Variants->Add(ScriptRuntime::New<FigureVariant>(System::String::New("Gold")));
    definition->Variants->Add(ScriptRuntime::New<FigureVariant>(System::String::New("gold")));
    EXPECT_EQ("gold", definition->FindVariant(System::String::New("gold"))->Key()->ToUtf8());
    EXPECT_EQ(nullptr, definition->FindVariant(System::String::New("Gol")).Get());
    EXPECT_EQ(nullptr, definition->FindVariant(nullptr).Get());
}

TEST_F(FigureModelTest, SortedAbilityEntriesComeBackByPowerInOneReusedList)
{
    Ref<FigureVariant> variant = ScriptRuntime::New<FigureVariant>();
    // Asking before there are entries gives an empty list, not null. It must not fix the result
    // either: the entries added next have to show up in later calls.
    EXPECT_EQ(0, variant->GetSortedAbilities()->Count());
    for (int32_t power : {2, 0, 1})
        variant->AbilityEntries()->Add(TestFigures::Entry(10 + power, power));
    // Both calls hand out the same list object, so a caller that wants to keep a result across
    // calls has to copy it. The count of 3 shows that the entries are not added a second time.
    Ref<FigureVariant::EntryList> first = variant->GetSortedAbilities();
    Ref<FigureVariant::EntryList> second = variant->GetSortedAbilities();
    EXPECT_EQ(first.Get(), second.Get());
    ASSERT_EQ(3, second->Count());
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(i, (*second.Get())[i]->Power);

    Ref<FigureDefinition> definition = m_Figures.Definition(1);
    for (int32_t power : {30, 10, 20})
        definition->Abilities->Add(TestFigures::Entry(power, power));
    // The result is dropped on purpose: this call does the first fill, and the next one would show
    // 6 entries if it filled the list again.
    definition->AbilityEntries();
    Ref<FigureDefinition::EntryList> entries = definition->AbilityEntries();
    ASSERT_EQ(3, entries->Count()) << "a second call does not add the entries again";
    EXPECT_EQ(10, (*entries.Get())[0]->Power);
    EXPECT_EQ(30, (*entries.Get())[2]->Power);
}

TEST_F(FigureModelTest, AVariantWithoutASecondSideModelUsesTheBattleModelForBoth)
{
    Ref<FigureVariant> variant = ScriptRuntime::New<FigureVariant>();
    variant->m_BattleModelPath = System::String::New("Figures/Bolt");
    EXPECT_EQ("Figures/Bolt", variant->ModelPathForSide(0)->ToUtf8());
    EXPECT_EQ("Figures/Bolt", variant->ModelPathForSide(1)->ToUtf8());
    // Once set, the second path serves side 1 only, and side 0 keeps the battle model.
    variant->m_SecondSideModelPath = System::String::New("Figures/BoltMirror");
    EXPECT_EQ("Figures/Bolt", variant->ModelPathForSide(0)->ToUtf8());
    EXPECT_EQ("Figures/BoltMirror", variant->ModelPathForSide(1)->ToUtf8());
}

TEST_F(FigureModelTest, AVariantMadeFromADefinitionIsNumberedAndNamedAfterIt)
{
    Ref<FigureDefinition> definition = m_Figures.Definition(4, 77);
    definition->Name = System::String::New("Bolt");
    definition->BattleValue = 9;
    // This unnamed variant is there only to be counted: with one already in the list, the new one
    // becomes number 1 + 1, hence "Variant 2".
    definition->Variants->Add(ScriptRuntime::New<FigureVariant>());
    Ref<FigureVariant> variant = ScriptRuntime::New<FigureVariant>(definition);
    EXPECT_EQ("Variant 2", variant->Key()->ToUtf8());
    EXPECT_EQ("Bolt_Variant", variant->InternalName()->ToUtf8());
    EXPECT_EQ(77, variant->SpriteId());
    // The variant's lookup key is taken from the definition's BattleValue.
    EXPECT_EQ(9, variant->LookupKey());
    EXPECT_EQ(5, variant->Counter());
}
} // namespace

// Registered without members, because the handlers are bound through C++ member pointers and not
// looked up by name.
NUVRO_SCRIPT_CLASS(FigureChangeCounter, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Figures.Tests", "FigureChangeCounter")
{
}
