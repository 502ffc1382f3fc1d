#pragma once
// The crowd's storage: agent and obstacle slots in flat arrays that grow as needed, the
// per-agent query filters and off-mesh traversals, and the salted 64-bit handles through
// which everything outside refers to them (the arrays move when they grow). A handle of a
// removed agent or obstacle never resolves again, even after its slot is reused, until the
// slot's 16-bit salt wraps. Agents get their paths from one shared search that requests
// queue up for, first come first served, within an iteration budget per update.

#include <cstdint>
#include <memory>
#include <vector>

#include "Modules/AI/Crowd/CrowdMotion.h"
#include "Modules/AI/Crowd/CrowdPathQuery.h"
#include "Modules/AI/Crowd/CrowdTypes.h"
#include "Modules/AI/Crowd/ObstacleAvoidanceParams.h"
#include "Modules/AI/Crowd/SpatialHashGrid.h"
#include "Modules/AI/Crowd/VelocityPlanner.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"

class CrowdManager
{
public:
    CrowdManager();
    ~CrowdManager();
    CrowdManager(const CrowdManager&) = delete;
    CrowdManager& operator=(const CrowdManager&) = delete;

    // Empties the crowd and makes room for maxAgents agents; false when that is no more
    // room than there already is.
    bool Initialize(int maxAgents);
    // (Re)binds the crowd to a mesh: the path search (maxNodes nodes), the main-thread
    // query (min(maxNodes, 512) nodes) and one query per job slice. False without a mesh.
    bool SetNavMesh(const NavMesh* navMesh, int maxNodes);
    void Purge();

    void SetAvoidanceParams(int index, const ObstacleAvoidanceParams& params);
    const ObstacleAvoidanceParams& GetAvoidanceParams(int index) const;

    // 0 without a mesh or without a polygon within (20, 15, 20) radii of the position.
    CrowdHandle AddAgent(const Vector3f& position, uint32_t areaMask, int32_t agentTypeID, const CrowdAgentParams& params);
    void RemoveAgent(CrowdHandle handle);
    CrowdAgent* GetAgent(CrowdHandle handle);
    void UpdateAgentParameters(CrowdHandle handle, const CrowdAgentParams& params);
    // A new agent type places the agent again; a new mask makes its path be checked again.
    // Both apply when both change.
    void UpdateAgentFilter(CrowdHandle handle, uint32_t areaMask, int32_t agentTypeID);
    void SetAgentAreaCosts(CrowdHandle handle, const float* costs, int count);
    const QueryFilter* GetAgentFilter(CrowdHandle handle) const;
    // Sends the agent to the point of the mesh nearest to the position: queues a path
    // search, or only moves the target when it lies in the last polygon of a sound
    // corridor. False when no polygon lies near the position.
    bool RequestMoveTarget(CrowdHandle handle, const Vector3f& position);
    // Runs the queued searches in order within the iteration budget and hands finished
    // paths to their agents' corridors.
    void UpdatePathRequests();
    // Shortens the start of one moving agent's corridor by a small search: the agent that
    // waited longest beyond half a second since its last turn.
    void UpdateTopologyOptimization(float dt);
    // Places the agent at the position along the surface; jobs of the transform dispatch
    // call it concurrently for distinct agents with distinct query indices.
    void MoveAgent(CrowdHandle handle, int queryIndex, const Vector3f& position);
    Vector3f GetAgentUpVector(CrowdHandle handle) const;
    // One simulation step: corridors checked, re-plans and searches, the neighbour grid,
    // then steering, avoidance, integration, collisions, the move along the surface, links
    // and realised velocities. The job phases run over the slices of the active agents.
    void Update(float dt);
    const std::vector<int32_t>& GetActiveAgents() const { return m_ActiveAgents; }
    const std::vector<int32_t>& GetActiveObstacles() const { return m_ActiveObstacles; }
    const SpatialHashGrid& GetGrid() const { return m_Grid; }
    OffMeshTraversal* GetOffMeshTraversal(CrowdHandle handle);
    void SetOffMeshTraversalLink(CrowdHandle handle, NavMeshPolyRef linkRef);
    void CompleteOffMeshLink(CrowdHandle handle);

    CrowdHandle AddObstacle();
    void RemoveObstacle(CrowdHandle handle);
    CrowdObstacle* GetObstacle(CrowdHandle handle);
    void SetObstacleTransform(CrowdHandle handle, const Vector3f& position, const Vector3f& velocity);
    void SetObstacleCapsule(CrowdHandle handle, const Vector3f& size, const Vector3f& axisX, const Vector3f& axisY, const Vector3f& axisZ);
    void SetObstacleBox(CrowdHandle handle, const Vector3f& size, const Vector3f& axisX, const Vector3f& axisY, const Vector3f& axisZ);

    int GetAgentCapacity() const { return m_AgentCapacity; }
    int GetObstacleCapacity() const { return m_ObstacleCapacity; }
    float GetAvoidanceHorizon() const { return m_AvoidanceHorizon; }
    void SetAvoidanceHorizon(float seconds) { m_AvoidanceHorizon = seconds; }
    int GetPathIterationBudget() const { return m_PathIterationBudget; }
    void SetPathIterationBudget(int iterations) { m_PathIterationBudget = iterations; }
    const CrowdOccupiedLinks& GetOccupiedLinks() const { return m_OccupiedLinks; }
    const std::vector<int32_t>& GetRequestQueue() const { return m_RequestQueue; }
    const CrowdPathQuery& GetPathQuery() const { return m_PathQuery; }

private:
    int ResolveAgent(CrowdHandle handle) const;
    int ResolveObstacle(CrowdHandle handle) const;
    bool ResizeAgents(int capacity);
    bool ResizeObstacles(int capacity);
    static uint32_t NextSalt(uint32_t salt);
    void AbandonSearch();
    void EraseRequest(int agentIndex);
    // Applies a finished search to the agent at the head of the queue.
    void ApplyPathResult(int agentIndex);

    std::unique_ptr<NavMeshQuery> m_JobQueries[kCrowdMaxJobs];
    int m_AgentCapacity = 0;
    int m_AgentFreeHead = 0;
    int m_ObstacleCapacity = 0;
    int m_ObstacleFreeHead = 0;
    QueryFilter m_DefaultFilter;
    std::vector<CrowdAgent> m_Agents;
    std::vector<OffMeshTraversal> m_Traversals;
    std::vector<QueryFilter> m_Filters;
    std::vector<CrowdObstacle> m_Obstacles;
    ObstacleAvoidanceParams m_AvoidanceParams[kAvoidancePresetCount];
    CrowdOccupiedLinks m_OccupiedLinks;
    float m_AvoidanceHorizon = 2.0f;
    int m_PathIterationBudget = 100;
    std::unique_ptr<NavMeshQuery> m_NavMeshQuery;
    CrowdPathQuery m_PathQuery;
    std::vector<int32_t> m_RequestQueue;  // agent slots in arrival order
    uint32_t m_CurrentRequestId = 0;
    dynamic_array<NavMeshPolyRef> m_PathBuffer{kMemAI};
    std::vector<int32_t> m_ActiveAgents;
    std::vector<int32_t> m_ActiveObstacles;
    SpatialHashGrid m_Grid;
    int m_GridCapacity = -1;  // agent plus obstacle capacity the grid was made for
    std::unique_ptr<VelocityPlanner[]> m_Planners;
};
