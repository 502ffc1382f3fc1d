/*
 * Checks the heightmap in memory: grid sizes and notifications, interpolated heights and normals,
 * sampling across neighbouring terrains, patch vertices, transposition, the physics description
 * and the texture formats. Most tests size a map with SetResolution, write samples whose values
 * reveal their coordinates, and compare the results with numbers worked out by hand. Owner and
 * user stubs record callbacks, and a test physics object records the height fields made and
 * released. The vertical scale is often 32766, which cancels the division by 32766 so that heights
 * equal raw samples.
 */
#include "Modules/Terrain/Public/Heightmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Platform/TestSupport/ByteDigest.h"
#include "Runtime/Dynamics/TestPhysicsBake.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Keeps the flags of each notification in call order, so a test can compare the whole list and
// catch extra calls as well as absent ones.
class RecordingHeightmapOwner : public HeightmapOwner
{
public:
    int32_t GetOwnerInstanceID() const override { return 4242; }
    void NotifyTerrains(uint32_t flags) override { notifications.push_back(flags); }
    std::vector<uint32_t> notifications;
};

class CountingHeightmapUser : public HeightmapUser
{
public:
    // One entry per call: the size of the list is the number of changes heard.
    void HeightmapChanged(int argument) override { arguments.push_back(argument); }
    std::vector<int> arguments;
};

// A ramp along x: sample (x, z) = 100·x + z, so each axis is told apart.
void FillRamp(Heightmap& map)
{
    // The largest grid filled here has 65 samples a side, so the ramp peaks at 100·64 + 64 = 6464
    // and the modulo does not fold it.
    for (int z = 0; z < map.GetHeight(); ++z)
        for (int x = 0; x < map.GetWidth(); ++x)
            map.SetSample(x, z, int16_t((100 * x + z) % 32767));
}
} // namespace

TEST(Heightmap, ResolutionRoundsToPatchGridAndNotifies)
{
    struct Case
    {
        int requested, side, levels;
    };
    // The side is 16·2^levels + 1, rounded up to the next such size. For 100, level 2 gives 65,
    // which is too small, so level 3 and 129 are taken. A request of 0 still gets level 1.
    const Case cases[] = {{0, 33, 1}, {33, 33, 1}, {100, 129, 3}, {513, 513, 5}, {1000, 1025, 6}, {4097, 4097, 8}};
    for (const Case& c : cases)
    {
        RecordingHeightmapOwner owner;
        Heightmap map(&owner);
        CountingHeightmapUser user;
        // Registered before the resolution is set, since the test expects to hear that very
        // change.
        map.AddUser(&user);
        map.SetResolution(c.requested);
        EXPECT_EQ(map.GetWidth(), c.side) << c.requested;
        EXPECT_EQ(map.GetHeight(), c.side) << c.requested;
        EXPECT_EQ(map.GetLevels(), c.levels) << c.requested;
        EXPECT_EQ(map.GetHeights().size(), size_t(c.side) * size_t(c.side));
        // Patches are counted over the levels: level 3 has 64 + 16 + 4 + 1 = 85, and the range
        // table holds a minimum and a maximum for each, 170 values.
        EXPECT_EQ(map.GetPrecomputedError().size(), size_t(Heightmap::GetPatchCount(c.levels)));
        EXPECT_EQ(map.GetMinMaxPatchHeights().size(), 2 * size_t(Heightmap::GetPatchCount(c.levels)));
        EXPECT_EQ(owner.notifications, std::vector<uint32_t>{kTerrainChangedHeightmapResolution});
        // Braces make this a list with one element, 0, not an empty one: exactly one call with
        // argument 0 is expected.
        EXPECT_EQ(user.arguments, std::vector<int>{0});
    }
}

TEST(Heightmap, NewHeightmapIsEmptyAndConsistencyCheckBuildsItsGrid)
{
    Heightmap map(nullptr);
    EXPECT_EQ(map.GetWidth(), 0);
    EXPECT_EQ(map.GetLevels(), 0);
    EXPECT_FLOAT_EQ(map.GetThickness(), 1.0f);
    EXPECT_EQ(map.GetScale(), Vector3f(1, 1, 1));
    // With no samples there is nothing to interpolate, and the answer is 0.
    EXPECT_FLOAT_EQ(map.GetInterpolatedHeight(0.5f, 0.5f), 0.0f);
    map.CheckConsistency();
    // Zero levels mean one patch of 16 cells, so 17 samples a side. This differs from
    // SetResolution(0), which gives 33.
    EXPECT_EQ(map.GetWidth(), 17);
    EXPECT_EQ(map.GetHeights().size(), 17u * 17u);
    EXPECT_EQ(map.GetPrecomputedError().size(), 1u);
}

