#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Modules/AI/Crowd/CrowdMotion.h"
#include "Modules/AI/NavMesh/NavMeshTestSupport.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"

namespace
{
CrowdAgentParams MotionParams(uint8_t importance = 50, uint8_t updateFlags = 0)
{
    CrowdAgentParams params{};
    params.radius = 0.5f;
    params.height = 2.0f;
    params.acceleration = 8.0f;
    params.speed = 2.0f;
    params.stoppingDistance = 0.0f;
    params.importance = importance;
    params.updateFlags = updateFlags;
    params.avoidanceQuality = 4;
    return params;
}

// Agents, obstacles and the slot arrays of one crowd step over a flat 40 x 40 floor
// (one polygon from -20 to 20), or over the polygons a test builds itself.
class MotionCrowd
{
public:
    explicit MotionCrowd(int capacity = 8) : agents(size_t(capacity)), traversals(size_t(capacity)), filters(size_t(capacity))
    {
        presets[0] = kDefaultAvoidanceParams;
        SetAvoidanceQualityPresets(presets);
    }

    NavMeshPolyRef AddFloor()
    {
        NavMeshTileBuilder builder;
        builder.SetBounds(Vector3f(-20, -1, -20), Vector3f(20, 1, 20));
        builder.AddQuad(-20, -20, 20, 20);
        floor = AddBuiltTile(mesh, builder, 1);
        return floor;
    }

    int AddAgent(const Vector3f& position, const CrowdAgentParams& params, NavMeshPolyRef poly = 0)
    {
        const int index = int(active.size());
        CrowdAgent& agent = agents[size_t(index)];
        agent.corridor.SetNavMesh(&mesh);
        agent.corridor.Reset(poly ? poly : floor, position);
        agent.params = params;
        agent.position = position;
        agent.remainingDistance = -1.0f;
        agent.flags = kCrowdAgentActive;
        agent.salt = 1;
        active.push_back(index);
        return index;
    }

    // Sends the agent along its corridor to the target on the same polygon.
    void SetTarget(int index, const Vector3f& target)
    {
        CrowdAgent& agent = agents[size_t(index)];
        const NavMeshPolyRef first = agent.corridor.GetFirstPoly();
        agent.corridor.SetPath(target, &first, 1, false, &query);
        agent.moveState = kCrowdMoveMoving;
    }

    void SeeEachOther(int a, int b)
    {
        See(a, MakeCrowdHandle(kCrowdHandleAgent, uint32_t(b), 1));
        See(b, MakeCrowdHandle(kCrowdHandleAgent, uint32_t(a), 1));
    }
    void See(int a, CrowdHandle handle)
    {
        CrowdAgent& agent = agents[size_t(a)];
        agent.neighbours[agent.neighbourCount++] = NeighbourEntry{handle, 0.0f};
    }

    CrowdStepData Step(float dt)
    {
        return CrowdStepData{agents.data(), traversals.data(), filters.data(), int(agents.size()), active.data(), int(active.size()),
                             obstacles.data(), int(obstacles.size()), presets, &mesh, 2.0f, dt};
    }

    NavMesh mesh;
    NavMeshPolyRef floor = 0;
    NavMeshQuery query{&mesh, 64};
    std::vector<CrowdAgent> agents;
    std::vector<OffMeshTraversal> traversals;
    std::vector<QueryFilter> filters;
    std::vector<CrowdObstacle> obstacles;
    std::vector<int32_t> active;
    ObstacleAvoidanceParams presets[kAvoidancePresetCount];
};
}

