/*
 * Owns a crowd's agents and obstacles in slots reached by salted handles, queues their path
 * requests and drives the phases of each update. Initialize makes the slots and SetNavMesh the
 * queries, in that order, because Initialize purges the queries too. A move request puts the agent
 * in a queue; its requestState goes from 0 to 1 while it waits, to 2 while the one shared search
 * runs, and back to 0. Update hands raw pointers to the slots to the job phases, so the slot
 * arrays must not grow until it returns. Free slots form a chain through the arrays.
 */
#include "Modules/AI/Crowd/CrowdManager.h"

#include <algorithm>

#include "Modules/AI/Crowd/CrowdNeighbours.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/Obstacles/ObstacleShapeGeometry.h"
#include "Runtime/Logging/DebugAssert.h"

CrowdManager::CrowdManager()
{
    for (ObstacleAvoidanceParams& params : m_AvoidanceParams)
        params = kDefaultAvoidanceParams;
}

CrowdManager::~CrowdManager()
{
    Purge();
}

// Salts are compared under 0xffff, so they live in 16 bits: 7 becomes 8, while 65535 wraps to 0
// and is turned into 1.
uint32_t CrowdManager::NextSalt(uint32_t salt)
{
    // Zero never names a live slot, so a wrapped salt starts again at one.
    const uint32_t next = (salt + 1) & 0xffffu;
    return next == 0 ? 1 : next;
}

// Purging first brings both capacities to 0, so a second call starts over instead of adding to the
// old slots. A capacity of 0 or less makes ResizeAgents refuse and the call fail. SetNavMesh has
// to follow, or agents cannot be added.
bool CrowdManager::Initialize(int maxAgents)
{
    Purge();
    for (ObstacleAvoidanceParams& params : m_AvoidanceParams)
        params = kDefaultAvoidanceParams;
    m_DefaultFilter = QueryFilter();
    if (!ResizeAgents(maxAgents))
        return false;
    m_PathBuffer.reserve(32);
    return ResizeObstacles(maxAgents);
}

// A null mesh is refused and the current queries stay. The path search gets the full node count,
// the manager's own query at most 512, and each job slice a query of its own, since a search keeps
// its state there.
bool CrowdManager::SetNavMesh(const NavMesh* navMesh, int maxNodes)
{
    if (navMesh == nullptr)
        return false;
    m_PathQuery.Create(navMesh, maxNodes);
    m_CurrentRequestId = 0;
    m_NavMeshQuery = std::make_unique<NavMeshQuery>(navMesh, std::min(maxNodes, 512));
    for (std::unique_ptr<NavMeshQuery>& query : m_JobQueries)
        query = std::make_unique<NavMeshQuery>(navMesh, 500);
    return true;
}

// The running search is abandoned along with the queue that refers to it. With the slots gone,
// handles given out before fail the index check in ResolveAgent and ResolveObstacle until slots
// are made again.
void CrowdManager::Purge()
{
    m_Agents.clear();
    m_Traversals.clear();
    m_Filters.clear();
    m_Obstacles.clear();
    m_OccupiedLinks.clear();
    m_RequestQueue.clear();
    m_CurrentRequestId = 0;
    m_PathQuery.Abandon();
    m_AgentCapacity = m_AgentFreeHead = 0;
    m_ObstacleCapacity = m_ObstacleFreeHead = 0;
    m_NavMeshQuery.reset();
    for (std::unique_ptr<NavMeshQuery>& query : m_JobQueries)
        query.reset();
}

void CrowdManager::SetAvoidanceParams(int index, const ObstacleAvoidanceParams& params)
{
    // An index out of range is ignored here, while the getter below clamps it to the nearest
    // preset: reading preset -1 gives preset 0.
    if (index >= 0 && index < kAvoidancePresetCount)
        m_AvoidanceParams[index] = params;
}

const ObstacleAvoidanceParams& CrowdManager::GetAvoidanceParams(int index) const
{
    DebugAssert(index >= 0 && index < kAvoidancePresetCount);
    return m_AvoidanceParams[std::clamp(index, 0, kAvoidancePresetCount - 1)];
}

