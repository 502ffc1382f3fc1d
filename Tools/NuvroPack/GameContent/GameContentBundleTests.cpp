// The game's content in the default bundle the build writes, read back the way the
// player reads it: the player's start-up over the bundle, the script manager and the
// resource index of its global managers, and the game's own classes loading their
// assets through the engine's Resources (the asset registry, the localization service
// over its engine host).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Game/AbilityEffects/AbilityBehaviourRegistry.h"
#include "Game/AbilityEffects/CostumeBehaviours.h"
#include "Game/AbilityEffects/SmoothNormalColors.h"
#include "Game/Battle/Arenas/ArenaCatalog.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/BattleModeCatalog.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Figures/LootTable.h"
#include "Game/Figures/TeamBonusCatalog.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Items/TraitItem.h"
#include "Game/Core/Localization/LocalizationSettings.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/App/AssetRegistry.h"
#include "Game/Story/Dialogue/Conversation.h"
#include "Game/Story/Tutorial/TutorialHubProcedures.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/NovaManager.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "Tools/NuvroPack/GameContent/ContentManifest.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace
{
using ScriptRuntime::Ref;
using namespace Game::Core;

// Adds two things to the bundle fixture: a reset of the game statics these tests touch, and the
// manifest the bundle was built from. A test can then compare what the engine loads with what was
// asked for, without a second copy of the texts here.
class GameContentBundleTest : public DefaultBundleTest
{
protected:
    // The registry and the localization service keep their state in statics, which live as long as
    // the process and not just one test. Without this reset a later test could be handed assets or
    // tables that an earlier test had loaded.
    void ResetGameStatics() override
    {
        AssetRegistry::ResetStatics();
        LocalizationService::SetHost(nullptr);
    }

    // The manifest the bundle was written from.
    static ContentManifest Manifest()
    {
        // Binary mode keeps the bytes as they stand on disk, with no line-end translation. The
        // file is read and parsed again on each call, so tests that need many values keep the
        // result in a local.
        std::ifstream file(NUVRO_CONTENT_MANIFEST, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        ContentManifest manifest;
        std::string error;
        // EXPECT and not ASSERT: gtest's ASSERT macros leave the function with a plain return,
        // which does not compile in one that returns a value. A parse error is recorded against
        // the running test, which then goes on with whatever was parsed.
        EXPECT_TRUE(manifest.Parse(text.str(), error)) << error;
        return manifest;
    }
};

// Three steps that depend on their order: the preload fills the registry, the getters load what it
// leaves out, and then each preloaded field is compared with what the engine's Resources give for
// the same path.
TEST_F(GameContentBundleTest, EveryRegistryAssetLoadsFromTheBundleOnce)
{
    Ref<AssetRegistry> registry = AssetRegistry::Instance();
    registry->PreloadAll();
    // The five the preload leaves out load on their first read.
    EXPECT_NE(registry->ArenaCatalog().Get(), nullptr);
    EXPECT_NE(registry->MapObjectSettings().Get(), nullptr);
    EXPECT_NE(registry->BlindBoxList().Get(), nullptr);
    EXPECT_NE(registry->BlindBoxSettings().Get(), nullptr);
    EXPECT_NE(registry->TeamSelectionConfig().Get(), nullptr);
    // The fields are read directly, since a getter may load its asset on first read and would then
    // hide one the preload had missed. The pointers are copied here, so the table has to be built
    // after PreloadAll. Each name is also the asset's path below "Config/", so a new entry needs
    // the exact resource name.
    const std::pair<const char*, ScriptRuntime::Object*> loaded[] = {
        {"FigureCatalog", registry->m_FigureCatalog.Get()},       {"MissionList", registry->m_MissionList.Get()},
        {"ShopCatalog", registry->m_ShopCatalog.Get()},           {"AbilityCatalog", registry->m_AbilityCatalog.Get()},
        {"ItemCatalog", registry->m_ItemCatalog.Get()},           {"SharedConfig", registry->m_SharedConfig.Get()},
        {"VersusRandomList", registry->m_VersusRandomList.Get()}, {"GameSettings", registry->m_GameSettings.Get()},
        {"AchievementConfig", registry->m_AchievementConfig.Get()}, {"SkinCatalog", registry->m_SkinCatalog.Get()},
        {"DailyMissionPool", registry->m_DailyMissionPool.Get()}, {"DailyRewardConfig", registry->m_DailyRewardConfig.Get()},
        {"MapPieceSettings", registry->m_MapPieceSettings.Get()}, {"MapConfig", registry->m_MapConfig.Get()},
        {"CpuOpponentConfig", registry->m_CpuOpponentConfig.Get()}, {"StatusEffectCatalog", registry->m_StatusEffectCatalog.Get()},
        {"RankTable", registry->m_RankTable.Get()},               {"RandomChoiceAsset", registry->m_RandomChoiceAsset.Get()},
        {"OnlineSettings", registry->m_OnlineSettings.Get()},
    };
    for (const auto& [name, asset] : loaded)
    {
        // Stops at a missing asset. With a null on both sides the pointer comparison below would
        // pass although nothing was loaded.
        ASSERT_NE(asset, nullptr) << name;
        // The same object again: the registry keeps what it loaded, the engine finds it.
        Ref<NuvroEngine::Object> again = NuvroEngine::Resources::Load(System::String::New(std::string("Config/") + name));
        EXPECT_EQ(again.Get(), asset) << name;
    }
}

// The expected numbers are written out here and not taken from the manifest, so the test fails
// both when a class default changes and when the content begins to set one of these fields to
// something else.
TEST_F(GameContentBundleTest, TheSettingsAndTheOpponentConfigHoldTheirClassesDefaults)
{
    Ref<AssetRegistry> registry = AssetRegistry::Instance();
    Ref<GameSettings> settings = registry->GameSettings();
    Ref<CpuOpponentConfig> opponent = registry->CpuOpponentConfig();
    ASSERT_NE(settings.Get(), nullptr);
    ASSERT_NE(opponent.Get(), nullptr);
    EXPECT_FLOAT_EQ(settings->LongPressSeconds(), 0.5f);
    EXPECT_EQ(settings->StartingCurrencyA(), 1000);
    EXPECT_FLOAT_EQ(settings->OnlineTimeoutSeconds(), 3.0f);
    EXPECT_EQ(opponent->MaxConsecutiveUses(), 3);
    EXPECT_FLOAT_EQ(opponent->HealThreshold(), 0.3f);
    EXPECT_FLOAT_EQ(opponent->SwapChance(), 0.03f);
}

TEST_F(GameContentBundleTest, TheSettingsHandOutTheManifestsBatteriesPerKnockOutAndKeepItsSwapMeterSwitch)
{
    Ref<GameSettings> settings = AssetRegistry::Instance()->GameSettings();
    ASSERT_NE(settings.Get(), nullptr);
    // Manifest values are texts, so the number is turned into text for the comparison. A count of
    // 3 matches only "3"; a manifest entry written as "03" would fail although it means the same
    // number.
    EXPECT_EQ(std::to_string(settings->KnockoutBatteryCount()), Manifest().Text("core.knockout-battery-count"));
    // The manifest writes switches as "1" and "0", so the bool is mapped to the same two texts
    // before the comparison.
    EXPECT_EQ(settings->SwapEmptiesMeter() ? "1" : "0", Manifest().Text("core.swap-empties-meter"));
    // The two checks above follow the manifest wherever it goes. These literals pin the values
    // themselves, so a changed manifest entry fails here and the change has to be made in both
    // places.
    EXPECT_EQ(settings->KnockoutBatteryCount(), 3) << "three batteries a knock-out";
    EXPECT_FALSE(settings->SwapEmptiesMeter()) << "only a knock-out empties the meter";
}

// The arenas of the manifest in its order, two of them with one id, the earlier found.
TEST_F(GameContentBundleTest, TheArenaCatalogHoldsTheManifestsArenasAndFindsTheEarlierOfOneId)
{
    // The manifest's lines serve for the count and as failure messages. The values themselves are
    // compared with the table below, so an arena added or edited in the manifest needs its row
    // here too.
    const std::vector<std::string> lines = Manifest().List("battle.arena");
    Ref<Game::Battle::ArenaCatalog> catalog = AssetRegistry::Instance()->ArenaCatalog();
    ASSERT_NE(catalog.Get(), nullptr);
    ASSERT_NE(catalog->Arenas().Get(), nullptr);
    ASSERT_EQ(catalog->Arenas()->Count(), 3);
    ASSERT_EQ(lines.size(), 3u);
    // The rows follow the manifest's order, since the loop matches them by index. The first and
    // third share id 4 on purpose, and the third has no sound, which must read back as an empty
    // text.
    const struct
    {
        int32_t id;
        const char* prefab;
        const char* sound;
        const char* label;
    } expected[] = {
        {4, "Arenas/Rooftop", "Music/Rooftop", "Rooftop"},
        {5, "Arenas/Harbour", "Music/Harbour", "Harbour"},
        {4, "Arenas/RooftopNight", "", "Rooftop at night"},
    };
    for (int32_t i = 0; i < 3; ++i)
    {
        Ref<Game::Battle::ArenaEntry> entry = (*catalog->Arenas().Get())[i];
        EXPECT_EQ(entry->Id(), expected[i].id) << lines[i];
        EXPECT_EQ(entry->PrefabPath()->ToUtf8(), expected[i].prefab) << lines[i];
        EXPECT_EQ(entry->SoundName()->ToUtf8(), expected[i].sound) << lines[i];
        EXPECT_EQ(entry->Label()->ToUtf8(), expected[i].label) << lines[i];
        EXPECT_FLOAT_EQ(entry->MusicVolume(), 1.0f) << lines[i];
        EXPECT_FALSE(entry->KeepSound()) << lines[i];
    }
    // The entries are compared by pointer because ids cannot tell them apart: entries 0 and 2 both
    // have id 4, and the lookup must give entry 0, "Rooftop", not "Rooftop at night".
    EXPECT_EQ(catalog->FindById(4).Get(), (*catalog->Arenas().Get())[0].Get());
    EXPECT_EQ(catalog->FindById(5).Get(), (*catalog->Arenas().Get())[1].Get());
    // The next id is one above the highest in use, 5. Counting on from the last entry, whose id is
    // 4, would give 5 and clash with the harbour, and counting entries would give 4.
    EXPECT_EQ(catalog->TakeNextId(), 6);
}

// The title tags come from the manifest's literals through the stored list asset.
TEST_F(GameContentBundleTest, TitleTagsFollowTheManifestsMarkers)
{
    ContentManifest manifest = Manifest();
    const std::vector<std::string> markers = manifest.List("core.title-marker");
    const std::vector<std::string> tags = manifest.List("core.title-tag");
    const std::string fallback = manifest.Text("core.fallback-title-tag");
    // Markers and tags are two separate lists matched by position, so they need the same length:
    // the loop below reads tags[i] for each marker. The check for an empty list keeps that loop
    // from passing with nothing tested.
    ASSERT_EQ(markers.size(), tags.size());
    ASSERT_FALSE(markers.empty());

    Ref<RandomChoiceAsset> choices = AssetRegistry::Instance()->RandomChoiceAsset();
    ASSERT_NE(choices.Get(), nullptr);
    // Replaces the loaded asset's titles in memory with made-up ones, while its markers and tags
    // stay as the bundle stored them. That way the lookup runs on stored data with titles whose
    // right tag is known.
    choices->Titles = ScriptRuntime::New<System::Collections::Generic::List<Ref<ChoiceEntry>>>();
    auto addTitle = [&](const std::string& text, int32_t value) {
        Ref<ChoiceEntry> entry = ScriptRuntime::New<ChoiceEntry>();
        entry->Text = System::String::New(text);
        entry->Value = value;
        choices->Titles->Add(entry);
    };
    // Gives the titles the values 10, 20, 30 and so on, which the lookup below computes again in
    // the same way. The marker stands between other words, so it has to be found inside the title
    // and not only as the whole text.
    for (size_t i = 0; i < markers.size(); ++i)
        addTitle("The " + markers[i] + " Cup", int32_t(i + 1) * 10);
    // A title with none of the manifest's markers must get the fallback tag. Its value of 1000
    // stays clear of the numbered titles as long as there are fewer than 100 markers, since the
    // hundredth would also get 1000.
    addTitle("Plain Cup", 1000);
    for (size_t i = 0; i < markers.size(); ++i)
        EXPECT_EQ(choices->TitleTagFor(int32_t(i + 1) * 10)->ToUtf8(), tags[i]) << markers[i];
    EXPECT_EQ(choices->TitleTagFor(1000)->ToUtf8(), fallback);
}

// The game's sound player, once destroyed, is not made again for the rest of that run of
// the script runtime; the next run (the next bundle test's here) makes its own.
TEST_F(GameContentBundleTest, ASoundPlayerDestroyedInOneRunOfTheRuntimeIsMadeAgainInTheNext)
{
    // Asking for the instance makes the player, so the test has one to destroy. That it is alive
    // is checked first; otherwise the later check that none is made again would prove nothing.
    Ref<SoundPlayer> first = SoundPlayer::Instance();
    ASSERT_TRUE(NuvroEngine::Object::op_Implicit(first.Get()));
    NuvroEngine::Object::DestroyImmediate(first->gameObject().Get());
    // Drops the last reference the test holds before TearDown ends this run of the script runtime,
    // so no object of the old run is carried into the next.
    first = nullptr;
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(SoundPlayer::Instance().Get())) << "made again in the run it was destroyed in";

    // Runs the fixture's steps by hand to get a second run of the runtime inside one test. The
    // order keeps them paired: gtest has called SetUp, this ends that run and starts another, and
    // gtest's own TearDown ends the second one.
    TearDown();
    SetUp();
    Ref<SoundPlayer> next = SoundPlayer::Instance();
    ASSERT_TRUE(NuvroEngine::Object::op_Implicit(next.Get())) << "the next run makes its own player";
    // Takes the second player's object away again, so that the fixture's closing TearDown does not
    // find it still in the scene.
    NuvroEngine::Object::DestroyImmediate(next->gameObject().Get());
}

// Every text the manifest gives a language reads back through the service in that
// language; Japanese is never offered and the malformed language is refused whole.
TEST_F(GameContentBundleTest, TheLocalizationServiceReadsTheBundlesTables)
{
    ContentManifest manifest = Manifest();
    const std::vector<std::string> languages = manifest.List("localization.language");
    const std::string malformed = manifest.Text("localization.malformed-language");
    const std::vector<std::string> tables = manifest.List("localization.table");
    // The last check of this test reads tables[1], so the manifest has to list at least two
    // tables.
    ASSERT_GE(tables.size(), 2u);

    std::vector<std::string> expectedAvailable;
    for (const std::string& code : languages)
        if (code != "JA")
            expectedAvailable.push_back(code);
    // The malformed language is expected among those on offer, although SetLanguage refuses it
    // further down. Being listed as available says nothing about whether a language's tables can
    // be parsed.
    expectedAvailable.push_back(malformed);
    std::vector<std::string> available = LocalizationService::GetAvailableLanguages();
    // Both lists are sorted, so the test fixes which languages are offered but not the order in
    // which the service returns them.
    std::sort(available.begin(), available.end());
    std::sort(expectedAvailable.begin(), expectedAvailable.end());
    EXPECT_EQ(available, expectedAvailable);
    // Japanese is refused when it is set directly too, not only left out of the list, so a stored
    // or forced language choice cannot bring it in.
    EXPECT_FALSE(LocalizationService::SetLanguage(GameLanguage::JA));

    for (const std::string& line : manifest.List("localization.text"))
    {
        std::istringstream words(line);
        std::string code, table, key;
        words >> code >> table >> key;
        std::string text;
        // The first three words are the language, table and key; the rest of the line is the text.
        // Skipping the blanks first keeps a leading space out of it, while spaces inside stay: "FR
        // menu start Go on" gives the key "start" and the text "Go on".
        std::getline(words >> std::ws, text);
        // Neither of these two languages can be set, so the ASSERT on SetLanguage just below would
        // end the test at their first line.
        if (code == "JA" || code == malformed)
            continue;
        ASSERT_TRUE(LocalizationService::SetLanguage(GameLanguageFromCode(code))) << code;
        ASSERT_TRUE(LocalizationService::HasText(key, table)) << line;
        // The expected text goes through the service's own replacements, as the manifest holds the
        // raw text and GetText returns the finished one. The test therefore covers the way from
        // the manifest through the bundle to the lookup, not the replacement rules themselves.
        const std::string replaced = LocalizationService::ApplyReplacements(text);
        // Arabic is shaped as a last step, after the replacements, so that replaced parts are
        // shaped along with the rest. Doing it the other way round would give a different text
        // whenever a replacement brings in Arabic letters.
        const std::string expected = code == "AR" ? LocalizationService::ShapeArabic(replaced, true) : replaced;
        EXPECT_EQ(LocalizationService::GetText(key, table), expected) << line;
    }

    // Starts from a language known to load, so that the refused switch has something to leave in
    // place. The capture is made after this switch, and the single error counted below belongs to
    // the malformed language alone.
    ASSERT_TRUE(LocalizationService::SetLanguage(GameLanguage::FR));
    LogCapture log;
    EXPECT_FALSE(LocalizationService::SetLanguage(GameLanguageFromCode(malformed)));
    // The refusal is all or nothing: the service stays in French and does not end up in the new
    // language with only some of its tables.
    EXPECT_EQ(LocalizationService::Language(), GameLanguage::FR);
    ASSERT_EQ(log.CountOfType(kLogTypeError), 1);
    // The error has to name the second table, the one that does not parse. The quotes around the
    // name keep it from matching as part of a longer table name.
    EXPECT_NE(log.Records()[0].message.find("'" + tables[1] + "'"), std::string::npos) << log.Records()[0].message;
}

// The skin catalog's groups and variants, read through the registry.
TEST_F(GameContentBundleTest, TheSkinCatalogHoldsTheManifestsGroupsAndVariants)
{
    Ref<Game::Core::SkinCatalog> skins = AssetRegistry::Instance()->SkinCatalog();
    ASSERT_NE(skins.Get(), nullptr);
    Ref<Game::Core::SkinSet> body = skins->FindGroup(1);
    ASSERT_NE(body.Get(), nullptr);
    EXPECT_EQ(body->SpriteName->ToUtf8(), "AvatarBody");
    // The count is checked with ASSERT because both variants are read by index right after it.
    // Their order is part of the check: "Night" first, "Special" second.
    ASSERT_EQ(body->Skins->Count(), 2);
    const Ref<Game::Core::SkinSprite> special = (*body->Skins.Get())[1];
    EXPECT_EQ((*body->Skins.Get())[0]->SkinId->ToUtf8(), "Night");
    EXPECT_EQ(special->SkinId->ToUtf8(), "Special");
    EXPECT_EQ(special->SpriteName->ToUtf8(), "AvatarBody_Special");
    // Only the second variant's offset is looked at. Its parts differ in size and sign, 0.5 and
    // -0.25, so swapped coordinates or a lost sign would show.
    EXPECT_FLOAT_EQ(special->Offset.x, 0.5f);
    EXPECT_FLOAT_EQ(special->Offset.y, -0.25f);
    // One above the id of the group found by id 1. The group's two variants are named by text and
    // take no numbers from this count.
    EXPECT_EQ(skins->TakeNextId(), 2);
}

// The story's two conversations read back through their class: the greeting's speakers
// and lines in order, the avatar conversation's variants in order, each with its line.
TEST_F(GameContentBundleTest, TheConversationsHoldTheManifestsSpeakersLinesAndVariants)
{
    ContentManifest manifest = Manifest();
    Ref<Game::Story::Conversation> greeting =
        NuvroEngine::Resources::Load<Game::Story::Conversation>(System::String::New(manifest.Text("story.greeting-path")));
    ASSERT_NE(greeting.Get(), nullptr);
    EXPECT_EQ(greeting->leftSpeakerId, 3);
    EXPECT_EQ(greeting->rightSpeakerId, 12);
    EXPECT_TRUE(greeting->showBackPanel);
    EXPECT_EQ(greeting->offeredMissionId, -1);
    const std::vector<std::string> lines = manifest.List("story.greeting-line");
    // With the counts equal, the same index is valid in both the stored lines and the manifest's
    // list, so the loop can read them side by side.
    ASSERT_EQ(greeting->lines->Count(), static_cast<int32_t>(lines.size()));
    for (int32_t i = 0; i < greeting->lines->Count(); ++i)
    {
        const Ref<Game::Story::ConversationLine>& line = (*greeting->lines.Get())[i];
        EXPECT_EQ(line->text->ToUtf8(), lines[static_cast<size_t>(i)]);
        EXPECT_EQ(line->side, i % 2);
        EXPECT_EQ(line->get_Kind(), 0);
        // Only the last line may end the conversation. With three lines, i = 2 gives 2 + 1 == 3
        // and expects true, while 0 and 1 expect false.
        EXPECT_EQ(line->endsConversation, i + 1 == greeting->lines->Count());
    }

    Ref<Game::Story::Conversation> avatar =
        NuvroEngine::Resources::Load<Game::Story::Conversation>(System::String::New(manifest.Text("story.avatar-path")));
    ASSERT_NE(avatar.Get(), nullptr);
    EXPECT_TRUE(avatar->useVariants);
    // The variants' ids in stored order. They are powers of two and not positions, so index 3
    // holds id 8 and a lookup by id cannot be confused with one by index.
    const int32_t ids[] = {1, 2, 4, 8, 16};
    ASSERT_EQ(avatar->variants->Count(), 5);
    for (int32_t i = 0; i < 5; ++i)
    {
        Ref<Game::Story::ConversationVariant> variant = avatar->GetVariant(ids[i]);
        ASSERT_NE(variant.Get(), nullptr) << ids[i];
        // The same object, not just an equal one: this shows both that the lookup found the right
        // variant and that the list kept the manifest's order.
        EXPECT_EQ(variant.Get(), (*avatar->variants.Get())[i].Get());
        ASSERT_EQ(variant->lines->Count(), 1);
        EXPECT_NE((*variant->lines.Get())[0]->text->ToUtf8().find("Nice to meet you"), std::string::npos);
    }
    // 3 is the sum of the ids 1 and 2, yet it finds nothing: an id is matched as a whole number
    // and not as a set of bits.
    EXPECT_EQ(avatar->GetVariant(3).Get(), nullptr);
}

// The gift figures of opened links and the hub lessons' gift, found in the figure catalog
// by id.
TEST_F(GameContentBundleTest, TheFigureCatalogHoldsTheGiftFigures)
{
    Ref<Game::Core::FigureCatalog> figures = AssetRegistry::Instance()->FigureCatalog();
    ASSERT_NE(figures.Get(), nullptr);
    // The lesson's gift id is taken from the class that hands it out, so if that constant moves to
    // a figure the catalog lacks, this test fails.
    for (int32_t id : {80, 81, Game::Story::TutorialHubProcedures::kCatalogGiftId})
    {
        Ref<Game::Figures::FigureDefinition> figure = figures->GetFigure(id);
        ASSERT_NE(figure.Get(), nullptr) << id;
        EXPECT_EQ(figure->Id, id);
    }
    // The id just below the first gift is not in the catalog. The lookup answers with null and
    // does not fall back to a neighbouring figure.
    EXPECT_EQ(figures->GetFigure(79).Get(), nullptr);
}
} // namespace

