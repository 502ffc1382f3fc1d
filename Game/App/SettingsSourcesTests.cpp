// What the battle reads of the settings asset through the tuning the application layer
// installs: each setting's value as the asset holds it, the announcer voices by index, and
// a knock-out in a battle handing out the batteries the settings give; the map's swipe
// sounds through the map's tuning.

#include <gtest/gtest.h>

#include "Game/App/AssetRegistry.h"
#include "Game/App/SharedConfig.h"
#include "Game/Battle/BatteryPickup.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Map/MapTuning.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Battle::AnnouncerVoiceSet;
using Game::Battle::BattleTuning;
using ScriptRuntime::Ref;

// Puts a new settings asset where the registry looks for it, while the tuning under test is the
// one installed when the program loaded. The tests change the asset and read the change back
// through that tuning.
class SettingsTuningTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        // The base fixture comes first and the internal calls are registered before the asset is
        // created. The registry's statics are reset before the asset is added, so that nothing
        // found in an earlier test is carried over.
        RegisterScriptableObjectInternalCalls();
        Game::Core::TestResourceTable::Install();
        Game::Core::AssetRegistry::ResetStatics();
        m_Settings = Game::Core::TestResourceTable::Add<Game::Core::GameSettings>(Game::Core::AssetRegistry::kGameSettingsPath);
        ASSERT_NE(nullptr, m_Settings.Get());
    }
    void TearDown() override
    {
        // The test's own reference goes first, then the table's and the registry's, and the base
        // fixture ends last, so no reference to the asset is held here past that point.
        m_Settings = nullptr;
        Game::Core::TestResourceTable::Clear();
        Game::Core::AssetRegistry::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    static Ref<AnnouncerVoiceSet> Voice()
    {
        Ref<AnnouncerVoiceSet> voice = ScriptRuntime::New<AnnouncerVoiceSet>();
        voice->ctor();
        return voice;
    }

    // The same object the registry hands out, so writing a field here changes what the tuning
    // returns.
    Ref<Game::Core::GameSettings> m_Settings;
};

TEST_F(SettingsTuningTest, TheBattleReadsTheKnockOutSwapOneHitOpeningAndRearrangeSettingsOfTheAsset)
{
    BattleTuning& tuning = BattleTuning::Current();
    // Each row holds a setting's stored name, its value in a new asset, how to read it through the
    // tuning, how to change it and the value expected then. Whole numbers and flags are turned
    // into floats so that one table can hold them all; a flag reads as 0 or 1.
    const struct
    {
        // The name the field is stored under, not the tuning's method. That is why the last row
        // says AbilityBarLimit while it reads AbilityRearrangeCost.
        const char* setting;
        float asNew;
        float (*read)(BattleTuning&);
        void (*set)(Game::Core::GameSettings&);
        float afterSet;
    } cases[] = {
        {"KnockoutBatteryCount", 0.0f, [](BattleTuning& t) { return static_cast<float>(t.KnockoutBatteryCount()); },
         [](Game::Core::GameSettings& s) { s.m_KnockoutBatteryCount = 3; }, 3.0f},
        {"SwapEmptiesMeter", 0.0f, [](BattleTuning& t) { return t.SwapEmptiesMeter() ? 1.0f : 0.0f; },
         [](Game::Core::GameSettings& s) { s.m_SwapEmptiesMeter = true; }, 1.0f},
        {"OneHealthOpponents", 0.0f, [](BattleTuning& t) { return t.OneHealthOpponents() ? 1.0f : 0.0f; },
         [](Game::Core::GameSettings& s) { s.m_OneHealthOpponents = true; }, 1.0f},
        {"OpeningMeterFill", 0.0f, [](BattleTuning& t) { return t.OpeningMeterFill(); },
         [](Game::Core::GameSettings& s) { s.m_OpeningMeterFill = 0.35f; }, 0.35f},
        {"AbilityBarLimit", 500.0f, [](BattleTuning& t) { return static_cast<float>(t.AbilityRearrangeCost()); },
         [](Game::Core::GameSettings& s) { s.m_AbilityBarLimit = 650; }, 650.0f},
    };
    for (const auto& c : cases)
    {
        // The new asset's value has to be read before the setter runs. In the last row this reads
        // 500, and 650 after the change, which shows that the value comes from the asset and is
        // not a constant.
        EXPECT_FLOAT_EQ(c.asNew, c.read(tuning)) << c.setting << " of a new asset";
        c.set(*m_Settings.Get());
        EXPECT_FLOAT_EQ(c.afterSet, c.read(tuning)) << c.setting;
        // Looks the field up by name in the script class, so a setting that the getter can read
        // but that is not registered under this name fails here.
        EXPECT_NE(nullptr, ScriptRuntime::FindField(ScriptRuntime::ClassOf<Game::Core::GameSettings>(), c.setting)) << c.setting << " is stored with the asset";
    }
}

