// Player input timelines of taps for the lessons' timeline tests, written as the launcher's
// -input file holds them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Game::Story::TutorialTimelineTestSupport
{
struct Tap
{
    double time;
    std::pair<int, int> at;
};

// Each tap a touch of finger 0 that begins and ends 0.04 s later at one point.
inline std::string TapTimelineOf(const std::vector<Tap>& taps)
{
    std::string text = "{\"events\": [\n";
    for (size_t i = 0; i < taps.size(); ++i)
    {
        const std::string point = ", \"finger\": 0, \"x\": " + std::to_string(taps[i].at.first) + ", \"y\": " + std::to_string(taps[i].at.second) + "}";
        text += "  {\"time\": " + std::to_string(taps[i].time) + ", \"type\": \"touch\", \"phase\": \"began\"" + point + ",\n";
        text += "  {\"time\": " + std::to_string(taps[i].time + 0.04) + ", \"type\": \"touch\", \"phase\": \"ended\"" + point;
        text += i + 1 < taps.size() ? ",\n" : "\n";
    }
    return text + "]}";
}
} // namespace Game::Story::TutorialTimelineTestSupport
