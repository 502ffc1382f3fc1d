// Picking on the editable mesh of a game object: face raycasts with their culling and
// limits, the triangle tests and segment distances, edges under a screen point (over a
// camera whose projection the test gives), and occlusion.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshEngineTestSupport.h"
#include "ScriptApi/MeshBuilding/Geometry/MeshMath.h"
#include "ScriptApi/MeshBuilding/Picking/MeshPicking.h"
#include "ScriptApi/MeshBuilding/Shapes/MeshShapeGenerator.h"

namespace
{
namespace Script = NuvroEngine;
using namespace Nuvro::MeshBuilding;
using namespace Nuvro::MeshBuilding::TestSupport;
using Script::Ray;
using Script::Vector2;
using Script::Vector3;
using ScriptRuntime::Ref;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

class MeshBuildingPickingTest : public MeshBuildingEngineTest
{
protected:
    // The unit quad at z = 0 whose triangles face -z.
    Ref<EditableMesh> Quad()
    {
        EditableMesh::FaceArray faces = ScriptRuntime::NewArray<Ref<EditableFace>>(1);
        (*faces.Get())[0] = EditableFace::New(Ints({0, 2, 1, 0, 3, 2}));
        return Keep(EditableMesh::CreateWithPositionsFaces(Positions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), faces));
    }
};

TEST_F(MeshBuildingPickingTest, FaceRaycastCullsByFacingAndStopsAtTheLimit)
{
    Ref<EditableMesh> quad = Quad();
    const Ray ray = Ray::New(Vector3{0.25f, 0.75f, -1}, Vector3{0, 0, 1});
    MeshPicking::HitRef hit;
    ASSERT_TRUE(MeshPicking::FaceRaycast(ray, *quad.Get(), &hit, nullptr));
    EXPECT_FLOAT_EQ(1.0f, hit->distance);
    EXPECT_EQ((Vector3{0.25f, 0.75f, 0}), hit->point);
    EXPECT_EQ((Vector3{0, 0, -1}), hit->normal);
    EXPECT_EQ(0, hit->face);

    EXPECT_FALSE(MeshPicking::FaceRaycast(ray, *quad.Get(), &hit, CullingMode::CullFront, nullptr, kInfinity));
    EXPECT_EQ(-1, hit->face);
    EXPECT_EQ(kInfinity, hit->distance);
    EXPECT_EQ((Vector3{0, 0, 0}), hit->normal);
    EXPECT_FALSE(MeshPicking::FaceRaycast(ray, *quad.Get(), &hit, CullingMode::CullBack, nullptr, 0.5f)) << "beyond the limit";
    EXPECT_TRUE(MeshPicking::FaceRaycast(ray, *quad.Get(), &hit, CullingMode::CullNone, nullptr, 1.0f)) << "at the limit";

    MeshPicking::FaceSet ignore = ScriptRuntime::New<System::Collections::Generic::List<Ref<EditableFace>>>();
    ignore->Add((*quad->faces().Get())[0]);
    EXPECT_FALSE(MeshPicking::FaceRaycast(ray, *quad.Get(), &hit, ignore)) << "an ignored face";

    // The ray goes into the object's local space: moved and scaled, the hit is at the local
    // distance.
    quad->transform()->set_position(Vector3{0, 0, 3});
    quad->transform()->set_localScale(Vector3{2, 2, 2});
    ASSERT_TRUE(MeshPicking::FaceRaycast(Ray::New(Vector3{0.5f, 1.5f, -1}, Vector3{0, 0, 1}), *quad.Get(), &hit, nullptr));
    EXPECT_FLOAT_EQ(2.0f, hit->distance);
    EXPECT_NEAR(0.25f, hit->point.x, 1e-6f);
    EXPECT_NEAR(0.75f, hit->point.y, 1e-6f);
}

