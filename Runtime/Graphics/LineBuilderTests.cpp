#include "Runtime/Graphics/LineBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Platform/TestSupport/ByteDigest.h"
#include "Runtime/Graphics/LineBuilderLanes.h"
#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Memory/GuardPageTestSupport.h"

namespace
{
// Width 1 along the whole line, white, local alignment unless a case says otherwise.
LineParameters UnitLine()
{
    LineParameters parameters;
    parameters.widthCurve.AddKey(AnimationCurve::Keyframe(0.0f, 1.0f));
    parameters.widthCurve.AddKey(AnimationCurve::Keyframe(1.0f, 1.0f));
    parameters.alignment = kLineAlignLocal;
    return parameters;
}

struct BuiltLine
{
    std::vector<uint8_t> bytes;
    uint32_t count = 0;
    uint32_t stride = kLineVertexSize;

    Vector3f Position(uint32_t vertex) const
    {
        Vector3f p;
        std::memcpy(&p.x, bytes.data() + vertex * stride, 12);
        return p;
    }
    float U(uint32_t vertex) const { return Float(vertex, stride - 8); }
    float V(uint32_t vertex) const { return Float(vertex, stride - 4); }
    float Float(uint32_t vertex, uint32_t offset) const
    {
        float value;
        std::memcpy(&value, bytes.data() + vertex * stride + offset, 4);
        return value;
    }
};

// Builds with identity matrices into a buffer sized by CountVertices plus a guard area,
// and checks the cursor stopped exactly at the counted end.
BuiltLine Build(const LineParameters& parameters, const std::vector<Vector3f>& positions, bool loop, const Matrix4x4f& output = Matrix4x4f::identity)
{
    BuiltLine line;
    line.stride = parameters.generateLightingData ? kLineVertexLitSize : kLineVertexSize;
    const uint32_t expected =
        LineBuilder::CountVertices(int32_t(positions.size()), loop, parameters.numCornerVertices, parameters.numCapVertices);
    line.bytes.assign(expected * line.stride + 64, 0xCD);
    uint8_t* cursor = line.bytes.data();
    line.count = LineBuilder::Build(cursor, parameters, Matrix4x4f::identity, output, positions.data(), nullptr, int32_t(positions.size()), loop, 0.0f);
    EXPECT_EQ(expected, line.count);
    EXPECT_EQ(line.bytes.data() + expected * line.stride, cursor);
    for (size_t i = expected * line.stride; i < line.bytes.size(); ++i)
        EXPECT_EQ(0xCD, line.bytes[i]) << "written past the counted vertices";
    return line;
}

// The working arrays of PreparePoints, kept in vectors; a loop's e = n + 2 points.
struct PreparedLine
{
    std::vector<float> points, lengths, ratios, normals, offsets;
    LinePoints line{};
    float total = 0;

    PreparedLine(const std::vector<Vector3f>& positions, float widthMultiplier, int32_t alignment = kLineAlignLocal, bool loop = false,
                 const Matrix4x4f& build = Matrix4x4f::identity)
    {
        const size_t e = positions.size() + (loop ? 2 : 0);
        points.resize(e * 4);
        lengths.resize(e);
        ratios.resize(e);
        normals.resize(e * 2);
        offsets.resize(e * 2 + 2);
        line.points = reinterpret_cast<float(*)[4]>(points.data());
        line.segmentLengths = lengths.data();
        line.widthRatios = ratios.data();
        line.normals = reinterpret_cast<float(*)[2]>(normals.data());
        line.cornerOffsets = reinterpret_cast<float(*)[2]>(offsets.data());
        line.count = int32_t(e);
        line.alignment = alignment;
        line.loop = loop;
        total = LineBuilder::PreparePoints(line, build, positions.data(), widthMultiplier);
    }
    float OffsetLength(int k) const { return std::hypot(offsets[k * 2], offsets[k * 2 + 1]); }
};

constexpr float kTolerance = 1e-4f;

// The builder's lane widths, widest first; on a processor without a width, the form
// allowing it runs the next one down.
struct LaneForm
{
    const char* name;
    bool wide, sixteen;
};
constexpr LaneForm kLaneForms[] = {{"sixteen lanes", true, true}, {"eight lanes", true, false}, {"four lanes", false, false}};

// Allows the form's lane widths and no wider.
void UseLaneForm(const LaneForm& form)
{
    LineBuilderLanes::AllowWideLanes(form.wide);
    LineBuilderLanes::AllowSixteenLanes(form.sixteen);
}

// Allows every lane width again when a test that narrowed them ends, also when one of its
// assertions stops it.
struct WideLanesRestored
{
    ~WideLanesRestored()
    {
        LineBuilderLanes::AllowWideLanes(true);
        LineBuilderLanes::AllowSixteenLanes(true);
    }
};
} // namespace

