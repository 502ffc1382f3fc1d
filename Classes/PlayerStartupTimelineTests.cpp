// The default bundle's start-up and opening as the player runs them, driven by an input
// timeline on the player's clock. The start-up scene plays its two intro videos
// from the streaming assets to their ends, holds each logo and the notice, and loads the
// first scene, the district map, which plays its introduction; taps skip the videos and
// cut the logos' holds short, so the map comes sooner. The opening plays its first
// video while the battle scene loads behind it held back, a tap shows the skip prompt
// (whose graphic fades), and once the video has ended the battle scene wakes with the
// opening's set-up (whose teams the content leaves empty).

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "Classes/PlayerCaptureTestFixture.h"
#include "Game/Battle/BattleManager.h"
#include "Game/FrontEnd/Title/TitleTransitionManager.h"
#include "Game/Map/GameContext.h"
#include "Game/Story/Sequences/IntroVideo.h"
#include "Game/Story/Sequences/OpeningSequence.h"

namespace
{
using Game::Story::IntroVideo;
using Game::Story::OpeningSequence;

// The scripts' log only: the frames run on the null device.
class PlayerStartupTimelineTest : public PlayerCaptureTest
{
protected:
    void SetUp() override {}

    // Runs the bundle from the start scene for the frames with a tap (down, up 0.05 s
    // later) at each time, with a home of its own: nothing saved by an earlier run.
    Run RunFrom(const std::string& scene, const std::vector<double>& taps, int frames)
    {
        m_Folder = TestEnvironment::MakeTempFolder("startup-timeline");
        const std::string timeline = m_Folder + "/timeline.json";
        {
            std::ofstream file(timeline);
            file << "{\"events\": [\n";
            for (size_t i = 0; i < taps.size(); ++i)
            {
                file << "  {\"time\": " << taps[i] << ", \"type\": \"touch\", \"phase\": \"began\", \"finger\": 0, \"x\": 100, \"y\": 200},\n";
                file << "  {\"time\": " << taps[i] + 0.05 << ", \"type\": \"touch\", \"phase\": \"ended\", \"finger\": 0}" << (i + 1 < taps.size() ? "," : "")
                     << "\n";
            }
            file << "]}\n";
        }
        // On the system clock: the videos open and decode on worker threads in real time,
        // which a virtual clock would outrun.
        return RunPlayer({"--input", timeline, "--frames", std::to_string(frames), "-nographics", "-stackTraceLogType", "None", "--", "start-scene=" + scene},
                         false);
    }
};

// The player's clock when the line was first logged: the time of the last frame line
// before it; -1 when the line is not there.
double TimeOfLine(const std::string& output, const std::string& line)
{
    const size_t at = output.find(line);
    if (at == std::string::npos)
        return -1.0;
    const std::string before = output.substr(0, at);
    const std::regex frame("Frame [0-9]+: time ([0-9.]+) s");
    double time = 0.0;
    for (std::sregex_iterator match(before.begin(), before.end(), frame), end; match != end; ++match)
        time = std::stod((*match)[1]);
    return time;
}

// The lines appear in this order, each once at least.
void ExpectInOrder(const std::string& output, const std::vector<std::string>& lines)
{
    size_t from = 0;
    for (const std::string& line : lines)
    {
        const size_t at = output.find(line, from);
        ASSERT_NE(at, std::string::npos) << "\"" << line << "\" after the lines before it\n" << output;
        from = at + line.size();
    }
}

void ExpectNoFailure(const std::string& output)
{
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    EXPECT_EQ(output.find("Error"), std::string::npos) << output;
    EXPECT_EQ(output.find("Unable to read movie"), std::string::npos) << output;
}

TEST_F(PlayerStartupTimelineTest, TheStartUpPlaysItsVideosLogosAndNoticeThenTheMapAndTapsBringTheMapSooner)
{
    // A tap every quarter second skips each video once it plays and cuts each logo's hold
    // short, however long the videos take to open; the notice's 2 s stay.
    std::vector<double> everyQuarter;
    for (double at = 0.5; at < 9.0; at += 0.25)
        everyQuarter.push_back(at);
    const struct
    {
        const char* name;
        std::vector<double> taps;
    } cases[] = {
        {"untouched", {}},
        {"tapped every quarter second", everyQuarter},
    };
    double mapTimes[2] = {};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        const Run run = RunFrom(IntroVideo::kStartupSceneName, cases[i].taps, 900);
        ASSERT_EQ(run.status, 0) << run.output;
        ExpectNoFailure(run.output);
        ExpectInOrder(run.output, {"Loading the start scene 'Startup'", IntroVideo::kSuffixLogText, Game::Map::GameContext::kIntroLog});
        EXPECT_EQ(run.output.find(IntroVideo::kLastSceneLogText), std::string::npos) << "nothing saved: the first scene";
        mapTimes[i] = TimeOfLine(run.output, Game::Map::GameContext::kIntroLog);
    }
    // Untouched: a second of each video, 0.3 s after the first, two logos of 0.3 + 2.0 +
    // 0.5 + 0.3 s and the notice's 2 s come before the map's load.
    EXPECT_GE(mapTimes[0], 9.9);
    // The taps save most of both videos and of the two logos' holds.
    EXPECT_LE(mapTimes[1], mapTimes[0] - 3.0) << mapTimes[1] << " " << mapTimes[0];
}

TEST_F(PlayerStartupTimelineTest, TheOpeningPlaysItsFirstVideoWithTheSkipPromptThenWakesTheBattleSceneWithItsSetUp)
{
    // Ten seconds: the video, the battle scene's load and its intro up to the fight's start.
    const Run run = RunFrom(Game::FrontEnd::TitleTransitionManager::kOpeningSceneName, {0.5}, 300);
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectNoFailure(run.output);
    ExpectInOrder(run.output, {"Loading the start scene 'Opening'", OpeningSequence::kNoTransitionLogText, OpeningSequence::kFirstVideoLogText,
                               OpeningSequence::kSkipReadyLogText, Game::Battle::BattleManager::kStartedLogText});
    EXPECT_EQ(run.output.find(OpeningSequence::kPromptErrorText), std::string::npos) << "the tap's prompt fades its graphic";
    EXPECT_EQ(run.output.find(OpeningSequence::kMovieFallbackLogText), std::string::npos) << "the engine's player plays the video";
    // The battle scene activates once the first video (1 s, from 0.25 s) has ended, and its
    // fight starts when the intro hands over, 6 s later.
    EXPECT_GE(TimeOfLine(run.output, Game::Battle::BattleManager::kStartedLogText), 7.2);
}
} // namespace
