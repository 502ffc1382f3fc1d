// The player's battle replays from its seed: the battle scene of the default bundle on the
// fixed step with one input timeline, whose taps play side one's markers, gives the same log
// line for line in two runs of one seed, and another seed's run ends too; two drawn runs of
// the seed into its first taps draw the same frame. The runs go side by side, each with a
// home of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/PlayerCaptureTestFixture.h"

namespace
{
// Side one's two markers as the HUD camera shows them on a 320 x 180 screen, in the
// timeline's points (one a pixel on a screen of the -size given), from the top left.
constexpr int kMarkerTaps[2][2] = {{139, 166}, {167, 166}};
// The intro has handed over by 9 s; a person then taps the markers in turn, twice a second.
constexpr double kFirstTap = 9.0;
constexpr int kTaps = 180;
// Side one's taps win in some 2500 frames (about 85 s of the fixed step's 30 a second); the
// drawn runs stop after the first taps have used side one's abilities.
constexpr int kFrames = 3000;
constexpr int kDrawnFrames = 400;

std::string MarkerTimeline()
{
    std::ostringstream text;
    text << "{\"events\": [\n";
    for (int i = 0; i < kTaps; ++i)
    {
        const double time = kFirstTap + 0.5 * i;
        const int* point = kMarkerTaps[i % 2];
        text << "  {\"time\": " << time << ", \"type\": \"touch\", \"phase\": \"began\", \"finger\": 0, \"x\": " << point[0] << ", \"y\": " << point[1]
             << "},\n";
        text << "  {\"time\": " << time + 0.1 << ", \"type\": \"touch\", \"phase\": \"ended\", \"finger\": 0}" << (i + 1 < kTaps ? ",\n" : "\n");
    }
    text << "]}\n";
    return text.str();
}

// The log's lines of the game: the seed, the fight's start, its pauses, every action and
// knock-out, its end, and anything gone wrong.
std::vector<std::string> GameLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream text(output);
    for (std::string line; std::getline(text, line);)
        for (const char* start : {"Random seed: ", "Battle ", "Action: ", "Figure defeated: ", "Exception", "Error", "NullReference"})
            if (line.rfind(start, 0) == 0)
                lines.push_back(line);
    return lines;
}

class BattleReplayTest : public PlayerCaptureTest
{
protected:
    struct Replay
    {
        int status = -1;
        std::string output;
    };
    // One run in a folder of its own: its home, log and captures.
    Replay RunIn(const std::string& name, int frames, const std::vector<std::string>& arguments) const
    {
        const std::string folder = m_Folder + "/" + name;
        std::filesystem::create_directories(folder);
        std::string command = std::string("'") + NUVRO_PLAYER_PROGRAM + "' --home '" + folder + "/home' --fixed-step --size 320x180 --frames " +
                              std::to_string(frames) + " --input '" + m_Timeline + "'";
        for (const std::string& argument : arguments)
            command += " '" + argument + "'";
        command += " -- start-scene=Battle > '" + folder + "/player.log' 2>&1";
        Replay run;
        const int status = std::system(command.c_str());
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream file(folder + "/player.log");
        std::stringstream text;
        text << file.rdbuf();
        run.output = text.str();
        return run;
    }
    // A run to the battle's end on the null graphics device, which draws nothing: the fight
    // is the same whether drawn or not.
    std::future<Replay> Fight(const std::string& name, int seed) const
    {
        return std::async(std::launch::async, [this, name, seed] { return RunIn(name, kFrames, {"--seed", std::to_string(seed), "-nographics"}); });
    }
    // A drawn run into the first taps, capturing its last frame.
    std::future<Replay> Draw(const std::string& name) const
    {
        return std::async(std::launch::async,
                          [this, name] { return RunIn(name, kDrawnFrames, {"--seed", "7", "--capture", m_Folder + "/" + name + "/Frame.png"}); });
    }
    std::string m_Timeline;
};

TEST_F(BattleReplayTest, OneSeedAndOneTimelineReplayTheBattleAndAnotherSeedEndsToo)
{
    m_Timeline = m_Folder + "/taps.json";
    std::ofstream(m_Timeline) << MarkerTimeline();
    std::future<Replay> first = Fight("first", 7);
    std::future<Replay> second = Fight("second", 7);
    std::future<Replay> other = Fight("other", 8);
    std::future<Replay> drawn = Draw("drawn");
    std::future<Replay> redrawn = Draw("redrawn");
    const Replay runs[] = {first.get(), second.get(), other.get(), drawn.get(), redrawn.get()};
    for (const Replay& run : runs)
        ASSERT_EQ(0, run.status) << run.output;

    const std::vector<std::string> lines = GameLines(runs[0].output);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("Random seed: 7", lines.front());
    EXPECT_EQ(lines, GameLines(runs[1].output)) << "one seed and one timeline give one battle";
    bool sideOneActed = false;
    for (const std::string& line : lines)
    {
        sideOneActed = sideOneActed || line.rfind("Action: side 1, ", 0) == 0;
        EXPECT_EQ(std::string::npos, line.find("Exception")) << line;
    }
    EXPECT_TRUE(sideOneActed) << "the timeline's taps reach side one's markers";
    EXPECT_EQ(0u, lines.back().rfind("Battle ended: side 1 won after ", 0)) << lines.back();

    const std::vector<std::string> otherLines = GameLines(runs[2].output);
    ASSERT_FALSE(otherLines.empty());
    EXPECT_EQ("Random seed: 8", otherLines.front());
    EXPECT_EQ(0u, otherLines.back().rfind("Battle ended: side ", 0)) << "another seed's battle ends too: " << otherLines.back();
    EXPECT_NE(lines, otherLines) << "another seed gives another battle";

    // The drawn runs fight as the undrawn ones do, as far as they go.
    const std::vector<std::string> drawnLines = GameLines(runs[3].output);
    EXPECT_EQ(drawnLines, GameLines(runs[4].output));
    ASSERT_LE(drawnLines.size(), lines.size());
    EXPECT_TRUE(std::equal(drawnLines.begin(), drawnLines.end(), lines.begin()));
    CapturedFrame a, b;
    ASSERT_TRUE(ReadCapturedFrame(m_Folder + "/drawn/Frame.png", a));
    ASSERT_TRUE(ReadCapturedFrame(m_Folder + "/redrawn/Frame.png", b));
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    EXPECT_EQ(0u, CountDifferingPixels(a, b)) << "the replay draws the same frame";
}
} // namespace
