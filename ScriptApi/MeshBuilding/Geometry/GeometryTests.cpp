// The package's geometry helpers, two-dimensional bounds and grid snapping.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/MeshBuilding/Geometry/Bounds2D.h"
#include "ScriptApi/MeshBuilding/Geometry/MeshMath.h"
#include "ScriptApi/MeshBuilding/Geometry/Snapping.h"

namespace MeshBuildingGeometryTestClasses
{
// Two of these objects can share a rank yet stay distinct by pointer, which lets a test tell which
// member of a tie was returned.
class GeometryTestRanked final : public ScriptRuntime::Object
{
public:
    int32_t CompareTo(const ScriptRuntime::Ref<GeometryTestRanked>& other) const { return rank < other->rank ? -1 : (rank > other->rank ? 1 : 0); }
    int32_t rank;
};
} // namespace MeshBuildingGeometryTestClasses

NUVRO_SCRIPT_CLASS(MeshBuildingGeometryTestClasses::GeometryTestRanked, ScriptRuntime::Object, "Tests.dll", "Tests", "GeometryTestRanked")
{
    c.Field("rank", &MeshBuildingGeometryTestClasses::GeometryTestRanked::rank);
}

namespace
{
using namespace Nuvro::MeshBuilding;
using MeshBuildingGeometryTestClasses::GeometryTestRanked;
using NuvroEngine::Color;
using NuvroEngine::Rect;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Each test gets its own script domain, which has to exist before the fakes are installed and
// before any script object or array is made.
class MeshBuildingGeometryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Geometry Tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
    }
    void TearDown() override
    {
        // The fakes were given the address of m_Log, so they go while the log still exists. Left
        // to member destruction, m_Log would go first because it is declared after m_Fakes.
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<std::string> m_Log;

    // Copies the values into a new script array of the same length. An empty list gives a real
    // array of length 0, which the helpers treat differently from the null ArrayRef some tests
    // pass.
    template<typename T>
    static ArrayRef<T> Array(const std::vector<T>& values)
    {
        ArrayRef<T> array = ScriptRuntime::NewArray<T>(static_cast<int32_t>(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            (*array.Get())[static_cast<int32_t>(i)] = values[i];
        return array;
    }
};

TEST_F(MeshBuildingGeometryTest, IntegerWrapAndClamp)
{
    struct Case
    {
        int32_t value;
        int32_t lower;
        int32_t upper;
        int32_t wrapped;
    };
    // The bounds are inclusive, so 0..3 has a range of 4. The value -4 is lifted by 4 * (4 / 4 +
    // 1) = 8 to 4, and 4 % 4 gives 0. For 7 in 2..4 the range is 3, and 2 + 5 % 3 gives 4.
    const Case cases[] = {{-1, 0, 3, 3}, {4, 0, 3, 0}, {-4, 0, 3, 0}, {7, 2, 4, 4}, {2, 0, 3, 2}, {-5, 0, 3, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(c.wrapped, MeshMath::Wrap(c.value, c.lower, c.upper)) << c.value << " in " << c.lower << ".." << c.upper;
    EXPECT_EQ(3, MeshMath::Clamp(5, 0, 3));
    EXPECT_EQ(0, MeshMath::Clamp(-1, 0, 3));
}

TEST_F(MeshBuildingGeometryTest, AnglesAndRotation)
{
    // The unsigned angle is 90 both ways. Going from x = 1 to x = 0 makes the x difference
    // negative, which turns it into 360 - 90 = 270.
    EXPECT_FLOAT_EQ(270.0f, MeshMath::Angle360(Vector2{1, 0}, Vector2{0, 1}));
    EXPECT_FLOAT_EQ(90.0f, MeshMath::Angle360(Vector2{0, 1}, Vector2{1, 0}));
    // A positive angle turns clockwise here, so (1, 0) lands on (0, -1), whereas PointOnCircle
    // below goes counterclockwise and puts 90 degrees above the centre.
    Vector2 turned = MeshMath::RotateAroundPoint(Vector2{1, 0}, Vector2{0, 0}, 90);
    EXPECT_NEAR(0.0f, turned.x, 1e-6f);
    EXPECT_NEAR(-1.0f, turned.y, 1e-6f);
    Vector2 onCircle = MeshMath::PointOnCircle(2, 90, Vector2{1, 1});
    EXPECT_NEAR(1.0f, onCircle.x, 1e-6f);
    EXPECT_NEAR(3.0f, onCircle.y, 1e-6f);
    Vector2 mirrored = MeshMath::ReflectPoint(Vector2{1, 1}, Vector2{0, 0}, Vector2{2, 0});
    EXPECT_NEAR(1.0f, mirrored.x, 1e-5f);
    EXPECT_NEAR(-1.0f, mirrored.y, 1e-5f);
}

TEST_F(MeshBuildingGeometryTest, ComponentHelpers)
{
    // The parts are truncated one by one, 1 + 2 + 0 = 3, although the magnitudes add up to 4.8.
    EXPECT_EQ(3, MeshMath::AbsSum(Vector3{-1.9f, 2.5f, 0.4f}));
    Vector3 signs = MeshMath::ToSignedMask(Vector3{-3, 0.05f, 2}, 0.1f);
    EXPECT_EQ((std::vector<float>{-1, 0, 1}), (std::vector<float>{signs.x, signs.y, signs.z}));
    // A component equal to the delta counts as zero, because the comparison is strict.
    Vector2 mask = MeshMath::ToMask(Vector2{0.1f, -0.2f}, 0.1f);
    EXPECT_EQ((std::vector<float>{0, 1}), (std::vector<float>{mask.x, mask.y}));
    struct LargestCase
    {
        Vector3 v;
        float largest;
    };
    // The ties matter here: x has to beat both others strictly, so {1, 1, 0} and {3, 3, 3} are
    // settled by the y and z comparison and must still give the shared value.
    for (const LargestCase& c : {LargestCase{{1, 1, 0}, 1}, LargestCase{{0, 2, 2}, 2}, LargestCase{{3, 3, 3}, 3}, LargestCase{{5, 1, 2}, 5}})
        EXPECT_EQ(c.largest, MeshMath::LargestValue(c.v));
    EXPECT_TRUE(MeshMath::IsCardinalAxis(Vector3{0, 0, -2}, 0.001f));
    EXPECT_FALSE(MeshMath::IsCardinalAxis(Vector3{1, 1, 0}, 0.001f));
}

TEST_F(MeshBuildingGeometryTest, ToleranceComparisons)
{
    EXPECT_FALSE(MeshMath::Approx2(Vector2{0, 0}, Vector2{0.1f, 0}, 0.1f));
    // Approx takes the magnitude of its delta, while Approx3 uses it as given, so a negative delta
    // rejects even identical vectors.
    EXPECT_TRUE(MeshMath::Approx(1, 1.05f, -0.1f));
    EXPECT_FALSE(MeshMath::Approx3(Vector3{0, 0, 0}, Vector3{0, 0, 0}, -0.1f));
    EXPECT_TRUE(MeshMath::ApproxC(Color{1, 0, 0, 1}, Color{1, 0.00005f, 0, 1}, 0.0001f));
    EXPECT_TRUE(MeshMath::ContainsApprox(Array<Vector3>({{1, 0, 0}, {0, 1, 0}}), Vector3{0, 1.00001f, 0}, 0.001f));
    EXPECT_FALSE(MeshMath::ContainsApprox(Array<Vector3>({}), Vector3{0, 0, 0}, 0.001f));
}

TEST_F(MeshBuildingGeometryTest, AreasAndSegments)
{
    EXPECT_FLOAT_EQ(0.5f, MeshMath::TriangleArea(Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}));
    ArrayRef<Vector3> square = Array<Vector3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    EXPECT_FLOAT_EQ(1.0f, MeshMath::MeshArea(square, Array<int32_t>({0, 1, 2, 1, 3, 2})));
    // The fourth index starts a second triangle whose next index does not exist. That raises an
    // error instead of the remainder being ignored.
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { MeshMath::MeshArea(square, Array<int32_t>({0, 1, 2, 1})); }));

    struct SegmentCase
    {
        const char* name;
        Vector2 a0, a1, b0, b1;
        bool meet;
    };
    // The end points count as part of a segment, so touching ends meet. Parallel and collinear
    // segments both have a zero denominator and report no meeting, even when they overlap. In the
    // last case the lines cross at t = 2, beyond the end of the first segment.
    const SegmentCase cases[] = {
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
        {"shared end point", {0, 0}, {1, 0}, {1, 0}, {1, 1}, true},
        {"collinear overlap", {0, 0}, {2, 0}, {1, 0}, {3, 0}, false},
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false},
        {"apart", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false},
    };
    for (const SegmentCase& c : cases)
    {
        EXPECT_EQ(c.meet, MeshMath::SegmentsIntersect(c.a0, c.a1, c.b0, c.b1)) << c.name;
        // Starts at a value no miss should leave behind, so the check below proves that the output
        // is reset to zero.
        Vector2 point{9, 9};
        EXPECT_EQ(c.meet, MeshMath::GetSegmentIntersection(c.a0, c.a1, c.b0, c.b1, &point)) << c.name;
        if (!c.meet)
        {
            EXPECT_EQ(0.0f, point.x) << c.name;
        }
    }
    Vector2 crossing{};
    MeshMath::GetSegmentIntersection(Vector2{0, 0}, Vector2{2, 2}, Vector2{0, 2}, Vector2{2, 0}, &crossing);
    EXPECT_FLOAT_EQ(1.0f, crossing.x);
    EXPECT_FLOAT_EQ(1.0f, crossing.y);

    Rect rect = Rect::MinMaxRect(0, 0, 4, 4);
    // A segment wholly inside crosses none of the four sides and so does not count as
    // intersecting.
    EXPECT_FALSE(MeshMath::RectIntersectsSegment(rect, Vector2{1, 1}, Vector2{2, 2}));
    EXPECT_TRUE(MeshMath::RectIntersectsSegment(rect, Vector2{6, 2}, Vector2{2, 2}));
}

