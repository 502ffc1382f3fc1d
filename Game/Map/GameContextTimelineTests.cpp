// One seeded run through the map scene: the start, a tap in the overview, a character
// talked to after the walk, a pad and an encounter's battle, as a player meets them in
// this order.

#include "Game/Map/GameContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Figures/PlayerData.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Map/MapControllerTestSupport.h"
#include "Game/Map/ZoneMusicTable.h"
#include "Game/Missions/TestMissionServices.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Core::TestResourceTable;
using Game::Map::GameContext;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

class GameContextTimelineTest : public Game::Map::MapControllerTest
{
protected:
    void SetUp() override
    {
        MapControllerTest::SetUp();
        // Battle requests travel through this registry, so it is emptied before the wake and again
        // at the very end.
        Game::Core::TypeKeyedRegistry::ResetStatics();
        InstallDialoguePlayer();
        Game::FrontEnd::SceneLoader::ResetStatics();
        m_Loader = std::make_unique<Game::FrontEnd::RecordingSceneLoader>();
        m_Player = ScriptRuntime::New<Game::Figures::PlayerData>();
        Game::Figures::PlayerData::SetInstance(m_Player);

        UseTopDownCamera();

        // Two overlapping zones, the later one holding the avatar's start, each with its music.
        AddZone(1, {0.0f, 0.0f, 0.0f}, {20.0f, 4.0f, 20.0f});
        // Lies inside the first zone, so the start at (-3, -3) is in both and the later zone has
        // to win.
        AddZone(2, {-3.0f, 0.0f, -3.0f}, {4.0f, 4.0f, 4.0f});
        RegisterScriptableObjectInternalCalls();
        m_Tuning->zoneMusic = NuvroEngine::ScriptableObject::CreateInstance<Game::Map::ZoneMusicTable>();
        // Joined with an entry's path: "Music/" and "Square" give "Music/Square", the key under
        // which the clip is added below.
        m_Tuning->zoneMusic->PathPrefix = System::String::New("Music/");
        m_Tuning->zoneMusic->DefaultPath = System::String::New("Streets");
        for (const auto& [zone, path] : {std::pair<int32_t, const char*>{1, "Square"}, {2, "Harbour"}})
        {
            Ref<Game::Map::ZoneMusicEntry> entry = ScriptRuntime::New<Game::Map::ZoneMusicEntry>();
            entry->ZoneId = zone;
            // Both paths are the same, so the expected clip does not depend on which of the two is
            // read.
            entry->FirstHalfPath = System::String::New(path);
            entry->SecondHalfPath = System::String::New(path);
            m_Tuning->zoneMusic->Entries->Add(entry);
        }
        m_Square = Clip();
        m_Harbour = Clip();
        TestResourceTable::AddObject("Music/Square", m_Square);
        TestResourceTable::AddObject("Music/Harbour", m_Harbour);

        m_Avatar->transform()->set_position({-3.0f, 0.0f, -3.0f});
        m_Character = Make("Character")->transform();
        m_Character->transform()->set_position({3.0f, 0.0f, 3.0f});
        m_Story.speakerData.push_back({m_Character, ScriptRuntime::New<Game::Map::MapZone>()});
        m_Story.speakerData.push_back({m_Character, ScriptRuntime::New<Game::Map::MapZone>()});
        m_CharacterNode = MakeNode("Character Node", {3.0f, 0.0f, 2.5f});
        m_PadNode = MakeNode("Pad Node", {-6.0f, 0.0f, 0.0f});
        m_Pad = Make("Pad")->transform();
        // 0.1 from the pad node, which makes that node the nearest to the pad.
        m_Pad->set_position({-6.0f, 0.0f, 0.1f});
        m_Destination = MakeNode("Pad Destination", {6.0f, 0.0f, -6.0f});
    }
    void TearDown() override
    {
        // The walks' arrivals hold the controller, which holds its last tap's routine.
        m_Avatar->walks.clear();
        Game::Figures::PlayerData::SetInstance(nullptr);
        m_Player = nullptr;
        m_Character = nullptr;
        // The pool is destroyed while its instance can still be reached; after the reset it could
        // no longer be found this way.
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        // The table was made by this fixture but hangs on the base's tuning object, so it is
        // destroyed and unhooked before the base's own teardown.
        NuvroEngine::Object::DestroyImmediate(m_Tuning->zoneMusic.Get());
        m_Tuning->zoneMusic = nullptr;
        NuvroEngine::DestroyFakeEngineObject(m_Square.Get());
        NuvroEngine::DestroyFakeEngineObject(m_Harbour.Get());
        m_Square = nullptr;
        m_Harbour = nullptr;
        m_Loader.reset();
        Game::FrontEnd::SceneLoader::ResetStatics();
        TestResourceTable::Clear();
        MapControllerTest::TearDown();
        // Comes after the base teardown, which thus still runs with the registry the controller
        // was woken with.
        Game::Core::TypeKeyedRegistry::ResetStatics();
    }
    void Frames(int count, double seconds = 0.05)
    {
        for (int frame = 0; frame < count; ++frame)
            m_Loop.Frame(seconds);
    }

