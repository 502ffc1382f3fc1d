/*
 * Finds the first stretch of an agent's corridor that its filter no longer lets it walk and
 * replaces it with a short searched bridge, keeping the old path behind it. ValidateAgentCorridor
 * runs per agent: it calls RepairCorridor, stops the agent when that fails, and then decides
 * whether a new path is wanted. The wish is only a flag on the agent, which the crowd's update
 * turns into a request after this phase. The query passed in holds the state of the search, so
 * calls that run at the same time need a query each.
 */
#include "Modules/AI/Crowd/CorridorValidation.h"

#include <algorithm>
#include <vector>

#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"

namespace
{
// The test for 0 comes first, so the mesh is not asked for the flags of an empty reference.
bool WalkablePoly(const NavMesh& mesh, const QueryFilter& filter, NavMeshPolyRef ref)
{
    return ref != 0 && filter.Passes(mesh.GetPolyFlags(ref));
}

// The search box grows with the agent: a radius of 0.2 gives extents of 4, 3 and 4.
Vector3f NearestSearchExtents(float radius) { return Vector3f(20.0f * radius, 15.0f * radius, 20.0f * radius); }
}

// The outputs are filled before the first way out, so on false the caller can tell the cases
// apart: startRef 0 means no walkable polygon is near, anything else is a polygon to stop on.
bool RepairCorridor(CrowdAgent& agent, NavMeshQuery* query, const QueryFilter* filter, NavMeshPolyRef* startRef, Vector3f* startPos)
{
    AgentCorridor& corridor = agent.corridor;
    const NavMesh& mesh = *query->GetNavMesh();
    const Vector3f extents = NearestSearchExtents(agent.params.radius);
    NavMeshPolyRef start = corridor.GetFirstPoly();
    *startRef = start;
    *startPos = agent.position;
    if (!WalkablePoly(mesh, *filter, start))
    {
        // The agent is put on the nearest walkable polygon. The corridor still begins with the old
        // one, so the loop below finds it broken at index 0 and the bridge starts from the new
        // polygon.
        Vector3f point = agent.position;
        start = 0;
        query->FindNearestPoly(agent.position, extents, filter, &start, &point);
        *startRef = start;
        if (start == 0)
            return false;
        agent.position = point;
        *startPos = point;
    }
    if (agent.moveState == kCrowdMoveIdle)
    {
        corridor.Reset(start, *startPos);
        return true;
    }

    const NavMeshPolyRef* path = corridor.GetPath();
    const int length = corridor.GetPathCount();
    const bool whole = (corridor.GetFlags() & kCorridorValidateWhole) != 0;
    // A path of 40 polygons has its first 8 checked, one of 5 all 5. With the re-validate flag the
    // whole length is checked.
    const int checked = (whole || length < 8) ? length : 8;
    int broken = -1;
    for (int i = 0; i < checked; ++i)
        if (!WalkablePoly(mesh, *filter, path[i]))
        {
            broken = i;
            break;
        }
    if (broken < 0)
        return true;

    // The first walkable polygon after the broken stretch, within a window of 21.
    const int windowEnd = std::min(broken + 21, length);
    int resume = -1;
    for (int f = broken + 1; f < windowEnd; ++f)
        if (WalkablePoly(mesh, *filter, path[f]))
        {
            resume = f;
            break;
        }
    // From index 2 on, a break that cannot be bridged is left alone for now: the agent still has
    // walkable polygons ahead and a later update checks again. A break at index 0 or 1, or a full
    // check, must be settled at once.
    const bool tolerated = broken >= 2 && !whole;
    NavMeshPolyRef endRef = 0;
    Vector3f subTarget = corridor.GetTarget();
    Vector3f target = corridor.GetTarget();
    if (resume < 0)
    {
        if (windowEnd < length)
            return tolerated;
        // Nothing is walkable up to the end of the path, so the end itself moves to the nearest
        // polygon around the target. Resuming at the last index leaves no old tail to append.
        Vector3f point = target;
        query->FindNearestPoly(target, extents, filter, &endRef, &point);
        if (endRef == 0)
            return tolerated;
        subTarget = target = point;
        resume = length - 1;
    }
    else
    {
        endRef = path[resume];
        if (resume < length - 1)
        {
            // The search needs a point inside the polygon it heads for, and the mean of the
            // vertices serves. At the last polygon the real target is kept instead.
            Vector3f verts[kNavMeshVertsPerPoly];
            const int n = mesh.GetPolyGeometry(endRef, verts, nullptr, 0);
            Vector3f sum(0, 0, 0);
            for (int k = 0; k < n; ++k)
                sum = sum + verts[k];
            if (n > 0)
                subTarget = sum / float(n);
        }
    }

    NavMeshStatus status = query->InitSlicedFindPath(start, endRef, agent.position, subTarget, filter);
    if (NavMeshStatusFailed(status))
        return false;
    int iterations = 0;
    status = query->UpdateSlicedFindPath(128, &iterations);
    if (NavMeshStatusFailed(status))
        return false;
    int found = 0;
    status = query->FinalizeSlicedFindPath(&found);
    // A partial result ends short of endRef. Joining the old tail to it would leave a gap between
    // two neighbours in the path.
    if (NavMeshStatusFailed(status) || (status & kNavMeshPartialResult))
        return false;
    NavMeshPolyRef bridge[128];
    status = query->GetPath(bridge, &found, 128);
    if (NavMeshStatusFailed(status))
        return false;

    // The bridge, then the old path after the polygon it reached.
    std::vector<NavMeshPolyRef> repaired(bridge, bridge + found);
    // The bridge already ends on the polygon at resume, so the tail starts one later. With 3
    // broken and 4 walkable the bridge runs from 0 to 4, and 5 onwards follows.
    repaired.insert(repaired.end(), path + resume + 1, path + length);
    const NavMeshPolyRef oldLast = path[length - 1];
    // At most 7 polygons are left and they end somewhere other than before, so the agent is near a
    // changed end: a full search is asked for.
    if (repaired.size() <= 7 && (agent.params.updateFlags & kCrowdUpdateAutoRepath) && repaired.back() != oldLast)
        agent.flags |= kCrowdAgentReplan;
    corridor.SetPath(target, repaired.data(), int(repaired.size()), (corridor.GetFlags() & kCorridorPartial) != 0, nullptr);
    return true;
}