TEST(LineBuilder, VertexCountsFollowCornersCapsAndLoops)
{
    const struct
    {
        int32_t points;
        bool loop;
        int32_t corners, caps;
        uint32_t vertices;
    } cases[] = {
        {2, false, 0, 0, 4}, {1, false, 0, 0, 0}, {3, false, 0, 0, 6}, {3, false, 2, 0, 4 + 6}, {2, false, 0, 2, 4 + 2 * 8},
        {4, true, 0, 3, 8},  {4, true, 2, 0, 2 + 3 * 6}, {2, true, 0, 0, 0},
        // Counts that wrap 32 bits, and the limit.
        {3, false, INT32_MAX, 0, 0}, {INT32_MAX, false, 0, 0, 0}, {3, true, INT32_MAX, 0, 0}, {2, false, 0, INT32_MAX, 0},
        {INT32_MAX, true, 90, 0, 0}, {int32_t(kLineMaxVertices / 2), false, 0, 0, kLineMaxVertices},
        {int32_t(kLineMaxVertices / 2) + 1, false, 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.vertices, LineBuilder::CountVertices(c.points, c.loop, c.corners, c.caps)) << c.points << " " << c.loop << " " << c.corners << " " << c.caps;
}

TEST(LineBuilder, ATwoPointLineWritesFourVerticesAndItsLengthIsNeverBelowTheFloor)
{
    const BuiltLine line = Build(UnitLine(), {{0, 0, 0}, {2, 0, 0}}, false);
    ASSERT_EQ(4u, line.count);
    // The normal of (-1, 0) is (0, 1): the v = 1 vertex of each end sits on the -y side.
    EXPECT_NEAR(-0.5f, line.Position(0).y, kTolerance);
    EXPECT_NEAR(1.0f, line.V(0), kTolerance);
    EXPECT_NEAR(0.5f, line.Position(1).y, kTolerance);
    EXPECT_NEAR(2.0f, line.Position(3).x, kTolerance);
    EXPECT_NEAR(1.0f, line.U(3), kTolerance) << "stretch mode ends at 1";

    const PreparedLine coincident({{1, 1, 1}, {1, 1, 1}}, 1.0f);
    EXPECT_FLOAT_EQ(1e-6f, coincident.total);
}

TEST(LineBuilder, CoincidentPointsTakeTheNextThenTheLastUsableDirectionThenX)
{
    // Local alignment: the normal of direction a is (a.y, -a.x).
    const struct
    {
        std::vector<Vector3f> points;
        int point;
        float nx, ny;
    } cases[] = {
        {{{0, 0, 0}, {0, 0, 0}, {0, 1, 0}}, 0, -1, 0}, // the next segment's direction (0, -1)
        {{{0, 0, 0}, {0, 1, 0}, {0, 1, 0}}, 2, -1, 0}, // the last usable one
        {{{3, 3, 3}, {3, 3, 3}}, 1, 0, -1},            // none at all: (1, 0, 0)
        // None at all in lines long enough for blocks of lanes, whose passes find no block
        // to prepare in lanes.
        {std::vector<Vector3f>(40, Vector3f(3, 3, 3)), 20, 0, -1},
        {std::vector<Vector3f>(100, Vector3f(3, 3, 3)), 99, 0, -1},
    };
    const WideLanesRestored restored;
    for (const LaneForm& form : kLaneForms)
    {
        UseLaneForm(form);
        for (const auto& c : cases)
        {
            const PreparedLine prepared(c.points, 10.0f);
            EXPECT_NEAR(c.nx, prepared.normals[c.point * 2], kTolerance) << form.name << ", " << c.points.size() << " points, point " << c.point;
            EXPECT_NEAR(c.ny, prepared.normals[c.point * 2 + 1], kTolerance) << form.name << ", " << c.points.size() << " points, point " << c.point;
        }
    }
}

namespace
{
// Points along x whose y are the squares modulo seven. The direction into a point one past
// a multiple of seven is that of the first segment, which a direction left unremembered
// keeps: the cases below put no point without a usable segment after one.
std::vector<Vector3f> SquaresModSeven(size_t count)
{
    std::vector<Vector3f> points;
    for (size_t i = 0; i < count; ++i)
        points.push_back(Vector3f(float(i), float((i * i) % 7) * 0.3f, 0.0f));
    return points;
}

// Point `point`'s normal is that of the direction from point `from` to point `to`.
struct NormalAlong
{
    size_t point, from, to;
};

// The prepared normals of the points in every lane width against their directions; a
// negative multiplier bends no segment, so the normals are the prepared ones.
void ExpectNormalsAlong(const std::vector<Vector3f>& points, const std::vector<NormalAlong>& normals)
{
    const WideLanesRestored restored;
    for (const LaneForm& form : kLaneForms)
    {
        UseLaneForm(form);
        const PreparedLine prepared(points, -1.0f);
        for (const NormalAlong& c : normals)
        {
            const double ax = double(points[c.from].x) - points[c.to].x, ay = double(points[c.from].y) - points[c.to].y;
            EXPECT_NEAR(ay / std::hypot(ax, ay), prepared.normals[c.point * 2], kTolerance) << form.name << ", " << points.size() << " points, point " << c.point;
            EXPECT_NEAR(-ax / std::hypot(ax, ay), prepared.normals[c.point * 2 + 1], kTolerance)
                << form.name << ", " << points.size() << " points, point " << c.point;
        }
    }
}
} // namespace

// Three equal points whose middle one starts a block, in every lane width: the middle point
// has no segment either side and takes the last usable direction, the one into the first
// of them, which the block before worked out in lanes; the third takes the next segment's.
// In a line of 100 points, points 33 and 65 start blocks of sixteen, eight and four lanes
// alike, and the blocks before them are prepared as they are transformed. In the shorter
// lines the block before the middle point is prepared after the transform: in 20 points
// the block of points 1.. in sixteen lanes and of points 9.. in eight, in 40 points the
// block of points 17.. in sixteen, in 7 points the block of points 1.. in four (the last
// point, with no segment after it, takes the same direction).
TEST(LineBuilder, ACoincidentPointStartingABlockTakesTheDirectionTheLanesLeft)
{
    const struct
    {
        size_t points;
        std::vector<size_t> middles;
        std::vector<NormalAlong> normals;
    } lines[] = {
        {100,
         {33, 65},
         {
             {33, 31, 32}, // the last usable direction, from the block of points 17.. or before
             {34, 34, 35}, // the next segment's
             {65, 63, 64},
             {66, 66, 67},
         }},
        {20, {17}, {{17, 15, 16}, {18, 18, 19}}},
        {40, {33}, {{33, 31, 32}, {34, 34, 35}}},
        {7, {5}, {{5, 3, 4}, {6, 3, 4}}},
    };
    for (const auto& l : lines)
    {
        std::vector<Vector3f> points = SquaresModSeven(l.points);
        for (const size_t middle : l.middles)
            points[middle] = points[middle + 1] = points[middle - 1];
        ExpectNormalsAlong(points, l.normals);
    }
}

// A point at NaN has no usable segment either side, as a coincident one: the block of lanes
// that holds it is prepared point by point, the point takes the last usable direction and
// the point after it the next segment's, in every lane width. The point at NaN sits in the
// second lane of a block prepared as it is transformed (100 points), of one prepared after
// the transform in sixteen and eight lanes (20 points), and of one of four (7 points).
TEST(LineBuilder, APointAtNaNTakesTheDirectionsACoincidentPointDoes)
{
    const struct
    {
        size_t points, atNaN;
    } lines[] = {{100, 50}, {20, 10}, {7, 3}};
    for (const auto& l : lines)
    {
        std::vector<Vector3f> points = SquaresModSeven(l.points);
        points[l.atNaN].x = std::numeric_limits<float>::quiet_NaN();
        ExpectNormalsAlong(points, {{l.atNaN, l.atNaN - 2, l.atNaN - 1}, {l.atNaN + 1, l.atNaN + 1, l.atNaN + 2}});
    }
}

// A run of equal points longer than a block of lanes, in every lane width: the blocks that
// hold it are prepared point by point, and the pass of lanes after each starts behind a
// point with no segment, whose direction is not the last usable one. Every point inside
// the run keeps the direction into its first point, its last point takes the next
// segment's. The runs reach over blocks prepared as they are transformed, after the
// transform, and in fours, into the blocks that the transform leaves to the pass after it,
// and into the block behind the positions that do not fill a last block of the transform
// (100 points in sixteen and eight lanes), which is prepared with them.
TEST(LineBuilder, ARunOfEqualPointsLongerThanABlockKeepsTheDirectionIntoIt)
{
    const struct
    {
        size_t points, first, last; // the run of equal points
    } lines[] = {{100, 20, 60}, {30, 5, 25}, {30, 18, 28}, {15, 2, 13}, {40, 25, 38}, {100, 85, 97}};
    for (const auto& l : lines)
    {
        std::vector<Vector3f> points = SquaresModSeven(l.points);
        std::vector<NormalAlong> normals;
        for (size_t i = l.first + 1; i <= l.last; ++i)
        {
            points[i] = points[l.first];
            normals.push_back(i < l.last ? NormalAlong{i, l.first - 1, l.first} : NormalAlong{i, i, i + 1});
        }
        ExpectNormalsAlong(points, normals);
    }
}

TEST(LineBuilder, AStraightLinePutsItsMiddlePairOneHalfWidthEachSide)
{
    for (int32_t alignment : {kLineAlignView, kLineAlignLocal})
    {
        LineParameters parameters = UnitLine();
        parameters.alignment = alignment;
        const BuiltLine line = Build(parameters, {{0, 0, 5}, {1, 0, 5}, {2, 0, 5}}, false);
        ASSERT_EQ(6u, line.count);
        EXPECT_NEAR(1.0f, line.Position(2).x, kTolerance);
        EXPECT_NEAR(0.5f, std::fabs(line.Position(2).y), kTolerance) << alignment;
        EXPECT_NEAR(-line.Position(2).y, line.Position(3).y, kTolerance) << alignment;
    }
}

// A line straight along the build z axis has no direction in the ribbon's plane: its
// normals stay zero (never NaN), so every vertex sits on its point, in every lane width and
// for every count of points left over after the builder's blocks of lanes.
TEST(LineBuilder, ALineAlongTheBuildZAxisCollapsesOntoItsPoints)
{
    const WideLanesRestored restored;
    for (const LaneForm& form : kLaneForms)
    {
        UseLaneForm(form);
        for (int count : {5, 9, 10, 12, 17, 20, 34, 40})
        {
            std::vector<Vector3f> points;
            for (int i = 0; i < count; ++i)
                points.push_back(Vector3f(0, 0, float(i)));
            const BuiltLine line = Build(UnitLine(), points, false);
            ASSERT_EQ(uint32_t(count * 2), line.count);
            for (uint32_t vertex = 0; vertex < line.count; ++vertex)
            {
                const Vector3f p = line.Position(vertex);
                EXPECT_EQ(0.0f, p.x) << form.name << ", " << count << " points, vertex " << vertex;
                EXPECT_EQ(0.0f, p.y) << form.name << ", " << count << " points, vertex " << vertex;
                EXPECT_EQ(float(vertex / 2), p.z) << form.name << ", " << count << " points, vertex " << vertex;
            }
        }
    }
}

// A line that climbs along the build z axis between runs along x and along y. A climb has
// no direction in the ribbon's plane: its normal stays zero and its slope, zero over zero,
// clamps to the lower bound, which is also where the slope of a run along y clamps. So the
// joint from a climb into a run along y has equal slopes and takes the plain offset, the
// climb's zero normal, and its pair sits on its point; the joint from a run along y into a
// climb takes the plain offset of the run; the joints beside a run along x meet its edge.
// The same in the mitres prepared for corners and in those the writer works out, in every
// lane width and whatever the blocks leave over.
TEST(LineBuilder, AClimbAlongTheBuildZAxisHasTheSlopeOfTheClampsLowerBound)
{
    // Point i ends a run along x, a climb, a run along y or a climb as i % 4 is 1, 2, 3 or 0;
    // its pair lies `across` x and `along` y apart.
    const struct
    {
        const char* name;
        float across, along;
    } joints[4] = {
        {"a climb into a run along x", 0, 1},
        {"a run along x into a climb", 0, 1},
        {"a climb into a run along y", 0, 0},
        {"a run along y into a climb", 1, 0},
    };
    const WideLanesRestored restored;
    for (const LaneForm& form : kLaneForms)
    {
        UseLaneForm(form);
        for (int count : {6, 11, 20, 37, 52})
        {
            std::vector<Vector3f> points = {{0, 0, 0}};
            for (int i = 1; i < count; ++i)
            {
                const Vector3f step = i % 4 == 1 ? Vector3f(10, 0, 0) : i % 4 == 3 ? Vector3f(0, 10, 0) : Vector3f(0, 0, 10);
                points.push_back(points.back() + step);
            }
            const BuiltLine line = Build(UnitLine(), points, false);
            ASSERT_EQ(uint32_t(count * 2), line.count);
            const PreparedLine prepared(points, 1.0f);
            for (int i = 1; i < count - 1; ++i)
            {
                const auto& joint = joints[i % 4];
                const Vector3f first = line.Position(uint32_t(2 * i)), second = line.Position(uint32_t(2 * i + 1));
                const float* offset = &prepared.offsets[size_t(2 * (i - 1))];
                const auto where = [&] { return ::testing::Message() << joint.name << ", " << form.name << ", " << count << " points, point " << i; };
                EXPECT_NEAR(joint.across, std::fabs(first.x - second.x), kTolerance) << where();
                EXPECT_NEAR(joint.along, std::fabs(first.y - second.y), kTolerance) << where();
                EXPECT_NEAR(joint.across, std::fabs(offset[0]), kTolerance) << where() << ", prepared offset";
                EXPECT_NEAR(joint.along, std::fabs(offset[1]), kTolerance) << where() << ", prepared offset";
            }
        }
    }
}

TEST(LineBuilder, MitresAreCutAtTheirLimitAndReversalsKeepThePlainOffset)
{
    const float turn = 160.0f * 3.14159265f / 180.0f;
    const struct
    {
        const char* name;
        std::vector<Vector3f> points;
        float length;
    } cases[] = {
        {"right angle", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, std::sqrt(2.0f)},
        // Width ratio 5 clamps to 1: a mitre of 1 / cos(80 degrees) is cut to 3 half widths.
        {"sharp", {{0, 0, 0}, {10, 0, 0}, {10 + 10 * std::cos(turn), 10 * std::sin(turn), 0}}, 3.0f},
        {"reversal", {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}, 1.0f},
        {"nearly straight", {{0, 0, 0}, {10, 0, 0}, {20, 0.001f, 0}}, 1.0f},
    };
    for (const auto& c : cases)
    {
        const PreparedLine prepared(c.points, 1.0f);
        EXPECT_NEAR(c.length, prepared.OffsetLength(0), 1e-3f) << c.name;
    }
    const PreparedLine reversal(cases[2].points, 1.0f);
    EXPECT_NEAR(-reversal.normals[2], reversal.offsets[0], kTolerance) << "the plain offset -a";
    EXPECT_NEAR(-reversal.normals[3], reversal.offsets[1], kTolerance);
}

TEST(LineBuilder, TextureModesSpreadU)
{
    const std::vector<Vector3f> points = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}, {8, 0, 0}};
    const struct
    {
        int32_t mode;
        float u[5];
    } cases[] = {
        {kLineTextureStretch, {0, 0.125f, 0.375f, 0.5f, 1}},
        {kLineTextureTile, {0, 1, 3, 4, 8}},
        {kLineTextureDistributePerSegment, {0, 0.25f, 0.5f, 0.75f, 1}},
        {kLineTextureRepeatPerSegment, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases)
    {
        LineParameters parameters = UnitLine();
        parameters.widthMultiplier = 0.1f;
        parameters.textureMode = c.mode;
        const BuiltLine line = Build(parameters, points, false);
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_NEAR(c.u[i], line.U(uint32_t(i * 2)), kTolerance) << c.mode << " point " << i;
            EXPECT_NEAR(c.u[i], line.U(uint32_t(i * 2 + 1)), kTolerance) << c.mode << " point " << i;
        }
    }
}

TEST(LineBuilder, CapsAndCornersWriteTheirCountsAndLoopsWriteNoCaps)
{
    LineParameters parameters = UnitLine();
    parameters.numCapVertices = 2;
    const BuiltLine capped = Build(parameters, {{0, 0, 0}, {4, 0, 0}}, false);
    ASSERT_EQ(20u, capped.count);
    // The start cap sweeps its rim from one side to the other around the first point.
    EXPECT_NEAR(0.0f, capped.V(0), kTolerance);
    EXPECT_NEAR(0.5f, capped.V(1), kTolerance);
    EXPECT_NEAR(0.0f, capped.Position(1).x, kTolerance) << "the cap's centre vertex is the point";
    EXPECT_NEAR(0.5f, std::hypot(capped.Position(4).x, capped.Position(4).y), kTolerance) << "rim vertices lie half a width out";

    parameters.numCornerVertices = 3;
    const BuiltLine looped = Build(parameters, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0, 0}}, true);
    EXPECT_EQ(2u + 3u * 8u, looped.count);
    for (uint32_t v = 0; v < looped.count; ++v)
        EXPECT_NE(0.5f, looped.V(v)) << "no cap centre in a loop, vertex " << v;
}

