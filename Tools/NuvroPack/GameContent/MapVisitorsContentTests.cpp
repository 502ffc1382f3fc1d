// The map's visitors in the default bundle the build writes: the catalogue loads at the
// spawner's path with its six characters, each found by its entry id with the looks the
// manifest gives it, their conditions and replace keys.

#include <gtest/gtest.h>

#include <string>

#include "Game/App/AssetRegistry.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Missions/Model/MissionList.h"
#include "Game/Missions/MapHub/VisitorSpawner.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace
{
using ScriptRuntime::Ref;

class MapVisitorsContentTest : public DefaultBundleTest
{
protected:
    void ResetGameStatics() override
    {
        Game::Core::AssetRegistry::ResetStatics();
        Game::Core::LocalizationService::SetHost(nullptr);
    }
};

TEST_F(MapVisitorsContentTest, TheCatalogueHoldsSixCharactersWithTheirLooks)
{
    Ref<Game::Missions::CharacterCatalog> catalog =
        NuvroEngine::Resources::Load<Game::Missions::CharacterCatalog>(System::String::New(Game::Missions::VisitorSpawner::kCatalogPath));
    ASSERT_NE(nullptr, catalog.Get());
    EXPECT_EQ(6, catalog->entries->Count());
    for (int32_t i = 0; i < catalog->entries->Count(); ++i)
    {
        const Ref<Game::Missions::CharacterEntry>& character = (*catalog->entries)[i];
        EXPECT_EQ(character.Get(), catalog->FindByEntryId(character->entryId).Get());
        EXPECT_GE(character->appearances->Count(), 1) << "entry " << character->entryId;
        EXPECT_FALSE(System::String::Utf8Of(character->objectName).empty());
    }
    EXPECT_EQ(nullptr, catalog->FindByEntryId(999).Get());

    // The guide (character 5) may stand in several places; the grocer's evening look takes
    // the place of his morning one once the harbour delivery is finished.
    const Ref<Game::Missions::CharacterEntry> guide = catalog->FindByEntryId(5);
    ASSERT_NE(nullptr, guide.Get());
    EXPECT_EQ(Game::Missions::VisitorSpawner::kEverywhereCharacter, guide->characterId);
    const Ref<Game::Missions::CharacterEntry> grocer = catalog->FindByEntryId(2);
    ASSERT_NE(nullptr, grocer.Get());
    ASSERT_EQ(2, grocer->appearances->Count());
    const Ref<Game::Missions::VisitorAppearance>& evening = (*grocer->appearances)[1];
    EXPECT_EQ("GrocerEvening", System::String::Utf8Of(evening->appearanceKey));
    EXPECT_EQ("GrocerMorning", System::String::Utf8Of(evening->replaceKey));
    EXPECT_EQ(2, evening->dayHalf);
    EXPECT_EQ(16, evening->trigger->requiredFinishedId);
    EXPECT_EQ(1, evening->trigger->finishedDelayDays);
    EXPECT_TRUE((*grocer->appearances)[0]->trigger->priority);
}

TEST_F(MapVisitorsContentTest, TheQuestPickupsMissionsAreListed)
{
    Ref<Game::Core::MissionList> missions = Game::Core::AssetRegistry::Instance()->MissionList();
    ASSERT_NE(nullptr, missions.Get());
    const struct
    {
        int32_t id;
        int32_t kind;
        const char* key;
    } listed[] = {{12, Game::Missions::MissionKind::kCollectPickups, "Shell"}, {30, Game::Missions::MissionKind::kCountedEvent, "LighthouseVisit"}};
    for (const auto& mission : listed)
    {
        ASSERT_TRUE(missions->Contains(mission.id)) << mission.id;
        EXPECT_EQ(mission.kind, missions->GetMission(mission.id)->kind);
        EXPECT_EQ(mission.key, System::String::Utf8Of(missions->GetMission(mission.id)->progressKey));
    }
}
} // namespace
