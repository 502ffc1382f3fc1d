// The generators built from points on circles: cylinder, cone, pipe, arch and torus.

#include <cmath>
#include <utility>
#include <vector>

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshMaterials.h"
#include "ScriptApi/MeshBuilding/Geometry/MeshMath.h"
#include "ScriptApi/MeshBuilding/Shapes/MeshShapeGenerator.h"
#include "ScriptApi/MeshBuilding/Shapes/ShapeBuilding.h"

namespace Nuvro::MeshBuilding
{
using NuvroEngine::Quaternion;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;

using namespace ShapeBuilding;

namespace
{
using FaceRef = ScriptRuntime::Ref<EditableFace>;

// A circle point (a, b) of the x-z plane at height y.
Vector3 AtHeight(Vector2 point, float y)
{
    return Vector3{point.x, y, point.y};
}
} // namespace

MeshShapeGenerator::MeshRef MeshShapeGenerator::CreateCylinder(int32_t axisDivisions, int32_t heightCuts, int32_t smoothing, float radius, float height)
{
    // Rounding up comes before the cap, so 7 becomes 8, and 65 becomes 66 and then 64. The cap is
    // even, so the result stays even.
    int32_t d = axisDivisions % 2 != 0 ? axisDivisions + 1 : axisDivisions;
    d = d < 64 ? d : 64;
    auto circle = [&](int32_t i) {
        // The modulo maps point d back to point 0, so the last side ends on exactly the same
        // coordinates as the first begins and rounding leaves no gap at the seam.
        const float theta = 360.0f / static_cast<float>(d) * static_cast<float>(i % d) * kDegreesToRadians;
        return Vector3{std::cos(theta) * radius, 0.0f, std::sin(theta) * radius};
    };
    const int32_t w = heightCuts + 1;
    const float g = height / static_cast<float>(w);
    // Four corners for each side quad and six for each division's two cap triangles: 8 divisions
    // without cuts give 32 + 48 = 80 positions and 8 + 16 = 24 faces. The loops below have to fill
    // exactly these sizes.
    ArrayRef<Vector3> positions = ScriptRuntime::NewArray<Vector3>(4 * d * w + 6 * d);
    EditableMesh::FaceArray faces = ScriptRuntime::NewArray<FaceRef>(d * w + 2 * d);
    ScriptRuntime::Array<Vector3>& p = *positions.Get();
    auto lifted = [](Vector3 point, float y) { return Vector3{point.x, y, point.z}; };
    int32_t t = 0;
    int32_t f = 0;
    for (int32_t k = 0; k < w; ++k)
        for (int32_t l = 0; l < d; ++l, t += 4)
        {
            const float y0 = g * static_cast<float>(k);
            const float y1 = g * static_cast<float>(k + 1);
            // Lower and upper corner at l, then lower and upper at l + 1. At l = 0 the first
            // triangle goes up y and then towards +z, and y cross z is +x, so the side faces
            // outwards.
            p[t] = lifted(circle(l), y0);
            p[t + 1] = lifted(circle(l), y1);
            p[t + 2] = lifted(circle(l + 1), y0);
            p[t + 3] = lifted(circle(l + 1), y1);
            (*faces.Get())[f++] = EditableFace::New(IndexArray({t, t + 1, t + 2, t + 1, t + 3, t + 2}), EditableMeshMaterials::defaultMaterial(), UVSettings::New(),
                                                    smoothing, -1, -1, false);
        }
    for (int32_t j = 0; j < d; ++j)
    {
        // The caps follow all the side corners. In the face array the bottom triangles come first,
        // from d * w, and the top ones d places later.
        const int32_t base = 4 * d * w + 6 * j;
        p[base] = circle(j);
        p[base + 1] = Vector3{0, 0, 0};
        p[base + 2] = circle(j + 1);
        p[base + 3] = lifted(circle(j), height);
        p[base + 4] = Vector3{0, height, 0};
        p[base + 5] = lifted(circle(j + 1), height);
        (*faces.Get())[d * w + j] = EditableFace::New(IndexArray({base + 2, base + 1, base}));
        (*faces.Get())[d * w + d + j] = EditableFace::New(IndexArray({base + 3, base + 4, base + 5}));
    }
    return Named(EditableMesh::CreateWithPositionsFaces(positions, faces), kCylinderName);
}

MeshShapeGenerator::MeshRef MeshShapeGenerator::CreateCone(int32_t axisDivisions, float radius, float height)
{
    const int32_t n = axisDivisions;
    // Point n falls back onto point 0, which closes the ring exactly. Unlike the cylinder, the
    // cone uses the division count as given, even when it is odd.
    auto circle = [&](int32_t i) { return AtHeight(MeshMath::PointOnCircle(radius, 360.0f / static_cast<float>(n) * static_cast<float>(i % n), Vector2{0, 0}), 0.0f); };
    std::vector<Vector3> positions;
    std::vector<FaceRef> faces;
    for (int32_t j = 0; j < n; ++j)
    {
        // Taken before the insertion, so it is the index of the first of this division's six
        // corners.
        const int32_t o = static_cast<int32_t>(positions.size());
        // The two rim points are stored twice, once for the sloping side and once for the bottom,
        // so that the two faces share no vertex. Three divisions give 18 positions and 6 faces.
        positions.insert(positions.end(), {circle(j), circle(j + 1), Vector3::up() * height, circle(j), circle(j + 1), Vector3{0, 0, 0}});
        faces.push_back(EditableFace::New(IndexArray({o + 2, o + 1, o})));
        faces.push_back(EditableFace::New(IndexArray({o + 3, o + 4, o + 5})));
    }
    return Named(EditableMesh::CreateWithPositionsFaces(ToArray(positions), ToArray(faces)), kConeName);
}

MeshShapeGenerator::MeshRef MeshShapeGenerator::CreatePipe(int32_t axisDivisions, int32_t heightCuts, float radius, float height, float thickness)
{
    const int32_t n = axisDivisions;
    // In degrees. Wrapping the index makes the last quad of each ring end where the first begins.
    auto angle = [&](int32_t i) { return 360.0f / static_cast<float>(n) * static_cast<float>(i % n); };
    auto outer = [&](int32_t i, float y) { return AtHeight(MeshMath::PointOnCircle(radius, angle(i), Vector2{0, 0}), y); };
    auto inner = [&](int32_t i, float y) { return AtHeight(MeshMath::PointOnCircle(radius - thickness, angle(i), Vector2{0, 0}), y); };
    std::vector<Vector3> quads;
    const float v = height / static_cast<float>(heightCuts + 1);
    for (int32_t j = 0; j <= heightCuts; ++j)
    {
        const float y0 = v * static_cast<float>(j);
        const float y1 = v * static_cast<float>(j + 1);
        for (int32_t k = 0; k < n; ++k)
        {
            // The outer wall starts at k + 1 and the inner wall at k. This reversal makes the two
            // walls face opposite ways, away from the material between them.
            quads.insert(quads.end(), {outer(k + 1, y0), outer(k, y0), outer(k + 1, y1), outer(k, y1)});
            quads.insert(quads.end(), {inner(k, y0), inner(k + 1, y0), inner(k, y1), inner(k + 1, y1)});
        }
    }
    // Rings that join the two walls at the bottom and the top, with the order along the circle
    // reversed between them. With 4 divisions and 1 cut there are 16 wall quads and 8 ring quads.
    for (int32_t j = 0; j < n; ++j)
    {
        quads.insert(quads.end(), {outer(j, 0), outer(j + 1, 0), inner(j, 0), inner(j + 1, 0)});
        quads.insert(quads.end(), {outer(j + 1, height), outer(j, height), inner(j + 1, height), inner(j, height)});
    }
    return Named(EditableMesh::CreateWithQuads(ToArray(quads)), kPipeName);
}

MeshShapeGenerator::MeshRef MeshShapeGenerator::CreateArch(int32_t radialCuts, bool insideFaces, bool outsideFaces, bool frontFaces, bool backFaces, bool endCaps,
                                                           float angle, float radius, float width, float depth)
{
    // The cuts count points along the arc, so 5 cuts make 4 segments. With one cut or fewer
    // neither loop runs, and the division by n in point is never reached.
    const int32_t n = radialCuts - 1;
    auto point = [&](float r, int32_t i, float z) {
        // The index is not wrapped as in the pipe, because an arch of less than a full circle must
        // keep its last point apart from its first.
        const Vector2 c = MeshMath::PointOnCircle(r, angle / static_cast<float>(n) * static_cast<float>(i), Vector2{0, 0});
        return Vector3{c.x, c.y, z};
    };
    auto p = [&](int32_t i, float z) { return point(radius, i, z); };
    auto q = [&](int32_t i, float z) { return point(radius - width, i, z); };
    std::vector<Vector3> quads;
    for (int32_t s = 1; s <= n; ++s)
    {
        if (outsideFaces)
            quads.insert(quads.end(), {p(s - 1, 0), p(s, 0), p(s - 1, depth), p(s, depth)});
        if (insideFaces)
            quads.insert(quads.end(), {q(s, 0), q(s - 1, 0), q(s, depth), q(s - 1, depth)});
        // Only an open arch has ends. The first segment adds the cap at angle zero and the last
        // one the cap at the full angle; with a single segment both are added in the same pass.
        // Four segments with inside and outside faces give 8 quads at 360 degrees and 10 at 180.
        if (angle < 360.0f && endCaps)
        {
            if (s == 1)
                quads.insert(quads.end(), {p(0, depth), q(0, depth), p(0, 0), q(0, 0)});
            if (s == n)
                quads.insert(quads.end(), {q(n, depth), p(n, depth), q(n, 0), p(n, 0)});
        }
    }
    // A second loop, so the front and back quads follow all the others in the face order.
    for (int32_t l = 0; l < n; ++l)
    {
        if (frontFaces)
            quads.insert(quads.end(), {p(l, depth), p(l + 1, depth), q(l, depth), q(l + 1, depth)});
        if (backFaces)
            quads.insert(quads.end(), {p(l + 1, 0), p(l, 0), q(l + 1, 0), q(l, 0)});
    }
    return Named(EditableMesh::CreateWithQuads(ToArray(quads)), kArchName);
}

MeshShapeGenerator::MeshRef MeshShapeGenerator::CreateTorus(int32_t rows, int32_t columns, bool smooth, float outerRadius, float innerRadius,
                                                            float horizontalCircumference, float verticalCircumference)
{
    using NuvroEngine::Mathf;
    // Counts of points, one more than the segments. The lower limit of 4 means at least three
    // segments: 2 rows become 3 points and are raised to 4.
    const int32_t a = Mathf::Clamp(rows + 1, 4, 128);
    const int32_t c = Mathf::Clamp(columns + 1, 4, 128);
    const float outer = Mathf::Clamp(outerRadius, 0.01f, 2048.0f);
    // Clamped against the already clamped outer radius, so the offset below cannot turn negative.
    // An outer radius of 2 with an inner one of 5 gives an inner radius of 2 and an offset of 0.
    const float inner = Mathf::Clamp(innerRadius, 0.01f, outer);
    const float horizontal = Mathf::Clamp(horizontalCircumference, 0.01f, 360.0f);
    const float vertical = Mathf::Clamp(verticalCircumference, 0.01f, 360.0f);
    // Distance from the y axis to the centre of the tube; adding the tube's radius gives the outer
    // radius again.
    const float offset = outer - inner;
    std::vector<Vector3> positions;
    ArrayRef<Vector3> previous = GetCirclePoints(a, inner, vertical, Quaternion::Euler(Vector3{0, 0, 0}), offset);
    for (int32_t i = 1; i < c; ++i)
    {
        // Each strip stores its own copy of both its rings, so neighbouring strips share no
        // vertex. The second ring is reused as the next strip's first, so their edges coincide
        // exactly.
        positions.insert(positions.end(), previous->begin(), previous->end());
        ArrayRef<Vector3> ring = GetCirclePoints(a, inner, vertical, Quaternion::Euler(Vector3::up() * (horizontal * static_cast<float>(i) / static_cast<float>(c - 1))), offset);
        positions.insert(positions.end(), ring->begin(), ring->end());
        previous = ring;
    }
    std::vector<FaceRef> faces;
    for (int32_t pair = 0; pair <= c - 2; ++pair)
    {
        // A ring holds 2 * (a - 1) points and a strip two rings. With a = 4, strip 1 starts at 12.
        const int32_t b = pair * 4 * (a - 1);
        for (int32_t t = 0; t <= a - 2; ++t)
        {
            const int32_t a0 = b + 2 * t;
            const int32_t a1 = a0 + 1;
            // The same segment on the strip's second ring, one ring length further on. With a = 4,
            // pair = 1 and t = 2, a0 is 16 and b0 is 22.
            const int32_t b0 = b + 2 * (a - 1) + 2 * t;
            const int32_t b1 = b0 + 1;
            FaceRef face = EditableFace::New(IndexArray({a0, b0, a1, b0, b1, a1}));
            face->smoothingGroup = smooth ? 1 : -1;
            face->customUV = true;
            faces.push_back(std::move(face));
        }
    }
    return Named(EditableMesh::CreateWithPositionsFaces(ToArray(positions), ToArray(faces)), kTorusName);
}

ArrayRef<Vector3> MeshShapeGenerator::GetCirclePoints(int32_t segments, float radius, float circumference, Quaternion rotation, float offset)
{
    // The argument counts points, and there is one segment fewer between them. At least two are
    // needed, since the first pair is written unconditionally; CreateTorus passes four or more.
    const int32_t k = segments - 1;
    auto placed = [&](int32_t i) {
        const float theta = static_cast<float>(i) / static_cast<float>(k) * circumference * kDegreesToRadians;
        // The offset is added before the rotation, so a turn about y swings the whole circle
        // around the axis instead of spinning it in place.
        return Quaternion::op_Multiply(rotation, Vector3{std::cos(theta) * radius, std::sin(theta) * radius, 0.0f} + Vector3::right() * offset);
    };
    ArrayRef<Vector3> points = ScriptRuntime::NewArray<Vector3>(2 * segments - 2);
    ScriptRuntime::Array<Vector3>& out = *points.Get();
    out[0] = placed(0);
    out[1] = placed(1);
    for (int32_t i = 2; i <= segments - 1; ++i)
    {
        // Each pair starts with a copy of the previous pair's end. For 3 points over 180 degrees
        // the result is the points at 0, 90, 90 and 180 degrees.
        out[2 * i - 2] = out[2 * i - 3];
        out[2 * i - 1] = placed(i);
    }
    return points;
}
} // namespace Nuvro::MeshBuilding
