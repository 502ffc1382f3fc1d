// Links between the border edges of neighbouring tiles. Edges are matched by height
// profiles along the border that follow the detail surface, not by their vertices.

#include <algorithm>
#include <cmath>

#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshGeometry.h"

namespace
{
// The two end points plus at most 62 detail vertices: the collecting loop stops in time to leave
// the last slot for the edge's end.
constexpr int kMaxEdgeSamples = 64;
constexpr int kMaxEdgeProfilePoints = 16;
// Further matches for an edge are dropped, in the order of the target's polygons.
constexpr int kMaxConnectionsPerEdge = 4;

// x runs along the border of sides 2 and 6, z along that of sides 0 and 4.
int BorderAxis(int side) { return (side == 2 || side == 6) ? 0 : 2; }
int AcrossAxis(int side) { return (side == 2 || side == 6) ? 2 : 0; }

// One point of an edge seen from the side: u is the coordinate along the border, y the height
// there.
struct ProfilePoint
{
    float u;
    float y;
};

// The (u, y) pairs of a point list, ordered so that u increases.
int BuildProfile(const Vector3f* points, int count, int axis, ProfilePoint* out)
{
    // Facing edges can run in opposite directions, so both are turned to increasing u before they
    // are compared.
    const bool reverse = !(points[0][axis] < points[count - 1][axis]);
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& p = points[reverse ? count - 1 - i : i];
        out[i] = ProfilePoint{p[axis], p.y};
    }
    return count;
}

// Linear height at u. The division needs a.u and b.u to differ, which holds because
// ProfilesConnect calls this only where both segments share about 0.02 of u or more.
float ProfileHeightAt(const ProfilePoint& a, const ProfilePoint& b, float u)
{
    return a.y + (b.y - a.y) * ((u - a.u) / (b.u - a.u));
}

bool ProfilesConnect(const ProfilePoint* source, int sourceCount, const ProfilePoint* target, int targetCount, float tolerance)
{
    for (int i = 0; i + 1 < sourceCount; ++i)
    {
        for (int j = 0; j + 1 < targetCount; ++j)
        {
            // The shared stretch is shortened by 0.01 at both ends, so segments that merely touch
            // end to end, such as 0..2 and 2..4, do not connect.
            const float lo = std::max(source[i].u, target[j].u) + 0.01f;
            const float hi = std::min(source[i + 1].u, target[j + 1].u) - 0.01f;
            if (lo > hi)
                continue;
            const float dlo = ProfileHeightAt(target[j], target[j + 1], lo) - ProfileHeightAt(source[i], source[i + 1], lo);
            const float dhi = ProfileHeightAt(target[j], target[j + 1], hi) - ProfileHeightAt(source[i], source[i + 1], hi);
            // Opposite signs mean the two lines cross within the stretch; otherwise one end must
            // be within the tolerance. With tolerance 0.4, gaps of 1.0 and 0.3 connect, and so do
            // -1 and 2, but 1.0 and 0.6 do not.
            if (dlo * dhi < 0.0f || dlo * dlo <= tolerance * tolerance || dhi * dhi <= tolerance * tolerance)
                return true;
        }
    }
    return false;
}
}

NavMeshStatus NavMesh::GetPolyEdgeDetailPoints(const NavMeshTile* tile, const NavMeshPoly* poly, int edge, int max, Vector3f* points,
                                               int* pointCount) const
{
    *pointCount = 0;
    const Vector3f a = tile->verts[poly->verts[edge]];
    const Vector3f b = tile->verts[poly->verts[(edge + 1) % poly->vertCount]];
    struct Sample
    {
        float t;
        Vector3f p;
    };
    Sample samples[kMaxEdgeSamples];
    int count = 0;
    samples[count++] = Sample{0.0f, a};

    // The detail entry is found by the polygon's position in the tile's array, so poly must point
    // into tile->polys; a local copy would give a meaningless index.
    const NavMeshPolyDetail& detail = tile->detailMeshes[poly - tile->polys];
    if (detail.vertCount > 0)
    {
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float length = dx * dx + dz * dz;
        // An edge under 0.01 long in the horizontal plane fails here with pointCount still 0,
        // which both callers take as no match. Without detail vertices the two corners are
        // returned however short the edge is.
        if (length < 1e-4f)
            return kNavMeshFailure;
        const int first = count;
        for (int i = 0; i < detail.vertCount && count - first < kMaxEdgeSamples - 2; ++i)
        {
            const Vector3f& p = tile->detailVerts[detail.vertBase + i];
            float t = (dx * (p.x - a.x) + dz * (p.z - a.z)) / length;
            t = std::clamp(t, 0.0f, 1.0f);
            // The corners are added separately, so vertices projecting onto them are skipped
            // rather than doubled.
            if (t < 1e-4f || t > 0.9999f)
                continue;
            const float ex = dx * t - (p.x - a.x), ez = dz * t - (p.z - a.z);
            // Keeps vertices within 0.01 of the edge in the horizontal plane. Height is ignored
            // here, since it is what the detail surface adds.
            if (ex * ex + ez * ez > 1e-4f)
                continue;
            samples[count++] = Sample{t, p};
        }
        // Detail vertices are not stored in edge order. Sorting starts after the first sample, so
        // the edge's start stays in front.
        std::stable_sort(samples + first, samples + count, [](const Sample& l, const Sample& r) { return l.t < r.t; });
    }
    samples[count++] = Sample{1.0f, b};

    // Drops the inner point that deviates least from its neighbours' segment.
    while (count > max && count > 2)
    {
        int best = 1;
        float bestDistance = 0.0f;
        for (int i = 1; i + 1 < count; ++i)
        {
            float t;
            const float d = SqrDistancePointSegment(&t, samples[i].p, samples[i - 1].p, samples[i + 1].p);
            if (i == 1 || d < bestDistance)
            {
                best = i;
                bestDistance = d;
            }
        }
        std::copy(samples + best + 1, samples + count, samples + best);
        --count;
    }
    for (int i = 0; i < count; ++i)
        points[i] = samples[i].p;
    *pointCount = count;
    return kNavMeshSuccess;
}