    Game::Map::TestMapStoryLink m_Story;
    Game::Core::RecordingSoundPlayer m_Sounds;
    Game::Missions::TestMissionServices m_Missions;
    Game::Map::TestBattleSceneHandOver m_Battles;
    std::unique_ptr<Game::FrontEnd::RecordingSceneLoader> m_Loader;
    Ref<Game::Figures::PlayerData> m_Player;
    Ref<NuvroEngine::Component> m_Character;
    Ref<Game::Map::TestMapNode> m_CharacterNode;
    Ref<Game::Map::TestMapNode> m_PadNode;
    Ref<NuvroEngine::Transform> m_Pad;
    Ref<Game::Map::TestMapNode> m_Destination;
    Ref<NuvroEngine::AudioClip> m_Square;
    Ref<NuvroEngine::AudioClip> m_Harbour;
};

// The order of the steps matters: the talk leaves the avatar far from the pad, so the pad needs a
// walk, and the teleport's destination is the place the battle saves.
TEST_F(GameContextTimelineTest, AStartATapACharacterAPadAndABattleRequest)
{
    // A fixed seed makes anything drawn from the engine's random numbers the same on every run.
    NuvroEngine::Random::InitState(2027);
    // Written before the wake, which reads it. It is the text form that TryParseVector3 takes
    // apart again at the end of the run.
    Game::Figures::SaveSystem::SetString(GameContext::kAvatarPositionKey, "(-3.0, 0.0, -3.0)");

    // The start: the saved place, the later of the two zones, its music cut over to source
    // B (A's object is the active one after the wake) and the introduction once.
    Wake();
    Frames(6, 0.02);
    EXPECT_TRUE(m_Context->get_ZoneTracking());
    EXPECT_EQ(2, m_Context->get_CurrentZone());
    EXPECT_FLOAT_EQ(-3.0f, AvatarPosition().x);
    EXPECT_EQ(1, Game::Figures::SaveSystem::GetInt(GameContext::kIntroSeenKey));
    EXPECT_EQ(m_Harbour.Get(), m_Context->CurrentMusic.Get());
    EXPECT_TRUE(SourceB().playing);
    EXPECT_EQ(m_Harbour.Get(), SourceB().clip.Get());
    EXPECT_FALSE(SourceA().playing);
    EXPECT_FALSE(m_Context->MusicObjectA->activeSelf());
    EXPECT_TRUE(m_Context->MusicObjectB->activeSelf());
    // Drops what the introduction recorded, so that the count of one after the talk means the
    // character's line alone.
    m_Story.dialogues.clear();

    // A tap in the overview: the marker on the tapped ground point, taps closed a while.
    m_Context->HandleTap(NuvroEngine::Vector2{100.0f, 50.0f});
    Frames(1, 0.02);
    EXPECT_FLOAT_EQ(1.0f, m_Context->TapMarkerObject->transform()->position().x);
    EXPECT_FLOAT_EQ(0.5f, m_Context->TapMarkerObject->transform()->position().z);
    EXPECT_FALSE(m_Context->TapsEnabled);
    // One second in all, well past the time for which the taken tap closed the taps.
    Frames(10, 0.1);
    EXPECT_TRUE(m_Context->TapsEnabled);

    // A character far off: the walk to its node in the close view, then its own line.
    m_Context->TouchCamera->IsOverview = false;
    m_Context->MapNodes = nullptr;
    // The avatar at (-3, -3) is about 8.5 from the character at (3, 3), so the tap starts a walk
    // and no dialogue yet.
    m_Context->OnCharacterTapped(m_Character);
    ASSERT_EQ(1u, m_Avatar->walks.size());
    EXPECT_EQ(m_CharacterNode.Get(), m_Avatar->walks[0].first);
    EXPECT_TRUE(m_Story.dialogues.empty());
    m_Avatar->transform()->set_position({3.0f, 0.0f, 2.5f});
    m_Avatar->standsOn = m_CharacterNode;
    m_Avatar->Arrive();
    Frames(3, 0.02);
    ASSERT_EQ(1u, m_Story.dialogues.size());
    EXPECT_TRUE(m_Story.dialogues[0].freeLine);
    EXPECT_EQ(m_Character.Get(), m_Story.dialogues[0].speaker.Get());
    // Hiding the dialogue's object ends the talk. The controller needs some frames to notice it
    // and turn the input on again.
    m_Story.dialogues[0].object->SetActive(false);
    Frames(3, 0.02);
    EXPECT_TRUE(m_Avatar->inputEnabled) << "the map is given back after the talk";

    // The pad, walked to and used on arrival: the avatar ends on the pad's destination.
    m_Avatar->walks.clear();
    // The avatar still stands on the character's node, so the pad cannot teleport at once and has
    // to send it walking.
    m_Context->UseTeleporter(m_Pad, m_Destination);
    ASSERT_EQ(1u, m_Avatar->walks.size());
    EXPECT_EQ(m_PadNode.Get(), m_Avatar->walks[0].first);
    m_Avatar->transform()->set_position({-6.0f, 0.0f, 0.0f});
    m_Avatar->standsOn = m_PadNode;
    m_Avatar->Arrive();
    // 0.6 s covers the wait under the covered screen, the move and the frame after it.
    Frames(6, 0.1);
    EXPECT_EQ(m_Destination.Get(), m_Avatar->AvatarNode().Get());
    EXPECT_FLOAT_EQ(6.0f, AvatarPosition().x);
    EXPECT_FLOAT_EQ(-6.0f, AvatarPosition().z);
    // Gives the zone tracking time to see the new place: (6, -6) is inside the first zone's area
    // and far outside the second's.
    Frames(2, 0.05);
    EXPECT_EQ(1, m_Context->get_CurrentZone()) << "the destination lies in the first zone only";

    // An encounter's battle, asked for twice: one battle, the place left saved.
    Ref<Game::Map::MapEncounterDefinition> encounter = ScriptRuntime::New<Game::Map::MapEncounterDefinition>();
    encounter->arena = Make("Arena");
    // Both requests come without a frame between them, so the first must already bar the second
    // when it returns.
    for (int request = 0; request < 2; ++request)
        Game::Core::TypeKeyedRegistry::Instance()->TryInvoke<Game::Map::BattleRequest>(
            ScriptRuntime::New<Game::Map::BattleRequest>(Ref<NuvroEngine::GameObject>(nullptr), encounter));
    EXPECT_EQ(1u, m_Battles.encounters.size());
    ASSERT_EQ(1u, m_Loader->Count());
    EXPECT_EQ(GameContext::kBattleSceneName, m_Loader->Last().sceneName);
    Vector3 saved{};
    // An assertion, because after a failed parse the comparisons below would look at the zeros set
    // above. The expected place is the pad's destination, which has replaced the start saved
    // before the wake.
    ASSERT_TRUE(GameContext::TryParseVector3(Game::Figures::SaveSystem::GetString(GameContext::kAvatarPositionKey, ""), saved));
    EXPECT_FLOAT_EQ(6.0f, saved.x);
    EXPECT_FLOAT_EQ(-6.0f, saved.z);
    EXPECT_EQ(kSceneName, Game::Figures::SaveSystem::GetString(GameContext::kAvatarSceneKey, ""));
}
} // namespace
