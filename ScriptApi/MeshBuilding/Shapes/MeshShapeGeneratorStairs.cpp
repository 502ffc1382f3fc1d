// The stair generators: straight stairs of risers and treads with optional side and back
// walls, stairs winding about the y axis, and straight stairs built of quads alone.

#include <cmath>
#include <utility>
#include <vector>

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/MeshBuilding/Shapes/MeshShapeGenerator.h"
#include "ScriptApi/MeshBuilding/Shapes/ShapeBuilding.h"

namespace Nuvro::MeshBuilding
{
using NuvroEngine::Vector3;

using namespace ShapeBuilding;

namespace
{
using FaceRef = ScriptRuntime::Ref<EditableFace>;

MeshShapeGenerator::MeshRef NamedStairs(MeshShapeGenerator::MeshRef mesh)
{
    return Named(std::move(mesh), MeshShapeGenerator::kStairsName);
}

// The share s / n of a total, the quotient taken first.
float Share(float total, int32_t s, int32_t n)
{
    return total * (static_cast<float>(s) / static_cast<float>(n));
}
} // namespace

MeshShapeGenerator::MeshRef MeshShapeGenerator::CreateStairs(int32_t steps, bool buildSides, float width, float height, float depth)
{
    const int32_t n = steps;
    auto y = [&](int32_t s) { return Share(height, s, n); };
    auto z = [&](int32_t s) { return Share(depth, s, n); };
    std::vector<Vector3> positions;
    std::vector<FaceRef> faces;
    for (int32_t s = 0; s < n; ++s)
    {
        const int32_t b = 8 * s;
        positions.insert(positions.end(), {{width, y(s), z(s)}, {0, y(s), z(s)}, {width, y(s + 1), z(s)}, {0, y(s + 1), z(s)}, {width, y(s + 1), z(s)},
                                           {0, y(s + 1), z(s)}, {width, y(s + 1), z(s + 1)}, {0, y(s + 1), z(s + 1)}});
        faces.push_back(FaceOf({b, b + 1, b + 2, b + 1, b + 3, b + 2}));
        faces.push_back(FaceOf({b + 4, b + 5, b + 6, b + 5, b + 7, b + 6}));
    }
    if (buildSides)
    {
        int32_t v = 8 * n;
        for (int32_t wall = 0; wall < 2; ++wall)
        {
            const float x = wall == 0 ? 0.0f : width;
            for (int32_t s = 0; s < n; ++s)
            {
                const int32_t m = s > 1 ? s : 1;
                positions.insert(positions.end(), {{x, 0, z(s)}, {x, 0, z(s + 1)}, {x, y(m), z(s)}, {x, y(s + 1), z(s + 1)}});
                FaceRef quad = wall == 0 ? FaceOf({v, v + 1, v + 2, v + 1, v + 3, v + 2}) : FaceOf({v + 2, v + 1, v, v + 2, v + 3, v + 1});
                quad->uvGroup = wall + 1;
                faces.push_back(std::move(quad));
                if (s >= 1)
                {
                    positions.insert(positions.end(), {{x, y(s), z(s)}, {x, y(s + 1), z(s)}, {x, y(s + 1), z(s + 1)}});
                    FaceRef triangle = wall == 0 ? FaceOf({v + 6, v + 5, v + 4}) : FaceOf({v + 4, v + 5, v + 6});
                    triangle->uvGroup = wall + 1;
                    faces.push_back(std::move(triangle));
                }
                v += s == 0 ? 4 : 7;
            }
        }
        positions.insert(positions.end(), {{0, 0, depth}, {width, 0, depth}, {0, height, depth}, {width, height, depth}});
        faces.push_back(FaceOf({v, v + 1, v + 2, v + 1, v + 3, v + 2}));
    }
    return NamedStairs(EditableMesh::CreateWithPositionsFaces(ToArray(positions), ToArray(faces)));
}

MeshShapeGenerator::MeshRef MeshShapeGenerator::CreateCurvedStairs(int32_t steps, bool buildSides, float stairWidth, float height, float innerRadius, float circumference)
{
    const int32_t n = steps;
    const float a = std::fabs(circumference) * 0.017453292f;
    const float ro = stairWidth + innerRadius;
    const bool thin = innerRadius < NuvroEngine::Mathf::Epsilon;
    auto y = [&](int32_t s) { return Share(height, s, n); };
    auto theta = [&](int32_t s) { return a * static_cast<float>(s) / static_cast<float>(n); };
    auto at = [](float angle, float r, float h) { return Vector3{-std::cos(angle) * r, h, std::sin(angle) * r}; };
    std::vector<Vector3> positions;
    std::vector<FaceRef> faces;
    int32_t u = 0;
    for (int32_t s = 0; s < n; ++s)
    {
        const float t0 = theta(s);
        const float t1 = theta(s + 1);
        positions.insert(positions.end(), {at(t0, innerRadius, y(s)), at(t0, ro, y(s)), at(t0, innerRadius, y(s + 1)), at(t0, ro, y(s + 1)),
                                           at(t0, innerRadius, y(s + 1)), at(t0, ro, y(s + 1)), at(t1, ro, y(s + 1))});
        if (!thin)
            positions.push_back(at(t1, innerRadius, y(s + 1)));
        faces.push_back(FaceOf({u, u + 1, u + 2, u + 1, u + 3, u + 2}));
        FaceRef tread = thin ? FaceOf({u + 4, u + 5, u + 6}) : FaceOf({u + 4, u + 5, u + 6, u + 4, u + 6, u + 7});
        float rotation = std::fmod((t0 + t1) * -0.5f * 57.29578f, 360.0f);
        if (rotation < 0.0f)
            rotation += 360.0f;
        tread->uv->rotation = rotation;
        faces.push_back(std::move(tread));
        u += thin ? 7 : 8;
    }
    if (buildSides)
    {
        for (int32_t k = thin ? 1 : 0; k < 2; ++k)
        {
            const float r = k == 0 ? innerRadius : ro;
            for (int32_t s = 0; s < n; ++s)
            {
                const float t0 = theta(s);
                const float t1 = theta(s + 1);
                const int32_t m = s > 1 ? s : 1;
                positions.insert(positions.end(), {at(t0, r, 0), at(t1, r, 0), at(t0, r, y(m)), at(t1, r, y(s + 1))});
                FaceRef quad = k == 1 ? FaceOf({u, u + 1, u + 2, u + 1, u + 3, u + 2}) : FaceOf({u + 2, u + 1, u, u + 2, u + 3, u + 1});
                quad->smoothingGroup = k + 1;
                if (s >= 1)
                    quad->uvGroup = n * k + s;
                faces.push_back(std::move(quad));
                if (s >= 1)
                {
                    positions.insert(positions.end(), {at(t0, r, y(s)), at(t1, r, y(s + 1)), at(t0, r, y(s + 1))});
                    FaceRef triangle = k == 1 ? FaceOf({u + 4, u + 5, u + 6}) : FaceOf({u + 6, u + 5, u + 4});
                    triangle->smoothingGroup = k + 1;
                    triangle->uvGroup = n * k + s;
                    faces.push_back(std::move(triangle));
                }
                u += s == 0 ? 4 : 7;
            }
        }
        positions.insert(positions.end(), {at(a, innerRadius, 0), at(a, ro, 0), at(a, innerRadius, height), at(a, ro, height)});
        faces.push_back(FaceOf({u + 2, u + 1, u, u + 2, u + 3, u + 1}));
    }
    if (circumference < 0.0f)
    {
        for (Vector3& position : positions)
            position.x = -position.x;
        for (const FaceRef& face : faces)
            face->ReverseIndexes();
    }
    return NamedStairs(EditableMesh::CreateWithPositionsFaces(ToArray(positions), ToArray(faces)));
}

MeshShapeGenerator::MeshRef MeshShapeGenerator::CreateBlockStairs(int32_t steps, bool sidesToFloor, bool addBack, bool omitSides, float width, float height, float depth)
{
    const int32_t n = steps;
    const float h = width * 0.5f;
    std::vector<Vector3> positions;
    for (int32_t s = 0; s < n; ++s)
    {
        const float y0 = height / static_cast<float>(n) * static_cast<float>(s);
        const float y1 = height / static_cast<float>(n) + y0;
        const float z0 = depth / static_cast<float>(n) * static_cast<float>(s);
        const float z1 = depth / static_cast<float>(n) + z0;
        positions.insert(positions.end(), {{h, y0, z0}, {-h, y0, z0}, {h, y1, z0}, {-h, y1, z0}, {h, y1, z0}, {-h, y1, z0}, {h, y1, z1}, {-h, y1, z1}});
        if (!omitSides)
        {
            const float yb = sidesToFloor ? 0.0f : y0;
            positions.insert(positions.end(), {{h, yb, z1}, {h, yb, z0}, {h, y1, z1}, {h, y1, z0}, {-h, yb, z0}, {-h, yb, z1}, {-h, y1, z0}, {-h, y1, z1}});
        }
    }
    if (addBack)
        positions.insert(positions.end(), {{-h, 0, depth}, {h, 0, depth}, {-h, height, depth}, {h, height, depth}});
    return NamedStairs(EditableMesh::CreateWithQuads(ToArray(positions)));
}
} // namespace Nuvro::MeshBuilding
