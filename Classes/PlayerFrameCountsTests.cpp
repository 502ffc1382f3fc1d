// At the end of a run the player prints once what its last frame drew: the device's
// draw calls, batches and triangles, and the cameras' visible renderers, lights and
// shadow casters.

#include <regex>

#include "Classes/PlayerCaptureTestFixture.h"

namespace
{
struct FrameCounts
{
    long drawCalls = -1, batches = -1, triangles = -1, visibleRenderers = -1, lights = -1, shadowCasters = -1;
};

::testing::AssertionResult ReadFrameCounts(const std::string& output, FrameCounts& counts)
{
    const std::regex line("Last frame drew: ([0-9]+) draw calls, ([0-9]+) batches, ([0-9]+) triangles, ([0-9]+) visible renderers, ([0-9]+) lights, "
                          "([0-9]+) shadow casters\n");
    auto found = std::sregex_iterator(output.begin(), output.end(), line);
    const long lines = std::distance(found, std::sregex_iterator());
    if (lines != 1)
        return ::testing::AssertionFailure() << lines << " count lines in\n" << output;
    const std::smatch& match = *found;
    long* fields[] = {&counts.drawCalls, &counts.batches, &counts.triangles, &counts.visibleRenderers, &counts.lights, &counts.shadowCasters};
    for (int i = 0; i < 6; ++i)
        *fields[i] = std::stol(match[i + 1]);
    return ::testing::AssertionSuccess();
}

TEST_F(PlayerCaptureTest, TheLastFramesCountsArePrintedOnceAndShowTheLitScene)
{
    // After one frame and after several: the counts are the last frame's own, not a sum
    // over the run.
    FrameCounts first, later;
    for (auto [frames, counts] : {std::pair{1, &first}, std::pair{6, &later}})
    {
        const Run run = RunPlayer({"--frames", std::to_string(frames), "--size", "160x120"});
        ASSERT_EQ(run.status, 0) << run.output;
        ASSERT_TRUE(ReadFrameCounts(run.output, *counts));
    }
    // The lit scene: the cube's 12 triangles among those drawn, the cube and the ground
    // among the visible renderers, the sun and the lamp, and the cube casting the sun's
    // shadow.
    for (const FrameCounts* counts : {&first, &later})
    {
        EXPECT_GT(counts->drawCalls, 0);
        EXPECT_GT(counts->batches, 0);
        EXPECT_GE(counts->triangles, 12);
        EXPECT_GE(counts->visibleRenderers, 2);
        EXPECT_GE(counts->lights, 2);
        EXPECT_GE(counts->shadowCasters, 1);
    }
    EXPECT_EQ(later.drawCalls, first.drawCalls);
    EXPECT_EQ(later.visibleRenderers, first.visibleRenderers);
    // The sparks' quads grow in number as the system emits, but a sum over six frames would
    // be six times the first frame's.
    EXPECT_GE(later.triangles, first.triangles);
    EXPECT_LT(later.triangles, first.triangles * 2);
}
} // namespace