TEST(LineBuilder, LitVerticesCarryTheOutputZAxisAsNormalAndATangent)
{
    LineParameters parameters = UnitLine();
    parameters.generateLightingData = true;
    Matrix4x4f output = Matrix4x4f::identity;
    output.Get(0, 3) = 10.0f;
    const BuiltLine line = Build(parameters, {{0, 0, 0}, {2, 0, 0}}, false, output);
    ASSERT_EQ(4u, line.count);
    EXPECT_NEAR(10.0f, line.Position(0).x, kTolerance);
    const float normal[3] = {line.Float(0, 12), line.Float(0, 16), line.Float(0, 20)};
    EXPECT_EQ(0.0f, normal[0]);
    EXPECT_EQ(1.0f, normal[2]);
    // The pair's vector is the normal (0, 1): the tangent is (1, 0, 0), w 1.
    EXPECT_NEAR(1.0f, line.Float(0, 24), kTolerance);
    EXPECT_NEAR(0.0f, line.Float(0, 28), kTolerance);
    EXPECT_EQ(1.0f, line.Float(0, 36));
}

// Each point's pair carries the gradient's colour and the curve's width at the point's
// place on the line, for blended and stepped gradients and for every count of points left
// over after the builder's blocks of four, and for lines of one colour, also where the
// gradient holds fewer than two keys of its colours or alphas (which it evaluates as white).
// A point at NaN makes the total length NaN, which takes the length floor: the point before
// it lies far past the end (clamped to 1), the points from it on at NaN places (clamped to
// the start).
TEST(LineBuilder, EveryPointTakesTheGradientColourAndCurveWidthAtItsPlace)
{
    enum Colours
    {
        kThreeColours,
        kTransparentBlack, // one colour along the whole line, zero in every channel
        kOneKeyEach,       // one colour key and one alpha key
        kOneAlphaKey       // two equal colour keys and one alpha key
    };
    const struct
    {
        int32_t gradientMode;
        int count;
        bool nanPoint;
        Colours colours;
    } cases[] = {
        {kGradientModeBlend, 2, false, kThreeColours}, {kGradientModeBlend, 3, false, kThreeColours}, {kGradientModeBlend, 4, false, kThreeColours},
        {kGradientModeBlend, 5, false, kThreeColours}, {kGradientModeBlend, 9, false, kThreeColours}, {kGradientModeFixed, 6, false, kThreeColours},
        {kGradientModeFixed, 7, false, kThreeColours}, {kGradientModeBlend, 6, true, kThreeColours},  {kGradientModeBlend, 6, false, kTransparentBlack},
        {kGradientModeBlend, 6, false, kOneKeyEach},   {kGradientModeFixed, 6, false, kOneKeyEach},   {kGradientModeBlend, 6, false, kOneAlphaKey},
    };
    for (const auto& c : cases)
    {
        LineParameters parameters = UnitLine();
        parameters.widthCurve = AnimationCurve();
        parameters.widthCurve.AddKey(AnimationCurve::Keyframe(0.0f, 2.0f));
        parameters.widthCurve.AddKey(AnimationCurve::Keyframe(1.0f, 0.5f));
        const GradientColorKey colors[3] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 1, 0, 1), 0.3f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
        parameters.colorGradient.SetColorKeys(colors, 3);
        if (c.colours == kTransparentBlack)
        {
            const GradientColorKey black[2] = {{ColorRGBAf(0, 0, 0, 0), 0.0f}, {ColorRGBAf(0, 0, 0, 0), 1.0f}};
            const GradientAlphaKey clear[2] = {{0.0f, 0.0f}, {0.0f, 1.0f}};
            parameters.colorGradient.SetColorKeys(black, 2);
            parameters.colorGradient.SetAlphaKeys(clear, 2);
        }
        else if (c.colours == kOneKeyEach || c.colours == kOneAlphaKey)
        {
            // Setting keys makes two of one; a stored gradient may hold fewer.
            const GradientColorKey grey[2] = {{ColorRGBAf(0.25f, 0.5f, 0.75f, 0), 0.0f}, {ColorRGBAf(0.25f, 0.5f, 0.75f, 0), 1.0f}};
            const GradientAlphaKey faint[2] = {{0.375f, 0.0f}, {0.375f, 1.0f}};
            parameters.colorGradient.SetColorKeys(grey, 2);
            parameters.colorGradient.SetAlphaKeys(faint, 2);
            parameters.colorGradient.m_NumAlphaKeys = 1;
            if (c.colours == kOneKeyEach)
                parameters.colorGradient.m_NumColorKeys = 1;
        }
        parameters.colorGradient.m_Mode = c.gradientMode;
        parameters.textureMode = c.nanPoint ? kLineTextureStretch : kLineTextureDistributePerSegment;
        std::vector<Vector3f> points;
        for (int i = 0; i < c.count; ++i)
            points.push_back(Vector3f(float(i), 0, 0));
        if (c.nanPoint)
            points[2].y = std::numeric_limits<float>::quiet_NaN();
        const BuiltLine line = Build(parameters, points, false);
        for (int i = 0; i < c.count; ++i)
        {
            const float t = c.nanPoint ? (i == 1 ? 1.0f : 0.0f) : float(i) / float(c.count - 1);
            const ColorRGBA32 expected = ColorRGBA32::FromColorRGBAf(parameters.colorGradient.Evaluate(t));
            for (uint32_t vertex : {uint32_t(i * 2), uint32_t(i * 2 + 1)})
            {
                ColorRGBA32 color;
                std::memcpy(&color, line.bytes.data() + vertex * line.stride + 12, 4);
                EXPECT_EQ(0, std::memcmp(&expected, &color, 4)) << c.count << " points, mode " << c.gradientMode << ", point " << i;
            }
            if (i == 0 || i == c.count - 1 || c.nanPoint)
                continue;
            // A straight interior pair lies one half width either side of its point.
            const float width = parameters.widthCurve.EvaluateUncached(t);
            EXPECT_NEAR(width, std::fabs(line.Position(uint32_t(i * 2)).y - line.Position(uint32_t(i * 2 + 1)).y), kTolerance) << c.count << " points, point " << i;
        }
    }
}

namespace
{
// The digest of the written vertex bytes.
uint64_t HashBytes(const uint8_t* bytes, size_t size)
{
    ByteDigest digest;
    digest.Add(bytes, size);
    return digest.value;
}

// A wobbling polyline with short, long, sharp and (unless `repeats` is false) coincident
// segments, from integer steps only, so the positions are the same bits everywhere.
std::vector<Vector3f> WobblyPoints(int count, bool repeats = true)
{
    std::vector<Vector3f> points;
    for (int i = 0; i < count; ++i)
    {
        const float x = float(i) * 0.75f + float((i * 7) % 5) * 0.125f;
        const float y = float((i * 13) % 9) * 0.5f - 2.0f;
        const float z = 6.0f + float((i * 3) % 4) * 0.25f;
        points.push_back(Vector3f(x, y, z));
        if (repeats && i % 11 == 5)
            points.push_back(Vector3f(x, y, z)); // a repeated point
    }
    return points;
}

// A polyline of steps along the axes and a few nearly along y, in a period of seven that
// brings each joint into every lane of a block: in local alignment and the identity build
// matrix its slopes take both clamp bounds (a run along y one way or the other, whose
// normal's x over its zero y is an infinity of either sign), NaN (a climb along z, whose
// normal is zero) and large values inside the bounds (a lean of 0.0005 in 10).
std::vector<Vector3f> AxisStepPoints(int count)
{
    const Vector3f steps[7] = {{10, 0, 0}, {0, -10, 0}, {0, 0, 10}, {0, 10, 0}, {-0.0005f, -10, 0}, {0, 0, -10}, {0.0005f, -10, 0}};
    std::vector<Vector3f> points = {{0, 0, 0}};
    for (int i = 1; i < count; ++i)
        points.push_back(points.back() + steps[i % 7]);
    return points;
}

// The look-at style view of a camera at (1, 2, -3) turned a little about y and x, and its inverse.
Matrix4x4f TiltedView()
{
    const float data[16] = {0.96f, 0.0f, -0.28f, 0.0f, 0.0784f, 0.96f, 0.2688f, 0.0f, 0.2688f, -0.28f, 0.9216f, 0.0f, 1.0f, 2.0f, -3.0f, 1.0f};
    return Matrix4x4f(data);
}

// A width factor for each point: 0.5, 0.75 and 1 in turn.
std::vector<float> CyclingWidths(int32_t count)
{
    std::vector<float> widths;
    for (int32_t i = 0; i < count; ++i)
        widths.push_back(0.5f + float(i % 3) * 0.25f);
    return widths;
}

// The build matrix of a case, TiltedView or the identity, and its inverse as the output matrix.
struct CaseMatrices
{
    Matrix4x4f build = Matrix4x4f::identity, output = Matrix4x4f::identity;
};

CaseMatrices MatricesOf(bool tilted)
{
    CaseMatrices matrices;
    if (tilted)
    {
        matrices.build = TiltedView();
        EXPECT_TRUE(Matrix4x4f::InvertGeneral(matrices.build, matrices.output));
    }
    return matrices;
}

// The options of a line. The rich curve has three keys with slopes, the plain one goes from
// 1 to 0.5; gradient kind 0 is the default white, 1 three colours and two alphas, 2 one colour.
LineParameters OptionParameters(float widthMultiplier, int32_t corners, int32_t caps, int32_t alignment, int32_t textureMode, int32_t gradientMode,
                                bool lit, bool richCurve, int gradientKind)
{
    LineParameters parameters;
    parameters.widthMultiplier = widthMultiplier;
    parameters.numCornerVertices = corners;
    parameters.numCapVertices = caps;
    parameters.alignment = alignment;
    parameters.textureMode = textureMode;
    parameters.generateLightingData = lit;
    if (richCurve)
    {
        AnimationCurve::Keyframe start(0.0f, 1.0f), middle(0.4f, 0.25f), end(1.0f, 2.0f);
        start.outSlope = -1.5f;
        middle.inSlope = 0.5f;
        middle.outSlope = 2.0f;
        end.inSlope = 1.0f;
        parameters.widthCurve.AddKey(start);
        parameters.widthCurve.AddKey(middle);
        parameters.widthCurve.AddKey(end);
    }
    else
    {
        parameters.widthCurve.AddKey(AnimationCurve::Keyframe(0.0f, 1.0f));
        parameters.widthCurve.AddKey(AnimationCurve::Keyframe(1.0f, 0.5f));
    }
    if (gradientKind == 1)
    {
        const GradientColorKey colors[3] = {{ColorRGBAf(1, 0.2f, 0, 1), 0.0f}, {ColorRGBAf(0, 1, 0.5f, 1), 0.35f}, {ColorRGBAf(0.1f, 0, 1, 1), 1.0f}};
        const GradientAlphaKey alphas[2] = {{1.0f, 0.1f}, {0.25f, 0.9f}};
        parameters.colorGradient.SetColorKeys(colors, 3);
        parameters.colorGradient.SetAlphaKeys(alphas, 2);
    }
    else if (gradientKind == 2)
    {
        // Equal keys, one with a negative zero, which packs as zero.
        const GradientColorKey colors[3] = {{ColorRGBAf(0.3f, -0.0f, 0.7f, 1), 0.0f}, {ColorRGBAf(0.3f, -0.0f, 0.7f, 1), 0.5f}, {ColorRGBAf(0.3f, -0.0f, 0.7f, 1), 1.0f}};
        const GradientAlphaKey alphas[2] = {{0.6f, 0.2f}, {0.6f, 0.7f}};
        parameters.colorGradient.SetColorKeys(colors, 3);
        parameters.colorGradient.SetAlphaKeys(alphas, 2);
    }
    parameters.colorGradient.m_Mode = gradientMode;
    return parameters;
}

// The line's vertices written one point at a time by EmitPoint, each point's width and
// colour evaluated alone at its place, the places taken from the segment lengths summed one
// after the other in point order. Sets `length` to the line's length.
std::vector<uint8_t> WritePointByPoint(const LineParameters& parameters, const Matrix4x4f& build, const Matrix4x4f& output,
                                       const std::vector<Vector3f>& positions, const float* widths, bool loop, float depthBias, float& length)
{
    const int32_t n = int32_t(positions.size());
    const int32_t e = loop ? n + 2 : n;
    const size_t count = size_t(e);
    std::vector<float> points(count * 4), lengths(count), ratios(count), normals(count * 2), offsets(size_t(std::max(e - 2, 1)) * 2);
    LinePoints line{};
    line.points = reinterpret_cast<float(*)[4]>(points.data());
    line.segmentLengths = lengths.data();
    line.widthRatios = ratios.data();
    line.normals = reinterpret_cast<float(*)[2]>(normals.data());
    line.cornerOffsets = reinterpret_cast<float(*)[2]>(offsets.data());
    line.count = e;
    line.numCornerVertices = std::max(parameters.numCornerVertices, 0);
    line.numCapVertices = loop ? 0 : std::max(parameters.numCapVertices, 0);
    line.alignment = parameters.alignment;
    line.loop = loop;
    LineBuilder::PreparePoints(line, build, positions.data(), parameters.widthMultiplier);
    std::vector<float> distances(count);
    float total = 0.0f;
    for (int32_t i = 0; i < e; ++i)
        distances[size_t(i)] = total += lengths[size_t(i)];
    length = std::max(total, 1e-6f);

    const bool perSegment = parameters.textureMode == kLineTextureDistributePerSegment || parameters.textureMode == kLineTextureRepeatPerSegment;
    const bool scaled = parameters.textureMode == kLineTextureTile || parameters.textureMode == kLineTextureRepeatPerSegment;
    const float scale = perSegment ? float(e - 1) : length;
    std::vector<uint8_t> bytes(LineBuilder::CountVertices(n, loop, parameters.numCornerVertices, parameters.numCapVertices) *
                               (parameters.generateLightingData ? kLineVertexLitSize : kLineVertexSize));
    uint8_t* cursor = bytes.data();
    for (int32_t i = loop ? 1 : 0; i < (loop ? e - 1 : e); ++i)
    {
        const float t = perSegment ? float(i) / float(e - 1) : distances[size_t(i)] / scale;
        const float place = std::clamp(t, 0.0f, 1.0f);
        const int32_t position = loop ? (i - 1) % (n - 1) : i;
        const float width = parameters.widthCurve.EvaluateUncached(place) * parameters.widthMultiplier * (widths != nullptr ? widths[position] : 1.0f);
        line.points[i][2] += width * depthBias;
        LineBuilder::EmitPoint(i, cursor, output, line, width, scaled ? t * scale : t, ColorRGBA32::FromColorRGBAf(parameters.colorGradient.Evaluate(place)),
                               parameters.generateLightingData);
    }
    EXPECT_EQ(bytes.data() + bytes.size(), cursor);
    return bytes;
}
} // namespace

