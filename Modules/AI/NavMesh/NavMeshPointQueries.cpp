// Questions about one polygon or off-mesh connection and a point: closest points,
// surface heights, projections, the up axis, portals between neighbours and the nearest
// polygon under a filter.

#include <cmath>
#include <limits>

#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"

namespace
{
constexpr float kFloatMax = std::numeric_limits<float>::max();

// Indices below vertCount name the polygon's own vertices and higher ones go on into the detail
// vertices: on a quad, 3 is the last corner and 4 is detailVerts[vertBase].
Vector3f DetailVertex(const NavMeshTile* tile, const NavMeshPoly* poly, const NavMeshPolyDetail& detail, uint16_t k)
{
    return k < poly->vertCount ? tile->verts[poly->verts[k]] : tile->detailVerts[detail.vertBase + (k - poly->vertCount)];
}

int PolyVerts(const NavMeshTile* tile, const NavMeshPoly* poly, Vector3f* out)
{
    for (int i = 0; i < poly->vertCount; ++i)
        out[i] = tile->verts[poly->verts[i]];
    return poly->vertCount;
}

// How far pos is from a towards b, by its distances to both: 0 at a, 1 at b; 0 when both
// points coincide with pos, where the ratio has no value.
float BlendBetween(const Vector3f& pos, const Vector3f& a, const Vector3f& b)
{
    // Distances of 1 and 3 give 0.25. This is not a projection: a point beyond b, 3 from a and 2
    // from b, gives 0.6 rather than 1.
    const float da = Magnitude(pos - a), db = Magnitude(pos - b);
    const float sum = da + db;
    return sum > 0.0f ? da / sum : 0.0f;
}

// Links are directed, so swapping from and to can give null, as at the far end of a one-way
// connection. Of several links to the same target, the first in the list is returned.
const NavMeshLink* FindLink(const NavMesh& mesh, NavMeshPolyRef from, NavMeshPolyRef to)
{
    for (const NavMeshLink* link = mesh.GetFirstLink(from); link; link = mesh.GetLink(link->next))
        if (link->ref == to)
            return link;
    return nullptr;
}
}

// Works in x and z only. For a point inside, closest is p with its own y; otherwise it lies on the
// nearest edge, with the height of that edge. The result is also true for a point just off the
// outline. nverts must be at least 1, since verts[0] is read after the loop in any case.
bool ClosestPointOnPolyBoundary2D(const Vector3f& p, const Vector3f* verts, int nverts, Vector3f* closest)
{
    // One pass over the edges j -> j + 1: the crossing parity does not depend on their
    // order, and the nearest edge is the first of the least distance in edge order.
    bool inside = false;
    int best = 0;
    float bestDistance = 0.0f, bestParam = 0.0f;
    for (int j = 0; j < nverts; ++j)
    {
        const Vector3f& vj = verts[j];
        const Vector3f& vi = verts[j + 1 < nverts ? j + 1 : 0];
        // Counts the edges crossed on the way from p towards +x. The strict comparisons count a
        // vertex shared by two edges consistently and drop edges of constant z, which also keeps
        // the divisor from being zero.
        if (((vi.z > p.z) != (vj.z > p.z)) && (p.x < (vj.x - vi.x) * (p.z - vi.z) / (vj.z - vi.z) + vi.x))
            inside = !inside;
        float param;
        const float distance = SqrDistancePointSegment2D(&param, p, vj, vi);
        if (j == 0 || distance < bestDistance)
        {
            best = j;
            bestDistance = distance;
            bestParam = param;
        }
    }
    if (inside)
    {
        *closest = p;
        return true;
    }
    const Vector3f& a = verts[best];
    // Same edge direction as in the distance call, because bestParam is measured from a.
    const Vector3f& b = verts[best + 1 < nverts ? best + 1 : 0];
    *closest = a + (b - a) * bestParam;
    // The distance is squared, so the limit is about 0.00035 units: a point 0.0001 off the edge
    // gives 1e-8 and counts as on the polygon.
    return bestDistance < 1.1920929e-7f;
}