TEST_F(MeshBuildingGeometryTest, PointInPolygon)
{
    ArrayRef<Vector2> square = Array<Vector2>({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // Each pair of indexes is one edge, so every corner appears twice and the last pair closes the
    // outline.
    ArrayRef<int32_t> outline = Array<int32_t>({0, 1, 1, 2, 2, 3, 3, 0});
    EXPECT_TRUE(MeshMath::PointInPolygon(square, outline, Vector2{0.5f, 0.5f}));
    EXPECT_FALSE(MeshMath::PointInPolygon(square, outline, Vector2{1.5f, 0.5f}));
    EXPECT_TRUE(m_Log.empty());
    // An odd number of indexes cannot form pairs, which gives false and one log entry rather than
    // an exception.
    EXPECT_FALSE(MeshMath::PointInPolygon(square, Array<int32_t>({0, 1, 1}), Vector2{0.5f, 0.5f}));
    ASSERT_EQ(1u, m_Log.size());
    EXPECT_EQ(0u, m_Log[0].find("0: "));
    // Without indexes the points pair up as edges themselves.
    ArrayRef<Vector2> pairs = Array<Vector2>({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 1}, {0, 0}});
    EXPECT_TRUE(MeshMath::PointInPolygon(pairs, ArrayRef<int32_t>(), Vector2{0.25f, 0.75f}));
    // The entries are left unset on purpose, since this overload uses the length of the array and
    // does not read the edges.
    ArrayRef<Ref<Edge>> edges = ScriptRuntime::NewArray<Ref<Edge>>(4);
    EXPECT_TRUE(MeshMath::PointInPolygon(pairs, Bounds2D::FromPoints(square), edges, Vector2{0.25f, 0.75f}));
    // This overload has no early bounds check, so the answer comes from the crossings: the ray
    // from (0.5, 3.5) to (1.25, 0.75) passes the square on its right and crosses nothing.
    EXPECT_FALSE(MeshMath::PointInPolygon(pairs, Bounds2D::FromPoints(square), edges, Vector2{1.25f, 0.75f}));
}

TEST_F(MeshBuildingGeometryTest, Reductions)
{
    EXPECT_EQ(5, MeshMath::Max(Array<int32_t>({3, 5, 5})));
    EXPECT_EQ(0, MeshMath::Max(ArrayRef<int32_t>()));

    // No entries means 0 / 0 for each component. The colour overload further down reads a first
    // entry instead and raises an index error.
    Vector3 average = MeshMath::Average(Array<Vector3>({}));
    EXPECT_TRUE(std::isnan(average.x));
    Color mean = MeshMath::Average(Array<Color>({{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0}}), Array<int32_t>({2, 0}));
    EXPECT_FLOAT_EQ(0.5f, mean.r);
    EXPECT_FLOAT_EQ(0.0f, mean.g);
    EXPECT_FLOAT_EQ(0.5f, mean.b);
    EXPECT_FLOAT_EQ(0.5f, mean.a);
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { MeshMath::Average(Array<Color>({})); }));

    Vector3 centre = MeshMath::BoundsCenter(Array<Vector3>({}));
    EXPECT_EQ(0.0f, centre.x);
    centre = MeshMath::BoundsCenter(Array<Vector3>({{1, 2, 3}}));
    EXPECT_EQ(2.0f, centre.y);
    // Each component is reduced on its own, so the result (1, 0) is not one of the inputs.
    Vector2 smallest = MeshMath::SmallestVector2(Array<Vector2>({{3, 1}, {1, 4}, {2, 0}}));
    EXPECT_EQ(1.0f, smallest.x);
    EXPECT_EQ(0.0f, smallest.y);
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { MeshMath::LargestVector2(Array<Vector2>({})); }));
}

