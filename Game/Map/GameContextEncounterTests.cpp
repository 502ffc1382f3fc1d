// A map encounter: the HUD first, the music 0.9 s later, the encounter's place at its
// spot in its configured stage and among the shown places; the end hides the HUD only
// when asked and hides and removes the place; missing music, stage or place only skip
// their step.

#include "Game/Map/GameContext.h"

#include <gtest/gtest.h>

#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/MapControllerTestSupport.h"

namespace
{
using Game::Core::TestResourceTable;
using Game::Map::GameContext;
using Game::Map::MapLocation;
using Game::Map::MapLocationStage;
using ScriptRuntime::Ref;

// Drives the encounter's start and end coroutines through simulated frames and checks the HUD
// calls, music, place and unloads that result. The fixture builds what the coroutines reach: a HUD
// with two panels that record their calls, six spawn spots, a stage and prefab configured for the
// place, and a clip in the resource table. A test starts a routine on the controller, advances the
// loop in frames of 0.05 s and reads the controller's state. Spots, tuning and resources must be
// in place before a start, since the routine looks them up while it runs.
class GameContextEncounterTest : public Game::Map::MapControllerTest
{
protected:
    static constexpr const char* kPrefabPath = "Locations/Encounter";

    void SetUp() override
    {
        MapControllerTest::SetUp();
        TestResourceTable::Install();
        Wake();

        Ref<NuvroEngine::GameObject> hudObject = Make("HUD");
        // Stays inactive until both panels are assigned, so the HUD is not activated with empty
        // panel fields.
        hudObject->SetActive(false);
        m_Hud = hudObject->AddComponent<Game::Map::GameHud>();
        m_PanelA = Make("Panel A", hudObject)->AddComponent<Game::Map::TestHudPanel>();
        m_PanelB = Make("Panel B", hudObject)->AddComponent<Game::Map::TestHudPanel>();
        m_Hud->panelA = m_PanelA;
        m_Hud->panelB = m_PanelB;
        hudObject->SetActive(true);

        m_Spots = Make("Spots")->AddComponent<Game::Map::MissionSpawnPoints>();
        for (Ref<Game::Map::MissionSpawnPoint>* spot : {&m_Spots->Spot1, &m_Spots->Spot2, &m_Spots->Spot3, &m_Spots->Spot4, &m_Spots->Spot5, &m_Spots->Spot6})
        {
            *spot = ScriptRuntime::New<Game::Map::MissionSpawnPoint>();
            (*spot)->Marker = Make("Marker");
            (*spot)->AvatarSpot = Make("Avatar Spot");
        }
        // The first test passes the key at index 2, counted from 0, and expects the place here, at
        // x 3 and z -2.
        m_Spots->Spot3->Marker->transform()->set_position({3.0f, 0.0f, -2.0f});
        m_Context->EncounterSpots = m_Spots;

        m_Stage = ScriptRuntime::New<MapLocationStage>();
        m_Stage->AlternateObject = Make("Stand-in");
        m_Stage->AlternateObject->SetActive(false);
        // Stage and prefab path share the id that the start routine passes to LocationStage and
        // stores as LocationId.
        m_Tuning->locationStages[GameContext::kEncounterLocationId] = m_Stage;
        m_Tuning->locationPrefabs[GameContext::kEncounterLocationId] = kPrefabPath;
        Ref<NuvroEngine::GameObject> prefab = Make("Encounter Visual");
        // Inactive, so that an active Visual later proves that showing the place switched it on.
        prefab->SetActive(false);
        TestResourceTable::AddObject(kPrefabPath, prefab);
        m_Music = Clip();
        TestResourceTable::AddObject(GameContext::kEncounterMusicPath, m_Music);
        m_Loop.Frame(0.02);
    }
    void TearDown() override
    {
        m_Stage = nullptr;
        m_Music = nullptr;
        m_Spots = nullptr;
        m_PanelA = nullptr;
        m_PanelB = nullptr;
        m_Hud = nullptr;
        // The clip is a stand-in the table must not destroy.
        TestResourceTable::AddObject(GameContext::kEncounterMusicPath, nullptr);
        TestResourceTable::Clear();
        MapControllerTest::TearDown();
    }

