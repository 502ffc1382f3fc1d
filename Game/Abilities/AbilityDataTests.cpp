// Ability data as the engine makes it: the definitions' defaults, the catalog's lookups by
// id, the share-of-total amount, the value ranges and the checked amount conversions.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "Game/Abilities/AbilityCatalog.h"
#include "Game/Abilities/AmountRounding.h"
#include "Game/Abilities/ValueRanges.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Abilities::AbilityCatalog;
using Game::Abilities::AbilityDefinition;
using Game::Abilities::FloatRange;
using Game::Abilities::IntRange;
using ScriptRuntime::Ref;

// Stands for a figure's battle stats: a total, and how often it was asked for.
struct TotalOnly
{
    int32_t total = 0;
    int reads = 0;
    // Counts its calls so the share test can prove that an ability without a share never asks for
    // the total. ComputeShareAmount is a template over the stats type, so this small struct can
    // stand in for a real record.
    int32_t ComputeTotal()
    {
        ++reads;
        return total;
    }
};

// Turns a null reference into "<null>", so a text that was never set cannot pass for the empty
// text a test expects.
std::string Text(const Ref<System::String>& text)
{
    return text.Get() != nullptr ? text->ToUtf8() : std::string("<null>");
}

// Gives each test a fresh catalog and destroys what the test made. Definitions built through Make
// or Add are collected in m_Made; a test that creates one directly must push it there or destroy
// it itself.
class AbilityDataTest : public ScriptLoopTest
{
public:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        RegisterRandomInternalCalls();
        m_Catalog = NuvroEngine::ScriptableObject::CreateInstance<AbilityCatalog>();
        // A fatal failure here makes gtest skip the test body, so the tests use m_Catalog without
        // checking it again.
        ASSERT_NE(nullptr, m_Catalog.Get());
    }
    void TearDown() override
    {
        for (Ref<NuvroEngine::Object>& made : m_Made)
            NuvroEngine::Object::DestroyImmediate(made.Get(), true);
        // The references are dropped here because the fixture's members are destroyed only after
        // TearDown, by which time the base fixture has already torn down.
        m_Made.clear();
        NuvroEngine::Object::DestroyImmediate(m_Catalog.Get(), true);
        m_Catalog = nullptr;
        ScriptLoopTest::TearDown();
    }

    // Appends straight to the catalog's list, as outside code may do, so the catalog is not told
    // and has to notice the new entry at its next lookup.
    Ref<AbilityDefinition> Add(int32_t id, const char* name = "")
    {
        Ref<AbilityDefinition> definition = Make(id);
        definition->m_DisplayName = System::String::New(name);
        m_Catalog->m_Abilities->Add(definition);
        return definition;
    }
    // A definition of this id, destroyed at the end of the test, in no list.
    Ref<AbilityDefinition> Make(int32_t id)
    {
        Ref<AbilityDefinition> definition = NuvroEngine::ScriptableObject::CreateInstance<AbilityDefinition>();
        // SetId rather than a write to m_Id, because only SetId raises the count by which a
        // catalog sees that its copied ids are stale.
        definition->SetId(id);
        m_Made.push_back(Ref<NuvroEngine::Object>(definition.Get()));
        return definition;
    }

    Ref<AbilityCatalog> m_Catalog;
    std::vector<Ref<NuvroEngine::Object>> m_Made;
};

