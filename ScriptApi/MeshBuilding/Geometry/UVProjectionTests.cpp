// UV projection and plane fitting, and the layout of projected UVs by a face's settings.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshTestSupport.h"
#include "ScriptApi/MeshBuilding/Core/FakeMaterialWorld.h"
#include "ScriptApi/MeshBuilding/Geometry/UVLayout.h"
#include "ScriptApi/MeshBuilding/Geometry/UVProjection.h"

namespace
{
using namespace Nuvro::MeshBuilding;
using namespace Nuvro::MeshBuilding::TestSupport;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Builds a fresh array on each call, so a test may let the code under test overwrite it in place.
ArrayRef<Vector2> Uvs(const std::vector<Vector2>& values)
{
    ArrayRef<Vector2> array = ScriptRuntime::NewArray<Vector2>(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        (*array.Get())[static_cast<int32_t>(i)] = values[i];
    return array;
}

// The length is asserted first because the loop runs over the actual entries and would otherwise
// read past the expected ones. A failed assertion leaves only this helper, and the calling test
// goes on.
void ExpectNear(const std::vector<Vector2>& expected, const ArrayRef<Vector2>& actual, const char* what)
{
    ASSERT_EQ(static_cast<int32_t>(expected.size()), actual->Length()) << what;
    for (int32_t i = 0; i < actual->Length(); ++i)
    {
        EXPECT_NEAR(expected[static_cast<size_t>(i)].x, (*actual.Get())[i].x, 1e-5f) << what << " entry " << i;
        EXPECT_NEAR(expected[static_cast<size_t>(i)].y, (*actual.Get())[i].y, 1e-5f) << what << " entry " << i;
    }
}

using MeshBuildingUVProjectionTest = MeshBuildingModelTest;

TEST_F(MeshBuildingUVProjectionTest, TheAxisIsTheStrictlyLargestComponentWithTiesToTheLaterAxis)
{
    struct Case
    {
        Vector3 normal;
        ProjectionAxis axis;
    };
    // (1, 1, 0) and (1, 1, 1) are the ties, going to Y and Z. The zero normal reaches the last
    // return of AxisFromNormal, where 0 > 0 fails and gives ZNegative.
    const Case cases[] = {
        {{0, 0, 1}, ProjectionAxis::Z},       {{0, -1, 0}, ProjectionAxis::YNegative}, {{1, 1, 0}, ProjectionAxis::Y},
        {{0, 0, 0}, ProjectionAxis::ZNegative}, {{-2, 1, 1}, ProjectionAxis::XNegative}, {{1, 1, 1}, ProjectionAxis::Z},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.axis, UVProjection::AxisFromNormal(c.normal)) << c.normal.x << " " << c.normal.y << " " << c.normal.z;
    EXPECT_EQ((Vector3{0, -1, 0}), UVProjection::AxisDirection(ProjectionAxis::YNegative));
    // 6 is one past the last code and matches no case of the switch, so the zero vector after it
    // is returned.
    EXPECT_EQ(Vector3::zero(), UVProjection::AxisDirection(static_cast<ProjectionAxis>(6)));
}

TEST_F(MeshBuildingUVProjectionTest, PlanarProjectionUsesTheAxisReferenceAndLeavesScaleToTheLayout)
{
    const ArrayRef<Vector3> point = Positions({{2, 3, 4}});
    ExpectNear({{-2, 3}}, UVProjection::PlanarProject(point, ProjectionAxis::Z, nullptr, Vector3{0, 0, 1}), "on +z");
    // With forward as reference, u is (1, 0, 0) and v is (0, 0, 1), so x and z of the point come
    // through unchanged and y is dropped.
    ExpectNear({{2, 4}}, UVProjection::PlanarProject(point, ProjectionAxis::Y, nullptr, Vector3{0, 1, 0}), "on +y");

    // An empty index list projects every position; a given one projects per index.
    const ArrayRef<Vector3> square = Positions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    EXPECT_EQ(3, UVProjection::PlanarProject(square, ProjectionAxis::Z, Ints({}), Vector3{0, 0, 1})->Length());
    // Index 2 is position (1, 1, 0), and u points along -x, so both entries are (-1, 1).
    ExpectNear({{-1, 1}, {-1, 1}}, UVProjection::PlanarProject(square, ProjectionAxis::Z, Ints({2, 2}), Vector3{0, 0, 1}), "by index");

    // A face projects its triangle corners, six for a quad.
    Ref<EditableMesh> mesh = TwoQuadsSharingAnEdge();
    EXPECT_EQ(6, UVProjection::PlanarProject(*mesh.Get(), *(*mesh->faces().Get())[0].Get())->Length());

    // In place: only the named entries change.
    ArrayRef<Vector2> uvs = Uvs({{9, 9}, {9, 9}, {9, 9}});
    // The nines mark entries that were not written. Index 1 is (1, 0, 0) and lands on (-1, 0),
    // while entry 0 must keep its nines.
    UVProjection::PlanarProjectInPlace(square, uvs, Ints({1, 2}), ProjectionAxis::Z, Vector3{0, 0, 1});
    ExpectNear({{9, 9}, {-1, 0}, {-1, 1}}, uvs, "in place");
    // Index 3 lies past both arrays. Index 0 comes before it, and its position is the origin, so
    // entry 0 changes from (9, 9) to zero before the error is raised.
    EXPECT_EQ("System.IndexOutOfRangeException",
              ScriptRuntime::ScriptExceptionRaisedBy([&] { UVProjection::PlanarProjectInPlace(square, uvs, Ints({0, 3}), ProjectionAxis::Z, Vector3{0, 0, 1}); }));
    EXPECT_EQ(Vector2::zero(), (*uvs.Get())[0]) << "entries before the bad index are written";
}

TEST_F(MeshBuildingUVProjectionTest, SphericalProjectionAndTheAngleSort)
{
    // The centre is the origin. (1, 0, 0) has angle 0 and u = 0.5, and (-1, 0, 0) has angle pi and
    // u = 1. The z offset must be a positive zero for that: atan2 of -0 and -1 is -pi, which would
    // give u = 0.
    ExpectNear({{0.5f, 0.5f}, {1, 0.5f}}, UVProjection::SphericalProject(Positions({{1, 0, 0}, {-1, 0, 0}}), nullptr), "around");
    // Straight up, asin gives pi / 2, and dividing by -pi and adding 0.5 gives v = 0; straight
    // down gives 1. Both x and z are 0 there, so the angle is 0 and u stays at 0.5.
    ExpectNear({{0.5f, 0}, {0.5f, 1}}, UVProjection::SphericalProject(Positions({{0, 1, 0}, {0, -1, 0}}), nullptr), "top and bottom");
    // One point is its own mean, so its offset is zero and normalises to zero, not to a value that
    // is not a number.
    ExpectNear({{0.5f, 0.5f}}, UVProjection::SphericalProject(Positions({{3, 4, 5}}), nullptr), "its own centre");
    // An empty list means no entries here, while the planar overload above projected all three
    // positions for one.
    EXPECT_EQ(0, UVProjection::SphericalProject(Positions({{3, 4, 5}}), Ints({}))->Length());

    // The mean is the origin, and the clockwise angles from up are 270, 180, 90 and 0 degrees in
    // this order, so the input is already the counter-clockwise answer and the clockwise sort has
    // to move every point.
    const ArrayRef<Vector2> points = Uvs({{-1, 0}, {0, -1}, {1, 0}, {0, 1}});
    const std::vector<Vector2> clockwise = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    ListRef<Vector2> sorted = UVProjection::SortByAngle(points, true);
    EXPECT_EQ(clockwise, std::vector<Vector2>(sorted->begin(), sorted->end()));
    sorted = UVProjection::SortByAngle(points, false);
    EXPECT_EQ(std::vector<Vector2>(clockwise.rbegin(), clockwise.rend()), std::vector<Vector2>(sorted->begin(), sorted->end()));
}

TEST_F(MeshBuildingUVProjectionTest, PlaneFits)
{
    struct Case
    {
        std::vector<Vector3> points;
        Vector3 normal;
        // The plane holds the points p with dot(normal, p) + distance = 0, so a square lying at z
        // = 2 with normal +z has distance -2.
        float distance;
    };
    // In the second case the offsets from the centre are ±0.5 in x and y, so xx = yy = 1 and xy =
    // 0. Only detZ is then non-zero, and the normal is +z.
    const Case cases[] = {
        {{{1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1}}, {0, 1, 0}, 0},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 1}, 0},
        {{{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}}, {0, 0, 1}, -2},
        // Points on one line leave every determinant 0: the zero normal.
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 0, 0}, 0},
        // No points: the zero normal and distance 0, never a distance that is not a number.
        {{}, {0, 0, 0}, 0},
    };
    for (const Case& c : cases)
    {
        const NuvroEngine::Plane plane = UVProjection::FitPlane(Positions(c.points), nullptr);
        EXPECT_NEAR(c.normal.x, plane.normal().x, 1e-5f) << c.points.size();
        EXPECT_NEAR(c.normal.y, plane.normal().y, 1e-5f) << c.points.size();
        EXPECT_NEAR(c.normal.z, plane.normal().z, 1e-5f) << c.points.size();
        EXPECT_NEAR(c.distance, plane.distance(), 1e-5f) << c.points.size();
    }
    // The generic form selects through the index list and a selector.
    ArrayRef<Vector2> flat = Uvs({{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {50, 50}});
    // The selector lays the 2D points into the plane y = 0, and the index list picks the four
    // corners, so the normal must lie along y; its sign is left open by the absolute value.
    const NuvroEngine::Plane plane = UVProjection::FitPlane(flat, [](const Vector2& p) { return Vector3{p.x, 0, p.y}; }, Ints({0, 1, 2, 3}));
    EXPECT_NEAR(1.0f, std::fabs(plane.normal().y), 1e-5f);
}