TEST_F(SettingsTuningTest, AnnouncerVoicesAreTheListsEntriesByIndexAndNoneOutsideIt)
{
    BattleTuning& tuning = BattleTuning::Current();
    EXPECT_EQ(nullptr, tuning.AnnouncerVoice(0).Get()) << "a new asset holds no voices";
    EXPECT_EQ(nullptr, tuning.DefaultAnnouncerVoice().Get());
    Ref<AnnouncerVoiceSet> first = Voice();
    Ref<AnnouncerVoiceSet> second = Voice();
    Ref<AnnouncerVoiceSet> fallback = Voice();
    m_Settings->m_AnnouncerVoices->Add(first);
    m_Settings->m_AnnouncerVoices->Add(second);
    m_Settings->m_DefaultAnnouncerVoice = fallback;
    // With two voices in the list, 2 is the first index past the end and -1 the first before the
    // start. Both have to give null and not the default voice, which is already set at this point.
    const struct
    {
        int32_t index;
        AnnouncerVoiceSet* expected;
    } cases[] = {{0, first.Get()}, {1, second.Get()}, {2, nullptr}, {-1, nullptr}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, tuning.AnnouncerVoice(c.index).Get()) << c.index;
    EXPECT_EQ(fallback.Get(), tuning.DefaultAnnouncerVoice().Get());
    // Index 0 was valid a moment ago, so a null here comes from the missing list and not from the
    // index.
    m_Settings->m_AnnouncerVoices = nullptr;
    EXPECT_EQ(nullptr, tuning.AnnouncerVoice(0).Get()) << "without a list";
    EXPECT_NE(nullptr, ScriptRuntime::FindField(ScriptRuntime::ClassOf<Game::Core::GameSettings>(), "AnnouncerVoices"));
    EXPECT_NE(nullptr, ScriptRuntime::FindField(ScriptRuntime::ClassOf<Game::Core::GameSettings>(), "DefaultAnnouncerVoice"));
}
TEST_F(SettingsTuningTest, TheMapsVoiceChanceIsTheAssetsAndEveryLineWithoutAnAsset)
{
    Game::Map::MapTuning* tuning = Game::Map::MapTuning::Installed();
    ASSERT_NE(nullptr, tuning);
    // The first and the last check both expect 1 but reach it by different ways: here it is the
    // value a new asset holds, at the end the tuning's own fallback. The 0.25 between them shows
    // that the asset is really read.
    EXPECT_FLOAT_EQ(1.0f, tuning->VoiceLineChance()) << "a new asset";
    m_Settings->m_VoiceChance = 0.25f;
    EXPECT_FLOAT_EQ(0.25f, tuning->VoiceLineChance());
    EXPECT_NE(nullptr, ScriptRuntime::FindField(ScriptRuntime::ClassOf<Game::Core::GameSettings>(), "VoiceChance")) << "stored with the asset";
    // The table is emptied and the registry reset so that the lookup starts afresh and finds
    // nothing. The object itself still lives through m_Settings, which the tuning does not see.
    Game::Core::TestResourceTable::Clear();
    Game::Core::AssetRegistry::ResetStatics();
    EXPECT_FLOAT_EQ(1.0f, tuning->VoiceLineChance()) << "no asset";
}

TEST_F(SettingsTuningTest, TheMapsSwipeSoundsAreTheAssetsListAndNoneWithoutAnAsset)
{
    Game::Map::MapTuning* tuning = Game::Map::MapTuning::Installed();
    ASSERT_NE(nullptr, tuning);
    // The list is empty for three different reasons in this test: a new asset with no names, an
    // asset whose list is null and no asset at all. Each takes its own way through SwipeSounds.
    EXPECT_TRUE(tuning->SwipeSounds().empty()) << "a new asset lists none";
    m_Settings->m_SwipeSounds->Add(System::String::New("SwipeA"));
    m_Settings->m_SwipeSounds->Add(System::String::New("SwipeB"));
    EXPECT_EQ((std::vector<std::string>{"SwipeA", "SwipeB"}), tuning->SwipeSounds());
    EXPECT_NE(nullptr, ScriptRuntime::FindField(ScriptRuntime::ClassOf<Game::Core::GameSettings>(), "SwipeSounds")) << "stored with the asset";
    m_Settings->m_SwipeSounds = nullptr;
    EXPECT_TRUE(tuning->SwipeSounds().empty()) << "an asset stored without the list";
    Game::Core::TestResourceTable::Clear();
    Game::Core::AssetRegistry::ResetStatics();
    EXPECT_TRUE(tuning->SwipeSounds().empty()) << "no asset";
}