// Appends slots and points the head of the free chain at the first new one. It must run only when
// the chain is empty, since slots still free would drop out of it. References to agents taken
// earlier do not survive the resize.
bool CrowdManager::ResizeAgents(int capacity)
{
    if (capacity <= m_AgentCapacity)
        return false;
    const int old = m_AgentCapacity;
    m_Agents.resize(size_t(capacity));
    m_Traversals.resize(size_t(capacity));
    m_Filters.resize(size_t(capacity));
    for (int i = old; i < capacity; ++i)
    {
        CrowdAgent& agent = m_Agents[size_t(i)];
        agent = CrowdAgent();
        agent.walls.Reset();
        agent.salt = 1;
        // While a slot is free its neighbourCount holds the index of the next free slot. The last
        // one holds the capacity, which marks the end: after growing from 4 to 8 the chain is 4,
        // 5, 6, 7 and then 8.
        agent.neighbourCount = i + 1;  // the free chain
        m_Traversals[size_t(i)] = OffMeshTraversal{};
    }
    m_AgentCapacity = capacity;
    m_AgentFreeHead = old;
    return true;
}

// Like ResizeAgents, but a capacity that is already there counts as success.
bool CrowdManager::ResizeObstacles(int capacity)
{
    if (capacity <= m_ObstacleCapacity)
        return true;
    const int old = m_ObstacleCapacity;
    m_Obstacles.resize(size_t(capacity));
    for (int i = old; i < capacity; ++i)
    {
        m_Obstacles[size_t(i)] = CrowdObstacle{};
        m_Obstacles[size_t(i)].salt = 1;
        m_Obstacles[size_t(i)].nextFree = i + 1;
    }
    m_ObstacleCapacity = capacity;
    m_ObstacleFreeHead = old;
    return true;
}

// A slot is matched by kind, index and salt. Removal advances the salt, so a handle kept from
// before it gives -1 even when the slot is in use again. Slot salts are never 0, so a handle with
// salt 0 matches nothing.
int CrowdManager::ResolveAgent(CrowdHandle handle) const
{
    const uint32_t index = CrowdHandleIndex(handle);
    if (CrowdHandleKindOf(handle) != kCrowdHandleAgent || index >= uint32_t(m_AgentCapacity))
        return -1;
    return (m_Agents[index].salt & 0xffffu) == CrowdHandleSalt(handle) ? int(index) : -1;
}

int CrowdManager::ResolveObstacle(CrowdHandle handle) const
{
    const uint32_t index = CrowdHandleIndex(handle);
    if (CrowdHandleKindOf(handle) != kCrowdHandleObstacle || index >= uint32_t(m_ObstacleCapacity))
        return -1;
    return (m_Obstacles[index].salt & 0xffffu) == CrowdHandleSalt(handle) ? int(index) : -1;
}

// Returns 0 and takes no slot when there is no mesh or no walkable polygon near the position. The
// search box is scaled by the radius, so an agent of radius 0 is searched for in a box without
// size.
CrowdHandle CrowdManager::AddAgent(const Vector3f& position, uint32_t areaMask, int32_t agentTypeID, const CrowdAgentParams& params)
{
    if (!m_NavMeshQuery || m_NavMeshQuery->GetNavMesh() == nullptr)
        return 0;
    QueryFilter filter = m_DefaultFilter;
    filter.includeFlags = areaMask;
    filter.agentTypeID = agentTypeID;
    const float r = params.radius;
    NavMeshPolyRef ref = 0;
    Vector3f point = position;
    m_NavMeshQuery->FindNearestPoly(position, Vector3f(20.0f * r, 15.0f * r, 20.0f * r), &filter, &ref, &point);
    if (ref == 0)
        return 0;
    // The head equals the capacity when no slot is free. The capacity doubles, or becomes 1 if it
    // was 0. The reference to the agent is taken only after this, since growing moves the array.
    if (m_AgentFreeHead == m_AgentCapacity && !ResizeAgents(std::max(1, 2 * m_AgentCapacity)))
        return 0;
    const int index = m_AgentFreeHead;
    CrowdAgent& agent = m_Agents[size_t(index)];
    // The next free index has to be read before neighbourCount is cleared for use as a count
    // below.
    m_AgentFreeHead = agent.neighbourCount;
    m_Filters[size_t(index)] = filter;

    // The corridor needs its mesh before Reset puts it on the polygon found. The agent starts at
    // that polygon's point, not at the position asked for.
    agent.corridor.SetNavMesh(m_NavMeshQuery->GetNavMesh());
    agent.corridor.Reset(ref, point);
    agent.walls.Reset();
    agent.neighbourCount = 0;
    agent.cornerCount = 0;
    agent.position = point;
    agent.displacement = agent.desiredVelocity = agent.velocity = agent.newVelocity = agent.realisedVelocity = Vector3f(0, 0, 0);
    agent.topologyTimer = 0.0f;
    agent.desiredSpeed = 0.0f;
    agent.remainingDistance = -1.0f;
    agent.moveState = kCrowdMoveIdle;
    agent.flags = kCrowdAgentActive;
    agent.targetRef = 0;
    agent.requestState = 0;
    agent.requestedDestination = point;
    // The salt is not changed here; it was advanced when the slot was last freed, so this handle
    // differs from the one used before.
    const CrowdHandle handle = MakeCrowdHandle(kCrowdHandleAgent, uint32_t(index), agent.salt);
    UpdateAgentParameters(handle, params);
    return handle;
}

