// The asset registry over a test resource table behind the engine's load call: one
// load per asset however often it is read, a missing asset tried again on every read,
// a destroyed one loaded again, and the preload of the nineteen start-up assets in
// order, once.

#include "Game/App/AssetRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Services/TestResourceTable.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Core::AssetRegistry;
using ScriptRuntime::Ref;

// Gives each test an empty resource table and no registry, so load counts start at zero and no
// asset is carried over from the test before.
class AssetRegistryTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the steps below build on its script environment.
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        Game::Core::TestResourceTable::Install();
        // The registry lives in a static, so one left by other code in the same process would
        // still hold its assets and spoil the load counts.
        AssetRegistry::ResetStatics();
    }
    void TearDown() override
    {
        // Undoes SetUp with the base last, so the table and the registry let go of their objects
        // while the script environment is still there.
        Game::Core::TestResourceTable::Clear();
        AssetRegistry::ResetStatics();
        ScriptLoopTest::TearDown();
    }

    // Puts an object of the asset's class under the path and returns it, so a test can check by
    // pointer that the registry hands out that very object and not an equal one.
    template<typename T>
    static Ref<T> AddResource(const char* path)
    {
        return Game::Core::TestResourceTable::Add<T>(path);
    }
    // Counts the load calls made for the path, including those that found nothing, which is what
    // lets the missing asset test count its retries.
    static int LoadsOf(const char* path) { return Game::Core::TestResourceTable::LoadsOf(path); }
};

// Covers both levels of caching: the registry behind Instance() and the asset behind its accessor.
TEST_F(AssetRegistryTest, TheRegistryIsMadeOnceAndEachAssetLoadsOnce)
{
    Ref<AssetRegistry> registry = AssetRegistry::Instance();
    ASSERT_NE(nullptr, registry.Get());
    EXPECT_EQ(registry.Get(), AssetRegistry::Instance().Get());
    // Checked before any accessor runs, so a load made while constructing the registry would show
    // up here.
    EXPECT_TRUE(Game::Core::TestResourceTable::Loads().empty()) << "making the registry loads nothing";

    Ref<Game::Core::GameSettings> settings = AddResource<Game::Core::GameSettings>(AssetRegistry::kGameSettingsPath);
    EXPECT_EQ(settings.Get(), registry->GameSettings().Get());
    EXPECT_EQ(settings.Get(), registry->GameSettings().Get());
    // Two reads and one load: the second read was answered from the field.
    EXPECT_EQ(1, LoadsOf(AssetRegistry::kGameSettingsPath));
}

// A missing resource must not be cached as missing, so that one which appears later is still
// found.
TEST_F(AssetRegistryTest, AMissingAssetIsNoneAndIsTriedAgainOnEveryRead)
{
    Ref<AssetRegistry> registry = AssetRegistry::Instance();
    EXPECT_EQ(nullptr, registry->MapConfig().Get());
    EXPECT_EQ(nullptr, registry->MapConfig().Get());
    // Each of the two reads found the field empty and asked the resources again.
    EXPECT_EQ(2, LoadsOf(AssetRegistry::kMapConfigPath));

    Ref<Game::Core::MapConfig> config = AddResource<Game::Core::MapConfig>(AssetRegistry::kMapConfigPath);
    EXPECT_EQ(config.Get(), registry->MapConfig().Get());
    // The two failed loads plus the one that found the new resource make three.
    EXPECT_EQ(3, LoadsOf(AssetRegistry::kMapConfigPath));
}

