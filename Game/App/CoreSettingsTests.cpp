// The game settings and the computer opponent's tuning as made by the engine: the
// constructors' defaults, the inspector texts, and the class-phrase and battle-entry
// picks over seeded engine random numbers.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/App/CpuOpponentConfig.h"
#include "Game/App/GameSettings.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Core::ClassPhraseEntry;
using Game::Core::CpuOpponentConfig;
using Game::Core::GameSettings;
using Game::Core::InspectorNote;
using ScriptRuntime::Ref;
using PhraseEntries = System::Collections::Generic::List<Ref<ClassPhraseEntry>>;
using Phrases = System::Collections::Generic::List<Ref<System::String>>;

// Searches the notes from the front and returns the first whose field name matches, as a pointer
// into the caller's array. It returns null when none matches or the count is 0, so callers check
// the result before reading it.
const InspectorNote* FindNote(const InspectorNote* notes, int32_t count, const char* field)
{
    for (int32_t i = 0; i < count; ++i)
        if (std::strcmp(notes[i].field, field) == 0)
            return &notes[i];
    return nullptr;
}

// Gives each test a settings asset fresh from the engine, so a list or value one test sets can't
// reach the next.
class CoreSettingsTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        // The calls for making assets and for random numbers are registered before the asset is
        // created and before a test draws from its lists.
        RegisterScriptableObjectInternalCalls();
        RegisterRandomInternalCalls();
        m_Settings = NuvroEngine::ScriptableObject::CreateInstance<GameSettings>();
        // A fatal failure here keeps the test body from running on a null asset.
        ASSERT_NE(nullptr, m_Settings.Get());
    }
    void TearDown() override
    {
        // The asset is destroyed and the reference dropped while the script runtime set up by the
        // base fixture is still up; the base TearDown comes last.
        NuvroEngine::Object::DestroyImmediate(m_Settings.Get(), true);
        m_Settings = nullptr;
        ScriptLoopTest::TearDown();
    }

    // Builds a list of phrase entries in the order of the keys. The entries share one name, so a
    // test that tells two of them apart does so by key alone.
    Ref<PhraseEntries> PhraseKeys(const std::vector<std::string>& keys)
    {
        Ref<PhraseEntries> list = ScriptRuntime::New<PhraseEntries>();
        for (const std::string& key : keys)
        {
            Ref<ClassPhraseEntry> entry = ScriptRuntime::New<ClassPhraseEntry>();
            entry->Name = System::String::New("phrase");
            entry->Key = System::String::New(key);
            list->Add(entry);
        }
        return list;
    }
    // Builds a list of strings in the given order. No texts give an empty list, not null, and the
    // settings treat the two differently: a null phrase list and an empty one raise different
    // exceptions.
    Ref<Phrases> PlainPhrases(const std::vector<std::string>& texts)
    {
        Ref<Phrases> list = ScriptRuntime::New<Phrases>();
        for (const std::string& text : texts)
            list->Add(System::String::New(text));
        return list;
    }

    Ref<GameSettings> m_Settings;
};

