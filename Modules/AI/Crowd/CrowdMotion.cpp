/*
 * Advances a crowd of agents over a navigation mesh by one time step, as a chain of phases over
 * the shared arrays in CrowdStepData. Steering turns the corridor's corners into a desired
 * velocity, separation bends it, avoidance turns it into newVelocity, and integration moves the
 * agent and lets its velocity follow. Overlaps are then pushed apart, positions are put back on
 * the surface, off-mesh links are entered or crossed, and the velocity really achieved is
 * measured. Per-agent phases are split into slices that run as jobs, with a wait after each phase.
 * Collisions and links run on the calling thread between those phases. The phases pass results
 * through fields of the agent, so their order matters.
 */
#include "Modules/AI/Crowd/CrowdMotion.h"

#include "Modules/AI/Crowd/CorridorValidation.h"
#include <algorithm>
#include <cmath>
#include <limits>

#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/Obstacles/ObstacleShapeGeometry.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Logging/DebugAssert.h"

namespace
{
bool IsOnOffMeshLink(const CrowdAgent& agent) { return agent.moveState == kCrowdMoveOffMeshLink; }

// The neighbour's share of a push or of separation, by importance: more important
// neighbours push harder and are not pushed back.
float ImportanceShare(const CrowdAgent& agent, const CrowdAgent& other, float equal, float moreImportant)
{
    // Seen from both sides, the shares of a pair add up to the same total: 0.5 and 0.5 for equals,
    // or 1.0 and 0.0 when one matters more. Changing one branch alone would make pairs push too
    // much or too little.
    if (other.params.importance == agent.params.importance)
        return equal;
    return other.params.importance > agent.params.importance ? moreImportant : 0.0f;
}

// Scans the other agent's neighbour list. The handle's kind is compared as well as its index,
// because agents and obstacles are indexed separately and an obstacle may carry the same number.
bool ListsAgent(const CrowdAgent& other, uint32_t agentIndex)
{
    for (int i = 0; i < other.neighbourCount; ++i)
    {
        const CrowdHandle h = other.neighbours[i].handle;
        if (CrowdHandleKindOf(h) == kCrowdHandleAgent && CrowdHandleIndex(h) == agentIndex)
            return true;
    }
    return false;
}

float QuaternionDistanceSquared(const Quaternionf& a, const Quaternionf& b)
{
    const Quaternionf d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w;
}

// A quaternion and its negation describe the same rotation, so both signs are compared. The limit
// is squared to match the squared distance.
bool SameRotation(const Quaternionf& a, const Quaternionf& b)
{
    const float limit = 0.00001f * 0.00001f;
    return QuaternionDistanceSquared(a, b) <= limit || QuaternionDistanceSquared(a, -b) <= limit;
}

Vector3f UnitOrZeroDirection(const Vector3f& v)
{
    const float length = Magnitude(v);
    // A zero vector is returned as it is, which avoids dividing by zero and lets callers treat it
    // as having no direction.
    return length > 0.0f ? v / length : v;
}

// Moves velocity towards target by at most maxChange.
void ApproachVelocity(Vector3f& velocity, const Vector3f& target, float maxChange)
{
    const Vector3f change = target - velocity;
    const float length = Magnitude(change);
    // Snapping to the target when it is within range avoids overshoot and also covers a zero
    // change, which must not reach the division below. With a change of length 3 and a maxChange
    // of 1, a third of the change is applied.
    if (length <= maxChange)
        velocity = target;
    else
        velocity = velocity + change * (maxChange / length);
}

// The caller must have checked that the handle is of the agent kind, since only the index is
// looked at here. The pointer refers to the live entry in the step's array, not to a copy.
const CrowdAgent* NeighbourAgent(const CrowdStepData& step, CrowdHandle handle)
{
    const uint32_t index = CrowdHandleIndex(handle);
    DebugAssert(int(index) < step.agentCapacity);
    return &step.agents[index];
}

const CrowdObstacle* NeighbourObstacle(const CrowdStepData& step, CrowdHandle handle)
{
    const uint32_t index = CrowdHandleIndex(handle);
    DebugAssert(int(index) < step.obstacleCapacity);
    return &step.obstacles[index];
}
}

// Picks how many slices to cut the agents into: up to four per thread, counting the calling one,
// but no more than one per ten agents begun. With 3 workers and 45 agents the limits are 16 and 44
// / 10 + 1 = 5, so 5 jobs result if kCrowdMaxJobs allows it. The result is at least 1, even for no
// agents.
int CrowdJobCount(uint32_t workerThreads, int agentCount)
{
    // No workers means one job. The unsigned sum also wraps to 0 for the largest uint32_t, which
    // lands here too.
    if (workerThreads + 1 < 2)
        return 1;
    const int byThreads = int(std::min<uint32_t>(4u * (workerThreads + 1u), uint32_t(kCrowdMaxJobs)));
    const int byAgents = (agentCount - 1) / 10 + 1;
    return std::max(1, std::min(byThreads, byAgents));
}