TEST_F(MeshBuildingGeometryTest, MaxAndMinPickTheLastLargestAndTheFirstSmallest)
{
    auto item = [](int32_t rank) {
        Ref<GeometryTestRanked> ranked = ScriptRuntime::New<GeometryTestRanked>();
        ranked->rank = rank;
        return ranked;
    };
    // The two objects of rank 5 compare as equal, so pointer identity shows that Max keeps the
    // later one. Min, below, keeps the earlier one.
    ArrayRef<Ref<GeometryTestRanked>> largest = Array<Ref<GeometryTestRanked>>({item(3), item(5), item(5)});
    EXPECT_EQ((*largest.Get())[2].Get(), MeshMath::Max(largest).Get());
    ArrayRef<Ref<GeometryTestRanked>> smallest = Array<Ref<GeometryTestRanked>>({item(2), item(1), item(1)});
    EXPECT_EQ((*smallest.Get())[1].Get(), MeshMath::Min(smallest).Get());
    EXPECT_EQ(nullptr, MeshMath::Min(ScriptRuntime::NewArray<Ref<GeometryTestRanked>>(0)).Get());
}

TEST_F(MeshBuildingGeometryTest, DictionaryOfListsAppends)
{
    auto dictionary = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, ListRef<int32_t>>>();
    AddOrAppend(dictionary, 1, 10);
    AddOrAppend(dictionary, 1, 11);
    EXPECT_EQ(2, (*dictionary.Get())[1]->Count());
    // For a new key the dictionary stores the caller's own list, not a copy, so the later append
    // shows up in mine.
    ListRef<int32_t> mine = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    AddOrAppendRange(dictionary, 2, mine);
    AddOrAppend(dictionary, 2, 20);
    EXPECT_EQ(1, mine->Count());
}

