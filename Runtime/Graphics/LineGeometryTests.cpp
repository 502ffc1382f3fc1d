// From line positions to a placed strip: the vertex-count rule against the strip builder,
// the settings check, the layout of several strips in one buffer and its byte limit, the
// view matrices, the bounds and the job that writes a strip and lets go of its records.

#include "Runtime/Graphics/LineGeometry.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Graphics/LineBuilder.h"

namespace
{
// Uses the same single width key as ResetLineParameters. Corners and caps are stored as given, so
// a case can pass -4 and leave its handling to the functions under test.
LineParameters LineSettingsWithRounding(int32_t corners, int32_t caps)
{
    LineParameters parameters;
    parameters.widthCurve.AddKey(Keyframe(0.0f, 1.0f));
    parameters.numCornerVertices = corners;
    parameters.numCapVertices = caps;
    return parameters;
}

void ExpectNearLinePoint(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-4f) << what;
}
} // namespace

TEST(LineGeometry, VertexCountsOfLinesAndTrailsAgreeWithTheStripBuilder)
{
    struct Case
    {
        const char* what;
        bool trail;
        uint64_t points;
        bool loop;
        int32_t corners, caps;
        int32_t n;
        uint64_t v;
    };
    // The expected counts fit two vertices a point, two more per corner vertex at each joint, and
    // 2 * (caps + 2) at each end once caps is above 0. Three positions with 4 corners and 2 caps
    // give 6 + 8 + 16 = 30. A loop adds a closing point and has a joint for each position, so two
    // positions with 2 corners give 6 + 2 * 2 * 2 = 14.
    const Case cases[] = {
        {"one position draws nothing", false, 1, false, 0, 0, 0, 0},
        {"two positions", false, 2, false, 0, 0, 2, 4},
        {"two positions, looping", false, 2, true, 0, 0, 3, 6},
        {"two positions, looping, 2 corners", false, 2, true, 2, 0, 3, 14},
        {"three positions, 4 corners, 2 caps", false, 3, false, 4, 2, 3, 30},
        {"a loop ignores caps", false, 3, true, 0, 5, 4, 8},
        {"negative corners count as none", false, 3, false, -4, 0, 3, 6},
        {"a trail without points", true, 0, false, 3, 3, 0, 0},
        {"a trail of one point and its head", true, 1, false, 0, 0, 2, 4},
        {"a trail of three points, corners and caps", true, 3, false, 2, 1, 4, 8 + 8 + 12},
    };
    for (const Case& c : cases)
    {
        const LineParameters parameters = LineSettingsWithRounding(c.corners, c.caps);
        const LineVertexCount count =
            c.trail ? CalculateTrailVertexCount(c.points, parameters) : CalculateLineVertexCount(c.points, c.loop, parameters);
        EXPECT_EQ(c.v, count.vertices) << c.what;
        // With nothing to draw only the vertex count matters, so n in those rows is not compared
        // and the builder is not asked.
        if (c.v == 0)
            continue;
        EXPECT_EQ(c.n, count.points) << c.what;
        // The builder gets count.points and not c.points, because the closing point of a loop or
        // the head of a trail is already counted there. It also gets the raw corner count, so both
        // sides must treat -4 as none.
        EXPECT_EQ(c.v, LineBuilder::CountVertices(count.points, c.loop, c.corners, c.caps)) << c.what << ": the builder writes as many";
    }
}

TEST(LineGeometry, TheConsistencyCheckHoldsSettingsToDrawableValues)
{
    LineParameters parameters;
    parameters.numCapVertices = 100;
    parameters.numCornerVertices = -3;
    // NaN fails every ordered comparison. A check that only replaced values below 0 would let it
    // through, so the test asks for 0 here.
    parameters.widthMultiplier = std::nanf("");
    parameters.shadowBias = -1.0f;
    CheckLineParametersConsistency(parameters);
    EXPECT_EQ(90, parameters.numCapVertices);
    EXPECT_EQ(0, parameters.numCornerVertices);
    EXPECT_EQ(0.0f, parameters.widthMultiplier) << "NaN is not above 0";
    EXPECT_EQ(0.0f, parameters.shadowBias);

    // Values inside the range must come back unchanged, including the upper limit of 90 itself.
    // The shadow bias is left at the struct's default of 0.5.
    LineParameters kept;
    kept.numCapVertices = 90;
    kept.numCornerVertices = 7;
    kept.widthMultiplier = 0.25f;
    CheckLineParametersConsistency(kept);
    EXPECT_EQ(90, kept.numCapVertices);
    EXPECT_EQ(7, kept.numCornerVertices);
    EXPECT_EQ(0.25f, kept.widthMultiplier);
    EXPECT_EQ(0.5f, kept.shadowBias);
}