namespace
{
// The ability catalog is stored as the manifest lists it, its definitions as assets of
// their own that the catalog's list refers to (loaded with it), their nested records with
// their values; the settings carry the penalty steps.
TEST_F(GameContentBundleTest, TheAbilityCatalogAndThePenaltyStepsReadBackThroughTheGamesClasses)
{
    using Game::Abilities::AbilityDefinition;
    ContentManifest manifest = Manifest();
    Ref<AssetRegistry> registry = AssetRegistry::Instance();
    Ref<Game::Abilities::AbilityCatalog> catalog = registry->AbilityCatalog();
    ASSERT_NE(catalog.Get(), nullptr);
    ASSERT_NE(catalog->Abilities().Get(), nullptr);
    const int32_t listed = static_cast<int32_t>(manifest.List("abilities.definition").size());
    EXPECT_EQ(listed, catalog->Abilities()->Count());
    // The stored last id follows the number of definitions and not their ids: a catalog of ten
    // would hold 9, whatever ids such as 273 or 300 are in it.
    EXPECT_EQ(listed - 1, catalog->m_LastId);

    // Two definitions share id 5. The lookup gives the earlier one, "Strike"; the later, "Strike
    // Copy", stays in the list and is read by its index 3 further down.
    Ref<AbilityDefinition> strike = catalog->GetAbility(5);
    ASSERT_NE(strike.Get(), nullptr);
    EXPECT_EQ("Strike", strike->DisplayName()->ToUtf8()) << "the first of the two with id 5";
    EXPECT_EQ(0, strike->Kind());
    EXPECT_EQ(Game::Abilities::IntRange(10, 20), strike->AmountRange()) << "a nested record keeps its values";
    EXPECT_TRUE(strike->Diminishes());
    EXPECT_EQ(-1, strike->BattleUseLimit()) << "what the content leaves keeps its default";
    EXPECT_EQ("Echo", catalog->GetAbility(273)->DisplayName()->ToUtf8());
    EXPECT_EQ("Echo Source", catalog->GetAbility(274)->DisplayName()->ToUtf8());
    EXPECT_EQ("Strike Copy", (*catalog->Abilities().Get())[3]->DisplayName()->ToUtf8());
    Ref<AbilityDefinition> staged = catalog->GetAbility(300);
    ASSERT_NE(staged.Get(), nullptr);
    // The opposite value to the strike's, so the flag is seen to read back both ways and not just
    // to sit at one default.
    EXPECT_FALSE(staged->Diminishes());
    ASSERT_NE(staged->Stages().Get(), nullptr);
    EXPECT_TRUE(staged->IsStaged());
    // The value lies three steps down, from the definition to its stages record, to that record's
    // list, to the entry's multiplier. It arrives only if each nested level was written and read
    // in the same layout.
    ASSERT_EQ(1, staged->Stages()->Levels->Count());
    EXPECT_FLOAT_EQ(0.5f, (*staged->Stages()->Levels.Get())[0]->Multiplier);

    Ref<GameSettings> settings = registry->GameSettings();
    ASSERT_NE(settings.Get(), nullptr);
    ASSERT_NE(settings->RepeatPenaltySteps().Get(), nullptr);
    // Both steps are read by index, so their number is settled first. They must come in rising
    // order of uses, 2 and then 4, with the larger reduction on the later step.
    ASSERT_EQ(2, settings->RepeatPenaltySteps()->Count());
    EXPECT_EQ(2, (*settings->RepeatPenaltySteps().Get())[0]->Uses);
    EXPECT_FLOAT_EQ(0.25f, (*settings->RepeatPenaltySteps().Get())[0]->Reduction);
    EXPECT_EQ(4, (*settings->RepeatPenaltySteps().Get())[1]->Uses);
    EXPECT_FLOAT_EQ(0.5f, (*settings->RepeatPenaltySteps().Get())[1]->Reduction);
}
// Every behaviour ability of the manifest names a behaviour class the game registers, the
// multi-hits keep their hit counts, the staged one its stage, the costume change its
// costume; the figure's two costumes, one with a model for each side and one without.
TEST_F(GameContentBundleTest, TheBehaviourAbilitiesNameRegisteredClassesAndTheCostumesTheirModels)
{
    ContentManifest manifest = Manifest();
    Ref<Game::Abilities::AbilityCatalog> catalog = AssetRegistry::Instance()->AbilityCatalog();
    ASSERT_NE(catalog.Get(), nullptr);
    const std::vector<std::string> lines = manifest.List("abilities.behaviour");
    // An empty list would let the loop below pass without looking at a single ability.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
    {
        // Only the first two words of a line are read here, the ability's id and its behaviour
        // class. Whatever follows them on the line is left alone.
        std::istringstream fields(line);
        int32_t id = 0;
        std::string name;
        fields >> id >> name;
        Ref<Game::Abilities::AbilityDefinition> ability = catalog->GetAbility(id);
        ASSERT_NE(ability.Get(), nullptr) << line;
        ASSERT_NE(ability->BehaviourTypeName().Get(), nullptr) << line;
        EXPECT_EQ(name, ability->BehaviourTypeName()->ToUtf8());
        // The content names its class by text, which no compiler checks. A behaviour class renamed
        // or no longer registered in the game, with the manifest left as it was, is caught here.
        EXPECT_NE(nullptr, Game::AbilityEffects::AbilityBehaviourRegistry::Find(name)) << name;
    }
    // The hit count of a multi-hit ability is kept in the field read by SecondMinimum: 3 hits for
    // ability 2011 and 4 for 2012.
    EXPECT_EQ(3, catalog->GetAbility(2011)->SecondMinimum());
    EXPECT_EQ(4, catalog->GetAbility(2012)->SecondMinimum());
    EXPECT_TRUE(catalog->GetAbility(2015)->IsStaged());
    // The costume is named by this text, which has to match the name of one of the figure's
    // variants. "Armour" is looked up as such a variant just below.
    EXPECT_EQ("Armour", catalog->GetAbility(2019)->StatusObjectA()->ToUtf8());

    Ref<NuvroEngine::Object> loaded = NuvroEngine::Resources::Load(System::String::New(manifest.Text("figures.definition-path")));
    Ref<Game::Figures::FigureDefinition> figure = NuvroEngine::CastTo<Game::Figures::FigureDefinition>(loaded.Get());
    ASSERT_NE(figure.Get(), nullptr);
    Ref<Game::Figures::FigureVariant> armour = figure->FindVariant(System::String::New("Armour"));
    Ref<Game::Figures::FigureVariant> shadow = figure->FindVariant(System::String::New("Shadow"));
    ASSERT_NE(armour.Get(), nullptr);
    ASSERT_NE(shadow.Get(), nullptr);
    EXPECT_EQ("Figures/BoltArmourFar", armour->SecondSideModelPath()->ToUtf8());
    EXPECT_EQ("", shadow->SecondSideModelPath()->ToUtf8());
    // With false, the path for the second side is asked for. The armour has a model of its own for
    // that side and gets "Figures/BoltArmourFar"; the shadow's is empty, so the choice falls back
    // to its one model, "Figures/BoltShadow".
    EXPECT_EQ("Figures/BoltArmourFar", Game::AbilityEffects::CostumeChangeBehaviour::ModelPath(*figure.Get(), armour.Get(), false));
    EXPECT_EQ("Figures/BoltShadow", Game::AbilityEffects::CostumeChangeBehaviour::ModelPath(*figure.Get(), shadow.Get(), false));
}

// The battle's action settings of the manifest's abilities read back through the catalog:
// a plain use, a charged one, one of three charge uses, a limited heal and the three
// bonus kinds of the action (a charge no interruption reaches, a free use, a charge by
// chance).
TEST_F(GameContentBundleTest, TheAbilitiesActionSettingsReadBackFromTheCatalog)
{
    Ref<Game::Abilities::AbilityCatalog> catalog = AssetRegistry::Instance()->AbilityCatalog();
    ASSERT_NE(catalog.Get(), nullptr);
    // One row of expected settings. The last two members have defaults, so a row may leave them
    // out: only the heal, ability 63, writes its own 0, 0, and the other six rows take 1, 1. A new
    // member without a default has to go before these two, and into each row.
    struct Case
    {
        int32_t id;
        int32_t kind;
        float chargeSeconds;
        int32_t chargeUses;
        int32_t perBattle;
        int32_t bonusKind;
        float bonusValue;
        bool waits;
        // The damaging abilities hit one figure of the other side; the heal stays on its user.
        int32_t targetScope = 1;
        int32_t targetSide = 1;
    };
    // The rows differ from the plain use, ability 60, in the setting they stand for: 61 charges
    // for 1.2 seconds, 62 has three uses of 0.6 seconds each, 63 may be used twice a battle, and
    // 64, 65 and 66 carry the bonus kinds 6, 7 and 9. A limit of -1 is the default the content
    // left alone.
    const Case cases[] = {
        {60, 0, 0.0f, 0, -1, 0, 0.0f, true},      {61, 0, 1.2f, 0, -1, 0, 0.0f, true}, {62, 0, 0.6f, 3, -1, 0, 0.0f, true},
        {63, 4, 0.0f, 0, 2, 0, 0.0f, true, 0, 0}, {64, 0, 1.0f, 0, -1, 6, 1.0f, true}, {65, 0, 0.0f, 0, -1, 7, 1.0f, true},
        {66, 0, 0.8f, 0, -1, 9, 0.5f, true},
    };
    for (const Case& c : cases)
    {
        Ref<Game::Abilities::AbilityDefinition> ability = catalog->GetAbility(c.id);
        ASSERT_NE(ability.Get(), nullptr) << c.id;
        EXPECT_EQ(c.kind, ability->Kind()) << c.id;
        EXPECT_FLOAT_EQ(c.chargeSeconds, ability->CastTime()) << c.id;
        EXPECT_EQ(c.chargeUses, ability->UseLimit()) << c.id;
        EXPECT_EQ(c.perBattle, ability->BattleUseLimit()) << c.id;
        EXPECT_EQ(c.waits, ability->WaitForBehaviour()) << c.id << ": a hit that is not waited for ends before its hit cue";
        EXPECT_EQ(c.targetScope, ability->TargetScope()) << c.id;
        EXPECT_EQ(c.targetSide, ability->TargetSide()) << c.id;
        // A definition's extra record reads back as a record of its defaults when none was
        // written: kind 0, no bonus.
        EXPECT_EQ(c.bonusKind, ability->Extra().Get() != nullptr ? ability->Extra()->Kind : 0) << c.id;
        // The bonus value is compared only where a bonus is expected, since an ability without one
        // may have no extra record to read it from.
        if (c.bonusKind != 0)
        {
            EXPECT_FLOAT_EQ(c.bonusValue, ability->Extra()->Chance) << c.id;
        }
    }
}

// The sustained ability's drain and two phases, and the battle's four figures with their
// markers on the action abilities.
TEST_F(GameContentBundleTest, TheSustainedAbilityAndTheBattlesFiguresReadBack)
{
    Ref<Game::Abilities::AbilityCatalog> catalog = AssetRegistry::Instance()->AbilityCatalog();
    ASSERT_NE(catalog.Get(), nullptr);
    Ref<Game::Abilities::AbilityDefinition> sustained = catalog->GetAbility(67);
    ASSERT_NE(sustained.Get(), nullptr);
    EXPECT_TRUE(sustained->IsSustained());
    // Plain equality is enough for these floats: 12, 0.5, 3 and 0.25 are exact in binary, so
    // nothing is rounded on the way through the bundle.
    EXPECT_EQ(12.0f, sustained->Sustain()->drainRate);
    ASSERT_EQ(2, sustained->Sustain()->phases->Count());
    EXPECT_EQ(0.5f, (*sustained->Sustain()->phases.Get())[0]->tickInterval);
    EXPECT_EQ(3.0f, (*sustained->Sustain()->phases.Get())[0]->duration);
    // The second phase has half the first one's interval, four ticks a second against two, so
    // phases stored in the wrong order would be noticed.
    EXPECT_EQ(0.25f, (*sustained->Sustain()->phases.Get())[1]->tickInterval);
    // The counter-check: an ordinary ability must not count as sustained merely because the class
    // has a field for it.
    EXPECT_FALSE(catalog->GetAbility(60)->IsSustained());

    // Each marker is an ability id with its power. Over the four figures the ids 60 to 67 come up
    // exactly once each, so the ability a figure uses also tells which figure it was.
    const struct
    {
        const char* path;
        int32_t id;
        int32_t speed;
        std::pair<int32_t, int32_t> markers[2];
    } figures[] = {
        {"Figures/Battle/Tide", 80, 6, {{60, 20}, {67, 70}}},
        {"Figures/Battle/Anvil", 81, 4, {{61, 60}, {64, 90}}},
        {"Figures/Battle/Fern", 82, 7, {{62, 30}, {63, 80}}},
        {"Figures/Battle/Flint", 83, 8, {{65, 25}, {66, 55}}},
    };
    for (const auto& figure : figures)
    {
        Ref<Game::Figures::FigureDefinition> definition =
            NuvroEngine::CastTo<Game::Figures::FigureDefinition>(NuvroEngine::Resources::Load(System::String::New(figure.path)).Get());
        ASSERT_NE(definition.Get(), nullptr) << figure.path;
        EXPECT_EQ(figure.id, definition->Id) << figure.path;
        EXPECT_EQ(figure.speed, definition->BaseSpeed) << figure.path;
        ASSERT_EQ(2, definition->Abilities->Count()) << figure.path;
        // The slots are read in stored order, not sorted. The powers rise from slot 0 to slot 1 in
        // each row, so a sort by power would give the same order here.
        for (int32_t slot = 0; slot < 2; ++slot)
        {
            EXPECT_EQ(figure.markers[slot].first, (*definition->Abilities.Get())[slot]->AbilityId) << figure.path;
            EXPECT_EQ(figure.markers[slot].second, (*definition->Abilities.Get())[slot]->Power) << figure.path;
        }
    }
}

// The manifest's figure: its level table loaded with it, its abilities (all in the
// catalog) by power, its skin options and its variant, and a new figure of it.
TEST_F(GameContentBundleTest, TheFigureDefinitionReadsBackWithItsLevelsAbilitiesSkinsAndVariant)
{
    using namespace Game::Figures;
    ContentManifest manifest = Manifest();
    Ref<NuvroEngine::Object> loaded = NuvroEngine::Resources::Load(System::String::New(manifest.Text("figures.definition-path")));
    Ref<FigureDefinition> definition = NuvroEngine::CastTo<FigureDefinition>(loaded.Get());
    ASSERT_NE(definition.Get(), nullptr);
    EXPECT_EQ(definition->Id, 1);
    EXPECT_EQ(definition->SpriteId(), 7);
    EXPECT_EQ(definition->ObjectA()->ToUtf8(), "Bolt");
    ASSERT_NE(definition->Progression.Get(), nullptr) << "the level table is loaded with the definition";
    ASSERT_EQ(definition->Progression->Count(), 3);
    // Levels are counted from 1, so level 3 is the last of the three and not one past the end.
    EXPECT_EQ(definition->Progression->GetLevel(3)->MinXp, 300);
    EXPECT_EQ(definition->Progression->GetLevel(3)->MaxXp, 600);

    Ref<FigureDefinition::EntryList> entries = definition->AbilityEntries();
    ASSERT_EQ(entries->Count(), 3);
    // The ids in the order of their power, which is what AbilityEntries returns. Each must also be
    // in the ability catalog, or the figure would list an ability that cannot be looked up.
    const int32_t ids[] = {5, 273, 300};
    Ref<AbilityCatalog> catalog = AssetRegistry::Instance()->AbilityCatalog();
    ASSERT_NE(catalog.Get(), nullptr);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ((*entries.Get())[i]->AbilityId, ids[i]) << "by power";
        EXPECT_NE(catalog->GetAbility(ids[i]).Get(), nullptr) << ids[i];
    }

