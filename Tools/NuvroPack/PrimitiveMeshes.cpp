/*
 * Builds the geometry of simple solids, flat shapes and light volumes in memory and turns it into
 * engine meshes. The two geometry builders pick a shape by number, and its helpers append to one
 * PrimitiveMeshGeometry through AddVertex and AddTriangle; NewPrimitiveMesh then copies the result
 * into a Mesh. Every shape keeps one winding rule: the cross product of a triangle's first two
 * edges points the way its normals do, out of a closed shape. Indices are 16-bit throughout, which
 * the largest shape here, with 960 vertices, stays well within.
 */
#include "Tools/NuvroPack/PrimitiveMeshes.h"

#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

namespace
{
// The order is the type number, and BuildPrimitiveMeshGeometry's switch must follow it: 0 is the
// sphere, 5 the quad.
constexpr PrimitiveMeshInfo kPrimitiveMeshes[kPrimitiveMeshCount] = {
    {"Sphere", "New-Sphere.fbx"}, {"Capsule", "New-Capsule.fbx"}, {"Cylinder", "New-Cylinder.fbx"},
    {"Cube", "Cube.fbx"},         {"Plane", "New-Plane.fbx"},     {"Quad", "Quad.fbx"},
};

constexpr float kPi = 3.14159265358979f;
constexpr float kRadius = 0.5f;
// Around the axis, and rings from pole to pole.
constexpr int kSegments = 24;
// The capsule gives half of these to each of its half spheres, so the number has to stay even.
constexpr int kRings = 16;

// One ring of a surface turned about the y axis: its height, its distance from the axis
// and its normal's parts along the axis and away from it.
struct Ring
{
    float y;
    float radius;
    float normalAxial;
    float normalRadial;
};

// Appends to all three arrays at once, which keeps them the same length; NewPrimitiveMesh counts
// the positions alone and reads the others by the same index.
uint16_t AddVertex(PrimitiveMeshGeometry& mesh, const Vector3f& position, const Vector3f& normal, const Vector2f& uv)
{
    mesh.positions.push_back(position);
    mesh.normals.push_back(normal);
    mesh.uvs.push_back(uv);
    return uint16_t(mesh.positions.size() - 1);
}

void AddTriangle(PrimitiveMeshGeometry& mesh, uint16_t a, uint16_t b, uint16_t c)
{
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// The surface through the rings, bottom to top; v runs from the lowest to the highest
// ring's height. Triangles that a ring of radius 0 (a pole) would make flat are left out.
void AddSurfaceOfRevolution(PrimitiveMeshGeometry& mesh, const std::vector<Ring>& rings)
{
    // v divides by the height between the first and last ring, so there must be at least two rings
    // and these two must differ in height. In the capsule, from -1 to 1, the ring at -0.5 gets v =
    // 0.25.
    const float bottom = rings.front().y;
    const float height = rings.back().y - bottom;
    // The ring vertices are numbered from here, so the surface can follow other geometry in the
    // same mesh.
    const uint16_t first = uint16_t(mesh.positions.size());
    // Each ring has kSegments + 1 vertices: the last lies where the first does but has u = 1
    // instead of 0, so the texture doesn't run backwards across the last segment. A pole ring also
    // keeps its 25 vertices, at one point with different u. The sphere's 17 rings make 425
    // vertices.
    for (const Ring& ring : rings)
        for (int segment = 0; segment <= kSegments; ++segment)
        {
            const float angle = 2.0f * kPi * float(segment) / float(kSegments);
            const float s = std::sin(angle);
            const float c = std::cos(angle);
            AddVertex(mesh, Vector3f(ring.radius * s, ring.y, ring.radius * c), Vector3f(ring.normalRadial * s, ring.normalAxial, ring.normalRadial * c),
                      Vector2f(float(segment) / float(kSegments), (ring.y - bottom) / height));
        }
    for (size_t ring = 0; ring + 1 < rings.size(); ++ring)
        for (int segment = 0; segment < kSegments; ++segment)
        {
            // With 25 vertices a ring, the vertex directly above another is 25 further on: for
            // first = 0, ring 2 and segment 3, below is 53 and above is 78.
            const uint16_t below = uint16_t(first + ring * (kSegments + 1) + segment);
            const uint16_t above = uint16_t(below + kSegments + 1);
            // This triangle has two corners on the upper ring, which coincide at a top pole; the
            // other one has two on the lower ring, which coincide at a bottom pole. The sphere so
            // gets 16 x 48 - 48 = 720 triangles.
            if (rings[ring + 1].radius > 0.0f)
                AddTriangle(mesh, below, uint16_t(above + 1), above);
            if (rings[ring].radius > 0.0f)
                AddTriangle(mesh, below, uint16_t(below + 1), uint16_t(above + 1));
        }
}

// The rings of a half sphere around centreY, from the equator's latitude start to end
// (radians, -pi/2 the bottom pole, pi/2 the top one).
void AddSphereRings(std::vector<Ring>& rings, float centreY, float start, float end, int steps)
{
    for (int step = 0; step <= steps; ++step)
    {
        const float latitude = start + (end - start) * float(step) / float(steps);
        // The cosine of a float near pi/2 is a tiny number rather than 0, and
        // AddSurfaceOfRevolution recognises a pole by a radius not above 0. Snapping to exact
        // values keeps the flat triangles out and the pole's normal straight along the axis.
        const bool pole = std::fabs(std::fabs(latitude) - 0.5f * kPi) < 1e-6f;
        const float radial = pole ? 0.0f : std::cos(latitude);
        const float axial = pole ? (latitude > 0.0f ? 1.0f : -1.0f) : std::sin(latitude);
        rings.push_back({centreY + kRadius * axial, kRadius * radial, axial, radial});
    }
}

// A flat disc at height y facing up (+1) or down (-1).
void AddCap(PrimitiveMeshGeometry& mesh, float y, float facing)
{
    const Vector3f normal(0.0f, facing, 0.0f);
    // The cap has its own vertices even where its rim meets the side, because the normals differ
    // there; sharing them would round off the edge. The rim must follow the centre directly, as
    // the triangles count on from it.
    const uint16_t centre = AddVertex(mesh, Vector3f(0.0f, y, 0.0f), normal, Vector2f(0.5f, 0.5f));
    for (int segment = 0; segment <= kSegments; ++segment)
    {
        const float angle = 2.0f * kPi * float(segment) / float(kSegments);
        const float s = std::sin(angle);
        const float c = std::cos(angle);
        AddVertex(mesh, Vector3f(kRadius * s, y, kRadius * c), normal, Vector2f(0.5f + 0.5f * s, 0.5f + 0.5f * c));
    }
    for (int segment = 0; segment < kSegments; ++segment)
    {
        const uint16_t here = uint16_t(centre + 1 + segment);
        // Seen from above, the rim runs the way an upward face needs; a downward cap swaps the two
        // rim corners to keep its front outside.
        if (facing > 0.0f)
            AddTriangle(mesh, centre, here, uint16_t(here + 1));
        else
            AddTriangle(mesh, centre, uint16_t(here + 1), here);
    }
}

// Four vertices a face with UVs from (0, 0) at the face's lower left to (1, 1), as seen
// from outside.
void AddCube(PrimitiveMeshGeometry& mesh)
{
    // Outward normal, then the face's right and up axes as seen from outside.
    const Vector3f faces[6][3] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    // Lower left, upper left, upper right, lower right. This order faces outward only while up x
    // right equals the normal, as in each row of faces: for the first, y x x = -z.
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const auto& face : faces)
    {
        uint16_t first = 0;
        for (int corner = 0; corner < 4; ++corner)
        {
            // The three unit axes add up to a corner of a cube of side 2, and the half brings it
            // to side 1: the first face's lower left is (-0.5, -0.5, -0.5) with UV (0, 0).
            const Vector3f position = (face[0] + face[1] * corners[corner][0] + face[2] * corners[corner][1]) * 0.5f;
            const uint16_t index = AddVertex(mesh, position, face[0], Vector2f((corners[corner][0] + 1) * 0.5f, (corners[corner][1] + 1) * 0.5f));
            if (corner == 0)
                first = index;
        }
        AddTriangle(mesh, first, uint16_t(first + 1), uint16_t(first + 2));
        AddTriangle(mesh, first, uint16_t(first + 2), uint16_t(first + 3));
    }
}

// 11 x 11 vertices in the xz plane, from -5 to 5 on both axes and facing up. The indices count
// from 0 rather than from the mesh's current size, so the mesh must be empty on entry.
void AddPlane(PrimitiveMeshGeometry& mesh)
{
    constexpr int kCells = 10;
    constexpr float kSize = 10.0f;
    for (int row = 0; row <= kCells; ++row)
        for (int column = 0; column <= kCells; ++column)
        {
            const float u = float(column) / float(kCells);
            const float v = float(row) / float(kCells);
            AddVertex(mesh, Vector3f((u - 0.5f) * kSize, 0.0f, (v - 0.5f) * kSize), Vector3f(0.0f, 1.0f, 0.0f), Vector2f(u, v));
        }
    for (int row = 0; row < kCells; ++row)
        for (int column = 0; column < kCells; ++column)
        {
            // Row 2, column 3 gives here = 2 x 11 + 3 = 25 and ahead = 36, the vertex one row
            // further along z.
            const uint16_t here = uint16_t(row * (kCells + 1) + column);
            const uint16_t ahead = uint16_t(here + kCells + 1);
            AddTriangle(mesh, here, ahead, uint16_t(ahead + 1));
            AddTriangle(mesh, here, uint16_t(ahead + 1), uint16_t(here + 1));
        }
}

// One-sided, facing -z, with the corners in the same order as a cube face's.
void AddQuad(PrimitiveMeshGeometry& mesh)
{
    const Vector3f normal(0.0f, 0.0f, -1.0f);
    const uint16_t first = AddVertex(mesh, Vector3f(-0.5f, -0.5f, 0.0f), normal, Vector2f(0.0f, 0.0f));
    AddVertex(mesh, Vector3f(-0.5f, 0.5f, 0.0f), normal, Vector2f(0.0f, 1.0f));
    AddVertex(mesh, Vector3f(0.5f, 0.5f, 0.0f), normal, Vector2f(1.0f, 1.0f));
    AddVertex(mesh, Vector3f(0.5f, -0.5f, 0.0f), normal, Vector2f(1.0f, 0.0f));
    AddTriangle(mesh, first, uint16_t(first + 1), uint16_t(first + 2));
    AddTriangle(mesh, first, uint16_t(first + 2), uint16_t(first + 3));
}
} // namespace

