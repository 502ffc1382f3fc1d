// The description texts: placeholders counted and filled with the owner's numbers by the
// ability's kind, the second number of a damage ability, the extra text's changes, the
// item texts' values in slot order with their percentages, culture-written numbers, and
// templates whose numbers and values do not match.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Collection/InfoPopup/AbilityInfoBuilder.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Battle/Tuning/TestBattleTuning.h"
#include "Game/Figures/TestFigures.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

// Records of an accessory's shape: its effects, each with its overrides.
class TestAccessoryOverride : public ScriptRuntime::Object
{
public:
    int32_t IntValue = 0;
    float FloatValue = 0.0f;
    // Minus one stands for no slot: the builder asks for slots from 0 up, so a record left at its
    // defaults is never found and adds no value.
    int32_t IntSlot = -1;
    int32_t FloatSlot = -1;
};
class TestAccessoryEffect : public ScriptRuntime::Object
{
public:
    // The type decides how the value is written: 1 and 3 make it a percentage, while 0 and the
    // other types leave it a plain number.
    int32_t Type = 0;
    int32_t IntValue = 0;
    float FloatValue = 0.0f;
    int32_t IntSlot = -1;
    int32_t FloatSlot = -1;
    // The list exists from the start so that a test can add to it at once; the builder also takes
    // a null list, as an effect without overrides.
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<TestAccessoryOverride>>> Overrides = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<TestAccessoryOverride>>>();
};
class TestAccessory : public Game::Items::ItemDefinition
{
public:
    // DescribeAccessory is a template, so it needs no common base for the effects. It compiles
    // against this class because the members have the names it reads: Effects, Type, Overrides and
    // the two pairs of value and slot.
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<TestAccessoryEffect>>> Effects = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<TestAccessoryEffect>>>();
};