TEST(CrowdMotion, JobCountsAndSlices)
{
    struct Case
    {
        uint32_t workers;
        int agents;
        int jobs;
    };
    const Case cases[] = {{0, 25, 1}, {0, 500, 1}, {1, 9, 1}, {1, 25, 3}, {3, 200, 16}, {1, 200, 8}, {7, 1000, 16}, {2, 0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(CrowdJobCount(c.workers, c.agents), c.jobs) << c.workers << " " << c.agents;

    const int sizes[] = {8, 8, 9};
    int begin = 0;
    for (int k = 0; k < 3; ++k)
    {
        const CrowdSlice slice = CrowdJobSlice(25, 3, k);
        EXPECT_EQ(slice.begin, begin);
        EXPECT_EQ(slice.count, sizes[k]);
        begin += slice.count;
    }
}

TEST(CrowdMotion, OverlappingAgentsArePushedApartByImportance)
{
    // Radius 0.5 at 0.6 apart: the first iteration pushes each 0.5 * 0.4 * 0.7 = 0.14
    // (the more important one takes no push, the other 0.4 * 0.7), so the overlap
    // shrinks to 0.3 of itself per iteration.
    struct Case
    {
        uint8_t importanceA, importanceB;
        float moveA, moveB;  // after four iterations
    };
    const float closed = 0.4f * (1.0f - 0.3f * 0.3f * 0.3f * 0.3f);
    const Case cases[] = {{50, 50, 0.5f * closed, 0.5f * closed}, {99, 50, 0.0f, closed}, {20, 60, closed, 0.0f}};
    for (const Case& c : cases)
    {
        MotionCrowd crowd;
        crowd.AddFloor();
        const int a = crowd.AddAgent(Vector3f(0, 0, 0), MotionParams(c.importanceA));
        const int b = crowd.AddAgent(Vector3f(0.6f, 0, 0), MotionParams(c.importanceB));
        crowd.SeeEachOther(a, b);
        const CrowdStepData step = crowd.Step(0.1f);
        ResolveCrowdCollisions(step);
        EXPECT_NEAR(-crowd.agents[a].position.x, c.moveA, 1e-5f) << int(c.importanceA) << " " << int(c.importanceB);
        EXPECT_NEAR(crowd.agents[b].position.x - 0.6f, c.moveB, 1e-5f) << int(c.importanceA) << " " << int(c.importanceB);
    }

    // One iteration's push on its own: the first of the four.
    MotionCrowd crowd;
    crowd.AddFloor();
    const int a = crowd.AddAgent(Vector3f(0, 0, 0), MotionParams());
    const int b = crowd.AddAgent(Vector3f(0.6f, 0, 0), MotionParams());
    const int far = crowd.AddAgent(Vector3f(-1.5f, 0, 0), MotionParams());
    crowd.SeeEachOther(a, b);
    crowd.SeeEachOther(a, far);  // out of reach: averaged in only when it touches
    ResolveCrowdCollisions(crowd.Step(0.1f));
    EXPECT_NEAR(crowd.agents[b].position.x - crowd.agents[a].position.x, closed * 1.0f + 0.6f, 1e-5f);
}

TEST(CrowdMotion, CoincidentAgentsStepAsideByTheirSlots)
{
    MotionCrowd crowd;
    crowd.AddFloor();
    const int a = crowd.AddAgent(Vector3f(1, 0, 1), MotionParams());
    const int b = crowd.AddAgent(Vector3f(1, 0, 1), MotionParams());
    crowd.SeeEachOther(a, b);
    crowd.agents[a].desiredVelocity = Vector3f(1, 0, 0);
    crowd.agents[b].desiredVelocity = Vector3f(1, 0, 0);
    ResolveCrowdCollisions(crowd.Step(0.1f));
    // The lower slot goes to (v.z, 0, -v.x) = -z, the other to +z, symmetrically.
    EXPECT_LT(crowd.agents[a].position.z, 1.0f);
    EXPECT_GT(crowd.agents[b].position.z, 1.0f);
    EXPECT_NEAR(crowd.agents[a].position.z + crowd.agents[b].position.z, 2.0f, 1e-6f);
    EXPECT_EQ(crowd.agents[a].position.x, 1.0f);
    EXPECT_EQ(crowd.agents[b].position.x, 1.0f);
}

TEST(CrowdMotion, AgentsArePushedOutOfObstacles)
{
    MotionCrowd crowd;
    crowd.AddFloor();
    const int a = crowd.AddAgent(Vector3f(0, 0, 0), MotionParams());
    CrowdObstacle box{};
    box.position = Vector3f(1.2f, 1, 0);
    box.size = Vector3f(1, 2, 1);
    box.axisX = Vector3f(1, 0, 0);
    box.axisY = Vector3f(0, 1, 0);
    box.axisZ = Vector3f(0, 0, 1);
    box.shape = kCrowdObstacleBox;
    crowd.obstacles.push_back(box);
    crowd.See(a, MakeCrowdHandle(kCrowdHandleObstacle, 0, 1));
    ResolveCrowdCollisions(crowd.Step(0.1f));
    // The disc reaches 0.3 into the box's face at x = 0.2: 0.7 of the depth per
    // iteration, along the direction from the obstacle's centre (slightly downwards in y).
    const Vector3f& p = crowd.agents[a].position;
    EXPECT_LT(p.x, -0.2f);
    EXPECT_GT(p.x, -0.3f);
    EXPECT_EQ(p.z, 0.0f);
}

TEST(CrowdMotion, BrakingNearTheEnd)
{
    struct Case
    {
        const char* name;
        float speed;       // current velocity along x
        float dt;
        float desiredSpeed;
        bool snapped;
    };
    const Case cases[] = {
        // 0.3 from the end with radius 0.5 (reach 1), moving at 1 with a maximum of 2.
        {"brakes", 1.0f, 0.1f, 1.0f - 0.1f / 0.6f, false},
        // The next step would pass the end: the agent is put on the target at rest.
        {"overshoots", 4.0f, 0.1f, 0.0f, true},
        // Slow enough to reach the end at full speed without braking yet.
        {"slow", 0.1f, 0.1f, 2.0f, false},
    };
    for (const Case& c : cases)
    {
        MotionCrowd crowd;
        crowd.AddFloor();
        const int a = crowd.AddAgent(Vector3f(0, 0, 0), MotionParams(50, kCrowdUpdateAutoBraking));
        crowd.SetTarget(a, Vector3f(0.3f, 0, 0));
        CrowdAgent& agent = crowd.agents[a];
        agent.velocity = Vector3f(c.speed, 0, 0);
        const CrowdStepData step = crowd.Step(c.dt);
        SteerAgentCorners(step, a, &crowd.query);
        SteerAgentVelocity(step, a);
        EXPECT_NEAR(agent.desiredSpeed, c.desiredSpeed, 1e-5f) << c.name;
        EXPECT_EQ((agent.flags & kCrowdAgentBraking) != 0, c.desiredSpeed != 2.0f) << c.name;
        if (c.snapped)
        {
            EXPECT_EQ(agent.position, Vector3f(0.3f, 0, 0)) << c.name;
            EXPECT_EQ(agent.velocity, Vector3f(0, 0, 0)) << c.name;
        }
        else
        {
            EXPECT_EQ(agent.position, Vector3f(0, 0, 0)) << c.name;
            EXPECT_NEAR(agent.desiredVelocity.x, c.desiredSpeed, 1e-5f) << c.name;
        }
    }
}

TEST(CrowdMotion, BelowTheStoppingDistanceTheAgentCoastsToRest)
{
    MotionCrowd crowd;
    crowd.AddFloor();
    CrowdAgentParams params = MotionParams();
    params.stoppingDistance = 1.0f;
    params.acceleration = 5.0f;
    const int a = crowd.AddAgent(Vector3f(0, 0, 0), params);
    crowd.SetTarget(a, Vector3f(0.5f, 0, 0));
    CrowdAgent& agent = crowd.agents[a];
    agent.velocity = Vector3f(1, 0, 0);
    const CrowdStepData step = crowd.Step(0.1f);
    SteerAgentCorners(step, a, &crowd.query);
    SteerAgentVelocity(step, a);
    EXPECT_EQ(agent.desiredSpeed, 0.0f);
    AvoidAgent(step, a, *std::make_unique<VelocityPlanner>());
    IntegrateAgent(step, a);
    // It still moves by its old velocity, which then loses dt * acceleration.
    EXPECT_FLOAT_EQ(agent.position.x, 0.1f);
    EXPECT_FLOAT_EQ(agent.velocity.x, 0.5f);
    EXPECT_EQ(agent.realisedVelocity, Vector3f(0, 0, 0));
}

TEST(CrowdMotion, IntegrationLimitsAccelerationButBrakesAtOnce)
{
    struct Case
    {
        bool braking;
        Vector3f velocity, desired, avoided;
        Vector3f expected;
    };
    const Case cases[] = {
        {false, Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 0, 2), Vector3f(0, 0, 0.8f)},    // towards the avoidance result
        {false, Vector3f(1, 0, 0), Vector3f(1, 0, 0), Vector3f(1.5f, 0, 0), Vector3f(1.5f, 0, 0)},  // within reach
        {true, Vector3f(2, 0, 0), Vector3f(0.5f, 0, 0), Vector3f(0, 0, 2), Vector3f(0.5f, 0, 0)},   // slowing is immediate
        {true, Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 0, 2), Vector3f(0.8f, 0, 0)},      // speeding up is not
    };
    for (const Case& c : cases)
    {
        MotionCrowd crowd;
        crowd.AddFloor();
        const int a = crowd.AddAgent(Vector3f(0, 0, 0), MotionParams());
        CrowdAgent& agent = crowd.agents[a];
        agent.velocity = c.velocity;
        agent.desiredVelocity = c.desired;
        agent.newVelocity = c.avoided;
        agent.flags = uint8_t(kCrowdAgentActive | (c.braking ? kCrowdAgentBraking : 0));
        IntegrateAgent(crowd.Step(0.1f), a);
        EXPECT_TRUE(CompareApproximately(agent.velocity, c.expected, 1e-5f)) << c.braking << " " << agent.velocity.x << " " << agent.velocity.z;
        EXPECT_EQ(agent.position, c.velocity * 0.1f);
        if (c.braking)
        {
            EXPECT_EQ(agent.desiredVelocity, agent.velocity);
            EXPECT_EQ(agent.newVelocity, agent.velocity);
        }
    }
}

