// The stat widgets: the stat modifier effect's changes and tint, the stat bar's width,
// colour and single tween, and the tooltip's texts.

#include "Game/Collection/StatBar.h"
#include "Game/Collection/StatModifierEffect.h"
#include "Game/Collection/StatTooltip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Game/Collection/CollectionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
using namespace Game::Collection;
using Game::Figures::FigureDefinition;
using Game::Figures::FigureInstance;
using Game::Figures::StatChange;
using ScriptRuntime::Ref;

// Keeps the change objects a figure reports in the order they arrive, so a test can check the
// flag, amount and fraction of a change by its index. It is a script object because the figure's
// handler is bound to a reference to it.
class StatChangeRecorder : public ScriptRuntime::Object
{
public:
    void OnStatChanged(Ref<StatChange> change) { m_Changes.push_back(change); }
    std::vector<Ref<StatChange>> m_Changes;
};

// Builds the views and bars the tests need over sprites and a label that are plain members of the
// fixture. The views and bars hold pointers to these members, so a test can read the resulting
// colours, clip and text straight from the fixture.
class StatWidgetsTest : public CollectionWidgetTest
{
protected:
    // A new view on each call, but over the same two sprites, so a test can pass a temporary view
    // to an effect and still see its tint in m_PartA and m_PartB.
    Ref<Game::Battle::FigureBattleView> View()
    {
        Ref<Game::Battle::FigureBattleView> view = ScriptRuntime::New<Game::Battle::FigureBattleView>();
        view->m_PartSprites = {&m_PartA, &m_PartB};
        return view;
    }
    std::vector<int32_t> Totals(const Ref<FigureInstance>& figure)
    {
        std::vector<int32_t> totals;
        for (int32_t type = 0; type < Game::Figures::kStatTypeCount; ++type)
            totals.push_back(figure->GetStatAtLevel(type));
        return totals;
    }
    // Bars made here share m_Bar and m_Label, so a second bar in the same test would draw over the
    // first. With animate false the clip width is set at once and no tween has to be stepped.
    StatBar& MakeBar(int32_t statType, bool animate = true)
    {
        StatBar& bar = AddWidget<StatBar>("stat bar");
        bar.SetParts(&m_Bar, &m_Label, nullptr);
        bar.m_StatType = statType;
        bar.m_Animate = animate;
        return bar;
    }
    // Compares the channels exactly, with no tolerance, since the expected colours are constants.
    static bool IsColor(Sprite2D::Color expected, Sprite2D::Color actual)
    {
        return expected.r == actual.r && expected.g == actual.g && expected.b == actual.b && expected.a == actual.a;
    }

    Sprite2D::Sprite m_PartA;
    Sprite2D::Sprite m_PartB;
    Sprite2D::ClippedSprite m_Bar;
    Sprite2D::TextMesh m_Label;
};

TEST_F(StatWidgetsTest, AModifierAppliedThenRemovedRestoresTheStatsAndTheViewsColour)
{
    for (int32_t statType = 0; statType < Game::Figures::kStatTypeCount; ++statType)
    {
        // A new figure for each stat type, so the modifiers of one round cannot reach the next.
        Ref<FigureInstance> figure = m_Figures.Owned(m_Figures.Definition(1), 1);
        (*figure->Stats.Get())[statType] = 10;
        const std::vector<int32_t> before = Totals(figure);
        Ref<StatModifierEffect> effect = ScriptRuntime::New<StatModifierEffect>(figure, View(), statType, 3, nullptr, 0.5f);
        effect->Apply();
        EXPECT_TRUE(IsColor(StatModifierEffect::kAppliedColor, m_PartA.GetColor()));
        EXPECT_TRUE(IsColor(StatModifierEffect::kAppliedColor, m_PartB.GetColor()));
        // The modifier fields take the change; the totals stay as they were.
        const bool modifiable = statType != Game::Figures::kStatHealth;
        // Health refuses modifiers, so its bonus stays 0 and its scale 1. Every other type takes
        // the amount as a bonus of 3 and adds the fraction to the scale, 1 + 0.5 = 1.5.
        EXPECT_EQ(modifiable ? 3 : 0, figure->GetModifierBonus(statType)) << statType;
        EXPECT_FLOAT_EQ(modifiable ? 1.5f : 1.0f, figure->GetModifierScale(statType)) << statType;
        EXPECT_EQ(before, Totals(figure)) << statType;
        // Ending the effect applies the negated amounts: the bonus goes 3 - 3 = 0 and the scale
        // 1.5 - 0.5 = 1.
        effect->End();
        EXPECT_EQ(0, figure->GetModifierBonus(statType)) << statType;
        EXPECT_FLOAT_EQ(1.0f, figure->GetModifierScale(statType)) << statType;
        EXPECT_EQ(before, Totals(figure)) << statType;
        EXPECT_TRUE(IsColor(StatModifierEffect::kRemovedColor, m_PartA.GetColor()));
        EXPECT_TRUE(IsColor(StatModifierEffect::kRemovedColor, m_PartB.GetColor()));
    }
}

