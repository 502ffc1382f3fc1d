// A figure's battle numbers: the stat totals (scales rounded up, a negative scale none),
// the damage of an ability's power, the health cap switch, defeat, dodged and empty hits,
// stat modifiers and the status effects ended together.

#include "Game/Figures/FigureInstance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Game/Figures/RecordingFigureEvents.h"
#include "Game/Figures/FigureTestSupport.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using namespace Game::Figures;
using Game::Abilities::TestStatusEffect;
using Game::Battle::DamageInfo;
using ScriptRuntime::Ref;
using Events = std::vector<std::string>;

// Every test builds its own figures, so changes to stats, health or effects do not reach the next
// one.
class FigureBattleStatsTest : public Game::Figures::FigureLoopTest
{
protected:
    // A figure of definition 1 has 20 health, 5 strength, 5 speed and neither critical nor dodge,
    // which are the numbers the expectations below start from.
    Ref<FigureInstance> Fresh() { return ScriptRuntime::New<FigureInstance>(1, m_Figures.Definition(1)); }

    // Holds the settings that figures look up outside themselves. The tests change damageRange and
    // capsHealth here before they make the figure that is to feel them.
    TestPlayerDataSources m_Sources;
};

// Each total is the stat times its scale, rounded up, plus the bonus and the extra. Every row is
// read twice, through the named method and through GetStatTotal, so the two ways cannot drift
// apart.
TEST_F(FigureBattleStatsTest, TheTotalsAddBonusesScaledStatsAndExtras)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the set-up lambdas capture nothing; one with
        // a capture would not convert.
        void (*set)(FigureInstance&);
        int32_t totals[kStatTypeCount];
    };
    const Case cases[] = {
        {"defaults", [](FigureInstance&) {}, {20, 5, 5, 0, 0}},
        {"health scale 1.25 on 21 rounds 26.25 up",
         [](FigureInstance& f) {
             (*f.Stats.Get())[kStatHealth] = 21;
             (*f.StatScale.Get())[kStatHealth] = 1.25f;
         },
         {27, 5, 5, 0, 0}},
        {"a negative strength scale leaves bonus and extra",
         [](FigureInstance& f) {
             (*f.StatScale.Get())[kStatStrength] = -1.0f;
             (*f.StatBonus.Get())[kStatStrength] = 2;
             // The scaled part would be 5 * -1 = -5 but counts as 0, so the 5 expected here is
             // bonus 2 plus extra 3 and not the untouched stat.
             f.StrengthExtra = 3;
         },
         {20, 5, 5, 0, 0}},
        {"health bonus and extra",
         [](FigureInstance& f) {
             (*f.StatBonus.Get())[kStatHealth] = 4;
             // 20 from the stat, 4 from the bonus and 6 from the extra make 30.
             f.HealthExtra = 6;
         },
         {30, 5, 5, 0, 0}},
        {"speed, critical and dodge scales",
         [](FigureInstance& f) {
             (*f.Stats.Get())[kStatCritical] = 3;
             (*f.StatScale.Get())[kStatSpeed] = 1.1f;
             (*f.StatScale.Get())[kStatCritical] = 0.5f;
             (*f.StatBonus.Get())[kStatDodge] = 1;
         },
         {20, 5, 6, 2, 1}},
    };
    // In the last row speed is 5 * 1.1 = 5.5, rounded up to 6, critical is 3 * 0.5 = 1.5, rounded
    // up to 2, and dodge is 0 plus the bonus 1.
    for (const Case& c : cases)
    {
        Ref<FigureInstance> figure = Fresh();
        c.set(*figure.Get());
        // The order has to follow the stat type numbers, because the loop uses one index for this
        // array, for the expected totals and for GetStatTotal.
        const int32_t totals[] = {figure->MaxHealth(), figure->StrengthTotal(), figure->SpeedTotal(), figure->CriticalTotal(), figure->DodgeTotal()};
        for (int32_t type = 0; type < kStatTypeCount; ++type)
        {
            EXPECT_EQ(c.totals[type], totals[type]) << c.name << ", type " << type;
            EXPECT_EQ(c.totals[type], figure->GetStatTotal(type)) << c.name << ", type " << type;
        }
    }
    Ref<FigureInstance> figure = Fresh();
    (*figure->StatScale.Get())[kStatStrength] = -1.0f;
    (*figure->StatBonus.Get())[kStatStrength] = 2;
    figure->StrengthExtra = 3;
    EXPECT_EQ(5, figure->StrengthTotal()) << "bonus 2 plus extra 3";
    EXPECT_EQ(0, figure->SetupBonus(kStatHealth)) << "no battle, no set-up bonus";
}