void CrowdManager::RemoveAgent(CrowdHandle handle)
{
    const int index = ResolveAgent(handle);
    if (index < 0)
        return;
    CrowdAgent& agent = m_Agents[size_t(index)];
    // The link is completed first, while the agent's data still stands, so it does not remain
    // occupied by an agent that is gone.
    CompleteCrowdOffMeshLink(agent, m_Traversals[size_t(index)], m_OccupiedLinks);
    agent.flags = uint8_t(agent.flags & ~kCrowdAgentActive);
    agent.corridor.ResetToNoPolygon();
    // The slot goes to the head of the free chain and is the next one handed out.
    agent.neighbourCount = m_AgentFreeHead;
    m_AgentFreeHead = index;
    if (agent.requestState != 0)
    {
        // The search belongs to this agent only in state 2. In state 1 another agent may be
        // searching, so only the queue entry is removed.
        if (agent.requestState == 2)
            AbandonSearch();
        EraseRequest(index);
    }
    agent.requestState = 0;
    agent.salt = NextSalt(agent.salt);
}

CrowdAgent* CrowdManager::GetAgent(CrowdHandle handle)
{
    const int index = ResolveAgent(handle);
    return index < 0 ? nullptr : &m_Agents[size_t(index)];
}

void CrowdManager::UpdateAgentParameters(CrowdHandle handle, const CrowdAgentParams& params)
{
    if (CrowdAgent* agent = GetAgent(handle))
        agent->params = params;
}

void CrowdManager::UpdateAgentFilter(CrowdHandle handle, uint32_t areaMask, int32_t agentTypeID)
{
    const int index = ResolveAgent(handle);
    if (index < 0)
        return;
    CrowdAgent& agent = m_Agents[size_t(index)];
    QueryFilter& filter = m_Filters[size_t(index)];
    if (filter.agentTypeID != agentTypeID)
    {
        // Another agent type walks other tiles: place the agent again on them.
        filter.agentTypeID = agentTypeID;
        const float r = agent.params.radius;
        NavMeshPolyRef ref = 0;
        Vector3f point = agent.position;
        // The filter already holds the new agent type, so the search finds only polygons that
        // agent type may use.
        if (m_NavMeshQuery)
            m_NavMeshQuery->FindNearestPoly(agent.position, Vector3f(20.0f * r, 15.0f * r, 20.0f * r), &filter, &ref, &point);
        if (ref != 0)
            agent.corridor.Reset(ref, point);
        else
            agent.corridor.ResetToNoPolygon();
        // Without the valid flag, validation asks for a new path if the agent has a destination
        // and re-plans automatically.
        agent.corridor.SetFlags(uint8_t(agent.corridor.GetFlags() & ~kCorridorValid));
        agent.moveState = kCrowdMoveIdle;
        agent.remainingDistance = -1.0f;
        // The mask given in the same call applies too, or it would be lost.
    }
    if (filter.includeFlags != areaMask)
    {
        // A stamp of 0 makes validation treat the corridor as stale, and it stops
        // RequestMoveTarget from taking its shortcut on the old path.
        filter.includeFlags = areaMask;
        // The path may cross areas the agent may no longer walk: have it checked again.
        if (agent.cornerCount > 0 || agent.corridor.GetPathCount() > 1 || (agent.corridor.GetFlags() & kCorridorPartial))
            agent.corridor.SetMeshStamp(0);
        // In state 2 the running search was started with the old mask, so its stamp is cleared as
        // well. The ids are compared to make sure it is still the search this manager started.
        if (agent.requestState == 2 && m_CurrentRequestId != 0 && m_CurrentRequestId == m_PathQuery.GetRequestId() &&
            (m_PathQuery.GetStatus() & kNavMeshInProgress))
            m_PathQuery.SetMeshStamp(0);
    }
}