class MeshBuildingUVLayoutTest : public MeshBuildingUVProjectionTest
{
protected:
    // Each caller gets its own object, which matters because a layout writes localPivot into the
    // settings it is given.
    Ref<UVSettings> Settings() { return UVSettings::New(); }
};

TEST_F(MeshBuildingUVLayoutTest, TheSettingsLayOutTheNamedEntries)
{
    // The setter is a plain function pointer, so the lambdas in the table cannot capture anything.
    // The before and after lists hold only the named entries; the loop below adds the unnamed one.
    struct Case
    {
        const char* what;
        void (*set)(UVSettings&);
        std::vector<Vector2> before;
        std::vector<Vector2> after;
    };
    // The common patch (2, 2), (4, 3) is 2 wide and 1 high. Fit moves it to the origin and divides
    // both axes by 2; stretch divides u by 2 and v by 1 without moving it. Its height of 1 makes
    // the lower left and upper left anchors agree. The centre anchor shifts (3, 2.5) to (0.5,
    // 0.5), that is by (-2.5, -2). A rotation of 90 turns clockwise, and a positive offset is
    // subtracted.
    const Case cases[] = {
        {"defaults", [](UVSettings&) {}, {{2, 2}, {4, 3}}, {{2, 2}, {4, 3}}},
        {"fill fit", [](UVSettings& s) { s.fill = UVSettings::Fill::Fit; }, {{2, 2}, {4, 3}}, {{0, 0}, {1, 0.5f}}},
        {"fill stretch", [](UVSettings& s) { s.fill = UVSettings::Fill::Stretch; }, {{2, 2}, {4, 3}}, {{1, 2}, {2, 3}}},
        {"anchor lower left", [](UVSettings& s) { s.anchor = UVSettings::Anchor::LowerLeft; }, {{2, 2}, {4, 3}}, {{0, 0}, {2, 1}}},
        {"anchor upper left", [](UVSettings& s) { s.anchor = UVSettings::Anchor::UpperLeft; }, {{2, 2}, {4, 3}}, {{0, 0}, {2, 1}}},
        {"anchor centre", [](UVSettings& s) { s.anchor = UVSettings::Anchor::MiddleCenter; }, {{2, 2}, {4, 3}}, {{-0.5f, 0.0f}, {1.5f, 1.0f}}},
        {"world space is never anchored",
         [](UVSettings& s) {
             // The same anchor gives (0, 0), (2, 1) in the row above, so unchanged entries show
             // that worldSpace overrides it.
             s.anchor = UVSettings::Anchor::UpperLeft;
             s.worldSpace = true;
         },
         {{2, 2}, {4, 3}},
         {{2, 2}, {4, 3}}},
        {"rotation 90", [](UVSettings& s) { s.rotation = 90; }, {{1, 0}, {-1, 0}}, {{0, -1}, {0, 1}}},
        {"scale 2 about the centre", [](UVSettings& s) { s.scale = Vector2{2, 2}; }, {{1, 1}, {3, 3}}, {{0, 0}, {4, 4}}},
        {"flip u and swap",
         [](UVSettings& s) {
             // The flip negates u instead of mirroring it about the centre, and it comes before
             // the swap: (1, 2) becomes (-1, 2) and then (2, -1). Swapping first would give (-2,
             // 1).
             s.flipU = true;
             s.swapUV = true;
         },
         {{1, 2}},
         {{2, -1}}},
        {"offset", [](UVSettings& s) { s.offset = Vector2{0.5f, 0}; }, {{1, 1}}, {{0.5f, 1}}},
        // A patch on one line keeps that axis instead of dividing by its zero extent.
        {"stretch of a line", [](UVSettings& s) { s.fill = UVSettings::Fill::Stretch; }, {{2, 1}, {4, 1}}, {{1, 1}, {2, 1}}},
        {"fit of a point", [](UVSettings& s) { s.fill = UVSettings::Fill::Fit; }, {{3, 3}, {3, 3}}, {{0, 0}, {0, 0}}},
    };
    for (const Case& c : cases)
    {
        Ref<UVSettings> settings = Settings();
        // Must come before the case's own setter, or it would wipe out the anchor that the anchor
        // cases choose.
        settings->anchor = UVSettings::Anchor::None;
        c.set(*settings.Get());
        std::vector<Vector2> withUntouched = c.before;
        // One more entry that the index list does not name; it has to come back as (7, 7) in every
        // case.
        withUntouched.push_back(Vector2{7, 7});
        ArrayRef<Vector2> uvs = Uvs(withUntouched);
        std::vector<int32_t> named;
        // Runs over the case's own entries, not the enlarged array, which is what leaves the last
        // entry unnamed.
        for (size_t i = 0; i < c.before.size(); ++i)
            named.push_back(static_cast<int32_t>(i));
        UVLayout::ApplySettings(uvs, Ints(named), *settings.Get());
        std::vector<Vector2> expected = c.after;
        expected.push_back(Vector2{7, 7});
        ExpectNear(expected, uvs, c.what);
    }
}