TEST(Heightmap, InterpolatedHeightFollowsPatchDiagonalAndClampsAtBorder)
{
    Heightmap map(nullptr);
    map.SetResolution(0);
    map.SetScale(Vector3f(1, 32766, 1)); // heights in sample units
    FillRamp(map);
    // The side is 33, so last is 32 and the corner sample is 3232. At the vertical scale of 600
    // used further down that becomes about 59.18.
    const int last = map.GetWidth() - 1;
    // (1, 1) is the last sample; beyond it the border.
    EXPECT_FLOAT_EQ(map.GetInterpolatedHeight(1, 1), float(map.GetSample(last, last)));
    EXPECT_FLOAT_EQ(map.GetInterpolatedHeight(2.5f, 7.0f), float(map.GetSample(last, last)));
    EXPECT_FLOAT_EQ(map.GetInterpolatedHeight(-3.0f, 0.0f), float(map.GetSample(0, 0)));
    // Heights are samples × sy / 32766.
    map.SetScale(Vector3f(1, 600, 1));
    EXPECT_FLOAT_EQ(map.GetInterpolatedHeight(1, 1), float(map.GetSample(last, last)) * 600.0f / 32766.0f);
    map.SetScale(Vector3f(1, 32766, 1));
    // Inside a cell: the triangle above or below the diagonal.
    map.SetSample(0, 0, 0);
    map.SetSample(1, 0, 1000);
    map.SetSample(0, 1, 2000);
    map.SetSample(1, 1, 6000);
    // The width of one cell in normalised coordinates, 1/32, so that multiples of it below one
    // stay within the first cell.
    const float step = 1.0f / float(last);
    // fx 0.75 > fz 0.25: h00 + fx·(h10 − h00) + fz·(h11 − h10).
    EXPECT_NEAR(map.GetInterpolatedHeight(0.75f * step, 0.25f * step), 0.75f * 1000 + 0.25f * 5000, 0.05f);
    // fx 0.25 ≤ fz 0.75: h00 + fx·(h11 − h01) + fz·(h01 − h00).
    EXPECT_NEAR(map.GetInterpolatedHeight(0.25f * step, 0.75f * step), 0.25f * 4000 + 0.75f * 2000, 0.05f);
    // A NaN coordinate is treated as 0. The comparison would fail if NaN came through, because NaN
    // equals nothing.
    EXPECT_FLOAT_EQ(map.GetInterpolatedHeight(std::nanf(""), 0.0f), map.GetInterpolatedHeight(0.0f, 0.0f));
}

TEST(Heightmap, FlatHeightmapHasUpNormals)
{
    Heightmap map(nullptr);
    map.SetResolution(0);
    for (int z = 0; z < map.GetHeight(); ++z)
        for (int x = 0; x < map.GetWidth(); ++x)
            map.SetSample(x, z, 9000);
    // Pairing u with 1 − u visits two opposite corners, (0, 1) and (1, 0), and the inner point
    // (0.3, 0.7).
    for (float u : {0.0f, 0.3f, 1.0f})
    {
        const Vector3f n = map.GetInterpolatedNormal(u, 1.0f - u);
        EXPECT_NEAR(n.x, 0.0f, 1e-6f);
        EXPECT_NEAR(n.y, 1.0f, 1e-6f);
        EXPECT_NEAR(n.z, 0.0f, 1e-6f);
    }
    // Around corner (0, 0) some of the samples needed lie outside the map. With no record to
    // supply neighbours, the border must still come out flat.
    const Vector3f n = map.ComputeNormalWithNeighbours(0, 0, nullptr);
    EXPECT_NEAR(n.y, 1.0f, 1e-6f);
}