// Destroying an asset leaves the registry's field referring to a dead object, which a plain null
// test would go on returning.
TEST_F(AssetRegistryTest, ADestroyedAssetLoadsAgain)
{
    Ref<AssetRegistry> registry = AssetRegistry::Instance();
    Ref<Game::Core::CpuOpponentConfig> first = AddResource<Game::Core::CpuOpponentConfig>(AssetRegistry::kCpuOpponentConfigPath);
    EXPECT_EQ(first.Get(), registry->CpuOpponentConfig().Get());
    // The registry is not told of this; it has to notice on the next read.
    NuvroEngine::Object::DestroyImmediate(first.Get(), true);

    // A new object under the same path, so the pointer check below can tell a fresh load from the
    // old reference.
    Ref<Game::Core::CpuOpponentConfig> second = AddResource<Game::Core::CpuOpponentConfig>(AssetRegistry::kCpuOpponentConfigPath);
    EXPECT_EQ(second.Get(), registry->CpuOpponentConfig().Get());
    // One load for the first object and one for its replacement; the destroyed object did not pass
    // as a cached one.
    EXPECT_EQ(2, LoadsOf(AssetRegistry::kCpuOpponentConfigPath));
}

// Fixes which assets the preload loads and in which order, and that it adds nothing when run
// again.
TEST_F(AssetRegistryTest, PreloadLoadsTheStartUpAssetsInOrderAndASecondRunNothing)
{
    // Written out by hand in the order of PreloadAll's calls, which differs from the order of the
    // fields: the mission list, for example, is second among the fields and sixth here.
    const std::vector<std::string> order = {
        AssetRegistry::kFigureCatalogPath,    AssetRegistry::kAbilityCatalogPath,     AssetRegistry::kItemCatalogPath,
        AssetRegistry::kVersusRandomListPath, AssetRegistry::kGameSettingsPath,       AssetRegistry::kMissionListPath,
        AssetRegistry::kShopCatalogPath,      AssetRegistry::kSharedConfigPath,       AssetRegistry::kAchievementConfigPath,
        AssetRegistry::kSkinCatalogPath,      AssetRegistry::kDailyMissionPoolPath,   AssetRegistry::kDailyRewardConfigPath,
        AssetRegistry::kMapPieceSettingsPath, AssetRegistry::kMapConfigPath,          AssetRegistry::kCpuOpponentConfigPath,
        AssetRegistry::kStatusEffectCatalogPath, AssetRegistry::kRankTablePath,       AssetRegistry::kRandomChoiceAssetPath,
        AssetRegistry::kOnlineSettingsPath,
    };
    // Catches an entry lost or added in the list above before the longer comparison is made.
    ASSERT_EQ(19u, order.size());
    // All nineteen resources must exist for the second run to load nothing; a missing one would be
    // tried again and appear twice in the record.
    AddResource<Game::Core::FigureCatalog>(AssetRegistry::kFigureCatalogPath);
    AddResource<Game::Core::AbilityCatalog>(AssetRegistry::kAbilityCatalogPath);
    AddResource<Game::Core::ItemCatalog>(AssetRegistry::kItemCatalogPath);
    AddResource<Game::Core::VersusRandomList>(AssetRegistry::kVersusRandomListPath);
    AddResource<Game::Core::GameSettings>(AssetRegistry::kGameSettingsPath);
    AddResource<Game::Core::MissionList>(AssetRegistry::kMissionListPath);
    AddResource<Game::Core::ShopCatalog>(AssetRegistry::kShopCatalogPath);
    AddResource<Game::Core::SharedConfig>(AssetRegistry::kSharedConfigPath);
    AddResource<Game::Core::AchievementConfig>(AssetRegistry::kAchievementConfigPath);
    AddResource<Game::Core::SkinCatalog>(AssetRegistry::kSkinCatalogPath);
    AddResource<Game::Core::NamedTextPairTable>(AssetRegistry::kDailyMissionPoolPath);
    AddResource<Game::Core::DailyRewardConfig>(AssetRegistry::kDailyRewardConfigPath);
    AddResource<Game::Core::MapPieceSettings>(AssetRegistry::kMapPieceSettingsPath);
    AddResource<Game::Core::MapConfig>(AssetRegistry::kMapConfigPath);
    AddResource<Game::Core::CpuOpponentConfig>(AssetRegistry::kCpuOpponentConfigPath);
    AddResource<Game::Core::StatusEffectCatalog>(AssetRegistry::kStatusEffectCatalogPath);
    AddResource<Game::Core::RangeTable>(AssetRegistry::kRankTablePath);
    AddResource<Game::Core::RandomChoiceAsset>(AssetRegistry::kRandomChoiceAssetPath);
    AddResource<Game::Core::OnlineSettings>(AssetRegistry::kOnlineSettingsPath);
    // Not a start-up asset; it is there for the read at the end of the test.
    AddResource<Game::Core::MapObjectSettings>(AssetRegistry::kMapObjectSettingsPath);

    Ref<AssetRegistry> registry = AssetRegistry::Instance();
    registry->PreloadAll();
    // Comparing the whole record, not single counts, also catches a load of any asset outside the
    // list.
    EXPECT_EQ(order, Game::Core::TestResourceTable::Loads()) << "never the map objects, blind boxes or team selection";
    registry->PreloadAll();
    EXPECT_EQ(order, Game::Core::TestResourceTable::Loads()) << "a second run loads nothing";

    // An asset left out of the preload still loads through its accessor, and its count of one
    // shows that neither preload run had touched it.
    EXPECT_NE(nullptr, registry->MapObjectSettings().Get());
    EXPECT_EQ(1, LoadsOf(AssetRegistry::kMapObjectSettingsPath));
}

