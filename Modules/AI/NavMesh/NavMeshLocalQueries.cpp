// Queries around one polygon: sliding a point along the surface, casting a ray across
// polygons, collecting the non-overlapping neighbourhood and listing a polygon's walls
// and portals. They use the small node pool and a fixed queue; nothing grows.

#include <algorithm>
#include <cmath>
#include <limits>

#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"

namespace
{
// Capacity of LocalQueue. LocalQueue does not check it itself, so a push that may meet a full
// queue has to compare count with it first.
constexpr int kLocalQueueSize = 48;
// Also the stride of the neighbour array in MoveAlongSurface: the neighbours of edge j start at
// index j * 4.
constexpr int kMaxNeighboursPerEdge = 4;
// Links considered per border edge. The interval arrays hold two more entries, kept for the end
// markers.
constexpr int kMaxWallIntervals = 16;
// A ray crosses each polygon once on a sound mesh; neighbours that lead in a circle (a
// crafted tile) must not keep it going for ever.
constexpr int kMaxRaycastSteps = 65536;

// First-in first-out queue of nodes that belong to the node pool. Taking the oldest node first
// makes the searches breadth-first, so polygons fewer steps from the start are expanded earlier.
struct LocalQueue
{
    NavMeshNode* nodes[kLocalQueueSize];
    int count = 0;

    // Needs count > 0. The remaining pointers move down one place, which std::copy allows for
    // overlapping ranges when the destination lies before the source.
    NavMeshNode* PopFront()
    {
        NavMeshNode* first = nodes[0];
        std::copy(nodes + 1, nodes + count, nodes);
        --count;
        return first;
    }
};

// Separating axis test of two convex polygons in 2D, the axes being the edge normals.
bool PolygonsOverlap2D(const Vector3f* a, int na, const Vector3f* b, int nb)
{
    // Looks for an edge normal of p on which the projections of p and q do not overlap, and
    // returns true at the first one.
    const auto separatedByEdgesOf = [](const Vector3f* p, int np, const Vector3f* q, int nq) {
        for (int i = 0, j = np - 1; i < np; j = i++)
        {
            // The normal is not normalised, so projections, and with them the weight of the
            // tolerance below, scale with the edge length.
            const float nx = p[i].z - p[j].z, nz = p[j].x - p[i].x;
            float minA = std::numeric_limits<float>::max(), maxA = -minA, minB = minA, maxB = -minA;
            for (int k = 0; k < np; ++k)
            {
                const float d = nx * p[k].x + nz * p[k].z;
                minA = std::min(minA, d);
                maxA = std::max(maxA, d);
            }
            for (int k = 0; k < nq; ++k)
            {
                const float d = nx * q[k].x + nz * q[k].z;
                minB = std::min(minB, d);
                maxB = std::max(maxB, d);
            }
            // The tolerance makes polygons that merely touch count as separated. Quads spanning x
            // 0 to 1 and 1 to 2 project on a unit x normal to maxA = 1 and minB = 1, and 1 -
            // 0.0001 < 1 separates them.
            if (minA + 1e-4f > maxB || maxA - 1e-4f < minB)
                return true;
        }
        return false;
    };
    // Both directions are needed, because the separating axis may be an edge normal of either
    // polygon.
    return !separatedByEdgesOf(a, na, b, nb) && !separatedByEdgesOf(b, nb, a, na);
}
}