TEST_F(MeshBuildingGeometryTest, Bounds)
{
    // The centre is the middle of the box, (1, 2), not the mean of the three points.
    Ref<Bounds2D> bounds = Bounds2D::FromPoints(Array<Vector2>({{0, 0}, {2, 0}, {2, 4}}));
    EXPECT_EQ(1.0f, bounds->center.x);
    EXPECT_EQ(2.0f, bounds->center.y);
    EXPECT_EQ(2.0f, bounds->size().x);
    EXPECT_EQ(4.0f, bounds->size().y);
    EXPECT_EQ(2.0f, bounds->extents().y);
    ArrayRef<Vector2> corners = bounds->corners();
    // The order is top left, top right, bottom left, bottom right.
    const std::vector<Vector2> expected = {{0, 4}, {2, 4}, {0, 0}, {2, 0}};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expected[static_cast<size_t>(i)].x, (*corners.Get())[i].x) << i;
        EXPECT_EQ(expected[static_cast<size_t>(i)].y, (*corners.Get())[i].y) << i;
    }
    EXPECT_TRUE(bounds->ContainsPoint(Vector2{2, 4}));
    EXPECT_FALSE(bounds->ContainsPoint(Vector2{2.001f, 4}));
    EXPECT_TRUE(bounds->IntersectsLineSegment(Vector2{-1, 2}, Vector2{3, 2}));
    EXPECT_FALSE(bounds->IntersectsLineSegment(Vector2{-1, -1}, Vector2{-1, 5}));

    bounds->set_size(Vector2{6, 8});
    EXPECT_EQ(3.0f, bounds->extents().x);

    // This box spans -1 to 1. A box centred at x = 2 starts at 1 and merely touches it, which is
    // no intersection; centred at 1.9 it starts at 0.9 and overlaps.
    Ref<Bounds2D> a = Bounds2D::New(Vector2{0, 0}, Vector2{2, 2});
    EXPECT_FALSE(a->Intersects(Bounds2D::New(Vector2{2, 0}, Vector2{2, 2})));
    EXPECT_TRUE(a->Intersects(Bounds2D::New(Vector2{1.9f, 0}, Vector2{2, 2})));
    EXPECT_TRUE(a->Intersects(Rect{0.5f, 0.5f, 1, 1}));

    // An empty selection gives an empty box at the origin here, while the static Center raises an
    // index error for the same input.
    Ref<Bounds2D> none = Bounds2D::FromPoints(Array<Vector2>({{1, 1}}), Array<int32_t>({}));
    EXPECT_EQ(0.0f, none->center.x);
    EXPECT_EQ(0.0f, none->size().x);
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { Bounds2D::Center(Array<Vector2>({{1, 1}}), Array<int32_t>({})); }));
    // A third argument of 0 still takes in both points.
    Vector2 whole = Bounds2D::Center(Array<Vector2>({{0, 0}, {4, 2}}), 0);
    EXPECT_EQ(2.0f, whole.x);
    EXPECT_EQ(1.0f, whole.y);

    ArrayRef<Ref<Edge>> edges = ScriptRuntime::NewArray<Ref<Edge>>(1);
    (*edges.Get())[0] = Edge::New(2, 0);
    // The edge joins points 2 and 0, so (9, 9) must not widen the box.
    Ref<Bounds2D> ofEdges = Bounds2D::FromEdges(Array<Vector2>({{0, 0}, {9, 9}, {2, 4}}), edges);
    EXPECT_EQ(1.0f, ofEdges->center.x);
    EXPECT_EQ(4.0f, ofEdges->size().y);
}

