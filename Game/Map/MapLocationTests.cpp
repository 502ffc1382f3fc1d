// A map place shown and hidden: the visual from its prefab (made once), the tap target,
// the children but the alert, the stand-in object and the controller's list of shown
// places; and the spots a place is put at by key.

#include "Game/Map/MapLocation.h"

#include <gtest/gtest.h>

#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Map/MapControllerTestSupport.h"
#include "Game/Map/MissionSpawnPoints.h"

namespace
{
using Game::Core::TestResourceTable;
using Game::Map::MapLocation;
using ScriptRuntime::Ref;

class MapLocationTest : public Game::Map::MapControllerTest
{
protected:
    void SetUp() override
    {
        MapControllerTest::SetUp();
        TestResourceTable::Install();
        Wake();
        Ref<NuvroEngine::GameObject> prefab = Make("Visual Prefab");
        Make(MapLocation::kAlertChildName, prefab);
        Make("Name Plate", prefab);
        TestResourceTable::AddObject("Locations/Harbour", prefab);
        m_Tuning->locationPrefabs[4] = "Locations/Harbour";

        Ref<NuvroEngine::GameObject> object = Make("Harbour");
        object->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Location = object->AddComponent<MapLocation>();
        m_Location->LocationId = 4;
        m_Child = Make("Shadow", object);
        m_Child->SetActive(false);
    }
    void TearDown() override
    {
        m_Child = nullptr;
        m_Location = nullptr;
        TestResourceTable::Clear();
        MapControllerTest::TearDown();
    }

    Ref<MapLocation> m_Location;
    Ref<NuvroEngine::GameObject> m_Child;
};

TEST_F(MapLocationTest, ShowingMakesTheVisualOnceAndJoinsTheShownPlacesOnce)
{
    ASSERT_NE(nullptr, m_Location->Button.Get()) << "taken from its own object at wake";
    m_Location->Button->set_enabled(false);
    m_Location->Show();
    Ref<NuvroEngine::GameObject> visual = m_Location->Visual;
    ASSERT_NE(nullptr, visual.Get());
    EXPECT_EQ(m_Location->transform().Get(), visual->transform()->parent().Get());
    EXPECT_TRUE(visual->activeSelf());
    ASSERT_NE(nullptr, m_Location->AlertObject.Get());
    EXPECT_EQ(MapLocation::kAlertChildName, System::String::Utf8Of(m_Location->AlertObject->name()));
    EXPECT_TRUE(m_Location->Button->enabled());
    EXPECT_TRUE(m_Child->activeSelf());

    m_Location->Show();
    EXPECT_EQ(visual.Get(), m_Location->Visual.Get()) << "made once";
    EXPECT_EQ(1, m_Context->ShownLocations->Count());
    EXPECT_EQ(1, TestResourceTable::LoadsOf("Locations/Harbour"));
}

TEST_F(MapLocationTest, HidingShowsTheStandInAndLeavesTheShownPlaces)
{
    Ref<Game::Map::MapLocationStage> stage = ScriptRuntime::New<Game::Map::MapLocationStage>();
    stage->AlternateObject = Make("Closed Shop");
    stage->AlternateObject->SetActive(false);
    m_Location->CurrentStage = stage;
    m_Location->Show();
    m_Location->AlertObject->SetActive(false);

    m_Location->Hide();
    EXPECT_FALSE(m_Location->Visual->activeSelf());
    EXPECT_TRUE(stage->AlternateObject->activeSelf());
    EXPECT_FALSE(m_Location->Button->enabled());
    EXPECT_FALSE(m_Child->activeSelf());
    EXPECT_EQ(0, m_Context->ShownLocations->Count());

    m_Location->Hide();
    EXPECT_EQ(0, m_Context->ShownLocations->Count()) << "hiding a hidden place changes nothing";
    m_Location->Show();
    EXPECT_FALSE(m_Location->AlertObject->activeSelf()) << "the alert is not one of the children a show turns on";
    EXPECT_TRUE(m_Location->Visual->activeSelf());
}

TEST_F(MapLocationTest, APrefabThatDoesNotLoadLeavesThePlaceWithoutAVisual)
{
    m_Location->LocationId = 5;
    m_Location->Show();
    EXPECT_EQ(nullptr, m_Location->Visual.Get());
    EXPECT_EQ(1, TestResourceTable::LoadsOf(MapLocation::kDefaultPrefabPath)) << "a place without an entry takes the default prefab";
    EXPECT_TRUE(m_Location->Button->enabled());
    EXPECT_EQ(1, m_Context->ShownLocations->Count());
    m_Location->Hide();
    EXPECT_EQ(0, m_Context->ShownLocations->Count());
}

TEST_F(MapLocationTest, ASpotIsFoundByItsExactKey)
{
    Ref<Game::Map::MissionSpawnPoints> spots = Make("Spots")->AddComponent<Game::Map::MissionSpawnPoints>();
    Ref<Game::Map::MissionSpawnPoint>* fields[] = {&spots->Spot1, &spots->Spot2, &spots->Spot3, &spots->Spot4, &spots->Spot5, &spots->Spot6};
    for (int i = 0; i < 6; ++i)
    {
        *fields[i] = ScriptRuntime::New<Game::Map::MissionSpawnPoint>();
        (*fields[i])->Marker = Make("Marker");
        (*fields[i])->Marker->transform()->set_position({static_cast<float>(i + 1), 0.0f, 0.0f});
    }
    m_Avatar->transform()->set_position({10.0f, 0.0f, 10.0f});
    const struct
    {
        std::string key;
        float x;
    } cases[] = {
        {Game::Map::MissionSpawnPoints::kSpotKeys[0], 1.0f},
        {Game::Map::MissionSpawnPoints::kSpotKeys[1], 2.0f},
        {Game::Map::MissionSpawnPoints::kSpotKeys[2], 3.0f},
        {Game::Map::MissionSpawnPoints::kSpotKeys[3], 5.0f},
        {Game::Map::MissionSpawnPoints::kSpotKeys[4], 6.0f},
        {"", 9.8f},
        {"encounterharbour", 9.8f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.x, spots->GetSpawnPosition(System::String::New(c.key)).x) << c.key;
    EXPECT_FLOAT_EQ(9.7f, spots->GetSpawnPosition(nullptr).z);
}
} // namespace
