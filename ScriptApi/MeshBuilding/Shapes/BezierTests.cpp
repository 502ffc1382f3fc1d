// Bezier knots, the path sampling and the tube built along it.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ScriptApi/MeshBuilding/Core/EditableMeshEngineTestSupport.h"
#include "ScriptApi/MeshBuilding/Shapes/BezierMeshBuilder.h"
#include "ScriptApi/MeshBuilding/Shapes/BezierShape.h"

namespace
{
namespace Script = NuvroEngine;
using namespace Nuvro::MeshBuilding;
using namespace Nuvro::MeshBuilding::TestSupport;
using Script::Quaternion;
using Script::Vector3;
using ScriptRuntime::Ref;
using KnotList = System::Collections::Generic::List<BezierPoint>;
using RotationList = System::Collections::Generic::List<Quaternion>;

using MeshBuildingBezierTest = MeshBuildingEngineTest;

// Knots along +x, one unit apart, with handles a third of the way and a turn about z of
// 90 degrees times the knot's number.
ListRef<BezierPoint> Knots(int32_t count)
{
    ListRef<BezierPoint> knots = ScriptRuntime::New<KnotList>();
    for (int32_t i = 0; i < count; ++i)
    {
        const float x = static_cast<float>(i);
        // Both handles lie on the x axis like the knots, so the curve itself is straight and the
        // knots' rotations alone change the turn. Three knots stand at x = 0, 1 and 2 with turns
        // of 0, 90 and 180 degrees.
        knots->Add(BezierPoint{{x, 0, 0}, {x - 0.3f, 0, 0}, {x + 0.3f, 0, 0}, Quaternion::Euler(0, 0, 90.0f * x)});
    }
    return knots;
}

TEST_F(MeshBuildingBezierTest, KnotEvaluationAndEdits)
{
    const BezierPoint a{{0, 0, 0}, {0, 0, -1}, {1, 0, 0}, Quaternion::identity()};
    const BezierPoint b{{2, 0, 0}, {1, 1, 0}, {3, 0, 0}, Quaternion::identity()};
    EXPECT_EQ(a.position, BezierPoint::CubicPosition(a, b, 0));
    EXPECT_EQ(b.position, BezierPoint::CubicPosition(a, b, 1));
    EXPECT_EQ(b.position, BezierPoint::CubicPosition(a, b, 1.5f)) << "clamped";
    // The quadratic form takes its one control point from a.tangentOut: at t = 1.5 the weights are
    // 0.25, -1.5 and 2.25, so x = -1.5 * 1 + 2.25 * 2 = 3. Using b.tangentIn instead would give a
    // y of -1.5.
    EXPECT_EQ((Vector3{3, 0, 0}), BezierPoint::QuadraticPosition(a, b, 1.5f)) << "extrapolated";

    BezierPoint knot = a;
    knot.SetPosition(a.position);
    EXPECT_EQ(a.tangentIn, knot.tangentIn);
    // A move carries both handles along by the same step, here (1, 1, 1): the in handle goes from
    // (0, 0, -1) to (1, 1, 0) and the out handle from (1, 0, 0) to (2, 1, 1).
    knot.SetPosition(Vector3{1, 1, 1});
    EXPECT_EQ((Vector3{1, 1, 0}), knot.tangentIn);
    EXPECT_EQ((Vector3{2, 1, 1}), knot.tangentOut);

    struct Case
    {
        int32_t mode;
        bool outIsMaster;
        Vector3 in;
        Vector3 out;
    };
    // Mode 0 leaves both handles as they are. Mode 2 mirrors the master handle through the knot,
    // so an out handle of (1, 0, 0) puts the in handle at (-1, 0, 0). Mode 1 lets the other handle
    // keep its direction and take over the master's length.
    for (const Case& c : {Case{0, true, {0, 0, -1}, {1, 0, 0}}, Case{2, true, {-1, 0, 0}, {1, 0, 0}}, Case{2, false, {0, 0, -1}, {0, 0, 1}},
                          Case{1, true, {0, 0, -1}, {1, 0, 0}}, Case{1, false, {0, 0, -1}, {1, 0, 0}}})
    {
        BezierPoint edited{{0, 0, 0}, {0, 0, -1}, {1, 0, 0}, Quaternion::identity()};
        // Both handles start with length 1, where mode 1 would change nothing. Stretching one to 3
        // makes the copied length visible in either direction.
        if (c.mode == 1)
            edited.tangentOut = Vector3{3, 0, 0};
        edited.EnforceTangentMode(c.outIsMaster, c.mode);
        // For mode 1 the expected handles depend on the master: with the out handle leading, the
        // in handle grows to (0, 0, -3); with the in handle leading, the out handle shrinks back
        // to (1, 0, 0).
        const Vector3 expectedOut = c.mode == 1 ? (c.outIsMaster ? Vector3{3, 0, 0} : Vector3{1, 0, 0}) : c.out;
        const Vector3 expectedIn = c.mode == 1 && c.outIsMaster ? Vector3{0, 0, -3} : c.in;
        EXPECT_EQ(expectedIn, edited.tangentIn) << c.mode << " " << c.outIsMaster;
        EXPECT_EQ(expectedOut, edited.tangentOut) << c.mode << " " << c.outIsMaster;
    }
}

TEST_F(MeshBuildingBezierTest, SamplesAndRotationsPerSpan)
{
    struct Case
    {
        int32_t knots;
        int32_t perSpan;
        bool closed;
        int32_t samples;
        std::vector<float> firstSpanTurns;  // degrees about z of the first span's rotations
    };
    // An open path has perSpan samples for each span plus the end knot, so three knots at 4 give 2
    // * 4 + 1 = 9. A closed one has as many spans as knots and no extra end, so 3 * 2 = 6. A
    // perSpan of 0 counts as 1, and a single knot has no span to sample. The turn reaches the next
    // knot's angle at the span's last sample: the lone span with five samples steps by 90 / 4
    // degrees, the first of two spans with four samples by 90 / 3.
    for (const Case& c : {Case{2, 4, false, 5, {0, 22.5f, 45, 67.5f, 90}}, Case{3, 4, false, 9, {0, 30, 60, 90}}, Case{3, 2, true, 6, {0, 90}},
                          Case{3, 1, false, 3, {0}}, Case{3, 0, false, 3, {0}}, Case{1, 4, false, 0, {}}})
    {
        ListRef<Quaternion> rotations = ScriptRuntime::New<RotationList>();
        ListRef<Vector3> samples = BezierMeshBuilder::SamplePath(Knots(c.knots), c.perSpan, c.closed, rotations);
        ASSERT_EQ(c.samples, samples->Count()) << c.knots << " " << c.perSpan << " " << c.closed;
        ASSERT_EQ(c.samples, rotations->Count());
        for (size_t j = 0; j < c.firstSpanTurns.size(); ++j)
            EXPECT_NEAR(0.0f, Quaternion::Angle((*rotations.Get())[static_cast<int32_t>(j)], Quaternion::Euler(0, 0, c.firstSpanTurns[j])), 0.01f)
                << c.knots << " " << c.perSpan << " sample " << j;
        // A span with a single sample has no step to divide the turn by. The check covers the
        // rotations of the later spans too, which the angles above leave out.
        for (const Quaternion& rotation : *rotations.Get())
            EXPECT_FALSE(std::isnan(rotation.w)) << "no span divides by zero";
    }
    ListRef<Vector3> two = BezierMeshBuilder::SamplePath(Knots(2), 4, false, nullptr);
    EXPECT_EQ((Vector3{1, 0, 0}), (*two.Get())[4]) << "the end knot closes an open path";
}

TEST_F(MeshBuildingBezierTest, TubesAlongThePath)
{
    struct Case
    {
        int32_t knots;
        int32_t perSpan;
        bool closed;
        int32_t sides;
        int32_t segments;
    };
    // An open path has one segment fewer than samples, a closed one as many as samples: 2 knots at
    // 4 give 5 samples and 4 segments, 3 closed knots at 2 give 6 and 6. Side counts of 1 and 2
    // are both raised to 3.
    for (const Case& c : {Case{2, 4, false, 8, 4}, Case{3, 2, true, 5, 6}, Case{2, 2, false, 1, 2}, Case{2, 2, false, 2, 2}})
    {
        Ref<EditableMesh> tube = Keep(BezierMeshBuilder::Extrude(Knots(c.knots), c.perSpan, c.sides, c.closed, true, 0.5f));
        ASSERT_NE(nullptr, tube.Get());
        const int32_t d = c.sides < 3 ? 3 : c.sides;
        EXPECT_EQ(d * c.segments, tube->faceCount()) << c.knots << " " << c.closed << " " << c.sides;
        // No corner is shared between quads, so 8 sides over 4 segments make 32 faces and 128
        // vertexes.
        EXPECT_EQ(4 * d * c.segments, tube->vertexCount());
        EXPECT_EQ(2, (*tube->faces().Get())[0]->smoothingGroup);
    }
    EXPECT_EQ(nullptr, BezierMeshBuilder::Extrude(Knots(1), 4, 8, false, true, 0.5f).Get());

    // Straight up the path takes no look rotation: with identity knots the ring lies in x-y.
    ListRef<Vector3> up = ScriptRuntime::New<System::Collections::Generic::List<Vector3>>();
    up->Add(Vector3{0, 0, 0});
    up->Add(Vector3{0, 1, 0});
    const Quaternion rotation = BezierMeshBuilder::PathRotation(up, 0, false);
    // Comparing the components tells (0, 0, 0, 1) from (0, 0, 0, -1), although both stand for the
    // same turn.
    EXPECT_EQ((std::vector<float>{0, 0, 0, 1}), (std::vector<float>{rotation.x, rotation.y, rotation.z, rotation.w}));
    // Five sides come back as five (start, end) pairs, hence ten points with index 9 as the last
    // end.
    ArrayRef<Vector3> ring = BezierMeshBuilder::RingPoints(5, Quaternion::identity(), Vector3{0, 0, 0}, 1);
    for (const Vector3& p : *ring.Get())
        EXPECT_EQ(0.0f, p.z);
    EXPECT_EQ((*ring.Get())[0], (*ring.Get())[9]) << "the last pair ends where the ring starts";
}

TEST_F(MeshBuildingBezierTest, ShapeRebuildsItsObjectsMesh)
{
    NovaBehaviour* behaviour = AddScript<BezierShape>("Path");
    BezierShape& shape = ScriptOf<BezierShape>(behaviour);
    shape.Init();
    ASSERT_EQ(2, shape.knots->Count());
    EXPECT_GT(BezierPoint::CubicPosition((*shape.knots.Get())[0], (*shape.knots.Get())[1], 0.5f).z, 0.0f) << "bulges toward +z";
    // The object carries no EditableMesh yet, so the shape has nothing to hand out; the one added
    // below is picked up afterwards.
    EXPECT_EQ(nullptr, shape.mesh().Get());
    Add<::MeshFilter>(behaviour->GetGameObject());
    Add<::MeshRenderer>(behaviour->GetGameObject());
    Ref<EditableMesh> own = AddScriptOn<EditableMesh>(behaviour->GetGameObject());
    shape.segmentsPerSpan = 2;
    shape.Refresh();
    EXPECT_EQ(own.Get(), shape.mesh().Get());
    // Two knots make one open span, and two segments on it times eight sides give 16 faces.
    EXPECT_EQ(8 * 2, own->faceCount());
    // This mesh did not go through Keep, so it is entered in the fixture's list by hand.
    m_Meshes.push_back(own->mesh());
}
} // namespace
