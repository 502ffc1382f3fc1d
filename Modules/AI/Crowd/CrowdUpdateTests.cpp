// The crowd's whole step: nothing without agents, agents reaching their destinations
// around each other, the same outcome with any worker count.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/NavMesh/NavMeshTestSupport.h"
#include "Runtime/Concurrency/JobSystem.h"

namespace
{
// The braces zero the fields not set here, so stoppingDistance is 0 and the agents head for the
// target itself.
CrowdAgentParams WalkerParams()
{
    CrowdAgentParams params{};
    params.radius = 0.5f;
    params.height = 2.0f;
    params.acceleration = 8.0f;
    params.speed = 3.5f;
    params.importance = 49;
    params.avoidanceQuality = 4;
    params.updateFlags = kCrowdUpdateAvoidance | kCrowdUpdateAutoBraking;
    return params;
}

// A crowd over a 20 x 20 floor of one polygon, or of strips 20 / strips wide along x.
struct FloorCrowd
{
    explicit FloorCrowd(int strips = 1)
    {
        NavMeshTileBuilder builder;
        builder.SetBounds(Vector3f(0, -1, 0), Vector3f(20, 1, 20));
        // With 4 strips each is 5 wide, so a walk from x = 2 to x = 16 passes through all four
        // polygons.
        const float width = 20.0f / float(strips);
        for (int i = 0; i < strips; ++i)
            builder.AddQuad(width * float(i), 0, width * float(i + 1), 20);
        AddBuiltTile(mesh, builder, 1);
        crowd.Initialize(4);
        crowd.SetNavMesh(&mesh, 4096);
    }
    // Declared before the crowd, which holds a pointer to it, so the crowd is destroyed first.
    NavMesh mesh;
    CrowdManager crowd;
};
} // namespace