TEST_F(MeshBuildingUVLayoutTest, ThePivotIsTheCentreBeforeTheOffset)
{
    Ref<UVSettings> settings = Settings();
    settings->anchor = UVSettings::Anchor::None;
    settings->offset = Vector2{10, 10};
    ArrayRef<Vector2> uvs = Uvs({{2, 2}, {4, 3}});
    UVLayout::ApplySettings(uvs, Ints({0, 1}), *settings.Get());
    // The centre of (2, 2) and (4, 3) is (3, 2.5); had the offset been applied first, the pivot
    // would be off by 10 on each axis.
    EXPECT_EQ((Vector2{3, 2.5f}), settings->localPivot);
    // An empty index list is an error for the layout, whereas the planar projection takes one to
    // mean every position.
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { UVLayout::ApplySettings(uvs, Ints({}), *settings.Get()); }));
}

// After a fit the pivot is the centre of the fitted entries exactly as a walk over them
// finds it, bit for bit: with signed zeros, values the division merges, a NaN after the
// first entry, huge and tiny values, and a NaN or an infinity that stops the short cut.
TEST_F(MeshBuildingUVLayoutTest, TheFittedPivotIsTheCentreOfTheFittedEntriesBitForBit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The values one float step below 1 may merge when divided by the extent, and 3e-39 is below
    // the smallest normal float. The span from -3e38 to 3e38 is 6e38, which exceeds the float
    // range and becomes infinity.
    const std::vector<std::vector<Vector2>> patches = {
        {{2, 2}, {4, 3}},
        {{0.5f, 0.0f}, {0.0f, 1.0f}, {-0.0f, 0.25f}},
        {{-0.0f, -0.0f}, {0.0f, 3.0f}, {0.0f, -0.0f}},
        {{0.99999994f, 1.0f}, {1.0f, 0.99999994f}, {3e-39f, 7.0f}},
        {{1, 1}, {nan, 5}, {3, nan}, {2, 2}},
        {{nan, 1}, {2, 2}, {3, 4}},
        {{1, 1}, {inf, 2}, {3, 3}},
        {{-3e38f, 1}, {3e38f, 2}},
        {{1e-30f, 2e-30f}, {3e-30f, 1e-30f}},
    };
    for (size_t p = 0; p < patches.size(); ++p)
    {
        Ref<UVSettings> settings = Settings();
        // With no anchor and the other settings left at their defaults, nothing moves the entries
        // after the fit, so the walk below sees the same values the pivot was taken from.
        settings->anchor = UVSettings::Anchor::None;
        settings->fill = UVSettings::Fill::Fit;
        ArrayRef<Vector2> uvs = Uvs(patches[p]);
        std::vector<int32_t> named;
        for (size_t i = 0; i < patches[p].size(); ++i)
            named.push_back(static_cast<int32_t>(i));
        UVLayout::ApplySettings(uvs, Ints(named), *settings.Get());
        // Seeding from the first entry decides how a NaN behaves: one in the first entry stays,
        // because each comparison with it is false, while one in a later entry is passed over for
        // the same reason.
        Vector2 min = (*uvs.Get())[0];
        Vector2 max = min;
        for (int32_t k = 1; k < uvs->Length(); ++k)
        {
            const Vector2 v = (*uvs.Get())[k];
            min.x = v.x < min.x ? v.x : min.x;
            min.y = v.y < min.y ? v.y : min.y;
            max.x = v.x > max.x ? v.x : max.x;
            max.y = v.y > max.y ? v.y : max.y;
        }
        const Vector2 centre{(max.x + min.x) * 0.5f, (max.y + min.y) * 0.5f};
        // A comparison by value would not do: it takes 0 and -0 as equal and a NaN as different
        // from itself.
        EXPECT_EQ(std::memcmp(&centre, &settings->localPivot, sizeof(Vector2)), 0)
            << "patch " << p << ": walked " << centre.x << ", " << centre.y << " against " << settings->localPivot.x << ", " << settings->localPivot.y;
    }
}

