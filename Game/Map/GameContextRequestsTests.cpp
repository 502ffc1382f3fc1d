// What the map answers: a tapped character talked to at once or after the walk, its
// mission's conversation before its own, a battle started once and left for, and the day
// clock's turns bringing the zone music of the new half of the day.

#include "Game/Map/GameContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Figures/PlayerData.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Map/MapControllerTestSupport.h"
#include "Game/Map/ZoneMusicTable.h"
#include "Game/Missions/TestMissionServices.h"
#include "Game/Online/TestOnlineSession.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Core::TestResourceTable;
using Game::Map::GameContext;
using ScriptRuntime::Ref;

// Adds the services a talk or a battle reaches: a story link that records calls, a scene loader
// that records instead of changing scenes, the player's data and one character to tap. The
// controller is not woken here, so each test calls Wake once its own preparations are done.
class GameContextRequestsTest : public Game::Map::MapControllerTest
{
protected:
    void SetUp() override
    {
        MapControllerTest::SetUp();
        InstallDialoguePlayer();
        Game::FrontEnd::SceneLoader::ResetStatics();
        // Made after the statics are reset, so that the reset cannot undo what the new recorder
        // sets up.
        m_Loader = std::make_unique<Game::FrontEnd::RecordingSceneLoader>();
        m_Player = ScriptRuntime::New<Game::Figures::PlayerData>();
        Game::Figures::PlayerData::SetInstance(m_Player);
        m_Context->TouchCamera->IsOverview = false;
        m_Character = Make("Character")->transform();
        m_Story.speakerData.push_back({m_Character, ScriptRuntime::New<Game::Map::MapZone>()});
        MakeNode("Character Node", {0.0f, 0.0f, 2.0f});
    }
    // Undoes the static state before the base fixture goes, so that the next test finds no player,
    // pool, scene loader or resources left over.
    void TearDown() override
    {
        Game::Figures::PlayerData::SetInstance(nullptr);
        m_Player = nullptr;
        m_Character = nullptr;
        // The pool may or may not have been created during a test. Its object is destroyed while
        // Instance can still find it, and only then are the statics reset.
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        m_Loader.reset();
        Game::FrontEnd::SceneLoader::ResetStatics();
        TestResourceTable::Clear();
        MapControllerTest::TearDown();
    }
    int CharacterTalksLoaded() const
    {
        // A search from the end limited to position 0 matches only a path that begins with the
        // prefix, so a path with the prefix further in is not counted.
        int count = 0;
        for (const std::string& path : TestResourceTable::Loads())
            count += path.rfind(GameContext::kCharacterConversationPrefix, 0) == 0 ? 1 : 0;
        return count;
    }

    // Records the dialogues, facings and prepared battles the controller asks for, and supplies
    // the mission entry and the battle answer that decide which way it goes.
    Game::Map::TestMapStoryLink m_Story;
    Game::Core::RecordingSoundPlayer m_Sounds;
    Game::Missions::TestMissionServices m_Missions;
    // Held by pointer so that its lifetime fits between the two resets of the scene loader's
    // statics.
    std::unique_ptr<Game::FrontEnd::RecordingSceneLoader> m_Loader;
    Ref<Game::Figures::PlayerData> m_Player;
    Ref<NuvroEngine::Component> m_Character;
};

