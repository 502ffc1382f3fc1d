/*
 * Tests the weld through both of its entry points and the position hash on its own. Small helpers
 * build arrays from literals and turn results into forms that can be compared. The tests go from
 * plain merging over unmergeable input, signed zeroes and hash values to attributes, the choice of
 * survivor and refused input. A weld edits its arrays in place, so each case that runs one builds
 * them anew.
 */
#include "Runtime/Misc/WeldVertices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Logging/LogCapture.h"

namespace
{
// The element type is named at each call because nested braces such as {{0, 0, 0}} give template
// deduction nothing to work with.
template<typename T>
dynamic_array<T> Array(std::initializer_list<T> values)
{
    return dynamic_array<T>(values, kMemTempAlloc);
}

// Copies into a std::vector, which gtest can both compare with the expected list and print when
// they differ.
template<typename T>
std::vector<T> WeldVec(const dynamic_array<T>& array)
{
    return std::vector<T>(array.begin(), array.end());
}

// Compares bits instead of values: == would call an untouched NaN position changed and would miss
// a zero whose sign was flipped.
bool SamePositions(const dynamic_array<Vector3f>& a, const std::vector<Vector3f>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(Vector3f)) != 0)
            return false;
    return true;
}
} // namespace

TEST(WeldVerticesTest, TwoTrianglesOfAQuadShareTheirDiagonal)
{
    // Vertices 3 and 4 repeat 0 and 2, so vertex 5 is the fourth survivor and moves down to slot
    // 3. That makes the remap 0, 1, 2, 0, 2, 3, and as the indices count up from 0 they end up
    // equal to it.
    auto positions = Array<Vector3f>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    auto indices = Array<uint32_t>({0, 1, 2, 3, 4, 5});
    dynamic_array<int32_t> remap(kMemTempAlloc);

    EXPECT_TRUE(WeldVertexPositions(positions, indices, remap));
    EXPECT_TRUE(SamePositions(positions, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    EXPECT_EQ(WeldVec(indices), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(WeldVec(remap), (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
}

TEST(WeldVerticesTest, WithoutDuplicatesNothingChangesAndTheRemapIsComplete)
{
    // NaN never equals itself, so two NaN vertices are no duplicates either.
    const float nan = std::nanf("");
    // The two NaN vertices have equal bits and so share a bucket, where only the comparison keeps
    // them apart. {1, 2, 3} and {-1, 2, 3} differ just in a sign bit that the hash drops, so they
    // collide as well and must still both survive.
    const std::vector<Vector3f> original{{0, 0, 0}, {1, 2, 3}, {nan, 0, 0}, {nan, 0, 0}, {-1, 2, 3}};
    dynamic_array<Vector3f> positions(original.begin(), original.end(), kMemTempAlloc);
    auto indices = Array<uint32_t>({4, 3, 2, 1, 0, 4});
    dynamic_array<int32_t> remap(kMemTempAlloc);

    EXPECT_FALSE(WeldVertexPositions(positions, indices, remap));
    EXPECT_TRUE(SamePositions(positions, original));
    EXPECT_EQ(WeldVec(indices), (std::vector<uint32_t>{4, 3, 2, 1, 0, 4}));
    EXPECT_EQ(WeldVec(remap), (std::vector<int32_t>{0, 1, 2, 3, 4}));

    dynamic_array<Vector3f> none(kMemTempAlloc);
    dynamic_array<uint32_t> noIndices(kMemTempAlloc);
    // The remap still holds five entries from the first weld, so finding it empty shows that it is
    // resized for zero vertices too.
    EXPECT_FALSE(WeldVertexPositions(none, noIndices, remap));
    EXPECT_TRUE(remap.empty());
}

TEST(WeldVerticesTest, ZeroesOfEitherSignHashAlikeAndMerge)
{
    // The sign bit of each component lands on bit 31 of the sum (11 and -17 are odd),
    // which the hash masks off: both zeroes always share a bucket.
    const Vector3f cases[][2] = {
        {{0.0f, 1, 2}, {-0.0f, 1, 2}},
        {{1, 0.0f, 2}, {1, -0.0f, 2}},
        {{1, 2, 0.0f}, {1, 2, -0.0f}},
        {{0.0f, 0.0f, 0.0f}, {-0.0f, -0.0f, -0.0f}},
    };
    for (const auto& pair : cases)
    {
        EXPECT_EQ(WeldPositionHash(pair[0]), WeldPositionHash(pair[1]));
        auto positions = Array<Vector3f>({pair[0], pair[1]});
        // Both indices must end at 0: the second vertex merges into the first, whichever of them
        // has the negative zero.
        auto indices = Array<uint32_t>({1, 0});
        dynamic_array<int32_t> remap(kMemTempAlloc);
        EXPECT_TRUE(WeldVertexPositions(positions, indices, remap));
        EXPECT_EQ(positions.size(), 1u);
        EXPECT_EQ(WeldVec(indices), (std::vector<uint32_t>{0, 0}));
    }
}

TEST(WeldVerticesTest, TheHashOfKnownPositions)
{
    struct Case
    {
        Vector3f position;
        uint32_t hash;
    };
    // 1.0f = 0x3f800000: e = 0x3f800000, folded with e >> 12 = 0x3f800 and e >> 22 = 0xfe.
    const Case cases[] = {
        {{0, 0, 0}, 0u},
        {{1, 0, 0}, 0x3f800000u ^ 0x3f800u ^ 0xfeu},
        {{0, 1, 0}, ((0x3f800000u * 11u) & 0x7fffffffu) ^ (((0x3f800000u * 11u) & 0x7fffffffu) >> 12) ^ (((0x3f800000u * 11u) & 0x7fffffffu) >> 22)},
        {{0, 0, 1}, ((0u - 17u * 0x3f800000u) & 0x7fffffffu) ^ (((0u - 17u * 0x3f800000u) & 0x7fffffffu) >> 12) ^
                        (((0u - 17u * 0x3f800000u) & 0x7fffffffu) >> 22)},
    };
    // By hand, before folding: y = 1 gives 11 * 0x3f800000, which wraps to 0xba800000 and is
    // masked to 0x3a800000; z = 1 gives 0xc8800000, masked to 0x48800000.
    for (const Case& c : cases)
        EXPECT_EQ(WeldPositionHash(c.position), c.hash);
}

TEST(WeldVerticesTest, AttributesDecideBetweenVerticesAtOnePosition)
{
    struct Case
    {
        const char* what;
        WeldVertexAttribute second;
        bool merged;
    };
    // Each case changes at most one component of this record, so a failure points to the float
    // tolerance or to the integer comparison.
    const WeldVertexAttribute first{{0.5f, 0.25f, 1.0f, 0.0f}, {1, 2, 3, 4}};
    const Case cases[] = {
        {"equal", first, true},
        {"float within 1e-6", {{0.5f + 5e-7f, 0.25f, 1.0f, 0.0f}, {1, 2, 3, 4}}, true},
        {"float beyond 1e-6", {{0.5f, 0.25f, 1.0f, 3e-6f}, {1, 2, 3, 4}}, false},
        {"integer differs", {{0.5f, 0.25f, 1.0f, 0.0f}, {1, 2, 3, 5}}, false},
    };
    for (const Case& c : cases)
    {
        auto positions = Array<Vector3f>({{1, 2, 3}, {1, 2, 3}});
        auto attributes = Array<WeldVertexAttribute>({first, c.second});
        auto indices = Array<uint32_t>({0, 1});
        dynamic_array<int32_t> remap(kMemTempAlloc);
        EXPECT_EQ(WeldVertices(positions, attributes, indices, remap), c.merged) << c.what;
        // Without a merge both vertices stay and index 1 keeps its value; with one, index 1 is
        // rewritten to 0.
        const size_t kept = c.merged ? 1 : 2;
        EXPECT_EQ(positions.size(), kept) << c.what;
        EXPECT_EQ(attributes.size(), kept) << c.what;
        EXPECT_EQ(remap.size(), 2u) << c.what;
        EXPECT_EQ(indices[1], c.merged ? 0u : 1u) << c.what;
    }
}

TEST(WeldVerticesTest, TheFirstMatchAndItsAttributesSurvive)
{
    // Vertex 2 shares its position with vertex 0 but has integer 12 instead of 10, so it survives
    // as number 2. Vertex 4 meets survivor 2 first in the chain, fails on the integer and goes on
    // to survivor 0.
    auto positions = Array<Vector3f>({{5, 5, 5}, {7, 7, 7}, {5, 5, 5}, {7, 7, 7}, {5, 5, 5}});
    auto attributes = Array<WeldVertexAttribute>({{{0, 0, 0, 0}, {10, 0, 0, 0}},
                                                  {{0, 0, 0, 0}, {11, 0, 0, 0}},
                                                  {{0, 0, 0, 0}, {12, 0, 0, 0}},
                                                  {{0, 0, 0, 0}, {11, 0, 0, 0}},
                                                  {{0, 0, 0, 0}, {10, 0, 0, 0}}});
    auto indices = Array<uint32_t>({4, 3, 2, 1, 0});
    dynamic_array<int32_t> remap(kMemTempAlloc);
    EXPECT_TRUE(WeldVertices(positions, attributes, indices, remap));
    EXPECT_EQ(WeldVec(remap), (std::vector<int32_t>{0, 1, 2, 1, 0}));
    ASSERT_EQ(attributes.size(), 3u);
    EXPECT_EQ(attributes[2].integers[0], 12);
    EXPECT_EQ(positions[2].x, 5.0f);
    EXPECT_EQ(WeldVec(indices), (std::vector<uint32_t>{0, 1, 2, 1, 0}));
}

TEST(WeldVerticesTest, DataThatDisagreesWithItselfIsRefusedUntouched)
{
    struct Case
    {
        const char* what;
        std::vector<uint32_t> indices;
        size_t attributeCount;
        const char* message;
    };
    // Index 3 is the smallest that is out of range for three vertices. The first two cases have no
    // attributes, so they pass the attribute check and are refused by the index check.
    const Case cases[] = {
        {"index past the vertices", {0, 1, 3}, 0, "index 3 at 2 is outside the 3 vertices"},
        {"huge index", {0xffffffffu}, 0, "index 4294967295 at 0 is outside the 3 vertices"},
        {"attribute count", {0, 1, 2}, 2, "2 attribute records for 3 vertices"},
    };
    for (const Case& c : cases)
    {
        // The first two positions are equal, so a weld that went ahead would shrink the array;
        // finding all three shows that the refusal came first.
        const std::vector<Vector3f> original{{1, 1, 1}, {1, 1, 1}, {2, 2, 2}};
        dynamic_array<Vector3f> positions(original.begin(), original.end(), kMemTempAlloc);
        dynamic_array<WeldVertexAttribute> attributes(c.attributeCount, WeldVertexAttribute{}, kMemTempAlloc);
        dynamic_array<uint32_t> indices(c.indices.begin(), c.indices.end(), kMemTempAlloc);
        dynamic_array<int32_t> remap(kMemTempAlloc);
        LogCapture capture;
        EXPECT_FALSE(WeldVertices(positions, attributes, indices, remap)) << c.what;
        EXPECT_TRUE(capture.Contains(c.message)) << c.what;
        EXPECT_TRUE(SamePositions(positions, original)) << c.what;
        EXPECT_EQ(WeldVec(indices), c.indices) << c.what;
        EXPECT_EQ(WeldVec(remap), (std::vector<int32_t>{0, 1, 2})) << c.what;
    }
}