// Finds slice k by replaying the division for the slices before it, so jobs need no shared table.
// Each slice takes an equal part of what is left, so the slices adjoin, do not overlap and cover
// all agents. Ten agents in four jobs give counts of 2, 2, 3 and 3, starting at 0, 2, 4 and 7.
CrowdSlice CrowdJobSlice(int agentCount, int jobCount, int k)
{
    DebugAssert(0 <= k && k < jobCount);
    int begin = 0, left = agentCount;
    for (int i = 0; i < k; ++i)
    {
        const int count = left / (jobCount - i);
        begin += count;
        left -= count;
    }
    return CrowdSlice{begin, left / (jobCount - k)};
}

// Gives the rotation of the tile that holds the polygon, or the identity when there is no mesh, no
// polygon or no tile for it. Callers can therefore use the result without checking.
Quaternionf CrowdSurfaceRotation(const NavMesh* navMesh, NavMeshPolyRef ref)
{
    const NavMeshTile* tile = (navMesh && ref) ? navMesh->GetTileByRef(ref) : nullptr;
    return tile ? tile->GetTransform().rotation : Quaternionf(0, 0, 0, 1);
}

// Refreshes the corners and the remaining distance that SteerAgentVelocity reads next, then tries
// to straighten the corridor. Agents that are idle, waiting or on a link keep their old corners.
void SteerAgentCorners(const CrowdStepData& step, int agentIndex, NavMeshQuery* query)
{
    CrowdAgent& agent = step.agents[agentIndex];
    if (agent.moveState != kCrowdMoveMoving)
        return;
    const QueryFilter* filter = &step.filters[agentIndex];
    AgentCorridor& corridor = agent.corridor;
    NavMeshStatus status =
        corridor.FindCorners(query, kCrowdMaxCorners, agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, &agent.cornerCount);
    if (NavMeshStatusFailed(status))
    {
        // The corridor no longer holds: repair it now, or have the next validation check
        // all of it.
        corridor.SetFlags(uint8_t(corridor.GetFlags() | kCorridorValidateWhole));
        NavMeshPolyRef startRef = 0;
        Vector3f startPos;
        if (RepairCorridor(agent, query, filter, &startRef, &startPos))
        {
            status = corridor.FindCorners(query, kCrowdMaxCorners, agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, &agent.cornerCount);
            corridor.SetFlags(uint8_t(corridor.GetFlags() & ~kCorridorValidateWhole));
        }
    }
    const Vector3f& position = corridor.GetPosition();
    agent.remainingDistance =
        RemainingPathLength(position, corridor.GetTarget(), agent.cornerVerts, agent.cornerFlags, agent.cornerCount);

    if (agent.cornerCount == 1)
    {
        // A partial result with a single corner clears the corridor's valid flag instead of
        // optimising towards that corner.
        if (status & kNavMeshPartialResult)
            corridor.SetFlags(uint8_t(corridor.GetFlags() & ~kCorridorValid));
        else if (SqrMagnitude(agent.cornerVerts[0] - position) >= 0.0001f)
            corridor.OptimizeVisibility(agent.cornerVerts[0], query, filter);
    }
    else if (agent.cornerCount >= 2 && SqrMagnitude(agent.cornerVerts[1] - position) >= 0.0001f)
    {
        // Take the shortcut to the second corner when going straight there costs less
        // than going round the first.
        NavMeshRaycastHit hit;
        // The same hit record serves all three rays, so each cost must be read before the next
        // cast. If going direct costs 9 and the two legs cost 5 and 6, then 9 < 11 and the
        // corridor is optimised towards the second corner. A direct cost below 1 is not worth two
        // more rays.
        query->Raycast(corridor.GetFirstPoly(), position, agent.cornerVerts[1], filter, &hit, nullptr, nullptr, 0);
        const float direct = hit.pathCost;
        if (direct >= 1.0f)
        {
            query->Raycast(corridor.GetFirstPoly(), position, agent.cornerVerts[0], filter, &hit, nullptr, nullptr, 0);
            const float toFirst = hit.pathCost;
            query->Raycast(agent.cornerPolys[0], agent.cornerVerts[0], agent.cornerVerts[1], filter, &hit, nullptr, nullptr, 0);
            if (direct < toFirst + hit.pathCost)
                corridor.OptimizeVisibility(agent.cornerVerts[1], query, filter);
        }
    }
}