    ASSERT_EQ(definition->SkinOptions()->Count(), 2);
    // Despite its name this lookup gives one of the skin options counted above, with an icon and a
    // texture name, and not an ability entry. Its index starts at 1, and 2 is the last.
    ASSERT_NE(definition->FindAbilityByIndex(2).Get(), nullptr);
    EXPECT_EQ(definition->FindAbilityByIndex(2)->IconSpriteName->ToUtf8(), "bolt_night");
    EXPECT_EQ(definition->FindAbilityByIndex(1)->TextureName->ToUtf8(), "Skins/BoltGold@2x");
    Ref<FigureVariant> variant = definition->FindVariant(System::String::New("Shadow"));
    ASSERT_NE(variant.Get(), nullptr);
    EXPECT_EQ(variant->ModelPathForSide(1)->ToUtf8(), "Figures/BoltShadow");

    // Makes an owned figure out of the loaded definition, so the level table and ability list are
    // used by the game's own class and not just read field by field.
    Ref<FigureInstance> figure = ScriptRuntime::New<FigureInstance>(1, definition);
    EXPECT_EQ(figure->ValueA(), 1);
    EXPECT_FALSE(figure->IsMaxLevel());
    EXPECT_EQ(figure->GetStatAtLevel(0), 20);
    // The starting abilities are the first two entries' in data order, found in the
    // bundle's ability catalog.
    ASSERT_EQ(figure->Abilities()->Count(), 2);
    // Compared with Abilities, the list as stored, and not with AbilityEntries, which is sorted by
    // power. Taking the sorted list here would test a different rule whenever the two orders
    // differ.
    EXPECT_EQ((*figure->Abilities().Get())[0]->Id(), (*definition->Abilities.Get())[0]->AbilityId);
    EXPECT_EQ((*figure->Abilities().Get())[1]->Id(), (*definition->Abilities.Get())[1]->AbilityId);
}