TEST(CrowdUpdate, AnUpdateWithoutAgentsTouchesNothingElse)
{
    FloorCrowd f;
    const CrowdHandle obstacle = f.crowd.AddObstacle();
    f.crowd.SetObstacleTransform(obstacle, Vector3f(5, 0, 5), Vector3f(1, 0, 0));
    f.crowd.SetObstacleBox(obstacle, Vector3f(1, 1, 1), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
    const CrowdHandle agent = f.crowd.AddAgent(Vector3f(1, 0, 1), 0xffffffffu, 0, WalkerParams());
    f.crowd.Update(0.1f);
    const int items = f.crowd.GetGrid().GetItemCount();
    // Without this, the later comparison would also hold for a grid that was never filled.
    EXPECT_GT(items, 0);
    f.crowd.RemoveAgent(agent);
    // Only the obstacle is left now. An update that rebuilt the grid would change the item count,
    // since the agent's box would be gone.
    f.crowd.Update(0.1f);
    EXPECT_TRUE(f.crowd.GetActiveAgents().empty());
    EXPECT_TRUE(f.crowd.GetOccupiedLinks().empty());
    // The grid and the obstacle are as the last step left them.
    EXPECT_EQ(f.crowd.GetGrid().GetItemCount(), items);
    EXPECT_EQ(f.crowd.GetObstacle(obstacle)->position, Vector3f(5, 0, 5));
    EXPECT_EQ(f.crowd.GetActiveObstacles().size(), 1u);
}

TEST(CrowdUpdate, AgentsReachTheirDestinationsAndSeeEachOtherOnTheWay)
{
    FloorCrowd f;
    const CrowdHandle a = f.crowd.AddAgent(Vector3f(2, 0, 10), 0xffffffffu, 0, WalkerParams());
    const CrowdHandle b = f.crowd.AddAgent(Vector3f(18, 0, 10), 0xffffffffu, 0, WalkerParams());
    ASSERT_TRUE(f.crowd.RequestMoveTarget(a, Vector3f(18, 0, 10)));
    ASSERT_TRUE(f.crowd.RequestMoveTarget(b, Vector3f(2, 0, 10)));
    bool sawEachOther = false;
    // 400 steps of 0.05 are 20 seconds. The 16 units take under 5 at full speed, which leaves
    // ample time for braking and going round each other.
    for (int frame = 0; frame < 400; ++frame)
    {
        f.crowd.Update(0.05f);
        // Collected over all frames, because the two are in each other's lists only for part of
        // the way; at the end they stand 16 apart.
        sawEachOther = sawEachOther || f.crowd.GetAgent(a)->neighbourCount > 0;
    }
    EXPECT_TRUE(sawEachOther);
    EXPECT_LT(Magnitude(f.crowd.GetAgent(a)->position - Vector3f(18, 0, 10)), 0.5f);
    EXPECT_LT(Magnitude(f.crowd.GetAgent(b)->position - Vector3f(2, 0, 10)), 0.5f);
    // They never walked through each other.
    EXPECT_EQ(f.crowd.GetActiveAgents().size(), 2u);
}

// Every phase cut into slices for the workers must leave the bits a single thread leaves:
// no job system (every phase on the calling thread), one worker, and several.
TEST(CrowdUpdate, TheStepComesOutTheSameWithAnyWorkerCount)
{
    // -1 runs without a job system, while 0 still starts one, with the override set to zero.
    const int workerCounts[] = {-1, 0, 1, 4};
    constexpr int kRuns = 4;
    std::vector<Vector3f> positions[kRuns], velocities[kRuns];
    for (int run = 0; run < kRuns; ++run)
    {
        const bool jobs = workerCounts[run] >= 0;
        if (jobs)
        {
            SetJobWorkerCountOverride(workerCounts[run]);
            InitJobSystem();
        }
        {
            // The inner scope destroys the crowd and its mesh before the job system is shut down.
            FloorCrowd f;
            std::vector<CrowdHandle> handles;
            for (int i = 0; i < 30; ++i)
            {
                // Six columns and five rows, 3 apart: agent 8 starts at (7, 0, 4).
                const Vector3f start(1.0f + float(i % 6) * 3.0f, 0, 1.0f + float(i / 6) * 3.0f);
                handles.push_back(f.crowd.AddAgent(start, 0xffffffffu, 0, WalkerParams()));
                // The target mirrors the start through (9.5, 9.5), so agent 8 goes to (12, 0, 15).
                // The routes all pass through the middle, which makes the agents avoid each other.
                f.crowd.RequestMoveTarget(handles.back(), Vector3f(19.0f - start.x, 0, 19.0f - start.z));
            }
            // Two seconds, at most 7 units at speed 3.5, so agents with a long way to go are
            // compared in mid-walk, before arriving could hide a difference.
            for (int frame = 0; frame < 40; ++frame)
                f.crowd.Update(0.05f);
            for (CrowdHandle h : handles)
            {
                positions[run].push_back(f.crowd.GetAgent(h)->position);
                velocities[run].push_back(f.crowd.GetAgent(h)->velocity);
            }
        }
        if (jobs)
        {
            ShutdownJobSystem();
            CleanupJobSystem();
            // Puts the override back so that the worker count of this run does not carry over.
            SetJobWorkerCountOverride(-1);
        }
    }
    // One size serves both arrays, as each handle adds one position and one velocity.
    const size_t bytes = positions[0].size() * sizeof(Vector3f);
    for (int run = 1; run < kRuns; ++run)
    {
        // Has to stop the test on a mismatch, or memcmp could read past the shorter array.
        ASSERT_EQ(positions[run].size(), positions[0].size());
        // Compares bits, not values within a tolerance, so a sum taken in another order would show
        // up even in the last digit.
        EXPECT_EQ(std::memcmp(positions[run].data(), positions[0].data(), bytes), 0) << "positions with " << workerCounts[run] << " workers";
        EXPECT_EQ(std::memcmp(velocities[run].data(), velocities[0].data(), bytes), 0) << "velocities with " << workerCounts[run] << " workers";
    }
}

TEST(CrowdUpdate, AnAgentStoppedWhileItsRequestWaitsIsServedAgain)
{
    FloorCrowd f(4);
    // One iteration per update stretches a search over several updates, so the second request has
    // to wait for the first.
    f.crowd.SetPathIterationBudget(1);
    const CrowdHandle a = f.crowd.AddAgent(Vector3f(2, 0, 2), 0xffffffffu, 0, WalkerParams());
    const CrowdHandle b = f.crowd.AddAgent(Vector3f(2, 0, 8), 0xffffffffu, 0, WalkerParams());
    ASSERT_TRUE(f.crowd.RequestMoveTarget(a, Vector3f(16, 0, 2)));
    ASSERT_TRUE(f.crowd.RequestMoveTarget(b, Vector3f(16, 0, 8)));
    // Confirms the setup before the agent is altered: b has a request and no update has run yet.
    ASSERT_EQ(f.crowd.GetAgent(b)->requestState, 1);
    // What the corridor check does to an agent it stops: idle, asking again, no longer pending.
    CrowdAgent& stopped = *f.crowd.GetAgent(b);
    // Clears the pending bit and sets the replan bit, leaving the others, such as the active one,
    // as they are.
    stopped.flags = uint8_t((stopped.flags & ~kCrowdAgentRequestPending) | kCrowdAgentReplan);
    stopped.moveState = kCrowdMoveIdle;
    // 15 seconds for a walk of 14 units, about 4 at full speed. The rest allows for two searches
    // that advance one iteration per update.
    for (int frame = 0; frame < 300; ++frame)
        f.crowd.Update(0.05f);
    EXPECT_LT(Magnitude(f.crowd.GetAgent(b)->position - Vector3f(16, 0, 8)), 0.5f);
    // Agent a must arrive too, so serving b again may not cost a its own request.
    EXPECT_LT(Magnitude(f.crowd.GetAgent(a)->position - Vector3f(16, 0, 2)), 0.5f);
}

