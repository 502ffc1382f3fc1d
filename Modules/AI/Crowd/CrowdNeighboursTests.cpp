/*
 * Checks the neighbour search on small hand-made worlds, without a crowd manager or a navigation
 * mesh. A test sets up the agents and obstacles of a NeighbourWorld, and Collect then builds the
 * grid and searches for one agent. Positions, velocities and params have to be set before Collect,
 * because the grid is filled from them at that moment. The last test fills the grid itself to get
 * in a handle that the normal path would not produce.
 */
#include "Modules/AI/Crowd/CrowdNeighbours.h"

#include <gtest/gtest.h>

#include <vector>

#include "Modules/AI/Crowd/SpatialHashGrid.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Agents and obstacles laid out by hand, with the grid built from them.
struct NeighbourWorld
{
    explicit NeighbourWorld(int agentCount, int obstacleCount = 0) : agents(size_t(agentCount)), obstacles(size_t(obstacleCount))
    {
        for (int i = 0; i < agentCount; ++i)
        {
            CrowdAgent& a = agents[size_t(i)];
            // Radius 0.5 and speed 1, so over the horizon of 2 an agent searches 2.5 to each side
            // unless a test changes its speed.
            a.params = CrowdAgentParams{0.5f, 2.0f, 8.0f, 1.0f, 0.0f, 49, kCrowdUpdateAvoidance, 4};
            a.position = Vector3f(0, 0, 0);
            a.velocity = a.desiredVelocity = Vector3f(0, 0, 0);
            a.salt = 1;
            a.flags = kCrowdAgentActive;
            active.push_back(i);
        }
        for (int i = 0; i < obstacleCount; ++i)
        {
            obstacles[size_t(i)].shape = kCrowdObstacleBox;
            obstacles[size_t(i)].salt = 1;
            obstacles[size_t(i)].boundsExtents = Vector3f(0.3f, 1, 0.4f);
            activeObstacles.push_back(i);
        }
    }
    CrowdStepData Step() const
    {
        // Only a view into the vectors, valid while they are not resized. The const_cast is needed
        // because the search writes the neighbour list through the agents pointer.
        return CrowdStepData{const_cast<CrowdAgent*>(agents.data()), nullptr, nullptr, int(agents.size()), active.data(), int(active.size()),
                             obstacles.data(), int(obstacles.size()), nullptr, nullptr, 2.0f, 0.1f};
    }
    void Collect(int agent)
    {
        grid.Init(8 * int(agents.size() + obstacles.size()));
        // The whole grid is rebuilt for each call, so it reflects any change a test has made
        // since.
        UpdateCrowdSpatialGrid(grid, Step(), activeObstacles.data(), int(activeObstacles.size()));
        CollectNeighbourObstacles(Step(), grid, agent);
    }
    std::vector<CrowdHandle> Neighbours(int agent) const
    {
        std::vector<CrowdHandle> handles;
        for (int i = 0; i < agents[size_t(agent)].neighbourCount; ++i)
            handles.push_back(agents[size_t(agent)].neighbours[i].handle);
        return handles;
    }
    static CrowdHandle AgentHandle(int i) { return MakeCrowdHandle(kCrowdHandleAgent, uint32_t(i), 1); }

    std::vector<CrowdAgent> agents;
    std::vector<CrowdObstacle> obstacles;
    std::vector<int32_t> active;
    std::vector<int32_t> activeObstacles;
    SpatialHashGrid grid;
};
} // namespace

TEST(CrowdNeighbours, TheCellSizeFollowsTheAverageFootprintButNeverDropsBelowOne)
{
    NeighbourWorld one(1);
    // A resting agent of radius 0.5 has a footprint of exactly 1, so the size sits right at its
    // lower limit.
    one.Collect(0);
    EXPECT_EQ(one.grid.GetInverseCellSizeX(), 1.0f);
    EXPECT_EQ(one.grid.GetInverseCellSizeZ(), 1.0f);
    // Two agents of radius 1 moving at 2 along x over a horizon of 2: (2 + 4) wide on x.
    NeighbourWorld moving(2);
    for (CrowdAgent& a : moving.agents)
    {
        a.params.radius = 1.0f;
        a.velocity = Vector3f(2, 0, 0);
    }
    moving.Collect(0);
    EXPECT_FLOAT_EQ(moving.grid.GetInverseCellSizeX(), 1.0f / 6.0f);
    // Nothing moves along z, so only the diameter of 2 counts there.
    EXPECT_FLOAT_EQ(moving.grid.GetInverseCellSizeZ(), 1.0f / 2.0f);
}