// The number isn't checked: it must lie from 0 to kPrimitiveMeshCount - 1.
const PrimitiveMeshInfo& GetPrimitiveMeshInfo(int type)
{
    return kPrimitiveMeshes[type];
}

// Any number without a case of its own builds the quad, unlike GetPrimitiveMeshInfo, which needs
// one within its table.
PrimitiveMeshGeometry BuildPrimitiveMeshGeometry(int type)
{
    PrimitiveMeshGeometry mesh;
    std::vector<Ring> rings;
    switch (type)
    {
        case 0: // sphere
            AddSphereRings(rings, 0.0f, -0.5f * kPi, 0.5f * kPi, kRings);
            AddSurfaceOfRevolution(mesh, rings);
            break;
        case 1: // capsule: the lower half sphere's equator ring and the upper's make the side
            // Both calls add an equator ring of radius 0.5, at y = -0.5 and 0.5, with normals
            // pointing straight out. The band between them is the straight side, and the whole
            // capsule runs from -1 to 1.
            AddSphereRings(rings, -0.5f, -0.5f * kPi, 0.0f, kRings / 2);
            AddSphereRings(rings, 0.5f, 0.0f, 0.5f * kPi, kRings / 2);
            AddSurfaceOfRevolution(mesh, rings);
            break;
        case 2: // cylinder
            rings = {{-1.0f, kRadius, 0.0f, 1.0f}, {1.0f, kRadius, 0.0f, 1.0f}};
            AddSurfaceOfRevolution(mesh, rings);
            AddCap(mesh, 1.0f, 1.0f);
            AddCap(mesh, -1.0f, -1.0f);
            break;
        case 3: AddCube(mesh); break;
        case 4: AddPlane(mesh); break;
        default: AddQuad(mesh); break;
    }
    return mesh;
}