// Interpolated normals over rough heights, bit for bit as recorded: inside the map, on its
// edges and corners, past them and at non-finite positions, with a scale that is not one.
TEST(Heightmap, InterpolatedNormalsKeepTheirRecordedBits)
{
    Heightmap map(nullptr);
    map.SetResolution(17);
    map.SetScale(Vector3f(0.75f, 120.0f, 1.5f));
    // The heights come from this fixed sequence, so the seed, the constants and the order of the
    // loops are part of the recorded digests. Unsigned arithmetic wraps by definition, which keeps
    // the sequence the same on every platform.
    uint32_t seed = 5489u;
    for (int z = 0; z < map.GetHeight(); ++z)
        for (int x = 0; x < map.GetWidth(); ++x)
        {
            seed = seed * 1664525u + 1013904223u;
            // The shift leaves 14 bits, so samples range from 0 to 16383 and fit int16_t without
            // turning negative.
            map.SetSample(x, z, int16_t(seed >> 18));
        }
    struct Case
    {
        const char* name;
        std::vector<float> coordinates;
        uint64_t digest;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"inside", {0.013f, 0.21f, 0.37f, 0.5f, 0.618f, 0.77f, 0.9f}, 0x612a33145ac95f7cull},
        {"edges and corners", {0.0f, 1.0f, 1.0f / 32.0f, 31.0f / 32.0f}, 0x1bd2a486eea2c7c4ull},
        {"past the edges", {-0.25f, -0.02f, 1.02f, 1.5f}, 0xbf4a3ccea21170c4ull},
        {"not finite", {std::nanf(""), infinity, -infinity}, 0xb6306a8ca94fca72ull},
    };
    for (const Case& c : cases)
    {
        ByteDigest digest;
        // Each u is paired with three fixed v values and with itself, so seven coordinates give 28
        // normals. The last pairing puts v outside the map or makes it non-finite too.
        for (float u : c.coordinates)
            for (float v : {0.0f, 0.33f, 0.999f, u})
            {
                const Vector3f n = map.GetInterpolatedNormal(u, v);
                // The raw bytes are added, so even a changed last bit or the sign of a zero
                // counts, unlike in a comparison with a tolerance.
                digest.Add(&n, sizeof(n));
            }
        // On a mismatch the message prints the digest that was computed, in hexadecimal like the
        // table above.
        EXPECT_EQ(digest.value, c.digest) << c.name << ": 0x" << std::hex << digest.value;
    }
}