    // Runs whole frames until the game clock has moved on by the given time. The 1e-4 margin keeps
    // float rounding from adding a frame: for 0.8 s, 16 frames may sum to slightly less than 0.8,
    // and without the margin a 17th would run.
    void RunFor(float seconds)
    {
        const float start = NuvroEngine::Time::time();
        while (NuvroEngine::Time::time() - start < seconds - 1e-4f)
            m_Loop.Frame(0.05);
    }
    // One second covers the end-of-frame wait and the 0.9 s pause, so EncounterObject is set on
    // return.
    void StartEncounter(const char* key)
    {
        m_Context->StartCoroutine(m_Context->StartEncounterRoutine(System::String::New(key)));
        RunFor(1.0f);
    }
    // Call this once the place exists, since EncounterObject is dereferenced here.
    Ref<MapLocation> Location() { return m_Context->EncounterObject->GetComponent<MapLocation>(); }

    Ref<Game::Map::GameHud> m_Hud;
    Ref<Game::Map::TestHudPanel> m_PanelA;
    Ref<Game::Map::TestHudPanel> m_PanelB;
    Ref<Game::Map::MissionSpawnPoints> m_Spots;
    Ref<MapLocationStage> m_Stage;
    Ref<NuvroEngine::AudioClip> m_Music;
};

TEST_F(GameContextEncounterTest, TheHudComesFirstThenTheMusicAndThePlaceAtItsSpot)
{
    m_Context->StartCoroutine(m_Context->StartEncounterRoutine(System::String::New(Game::Map::MissionSpawnPoints::kSpotKeys[2])));
    // The routine first waits for the end of a frame, so one frame is enough to reach the HUD's
    // Show.
    m_Loop.Frame(0.05);
    ASSERT_EQ(1u, m_PanelA->calls.size());
    EXPECT_TRUE(m_PanelA->calls[0].first);
    EXPECT_FLOAT_EQ(0.8f, m_PanelA->calls[0].second);
    EXPECT_TRUE(m_Hud->IsShown);
    // Sixteen frames bring the pause to 0.8 s, still short of 0.9 s, so neither music nor place
    // may exist yet.
    RunFor(0.8f);
    EXPECT_EQ(nullptr, m_Context->EncounterObject.Get()) << "the place waits 0.9 s after the HUD";
    EXPECT_EQ(nullptr, m_Context->CurrentMusic.Get());

    // Now 1.0 s has passed since the HUD was shown, which is beyond the pause.
    RunFor(0.2f);
    EXPECT_EQ(m_Music.Get(), m_Context->EncounterMusic.Get());
    EXPECT_EQ(m_Music.Get(), m_Context->CurrentMusic.Get());
    EXPECT_EQ(m_Music.Get(), SourceB().clip.Get()) << "cross-faded in on the idle source";
    ASSERT_NE(nullptr, m_Context->EncounterObject.Get());
    EXPECT_EQ(GameContext::kEncounterObjectName, System::String::Utf8Of(m_Context->EncounterObject->name()));
    const NuvroEngine::Vector3 position = m_Context->EncounterObject->transform()->position();
    EXPECT_FLOAT_EQ(3.0f, position.x);
    EXPECT_FLOAT_EQ(-2.0f, position.z);

    Ref<MapLocation> location = Location();
    ASSERT_NE(nullptr, location.Get());
    EXPECT_EQ(GameContext::kEncounterLocationId, location->LocationId);
    EXPECT_EQ(m_Stage.Get(), location->CurrentStage.Get());
    ASSERT_EQ(1, location->Stages->Count());
    EXPECT_EQ(m_Stage.Get(), (*location->Stages)[0].Get());
    ASSERT_NE(nullptr, location->Visual.Get()) << "made from the prefab of the place's configuration";
    EXPECT_TRUE(location->Visual->activeSelf());
    EXPECT_EQ(location->transform().Get(), location->Visual->transform()->parent().Get());
    ASSERT_EQ(1, m_Context->ShownLocations->Count());
    EXPECT_EQ(location.Get(), (*m_Context->ShownLocations)[0].Get());
}

TEST_F(GameContextEncounterTest, AKeyOfNoSpotPutsThePlaceBesideTheAvatar)
{
    // The expected place is this position moved by (-0.2, 0.088, -0.3), which gives (0.8, 0.088,
    // 0.7).
    m_Avatar->transform()->set_position({1.0f, 0.0f, 1.0f});
    StartEncounter("");
    const NuvroEngine::Vector3 position = m_Context->EncounterObject->transform()->position();
    EXPECT_FLOAT_EQ(0.8f, position.x);
    EXPECT_FLOAT_EQ(0.088f, position.y);
    EXPECT_FLOAT_EQ(0.7f, position.z);
}

TEST_F(GameContextEncounterTest, WithoutMusicStageOrPrefabThePlaceStillStands)
{
    // A game object replaces the clip at the music path, so the load succeeds but the cast to
    // AudioClip gives null.
    TestResourceTable::AddObject(GameContext::kEncounterMusicPath, Make("Not A Clip"));
    m_Tuning->locationStages.clear();
    m_Tuning->locationPrefabs.clear();
    StartEncounter("");
    EXPECT_EQ(nullptr, m_Context->EncounterMusic.Get()) << "only a clip is music";
    EXPECT_EQ(nullptr, m_Context->CurrentMusic.Get());
    Ref<MapLocation> location = Location();
    ASSERT_NE(nullptr, location.Get());
    EXPECT_EQ(nullptr, location->CurrentStage.Get());
    EXPECT_EQ(nullptr, location->Visual.Get()) << "the default prefab is not in the resources";
    // A null stage does not stop the routine: the place is still shown and listed.
    EXPECT_EQ(1, m_Context->ShownLocations->Count());
}

TEST_F(GameContextEncounterTest, TheEndReleasesTheMusicHidesTheHudWhenAskedAndRemovesThePlace)
{
    // Both passes use the same controller, so whatever one pass records or switches on has to be
    // reset for the next.
    for (bool hideHud : {true, false})
    {
        StartEncounter(Game::Map::MissionSpawnPoints::kSpotKeys[0]);
        // Encounter and visual are fetched before the end routine runs, because the place they
        // would be reached through is destroyed by it.
        Ref<NuvroEngine::GameObject> encounter = m_Context->EncounterObject;
        Ref<NuvroEngine::GameObject> visual = Location()->Visual;
        // The start has already recorded a Show call on the panel; clearing it leaves just what
        // the end adds.
        m_PanelA->calls.clear();
        unloads.clear();

        m_Context->StartCoroutine(m_Context->EndEncounterRoutine(hideHud));
        m_Loop.Frame(0.05);
        EXPECT_EQ(hideHud, !m_PanelA->calls.empty()) << hideHud;
        if (hideHud)
        {
            EXPECT_FALSE(m_PanelA->calls[0].first);
            EXPECT_FLOAT_EQ(0.8f, m_PanelA->calls[0].second);
        }
        EXPECT_FALSE(visual->activeSelf()) << hideHud;
        EXPECT_TRUE(m_Stage->AlternateObject->activeSelf()) << "the stand-in shows while the place is hidden";
        EXPECT_EQ(0, m_Context->ShownLocations->Count());
        // Two frames, 0.1 s, are well past the 0.03 s removal delay.
        RunFor(0.1f);
        EXPECT_FALSE(NuvroEngine::Object::op_Implicit(encounter.Get())) << "removed 0.03 s after it was hidden";
        // The release is read after a further 2 s, so an unload that comes late still counts, but
        // there must be exactly one.
        RunFor(2.0f);
        ASSERT_EQ(1u, unloads.size()) << "the music is released";
        EXPECT_EQ(m_Music.Get(), unloads[0]);
        // Switched off again so that the next pass cannot meet its expectation with the object
        // left active by this one.
        m_Stage->AlternateObject->SetActive(false);
    }
}

TEST_F(GameContextEncounterTest, AnEndWithoutAPlaceOnlyReleasesTheMusic)
{
    // The music is set directly and no start runs, so EncounterObject stays null and the end
    // routine skips hiding and destroying.
    m_Context->EncounterMusic = m_Music;
    m_Context->StartCoroutine(m_Context->EndEncounterRoutine(false));
    RunFor(2.2f);
    EXPECT_EQ(1u, unloads.size());
    EXPECT_TRUE(m_PanelA->calls.empty());
}
} // namespace