// Sets the desired velocity from the corners and, with auto braking, slows or stops the agent near
// the end of its path. It must follow SteerAgentCorners in the same step, because it relies on
// that method's corners and remaining distance.
void SteerAgentVelocity(const CrowdStepData& step, int agentIndex)
{
    CrowdAgent& agent = step.agents[agentIndex];
    // Braking is decided afresh each step. IntegrateAgent reads the flag later to choose how the
    // velocity may change.
    agent.flags = uint8_t(agent.flags & ~kCrowdAgentBraking);
    if (agent.moveState != kCrowdMoveMoving)
    {
        agent.desiredSpeed = 0.0f;
        agent.desiredVelocity = Vector3f(0, 0, 0);
        return;
    }
    AgentCorridor& corridor = agent.corridor;
    Vector3f direction(0, 0, 0);
    // Heads for the nearest corner, or straight for the corridor's target when there are no
    // corners. With neither corners nor a path the direction stays zero, and so does the desired
    // velocity.
    if (agent.cornerCount > 0)
        direction = agent.cornerVerts[0] - agent.position;
    else if (corridor.GetPathCount() > 0)
        direction = corridor.GetTarget() - agent.position;
    direction = UnitOrZeroDirection(direction);

    const CrowdAgentParams& params = agent.params;
    agent.desiredSpeed = params.speed;
    // Inside the stopping distance the agent wants to stand still. The second condition leaves out
    // an agent that has no corners and at most one polygon in its path.
    if (agent.remainingDistance < params.stoppingDistance && (agent.cornerCount > 0 || corridor.GetPathCount() >= 2))
        agent.desiredSpeed = 0.0f;

    if (params.updateFlags & kCrowdUpdateAutoBraking)
    {
        const float reach = 2.0f * params.radius;
        const float left = DistanceToPathEnd(agent.position, corridor.GetTarget(), agent.cornerVerts, agent.cornerFlags, agent.cornerCount, reach);
        const float speed = Magnitude(agent.velocity);
        const float stepLength = step.dt * speed;
        // The agent arrives if this step would cover the distance left. When a step is longer than
        // reach, the distance is measured again with the step length as its limit. For a radius of
        // 0.5, reach is 1.0, and a speed of 6 over 0.2 seconds gives a step of 1.2, so the second
        // test applies.
        const bool arrives = (left < reach && left < stepLength + 0.0001f) ||
                             (reach < stepLength && DistanceToPathEnd(agent.position, corridor.GetTarget(), agent.cornerVerts,
                                                                      agent.cornerFlags, agent.cornerCount, stepLength) < stepLength);
        if (arrives)
        {
            // The next step would reach or pass the end: stop right on the target.
            agent.desiredSpeed = 0.0f;
            corridor.SnapToTarget();
            // The agent's own position must follow the corridor's after the snap, since the later
            // phases work from agent.position.
            agent.position = corridor.GetPosition();
            agent.velocity = Vector3f(0, 0, 0);
            agent.walls.Reset();
            agent.flags |= kCrowdAgentBraking;
        }
        else if (left < reach && left * params.speed < reach * speed)
        {
            // Decelerate evenly so as to come to rest at the end.
            agent.desiredSpeed = speed - step.dt * speed * speed / (2.0f * left);
            agent.walls.Reset();
            agent.flags |= kCrowdAgentBraking;
        }
    }
    agent.desiredVelocity = direction * agent.desiredSpeed;
}

// Bends the desired velocity away from agents within 2.5 radii. It writes only this agent's
// desired velocity and reads just the positions and parameters of others, so slices can run side
// by side.
void SeparateAgent(const CrowdStepData& step, int agentIndex)
{
    CrowdAgent& agent = step.agents[agentIndex];
    if (agent.moveState != kCrowdMoveMoving)
        return;
    const float range = 2.5f * agent.params.radius;
    Vector3f sum(0, 0, 0);
    float count = 0.0f;
    for (int i = 0; i < agent.neighbourCount; ++i)
    {
        const CrowdHandle handle = agent.neighbours[i].handle;
        if (CrowdHandleKindOf(handle) != kCrowdHandleAgent)
            continue;
        const CrowdAgent& other = *NeighbourAgent(step, handle);
        const Vector3f away = agent.position - other.position;
        const float distanceSquared = SqrMagnitude(away);
        // Nearly coincident agents give no usable direction and would blow up the division by
        // distance. ResolveCrowdCollisions deals with them instead.
        if (distanceSquared < 0.00001f || distanceSquared > range * range)
            continue;
        const float distance = std::sqrt(distanceSquared);
        const float ratio = distance / range;
        // Dividing by distance cancels the length of away, so the push has a strength of 0.7 * (1
        // - ratio * ratio) * share and fades to zero at the range. Halfway out, an equal neighbour
        // adds 0.75 * 0.7 = 0.525 and a more important one 1.05.
        const float weight = (1.0f - ratio * ratio) * 0.7f * ImportanceShare(agent, other, 1.0f, 2.0f) / distance;
        sum = sum + away * weight;
        // A less important neighbour adds no push but is still counted, so it weakens the average.
        count += 1.0f;
    }
    if (count > 0.0001f)
    {
        agent.desiredVelocity = agent.desiredVelocity + sum / count;
        const float lengthSquared = SqrMagnitude(agent.desiredVelocity);
        const float speedSquared = agent.desiredSpeed * agent.desiredSpeed;
        // Separation may turn the agent but not drive it beyond its desired speed. With a desired
        // speed of zero the factor is zero, so a stopped agent is not set moving by its
        // neighbours.
        if (lengthSquared > speedSquared)
            agent.desiredVelocity = agent.desiredVelocity * (speedSquared / lengthSquared);
    }
}

