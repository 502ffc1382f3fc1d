// The tutorial in the running player: the manager the game makes at its start hears the
// scene loads. The first scene, which no step lists, starts none; a new player's district
// map or battle scene, loaded by its start-scene name, starts the bundle's first-battle
// lessons (listed for both, needing no unlock) once it is the active scene, at their
// first part. On the map, started straight without the title, the lesson locks the map
// and points at the head-up display's hub button; a seeded timeline taps the map's
// introduction through, and only a tap on the hub button gives the map back.

#include <fstream>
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

    Run RunFor(int frames, const std::vector<std::string>& bootKeys, const std::vector<std::string>& options = {})
    {
        std::vector<std::string> arguments = {"--frames", std::to_string(frames), "-nographics", "-stackTraceLogType", "None"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back("--");
        arguments.insert(arguments.end(), bootKeys.begin(), bootKeys.end());
        return RunPlayer(arguments);
    }
    struct Tap
    {
        double time;
        int x, y;
    };
    // The taps (down, up 0.1 s later) as an input timeline in the test folder.
    std::string WriteTimeline(const std::vector<Tap>& taps) const
    {
        const std::string path = m_Folder + "/timeline.json";
        std::ofstream file(path);
        file << "{\"events\": [\n";
        for (size_t i = 0; i < taps.size(); ++i)
        {
            file << "  {\"time\": " << taps[i].time << ", \"type\": \"touch\", \"phase\": \"began\", \"finger\": 0, \"x\": " << taps[i].x
                 << ", \"y\": " << taps[i].y << "},\n";
            file << "  {\"time\": " << taps[i].time + 0.1 << ", \"type\": \"touch\", \"phase\": \"ended\", \"finger\": 0}" << (i + 1 < taps.size() ? "," : "")
                 << "\n";
        }
        file << "]}\n";
        return path;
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

// The map started straight (no title transition to wait for) on the device's portrait
// screen and on scripts/play's 640 x 360 landscape one: the lesson locks the map, taps on
// the map through its introduction leave it locked, and the hub button's tap (at the
// button's point on that screen: 3 pixels a point on the portrait screen, 1 on the
// landscape one) gives it back, after the tap's time and once.
TEST_F(PlayerTutorialStartTest, ANewPlayersMapLocksForTheFirstBattleLessonUntilTheHubButtonIsTapped)
{
    using Game::Story::MapToHubLesson;
    struct Case
    {
        const char* screen;
        Tap onMap;
        Tap onHubButton;
        bool tapsHubButton;
    };
    constexpr double kHubTapTime = 5.0;
    const Case cases[] = {
        {"", {0, 187, 300}, {kHubTapTime, 187, 710}, false},
        {"", {0, 187, 300}, {kHubTapTime, 187, 710}, true},
        {"640x360", {0, 200, 150}, {kHubTapTime, 320, 315}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.screen) + (c.tapsHubButton ? " with the hub button's tap" : " without the hub button's tap"));
        m_Folder = TestEnvironment::MakeTempFolder("tutorial-map-lock");
        std::vector<Tap> taps;
        for (int i = 0; i < 11; ++i)
            taps.push_back({0.3 + 0.4 * i, c.onMap.x, c.onMap.y});
        if (c.tapsHubButton)
            taps.push_back(c.onHubButton);
        taps.push_back({kHubTapTime + 1.0, c.onMap.x, c.onMap.y});
        std::vector<std::string> options = {"--input", WriteTimeline(taps), "--fixed-step"};
        if (*c.screen != '\0')
            options.insert(options.end(), {"--size", c.screen});
        const Run run = RunFor(480, {std::string("start-scene=") + Game::Map::GameContext::kMapSceneName}, options);
        ASSERT_EQ(0, run.status) << run.output;
        const size_t started = run.output.find(MapToHubLesson::kStartText);
        ASSERT_NE(std::string::npos, started) << run.output;
        ASSERT_NE(std::string::npos, run.output.find(MapToHubLesson::kMapLockedText, started)) << "the lesson locks the map\n" << run.output;
        EXPECT_EQ(1u, Count(run.output, MapToHubLesson::kMapLockedText)) << run.output;
        EXPECT_NE(std::string::npos, run.output.find(Game::Map::GameContext::kIntroLog)) << "the introduction plays\n" << run.output;
        EXPECT_LT(TimeOfLine(run.output, MapToHubLesson::kMapLockedText), kHubTapTime) << run.output;
        EXPECT_EQ(c.tapsHubButton ? 1u : 0u, Count(run.output, MapToHubLesson::kMapGivenBackText)) << run.output;
        if (c.tapsHubButton)
        {
            EXPECT_GE(TimeOfLine(run.output, MapToHubLesson::kMapGivenBackText), kHubTapTime) << "the map's taps before it leave the map locked\n" << run.output;
        }
        EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    }
}
} // namespace
