#include "Tools/NuvroPack/PrimitiveMeshes.h"

#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

namespace
{
constexpr PrimitiveMeshInfo kPrimitiveMeshes[kPrimitiveMeshCount] = {
    {"Sphere", "New-Sphere.fbx"}, {"Capsule", "New-Capsule.fbx"}, {"Cylinder", "New-Cylinder.fbx"},
    {"Cube", "Cube.fbx"},         {"Plane", "New-Plane.fbx"},     {"Quad", "Quad.fbx"},
};

constexpr float kPi = 3.14159265358979f;
constexpr float kRadius = 0.5f;
// Around the axis, and rings from pole to pole.
constexpr int kSegments = 24;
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
    const float bottom = rings.front().y;
    const float height = rings.back().y - bottom;
    const uint16_t first = uint16_t(mesh.positions.size());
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
            const uint16_t below = uint16_t(first + ring * (kSegments + 1) + segment);
            const uint16_t above = uint16_t(below + kSegments + 1);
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
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const auto& face : faces)
    {
        uint16_t first = 0;
        for (int corner = 0; corner < 4; ++corner)
        {
            const Vector3f position = (face[0] + face[1] * corners[corner][0] + face[2] * corners[corner][1]) * 0.5f;
            const uint16_t index = AddVertex(mesh, position, face[0], Vector2f((corners[corner][0] + 1) * 0.5f, (corners[corner][1] + 1) * 0.5f));
            if (corner == 0)
                first = index;
        }
        AddTriangle(mesh, first, uint16_t(first + 1), uint16_t(first + 2));
        AddTriangle(mesh, first, uint16_t(first + 2), uint16_t(first + 3));
    }
}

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
            const uint16_t here = uint16_t(row * (kCells + 1) + column);
            const uint16_t ahead = uint16_t(here + kCells + 1);
            AddTriangle(mesh, here, ahead, uint16_t(ahead + 1));
            AddTriangle(mesh, here, uint16_t(ahead + 1), uint16_t(here + 1));
        }
}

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

const PrimitiveMeshInfo& GetPrimitiveMeshInfo(int type)
{
    return kPrimitiveMeshes[type];
}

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
Mesh* NewPrimitiveMesh(const char* name, const PrimitiveMeshGeometry& geometry)
{
    Mesh* mesh = NewObject<Mesh>();
    mesh->SetName(name);
    const uint32_t vertexCount = uint32_t(geometry.positions.size());
    constexpr uint32_t kChannels = 1u << kShaderChannelVertex | 1u << kShaderChannelNormal | 1u << kShaderChannelTexCoord0;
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
    mesh->RecalculateBounds();
    mesh->RecalculateSubMeshBounds(0);
    return mesh;
}