TEST_F(SettingsTuningTest, AMapPlacesPrefabAndStageAreItsSharedEntrysAndNoneWithoutOne)
{
    Game::Map::MapTuning* tuning = Game::Map::MapTuning::Installed();
    ASSERT_NE(nullptr, tuning);
    // A marker value: it has to survive the failed call, which shows that the path is written only
    // on success.
    std::string path = "kept";
    EXPECT_FALSE(tuning->LocationPrefabPath(8, path)) << "no shared configuration";
    EXPECT_EQ(nullptr, tuning->LocationStage(8).Get());
    EXPECT_EQ("kept", path);

    // Added after lookups that found nothing and without a reset, so the checks below also need
    // the earlier miss not to be remembered.
    Ref<Game::Core::SharedConfig> config = Game::Core::TestResourceTable::Add<Game::Core::SharedConfig>(Game::Core::AssetRegistry::kSharedConfigPath);
    config->entries = ScriptRuntime::New<System::Collections::Generic::List<Ref<Game::Core::SharedConfigEntry>>>();
    Ref<Game::Core::SharedConfigEntry> entry = ScriptRuntime::New<Game::Core::SharedConfigEntry>();
    // The number GetEntry compares with, so id 8 finds this entry and id 9 finds none.
    entry->number = 8;
    config->entries->Add(entry);
    EXPECT_TRUE(tuning->LocationPrefabPath(8, path));
    // The marker is gone: the call succeeded and wrote the entry's missing path as an empty
    // string.
    EXPECT_EQ("", path) << "a new entry names no prefab";
    EXPECT_EQ(nullptr, tuning->LocationStage(8).Get()) << "a new entry has no presets";
    EXPECT_FALSE(tuning->LocationPrefabPath(9, path)) << "no entry of the id";

    entry->prefabPath = System::String::New("Locations/Encounter");
    Ref<Game::Map::MapLocationPreset> first = ScriptRuntime::New<Game::Map::MapLocationPreset>();
    first->Stage = ScriptRuntime::New<Game::Map::MapLocationStage>();
    Ref<Game::Map::MapLocationPreset> second = ScriptRuntime::New<Game::Map::MapLocationPreset>();
    second->Stage = ScriptRuntime::New<Game::Map::MapLocationStage>();
    // Both presets have a stage of their own, so the check below can tell the first from the
    // second; the order of these two calls decides the result.
    entry->locationPresets->Add(first);
    entry->locationPresets->Add(second);
    EXPECT_TRUE(tuning->LocationPrefabPath(8, path));
    EXPECT_EQ("Locations/Encounter", path);
    EXPECT_EQ(first->Stage.Get(), tuning->LocationStage(8).Get()) << "the first preset's stage";
    for (const char* field : {"prefabPath", "locationPresets"})
        EXPECT_NE(nullptr, ScriptRuntime::FindField(ScriptRuntime::ClassOf<Game::Core::SharedConfigEntry>(), field)) << "stored with the asset: " << field;
}

