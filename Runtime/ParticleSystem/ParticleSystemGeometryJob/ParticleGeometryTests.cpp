/*
 * Checks the particle geometry stages one at a time: vertex layouts, quad indices, the 3x3
 * inverse, sorting, size clamps, scratch arrays, stream records and the billboard writers. The
 * writer tests build a padded particle block, fill parameters and settings by hand in place of the
 * submission and job preparation, then decode the vertex bytes and compare them with worked
 * values. Scratch arrays have to be allocated and filled before a writer runs and freed after it.
 * The billboard tests mostly use the built-in 36-byte vertex: position at 0, normal at 12, colour
 * at 24, UV at 28.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include <xxhash.h>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/BillboardGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleCustomStreamRecords.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryParameters.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleSystemGeometryJob.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticlesAtPointsTestSupport.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleVertexStreams.h"

namespace
{
// Particles of size 1 at the given x positions, alive, white, seeds 1, 2, ...
struct GeometryParticles
{
    // Padding comes last because it completes the final group of four from particles that must
    // already be set. A test that changes a field afterwards changes that one lane only, so the
    // padding lanes keep the resting values.
    explicit GeometryParticles(std::initializer_list<float> xs) : particles(ParticleSystemParticles::Create())
    {
        particles->Resize(xs.size());
        size_t i = 0;
        for (float x : xs)
        {
            // Seeds start at 1 and differ per particle, so seed-driven values differ too unless a
            // test copies a seed on purpose.
            SetRestingGeometryParticle(*particles, i, x, uint32_t(i + 1));
            ++i;
        }
        particles->PadLastGroup();
    }
    // Balances the Create in the constructor. Copying is deleted because two copies would each
    // release the same block.
    ~GeometryParticles() { particles->Release(); }
    GeometryParticles(const GeometryParticles&) = delete;
    GeometryParticles& operator=(const GeometryParticles&) = delete;

    ParticleSystemParticles* particles;
};

// World-aligned, unit scale, no clamp, no normal bend: a particle of size 1 spans 1 x 1.
struct BillboardFixture
{
    // A negative maximum offset means no upper limit: with {0, 0, 3, -1} a particle of size 1
    // grows to 3, while {0, 0, 3, 1} holds it at 1.
    BillboardFixture()
    {
        parameters.sizeClamp[0] = parameters.sizeClamp[1] = parameters.sizeClamp[2] = 0.0f;
        parameters.sizeClamp[3] = -1.0f;
        parameters.normalBend = 0.0f;
        settings.renderAlignment = ParticleSystemRenderer::kAlignWorld;
        // 12 bytes of position, 12 of normal, 4 of colour and 8 of UV. The settings start with a
        // stride of 0, so a writer needs this set first.
        settings.vertexStride = 36;
    }

    // Generates into a sentinel-filled buffer with room for two more vertices and returns
    // the bytes, checking that exactly the reserved range was written.
    std::vector<uint8_t> Generate(const ParticleSystemParticles& particles, ParticleBillboardKind kind, uint32_t stride = 36)
    {
        // The writers emit whole groups of four particles with four vertices each. One particle at
        // stride 36 reserves 4 * 4 * 36 = 576 bytes, five particles reserve 8 * 4 * 36 = 1152.
        const size_t padded = (particles.GetCount() + 3) & ~size_t(3);
        const size_t reserved = padded * 4 * stride;
        std::vector<uint8_t> bytes(reserved + 2 * stride, 0xCD);
        ParticleGeometryScratch scratch;
        // No frames and no sort entries are requested, so quads come out in particle order with
        // the whole texture. Tests of sheets or sorting allocate their own scratch instead.
        scratch.Allocate(particles.GetCount(), false, false);
        // Copies the padded count, not the particle count, because the writer also reads the
        // colours of the padding lanes.
        std::memcpy(scratch.colors, particles.color.data(), padded * 4);
        const size_t written = GenerateBillboardGeometry(kind, BillboardNeedsGeneralForm(settings, particles), bytes.data(), parameters, settings,
                                                         nullptr, particles, scratch);
        scratch.Free();
        // A non-fatal check, so a wrong size still lets the guard bytes be examined and the buffer
        // returned.
        EXPECT_EQ(reserved, written);
        for (size_t b = reserved; b < bytes.size(); ++b)
            EXPECT_EQ(0xCD, bytes[b]) << "guard byte " << b;
        return bytes;
    }

    ParticleGeometryParameters parameters;
    ParticleRendererSettings settings;
};

// Holds for any stride as long as the stream list contains Position, which is then at the start of
// the vertex. The bytes are copied out rather than cast, as the buffer holds plain bytes.
Vector3f VertexPosition(const std::vector<uint8_t>& bytes, size_t vertex, uint32_t stride = 36)
{
    float p[3];
    std::memcpy(p, bytes.data() + vertex * stride, sizeof(p));
    return Vector3f(p[0], p[1], p[2]);
}

// Stride 36 and offset 28 are those of the built-in list; a custom stream list needs its own
// offsets.
void VertexUV(const std::vector<uint8_t>& bytes, size_t vertex, float uv[2]) { std::memcpy(uv, bytes.data() + vertex * 36 + 28, 8); }

void ExpectGeometryNear(const Vector3f& expected, const Vector3f& actual, float tolerance, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

// Lists are handed over as a bare pointer without a length, so the end id is what stops the
// reader. An empty initializer still gives a valid one-entry list.
std::vector<uint8_t> StreamList(std::initializer_list<uint8_t> ids)
{
    std::vector<uint8_t> list(ids);
    list.push_back(kParticleStreamEnd);
    return list;
}
} // namespace

// Layouts from stream lists: stride, custom bytes and the texture-coordinate channels.
TEST(ParticleVertexLayoutTest, StreamListsGiveTheirStridesAndChannels)
{
    // The strides add up from the stream sizes. {0, 3, 4, 5} is 12 + 4 + 8 + 8 = 32. {0, 26, 4} is
    // 12 + 16 + 8 = 36. {0, 3, 4, 10, 8} is 12 + 4 + 8 + 12 + 4 = 40, whose last 24 bytes are six
    // floats: four in the first texture-coordinate channel and two in the second. The first case
    // passes an empty list with custom streams off, so the list is ignored and the built-in one is
    // used.
    struct Case
    {
        std::vector<uint8_t> streams;
        bool custom;
        uint16_t stride;
        uint8_t texCoord0, texCoord1;
    };
    const Case cases[] = {
        {StreamList({}), false, 36, 2, 0},             // the built-in list [0, 1, 3, 4]
        {StreamList({0, 3, 4, 5}), true, 32, 4, 0},    // UV and UV2 share one float4
        {StreamList({0, 26, 4}), true, 36, 4, 2},      // a float4 of its own, then the UV remainder
        {StreamList({0, 3, 4, 10, 8}), true, 40, 4, 2}, // Center straddles two channels
        {StreamList({}), true, 0, 0, 0},               // an empty list
    };
    for (const Case& c : cases)
    {
        ParticleVertexLayoutInput input;
        // Only the pointer is passed, so the vector has to outlive the build call.
        input.customStreams = c.streams.data();
        input.useCustomStreams = c.custom;
        ParticleVertexLayout layout;
        BuildParticleVertexLayout(input, layout);
        EXPECT_EQ(c.stride, layout.stride) << int(c.streams.size());
        EXPECT_EQ(c.texCoord0, layout.channels.channels[kShaderChannelTexCoord0].dimension) << int(c.streams.size());
        EXPECT_EQ(c.texCoord1, layout.channels.channels[kShaderChannelTexCoord1].dimension) << int(c.streams.size());
        // The hash takes in all 46 bytes, not just those up to the end id. Equal lists therefore
        // hash alike only if the bytes behind the end id are always the same; the next test pins
        // them to zero.
        EXPECT_EQ(XXH32(layout.streams, 46, 0x8F37154Bu), layout.hash);
    }
}

TEST(ParticleVertexLayoutTest, TheBuiltInListHasPositionNormalColourAndUV)
{
    ParticleVertexLayout layout;
    BuildParticleVertexLayout(ParticleVertexLayoutInput(), layout);
    const uint8_t expected[5] = {0, 1, 3, 4, 45};
    EXPECT_EQ(0, std::memcmp(expected, layout.streams, 5));
    for (int b = 5; b < 46; ++b)
        EXPECT_EQ(0, layout.streams[b]) << b;
    const ChannelInfo* channels = layout.channels.channels;
    EXPECT_EQ(3, channels[kShaderChannelVertex].dimension);
    EXPECT_EQ(0, channels[kShaderChannelVertex].offset);
    EXPECT_EQ(12, channels[kShaderChannelNormal].offset);
    EXPECT_EQ(kVertexFormatUNorm8, channels[kShaderChannelColor].format);
    EXPECT_EQ(24, channels[kShaderChannelColor].offset);
    EXPECT_EQ(28, channels[kShaderChannelTexCoord0].offset);
    // Only the UV counts as custom bytes here: 36 less the 28 bytes of position, normal and
    // colour.
    EXPECT_EQ(8u, layout.customBytes);
    EXPECT_EQ(1u, layout.texCoordStreams);
}

TEST(ParticleVertexLayoutTest, AnUnknownIdIsReportedOnceAndSkipped)
{
    // Id 50 lies beyond the end id 45. Colour follows it to show that reading goes on past the
    // unknown entry.
    const std::vector<uint8_t> streams = StreamList({0, 50, 3});
    ParticleVertexLayoutInput input;
    input.customStreams = streams.data();
    input.useCustomStreams = true;
    ParticleVertexLayout layout;
    // Has to exist before the build, or the message would not be captured.
    LogCapture log;
    BuildParticleVertexLayout(input, layout);
    EXPECT_EQ(1, log.Count("Unexpected Particle System vertex stream (50)"));
    // 12 bytes of position and 4 of colour; the unknown id takes no room.
    EXPECT_EQ(16, layout.stride);
}

TEST(ParticleVertexLayoutTest, MeshParticlesWithTheBuiltInListFollowTheMesh)
{
    ParticleVertexLayoutInput input;
    input.meshMode = true;
    input.hasMesh = true;
    input.meshHasNormals = true;
    input.meshTexCoordChannels = 2;
    ParticleVertexLayout layout;
    BuildParticleVertexLayout(input, layout);
    const uint8_t expected[6] = {0, 1, 3, 4, 5, 45};
    EXPECT_EQ(0, std::memcmp(expected, layout.streams, 6));
    // 12 + 12 + 4 + 8 + 16 = 52. Here the second UV set has a four-float channel of its own,
    // unlike a custom list, where streams 4 and 5 are packed into one float4.
    EXPECT_EQ(52, layout.stride);
    EXPECT_EQ(2, layout.channels.channels[kShaderChannelTexCoord0].dimension);
    EXPECT_EQ(4, layout.channels.channels[kShaderChannelTexCoord1].dimension);

    // The same layout object is built again, so this also shows that a build replaces the earlier
    // result instead of adding to it.
    input.hasMesh = false;
    BuildParticleVertexLayout(input, layout);
    EXPECT_EQ(kParticleStreamEnd, layout.streams[0]) << "no mesh: an empty list";
    EXPECT_EQ(0, layout.stride);
}

// The shared quad index list writes whole quads only, and nothing past them.
TEST(ParticleQuadIndicesTest, WholeQuadsAreWrittenAndTheRestIsLeft)
{
    // Each quad turns four vertices into the triangles 0 1 2 and 0 2 3, six indices in all. A
    // count of 14 holds two quads and leaves two entries alone; 5 holds none.
    struct Case
    {
        uint32_t count;
        std::vector<uint16_t> expected;
    };
    const Case cases[] = {
        {12, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        {5, {}},
        {14, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
    };
    for (const Case& c : cases)
    {
        // Two extra entries catch writes past the count. The fill value is far above any index
        // these small cases can produce, so an untouched entry is easy to tell apart.
        std::vector<uint16_t> indices(c.count + 2, 0xBEEF);
        FillQuadIndices(indices.data(), c.count);
        for (size_t i = 0; i < indices.size(); ++i)
            EXPECT_EQ(i < c.expected.size() ? c.expected[i] : 0xBEEF, indices[i]) << c.count << " at " << i;
    }
}

TEST(ParticleMatrixInverseTest, RobustInverseCases)
{
    // Builds a diagonal matrix and returns the three diagonal terms of the inverse first, then
    // three off-diagonal ones, which should be zero for such input.
    auto invert = [](float a, float b, float c) {
        const Vector3f columns[3] = {Vector3f(a, 0, 0), Vector3f(0, b, 0), Vector3f(0, 0, c)};
        Vector3f out[3];
        InvertMatrix3x3Robust(columns, out);
        return std::vector<float>{out[0].x, out[1].y, out[2].z, out[0].y, out[1].z, out[2].x};
    };
    // A negligible matrix gives zero.
    for (float v : invert(1e-16f, 1e-16f, 1e-16f))
        EXPECT_EQ(0.0f, v);
    // A tiny but well-shaped matrix keeps its exact inverse.
    const std::vector<float> tiny = invert(1e-6f, 1e-6f, 1e-6f);
    // The determinant is only 1e-18, so a plain threshold on it would call this matrix singular.
    // Testing the scale-normalised matrix keeps the true inverse.
    EXPECT_NEAR(1e6f, tiny[0], 1.0f);
    EXPECT_NEAR(1e6f, tiny[2], 1.0f);
    const std::vector<float> plain = invert(2.0f, 4.0f, 0.5f);
    EXPECT_FLOAT_EQ(0.5f, plain[0]);
    EXPECT_FLOAT_EQ(0.25f, plain[1]);
    EXPECT_FLOAT_EQ(2.0f, plain[2]);
    // A flattened axis takes the pseudo-inverse: finite, zero along that axis.
    const std::vector<float> flat = invert(2.0f, 2.0f, 0.0f);
    for (float v : flat)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(0.5f, flat[0], 1e-4f);
    EXPECT_NEAR(0.0f, flat[2], 1e-6f);
}

TEST(ParticleSortTest, DistanceSortDrawsTheFarthestFirst)
{
    // Camera at the origin looking down -z; particles 1, 3 and 2 units in front.
    GeometryParticles particles({0, 0, 0});
    // The keys are the negated squares of these depths: -1, -9 and -4. As unsigned bit patterns,
    // -9 (0xC1100000) is above -4 (0xC0800000), which is above -1 (0xBF800000), so descending bit
    // order puts the farthest particle first.
    const float depths[3] = {-1.0f, -3.0f, -2.0f};
    for (int i = 0; i < 3; ++i)
        particles.particles->position[2][i] = depths[i];
    ParticleGeometryParameters parameters;
    // Three particles round up to four entries, and the sort fills the padding entry too.
    std::vector<ParticleSortEntry> entries(4);
    SortParticlesForGeometry(parameters, *particles.particles, kParticleSortDistance, entries.data());
    const uint32_t order[3] = {1, 2, 0};
    const float keys[3] = {-9.0f, -4.0f, -1.0f};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(order[i], entries[i].index) << i;
        EXPECT_FLOAT_EQ(keys[i], entries[i].key) << i;
    }
    EXPECT_EQ(entries[2].index, entries[3].index) << "the padding repeats the last entry";
}

TEST(ParticleSortTest, LifetimeSortsAndPadding)
{
    // Remaining lifetimes 0.5 s, 2 s, 1 s and one dead particle; five entries pad to eight.
    GeometryParticles particles({0, 0, 0, 0, 0});
    // An inverse start lifetime of 0.5 means a lifetime of 2 s, so an age of 75 percent leaves
    // 0.25 * 2 = 0.5 s. The fourth age is just above 100, which counts as dead.
    const float ages[5] = {75.0f, 0.0f, 50.0f, 100.00001f, 50.0f};
    for (int i = 0; i < 5; ++i)
    {
        particles.particles->lifetimePercentage[i] = ages[i];
        particles.particles->inverseStartLifetime[i] = 0.5f;
    }
    std::vector<ParticleSortEntry> entries(8);
    SortParticlesForGeometry(ParticleGeometryParameters(), *particles.particles, kParticleSortOldestInFront, entries.data());
    // Oldest in front means the oldest is drawn last, so the particle with 2 s left comes first.
    // Entries 1 and 2 are not checked: particles 2 and 4 both have 1 s left and the sort is not
    // stable, so either may lead.
    EXPECT_EQ(1u, entries[0].index);
    EXPECT_EQ(0u, entries[3].index);
    EXPECT_EQ(3u, entries[4].index);
    EXPECT_EQ(0.0f, entries[4].key) << "a dead particle keys 0";
    for (int i = 5; i < 8; ++i)
        EXPECT_EQ(entries[4].index, entries[i].index) << i;

    SortParticlesForGeometry(ParticleGeometryParameters(), *particles.particles, kParticleSortYoungestInFront, entries.data());
    // The order is reversed: the dead particle leads and the one with 2 s left ends the list. The
    // tied pair now falls in entries 2 and 3, again unchecked.
    EXPECT_EQ(3u, entries[0].index);
    EXPECT_EQ(0u, entries[1].index);
    EXPECT_EQ(1u, entries[4].index);
}

TEST(ParticleSortTest, LargeSortsOrderByKeyBits)
{
    // Enough entries for the pivot and heap paths, negative keys above non-negative ones.
    std::vector<ParticleSortEntry> entries;
    // A fixed start value makes the sequence, and so any failure, the same on each run.
    uint32_t state = 12345u;
    for (uint32_t i = 0; i < 5000; ++i)
    {
        state = state * 1664525u + 1013904223u;
        // The shifted state fits in 24 bits and stays non-negative as a signed value, so the keys
        // are whole numbers from -500 to 499. With 5000 entries over 1000 possible keys, many
        // duplicates are certain.
        entries.push_back({i, float(int32_t(state >> 8) % 1000) - 500.0f});
    }
    // A depth budget of 4 is tiny for 5000 entries, so that partitioning runs out of it and the
    // heap path gets used.
    SortParticleEntriesDescending(entries.data(), entries.data() + entries.size(), 4);
    auto bits = [](float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        return b;
    };
    // Compares bits, not floats: the expected order runs from -500 up towards -1, then from 499
    // down to 0. Equal neighbours are allowed because of the duplicates. The assert stops at the
    // first bad pair rather than reporting thousands.
    for (size_t i = 1; i < entries.size(); ++i)
        ASSERT_GE(bits(entries[i - 1].key), bits(entries[i].key)) << i;
}

TEST(ParticleSizeClampTest, DegenerateScalesAndFarPlanes)
{
    ParticleBatchContext context;
    context.viewWidth = 2.0f;
    context.farClip = 4.0f;
    float clamp[4];
    ComputeParticleSizeClamp(0.0f, 0.5f, 0.0f, context, clamp);
    // The maximum slope is -(0.5 * 2 / 4) / 1e-5 = -25000. It is negative because depths in front
    // of the camera are negative, which makes slope times depth a positive size.
    EXPECT_NEAR(-25000.0f, clamp[1], 0.1f) << "a zero scale divides by 1e-5";
    context.farClip = 0.0f;
    ComputeParticleSizeClamp(0.1f, 0.5f, 1.0f, context, clamp);
    // With a far plane of 0 there is nothing to divide by, so the slopes take fixed values instead
    // of becoming infinite.
    EXPECT_EQ(0.0f, clamp[0]);
    EXPECT_EQ(-1.0f, clamp[1]);
    context.orthographic = true;
    ComputeParticleSizeClamp(0.1f, 0.5f, 1.0f, context, clamp);
    // An orthographic view has the same width at every depth, so the limits move to the offsets:
    // 0.1 * 2 and 0.5 * 2. The far plane is still 0 here and plays no part.
    EXPECT_FLOAT_EQ(0.2f, clamp[2]);
    EXPECT_FLOAT_EQ(1.0f, clamp[3]);
}

TEST(ParticleGeometryScratchTest, ArraysShareOneBlockAndZeroParticlesTakeNone)
{
    ParticleGeometryScratch scratch;
    scratch.Allocate(0, true, true);
    EXPECT_EQ(nullptr, scratch.block);
    EXPECT_EQ(nullptr, scratch.colors);
    scratch.Allocate(5, true, true);
    EXPECT_EQ(static_cast<void*>(scratch.colors), scratch.block);
    // Five particles round up to eight. Eight 4-byte colours take 32 bytes and eight 4-byte frames
    // another 32, which puts the sort entries at 64.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(scratch.colors) + 32, reinterpret_cast<uint8_t*>(scratch.frames));
    EXPECT_EQ(reinterpret_cast<uint8_t*>(scratch.colors) + 64, reinterpret_cast<uint8_t*>(scratch.sortEntries));
    scratch.Free();
    scratch.Allocate(5, false, true);
    // The scratch is reused, so the frames pointer from the earlier allocation must be gone, and
    // the sort entries move up to directly behind the colours.
    EXPECT_EQ(nullptr, scratch.frames);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(scratch.colors) + 32, reinterpret_cast<uint8_t*>(scratch.sortEntries));
    scratch.Free();
}

TEST(BillboardGeometryTest, AUnitQuadAtTheOrigin)
{
    BillboardFixture fixture;
    GeometryParticles particles({0});
    const std::vector<uint8_t> bytes = fixture.Generate(*particles.particles, kBillboardBasisRoll);
    // Corners run top left, top right, bottom right, bottom left, the order the shared quad
    // indices rely on. V is 1 along the top edge.
    const Vector3f corners[4] = {Vector3f(-0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, -0.5f, 0), Vector3f(-0.5f, -0.5f, 0)};
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int c = 0; c < 4; ++c)
    {
        ExpectGeometryNear(corners[c], VertexPosition(bytes, c), 1e-6f, "corner");
        float uv[2];
        VertexUV(bytes, c, uv);
        EXPECT_EQ(uvs[c][0], uv[0]) << c;
        EXPECT_EQ(uvs[c][1], uv[1]) << c;
        uint32_t color;
        std::memcpy(&color, bytes.data() + c * 36 + 24, 4);
        EXPECT_EQ(0xFFFFFFFFu, color);
    }
    // The padding particles of the block repeat the last one's corners.
    ExpectGeometryNear(corners[0], VertexPosition(bytes, 12), 1e-6f, "padding");
}

TEST(BillboardGeometryTest, RotationModesAndClamps)
{
    struct Case
    {
        const char* name;
        ParticleBillboardKind kind;
        float rotation;
        float age;
        float clamp[4];
        Vector3f corner0;
    };
    // The rolled quads have corners 0.707 from the centre at size 1, but the horizontal kind has
    // them at 0.5, which is 0.5 * 0.7071 = 0.3536 along each of the two axes.
    const float kHalfDiagonal = 0.5f * 0.70710677f;
    const Case cases[] = {
        {"quarter turn", kBillboardBasisRoll, 1.5707964f, 10.0f, {0, 0, 0, -1}, Vector3f(0.5f, 0.5f, 0)},
        {"minimum 3", kBillboardBasisRoll, 0.0f, 10.0f, {0, 0, 3, -1}, Vector3f(-1.5f, 1.5f, 0)},
        {"maximum 1 wins", kBillboardBasisRoll, 0.0f, 10.0f, {0, 0, 3, 1}, Vector3f(-0.5f, 0.5f, 0)},
        {"dead", kBillboardBasisRoll, 0.0f, 100.0f, {0, 0, 0, -1}, Vector3f(0, 0, 0)},
        {"horizontal", kBillboardHorizontal, 0.0f, 10.0f, {0, 0, 0, -1}, Vector3f(-kHalfDiagonal, 0.0f, kHalfDiagonal)},
    };
    // Corner 0 tells the cases apart. It starts at (-0.5, 0.5) and a positive quarter turn takes
    // it clockwise to (0.5, 0.5). A minimum of 3 gives half sizes of 1.5, and an age of 100
    // shrinks the quad to the particle's position.
    for (const Case& c : cases)
    {
        BillboardFixture fixture;
        std::memcpy(fixture.parameters.sizeClamp, c.clamp, sizeof(c.clamp));
        GeometryParticles particles({0});
        // Set after padding, so only the first particle carries the case's rotation and age;
        // vertices of the padding lanes would not match.
        particles.particles->rotation[2][0] = c.rotation;
        particles.particles->lifetimePercentage[0] = c.age;
        const std::vector<uint8_t> bytes = fixture.Generate(*particles.particles, c.kind);
        ExpectGeometryNear(c.corner0, VertexPosition(bytes, 0), 1e-5f, c.name);
    }
}

TEST(BillboardGeometryTest, FlipsMirrorTheUVs)
{
    float rx, ry;
    ParticleFlipRandoms(7u, rx, ry);
    // The random values stay below 1, which fits the cases below: a flip of 1 must mirror the
    // particle and a flip of 0 must leave it.
    EXPECT_GE(rx, 0.0f);
    EXPECT_LT(rx, 1.0f);
    EXPECT_NE(rx, ry);
    struct Case
    {
        float flipX, flipY;
        float corner0[2];
    };
    // Without a flip, corner 0 has UV (0, 1). Flipping X changes only U, flipping Y changes only
    // V, and both together give (1, 0).
    const Case cases[] = {{1, 0, {1, 1}}, {0, 1, {0, 0}}, {1, 1, {1, 0}}};
    for (const Case& c : cases)
    {
        BillboardFixture fixture;
        fixture.settings.flip = Vector3f(c.flipX, c.flipY, 0);
        // The flag normally comes from the preparation at submission, which this test skips, so it
        // is set next to the flip amounts.
        fixture.parameters.flags |= kParticleFlipActive;
        GeometryParticles particles({0});
        const std::vector<uint8_t> bytes = fixture.Generate(*particles.particles, kBillboardBasisRoll);
        float uv[2];
        VertexUV(bytes, 0, uv);
        EXPECT_EQ(c.corner0[0], uv[0]) << c.flipX << c.flipY;
        EXPECT_EQ(c.corner0[1], uv[1]) << c.flipX << c.flipY;
    }
}

TEST(BillboardGeometryTest, SortedSystemsWriteInSortOrderAndStretchedStillQuadsCollapse)
{
    BillboardFixture fixture;
    GeometryParticles particles({1, 2, 3});
    ParticleGeometryScratch scratch;
    scratch.Allocate(3, false, true);
    std::memcpy(scratch.colors, particles.particles->color.data(), 16);
    // Four entries for three particles, the last repeating its neighbour as the real sort does.
    // The sort mode in the settings stays 0, so it is the entries in the scratch that make the
    // writer follow this order.
    const uint32_t order[4] = {2, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
        scratch.sortEntries[i] = {order[i], 0.0f};
    std::vector<uint8_t> bytes(16 * 36);
    GenerateBillboardGeometry(kBillboardBasisRoll, false, bytes.data(), fixture.parameters, fixture.settings,
                              nullptr, *particles.particles, scratch);
    // Each quad's corner 0 is half a unit left of its particle, so the order 2, 0, 1 at x = 3, 1,
    // 2 gives 2.5, 0.5 and 1.5.
    EXPECT_NEAR(2.5f, VertexPosition(bytes, 0).x, 1e-6f);
    EXPECT_NEAR(0.5f, VertexPosition(bytes, 4).x, 1e-6f);
    EXPECT_NEAR(1.5f, VertexPosition(bytes, 8).x, 1e-6f);

    // A stretched particle without any velocity has neither width nor length.
    GenerateBillboardGeometry(kBillboardStretched, false, bytes.data(), fixture.parameters, fixture.settings,
                              nullptr, *particles.particles, scratch);
    // The first quad still belongs to particle 2, so all four corners land on its position at x =
    // 3.
    for (int c = 0; c < 4; ++c)
        ExpectGeometryNear(Vector3f(3, 0, 0), VertexPosition(bytes, c), 1e-5f, "collapsed");
    scratch.Free();
}

TEST(BillboardGeometryTest, CustomStreamsWriteExactlyTheirStride)
{
    // Position, UV, Color, Custom1XY: 12 + 4 fixed bytes, a 16-byte record. And a list
    // without Position writes no position at all.
    struct Case
    {
        std::vector<uint8_t> streams;
        uint16_t stride;
    };
    const Case cases[] = {{StreamList({0, 4, 3, 32}), 32}, {StreamList({3, 4}), 12}};
    for (const Case& c : cases)
    {
        ParticleVertexLayoutInput input;
        input.customStreams = c.streams.data();
        input.useCustomStreams = true;
        ParticleVertexLayout layout;
        BuildParticleVertexLayout(input, layout);
        // Fatal, because the stride sizes the output buffer and the offsets read below.
        ASSERT_EQ(c.stride, layout.stride);
        BillboardFixture fixture;
        fixture.settings.useCustomVertexStreams = true;
        // The writer gets the list as the layout builder normalised it. Stride and custom bytes
        // must come from the same layout, replacing the fixture's 36; the custom bytes are 16 for
        // the first list and 8 for the second.
        std::memcpy(fixture.settings.vertexStreams, layout.streams, sizeof(layout.streams));
        fixture.settings.vertexStride = layout.stride;
        fixture.settings.customStride = layout.customBytes;
        // Five particles reach into a second group of four, so the guard bytes also check the
        // stride across groups.
        GeometryParticles particles({0, 1, 2, 3, 4});
        const std::vector<uint8_t> bytes = fixture.Generate(*particles.particles, kBillboardBasisRoll, layout.stride);
        if (c.stride == 32)
        {
            // Position, colour, then the record: UV of the corner, Custom1XY zeros.
            float uv[2], custom[2];
            // Colour sits at byte 12 in the fixed part although the list names it after UV, so the
            // record starts at 16.
            std::memcpy(uv, bytes.data() + 16, 8);
            std::memcpy(custom, bytes.data() + 24, 8);
            EXPECT_EQ(0.0f, uv[0]);
            EXPECT_EQ(1.0f, uv[1]);
            EXPECT_EQ(0.0f, custom[0]);
            EXPECT_EQ(0.0f, custom[1]);
        }
    }
}

TEST(CustomStreamRecordsTest, RecordLayoutAndParticleValues)
{
    GeometryParticles particles({0, 0});
    // Same seed but a different age, so that the last two streams can be told apart: one may
    // depend on the seed alone, the other has to change with age.
    particles.particles->randomSeed[1] = particles.particles->randomSeed[0];
    particles.particles->lifetimePercentage[1] = 10.0001f;
    const std::vector<uint8_t> streams = StreamList({0, 4, 3, 32, 9, 8, 23, 27});
    ParticleGeometryParameters parameters;
    parameters.frameCount = 4.0f;
    ParticleGeometryScratch scratch;
    scratch.Allocate(2, true, false);
    // Frames are stored as a fraction of the sheet. Times the frame count of 4 this is 2.75: frame
    // position 2.75 and a blend of 0.75 towards the next frame.
    scratch.frames[0] = scratch.frames[1] = 2.75f / 4.0f;
    // UV, Custom1XY, then four single floats, 32 bytes in all. Position and colour belong to the
    // fixed part of the vertex and take no room in a record.
    const uint32_t stride = 8 + 8 + 4 + 4 + 4 + 4;
    // Room for four records, as two particles pad to a full group.
    std::vector<uint8_t> records(stride * 4, 0);
    ParticleStreamTable table;
    BuildCustomStreamRecords(streams.data(), records.data(), stride, false, parameters, *particles.particles, scratch, table, false);
    // Position and colour get a slot but no bytes, so they share the address of the UV that
    // follows. A stream that is not listed has a null slot.
    EXPECT_EQ(records.data(), table.slots[kParticleStreamPosition]);
    EXPECT_EQ(records.data(), table.slots[kParticleStreamColor]);
    EXPECT_EQ(records.data(), table.slots[kParticleStreamUV]);
    EXPECT_EQ(records.data() + 8, table.slots[kParticleStreamCustom1X + 1]);
    EXPECT_EQ(nullptr, table.slots[kParticleStreamCenter]);
    float values[4];
    std::memcpy(values, records.data() + 16, 16);
    EXPECT_FLOAT_EQ(2.75f, values[0]) << "AnimFrame";
    EXPECT_FLOAT_EQ(0.75f, values[1]) << "AnimBlend";
    float second[4];
    std::memcpy(second, records.data() + stride + 16, 16);
    EXPECT_EQ(values[2], second[2]) << "stable random follows the seed";
    EXPECT_NE(values[3], second[3]) << "varying random follows the age";

    // Instanced mesh jobs give the UV slot no room.
    BuildCustomStreamRecords(streams.data(), records.data(), stride, false, parameters, *particles.particles, scratch, table, true);
    // With no room for UV, Custom1XY moves from byte 8 to byte 0. The table is reused, so the call
    // must overwrite the earlier slots.
    EXPECT_EQ(records.data(), table.slots[kParticleStreamCustom1X + 1]);
    scratch.Free();
}

TEST(BillboardGeometryTest, TheWriterIsChosenOncePerSystem)
{
    GeometryParticles particles({0});
    struct Case
    {
        int renderMode;
        int alignment;
        bool shadow;
        ParticleBillboardKind kind;
    };
    const Case cases[] = {
        {ParticleSystemRenderer::kRenderBillboard, ParticleSystemRenderer::kAlignView, false, kBillboardBasisRoll},
        {ParticleSystemRenderer::kRenderBillboard, ParticleSystemRenderer::kAlignFacing, false, kBillboardFacingRoll},
        {ParticleSystemRenderer::kRenderBillboard, ParticleSystemRenderer::kAlignFacing, true, kBillboardBasisRoll},
        {ParticleSystemRenderer::kRenderBillboard, ParticleSystemRenderer::kAlignVelocity, true, kBillboardVelocityRoll},
        {ParticleSystemRenderer::kRenderBillboard, 17, false, kBillboardBasisRoll},
        {ParticleSystemRenderer::kRenderStretch, ParticleSystemRenderer::kAlignFacing, false, kBillboardStretched},
        {ParticleSystemRenderer::kRenderVerticalBillboard, 0, false, kBillboardVertical},
        {ParticleSystemRenderer::kRenderMesh, 0, false, kBillboardNone},
        {ParticleSystemRenderer::kRenderNone, 0, false, kBillboardNone},
    };
    // In the shadow caster pass, facing alignment falls back to the shared axes, while velocity
    // alignment stays. An unknown alignment such as 17 also takes the shared axes. Stretched and
    // vertical modes ignore alignment, and mesh and none have no billboard writer.
    for (const Case& c : cases)
    {
        ParticleRendererSettings settings;
        settings.renderMode = uint16_t(c.renderMode);
        settings.renderAlignment = c.alignment;
        ParticleGeometryParameters parameters;
        if (c.shadow)
            parameters.flags |= kParticleShadowCasterPass;
        EXPECT_EQ(c.kind, SelectBillboardKind(settings, parameters, *particles.particles)) << c.renderMode << " " << c.alignment << " " << c.shadow;
    }
    ParticleRendererSettings settings;
    // Tiny pivots count as none and keep the simpler form; the limit lies between these two
    // values.
    settings.pivot = Vector3f(0.002f, 0.002f, 0.002f);
    EXPECT_TRUE(BillboardNeedsGeneralForm(settings, *particles.particles));
    settings.pivot = Vector3f(0.001f, 0.001f, 0.001f);
    EXPECT_FALSE(BillboardNeedsGeneralForm(settings, *particles.particles));
}

// Grid texture sheets: frame n of a 4 x 4 sheet sits in column n mod 4 of row n / 4,
// rows counted from the top of the texture.
TEST(BillboardGeometryTest, TextureSheetFramesPickTheirTile)
{
    struct Case
    {
        float frame; // fraction of the sheet
        float corner0[2], corner2[2];
    };
    // Frame 5.5 truncates to 5, which is column 1 of row 1: U runs from 0.25 to 0.5 and V from
    // 0.75 down to 0.5. Corners 0 and 2 are opposite, so together they fix the whole tile.
    const Case cases[] = {
        {0.0f, {0.0f, 1.0f}, {0.25f, 0.75f}},
        {5.5f / 16.0f, {0.25f, 0.75f}, {0.5f, 0.5f}},
        {15.0f / 16.0f, {0.75f, 0.25f}, {1.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        BillboardFixture fixture;
        // Replaces the whole flags word: 4 columns, 4 rows, all six UV channels and the sheet bit.
        // The frame count set next has to agree with 4 * 4.
        fixture.parameters.flags = 4u | (4u << kParticleTilesYShift) | (0x3Fu << kParticleUVChannelShift) | kParticleSheetActive;
        fixture.parameters.frameCount = 16.0f;
        GeometryParticles particles({0});
        ParticleGeometryScratch scratch;
        scratch.Allocate(1, true, false);
        std::memcpy(scratch.colors, particles.particles->color.data(), 16);
        // Fills the padding lanes as well, since the writer handles all four particles of the
        // group.
        for (int i = 0; i < 4; ++i)
            scratch.frames[i] = c.frame;
        std::vector<uint8_t> bytes(16 * 36);
        GenerateBillboardGeometry(kBillboardBasisRoll, false, bytes.data(), fixture.parameters, fixture.settings, nullptr, *particles.particles, scratch);
        scratch.Free();
        float uv0[2], uv2[2];
        VertexUV(bytes, 0, uv0);
        VertexUV(bytes, 2, uv2);
        EXPECT_NEAR(c.corner0[0], uv0[0], 1e-6f) << c.frame;
        EXPECT_NEAR(c.corner0[1], uv0[1], 1e-6f) << c.frame;
        EXPECT_NEAR(c.corner2[0], uv2[0], 1e-6f) << c.frame;
        EXPECT_NEAR(c.corner2[1], uv2[1], 1e-6f) << c.frame;
    }
}

TEST(BillboardGeometryTest, SpriteFramesGiveTheirRectanglesAndSizes)
{
    ParticleSystemModuleSet modules(kMemParticles);
    UVModule& uv = modules.uv;
    uv.enabled = true;
    uv.mode = UVModule::kModeSpriteList;
    // The new entries hold no defined values, so both are assigned in full before use.
    uv.spriteFrames.resize_uninitialized(2);
    uv.spriteFrames[0] = {Vector2f(0.0f, 0.0f), Vector2f(0.5f, 1.0f), Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f)};
    // The first two vectors are the UV rectangle's corners. The last one scales the quad, so this
    // frame makes a size-1 particle 2 wide.
    uv.spriteFrames[1] = {Vector2f(0.5f, 0.25f), Vector2f(1.0f, 0.75f), Vector2f(0.0f, 0.0f), Vector2f(2.0f, 1.0f)};
    // The fraction times two frames, truncated, picks the entry: 0.25 gives 0.5 and so frame 0,
    // 0.75 gives 1.5 and so frame 1. The last case stays just below 2 and must still pick frame 1.
    const struct
    {
        float frame;
        float corner0[2], corner2[2];
        float width;
    } cases[] = {
        {0.25f, {0.0f, 1.0f}, {0.5f, 0.0f}, 1.0f},
        {0.75f, {0.5f, 0.75f}, {1.0f, 0.25f}, 2.0f},
        {0.9999999f, {0.5f, 0.75f}, {1.0f, 0.25f}, 2.0f}, // never past the table
    };
    for (const auto& c : cases)
    {
        BillboardFixture fixture;
        fixture.parameters.flags = 1u | (1u << kParticleTilesYShift) | (0x3Fu << kParticleUVChannelShift) | kParticleSheetActive;
        fixture.parameters.frameCount = 2.0f;
        GeometryParticles particles({0});
        ParticleGeometryScratch scratch;
        scratch.Allocate(1, true, false);
        std::memcpy(scratch.colors, particles.particles->color.data(), 16);
        for (int i = 0; i < 4; ++i)
            scratch.frames[i] = c.frame;
        std::vector<uint8_t> bytes(16 * 36);
        // The sprite table reaches the writer through the module set here, as the parameters' own
        // sprite pointer is left null.
        GenerateBillboardGeometry(kBillboardBasisRoll, false, bytes.data(), fixture.parameters, fixture.settings, &modules, *particles.particles, scratch);
        scratch.Free();
        float uv0[2], uv2[2];
        VertexUV(bytes, 0, uv0);
        VertexUV(bytes, 2, uv2);
        EXPECT_EQ(uv0[0], c.corner0[0]) << c.frame;
        EXPECT_EQ(uv0[1], c.corner0[1]) << c.frame;
        EXPECT_EQ(uv2[0], c.corner2[0]) << c.frame;
        EXPECT_EQ(uv2[1], c.corner2[1]) << c.frame;
        float p0[3], p1[3];
        std::memcpy(p0, bytes.data(), 12);
        std::memcpy(p1, bytes.data() + 36, 12);
        // Corners 0 and 1 span the top edge, so their distance in x is the quad's width.
        EXPECT_NEAR(std::fabs(p1[0] - p0[0]), c.width, 1e-5f) << c.frame;
    }
}