// Applying reports two changes, first the integer amount and then the fraction, and ending reports
// their two reversals in the same order. Of these four, the flag is expected on the first one
// alone, and just for stat type 1.
TEST_F(StatWidgetsTest, OnlyTheAppliedStrengthChangeCarriesTheFlag)
{
    struct Case
    {
        int32_t statType;
        std::vector<bool> flags;
    };
    // The flags stand in the order applied amount, applied fraction, reversed amount, reversed
    // fraction. Type 2 shows that another stat never sets the flag.
    const Case cases[] = {{1, {true, false, false, false}}, {2, {false, false, false, false}}};
    for (const Case& c : cases)
    {
        Ref<FigureInstance> figure = m_Figures.Owned(m_Figures.Definition(1), 1);
        Ref<StatChangeRecorder> recorder = ScriptRuntime::New<StatChangeRecorder>();
        // The recorder has to listen before Apply, or the first two changes would be missed.
        figure->add_ModifierApplying(FigureInstance::StatChangeHandler(recorder, &StatChangeRecorder::OnStatChanged));
        Ref<StatModifierEffect> effect = ScriptRuntime::New<StatModifierEffect>(figure, View(), c.statType, 2, nullptr, 0.25f);
        effect->Apply();
        effect->End();
        // An ASSERT, since the checks below read indices 2 and 3 and must not run on a shorter
        // list.
        ASSERT_EQ(4u, recorder->m_Changes.size()) << c.statType;
        std::vector<bool> flags;
        for (const Ref<StatChange>& change : recorder->m_Changes)
            flags.push_back(change->Flag);
        EXPECT_EQ(c.flags, flags) << c.statType;
        EXPECT_EQ(-2, recorder->m_Changes[2]->Amount) << "the reversal takes the amount back";
        EXPECT_FLOAT_EQ(-0.25f, recorder->m_Changes[3]->Fraction);
    }
}

TEST_F(StatWidgetsTest, PolarityIsBeneficialWhenEitherAmountIsPositive)
{
    struct Case
    {
        int32_t amount;
        float fraction;
        int32_t polarity;
    };
    // One positive amount is enough for polarity 1, even beside a negative one, as 3 with -0.5
    // shows. Two zeros count as 2, because neither is above zero.
    const Case cases[] = {{-2, 0.0f, 2}, {0, 0.1f, 1}, {3, -0.5f, 1}, {0, 0.0f, 2}};
    for (const Case& c : cases)
    {
        Ref<StatModifierEffect> effect = ScriptRuntime::New<StatModifierEffect>(m_Figures.Owned(m_Figures.Definition(1), 1), View(), 1, c.amount, nullptr, c.fraction);
        EXPECT_EQ(c.polarity, effect->Polarity()) << c.amount << " " << c.fraction;
        EXPECT_TRUE(effect->CanStack());
        EXPECT_FALSE(effect->RefreshesExisting());
        EXPECT_FALSE(effect->NeedsAltFraming());
    }
}

// With both amounts zero no change is reported to the figure, yet the tint and the subscriptions
// to its damage and heal events still have to come and go with the effect.
TEST_F(StatWidgetsTest, AModifierWithoutAmountsStillTintsAndListensWhileApplied)
{
    Ref<FigureInstance> figure = m_Figures.Owned(m_Figures.Definition(1), 1);
    Ref<StatChangeRecorder> recorder = ScriptRuntime::New<StatChangeRecorder>();
    figure->add_ModifierApplying(FigureInstance::StatChangeHandler(recorder, &StatChangeRecorder::OnStatChanged));
    Ref<StatModifierEffect> effect = ScriptRuntime::New<StatModifierEffect>(figure, View(), 1, 0, nullptr, 0.0f);
    effect->Apply();
    EXPECT_TRUE(recorder->m_Changes.empty());
    EXPECT_TRUE(IsColor(StatModifierEffect::kAppliedColor, m_PartA.GetColor()));
    // One handler on each event while the effect is applied; both must be gone after End, or the
    // figure would keep calling an effect that is over.
    EXPECT_EQ(1u, figure->m_DamageTaken.Count());
    EXPECT_EQ(1u, figure->m_Healed.Count());
    effect->End();
    EXPECT_TRUE(figure->m_DamageTaken.IsEmpty());
    EXPECT_TRUE(figure->m_Healed.IsEmpty());
}