// The timed tasks' pause is the settings' (0 without them); a place's name is its entry's
// display key's text, or its plain name while the key is empty, and none without an entry.
TEST_F(SettingsTuningTest, TheTaskPauseIsTheSettingsAndAPlacesNameIsItsEntrysKeyTextOrName)
{
    Game::Map::MapTuning* tuning = Game::Map::MapTuning::Installed();
    ASSERT_NE(nullptr, tuning);
    m_Settings->m_TaskPause = 4.5f;
    EXPECT_FLOAT_EQ(4.5f, tuning->TaskPauseSeconds());
    EXPECT_NE(nullptr, ScriptRuntime::FindField(ScriptRuntime::ClassOf<Game::Core::GameSettings>(), "TaskPause")) << "stored with the asset";

    // Supplies the one text the key below stands for, so that a name found by key differs from the
    // plain name by more than its source.
    Game::Core::TestLocalizationHost host;
    host.AddTable("EN", "Common", "<texts><entry key='place_harbour'>The harbour</entry></texts>");
    host.Install();
    std::string name = "kept";
    EXPECT_FALSE(tuning->PlaceName(8, name)) << "no shared configuration";
    EXPECT_EQ("kept", name);
    Ref<Game::Core::SharedConfig> config = Game::Core::TestResourceTable::Add<Game::Core::SharedConfig>(Game::Core::AssetRegistry::kSharedConfigPath);
    config->entries = ScriptRuntime::New<System::Collections::Generic::List<Ref<Game::Core::SharedConfigEntry>>>();
    Ref<Game::Core::SharedConfigEntry> entry = ScriptRuntime::New<Game::Core::SharedConfigEntry>();
    entry->number = 8;
    entry->name = System::String::New("Harbour");
    config->entries->Add(entry);
    EXPECT_FALSE(tuning->PlaceName(9, name)) << "no entry of the id";
    // Asserted rather than expected, since the name compared next means something only if the call
    // wrote it.
    ASSERT_TRUE(tuning->PlaceName(8, name));
    EXPECT_EQ("Harbour", name);
    // The plain name stays set, so the result shows that the key comes before it.
    entry->displayNameKey = System::String::New("place_harbour");
    ASSERT_TRUE(tuning->PlaceName(8, name));
    EXPECT_EQ("The harbour", name);

    // The pause was 4.5 while the asset was there; without it the tuning falls back to 0.
    Game::Core::TestResourceTable::Clear();
    Game::Core::AssetRegistry::ResetStatics();
    EXPECT_FLOAT_EQ(0.0f, tuning->TaskPauseSeconds()) << "no settings asset";
}

// The code-built battle with the application layer's tuning in place of the test one,
// over a settings asset the test sets.
class SettingsKnockoutTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        // Drops the base fixture's own tuning so that the battle reads its values through the
        // installed one, and so from m_Settings.
        m_Tuning.reset();
        Game::Core::TestResourceTable::Install();
        Game::Core::AssetRegistry::ResetStatics();
        m_Settings = Game::Core::TestResourceTable::Add<Game::Core::GameSettings>(Game::Core::AssetRegistry::kGameSettingsPath);
        ASSERT_NE(nullptr, m_Settings.Get());
    }
    void TearDown() override
    {
        // The spawned pickups join the base fixture's list of made objects before its TearDown
        // runs. There may be no spawner, as when a round gives no batteries, hence the null check.
        if (Ref<Game::Battle::TokenSpawner> spawner = Game::Battle::TokenSpawner::Existing(); spawner != nullptr)
            for (const GameObjectRef& spawned : spawner->m_Spawned)
                m_Made.push_back(spawned);
        m_Settings = nullptr;
        Game::Core::TestResourceTable::Clear();
        Game::Core::AssetRegistry::ResetStatics();
        BattleVisualsTest::TearDown();
    }

    Ref<Game::Core::GameSettings> m_Settings;
};

TEST_F(SettingsKnockoutTest, AKnockOutHandsOutTheBatteriesTheSettingsGive)
{
    // None, one and several batteries; the pool made below holds 3, enough for the largest count.
    for (int32_t count : {0, 1, 3})
    {
        SCOPED_TRACE(count);
        {
            // The block around this round ends the local references before the TearDown below it
            // runs.
            BuildVisualBattle(2, 1);
            ASSERT_NE(nullptr, BattleTuning::Installed()) << "the application layer's tuning";
            m_Settings->m_KnockoutBatteryCount = count;
            m_FirstGauge->set_IsSetUp(true);
            GameObjectRef battery = Made(Game::Battle::TokenSpawner::kBatteryPickupName);
            battery->SetActive(false);
            battery->AddComponent<Game::Battle::BatteryPickup>();
            Game::Core::ObjectPool::Instance()->CreatePool(battery, 3);
            (*m_Battle->m_FirstTeam.Get())[0]->CurrentHealth = 0;

            m_Battle->HandleDefeat((*m_Battle->m_FirstTeam.Get())[0], false);
            Ref<Game::Battle::TokenSpawner> spawner = Game::Battle::TokenSpawner::Existing();
            // A missing spawner counts as 0 spawned, so the round with no batteries passes whether
            // or not a spawner was made.
            EXPECT_EQ(static_cast<size_t>(count), spawner != nullptr ? spawner->SpawnedCount() : 0u);
            spawner = nullptr;
        }
        // Each round gets a fresh fixture, so batteries of one count are not added to the next.
        // Ending with SetUp leaves the fixture ready for the TearDown that the test framework runs
        // itself.
        TearDown();
        SetUp();
    }
}
} // namespace
