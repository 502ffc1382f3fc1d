// The tutorial on the default bundle's district map as a seeded input timeline drives it:
// the game's tutorial start makes the manager over the bundle's steps, and a new player's
// map load starts the first battle's lessons at their first part, the way from the map
// into the hub. The bundle's map has no head-up display with the hub button yet, so the
// part waits for it: the map goes on taking the timeline's taps in its overview, nothing
// is locked, no error is raised and the part is not saved.

#include "Classes/TimelineMapSceneTestFixture.h"
#include "Game/App/Controller/TutorialStartup.h"
#include "Game/Story/Tutorial/FirstBattleLessons.h"
#include "Game/Story/Tutorial/MapToHubLesson.h"
#include "Game/Story/Tutorial/TutorialManager.h"
#include "Game/Story/Tutorial/TutorialMapProcedures.h"
#include "Runtime/Scripting/ScriptingRunOnLoadMethods.h"

namespace
{
using namespace TimelineMapScene;
using Game::Story::TutorialManager;

class TimelineMapTutorialTest : public TimelineMapSceneTest
{
protected:
    void SetUp() override
    {
        TimelineMapSceneTest::SetUp();
        TutorialManager::ResetStatics();
        Scripting::InvokeRunOnLoadMethod(Game::Core::TutorialStartup::kAssemblyName, Game::Core::TutorialStartup::kNamespaceName,
                                         Game::Core::TutorialStartup::kClassName, Game::Core::TutorialStartup::kMethodName);
    }
    void TearDown() override
    {
        if (Ref<TutorialManager> manager = TutorialManager::Instance(); NuvroEngine::Object::op_Implicit(manager.Get()))
            NuvroEngine::Object::DestroyImmediate(manager->gameObject().Get());
        TutorialManager::ResetStatics();
        TimelineMapSceneTest::TearDown();
    }
    static std::string StepId()
    {
        Ref<TutorialManager> manager = TutorialManager::Instance();
        if (!NuvroEngine::Object::op_Implicit(manager.Get()) || !NuvroEngine::Object::op_Implicit(manager->get_CurrentStep().Get()))
            return std::string();
        return System::String::Utf8Of(manager->get_CurrentStep()->Id);
    }
};

TEST_F(TimelineMapTutorialTest, ANewPlayersMapStartsTheFirstBattleLessonsWhichWaitForTheHudWhileTheMapTakesItsTaps)
{
    LogCapture log;
    ASSERT_TRUE(NuvroEngine::Object::op_Implicit(TutorialManager::Instance().Get())) << "the game's start made the manager";
    NuvroEngine::SceneManagement::SceneManager::LoadScene(System::String::New(GameContext::kMapSceneName));
    ASSERT_TRUE(FramesUntil([] { return GameContext::Instance() != nullptr && GameContext::Instance()->get_ZoneTracking(); })) << "the map's start ends";
    Ref<GameContext> map = GameContext::Instance();
    ASSERT_TRUE(FramesUntil([] { return !StepId().empty(); })) << "a step starts in the map";
    EXPECT_EQ("FirstBattle", StepId());
    EXPECT_EQ(1, log.Count("FirstBattleLessons: part 0"));
    EXPECT_EQ(1, log.Count(Game::Story::MapToHubLesson::kStartText));
    EXPECT_FALSE(Game::Story::TutorialMapProcedures::HasMapParts()) << "the bundle's map lacks the display the part points at";

    // The overview's taps move the map's marker as without a lesson: the waiting part has
    // locked nothing.
    map->TouchCamera->ShowOverview(false);
    ASSERT_TRUE(FramesUntil([&] { return map->TouchCamera->get_IsOverview(); }));
    const Vector3 parked = map->TapMarkerObject->transform()->position();
    Play(MapTimelineOf({{0.3, 187, 406}, {1.3, 300, 700}}));
    ASSERT_TRUE(FramesUntilTime(0.45));
    const Vector3 first = map->TapMarkerObject->transform()->position();
    EXPECT_FALSE(first.x == parked.x && first.z == parked.z) << "the first tap moves the marker";
    ASSERT_TRUE(FramesUntilTime(1.6));
    const Vector3 second = map->TapMarkerObject->transform()->position();
    EXPECT_FALSE(second.x == first.x && second.z == first.z) << "so does the second";
    EXPECT_TRUE(map->PathFinder->AcceptsInput());
    EXPECT_FALSE(map->get_MapPaused());

    // At the end the step still waits in its first part, unsaved, without an error.
    EXPECT_EQ("FirstBattle", StepId());
    EXPECT_EQ(1, log.Count("FirstBattleLessons: part 0")) << "the part runs once";
    EXPECT_EQ(0, Game::Figures::SaveSystem::GetInt(std::string(Game::Story::MapToHubLesson::kPartKey) + Game::Story::kTutorialCompletionSuffix));
    EXPECT_EQ(0, log.CountOfType(kLogTypeException));
}
} // namespace