TEST(LineGeometry, StripsArePlacedAtMultiplesOfTheirOwnStrideUpToTheByteLimit)
{
    LineParameters plain;
    LineParameters lit;
    lit.generateLightingData = true;
    LineStripLayout layout;
    // Starts at a value that is no valid answer, so the first Place has to write the 0 that is
    // expected below.
    uint64_t offset = 99;
    ASSERT_TRUE(layout.Place(4, GetLineVertexStride(plain), offset));
    EXPECT_EQ(0u, offset);
    ASSERT_TRUE(layout.Place(4, GetLineVertexStride(lit), offset));
    EXPECT_EQ(104u, offset) << "96 bytes rounded up to a multiple of 52";
    EXPECT_EQ(104u + 4 * 52, layout.GetTotalBytes());

    // 2,184,533 positions need 104,857,584 bytes; one more passes 100 MiB.
    const LineVertexCount largest = CalculateLineVertexCount(2184533, false, plain);
    // At 48 bytes a position this one needs 104,857,632 bytes, 32 more than the 104,857,600 of the
    // limit, while the largest stays 16 below it.
    const LineVertexCount tooLarge = CalculateLineVertexCount(2184534, false, plain);
    EXPECT_EQ(104857584u, largest.vertices * 24);
    LineStripLayout frame;
    EXPECT_TRUE(frame.Place(largest.vertices, 24, offset));
    EXPECT_FALSE(frame.Place(tooLarge.vertices, 24, offset));
    EXPECT_EQ(104857584u, frame.GetTotalBytes()) << "a refused strip takes no room";

    // A position count from script so large that 32-bit (or even 64-bit) byte sizes wrap
    // back under the limit is still refused.
    const LineVertexCount huge = CalculateLineVertexCount(uint64_t(1) << 62, false, plain);
    // At two vertices a position this is 2^63 vertices. Times 52 that is a multiple of 2^64, so a
    // plain 64-bit product would come out as 0 bytes.
    EXPECT_FALSE(frame.Place(huge.vertices, 52, offset));
    // 2^31 + 2 positions make 2^32 + 4 vertices. Cut to 32 bits that is 4 vertices or 96 bytes,
    // which would look like a tiny strip.
    const LineVertexCount wraps32 = CalculateLineVertexCount((uint64_t(1) << 31) + 2, false, plain);
    EXPECT_FALSE(frame.Place(wraps32.vertices, 24, offset));
}

TEST(LineGeometry, AnOrthographicViewMovesByTheNearClipAndTheInverseUndoesIt)
{
    Matrix4x4f camera;
    camera.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    const LineViewMatrices perspective = ComputeLineViewMatrices(camera, false, 0.3f);
    const LineViewMatrices orthographic = ComputeLineViewMatrices(camera, true, 0.3f);
    EXPECT_FLOAT_EQ(3.0f, perspective.view.Get(2, 3));
    // The near clip of 0.3 is added to the camera's z translation of 3; the perspective view above
    // keeps the 3.
    EXPECT_FLOAT_EQ(3.3f, orthographic.view.Get(2, 3));
    const Vector3f p(4.0f, -1.0f, 2.0f);
    // The inverse has to include the near clip shift. Inverting the camera matrix alone would land
    // 0.3 off in z, far beyond the tolerance of 1e-4.
    ExpectNearLinePoint(p, orthographic.inverseView.MultiplyPoint3(orthographic.view.MultiplyPoint3(p)), "round trip");
}

TEST(LineGeometry, TheLineMatrixInverseHandlesScaleAndDegenerateAxes)
{
    Matrix4x4f scaled = Matrix4x4f::identity;
    scaled.Get(0, 0) = 2.0f;
    scaled.Get(1, 1) = 3.0f;
    scaled.Get(2, 2) = 0.5f;
    // This entry makes the second axis lean on the first, so a transpose with scales divided out
    // would not be an inverse. The point (1, 2, 3) goes to (2 + 2 + 5, 6 - 2, 1.5) = (9, 4, 1.5)
    // and has to come back.
    scaled.Get(0, 1) = 1.0f;
    scaled.Get(0, 3) = 5.0f;
    scaled.Get(1, 3) = -2.0f;
    const Matrix4x4f inverse = InvertLineMatrix(scaled);
    const Vector3f p(1.0f, 2.0f, 3.0f);
    ExpectNearLinePoint(p, inverse.MultiplyPoint3(scaled.MultiplyPoint3(p)), "general scale");

    // Two equal axes: the normalised part is singular and the general inverse takes over.
    Matrix4x4f flat = Matrix4x4f::identity;
    // The second column becomes (1, 0, 0), the same as the first, so the matrix has no true
    // inverse.
    flat.Get(0, 1) = 1.0f;
    flat.Get(1, 1) = 0.0f;
    const Matrix4x4f flatInverse = InvertLineMatrix(flat);
    // No particular result can be right here, so the test only demands that no infinity or NaN
    // reaches any of the 16 elements.
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(flatInverse.m_Data[i]));

    Matrix4x4f collapsed = Matrix4x4f::identity;
    // Axes of length 0 cannot be normalised by dividing by their length. The expected answer is a
    // 3x3 part of zeros; the translation column is not checked.
    collapsed.Get(0, 0) = collapsed.Get(1, 1) = collapsed.Get(2, 2) = 0.0f;
    const Matrix4x4f collapsedInverse = InvertLineMatrix(collapsed);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(0.0f, collapsedInverse.Get(row, column));
}