void CrowdManager::SetAgentAreaCosts(CrowdHandle handle, const float* costs, int count)
{
    const int index = ResolveAgent(handle);
    if (index < 0 || count <= 0)
        return;
    QueryFilter& filter = m_Filters[size_t(index)];
    // Costs beyond the number of areas are ignored, and a shorter list leaves the remaining areas
    // as they were.
    const int n = std::min(count, int(kNavMeshAreaCount));
    for (int i = 0; i < n; ++i)
        filter.areaCost[i] = costs[i];
}

const QueryFilter* CrowdManager::GetAgentFilter(CrowdHandle handle) const
{
    const int index = ResolveAgent(handle);
    return index < 0 ? nullptr : &m_Filters[size_t(index)];
}

// Takes a position decided by the caller. On a link it is accepted as it is, because there is no
// polygon under the agent; otherwise it is moved along the mesh and the agent gets the point the
// corridor settled on.
void CrowdManager::MoveAgent(CrowdHandle handle, int queryIndex, const Vector3f& position)
{
    const int index = ResolveAgent(handle);
    if (index < 0)
        return;
    DebugAssert(queryIndex >= 0 && queryIndex < kCrowdMaxJobs);
    CrowdAgent& agent = m_Agents[size_t(index)];
    if (agent.moveState == kCrowdMoveOffMeshLink)
    {
        agent.position = position;
        agent.remainingDistance = -1.0f;
        return;
    }
    NavMeshQuery* query = m_JobQueries[size_t(std::clamp(queryIndex, 0, kCrowdMaxJobs - 1))].get();
    if (query == nullptr)
        return;
    agent.corridor.MovePosition(position, query, &m_Filters[size_t(index)]);
    agent.position = agent.corridor.GetPosition();
    agent.remainingDistance = -1.0f;
    if (agent.moveState == kCrowdMoveIdle)
    {
        // An idle agent has no path to follow, so polygons gathered by the move are dropped and
        // only the one under it is kept.
        agent.corridor.Reset(agent.corridor.GetFirstPoly(), agent.corridor.GetPosition());
        agent.cornerCount = 0;
    }
}

Vector3f CrowdManager::GetAgentUpVector(CrowdHandle handle) const
{
    const Vector3f up(0, 1, 0);
    const int index = ResolveAgent(handle);
    if (index < 0 || !m_NavMeshQuery)
        return up;
    const NavMeshPolyRef linkRef = m_Traversals[size_t(index)].linkRef;
    // On a link the up axis comes from the link, otherwise from the polygon under the agent. A
    // missing polygon or a failed lookup gives world up.
    const NavMeshPolyRef ref = linkRef != 0 ? linkRef : m_Agents[size_t(index)].corridor.GetFirstPoly();
    Vector3f result = up;
    if (ref == 0 || NavMeshStatusFailed(m_NavMeshQuery->GetUpAxis(ref, &result)))
        return up;
    return result;
}

OffMeshTraversal* CrowdManager::GetOffMeshTraversal(CrowdHandle handle)
{
    const int index = ResolveAgent(handle);
    return index < 0 ? nullptr : &m_Traversals[size_t(index)];
}

void CrowdManager::SetOffMeshTraversalLink(CrowdHandle handle, NavMeshPolyRef linkRef)
{
    if (OffMeshTraversal* traversal = GetOffMeshTraversal(handle))
        traversal->linkRef = linkRef;
}

void CrowdManager::CompleteOffMeshLink(CrowdHandle handle)
{
    const int index = ResolveAgent(handle);
    if (index >= 0)
        CompleteCrowdOffMeshLink(m_Agents[size_t(index)], m_Traversals[size_t(index)], m_OccupiedLinks);
}

CrowdHandle CrowdManager::AddObstacle()
{
    // As with agents, the head equal to the capacity means no slot is free, and the reference
    // below is taken after the growth.
    if (m_ObstacleFreeHead == m_ObstacleCapacity)
        ResizeObstacles(std::max(1, 2 * m_ObstacleCapacity));
    const int index = m_ObstacleFreeHead;
    CrowdObstacle& obstacle = m_Obstacles[size_t(index)];
    // The next free index and the salt are read before the slot is wiped. Losing the salt would
    // let a handle to an earlier obstacle match this one.
    m_ObstacleFreeHead = obstacle.nextFree;
    const uint32_t salt = obstacle.salt;
    obstacle = CrowdObstacle{};
    obstacle.salt = salt;
    obstacle.shape = kCrowdObstacleCapsule;  // until a shape is given
    return MakeCrowdHandle(kCrowdHandleObstacle, uint32_t(index), salt);
}