// The lanes' mitres are the joint-by-joint bits at the edges of their clamps and tests: width
// ratios around a third and one, below zero, zeros of both signs, a subnormal, infinities and
// NaN (whose limits are 1 or 3), slopes a normal (s, -1) gives exactly, differing by 1e-5 either
// way and by a step less, normals whose slopes are clamped or zero over zero. The normals
// and ratios repeat with periods of 13 and 15, so that each pairing comes at every lane of a
// block; in the mitres' pass and in the writer (whose vertices are EmitPoint's from the
// joint-by-joint offsets), in every lane width.
TEST(LineBuilder, MitresAreTheJointByJointBitsAtTheEdgesOfTheirClampsInEveryLaneWidth)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInfinity = std::numeric_limits<float>::infinity();
    const float kStepBelow = std::nextafter(1e-5f, 0.0f);
    // Slopes 0, 1e-5, 0, 1e-5 less a step, 0: joints that meet at a difference of 1e-5 either
    // way, and one that does not.
    const float normals[][2] = {
        {0.0f, -1.0f}, {1e-5f, -1.0f}, {0.0f, -1.0f}, {kStepBelow, -1.0f}, {0.0f, -1.0f}, {0.6f, 0.8f}, {-0.6f, 0.8f},
        {1.0f, 0.0f},  {-1.0f, 1e-3f}, {1e30f, 1.0f}, {0.8f, -0.6f},       {0.0f, 0.0f},  {0.25f, -1.0f},
    };
    const float ratios[] = {
        kNaN, -kInfinity, -1.0f, -0.0f, 0.0f, 1e-40f, 0.3333333f, 1.0f / 3.0f, 0.33333337f, 0.5f, 0.99999994f, 1.0f, 1.0000001f, 5.0f, kInfinity,
    };
    const size_t e = 13 * 15 + 2 * 16 + 3;
    const int32_t joints = int32_t(e) - 2;
    std::vector<float> points(e * 4), ratioArray(e), normalArray(e * 2), offsets(e * 2), expected(e * 2);
    std::vector<float> curveWidths, us;
    for (int32_t i = 0; i < int32_t(e); ++i)
    {
        points[size_t(i) * 4 + 0] = float(i);
        points[size_t(i) * 4 + 1] = float(i % 7) * 0.5f;
        points[size_t(i) * 4 + 2] = 0.25f;
        points[size_t(i) * 4 + 3] = 1.0f;
        ratioArray[size_t(i)] = ratios[i % 15];
        normalArray[size_t(i) * 2] = normals[i % 13][0];
        normalArray[size_t(i) * 2 + 1] = normals[i % 13][1];
        curveWidths.push_back(0.5f + float(i % 5) * 0.125f);
        us.push_back(float(i) * 0.03125f);
    }
    LinePoints line{};
    line.points = reinterpret_cast<float(*)[4]>(points.data());
    line.widthRatios = ratioArray.data();
    line.normals = reinterpret_cast<float(*)[2]>(normalArray.data());
    line.cornerOffsets = reinterpret_cast<float(*)[2]>(expected.data());
    line.count = int32_t(e);
    line.alignment = kLineAlignLocal;
    for (int32_t k = 0; k < joints; ++k)
        LineBuilder::PrepareMitre(line, k);
    const Matrix4x4f output = TiltedView();
    const uint32_t colour = 0xFF8040C0u;
    ColorRGBA32 colourBytes;
    std::memcpy(&colourBytes, &colour, sizeof(colour));
    std::vector<uint8_t> emitted(size_t(joints) * 2 * kLineVertexSize);
    uint8_t* emitCursor = emitted.data();
    for (int32_t i = 1; i <= joints; ++i)
        LineBuilder::EmitPoint(i, emitCursor, output, line, curveWidths[size_t(i)] * 0.6f, us[size_t(i)], colourBytes, false);

    const WideLanesRestored restored;
    for (const LaneForm& form : kLaneForms)
    {
        UseLaneForm(form);
        LinePoints lanes = line;
        std::fill(offsets.begin(), offsets.end(), -7.0f);
        lanes.cornerOffsets = reinterpret_cast<float(*)[2]>(offsets.data());
        const int32_t done = LineBuilderLanes::PrepareMitresInFours(lanes, LineBuilderLanes::PrepareMitres(lanes, 0, joints), joints);
        EXPECT_EQ(joints / 4 * 4, done) << form.name;
        for (int32_t k = 0; k < done; ++k)
            EXPECT_EQ(0, std::memcmp(&expected[size_t(k) * 2], &offsets[size_t(k) * 2], 2 * sizeof(float))) << form.name << ", joint " << k;

        lanes.cornerOffsets = nullptr;
        std::vector<uint8_t> written(emitted.size() + 64, 0xCD);
        uint8_t* cursor = written.data();
        const LinePlainPoints input{&lanes, &output, curveWidths.data(), us.data(), nullptr, colour, nullptr, 0, 0.6f, 0.0f};
        EXPECT_EQ(joints + 1, LineBuilderLanes::WritePlainPoints(cursor, input, 1, joints + 1)) << form.name;
        ASSERT_EQ(written.data() + emitted.size(), cursor) << form.name;
        for (int32_t i = 1; i <= joints; ++i)
        {
            const size_t at = size_t(i - 1) * 2 * kLineVertexSize;
            EXPECT_EQ(0, std::memcmp(emitted.data() + at, written.data() + at, 2 * kLineVertexSize)) << form.name << ", the writer's point " << i;
        }
    }
}

// The builder sums the distances along the line in blocks instead of one segment after
// the other, which moves the places, and with them the u, width and colour of each point,
// by rounding only: every float of its vertices stays within 1e-5 of the line's length of
// the point-by-point writer's, and every colour byte within one.
TEST(LineBuilder, MatchesThePointByPointWriterWithinRounding)
{
    const struct
    {
        const char* name;
        int points;
        bool loop, lit;
        int32_t corners, caps, alignment, textureMode;
        float widthMultiplier, depthBias;
        bool widths, tilted, richCurve;
    } cases[] = {
        {"long tiled", 1000, false, false, 0, 0, kLineAlignView, kLineTextureTile, 1.0f, 0.0f, true, true, true},
        {"long stretched, breaks seldom", 700, false, false, 0, 0, kLineAlignLocal, kLineTextureStretch, 3.0f, 0.25f, false, false, true},
        {"lit with corners and caps", 90, false, true, 2, 3, kLineAlignView, kLineTextureStretch, 0.6f, 0.0f, true, true, true},
        {"long loop", 400, true, false, 0, 0, kLineAlignView, kLineTextureTile, 1.0f, 0.0f, true, true, true},
        {"loop with corners", 35, true, false, 3, 0, kLineAlignLocal, kLineTextureStretch, 0.8f, 0.5f, false, true, true},
        {"a block and a point", 17, false, false, 0, 2, kLineAlignView, kLineTextureStretch, 0.5f, 0.0f, false, false, false},
    };
    for (const auto& c : cases)
    {
        const LineParameters parameters =
            OptionParameters(c.widthMultiplier, c.corners, c.caps, c.alignment, c.textureMode, kGradientModeBlend, c.lit, c.richCurve, 1);
        const std::vector<Vector3f> points = WobblyPoints(c.points);
        const int32_t count = int32_t(points.size());
        const std::vector<float> widths = CyclingWidths(count);
        const CaseMatrices matrices = MatricesOf(c.tilted);
        const Matrix4x4f& view = matrices.build;
        const Matrix4x4f& inverse = matrices.output;
        float length = 0.0f;
        const std::vector<uint8_t> expected =
            WritePointByPoint(parameters, view, inverse, points, c.widths ? widths.data() : nullptr, c.loop, c.depthBias, length);
        std::vector<uint8_t> built(expected.size(), 0xCD);
        uint8_t* cursor = built.data();
        LineBuilder::Build(cursor, parameters, view, inverse, points.data(), c.widths ? widths.data() : nullptr, count, c.loop, c.depthBias);
        ASSERT_EQ(built.data() + built.size(), cursor) << c.name;

        const uint32_t stride = c.lit ? kLineVertexLitSize : kLineVertexSize;
        const uint32_t colourAt = c.lit ? 40 : 12;
        const float tolerance = 1e-5f * length;
        int faults = 0;
        for (size_t vertex = 0; vertex < built.size() / stride && faults < 10; ++vertex)
        {
            for (uint32_t at = 0; at < stride; at += 4)
            {
                const uint8_t* ours = built.data() + vertex * stride + at;
                const uint8_t* theirs = expected.data() + vertex * stride + at;
                bool near = true;
                if (at == colourAt)
                {
                    for (int channel = 0; channel < 4; ++channel)
                        near = near && std::abs(int(ours[channel]) - int(theirs[channel])) <= 1;
                }
                else
                {
                    float a, b;
                    std::memcpy(&a, ours, 4);
                    std::memcpy(&b, theirs, 4);
                    near = std::fabs(a - b) <= tolerance;
                }
                if (!near)
                    ++faults;
                EXPECT_TRUE(near) << c.name << ", vertex " << vertex << ", byte " << at;
            }
        }
    }
}

