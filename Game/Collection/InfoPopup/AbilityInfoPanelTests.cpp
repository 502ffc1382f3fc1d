// The ability's description panel: its name (plain names cut at the marker), its filled
// description and second text, the upgrade text only for an unlocked ability with the
// second text moved up for it, refreshes on a new pair and on enabling, and a cleared
// pair that keeps the texts on screen.

#include "Game/Collection/InfoPopup/AbilityInfoPanel.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Battle/Tuning/TestBattleTuning.h"
#include "Game/Figures/TestFigures.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Abilities::AbilityDefinition;
using Game::Abilities::AbilityInfoPanel;
using Game::Abilities::IntRange;
using Game::Figures::FigureStats;
using Game::Figures::TestFigures;
using ScriptRuntime::Ref;

// Builds one panel with four recording labels as its children, shown for a figure whose single
// ability each test adds through Bolt. The panel stays on the same object throughout, so a test
// can switch that object off and on to make the panel refresh.
class AbilityInfoPanelTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // Listed before the base SetUp runs, since the panel's script classes are registered under
        // this image.
        m_MoreImages.push_back("Game.Abilities.dll");
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        m_Texts.m_CultureLocale = "en_GB";
        m_Texts.AddTable("EN", "Common",
                         "<texts><entry key='bolt_name'>Bolt</entry><entry key='bolt_text'>Deals {0} damage.</entry>"
                         "<entry key='bolt_sub'>Lightning</entry><entry key='bolt_up'>Upgraded: {0} more.</entry></texts>");
        m_Texts.AddTable("EN", "Battle", "<texts/>");
        m_Texts.Install();
        m_Figure = TestFigures::Fighter(1, 0);
        // Bolt adds its entry to this definition's ability list, so the figure needs one before
        // any test calls it.
        m_Figure->Definition = m_Figures.Definition(1);

        m_Object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("AbilityInfoPanel"));
        // The object stays inactive until the labels are in place, so the panel is first enabled
        // with its fields filled.
        m_Object->SetActive(false);
        m_Panel = m_Object->AddComponent<AbilityInfoPanel>();
        m_Panel->NameText = Label("name");
        m_Panel->DescriptionText = Label("description");
        m_Panel->SubtitleText = Label("subtitle");
        m_Panel->UpgradeText = Label("upgrade");
        // x and z get values other than zero so that a test can tell a move in y alone from a
        // reset of the whole position.
        m_Panel->SubtitleText->transform()->set_localPosition({4.0f, 0.0f, -1.0f});
        m_Object->SetActive(true);
    }
    void TearDown() override
    {
        // The references are let go and the object destroyed before the base TearDown.
        m_Panel = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Object.Get());
        m_Object = nullptr;
        m_Figure = nullptr;
        m_Figures.Clear();
        ScriptLoopTest::TearDown();
    }
    Ref<RichText::RichTextBase> Label(const char* name)
    {
        Ref<NuvroEngine::GameObject> child = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        child->transform()->SetParent(m_Object->transform(), false);
        return child->AddComponent<RichText::RecordingRichText>();
    }
    // A damage ability of 10 at every position, held by the figure, unlocked when asked.
    Ref<AbilityDefinition> Bolt(bool unlocked)
    {
        // The id 7 must match the entry added below, which ties the ability to the figure. Each
        // call adds another entry, so a test calls this once.
        Ref<AbilityDefinition> ability = m_Figures.Ability(7);
        ability->m_AmountRange = IntRange(10, 10);
        ability->m_NameKey = System::String::New("bolt_name");
        ability->m_DescriptionKey = System::String::New("bolt_text");
        ability->m_SubtitleKey = System::String::New("bolt_sub");
        ability->m_UpgradeDescriptionKey = System::String::New("bolt_up");
        ability->m_Extra = ScriptRuntime::New<Game::Abilities::AbilityExtra>();
        ability->m_Extra->Kind = 4;
        // The upgraded amount is 14 against the plain 10, and the upgrade text is expected to show
        // the difference, 14 - 10 = 4, not the new total.
        ability->m_Extra->AmountRange = IntRange(14, 14);
        m_Figure->Definition->Abilities->Add(TestFigures::Entry(7, 40));
        // A count of 1 covers the entry just added, and 0 leaves it locked.
        m_Figure->UnlockedAbilityCount = unlocked ? 1 : 0;
        return ability;
    }
    static std::string Text(const Ref<RichText::RichTextBase>& label) { return System::String::Utf8Of(label->text()); }
    float SubtitleY() const { return m_Panel->SubtitleText->transform()->localPosition().y; }

    Game::Battle::TestBattleTuning m_Tuning;
    Game::Core::TestLocalizationHost m_Texts;
    TestFigures m_Figures;
    Ref<FigureStats> m_Figure;
    Ref<NuvroEngine::GameObject> m_Object;
    Ref<AbilityInfoPanel> m_Panel;
};