// Here side is the target's own side, opposite to that of the edge that points came from. Each
// match fills one reference and two range values, the shared interval in border coordinates.
int NavMesh::FindConnectingPolys(const Vector3f* points, int pointCount, const NavMeshTile* target, int side, int max, float tolerance,
                                 NavMeshPolyRef* refs, float* ranges) const
{
    if (pointCount < 2 || target == nullptr || target->header == nullptr)
        return 0;
    const int axis = BorderAxis(side);
    const int across = AcrossAxis(side);
    ProfilePoint source[kMaxEdgeProfilePoints];
    const int sourceCount = BuildProfile(points, std::min(pointCount, kMaxEdgeProfilePoints), axis, source);
    const float c = points[0][across];
    const uint16_t wanted = uint16_t(kNavMeshExternalLink | side);
    const NavMeshPolyRef base = GetTileRef(target);

    int found = 0;
    for (int p = 0; p < target->header->polyCount; ++p)
    {
        const NavMeshPoly& poly = target->polys[p];
        for (int edge = 0; edge < poly.vertCount; ++edge)
        {
            if (poly.neis[edge] != wanted)
                continue;
            // A matching side alone is not enough: the edge must also lie on the same border line,
            // within 0.01.
            if (std::fabs(target->verts[poly.verts[edge]][across] - c) > 0.01f)
                continue;
            Vector3f edgePoints[kMaxEdgeProfilePoints];
            int edgeCount = 0;
            GetPolyEdgeDetailPoints(target, &poly, edge, kMaxEdgeProfilePoints, edgePoints, &edgeCount);
            if (edgeCount < 2)
                continue;
            ProfilePoint profile[kMaxEdgeProfilePoints];
            BuildProfile(edgePoints, edgeCount, axis, profile);
            if (!ProfilesConnect(source, sourceCount, profile, edgeCount, tolerance))
                continue;
            if (found < max)
            {
                // The polygon index occupies bits 0-15 of a reference.
                refs[found] = base | NavMeshPolyRef(p);
                // The overlap of the whole profiles, not just of the segments that matched: 0..4
                // against 3..7 gives 3..4.
                ranges[found * 2] = std::max(source[0].u, profile[0].u);
                ranges[found * 2 + 1] = std::min(source[sourceCount - 1].u, profile[edgeCount - 1].u);
                ++found;
            }
            // One link per target polygon is enough, so its remaining edges are not tried.
            break;
        }
    }
    return found;
}

// Adds links from tile to target only; the opposite direction needs a second call with the tiles
// swapped. A side of -1 takes the edges of every side.
void NavMesh::ConnectExtLinks(NavMeshTile* tile, NavMeshTile* target, int side, float tolerance)
{
    if (tile == nullptr || tile->header == nullptr)
        return;
    for (int p = 0; p < tile->header->polyCount; ++p)
    {
        const NavMeshPoly& poly = tile->polys[p];
        for (int edge = 0; edge < poly.vertCount; ++edge)
        {
            const uint16_t nei = poly.neis[edge];
            if ((nei & kNavMeshExternalLink) == 0)
                continue;
            const int edgeSide = nei & 0xff;
            if (side != -1 && edgeSide != side)
                continue;
            Vector3f points[kMaxEdgeProfilePoints];
            int pointCount = 0;
            GetPolyEdgeDetailPoints(tile, &poly, edge, kMaxEdgeProfilePoints, points, &pointCount);
            NavMeshPolyRef refs[kMaxConnectionsPerEdge];
            float ranges[kMaxConnectionsPerEdge * 2];
            // The opposite side is four steps round the eight: 0 gives 4, and 6 gives 10 & 7 = 2.
            const int count = FindConnectingPolys(points, pointCount, target, (edgeSide + 4) & 7, kMaxConnectionsPerEdge, tolerance, refs, ranges);
            const int axis = BorderAxis(edgeSide);
            const float a = tile->verts[poly.verts[edge]][axis];
            const float b = tile->verts[poly.verts[(edge + 1) % poly.vertCount]][axis];
            // An edge with no extent along the border would divide by zero below.
            if (!(std::fabs(b - a) > 0.0f))
                continue;
            for (int k = 0; k < count; ++k)
            {
                // Border coordinates become fractions of the edge, and an edge running towards
                // smaller values swaps their order. With a = 8, b = 0 and the range 2..4, t1 is
                // 0.75 and t2 0.5, stored as 127 and 191.
                float t1 = (ranges[k * 2] - a) / (b - a);
                float t2 = (ranges[k * 2 + 1] - a) / (b - a);
                const float lo = std::clamp(std::min(t1, t2), 0.0f, 1.0f);
                const float hi = std::clamp(std::max(t1, t2), 0.0f, 1.0f);
                PushLink(&tile->firstLink[p], refs[k], uint8_t(edge), uint8_t(edgeSide), uint8_t(lo * 255.0f), uint8_t(hi * 255.0f));
            }
        }
    }
}