// Feeds the neighbours and walls to the planner and stores its choice in newVelocity. Other
// agents' positions, velocities and neighbour lists are read but not written in this phase. The
// planner is refilled for each agent, so two jobs must not share one.
void AvoidAgent(const CrowdStepData& step, int agentIndex, VelocityPlanner& planner)
{
    CrowdAgent& agent = step.agents[agentIndex];
    if (IsOnOffMeshLink(agent))
        return;
    const CrowdAgentParams& params = agent.params;
    if (!(params.updateFlags & kCrowdUpdateAvoidance))
    {
        // newVelocity must be set even without avoidance, because IntegrateAgent steers towards it
        // and would otherwise follow an old value.
        agent.newVelocity = agent.desiredVelocity;
        return;
    }
    const Quaternionf rotation = CrowdSurfaceRotation(step.navMesh, agent.corridor.GetFirstPoly());
    planner.Reset(agent.position, rotation, params.radius, params.height);
    for (int i = 0; i < agent.neighbourCount; ++i)
    {
        const CrowdHandle handle = agent.neighbours[i].handle;
        if (CrowdHandleKindOf(handle) == kCrowdHandleObstacle)
        {
            const CrowdObstacle& obstacle = *NeighbourObstacle(step, handle);
            if (obstacle.shape == kCrowdObstacleBox)
                planner.AddBoxObstacle(obstacle.position, obstacle.size, obstacle.axisX, obstacle.axisY, obstacle.axisZ, obstacle.velocity);
            else if (obstacle.shape == kCrowdObstacleCapsule)
                planner.AddCapsuleObstacle(obstacle.position, obstacle.size, obstacle.axisY, obstacle.velocity);
            continue;
        }
        if (CrowdHandleKindOf(handle) != kCrowdHandleAgent)
            continue;
        const CrowdAgent& other = *NeighbourAgent(step, handle);
        // Agents that see each other share the avoidance by importance; one that does not
        // see this agent leaves all of it to this one.
        const float weight = ListsAgent(other, uint32_t(agentIndex)) ? ImportanceShare(agent, other, 0.5f, 1.0f) : 1.0f;
        const Quaternionf otherRotation = CrowdSurfaceRotation(step.navMesh, other.corridor.GetFirstPoly());
        const Vector3f up = RotateVectorByQuat(otherRotation, Vector3f(0, 1, 0));
        if (SameRotation(rotation, otherRotation))
        {
            const float height = Dot(up, other.position - agent.position);
            // Keeps only neighbours whose height span meets this agent's, measured along the
            // shared up axis. If both are 2 high, one standing 1.5 above is avoided and one 2.5
            // above, say on another floor, is ignored.
            if (height <= params.height && height >= -other.params.height)
                planner.AddDisc(other.position, other.velocity, other.params.radius, weight);
        }
        else
        {
            // On a surface turned differently the neighbour is an upright capsule on it.
            const float halfHeight = 0.5f * other.params.height;
            // The centre is raised by half the height so that the capsule starts at the
            // neighbour's position on the surface. Unlike a disc, it is added without a weight.
            planner.AddCapsuleObstacle(other.position + up * halfHeight, Vector3f(other.params.radius, halfHeight, other.params.radius), up,
                                       other.velocity);
        }
    }
    for (int i = 0; i < agent.walls.GetSegmentCount(); ++i)
        planner.AddWallSegment(agent.walls.GetSegment(i).start, agent.walls.GetSegment(i).end);
    DebugAssert(params.avoidanceQuality < kAvoidancePresetCount);
    agent.newVelocity = planner.ChooseVelocity(agent.velocity, agent.desiredVelocity, step.avoidanceParams[params.avoidanceQuality],
                                               agent.desiredSpeed, step.avoidanceHorizon);
}