// Pins the values the constructor sets, so a changed default shows up here first. Floats are
// compared with EXPECT_FLOAT_EQ, which allows for rounding in the last places.
TEST_F(CoreSettingsTest, ANewSettingsAssetHoldsTheDefaults)
{
    GameSettings& s = *m_Settings.Get();
    EXPECT_FLOAT_EQ(0.5f, s.LongPressSeconds());
    EXPECT_FLOAT_EQ(20.0f, s.CommunicatorThreshold());
    EXPECT_EQ(50, s.DialogueCost());
    EXPECT_EQ(20, s.FigureViewerCost());
    EXPECT_EQ(1500, s.MaxPawnCurrency());
    EXPECT_FLOAT_EQ(0.25f, s.BattleScaleFactor());
    EXPECT_EQ(500, s.VictoryRewardAmount());
    EXPECT_FLOAT_EQ(-0.1f, s.ActionDelayOffset());
    EXPECT_FLOAT_EQ(0.5f, s.MinActionDelay());
    EXPECT_TRUE(s.BattleFeatureEnabled());
    EXPECT_FALSE(s.PresentationOption());
    EXPECT_FLOAT_EQ(0.25f, s.BonusDamageFactor());
    EXPECT_FLOAT_EQ(1.5f, s.BonusDamageMultiplier());
    EXPECT_TRUE(s.UseActionMeterFormula());
    EXPECT_EQ(4, s.ActionMeterSteps());
    EXPECT_FLOAT_EQ(0.8f, s.DropChanceA());
    EXPECT_FLOAT_EQ(0.4f, s.DropChanceB());
    EXPECT_FLOAT_EQ(0.4f, s.DropChanceC());
    EXPECT_FLOAT_EQ(20.0f, s.AccessoryChargeFromBatteries());
    EXPECT_FLOAT_EQ(0.2f, s.BatteryChargeModifierWhileActive());
    EXPECT_EQ(3, s.MaxBatteries());
    EXPECT_FLOAT_EQ(0.5f, s.BatteryDropChance());
    EXPECT_FLOAT_EQ(2.0f, s.AccessoryTuningA());
    EXPECT_EQ(2, s.BattleHelperCount());
    EXPECT_EQ(1, s.BattleSetupCount());
    EXPECT_EQ(1000, s.StartingCurrencyA());
    EXPECT_EQ(0, s.StartingCurrencyB());
    EXPECT_FLOAT_EQ(0.5f, s.VersusChance());
    EXPECT_FLOAT_EQ(0.5f, s.MapEventChance());
    EXPECT_EQ(50, s.MapActionCost());
    EXPECT_EQ(500, s.AbilityBarLimit());
    EXPECT_FALSE(s.TouchEffectsEnabled());
    EXPECT_EQ(2, s.OnlineCompatibilityNumber());
    EXPECT_FLOAT_EQ(3.0f, s.OnlineTimeoutSeconds());
    EXPECT_EQ(GameSettings::kDefaultMapSceneName, s.DefaultMapSceneName()->ToUtf8());
    // The loop takes addresses so that no reference is copied. The null check is fatal because the
    // line after it reads through the pointer.
    for (const Ref<System::String>* text : {&s.ScreenText0(), &s.ScreenText1(), &s.ScreenText2(), &s.ScreenText3(), &s.ScreenText4(), &s.ScreenText5(), &s.ScreenText6(), &s.ScreenText7()})
    {
        ASSERT_NE(nullptr, text->Get());
        EXPECT_EQ("", (*text)->ToUtf8());
    }
    // These references start as null, and later tests lean on that: picking a phrase or a battle
    // entry from an unset list raises a null reference exception. The repeat penalty list is
    // different, as it exists from the start with no items.
    EXPECT_EQ(nullptr, s.StarterPreset().Get());
    EXPECT_EQ(nullptr, s.BattleEntries().Get());
    EXPECT_EQ(nullptr, s.ClassPhraseKeys0().Get());
    ASSERT_NE(nullptr, s.RepeatPenaltySteps().Get());
    EXPECT_EQ(0, s.RepeatPenaltySteps()->Count());
}

TEST_F(CoreSettingsTest, ThePositionFactorRangeIsTheActionMeterRange)
{
    // The vector's x becomes the lower end and its y the upper. Both 0.25 and 1.5 are exact in
    // binary, so the comparison has no rounding to allow for.
    m_Settings->m_ActionMeterRange = NuvroEngine::Vector2{0.25f, 1.5f};
    EXPECT_EQ(Game::Abilities::FloatRange(0.25f, 1.5f), m_Settings->PositionFactorRange());
}

TEST_F(CoreSettingsTest, TheInspectorShowsItsHeadersTooltipsAndRanges)
{
    struct Case
    {
        const char* field;
        const char* header;
        const char* tooltip;
        float rangeMax;
    };
    // A null header or tooltip means that none is expected, and a rangeMax of 0 that the note has
    // no range. Just the upper end is compared, such as 1 for DropChanceA and 100 for
    // AccessoryChargeFromBatteries.
    const Case cases[] = {
        {"LongPressSeconds", nullptr, "How long the player must hold a button down for the action to be a Long Press.", 0},
        {"DropChanceA", "Drop Chance Settings", nullptr, 1},
        {"AccessoryChargeFromBatteries", "Accessory/Battery Settings", "The amount of Accessory charge gained from batteries while the Accessory is NOT active", 100},
        {"BatteryChargeModifierWhileActive", nullptr,
         "The amount of battery charge gained from using an ability equals: ability Position (0-100) x this modifier. This is used only while the Accessory is active.", 0},
        {"ClassPhraseKeys0", "Class Phrases Settings", nullptr, 0},
    };
    for (const Case& c : cases)
    {
        // Adds the field name to any failure below, since the checks are the same for each case.
        SCOPED_TRACE(c.field);
        const InspectorNote* note = FindNote(GameSettings::kInspectorNotes, GameSettings::kInspectorNoteCount, c.field);
        ASSERT_NE(nullptr, note);
        // EXPECT_STREQ tells a null string from an empty one. Both sides are mapped to "" first,
        // so a note may leave its text null or empty and still match.
        EXPECT_STREQ(c.header != nullptr ? c.header : "", note->header != nullptr ? note->header : "");
        EXPECT_STREQ(c.tooltip != nullptr ? c.tooltip : "", note->tooltip != nullptr ? note->tooltip : "");
        EXPECT_FLOAT_EQ(c.rangeMax, note->rangeMax);
    }
}