TEST(LineGeometry, BoundsOfWorldAndLocalLines)
{
    const Vector3f positions[] = {{0, 0, 0}, {2, 0, 0}};
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(0.0f, 5.0f, 0.0f));

    // The positions span x from 0 to 2, so the half size is 1, and half the width of 0.5 is added
    // on each axis: 1.25, 0.25, 0.25. The local box is the world box taken back through the
    // transform, hence y = -5.
    const LineBounds world = ComputeLineBounds(positions, 2, 0.5f, true, moved);
    ExpectNearLinePoint(Vector3f(1, 0, 0), world.world.m_Center, "world line centre");
    ExpectNearLinePoint(Vector3f(1.25f, 0.25f, 0.25f), world.world.m_Extent, "world line extents");
    ExpectNearLinePoint(Vector3f(1, -5, 0), world.local.m_Center, "world line seen from its transform");

    // The same positions now count as local, so the world box is the one that moves, up by 5.
    const LineBounds local = ComputeLineBounds(positions, 2, 0.5f, false, moved);
    ExpectNearLinePoint(Vector3f(1, 5, 0), local.world.m_Center, "local line centre");
    ExpectNearLinePoint(Vector3f(1.25f, 0.25f, 0.25f), local.world.m_Extent, "local line extents");

    // A null array is allowed with a count of 0, and the width adds nothing to the empty box.
    const LineBounds empty = ComputeLineBounds(nullptr, 0, 0.5f, false, moved);
    ExpectNearLinePoint(Vector3f(0, 5, 0), empty.world.m_Center, "no positions: the transform's position");
    ExpectNearLinePoint(Vector3f(0, 0, 0), empty.world.m_Extent, "no positions: no size");
}

TEST(LineGeometry, AJobWritesItsStripAndKeepsItsRecordsAliveUntilItRan)
{
    SharedLineParameters* parameters = SharedLineParameters::Create(kMemRenderer);
    parameters->parameters.widthCurve.AddKey(Keyframe(0.0f, 1.0f));
    SharedLinePositions* positions = SharedLinePositions::Create(kMemRenderer);
    positions->positions.push_back(Vector3f(0, 0, 0));
    positions->positions.push_back(Vector3f(0, 0, 1));
    const LineViewMatrices view = ComputeLineViewMatrices(Matrix4x4f::identity, false, 0.3f);
    const LineVertexCount count = CalculateLineVertexCount(positions->positions.size(), false, parameters->parameters);

    LineGeometryJobData job;
    FillLineGeometryJob(job, parameters, positions, view, Matrix4x4f::identity, true, false, count.points, false);
    EXPECT_EQ(0.0f, job.shadowOffset) << "outside a shadow pass the bias is not applied";
    // Create starts with one reference for the test and filling the job adds another. The job can
    // therefore outlive its owner's interest in the records.
    EXPECT_EQ(2, parameters->refCount.load());

    // The renderer edits its positions while the job is pending: it gets its own copy.
    positions = UnshareLinePositions(positions);
    positions->positions[1] = Vector3f(0, 0, 9);
    // Had both still shared one record, the edit to z = 9 would show up in the strip that the job
    // draws.
    ASSERT_NE(positions, job.positions);

    // Four bytes beyond the strip keep the fill value 0xcd, so a write past the end can be
    // noticed.
    std::vector<uint8_t> vertices(size_t(count.vertices) * kLineVertexSize + 4, 0xcd);
    RunLineGeometryJob(job, vertices.data());
    float lastZ;
    // Two vertices a point put vertex 3 in the last point's pair, and z is the third float, at
    // byte 8. It must be the 1 from before the edit and not the 9.
    memcpy(&lastZ, vertices.data() + 3 * kLineVertexSize + 8, sizeof(float));
    EXPECT_FLOAT_EQ(1.0f, lastZ) << "the job drew the positions it was given";
    EXPECT_EQ(0xcd, vertices[size_t(count.vertices) * kLineVertexSize]) << "nothing past the strip";
    EXPECT_EQ(nullptr, job.positions);
    // Running the job drops its references, which leaves only the one held by the test.
    EXPECT_EQ(1, parameters->refCount.load());

    LineGeometryJobData shadowJob;
    parameters->parameters.shadowBias = 0.5f;
    // Same call with the last argument true: as a shadow pass it takes the bias over into the job.
    FillLineGeometryJob(shadowJob, parameters, positions, view, Matrix4x4f::identity, true, false, count.points, true);
    EXPECT_EQ(0.5f, shadowJob.shadowOffset);
    RunLineGeometryJob(shadowJob, nullptr); // no room: writes nothing, still lets go
    EXPECT_EQ(1, parameters->refCount.load());
    // The record from UnshareLinePositions is the test's own, so after the second job exactly one
    // reference is left to release below.
    EXPECT_EQ(1, positions->refCount.load());
    SharedLinePositions::Release(positions);
    SharedLineParameters::Release(parameters);
}