// Placed per segment, a plain line's places need no distances, and its vertices written in
// blocks of lanes are the point-by-point writer's bytes, also where the points a last block
// does not fill are written again by one more block that ends at the last interior point:
// at every length around each lane width, open and looped, in every lane width, with and
// without width factors, in one colour and in a gradient (each pairing a loop of its own),
// and along the axes, where the slopes the writer works out itself reach both clamp
// bounds and NaN in every lane. Along the axes the matrices are the identity, whose output
// rows the writer takes as each value plus +0 where the block's values are finite: there
// also with every zero coordinate -0 (the identity's sums make it +0) and with a point at an
// infinity or NaN, whose block takes the whole arithmetic.
TEST(LineBuilder, PlainVerticesAreThePointByPointBytesAtEveryLengthAroundABlock)
{
    enum PointChange
    {
        kAsTheyAre,
        kZerosNegative,
        kOneInfinite,
        kOneNaN,
    };
    const struct
    {
        const char* name;
        bool loop, widths;
        int gradientKind;
        bool alongAxes; // AxisStepPoints in local alignment with the identity matrices, else WobblyPoints viewed tilted
        PointChange change;
    } cases[] = {
        {"open, one colour", false, false, 2, false, kAsTheyAre},
        {"open, width factors, one colour", false, true, 2, false, kAsTheyAre},
        {"open, gradient", false, false, 1, false, kAsTheyAre},
        {"open, width factors, gradient", false, true, 1, false, kAsTheyAre},
        {"loop, width factors, one colour", true, true, 2, false, kAsTheyAre},
        {"loop, gradient", true, false, 1, false, kAsTheyAre},
        {"open along the axes", false, false, 2, true, kAsTheyAre},
        {"loop along the axes, width factors", true, true, 2, true, kAsTheyAre},
        {"open along the axes, zeros -0", false, false, 2, true, kZerosNegative},
        {"open along the axes, width factors, one point infinite", false, true, 2, true, kOneInfinite},
        {"open along the axes, one point NaN", false, false, 2, true, kOneNaN},
    };
    const WideLanesRestored restored;
    for (const LaneForm& form : kLaneForms)
    {
        UseLaneForm(form);
        for (const auto& c : cases)
        {
            const CaseMatrices matrices = MatricesOf(!c.alongAxes);
            const LineParameters parameters = OptionParameters(0.6f, 0, 2, c.alongAxes ? kLineAlignLocal : kLineAlignView, kLineTextureDistributePerSegment,
                                                               kGradientModeBlend, false, true, c.gradientKind);
            for (int count = c.loop ? 3 : 2; count <= 52; ++count)
            {
                std::vector<Vector3f> points = c.alongAxes ? AxisStepPoints(count) : WobblyPoints(count);
                const int32_t n = int32_t(points.size());
                if (c.change == kZerosNegative)
                    for (Vector3f& point : points)
                        for (int component = 0; component < 3; ++component)
                            if (point[component] == 0.0f)
                                point[component] = -0.0f;
                if (c.change == kOneInfinite || c.change == kOneNaN)
                    points[size_t(n * 2 / 3)].y = c.change == kOneInfinite ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();
                const std::vector<float> widths = CyclingWidths(n);
                const float* factors = c.widths ? widths.data() : nullptr;
                float length = 0.0f;
                const std::vector<uint8_t> expected = WritePointByPoint(parameters, matrices.build, matrices.output, points, factors, c.loop, 0.25f, length);
                std::vector<uint8_t> built(expected.size() + 64, 0xCD);
                uint8_t* cursor = built.data();
                LineBuilder::Build(cursor, parameters, matrices.build, matrices.output, points.data(), factors, n, c.loop, 0.25f);
                const std::string where = std::string(c.name) + ", " + form.name + ", " + std::to_string(n) + " points";
                EXPECT_EQ(built.data() + expected.size(), cursor) << where;
                EXPECT_EQ(0, std::memcmp(expected.data(), built.data(), expected.size())) << where;
                EXPECT_TRUE(std::all_of(built.begin() + std::ptrdiff_t(expected.size()), built.end(), [](uint8_t b) { return b == 0xCD; }))
                    << where << ": written past the line's vertices";
            }
        }
    }
}

// The writer takes the identity's output rows as each value plus +0, which turns a zero of
// either sign into +0 as the identity's sums do. A line down the build z axis at x = y = -0,
// built by the identity moved by -0 (whose sums keep those zeros -0) and written by the
// identity, has the zero normals and -0 mitre offsets that keep each vertex's x and y -0
// until the output's sums: the point-by-point bytes, in every lane width, at lengths around
// each block.
TEST(LineBuilder, TheIdentityOutputMakesTheZerosOfItsSumsPositiveInEveryLaneWidth)
{
    Matrix4x4f build = Matrix4x4f::identity;
    for (int entry = 12; entry < 15; ++entry)
        build.m_Data[entry] = -0.0f;
    const LineParameters parameters = OptionParameters(0.6f, 0, 0, kLineAlignLocal, kLineTextureStretch, kGradientModeBlend, false, false, 2);
    const WideLanesRestored restored;
    for (const LaneForm& form : kLaneForms)
    {
        UseLaneForm(form);
        for (int count = 2; count <= 40; ++count)
        {
            std::vector<Vector3f> points;
            for (int i = 0; i < count; ++i)
                points.push_back(Vector3f(-0.0f, -0.0f, -1.0f - float(i)));
            float length = 0.0f;
            const std::vector<uint8_t> expected = WritePointByPoint(parameters, build, Matrix4x4f::identity, points, nullptr, false, 0.0f, length);
            std::vector<uint8_t> built(expected.size());
            uint8_t* cursor = built.data();
            LineBuilder::Build(cursor, parameters, build, Matrix4x4f::identity, points.data(), nullptr, count, false, 0.0f);
            EXPECT_EQ(0, std::memcmp(expected.data(), built.data(), expected.size())) << form.name << ", " << count << " points";
        }
    }
}

// Each bend moves a point's normal and the bent normal before it towards their mean, one
// point after the other: in the builder the chains run side by side, in another order of
// the arithmetic. The builder's normals stay within rounding of a bend of one point after
// the other in doubles, in every lane width, for one long chain, chains broken every
// seventh point and chains broken now and then, bends so short that both normals become
// their mean, and a line running back and forth, whose normals cancel where a bend of
// scale zero meets a reversal: there both keep the normals they had; and one long section
// beside short ones, whose lanes past their ends must bend nothing there.
TEST(LineBuilder, BendsFollowThePointByPointBendWithinRounding)
{
    enum Shape
    {
        kWobbly,
        kSawtooth,    // a break every seventh point
        kBackAndForth, // along x, 0.5 and 1.5 long in turn
        kBendsThenBreaks // wobbly for two thirds of the line, then segments too long to bend
    };
    const struct
    {
        const char* name;
        int points;
        float scale, widthMultiplier;
        Shape shape;
    } cases[] = {
        {"every segment bends", 300, 0.5f, 1.0f, kWobbly},
        {"breaks every seventh point", 1000, 1.0f, 1.0f, kSawtooth},
        {"breaks now and then", 400, 0.5f, 0.8f, kWobbly},
        {"a block and a point", 17, 0.5f, 1.0f, kWobbly},
        {"bends of scale zero", 300, 0.5f, 2.0f, kWobbly},
        {"back and forth", 45, 1.0f, 1.0f, kBackAndForth},
        {"one long section, then short ones", 300, 0.5f, 1.0f, kBendsThenBreaks},
        {"one long section, then short ones, short", 100, 0.5f, 1.0f, kBendsThenBreaks},
    };
    const WideLanesRestored restored;
    for (const LaneForm& form : kLaneForms)
    {
        UseLaneForm(form);
        for (const auto& c : cases)
        {
            std::vector<Vector3f> positions;
            if (c.shape == kSawtooth)
            {
                for (int i = 0; i < c.points; ++i)
                    positions.push_back(Vector3f(float(i), float(i % 7), 10.0f));
            }
            else if (c.shape == kBackAndForth)
            {
                for (int i = 0; i < c.points; ++i)
                    positions.push_back(Vector3f(i % 2 == 0 ? 0.0f : i % 4 == 1 ? 0.5f : 1.5f, 0.0f, 10.0f));
            }
            else
            {
                for (const Vector3f& p : WobblyPoints(c.shape == kBendsThenBreaks ? c.points * 2 / 3 : c.points, false))
                    positions.push_back(Vector3f(p.x * c.scale, p.y * c.scale, p.z));
                // The sections that would start in the bending part all start at its end:
                // the first runs for its whole length, the others are a few points long, and
                // their lanes step on past their ends for most of the first one's steps.
                for (int i = int(positions.size()); c.shape == kBendsThenBreaks && i < c.points; ++i)
                    positions.push_back(positions.back() + Vector3f(2.5f, i % 2 == 0 ? 0.5f : -0.5f, 0.0f));
            }
            const PreparedLine prepared(positions, c.widthMultiplier);

            const size_t e = positions.size();
            std::vector<double> nx(e), ny(e);
            int bent = 0;
            for (size_t i = 1; i < e; ++i)
            {
                const double dx = double(positions[i - 1].x) - positions[i].x, dy = double(positions[i - 1].y) - positions[i].y;
                const double dz = double(positions[i - 1].z) - positions[i].z;
                const double planar = std::hypot(dx, dy);
                nx[i] = dy / planar;
                ny[i] = -dx / planar;
                if (i == 1)
                {
                    nx[0] = nx[1];
                    ny[0] = ny[1];
                }
                if (std::sqrt(planar * planar + dz * dz) >= 2.0 * c.widthMultiplier)
                    continue;
                const double s = 2.0 * std::max(planar / (2.0 * c.widthMultiplier) - 0.5, 0.0);
                const double meanX = (nx[i - 1] + nx[i]) * 0.5, meanY = (ny[i - 1] + ny[i]) * 0.5;
                for (size_t k : {i - 1, i})
                {
                    const double x = meanX + (nx[k] - meanX) * s, y = meanY + (ny[k] - meanY) * s;
                    const double length = std::hypot(x, y);
                    if (length == 0.0)
                        continue;
                    nx[k] = x / length;
                    ny[k] = y / length;
                }
                ++bent;
            }
            EXPECT_GT(bent, int(e) / 2) << c.name;
            int faults = 0;
            for (size_t i = 0; i < e && faults < 10; ++i)
            {
                const bool near = std::fabs(prepared.normals[2 * i] - nx[i]) <= 1e-5 && std::fabs(prepared.normals[2 * i + 1] - ny[i]) <= 1e-5;
                faults += near ? 0 : 1;
                EXPECT_TRUE(near) << c.name << ", " << form.name << ", point " << i << ": (" << prepared.normals[2 * i] << ", "
                                  << prepared.normals[2 * i + 1] << ") against (" << nx[i] << ", " << ny[i] << ")";
            }
        }
    }
}