TEST_F(CoreSettingsTest, ClassPhrasesOutsideTheSixClassesAreEmptyAndBadListsRaise)
{
    // The classes run from 0 to 5, so 6 and -1 lie just past the two ends. The lists are all unset
    // at this point, so an empty result also shows that the class is checked before any list is
    // read.
    EXPECT_EQ("", m_Settings->RandomClassPhrase(6)->ToUtf8());
    EXPECT_EQ("", m_Settings->RandomClassPhraseText(-1)->ToUtf8());

    // Class 2 is in range but has no list yet, so both picks raise instead of giving an empty
    // text.
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { m_Settings->RandomClassPhrase(2); }));
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { m_Settings->RandomClassPhraseText(2); }));
    // With the lists present but empty the exception changes, as there is no item for the pick to
    // index. RandomClassPhrase reads the plain phrases and RandomClassPhraseText the keys, so both
    // lists are set.
    m_Settings->m_ClassPhrases2 = PlainPhrases({});
    m_Settings->m_ClassPhraseKeys2 = PhraseKeys({});
    EXPECT_EQ("System.ArgumentOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { m_Settings->RandomClassPhrase(2); }));
    EXPECT_EQ("System.ArgumentOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { m_Settings->RandomClassPhraseText(2); }));
}

TEST_F(CoreSettingsTest, ClassPhrasesComeFromTheClassListsAndTheFixedTextTable)
{
    Game::Core::TestLocalizationHost texts;
    // The key cheer_a stands in two tables with different texts. The exact set expected below
    // would gain "Wrong table" if the lookup went to the Battle table.
    texts.AddTable("EN", Game::Core::LocalizationService::kFixedTextTable, "<texts><entry key='cheer_a'>Go!</entry><entry key='cheer_b'>Now!</entry></texts>");
    texts.AddTable("EN", "Battle", "<texts><entry key='cheer_a'>Wrong table</entry></texts>");
    texts.Install();
    m_Settings->m_ClassPhraseKeys5 = PhraseKeys({"cheer_a", "cheer_b"});
    m_Settings->m_ClassPhrases0 = PlainPhrases({"only"});
    m_Settings->m_ClassPhrases1 = PlainPhrases({""});

    // The fixed seed makes the draws the same on each run. Forty draws from two phrases leave a
    // fair pick about a 1 in 2^39 chance of missing one, so both are expected to turn up.
    NuvroEngine::Random::InitState(11);
    std::set<std::string> seen;
    for (int i = 0; i < 40; ++i)
        seen.insert(m_Settings->RandomClassPhraseText(5)->ToUtf8());
    EXPECT_EQ((std::set<std::string>{"Go!", "Now!"}), seen);

    // A list of one has a single possible pick, so this holds for any seed. The plain phrase comes
    // back as it stands, without a table lookup.
    EXPECT_EQ("only", m_Settings->RandomClassPhrase(0)->ToUtf8());
    EXPECT_EQ("", m_Settings->RandomClassPhrase(1)->ToUtf8());
}

TEST_F(CoreSettingsTest, BattleTextsShowByDefaultAndClassSoundsAreDrawnFromTheirClassesList)
{
    EXPECT_TRUE(m_Settings->ShowBattleTexts());
    // Unlike the phrases, a class in range without a sound list gives an empty text and doesn't
    // raise. Classes 0 and 5 show that, while -1 and 6 show the same answer outside the range.
    for (int32_t figureClass : {-1, 0, 5, 6})
        EXPECT_EQ("", m_Settings->RandomClassSound(figureClass)->ToUtf8()) << "no sounds yet, class " << figureClass;
    // Classes 3 and 4 get different sounds, so a draw from the neighbouring list would put a wrong
    // name in the set or fail the check for "chirp".
    m_Settings->m_ClassSounds3 = PlainPhrases({"roar", "growl"});
    m_Settings->m_ClassSounds4 = PlainPhrases({"chirp"});
    NuvroEngine::Random::InitState(3);
    std::set<std::string> seen;
    for (int i = 0; i < 40; ++i)
        seen.insert(m_Settings->RandomClassSound(3)->ToUtf8());
    EXPECT_EQ((std::set<std::string>{"growl", "roar"}), seen);
    EXPECT_EQ("chirp", m_Settings->RandomClassSound(4)->ToUtf8());
    EXPECT_EQ("", m_Settings->RandomClassSound(6)->ToUtf8()) << "class 6 has no list";
}

TEST_F(CoreSettingsTest, BattleEntriesAreFoundByIdAndPickedAtRandom)
{
    // The entry list is null on a new asset, and both the search and the random pick raise on it.
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { m_Settings->FindBattleEntry(1); }));
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { m_Settings->RandomBattleEntry(); }));

    using Entries = System::Collections::Generic::List<Ref<Game::Core::BattleEntry>>;
    // An empty list is no error here: both calls answer null, where the class phrases would raise.
    m_Settings->m_BattleEntries = ScriptRuntime::New<Entries>();
    EXPECT_EQ(nullptr, m_Settings->RandomBattleEntry().Get());
    EXPECT_EQ(nullptr, m_Settings->FindBattleEntry(0).Get());

    std::vector<Ref<Game::Core::BattleEntry>> made;
    // Id 7 is used twice on purpose. The search has to return the first of the two, made[0], while
    // id 3 gives made[1] and the unused id 4 gives null.
    for (int32_t id : {7, 3, 7})
    {
        Ref<Game::Core::BattleEntry> entry = ScriptRuntime::New<Game::Core::BattleEntry>();
        entry->Id = id;
        m_Settings->m_BattleEntries->Add(entry);
        made.push_back(entry);
    }
    EXPECT_EQ(made[0].Get(), m_Settings->FindBattleEntry(7).Get());
    EXPECT_EQ(made[1].Get(), m_Settings->FindBattleEntry(3).Get());
    EXPECT_EQ(nullptr, m_Settings->FindBattleEntry(4).Get());
    NuvroEngine::Random::InitState(3);
    // The set holds pointers, not ids. All three entries must be drawn, the second 7 included, so
    // the size is 3 where a set of ids would stop at 2.
    std::set<Game::Core::BattleEntry*> picked;
    for (int i = 0; i < 40; ++i)
        picked.insert(m_Settings->RandomBattleEntry().Get());
    EXPECT_EQ(3u, picked.size());
}