TEST_F(AbilityDataTest, ANewDefinitionHoldsItsDefaults)
{
    // Created directly and not through Make, which writes an id and would hide the default of -1.
    Ref<AbilityDefinition> made = NuvroEngine::ScriptableObject::CreateInstance<AbilityDefinition>();
    m_Made.push_back(Ref<NuvroEngine::Object>(made.Get()));
    const AbilityDefinition& d = *made.Get();
    EXPECT_EQ(-1, d.Id());
    // get_ValueB reads the same field as Id, so it shows the same default.
    EXPECT_EQ(-1, d.get_ValueB());
    EXPECT_EQ(-1, d.IconSpriteId());
    EXPECT_EQ(-1, d.BattleUseLimit());
    EXPECT_TRUE(d.Evadable());
    EXPECT_TRUE(d.WaitForBehaviour());
    EXPECT_TRUE(d.Diminishes());
    EXPECT_FALSE(d.StatusFlag());
    EXPECT_EQ(1.0f, d.RandomSoundsAChance());
    EXPECT_EQ(1.0f, d.RandomSoundsBChance());
    // SoundB starts as null while SoundA and SoundC start as empty texts, which is why it is
    // checked here and missing from the loop below.
    EXPECT_EQ(nullptr, d.SoundB().Get());
    EXPECT_EQ(nullptr, d.Extra().Get());
    for (const Ref<System::String>* text : {&d.DisplayName(), &d.NameKey(), &d.Subtitle(), &d.SubtitleKey(), &d.Description(), &d.DescriptionKey(),
                                            &d.IconName(), &d.AnimationState(), &d.StatusObjectA(), &d.StatusObjectB(), &d.UpgradeDescription(),
                                            &d.UpgradeDescriptionKey(), &d.BehaviourTypeName(), &d.SoundA(), &d.SoundC()})
        EXPECT_EQ("", Text(*text));
    // Fatal, because the next lines read through the stages object.
    ASSERT_NE(nullptr, d.Stages().Get());
    EXPECT_EQ(0.0f, d.Stages()->StageTime);
    EXPECT_EQ(0, d.Stages()->Levels->Count());
    EXPECT_FALSE(d.IsStaged());
    EXPECT_EQ(0, d.RandomSoundsA()->Count());
    EXPECT_EQ(0, d.RandomSoundsBDelays()->Count());
    EXPECT_EQ(IntRange(0, 0), d.AmountRange());
}

TEST_F(AbilityDataTest, EachDefinitionHasAModifierOfItsOwnAndAFlagRecordStartsClear)
{
    Ref<AbilityDefinition> first = NuvroEngine::ScriptableObject::CreateInstance<AbilityDefinition>();
    Ref<AbilityDefinition> second = NuvroEngine::ScriptableObject::CreateInstance<AbilityDefinition>();
    for (const Ref<AbilityDefinition>& definition : {first, second})
    {
        ASSERT_NE(nullptr, definition->Modifier().Get());
        EXPECT_EQ(0.0f, definition->Modifier()->Amount());
        ASSERT_NE(nullptr, definition->Modifier()->Steps().Get());
        EXPECT_EQ(0, definition->Modifier()->Steps()->Count());
    }
    EXPECT_NE(first->Modifier().Get(), second->Modifier().Get());
    EXPECT_NE(first->Modifier()->Steps().Get(), second->Modifier()->Steps().Get()) << "two definitions never share one list of steps";
    // Grows one list to show by effect, not just by address, that the other definition's steps
    // stay untouched.
    first->Modifier()->Steps()->Add(ScriptRuntime::New<Game::Abilities::AbilityStageLevel>());
    EXPECT_EQ(0, second->Modifier()->Steps()->Count());
    NuvroEngine::Object::DestroyImmediate(first.Get(), true);
    NuvroEngine::Object::DestroyImmediate(second.Get(), true);

    // FlagRecord's ctor writes nothing, so the false read here comes from the storage a new object
    // is given.
    EXPECT_FALSE(ScriptRuntime::New<Game::Abilities::FlagRecord>()->Flag());
}

TEST_F(AbilityDataTest, TheCatalogFindsTheFirstDefinitionOfAnIdAndNoneForAMissingOne)
{
    Ref<AbilityDefinition> five = Add(5, "first five");
    Add(5, "second five");
    // An id of -1 is looked up like any other, so a definition left at its default is found by -1
    // and does not read as missing.
    Ref<AbilityDefinition> unset = Add(-1, "left at -1");

    // Opened after the definitions are made, so that the check at the end covers the lookups
    // alone.
    LogCapture log;
    EXPECT_EQ(five.Get(), m_Catalog->GetAbility(5).Get());
    EXPECT_EQ(unset.Get(), m_Catalog->GetAbility(-1).Get());
    EXPECT_EQ(nullptr, m_Catalog->GetAbility(999).Get());

    Ref<AbilityCatalog::IdList> ids = ScriptRuntime::New<AbilityCatalog::IdList>();
    // The repeated 5 must give the same definition twice and 999 must leave a null in the middle,
    // which keeps the result's indexes in step with the ids asked for.
    for (int32_t id : {5, 999, 5})
        ids->Add(id);
    Ref<AbilityCatalog::DefinitionList> found = m_Catalog->GetAbilities(ids);
    ASSERT_EQ(3, found->Count());
    EXPECT_EQ(five.Get(), (*found.Get())[0].Get());
    EXPECT_EQ(nullptr, (*found.Get())[1].Get());
    EXPECT_EQ(five.Get(), (*found.Get())[2].Get());
    EXPECT_TRUE(log.Records().empty()) << "a missing id is no error";
}