// A point whose segment is too long to bend starts each section, so a line whose long
// segments come at a fixed period has every section reach one at the same step, where no
// section bends. The bent normals are the recorded bits in every lane width: lines with
// one period (every section in step), with two (some sections in step at a time), and
// short enough that the sections are shorter than a tile of steps.
TEST(LineBuilder, SectionsBreakingAtOneStepKeepTheRecordedNormals)
{
    const struct
    {
        const char* name;
        int points;
        int period, secondPeriod; // 0: no second period
        uint64_t hash;
    } cases[] = {
        {"a break every seventh point", 1000, 7, 0, 0x73281a04ef0bd6dcull},
        {"a break every seventh point, short", 90, 7, 0, 0x0cdc6e12ffebe22cull},
        {"breaks every seventh and every eleventh point", 600, 7, 11, 0x61efe5da9dd4c3fdull},
        {"breaks every fifth and every eighth point, short", 130, 5, 8, 0x12f8c15b74f38384ull},
    };
    bool record = false;
    const WideLanesRestored restored;
    for (const LaneForm& form : kLaneForms)
    {
        UseLaneForm(form);
        for (const auto& c : cases)
        {
            // Short segments (x steps of 1.25 or 0.5, y steps of 1 or 2) bend at width 1.2;
            // the segment into a point at a period's end climbs back and does not.
            std::vector<Vector3f> positions;
            int breaks = 0;
            for (int i = 0; i < c.points; ++i)
            {
                const bool periodEnd = i % c.period == 0 || (c.secondPeriod > 0 && i % c.secondPeriod == 0);
                breaks += i > 0 && periodEnd ? 1 : 0;
                const float y = float(i % c.period) + (c.secondPeriod > 0 ? float(i % c.secondPeriod) : 0.0f);
                positions.push_back(Vector3f(float(i) + float(i % 3) * 0.25f, y, 10.0f));
            }
            const PreparedLine prepared(positions, 1.2f);
            int unbent = 0;
            for (size_t i = 1; i < positions.size(); ++i)
                unbent += prepared.lengths[i] < 2.4f ? 0 : 1;
            ASSERT_EQ(breaks, unbent) << c.name;
            const uint64_t hash = HashBytes(reinterpret_cast<const uint8_t*>(prepared.normals.data()), prepared.normals.size() * sizeof(float));
            EXPECT_EQ(c.hash, hash) << c.name << ", " << form.name << ": 0x" << std::hex << hash;
            record = record || c.hash == 0;
        }
    }
    EXPECT_FALSE(record) << "a case has no recorded hash yet";
}

// The width ratios are the planar segment length over twice the multiplier, bit for bit
// in every lane width: a multiplication by the divisor's reciprocal differs in the last bit
// where that is not exact, which the recorded hashes do not see. The divisors run from
// ones whose quotients are subnormal to ones whose quotients come near the largest float.
TEST(LineBuilder, WidthRatiosAreTheDivisionsBitsInEveryLaneWidth)
{
    const struct
    {
        const char* name;
        float widthMultiplier;
    } cases[] = {
        {"divisor 2", 1.0f},
        {"divisor 2^-20", 0x1p-21f},
        {"divisor 2^127, subnormal quotients", 0x1p126f},
        {"divisor 2^-126, the smallest normal", 0x1p-127f},
        {"divisor 2^-128, subnormal, quotients near the largest", 0x1p-129f},
        {"divisor 0.6", 0.3f},
        {"divisor 6", 3.0f},
        {"divisor -1", -0.5f},
    };
    std::vector<Vector3f> positions;
    for (const Vector3f& p : WobblyPoints(45, false))
        positions.push_back(Vector3f(p.x * 0.1f, p.y * 0.1f, p.z));
    const WideLanesRestored restored;
    for (const LaneForm& form : kLaneForms)
    {
        UseLaneForm(form);
        for (const auto& c : cases)
        {
            const PreparedLine prepared(positions, c.widthMultiplier);
            int faults = 0;
            for (size_t i = 1; i < positions.size() && faults < 5; ++i)
            {
                const float dx = positions[i - 1].x - positions[i].x, dy = positions[i - 1].y - positions[i].y;
                const float expected = std::sqrt(dx * dx + dy * dy) / (2.0f * c.widthMultiplier);
                const bool same = std::memcmp(&expected, &prepared.ratios[i], sizeof(float)) == 0;
                faults += same ? 0 : 1;
                EXPECT_TRUE(same) << c.name << ", " << form.name << ", point " << i << ": " << prepared.ratios[i] << " against " << expected;
            }
        }
    }
}

// The point-by-point arithmetic of point i's segment, from points i - 1 and i (0 and 1
// for point 0), and its normal in the line's alignment before any bend, which the view's
// alignment works out at point i itself.
struct PointArithmetic
{
    float length, ratio, normal[2];
};

PointArithmetic PointByPoint(const float* before, const float* point, const float* at, float widthMultiplier, int32_t alignment, bool hasSegment)
{
    float d[4];
    for (int c = 0; c < 4; ++c)
        d[c] = before[c] - point[c];
    PointArithmetic result;
    result.length = hasSegment ? std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + d[3] * d[3]) : 0.0f;
    result.ratio = std::sqrt(d[0] * d[0] + d[1] * d[1]) / (2.0f * widthMultiplier);
    float n[2] = {d[1], -d[0]};
    if (alignment == kLineAlignView)
    {
        const auto away = [](float v) { return std::copysign(std::max(std::fabs(v), 0.01f), v); };
        n[0] = d[2] * away(at[1]) - d[1] * away(at[2]);
        n[1] = d[0] * away(at[2]) - d[2] * away(at[0]);
    }
    const float inverse = 1.0f / std::sqrt(n[0] * n[0] + n[1] * n[1]);
    result.normal[0] = n[0] * inverse;
    result.normal[1] = n[1] * inverse;
    return result;
}

// Floats with the same bits, or both NaN (whose payloads the comparison leaves open).
bool SameFloats(const float* a, const float* b, size_t count)
{
    for (size_t k = 0; k < count; ++k)
        if (!(std::isnan(a[k]) && std::isnan(b[k])) && std::memcmp(&a[k], &b[k], sizeof(float)) != 0)
            return false;
    return true;
}

// An affine build matrix's fourth row is 1 for every finite position, and the blocks of lanes
// leave it out while their points are finite; a position that is not finite has a fourth row
// of NaN, which the point, and the segment lengths either side of it, keep. In every lane
// width, with the point at every place a block can meet it, and with affine matrices (the
// identity, whose lanes take each row as its own component and so see a point that is not
// finite in that row alone; a -0 in the last row, a huge entry whose squared lengths
// overflow, a subnormal entry) and
// matrices whose last row differs from (0, 0, 0, 1) in one entry (NaN there too), whose
// fourth rows are worked out for every point: the point-by-point bits.
TEST(LineBuilder, APointThatIsNotFiniteKeepsItsFourthRowInEveryLaneWidth)
{
    const float kInfinity = std::numeric_limits<float>::infinity();
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const auto tiltedWith = [](int entry, float value) {
        Matrix4x4f m = TiltedView();
        m.m_Data[entry] = value;
        return m;
    };
    const struct
    {
        const char* name;
        Matrix4x4f build;
    } matrices[] = {
        {"affine", TiltedView()},
        {"the identity, whose rows the lanes take as each component plus +0", Matrix4x4f::identity},
        {"affine, -0 in the last row", tiltedWith(7, -0.0f)},
        {"affine, a huge entry", tiltedWith(8, 3e37f)},
        {"affine, a subnormal entry", tiltedWith(0, 1e-40f)},
        {"projective", tiltedWith(11, 0.05f)},
        {"a fourth row from x", tiltedWith(3, 0.05f)},
        {"a fourth row from y", tiltedWith(7, -0.05f)},
        {"a fourth row of 2", tiltedWith(15, 2.0f)},
        {"NaN in the last row", tiltedWith(3, kNaN)},
        {"NaN as the last entry", tiltedWith(15, kNaN)},
    };
    const struct
    {
        int32_t count, at, component;
        float value;
    } points[] = {
        {100, 3, 2, -kInfinity},  // in the first block, transformed before the blocks prepared with it
        {100, 17, 1, kInfinity},  // a block's second lane
        {100, 40, 1, kNaN},       // a middle lane in sixteen lanes, a first one in the others
        {100, 48, 0, kInfinity},  // a block's first lane
        {100, 63, 2, -kInfinity}, // a block's last lane
        {100, 82, 2, kNaN},       // in sixteen lanes, in the block only the last one (not whole) checks
        {100, 89, 1, -kInfinity}, // the same in eight lanes
        {100, 97, 0, kInfinity},  // among the positions that do not fill a last block (whole in four lanes)
        {97, 96, 0, kNaN},        // the lone position of a last block
        {99, 98, 2, kInfinity},   // the line's last point, the third of three in its last block
        {96, 95, 1, kNaN},        // the line's last point, at the end of a last block that is whole
    };
    const WideLanesRestored restored;
    for (const LaneForm& form : kLaneForms)
    {
        UseLaneForm(form);
        for (const auto& m : matrices)
        {
            for (const auto& c : points)
            {
                const int32_t count = c.count;
                std::vector<Vector3f> positions = WobblyPoints(count, false);
                (&positions[size_t(c.at)].x)[c.component] = c.value;
                const PreparedLine prepared(positions, 0.01f, kLineAlignView, false, m.build);
                std::vector<float> expected(size_t(count) * 4);
                for (int32_t k = 0; k < count; ++k)
                {
                    const Vector3f& p = positions[size_t(k)];
                    for (int row = 0; row < 4; ++row)
                        expected[size_t(k) * 4 + size_t(row)] = m.build.Get(row, 0) * p.x + m.build.Get(row, 1) * p.y + m.build.Get(row, 2) * p.z + m.build.Get(row, 3);
                }
                const std::string where = std::string(m.name) + ", " + form.name + ", " + std::to_string(count) + " points, not finite at " + std::to_string(c.at);
                EXPECT_FALSE(std::isfinite(prepared.points[size_t(c.at) * 4 + 3])) << where;
                EXPECT_TRUE(SameFloats(expected.data(), prepared.points.data(), expected.size())) << where << ": the transformed points";
                for (int32_t i = 1; i < count; ++i)
                {
                    const float length = PointByPoint(&expected[size_t(i - 1) * 4], &expected[size_t(i) * 4], &expected[size_t(i) * 4], 0.01f, kLineAlignView, true).length;
                    EXPECT_TRUE(SameFloats(&length, &prepared.lengths[size_t(i)], 1)) << where << ", point " << i << ": length " << prepared.lengths[size_t(i)] << " against " << length;
                }
            }
        }
    }
}

