#pragma once
// The phases of a crowd step that turn corridors into motion: steering (next corners,
// shortcuts, desired velocity with stopping, braking and separation), local avoidance,
// integration with limited acceleration, collision resolution, the move along the
// surface, off-mesh links and the realised velocity. Job phases work on one slice of the
// active agents each; the main-thread phases work on all of them.

#include <cstdint>
#include <set>

#include "Modules/AI/Crowd/CrowdTypes.h"
#include "Modules/AI/Crowd/ObstacleAvoidanceParams.h"
#include "Modules/AI/Crowd/VelocityPlanner.h"

class NavMesh;
class NavMeshQuery;
struct QueryFilter;

// The off-mesh connections being traversed, one agent each.
typedef std::set<NavMeshPolyRef> CrowdOccupiedLinks;

constexpr int kCrowdMaxJobs = 16;
constexpr int kCrowdCollisionIterations = 4;

// What every phase of one step reads: the slot arrays and the active lists.
struct CrowdStepData
{
    CrowdAgent* agents;
    OffMeshTraversal* traversals;
    const QueryFilter* filters;
    int agentCapacity;
    const int32_t* activeAgents;
    int activeAgentCount;
    const CrowdObstacle* obstacles;
    int obstacleCapacity;
    const ObstacleAvoidanceParams* avoidanceParams;  // kAvoidancePresetCount presets
    const NavMesh* navMesh;                          // for the rotation of the surface under an agent
    float avoidanceHorizon;
    float dt;
};

// Consecutive entries [begin, begin + count) of the active list.
struct CrowdSlice
{
    int begin;
    int count;
};

// How many jobs share the agents: one without workers, else about ten agents a job, at
// most four per thread and never more than kCrowdMaxJobs.
int CrowdJobCount(uint32_t workerThreads, int agentCount);
// Slice k of jobCount: the agents left divided by the slices left, so the remainder goes
// to the last slices.
CrowdSlice CrowdJobSlice(int agentCount, int jobCount, int k);

// The rotation of the surface whose tile holds the polygon; identity without one.
Quaternionf CrowdSurfaceRotation(const NavMesh* navMesh, NavMeshPolyRef ref);

// Steering, per agent: the corners and visibility shortcuts (moving agents), then the
// desired velocity with stopping and braking. Separation is its own pass, run after the
// steering of every slice, because arrival snaps an agent's position and separation
// reads the positions of neighbours in other slices.
void SteerAgentCorners(const CrowdStepData& step, int agentIndex, NavMeshQuery* query);
void SteerAgentVelocity(const CrowdStepData& step, int agentIndex);
void SeparateAgent(const CrowdStepData& step, int agentIndex);
// The avoidance pass of one agent (not on a link): newVelocity from the planner, or the
// desired velocity with avoidance off.
void AvoidAgent(const CrowdStepData& step, int agentIndex, VelocityPlanner& planner);
// The integration of one agent; run only after the avoidance of every agent of the step.
void IntegrateAgent(const CrowdStepData& step, int agentIndex);
// Main thread: pushes overlapping agents and obstacles apart, kCrowdCollisionIterations times.
void ResolveCrowdCollisions(const CrowdStepData& step);
void MoveAgentAlongSurface(const CrowdStepData& step, int agentIndex, NavMeshQuery* query);
// Main thread: agents at the start of a free connection enter it, agents on links move
// along them (twice their speed) and leave them at the end.
void UpdateCrowdOffMeshLinks(const CrowdStepData& step, CrowdOccupiedLinks& occupiedLinks, NavMeshQuery* query);
// Ends a traversal: frees the connection and lets the agent move on.
void CompleteCrowdOffMeshLink(CrowdAgent& agent, OffMeshTraversal& traversal, CrowdOccupiedLinks& occupiedLinks);
void UpdateRealisedVelocity(const CrowdStepData& step, int agentIndex);

// The first job phase of a step: every agent's corridor checked and repaired against the
// mesh (ValidateAgentCorridor), over CrowdJobCount jobs.
void RunCrowdValidationPhase(const CrowdStepData& step, NavMeshQuery* const* jobQueries);

// Runs every motion phase of one step in order, the job phases over CrowdJobCount jobs.
// jobQueries and planners hold one entry per job (kCrowdMaxJobs suffice); mainQuery is
// the main thread's.
void RunCrowdMotionPhases(const CrowdStepData& step, NavMeshQuery* const* jobQueries, VelocityPlanner* planners, NavMeshQuery* mainQuery,
                          CrowdOccupiedLinks& occupiedLinks);