// Projecting and laying out a face in one call gives the entries and the pivot, bit for
// bit, of the projection followed by the layout, whatever the order of the indexes and
// however often one repeats.
TEST_F(MeshBuildingUVLayoutTest, ProjectingAFaceInOneCallMatchesProjectingThenLayingOut)
{
    const ArrayRef<Vector3> positions = Positions({{0.3f, 0.0f, 1.7f}, {-2.1f, 0.5f, 0.9f}, {1e-3f, 0.2f, -4.4f}, {3.3f, -0.1f, 0.0f}});
    // The lists cover plain order, a repeat that leaves entry 3 unnamed, a single entry, one entry
    // named twice, and a list longer than the array.
    const std::vector<std::vector<int32_t>> indexLists = {{0, 1, 2, 3}, {2, 0, 2, 1}, {3}, {1, 1}, {3, 2, 1, 0, 3}};
    const UVSettings::Fill fills[] = {UVSettings::Fill::Fit, UVSettings::Fill::Stretch, UVSettings::Fill::Tile};
    const Vector3 normal{0.1f, 0.9f, -0.2f};
    for (const std::vector<int32_t>& list : indexLists)
        for (const UVSettings::Fill fill : fills)
        {
            // Two objects, because each route writes its own localPivot and the pivots are
            // compared at the end.
            Ref<UVSettings> together = Settings();
            Ref<UVSettings> apart = Settings();
            together->fill = apart->fill = fill;
            // Both arrays start out with the same nines, so comparing all four entries also
            // catches a route that touches an unnamed one.
            ArrayRef<Vector2> joined = Uvs(std::vector<Vector2>(4, Vector2{9, 9}));
            ArrayRef<Vector2> separate = Uvs(std::vector<Vector2>(4, Vector2{9, 9}));
            UVLayout::ProjectFace(positions, joined, Ints(list), *together.Get(), normal);
            // ProjectFace works on the normal's own axis, so the separate route has to ask for the
            // same one; for this normal it is Y, as 0.9 is the largest component.
            UVProjection::PlanarProjectInPlace(positions, separate, Ints(list), UVProjection::AxisFromNormal(normal), normal);
            UVLayout::ApplySettings(separate, Ints(list), *apart.Get());
            EXPECT_EQ(std::memcmp(joined->begin(), separate->begin(), 4 * sizeof(Vector2)), 0) << list.size() << " indexes, fill " << int(fill);
            EXPECT_EQ(std::memcmp(&together->localPivot, &apart->localPivot, sizeof(Vector2)), 0) << list.size() << " indexes, fill " << int(fill);
        }
}