// The scaled strength is multiplied by the point that the power picks in the range, and the bonus
// is added once after that. With scale -2 the strength part is 0, so power 100 and bonus 4 give 4,
// not 12. A bonus of -20 on a damage of 10 would give -10 and ends at 0.
TEST_F(FigureBattleStatsTest, AnAbilitysDamageComesFromItsPointInTheDamageRange)
{
    struct Case
    {
        int32_t power;
        int32_t strength;
        float scale;
        int32_t bonus;
        int32_t damage;
    };
    // With strength 10 the damages 10, 20 and 30 show the multipliers 1, 2 and 3 for the powers 0,
    // 50 and 100. Powers 150 and -20 answer like 100 and 0, so the power is held within 0 to 100.
    // Scale 0.5 leaves a strength of 5, and 5 * 3 = 15.
    const Case cases[] = {
        {100, 10, 1.0f, 0, 30}, // 4 is the top of the range, kept at 3
        {0, 10, 1.0f, 0, 10},   {50, 10, 1.0f, 0, 20}, {150, 10, 1.0f, 0, 30}, {-20, 10, 1.0f, 0, 10},
        {100, 10, 0.5f, 0, 15}, {100, 10, -2.0f, 4, 4}, {0, 10, 1.0f, -20, 0},
    };
    m_Sources.damageRange = {1.0f, 4.0f};
    for (const Case& c : cases)
    {
        Ref<FigureInstance> figure = Fresh();
        (*figure->Stats.Get())[kStatStrength] = c.strength;
        (*figure->StatScale.Get())[kStatStrength] = c.scale;
        (*figure->StatBonus.Get())[kStatStrength] = c.bonus;
        EXPECT_EQ(c.damage, figure->ComputeDamage(c.power)) << "power " << c.power << ", scale " << c.scale << ", bonus " << c.bonus;
    }
}

// The switch only concerns the upper end: 35 on a maximum of 20 becomes 20 with the cap and stays
// 35 without it. The lower end is fixed, so -4 becomes 0 either way.
TEST_F(FigureBattleStatsTest, TheHealthCapSwitchDecidesWhetherHealthPassesTheMaximum)
{
    struct Case
    {
        bool caps;
        int32_t value;
        int32_t health;
    };
    const Case cases[] = {{true, 35, 20}, {false, 35, 35}, {true, -4, 0}, {false, -4, 0}, {true, 12, 12}};
    for (const Case& c : cases)
    {
        m_Sources.capsHealth = c.caps;
        Ref<FigureInstance> figure = Fresh();
        figure->SetHealth(c.value);
        EXPECT_EQ(c.health, figure->CurrentHealth) << c.caps << " " << c.value;
    }
    // With both health and maximum at 0 a plain division would be 0 / 0, so the ratio needs its
    // own answer for this case.
    Ref<FigureInstance> placeholder = ScriptRuntime::New<FigureInstance>(-1);
    (*placeholder->Stats.Get())[kStatHealth] = 0;
    EXPECT_EQ(0.0f, placeholder->HealthRatio()) << "no maximum health, no NaN";
    Ref<FigureInstance> figure = Fresh();
    figure->SetHealth(5);
    EXPECT_FLOAT_EQ(0.25f, figure->HealthRatio());
}

