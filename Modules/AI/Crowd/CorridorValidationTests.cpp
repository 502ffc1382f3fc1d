/*
 * Breaks chosen polygons in a mesh of two parallel lanes and checks what corridor repair, the
 * validation of an agent and the steering make of it. LaneWorld builds the mesh and one moving
 * agent whose path runs along lane 0, so lane 1 is the way round. A break there is bridged, while
 * blocking both lanes at the same place leaves no way. Tests that need a crowd step copy the agent
 * into a vector and fill the step by hand. The last test runs the whole phase on the job system
 * and compares the corridors between worker counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Modules/AI/Crowd/CorridorValidation.h"
#include "Modules/AI/NavMesh/NavMeshTestSupport.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"

namespace
{
// Two lanes of 40 quads 0.5 wide along +x: lane 0 over z 0..1 (polygons 0-39), lane 1
// over z 1..2 (polygons 40-79). Polygons listed as blocked get flags 2, which the agents'
// filter (include flags 1) does not walk.
struct LaneWorld
{
    // The mesh comes first, then the corridor, as the path is made of references into the built
    // tile. The agent ends up in the middle of polygon 0 with all of lane 0 as its path.
    explicit LaneWorld(const std::vector<int>& blocked)
    {
        NavMeshTileBuilder builder;
        for (int lane = 0; lane < 2; ++lane)
            for (int i = 0; i < 40; ++i)
            {
                // AddQuad counts up from 0, so the index is 40 times the lane plus i: lane 1 at i
                // = 3 is polygon 43, covering x 1.5 to 2 and z 1 to 2.
                const int poly = builder.AddQuad(0.5f * float(i), float(lane), 0.5f * float(i + 1), float(lane + 1));
                builder.SetFlags(poly, std::find(blocked.begin(), blocked.end(), poly) != blocked.end() ? 2u : 1u);
            }
        base = AddBuiltTile(mesh, builder, 1);
        filter.includeFlags = 1;
        agent.corridor.SetNavMesh(&mesh);
        agent.params.radius = 0.2f;
        agent.params.updateFlags = kCrowdUpdateAutoRepath;
        agent.position = Vector3f(0.25f, 0, 0.5f);
        agent.moveState = kCrowdMoveMoving;
        std::vector<NavMeshPolyRef> lane0;
        for (int i = 0; i < 40; ++i)
            lane0.push_back(Ref(i));
        agent.corridor.Reset(Ref(0), agent.position);
        // The target is the middle of polygon 39, which covers x 19.5 to 20. No query is passed,
        // so the point is stored as it is.
        agent.corridor.SetPath(Vector3f(19.75f, 0, 0.5f), lane0.data(), 40, false, nullptr);
    }
    NavMeshPolyRef Ref(int i) const { return base | NavMeshPolyRef(i); }
    std::vector<NavMeshPolyRef> Path() const
    {
        return std::vector<NavMeshPolyRef>(agent.corridor.GetPath(), agent.corridor.GetPath() + agent.corridor.GetPathCount());
    }
    // For tests that care only about the corridor: where the agent stands is discarded.
    bool Repair()
    {
        NavMeshPolyRef startRef = 0;
        Vector3f startPos;
        return RepairCorridor(agent, &query, &filter, &startRef, &startPos);
    }

    // The mesh is declared before the query because members are built in this order and the query
    // is given its address. The corridor gets that address too, so a copied agent must not be used
    // after its LaneWorld is gone.
    NavMesh mesh;
    NavMeshPolyRef base = 0;
    NavMeshQuery query{&mesh, 512};
    QueryFilter filter;
    CrowdAgent agent;
};
} // namespace

TEST(CorridorValidation, ABrokenPolygonNearTheStartIsBridged)
{
    // The break is at index 3 and polygon 4 is the first walkable one after it. The bridge goes
    // from 0 to 4 through lane 1, and 5 to 39 are kept.
    LaneWorld world({3});
    ASSERT_TRUE(world.Repair());
    const std::vector<NavMeshPolyRef> path = world.Path();
    EXPECT_EQ(path.front(), world.Ref(0));
    EXPECT_EQ(path.back(), world.Ref(39));
    EXPECT_EQ(std::count(path.begin(), path.end(), world.Ref(3)), 0);
    EXPECT_EQ(std::count(path.begin(), path.end(), world.Ref(4)), 1);  // the bridge reaches it, the old tail follows
    EXPECT_EQ(world.agent.corridor.GetTarget(), Vector3f(19.75f, 0, 0.5f));
}

TEST(CorridorValidation, OnlyTheFirstPolygonsAreCheckedUnlessAskedForAll)
{
    // Without the flag the check covers indices 0 to 7, so the corridor comes back unchanged
    // although polygon 30 is blocked. With the flag the same call finds it and resumes at 31.
    LaneWorld world({30});
    ASSERT_TRUE(world.Repair());
    EXPECT_EQ(world.Path().size(), 40u);  // index 30 is not looked at
    world.agent.corridor.SetFlags(uint8_t(world.agent.corridor.GetFlags() | kCorridorValidateWhole));
    ASSERT_TRUE(world.Repair());
    const std::vector<NavMeshPolyRef> path = world.Path();
    EXPECT_EQ(std::count(path.begin(), path.end(), world.Ref(30)), 0);
    EXPECT_EQ(path.back(), world.Ref(39));
}

TEST(CorridorValidation, ALongBrokenStretchIsLeftOrStopsTheAgent)
{
    // Polygons 5 to 26 of the corridor are gone, lane 1 too at those places: no bridge
    // within the window of 21.
    std::vector<int> blocked;
    // These are 22 polygons in a row. With the break at 5 the window covers 6 to 25, so polygon
    // 27, the first walkable one, is out of reach.
    for (int i = 5; i <= 26; ++i)
    {
        blocked.push_back(i);
        blocked.push_back(40 + i);
    }
    LaneWorld world(blocked);
    ASSERT_TRUE(world.Repair());  // tolerated: it starts at index 5
    EXPECT_EQ(world.Path().size(), 40u);

    // With a full check the corridor fails and validation stops the agent, which then
    // asks for its destination again.
    world.agent.corridor.SetFlags(uint8_t(world.agent.corridor.GetFlags() | kCorridorValidateWhole));
    // The pending mark is set here so that the test can see validation clear it.
    world.agent.flags = kCrowdAgentActive | kCrowdAgentHasDestination | kCrowdAgentRequestPending;
    std::vector<CrowdAgent> agents(1);
    agents[0] = world.agent;
    const int32_t active[] = {0};
    // The traversals, obstacles and presets are null, as validating an agent uses only the agents,
    // the filters and the mesh.
    const CrowdStepData step{agents.data(), nullptr, &world.filter, 1, active, 1, nullptr, 0, nullptr, &world.mesh, 2.0f, 0.1f};
    ValidateAgentCorridor(step, 0, &world.query);
    EXPECT_EQ(agents[0].moveState, kCrowdMoveIdle);
    // A failed repair cuts the corridor to the polygon the agent stands on. Polygon 0 is walkable
    // here, so the agent keeps its place.
    EXPECT_EQ(agents[0].corridor.GetPathCount(), 1);
    EXPECT_EQ(agents[0].corridor.GetFirstPoly(), world.Ref(0));
    EXPECT_NE(agents[0].flags & kCrowdAgentReplan, 0);
    EXPECT_EQ(agents[0].flags & kCrowdAgentRequestPending, 0);
    EXPECT_EQ(agents[0].remainingDistance, -1.0f);
}

TEST(CorridorValidation, AStartPolygonTheAgentMayNotWalkIsReplacedByTheNearest)
{
    LaneWorld world({0});
    NavMeshPolyRef startRef = 0;
    Vector3f startPos;
    // For an idle agent the repair ends once the start is settled, and the corridor becomes that
    // one polygon. The agent is moved too, so its position must match the one reported.
    world.agent.moveState = kCrowdMoveIdle;
    ASSERT_TRUE(RepairCorridor(world.agent, &world.query, &world.filter, &startRef, &startPos));
    EXPECT_NE(startRef, world.Ref(0));
    EXPECT_EQ(world.agent.corridor.GetFirstPoly(), startRef);
    EXPECT_EQ(world.agent.corridor.GetPathCount(), 1);
    EXPECT_EQ(world.agent.position, startPos);
}

TEST(CorridorValidation, SteeringRepairsACorridorWhoseCornersCannotBeFound)
{
    // A reference that no longer names a polygon sits in the corridor: the corner search
    // fails, the repair bridges it and the corners are found again.
    LaneWorld world({});
    std::vector<NavMeshPolyRef> path = world.Path();
    // Adding at bit 48 changes the high part of the reference and leaves the index alone, so it
    // looks like polygon 2 but does not name it.
    path[2] = world.Ref(2) + (NavMeshPolyRef(1) << 48);
    world.agent.corridor.SetPath(Vector3f(19.75f, 0, 0.5f), path.data(), int(path.size()), false, nullptr);
    std::vector<CrowdAgent> agents(1);
    agents[0] = world.agent;
    const int32_t active[] = {0};
    ObstacleAvoidanceParams presets[kAvoidancePresetCount] = {};
    const CrowdStepData step{agents.data(), nullptr, &world.filter, 1, active, 1, nullptr, 0, presets, &world.mesh, 2.0f, 0.1f};
    SteerAgentCorners(step, 0, &world.query);
    EXPECT_GT(agents[0].cornerCount, 0);
    // The re-validate flag must not stay set after the repair, or later checks would go over the
    // whole path again.
    EXPECT_EQ(agents[0].corridor.GetFlags() & kCorridorValidateWhole, 0);
    const std::vector<NavMeshPolyRef> repaired(agents[0].corridor.GetPath(), agents[0].corridor.GetPath() + agents[0].corridor.GetPathCount());
    // The broken reference is gone while the path still ends on polygon 39, so only the bad
    // stretch was replaced.
    EXPECT_EQ(std::count(repaired.begin(), repaired.end(), path[2]), 0);
    EXPECT_EQ(repaired.back(), world.Ref(39));
}

TEST(CorridorValidation, TheValidationPhaseGivesTheSameCorridorsWithAnyWorkerCount)
{
    // 30 agents on the lanes, every third with a corridor broken near its start.
    std::vector<std::vector<NavMeshPolyRef>> results[3];
    const int workerCounts[] = {0, 1, 4};
    for (int run = 0; run < 3; ++run)
    {
        // The override is set before the job system starts and put back to -1 after it is cleaned
        // up, so tests that follow do not inherit a worker count.
        SetJobWorkerCountOverride(workerCounts[run]);
        InitJobSystem();
        {
            // Polygons 3 and 43 lie side by side and close both lanes at x 1.5 to 2. Polygon 4 is
            // walkable but cannot be reached, so the repair fails at index 3 and the agent stops.
            LaneWorld world({3, 43});
            std::vector<CrowdAgent> agents(30, world.agent);
            std::vector<QueryFilter> filters(30, world.filter);
            std::vector<int32_t> active;
            for (int i = 0; i < 30; ++i)
            {
                active.push_back(i);
                if (i % 3 != 0)
                {
                    // Not broken: a corridor from polygon 10 on.
                    std::vector<NavMeshPolyRef> tail;
                    // The middle of polygon 10 is x = 5.25, where the agent is put to match its
                    // new path. The 30 polygons from there on are walkable, so these agents keep
                    // moving.
                    for (int k = 10; k < 40; ++k)
                        tail.push_back(world.Ref(k));
                    agents[size_t(i)].corridor.SetPath(Vector3f(19.75f, 0, 0.5f), tail.data(), int(tail.size()), false, nullptr);
                    agents[size_t(i)].position = Vector3f(5.25f, 0, 0.5f);
                }
            }
            // Owns the queries for as long as the phase uses the raw pointers below. There is one
            // for each possible job, as a sliced search keeps its state in the query.
            std::vector<std::unique_ptr<NavMeshQuery>> owned;
            NavMeshQuery* queries[kCrowdMaxJobs];
            for (int k = 0; k < kCrowdMaxJobs; ++k)
            {
                owned.push_back(std::make_unique<NavMeshQuery>(&world.mesh, 512));
                queries[k] = owned.back().get();
            }
            ObstacleAvoidanceParams presets[kAvoidancePresetCount] = {};
            const CrowdStepData step{agents.data(), nullptr, filters.data(), 30, active.data(), 30, nullptr, 0, presets, &world.mesh, 2.0f, 0.1f};
            RunCrowdValidationPhase(step, queries);
            // The polygons are copied into results because the agents end with this block, before
            // the runs are compared.
            for (const CrowdAgent& agent : agents)
                results[run].emplace_back(agent.corridor.GetPath(), agent.corridor.GetPath() + agent.corridor.GetPathCount());
            // The broken corridors were stopped (lane 1 is blocked beside polygon 3 too).
            EXPECT_EQ(agents[0].moveState, kCrowdMoveIdle);
            EXPECT_EQ(agents[1].moveState, kCrowdMoveMoving);
        }
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }
    // The run with no workers is the reference. An agent whose result depended on another agent or
    // on the order of slices would show up as a difference here.
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(results[2], results[0]);
}