// The transform and the preparation run in blocks of lanes, and the points a last block
// does not fill are done by one more block that ends at the last point, over points done
// before: at every length around each lane width (shorter than a block, exactly one, one
// point more, ...) each point, segment length, width ratio and normal is the point-by-point
// arithmetic's bits, in every lane width, open and looped, in both alignments, and built by
// the identity, whose rows the lanes take as each component plus +0, from positions whose
// zeros are -0 (the identity's sums make them +0). Nothing bends at this width multiplier, so
// the normals are the prepared ones.
TEST(LineBuilder, PointsAndSegmentsAreThePointByPointBitsAtEveryLengthAroundABlock)
{
    const struct
    {
        const char* name;
        bool loop;
        int32_t alignment;
        bool identity;
    } cases[] = {
        {"open, local", false, kLineAlignLocal, false},
        {"open, view", false, kLineAlignView, false},
        {"loop, local", true, kLineAlignLocal, false},
        {"loop, view", true, kLineAlignView, false},
        {"open, local, the identity from -0", false, kLineAlignLocal, true},
        {"open, view, the identity from -0", false, kLineAlignView, true},
    };
    const float widthMultiplier = 0.01f;
    const WideLanesRestored restored;
    for (const LaneForm& form : kLaneForms)
    {
        UseLaneForm(form);
        for (const auto& c : cases)
        {
            const Matrix4x4f build = c.identity ? Matrix4x4f::identity : TiltedView();
            for (int count = c.loop ? 3 : 2; count <= 52; ++count)
            {
                std::vector<Vector3f> positions = WobblyPoints(count, false);
                if (c.identity)
                    for (Vector3f& position : positions)
                        for (int component = 0; component < 3; ++component)
                            if (position[component] == 0.0f)
                                position[component] = -0.0f;
                const PreparedLine prepared(positions, widthMultiplier, c.alignment, c.loop, build);
                const int32_t e = prepared.line.count;
                // Point k + 1 of a loop is position k, and its three copies close it.
                std::vector<float> points(size_t(e) * 4);
                const int32_t first = c.loop ? 1 : 0;
                for (int32_t k = 0; k < (c.loop ? count - 1 : count); ++k)
                {
                    const Vector3f& p = positions[size_t(k)];
                    for (int row = 0; row < 4; ++row)
                        points[size_t(first + k) * 4 + size_t(row)] = build.Get(row, 0) * p.x + build.Get(row, 1) * p.y + build.Get(row, 2) * p.z + build.Get(row, 3);
                }
                if (c.loop)
                {
                    std::copy_n(&points[size_t(e - 3) * 4], 4, &points[0]);
                    std::copy_n(&points[4], 4, &points[size_t(e - 2) * 4]);
                    std::copy_n(&points[8], 4, &points[size_t(e - 1) * 4]);
                }
                const std::string where = std::string(c.name) + ", " + form.name + ", " + std::to_string(count) + " points";
                const bool samePoints = std::memcmp(points.data(), prepared.points.data(), points.size() * sizeof(float)) == 0;
                EXPECT_TRUE(samePoints) << where << ": the transformed points";
                if (!samePoints)
                    continue;
                int faults = 0;
                for (int32_t i = 0; i < e && faults < 3; ++i)
                {
                    const int32_t j = std::max(i, 1);
                    const bool hasSegment = c.loop ? i >= 2 && i < e - 1 : i > 0;
                    const PointArithmetic expected = PointByPoint(&points[size_t(j - 1) * 4], &points[size_t(j) * 4], &points[size_t(i) * 4], widthMultiplier, c.alignment, hasSegment);
                    const bool same = std::memcmp(&expected.length, &prepared.lengths[size_t(i)], sizeof(float)) == 0 &&
                                      std::memcmp(&expected.ratio, &prepared.ratios[size_t(i)], sizeof(float)) == 0 &&
                                      std::memcmp(expected.normal, &prepared.normals[size_t(i) * 2], 2 * sizeof(float)) == 0;
                    faults += same ? 0 : 1;
                    EXPECT_TRUE(same) << where << ", point " << i << ": length " << prepared.lengths[size_t(i)] << " against " << expected.length << ", ratio "
                                      << prepared.ratios[size_t(i)] << " against " << expected.ratio << ", normal (" << prepared.normals[size_t(i) * 2] << ", "
                                      << prepared.normals[size_t(i) * 2 + 1] << ") against (" << expected.normal[0] << ", " << expected.normal[1] << ")";
                }
            }
        }
    }
}

// The preparation reads no position past the last one and writes nothing past the ends of
// its arrays, each of which ends right before a page that faults on any access: at every
// length around each lane width, in every lane width, open and looped, in both alignments,
// with repeated points, where no segment bends and where every one does (each search for a
// section's start then runs on to the last lengths). Its bits are those of roomy arrays.
TEST(LineBuilder, ThePreparationStaysInsideItsPositionsAndArraysAtEveryLength)
{
    const struct
    {
        const char* name;
        bool loop;
        int32_t alignment;
        float widthMultiplier;
    } cases[] = {
        {"open, local, no bends", false, kLineAlignLocal, 0.01f}, {"open, view, every segment bends", false, kLineAlignView, 100.0f},
        {"loop, local, every segment bends", true, kLineAlignLocal, 100.0f}, {"loop, view, no bends", true, kLineAlignView, 0.01f},
    };
    const Matrix4x4f build = TiltedView();
    const WideLanesRestored restored;
    for (const LaneForm& form : kLaneForms)
    {
        UseLaneForm(form);
        for (const auto& c : cases)
        {
            for (int steps = c.loop ? 3 : 2; steps <= 70; ++steps)
            {
                const std::vector<Vector3f> positions = WobblyPoints(steps);
                const size_t n = positions.size();
                const size_t e = n + (c.loop ? 2 : 0);
                const ItemsBeforeGuardPage<Vector3f> guardedPositions(n);
                std::copy(positions.begin(), positions.end(), guardedPositions.data());
                const ItemsBeforeGuardPage<float> points(e * 4), lengths(e), ratios(e), normals(e * 2), offsets(std::max<size_t>(e - 2, 1) * 2), distances(e);
                LinePoints line{};
                line.points = reinterpret_cast<float(*)[4]>(points.data());
                line.segmentLengths = lengths.data();
                line.widthRatios = ratios.data();
                line.normals = reinterpret_cast<float(*)[2]>(normals.data());
                line.cornerOffsets = reinterpret_cast<float(*)[2]>(offsets.data());
                line.distances = distances.data();
                line.count = int32_t(e);
                line.alignment = c.alignment;
                line.loop = c.loop;
                const float total = LineBuilder::PreparePoints(line, build, guardedPositions.data(), c.widthMultiplier);

                const PreparedLine roomy(positions, c.widthMultiplier, c.alignment, c.loop, build);
                const std::string where = std::string(c.name) + ", " + form.name + ", " + std::to_string(n) + " points";
                const struct
                {
                    const char* name;
                    const float* guarded;
                    const std::vector<float>& roomy;
                    size_t floats;
                } arrays[] = {{"points", points.data(), roomy.points, e * 4},
                              {"lengths", lengths.data(), roomy.lengths, e},
                              {"ratios", ratios.data(), roomy.ratios, e},
                              {"normals", normals.data(), roomy.normals, e * 2},
                              {"mitres", offsets.data(), roomy.offsets, (e - 2) * 2}};
                for (const auto& a : arrays)
                    EXPECT_EQ(0, std::memcmp(a.guarded, a.roomy.data(), a.floats * sizeof(float))) << where << ": the " << a.name;
                EXPECT_EQ(0, std::memcmp(&total, &roomy.total, sizeof(float))) << where << ": the total";
            }
        }
    }
}

// The lanes' writer reads no point, normal, width ratio, curve width, u, colour or width
// factor past the last its points use, and writes no byte past their vertices: each array
// ends right before a page that faults on any access, and so do the vertices. At every
// length around each lane width, in every lane width, open and looped (whose lanes end one
// point earlier and read the width factors one behind), with and without width factors and
// colours of their own; the mitres and segment lengths, which it does not read, are left
// out. Its bytes are those it writes from roomy arrays.
TEST(LineBuilder, TheWriterStaysInsideItsArraysAtEveryLength)
{
    const struct
    {
        const char* name;
        bool loop, widths, colours;
    } cases[] = {
        {"open", false, false, false},
        {"open, width factors and colours", false, true, true},
        {"loop, width factors", true, true, false},
        {"loop, colours", true, false, true},
    };
    const CaseMatrices matrices = MatricesOf(true);
    const WideLanesRestored restored;
    for (const LaneForm& form : kLaneForms)
    {
        UseLaneForm(form);
        for (const auto& c : cases)
        {
            for (int steps = c.loop ? 3 : 2; steps <= 70; ++steps)
            {
                const std::vector<Vector3f> positions = WobblyPoints(steps);
                const int32_t n = int32_t(positions.size());
                const PreparedLine roomy(positions, 0.6f, kLineAlignView, c.loop, matrices.build);
                const int32_t e = roomy.line.count;
                const int32_t end = c.loop ? e - 2 : e - 1;
                std::vector<float> curveWidths, us;
                std::vector<uint32_t> colours;
                for (int32_t i = 0; i < e; ++i)
                {
                    curveWidths.push_back(0.5f + float(i % 5) * 0.125f);
                    us.push_back(float(i) * 0.03125f);
                    colours.push_back(0x01020304u * uint32_t(i + 1));
                }
                const std::vector<float> widths = CyclingWidths(n);

                const auto guarded = [](const auto& items) {
                    auto copy = std::make_unique<ItemsBeforeGuardPage<std::decay_t<decltype(items[0])>>>(items.size());
                    std::copy(items.begin(), items.end(), copy->data());
                    return copy;
                };
                const auto points = guarded(roomy.points), ratios = guarded(roomy.ratios), normals = guarded(roomy.normals);
                const auto guardedCurveWidths = guarded(curveWidths), guardedUs = guarded(us), guardedWidths = guarded(widths);
                const auto guardedColours = guarded(colours);
                LinePoints line = roomy.line;
                line.points = reinterpret_cast<float(*)[4]>(points->data());
                line.widthRatios = ratios->data();
                line.normals = reinterpret_cast<float(*)[2]>(normals->data());
                line.segmentLengths = nullptr;
                line.cornerOffsets = nullptr;
                const auto input = [&](const LinePoints& of, const float* curve, const float* u, const uint32_t* colour, const float* factor) {
                    return LinePlainPoints{&of, &matrices.output, curve, u, c.colours ? colour : nullptr, 0xFF8040C0u, c.widths ? factor : nullptr,
                                           c.loop ? 1 : 0, 0.6f, 0.25f};
                };

                const size_t size = size_t(std::max(end - 1, 0)) * 2 * kLineVertexSize;
                const ItemsBeforeGuardPage<uint8_t> vertices(size);
                uint8_t* cursor = vertices.data();
                const int32_t written = LineBuilderLanes::WritePlainPoints(
                    cursor, input(line, guardedCurveWidths->data(), guardedUs->data(), guardedColours->data(), guardedWidths->data()), 1, end);
                std::vector<uint8_t> expected(size + 2 * kLineVertexSize * size_t(LineBuilderLanes::LaneCount()), 0xCD);
                uint8_t* roomyCursor = expected.data();
                LineBuilderLanes::WritePlainPoints(roomyCursor, input(roomy.line, curveWidths.data(), us.data(), colours.data(), widths.data()), 1, end);

                const std::string where = std::string(c.name) + ", " + form.name + ", " + std::to_string(n) + " points";
                const int32_t lanes = LineBuilderLanes::LaneCount();
                EXPECT_EQ(end - 1 >= lanes ? end : 1, written) << where;
                EXPECT_EQ(vertices.data() + size_t(written - 1) * 2 * kLineVertexSize, cursor) << where;
                EXPECT_EQ(expected.data() + (cursor - vertices.data()), roomyCursor) << where;
                EXPECT_EQ(0, std::memcmp(expected.data(), vertices.data(), size_t(cursor - vertices.data()))) << where;
            }
        }
    }
}