void CrowdManager::RemoveObstacle(CrowdHandle handle)
{
    const int index = ResolveObstacle(handle);
    if (index < 0)
        return;
    CrowdObstacle& obstacle = m_Obstacles[size_t(index)];
    // The empty shape is what makes Update leave the slot out of the active obstacles.
    obstacle.shape = kCrowdObstacleNone;
    obstacle.salt = NextSalt(obstacle.salt);
    obstacle.nextFree = m_ObstacleFreeHead;
    m_ObstacleFreeHead = index;
}

CrowdObstacle* CrowdManager::GetObstacle(CrowdHandle handle)
{
    const int index = ResolveObstacle(handle);
    return index < 0 ? nullptr : &m_Obstacles[size_t(index)];
}

void CrowdManager::SetObstacleTransform(CrowdHandle handle, const Vector3f& position, const Vector3f& velocity)
{
    if (CrowdObstacle* obstacle = GetObstacle(handle))
    {
        obstacle->position = position;
        obstacle->velocity = velocity;
    }
}

void CrowdManager::SetObstacleCapsule(CrowdHandle handle, const Vector3f& size, const Vector3f& axisX, const Vector3f& axisY,
                                      const Vector3f& axisZ)
{
    if (CrowdObstacle* obstacle = GetObstacle(handle))
    {
        obstacle->shape = kCrowdObstacleCapsule;
        obstacle->size = size;
        obstacle->axisX = axisX;
        obstacle->axisY = axisY;
        obstacle->axisZ = axisZ;
        // The bounds of a capsule depend on its size and its y axis only, those of a box on all
        // three axes. They are worked out here and not in SetObstacleTransform, so a turned
        // obstacle needs its shape set again.
        CalcCapsuleExtents(obstacle->boundsExtents, size, axisY);
    }
}

void CrowdManager::SetObstacleBox(CrowdHandle handle, const Vector3f& size, const Vector3f& axisX, const Vector3f& axisY, const Vector3f& axisZ)
{
    if (CrowdObstacle* obstacle = GetObstacle(handle))
    {
        obstacle->shape = kCrowdObstacleBox;
        obstacle->size = size;
        obstacle->axisX = axisX;
        obstacle->axisY = axisY;
        obstacle->axisZ = axisZ;
        CalcBoxExtents(obstacle->boundsExtents, size, axisX, axisY, axisZ);
    }
}

// The id is cleared along with the search, so a result that is no longer wanted is not taken for
// the current request.
void CrowdManager::AbandonSearch()
{
    m_PathQuery.Abandon();
    m_CurrentRequestId = 0;
}

void CrowdManager::EraseRequest(int agentIndex)
{
    // An agent is queued only when no request of its own is waiting or running, so removing the
    // first match is enough.
    auto found = std::find(m_RequestQueue.begin(), m_RequestQueue.end(), agentIndex);
    if (found != m_RequestQueue.end())
        m_RequestQueue.erase(found);
}

// Records the destination first, so the wish is kept even when no polygon is near it and the call
// returns false. What follows depends on requestState: a waiting entry is reused, a search for
// another polygon is given up, and an agent without a request joins the queue unless its path
// already ends there.
bool CrowdManager::RequestMoveTarget(CrowdHandle handle, const Vector3f& position)
{
    const int index = ResolveAgent(handle);
    if (index < 0 || !m_NavMeshQuery)
        return false;
    CrowdAgent& agent = m_Agents[size_t(index)];
    agent.requestedDestination = position;
    agent.flags |= kCrowdAgentHasDestination;
    const float r = agent.params.radius;
    NavMeshPolyRef ref = 0;
    Vector3f point = position;
    m_NavMeshQuery->FindNearestPoly(position, Vector3f(20.0f * r, 15.0f * r, 20.0f * r), &m_Filters[size_t(index)], &ref, &point);
    if (ref == 0)
    {
        agent.targetRef = 0;
        return false;
    }
    // An agent on a link keeps that state and finishes the crossing; the request is queued all the
    // same.
    if (agent.moveState != kCrowdMoveOffMeshLink)
        agent.moveState = kCrowdMoveMoving;
    // An entry still in the queue serves the new request; it is marked pending again, since
    // an agent stopped meanwhile had its pending mark cleared and the queue would drop it.
    if (agent.requestState == 2)
    {
        if (ref == agent.targetRef)
        {
            agent.flags |= kCrowdAgentRequestPending;
            return true;  // the running search already heads there
        }
        // The search heads for another polygon. It is given up and its entry removed, so the agent
        // goes to the back of the queue with the new target.
        AbandonSearch();
        EraseRequest(index);
        agent.requestState = 0;
    }
    else if (agent.requestState == 1)
    {
        // The queued request looks the destination up again when it starts.
        agent.targetRef = ref;
        agent.flags |= kCrowdAgentRequestPending;
        return true;
    }
    else
    {
        const AgentCorridor& corridor = agent.corridor;
        const NavMesh* mesh = m_NavMeshQuery->GetNavMesh();
        if (ref == corridor.GetLastPoly() && corridor.GetMeshStamp() != 0 && mesh && corridor.GetMeshStamp() == uint32_t(mesh->GetOffMeshVersion()))
        {
            // Still in the last polygon of an up-to-date path: only the target moves.
            const NavMeshPolyRef* path = corridor.GetPath();
            // The path passed in is the corridor's own, which SetPath allows. The remaining
            // distance belonged to the old target and is reset.
            agent.corridor.SetPath(point, path, corridor.GetPathCount(), (corridor.GetFlags() & kCorridorPartial) != 0, nullptr);
            agent.remainingDistance = -1.0f;
            return true;
        }
    }
    // Reached only in state 0, which keeps an agent from standing in the queue twice.
    m_RequestQueue.push_back(index);
    agent.targetRef = ref;
    agent.requestState = 1;
    agent.flags |= kCrowdAgentRequestPending;
    agent.targetPosition = point;
    return true;
}

