/*
 * Keeps an agent's polygon path in step with its movement and turns it into corners to steer by.
 * The front of the path is the polygon under the position and the back is the one of the target,
 * so moves and visibility shortcuts rewrite the front while a new path replaces everything.
 * Corners are computed on demand from position, target and path, and the two free functions
 * measure distances from those corners.
 */
#include "Modules/AI/Crowd/AgentCorridor.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
constexpr int kMaxVisited = 16;
constexpr int kMaxRaycastPolys = 32;
}

void AgentCorridor::Reset(NavMeshPolyRef ref, const Vector3f& pos)
{
    if (ref == 0)
    {
        ResetToNoPolygon();
        return;
    }
    m_Path.resize_uninitialized(1);
    m_Path[0] = ref;
    m_Position = m_Target = pos;
    m_Flags = kCorridorValid;
    m_MeshStamp = m_NavMesh ? uint32_t(m_NavMesh->GetOffMeshVersion()) : 0;
}

// The path holds a single 0 and is not empty, so checks for an empty path do not catch this state;
// GetFirstPoly returns 0. Position and target keep their old values.
void AgentCorridor::ResetToNoPolygon()
{
    m_Path.resize_uninitialized(1);
    m_Path[0] = 0;
    m_Flags = 0;
    m_MeshStamp = m_NavMesh ? uint32_t(m_NavMesh->GetOffMeshVersion()) : 0;
}

// A count of 0 or less leaves the corridor as it was. Otherwise the flags are replaced as a whole,
// which also drops kCorridorValidateWhole. Without a query the target is stored unprojected.
void AgentCorridor::SetPath(const Vector3f& target, const NavMeshPolyRef* refs, int count, bool partial, const NavMeshQuery* query)
{
    if (count <= 0)
        return;
    // A path taken from this corridor's own storage would be read after growing it frees it.
    const std::less<const NavMeshPolyRef*> before;
    if (!m_Path.empty() && !before(refs, m_Path.data()) && before(refs, m_Path.data() + m_Path.size()))
    {
        // The copy lies outside m_Path, so the nested call takes the normal route and does not
        // recurse again.
        const std::vector<NavMeshPolyRef> copy(refs, refs + count);
        SetPath(target, copy.data(), count, partial, query);
        return;
    }
    // Rounds count + 16 up to a multiple of 16: 1 gives 32, 17 gives 48.
    size_t wanted = size_t((count + 31) / 16 * 16);
    if (wanted < size_t(count) + 16)
        wanted = size_t(count) + 16;
    if (m_Path.capacity() < wanted)
        m_Path.reserve(wanted);
    m_Path.assign(refs, refs + count);
    m_Target = target;
    m_Flags = partial ? (kCorridorValid | kCorridorPartial) : kCorridorValid;
    if (query)
        query->ProjectToPoly(m_Path.back(), target, &m_Target);
}

void AgentCorridor::MovePosition(const Vector3f& newPos, NavMeshQuery* query, const QueryFilter* filter)
{
    // Height is left out of the comparison, so a change in y alone moves nothing.
    if (newPos.x == m_Position.x && newPos.z == m_Position.z)
        return;
    if (m_Path.empty())
        return;
    Vector3f result;
    NavMeshPolyRef visited[kMaxVisited];
    int visitedCount = 0;
    const NavMeshStatus status = query->MoveAlongSurface(m_Path[0], m_Position, newPos, filter, &result, visited, &visitedCount, kMaxVisited);
    if (!NavMeshStatusSucceed(status))
        return;
    // The path is updated before the projection, because m_Path[0] must already be the polygon the
    // move ended on. A failed move has returned above with path and position unchanged.
    MergeVisitedPathPrefix(m_Path, visited, visitedCount);
    Vector3f projected = result;
    query->ProjectToPoly(m_Path[0], result, &projected);
    m_Position = projected;
}

NavMeshStatus AgentCorridor::FindCorners(const NavMeshQuery* query, int maxCorners, Vector3f* cornerVerts, uint8_t* cornerFlags,
                                         NavMeshPolyRef* cornerPolys, int* cornerCount) const
{
    *cornerCount = 0;
    int count = 0;
    const NavMeshStatus status = query->FindStraightPath(m_Position, m_Target, m_Path.data(), int(m_Path.size()), cornerVerts, cornerFlags,
                                                         cornerPolys, &count, maxCorners);
    if (count == 0)
        return status;

    // Leading corners at the position itself are skipped, unless they start a connection.
    int first = 0;
    while (first < count)
    {
        if (cornerFlags[first] & kStraightPathOffMeshConnection)
            break;
        const float dx = cornerVerts[first].x - m_Position.x, dz = cornerVerts[first].z - m_Position.z;
        // The limit is a squared distance in x and z, so corners within 0.01 of the position are
        // dropped.
        if (dx * dx + dz * dz > 0.0001f)
            break;
        ++first;
    }
    // Compacts the arrays in place; kept never passes i, so no corner is overwritten before it is
    // read. The list ends with the first connection, and it is empty when every corner was
    // skipped.
    int kept = 0;
    for (int i = first; i < count; ++i)
    {
        cornerVerts[kept] = cornerVerts[i];
        cornerFlags[kept] = cornerFlags[i];
        if (cornerPolys)
            cornerPolys[kept] = cornerPolys[i];
        ++kept;
        if (cornerFlags[i] & kStraightPathOffMeshConnection)
            break;
    }
    *cornerCount = kept;
    return kNavMeshSuccess | (status & kNavMeshPartialResult);
}