// Writes only to its own agent, so agents can be handled in parallel. An agent on a link is
// skipped, since it is not walking its corridor.
void ValidateAgentCorridor(const CrowdStepData& step, int agentIndex, NavMeshQuery* query)
{
    CrowdAgent& agent = step.agents[agentIndex];
    if (agent.moveState == kCrowdMoveOffMeshLink)
        return;
    const QueryFilter* filter = &step.filters[agentIndex];
    NavMeshPolyRef startRef = 0;
    Vector3f startPos = agent.position;
    if (!RepairCorridor(agent, query, filter, &startRef, &startPos))
    {
        // Stopped where it stands; it asks for its destination again.
        if (startRef != 0)
            agent.corridor.Reset(startRef, startPos);
        else
            agent.corridor.ResetToNoPolygon();
        agent.walls.Reset();
        agent.cornerCount = 0;
        agent.neighbourCount = 0;
        // The pending mark goes, so a request still in the queue is not served for the stopped
        // agent unless the destination is requested again, which the replan flag brings about.
        agent.flags = uint8_t((agent.flags & ~kCrowdAgentRequestPending) | kCrowdAgentReplan);
        agent.targetRef = 0;
        agent.moveState = kCrowdMoveIdle;
        agent.remainingDistance = -1.0f;
        agent.desiredVelocity = Vector3f(0, 0, 0);
    }
    if (!(agent.flags & kCrowdAgentHasDestination) || !(agent.params.updateFlags & kCrowdUpdateAutoRepath))
        return;
    const AgentCorridor& corridor = agent.corridor;
    bool replan = !(corridor.GetFlags() & kCorridorValid);
    // The first corner being the end of the path means the agent is on its last straight piece.
    // Only there is a partial path worth searching again.
    if (!replan && (corridor.GetFlags() & kCorridorPartial) && agent.cornerCount > 0 && (agent.cornerFlags[0] & kStraightPathEnd))
    {
        // A partial path whose end is reached while the mesh has changed since.
        const uint32_t stamp = corridor.GetMeshStamp();
        // A stamp of 0 counts as stale whatever the mesh's version; the crowd manager sets it when
        // the agent's area mask changes.
        const bool stale = stamp == 0 || step.navMesh == nullptr || stamp != uint32_t(step.navMesh->GetOffMeshVersion());
        const float r = agent.params.radius;
        // Compared as squares: with a radius of 0.2 a corner 0.15 away gives 0.0225, below 0.04,
        // and the re-plan is flagged.
        replan = stale && SqrMagnitude(agent.cornerVerts[0] - agent.position) < r * r;
    }
    if (replan)
        agent.flags |= kCrowdAgentReplan;
}
