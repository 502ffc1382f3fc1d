/*
 * Keeps the wall segments nearest to an agent, sorted by squared distance, and gathers them anew
 * only when needed. CollectAgentWalls decides on each call whether to clear the walls, keep them
 * or call Update, which collects the nearby polygons and passes their closed edges to
 * InsertSegment. The stored polygon and centre are the cache key, and Reset sets them so that the
 * next check misses.
 */
#include "Modules/AI/Crowd/LocalWalls.h"

#include <limits>

#include "Modules/AI/Crowd/AgentCorridor.h"
#include "Modules/AI/NavMesh/NavMeshGeometry.h"

namespace
{
constexpr int kMaxNeighbourhood = 16;
constexpr int kMaxPolySegments = 18;
}

void LocalWalls::Reset()
{
    // So far away that the distance check in CollectAgentWalls is bound to ask for an update.
    const float big = std::numeric_limits<float>::max();
    m_Center = Vector3f(big, big, big);
    m_PolyRef = 0;
    m_Range = 0.0f;
    m_SegmentCount = 0;
}

void LocalWalls::InsertSegment(const Vector3f& start, const Vector3f& end, float distance)
{
    int at;
    if (m_SegmentCount == 0)
        at = 0;
    else if (distance >= m_Segments[m_SegmentCount - 1].distance)
    {
        // The list is full and the new segment is no nearer than the farthest one kept.
        if (m_SegmentCount >= kMaxSegments)
            return;
        at = m_SegmentCount;
    }
    else
    {
        at = 0;
        while (at < m_SegmentCount && m_Segments[at].distance < distance)
            ++at;
        // When full, the shift starts at the last slot and drops the farthest segment.
        const int last = m_SegmentCount < kMaxSegments ? m_SegmentCount : kMaxSegments - 1;
        for (int i = last; i > at; --i)
            m_Segments[i] = m_Segments[i - 1];
    }
    m_Segments[at] = WallSegment{start, end, distance};
    if (m_SegmentCount < kMaxSegments)
        ++m_SegmentCount;
}

void LocalWalls::Update(NavMeshPolyRef polyRef, const Vector3f& center, float range, NavMeshQuery* query, const QueryFilter* filter)
{
    if (polyRef == 0)
    {
        Reset();
        return;
    }
    m_Center = center;
    m_PolyRef = polyRef;
    m_Range = range;
    m_SegmentCount = 0;

    NavMeshPolyRef polys[kMaxNeighbourhood];
    int polyCount = 0;
    query->FindLocalNeighbourhood(polyRef, center, range, filter, polys, nullptr, &polyCount, kMaxNeighbourhood);
    const NavMesh* mesh = query->GetNavMesh();
    const NavMeshTile* tile = mesh->GetTileByRef(polyRef);
    const bool transform = tile && tile->hasTransform;
    const NavMeshTransform frame = tile ? tile->GetTransform() : NavMeshTransform();
    for (int p = 0; p < polyCount; ++p)
    {
        Vector3f segments[kMaxPolySegments * 2];
        NavMeshPolyRef refs[kMaxPolySegments];
        int segmentCount = 0;
        query->GetPolyWallSegments(polys[p], filter, segments, refs, &segmentCount, kMaxPolySegments);
        for (int s = 0; s < segmentCount; ++s)
        {
            // An edge to a polygon the filter accepts can be walked through and is no wall. An
            // edge with no neighbour, or one the filter rejects, is.
            if (refs[s] != 0 && filter->Passes(mesh->GetPolyFlags(refs[s])))
                continue;
            Vector3f a = segments[s * 2], b = segments[s * 2 + 1];
            if (transform)
            {
                a = frame.ToWorld(a);
                b = frame.ToWorld(b);
            }
            float t;
            const float distance = SqrDistancePointSegment2D(&t, center, a, b);
            // The distance is squared, so range is too: a wall 5 away with range 4 fails as 25 >
            // 16.
            if (distance > range * range)
                continue;
            InsertSegment(a, b, distance);
        }
    }
}

void CollectAgentWalls(LocalWalls& walls, const AgentCorridor& corridor, const Vector3f& agentPosition, const Vector3f* corners,
                       const uint8_t* cornerFlags, int cornerCount, float radius, float avoidanceHorizon, float speed, NavMeshQuery* query,
                       const QueryFilter* filter)
{
    // Radius plus half the way covered within the horizon: 0.5 + 0.5 * 2 * 3.5 = 4.
    const float range = radius + 0.5f * avoidanceHorizon * speed;
    bool hasGoal = false;
    Vector3f goal;
    if (cornerCount == 0)
    {
        hasGoal = true;
        goal = corridor.GetTarget();
    }
    else if (cornerFlags[0] & (kStraightPathEnd | kStraightPathOffMeshConnection))
    {
        hasGoal = true;
        goal = corners[0];
    }
    // Close to the goal the walls are dropped, so they cannot hold the agent off a target beside
    // an edge. This comes before the cache check, which would otherwise keep them.
    if (hasGoal && Magnitude(goal - agentPosition) < range)
    {
        walls.Reset();
        return;
    }
    const float quarter = range / 4.0f;
    // With range 4 the walls are kept until the agent has moved more than 1 from where they were
    // gathered or has entered another polygon.
    if (walls.GetPolyRef() != corridor.GetFirstPoly() || SqrMagnitude(walls.GetCenter() - agentPosition) > quarter * quarter)
        walls.Update(corridor.GetFirstPoly(), agentPosition, range, query, filter);
}