// The share value / maximum is held between 0 and 1 and spread over the widths 0.21 to 0.73. For
// 10 of 20 that is 0.21 + 0.5 * 0.52 = 0.47; 30 of 20 stops at 0.73 and -4 of 20 at 0.21.
TEST_F(StatWidgetsTest, TheBarsWidthFollowsTheValueBetweenTheMinimumAndTheMaximum)
{
    struct Case
    {
        int32_t value;
        int32_t maximum;
        float width;
    };
    const Case cases[] = {{20, 20, 0.73f}, {0, 20, 0.21f}, {30, 20, 0.73f}, {10, 20, 0.47f}, {-4, 20, 0.21f}, {5, 0, 0.21f}, {0, 0, 0.21f}};
    StatBar& bar = MakeBar(1, false);
    for (const Case& c : cases)
    {
        const float width = bar.WidthFor(c.value, c.maximum);
        // Dividing 0 by 0 in floating point gives NaN, so a maximum of zero has to lead to the
        // minimum width without the division's result.
        EXPECT_FALSE(std::isnan(width)) << c.value << "/" << c.maximum;
        EXPECT_FLOAT_EQ(c.width, width) << c.value << "/" << c.maximum;
    }
}

// The number is compared with the rolled base, here the basic 5 plus the definition's bonus of 2,
// so 7. The figure's own bonus then gives 10 (above), 5 (below) or 7 (equal).
TEST_F(StatWidgetsTest, AFiguresNumberIsYellowAboveItsRolledBaseRedBelowAndWhiteEqual)
{
    struct Case
    {
        int32_t bonus;
        Sprite2D::Color color;
    };
    const Case cases[] = {{3, StatBar::kAboveBaseColor}, {-2, StatBar::kBelowBaseColor}, {0, StatBar::kEqualColor}};
    StatBar& bar = MakeBar(1, false);
    Ref<FigureDefinition> definition = m_Figures.Definition(1);
    definition->StatBonusStrength = 2;
    for (const Case& c : cases)
    {
        Ref<FigureInstance> figure = m_Figures.Owned(definition, 1);
        (*figure->StatBonus.Get())[1] = c.bonus;
        bar.ShowFigure(figure);
        EXPECT_EQ(std::to_string(5 + 2 + c.bonus), m_Label.Text());
        EXPECT_TRUE(IsColor(c.color, m_Label.GetColor())) << c.bonus;
        // Against the maximum of 20, a bonus of 3 shows 10 of 20 and so a width of 0.47.
        EXPECT_FLOAT_EQ(bar.WidthFor(7 + c.bonus, 20), m_Bar.ClipRect().width) << "without animation the clip is set at once";
    }
}

// A zero maximum affects the bar and not the number: both ways of showing the stat give the
// minimum width, while the label still reads 5.
TEST_F(StatWidgetsTest, AFigureWhoseStatMaximumIsZeroShowsTheMinimumBar)
{
    StatBar& bar = MakeBar(2, false);
    Ref<FigureDefinition> definition = m_Figures.Definition(1);
    definition->StatMaxSpeed = 0;
    bar.ShowFigure(m_Figures.Owned(definition, 1));
    EXPECT_FLOAT_EQ(0.21f, m_Bar.ClipRect().width);
    bar.ShowDefinition(definition);
    EXPECT_FLOAT_EQ(0.21f, m_Bar.ClipRect().width);
    EXPECT_EQ("5", m_Label.Text());
}

// A second show while the first tween runs must replace it. Two tweens on one clip would both
// write its width, and the bar could end at the wrong target.
TEST_F(StatWidgetsTest, TwoQuickShowsLeaveOneTweenThatEndsAtTheSecondTarget)
{
    StatBar& bar = MakeBar(1);
    Ref<FigureDefinition> definition = m_Figures.Definition(1);
    // Starts the bar at its minimum so that the first tween has the whole way to 0.73 to go, the
    // width for 20 of 20.
    m_Bar.SetClipRect(Sprite2D::Rect{0, 0, 0.21f, 1});
    definition->BaseStrength = 20;
    bar.ShowDefinition(definition);
    StepTweens(0.1f);
    const float midway = m_Bar.ClipRect().width;
    EXPECT_GT(midway, 0.21f);
    EXPECT_LT(midway, 0.73f);
    // The new target is 10 of 20, a width of 0.47, and the tween starts from wherever the first
    // one left the bar.
    definition->BaseStrength = 10;
    bar.ShowDefinition(definition);
    EXPECT_EQ(1, Tweening::TweenHost::Manager().ActiveCount());
    StepTweens(0.125f);
    // The step of 0.125 seconds is half of the tween's time, where an out-sine curve has covered
    // sin(pi / 4), about 0.71 of the distance.
    const float expectedHalfway = midway + (0.47f - midway) * std::sin(0.5f * 3.14159265f / 2.0f);
    EXPECT_NEAR(expectedHalfway, m_Bar.ClipRect().width, 1e-4f) << "out-sine from where the bar stood";
    // Together with the step before this makes 0.325 seconds, past the tween's end, so the width
    // must sit on the target and not beyond it.
    StepTweens(0.2f);
    EXPECT_FLOAT_EQ(0.47f, m_Bar.ClipRect().width);
    // The tween changes the width and must leave the rest of the clip rectangle as it was.
    EXPECT_FLOAT_EQ(1.0f, m_Bar.ClipRect().height);
    EXPECT_FALSE(bar.IsTweening()) << "a finished tween is forgotten";
    EXPECT_EQ(0, Tweening::TweenHost::Manager().ActiveCount());
}