// The other figures share the long level table (loaded with each), keep their flags and
// two paints (the second special); the first figure's variant sorts its longer ability
// list by power, one of them linking to another; the long table's upgrades sit at their
// levels and its stat upgrades two per type; the held items load as held items.
TEST_F(GameContentBundleTest, TheFiguresFlagsPaintsVariantLevelTablesAndHeldItemsReadBack)
{
    using namespace Game::Figures;
    // Each flag has exactly one figure that departs from the rest: Husk is not enabled, Wisp is
    // not in the pool and Rook is exclusive. Two flags mixed up would therefore fail. Wisp and
    // WispEcho share id 7 and differ in element, which is why the figures are loaded by path.
    const struct
    {
        const char* path;
        int32_t id, element;
        bool enabled, inPool, exclusive;
    } figures[] = {
        {"Figures/Cinder", 30, 0, true, true, false},  {"Figures/Rook", 31, 6, true, true, true},
        {"Figures/Husk", 32, 3, false, true, false},   {"Figures/Wisp", 7, 2, true, false, false},
        {"Figures/WispEcho", 7, 5, true, true, false}, {"Figures/Gust", 33, 1, true, true, false},
    };
    for (const auto& expected : figures)
    {
        SCOPED_TRACE(expected.path);
        Ref<FigureDefinition> definition = NuvroEngine::Resources::Load<FigureDefinition>(System::String::New(expected.path));
        ASSERT_NE(definition.Get(), nullptr);
        EXPECT_EQ(definition->Id, expected.id);
        EXPECT_EQ(definition->Element, expected.element);
        EXPECT_EQ(definition->get_CountsForCollection(), expected.enabled);
        EXPECT_EQ(definition->InBlindBoxPool, expected.inPool);
        EXPECT_EQ(definition->get_Excluded(), expected.exclusive);
        ASSERT_EQ(definition->Paints()->Count(), 2);
        EXPECT_FALSE(definition->FindPaint(1)->IsSpecial);
        ASSERT_NE(definition->FindPaint(2).Get(), nullptr);
        EXPECT_TRUE(definition->FindPaint(2)->IsSpecial);
        // A random pick with a fixed outcome: asked for a special paint, it can only choose paint
        // 2, as paint 1 is not special. A second special paint in the manifest would make this
        // check fail now and then.
        EXPECT_EQ(definition->PickRandomPaint(true).Get(), definition->FindPaint(2).Get());
        ASSERT_NE(definition->Progression.Get(), nullptr);
        EXPECT_EQ(definition->Progression->Count(), 20);
    }
    // Gust alone lists the marker ability of the larger speed bonus (77).
    Ref<FigureDefinition> gust = NuvroEngine::Resources::Load<FigureDefinition>(System::String::New("Figures/Gust"));
    ASSERT_EQ(1, gust->Abilities->Count());
    EXPECT_EQ(77, (*gust->Abilities.Get())[0]->AbilityId);
    // Cinder lists no abilities at all, which must read back as an empty list that can still be
    // counted.
    EXPECT_EQ(0, NuvroEngine::Resources::Load<FigureDefinition>(System::String::New("Figures/Cinder"))->Abilities->Count());

    Ref<FigureDefinition> bolt = NuvroEngine::Resources::Load<FigureDefinition>(System::String::New("Figures/Bolt"));
    ASSERT_NE(bolt.Get(), nullptr);
    EXPECT_TRUE(bolt->FindPaint(2)->IsSpecial);
    EXPECT_FALSE(bolt->FindPaint(1)->IsSpecial);
    Ref<FigureVariant> variant = bolt->FindVariant(System::String::New("Shadow"));
    ASSERT_NE(variant.Get(), nullptr);
    Ref<FigureVariant::EntryList> sorted = variant->GetSortedAbilities();
    ASSERT_EQ(sorted->Count(), 5);
    // The variant brings its own list of five in place of the figure's three, so a variant that
    // fell back to the figure's abilities would fail here.
    EXPECT_GT(sorted->Count(), bolt->AbilityEntries()->Count());
    // The order by power is not the order of the ids: 44 comes before 43. A list left unsorted or
    // sorted by id would not pass.
    const int32_t byPower[] = {40, 41, 42, 44, 43};
    Ref<Game::Abilities::AbilityCatalog> catalog = AssetRegistry::Instance()->AbilityCatalog();
    ASSERT_NE(catalog.Get(), nullptr);
    for (int32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ((*sorted.Get())[i]->AbilityId, byPower[i]);
        EXPECT_NE(catalog->GetAbility(byPower[i]).Get(), nullptr) << byPower[i];
    }
    // Ability 44 is the linking one: kind 5, pointing to 41, which is on the same list, so the
    // target of the link can be found as well.
    ASSERT_NE(catalog->GetAbility(44).Get(), nullptr);
    EXPECT_EQ(catalog->GetAbility(44)->Kind(), 5);
    EXPECT_EQ(catalog->GetAbility(44)->LinkedAbilityId(), 41);

    Ref<LootTable> levels = NuvroEngine::Resources::Load<LootTable>(System::String::New("Figures/LongLevels"));
    ASSERT_NE(levels.Get(), nullptr);
    ASSERT_EQ(levels->Count(), 20);
    // This and the next check fit levels of 100 XP, level n starting at (n - 1) * 100: level 20
    // starts at 19 * 100 = 1900, and 250 XP lies between 200 and 300, which is level 3.
    EXPECT_EQ(levels->GetLevel(20)->XpMin(), 1900);
    EXPECT_EQ(levels->LevelForXp(250), 3);
    const struct
    {
        int32_t id, level, kind;
    } upgrades[] = {{500, 2, UnlockEntry::kStatUpgrade},
                    {501, 5, UnlockEntry::kAbilityUpgrade},
                    {502, 10, UnlockEntry::kHeldItemSlotUpgrade},
                    {503, 15, UnlockEntry::kSecondSlotUpgrade}};
    for (const auto& expected : upgrades)
    {
        // The upgrade is found by id across the whole table first and then looked for at its
        // level. The pointers must match, so the lookup returns the level's own entry and not a
        // copy of it.
        Ref<FigureUpgrade> upgrade = levels->FindUpgrade(expected.id);
        ASSERT_NE(upgrade.Get(), nullptr) << expected.id;
        EXPECT_EQ(upgrade->Kind, expected.kind);
        ASSERT_EQ(levels->GetLevel(expected.level)->Upgrades()->Count(), 1);
        EXPECT_EQ((*levels->GetLevel(expected.level)->Upgrades().Get())[0].Get(), upgrade.Get());
    }
    // The stat types run from 0 to 4 with two upgrades each, ten in all. A new type needs its pair
    // in the manifest and a larger bound here.
    for (int32_t type = 0; type < 5; ++type)
    {
        Ref<LootTable::UnlockList> stats = levels->StatUpgrades(type);
        ASSERT_NE(stats.Get(), nullptr);
        ASSERT_EQ(stats->Count(), 2) << type;
        for (const Ref<FigureUpgrade>& upgrade : *stats.Get())
        {
            EXPECT_EQ(upgrade->StatType, type);
            // The lookup by id has to lead back to this very upgrade. If two upgrades shared an
            // id, it could return only one of them and the check would fail for the other.
            EXPECT_EQ(levels->FindUpgrade(upgrade->Id).Get(), upgrade.Get());
        }
    }

    // Path, id and number of traits for each held item. The first two have none, and their list
    // must still be there to be counted.
    const struct
    {
        const char* path;
        int32_t id;
        int32_t traits;
    } heldItems[] = {{"Items/Held/LuckyCoin", 60, 0}, {"Items/Held/IronBand", 61, 0}, {"Items/Held/SteadyCharm", 62, 1},
                     {"Items/Held/ThornMail", 67, 2},  {"Items/Held/RushGear", 71, 1},  {"Items/Held/MendingBrace", 72, 1},
                     {"Items/Held/OpeningHorn", 73, 1}, {"Items/Held/PartingGift", 74, 1}};
    for (const auto& expected : heldItems)
    {
        Ref<Game::Items::TraitItem> item = NuvroEngine::Resources::Load<Game::Items::TraitItem>(System::String::New(expected.path));
        ASSERT_NE(item.Get(), nullptr) << expected.path;
        EXPECT_EQ(item->Id, expected.id);
        EXPECT_EQ(expected.traits, item->Traits->Count()) << expected.path;
    }
    // The hit-taken item's two traits, in the manifest's order and with their numbers.
    Ref<Game::Items::TraitItem> thorns = NuvroEngine::Resources::Load<Game::Items::TraitItem>(System::String::New("Items/Held/ThornMail"));
    ASSERT_EQ(2, thorns->Traits->Count());
    // These are references into the entries that the item's list holds, so they are good only as
    // long as the item is kept in thorns.
    const Game::Items::TraitEntry& gather = *(*thorns->Traits.Get())[0].Get();
    const Game::Items::TraitEntry& heal = *(*thorns->Traits.Get())[1].Get();
    // Both traits have the same trigger, 9, and differ in kind, 9 and 11, so the kind and the
    // numbers that go with it tell whether they were stored in the manifest's order.
    EXPECT_EQ(9, gather.Trigger);
    EXPECT_EQ(9, gather.Kind);
    EXPECT_EQ(0.5f, gather.Chance);
    EXPECT_EQ(1, gather.TargetSide);
    EXPECT_EQ(2, gather.Amount);
    EXPECT_EQ(9, heal.Trigger);
    EXPECT_EQ(11, heal.Kind);
    EXPECT_EQ(0.25f, heal.Chance);
    EXPECT_EQ(4, heal.Amount);
    EXPECT_EQ(-1, heal.Extra);
}