// A mesh of one submesh over the geometry's positions, normals and UVs.
namespace
{
// Indexed by kind, in the order of BuildLightVolumeGeometry's cases.
constexpr PrimitiveMeshInfo kLightVolumeMeshes[kLightVolumeMeshCount] = {
    {"icosahedron", "icosahedron.fbx"}, {"icosphere", "icosphere.fbx"}, {"pyramid", "pyramid.fbx"}};

// A flat-shaded triangle, three vertices each with the face's normal: the cross product of
// its first two edges, which points out of the volume as the other primitives' do.
void AddFlatTriangle(PrimitiveMeshGeometry& mesh, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f normal = Normalize(Cross(b - a, c - a));
    // C++ leaves open which AddVertex call runs first, but each index still lands at its own
    // corner, so the winding holds. Only the order in which the vertices are stored may vary.
    AddTriangle(mesh, AddVertex(mesh, a, normal, Vector2f(0, 0)), AddVertex(mesh, b, normal, Vector2f(0, 1)), AddVertex(mesh, c, normal, Vector2f(1, 0)));
}

PrimitiveMeshGeometry BuildSphereVolume(int subdivisions)
{
    // The golden ratio, about 1.618: the twelve corners built from it are those of a regular
    // icosahedron.
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<Vector3f> corners = {{-1, t, 0}, {1, t, 0},   {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                     {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (Vector3f& corner : corners)
        corner = Normalize(corner);
    struct Face
    {
        Vector3f a, b, c;
    };
    const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                              {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},   {4, 9, 5}, {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    std::vector<Face> triangles;
    for (const auto& f : faces)
        triangles.push_back({corners[size_t(f[0])], corners[size_t(f[1])], corners[size_t(f[2])]});
    for (int level = 0; level < subdivisions; ++level)
    {
        std::vector<Face> finer;
        for (const Face& f : triangles)
        {
            // Midpoints are pushed out to the unit sphere, so each level comes closer to it. Two
            // faces sharing an edge compute the same midpoint, as the sum doesn't depend on the
            // order of its ends, and no crack opens between them.
            const Vector3f ab = Normalize(f.a + f.b), bc = Normalize(f.b + f.c), ca = Normalize(f.c + f.a);
            // Three corner triangles and the middle one, each wound like its parent. Two levels
            // turn 20 faces into 320.
            finer.push_back({f.a, ab, ca});
            finer.push_back({f.b, bc, ab});
            finer.push_back({f.c, ca, bc});
            finer.push_back({ab, bc, ca});
        }
        triangles.swap(finer);
    }
    // Grown until the nearest face plane lies at 1: the volume covers the whole unit sphere.
    float nearest = 1.0f;
    // The distance from the origin to a face's plane is its unit normal dotted with any of its
    // corners. It is below 1 because the corners lie on the sphere and the faces cut inside it;
    // for the plain icosahedron it is about 0.795, so grow is about 1.258.
    for (const Face& f : triangles)
        nearest = std::min(nearest, std::fabs(Dot(Normalize(Cross(f.b - f.a, f.c - f.a)), f.a)));
    const float grow = 1.0f / nearest;
    PrimitiveMeshGeometry mesh;
    for (const Face& f : triangles)
        AddFlatTriangle(mesh, f.a * grow, f.b * grow, f.c * grow);
    return mesh;
}

// The apex is at the origin and the square base, from -1 to 1 on x and y, lies at z = 1.
PrimitiveMeshGeometry BuildPyramidVolume()
{
    const Vector3f apex(0, 0, 0);
    const Vector3f base[4] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    PrimitiveMeshGeometry mesh;
    // The base corners run counterclockwise seen from +z, so each side takes the next corner
    // before the current one to face outward; the remainder leads the last side back to corner 0.
    for (int i = 0; i < 4; ++i)
        AddFlatTriangle(mesh, apex, base[(i + 1) % 4], base[i]);
    AddFlatTriangle(mesh, base[0], base[1], base[2]);
    AddFlatTriangle(mesh, base[0], base[2], base[3]);
    return mesh;
}
} // namespace

const PrimitiveMeshInfo& GetLightVolumeMeshInfo(int kind) { return kLightVolumeMeshes[kind]; }

PrimitiveMeshGeometry BuildLightVolumeGeometry(int kind)
{
    switch (kind)
    {
    case 0: return BuildSphereVolume(0);
    case 1: return BuildSphereVolume(2);
    default: return BuildPyramidVolume();
    }
}

// Expects normals and UVs for every position, as AddVertex leaves them. The new mesh is handed to
// the caller, and nothing here destroys it.
Mesh* NewPrimitiveMesh(const char* name, const PrimitiveMeshGeometry& geometry)
{
    Mesh* mesh = NewObject<Mesh>();
    mesh->SetName(name);
    const uint32_t vertexCount = uint32_t(geometry.positions.size());
    constexpr uint32_t kChannels = 1u << kShaderChannelVertex | 1u << kShaderChannelNormal | 1u << kShaderChannelTexCoord0;
    // The channels must have their room before the iterators are taken, since those point into the
    // vertex data.
    mesh->ResizeVertices(vertexCount, kChannels, 0, DefaultChannelsLayout, DefaultStreamsLayout);
    const VertexData& data = mesh->GetSharedMeshData().m_VertexData;
    const StrideIterator positions = data.GetChannelIterator(kShaderChannelVertex);
    const StrideIterator normals = data.GetChannelIterator(kShaderChannelNormal);
    const StrideIterator uvs = data.GetChannelIterator(kShaderChannelTexCoord0);
    for (uint32_t vertex = 0; vertex < vertexCount; ++vertex)
    {
        *positions.As<Vector3f>(vertex) = geometry.positions[vertex];
        *normals.As<Vector3f>(vertex) = geometry.normals[vertex];
        *uvs.As<Vector2f>(vertex) = geometry.uvs[vertex];
    }
    SubMesh subMesh;
    subMesh.indexCount = uint32_t(geometry.indices.size());
    subMesh.vertexCount = vertexCount;
    mesh->SetIndexData(kMeshIndexFormat16, geometry.indices.data(), subMesh.indexCount, &subMesh, 1);
    // Bounds come from the positions and the submesh, so both have to be in place first.
    mesh->RecalculateBounds();
    mesh->RecalculateSubMeshBounds(0);
    return mesh;
}
