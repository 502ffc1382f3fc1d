// The tutorial in the running player: the manager the game makes at its start hears the
// scene loads. The first scene, which no step lists, starts none; a new player's district
// map or battle scene, loaded by its start-scene name, starts the bundle's first-battle
// lessons (listed for both, needing no unlock) once it is the active scene, at their
// first part.

#include <string>
#include <vector>

#include "Classes/PlayerCaptureTestFixture.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Map/GameContext.h"
#include "Game/Story/Tutorial/MapToHubLesson.h"
#include "Game/Story/Tutorial/TutorialManager.h"

namespace
{
using Game::Story::TutorialManager;

// The scripts' log only: the frames run on the null device.
class PlayerTutorialStartTest : public PlayerCaptureTest
{
protected:
    void SetUp() override { m_Folder = TestEnvironment::MakeTempFolder("tutorial-start"); }

    Run RunFor(int frames, const std::vector<std::string>& bootKeys)
    {
        std::vector<std::string> arguments = {"--frames", std::to_string(frames), "-nographics", "-stackTraceLogType", "None", "--"};
        arguments.insert(arguments.end(), bootKeys.begin(), bootKeys.end());
        return RunPlayer(arguments);
    }
    static size_t Count(const std::string& output, const std::string& line)
    {
        size_t count = 0;
        for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + line.size()))
            ++count;
        return count;
    }
};

TEST_F(PlayerTutorialStartTest, TheFirstSceneStartsNoStep)
{
    const Run first = RunFor(30, {});
    ASSERT_EQ(0, first.status) << first.output;
    EXPECT_NE(std::string::npos, first.output.find("Loaded the first scene 'Main'")) << first.output;
    EXPECT_EQ(0u, Count(first.output, TutorialManager::kRunText)) << "no step lists the first scene\n" << first.output;
}

// The first battle's lessons list both the district map the game returns to and the
// battle scene; a new player's load of either starts them.
TEST_F(PlayerTutorialStartTest, ANewPlayersMapOrBattleLoadStartsTheFirstBattleLessons)
{
    const std::string running = TutorialManager::kRunText;
    for (const char* scene : {Game::Map::GameContext::kMapSceneName, Game::Battle::BattleManager::kBattleSceneName})
    {
        SCOPED_TRACE(scene);
        m_Folder = TestEnvironment::MakeTempFolder((std::string("tutorial-start-") + scene).c_str());
        const Run run = RunFor(30, {std::string("start-scene=") + scene});
        ASSERT_EQ(0, run.status) << run.output;
        const std::vector<std::string> inOrder = {
            "Loaded the first scene 'Main'",
            std::string("Loading the start scene '") + scene + "'",
            running + "FirstBattle",
            "FirstBattleLessons: part 0",
            Game::Story::MapToHubLesson::kStartText,
        };
        size_t from = 0;
        for (const std::string& line : inOrder)
        {
            const size_t at = run.output.find(line, from);
            ASSERT_NE(std::string::npos, at) << "\"" << line << "\" after the lines before it\n" << run.output;
            from = at + line.size();
        }
        EXPECT_EQ(1u, Count(run.output, running)) << "one step, started once\n" << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    }
}
} // namespace