TEST(Heightmap, SlopedNormalsLeanAgainstTheRise)
{
    Heightmap map(nullptr);
    map.SetResolution(0);
    map.SetScale(Vector3f(1, 32766, 1));
    for (int z = 0; z < map.GetHeight(); ++z)
        for (int x = 0; x < map.GetWidth(); ++x)
            map.SetSample(x, z, int16_t(x)); // rises one unit per step along x
    // Sobel: dx = 8 per unit rise, so the normal is (−8, 8, 0) normalised.
    const Vector3f n = map.ComputeNormalWithNeighbours(5, 5, nullptr);
    // The Sobel weights 1, 2, 1 add up to 4 and the outer columns are two steps apart, so dx = 4·2
    // = 8. Normalised, (−8, 8, 0) has components of about 0.7071. Sample (5, 5) is well inside, so
    // no border handling takes part.
    EXPECT_NEAR(n.x, -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(n.y, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(n.z, 0.0f, 1e-6f);
}

TEST(Heightmap, NeighbourSamplingCrossesSharedEdges)
{
    Heightmap centre(nullptr), left(nullptr), top(nullptr);
    for (Heightmap* map : {&centre, &left, &top})
    {
        map->SetResolution(0);
        map->SetScale(Vector3f(1, 32766, 1));
    }
    FillRamp(left);
    // Only row 1 is filled: row 0 is the edge shared with the centre, so reading it by mistake
    // would miss the 5000.
    for (int i = 0; i < top.GetWidth(); ++i)
        top.SetSample(i, 1, int16_t(5000 + i));
    TerrainRendererRecord leftRecord{&left, 10.0f};
    TerrainRendererRecord topRecord{&top, 20.0f};
    // Filled by position: terrain data, base height, then the neighbours with left first and top
    // last. The two nulls leave the other sides open.
    TerrainRendererRecord centreRecord{&centre, 0.0f, &leftRecord, nullptr, nullptr, &topRecord};
    // With w = 33, x = −1 maps to column 31 of the left terrain: 10 + 3103 = 3113. At the top, z =
    // 33 is one past the shared row, so row 1 is read: 20 + 5004 = 5024. The neighbour's own base
    // height is added, not the centre's.
    const int w = left.GetWidth();
    // x = −1 reads the left neighbour's column w − 2 (its last column is our first).
    EXPECT_FLOAT_EQ(centre.GetHeightWithNeighbours(-1, 3, &centreRecord), 10.0f + float(left.GetSample(w - 2, 3)));
    // z = height reads the top neighbour's row 1.
    EXPECT_FLOAT_EQ(centre.GetHeightWithNeighbours(4, centre.GetHeight(), &centreRecord), 20.0f + float(top.GetSample(4, 1)));
    // No right neighbour: the index clamps to this terrain.
    EXPECT_FLOAT_EQ(centre.GetHeightWithNeighbours(w + 3, 2, &centreRecord), float(centre.GetSample(w - 1, 2)));
    // A neighbour without live terrain data is no neighbour.
    TerrainRendererRecord deadLeft{nullptr, 99.0f};
    // The result must use this terrain's base height 1 and its clamped sample (0, 0); the 99 of
    // the dead neighbour must not appear.
    TerrainRendererRecord lonely{&centre, 1.0f, &deadLeft};
    EXPECT_FLOAT_EQ(centre.GetHeightWithNeighbours(-1, 0, &lonely), 1.0f + float(centre.GetSample(0, 0)));
}

TEST(Heightmap, PatchVerticesSampleWithTheLevelStep)
{
    Heightmap map(nullptr);
    map.SetResolution(65); // 65 samples, 2 levels
    map.SetScale(Vector3f(2, 32766, 3));
    FillRamp(map);
    struct Vertex
    {
        Vector3f position;
        Vector3f normal;
        float uv[2];
    };
    // A patch has 17 × 17 vertices at any level; the level changes the step between samples, not
    // the count.
    std::vector<Vertex> vertices(17 * 17);
    // The strides are the size of the whole Vertex, so the three streams interleave in one array.
    map.FillPatchVertices(&vertices[0].position, sizeof(Vertex), &vertices[0].normal, sizeof(Vertex), vertices[0].uv, sizeof(Vertex), 1, 0, 1, nullptr);
    // Patch (1, 0) of level 1: step 2, columns 32..64.
    const Vertex& v = vertices[3 * 17 + 5]; // row 3, column 5
    // Column 5 of patch 1 is sample (16 + 5)·2 = 42 and row 3 is sample 6. That gives x = 42·2 =
    // 84, z = 6·3 = 18 and, from the ramp, height 4206.
    EXPECT_FLOAT_EQ(v.position.x, 2.0f * 2.0f * float(16 + 5));
    EXPECT_FLOAT_EQ(v.position.y, float(map.GetSample(42, 6)));
    EXPECT_FLOAT_EQ(v.position.z, 2.0f * 3.0f * 3.0f);
    EXPECT_FLOAT_EQ(v.uv[0], 42.0f / 64.0f);
    EXPECT_FLOAT_EQ(v.uv[1], 6.0f / 64.0f);
    EXPECT_NEAR(Magnitude(v.normal), 1.0f, 1e-5f);

    std::vector<Vector3f> positions(17 * 17);
    map.FillPatchPositions(positions.data(), sizeof(Vector3f), 1, 0, 1);
    // The variant that writes positions alone, here tightly packed, must agree with the
    // interleaved one.
    EXPECT_EQ(positions[3 * 17 + 5], v.position);
}

TEST(Heightmap, TransposeRewritesColumnMajorHeights)
{
    // Square: in place.
    Heightmap square(nullptr);
    square.SetResolution(0);
    FillRamp(square);
    // The ramp holds 307 here and 703 at (7, 3), so a transposition that did nothing would be
    // noticed. Applying it twice restores the map.
    const int16_t before = square.GetSample(3, 7);
    square.TransposeStoredHeights();
    EXPECT_EQ(square.GetSample(7, 3), before);
    square.TransposeStoredHeights();
    EXPECT_EQ(square.GetSample(3, 7), before);
}

TEST(Heightmap, PhysicsDescriptionLaysOutRowsAlongX)
{
    RecordingHeightmapOwner owner;
    Heightmap map(&owner);
    map.SetResolution(0);
    map.SetThickness(2.5f);
    // The two samples mirror each other across the diagonal, so a layout with rows and columns
    // swapped fails both checks below.
    map.SetSample(3, 5, -2); // stored as the unsigned 16-bit value
    map.SetSample(5, 3, 700);
    HeightFieldDescription description;
    ASSERT_TRUE(map.BuildPhysicsDescription(description));
    EXPECT_EQ(description.rows, map.GetWidth());
    EXPECT_EQ(description.columns, map.GetHeight());
    EXPECT_EQ(description.sampleFormat, 1);
    EXPECT_EQ(description.sampleStride, 4u);
    // The description carries the thickness with its sign reversed.
    EXPECT_FLOAT_EQ(description.thickness, -2.5f);
    EXPECT_FLOAT_EQ(description.convexEdgeThreshold, 4.0f);
    EXPECT_EQ(description.flags, 0u);
    const size_t columns = size_t(description.columns);
    // The index is x·columns + z = 3·33 + 5 = 104. The low 16 bits hold the sample, −2 as 0xFFFE,
    // and the bits above are 0x80 whatever the height, as the untouched sample 0 shows further
    // down.
    EXPECT_EQ(description.samples[3 * columns + 5], 0xFFFEu | (0x80u << 16));
    EXPECT_EQ(description.samples[5 * columns + 3], 700u | (0x80u << 16));
    EXPECT_EQ(description.samples[0], 0x80u << 16);
    // The sample array made by BuildPhysicsDescription is given back through this call, which also
    // clears the pointer.
    Heightmap::FreePhysicsSamples(description);
    EXPECT_EQ(description.samples, nullptr);
}

TEST(Heightmap, PhysicsDataIsMadeOnRequestAndRemadeOnlyWhenPresent)
{
    TestPhysicsBake physics;
    // The inner block ends the map's life while this physics object is still installed, so that
    // the release on destruction can be counted.
    SetIPhysics(&physics);
    {
        CountingHeightmapUser user;
        Heightmap map(nullptr);
        map.AddUser(&user);
        map.SetResolution(0);
        EXPECT_TRUE(physics.heightFields.empty()); // none existed, none made
        map.HeightsChanged();
        ASSERT_EQ(physics.heightFields.size(), 1u);
        EXPECT_EQ(map.GetPhysicsData(), physics.heightFields[0]);
        EXPECT_EQ(physics.heightFields[0]->description.rows, 33);
        EXPECT_EQ(physics.heightFields[0]->samples.size(), 33u * 33u);
        // Physics data exists by now, so the change of size releases the 33-row field and makes
        // one with 129 rows.
        map.SetResolution(100);
        ASSERT_EQ(physics.heightFields.size(), 2u);
        EXPECT_EQ(physics.releasedHeightFields, 1);
        EXPECT_EQ(physics.heightFields[1]->description.rows, 129);
        // Two resolution changes and one HeightsChanged call make three.
        EXPECT_EQ(user.arguments.size(), 3u);
        map.RemoveUser(&user);
    }
    EXPECT_EQ(physics.releasedHeightFields, 2);
    // The local object must not stay installed after the test. Without a physics object, asking
    // for data is allowed and leaves the pointer null.
    SetIPhysics(nullptr);
    Heightmap alone(nullptr);
    alone.SetResolution(0);
    alone.CreatePhysicsData();
    EXPECT_EQ(alone.GetPhysicsData(), nullptr);
}

TEST(Heightmap, TextureFormatsFollowTheDeviceType)
{
    struct Case
    {
        int deviceType, renderFormat, uploadFormat;
    };
    // 8 and 11 are the OpenGL ES devices (this build's GL device reports 11), 16 the
    // Metal device, 17 desktop GL, 4 the null device.
    const Case cases[] = {{8, 25, 62}, {11, 25, 62}, {21, 25, 62}, {16, 28, 9}, {17, 28, 9}, {4, 28, 9}, {18, 28, 9}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetHeightmapRenderTextureFormat(c.deviceType), c.renderFormat) << c.deviceType;
        EXPECT_EQ(GetHeightmapUploadTextureFormat(c.deviceType), c.uploadFormat) << c.deviceType;
    }
}