// The two distances lie on either side of the range within which no walk is needed, and each is
// tried with and without a mission on the character.
TEST_F(GameContextRequestsTest, ACharacterIsTalkedToAtOnceNearByAndAfterTheWalkFurtherAway)
{
    struct Case
    {
        float distance;
        bool mission;
        bool walksFirst;
    };
    const Case cases[] = {
        {0.4f, false, false},
        {0.6f, false, true},
        {0.4f, true, false},
        {0.6f, true, true},
    };
    Wake();
    for (const Case& c : cases)
    {
        // All cases run on one controller and one story link, so the records are emptied to make
        // the counts below belong to a single case.
        m_Avatar->walks.clear();
        m_Avatar->facings.clear();
        m_Story.characterFacings.clear();
        m_Story.dialogues.clear();
        m_Story.missionEntries.clear();
        TestResourceTable::Loads().clear();
        // With an entry for the character UseCharacter runs the mission's conversation routine;
        // without one it runs the character's own.
        if (c.mission)
            m_Story.missionEntries.push_back({m_Character, ScriptRuntime::New<Game::Missions::MissionEntry>(3)});
        m_Character->transform()->set_position({0.0f, 0.0f, 20.0f});
        // The avatar differs from the character in x only, so the distance between them is exactly
        // the one in the case.
        m_Avatar->transform()->set_position({c.distance, 0.0f, 20.0f});

        m_Context->OnCharacterTapped(m_Character);
        EXPECT_EQ(c.walksFirst ? 1u : 0u, m_Avatar->walks.size()) << c.distance;
        if (c.walksFirst)
        {
            EXPECT_TRUE(m_Story.dialogues.empty()) << "nothing before the arrival";
            // No real walk takes place: the avatar is put at the goal and its arrival is reported
            // by hand, which runs the action the tap handed over.
            m_Avatar->transform()->set_position({0.0f, 0.0f, 20.0f});
            m_Avatar->Arrive();
        }
        // UseCharacter turns both sides towards each other before it starts a conversation, so one
        // facing of each kind is expected on either path.
        ASSERT_EQ(1u, m_Avatar->facings.size());
        EXPECT_EQ(m_Character->transform().Get(), m_Avatar->facings[0]);
        ASSERT_EQ(1u, m_Story.characterFacings.size()) << "the character turns to the avatar too";
        EXPECT_EQ(m_Character.Get(), m_Story.characterFacings[0].first);
        EXPECT_EQ(m_Avatar->transform().Get(), m_Story.characterFacings[0].second);
        if (c.mission)
            EXPECT_EQ(1, CharacterTalksLoaded()) << "the mission's talk, one of the four";
        else
        {
            EXPECT_EQ(0, CharacterTalksLoaded());
            ASSERT_EQ(1u, m_Story.dialogues.size());
            EXPECT_TRUE(m_Story.dialogues[0].freeLine) << "the character's own line";
        }
        // Lets the routine started by this case run on before the next case clears the records.
        for (int frame = 0; frame < 3; ++frame)
            m_Loop.Frame(0.02);
    }
}

TEST_F(GameContextRequestsTest, ABattleStartsOnceAndLeavesTheMapForTheBattleScene)
{
    Wake();
    // StartBattle hands the state on without looking into it, so any script object will do; only
    // its identity is checked below.
    Ref<ScriptRuntime::Object> state = ScriptRuntime::New<Game::Map::MapZone>();
    m_Context->ArenaId = 6;
    m_Avatar->transform()->set_position({1.0f, 0.0f, 2.0f});
    m_Context->StartBattle(m_Character, state);
    // The first call leaves IsStartingBattle set because a battle was prepared, and the second
    // returns before it reaches the story link.
    m_Context->StartBattle(m_Character, state);
    ASSERT_EQ(1u, m_Story.preparedBattles.size()) << "the second request is refused";
    EXPECT_EQ(m_Character.Get(), m_Story.preparedBattles[0].character);
    EXPECT_EQ(state.Get(), m_Story.preparedBattles[0].state);
    EXPECT_EQ(6, m_Story.preparedBattles[0].arenaId);
    // The return position is stored before the battle is prepared, so it is there as soon as the
    // call returns.
    EXPECT_TRUE(GameContext::HasReturnPosition());
    EXPECT_FLOAT_EQ(1.0f, GameContext::ReturnPosition().x);
    NuvroEngine::Vector3 saved{};
    // The place is saved as text, so it is read back with the same parser PlaceAvatar uses on the
    // next waking.
    EXPECT_TRUE(GameContext::TryParseVector3(Game::Figures::SaveSystem::GetString(GameContext::kAvatarPositionKey, ""), saved));
    EXPECT_FLOAT_EQ(2.0f, saved.z) << "the place the avatar left is saved";
    // StartBattle only starts the leaving routine; the leaving is raised after its waits, just
    // before the scene is loaded.
    EXPECT_FALSE(m_Context->IsLeaving()) << "the screen is covered first";

    // Thirty frames of 0.05 s give 1.5 s, enough for both waits of the routine and the end of
    // frame after them.
    for (int frame = 0; frame < 30; ++frame)
        m_Loop.Frame(0.05);
    EXPECT_TRUE(m_Context->IsLeaving());
    EXPECT_EQ(1, m_Story.dialogueClosings);
    ASSERT_EQ(1u, m_Loader->Count());
    EXPECT_EQ(GameContext::kBattleSceneName, m_Loader->Last().sceneName);
}

TEST_F(GameContextRequestsTest, ACharacterWithoutABattleLeavesTheMapAsItIs)
{
    Wake();
    // PrepareBattle now reports nothing to fight, so StartBattle clears IsStartingBattle again and
    // no leaving routine is started. Two prepared battles in the record prove that the second call
    // was not turned away.
    m_Story.battleReady = false;
    m_Context->StartBattle(m_Character, nullptr);
    m_Context->StartBattle(m_Character, nullptr);
    EXPECT_EQ(2u, m_Story.preparedBattles.size()) << "the next request is taken";
    // The same 1.5 s as in the battle test, so a routine started by mistake would have loaded the
    // scene by now.
    for (int frame = 0; frame < 30; ++frame)
        m_Loop.Frame(0.05);
    EXPECT_FALSE(m_Context->IsLeaving());
    EXPECT_TRUE((m_Loader->Count() == 0));
}