// Moves the agent by its current velocity, then changes that velocity for the next step by at most
// acceleration times dt.
void IntegrateAgent(const CrowdStepData& step, int agentIndex)
{
    CrowdAgent& agent = step.agents[agentIndex];
    // Until UpdateRealisedVelocity runs, this field holds the position the agent starts from, not
    // a velocity. It is stored before the return below so that agents on links are measured too.
    agent.realisedVelocity = agent.position;
    if (IsOnOffMeshLink(agent))
        return;
    agent.position = agent.position + agent.velocity * step.dt;
    const float maxChange = step.dt * agent.params.acceleration;
    // A braking agent follows its desired velocity and not the avoidance result, so that it comes
    // to rest where SteerAgentVelocity planned.
    if (agent.flags & kCrowdAgentBraking)
    {
        // Braking decelerates at once; only speeding up is limited.
        if (SqrMagnitude(agent.desiredVelocity) > SqrMagnitude(agent.velocity))
            ApproachVelocity(agent.velocity, agent.desiredVelocity, maxChange);
        else
            agent.velocity = agent.desiredVelocity;
        agent.desiredVelocity = agent.newVelocity = agent.velocity;
    }
    else
    {
        ApproachVelocity(agent.velocity, agent.newVelocity, maxChange);
    }
}

// Pushes overlapping agents apart over several iterations. Each one first works out all
// displacements from unchanged positions and then applies them together, so the result does not
// depend on the order of the agents.
void ResolveCrowdCollisions(const CrowdStepData& step)
{
    for (int iteration = 0; iteration < kCrowdCollisionIterations; ++iteration)
    {
        for (int a = 0; a < step.activeAgentCount; ++a)
        {
            const int index = step.activeAgents[a];
            CrowdAgent& agent = step.agents[index];
            if (IsOnOffMeshLink(agent))
                continue;
            // Cleared before the neighbour check, because the second loop applies the displacement
            // of agents without neighbours as well.
            agent.displacement = Vector3f(0, 0, 0);
            if (agent.neighbourCount == 0)
                continue;
            const float radius = agent.params.radius, height = agent.params.height;
            // The conjugate undoes the surface rotation, which puts the agent upright at the
            // origin as a cylinder from 0 to height. Obstacles are turned into that frame only to
            // measure depth; the push itself is in world space.
            const Quaternionf toSurface = Conjugate(CrowdSurfaceRotation(step.navMesh, agent.corridor.GetFirstPoly()));
            Vector3f displacement(0, 0, 0);
            float count = 0.0f;
            for (int i = 0; i < agent.neighbourCount; ++i)
            {
                const CrowdHandle handle = agent.neighbours[i].handle;
                if (CrowdHandleKindOf(handle) == kCrowdHandleObstacle)
                {
                    const CrowdObstacle& obstacle = *NeighbourObstacle(step, handle);
                    const Vector3f center = RotateVectorByQuat(toSurface, obstacle.position - agent.position);
                    float depth = 0.0f;
                    if (obstacle.shape == kCrowdObstacleBox)
                    {
                        Vector3f corners[8];
                        CalcBoxCorners(corners, center, obstacle.size, RotateVectorByQuat(toSurface, obstacle.axisX),
                                       RotateVectorByQuat(toSurface, obstacle.axisY), RotateVectorByQuat(toSurface, obstacle.axisZ));
                        BoxSlabPenetration(depth, corners, Vector2f(0, 0), radius, 0.0f, height);
                    }
                    else if (obstacle.shape == kCrowdObstacleCapsule)
                    {
                        CapsuleSlabPenetration(depth, center, obstacle.size, RotateVectorByQuat(toSurface, obstacle.axisY), Vector2f(0, 0), radius,
                                               0.0f, height);
                    }
                    if (depth > 0.0f)
                    {
                        const Vector3f away = agent.position - obstacle.position;
                        const float length = Magnitude(away);
                        // With the centres on the same spot there is no direction to push in, so a
                        // fixed axis is used instead of dividing by almost zero.
                        const Vector3f n = length < 0.0001f ? Vector3f(1, 0, 0) : away / length;
                        displacement = displacement + n * (0.7f * depth);
                        count += 1.0f;
                    }
                    continue;
                }
                if (CrowdHandleKindOf(handle) != kCrowdHandleAgent)
                    continue;
                const uint32_t otherIndex = CrowdHandleIndex(handle);
                const CrowdAgent& other = *NeighbourAgent(step, handle);
                const Vector3f diff = agent.position - other.position;
                const float reach = radius + other.params.radius;
                if (SqrMagnitude(diff) > reach * reach)
                    continue;
                const float distance = Magnitude(diff);
                if (distance < 0.0001f)
                {
                    // Agents on the same spot step aside, each to its own side.
                    const Vector3f& v = agent.desiredVelocity;
                    // The lower index steps to one side of its desired velocity and the higher
                    // index to the other, so two agents heading the same way part instead of
                    // moving together.
                    if (uint32_t(index) <= otherIndex)
                        displacement = displacement + Vector3f(v.z, 0, -v.x) * 0.01f;
                    else
                        displacement = displacement + Vector3f(-v.z, 0, v.x) * 0.01f;
                }
                else
                {
                    // Moves the agent along the line between the two by 0.7 of its share of the
                    // overlap. Two equals of radius 0.5 at a distance of 0.8 overlap by 0.2 and
                    // each move 0.2 * 0.5 * 0.7 = 0.07, which leaves them 0.94 apart if nothing
                    // else pushes.
                    displacement = displacement + diff * ((reach - distance) * ImportanceShare(agent, other, 0.5f, 1.0f) * 0.7f / distance);
                }
                count += 1.0f;
            }
            if (count > 0.0001f)
                displacement = displacement / count;
            agent.displacement = displacement;
        }
        for (int a = 0; a < step.activeAgentCount; ++a)
        {
            CrowdAgent& agent = step.agents[step.activeAgents[a]];
            if (!IsOnOffMeshLink(agent))
                agent.position = agent.position + agent.displacement;
        }
    }
}