// Joins the finished path to the corridor. While waiting, the corridor ends with the polygon the
// search started from; polygons the agent crossed since then stand in front of it. The agent's old
// path is left alone when the result cannot be read or does not fit.
void CrowdManager::ApplyPathResult(int agentIndex)
{
    CrowdAgent& agent = m_Agents[size_t(agentIndex)];
    // The size is rounded up to a multiple of 32, so 40 polygons ask for 64 and 32 ask for 32. The
    // buffer is kept between requests and only grows.
    const int wanted = (m_PathQuery.GetPathCount() + 31) / 32 * 32;
    if (int(m_PathBuffer.size()) < wanted)
        m_PathBuffer.resize_uninitialized(size_t(wanted));
    const bool partial = (m_PathQuery.GetStatus() & kNavMeshPartialResult) != 0;
    int count = 0;
    Vector3f end;
    uint32_t stamp = 0;
    if (NavMeshStatusFailed(m_PathQuery.GetResult(m_CurrentRequestId, m_PathBuffer.data(), &count, int(m_PathBuffer.size()), &end, &stamp)))
        return;
    AgentCorridor& corridor = agent.corridor;
    corridor.SetMeshStamp(stamp);
    // The search began at the polygon the agent waited on; a result that starts anywhere
    // else no longer fits the corridor.
    if (count < 1 || corridor.GetLastPoly() != m_PathBuffer[0])
        return;
    // The last polygon of the corridor is also the first of the result, so it is not counted among
    // those kept.
    const int kept = corridor.GetPathCount() - 1;
    if (kept >= 1)
    {
        // The agent moved while it waited: keep the polygons it crossed in front.
        const int total = std::min(kept + count, int(m_PathBuffer.size()));
        // If the corridor is E, D, A and the result A, B, C, two are kept and the total is 5. The
        // result moves back two places, copied from its end because the ranges overlap, and E, D
        // go in front: E, D, A, B, C. A total above the buffer's size loses its tail.
        std::copy_backward(m_PathBuffer.begin(), m_PathBuffer.begin() + (total - kept), m_PathBuffer.begin() + total);
        std::copy(corridor.GetPath(), corridor.GetPath() + kept, m_PathBuffer.begin());
        count = total;
    }
    const NavMeshPolyRef last = m_PathBuffer[size_t(count - 1)];
    if (last != agent.targetRef)
    {
        // The path does not end on the wanted polygon, because it is partial or was cut above. The
        // target is then the point of the last polygon nearest to the wanted end.
        Vector3f closest;
        if (NavMeshStatusFailed(m_NavMeshQuery->ClosestPointOnPoly(last, end, &closest)))
            return;
        end = closest;
    }
    corridor.SetPath(end, m_PathBuffer.data(), count, partial, m_NavMeshQuery.get());
}