NUVRO_SCRIPT_CLASS(TestAccessoryOverride, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Abilities.Tests", "TestAccessoryOverride") {}
NUVRO_SCRIPT_CLASS(TestAccessoryEffect, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Abilities.Tests", "TestAccessoryEffect") {}
NUVRO_SCRIPT_CLASS(TestAccessory, Game::Items::ItemDefinition, "ScriptLoop.Tests.dll", "Game.Abilities.Tests", "TestAccessory") {}

namespace
{
using Game::Abilities::AbilityDefinition;
using Game::Abilities::AbilityExtra;
using Game::Abilities::AbilityInfoBuilder;
using Game::Abilities::FloatRange;
using Game::Abilities::IntRange;
using Game::Abilities::StatusTimer;
using Game::Figures::FigureStats;
using Game::Figures::TestFigures;
using ScriptRuntime::Ref;

// Holds one figure and the text tables that all the ability tests read. Each test makes its
// abilities through Ability(), which also enters them on the figure's definition, and reads the
// result through Describe() or Extra(), which pass m_Stats along.
class AbilityInfoBuilderTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        // The locale is fixed because numbers are written by culture: the expected texts below,
        // such as 0.75, need a point as the decimal sign.
        m_Texts.m_CultureLocale = "en_GB";
        // The spaces around the texts of 'plain' and 'two' are deliberate: the expected results
        // have none, so they show that a localised template is trimmed.
        m_Texts.AddTable("EN", "Common",
                         "<texts><entry key='plain'>  Strikes hard.  </entry><entry key='two'> {0} then {1} </entry>"
                         "<entry key='both'>[{0}|{1}]</entry><entry key='one'>({0})</entry>"
                         "<entry key='items'>{0} / {1}</entry><entry key='item'>{0}</entry><entry key='three'>{0} {1} {2}</entry></texts>");
        m_Texts.AddTable("EN", "Battle", "<texts/>");
        m_Texts.Install();
        // Strength 40: the power at position p is floor(0.4 p).
        m_Stats = TestFigures::Fighter(1, 40);
        // Ability() adds its entries to this definition's list, so the definition has to be in
        // place before the first ability is made.
        m_Stats->Definition = m_Figures.Definition(1);
    }
    void TearDown() override
    {
        // The script references are dropped before the base fixture is torn down, the reverse of
        // the order in SetUp.
        m_Stats = nullptr;
        m_Figures.Clear();
        ScriptLoopTest::TearDown();
    }

    // An ability of the kind with the description key, held by the figure at the position
    // (none when negative).
    Ref<AbilityDefinition> Ability(int32_t kind, IntRange range, const char* key, int32_t position = 0)
    {
        // The ids count up from 10, so abilities made in one test never share an id. This matters
        // because entries name their ability by id and pile up on the one definition: a shared id
        // would let an earlier entry answer for a later ability.
        Ref<AbilityDefinition> ability = m_Figures.Ability(10 + m_NextId++);
        ability->m_Kind = kind;
        ability->m_AmountRange = range;
        ability->m_DescriptionKey = System::String::New(key);
        if (position >= 0)
            m_Stats->Definition->Abilities->Add(TestFigures::Entry(ability->Id(), position));
        return ability;
    }
    // At the default position 0 the power is floor(0.4 * 0) = 0, so a test that gives no position
    // sees the ability's own amounts with nothing added.
    std::string Describe(const Ref<AbilityDefinition>& ability, int32_t position = 0)
    {
        return AbilityInfoBuilder::Describe(ability, m_Stats, position)->ToUtf8();
    }
    // No position is passed here: DescribeExtra finds it through the figure's entry, so an ability
    // made with a negative position gets no numbers.
    std::string Extra(const Ref<AbilityDefinition>& ability) { return AbilityInfoBuilder::DescribeExtra(ability, m_Stats)->ToUtf8(); }

    Game::Battle::TestBattleTuning m_Tuning;
    Game::Core::TestLocalizationHost m_Texts;
    TestFigures m_Figures;
    Ref<FigureStats> m_Stats;
    int32_t m_NextId = 0;
};

TEST_F(AbilityInfoBuilderTest, ATemplateWithoutPlaceholdersComesBackWithoutAnyFormula)
{
    // Without figure stats any formula would throw: none is reached.
    Ref<AbilityDefinition> keyed = Ability(0, IntRange(5, 5), "plain");
    EXPECT_EQ("Strikes hard.", AbilityInfoBuilder::Describe(keyed, nullptr, 50)->ToUtf8()) << "the localised template is trimmed";
    Ref<AbilityDefinition> unkeyed = Ability(0, IntRange(5, 5), "");
    // The braces hold no number, so this counts as no placeholder and the text takes the same
    // early way out as one without braces.
    unkeyed->m_Description = System::String::New("  Plain text, {not a number}  ");
    EXPECT_EQ("  Plain text, {not a number}  ", AbilityInfoBuilder::Describe(unkeyed, nullptr, 50)->ToUtf8()) << "the plain text is used unchanged";
}

TEST_F(AbilityInfoBuilderTest, ADamageAbilityShowsItsDamageAndItsSecondNumberByRatioAndMinimum)
{
    // With second kind 4 the second number is the damage times 0.25, but at least 3: 20 gives 5,
    // 100 gives 25, and 8 gives 2, which is raised to 3. Kind 0 has no second number of its own,
    // so the damage fills both placeholders.
    struct Case
    {
        int32_t secondKind;
        int32_t damage;
        const char* text;
    } cases[] = {{4, 20, "20 then 5"}, {4, 8, "8 then 3"}, {4, 100, "100 then 25"}, {0, 20, "20 then 20"}};
    for (const Case& c : cases)
    {
        Ref<AbilityDefinition> ability = Ability(0, IntRange(c.damage, c.damage), "two");
        ability->m_SecondNumberKind = c.secondKind;
        ability->m_SecondMinimum = 3;
        ability->m_StatusValueA = 0.25f;
        EXPECT_EQ(c.text, Describe(ability)) << c.secondKind << " " << c.damage;
    }
}

TEST_F(AbilityInfoBuilderTest, EachKindFillsEveryPlaceholderWithItsOneNumberOrLeavesThemEmpty)
{
    // The template has two placeholders, so a single number must appear twice. "[|]" is what
    // remains when the kind gives no number: the placeholders vanish and the text around them
    // stays.
    struct Case
    {
        const char* name;
        int32_t kind;
        int32_t statusKind;
        int32_t shareKind;
        const char* text;
    } cases[] = {
        {"heal", 4, 0, 0, "[12|12]"},
        {"status of kind 8: the status record's magnitude", 2, 8, 0, "[6|6]"},
        {"status of another kind", 2, 3, 0, "[|]"},
        {"kind 1", 1, 8, 2, "[|]"},
        {"share of kind 2: a quarter of 100", 3, 0, 2, "[25|25]"},
        {"share of another kind", 3, 0, 1, "[|]"},
        {"unknown kind", 7, 0, 0, "[|]"},
    };
    for (const Case& c : cases)
    {
        // The status cases use a negative range to show that the sign is dropped: -6 is shown as
        // 6.
        Ref<AbilityDefinition> ability = Ability(c.kind, c.kind == 2 ? IntRange(-6, -6) : IntRange(12, 12), "both");
        ability->m_StatusKind = c.statusKind;
        ability->m_ShareKind = c.shareKind;
        ability->m_ShareFraction = 0.25f;
        // Set for every case, although only kind 0 uses it: heal still shows 12 twice, not 12 and
        // a second number.
        ability->m_SecondNumberKind = 4;
        EXPECT_EQ(c.text, Describe(ability)) << c.name;
    }
}

TEST_F(AbilityInfoBuilderTest, ANegativePositionTakesTheFiguresOwnAndWithoutOneTheNumbersStayEmpty)
{
    // Range 10 to 30 plus the power: 20 + 20 at position 50, 30 + 40 at 100.
    Ref<AbilityDefinition> held = Ability(0, IntRange(10, 30), "one", 50);
    EXPECT_EQ("(40)", Describe(held, -1));
    EXPECT_EQ("(70)", Describe(held, 100));
    // The two negative positions mean different things: here -1 keeps the ability off the figure's
    // list, while in Describe it asks the builder to look the position up. With nothing to find,
    // the placeholder stays empty.
    Ref<AbilityDefinition> notHeld = Ability(0, IntRange(10, 30), "one", -1);
    EXPECT_EQ("()", Describe(notHeld, -1));
    EXPECT_EQ("(70)", Describe(notHeld, 100)) << "a position given needs no entry";
}

TEST_F(AbilityInfoBuilderTest, TheExtraTextShowsWhatTheExtraChangesAtTheFiguresPosition)
{
    // The text shows the difference between the extra and the base values set in the loop: range
    // 10, value A 1, id 3, value B 2. Status 5 stops at the first difference: 1.75 - 1 gives 0.75
    // although the id differs too; with value A equal, another id shows the range's change, 14 -
    // 10 = 4; with the id equal as well, 2.5 - 2 gives 0.5. A changed range alone shows nothing
    // for status 5, as the "nothing differs" case has range 14.
    struct Case
    {
        const char* name;
        int32_t kind;
        int32_t statusKind;
        int32_t extraKind;
        IntRange extraRange;
        float extraValueA;
        int32_t extraId;
        float extraValueB;
        const char* text;
    } cases[] = {
        {"damage raised by the extra's range", 0, 0, 4, IntRange(30, 30), 0.0f, 0, 0.0f, "(20)"},
        {"damage lowered: the difference's size", 0, 0, 4, IntRange(4, 4), 0.0f, 0, 0.0f, "(6)"},
        {"heal", 4, 0, 4, IntRange(25, 25), 0.0f, 0, 0.0f, "(15)"},
        {"status 3, ranges differ", 2, 3, 4, IntRange(13, 13), 0.0f, 0, 0.0f, "(3)"},
        {"status 3, ranges equal", 2, 3, 4, IntRange(10, 10), 0.0f, 0, 0.0f, "()"},
        {"status 5, value A first", 2, 5, 4, IntRange(10, 10), 1.75f, 9, 2.0f, "(0.75)"},
        {"status 5, then the id", 2, 5, 4, IntRange(14, 14), 1.0f, 9, 2.0f, "(4)"},
        {"status 5, then value B", 2, 5, 4, IntRange(10, 10), 1.0f, 3, 2.5f, "(0.5)"},
        {"status 5, nothing differs", 2, 5, 4, IntRange(14, 14), 1.0f, 3, 2.0f, "()"},
        {"status of another kind", 2, 8, 4, IntRange(14, 14), 1.0f, 3, 2.0f, "()"},
        {"an extra of another kind", 0, 0, 2, IntRange(30, 30), 0.0f, 0, 0.0f, "()"},
    };
    for (const Case& c : cases)
    {
        // Position 0 still matters: it puts the ability on the figure's list, without which every
        // case would read "()". It adds no power, so the differences are those of the bare ranges.
        Ref<AbilityDefinition> ability = Ability(c.kind, IntRange(10, 10), "", 0);
        ability->m_UpgradeDescriptionKey = System::String::New("one");
        ability->m_StatusKind = c.statusKind;
        ability->m_StatusValueA = 1.0f;
        ability->m_StatusId = 3;
        ability->m_StatusValueB = 2.0f;
        ability->m_Extra = ScriptRuntime::New<AbilityExtra>();
        ability->m_Extra->Kind = c.extraKind;
        ability->m_Extra->AmountRange = c.extraRange;
        ability->m_Extra->StatusValueA = c.extraValueA;
        ability->m_Extra->StatusId = c.extraId;
        ability->m_Extra->StatusValueB = c.extraValueB;
        EXPECT_EQ(c.text, Extra(ability)) << c.name;
    }
}

TEST_F(AbilityInfoBuilderTest, AnAddedStatusOfKind15ShowsItsPercentageAndTheExtraNeedsTheFiguresEntry)
{
    Ref<AbilityDefinition> ability = Ability(0, IntRange(10, 10), "", 50);
    ability->m_UpgradeDescriptionKey = System::String::New("both");
    ability->m_Extra = ScriptRuntime::New<AbilityExtra>();
    ability->m_Extra->Kind = 1;
    ability->m_Extra->StatusCode = 15;
    ability->m_Extra->Status = ScriptRuntime::New<StatusTimer>();
    // Position 50 lies halfway along the range, so 0.1 to 0.3 gives 0.2, written as 20%.
    ability->m_Extra->Status->Range1 = FloatRange(0.1f, 0.3f);
    EXPECT_EQ("[20%|20%]", Extra(ability));
    ability->m_Extra->StatusCode = 14;
    EXPECT_EQ("[|]", Extra(ability));

    Ref<AbilityDefinition> notHeld = Ability(0, IntRange(10, 10), "", -1);
    notHeld->m_UpgradeDescriptionKey = System::String::New("one");
    // Both abilities share this one extra object, so the code is set back to 15 on the next line.
    // Otherwise the code 14 from above would empty the text, and the missing entry would not be
    // what is tested.
    notHeld->m_Extra = ability->m_Extra;
    notHeld->m_Extra->StatusCode = 15;
    EXPECT_EQ("()", Extra(notHeld));
}

TEST_F(AbilityInfoBuilderTest, AnEmptyExtraKeyGivesTheEmptyText)
{
    // "one" is the description's key; the upgrade's key stays unset. The plain upgrade text is no
    // fallback for it, unlike the plain description in Describe, and the null stats show that the
    // empty text comes back before any number is worked out.
    Ref<AbilityDefinition> ability = Ability(0, IntRange(10, 10), "one", 0);
    ability->m_UpgradeDescription = System::String::New("Plain {0}");
    ability->m_Extra = ScriptRuntime::New<AbilityExtra>();
    ability->m_Extra->Kind = 4;
    EXPECT_EQ("", AbilityInfoBuilder::DescribeExtra(ability, nullptr)->ToUtf8());
}

class ItemTextTest : public AbilityInfoBuilderTest
{
protected:
    // One effect in short form. Of the two slots, the one that is not -1 decides whether the int
    // or the float is shown. The last two members have defaults, so most cases list only the first
    // five.
    struct Value
    {
        int32_t type;
        int32_t intValue;
        float floatValue;
        int32_t intSlot;
        int32_t floatSlot;
        bool showsFraction = false;
        float fraction = 1.0f;
    };

    // The effects are added in the order given, not sorted by slot, so a test can mix the order
    // and see that the slots decide.
    Ref<Game::Items::BatteryItem> Battery(const char* key, std::vector<Value> values)
    {
        Ref<Game::Items::BatteryItem> battery = m_Figures.Asset<Game::Items::BatteryItem>();
        battery->DescriptionKey = System::String::New(key);
        for (const Value& value : values)
        {
            Ref<Game::Items::BatteryEffect> effect = ScriptRuntime::New<Game::Items::BatteryEffect>();
            effect->Type = value.type;
            effect->IntValue = value.intValue;
            effect->FloatValue = value.floatValue;
            effect->IntSlot = value.intSlot;
            effect->FloatSlot = value.floatSlot;
            effect->ShowsFraction = value.showsFraction;
            effect->Fraction = value.fraction;
            battery->Effects->Add(effect);
        }
        return battery;
    }
    static std::string Text(const Ref<Game::Items::BatteryItem>& battery) { return AbilityInfoBuilder::DescribeBattery(battery)->ToUtf8(); }
};

TEST_F(ItemTextTest, BatteryValuesShowAsNumbersOrPercentagesByType)
{
    // Types 1, 3, 17 and 19 write percentages, and of these 17 drops the sign: -15 becomes 15 *
    // 100 = 1500%, while type 3 keeps -50%. Types 2 and 5 write the number itself. A shown
    // fraction takes the value's place whatever the type: 0.4 gives 40%, and the 7 never appears.
    struct Case
    {
        const char* name;
        Value value;
        const char* text;
    } cases[] = {
        {"type 17: an absolute percentage", {17, -15, 0.0f, 0, -1}, "1500%"},
        {"type 2: the number as it is", {2, -15, 0.0f, 0, -1}, "-15"},
        {"type 1, an int", {1, 3, 0.0f, 0, -1}, "300%"},
        {"type 19, a float", {19, 0, 0.25f, -1, 0}, "25%"},
        {"type 17, a negative float", {17, 0, -0.5f, -1, 0}, "50%"},
        {"type 3, a negative float keeps its sign", {3, 0, -0.5f, -1, 0}, "-50%"},
        {"type 5, a float", {5, 0, 2.5f, -1, 0}, "2.5"},
        {"a fraction shown", {2, 7, 0.0f, 0, -1, true, 0.4f}, "40%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, Text(Battery("item", {c.value}))) << c.name;
}

// Values are gathered slot by slot and then numbered in the order found, so {1} takes the second
// value found, not the value of slot 1. In the first case slots 0 and 2 give 4 and 9, and the
// effect with both slots at -1 is passed over.
TEST_F(ItemTextTest, ValuesFillThePlaceholdersInSlotOrderAndWhatHasNoPlaceholderIsLeftOut)
{
    // Slot 1 matches no effect: the value of slot 2 moves up into the second placeholder.
    EXPECT_EQ("4 / 9", Text(Battery("items", {{2, 9, 0.0f, 2, -1}, {2, 4, 0.0f, 0, -1}, {2, 1, 0.0f, -1, -1}})));
    // Three values for two placeholders: the third is left out.
    EXPECT_EQ("1 / 2", Text(Battery("items", {{2, 1, 0.0f, 0, -1}, {2, 2, 0.0f, 1, -1}, {2, 3, 0.0f, 2, -1}})));
    // Of two effects in one slot the first counts; a value of 0 is still a value.
    EXPECT_EQ("0 / 5", Text(Battery("items", {{2, 0, 0.0f, 0, -1}, {2, 8, 0.0f, 0, -1}, {2, 5, 0.0f, 1, -1}})));
    // A template without braces comes back as it is; one value short leaves an empty end.
    EXPECT_EQ("Strikes hard.", Text(Battery("plain", {{2, 1, 0.0f, 0, -1}})));
    EXPECT_EQ("6 / ", Text(Battery("items", {{2, 6, 0.0f, 0, -1}})));
}

TEST_F(ItemTextTest, AccessoryOverridesFollowTheirEffectAndShareItsPercentRule)
{
    Ref<TestAccessory> accessory = ScriptRuntime::New<TestAccessory>();
    accessory->DescriptionKey = System::String::New("three");
    Ref<TestAccessoryEffect> first = ScriptRuntime::New<TestAccessoryEffect>();
    first->Type = 1;
    first->FloatValue = -0.2f;
    first->FloatSlot = 0;
    Ref<TestAccessoryOverride> replacement = ScriptRuntime::New<TestAccessoryOverride>();
    // An override has no type of its own; its effect's type 1 makes this 2 * 100 = 200%.
    replacement->IntValue = 2;
    // Slot 1 is the effect's slot plus one, where the builder looks for an override. The second
    // effect also sits in slot 1 without a clash, because overrides and effects are searched in
    // separate lists.
    replacement->IntSlot = 1;
    Ref<TestAccessoryOverride> elsewhere = ScriptRuntime::New<TestAccessoryOverride>();
    elsewhere->IntValue = 9;
    elsewhere->IntSlot = 4;
    // Added ahead of the matching override to show that the search goes by slot and not by place
    // in the list.
    first->Overrides->Add(elsewhere);
    first->Overrides->Add(replacement);
    Ref<TestAccessoryEffect> second = ScriptRuntime::New<TestAccessoryEffect>();
    // Type 6 is no percentage, so -7 is written as it stands. It is the third value for the
    // template's three placeholders, so none is left out.
    second->Type = 6;
    second->IntValue = -7;
    second->IntSlot = 1;
    accessory->Effects->Add(first);
    accessory->Effects->Add(second);
    // Slot 0: the effect (-20 %, no absolute value) and its override for slot 1 (200 %);
    // slot 1: the second effect as a number. The override for slot 4 is never reached.
    EXPECT_EQ("-20% 200% -7", AbilityInfoBuilder::DescribeAccessory(accessory)->ToUtf8());
}

TEST_F(ItemTextTest, NumbersAreWrittenAsTheCultureWritesThem)
{
    // The locale changes after the texts were installed and between two calls: each text follows
    // the culture in force when it is built.
    m_Texts.m_CultureLocale = "de_DE";
    EXPECT_EQ("2,5", Text(Battery("item", {{5, 0, 2.5f, -1, 0}})));
    // German numbers often group thousands with a point; the percentage is written without one,
    // and with no space before the sign.
    EXPECT_EQ("1500%", Text(Battery("item", {{17, -15, 0.0f, 0, -1}})));
    m_Texts.m_CultureLocale = "sv_SE";
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the 1
    // and 5 would become part of the last byte. The three bytes are the UTF-8 form of U+2212.
    EXPECT_EQ("\xE2\x88\x92" "15", Text(Battery("item", {{2, -15, 0.0f, 0, -1}}))) << "Swedish writes a true minus sign";
}

TEST(AbilityTextFormatTest, PlaceholdersAreCountedAndFilledAsCompositeFormatting)
{
    // Counting does not treat doubled braces as an escape, so "{{0}}" counts as one although
    // Format writes it as plain "{0}". A positive width pads on the left, a negative one on the
    // right. The format part has no effect, as the values are already texts. A number too large
    // for 32 bits still counts as a placeholder and writes nothing, while an unclosed or
    // non-numeric brace is neither counted nor changed.
    struct Case
    {
        const char* text;
        int32_t count;
        const char* filled;
    } cases[] = {
        {"{0} and {0}", 2, "a and a"},
        {"{1}{0}", 2, "ba"},
        {"{{0}} stays", 1, "{0} stays"},
        {"{0,3}|{0,-3}|", 2, "  a|a  |"},
        {"{0:N2}", 1, "a"},
        {"{2} has no value", 1, " has no value"},
        {"{99999999999} has none either", 1, " has none either"},
        {"{x} {0", 0, "{x} {0"},
        {"no placeholders", 0, "no placeholders"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.count, AbilityInfoBuilder::CountPlaceholders(c.text)) << c.text;
        // Two values are given, so only {0} and {1} have something to write; {2} is the first
        // number beyond the end.
        EXPECT_EQ(c.filled, AbilityInfoBuilder::Format(c.text, {"a", "b"})) << c.text;
    }
}
} // namespace
