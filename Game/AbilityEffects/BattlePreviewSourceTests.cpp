// The effect preview in a battle: the figures a team ability reaches from the active
// figure round the team, the layout and panel width by their number, an aimed figure
// missing from its team, and the colour of a kind without an amount.

#include <gtest/gtest.h>

#include "Game/AbilityEffects/AbilityBehaviourTestSupport.h"
#include "Game/AbilityEffects/BattlePreviewSource.h"
#include "Game/Abilities/AbilityCatalog.h"
#include "Game/AbilityEffects/ChargeUpEffect.h"
#include "Game/Battle/Formulas/BattleFormulas.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Abilities::AbilityEffectPreview;
using Game::AbilityEffects::BattlePreviewSource;

// Each test gets a new three-a-side battle and a preview wired by hand, so the layout can be read
// back from the labels' own transforms.
class BattlePreviewTest : public AbilityBehaviourTest
{
protected:
    void SetUp() override
    {
        AbilityBehaviourTest::SetUp();
        BuildAbilityBattle(3, 3);
        // Built inactive, as a prefab is loaded: its parts are set before it wakes.
        GameObjectRef panel = Made("preview");
        panel->SetActive(false);
        m_Preview = panel->AddComponent<AbilityEffectPreview>();
        m_Preview->Background = Made("background", panel)->AddComponent<Sprite2DToolkit::SlicedSpriteComponent>();
        // Addresses of the preview's fields, not copies, so the assignment in the loop below fills
        // the preview itself.
        Ref<RichText::RichTextBase>* labels[] = {&m_Preview->ValueLabel1, &m_Preview->ValueLabel2, &m_Preview->ValueLabel3, &m_Preview->Separator1,
                                                 &m_Preview->Separator2};
        for (Ref<RichText::RichTextBase>* label : labels)
            *label = Made("label", panel)->AddComponent<RichText::RecordingRichText>();
        panel->SetActive(true);
    }
    void TearDown() override
    {
        // Let go before the base fixture tears down, so the test keeps no reference to the preview
        // beyond that point.
        m_Preview = nullptr;
        AbilityBehaviourTest::TearDown();
    }
    // One entry per label in the order value 1, 2, 3, then separator 1, 2: the local x with six
    // decimals, or "-" when the label's own object is switched off.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> shown;
        for (const auto& label : {m_Preview->ValueLabel1, m_Preview->ValueLabel2, m_Preview->ValueLabel3, m_Preview->Separator1, m_Preview->Separator2})
            shown.push_back(label->gameObject()->activeSelf() ? std::to_string(label->transform()->localPosition().x) : "-");
        return shown;
    }
    // A label without text gives an empty string, the same as one whose text is empty.
    std::string Number(const Ref<RichText::RichTextBase>& label) { return label->text() != nullptr ? label->text()->ToUtf8() : ""; }

    Ref<AbilityEffectPreview> m_Preview;
};

TEST_F(BattlePreviewTest, ATeamAbilityReachesTheLivingRoundTheTeamFromTheActiveFigure)
{
    // Starting from the middle entry makes the walk wrap: 1, then 2, then 0.
    m_Battle->m_SecondFigure->m_Stats = Second(1);
    // Entry 2 is defeated, so the walk must step over it and still go on to 0 instead of stopping
    // at the end of the list.
    Second(2)->CurrentHealth = 0;
    const auto reached = BattlePreviewSource::CollectTargets(Ability(0, 10, 2, 1), First(), m_Battle);
    ASSERT_EQ(2u, reached.size());
    EXPECT_EQ(Second(1).Get(), reached[0].Get());
    EXPECT_EQ(Second(0).Get(), reached[1].Get()) << "round past the defeated last entry";
    // Side 0 is the user's own team. With First(1) as the user the list begins at that figure and
    // wraps, so First(0) comes last.
    const auto own = BattlePreviewSource::CollectTargets(Ability(0, 10, 2, 0), First(1), m_Battle);
    ASSERT_EQ(3u, own.size());
    EXPECT_EQ(First(1).Get(), own[0].Get());
    EXPECT_EQ(First(0).Get(), own[2].Get());
    // Side 2 reaches nobody, even with the team scope.
    EXPECT_TRUE(BattlePreviewSource::CollectTargets(Ability(0, 10, 2, 2), First(), m_Battle).empty());
    // Scope 0 reaches the user alone, although side 1 would point at the other team.
    EXPECT_EQ(std::vector<Ref<Stats>>{First()}, BattlePreviewSource::CollectTargets(Ability(0, 10, 0, 1), First(), m_Battle));
}