// Every look-up answers from the list as it is now, whatever was asked before: each case
// asks once (so the catalog has copied the ids), changes the list or an id in place, and
// asks again. Forty definitions, ids 0-39, so that matches sit past the first blocks.
TEST_F(AbilityDataTest, TheCatalogSeesEveryChangeToItsListAndItsIdsMadeAfterALookup)
{
    using Definitions = std::vector<Ref<AbilityDefinition>>;
    struct Case
    {
        const char* change;
        int32_t firstAsk;
        // Gets the list the catalog holds before the change. A case that swaps the whole list must
        // go through the fixture instead, since this reference still names the old one.
        std::function<void(AbilityDataTest&, AbilityCatalog::DefinitionList&, Definitions&)> apply;
        int32_t ask;
        int expected;  // index into the definitions made; -1 none, -2 the last one made
    };
    // The cases differ in what gives the change away. SetId raises the id-write count, while
    // RemoveAt and Insert leave it alone and only move entries: after RemoveAt(0) the definition
    // with id 25 sits at index 24, and after a null is inserted first it sits at index 26.
    const Case cases[] = {
        {"an earlier entry takes the id", 30, [](AbilityDataTest&, AbilityCatalog::DefinitionList&, Definitions& d) { d[3]->SetId(30); }, 30, 3},
        {"the found entry's id moves away", 30, [](AbilityDataTest&, AbilityCatalog::DefinitionList&, Definitions& d) { d[30]->SetId(77); }, 30, -1},
        {"a missing id appears on the last entry", 99, [](AbilityDataTest&, AbilityCatalog::DefinitionList&, Definitions& d) { d[39]->SetId(99); }, 99, 39},
        {"an entry replaced in place", 20,
         [](AbilityDataTest& test, AbilityCatalog::DefinitionList& list, Definitions& d) {
             d.push_back(test.Make(20));
             // The new definition at index 5 now comes before the original holder of 20 at index
             // 20, so the first match is the one made last.
             list[5] = d.back();
         },
         20, -2},
        {"an earlier entry removed", 25, [](AbilityDataTest&, AbilityCatalog::DefinitionList& list, Definitions&) { list.RemoveAt(0); }, 25, 25},
        {"a null entry put first", 25, [](AbilityDataTest&, AbilityCatalog::DefinitionList& list, Definitions&) { list.Insert(0, nullptr); }, 25, 25},
        {"a null entry beside the lowest id", INT32_MIN,
         [](AbilityDataTest&, AbilityCatalog::DefinitionList& list, Definitions& d) {
             // A null is copied as the lowest int32, so index 0 of the copy matches the id asked
             // for. The lookup has to go past it to d[12], which the insertion has moved to index
             // 13.
             list.Insert(0, nullptr);
             d[12]->SetId(INT32_MIN);
         },
         INT32_MIN, 12},
        {"the list replaced", 10,
         [](AbilityDataTest& test, AbilityCatalog::DefinitionList&, Definitions& d) {
             // The new list holds one definition with id 10. Answering with the old list's d[10]
             // would show that the copy outlived its list.
             test.m_Catalog->m_Abilities = ScriptRuntime::New<AbilityCatalog::DefinitionList>();
             d.push_back(test.Make(10));
             test.m_Catalog->m_Abilities->Add(d.back());
         },
         10, -2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        // Each case starts from a new list, but earlier definitions stay alive in m_Made until
        // TearDown, so no definition here can reuse the address of one from an earlier case.
        m_Catalog->m_Abilities = ScriptRuntime::New<AbilityCatalog::DefinitionList>();
        Definitions made;
        for (int32_t id = 0; id < 40; ++id)
        {
            made.push_back(Make(id));
            m_Catalog->m_Abilities->Add(made.back());
        }
        m_Catalog->GetAbility(c.firstAsk);
        // No definition has the id -5, so a lookup that finds nothing also comes before the
        // change.
        m_Catalog->GetAbility(-5);
        c.apply(*this, *m_Catalog->m_Abilities.Get(), made);
        // Worked out after apply, because -2 means the last definition made and apply may have
        // just added it.
        const AbilityDefinition* expected = c.expected == -1 ? nullptr : c.expected == -2 ? made.back().Get() : made[static_cast<size_t>(c.expected)].Get();
        EXPECT_EQ(expected, m_Catalog->GetAbility(c.ask).Get());
        // The first ask may have taken a new copy; the second has to get the same answer from it.
        EXPECT_EQ(expected, m_Catalog->GetAbility(c.ask).Get()) << "asked twice";
    }
}

TEST_F(AbilityDataTest, ACatalogWithoutAListGetsOneWhenEnabledAndHandsOutIdsFromZero)
{
    EXPECT_NE(nullptr, m_Catalog->Abilities().Get()) << "the engine enables a new asset";
    m_Catalog->m_Abilities = nullptr;
    // A catalog whose list is null answers none instead of raising.
    EXPECT_EQ(nullptr, m_Catalog->GetAbility(-1).Get());
    m_Catalog->EnsureList();
    ASSERT_NE(nullptr, m_Catalog->Abilities().Get());
    EXPECT_EQ(0, m_Catalog->Abilities()->Count());
    EXPECT_EQ(nullptr, m_Catalog->GetAbility(-1).Get());

    // NextId raises m_LastId before returning it, so a first answer of 0 means a fresh catalog
    // starts at -1. Afterwards m_LastId holds the id handed out last, not the next one.
    EXPECT_EQ(0, m_Catalog->NextId());
    EXPECT_EQ(1, m_Catalog->NextId());
    EXPECT_EQ(1, m_Catalog->m_LastId);
}

TEST_F(AbilityDataTest, AShareOfTotalIsTheLargerOfItsMinimumAndItsFraction)
{
    Ref<AbilityDefinition> ability = Add(1);
    struct Case
    {
        int32_t minimum;
        float fraction;
        int32_t total;
        int32_t expected;
        int reads;
    } cases[] = {
        {0, 0.0f, 500, 0, 0},     // no share: the figure is never asked
        {-3, -0.5f, 500, 0, 0},   // nothing above zero is no share either
        {10, 0.25f, 30, 10, 1},   // floor(7.5) is below the minimum
        {10, 0.25f, 100, 25, 1},
        {0, 0.33f, 10, 3, 1},     // floor of 3.3
        {5, 0.0f, 100, 5, 1},
    };
    for (const Case& c : cases)
    {
        ability->m_ShareMinimum = c.minimum;
        ability->m_ShareFraction = c.fraction;
        // New stats for each case, so the count of reads starts at 0. In the last case the
        // fraction gives 0 and the minimum of 5 wins, yet the total is still read once.
        TotalOnly stats{c.total};
        EXPECT_EQ(c.expected, ability->ComputeShareAmount(stats)) << c.minimum << " " << c.fraction << " of " << c.total;
        EXPECT_EQ(c.reads, stats.reads);
    }
}

TEST(ValueRangeTest, LerpClampsItsFactorAndInverseLerpOfOneValueIsZero)
{
    const IntRange ints(10, 20);
    EXPECT_EQ(10.0f, ints.Lerp(0.0f));
    EXPECT_EQ(20.0f, ints.Lerp(1.0f));
    EXPECT_EQ(15.0f, ints.Lerp(0.5f));
    EXPECT_EQ(10.0f, ints.Lerp(-0.2f));
    EXPECT_EQ(20.0f, ints.Lerp(1.3f));
    EXPECT_EQ(0.5f, ints.InverseLerp(15));
    // Unclamped, -4 would give (-4 - 10) / 10 = -1.4 and the 99 below would give 8.9; both are
    // held to the 0 to 1 range.
    EXPECT_EQ(0.0f, ints.InverseLerp(-4));
    EXPECT_EQ(1.0f, ints.InverseLerp(99));
    EXPECT_EQ(-7.0f, IntRange(-10, -4).Lerp(0.5f));

    const FloatRange floats(2.0f, 4.0f);
    EXPECT_EQ(3.0f, floats.Lerp(0.5f));
    EXPECT_EQ(0.25f, floats.InverseLerp(2.5f));
    EXPECT_EQ(1.0f, floats.InverseLerp(7.0f));

    // A range of one value has no width to divide by.
    EXPECT_EQ(0.0f, IntRange(3, 3).InverseLerp(3));
    // Dividing by the zero width would give infinity here, which a clamp would turn into 1, and
    // NaN for the range's own value. The expected 0 rules out both.
    EXPECT_EQ(0.0f, IntRange(3, 3).InverseLerp(9));
    EXPECT_EQ(0.0f, FloatRange(1.5f, 1.5f).InverseLerp(1.5f));
    EXPECT_FALSE(std::isnan(FloatRange(1.5f, 1.5f).InverseLerp(0.0f)));
}

TEST(ValueRangeTest, ContainsIncludesBothBoundsAndEqualityComparesBoth)
{
    const IntRange range(1, 4);
    EXPECT_TRUE(range.Contains(1));
    EXPECT_TRUE(range.Contains(4));
    EXPECT_FALSE(range.Contains(0));
    EXPECT_FALSE(range.Contains(5));
    EXPECT_TRUE(range == IntRange(1, 4));
    // This range and the next each differ from the first in one bound, so a comparison that looked
    // at a single bound would fail one of them.
    EXPECT_TRUE(range != IntRange(1, 5));
    EXPECT_TRUE(range != IntRange(0, 4));
    EXPECT_TRUE(FloatRange(1, 2) == FloatRange(1, 2));
    EXPECT_TRUE(FloatRange(1, 2) != FloatRange(1, 2.5f));
}

TEST_F(AbilityDataTest, BoxedRangesEqualOnlyARangeOfTheirOwnKind)
{
    IntRange ints(1, 4);
    FloatRange floats(1, 4);
    // Both boxes hold the bounds 1 and 4, so only the boxed class can tell them apart.
    Ref<ScriptRuntime::Object> boxedInts(ScriptRuntime::Box(ScriptRuntime::ClassOf<IntRange>(), &ints));
    Ref<ScriptRuntime::Object> boxedFloats(ScriptRuntime::Box(ScriptRuntime::ClassOf<FloatRange>(), &floats));
    EXPECT_TRUE(IntRange(1, 4).Equals(boxedInts.Get()));
    EXPECT_FALSE(IntRange(1, 3).Equals(boxedInts.Get()));
    EXPECT_FALSE(IntRange(1, 4).Equals(boxedFloats.Get()));
    EXPECT_FALSE(IntRange(1, 4).Equals(static_cast<ScriptRuntime::Object*>(nullptr)));
    EXPECT_TRUE(FloatRange(1, 4).Equals(boxedFloats.Get()));
    EXPECT_FALSE(FloatRange(1, 4).Equals(boxedInts.Get()));
}

TEST_F(AbilityDataTest, RandomDrawsIncludeBothBounds)
{
    // A fixed seed repeats the same draws on every run, so the set check below cannot fail by
    // chance now and then.
    NuvroEngine::Random::InitState(115);
    std::set<int32_t> drawn;
    for (int i = 0; i < 400; ++i)
    {
        EXPECT_EQ(3, IntRange(3, 3).Random());
        drawn.insert(IntRange(1, 4).Random());
        const float f = FloatRange(0.5f, 0.75f).Random();
        EXPECT_TRUE(f >= 0.5f && f <= 0.75f) << f;
    }
    // Comparing whole sets catches a bound that is never drawn as well as a value outside 1 to 4.
    // The extra parentheses keep the macro from splitting its arguments at the commas in the
    // braces.
    EXPECT_EQ((std::set<int32_t>{1, 2, 3, 4}), drawn);
}

TEST_F(AbilityDataTest, AmountsRoundHalvesToEvenAndRefuseWhatIsNoNumber)
{
    // Some values are picked to break rounding done by adding 0.5 in float: 0.49999997 + 0.5
    // rounds up to 1, and 8388609 + 0.5 rounds to 8388610. Finite values beyond int32, such as
    // 3e9, are held to its limits.
    struct Case
    {
        float value;
        int32_t nearest;
        int32_t floor;
    } cases[] = {
        {2.5f, 2, 2}, {3.5f, 4, 3}, {-2.5f, -2, -3}, {2.4999998f, 2, 2}, {0.5f, 0, 0}, {-0.5f, 0, -1}, {7.7f, 8, 7}, {3e9f, INT32_MAX, INT32_MAX},
        {1.5f, 2, 1}, {-1.5f, -2, -2}, {0.49999997f, 0, 0}, {-0.49999997f, 0, -1}, {8388607.5f, 8388608, 8388607}, {8388609.0f, 8388609, 8388609},
        {-8388606.5f, -8388606, -8388607}, {-3e9f, INT32_MIN, INT32_MIN},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.nearest, Game::Abilities::NearestAmount(c.value)) << c.value;
        EXPECT_EQ(c.floor, Game::Abilities::FloorAmount(c.value)) << c.value;
    }

    // Opened after the table, so the three errors counted are one for each NaN or infinity, all of
    // which give 0.
    LogCapture log;
    EXPECT_EQ(0, Game::Abilities::NearestAmount(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(0, Game::Abilities::FloorAmount(std::numeric_limits<float>::infinity()));
    EXPECT_EQ(0, Game::Abilities::NearestAmount(-std::numeric_limits<float>::infinity()));
    EXPECT_EQ(3, log.CountOfType(kLogTypeError));
}
} // namespace