TEST_F(MeshBuildingGeometryTest, SnappingRoundsHalvesToEven)
{
    struct Case
    {
        float value;
        float step;
        float snapped;
    };
    // The quotient is rounded and then multiplied back. 0.75 / 0.5 = 1.5 goes to 2 and gives 1.0,
    // 0.25 / 0.5 = 0.5 goes to 0, and -1.25 / 0.5 = -2.5 goes to -2 and gives -1.0.
    for (const Case& c : {Case{0.74f, 0.5f, 0.5f}, Case{0.75f, 0.5f, 1.0f}, Case{0.25f, 0.5f, 0.0f}, Case{-1.25f, 0.5f, -1.0f}, Case{3, 2, 4}})
        EXPECT_EQ(c.snapped, Snapping::SnapValue(c.value, c.step)) << c.value << " by " << c.step;
    // Each axis has its own step, and a step of zero or close to zero leaves that axis unchanged.
    Vector3 perAxis = Snapping::SnapValue(Vector3{1.4f, 2.3f, 7.77f}, Vector3{1, 0, 0.00005f});
    EXPECT_EQ(1.0f, perAxis.x);
    EXPECT_EQ(2.3f, perAxis.y);
    EXPECT_EQ(7.77f, perAxis.z);
    Vector3 even = Snapping::SnapValue(Vector3{0.75f, 0.25f, 1.1f}, 0.5f);
    EXPECT_EQ(1.0f, even.x);
    EXPECT_EQ(0.0f, even.y);
    EXPECT_EQ(1.0f, even.z);
}
} // namespace