// Breadth-first search from the start polygon. It ends at the first polygon that contains the
// target in 2D; failing that, the result is the closest candidate point found on the edges. The
// parent indices kept in the nodes then give the polygons in visited. On failure resultPos is left
// unwritten.
NavMeshStatus NavMeshQuery::MoveAlongSurface(NavMeshPolyRef startRef, const Vector3f& startPos, const Vector3f& endPos, const QueryFilter* filter,
                                             Vector3f* resultPos, NavMeshPolyRef* visited, int* visitedCount, int maxVisited)
{
    *visitedCount = 0;
    if (startRef == 0 || !m_NavMesh->IsValidPolyRef(startRef))
        return kNavMeshFailure | kNavMeshInvalidParam;
    // An excluded start polygon gives a bare failure, without the invalid parameter bit.
    if (!filter->Passes(m_NavMesh->GetPolyFlags(startRef)))
        return kNavMeshFailure;
    const NavMeshTile* startTile = m_NavMesh->GetTileByRef(startRef);
    // The search runs in the frame of the start tile, and only the final position is turned back
    // to world space.
    const NavMeshTransform frame = startTile ? startTile->GetTransform() : NavMeshTransform();
    const Vector3f start = frame.ToLocal(startPos);
    const Vector3f end = frame.ToLocal(endPos);

    m_TinyNodePool.Clear();
    NavMeshNode* startNode = m_TinyNodePool.GetNode(startRef);
    startNode->cost = 0.0f;
    startNode->total = 0.0f;
    // Closed here means already queued. The parent bits are zero, which ends the chain walk below
    // at this node.
    startNode->flags = kNodeClosed;
    LocalQueue queue;
    queue.nodes[queue.count++] = startNode;

    // Only edges touching the circle around the middle of the move are crossed, which keeps the
    // search local. A move from x = 0.5 to 2.5 gives centre 1.5 and radius 1.001. The small margin
    // keeps rounding from excluding edges at the very ends, or around a move of zero length.
    const Vector3f searchPos = (start + end) * 0.5f;
    const float searchRadius = Magnitude(end - start) * 0.5f + 0.001f;
    const float searchRadSqr = searchRadius * searchRadius;
    // Stays the result if no polygon yields a better point.
    Vector3f bestPos = start;
    float bestDistance = std::numeric_limits<float>::max();
    NavMeshNode* bestNode = nullptr;

    while (queue.count > 0)
    {
        NavMeshNode* current = queue.PopFront();
        Vector3f verts[kNavMeshVertsPerPoly];
        NavMeshPolyRef neighbours[kNavMeshVertsPerPoly * kMaxNeighboursPerEdge];
        const int n = m_NavMesh->GetPolyGeometry(current->id, verts, neighbours, kMaxNeighboursPerEdge);
        if (n == 0)
            continue;
        bool inside = true;
        for (int i = 0, j = n - 1; i < n; j = i++)
        {
            // The target must lie on the inner side of each edge or on it, for vertices ordered
            // like (0,0), (0,1), (1,1), (1,0) in x and z. Through the negated comparison a NaN
            // coordinate counts as outside.
            if (!((end.x - verts[j].x) * (verts[i].z - verts[j].z) >= (end.z - verts[j].z) * (verts[i].x - verts[j].x)))
            {
                inside = false;
                break;
            }
        }
        if (inside)
        {
            // The target is taken as it is, height included; it is not projected onto the polygon.
            bestNode = current;
            bestPos = end;
            break;
        }
        for (int i = 0, j = n - 1; i < n; j = i++)
        {
            // Edge j runs from vertex j to vertex i; its neighbours are in group j.
            int passed = 0;
            for (int k = 0; k < kMaxNeighboursPerEdge; ++k)
            {
                const NavMeshPolyRef neighbour = neighbours[j * kMaxNeighboursPerEdge + k];
                if (neighbour == 0)
                    break;
                NavMeshNode* node = m_TinyNodePool.GetNode(neighbour);
                // A closed neighbour does not raise passed. An edge therefore offers a candidate
                // point below whenever no neighbour gets through these tests, be it a border or an
                // edge whose neighbours are closed, filtered out or beyond the circle.
                if (node == nullptr || (node->flags & kNodeClosed))
                    continue;
                if (!filter->Passes(m_NavMesh->GetPolyFlags(neighbour)))
                    continue;
                float t;
                if (SqrDistancePointSegment2D(&t, searchPos, verts[j], verts[i]) > searchRadSqr)
                    continue;
                // Counted before the queue test, so a full queue does not turn a passable edge
                // into a wall.
                ++passed;
                if (queue.count < kLocalQueueSize)
                {
                    // Closing the node on entry rather than on removal keeps a polygon from being
                    // queued twice. A node refused by a full queue stays open and may still be
                    // reached from another polygon.
                    node->flags = (node->flags & ~kNodeParentMask) | m_TinyNodePool.GetNodeIndex(current) | kNodeClosed;
                    queue.nodes[queue.count++] = node;
                }
            }
            if (passed == 0)
            {
                float t;
                const float d = SqrDistancePointSegment2D(&t, end, verts[j], verts[i]);
                // Strictly smaller, so the first of several equally near edges wins. For a target
                // at (0.7, 3) and a wall along z = 1, d is 4 and the point is (0.7, 1).
                if (d < bestDistance)
                {
                    bestPos = verts[j] + (verts[i] - verts[j]) * t;
                    bestDistance = d;
                    bestNode = current;
                }
            }
        }
    }

    NavMeshStatus status = kNavMeshSuccess;
    int count = 0;
    if (bestNode)
    {
        // Reverse the parent chain so that it runs from the start.
        NavMeshNode* previous = nullptr;
        NavMeshNode* node = bestNode;
        while (node)
        {
            // Read the old parent before the next line overwrites it, or the rest of the chain is
            // lost. The chain 2, 1, 0 from the end becomes 0, 1, 2 from the start.
            NavMeshNode* next = m_TinyNodePool.GetNodeAtIndex(node->flags & kNodeParentMask);
            node->flags = (node->flags & ~kNodeParentMask) | m_TinyNodePool.GetNodeIndex(previous);
            previous = node;
            node = next;
        }
        for (node = previous; node; node = m_TinyNodePool.GetNodeAtIndex(node->flags & kNodeParentMask))
        {
            // The polygons nearest the start are kept. The resulting position is still the full
            // one and may lie beyond the last polygon listed.
            if (count >= maxVisited)
            {
                status |= kNavMeshBufferTooSmall;
                break;
            }
            visited[count++] = node->id;
        }
    }
    *visitedCount = count;
    *resultPos = frame.ToWorld(bestPos);
    return status;
}