// A face projection raises the range error at an index outside either array, after
// writing the entries before it; the layout does not run.
TEST_F(MeshBuildingUVLayoutTest, ProjectingAFaceRaisesAtABadIndexAfterWritingTheOnesBefore)
{
    const ArrayRef<Vector3> positions = Positions({{1, 2, 0}, {3, 4, 0}, {5, 6, 0}});
    struct Case
    {
        std::vector<int32_t> indexes;
        int32_t uvCount;
        std::vector<Vector2> after;
    };
    // With normal +z a position (x, y, 0) lands on (-x, y). In the second case index 2 is valid
    // for the three positions but not for the two UVs, after entries 1 and 0 were written. In the
    // third, -1 stops the walk before entry 0 is reached, so that entry keeps its nines.
    const Case cases[] = {
        {{0, 3}, 3, {{-1, 2}, {9, 9}, {9, 9}}},         // past the positions
        {{1, 0, 2}, 2, {{-1, 2}, {-3, 4}}},             // past the UVs only
        {{2, -1, 0}, 3, {{9, 9}, {9, 9}, {-5, 6}}},     // negative
    };
    for (const Case& c : cases)
    {
        ArrayRef<Vector2> uvs = Uvs(std::vector<Vector2>(static_cast<size_t>(c.uvCount), Vector2{9, 9}));
        Ref<UVSettings> settings = Settings();
        // Fit makes a layout visible: had it run, the entries written would no longer be raw
        // projections such as (-1, 2).
        settings->fill = UVSettings::Fill::Fit;
        EXPECT_EQ("System.IndexOutOfRangeException",
                  ScriptRuntime::ScriptExceptionRaisedBy([&] { UVLayout::ProjectFace(positions, uvs, Ints(c.indexes), *settings.Get(), Vector3{0, 0, 1}); }));
        ExpectNear(c.after, uvs, "before the bad index");
    }
}