// The effect meshes are the engine's cube and quad as meshes of the content, and the
// smoothed-normal bake on an object drawing them gives every split corner of the cube
// its diagonal and the flat quad its normal.
TEST_F(GameContentBundleTest, TheEffectMeshesAreTheEnginesCubeAndQuadAndBakeTheirSharedCorners)
{
    using NuvroEngine::Vector3;
    ContentManifest manifest = Manifest();
    // The cube has 24 vertices and not 8, because each of its 8 corners is stored three times,
    // once for each face that meets there. Each mesh is baked in mode 1 first and then in mode 0,
    // and the two give colours of different length, so colours left from the earlier bake would
    // fail the later one.
    const struct
    {
        const char* key;
        const char* name;
        int32_t vertices;
        int32_t mode;
    } cases[] = {
        {"ability-effects.cube-mesh", "Cube", 24, 1},
        {"ability-effects.cube-mesh", "Cube", 24, 0},
        {"ability-effects.quad-mesh", "Quad", 4, 1},
        {"ability-effects.quad-mesh", "Quad", 4, 0},
    };
    for (const auto& c : cases)
    {
        const std::string what = std::string(c.name) + " mode " + std::to_string(c.mode);
        Ref<NuvroEngine::Mesh> mesh = NuvroEngine::Resources::Load<NuvroEngine::Mesh>(System::String::New(manifest.Text(c.key)));
        ASSERT_NE(mesh.Get(), nullptr) << what;
        EXPECT_EQ(c.name, mesh->name()->ToUtf8());
        Ref<NuvroEngine::GameObject> holder = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("outline"));
        // The mesh has to be on the object before Bake, which is given no mesh of its own. It is
        // set as the shared mesh, so the baked colours end up on the loaded mesh itself, and that
        // is where they are read below.
        holder->AddComponent<NuvroEngine::MeshFilter>()->set_sharedMesh(mesh.Get());
        Ref<Game::AbilityEffects::SmoothNormalColors> baker = holder->AddComponent<Game::AbilityEffects::SmoothNormalColors>();
        baker->Mode = c.mode;
        baker->Bake();

        const NuvroEngine::Mesh::ArrayRef<Vector3> positions = mesh->vertices();
        const NuvroEngine::Mesh::ArrayRef<NuvroEngine::Color> colors = mesh->colors();
        ASSERT_EQ(c.vertices, positions->Length()) << what;
        // One colour for each vertex, so the same index can be used for both arrays in the loop.
        ASSERT_EQ(c.vertices, colors->Length()) << what;
        for (int32_t v = 0; v < c.vertices; ++v)
        {
            const Vector3 p = (*positions.Get())[v];
            // A cube corner at (±0.5, ±0.5, ±0.5) joins three faces: its diagonal, about
            // (±0.5, ±0.5, ±0.5) stretched; the quad's vertices share its one normal, -z.
            const Vector3 direction = c.vertices == 24 ? Vector3::Normalize(p) : Vector3{0.0f, 0.0f, -1.0f};
            // Mode 0 keeps unit length. Mode 1 gives the quad length 0.5, and the cube 0.5 /
            // 0.57735027, about 0.866: each part of a unit diagonal is 0.577, so each channel
            // becomes 0.866 * 0.577 = 0.5, the corner's own position.
            const Vector3 expected = direction * (c.mode == 1 ? (c.vertices == 24 ? 0.5f / 0.57735027f : 0.5f) : 1.0f);
            // The direction is stored as it is, x, y and z in red, green and blue, with its sign:
            // the quad in mode 0 has blue at -1. Colours clamped to 0..1 would lose half of the
            // directions.
            const NuvroEngine::Color color = (*colors.Get())[v];
            EXPECT_NEAR(expected.x, color.r, 1e-5f) << what << " vertex " << v;
            EXPECT_NEAR(expected.y, color.g, 1e-5f) << what << " vertex " << v;
            EXPECT_NEAR(expected.z, color.b, 1e-5f) << what << " vertex " << v;
            if (c.vertices == 24)
            {
                // Guards the assumption behind the expected direction: a corner's position points
                // along its diagonal only if the cube is centred on the origin with sides of 1.
                EXPECT_EQ(0.5f, std::fabs(p.x)) << "a corner of the unit cube";
            }
        }
        // Removes the object at once, so each case bakes on a fresh one and none is left over for
        // the next. The mesh belongs to the bundle and is not destroyed with it.
        NuvroEngine::Object::DestroyImmediate(holder.Get());
    }
}
// The versus hub's catalogs as the registry loads them on first use: the battle modes at
// their catalog's defaults, found by ids and by key, and the team bonuses choosing the
// complete pair over the partial trio set, the trio once complete.
TEST_F(GameContentBundleTest, TheVersusCatalogsHoldTheManifestsModesAndBonuses)
{
    Ref<AssetRegistry> registry = AssetRegistry::Instance();
    Ref<Game::Figures::BattleModeCatalog> modes = registry->BattleModeCatalog();
    ASSERT_NE(modes.Get(), nullptr);
    EXPECT_EQ(30, modes->BonusXp);
    EXPECT_EQ(8, modes->CpuLevelMin);
    EXPECT_EQ(13, modes->CpuLevelMax);
    ASSERT_EQ(3, modes->Modes->Count());
    Ref<Game::Figures::BattleModeCatalog::IdList> ids = ScriptRuntime::New<Game::Figures::BattleModeCatalog::IdList>();
    // 99 belongs to no mode and stands in the middle on purpose. The result keeps one place for
    // each id asked for, with a null for the unknown one, so mode 4 stays at index 2 and does not
    // move up.
    for (int32_t id : {3, 99, 4})
        ids->Add(id);
    Ref<Game::Figures::BattleModeCatalog::ModeList> found = modes->FindByIds(ids);
    ASSERT_EQ(3, found->Count());
    ASSERT_NE((*found.Get())[0].Get(), nullptr);
    EXPECT_EQ("Quick Match", (*found.Get())[0]->Title()->ToUtf8());
    EXPECT_EQ(nullptr, (*found.Get())[1].Get());
    EXPECT_EQ(4, (*found.Get())[2]->Id());
    // Compared by id, to show which mode was taken where a key leads to more than one.
    EXPECT_EQ(3, modes->FindByKey(1)->Id()) << "the first mode of the key";

    Ref<Game::Figures::TeamBonusCatalog> bonuses = registry->TeamBonusCatalog();
    ASSERT_NE(bonuses.Get(), nullptr);
    ASSERT_EQ(3, bonuses->Bonuses()->Count());
    EXPECT_EQ(3, bonuses->LastId);
    Game::Figures::TestFigures figures;
    struct Case
    {
        std::vector<int32_t> team;
        int32_t statKind;
        // {40, 42} is two thirds of the trio and gets its partial bonus, stat 1 by 2. {42, 43} is
        // also part of the trio but a complete pair, and the pair's stat 3 wins. With all three
        // the trio gives 5. {41, 44} matches nothing: the value 0 says so, since stat kind 0 is
        // also that of the pair {40, 41}.
        int32_t value;
    } cases[] = {{{40, 41}, 0, 2}, {{40, 42}, 1, 2}, {{42, 43}, 3, 2}, {{40, 42, 43}, 1, 5}, {{41, 44}, 0, 0}};
    for (const Case& c : cases)
    {
        Ref<Game::Figures::TeamBonusCatalog::FigureList> team = ScriptRuntime::New<Game::Figures::TeamBonusCatalog::FigureList>();
        // The numbering starts again for each team; within a team each owned figure gets its own
        // number, so no two can be taken for the same one.
        int32_t uid = 1;
        for (int32_t id : c.team)
            team->Add(figures.Owned(figures.Definition(id), uid++));
        Ref<Game::Figures::TeamBonusResult> result = bonuses->Evaluate(team);
        EXPECT_EQ(c.value, result->Value) << c.team.size() << " figures from " << c.team[0];
        EXPECT_EQ(c.statKind, result->StatKind) << c.team.size() << " figures from " << c.team[0];
    }
    // Let go only after the last team was evaluated, since the teams are made of figures this
    // helper gave out.
    figures.Clear();

    // Only the first word of the manifest's text is the path of the level table; what follows it
    // is not needed here.
    std::istringstream levels(Manifest().Text("versus.cpu-levels"));
    std::string levelsPath;
    levels >> levelsPath;
    Ref<NuvroEngine::Object> table = NuvroEngine::Resources::Load(System::String::New(levelsPath));
    // The cast gives null both when nothing was loaded and when the asset is of another class, so
    // the one ASSERT covers both. The plain pointer stays good because table still holds the
    // object.
    auto* loot = dynamic_cast<Game::Figures::LootTable*>(table.Get());
    ASSERT_NE(loot, nullptr) << levelsPath;
    EXPECT_EQ(20, loot->Levels->Count());
}
} // namespace