// p and the result are in tile space. The first detail triangle that covers p gives the height.
// With no triangles at all the result is kFloatMax; its squared distance overflows to infinity in
// FilteredNearestQuery and so never takes a slot.
float NavMeshDetailHeight(const NavMeshTile* tile, const NavMeshPoly* poly, const Vector3f& p)
{
    // detailMeshes runs parallel to polys, so poly must point into this tile's own array.
    const NavMeshPolyDetail& detail = tile->detailMeshes[poly - tile->polys];
    for (int t = 0; t < detail.triCount; ++t)
    {
        const NavMeshDetailTri& tri = tile->detailTris[detail.triBase + t];
        float h;
        if (TriangleHeightAt(&h, p, DetailVertex(tile, poly, detail, tri.v[0]), DetailVertex(tile, poly, detail, tri.v[1]),
                             DetailVertex(tile, poly, detail, tri.v[2])))
            return h;
    }
    // No triangle covers p, so the nearest triangle edge in 2D gives the height, interpolated
    // between its two ends.
    float bestDistance = kFloatMax;
    float bestHeight = kFloatMax;
    for (int t = 0; t < detail.triCount; ++t)
    {
        const NavMeshDetailTri& tri = tile->detailTris[detail.triBase + t];
        for (int k = 0, previous = 2; k < 3; previous = k++)
        {
            const Vector3f a = DetailVertex(tile, poly, detail, tri.v[previous]);
            const Vector3f b = DetailVertex(tile, poly, detail, tri.v[k]);
            float s;
            const float d = SqrDistancePointSegment2D(&s, p, a, b);
            if (d < bestDistance)
            {
                bestDistance = d;
                bestHeight = a.y + (b.y - a.y) * s;
            }
        }
    }
    return bestHeight;
}