void AgentCorridor::OptimizeVisibility(const Vector3f& next, const NavMeshQuery* query, const QueryFilter* filter)
{
    if (m_Path.empty())
        return;
    NavMeshRaycastHit hit;
    NavMeshPolyRef polys[kMaxRaycastPolys];
    int count = 0;
    query->Raycast(m_Path[0], m_Position, next, filter, &hit, polys, &count, kMaxRaycastPolys);
    // The shortcut is taken when the ray got practically all the way to next and crossed more than
    // the starting polygon.
    if (count > 1 && hit.t > 0.99f)
        MergePathPrefix(m_Path, polys, count);
}

void AgentCorridor::SnapToTarget()
{
    m_Position = m_Target;
    if (m_Path.size() > 1)
    {
        // Read before the resize, which cuts the path down to its first entry.
        const NavMeshPolyRef last = m_Path.back();
        m_Path.resize_uninitialized(1);
        m_Path[0] = last;
    }
}

bool AgentCorridor::MoveOverOffMeshLink(NavMeshPolyRef linkRef, const Vector3f& agentPos, Vector3f* linkStart, Vector3f* linkEnd)
{
    int index = -1;
    for (int i = 0; i < int(m_Path.size()); ++i)
        if (m_Path[i] == linkRef)
        {
            index = i;
            break;
        }
    if (index < 0 || m_NavMesh == nullptr)
        return false;
    // The connection is looked up before the corridor changes, so that a connection
    // removed meanwhile leaves the corridor whole.
    const OffMeshConnection* connection = m_NavMesh->GetOffMeshConnection(linkRef);
    if (connection == nullptr)
        return false;
    // 0 stands for no neighbour; both stay 0 when the link is first in the path.
    NavMeshPolyRef previous = 0, next = 0;
    if (index > 0)
    {
        previous = m_Path[index - 1];
        next = index + 1 < int(m_Path.size()) ? m_Path[index + 1] : 0;
    }
    Vector3f start, end;
    NavMeshStatus status;
    if (connection->width > 0.0f)
        status = m_NavMesh->GetOffMeshConnectionEndPoints(previous, linkRef, next, agentPos, &start, &end);
    else
        status = m_NavMesh->GetOffMeshConnectionPolyEndPoints(previous, linkRef, &start, &end);
    if (NavMeshStatusFailed(status))
        return false;
    // Removes everything up to and including the link: with the link at index 2 of four polygons,
    // only the fourth remains. A link at the end of a longer path leaves the path empty.
    if (index > 0)
        m_Path.erase(m_Path.begin(), m_Path.begin() + index + 1);
    m_Position = end;
    *linkStart = start;
    *linkEnd = end;
    return true;
}

// Corners cut short, for example at a connection, lack the end flag on the last one, so the length
// is unknown and reported as infinity.
float RemainingPathLength(const Vector3f& position, const Vector3f& target, const Vector3f* corners, const uint8_t* cornerFlags, int cornerCount)
{
    if (cornerCount == 0)
        return Magnitude(target - position);
    if (!(cornerFlags[cornerCount - 1] & kStraightPathEnd))
        return std::numeric_limits<float>::infinity();
    float length = Magnitude(corners[0] - position);
    for (int i = 1; i < cornerCount; ++i)
        length += Magnitude(corners[i] - corners[i - 1]);
    return length;
}

float DistanceToPathEnd(const Vector3f& position, const Vector3f& target, const Vector3f* corners, const uint8_t* cornerFlags, int cornerCount,
                        float limit)
{
    float distance;
    if (cornerCount > 0)
    {
        if (!(cornerFlags[cornerCount - 1] & kStraightPathEnd))
            return limit;
        // This is the straight line to the last corner, not the way through the corners. From the
        // origin through (3, 0, 0) to (3, 0, 4) it is 5, where RemainingPathLength gives 7; a
        // limit of 4 returns 4.
        distance = Magnitude(corners[cornerCount - 1] - position);
    }
    else
        distance = Magnitude(target - position);
    return distance < limit ? distance : limit;
}