// Only the arena resource is added, so the preload's own loads all find nothing here; that does
// not matter, as only the arena path is counted.
TEST_F(AssetRegistryTest, TheArenaCatalogIsLeftOutOfThePreloadAndLoadsOnItsFirstRead)
{
    Ref<Game::Battle::ArenaCatalog> arenas = AddResource<Game::Battle::ArenaCatalog>(AssetRegistry::kArenaCatalogPath);
    Ref<AssetRegistry> registry = AssetRegistry::Instance();
    registry->PreloadAll();
    // Loads that find nothing are counted too, so zero means that the preload never asked for the
    // path.
    EXPECT_EQ(0, LoadsOf(AssetRegistry::kArenaCatalogPath));
    EXPECT_EQ(arenas.Get(), registry->ArenaCatalog().Get());
    EXPECT_EQ(arenas.Get(), registry->ArenaCatalog().Get());
    EXPECT_EQ(1, LoadsOf(AssetRegistry::kArenaCatalogPath));
}

// The same check for the battle mode catalog: no load from the preload, then one load for two
// reads.
TEST_F(AssetRegistryTest, TheBattleModeCatalogIsLeftOutOfThePreloadAndLoadsOnItsFirstRead)
{
    Ref<Game::Figures::BattleModeCatalog> modes = AddResource<Game::Figures::BattleModeCatalog>(AssetRegistry::kBattleModeCatalogPath);
    Ref<AssetRegistry> registry = AssetRegistry::Instance();
    registry->PreloadAll();
    EXPECT_EQ(0, LoadsOf(AssetRegistry::kBattleModeCatalogPath));
    EXPECT_EQ(modes.Get(), registry->BattleModeCatalog().Get());
    EXPECT_EQ(modes.Get(), registry->BattleModeCatalog().Get());
    EXPECT_EQ(1, LoadsOf(AssetRegistry::kBattleModeCatalogPath));
}

// The same check for the team bonus catalog, which keeps it out of the start-up loads if the
// preload list grows.
TEST_F(AssetRegistryTest, TheTeamBonusCatalogIsLeftOutOfThePreloadAndLoadsOnItsFirstRead)
{
    Ref<Game::Figures::TeamBonusCatalog> bonuses = AddResource<Game::Figures::TeamBonusCatalog>(AssetRegistry::kTeamBonusCatalogPath);
    Ref<AssetRegistry> registry = AssetRegistry::Instance();
    registry->PreloadAll();
    EXPECT_EQ(0, LoadsOf(AssetRegistry::kTeamBonusCatalogPath));
    EXPECT_EQ(bonuses.Get(), registry->TeamBonusCatalog().Get());
    EXPECT_EQ(bonuses.Get(), registry->TeamBonusCatalog().Get());
    EXPECT_EQ(1, LoadsOf(AssetRegistry::kTeamBonusCatalogPath));
}
} // namespace