// The total is the distance at the last point, bit for bit, also where the last block of
// distances is not whole and the tree of sums of its top lane differs from its last point's.
TEST(LineBuilder, TheSummedTotalIsTheLastPointsDistanceInEveryLaneWidth)
{
    const int32_t counts[] = {1, 5, 7, 12, 15, 16, 17, 23, 30, 31, 33, 45, 47, 61};
    const WideLanesRestored restored;
    for (const LaneForm& form : kLaneForms)
    {
        UseLaneForm(form);
        for (const int32_t count : counts)
        {
            std::vector<float> lengths, distances(size_t(count), -1.0f);
            for (int32_t i = 0; i < count; ++i)
                lengths.push_back(i == 0 ? 0.0f : 0.1f + float((i * 37) % 17) * 0.173f);
            const float total = LineBuilderLanes::SumDistances(lengths.data(), distances.data(), count);
            EXPECT_EQ(0, std::memcmp(&total, &distances.back(), sizeof(float))) << form.name << ", " << count << " points: " << total << " against " << distances.back();
        }
    }
}

// A stretched line's last point, and a loop's closing point, take u = 1 exactly: their
// place is the line's whole length.
TEST(LineBuilder, AStretchedLineEndsAtUOneInEveryLaneWidth)
{
    const struct
    {
        int points;
        bool loop;
    } cases[] = {
        {8, false}, {10, false}, {17, false}, {43, false}, {63, false},
        {12, true}, {20, true}, {26, true}, {42, true}, {55, true},
    };
    const WideLanesRestored restored;
    for (const LaneForm& form : kLaneForms)
    {
        UseLaneForm(form);
        for (const auto& c : cases)
        {
            LineParameters parameters = UnitLine();
            parameters.widthMultiplier = 0.7f;
            parameters.textureMode = kLineTextureStretch;
            std::vector<Vector3f> points = WobblyPoints(c.points);
            const int32_t count = int32_t(points.size());
            std::vector<uint8_t> bytes(LineBuilder::CountVertices(count, c.loop, 0, 0) * kLineVertexSize);
            uint8_t* cursor = bytes.data();
            LineBuilder::Build(cursor, parameters, TiltedView(), Matrix4x4f::identity, points.data(), nullptr, count, c.loop, 0.0f);
            ASSERT_EQ(bytes.data() + bytes.size(), cursor);
            for (size_t vertex = bytes.size() / kLineVertexSize - 2; vertex < bytes.size() / kLineVertexSize; ++vertex)
            {
                float u;
                std::memcpy(&u, bytes.data() + vertex * kLineVertexSize + 16, sizeof(u));
                EXPECT_EQ(1.0f, u) << form.name << ", " << c.points << (c.loop ? " points in a loop" : " points");
            }
        }
    }
}

// The exact bytes of lines over every option, recorded from a build whose output was
// checked piece by piece by the cases above and against the point-by-point writer: any
// change to the geometry's arithmetic, its order or its vertex order shows here as a
// changed hash. Each lane width gives the same bytes; the long lines are cut into sections
// bent side by side, with breaks between short segments often (width 1) and seldom (width
// 3); an open line's points are prepared in blocks as they are transformed, up to each
// block with a repeated point, and one long line has none; loops with fewer points than
// the widest lanes leave the first sections empty, and their first point's segment,
// measured from the closing position, is long enough not to bend.
TEST(LineBuilder, BuildsTheRecordedBytesForEveryOptionInEveryLaneWidth)
{
    struct Case
    {
        const char* name;
        int points;
        bool loop;
        bool lit;
        int32_t corners, caps, alignment, textureMode, gradientMode;
        float widthMultiplier, depthBias;
        bool widths, tilted, richCurve;
        int gradientKind; // 0 the default white, 1 three colours and two alphas, 2 one colour
        uint64_t hash;
        bool noRepeatedPoints = false;
    };
    const Case cases[] = {
        {"plain view", 40, false, false, 0, 0, kLineAlignView, kLineTextureStretch, kGradientModeBlend, 1.0f, 0.0f, false, false, false, 0, 0x4cf4f0c97f9befcfull},
        {"plain local tilted", 40, false, false, 0, 0, kLineAlignLocal, kLineTextureTile, kGradientModeBlend, 0.3f, 0.0f, false, true, true, 1, 0x0eb3b8f44e99c3f5ull},
        {"wide view tilted", 37, false, false, 0, 0, kLineAlignView, kLineTextureDistributePerSegment, kGradientModeFixed, 4.0f, 0.0f, true, true, true, 1, 0xe8488f81f725d2a5ull},
        {"corners and caps", 23, false, false, 3, 2, kLineAlignView, kLineTextureRepeatPerSegment, kGradientModeBlend, 0.6f, 0.25f, true, true, true, 1, 0x48e5a8fb68ee174bull},
        {"lit corners and caps", 23, false, true, 2, 3, kLineAlignLocal, kLineTextureStretch, kGradientModeBlend, 0.6f, 0.0f, false, true, true, 1, 0x01146801da7d97abull},
        {"loop", 30, true, false, 0, 2, kLineAlignView, kLineTextureStretch, kGradientModeBlend, 0.8f, 0.0f, true, true, true, 1, 0x953a774f09533400ull},
        {"lit loop with corners", 30, true, true, 4, 0, kLineAlignView, kLineTextureTile, kGradientModeFixed, 0.8f, 0.5f, false, true, true, 1, 0x8a48dda7c80b2422ull},
        {"two points", 2, false, false, 0, 0, kLineAlignView, kLineTextureStretch, kGradientModeBlend, 1.0f, 0.0f, false, true, true, 1, 0x5f37e4281651b6ebull},
        {"one block and a lane", 5, false, true, 0, 0, kLineAlignView, kLineTextureStretch, kGradientModeBlend, 2.0f, 0.0f, true, false, true, 1, 0x29a845cb352aeb7eull},
        {"one colour blended", 18, false, false, 0, 2, kLineAlignView, kLineTextureStretch, kGradientModeBlend, 0.5f, 0.0f, false, true, true, 2, 0xbd6b6d3315811ffcull},
        {"one colour stepped", 18, false, false, 1, 0, kLineAlignLocal, kLineTextureStretch, kGradientModeFixed, 0.5f, 0.0f, false, true, false, 2, 0x694ffd744a5759c5ull},
        {"long, breaks often", 300, false, false, 0, 0, kLineAlignView, kLineTextureStretch, kGradientModeBlend, 1.0f, 0.0f, true, true, true, 1, 0x466106f4162c11c8ull},
        {"long, breaks seldom", 300, false, false, 0, 0, kLineAlignLocal, kLineTextureStretch, kGradientModeBlend, 3.0f, 0.0f, false, false, true, 1, 0x5c0b99d9e0c93385ull},
        {"long loop", 150, true, false, 0, 0, kLineAlignView, kLineTextureTile, kGradientModeBlend, 1.0f, 0.0f, false, true, true, 1, 0xd66049ebdd31b1b1ull},
        {"loop of three", 4, true, false, 0, 0, kLineAlignView, kLineTextureStretch, kGradientModeBlend, 0.2f, 0.0f, false, false, true, 1, 0xf381d695492bcd8aull},
        {"long, no repeated points", 200, false, false, 0, 0, kLineAlignView, kLineTextureTile, kGradientModeBlend, 0.7f, 0.0f, true, true, true, 1, 0x8dd9da0091da06deull, true},
        {"loop of five", 6, true, false, 0, 0, kLineAlignView, kLineTextureStretch, kGradientModeBlend, 0.2f, 0.0f, false, false, true, 1, 0x0a8f2e312e2b4104ull},
    };
    bool record = false;
    const WideLanesRestored restored;
    for (const LaneForm& form : kLaneForms)
    {
        UseLaneForm(form);
        for (const Case& c : cases)
        {
            const LineParameters parameters =
                OptionParameters(c.widthMultiplier, c.corners, c.caps, c.alignment, c.textureMode, c.gradientMode, c.lit, c.richCurve, c.gradientKind);

            std::vector<Vector3f> points = WobblyPoints(c.points, !c.noRepeatedPoints);
            const int32_t count = int32_t(points.size());
            const std::vector<float> widths = CyclingWidths(count);
            const CaseMatrices matrices = MatricesOf(c.tilted);
            const Matrix4x4f& view = matrices.build;
            const Matrix4x4f& inverse = matrices.output;

            const uint32_t stride = c.lit ? kLineVertexLitSize : kLineVertexSize;
            const uint32_t expected = LineBuilder::CountVertices(count, c.loop, c.corners, c.caps);
            ASSERT_GT(expected, 0u) << c.name;
            std::vector<uint8_t> bytes(expected * stride, 0xCD);
            uint8_t* cursor = bytes.data();
            const uint32_t written = LineBuilder::Build(cursor, parameters, view, inverse, points.data(), c.widths ? widths.data() : nullptr, count, c.loop,
                                                        c.depthBias);
            ASSERT_EQ(expected, written) << c.name;
            ASSERT_EQ(bytes.data() + bytes.size(), cursor) << c.name;
            const uint64_t hash = HashBytes(bytes.data(), bytes.size());
            EXPECT_EQ(c.hash, hash) << c.name << ", " << form.name << ": 0x" << std::hex << hash;
            record = record || c.hash == 0;
        }
    }
    EXPECT_FALSE(record) << "a case has no recorded hash yet";
}