// A hit of 8 on 5 health would leave -3; the figure stops at 0 and runs through the whole defeat
// within the one TakeDamage call.
TEST_F(FigureBattleStatsTest, AHitBelowZeroLeavesNoHealthEndsTheEffectsAndDefeats)
{
    Ref<FigureInstance> figure = Fresh();
    figure->SetHealth(5);
    Ref<TestStatusEffect> effect = ScriptRuntime::New<TestStatusEffect>();
    figure->AddStatusEffect(effect);
    // Listening starts only now, so the events of SetHealth and AddStatusEffect above are not in
    // the expected list.
    Ref<RecordingFigureEvents> events = RecordingFigureEvents::Listen(figure, "figure");
    figure->TakeDamage(ScriptRuntime::New<DamageInfo>(8, 1, false));
    EXPECT_EQ(0, figure->CurrentHealth);
    EXPECT_TRUE(figure->IsDefeated());
    EXPECT_FALSE(figure->IsAlive());
    EXPECT_TRUE(effect->IsEnded);
    // The order is the point of this list. The status effect is gone before Defeated is raised, so
    // a listener of the defeat finds no effect left, and the hit's own events, Hit, HitLate and
    // DamageTaken, close the call even for a defeated figure.
    const Events expected = {"DamageIncoming", "Changed",  "FigureChanged",  "HealthLost", "StatusEffectRemoved", "Changed", "FigureChanged", "Changed",
                             "FigureChanged",  "Defeated", "FigureDefeated", "Hit",        "HitLate",             "DamageTaken"};
    EXPECT_EQ(expected, events->Events());
}

// DamageTaken closes both calls although no health is lost, so a listener may not take it as proof
// of a loss. DamageDodged is what tells a dodge from a hit that deals 0.
TEST_F(FigureBattleStatsTest, ADodgedOrEmptyHitRaisesTheDamageEventsAndTakesNothing)
{
    struct Case
    {
        const char* name;
        int32_t amount;
        bool dodged;
        Events expected;
    };
    const Case cases[] = {
        {"dodged", 6, true, {"DamageIncoming", "DamageDodged", "DamageTaken"}},
        {"nothing dealt", 0, false, {"DamageIncoming", "DamageTaken"}},
    };
    for (const Case& c : cases)
    {
        Ref<FigureInstance> figure = Fresh();
        Ref<RecordingFigureEvents> events = RecordingFigureEvents::Listen(figure, "figure");
        Ref<DamageInfo> hit = ScriptRuntime::New<DamageInfo>(c.amount, 1, false);
        // No constructor takes dodged, so it is set on the finished record before the hit is
        // dealt.
        hit->dodged = c.dodged;
        figure->TakeDamage(hit);
        EXPECT_EQ(c.expected, events->Events()) << c.name;
        EXPECT_EQ(20, figure->CurrentHealth) << c.name;
    }
}

// The figure has to read dodged after DamageIncoming has been raised, from the same record the
// listeners were given. Reading it earlier, or handing out a copy, would take 6 health here.
TEST_F(FigureBattleStatsTest, AListenerOfTheIncomingHitMayStillTurnItIntoADodge)
{
    Ref<FigureInstance> figure = Fresh();
    Ref<RecordingFigureEvents> events = RecordingFigureEvents::Listen(figure, "figure");
    // The plus sign turns the lambda without captures into a plain function pointer, from which
    // the handler is built.
    figure->add_DamageIncoming(FigureInstance::DamageHandler(+[](Ref<DamageInfo> info) { info->dodged = true; }));
    figure->TakeDamage(ScriptRuntime::New<DamageInfo>(6, 1, false));
    EXPECT_EQ(20, figure->CurrentHealth);
    EXPECT_EQ((Events{"DamageIncoming", "DamageDodged", "DamageTaken"}), events->Events());
}