// The plane axes are reused only for the same normal and the same reference: a projection
// on an axis other than the normal's own never lends its axes to a face projection of that
// normal, nor the other way round.
TEST_F(MeshBuildingUVLayoutTest, ReusedPlaneAxesBelongToTheSameNormalAndReference)
{
    const ArrayRef<Vector3> positions = Positions({{0.3f, 1.5f, -0.7f}, {2.0f, -1.0f, 0.4f}});
    const Vector3 normal{0.1f, 0.9f, -0.2f}; // its own axis is Y, projected with forward
    // These two expected arrays come from the overload that computes its axes without reading or
    // filling the cache, so they do not depend on what an earlier call left there.
    const ArrayRef<Vector2> onOwnAxis = UVProjection::PlanarProject(positions, ProjectionAxis::Y, nullptr, normal);
    const ArrayRef<Vector2> onZ = UVProjection::PlanarProject(positions, ProjectionAxis::Z, nullptr, normal);
    // The two rounds swap the order of the calls, so each kind of projection runs once straight
    // after the other with the same normal.
    for (int round = 0; round < 2; ++round)
    {
        ArrayRef<Vector2> inPlace = Uvs({{9, 9}, {9, 9}});
        ArrayRef<Vector2> face = Uvs({{9, 9}, {9, 9}});
        Ref<UVSettings> settings = Settings(); // the defaults leave the projected values
        if (round == 0)
        {
            UVProjection::PlanarProjectInPlace(positions, inPlace, Ints({0, 1}), ProjectionAxis::Z, normal);
            UVLayout::ProjectFace(positions, face, Ints({0, 1}), *settings.Get(), normal);
        }
        else
        {
            UVLayout::ProjectFace(positions, face, Ints({0, 1}), *settings.Get(), normal);
            UVProjection::PlanarProjectInPlace(positions, inPlace, Ints({0, 1}), ProjectionAxis::Z, normal);
        }
        EXPECT_EQ(std::memcmp(onZ->begin(), inPlace->begin(), 2 * sizeof(Vector2)), 0) << "round " << round;
        EXPECT_EQ(std::memcmp(onOwnAxis->begin(), face->begin(), 2 * sizeof(Vector2)), 0) << "round " << round;
    }
    // Before normalising, u is (0.9, -0.1, 0) when crossed with forward and (0.2, 0, 0.1) when
    // crossed with up.
    EXPECT_NE(std::memcmp(onZ->begin(), onOwnAxis->begin(), 2 * sizeof(Vector2)), 0) << "the two references must differ for the test to mean anything";
}