TEST_F(CoreSettingsTest, ANewOpponentConfigHoldsTheDefaultsAndTheirTooltips)
{
    Ref<CpuOpponentConfig> config = NuvroEngine::ScriptableObject::CreateInstance<CpuOpponentConfig>();
    ASSERT_NE(nullptr, config.Get());
    EXPECT_EQ(3, config->MaxConsecutiveUses());
    EXPECT_FLOAT_EQ(0.5f, config->DecisionInterval());
    EXPECT_FLOAT_EQ(0.9f, config->NoDecisionChance());
    // The two ends of the delay are equal, so by default the range covers the single value 2; the
    // swap minimum below spans 2 to 4.
    EXPECT_FLOAT_EQ(2.0f, config->PostAbilityDelay().Min);
    EXPECT_FLOAT_EQ(2.0f, config->PostAbilityDelay().Max);
    EXPECT_FLOAT_EQ(0.3f, config->HealThreshold());
    EXPECT_EQ(2, config->MinAbilitiesBeforeSwap().Min);
    EXPECT_EQ(4, config->MinAbilitiesBeforeSwap().Max);
    EXPECT_FLOAT_EQ(0.03f, config->SwapChance());
    // TearDown destroys just the settings asset, so this test has to destroy its own config. The
    // tooltips checked below are static and don't need it.
    NuvroEngine::Object::DestroyImmediate(config.Get(), true);

    const std::pair<const char*, const char*> tooltips[] = {
        {"MaxConsecutiveUses", "The maximum number of times an ability can be used consecutively"},
        {"DecisionInterval", "Number of seconds the AI will wait before attempting to make a decision"},
        {"NoDecisionChance", "The chance that no decision will be made at every decision interval"},
        {"PostAbilityDelay", "Number of seconds after using an ability before the AI will start attempting to make decisions again"},
        {"HealThreshold", "The percentage of health the character must reach before worrying about using Heal type abilities"},
        {"MinAbilitiesBeforeSwap", "Number of abilities that must be executed before swapping out becomes an option during the decision phase"},
        {"SwapChance", "The chance that a swap will occur during the decision phase once the required minimum ability uses has been reached"},
    };
    // The count is pinned to the seven rows above, so a note added to the config without a row
    // here fails the test.
    ASSERT_EQ(7, CpuOpponentConfig::kInspectorNoteCount);
    for (const auto& [field, tooltip] : tooltips)
    {
        const InspectorNote* note = FindNote(CpuOpponentConfig::kInspectorNotes, CpuOpponentConfig::kInspectorNoteCount, field);
        ASSERT_NE(nullptr, note) << field;
        EXPECT_STREQ(tooltip, note->tooltip);
    }
}
TEST_F(CoreSettingsTest, TheBattleCodesNamesReadTheFieldsTheAliasTableNamesWithTheirDefaults)
{
    // Each alias must name a field the script class has registered. A renamed field with a stale
    // alias row fails here, and the message gives the alias.
    for (int32_t i = 0; i < GameSettings::kSettingAliasCount; ++i)
        EXPECT_NE(nullptr, ScriptRuntime::FindField(ScriptRuntime::ClassOf<GameSettings>(), GameSettings::kSettingAliases[i].field)) << GameSettings::kSettingAliases[i].alias;
    const GameSettings& settings = *m_Settings.Get();
    // Each row pairs an alias with the value its accessor returns now and the expected default.
    // Whole numbers and flags are turned into floats to fit one table: a flag becomes 1 or 0, and
    // DropSettings counts as 1 when it exists and its weights are empty. The null test comes first
    // there, so a missing object gives 0 and not a bad read.
    const struct
    {
        const char* alias;
        float value;
        float expected;
    } cases[] = {
        {"AbilityTierCount", static_cast<float>(settings.AbilityTierCount()), 4.0f},
        {"LongPressDuration", settings.LongPressDuration(), 0.5f},
        {"BatteryCharge", settings.BatteryCharge(), 20.0f},
        {"BatteryChargeActive", settings.BatteryChargeActive(), 20.0f},
        {"BatteryPerPosition", settings.BatteryPerPosition(), 0.2f},
        {"BatteryPerPositionActive", settings.BatteryPerPositionActive(), 0.2f},
        {"DiminishStep", settings.DiminishStep(), -0.1f},
        {"DiminishFloor", settings.DiminishFloor(), 0.5f},
        {"DropMinActions", static_cast<float>(settings.DropMinActions()), 3.0f},
        {"DropChance", settings.DropChance(), 0.5f},
        {"showTouchTrails", settings.showTouchTrails() ? 1.0f : 0.0f, 0.0f},
        {"MaxPawnValue", static_cast<float>(settings.MaxPawnValue()), 1500.0f},
        {"DropSettings", settings.DropSettings() != nullptr && settings.DropSettings()->weights->Count() == 0 ? 1.0f : 0.0f, 1.0f},
        {"PlayersPerRoom", static_cast<float>(settings.get_PlayersPerRoom()), 2.0f},
        {"HeartbeatInterval", settings.get_HeartbeatInterval(), 3.0f},
    };
    // Ties the table to the alias count, so an alias added without a row here is noticed.
    EXPECT_EQ(GameSettings::kSettingAliasCount, static_cast<int32_t>(sizeof(cases) / sizeof(cases[0])));
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.expected, c.value) << c.alias;
    // The default of 4 could also come from a constant. Changing the field to 6 and reading 6 back
    // shows that the accessor reads the field itself.
    m_Settings->m_ActionMeterSteps = 6;
    EXPECT_EQ(6, m_Settings->AbilityTierCount());
}

} // namespace