TEST_F(BattlePreviewTest, TheLayoutAndWidthFollowTheNumberOfTargets)
{
    // The strings in shown follow the order of Shown(); numbers lists only the labels whose text
    // matters for the row.
    struct Case
    {
        int32_t scope;
        int32_t side;
        std::vector<std::string> shown;
        float width;
        std::vector<std::string> numbers;
    };
    // Three targets share 10 as 4, 3, 3, the remainder going to the first label, which stands in
    // the middle. A single target keeps the whole 10. The widths tested here are 26, 44 and 62, so
    // each further target adds 18.
    const Case cases[] = {
        {2, 1, {"0.000000", "-16.000000", "16.000000", "-8.800000", "8.800000"}, 62.0f, {"4", "3", "3"}},
        {1, 1, {"0.000000", "-", "-", "-", "-"}, 26.0f, {"10"}},
    };
    for (const Case& c : cases)
    {
        m_Preview->Show(Ability(0, 10, c.scope, c.side), First(), m_Battle, 0.0f);
        EXPECT_EQ(c.shown, Shown()) << c.scope;
        EXPECT_EQ(c.width, m_Preview->Background->Sprite().Dimensions().x) << c.scope;
        // Bounded by the expected numbers, so the text of hidden labels is not compared in the
        // one-target row.
        for (size_t i = 0; i < c.numbers.size(); ++i)
            EXPECT_EQ(c.numbers[i], Number((*m_Preview->Labels.Get())[static_cast<int32_t>(i)])) << c.scope << " " << i;
    }
    // Two living targets remain, and 11 splits into 6 and 5. The first label now stands on the
    // right at 8 and the second on the left at -8, with one separator at 0; the third label and
    // second separator are hidden.
    Second(2)->CurrentHealth = 0;
    m_Preview->Show(Ability(0, 11, 2, 1), First(), m_Battle, 0.0f);
    EXPECT_EQ((std::vector<std::string>{"8.000000", "-8.000000", "-", "0.000000", "-"}), Shown());
    EXPECT_EQ(44.0f, m_Preview->Background->Sprite().Dimensions().x);
    EXPECT_EQ("6", Number(m_Preview->ValueLabel1));
    EXPECT_EQ("5", Number(m_Preview->ValueLabel2));
}

TEST_F(BattlePreviewTest, ALabelPutInASlotBetweenRefreshesIsTheOnePlaced)
{
    const Ref<AbilityDefinition> team = Ability(0, 10, 2, 1);
    m_Preview->Show(team, First(), m_Battle, 0.0f);
    // Held here because the field is about to be overwritten, and the old label's position is read
    // at the end.
    const Ref<RichText::RichTextBase> taken = m_Preview->ValueLabel2;
    Ref<RichText::RichTextBase> put = Made("label", m_Preview->gameObject())->AddComponent<RichText::RecordingRichText>();
    // The new label starts switched off, so its place in the result also proves that Show switches
    // it on.
    put->gameObject()->SetActive(false);
    m_Preview->ValueLabel2 = put;
    // An x of 1 belongs to no layout tested here, so a later write to the removed label would be
    // noticed.
    taken->transform()->set_localPosition(NuvroEngine::Vector3{1.0f, 2.0f, 3.0f});
    m_Preview->Show(team, First(), m_Battle, 0.0f);
    EXPECT_EQ((std::vector<std::string>{"0.000000", "-16.000000", "16.000000", "-8.800000", "8.800000"}), Shown());
    EXPECT_EQ(1.0f, taken->transform()->localPosition().x) << "the label taken out stays where it was put";
}

TEST_F(BattlePreviewTest, AnActiveFigureMissingFromItsTeamLeavesOneLabelWithTheAmount)
{
    // This record is in neither team's list, so the walk finds no entry to start from.
    m_Battle->m_SecondFigure->m_Stats = ScriptRuntime::New<Stats>(99);
    EXPECT_TRUE(BattlePreviewSource::CollectTargets(Ability(0, 10, 2, 1), First(), m_Battle).empty());
    // With no targets the preview falls back to the one-target layout: a single centred label with
    // the undivided 10, and the width of 26.
    m_Preview->Show(Ability(0, 10, 2, 1), First(), m_Battle, 0.0f);
    EXPECT_EQ((std::vector<std::string>{"0.000000", "-", "-", "-", "-"}), Shown());
    EXPECT_EQ(26.0f, m_Preview->Background->Sprite().Dimensions().x);
    EXPECT_EQ("10", Number(m_Preview->ValueLabel1));
}

