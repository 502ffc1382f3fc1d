#include "Tools/NuvroPack/PrimitiveMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// Each primitive's extent about the origin, and its face area: what a wrong radius, a
// missing cap or a strip of lost triangles changes.
TEST(PrimitiveMeshes, EachPrimitiveHasItsSizeAndClosedAreaWithOutwardWinding)
{
    constexpr float kPi = 3.14159265f;
    const struct
    {
        const char* mesh;
        const char* resource;
        Vector3f extent;
        float area;     // of the true shape; the mesh's triangles come within a few percent
        float tolerance;
    } cases[] = {
        {"Sphere", "New-Sphere.fbx", {0.5f, 0.5f, 0.5f}, 4 * kPi * 0.25f, 0.02f},
        {"Capsule", "New-Capsule.fbx", {0.5f, 1.0f, 0.5f}, 4 * kPi * 0.25f + 2 * kPi * 0.5f, 0.02f},
        {"Cylinder", "New-Cylinder.fbx", {0.5f, 1.0f, 0.5f}, 2 * kPi * 0.5f * 2 + 2 * kPi * 0.25f, 0.02f},
        {"Cube", "Cube.fbx", {0.5f, 0.5f, 0.5f}, 6.0f, 1e-5f},
        {"Plane", "New-Plane.fbx", {5.0f, 0.0f, 5.0f}, 100.0f, 1e-5f},
        {"Quad", "Quad.fbx", {0.5f, 0.5f, 0.0f}, 1.0f, 1e-5f},
    };
    static_assert(std::size(cases) == kPrimitiveMeshCount);
    for (int type = 0; type < kPrimitiveMeshCount; ++type)
    {
        const auto& c = cases[type];
        SCOPED_TRACE(c.mesh);
        EXPECT_STREQ(GetPrimitiveMeshInfo(type).meshName, c.mesh);
        EXPECT_STREQ(GetPrimitiveMeshInfo(type).resourceName, c.resource);

        const PrimitiveMeshGeometry mesh = BuildPrimitiveMeshGeometry(type);
        ASSERT_FALSE(mesh.positions.empty());
        ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
        ASSERT_EQ(mesh.uvs.size(), mesh.positions.size());
        ASSERT_LE(mesh.positions.size(), 0x10000u);
        ASSERT_EQ(mesh.indices.size() % 3, 0u);
        ASSERT_LT(*std::max_element(mesh.indices.begin(), mesh.indices.end()), mesh.positions.size());

        Vector3f largest(0, 0, 0);
        for (size_t i = 0; i < mesh.positions.size(); ++i)
        {
            largest = Vector3f(std::max(largest.x, std::fabs(mesh.positions[i].x)), std::max(largest.y, std::fabs(mesh.positions[i].y)),
                               std::max(largest.z, std::fabs(mesh.positions[i].z)));
            EXPECT_NEAR(Magnitude(mesh.normals[i]), 1.0f, 1e-5f) << i;
            EXPECT_TRUE(mesh.uvs[i].x >= 0 && mesh.uvs[i].x <= 1 && mesh.uvs[i].y >= 0 && mesh.uvs[i].y <= 1) << i;
        }
        EXPECT_NEAR(largest.x, c.extent.x, 1e-5f);
        EXPECT_NEAR(largest.y, c.extent.y, 1e-5f);
        EXPECT_NEAR(largest.z, c.extent.z, 1e-5f);

        // Clockwise seen from outside, as the scene cube's faces: the cross product of a
        // triangle's first two edges points the way its vertices' normals do.
        float area = 0.0f;
        int inward = 0;
        for (size_t t = 0; t < mesh.indices.size(); t += 3)
        {
            const Vector3f& a = mesh.positions[mesh.indices[t]];
            const Vector3f& b = mesh.positions[mesh.indices[t + 1]];
            const Vector3f& d = mesh.positions[mesh.indices[t + 2]];
            const Vector3f face = Cross(b - a, d - a);
            area += 0.5f * Magnitude(face);
            const Vector3f normal = mesh.normals[mesh.indices[t]] + mesh.normals[mesh.indices[t + 1]] + mesh.normals[mesh.indices[t + 2]];
            if (!(Dot(face, normal) > 0.0f))
                ++inward;
        }
        EXPECT_EQ(inward, 0);
        EXPECT_NEAR(area, c.area, c.area * c.tolerance);
    }
}
// The light volumes cover what they light: every face of a sphere lies at least 1 from the
// centre (a face nearer would leave lit pixels outside the volume), every face of the
// pyramid faces away from its inside, and each is wound as the other primitives are.
TEST(PrimitiveMeshes, TheLightVolumesEncloseTheirUnitShapesWithOutwardWinding)
{
    const struct
    {
        const char* resource;
        bool sphere;
        size_t triangles;
    } cases[] = {{"icosahedron.fbx", true, 20}, {"icosphere.fbx", true, 320}, {"pyramid.fbx", false, 6}};
    static_assert(std::size(cases) == kLightVolumeMeshCount);
    for (int kind = 0; kind < kLightVolumeMeshCount; ++kind)
    {
        const auto& c = cases[kind];
        SCOPED_TRACE(c.resource);
        EXPECT_STREQ(GetLightVolumeMeshInfo(kind).resourceName, c.resource);
        const PrimitiveMeshGeometry mesh = BuildLightVolumeGeometry(kind);
        ASSERT_EQ(mesh.indices.size(), c.triangles * 3);
        const Vector3f inside = c.sphere ? Vector3f(0, 0, 0) : Vector3f(0, 0, 0.5f);
        float nearest = 1e9f;
        int inward = 0;
        for (size_t t = 0; t < mesh.indices.size(); t += 3)
        {
            const Vector3f& a = mesh.positions[mesh.indices[t]];
            const Vector3f& b = mesh.positions[mesh.indices[t + 1]];
            const Vector3f& d = mesh.positions[mesh.indices[t + 2]];
            const Vector3f face = Normalize(Cross(b - a, d - a));
            if (!(Dot(face, a - inside) > 0.0f) || !(Dot(face, mesh.normals[mesh.indices[t]]) > 0.999f))
                ++inward;
            nearest = std::min(nearest, Dot(face, a));
        }
        EXPECT_EQ(inward, 0);
        if (c.sphere)
        {
            EXPECT_GE(nearest, 1.0f - 1e-5f);
        }
    }
}
} // namespace