// Passes the freely moved position through the corridor and takes back the one the corridor
// settles on. Corners are refreshed afterwards because UpdateCrowdOffMeshLinks tests them, and for
// a waiting agent they are refreshed only here.
void MoveAgentAlongSurface(const CrowdStepData& step, int agentIndex, NavMeshQuery* query)
{
    CrowdAgent& agent = step.agents[agentIndex];
    if (IsOnOffMeshLink(agent))
    {
        agent.remainingDistance = std::numeric_limits<float>::infinity();
        return;
    }
    AgentCorridor& corridor = agent.corridor;
    corridor.MovePosition(agent.position, query, &step.filters[agentIndex]);
    agent.position = corridor.GetPosition();
    // An idle agent has no path to keep, so its corridor is cut down to the polygon and position
    // it now has, even after being pushed by others.
    if (agent.moveState == kCrowdMoveIdle)
        corridor.Reset(corridor.GetFirstPoly(), corridor.GetPosition());
    corridor.FindCorners(query, kCrowdMaxCorners, agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, &agent.cornerCount);
    agent.remainingDistance =
        RemainingPathLength(corridor.GetPosition(), corridor.GetTarget(), agent.cornerVerts, agent.cornerFlags, agent.cornerCount);
}

// Frees the link and sets the agent moving again. A linkRef of zero means no crossing is under
// way, so a second call does nothing. The other traversal fields are left intact, and
// UpdateCrowdOffMeshLinks still reads them after this call.
void CompleteCrowdOffMeshLink(CrowdAgent& agent, OffMeshTraversal& traversal, CrowdOccupiedLinks& occupiedLinks)
{
    if (traversal.linkRef == 0)
        return;
    occupiedLinks.erase(traversal.linkRef);
    traversal.linkRef = 0;
    agent.moveState = kCrowdMoveMoving;
    agent.remainingDistance = -1.0f;
}

