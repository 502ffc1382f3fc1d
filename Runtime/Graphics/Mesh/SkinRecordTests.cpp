/*
 * Tests the blend-weight conversion on its own, then whole records through creation, deformation,
 * job execution and release. The helpers build small blend-shape data and wrap records in a handle
 * that calls SkinRecord::Release, so a record is given back even when an assertion ends a test
 * early. Expected vertices are worked out by hand, and some output arrays carry an extra float at
 * the end to reveal a write past the last vertex.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinRecord.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// With infinite limits the fmax and fmin calls return the weight unchanged, so these cases show
// the unclamped arithmetic.
constexpr float kSkinTestNoClampMin = -std::numeric_limits<float>::infinity();
constexpr float kSkinTestNoClampMax = std::numeric_limits<float>::infinity();

// One channel of frames at the given full weights; every frame moves vertex 0 by (1, 0, 0).
BlendShapeData SkinTestOneChannel(std::initializer_list<float> fullWeights)
{
    // Frame i uses shape i, full weight i and a run of one delta at position i. GetActiveFrames
    // reads only the channels and full weights; the shapes and deltas serve the tests that deform
    // vertices.
    BlendShapeData data;
    MeshBlendShapeChannel channel;
    channel.frameIndex = 0;
    channel.frameCount = int32_t(fullWeights.size());
    data.channels.push_back(channel);
    for (float fullWeight : fullWeights)
    {
        MeshBlendShape shape;
        // Read before the delta is appended, so it is the index that delta is about to take.
        shape.firstVertex = uint32_t(data.vertices.size());
        shape.vertexCount = 1;
        data.shapes.push_back(shape);
        BlendShapeVertex delta;
        delta.vertex = Vector3f(1.0f, 0.0f, 0.0f);
        data.vertices.push_back(delta);
        data.fullWeights.push_back(fullWeight);
    }
    return data;
}

std::vector<std::pair<int, float>> SkinTestFrames(const BlendShapeData& data, float weight, float minimum, float maximum)
{
    dynamic_array<BlendShapes::ActiveFrame> out;
    // The single weight is passed as an array of one, which matches the channel count of 1.
    BlendShapes::GetActiveFrames(data, 1, &weight, minimum, maximum, out);
    std::vector<std::pair<int, float>> result;
    for (const BlendShapes::ActiveFrame& frame : out)
        result.emplace_back(frame.frame, frame.weight);
    return result;
}

struct SkinRecordDeleter
{
    // A record lives inside a larger aligned block, so it cannot be deleted; the handle drops one
    // reference instead. Assigning a new record to a handle releases the former one.
    void operator()(SkinRecord* record) const { SkinRecord::Release(record); }
};
using SkinRecordHandle = std::unique_ptr<SkinRecord, SkinRecordDeleter>;
}

TEST(BlendShapeFrames, ChannelWeightsBecomeFrameWeights)
{
    const BlendShapeData twoFrames = SkinTestOneChannel({50.0f, 100.0f});
    const BlendShapeData oneFrame = SkinTestOneChannel({100.0f});
    const BlendShapeData equalFrames = SkinTestOneChannel({100.0f, 100.0f});
    using Result = std::vector<std::pair<int, float>>;
    // The cases hold references to the data above, which outlives the loop. Worked by hand: 75
    // between 50 and 100 gives (75 - 50) / 50 = 0.5 for each frame, 25 below the first gives 25 /
    // 50, and -50 against 100 gives -0.5. With a minimum of 0 the same -50 is raised to 0 and no
    // frame comes out.
    struct
    {
        const char* name;
        const BlendShapeData& data;
        float weight;
        float minimum, maximum;
        Result expected;
    } cases[] = {
        {"at the first frame", twoFrames, 50.0f, kSkinTestNoClampMin, kSkinTestNoClampMax, Result{{0, 1.0f}}},
        {"between the frames", twoFrames, 75.0f, kSkinTestNoClampMin, kSkinTestNoClampMax, Result{{0, 0.5f}, {1, 0.5f}}},
        {"at the last frame", twoFrames, 100.0f, kSkinTestNoClampMin, kSkinTestNoClampMax, Result{{1, 1.0f}}},
        {"below the first frame", twoFrames, 25.0f, kSkinTestNoClampMin, kSkinTestNoClampMax, Result{{0, 0.5f}}},
        {"zero weight", twoFrames, 0.0f, kSkinTestNoClampMin, kSkinTestNoClampMax, Result{}},
        {"negative, unclamped", oneFrame, -50.0f, kSkinTestNoClampMin, kSkinTestNoClampMax, Result{{0, -0.5f}}},
        {"negative, clamped", oneFrame, -50.0f, 0.0f, 1.0f, Result{}},
        {"past the frame, unclamped", oneFrame, 150.0f, kSkinTestNoClampMin, kSkinTestNoClampMax, Result{{0, 1.5f}}},
        {"past the frame, clamped", oneFrame, 150.0f, 0.0f, 1.0f, Result{{0, 1.0f}}},
        {"equal full weights", equalFrames, 100.0f, kSkinTestNoClampMin, kSkinTestNoClampMax, Result{{1, 1.0f}}},
        {"past equal full weights", equalFrames, 120.0f, kSkinTestNoClampMin, kSkinTestNoClampMax, Result{{1, 1.0f}}},
    };
    for (auto& c : cases)
    {
        Result got = SkinTestFrames(c.data, c.weight, c.minimum, c.maximum);
        // This must stop the test on a mismatch, since the loop indexes the expected list by the
        // size of the result.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(got[i].first, c.expected[i].first) << c.name;
            EXPECT_FLOAT_EQ(got[i].second, c.expected[i].second) << c.name;
            // Guards the equal full weights, where the span between the frames is 0 and a plain
            // division would not give a finite weight.
            EXPECT_TRUE(std::isfinite(got[i].second)) << c.name;
        }
    }
}

TEST(SkinRecord, OneBlockWithPoseOnACacheLineAndWeightsAfterIt)
{
    for (int bones : {0, 1, 3})
    {
        // Zero and one bone must give the same weight offset of 64 bytes, as one matrix is
        // reserved in either case; three bones put the weights 192 bytes after the pose.
        for (int weights : {0, 2})
        {
            SkinRecordHandle record(SkinRecord::Create(bones, weights));
            const uintptr_t pose = reinterpret_cast<uintptr_t>(record->cachedPose);
            EXPECT_EQ(pose % 64, 0u);
            // The pose must lie past the header, not merely on an aligned address.
            EXPECT_GT(pose, reinterpret_cast<uintptr_t>(record.get()));
            EXPECT_EQ(record->releaseAfterRun, 1);
            EXPECT_EQ(record->referenceCount.load(), 1);
            EXPECT_EQ(record->destination, nullptr);
            EXPECT_EQ(record->bonesPerVertex, 0);
            if (weights == 0)
                EXPECT_EQ(record->blendWeights, nullptr);
            else
                EXPECT_EQ(reinterpret_cast<uintptr_t>(record->blendWeights), pose + 64 * size_t(bones > 1 ? bones : 1));
        }
    }
}

TEST(SkinRecord, BlendShapesApplyBeforeSkinning)
{
    // Two 24-byte vertices (position, normal), two bones, each vertex on one bone; a
    // blend frame moves vertex 1 by (1, 0, 0) before bone 1 doubles it.
    const float source[12] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    // With one bone per vertex the influences are bare bone indices, one integer a vertex, with no
    // weights.
    const int32_t influences[2] = {0, 1};
    BlendShapeData shapes = SkinTestOneChannel({100.0f});
    // The helper's delta is moved to vertex 1 and given a normal, so vertex 0 shows that blending
    // leaves other vertices alone.
    shapes.vertices[0].index = 1;
    shapes.shapes[0].hasNormals = true;
    shapes.vertices[0].normal = Vector3f(0.0f, 1.0f, 0.0f);

    SkinRecordHandle record(SkinRecord::Create(2, 1));
    record->cachedPose[0] = Matrix4x4f(Matrix4x4f::IdentityTag{});
    record->cachedPose[1] = Matrix4x4f(Matrix4x4f::IdentityTag{});
    // Elements 0, 5 and 10 are the diagonal of the upper 3x3, so bone 1 scales by 2.
    record->cachedPose[1].m_Data[0] = record->cachedPose[1].m_Data[5] = record->cachedPose[1].m_Data[10] = 2.0f;
    record->boneCount = 2;
    record->bonesPerVertex = 1;
    record->influences = influences;
    record->vertexCount = 2;
    record->stride = 24;
    record->hasNormals = 1;
    record->source = source;
    // The channel's only frame has a full weight of 100, so this applies the frame once, whole.
    record->blendWeights[0] = 100.0f;
    record->blendWeightCount = 1;
    // The record only borrows the shapes; Release does not free them, and they must stay alive
    // until the deformation has run.
    record->blendShapeData = &shapes;
    record->blendWeightMin = kSkinTestNoClampMin;
    record->blendWeightMax = kSkinTestNoClampMax;
    float out[13];
    // One float past the 48 bytes of output, checked at the end to catch an overrun.
    out[12] = 42.0f;
    record->destination = out;
    DeformSkinRecord(*record);
    // Vertex 1 goes from (0, 1, 0) to (1, 1, 0) by the blend, then to (2, 2, 0) by the bone.
    // Skinning first would have given (1, 2, 0). Its normal goes from (0, 0, 1) to (0, 1, 1) and
    // then (0, 2, 2), which also shows that the result is not normalized.
    const float expected[12] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 2.0f, 2.0f, 0.0f, 0.0f, 2.0f, 2.0f};
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
    EXPECT_EQ(out[12], 42.0f);
    EXPECT_EQ(source[6], 0.0f) << "the source stays as it was";
}

TEST(SkinRecord, RecordsWithoutBonesCopyOrBlendAndTangentOnlyStreamsKeepTheirLayout)
{
    // 28-byte vertices: position, then tangent with w.
    const float source[14] = {1.0f, 2.0f, 3.0f, 1.0f, 0.0f, 0.0f, -1.0f, 4.0f, 5.0f, 6.0f, 0.0f, 1.0f, 0.0f, 1.0f};
    const int32_t influences[2] = {0, 0};
    float out[15];
    out[14] = 7.0f;
    // A record of the two vertices into out, its one bone moving x by 10.
    const auto makeRecord = [&]
    {
        // One matrix and no weights. boneCount and bonesPerVertex stay 0 from Create, so the
        // record counts as unskinned until a test sets both.
        SkinRecordHandle made(SkinRecord::Create(1, 0));
        made->source = source;
        made->vertexCount = 2;
        made->stride = 28;
        made->hasTangents = 1;
        made->influences = influences;
        made->cachedPose[0] = Matrix4x4f(Matrix4x4f::IdentityTag{});
        // Element 12 is the x translation, which must move positions but not tangents.
        made->cachedPose[0].m_Data[12] = 10.0f;
        made->destination = out;
        return made;
    };
    SkinRecordHandle record = makeRecord();

    // Unskinned, no cloth: copied as they are.
    record->cachedPose = nullptr;
    DeformSkinRecord(*record);
    EXPECT_EQ(std::memcmp(out, source, sizeof(source)), 0);

    // A fresh record is needed because the pose pointer of the first was nulled; the assignment
    // releases that one.
    record = makeRecord();
    record->boneCount = 1;
    record->bonesPerVertex = 1;
    DeformSkinRecord(*record);
    // Only the two x positions change, 1 to 11 and 4 to 14. The tangents are directions, so the
    // translation leaves them and their fourth float as they were.
    const float expected[14] = {11.0f, 2.0f, 3.0f, 1.0f, 0.0f, 0.0f, -1.0f, 14.0f, 5.0f, 6.0f, 0.0f, 1.0f, 0.0f, 1.0f};
    for (int i = 0; i < 14; ++i)
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
    EXPECT_EQ(out[14], 7.0f);
}

TEST(SkinRecord, TheJobTakesTheMappedDestinationAndReleasesTheRecord)
{
    const float source[3] = {1.0f, 2.0f, 3.0f};
    SkinRecord* record = SkinRecord::Create(0, 0);
    record->source = source;
    record->vertexCount = 1;
    record->stride = 12;
    record->cachedPose = nullptr;  // unskinned, no cloth: a plain copy
    float unused[3] = {0.0f, 0.0f, 0.0f};
    float mapped[3] = {0.0f, 0.0f, 0.0f};
    record->destination = unused;
    record->mappedDestination = mapped;
    // The job drops one reference, since Create sets releaseAfterRun. The extra one keeps the
    // record readable, so the count goes from 2 to 1 and can be checked.
    record->referenceCount.fetch_add(1);
    SkinRecordJob(record);
    EXPECT_EQ(record->referenceCount.load(), 1);
    EXPECT_EQ(std::memcmp(mapped, source, sizeof(source)), 0);
    // The original destination stays untouched because the mapped one replaces it before the
    // deformation.
    EXPECT_EQ(unused[0], 0.0f);
    SkinRecord::Release(record);
    SkinRecord::Release(nullptr);
}

TEST(SkinRecord, DeltasAtFourVerticesAreFoundInTheSortedFrameRuns)
{
    // Two channels of one frame each; channel 0 moves vertices 2, 5 and 9, channel 1
    // moves vertex 5 again, with normals only in channel 1.
    BlendShapeData data;
    for (int c = 0; c < 2; ++c)
    {
        MeshBlendShapeChannel channel;
        channel.frameIndex = c;
        channel.frameCount = 1;
        data.channels.push_back(channel);
        data.fullWeights.push_back(100.0f);
    }
    MeshBlendShape first;
    first.firstVertex = 0;
    first.vertexCount = 3;
    MeshBlendShape second;
    second.firstVertex = 3;
    second.vertexCount = 1;
    second.hasNormals = true;
    data.shapes.push_back(first);
    data.shapes.push_back(second);
    for (uint32_t index : {2u, 5u, 9u})
    {
        BlendShapeVertex delta;
        delta.index = index;
        delta.vertex = Vector3f(float(index), 1.0f, 0.0f);
        delta.normal = Vector3f(100.0f, 100.0f, 100.0f);  // ignored: the frame has no normals
        data.vertices.push_back(delta);
    }
    BlendShapeVertex again;
    again.index = 5;
    again.vertex = Vector3f(0.0f, 0.0f, 4.0f);
    again.normal = Vector3f(0.0f, 2.0f, 0.0f);
    data.vertices.push_back(again);

    // Only blend fields and hasNormals are filled in: ApplyToVertices computes deltas and reads
    // neither source vertices nor destination.
    SkinRecordHandle record(SkinRecord::Create(0, 2));
    record->blendWeights[0] = 50.0f;
    record->blendWeights[1] = 100.0f;
    record->blendWeightCount = 2;
    record->blendShapeData = &data;
    record->hasNormals = 1;
    record->blendWeightMin = kSkinTestNoClampMin;
    record->blendWeightMax = kSkinTestNoClampMax;

    // The corners are deliberately out of order, and vertex 3 has no delta in either run, so its
    // column must stay zero.
    const uint32_t vertices[4] = {5, 3, 9, 2};
    float positions[12];
    float normals[12];
    // Fills the output with non-zero bytes, so the zeros expected below prove that the function
    // clears the array itself.
    std::memset(positions, 0x7F, sizeof(positions));
    BlendShapes::ApplyToVertices(*record, vertices, positions, normals);
    // Channel 0 applies at 50 / 100 = 0.5 and channel 1 at 1. Vertex 5 takes x = 5 * 0.5 = 2.5
    // from the first and z = 4 from the second; vertex 9 gets x = 4.5 and vertex 2 gets x = 1.
    const float expectedPositions[12] = {2.5f, 0.0f, 4.5f, 1.0f,   // x
                                         0.5f, 0.0f, 0.5f, 0.5f,   // y
                                         4.0f, 0.0f, 0.0f, 0.0f};  // z
    // Only vertex 5 has a normal delta in a frame with normals; its y of 2 lands at index 4, the
    // first corner of the y group.
    const float expectedNormals[12] = {0.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_FLOAT_EQ(positions[i], expectedPositions[i]) << i;
        EXPECT_FLOAT_EQ(normals[i], expectedNormals[i]) << i;
    }
}
