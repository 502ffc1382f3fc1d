/*
 * Rebuilds a grid of swept boxes, then turns the grid hits around an agent into a short list
 * ordered by time to contact, and gathers nearby walls. UpdateCrowdSpatialGrid has to run first,
 * because the search finds only what has been inserted. RunCrowdNeighbourPhase cuts the active
 * agents into slices; a slice writes the neighbours and walls of its own agents and only reads the
 * position, velocity and params of others. The slices share the grid as const, while each takes
 * the NavMeshQuery at its own index.
 */
#include "Modules/AI/Crowd/CrowdNeighbours.h"

#include <cmath>

#include "Modules/AI/Crowd/LocalWalls.h"
#include "Modules/AI/Crowd/SpatialHashGrid.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr int kMaxCandidates = 64;

// Keeps the soonest entries in ascending time; a later entry displaces a kept one only
// when it is strictly sooner.
void InsertNeighbour(CrowdAgent& agent, CrowdHandle handle, float time)
{
    // Walks back past the later entries, so a tie lands behind the entry already kept.
    int position = agent.neighbourCount;
    while (position > 0 && time < agent.neighbours[position - 1].time)
        --position;
    // The list is full and nothing in it is later than the new time, so the entry is dropped.
    if (position >= kCrowdMaxNeighbours)
        return;
    // With 8 kept, last is 7 and the shift overwrites the latest entry; with 3 kept, last is 3,
    // the first unused slot, and nothing is lost.
    const int last = agent.neighbourCount < kCrowdMaxNeighbours ? agent.neighbourCount : kCrowdMaxNeighbours - 1;
    for (int i = last; i > position; --i)
        agent.neighbours[i] = agent.neighbours[i - 1];
    agent.neighbours[position] = NeighbourEntry{handle, time};
    if (agent.neighbourCount < kCrowdMaxNeighbours)
        ++agent.neighbourCount;
}

struct NeighbourJobData
{
    const CrowdStepData* step;
    const SpatialHashGrid* grid;
    // Indexed by slice number, so it needs at least jobCount entries.
    NavMeshQuery* const* queries;
    int jobCount;
};

void RunNeighbourSlice(void* userData, uint32_t k)
{
    const NeighbourJobData& job = *static_cast<const NeighbourJobData*>(userData);
    const CrowdStepData& step = *job.step;
    const CrowdSlice slice = CrowdJobSlice(step.activeAgentCount, job.jobCount, int(k));
    for (int i = slice.begin; i < slice.begin + slice.count; ++i)
    {
        const int index = step.activeAgents[i];
        CrowdAgent& agent = step.agents[index];
        const bool avoids = agent.moveState != kCrowdMoveOffMeshLink && (agent.params.updateFlags & kCrowdUpdateAvoidance) != 0;
        if (avoids)
            CollectNeighbourObstacles(step, *job.grid, index);
        else
            agent.neighbourCount = 0;
    }
    for (int i = slice.begin; i < slice.begin + slice.count; ++i)
    {
        const int index = step.activeAgents[i];
        CrowdAgent& agent = step.agents[index];
        // The same condition as avoids above. Here the skipped agent's walls stay as they were.
        if (agent.moveState == kCrowdMoveOffMeshLink || (agent.params.updateFlags & kCrowdUpdateAvoidance) == 0)
            continue;
        CollectAgentWalls(agent.walls, agent.corridor, agent.position, agent.cornerVerts, agent.cornerFlags, agent.cornerCount, agent.params.radius,
                          step.avoidanceHorizon, agent.params.speed, job.queries[k], &step.filters[index]);
    }
}
} // namespace

void UpdateCrowdSpatialGrid(SpatialHashGrid& grid, const CrowdStepData& step, const int32_t* activeObstacles, int activeObstacleCount)
{
    const int total = step.activeAgentCount + activeObstacleCount;
    grid.Clear();
    // Returning here also keeps the averages below from dividing by zero.
    if (total == 0)
    {
        grid.SetCellSize(1.0f, 1.0f);
        return;
    }
    const float horizon = step.avoidanceHorizon;
    float sumX = 0.0f, sumZ = 0.0f;
    for (int i = 0; i < step.activeAgentCount; ++i)
    {
        const CrowdAgent& agent = step.agents[step.activeAgents[i]];
        // The width swept over the horizon: radius 0.5 and a velocity of 3 along x over 2 seconds
        // give 1 + 6 = 7. The sign of the velocity does not matter.
        sumX += 2.0f * agent.params.radius + std::fabs(agent.velocity.x) * horizon;
        sumZ += 2.0f * agent.params.radius + std::fabs(agent.velocity.z) * horizon;
    }
    for (int i = 0; i < activeObstacleCount; ++i)
    {
        const CrowdObstacle& obstacle = step.obstacles[activeObstacles[i]];
        sumX += 2.0f * obstacle.boundsExtents.x + std::fabs(obstacle.velocity.x) * horizon;
        sumZ += 2.0f * obstacle.boundsExtents.z + std::fabs(obstacle.velocity.z) * horizon;
    }
    const float averageX = sumX / float(total), averageZ = sumZ / float(total);
    // The cell size is settled before the first box is inserted, which is why the footprints need
    // a pass of their own.
    grid.SetCellSize(averageX > 1.0f ? averageX : 1.0f, averageZ > 1.0f ? averageZ : 1.0f);
    auto insertSwept = [&](CrowdHandle id, const Vector3f& position, const Vector3f& velocity, float extentX, float extentZ) {
        // The box spans the start and the end of a straight move at the current velocity, widened
        // by the extents on both sides. Height plays no part.
        const Vector3f end = position + velocity * horizon;
        grid.InsertBox(id, std::fmin(position.x, end.x) - extentX, std::fmin(position.z, end.z) - extentZ, std::fmax(position.x, end.x) + extentX,
                       std::fmax(position.z, end.z) + extentZ);
    };
    for (int i = 0; i < step.activeAgentCount; ++i)
    {
        const int index = step.activeAgents[i];
        const CrowdAgent& agent = step.agents[index];
        insertSwept(MakeCrowdHandle(kCrowdHandleAgent, uint32_t(index), agent.salt), agent.position, agent.velocity, agent.params.radius,
                    agent.params.radius);
    }
    for (int i = 0; i < activeObstacleCount; ++i)
    {
        const int index = activeObstacles[i];
        const CrowdObstacle& obstacle = step.obstacles[index];
        insertSwept(MakeCrowdHandle(kCrowdHandleObstacle, uint32_t(index), obstacle.salt), obstacle.position, obstacle.velocity,
                    obstacle.boundsExtents.x, obstacle.boundsExtents.z);
    }
}