TEST_F(MeshBuildingUVLayoutTest, JustifyMovesTheWholeArray)
{
    struct Case
    {
        int32_t code;
        std::vector<Vector2> after;
    };
    // The patch spans 0 to 2 on both axes. Codes 0 and 2 shift one axis by -1, and code 3 moves
    // the mean (1, 1) by -0.5 on each axis. Codes 1 and 4 change nothing because the smallest
    // values are 0 already, and 9, which is no known code, leaves the entries alone.
    const Case cases[] = {
        {0, {{-1, 0}, {1, 2}}}, {1, {{0, 0}, {2, 2}}}, {2, {{0, -1}, {2, 1}}}, {3, {{-0.5f, -0.5f}, {1.5f, 1.5f}}}, {4, {{0, 0}, {2, 2}}}, {9, {{0, 0}, {2, 2}}},
    };
    for (const Case& c : cases)
    {
        ArrayRef<Vector2> uvs = Uvs({{0, 0}, {2, 2}});
        // Compares the object itself, not its contents: the array is changed in place and handed
        // back.
        EXPECT_EQ(uvs.Get(), UVLayout::Justify(uvs, c.code).Get());
        ExpectNear(c.after, uvs, "justify");
    }
}

TEST_F(MeshBuildingUVLayoutTest, ProjectingAndLayingOutAFaceMakesNoScriptObjects)
{
    Ref<EditableMesh> mesh = TwoQuadsSharingAnEdge();
    Ref<UVSettings> settings = Settings();
    // Fit, a turn and a flip together send the call through several steps of the layout, not just
    // the projection.
    settings->fill = UVSettings::Fill::Fit;
    settings->rotation = 45;
    settings->flipV = true;
    // Fetched before the count is taken, so anything this call creates is not charged to the
    // projection.
    const ArrayRef<int32_t> indexes = (*mesh->faces().Get())[1]->distinctIndexes();
    const size_t before = ScriptRuntime::GetLiveObjectCount();
    UVLayout::ProjectFace(mesh->positions(), mesh->uvs(), indexes, *settings.Get(), Vector3{0, 0, 1});
    // The count is of live objects, so it shows that the call left none behind.
    EXPECT_EQ(before, ScriptRuntime::GetLiveObjectCount());
    EXPECT_EQ(Vector2::zero(), (*mesh->uvs().Get())[0]) << "the other face's entries are untouched";

    Ref<UVTransform> transform = ScriptRuntime::New<UVTransform>(Vector2{1, 2}, 90.0f, Vector2{3, 3});
    // Only the translation takes part: (1, 2) + (1, 2) is (2, 4), and the turn of 90 degrees and
    // the scale of 3 have no effect.
    EXPECT_EQ((Vector2{2, 4}), transform->TransformPoint(Vector2{1, 2}));
}
} // namespace