TEST_F(BattlePreviewTest, AKindWithoutAnAmountShowsTheNeutralOrStagedColourAndNeitherMarker)
{
    // Kind 3 has no amount to compare, so neither the raised nor the lowered marker may appear.
    Ref<AbilityDefinition> meter = Ability(3);
    m_Preview->Show(meter, First(), m_Battle, 0.0f);
    EXPECT_EQ(m_Preview->NeutralColour.r, m_Preview->ValueLabel1->color().r);
    EXPECT_FALSE(m_Preview->ShowsRaised());
    EXPECT_FALSE(m_Preview->ShowsLowered());
    // Changed on the definition already shown: Refresh must read it again without another call to
    // Show. A stage time above zero moves the labels from the neutral to the staged colour.
    meter->m_Stages->StageTime = 1.0f;
    m_Preview->Refresh();
    EXPECT_EQ(m_Preview->StagedColour.b, m_Preview->ValueLabel1->color().b);
    EXPECT_EQ(m_Preview->StagedColour.b, m_Preview->Separator2->color().b) << "all five labels take it";
}

// The fixture wakes the preview but Show is not called here, so these queries must answer with no
// ability set.
TEST_F(BattlePreviewTest, APreviewWithoutAnAbilityShowsNeitherColourNorPenalty)
{
    EXPECT_FALSE(m_Preview->ShowsRaised());
    EXPECT_FALSE(m_Preview->ShowsLowered());
    EXPECT_FALSE(m_Preview->PenaltyActive());
}
} // namespace

namespace
{
// A stand-in for a charged ability shows the charged ability's amount as far as the user's
// charge-up on the aimed side has come: none, half or all of its charge time.
TEST_F(BattlePreviewTest, AStandInForAChargedAbilityShowsTheAmountTheChargeUpHasReached)
{
    using Game::Abilities::BattleFormulas;
    m_Tuning->m_Catalog = NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::AbilityCatalog>();
    m_Tuning->m_Catalog->EnsureList();
    Ref<AbilityDefinition> charged = Ability(0, 10);
    charged->m_Id = 20;
    // Equal ends fix the amount at 40, so no spread within the range can blur the comparison.
    charged->m_AltAmountRange = Game::Abilities::IntRange(40, 40);
    // The charge time in seconds: the cases below reach half at 1 and the full amount at 2.
    charged->m_StatusValueA = 2.0f;
    m_Tuning->m_Catalog->m_Abilities->Add(charged);
    Ref<AbilityDefinition> standIn = Ability(0, 1);
    standIn->m_SecondNumberKind = 5;
    standIn->m_StatusId = 20;
    // The two calls differ only in the last argument but one, which gives the uncharged and the
    // fully charged amount.
    const int32_t low = BattleFormulas::Damage(charged, First(), 0, true, true, true, false, false, 1);
    const int32_t high = BattleFormulas::Damage(charged, First(), 0, true, true, true, false, true, 1);
    // Were the two equal, every case below would pass whatever the charge.
    ASSERT_LT(low, high);
    BattlePreviewSource source;
    int32_t current = 0;
    int32_t plain = 0;
    ASSERT_TRUE(source.Amounts(standIn, First(), 0.0f, false, current, plain));
    EXPECT_EQ(low, current) << "no charge-up";
    Ref<Game::AbilityEffects::ChargeUpEffect> charge = ScriptRuntime::New<Game::AbilityEffects::ChargeUpEffect>();
    charge->ctor(m_Battle->SecondSideActions(), m_Battle->FirstSideActions(), System::String::New(""), 20, 21, nullptr);
    // Applied to the second side because that is the side the first figure aims at; its id 20
    // matches the charged ability.
    Game::Abilities::StatusEffectManager::Instance()->ApplyToBattler(m_Battle->SecondSideActions(), charge);
    struct Case
    {
        float elapsed;
        int32_t amount;
    };
    // The halving is in whole numbers: a low of 10 and a high of 41 would give 10 + 15 = 25. At 9
    // seconds the charge is past its 2, and the amount stays at the high end.
    const Case cases[] = {{0.0f, low}, {1.0f, low + (high - low) / 2}, {2.0f, high}, {9.0f, high}};
    for (const Case& c : cases)
    {
        // Set directly, so each case has an exact charge without running frames.
        charge->m_Elapsed = c.elapsed;
        ASSERT_TRUE(source.Amounts(standIn, First(), 0.0f, false, current, plain));
        EXPECT_EQ(c.amount, current) << c.elapsed << " s charged";
    }
    // Ends the effect the test put on the second side, so it is not still applied at teardown.
    charge->End();
}
} // namespace