// Lets agents enter links in a first loop and moves those on links in a second, so an agent that
// enters also advances in the same step. The set of occupied links is shared by all agents, and
// whoever comes first in the active list gets a free link.
void UpdateCrowdOffMeshLinks(const CrowdStepData& step, CrowdOccupiedLinks& occupiedLinks, NavMeshQuery* query)
{
    for (int a = 0; a < step.activeAgentCount; ++a)
    {
        const int index = step.activeAgents[a];
        CrowdAgent& agent = step.agents[index];
        if (IsOnOffMeshLink(agent))
            continue;
        bool atLinkStart = false;
        if (agent.cornerCount > 0)
        {
            const int last = agent.cornerCount - 1;
            const float distanceSquared = SqrMagnitude(agent.cornerVerts[last] - agent.position);
            const float near = 2.25f * agent.params.radius;
            // The last corner must be a link start that is either within 2.25 radii or within this
            // step's travel. The second test catches fast agents that would otherwise run past it.
            // A radius of 0.4 gives a distance of 0.9.
            atLinkStart = (agent.cornerFlags[last] & kStraightPathOffMeshConnection) &&
                          (distanceSquared < near * near || distanceSquared < step.dt * step.dt * SqrMagnitude(agent.velocity));
        }
        if (!atLinkStart)
        {
            // A waiting agent that is no longer at the link start, for example after being pushed
            // away, goes back to normal steering.
            if (agent.moveState == kCrowdMoveWaitingAtLink)
                agent.moveState = kCrowdMoveMoving;
            continue;
        }
        agent.moveState = kCrowdMoveWaitingAtLink;
        const int last = agent.cornerCount - 1;
        const NavMeshPolyRef connection = agent.cornerPolys[last];
        if (occupiedLinks.count(connection))
            continue;  // another agent is on it: wait
        Vector3f linkStart, linkEnd;
        if (!agent.corridor.MoveOverOffMeshLink(connection, agent.position, &linkStart, &linkEnd))
        {
            // The corridor could not be carried over the link, so it is marked as no longer valid.
            // The agent stays in the waiting state.
            agent.corridor.SetFlags(uint8_t(agent.corridor.GetFlags() & ~kCorridorValid));
            continue;
        }
        OffMeshTraversal& traversal = step.traversals[index];
        traversal.startPosition = agent.position;
        traversal.linkStart = agent.cornerVerts[last];
        traversal.linkEnd = linkEnd;
        traversal.linkRef = connection;
        traversal.progress = 0.0f;
        traversal.linkLength = Magnitude(traversal.linkEnd - traversal.linkStart);
        occupiedLinks.insert(connection);
        agent.moveState = kCrowdMoveOffMeshLink;
        // From here on the crossing drives the agent, so its corners and neighbours are dropped.
        // While its list is empty, ListsAgent fails for it and agents that see it take on the
        // whole avoidance.
        agent.cornerCount = 0;
        agent.neighbourCount = 0;
    }

    for (int a = 0; a < step.activeAgentCount; ++a)
    {
        const int index = step.activeAgents[a];
        CrowdAgent& agent = step.agents[index];
        OffMeshTraversal& traversal = step.traversals[index];
        // Without the traverse flag the agent stays on the link, still holding it, until
        // CompleteCrowdOffMeshLink is called for it.
        if (traversal.linkRef == 0 || !(agent.params.updateFlags & kCrowdUpdateTraverseOffMeshLinks))
            continue;
        // Links are crossed at twice the agent's speed: first onto the link's start, then
        // along it.
        traversal.progress += 2.0f * agent.params.speed * step.dt;
        const float length = traversal.linkLength;
        // The first part of the progress brings the agent from where it stood onto the link start,
        // and the rest covers the link. For a length of 4 and a radius of 0.4, approach is
        // min(0.6, 0.9) = 0.6, which leaves 3.4. A progress of 2.3 is then halfway along.
        const float approach = std::min(0.15f * length, 2.25f * agent.params.radius);
        const float alongLength = length - approach;
        // The remaining length is zero only for a link of zero length, which then counts as fully
        // crossed.
        const float along = alongLength == 0.0f ? 1.0f : (traversal.progress - approach) / alongLength;
        Vector3f direction;
        if (traversal.progress < approach)
        {
            const float u = approach == 0.0f ? 1.0f : traversal.progress / approach;
            agent.position = traversal.linkStart * u + traversal.startPosition * (1.0f - u);
            direction = traversal.linkStart - traversal.startPosition;
        }
        else if (traversal.progress < length)
        {
            agent.position = traversal.linkEnd * along + traversal.linkStart * (1.0f - along);
            direction = traversal.linkEnd - traversal.linkStart;
        }
        else
        {
            const Vector3f linkEnd = traversal.linkEnd;
            CompleteCrowdOffMeshLink(agent, traversal, occupiedLinks);
            // Past the end in proportion to the overshoot, then onto the surface.
            agent.position = traversal.linkEnd * along + traversal.linkStart * (1.0f - along);
            agent.corridor.MovePosition(agent.position, query, &step.filters[index]);
            agent.position = agent.corridor.GetPosition();
            direction = agent.position - linkEnd;
        }
        // The reported velocity uses the plain speed, although progress advances at twice that. If
        // the agent ends exactly on the link end, the direction and the velocity are zero.
        agent.velocity = agent.newVelocity = UnitOrZeroDirection(direction) * agent.params.speed;
    }
}

// Turns the start position saved by IntegrateAgent into distance moved over time, including
// collision pushes and link movement. It must run exactly once per integration, since a second run
// would take the velocity for a position.
void UpdateRealisedVelocity(const CrowdStepData& step, int agentIndex)
{
    DebugAssert(step.dt != 0.0f);
    CrowdAgent& agent = step.agents[agentIndex];
    agent.realisedVelocity = (agent.position - agent.realisedVelocity) / step.dt;
}