TEST_F(GameContextRequestsTest, TheControllerTakesTheStorysRequestsWhileItIsEnabled)
{
    Wake();
    // One entry for each change: waking with the object enabled starts the listening, and
    // switching the object off ends it.
    EXPECT_EQ(std::vector<bool>{true}, m_Story.listening);
    m_ControllerObject->SetActive(false);
    EXPECT_EQ((std::vector<bool>{true, false}), m_Story.listening);
}
} // namespace

namespace
{
// Adds a zone music table with a day and a night clip for zone 0, and a hub that says which half
// it is, so a change of CurrentMusic shows which half was read.
class GameContextDayClockTest : public GameContextRequestsTest
{
protected:
    void SetUp() override
    {
        GameContextRequestsTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        m_Tuning->zoneMusic = NuvroEngine::ScriptableObject::CreateInstance<Game::Map::ZoneMusicTable>();
        m_Tuning->zoneMusic->PathPrefix = System::String::New("Music/");
        m_Tuning->zoneMusic->DefaultPath = System::String::New("Streets");
        Ref<Game::Map::ZoneMusicEntry> streets = ScriptRuntime::New<Game::Map::ZoneMusicEntry>();
        streets->ZoneId = 0;
        streets->FirstHalfPath = System::String::New("StreetsDay");
        streets->SecondHalfPath = System::String::New("StreetsNight");
        m_Tuning->zoneMusic->Entries->Add(streets);
        m_Day = Clip();
        m_Night = Clip();
        TestResourceTable::AddObject("Music/StreetsDay", m_Day);
        TestResourceTable::AddObject("Music/StreetsNight", m_Night);

        // The hub is made inactive so that the half of the day is set before anything that runs on
        // its activation can read it.
        m_Hub = MakeInactiveHub();
        m_Hub->IsFirstHalf = true;
        m_Hub->gameObject()->SetActive(true);
    }
    // Ends what this fixture created first; the base TearDown afterwards clears the resource table
    // that still lists the two clips.
    void TearDown() override
    {
        m_Hub = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Tuning->zoneMusic.Get());
        m_Tuning->zoneMusic = nullptr;
        // The table destroys only live objects: the fake clips are ended here.
        NuvroEngine::DestroyFakeEngineObject(m_Day.Get());
        NuvroEngine::DestroyFakeEngineObject(m_Night.Get());
        m_Day = nullptr;
        m_Night = nullptr;
        GameContextRequestsTest::TearDown();
    }
    // Waking alone does not bring the music: the six frames let the controller's start run through
    // before a test looks at the result.
    void RunStart()
    {
        Wake();
        for (int frame = 0; frame < 6; ++frame)
            m_Loop.Frame(0.02);
    }

    Game::Online::TestMatchSession m_Session;
    Game::Map::TestMapPlayerProgress m_Progress;
    Ref<Game::Map::TestGameEvents> m_Hub;
    Ref<NuvroEngine::AudioClip> m_Day;
    Ref<NuvroEngine::AudioClip> m_Night;
};

TEST_F(GameContextDayClockTest, EachTurnOfTheDayBringsTheZoneMusicOfTheNewHalfUntilTheControllerGoes)
{
    RunStart();
    EXPECT_EQ(m_Day.Get(), m_Context->CurrentMusic.Get());

    // The half is changed before the event is raised, because the handler picks the clip from the
    // hub's value at that moment. Both events lead to OnDayChanged, which is why either one can
    // bring the new music.
    m_Hub->IsFirstHalf = false;
    m_Hub->m_StateEvent.Invoke();
    EXPECT_EQ(m_Night.Get(), m_Context->CurrentMusic.Get()) << "half of the day";
    m_Hub->IsFirstHalf = true;
    m_Hub->m_ScreenEvent.Invoke();
    EXPECT_EQ(m_Day.Get(), m_Context->CurrentMusic.Get()) << "a new day";

    // Replacing the controller destroys the old one, whose OnDestroy takes its handlers off both
    // events. A handler left behind would keep the lists from being empty.
    RenewController();
    EXPECT_TRUE(m_Hub->m_ScreenEvent.IsEmpty());
    EXPECT_TRUE(m_Hub->m_StateEvent.IsEmpty());
}

TEST_F(GameContextDayClockTest, TheStartChecksTheFigureCollection)
{
    RunStart();
    EXPECT_TRUE(m_Context->get_ZoneTracking());
    const std::string award = std::string("achievement ") + Game::Figures::PlayerData::kSetCompleteAchievement + " 0";
    // Counted and not just searched for, so an award given twice during the start would fail as
    // well.
    EXPECT_EQ(1, std::count(m_Missions.calls.begin(), m_Missions.calls.end(), award)) << "no set figure is missing";
}
} // namespace