// Walks from polygon to polygon through the edge by which the ray leaves each one, until the ray
// ends inside a polygon or finds no passable neighbour. It keeps its state in local variables and
// leaves the node pool alone.
NavMeshStatus NavMeshQuery::Raycast(NavMeshPolyRef startRef, const Vector3f& startPos, const Vector3f& endPos, const QueryFilter* filter,
                                    NavMeshRaycastHit* hit, NavMeshPolyRef* path, int* pathCount, int maxPath) const
{
    *hit = NavMeshRaycastHit{0.0f, Vector3f(0, 0, 0), 0.0f, 0, 0};
    if (pathCount)
        *pathCount = 0;
    const NavMeshTile* startTile = m_NavMesh->GetTileByRef(startRef);
    if (startRef == 0 || startTile == nullptr || IsOffMeshRef(startRef))
        return kNavMeshFailure | kNavMeshInvalidParam;
    const NavMeshTransform frame = startTile->GetTransform();
    const Vector3f start = frame.ToLocal(startPos);
    const Vector3f end = frame.ToLocal(endPos);
    // t is the furthest fraction of the ray reached so far; cost sums each polygon's share of the
    // ray times its area cost.
    float t = 0.0f, cost = 0.0f;
    NavMeshPolyRef previous = startRef, current = startRef;
    int count = 0;
    NavMeshStatus status = kNavMeshSuccess;
    Vector3f normal(0, 0, 0);

    for (int step = 0; current && step < kMaxRaycastSteps; ++step)
    {
        Vector3f verts[kNavMeshVertsPerPoly];
        const int n = m_NavMesh->GetPolyGeometry(current, verts, nullptr, 0);
        if (n == 0)
            break;
        float tmin, tmax;
        int segMin, segMax;
        const bool crosses = IntersectSegmentPolygon2D(&tmin, &tmax, &segMin, &segMax, start, end, verts, n);
        // A ray that misses the polygon ends the walk. The exception is the start polygon with an
        // exit at or before zero: the link search below still runs there, so a ray starting on the
        // border can pass into the neighbour.
        if (!crosses && segMax != -1 && !(current == startRef && tmax <= 0.0f))
            break;
        // t may only grow, so an exit at or behind the current fraction neither pulls the hit back
        // nor adds negative cost.
        if (tmax > t)
        {
            cost += (tmax - t) * filter->areaCost[m_NavMesh->GetPolyArea(current) & 31];
            t = tmax;
        }
        if (count < maxPath && path)
            path[count++] = current;
        else
            status |= kNavMeshBufferTooSmall;
        // No exit edge: the ray ends in this polygon, and lastRef and nextRef both name it.
        if (segMax == -1)
        {
            t = 1.0f;
            previous = current;
            break;
        }

        NavMeshPolyRef next = 0;
        const Vector3f& e0 = verts[segMax];
        const Vector3f& e1 = verts[(segMax + 1) % n];
        for (const NavMeshLink* link = m_NavMesh->GetFirstLink(current); link; link = m_NavMesh->GetLink(link->next))
        {
            if (link->ref == 0 || IsOffMeshRef(link->ref) || link->edge != segMax)
                continue;
            // Such a link covers the whole edge, so there is no range to test.
            if (link->side == 0xff || (link->bmin == 0 && link->bmax == 255))
            {
                next = link->ref;
                break;
            }
            // Edges on sides 0 and 4 run along z, those on sides 2 and 6 along x. That coordinate
            // is the one compared with the range of the link.
            const int axis = (link->side == 0 || link->side == 4) ? 2 : (link->side == 2 || link->side == 6) ? 0 : -1;
            if (axis < 0)
                continue;
            // bmin and bmax are 255ths of the edge from e0 to e1. On an edge from z = 1 to z = 0
            // with range 127 to 255, the link covers z from about 0.502 down to 0: a crossing at
            // 0.25 passes, one at 0.75 does not. The edge may run downwards, hence the min and
            // max.
            const float crossing = start[axis] + (end[axis] - start[axis]) * tmax;
            const float lo = e0[axis] + (e1[axis] - e0[axis]) * (link->bmin / 255.0f);
            const float hi = e0[axis] + (e1[axis] - e0[axis]) * (link->bmax / 255.0f);
            if (crossing >= std::min(lo, hi) && crossing <= std::max(lo, hi))
            {
                next = link->ref;
                break;
            }
        }
        if (next && filter->Passes(m_NavMesh->GetPolyFlags(next)))
        {
            previous = current;
            current = next;
            continue;
        }
        const float dx = e1.x - e0.x, dz = e1.z - e0.z;
        const float lengthSqr = dx * dx + dz * dz;
        // Perpendicular to the edge in the xz plane. An edge from (2, 1) to (2, 0) has dz = -1 and
        // gives (-1, 0, 0), pointing back into the polygon. An edge of no length leaves the normal
        // zero.
        if (lengthSqr > 0.0f)
        {
            const float length = std::sqrt(lengthSqr);
            normal = Vector3f(dz / length, 0.0f, -dx / length);
        }
        // nextRef becomes the polygon the filter refused, or 0 where no link covered the crossing.
        previous = current;
        current = next;
        break;
    }
    hit->t = t;
    // cost was summed over fractions of the ray, so the length of the whole ray turns it into a
    // distance-based cost.
    hit->pathCost = cost * Magnitude(endPos - startPos);
    hit->lastRef = previous;
    hit->nextRef = current;
    hit->hitNormal = frame.DirectionToWorld(normal);
    if (pathCount)
        *pathCount = count;
    return status;
}