// Spends the update's iteration budget on the queue from its head. If the first request uses 30 of
// 100 iterations, the next one gets 70. Update calls it only when the manager has a query, which
// it relies on.
void CrowdManager::UpdatePathRequests()
{
    int budget = m_PathIterationBudget;
    // Entries finish in queue order; only the head can be searching.
    const size_t i = 0;
    while (i < m_RequestQueue.size() && budget > 0)
    {
        const int index = m_RequestQueue[i];
        CrowdAgent& agent = m_Agents[size_t(index)];
        bool finished = true;
        if (!(agent.flags & kCrowdAgentActive) || !(agent.flags & kCrowdAgentRequestPending))
        {
            // The agent was stopped or its request withdrawn. A search in progress is its own, as
            // only the head searches, and is given up before the entry is removed.
            if (agent.requestState == 2)
                AbandonSearch();
            agent.requestState = 0;
        }
        else if (agent.requestState == 1)
        {
            const float r = agent.params.radius;
            NavMeshPolyRef ref = 0;
            Vector3f point = agent.requestedDestination;
            const QueryFilter& filter = m_Filters[size_t(index)];
            m_NavMeshQuery->FindNearestPoly(agent.requestedDestination, Vector3f(20.0f * r, 15.0f * r, 20.0f * r), &filter, &ref, &point);
            // The destination is looked up again because the mesh or the filter may have changed
            // while the entry waited. If either end has no polygon, no search is started and the
            // request is dropped.
            agent.targetRef = ref;
            const NavMeshPolyRef start = agent.corridor.GetFirstPoly();
            uint32_t id = 0;
            if (ref != 0 && start != 0)
                id = m_PathQuery.Request(start, ref, agent.corridor.GetPosition(), point, filter);
            if (id != 0)
            {
                m_CurrentRequestId = id;
                // Hold still on the start polygon while the search runs.
                const Vector3f here = agent.corridor.GetPosition();
                // The corridor is cut down to the start polygon, which is then also its last one.
                // ApplyPathResult compares exactly that polygon with the first of the result.
                agent.corridor.SetPath(here, &start, 1, false, nullptr);
                agent.requestState = 2;
                finished = false;  // searched right away, below
            }
            else
            {
                agent.requestState = 0;
            }
        }
        if (agent.requestState == 2)
        {
            int used = 0;
            m_PathQuery.Update(budget, &used);
            budget -= used;
            const NavMeshStatus status = m_PathQuery.GetStatus();
            if (m_CurrentRequestId != m_PathQuery.GetRequestId() || (status & kNavMeshFailure))
            {
                // Without the valid flag, validation flags a re-plan for an agent that re-plans
                // automatically, so a failed search is tried again.
                agent.corridor.SetFlags(uint8_t(agent.corridor.GetFlags() & ~kCorridorValid));
                agent.requestState = 0;
                finished = true;
            }
            else if (!(status & kNavMeshSuccess))
            {
                // Unfinished: it keeps the head of the queue, and the search goes on in
                // the next update.
                break;
            }
            else
            {
                ApplyPathResult(index);
                agent.requestState = 0;
                finished = true;
            }
        }
        if (!finished)
            break;
        // The request is over, whether it succeeded or not. Its search is cleared before the next
        // entry starts one, and erasing the head moves that entry to index 0.
        agent.flags = uint8_t(agent.flags & ~kCrowdAgentRequestPending);
        AbandonSearch();
        m_RequestQueue.erase(m_RequestQueue.begin() + long(i));
    }
}

// Shortens the path of at most one agent per update, to keep the cost even. Timers run for moving
// agents with three or more polygons, and the longest above 0.5 wins: of 0.6 and 0.9 the second is
// taken, and the first keeps its time for a later turn.
void CrowdManager::UpdateTopologyOptimization(float dt)
{
    int chosen = -1;
    float longest = 0.5f;
    for (int i = 0; i < m_AgentCapacity; ++i)
    {
        CrowdAgent& agent = m_Agents[size_t(i)];
        if (!(agent.flags & kCrowdAgentActive) || agent.moveState != kCrowdMoveMoving || agent.corridor.GetPathCount() < 3)
            continue;
        agent.topologyTimer += dt;
        if (agent.topologyTimer > longest)
        {
            longest = agent.topologyTimer;
            chosen = i;
        }
    }
    if (chosen < 0 || !m_NavMeshQuery)
        return;
    CrowdAgent& agent = m_Agents[size_t(chosen)];
    AgentCorridor& corridor = agent.corridor;
    const QueryFilter& filter = m_Filters[size_t(chosen)];
    NavMeshStatus status = m_NavMeshQuery->InitSlicedFindPath(corridor.GetFirstPoly(), corridor.GetLastPoly(), corridor.GetPosition(),
                                                              corridor.GetTarget(), &filter);
    if (!NavMeshStatusFailed(status))
    {
        int iterations = 0;
        // Eight iterations look only a short way ahead. What was found is tied to the present
        // path, and its first polygons, up to 8, are merged into the front of the corridor.
        status = m_NavMeshQuery->UpdateSlicedFindPath(8, &iterations);
        if (status & kNavMeshSuccess)
        {
            NavMeshPolyRef found[8];
            int count = 0;
            status = m_NavMeshQuery->FinalizeSlicedFindPathPartial(corridor.GetPath(), corridor.GetPathCount(), &count);
            if (!NavMeshStatusFailed(status))
                status = m_NavMeshQuery->GetPath(found, &count, 8);
            if (!NavMeshStatusFailed(status) && count > 0)
                corridor.MergePrefix(found, count);
        }
    }
    // The timer restarts even if nothing better was found, so the other agents get their turn.
    agent.topologyTimer = 0.0f;
}