TEST(CrowdMotion, AvoidanceSharesByImportanceAndWhoSeesWhom)
{
    // Two agents heading at each other, slightly off one line.
    struct Case
    {
        uint8_t importanceA, importanceB;
        bool aSeesB, bSeesA;
        bool aKeepsCourse, bKeepsCourse;
    };
    const Case cases[] = {
        {50, 50, true, true, false, false},  // equal: both turn
        {90, 50, true, true, true, false},   // the more important keeps its course
        {50, 50, true, false, false, true},  // only one sees the other: it avoids fully
    };
    for (const Case& c : cases)
    {
        MotionCrowd crowd;
        crowd.AddFloor();
        const int a = crowd.AddAgent(Vector3f(0, 0, 0), MotionParams(c.importanceA, kCrowdUpdateAvoidance));
        const int b = crowd.AddAgent(Vector3f(2.5f, 0, 0.05f), MotionParams(c.importanceB, kCrowdUpdateAvoidance));
        if (c.aSeesB)
            crowd.See(a, MakeCrowdHandle(kCrowdHandleAgent, uint32_t(b), 1));
        if (c.bSeesA)
            crowd.See(b, MakeCrowdHandle(kCrowdHandleAgent, uint32_t(a), 1));
        const Vector3f velocities[2] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0)};
        for (int i = 0; i < 2; ++i)
        {
            CrowdAgent& agent = crowd.agents[size_t(i)];
            agent.velocity = agent.desiredVelocity = velocities[i];
            agent.desiredSpeed = 1.0f;
            agent.moveState = kCrowdMoveMoving;
        }
        const CrowdStepData step = crowd.Step(0.1f);
        auto planner = std::make_unique<VelocityPlanner>();
        AvoidAgent(step, a, *planner);
        AvoidAgent(step, b, *planner);
        EXPECT_EQ(crowd.agents[a].newVelocity == velocities[0], c.aKeepsCourse) << int(c.importanceA) << " " << c.bSeesA;
        EXPECT_EQ(crowd.agents[b].newVelocity == velocities[1], c.bKeepsCourse) << int(c.importanceA) << " " << c.bSeesA;
    }
}