TEST(CrowdNeighbours, OnlyEquallyOrMoreImportantAgentsAreListed)
{
    // Priority 50 lists priority 40 (importance 59) and 50, not 60 (importance 39).
    NeighbourWorld w(4);
    const uint8_t importance[4] = {49, 39, 59, 49};
    for (int i = 0; i < 4; ++i)
    {
        w.agents[size_t(i)].params.importance = importance[i];
        // At 0, 0.8, 1.6 and 2.4 along x the others are reached after at most 1.4 seconds, within
        // the horizon. Agent 1 even overlaps agent 0, so only its importance can keep it out.
        w.agents[size_t(i)].position = Vector3f(0.8f * float(i), 0, 0);
    }
    w.Collect(0);
    std::vector<CrowdHandle> listed = w.Neighbours(0);
    // The list comes ordered by time. Sorting by handle puts it in slot order, since both handles
    // have the same kind and salt.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<CrowdHandle>{NeighbourWorld::AgentHandle(2), NeighbourWorld::AgentHandle(3)}));
}

TEST(CrowdNeighbours, ANeighbourBehindIsSkippedOnlyWhileTheAgentWantsToMove)
{
    const struct
    {
        Vector3f desired;
        bool listed;
    } cases[] = {
        {Vector3f(1, 0, 0), false},       // moving away from it
        {Vector3f(0.09f, 0, 0), true},    // too slow for a direction
        {Vector3f(-1, 0, 0), true},       // moving towards it
    };
    for (const auto& c : cases)
    {
        NeighbourWorld w(2);
        w.agents[0].desiredVelocity = c.desired;
        // The gap is 1.5 - 1.0 = 0.5, reached in half a second at speed 1, so the horizon never
        // decides a case.
        w.agents[1].position = Vector3f(-1.5f, 0, 0);  // farther behind than the sizes, 1.0
        w.Collect(0);
        EXPECT_EQ(w.agents[0].neighbourCount, c.listed ? 1 : 0) << c.desired.x;
    }
}

TEST(CrowdNeighbours, TheEightSoonestAreKeptInOrderAndObstaclesCount)
{
    NeighbourWorld w(11, 1);
    w.agents[0].params.speed = 2.0f;
    // Agents 1..10 at growing distances along z; the obstacle nearest of all.
    for (int i = 1; i <= 10; ++i)
        w.agents[size_t(i)].position = Vector3f(0, 0, 1.0f + 0.25f * float(11 - i));
    // About 0.85 away with sizes of 0.5 each, it overlaps the agent, so its time is negative and
    // it comes first.
    w.obstacles[0].position = Vector3f(0.6f, 0, 0.6f);
    w.Collect(0);
    ASSERT_EQ(w.agents[0].neighbourCount, kCrowdMaxNeighbours);
    EXPECT_EQ(w.agents[0].neighbours[0].handle, MakeCrowdHandle(kCrowdHandleObstacle, 0, 1));
    for (int i = 1; i < kCrowdMaxNeighbours; ++i)
    {
        EXPECT_LE(w.agents[0].neighbours[i - 1].time, w.agents[0].neighbours[i].time);
        // The obstacle takes one of the eight places, which leaves agents 10 down to 4; agents 3,
        // 2 and 1 are pushed out.
        EXPECT_EQ(w.agents[0].neighbours[i].handle, NeighbourWorld::AgentHandle(11 - i)) << i;
    }
    // Nothing beyond the horizon: an agent in the corner of the searched square, 25.5 away,
    // is not reached in 2 seconds.
    NeighbourWorld far(2);
    far.agents[1].position = Vector3f(18, 0, 18);
    // The search reaches 0.5 + 10 * 2 = 20.5 to each side, so the grid does return the agent at
    // 18. Its time of about 2.45 seconds is what rules it out.
    far.agents[0].params.speed = 10.0f;
    far.Collect(0);
    EXPECT_EQ(far.agents[0].neighbourCount, 0);
}

TEST(CrowdNeighbours, AnIdOfAnotherKindIsReportedAndIgnored)
{
    NeighbourWorld w(1);
    w.grid.Init(8);
    // Inserted directly, as UpdateCrowdSpatialGrid makes only agent and obstacle handles. The box
    // covers the agent, so the query is bound to meet it.
    w.grid.InsertBox(MakeCrowdHandle(5, 0, 1), -1, -1, 1, 1);
    LogCapture log;
    CollectNeighbourObstacles(w.Step(), w.grid, 0);
    EXPECT_EQ(log.Count("CollectNeighbourObstacles. Unknown neighbour type 5"), 1);
    EXPECT_EQ(w.agents[0].neighbourCount, 0);
}