TEST_F(MeshBuildingPickingTest, RaycastAllRecordsEveryCountedTriangle)
{
    Ref<EditableMesh> quad = Quad();
    ListRef<MeshPicking::HitRef> hits;
    const struct
    {
        CullingMode culling;
        Vector3 from, along;
        int32_t count;
    } cases[] = {
        {CullingMode::CullNone, {0.25f, 0.75f, -1}, {0, 0, 1}, 1},   // one triangle holds the point
        {CullingMode::CullBack, {0.25f, 0.75f, -1}, {0, 0, 1}, 1},   // its front
        {CullingMode::CullFront, {0.25f, 0.75f, -1}, {0, 0, 1}, 0},
        {CullingMode::CullFront, {0.25f, 0.75f, 1}, {0, 0, -1}, 1},  // its back
        {CullingMode::CullNone, {0.5f, 0.5f, -1}, {0, 0, 1}, 2},     // on the diagonal: both triangles
        {static_cast<CullingMode>(7), {0.25f, 0.75f, -1}, {0, 0, 1}, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.count > 0, MeshPicking::FaceRaycastAll(Ray::New(c.from, c.along), *quad.Get(), &hits, c.culling, nullptr)) << int(c.culling);
        ASSERT_NE(nullptr, hits.Get());
        EXPECT_EQ(c.count, hits->Count()) << int(c.culling) << " from z " << c.from.z;
    }
}

TEST_F(MeshBuildingPickingTest, TriangleTestsAndSegmentDistances)
{
    const Vector3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
    float distance = 7;
    Vector3 point{7, 7, 7};
    // In the triangle's plane: both tests refuse.
    const Ray flat = Ray::New(Vector3{-1, 0.25f, 0}, Vector3{1, 0, 0});
    EXPECT_FALSE(MeshMath::RayIntersectsTriangle(flat, a, b, c, &distance, &point));
    EXPECT_EQ(0.0f, distance);
    Vector3 normal;
    EXPECT_FALSE(MeshMath::RayIntersectsTriangleCulled(flat.origin(), flat.direction(), a, b, c, &distance, &normal));
    // Behind the origin: the one-sided test still answers, with a negative distance.
    const Ray away = Ray::New(Vector3{0.25f, 0.25f, 1}, Vector3{0, 0, 1});
    EXPECT_FALSE(MeshMath::RayIntersectsTriangle(away, a, b, c, &distance, &point));
    ASSERT_TRUE(MeshMath::RayIntersectsTriangleCulled(Vector3{0.25f, 0.25f, 1}, Vector3{0, 0, -1}, a, b, c, &distance, &normal)) << "facing the ray";
    EXPECT_FLOAT_EQ(1.0f, distance);
    EXPECT_FALSE(MeshMath::RayIntersectsTriangleCulled(Vector3{0.25f, 0.25f, 1}, Vector3{0, 0, -1}, a, c, b, &distance, &normal)) << "its back";
    ASSERT_TRUE(MeshMath::RayIntersectsTriangleCulled(Vector3{0.25f, 0.25f, 1}, Vector3{0, 0, 1}, a, c, b, &distance, &normal)) << "behind the origin";
    EXPECT_FLOAT_EQ(-1.0f, distance);
    EXPECT_EQ((Vector3{0, 0, -1}), normal);

    EXPECT_FLOAT_EQ(5.0f, MeshMath::DistancePointLineSegment(Vector2{3, 4}, Vector2{0, 0}, Vector2{0, 0})) << "a segment of one point";
    EXPECT_FLOAT_EQ(1.0f, MeshMath::DistancePointLineSegment(Vector2{3, 0}, Vector2{0, 0}, Vector2{2, 0})) << "beyond the end";
    EXPECT_FLOAT_EQ(2.0f, MeshMath::DistancePointLineSegment(Vector2{-2, 0}, Vector2{0, 0}, Vector2{2, 0})) << "before the start";
    EXPECT_FLOAT_EQ(3.0f, MeshMath::DistancePointLineSegment(Vector3{1, 3, 0}, Vector3{0, 0, 0}, Vector3{2, 0, 0})) << "beside the middle";
}

TEST_F(MeshBuildingPickingTest, MeshRaycastTakesTheFirstTriangleInListOrder)
{
    ArrayRef<Vector3> positions = Positions({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}});
    // The far triangle is listed first; both face the ray.
    MeshPicking::HitRef hit;
    ASSERT_TRUE(MeshPicking::MeshRaycast(Ray::New(Vector3{0.25f, 0.25f, -1}, Vector3{0, 0, 1}), positions, Ints({3, 4, 5, 0, 1, 2}), &hit));
    EXPECT_EQ(0, hit->face);
    EXPECT_FLOAT_EQ(2.0f, hit->distance);
    EXPECT_FALSE(MeshPicking::MeshRaycast(Ray::New(Vector3{5, 5, -1}, Vector3{0, 0, 1}), positions, Ints({0, 1, 2}), &hit));
    EXPECT_EQ(-1, hit->face);
    EXPECT_EQ(kInfinity, hit->distance);
}