void CollectNeighbourObstacles(const CrowdStepData& step, const SpatialHashGrid& grid, int agentIndex)
{
    CrowdAgent& agent = step.agents[agentIndex];
    agent.neighbourCount = 0;
    const float radius = agent.params.radius;
    const float speed = agent.params.speed;
    // How far the agent gets at its full speed, not its current one. The movement of others is
    // already in their swept boxes.
    const float range = radius + speed * step.avoidanceHorizon;
    CrowdHandle ids[kMaxCandidates];
    const int count = grid.QueryBox(agent.position.x - range, agent.position.z - range, agent.position.x + range, agent.position.z + range, ids,
                                    kMaxCandidates);
    // Below a desired speed of 0.1 (0.01 squared) there is no usable direction, so the test for
    // neighbours behind is left out.
    const bool directed = SqrMagnitude(agent.desiredVelocity) > 0.01f;
    const Vector3f direction = directed ? Normalize(agent.desiredVelocity) : Vector3f(0, 0, 0);
    for (int i = 0; i < count; ++i)
    {
        const uint32_t kind = CrowdHandleKindOf(ids[i]);
        const uint32_t index = CrowdHandleIndex(ids[i]);
        Vector3f centre, velocity;
        float size;
        if (kind == kCrowdHandleObstacle && index < uint32_t(step.obstacleCapacity))
        {
            const CrowdObstacle& obstacle = step.obstacles[index];
            centre = obstacle.position;
            // The half diagonal of the bounds on the ground, a circle that encloses the box at any
            // rotation: extents 0.3 and 0.4 give 0.5.
            size = std::sqrt(obstacle.boundsExtents.x * obstacle.boundsExtents.x + obstacle.boundsExtents.z * obstacle.boundsExtents.z);
            velocity = obstacle.velocity;
        }
        else if (kind == kCrowdHandleAgent && index < uint32_t(step.agentCapacity))
        {
            // The agent's own box is in the grid as well.
            if (int(index) == agentIndex)
                continue;
            const CrowdAgent& other = step.agents[index];
            // Less important agents are ignored, so of an unequal pair only the lesser one lists
            // the other. Equals list each other.
            if (other.params.importance < agent.params.importance)
                continue;
            centre = other.position;
            size = other.params.radius;
            velocity = other.velocity;
        }
        else
        {
            // A known kind whose index is beyond its array's capacity ends up here too, before any
            // slot is read.
            ErrorString(FormatString("CollectNeighbourObstacles. Unknown neighbour type %i", int(kind)).c_str());
            continue;
        }
        const Vector3f offset = centre - agent.position;
        // Skipped only when it lies behind by more than both sizes together, so one that overlaps
        // or is level with the agent stays.
        if (directed && Dot(direction, offset) < -(radius + size))
            continue;
        // Negative when the two overlap, which gives a negative time and sorts the pair ahead of
        // those still apart.
        const float gap = Magnitude(offset) - size - radius;
        // Assumes that both head straight for each other, so the time is the earliest possible
        // one: a gap of 3 at speeds 2 and 1 gives 1 second.
        const float closing = speed + Magnitude(velocity);
        // Neither side moving: touching now, or never.
        const float time = closing > 0.0f ? gap / closing : (gap <= 0.0f ? 0.0f : INFINITY);
        // Written as a negation so that a NaN time, which fails every comparison, is skipped as
        // well.
        if (!(time <= step.avoidanceHorizon))
            continue;
        InsertNeighbour(agent, ids[i], time);
    }
}

void RunCrowdNeighbourPhase(const CrowdStepData& step, const SpatialHashGrid& grid, NavMeshQuery* const* jobQueries)
{
    if (step.activeAgentCount == 0)
        return;
    NeighbourJobData job{&step, &grid, jobQueries, CrowdJobCount(GetJobQueueConcurrentWorkerCount(), step.activeAgentCount)};
    if (!JobSystemExists())
    {
        // The same slices run in turn on the calling thread, so both ways share one code path.
        for (int k = 0; k < job.jobCount; ++k)
            RunNeighbourSlice(&job, uint32_t(k));
        return;
    }
    JobFence fence;
    ScheduleJobForEach(fence, RunNeighbourSlice, &job, uint32_t(job.jobCount), nullptr);
    // job lives on this stack frame and the slices hold a pointer to it, so the function must not
    // return before they are done.
    fence.Sync();
}