// ModifierApplying and ModifierApplied frame every change, while the pair Changed and
// FigureChanged comes only when strength or critical really moves. A health modifier of 5 raises
// no such pair from ApplyModifier.
TEST_F(FigureBattleStatsTest, ModifiersRaiseTheirEventsAroundTheChange)
{
    struct Case
    {
        const char* name;
        Ref<StatChange> modifier;
        Events expected;
        // True for both critical rows, the one with scale 0 included: the log line depends on the
        // stat, not on whether anything changes.
        bool logs;
    };
    const Case cases[] = {
        {"zero strength", ScriptRuntime::New<StatChange>(kStatStrength, 0, nullptr, nullptr, false), {"ModifierApplying", "ModifierApplied"}, false},
        {"strength 2",
         ScriptRuntime::New<StatChange>(kStatStrength, 2, nullptr, nullptr, false),
         {"ModifierApplying", "Changed", "FigureChanged", "ModifierApplied"},
         false},
        {"zero critical scale", ScriptRuntime::New<StatChange>(kStatCritical, nullptr, nullptr, false, 0.0f), {"ModifierApplying", "ModifierApplied"}, true},
        {"critical scale", ScriptRuntime::New<StatChange>(kStatCritical, nullptr, nullptr, false, 0.25f),
         {"ModifierApplying", "Changed", "FigureChanged", "ModifierApplied"},
         true},
        {"health", ScriptRuntime::New<StatChange>(kStatHealth, 5, nullptr, nullptr, false), {"ModifierApplying", "ModifierApplied"}, false},
    };
    for (const Case& c : cases)
    {
        Ref<FigureInstance> figure = Fresh();
        Ref<RecordingFigureEvents> events = RecordingFigureEvents::Listen(figure, "figure");
        // A capture for each row keeps the critical line of an earlier row from satisfying, or
        // spoiling, the check of a later one.
        LogCapture log;
        figure->ApplyModifier(c.modifier);
        EXPECT_EQ(c.expected, events->Events()) << c.name;
        // Compares identity: the listeners get the very modifier that was applied.
        EXPECT_EQ(c.modifier.Get(), events->lastModifier.Get()) << c.name;
        EXPECT_EQ(c.logs, log.Contains("Critical modifier")) << c.name;
    }
}

// An ended effect removes itself from the figure's list while the figure is still ending the
// others. Walking that list without allowing for this would skip the neighbour of each removed
// effect.
TEST_F(FigureBattleStatsTest, EndingEffectsTogetherEndsEachThoughEachTakesItselfOut)
{
    struct Case
    {
        const char* name;
        void (*end)(FigureInstance&);
        std::vector<bool> ended;
    };
    const Case cases[] = {
        {"all", [](FigureInstance& f) { f.EndAllStatusEffects(); }, {true, true, true}},
        {"of kind 2", [](FigureInstance& f) { f.EndStatusEffectsOfKind(2); }, {true, false, true}},
    };
    for (const Case& c : cases)
    {
        Ref<FigureInstance> figure = Fresh();
        std::vector<Ref<TestStatusEffect>> effects;
        // The effect that stays sits between two that end, so a walk that loses its place after
        // the first removal shows up in the third effect.
        for (int32_t polarity : {2, 1, 2})
        {
            effects.push_back(ScriptRuntime::New<TestStatusEffect>());
            effects.back()->m_Polarity = polarity;
            figure->AddStatusEffect(effects.back());
        }
        EXPECT_TRUE(figure->HasStatusEffectOfKind(1));
        // Recording begins after the effects are added, which leaves only the events of ending
        // them.
        Ref<RecordingFigureEvents> events = RecordingFigureEvents::Listen(figure, "figure");
        c.end(*figure.Get());
        for (size_t i = 0; i < effects.size(); ++i)
            EXPECT_EQ(c.ended[i], effects[i]->IsEnded) << c.name << " " << i;
        // The effects not expected to end are the ones that must remain in the list: none for the
        // first row, one for the second.
        EXPECT_EQ(static_cast<int32_t>(std::count(c.ended.begin(), c.ended.end(), false)), figure->StatusEffects()->Count()) << c.name;
        // The local copy gives both iterators below the same vector. Only its last two events are
        // compared; what the single effects raise before them is left open.
        const Events got = events->Events();
        EXPECT_EQ((Events{"Changed", "FigureChanged"}), Events(got.end() - 2, got.end())) << c.name << ": one refresh at the end";
    }
}
} // namespace