TEST_F(MeshBuildingPickingTest, EdgesNearTheScreenPointOnScreenAndInFront)
{
    // The camera draws x and y as pixels, z + 10 as the depth, on a 100 x 100 screen.
    m_Fakes->Add<void(ScriptRuntime::Object*, const Vector3f*, int32_t, Vector3f*)>(
        "NuvroEngine.Camera::WorldToScreenPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
        [](ScriptRuntime::Object*, const Vector3f* world, int32_t, Vector3f* screen) {
            const Vector3 point = *reinterpret_cast<const Vector3*>(world);
            *reinterpret_cast<Vector3*>(screen) = Vector3{point.x, point.y, point.z + 10};
        });
    m_Fakes->Add<int32_t()>("NuvroEngine.Screen::get_width()", [] { return 100; });
    m_Fakes->Add<int32_t()>("NuvroEngine.Screen::get_height()", [] { return 100; });
    Ref<Script::Camera> camera = Script::NewFakeEngineObject<Script::Camera>();
    ArrayRef<Vector3> positions = Positions({{10, 10, 0}, {90, 10, 0}, {10, 35, 0}, {90, 35, 0}, {10, 12, -20}, {90, 12, -20}, {10, 14, 0}, {190, 14, 0}});
    auto edges = [](std::initializer_list<std::pair<int32_t, int32_t>> pairs) {
        ArrayRef<Ref<Edge>> made = ScriptRuntime::NewArray<Ref<Edge>>(static_cast<int32_t>(pairs.size()));
        int32_t i = 0;
        for (const auto& [x, y] : pairs)
            (*made.Get())[i++] = Edge::New(x, y);
        return made;
    };
    const Vector2 point{50, 10};
    Ref<Edge> picked;
    const struct
    {
        ArrayRef<Ref<Edge>> edges;
        int32_t expected;  // the position in the array, or -1
        const char* what;
    } cases[] = {
        {edges({{2, 3}}), -1, "25 pixels away, the only edge"},
        {edges({{2, 3}, {0, 1}}), 1, "on the line"},
        {edges({{4, 5}}), -1, "behind the camera"},
        {edges({{6, 7}}), -1, "an end off screen"},
        {edges({{0, 1}, {1, 0}}), 0, "a tie keeps the earlier"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.expected >= 0, MeshPicking::EdgeRaycast(*camera.Get(), c.edges, positions, point, &picked)) << c.what;
        EXPECT_EQ(c.expected >= 0 ? (*c.edges.Get())[c.expected].Get() : nullptr, picked.Get()) << c.what;
    }
    EXPECT_FLOAT_EQ(2.0f, MeshPicking::DistanceToLine(*camera.Get(), Vector2{50, 14}, Vector3{0, 12, 0}, Vector3{100, 12, 0}));
}

TEST_F(MeshBuildingPickingTest, OcclusionByTheMeshItself)
{
    Ref<EditableMesh> cube = Keep(MeshShapeGenerator::CreateCube(Vector3{2, 2, 2}));
    const Vector3 eye{0, 0, -10};
    // A corner seen from outside: its own faces do not hide it.
    EXPECT_FALSE(MeshPickingDetail::IsOccludedFrom(eye, *cube.Get(), Vector3{1, 1, -1}));
    // The far side is behind the near one.
    EXPECT_TRUE(MeshPickingDetail::IsOccludedFrom(eye, *cube.Get(), Vector3{0, 0, 1}));
    // Scaled down, the near face is still between: the way to the eye is measured in the
    // mesh's units.
    cube->transform()->set_localScale(Vector3{0.1f, 0.1f, 0.1f});
    EXPECT_TRUE(MeshPickingDetail::IsOccludedFrom(Vector3{0, 0, -0.5f}, *cube.Get(), Vector3{0, 0, 0.1f}));
    // Scaled up, with the eye inside, the face behind the eye does not count.
    cube->transform()->set_localScale(Vector3{10, 10, 10});
    EXPECT_FALSE(MeshPickingDetail::IsOccludedFrom(Vector3{0, 0, -5}, *cube.Get(), Vector3{0, 0, 10}));
}
} // namespace