TEST(CrowdMotion, ANeighbourOnATurnedSurfaceIsACapsule)
{
    MotionCrowd crowd;
    crowd.AddFloor();
    // A second surface turned 90 degrees about x: its up is world +z, its floor a wall.
    const float h = 0.70710677f;
    const int32_t wall = crowd.mesh.CreateSurface(1, NavMeshBuildSettings(), Vector3f(0, 0, 0), Quaternionf(h, 0, 0, h));
    NavMeshTileBuilder builder;
    builder.SetBounds(Vector3f(-20, -1, -20), Vector3f(20, 1, 20));
    builder.AddQuad(-20, -20, 20, 20);
    const NavMeshPolyRef wallFloor = AddBuiltTile(crowd.mesh, builder, wall);
    ASSERT_NE(wallFloor, 0u);

    const int a = crowd.AddAgent(Vector3f(0, 0, 0), MotionParams(50, kCrowdUpdateAvoidance));
    const int same = crowd.AddAgent(Vector3f(2, 0, 0), MotionParams());
    const int turned = crowd.AddAgent(Vector3f(-2, 1, 0), MotionParams(), wallFloor);
    crowd.agents[a].desiredVelocity = Vector3f(1, 0, 0);
    crowd.agents[a].desiredSpeed = 1.0f;
    const CrowdStepData step = crowd.Step(0.1f);
    auto planner = std::make_unique<VelocityPlanner>();

    crowd.See(a, MakeCrowdHandle(kCrowdHandleAgent, uint32_t(same), 1));
    AvoidAgent(step, a, *planner);
    EXPECT_EQ(planner->GetDiscCount(), 1);
    EXPECT_EQ(planner->GetStripCount(), 0);

    crowd.agents[a].neighbourCount = 0;
    crowd.See(a, MakeCrowdHandle(kCrowdHandleAgent, uint32_t(turned), 1));
    AvoidAgent(step, a, *planner);
    // Its height runs along the turned surface's up, level through the agent's band.
    EXPECT_EQ(planner->GetDiscCount(), 2);
    ASSERT_EQ(planner->GetStripCount(), 1);
    EXPECT_NEAR(std::fabs(planner->GetStrip(0).start.y - planner->GetStrip(0).end.y), 2.0f - 2.0f * 0.5f, 1e-4f);
}