// The portal belongs to the link from one ref to the other, so the order of the refs matters. A
// missing link fails in both branches, but only the polygon branch adds the invalid-parameter bit.
NavMeshStatus NavMeshQuery::GetPortalPoints(NavMeshPolyRef from, NavMeshPolyRef to, Vector3f* left, Vector3f* right) const
{
    if (IsOffMeshRef(from) || IsOffMeshRef(to))
    {
        const NavMeshLink* link = m_NavMesh->IsValidPolyRef(from) ? FindLink(*m_NavMesh, from, to) : nullptr;
        if (link == nullptr)
            return kNavMeshFailure;
        const OffMeshConnection* c = m_NavMesh->GetOffMeshConnection(IsOffMeshRef(from) ? from : to);
        if (c == nullptr)
            return kNavMeshFailure;
        // On links to or from a connection, edge selects the end of the connection, not a polygon
        // edge.
        const OffMeshConnectionEnd& end = c->ends[link->edge & 1];
        *left = end.segA;
        *right = end.segB;
        // bmin and bmax count 255ths of the segment: 0 to 127 keeps its first 0.498. The full
        // range skips the arithmetic and returns the stored points exactly.
        if (link->bmin != 0 || link->bmax < 255)
        {
            const float lo = link->bmin / 255.0f;
            const float hi = std::fmin(link->bmax / 255.0f, 1.0f);
            *left = end.segA + (end.segB - end.segA) * lo;
            *right = end.segA + (end.segB - end.segA) * hi;
        }
        return kNavMeshSuccess;
    }
    if (!m_NavMesh->IsValidPolyRef(from) || !m_NavMesh->IsValidPolyRef(to))
        return kNavMeshFailure | kNavMeshInvalidParam;
    const NavMeshLink* link = FindLink(*m_NavMesh, from, to);
    if (link == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    m_NavMesh->GetTileAndPolyByRefUnsafe(from, &tile, &poly);
    NavMeshPolygonPortal(tile, poly, *link, left, right);
    return kNavMeshSuccess;
}

// The edge runs from vertex link.edge to the next one, wrapping to 0 after the last. It is trimmed
// in tile space and only then taken to world space.
void NavMeshPolygonPortal(const NavMeshTile* tile, const NavMeshPoly* poly, const NavMeshLink& link, Vector3f* left, Vector3f* right)
{
    Vector3f a = tile->verts[poly->verts[link.edge]];
    Vector3f b = tile->verts[poly->verts[(link.edge + 1) % poly->vertCount]];
    // A link whose side is 0xff keeps the whole edge, whatever its range holds.
    if (link.side != 0xff && (link.bmin != 0 || link.bmax < 255))
    {
        const float lo = link.bmin / 255.0f;
        const float hi = std::fmin(link.bmax / 255.0f, 1.0f);
        // b is set before a, because both are measured from the untrimmed a.
        const Vector3f d = b - a;
        b = a + d * hi;
        a = a + d * lo;
    }
    const NavMeshTransform transform = tile->GetTransform();
    *left = transform.ToWorld(a);
    *right = transform.ToWorld(b);
}

namespace
{
// The closest point of a polygon or connection to pos; on a polygon the point on its
// outline (pos itself inside), raised onto its detail surface when withHeight is set.
NavMeshStatus ClosestPoint(const NavMesh& mesh, NavMeshPolyRef ref, const Vector3f& pos, bool withHeight, Vector3f* closest)
{
    if (IsOffMeshRef(ref))
    {
        const OffMeshConnection* c = mesh.GetOffMeshConnection(ref);
        if (c == nullptr)
            return kNavMeshFailure | kNavMeshInvalidParam;
        // The ref is valid here, so a detached end gives the plain failure. Of each end only segA
        // is a candidate, and a tie goes to end 1.
        if (c->ends[0].polyRef == 0 || c->ends[1].polyRef == 0)
            return kNavMeshFailure;
        *closest = SqrMagnitude(pos - c->ends[0].segA) < SqrMagnitude(pos - c->ends[1].segA) ? c->ends[0].segA : c->ends[1].segA;
        return kNavMeshSuccess;
    }
    if (!mesh.IsValidPolyRef(ref))
        return kNavMeshFailure | kNavMeshInvalidParam;
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    mesh.GetTileAndPolyByRefUnsafe(ref, &tile, &poly);
    const NavMeshTransform transform = tile->GetTransform();
    Vector3f verts[kNavMeshVertsPerPoly];
    const int n = PolyVerts(tile, poly, verts);
    Vector3f point;
    // The return value is not needed, as point is set either way. Inside the polygon it still has
    // the height of pos until the detail height replaces it.
    ClosestPointOnPolyBoundary2D(transform.ToLocal(pos), verts, n, &point);
    if (withHeight)
        point.y = NavMeshDetailHeight(tile, poly, point);
    *closest = transform.ToWorld(point);
    return kNavMeshSuccess;
}
}

NavMeshStatus NavMeshQuery::ClosestPointOnPolyBoundary(NavMeshPolyRef ref, const Vector3f& pos, Vector3f* closest) const
{
    return ClosestPoint(*m_NavMesh, ref, pos, false, closest);
}

NavMeshStatus NavMeshQuery::ClosestPointOnPoly(NavMeshPolyRef ref, const Vector3f& pos, Vector3f* closest) const
{
    return ClosestPoint(*m_NavMesh, ref, pos, true, closest);
}

// For a polygon, pos and height are in tile space: unlike ProjectToPoly, this applies no
// transform. FilteredNearestQuery depends on that, as it passes points it has already made local.
NavMeshStatus NavMeshQuery::GetPolyHeight(NavMeshPolyRef ref, const Vector3f& pos, float* height) const
{
    if (IsOffMeshRef(ref))
    {
        const OffMeshConnection* c = m_NavMesh->GetOffMeshConnection(ref);
        if (c == nullptr)
            return kNavMeshFailure | kNavMeshInvalidParam;
        // Detached ends are accepted here, unlike in ClosestPoint. End heights 0 and 4 with t =
        // 0.25 give 1.
        const float t = BlendBetween(pos, c->ends[0].segA, c->ends[1].segA);
        *height = c->ends[0].segA.y * (1.0f - t) + c->ends[1].segA.y * t;
        return kNavMeshSuccess;
    }
    if (!m_NavMesh->IsValidPolyRef(ref))
        return kNavMeshFailure | kNavMeshInvalidParam;
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    m_NavMesh->GetTileAndPolyByRefUnsafe(ref, &tile, &poly);
    *height = NavMeshDetailHeight(tile, poly, pos);
    return kNavMeshSuccess;
}

// projected receives pos first, so it holds the input when the call fails. On a polygon the point
// moves only along the tile's up axis; it is not pulled back inside the outline.
NavMeshStatus NavMeshQuery::ProjectToPoly(NavMeshPolyRef ref, const Vector3f& pos, Vector3f* projected) const
{
    *projected = pos;
    if (IsOffMeshRef(ref))
    {
        const OffMeshConnection* c = m_NavMesh->GetOffMeshConnection(ref);
        if (c == nullptr)
            return kNavMeshFailure | kNavMeshInvalidParam;
        // A wide end counts by the middle of its segment, so the result lies on the line between
        // the two middles.
        const Vector3f m0 = (c->ends[0].segA + c->ends[0].segB) * 0.5f;
        const Vector3f m1 = (c->ends[1].segA + c->ends[1].segB) * 0.5f;
        const float t = BlendBetween(pos, m0, m1);
        *projected = m0 * (1.0f - t) + m1 * t;
        return kNavMeshSuccess;
    }
    if (!m_NavMesh->IsValidPolyRef(ref))
        return kNavMeshFailure | kNavMeshInvalidParam;
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    m_NavMesh->GetTileAndPolyByRefUnsafe(ref, &tile, &poly);
    const NavMeshTransform transform = tile->GetTransform();
    Vector3f local = transform.ToLocal(pos);
    local.y = NavMeshDetailHeight(tile, poly, local);
    *projected = transform.ToWorld(local);
    return kNavMeshSuccess;
}

NavMeshStatus NavMeshQuery::GetUpAxis(NavMeshPolyRef ref, Vector3f* up) const
{
    if (IsOffMeshRef(ref))
    {
        const OffMeshConnection* c = m_NavMesh->GetOffMeshConnection(ref);
        if (c == nullptr)
            return kNavMeshFailure | kNavMeshInvalidParam;
        *up = c->axisY;
        return kNavMeshSuccess;
    }
    const NavMeshTile* tile = m_NavMesh->GetTileByRef(ref);
    if (tile == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    // This is (0, 1, 0) rotated by q, which must have unit length. No rotation gives (0, 1, 0); a
    // quarter turn about x, with x = w = 0.7071, gives (0, 0, 1).
    const Quaternionf& q = tile->rotation;
    *up = Vector3f(2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 2.0f * (q.y * q.z + q.w * q.x));
    return kNavMeshSuccess;
}

namespace
{
// Two candidates: the best polygon containing the centre in 2D (by vertical distance)
// and the best one outside it (by 3D distance); a containing polygon wins.
class FilteredNearestQuery : public NavMeshProcessCallback
{
public:
    FilteredNearestQuery(const NavMeshQuery& query, const QueryFilter& filter, const Vector3f& center)
        : m_Query(query), m_Filter(filter), m_Center(center)
    {
    }

    // The best candidates live in the members and so carry over from one call to the next. The
    // centre is made local to the tile at hand, which leaves m_Point in the space of the tile that
    // m_Ref belongs to.
    void Process(const NavMeshTile* tile, const NavMeshPoly** polys, const NavMeshPolyRef* refs, int count) override
    {
        const Vector3f center = tile->GetTransform().ToLocal(m_Center);
        for (int i = 0; i < count; ++i)
        {
            if (!m_Filter.Passes(polys[i]->flags))
                continue;
            Vector3f verts[kNavMeshVertsPerPoly];
            for (int k = 0; k < polys[i]->vertCount; ++k)
                verts[k] = tile->verts[polys[i]->verts[k]];
            Vector3f point;
            const bool inside = ClosestPointOnPolyBoundary2D(center, verts, polys[i]->vertCount, &point);
            float height;
            if (NavMeshStatusFailed(m_Query.GetPolyHeight(refs[i], point, &height)))
                continue;
            point.y = height;
            const int slot = inside ? 1 : 0;
            // The two measures differ in kind, so they are compared only within their own slot.
            const float d = inside ? (point.y - center.y) * (point.y - center.y) : SqrMagnitude(point - center);
            if (d < m_Distance[slot])
            {
                m_Distance[slot] = d;
                m_Ref[slot] = refs[i];
                m_Point[slot] = point;
            }
        }
    }

    const NavMeshQuery& m_Query;
    const QueryFilter& m_Filter;
    Vector3f m_Center;
    // Slot 0 is for polygons outside the centre, slot 1 for those containing it. A ref of 0 means
    // no candidate.
    NavMeshPolyRef m_Ref[2] = {0, 0};
    Vector3f m_Point[2] = {Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    float m_Distance[2] = {kFloatMax, kFloatMax};
};
}

// A null filter selects the default one, including its agent type. Either output may be null. When
// nothing is found nearestRef becomes 0 and nearestPt is left alone.
void NavMeshQuery::FindNearestPoly(const Vector3f& center, const Vector3f& extents, const QueryFilter* filter, NavMeshPolyRef* nearestRef,
                                   Vector3f* nearestPt) const
{
    const QueryFilter& used = filter ? *filter : m_DefaultFilter;
    FilteredNearestQuery query(*this, used, center);
    m_NavMesh->QueryPolygons(used.agentTypeID, center, extents, &query);
    NavMeshPolyRef taken = 0;
    Vector3f point(0, 0, 0);
    // Slot 1 comes last and so replaces slot 0. If its point fails the box test, the outside
    // candidate stands.
    for (int slot = 0; slot < 2; ++slot)
    {
        const NavMeshTile* tile = m_NavMesh->GetTileByRef(query.m_Ref[slot]);
        if (tile == nullptr)
            continue;
        const Vector3f world = tile->GetTransform().ToWorld(query.m_Point[slot]);
        const Vector3f lo = center - extents, hi = center + extents;
        // A polygon can reach the callback and still have its closest point outside the query box,
        // so the point itself is tested, in world space.
        if (world.x >= lo.x && world.x <= hi.x && world.y >= lo.y && world.y <= hi.y && world.z >= lo.z && world.z <= hi.z)
        {
            taken = query.m_Ref[slot];
            point = world;
        }
    }
    if (nearestRef)
        *nearestRef = taken;
    if (nearestPt && taken)
        *nearestPt = point;
}