// No text is added for these keys, so a lookup gives the key between two # signs, which shows
// which key the bar asked for.
TEST_F(StatWidgetsTest, StatNamesComeFromTheTextTableAndOtherTypesNameTheEmptyKey)
{
    StatBar& bar = MakeBar(0, false);
    for (int32_t type : {0, 4})
    {
        bar.m_StatType = type;
        EXPECT_EQ(std::string("#") + StatBar::kStatNameKeys[type] + "#", bar.GetStatName()->ToUtf8());
    }
    // Type 5 lies just past the last stat type and falls back to the empty key, so nothing stands
    // between the signs.
    bar.m_StatType = 5;
    EXPECT_EQ("##", bar.GetStatName()->ToUtf8());
}

// Adds a tooltip with its own title and description to the stat bar fixture. Texts exist for the
// names of types 0 and 2, and a description for type 0 alone.
class StatTooltipTest : public StatWidgetsTest
{
protected:
    void SetUp() override
    {
        AddText(StatBar::kStatNameKeys[0], "health");
        AddText(StatBar::kStatNameKeys[2], "speed");
        AddText("HealthInfo", "How much damage it takes");
        StatWidgetsTest::SetUp();
        // The setting holds a text key, not the text itself; the tooltip has to look it up to
        // reach the sentence added above.
        m_Settings->set_ScreenText0(System::String::New("HealthInfo"));
        m_Tooltip = &AddWidget<StatTooltip>("tooltip");
        m_Tooltip->SetTexts(&m_Title, &m_Description);
    }
    Ref<StatBar> Bar(int32_t statType)
    {
        StatBar& bar = MakeBar(statType, false);
        return Ref<StatBar>(&bar);
    }

    StatTooltip* m_Tooltip = nullptr;
    Sprite2D::TextMesh m_Title;
    Sprite2D::TextMesh m_Description;
};

// The title is overwritten by hand between the two calls, so a second fill with the same bar would
// show.
TEST_F(StatTooltipTest, ABarFillsTheTextsAndTheSameBarAgainLeavesThem)
{
    Ref<StatBar> health = Bar(0);
    m_Tooltip->SetStatBar(health);
    EXPECT_EQ("HEALTH", m_Title.Text());
    EXPECT_EQ("How much damage it takes", m_Description.Text());
    m_Title.SetText("changed");
    m_Tooltip->SetStatBar(health);
    EXPECT_EQ("changed", m_Title.Text());
}

// Type 2 has no description key, so the text of the health bar shown before it stays.
TEST_F(StatTooltipTest, TheSpeedBarChangesTheTitleAndKeepsTheDescription)
{
    m_Tooltip->SetStatBar(Bar(0));
    m_Tooltip->SetStatBar(Bar(2));
    EXPECT_EQ("SPEED", m_Title.Text());
    EXPECT_EQ("How much damage it takes", m_Description.Text());
}

// Passing none releases the bound bar but does not blank the tooltip.
TEST_F(StatTooltipTest, NoneAfterABarKeepsBothTexts)
{
    m_Tooltip->SetStatBar(Bar(0));
    m_Tooltip->SetStatBar(nullptr);
    EXPECT_EQ(nullptr, m_Tooltip->GetStatBar().Get());
    EXPECT_EQ("HEALTH", m_Title.Text());
    EXPECT_EQ("How much damage it takes", m_Description.Text());
}
} // namespace

// No fields or methods need listing, because the tests bind the handler through a C++ member
// pointer and not by name.
NUVRO_SCRIPT_CLASS(StatChangeRecorder, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Collection.Tests", "StatChangeRecorder")
{
}