TEST(CrowdMotion, OffMeshLinksAreCrossedOneAgentAtATime)
{
    // Two floor pieces joined by a link 10 long.
    MotionCrowd crowd;
    NavMeshTileBuilder builder;
    builder.SetBounds(Vector3f(-2, -1, -2), Vector3f(14, 1, 2));
    builder.AddQuad(-2, -2, 1, 2);
    builder.AddQuad(10, -2, 14, 2);
    const NavMeshPolyRef base = AddBuiltTile(crowd.mesh, builder, 1);
    OffMeshConnectionParams link{};
    link.start = Vector3f(0.5f, 0, 0);
    link.end = Vector3f(10.5f, 0, 0);
    link.up = Vector3f(0, 1, 0);
    link.costModifier = -1.0f;
    link.linkDirection = 1;
    link.flags = 1;
    const NavMeshPolyRef connection = crowd.mesh.AddOffMeshConnection(link, 0.5f, 0.4f);
    ASSERT_NE(connection, 0u);

    CrowdAgentParams params = MotionParams(50, kCrowdUpdateTraverseOffMeshLinks);
    params.speed = 3.0f;
    const NavMeshPolyRef path[] = {base | 0, connection, base | 1};
    int agents[2];
    for (int i = 0; i < 2; ++i)
    {
        agents[i] = crowd.AddAgent(Vector3f(0, 0, 0.1f * float(i)), params, base | 0);
        CrowdAgent& agent = crowd.agents[size_t(agents[i])];
        agent.corridor.SetPath(Vector3f(13, 0, 0), path, 3, false, &crowd.query);
        agent.moveState = kCrowdMoveMoving;
        agent.corridor.FindCorners(&crowd.query, kCrowdMaxCorners, agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, &agent.cornerCount);
        ASSERT_GT(agent.cornerCount, 0);
        ASSERT_TRUE(agent.cornerFlags[agent.cornerCount - 1] & kStraightPathOffMeshConnection);
    }

    CrowdOccupiedLinks occupied;
    const float dt = 1.0f / 60.0f;
    const CrowdStepData step = crowd.Step(dt);
    UpdateCrowdOffMeshLinks(step, occupied, &crowd.query);
    CrowdAgent& first = crowd.agents[size_t(agents[0])];
    CrowdAgent& second = crowd.agents[size_t(agents[1])];
    ASSERT_EQ(first.moveState, kCrowdMoveOffMeshLink);
    EXPECT_EQ(second.moveState, kCrowdMoveWaitingAtLink);
    EXPECT_EQ(occupied.count(connection), 1u);
    const OffMeshTraversal& traversal = crowd.traversals[size_t(agents[0])];
    EXPECT_FLOAT_EQ(traversal.linkLength, 10.0f);
    // approach = min(0.15 * 10, 2.25 * 0.5) = 1.125; the first step has moved 0.1 of it.
    EXPECT_NEAR(first.position.x, 0.5f * (0.1f / 1.125f), 1e-5f);
    EXPECT_FLOAT_EQ(Magnitude(first.velocity), 3.0f);

    // Progress grows by 6 per second: the link is done after 10 / 6 seconds.
    int steps = 1;
    while (first.moveState == kCrowdMoveOffMeshLink && steps < 1000)
    {
        // The waiting agent keeps its corners at the link's start.
        UpdateCrowdOffMeshLinks(step, occupied, &crowd.query);
        ++steps;
        if (first.moveState == kCrowdMoveOffMeshLink)
        {
            EXPECT_EQ(second.moveState, kCrowdMoveWaitingAtLink);
        }
    }
    EXPECT_NEAR(float(steps) * dt, 10.0f / 6.0f, 2.0f * dt);
    EXPECT_EQ(first.moveState, kCrowdMoveMoving);
    EXPECT_EQ(first.remainingDistance, -1.0f);
    EXPECT_NEAR(first.position.x, 10.5f, 0.15f);
    EXPECT_EQ(crowd.traversals[size_t(agents[0])].linkRef, 0u);
    // The connection is free again: the second agent enters it in the next update.
    EXPECT_EQ(occupied.count(connection), 0u);
    UpdateCrowdOffMeshLinks(step, occupied, &crowd.query);
    EXPECT_EQ(second.moveState, kCrowdMoveOffMeshLink);
}