// Breadth-first search through portals near centerPos. The start polygon is taken without asking
// the filter; later ones must pass the filter, the distance test and the overlap test. The results
// are in the order found, each with the polygon it was reached from if resultParent is given.
NavMeshStatus NavMeshQuery::FindLocalNeighbourhood(NavMeshPolyRef startRef, const Vector3f& centerPos, float radius, const QueryFilter* filter,
                                                   NavMeshPolyRef* resultRef, NavMeshPolyRef* resultParent, int* resultCount, int maxResult)
{
    *resultCount = 0;
    if (startRef == 0 || !m_NavMesh->IsValidPolyRef(startRef))
        return kNavMeshFailure | kNavMeshInvalidParam;
    m_TinyNodePool.Clear();
    NavMeshNode* startNode = m_TinyNodePool.GetNode(startRef);
    startNode->flags = kNodeClosed;
    LocalQueue queue;
    queue.nodes[queue.count++] = startNode;
    NavMeshStatus status = kNavMeshSuccess;
    int count = 0;
    if (maxResult >= 1)
    {
        resultRef[0] = startRef;
        if (resultParent)
            resultParent[0] = 0;
        count = 1;
    }
    else
        status |= kNavMeshBufferTooSmall;
    const float radiusSqr = radius * radius;

    while (queue.count > 0)
    {
        NavMeshNode* current = queue.PopFront();
        const NavMeshPolyRef currentRef = current->id;
        for (const NavMeshLink* link = m_NavMesh->GetFirstLink(currentRef); link; link = m_NavMesh->GetLink(link->next))
        {
            const NavMeshPolyRef m = link->ref;
            if (m == 0 || IsOffMeshRef(m))
                continue;
            NavMeshNode* node = m_TinyNodePool.GetNode(m);
            if (node == nullptr || (node->flags & kNodeClosed))
                continue;
            if (!filter->Passes(m_NavMesh->GetPolyFlags(m)))
                continue;
            Vector3f va, vb;
            if (NavMeshStatusFailed(GetPortalPoints(currentRef, m, &va, &vb)))
                continue;
            float t;
            // The distance is that of the shared portal, not of the polygon. A neighbour refused
            // here stays open and can still come in through a nearer portal.
            if (SqrDistancePointSegment2D(&t, centerPos, va, vb) > radiusSqr)
                continue;
            // Closed before the overlap test, so a polygon refused for overlapping is not tested
            // again from another side.
            node->flags = kNodeClosed | m_TinyNodePool.GetNodeIndex(current);

            Vector3f mVerts[kNavMeshVertsPerPoly];
            const int mCount = m_NavMesh->GetPolyGeometry(m, mVerts, nullptr, 0);
            bool overlaps = false;
            for (int k = 0; k < count && !overlaps; ++k)
            {
                // Polygons linked to the current one are its direct neighbours, like m, and are
                // not tested against m.
                bool linkedFromCurrent = false;
                for (const NavMeshLink* l = m_NavMesh->GetFirstLink(currentRef); l; l = m_NavMesh->GetLink(l->next))
                    if (l->ref == resultRef[k])
                    {
                        linkedFromCurrent = true;
                        break;
                    }
                if (linkedFromCurrent)
                    continue;
                Vector3f kVerts[kNavMeshVertsPerPoly];
                const int kCount = m_NavMesh->GetPolyGeometry(resultRef[k], kVerts, nullptr, 0);
                overlaps = PolygonsOverlap2D(mVerts, mCount, kVerts, kCount);
            }
            // Neither stored nor queued, so nothing is reached through an overlapping polygon.
            if (overlaps)
                continue;
            if (count < maxResult)
            {
                resultRef[count] = m;
                if (resultParent)
                    resultParent[count] = currentRef;
                ++count;
            }
            else
                status |= kNavMeshBufferTooSmall;
            // With a full queue the polygon stays in the result but is not expanded.
            if (queue.count < kLocalQueueSize)
                queue.nodes[queue.count++] = node;
        }
    }
    *resultCount = count;
    return status;
}

