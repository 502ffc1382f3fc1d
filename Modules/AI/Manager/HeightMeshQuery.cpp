/*
 * Finds the ground under a point by sampling two sources and moving the point's y to the nearer
 * hit. Registered surfaces sit in m_Surfaces, which a query walks once for the baked height meshes
 * and once for the loaded terrains. Mesh triangles are clipped to a small square around the point,
 * and the highest corner left over counts. Queries only read the map and follow its raw pointers,
 * so a surface has to be removed before its lists are freed.
 */
#include "Modules/AI/Manager/HeightMeshQuery.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Modules/AI/Manager/NavMeshData.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace
{
constexpr int kMaxClipVertices = 7;  // a triangle clipped by four planes

struct QueryBox
{
    Vector3f min;
    Vector3f max;
};

// Boxes that merely touch count as overlapping, so a flat mesh whose bounds have no height can
// still be hit.
bool Overlaps(const Vector3f& min, const Vector3f& max, const QueryBox& box)
{
    return min.x <= box.max.x && max.x >= box.min.x && min.y <= box.max.y && max.y >= box.min.y && min.z <= box.max.z && max.z >= box.min.z;
}

// Keeps the part of the polygon where sign * (v[axis] - offset) >= 0; returns the new count.
int ClipByPlane(const Vector3f* in, int count, Vector3f* out, int axis, float sign, float offset)
{
    int written = 0;
    if (count == 0)
        return 0;
    // Starting from the last vertex makes the closing edge the first one handled.
    const Vector3f* previous = &in[count - 1];
    float dPrevious = sign * ((*previous)[axis] - offset);
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& current = in[i];
        const float dCurrent = sign * (current[axis] - offset);
        // A vertex on the plane counts as inside. An edge going out from it still writes a
        // crossing at t = 0, a repeat of that vertex, so a triangle touching the plane with one
        // edge yields four points and passes the count tests in TriangleHeightInSquare.
        if ((dPrevious >= 0.0f) != (dCurrent >= 0.0f) && written < kMaxClipVertices)
        {
            // One distance is negative and the other is not, so the divisor cannot be zero.
            // Distances of 1 and -3 give t = 0.25, a quarter of the way to the current vertex.
            const float t = dPrevious / (dPrevious - dCurrent);
            out[written++] = *previous + (current - *previous) * t;
        }
        if (dCurrent >= 0.0f && written < kMaxClipVertices)
            out[written++] = current;
        previous = &current;
        dPrevious = dCurrent;
    }
    return written;
}

// The highest point of the triangle within the square around p; false when less than a
// polygon of it lies in the square.
bool TriangleHeightInSquare(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p, float e, float& height)
{
    // The two buffers swap roles at each plane, so after four planes the result is back in first.
    // Only x and z are clipped; y is interpolated along the cut edges.
    Vector3f first[kMaxClipVertices] = {a, b, c};
    Vector3f second[kMaxClipVertices];
    int count = ClipByPlane(first, 3, second, 0, 1.0f, p.x - e);
    if (count < 3)
        return false;
    count = ClipByPlane(second, count, first, 0, -1.0f, p.x + e);
    if (count < 3)
        return false;
    count = ClipByPlane(first, count, second, 2, 1.0f, p.z - e);
    if (count < 3)
        return false;
    count = ClipByPlane(second, count, first, 2, -1.0f, p.z + e);
    if (count < 3)
        return false;
    // A flat polygon is highest at one of its corners. On ground rising 1 per unit of x, p.x = 0
    // and e = 0.25 give 0.25.
    height = first[0].y;
    for (int i = 1; i < count; ++i)
        height = first[i].y > height ? first[i].y : height;
    return true;
}
} // namespace

void HeightMeshQuery::AddSurface(int32_t surfaceID, const std::vector<HeightMeshData>* heightMeshes, const std::vector<HeightmapData>* heightmaps,
                                 float cellSize, float agentClimb)
{
    const bool noMeshes = heightMeshes == nullptr || heightMeshes->empty();
    const bool noHeightmaps = heightmaps == nullptr || heightmaps->empty();
    if (noMeshes && noHeightmaps)
        return;
    // Registering an ID again overwrites its entry.
    HeightDataEntry& entry = m_Surfaces[surfaceID];
    entry.heightMeshes = heightMeshes;
    entry.heightmaps = heightmaps;
    // Not greater than 0.001, or NaN, becomes 0.001.
    entry.sampleExtent = cellSize > 0.001f ? cellSize : 0.001f;
    entry.maxClimb = agentClimb;
}

void HeightMeshQuery::RemoveSurface(int32_t surfaceID) { m_Surfaces.erase(surfaceID); }

bool HeightMeshQuery::GetTerrainHeight(Vector3f& position) const
{
    if (m_Surfaces.empty())
        return false;
    float meshHeight = position.y, terrainHeight = position.y;
    const bool meshHit = SampleHeightMeshes(position, meshHeight);
    const bool terrainHit = SampleTerrains(position, terrainHeight);
    float height;
    // A mesh may lie above the point, so distances are compared without sign. From y = 1.2, a mesh
    // at 1.0 (0.2 away) beats a terrain at 0 (1.2 away).
    if (meshHit && terrainHit)
        height = std::fabs(position.y - meshHeight) < std::fabs(position.y - terrainHeight) ? meshHeight : terrainHeight;
    else if (meshHit)
        height = meshHeight;
    else if (terrainHit)
        height = terrainHeight;
    else
        return false;
    position.y = height;
    return true;
}