namespace
{
// Lists the phases that run as sliced jobs. Collisions and link updates have no value here because
// they are called directly.
enum CrowdMotionPhase
{
    kCrowdPhaseValidation,
    kCrowdPhaseSteering,
    kCrowdPhaseSeparation,
    kCrowdPhaseAvoidance,
    kCrowdPhaseIntegration,
    kCrowdPhaseMoveAlongSurface,
    kCrowdPhaseRealisedVelocity,
};

// Shared by all jobs of a phase and only read by them. queries needs an entry for each job, as
// does planners when the avoidance phase runs; job k uses entry k alone, which keeps their working
// state apart.
struct CrowdPhaseJobData
{
    const CrowdStepData* step;
    NavMeshQuery* const* queries;
    VelocityPlanner* planners;
    int jobCount;
    CrowdMotionPhase phase;
};

// Runs the current phase for the agents of slice k. The slice is computed from the same jobCount
// that was scheduled; any other count would skip agents or handle them twice.
void RunCrowdPhaseSlice(void* userData, uint32_t k)
{
    const CrowdPhaseJobData& job = *static_cast<const CrowdPhaseJobData*>(userData);
    const CrowdStepData& step = *job.step;
    const CrowdSlice slice = CrowdJobSlice(step.activeAgentCount, job.jobCount, int(k));
    NavMeshQuery* query = job.queries[k];
    for (int i = slice.begin; i < slice.begin + slice.count; ++i)
    {
        const int index = step.activeAgents[i];
        switch (job.phase)
        {
            case kCrowdPhaseValidation:
                ValidateAgentCorridor(step, index, query);
                break;
            case kCrowdPhaseSteering:
                SteerAgentCorners(step, index, query);
                SteerAgentVelocity(step, index);
                break;
            case kCrowdPhaseSeparation:
                SeparateAgent(step, index);
                break;
            case kCrowdPhaseAvoidance:
                AvoidAgent(step, index, job.planners[k]);
                break;
            case kCrowdPhaseIntegration:
                IntegrateAgent(step, index);
                break;
            case kCrowdPhaseMoveAlongSurface:
                MoveAgentAlongSurface(step, index, query);
                break;
            case kCrowdPhaseRealisedVelocity:
                UpdateRealisedVelocity(step, index);
                break;
        }
    }
}

// One job per slice; the main thread waits for all of them before the next phase, which
// is the barrier between phases that read and write neighbours.
void RunCrowdJobPhase(CrowdPhaseJobData& job, CrowdMotionPhase phase)
{
    job.phase = phase;
    if (!JobSystemExists())
    {
        // Without a job system the same slices run one after another, so each still uses its own
        // query and planner.
        for (int k = 0; k < job.jobCount; ++k)
            RunCrowdPhaseSlice(&job, uint32_t(k));
        return;
    }
    JobFence fence;
    ScheduleJobForEach(fence, RunCrowdPhaseSlice, &job, uint32_t(job.jobCount), nullptr);
    // The wait also protects the job data, which lives on the caller's stack and has its phase
    // overwritten for the next run.
    fence.Sync();
}
}

void RunCrowdMotionPhases(const CrowdStepData& step, NavMeshQuery* const* jobQueries, VelocityPlanner* planners, NavMeshQuery* mainQuery,
                          CrowdOccupiedLinks& occupiedLinks)
{
    if (step.activeAgentCount == 0)
        return;
    // The job count is worked out once and kept for all phases. The phase given here is
    // overwritten by each RunCrowdJobPhase call.
    CrowdPhaseJobData job{&step, jobQueries, planners,
                          CrowdJobCount(GetJobQueueConcurrentWorkerCount(), step.activeAgentCount), kCrowdPhaseSteering};
    RunCrowdJobPhase(job, kCrowdPhaseSteering);
    RunCrowdJobPhase(job, kCrowdPhaseSeparation);
    RunCrowdJobPhase(job, kCrowdPhaseAvoidance);
    RunCrowdJobPhase(job, kCrowdPhaseIntegration);
    // Needs the positions left by integration and comes before the surface phase, so that pushes
    // off the mesh are corrected by it.
    ResolveCrowdCollisions(step);
    RunCrowdJobPhase(job, kCrowdPhaseMoveAlongSurface);
    // Runs after the surface phase, which supplies its corners, and before the realised velocity,
    // which has to include the movement on links.
    UpdateCrowdOffMeshLinks(step, occupiedLinks, mainQuery);
    RunCrowdJobPhase(job, kCrowdPhaseRealisedVelocity);
}

// Checks the corridors as a phase of its own, separate from the motion phases, so the caller
// decides when it runs. No planners are passed because only avoidance uses them.
void RunCrowdValidationPhase(const CrowdStepData& step, NavMeshQuery* const* jobQueries)
{
    if (step.activeAgentCount == 0)
        return;
    CrowdPhaseJobData job{&step, jobQueries, nullptr,
                          CrowdJobCount(GetJobQueueConcurrentWorkerCount(), step.activeAgentCount), kCrowdPhaseValidation};
    RunCrowdJobPhase(job, kCrowdPhaseValidation);
}