// Without segmentRefs only walls are written; with it portals are written too, and a reference of
// 0 marks a wall. segmentVerts takes two points per segment, so it needs room for 2 * maxSegments.
NavMeshStatus NavMeshQuery::GetPolyWallSegments(NavMeshPolyRef ref, const QueryFilter* filter, Vector3f* segmentVerts, NavMeshPolyRef* segmentRefs,
                                                int* segmentCount, int maxSegments) const
{
    *segmentCount = 0;
    if (IsOffMeshRef(ref) || !m_NavMesh->IsValidPolyRef(ref))
        return kNavMeshFailure | kNavMeshInvalidParam;
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    m_NavMesh->GetTileAndPolyByRefUnsafe(ref, &tile, &poly);
    const NavMeshPolyRef base = m_NavMesh->GetTileRef(tile);
    NavMeshStatus status = kNavMeshSuccess;
    int count = 0;
    const auto write = [&](const Vector3f& a, const Vector3f& b, NavMeshPolyRef segmentRef) {
        if (count >= maxSegments)
        {
            status |= kNavMeshBufferTooSmall;
            return;
        }
        segmentVerts[count * 2] = a;
        segmentVerts[count * 2 + 1] = b;
        if (segmentRefs)
            segmentRefs[count] = segmentRef;
        ++count;
    };
    // The bounds are 16 bits wide because the end markers use -1 and 256, which a byte cannot
    // hold.
    struct Interval
    {
        NavMeshPolyRef ref;
        int16_t tmin;
        int16_t tmax;
    };
    // Keeps the intervals sorted along the edge. The gap search below compares only adjacent
    // entries and relies on this.
    const auto insertInterval = [](Interval* intervals, int& n, int16_t tmin, int16_t tmax, NavMeshPolyRef intervalRef) {
        if (n + 1 > kMaxWallIntervals + 2)
            return;
        int at = 0;
        while (at < n && intervals[at].tmin < tmax)
            ++at;
        std::copy_backward(intervals + at, intervals + n, intervals + n + 1);
        intervals[at] = Interval{intervalRef, tmin, tmax};
        ++n;
    };

    const int n = poly->vertCount;
    for (int i = 0, j = n - 1; i < n; j = i++)
    {
        const Vector3f& a = tile->verts[poly->verts[j]];
        const Vector3f& b = tile->verts[poly->verts[i]];
        const uint16_t nei = poly->neis[j];
        if (nei & kNavMeshExternalLink)
        {
            Interval intervals[kMaxWallIntervals + 2];
            int intervalCount = 0;
            int linked = 0;
            for (const NavMeshLink* link = m_NavMesh->GetFirstLink(ref); link; link = m_NavMesh->GetLink(link->next))
            {
                if (link->edge != j || link->ref == 0 || IsOffMeshRef(link->ref) || !filter->Passes(m_NavMesh->GetPolyFlags(link->ref)))
                    continue;
                if (linked++ >= kMaxWallIntervals)
                    continue;
                insertInterval(intervals, intervalCount, link->bmin, link->bmax, link->ref);
            }
            // Markers just outside both ends make each wall a gap between adjacent intervals. A
            // link over 127 to 255 gives a wall from 0 to 127 and no gap at 255; an edge without
            // links gives one wall from 0 to 255.
            insertInterval(intervals, intervalCount, -1, 0, 0);
            insertInterval(intervals, intervalCount, 255, 256, 0);
            for (int k = 1; k < intervalCount; ++k)
            {
                if (segmentRefs && intervals[k].ref)
                    write(Lerp(a, b, intervals[k].tmin / 255.0f), Lerp(a, b, intervals[k].tmax / 255.0f), intervals[k].ref);
                const int16_t from = intervals[k - 1].tmax, to = intervals[k].tmin;
                if (from != to)
                    write(Lerp(a, b, from / 255.0f), Lerp(a, b, to / 255.0f), 0);
            }
            continue;
        }
        if (nei != 0)
        {
            // Neighbours inside the tile are stored as index + 1, so that 0 can mean none: a value
            // of 1 is polygon 0.
            const NavMeshPolyRef neighbour = base | NavMeshPolyRef(nei - 1);
            if (segmentRefs)
                write(a, b, neighbour);
            else if (!filter->Passes(m_NavMesh->GetPolyFlags(neighbour)))
                write(a, b, 0);
            continue;
        }
        write(a, b, 0);
    }
    *segmentCount = count;
    return status;
}