// The second text rests at y 37 when no upgrade is shown and at y 31 when one is. This test takes
// the unlocked case and checks that x and z keep the values from SetUp.
TEST_F(AbilityInfoPanelTest, AnUnlockedAbilityShowsItsUpgradeTextAndLiftsTheSecondText)
{
    Ref<AbilityDefinition> bolt = Bolt(true);
    m_Panel->Set(bolt, m_Figure);
    EXPECT_EQ("Bolt", Text(m_Panel->NameText));
    EXPECT_EQ("Deals 10 damage.", Text(m_Panel->DescriptionText));
    EXPECT_EQ("Lightning", Text(m_Panel->SubtitleText));
    EXPECT_EQ("Upgraded: 4 more.", Text(m_Panel->UpgradeText));
    EXPECT_FLOAT_EQ(31.0f, SubtitleY());
    EXPECT_FLOAT_EQ(4.0f, m_Panel->SubtitleText->transform()->localPosition().x) << "only y moves";
    EXPECT_FLOAT_EQ(-1.0f, m_Panel->SubtitleText->transform()->localPosition().z);
}

// Unlocking changes the figure but not the pair the panel holds, so a second Set with the same
// pair leaves the old texts and position. Only the refresh on enabling picks the new count up.
TEST_F(AbilityInfoPanelTest, ALockedAbilityShowsNoUpgradeUntilItIsUnlockedAndRefreshed)
{
    Ref<AbilityDefinition> bolt = Bolt(false);
    m_Panel->Set(bolt, m_Figure);
    EXPECT_EQ("", Text(m_Panel->UpgradeText));
    EXPECT_FLOAT_EQ(37.0f, SubtitleY());

    m_Figure->UnlockedAbilityCount = 1;
    m_Panel->Set(bolt, m_Figure);
    EXPECT_FLOAT_EQ(37.0f, SubtitleY()) << "the same pair refreshes nothing";
    // Switching the object off and on enables the panel again without touching its pair.
    m_Object->SetActive(false);
    m_Object->SetActive(true);
    EXPECT_EQ("Upgraded: 4 more.", Text(m_Panel->UpgradeText)) << "enabling refreshes";
    EXPECT_FLOAT_EQ(31.0f, SubtitleY());
}

// The ability is unlocked here, so the missing label alone keeps the second text at 37 and not 31.
TEST_F(AbilityInfoPanelTest, WithoutAnUpgradeLabelTheSecondTextStaysLow)
{
    m_Panel->UpgradeText = nullptr;
    m_Panel->Set(Bolt(true), m_Figure);
    EXPECT_EQ("Lightning", Text(m_Panel->SubtitleText));
    EXPECT_FLOAT_EQ(37.0f, SubtitleY());
}

// A name holding "(alt)" is cut at its first opening bracket, even when that bracket belongs to
// another word, and the space before it stays: "Thunder (wide) Bolt (alt)" gives "Thunder ". A
// name with only "(wide)" is shown whole.
TEST_F(AbilityInfoPanelTest, PlainTextsAreShownWithoutKeysAndNamesWithTheMarkerAreCut)
{
    struct Case
    {
        const char* name;
        const char* shown;
    } cases[] = {
        {"Thunder Bolt (alt)", "Thunder Bolt "},
        {"Thunder (wide) Bolt (alt)", "Thunder "},
        {"Thunder Bolt (wide)", "Thunder Bolt (wide)"},
        {"Thunder Bolt", "Thunder Bolt"},
    };
    Ref<AbilityDefinition> bolt = Bolt(true);
    // With the name and subtitle keys cleared, the panel falls back to the plain m_DisplayName and
    // m_Subtitle.
    bolt->m_NameKey = System::String::Empty();
    bolt->m_SubtitleKey = System::String::Empty();
    bolt->m_Subtitle = System::String::New("Sky");
    m_Panel->Set(bolt, m_Figure);
    EXPECT_EQ("Sky", Text(m_Panel->SubtitleText));
    for (const Case& c : cases)
    {
        bolt->m_DisplayName = System::String::New(c.name);
        // The pair stays the same for every case, so Set would do nothing and the refresh is
        // called directly.
        m_Panel->Refresh();
        EXPECT_EQ(c.shown, Text(m_Panel->NameText)) << c.name;
    }
}

// Clearing drops the definition but leaves the labels as they were, and enabling the cleared panel
// again must not blank them either.
TEST_F(AbilityInfoPanelTest, ClearingThePanelKeepsItsTextsAndTheBattleRecordIsTheFigure)
{
    Ref<AbilityDefinition> bolt = Bolt(true);
    m_Panel->Show(bolt, m_Figure);
    EXPECT_EQ(m_Figure.Get(), m_Panel->Figure().Get());
    m_Panel->Set(nullptr, nullptr);
    EXPECT_EQ(nullptr, m_Panel->Definition().Get());
    EXPECT_EQ("Bolt", Text(m_Panel->NameText));
    EXPECT_EQ("Deals 10 damage.", Text(m_Panel->DescriptionText));
    m_Object->SetActive(false);
    m_Object->SetActive(true);
    EXPECT_EQ("Upgraded: 4 more.", Text(m_Panel->UpgradeText));
}
} // namespace
