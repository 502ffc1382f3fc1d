// The status effects' content read back from the default bundle through the game's
// classes: each family's ability in the catalog with its status kind and settings record,
// the ability behaviours' cases (kinds, share kinds, a use limit, extras), and the story's
// two chains; the area refuses a settings line that names no ability.

#include <gtest/gtest.h>

#include <string>

#include "Game/AbilityEffects/SmallRecords.h"
#include "Game/Abilities/AbilityExtra.h"
#include "Game/Abilities/StatusTimer.h"
#include "Game/App/AssetRegistry.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"
#include "Tools/NuvroPack/GameContent/RecordingContentWriter.h"

// Compares abilities loaded from the built bundle with numbers written out in the tests, and runs
// the settings writer on its own to see it refuse bad lines. The bundle tests share one path: the
// asset registry gives the ability catalog, GetAbility finds a definition by id, and its fields
// are held against a literal table; the story chains are loaded by resource path instead. The
// tables repeat the manifest's values, so a change there needs the matching row changed here. The
// function declared by hand here must keep the signature of its definition, or the test no longer
// links.
void WriteStatusEffectSettings(GameContentWriter& writer, Game::Abilities::AbilityCatalog& catalog);

namespace
{
using Game::Abilities::StatusEffectSettings;
using ScriptRuntime::Ref;

// Used by the tests that need the built bundle. The refusal test below does without it and so sits
// in a suite of another name, since googletest does not let TEST and TEST_F share one.
class StatusEffectsContentTest : public DefaultBundleTest
{
protected:
    // The registry is reached through a static Instance(), which would otherwise carry what one
    // test loaded into the next.
    void ResetGameStatics() override { Game::Core::AssetRegistry::ResetStatics(); }
};

TEST_F(StatusEffectsContentTest, EachFamilysAbilityCarriesItsStatusKindAndSettings)
{
    Ref<Game::Abilities::AbilityCatalog> catalog = Game::Core::AssetRegistry::Instance()->AbilityCatalog();
    ASSERT_NE(nullptr, catalog.Get());
    const struct
    {
        // The ids here are 900 plus the status kind (904 is kind 4), except 913, whose kind is 0
        // though it still has a settings record.
        int32_t id;
        int32_t kind;
        int32_t count;
        float magnitude;
        float secondary;
    } families[] = {{901, 1, 0, 2.5f, 0.0f}, {904, 4, 1, 6.0f, 0.0f}, {908, 8, 2, 0.0f, 8.0f},
                    {914, 14, 0, 0.25f, 0.0f}, {915, 15, 3, 0.0f, 2.0f}, {921, 21, 0, 0.0f, 0.0f},
                    {913, 0, 0, 0.3f, 5.0f},  {919, 19, 0, 0.0f, 0.0f}, {929, 29, 0, 0.0f, 1.0f}};
    for (const auto& family : families)
    {
        Ref<Game::Abilities::AbilityDefinition> ability = catalog->GetAbility(family.id);
        ASSERT_NE(nullptr, ability.Get()) << family.id;
        // The kind is stored on the definition itself, while the numbers checked after it live in
        // the separate settings record.
        EXPECT_EQ(family.kind, ability->StatusKind()) << family.id;
        const Ref<StatusEffectSettings>& settings = ability->SecondaryObject();
        ASSERT_NE(nullptr, settings.Get()) << family.id;
        // No field of a settings line sets Chance, so 1 is the value a new record starts with.
        EXPECT_EQ(1.0f, settings->Chance) << family.id;
        EXPECT_TRUE(settings->AppliesWhenEvaded()) << family.id;
        EXPECT_EQ(family.count, settings->Count()) << family.id;
        EXPECT_EQ(family.magnitude, settings->Magnitude()) << family.id;
        EXPECT_EQ(family.secondary, settings->SecondaryMagnitude()) << family.id;
    }
    // The lookups from here on dereference without a check because the loop has already asserted
    // that 915, 908, 929 and 919 exist and have a record.
    EXPECT_EQ(Game::Abilities::FloatRange(0.05f, 0.15f), catalog->GetAbility(915)->SecondaryObject()->PrimaryRange());
    EXPECT_TRUE(catalog->GetAbility(908)->SecondaryObject()->Flag);
    const Ref<StatusEffectSettings>& jam = catalog->GetAbility(929)->SecondaryObject();
    // The one case here with the six optional bounds. They follow the flag in the line and are
    // taken in pairs: 0.5 0.7 becomes Range2, 1.3 1.5 Range3 and 0.8 1.2 Range4, while 4 6 stands
    // before the flag as Range1. The pairs all differ, so a swapped pair shows.
    EXPECT_EQ(Game::Abilities::FloatRange(4.0f, 6.0f), jam->Range1);
    EXPECT_EQ(Game::Abilities::FloatRange(0.5f, 0.7f), jam->Range2);
    EXPECT_EQ(Game::Abilities::FloatRange(1.3f, 1.5f), jam->Range3);
    EXPECT_EQ(Game::Abilities::FloatRange(0.8f, 1.2f), jam->Range4);
    EXPECT_EQ(Game::Abilities::FloatRange(), catalog->GetAbility(919)->SecondaryObject()->Range2) << "further ranges left out stay empty";
}

TEST_F(StatusEffectsContentTest, TheBehavioursCasesCarryTheirKindsShareKindsUseLimitAndExtras)
{
    Ref<Game::Abilities::AbilityCatalog> catalog = Game::Core::AssetRegistry::Instance()->AbilityCatalog();
    ASSERT_NE(nullptr, catalog.Get());
    const struct
    {
        // Here kind is the ability's own kind, read with get_ValueA and 2 in these rows, and
        // statusKind is the effect it applies. The ids are 1000 plus the status kind.
        int32_t id, kind, statusKind;
    } statuses[] = {{1001, 2, 1}, {1002, 2, 2}, {1003, 2, 3}, {1005, 2, 5}, {1006, 2, 6}, {1011, 2, 11}, {1017, 2, 17}};
    for (const auto& entry : statuses)
    {
        Ref<Game::Abilities::AbilityDefinition> ability = catalog->GetAbility(entry.id);
        ASSERT_NE(nullptr, ability.Get()) << entry.id;
        EXPECT_EQ(entry.kind, ability->get_ValueA()) << entry.id;
        EXPECT_EQ(entry.statusKind, ability->StatusKind()) << entry.id;
        EXPECT_NE(nullptr, ability->SecondaryObject().Get()) << entry.id;
    }
    // Ids 1020 to 1024 cover share kinds 0 to 4, so the id's offset is the expected share kind.
    for (int32_t share = 0; share <= 4; ++share)
    {
        Ref<Game::Abilities::AbilityDefinition> ability = catalog->GetAbility(1020 + share);
        ASSERT_NE(nullptr, ability.Get()) << share;
        EXPECT_EQ(3, ability->get_ValueA());
        EXPECT_EQ(share, ability->ShareKind());
    }
    EXPECT_EQ(4, catalog->GetAbility(1030)->get_ValueA());
    EXPECT_EQ(8, catalog->GetAbility(1040)->get_ValueA());
    EXPECT_EQ(3, catalog->GetAbility(1050)->UseLimit());
    EXPECT_EQ(0, catalog->GetAbility(5)->UseLimit()) << "no limit unless listed";
    const struct
    {
        // Ids are 1060 plus the extra's kind. Only 1062 applies at the start and only 1065 has a
        // chance other than 1, so those two rows show that the fields are really carried over.
        int32_t id, kind, atStart;
        float chance;
    } extras[] = {{1061, 1, 0, 1.0f}, {1062, 2, 1, 1.0f}, {1063, 3, 0, 1.0f}, {1064, 4, 0, 1.0f}, {1065, 5, 0, 0.5f}, {1068, 8, 0, 1.0f}};
    for (const auto& entry : extras)
    {
        const Ref<Game::Abilities::AbilityExtra>& extra = catalog->GetAbility(entry.id)->Extra();
        ASSERT_NE(nullptr, extra.Get()) << entry.id;
        EXPECT_EQ(entry.kind, extra->Kind) << entry.id;
        EXPECT_EQ(entry.atStart, extra->ApplyAtStart) << entry.id;
        EXPECT_EQ(entry.chance, extra->Chance) << entry.id;
    }
    const Ref<Game::Abilities::AbilityExtra>& none = catalog->GetAbility(5)->Extra();
    // Both forms count as no extra: a null reference, or a record whose Kind is 0. The null test
    // comes first so that Kind is not read through null.
    EXPECT_TRUE(none.Get() == nullptr || none->Kind == 0) << "no extra unless listed";
}

TEST_F(StatusEffectsContentTest, TheStoryChainsHoldTheirMissionsInOrder)
{
    using Game::AbilityEffects::StoryChainConfig;
    Ref<StoryChainConfig> chains =
        NuvroEngine::Resources::Load<StoryChainConfig>(System::String::New(StoryChainConfig::kResourcePath));
    ASSERT_NE(nullptr, chains.Get());
    ASSERT_NE(nullptr, chains->get_ChainA().Get());
    EXPECT_EQ(5, chains->get_ChainA()->Length());
    // The flag picks the chain: with true 3 is followed by 4, with false 1 is followed by 6. An id
    // with no successor, as 8 here, gives -1.
    EXPECT_EQ(4, chains->NextAfter(3, true));
    EXPECT_EQ(6, chains->NextAfter(1, false));
    EXPECT_EQ(-1, chains->NextAfter(8, false));
}

TEST(StatusEffectsContent, ASettingsLineNamingNoAbilityOrOfTheWrongShapeFails)
{
    // Without the fixture the test starts the script domain itself, before the first New. The
    // inner block makes the references go out of scope before Shutdown ends the domain.
    ScriptRuntime::InitializeDomain("Status effects content tests");
    {
        Ref<Game::Abilities::AbilityCatalog> catalog = ScriptRuntime::New<Game::Abilities::AbilityCatalog>();
        catalog->EnsureList();
        RecordingContentWriter writer;
        std::string error;
        // The first line has the right nine fields but the catalog is empty, so ability 5 is not
        // found. The second stops at "zero", where the count should be. The third has nine fields
        // and then two bounds, so reading the third bound fails.
        ASSERT_TRUE(writer.m_Manifest.Parse("status-effects.settings = 5 1 0 0 1 0 0 0 0\nstatus-effects.settings = 5 1 zero\n"
                                                    "status-effects.settings = 5 1 0 0 1 0 0 0 0 0.5 0.7\n", error)) << error;
        WriteStatusEffectSettings(writer, *catalog);
        // The writer goes on to the next line after a failure, which gives one message per line in
        // manifest order. This must be an assert because the messages are indexed below.
        ASSERT_EQ(3u, writer.m_Failures.size());
        EXPECT_NE(std::string::npos, writer.m_Failures[0].find("names the ability 5")) << writer.m_Failures[0];
        EXPECT_NE(std::string::npos, writer.m_Failures[1].find("is not \"id status-kind")) << writer.m_Failures[1];
        EXPECT_NE(std::string::npos, writer.m_Failures[2].find("is not \"id status-kind")) << "two of the six further bounds";
    }
    ScriptRuntime::Shutdown();
}
TEST_F(StatusEffectsContentTest, TheLastingEffectsAbilitiesCarryTheirKindsAndNumbers)
{
    Ref<Game::Abilities::AbilityCatalog> catalog = Game::Core::AssetRegistry::Instance()->AbilityCatalog();
    ASSERT_NE(nullptr, catalog.Get());
    const struct
    {
        int32_t id, statusKind, count;
        // A single primary number stands for a range with equal ends: 1106's 6 is expected as (6,
        // 6). 1126 and 1127 share status kind 26 and differ only in magnitude.
        float magnitude, secondary, primary;
    } lasting[] = {
        {1105, 5, 0, 10.0f, 3.0f, 0.0f}, {1106, 6, 0, 0.0f, 100.0f, 6.0f}, {1126, 26, 10, 7.0f, 2.0f, 0.0f}, {1127, 26, 10, -1.0f, 2.0f, 0.0f},
        {1120, 20, 0, 0.0f, 0.0f, 4.0f}, {1116, 16, 0, 0.0f, 0.0f, 5.0f}, {1112, 12, 0, 0.0f, 0.0f, 5.0f},
    };
    for (const auto& entry : lasting)
    {
        Ref<Game::Abilities::AbilityDefinition> ability = catalog->GetAbility(entry.id);
        ASSERT_NE(nullptr, ability.Get()) << entry.id;
        EXPECT_EQ(entry.statusKind, ability->StatusKind()) << entry.id;
        const Ref<StatusEffectSettings>& settings = ability->SecondaryObject();
        ASSERT_NE(nullptr, settings.Get()) << entry.id;
        EXPECT_EQ(entry.count, settings->Count()) << entry.id;
        EXPECT_EQ(entry.magnitude, settings->Magnitude()) << entry.id;
        EXPECT_EQ(entry.secondary, settings->SecondaryMagnitude()) << entry.id;
        EXPECT_EQ(Game::Abilities::FloatRange(entry.primary, entry.primary), settings->PrimaryRange()) << entry.id;
    }
    // The amounts belong to the ability's definition and are not part of its settings line.
    EXPECT_EQ(Game::Abilities::IntRange(100, 100), catalog->GetAbility(1105)->AmountRange()) << "the damage over time's whole damage";
    EXPECT_EQ(Game::Abilities::IntRange(20, 20), catalog->GetAbility(1106)->AmountRange()) << "the shield's heal";
}

TEST_F(StatusEffectsContentTest, TheCleanseIsAStatusAbilityOfItsBehaviourClass)
{
    Ref<Game::Abilities::AbilityCatalog> catalog = Game::Core::AssetRegistry::Instance()->AbilityCatalog();
    ASSERT_NE(nullptr, catalog.Get());
    Ref<Game::Abilities::AbilityDefinition> cleanse = catalog->GetAbility(2101);
    ASSERT_NE(nullptr, cleanse.Get());
    // The ability kind is 2, as for the status abilities above, although its status kind is 0 in
    // the next test.
    EXPECT_EQ(2, cleanse->get_ValueA());
    EXPECT_EQ("CleanseBehaviour", System::String::Utf8Of(cleanse->BehaviourTypeName()));
}

TEST_F(StatusEffectsContentTest, TheCleanseTheChargeMarkAndItsDetonationCarryTheirClassesAndStatusFields)
{
    Ref<Game::Abilities::AbilityCatalog> catalog = Game::Core::AssetRegistry::Instance()->AbilityCatalog();
    ASSERT_NE(nullptr, catalog.Get());
    const struct
    {
        // 2102 and 2103 name each other through statusId, and 2102 also carries its own id as
        // mode, so renumbering one means changing both rows. The mode column is read back through
        // SecondMinimum.
        int32_t id;
        const char* behaviour;
        int32_t statusKind;
        int32_t statusId;
        int32_t mode;
        float valueA;
        const char* objectA;
        const char* objectB;
    } entries[] = {
        {2101, "CleanseBehaviour", 0, 0, 0, 0.0f, "", ""},
        {2102, "PlaceMarkBehaviour", 25, 2103, 2102, 0.0f, "Effects/ChargeMark", ""},
        {2103, "DetonateMarkBehaviour", 0, 2102, 0, 4.0f, "Effects/MarkBurst", "MarkBurst"},
    };
    for (const auto& entry : entries)
    {
        Ref<Game::Abilities::AbilityDefinition> ability = catalog->GetAbility(entry.id);
        ASSERT_NE(nullptr, ability.Get()) << entry.id;
        EXPECT_EQ(entry.behaviour, System::String::Utf8Of(ability->BehaviourTypeName())) << entry.id;
        EXPECT_EQ(entry.statusKind, ability->StatusKind()) << entry.id;
        EXPECT_EQ(entry.statusId, ability->StatusId()) << entry.id;
        EXPECT_EQ(entry.mode, ability->SecondMinimum()) << entry.id;
        EXPECT_EQ(entry.valueA, ability->StatusValueA()) << entry.id;
        EXPECT_EQ(entry.objectA, System::String::Utf8Of(ability->StatusObjectA())) << entry.id;
        EXPECT_EQ(entry.objectB, System::String::Utf8Of(ability->StatusObjectB())) << entry.id;
    }
    EXPECT_EQ(Game::Abilities::IntRange(30, 40), catalog->GetAbility(2103)->AltAmountRange());
}
} // namespace