bool HeightMeshQuery::SampleHeightMeshes(const Vector3f& p, float& height) const
{
    float best = -std::numeric_limits<float>::infinity();
    for (const auto& [id, entry] : m_Surfaces)
    {
        if (entry.heightMeshes == nullptr)
            continue;
        const float e = entry.sampleExtent;
        const float ceiling = p.y + entry.maxClimb;
        for (const HeightMeshData& mesh : *entry.heightMeshes)
        {
            const Vector3f boundsMin = mesh.m_Bounds.m_Center - mesh.m_Bounds.m_Extent;
            const Vector3f boundsMax = mesh.m_Bounds.m_Center + mesh.m_Bounds.m_Extent;
            // best is the floor of the query box. It starts at minus infinity and rises with each
            // hit, so meshes and nodes that end below the best height so far are skipped.
            if (!Overlaps(boundsMin, boundsMax, QueryBox{Vector3f(p.x - e, best, p.z - e), Vector3f(p.x + e, ceiling, p.z + e)}))
                continue;
            const size_t vertexCount = mesh.m_Vertices.size();
            const size_t triangleCount = mesh.m_Indices.size() / 3;
            // Indices come from the asset: a triangle naming a vertex it does not have is
            // left out.
            auto testTriangle = [&](size_t triangle) {
                if (triangle >= triangleCount)
                    return;
                const int32_t* index = &mesh.m_Indices[triangle * 3];
                for (int k = 0; k < 3; ++k)
                    if (index[k] < 0 || size_t(index[k]) >= vertexCount)
                        return;
                float h;
                // The ceiling is exclusive and is held against the triangle's highest point in the
                // square: with p.y = 1 and a climb of 0.5, a height of 1.4 is taken and 1.5 is
                // not.
                if (TriangleHeightInSquare(mesh.m_Vertices[size_t(index[0])], mesh.m_Vertices[size_t(index[1])], mesh.m_Vertices[size_t(index[2])], p, e, h) &&
                    h < ceiling && h > best)
                    best = h;
            };
            if (mesh.m_Nodes.empty())
            {
                for (size_t t = 0; t < triangleCount; ++t)
                    testTriangle(t);
                continue;
            }
            // The nodes are a flat list walked without a stack, each inner node followed by its
            // subtree. A missed inner node jumps ahead by -i: at index 2 with i = -2 the walk goes
            // on at index 4. The 64-bit arithmetic keeps i + n from overflowing when a leaf claims
            // a huge count.
            const int64_t nodeCount = int64_t(mesh.m_Nodes.size());
            int64_t index = 0;
            while (index < nodeCount)
            {
                const HeightMeshBVNode& node = mesh.m_Nodes[size_t(index)];
                const bool leaf = node.i >= 0;
                const bool overlap = Overlaps(node.min, node.max, QueryBox{Vector3f(p.x - e, best, p.z - e), Vector3f(p.x + e, ceiling, p.z + e)});
                if (leaf && overlap)
                {
                    // A leaf's count comes from the asset: only the triangles there are.
                    const int64_t end = std::min(int64_t(node.i) + int64_t(node.n), int64_t(triangleCount));
                    for (int64_t t = node.i; t < end; ++t)
                        testTriangle(size_t(t));
                }
                if (leaf || overlap)
                    ++index;
                else
                    index += -int64_t(node.i);  // at least one, since an inner node has i < 0
            }
        }
    }
    if (best > -std::numeric_limits<float>::infinity())
    {
        height = best;
        return true;
    }
    height = p.y;
    return false;
}

bool HeightMeshQuery::SampleTerrains(const Vector3f& p, float& height) const
{
    ITerrainManager* terrains = GetITerrainManager();
    if (terrains == nullptr)
        return false;
    float best = -std::numeric_limits<float>::infinity();
    for (const auto& [id, entry] : m_Surfaces)
    {
        if (entry.heightmaps == nullptr)
            continue;
        for (const HeightmapData& heightmap : *entry.heightmaps)
        {
            // Only a terrain that is loaded now counts; none is loaded for this.
            const int32_t terrainID = heightmap.terrainData.GetInstanceID();
            if (terrainID == 0 || Object::IDToPointer(terrainID) == nullptr)
                continue;
            float h;
            // The point handed over is raised by the climb, yet the result must lie strictly below
            // the unraised p.y. Unlike a mesh, a terrain is therefore not taken as a step up.
            if (terrains->GetInterpolatedHeight(terrainID, heightmap.position, Vector3f(p.x, p.y + entry.maxClimb, p.z), h) && h < p.y && h > best)
                best = h;
        }
    }
    if (best > -std::numeric_limits<float>::infinity())
    {
        height = best;
        return true;
    }
    height = p.y;
    return false;
}