// The order matters: validation may flag a re-plan, which becomes a request and can be searched in
// the same update, and only then do neighbours and motion use the resulting corridors.
void CrowdManager::Update(float dt)
{
    m_ActiveAgents.clear();
    // The set of occupied links is built again from the traversals each time, so a link freed
    // since the last update is not carried over.
    m_OccupiedLinks.clear();
    for (int i = 0; i < m_AgentCapacity; ++i)
    {
        if (!(m_Agents[size_t(i)].flags & kCrowdAgentActive))
            continue;
        m_ActiveAgents.push_back(i);
        if (m_Traversals[size_t(i)].linkRef != 0)
            m_OccupiedLinks.insert(m_Traversals[size_t(i)].linkRef);
    }
    if (m_ActiveAgents.empty() || !m_NavMeshQuery)
        return;
    m_ActiveObstacles.clear();
    for (int i = 0; i < m_ObstacleCapacity; ++i)
        if (m_Obstacles[size_t(i)].shape != kCrowdObstacleNone)
            m_ActiveObstacles.push_back(i);

    // The step holds plain pointers and counts. Nothing called until the end of this function may
    // add agents or obstacles, as growing the arrays would leave it pointing at old storage.
    const CrowdStepData step{m_Agents.data(),
                             m_Traversals.data(),
                             m_Filters.data(),
                             m_AgentCapacity,
                             m_ActiveAgents.data(),
                             int(m_ActiveAgents.size()),
                             m_Obstacles.data(),
                             m_ObstacleCapacity,
                             m_AvoidanceParams,
                             m_NavMeshQuery->GetNavMesh(),
                             m_AvoidanceHorizon,
                             dt};
    NavMeshQuery* jobQueries[kCrowdMaxJobs];
    for (int k = 0; k < kCrowdMaxJobs; ++k)
        jobQueries[k] = m_JobQueries[k].get();

    RunCrowdValidationPhase(step, jobQueries);
    // The jobs only set a flag, because the queue and the shared query belong to one thread. The
    // flag is cleared first, and the request goes to the destination the agent was last given.
    for (int32_t index : m_ActiveAgents)
    {
        CrowdAgent& agent = m_Agents[size_t(index)];
        if (!(agent.flags & kCrowdAgentReplan))
            continue;
        agent.flags = uint8_t(agent.flags & ~kCrowdAgentReplan);
        RequestMoveTarget(MakeCrowdHandle(kCrowdHandleAgent, uint32_t(index), agent.salt), agent.requestedDestination);
    }
    UpdatePathRequests();
    UpdateTopologyOptimization(dt);

    // Room for eight cells a footprint, made again whenever the storage grew.
    if (m_GridCapacity != m_AgentCapacity + m_ObstacleCapacity)
    {
        // With 10 agent slots and 6 obstacle slots the grid gets 128 cells. Slots are counted, not
        // active entries, so it is not rebuilt when agents come and go.
        m_GridCapacity = m_AgentCapacity + m_ObstacleCapacity;
        m_Grid.Init(8 * m_GridCapacity);
    }
    UpdateCrowdSpatialGrid(m_Grid, step, m_ActiveObstacles.data(), int(m_ActiveObstacles.size()));
    RunCrowdNeighbourPhase(step, m_Grid, jobQueries);

    // The planners are made at the first update that needs them, one for each job slice, and kept
    // for later ones.
    if (!m_Planners)
        m_Planners = std::make_unique<VelocityPlanner[]>(kCrowdMaxJobs);
    RunCrowdMotionPhases(step, jobQueries, m_Planners.get(), m_NavMeshQuery.get(), m_OccupiedLinks);
}