namespace
{
// A ring of agents walking to the opposite side, all through the middle, each seeing its
// nearest neighbours; the motion phases of some steps run with the given worker count
// (-1: no job system at all).
std::vector<Vector3f> RunRingCrowd(int workers, bool byPhases)
{
    if (workers >= 0)
    {
        SetJobWorkerCountOverride(workers);
        InitJobSystem();
    }
    const int count = 48;
    MotionCrowd crowd(count);
    crowd.AddFloor();
    for (int i = 0; i < count; ++i)
    {
        const float angle = 6.2831855f * float(i) / float(count);
        const Vector3f at(8.0f * std::cos(angle), 0, 8.0f * std::sin(angle));
        const int a = crowd.AddAgent(at, MotionParams(uint8_t(40 + i % 3), kCrowdUpdateAvoidance | kCrowdUpdateAutoBraking));
        crowd.SetTarget(a, at * -1.0f);
    }
    std::vector<std::unique_ptr<NavMeshQuery>> queries;
    NavMeshQuery* jobQueries[kCrowdMaxJobs];
    for (int k = 0; k < kCrowdMaxJobs; ++k)
    {
        queries.push_back(std::make_unique<NavMeshQuery>(&crowd.mesh, 0));
        jobQueries[k] = queries.back().get();
    }
    std::unique_ptr<VelocityPlanner[]> planners(new VelocityPlanner[kCrowdMaxJobs]);
    CrowdOccupiedLinks occupied;
    for (int frame = 0; frame < 90; ++frame)
    {
        // Neighbours: the first eight others within 3 units.
        for (int i = 0; i < count; ++i)
        {
            CrowdAgent& agent = crowd.agents[size_t(i)];
            agent.neighbourCount = 0;
            for (int j = 0; j < count && agent.neighbourCount < kCrowdMaxNeighbours; ++j)
                if (j != i && SqrMagnitude(crowd.agents[size_t(j)].position - agent.position) < 9.0f)
                    crowd.See(i, MakeCrowdHandle(kCrowdHandleAgent, uint32_t(j), 1));
        }
        const CrowdStepData step = crowd.Step(1.0f / 30.0f);
        if (byPhases)
        {
            RunCrowdMotionPhases(step, jobQueries, planners.get(), &crowd.query, occupied);
            continue;
        }
        // The same phases one after another on this thread.
        for (int i = 0; i < count; ++i)
        {
            SteerAgentCorners(step, i, &crowd.query);
            SteerAgentVelocity(step, i);
        }
        for (int i = 0; i < count; ++i)
            SeparateAgent(step, i);
        for (int i = 0; i < count; ++i)
            AvoidAgent(step, i, planners[0]);
        for (int i = 0; i < count; ++i)
            IntegrateAgent(step, i);
        ResolveCrowdCollisions(step);
        for (int i = 0; i < count; ++i)
            MoveAgentAlongSurface(step, i, &crowd.query);
        UpdateCrowdOffMeshLinks(step, occupied, &crowd.query);
        for (int i = 0; i < count; ++i)
            UpdateRealisedVelocity(step, i);
    }
    if (workers >= 0)
    {
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }
    std::vector<Vector3f> result;
    for (int i = 0; i < count; ++i)
    {
        result.push_back(crowd.agents[size_t(i)].position);
        result.push_back(crowd.agents[size_t(i)].realisedVelocity);
    }
    return result;
}
}

TEST(CrowdMotion, JobPhasesGiveTheSameStepWithAnyWorkerCount)
{
    // Every avoidance of a step reads the positions from before the step's integration,
    // and the slices never depend on each other within a phase, so the phases on any
    // number of jobs give exactly the step computed phase by phase on one thread.
    const std::vector<Vector3f> reference = RunRingCrowd(-1, false);
    // The agents did move, into a ring too tight for all of them.
    EXPECT_GT(Magnitude(reference[0] - Vector3f(8, 0, 0)), 2.0f);
    const int workerCounts[] = {-1, 0, 1, 4};
    for (int workers : workerCounts)
    {
        const std::vector<Vector3f> run = RunRingCrowd(workers, true);
        ASSERT_EQ(run.size(), reference.size());
        for (size_t i = 0; i < run.size(); ++i)
            ASSERT_EQ(run[i], reference[i]) << "workers " << workers << " entry " << i;
    }
}
