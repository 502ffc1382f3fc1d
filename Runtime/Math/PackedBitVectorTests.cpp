#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "Runtime/Math/EightLanes.h"
#include "Runtime/Math/PackedBitVector.h"
#include "Runtime/Math/SixteenLanes.h"
#include "Runtime/Memory/GuardPageTestSupport.h"

namespace
{
std::vector<uint32_t> Unpacked(const PackedIntVector& vector)
{
    std::vector<uint32_t> out(vector.m_NumItems);
    EXPECT_TRUE(UnpackInts(vector, out.data()));
    return out;
}

// The raw codes of a float vector, read straight from the bit layout.
std::vector<uint32_t> Codes(const PackedFloatVector& vector)
{
    std::vector<uint32_t> codes;
    for (uint32_t i = 0; i < vector.m_NumItems; ++i)
    {
        uint32_t value = 0;
        for (uint32_t b = 0; b < vector.m_BitSize; ++b)
        {
            const uint64_t bit = uint64_t(i) * vector.m_BitSize + b;
            value |= uint32_t((vector.m_Data[bit / 8] >> (bit % 8)) & 1) << b;
        }
        codes.push_back(value);
    }
    return codes;
}
} // namespace

TEST(PackedBitVector, FloatsMapOntoTheirRange)
{
    const float values[] = {0.0f, 0.5f, 1.0f};
    PackedFloatVector vector;
    PackFloats(vector, values, 1, sizeof(float), 3, 2, false);
    EXPECT_EQ(3u, vector.m_NumItems);
    EXPECT_EQ(1.0f, vector.m_Range);
    EXPECT_EQ(0.0f, vector.m_Start);
    EXPECT_EQ(2, vector.m_BitSize);
    EXPECT_EQ((std::vector<uint32_t>{0, 2, 3}), Codes(vector)) << "1.5 + 0.5 truncates to 2";
    ASSERT_EQ(1u, vector.m_Data.size());
    EXPECT_EQ(0x38, vector.m_Data[0]) << "codes 0, 2, 3 end to end from the lowest bit";
    float out[3];
    ASSERT_TRUE(UnpackFloats(vector, out, 1, sizeof(float), 0, -1));
    EXPECT_EQ(0.0f, out[0]);
    EXPECT_EQ(float(2.0 / 3.0), out[1]);
    EXPECT_EQ(1.0f, out[2]);
}

// Equal values need no bits: the value is the start, the range is zero, and unpacking
// gives it back for every item.
TEST(PackedBitVector, EqualFloatsStoreNoBits)
{
    const struct
    {
        std::vector<float> values;
        uint32_t itemsPerChunk;
        int bitSize;
        bool adjust;
    } cases[] = {
        {{4.25f, 4.25f, 4.25f, 4.25f}, 2, 12, true},
        {{1.0f, 1.0f, 1.0f}, 1, 8, false},
        {{1.0f, 1.0f, 1.0f}, 3, 24, true},
    };
    for (const auto& c : cases)
    {
        const uint32_t chunks = uint32_t(c.values.size()) / c.itemsPerChunk;
        const uint32_t stride = c.itemsPerChunk * uint32_t(sizeof(float));
        PackedFloatVector vector;
        PackFloats(vector, c.values.data(), c.itemsPerChunk, stride, chunks, c.bitSize, c.adjust);
        EXPECT_EQ(0, vector.m_BitSize) << c.values[0];
        EXPECT_EQ(0.0f, vector.m_Range) << c.values[0];
        EXPECT_EQ(c.values[0], vector.m_Start) << c.values[0];
        EXPECT_TRUE(vector.m_Data.empty()) << c.values[0];
        std::vector<float> out(c.values.size(), -7.0f);
        ASSERT_TRUE(UnpackFloats(vector, out.data(), c.itemsPerChunk, stride, 0, -1));
        EXPECT_EQ(c.values, out);
    }
}

TEST(PackedBitVector, FloatBitSizesGrowWithTheRangeUpTo24)
{
    const struct
    {
        float high;
        int bitSize;
        bool adjust;
        int expected;
    } cases[] = {
        {1.0f, 8, true, 8}, {3.0f, 8, true, 10}, {1000.0f, 8, true, 18}, {1e9f, 8, true, 24}, {1000.0f, 8, false, 8}, {1.0f, 30, false, 24},
    };
    for (const auto& c : cases)
    {
        const float values[] = {0.0f, c.high};
        PackedFloatVector vector;
        PackFloats(vector, values, 1, sizeof(float), 2, c.bitSize, c.adjust);
        EXPECT_EQ(c.expected, vector.m_BitSize) << c.high << " " << c.bitSize;
        EXPECT_EQ(PackedByteCount(2, vector.m_BitSize), vector.m_Data.size());
    }
}

TEST(PackedBitVector, ChunksAreStridedAndUnpackFromAStartItem)
{
    // Two floats of every three-float chunk are packed.
    const float data[] = {0, 1, 99, 2, 3, 99, 4, 5, 99};
    PackedFloatVector vector;
    PackFloats(vector, data, 2, 3 * sizeof(float), 3, 16, false);
    EXPECT_EQ(6u, vector.m_NumItems);
    float out[6] = {};
    ASSERT_TRUE(UnpackFloats(vector, out, 2, 2 * sizeof(float), 2, 2));
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(float(i + 2), out[i], 1e-4f) << i;
    EXPECT_FALSE(UnpackFloats(vector, out, 2, 2 * sizeof(float), 2, 3)) << "past the items";
}

TEST(PackedBitVector, MoreFloatsThanTheItemCountHoldsPackNothing)
{
    // A zero stride reads one chunk again and again, so the counts need no real data.
    std::vector<float> chunk(65536, 1.0f);
    chunk[7] = 3.0f;
    PackedFloatVector vector;
    PackFloats(vector, chunk.data(), 65536, 0, 4, 8, false);
    ASSERT_EQ(262144u, vector.m_NumItems) << "a count that fits packs as ever";
    PackFloats(vector, chunk.data(), 65536, 0, 65537, 8, false);
    EXPECT_EQ(0u, vector.m_NumItems) << "65,537 chunks of 65,536 items wrap the 32-bit count";
    EXPECT_EQ(0, vector.m_BitSize);
    EXPECT_EQ(0.0f, vector.m_Range);
    EXPECT_TRUE(vector.m_Data.empty());
}

TEST(PackedBitVector, IntsTakeTheBitsOfTheLargest)
{
    const struct
    {
        std::vector<uint32_t> values;
        int bitSize;
        size_t bytes;
    } cases[] = {
        {{0, 5, 3}, 3, 2}, {{0, 0}, 0, 0}, {{}, 0, 0}, {{1}, 1, 1}, {{0xFFFFFFFFu, 7}, 32, 8}, {{256, 1, 2}, 9, 4},
    };
    for (const auto& c : cases)
    {
        PackedIntVector vector;
        PackInts(vector, c.values.data(), uint32_t(c.values.size()));
        EXPECT_EQ(c.bitSize, vector.m_BitSize);
        EXPECT_EQ(c.bytes, vector.m_Data.size());
        EXPECT_EQ(c.values, Unpacked(vector));
    }
}

// Integers lie end to end from the lowest bit of the first byte, each in the bits of the
// largest.
TEST(PackedBitVector, IntsLieEndToEndFromTheLowestBit)
{
    const struct
    {
        std::vector<uint32_t> values;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {{0, 5}, {0x28}},
        {{0, 5, 3}, {0xE8, 0x00}},
        {{1}, {0x01}},
        {{256, 1, 2}, {0x00, 0x03, 0x08, 0x00}},
    };
    for (const auto& c : cases)
    {
        PackedIntVector vector;
        PackInts(vector, c.values.data(), uint32_t(c.values.size()));
        EXPECT_EQ(c.bytes, std::vector<uint8_t>(vector.m_Data.begin(), vector.m_Data.end())) << c.values.size() << " items";
    }
}

TEST(PackedBitVector, QuaternionsDropTheirLargestComponent)
{
    const Quaternionf identity(0, 0, 0, 1);
    PackedQuatVector vector;
    PackQuats(vector, &identity, 1);
    ASSERT_EQ(4u, vector.m_Data.size());
    uint32_t word = 0;
    std::memcpy(&word, vector.m_Data.data(), 4);
    EXPECT_EQ(3u, word & 7);
    EXPECT_EQ(255u, (word >> 3) & 0x1FF) << "x follows the dropped w: 9 bits";
    EXPECT_EQ(511u, (word >> 12) & 0x3FF);
    EXPECT_EQ(511u, (word >> 22) & 0x3FF);

    // Ties keep the earlier component; a negative one sets the sign bit of the code.
    const float h = std::sqrt(0.5f);
    const Quaternionf cases[] = {{h, h, 0, 0}, {0, -h, 0.5f, 0.5f}, {0.1f, 0.2f, -0.3f, 0.927f}, {-0.5f, -0.5f, -0.5f, -0.5f}};
    const uint32_t codes[] = {0, 5, 3, 4};
    PackQuats(vector, cases, 4);
    Quaternionf out[4];
    ASSERT_TRUE(UnpackQuats(vector, out));
    for (int n = 0; n < 4; ++n)
    {
        std::memcpy(&word, vector.m_Data.data() + 4 * n, 4);
        EXPECT_EQ(codes[n], word & 7) << n;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(cases[n][k], out[n][k], 0.01f) << n << " " << k;
    }
}

// A dropped component below zero sets bit 2 of the code; the three kept components are
// stored in 9, 10 and 10 bits, so zero is stored as the middle code just below a half.
TEST(PackedBitVector, QuaternionsStoreTheSignOfTheDroppedComponentInTheirCode)
{
    const struct
    {
        Quaternionf rotation;
        uint32_t code;
        uint32_t stored[3];
    } cases[] = {
        {{0, 0, 0, 1}, 3, {255, 511, 511}},
        {{0, 0, 0, -1}, 7, {255, 511, 511}},
    };
    for (const auto& c : cases)
    {
        PackedQuatVector vector;
        PackQuats(vector, &c.rotation, 1);
        ASSERT_EQ(4u, vector.m_Data.size());
        uint32_t word = 0;
        std::memcpy(&word, vector.m_Data.data(), 4);
        EXPECT_EQ(c.code, word & 7) << c.rotation.w;
        EXPECT_EQ(c.stored[0], (word >> 3) & 0x1FF) << c.rotation.w;
        EXPECT_EQ(c.stored[1], (word >> 12) & 0x3FF) << c.rotation.w;
        EXPECT_EQ(c.stored[2], (word >> 22) & 0x3FF) << c.rotation.w;
        Quaternionf out;
        ASSERT_TRUE(UnpackQuats(vector, &out));
        EXPECT_NEAR(-0.002f, out.x, 1e-3f) << c.rotation.w;
        EXPECT_NEAR(0.0f, out.y, 1e-3f) << c.rotation.w;
        EXPECT_NEAR(0.0f, out.z, 1e-3f) << c.rotation.w;
        EXPECT_NEAR(c.rotation.w, out.w, 1e-5f) << c.rotation.w;
    }
}

TEST(PackedBitVector, DamagedQuaternionsComeBackNormalised)
{
    // Code 3 with x, y and z all at their largest stored value (about 1 each).
    PackedQuatVector vector;
    vector.m_NumItems = 1;
    vector.m_Data.resize_initialized(4, 0xFF);
    vector.m_Data[0] = 0xFB;  // code 3, the rest ones
    Quaternionf out;
    ASSERT_TRUE(UnpackQuats(vector, &out));
    const float length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z + out.w * out.w);
    EXPECT_NEAR(1.0f, length, 1e-6f);
    EXPECT_EQ(0.0f, out.w);
    EXPECT_FALSE(std::isnan(out.x));
}

TEST(PackedBitVector, UnpackingRefusesVectorsLargerThanTheirData)
{
    PackedIntVector ints;
    ints.m_NumItems = 3;
    ints.m_BitSize = 8;
    ints.m_Data.resize_initialized(2, 0);
    uint32_t out[3];
    EXPECT_FALSE(UnpackInts(ints, out));
    ints.m_BitSize = 40;
    ints.m_Data.resize_initialized(64, 0);
    EXPECT_FALSE(UnpackInts(ints, out)) << "more than 32 bits per item";

    PackedQuatVector quats;
    quats.m_NumItems = 2;
    quats.m_Data.resize_initialized(7, 0);
    Quaternionf rotations[2];
    EXPECT_FALSE(UnpackQuats(quats, rotations));

    PackedFloatVector floats;
    floats.m_NumItems = 0xFFFFFFFFu;
    floats.m_BitSize = 24;
    float value;
    EXPECT_FALSE(UnpackFloats(floats, &value, 1, 4, 0, -1));
}

TEST(PackedBitVector, WholeByteCodesComeOutAsTheBitLayoutOfAnyChunkShape)
{
    // The same items once end to end and once in chunks of two with a gap after each:
    // the bytes and the unpacked values must agree, from any start item.
    const float items[] = {0.0f, 1.0f, -3.5f, 2.25f, NAN, 7.0f, 0.1f, -0.2f, 5.5f, 3.0f};
    constexpr uint32_t kItems = sizeof(items) / sizeof(items[0]);
    float chunked[kItems / 2][3] = {};
    for (uint32_t i = 0; i < kItems; ++i)
        chunked[i / 2][i % 2] = items[i];
    for (int bits : {8, 16, 12})
    {
        PackedFloatVector flat, strided;
        PackFloats(flat, items, 1, sizeof(float), kItems, bits, false);
        PackFloats(strided, &chunked[0][0], 2, 3 * sizeof(float), kItems / 2, bits, false);
        ASSERT_EQ(flat.m_BitSize, bits);
        EXPECT_EQ(std::vector<uint8_t>(flat.m_Data.begin(), flat.m_Data.end()), std::vector<uint8_t>(strided.m_Data.begin(), strided.m_Data.end())) << bits;
        EXPECT_EQ(Codes(flat), Codes(strided)) << bits;
        for (uint32_t startItem : {0u, 2u, 6u})
        {
            const uint32_t count = kItems - startItem;
            std::vector<float> flatOut(count, -1.0f);
            float chunkedOut[kItems / 2][3] = {};
            ASSERT_TRUE(UnpackFloats(flat, flatOut.data(), 1, sizeof(float), startItem, int(count)));
            ASSERT_TRUE(UnpackFloats(flat, &chunkedOut[0][0], 2, 3 * sizeof(float), startItem, int(count / 2)));
            for (uint32_t i = 0; i < count / 2 * 2; ++i)
                EXPECT_EQ(flatOut[i], chunkedOut[i / 2][i % 2]) << bits << " from " << startItem << " item " << i;
        }
    }
}

TEST(PackedBitVector, EveryBitSizeUnpacksTheBitLayoutUpToTheLastByte)
{
    // Streams of 0 to 20 items of every bit size over bytes without a pattern, sized
    // exactly to their items: the items in the last eight bytes are the ones a word-wide
    // read must not take whole. The unpacked values must be the stored bits.
    for (uint32_t bits = 1; bits <= 32; ++bits)
        for (uint32_t items = 0; items <= 20; ++items)
        {
            PackedIntVector ints;
            ints.m_NumItems = items;
            ints.m_BitSize = uint8_t(bits);
            ints.m_Data.resize_initialized(PackedByteCount(items, bits), 0);
            for (size_t i = 0; i < ints.m_Data.size(); ++i)
                ints.m_Data[i] = uint8_t(i * 151 + bits * 29 + 7);
            std::vector<uint32_t> expected;
            for (uint32_t i = 0; i < items; ++i)
            {
                uint32_t value = 0;
                for (uint32_t b = 0; b < bits; ++b)
                {
                    const uint64_t bit = uint64_t(i) * bits + b;
                    value |= uint32_t((ints.m_Data[bit / 8] >> (bit % 8)) & 1) << b;
                }
                expected.push_back(value);
            }
            EXPECT_EQ(Unpacked(ints), expected) << bits << " bits, " << items << " items";
            if (bits > 24)
                continue;

            // The same bytes as floats with a step of one give the codes back, from any
            // start item and in chunks of three with a gap after each.
            PackedFloatVector floats;
            floats.m_NumItems = items;
            floats.m_BitSize = uint8_t(bits);
            floats.m_Range = float((uint64_t(1) << bits) - 1);
            floats.m_Data = ints.m_Data;
            for (uint32_t startItem : {0u, 1u, 7u, 13u})
            {
                if (startItem > items)
                    continue;
                const uint32_t count = items - startItem;
                std::vector<float> flat(count, -1.0f);
                ASSERT_TRUE(UnpackFloats(floats, flat.data(), 1, sizeof(float), startItem, int(count)));
                std::vector<float> chunked(count / 3 * 4, -1.0f);
                ASSERT_TRUE(UnpackFloats(floats, chunked.data(), 3, 4 * sizeof(float), startItem, int(count / 3)));
                for (uint32_t i = 0; i < count; ++i)
                {
                    EXPECT_EQ(flat[i], float(expected[startItem + i])) << bits << " bits, item " << startItem + i;
                    if (i < count / 3 * 3)
                    {
                        EXPECT_EQ(chunked[i / 3 * 4 + i % 3], float(expected[startItem + i])) << bits << " bits, chunked item " << startItem + i;
                    }
                }
            }
        }
}

TEST(PackedBitVector, LongStreamsUnpackTheBitLayoutFromAnyStartItem)
{
    // Streams long enough to go eight items at a time and to fill more than one block
    // of floats, over bytes without a pattern: from start items on and off a multiple
    // of eight, flat and in chunks of one to five with a gap, each value must be the
    // stored bits, up to the last item of an exactly sized stream.
    constexpr uint32_t kItems = 1500;
    for (uint32_t bits = 1; bits <= 32; ++bits)
    {
        PackedIntVector ints;
        ints.m_NumItems = kItems;
        ints.m_BitSize = uint8_t(bits);
        ints.m_Data.resize_initialized(PackedByteCount(kItems, bits), 0);
        for (size_t i = 0; i < ints.m_Data.size(); ++i)
            ints.m_Data[i] = uint8_t((i * 2654435761u) >> 13);
        std::vector<uint32_t> expected(kItems, 0);
        for (uint32_t i = 0; i < kItems; ++i)
            for (uint32_t b = 0; b < bits; ++b)
            {
                const uint64_t bit = uint64_t(i) * bits + b;
                expected[i] |= uint32_t((ints.m_Data[bit / 8] >> (bit % 8)) & 1) << b;
            }
        ASSERT_EQ(Unpacked(ints), expected) << bits << " bits";
        // A range of the items, read as 32-bit and as 16-bit integers (wider items keep
        // their low 16 bits); a range past the items or the data is refused and writes
        // nothing.
        for (uint32_t startItem : {0u, 5u, 8u, 611u})
        {
            const uint32_t count = kItems - startItem;
            std::vector<uint32_t> wide(count + 1, 7u);
            ASSERT_TRUE(UnpackInts(ints, wide.data(), startItem, count)) << bits << " bits from " << startItem;
            ASSERT_TRUE(std::equal(wide.begin(), wide.end() - 1, expected.begin() + startItem)) << bits << " bits from " << startItem;
            ASSERT_EQ(7u, wide.back());
            std::vector<uint16_t> narrow(count + 1, 7u);
            ASSERT_TRUE(UnpackInts(ints, narrow.data(), startItem, count)) << bits << " bits from " << startItem;
            for (uint32_t i = 0; i < count; ++i)
                ASSERT_EQ(expected[startItem + i] & 0xFFFFu, narrow[i]) << bits << " bits from " << startItem << ", item " << i;
            ASSERT_EQ(7u, narrow.back());
            std::fill(wide.begin(), wide.end(), 7u);
            std::fill(narrow.begin(), narrow.end(), 7u);
            EXPECT_FALSE(UnpackInts(ints, wide.data(), startItem, count + 1));
            EXPECT_FALSE(UnpackInts(ints, narrow.data(), startItem, count + 1));
            EXPECT_FALSE(UnpackInts(ints, wide.data(), uint64_t(-1), 2)) << "a start that wraps around";
            EXPECT_TRUE(std::all_of(wide.begin(), wide.end(), [](uint32_t w) { return w == 7u; }));
            EXPECT_TRUE(std::all_of(narrow.begin(), narrow.end(), [](uint16_t w) { return w == 7u; }));
        }
        if (bits > 24)
            continue;

        PackedFloatVector floats;
        floats.m_NumItems = kItems;
        floats.m_BitSize = uint8_t(bits);
        floats.m_Range = float((uint64_t(1) << bits) - 1);
        floats.m_Start = -3.0f;
        floats.m_Data = ints.m_Data;
        for (uint32_t startItem : {0u, 5u, 8u, 611u})
            for (uint32_t perChunk = 1; perChunk <= 5; ++perChunk)
            {
                const uint32_t chunks = (kItems - startItem) / perChunk;
                const uint32_t stride = perChunk + 1;
                std::vector<float> out(size_t(chunks) * stride, 0.5f);
                ASSERT_TRUE(UnpackFloats(floats, out.data(), perChunk, stride * sizeof(float), startItem, int(chunks)));
                for (uint32_t c = 0; c < chunks; ++c)
                {
                    for (uint32_t k = 0; k < perChunk; ++k)
                        ASSERT_EQ(out[c * stride + k], float(expected[startItem + c * perChunk + k]) - 3.0f)
                            << bits << " bits from " << startItem << ", chunks of " << perChunk << ", chunk " << c;
                    ASSERT_EQ(out[c * stride + perChunk], 0.5f) << "the gap after each chunk stays untouched";
                }
            }
    }
}

// The block checks run with every lane width the processor has: the sixteen-lane kernels,
// the eight-lane ones and the four-lane ones only. Where a width is missing, its form runs
// the next one down.
struct PackedLaneForm
{
    const char* name;
    bool wide, sixteen;
};
constexpr PackedLaneForm kPackedLaneForms[] = {{"Sixteen", true, true}, {"Wide", true, false}, {"Narrow", false, false}};

void PrintTo(const PackedLaneForm& form, std::ostream* out)
{
    *out << form.name;
}

namespace
{
// The first 64-byte boundary at or after `bytes`, of a buffer with 64 bytes to spare.
uint8_t* LineStart(uint8_t* bytes)
{
    return bytes + (64 - reinterpret_cast<uintptr_t>(bytes) % 64) % 64;
}
} // namespace

class PackedBitVectorLanes : public ::testing::TestWithParam<PackedLaneForm>
{
protected:
    void SetUp() override
    {
        AllowPackedVectorWideLanes(GetParam().wide);
        AllowPackedVectorSixteenLanes(GetParam().sixteen);
    }
    void TearDown() override
    {
        AllowPackedVectorWideLanes(true);
        AllowPackedVectorSixteenLanes(true);
    }
};
INSTANTIATE_TEST_SUITE_P(Widths, PackedBitVectorLanes, ::testing::ValuesIn(kPackedLaneForms), [](const ::testing::TestParamInfo<PackedLaneForm>& info) { return info.param.name; });

TEST_P(PackedBitVectorLanes, TheFormInUseIsTheOneAllowed)
{
    // Only a processor without a width may fall back from it.
    EXPECT_EQ(PackedVectorWideLanesInUse(), GetParam().wide && ProcessorHasEightLanes());
    EXPECT_EQ(PackedVectorSixteenLanesInUse(), GetParam().sixteen && ProcessorHasEightLanes() && ProcessorHasSixteenLaneBytes() && ProcessorHasSixteenLaneQuadwords());
}

TEST_P(PackedBitVectorLanes, PackingInBlocksKeepsTheItemByItemRule)
{
    // Each item on its own: the range from running comparisons in item order (NaN never
    // taken, the first of equal zeros kept), then maxValue * clamp01((value - start) /
    // range) + 0.5 truncated, NaN as 0. Packing many items together must give the same
    // start, range and codes from any source alignment, flat and in chunks with gaps.
    struct Case
    {
        const char* name;
        std::vector<float> values;
    };
    std::vector<float> mixed(1037);
    for (size_t i = 0; i < mixed.size(); ++i)
        mixed[i] = float(int((i * 2654435761u) >> 20) % 1000 - 500) / 10.0f;
    mixed[7] = NAN;
    mixed[512] = NAN;
    mixed[1036] = -NAN;
    std::vector<float> negativeZeroFirst(40, 3.0f), positiveZeroFirst(40, 3.0f), zeroMaximum(40, -2.0f);
    negativeZeroFirst[13] = -0.0f;
    negativeZeroFirst[22] = 0.0f;
    positiveZeroFirst[6] = 0.0f;
    positiveZeroFirst[9] = -0.0f;
    positiveZeroFirst[30] = -0.0f;
    zeroMaximum[17] = -0.0f;
    zeroMaximum[18] = 0.0f;
    std::vector<float> withInfinity(25, 1.0f);
    withInfinity[11] = INFINITY;
    withInfinity[12] = 0.5f;
    // The same in runs long enough for every lane width's steps, with a partial step at
    // each end.
    std::vector<float> longZeros(301, 5.0f), longSpecials(203);
    longZeros[131] = 0.0f;
    longZeros[250] = -0.0f;
    for (size_t i = 0; i < longSpecials.size(); ++i)
        longSpecials[i] = float(int(i * 37 % 101) - 50);
    longSpecials[70] = INFINITY;
    longSpecials[100] = NAN;
    longSpecials[202] = -INFINITY;
    std::vector<float> allNaN(12, NAN);
    // A range below the smallest normal float scales by infinity: the start itself gives
    // 0 * infinity (NaN), the others infinity. A range past the largest float scales by 0,
    // and the items whose distance from the start overflows give infinity * 0.
    std::vector<float> subnormalRange(40, 0.0f), rangePastLargest(40, 1.0f);
    for (size_t i = 0; i < subnormalRange.size(); i += 3)
        subnormalRange[i] = 1e-45f;
    rangePastLargest[3] = -3e38f;
    rangePastLargest[20] = 3e38f;
    rangePastLargest[21] = 2e38f;
    // Items whose 16-bit unit value times 65535 lies at a half step or a few floats off it,
    // where rounding the code's product and its half once instead of twice could move the
    // code.
    std::vector<float> halfSteps = {0.0f, 3.0f};
    for (int code = 0; code < 65535; code += 97)
    {
        const float half = float(3.0 * (code + 0.5) / 65535.0);
        halfSteps.push_back(half);
        for (float toward : {0.0f, 4.0f})
        {
            const float one = std::nextafter(half, toward);
            halfSteps.push_back(one);
            halfSteps.push_back(std::nextafter(one, toward));
        }
    }
    // The same with the items placed by the scale the rule uses, from start to top: from a
    // start off zero, whose subtraction rounds, and for a range past 2^126, whose
    // reciprocal is subnormal and gives the top item the largest unit value any range
    // gives, 1 + 2^-22.
    auto halfStepsBetween = [](float start, float top) {
        const double scale = 1.0f / (top - start);
        std::vector<float> items = {start, top};
        for (int code = 0; code < 65535; code += 89)
        {
            const float half = float(start + (code + 0.5) / 65535.0 / scale);
            items.push_back(half);
            for (float toward : {-INFINITY, INFINITY})
            {
                const float one = std::nextafter(half, toward);
                items.push_back(one);
                items.push_back(std::nextafter(one, toward));
            }
        }
        return items;
    };
    const Case cases[] = {
        {"mixed", mixed},
        {"half steps of 16-bit codes", halfSteps},
        {"half steps from a start off zero", halfStepsBetween(-0.7f, 2.3f)},
        {"half steps of a range with a subnormal reciprocal", halfStepsBetween(0.0f, 0x1.800ddcp+127f)},
        {"negative zero first", negativeZeroFirst},
        {"positive zero first", positiveZeroFirst},
        {"zero maximum", zeroMaximum},
        {"infinity", withInfinity},
        {"all NaN", allNaN},
        {"zeros of both signs in a long run", longZeros},
        {"infinities and NaN in a long run", longSpecials},
        {"subnormal range", subnormalRange},
        {"range past the largest float", rangePastLargest},
        {"short", {0.25f, -1.0f, 4.0f, 0.0f, 2.5f}},
    };
    for (const Case& c : cases)
    {
        const uint32_t count = uint32_t(c.values.size());
        float minimum = INFINITY, maximum = -INFINITY;
        for (float value : c.values)
        {
            if (value < minimum)
                minimum = value;
            if (value > maximum)
                maximum = value;
        }
        const float range = maximum - minimum;
        for (int bits : {16, 8, 12, 5, 24})
        {
            const uint32_t expectedBits = minimum == maximum ? 0u : uint32_t(bits);
            const uint32_t maxValue = (1u << expectedBits) - 1u;
            const float scale = range > 0 ? 1.0f / range : 0.0f;
            std::vector<uint32_t> expected;
            for (float value : c.values)
            {
                float unit = (value - minimum) * scale;
                unit = unit > 0.0f ? unit : 0.0f;
                unit = unit < 1.0f ? unit : 1.0f;
                expected.push_back(std::min(uint32_t(float(maxValue) * unit + 0.5f), maxValue));
            }
            // Byte offsets from a 64-byte boundary: off the float size, and the floats
            // whose first whole line of 64 bytes is 15, 9 and 1 items on.
            for (size_t offset : {0, 1, 2, 3, 4, 28, 60})
                for (uint32_t perChunk : {1u, 3u})
                {
                    // perChunk 1 packs the items end to end; 3 packs chunks of three with a
                    // one-float gap after each.
                    const uint32_t chunks = count / perChunk;
                    const uint32_t stride = perChunk == 1 ? 1 : perChunk + 1;
                    std::vector<uint8_t> storage(64 + offset + size_t(chunks) * stride * sizeof(float), 0xAB);
                    uint8_t* const at = LineStart(storage.data()) + offset;
                    for (uint32_t i = 0; i < chunks * perChunk; ++i)
                        std::memcpy(at + (size_t(i / perChunk) * stride + i % perChunk) * sizeof(float), &c.values[i], sizeof(float));
                    const float* source = reinterpret_cast<const float*>(at);
                    // Bytes left over from an earlier, longer pack must all be overwritten.
                    PackedFloatVector vector;
                    vector.m_Data.resize_initialized(4096, 0xFF);
                    PackFloats(vector, source, perChunk, stride * sizeof(float), chunks, bits, false);
                    const std::string where = std::string(c.name) + ", " + std::to_string(bits) + " bits, offset " + std::to_string(offset) + ", chunks of " + std::to_string(perChunk);
                    if (perChunk == 1)
                    {
                        uint32_t startBits, expectedStartBits;
                        std::memcpy(&startBits, &vector.m_Start, 4);
                        std::memcpy(&expectedStartBits, &minimum, 4);
                        EXPECT_EQ(expectedStartBits, startBits) << where;
                        uint32_t rangeBits, expectedRangeBits;
                        std::memcpy(&rangeBits, &vector.m_Range, 4);
                        std::memcpy(&expectedRangeBits, &range, 4);
                        EXPECT_EQ(expectedRangeBits, rangeBits) << where;
                    }
                    ASSERT_EQ(expectedBits, vector.m_BitSize) << where;
                    ASSERT_EQ(PackedByteCount(chunks * perChunk, expectedBits), vector.m_Data.size()) << where;
                    if (perChunk == 1)
                        EXPECT_EQ(expected, Codes(vector)) << where;
                    else
                    {
                        // The same items packed end to end (fewer than count when it is not
                        // a multiple of three).
                        PackedFloatVector flat;
                        PackFloats(flat, c.values.data(), 1, sizeof(float), chunks * perChunk, bits, false);
                        EXPECT_EQ(Codes(flat), Codes(vector)) << where;
                        EXPECT_EQ(std::vector<uint8_t>(flat.m_Data.begin(), flat.m_Data.end()), std::vector<uint8_t>(vector.m_Data.begin(), vector.m_Data.end())) << where;
                    }
                    const uint32_t lastByteBits = chunks * perChunk * expectedBits % 8;
                    if (lastByteBits != 0)
                    {
                        EXPECT_EQ(0, vector.m_Data.back() >> lastByteBits) << where << ": the unused high bits of the last byte are 0";
                    }
                }
        }
    }
}

TEST_P(PackedBitVectorLanes, UnpackingInBlocksKeepsTheItemByItemRule)
{
    // Each value is float(range / maxValue * code + start) computed in double. Streams
    // long enough for the block paths, read from start items on and off a multiple of
    // eight into outputs at every byte alignment, end to end and in chunks of three with
    // a gap, must give those values bit for bit.
    constexpr uint32_t kItems = 1037;
    for (uint32_t bits : {16u, 8u, 12u, 20u, 10u, 3u, 24u, 25u, 17u, 1u})
    {
        PackedFloatVector vector;
        vector.m_NumItems = kItems;
        vector.m_BitSize = uint8_t(bits);
        vector.m_Range = 7.3f;
        vector.m_Start = -2.1f;
        vector.m_Data.resize_initialized(PackedByteCount(kItems, bits), 0);
        for (size_t i = 0; i < vector.m_Data.size(); ++i)
            vector.m_Data[i] = uint8_t((i * 2654435761u) >> 11);
        const std::vector<uint32_t> codes = Codes(vector);
        const double step = double(vector.m_Range) / double((1u << bits) - 1u);
        for (uint32_t startItem : {0u, 1u, 5u, 8u, 611u})
            // Byte offsets from a 64-byte boundary, as for the packing.
            for (size_t offset : {0, 1, 2, 3, 4, 28, 60})
                for (uint32_t perChunk : {1u, 3u})
                {
                    const uint32_t chunks = (kItems - startItem) / perChunk;
                    const uint32_t stride = perChunk == 1 ? 1 : perChunk + 1;
                    std::vector<uint8_t> storage(64 + offset + size_t(chunks) * stride * sizeof(float) + 4, 0xAB);
                    uint8_t* const at = LineStart(storage.data()) + offset;
                    ASSERT_TRUE(UnpackFloats(vector, reinterpret_cast<float*>(at), perChunk, stride * sizeof(float), startItem, int(chunks)));
                    for (const uint8_t* before = storage.data(); before < at; ++before)
                        ASSERT_EQ(0xAB, *before) << bits << " bits from " << startItem << ", offset " << offset << ": nothing is written before the first item";
                    for (uint32_t i = 0; i < chunks * perChunk; ++i)
                    {
                        float value;
                        std::memcpy(&value, at + (size_t(i / perChunk) * stride + i % perChunk) * sizeof(float), sizeof(float));
                        const float expected = float(step * double(codes[startItem + i]) + double(vector.m_Start));
                        ASSERT_EQ(0, std::memcmp(&expected, &value, sizeof(float)))
                            << bits << " bits from " << startItem << ", offset " << offset << ", chunks of " << perChunk << ", item " << i << ": " << value << " vs " << expected;
                    }
                    for (const uint8_t* after = at + size_t(chunks) * stride * sizeof(float); after < storage.data() + storage.size(); ++after)
                        ASSERT_EQ(0xAB, *after) << bits << " bits from " << startItem << ", offset " << offset << ": nothing is written past the last chunk";
                }
    }
}

TEST_P(PackedBitVectorLanes, EveryBitSizeUnpacksGroupsOfEightUpToTheLastByte)
{
    // Exactly sized streams of every bit size, long enough for groups of eight items read
    // together, over bytes without a pattern: from start items on and off a multiple of
    // eight, each value must be the stored bits, the items whose group would be loaded
    // past the last byte included, and nothing is written past the range.
    for (uint32_t bits = 1; bits <= 32; ++bits)
        for (uint32_t items : {64u, 67u, 1029u})
        {
            PackedIntVector ints;
            ints.m_NumItems = items;
            ints.m_BitSize = uint8_t(bits);
            ints.m_Data.resize_initialized(PackedByteCount(items, bits), 0);
            for (size_t i = 0; i < ints.m_Data.size(); ++i)
                ints.m_Data[i] = uint8_t((i * 2246822519u + bits) >> 9);
            for (uint32_t startItem : {0u, 3u, 8u, 61u})
            {
                const uint32_t count = items - startItem;
                std::vector<uint32_t> out(count + 1, 0xDEADBEEFu);
                ASSERT_TRUE(UnpackInts(ints, out.data(), startItem, count));
                for (uint32_t i = 0; i < count; ++i)
                {
                    uint32_t expected = 0;
                    for (uint32_t b = 0; b < bits; ++b)
                    {
                        const uint64_t bit = uint64_t(startItem + i) * bits + b;
                        expected |= uint32_t((ints.m_Data[bit / 8] >> (bit % 8)) & 1) << b;
                    }
                    ASSERT_EQ(expected, out[i]) << bits << " bits, " << items << " items from " << startItem << ", item " << i;
                }
                EXPECT_EQ(0xDEADBEEFu, out.back()) << bits << " bits, " << items << " items from " << startItem;
            }
        }
}

TEST_P(PackedBitVectorLanes, SixteenBitRunsOfEveryLengthKeepTheItemRuleToTheirLastItem)
{
    // Runs of 16-bit items are quantised and converted several items a step, with shorter
    // steps and single items for what is left: every length from two to past three of the
    // longest steps must pack to the item rule's codes and unpack, from the first item and
    // from one off a multiple of four, to float(range / 65535 * code + start) computed in
    // double, bit for bit, writing nothing past the run. The sources spread NaNs, zeros of
    // both signs, subnormals and infinities over every kind of step, and give ranges whose
    // reciprocal is infinite or that pass the largest float; each source gives its item i
    // from the ordinary item there.
    const struct
    {
        const char* name;
        float (*item)(size_t i, float ordinary);
    } cases[] = {
        {"ordinary", [](size_t, float ordinary) { return ordinary; }},
        {"NaNs, zeros and subnormals inside the range",
         [](size_t i, float ordinary) {
             const float specials[] = {NAN, -0.0f, 1.0e-40f, -NAN, 0.0f, -1.0e-45f};
             return i % 5 == 2 ? specials[i / 5 % 6] : ordinary;
         }},
        {"zeros of both signs as the maximum", [](size_t i, float ordinary) { return i % 10 == 3 ? -0.0f : i % 10 == 7 ? 0.0f : -1.0f - std::fabs(ordinary); }},
        {"an infinity from the tenth item on", [](size_t i, float ordinary) { return i % 23 == 9 ? INFINITY : ordinary; }},
        {"a range whose reciprocal is infinite", [](size_t i, float) { return i % 3 == 0 ? 1.0e-45f : i % 3 == 1 ? -0.0f : 0.0f; }},
        {"a range past the largest float", [](size_t i, float ordinary) { return i % 5 == 1 ? -3.0e38f : i % 5 == 3 ? 3.0e38f : ordinary; }},
    };
    constexpr float kUntouched = 12345.0f;
    for (const auto& c : cases)
    {
        // The quantisation's longest step takes 64 items after at most 31 that line up its
        // stores; then come a step of 32 and a masked tail of at most 31. The unpacking's
        // takes 64 codes after at most 15, reading the codes of the step after next from the
        // third step on; then come steps of 16 and a masked tail of at most 15.
        std::vector<float> source(31 + 3 * 64 + 32 + 31);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = c.item(i, float(int((i * 2654435761u) >> 18) % 2000 - 1000) / 7.0f);
        for (uint32_t count = 2; count <= source.size(); ++count)
        {
            float minimum = INFINITY, maximum = -INFINITY;
            for (uint32_t i = 0; i < count; ++i)
            {
                if (source[i] < minimum)
                    minimum = source[i];
                if (source[i] > maximum)
                    maximum = source[i];
            }
            const float range = maximum - minimum;
            const float scale = range > 0 ? 1.0f / range : 0.0f;
            std::vector<uint32_t> expected;
            for (uint32_t i = 0; i < count; ++i)
            {
                float unit = (source[i] - minimum) * scale;
                unit = unit > 0.0f ? unit : 0.0f;
                unit = unit < 1.0f ? unit : 1.0f;
                expected.push_back(std::min(uint32_t(65535.0f * unit + 0.5f), 65535u));
            }
            // A source of exactly the run's items, so that a read past them shows under the
            // address sanitizer, as a write past the packed data does.
            const std::vector<float> run(source.begin(), source.begin() + count);
            PackedFloatVector vector;
            PackFloats(vector, run.data(), 1, sizeof(float), count, 16, false);
            ASSERT_EQ(16, vector.m_BitSize) << c.name << ", " << count << " items";
            ASSERT_EQ(std::bit_cast<uint32_t>(minimum), std::bit_cast<uint32_t>(vector.m_Start)) << c.name << ", " << count << " items";
            ASSERT_EQ(expected, Codes(vector)) << c.name << ", " << count << " items";
            const double step = double(range) / 65535.0;
            for (uint32_t startItem : {0u, 3u})
            {
                if (startItem >= count)
                    continue;
                const uint32_t unpacked = count - startItem;
                std::vector<float> out(unpacked + 1, kUntouched);
                ASSERT_TRUE(UnpackFloats(vector, out.data(), 1, sizeof(float), startItem, int(unpacked)));
                for (uint32_t i = 0; i < unpacked; ++i)
                {
                    const float value = float(step * double(expected[startItem + i]) + double(minimum));
                    ASSERT_EQ(0, std::memcmp(&value, &out[i], sizeof(float)))
                        << c.name << ", " << count << " items from " << startItem << ", item " << i << ": " << out[i] << " vs " << value;
                }
                EXPECT_EQ(kUntouched, out.back()) << c.name << ", " << count << " items from " << startItem;
            }
        }
    }
}

TEST_P(PackedBitVectorLanes, SixteenBitCodesAtTheEdgesUnpackByTheItemRule)
{
    // The codes at both ends of the 16-bit range and around its middle, enough of them for
    // every step of the lanes (the sixteen-lane form's steps of 64 codes after at most 15,
    // reading ahead from the third on), under ranges and starts whose products round
    // differently, from the code's bits or by the conversion: each value must be float(range /
    // 65535 * code + start) computed in double, bit for bit. Vectors read from files may also
    // carry ranges no packing gives: zero, negative or -0 (code 0 times a negative step or -0
    // is -0, which a start of -0 keeps) and NaN; infinite ones (code 0 gives NaN) also come
    // from packing items with an infinity.
    const uint16_t edges[] = {0, 1, 2, 255, 256, 32767, 32768, 32769, 65533, 65534, 65535};
    struct Case
    {
        float range;
        float start;
    };
    const Case cases[] = {
        {1.0f, 0.0f},          {7.3f, -2.1f},      {3.0e38f, -1.5e38f},   {1.0e-30f, 5.0f},   {0.1f, -0.0f},       {1.0e-45f, -0.0f},
        {3.4028235e38f, 0.0f}, {1.0f, -INFINITY},  {-7.3f, -0.0f},        {-0.0f, -0.0f},     {0.0f, -0.0f},       {-3.0e38f, 1.0f},
        {INFINITY, -0.0f},     {INFINITY, 2.0f},   {-INFINITY, 1.0e-30f}, {NAN, 2.0f},        {-NAN, -0.0f},
    };
    for (const Case& c : cases)
    {
        PackedFloatVector vector;
        vector.m_NumItems = 25 * std::size(edges);
        vector.m_BitSize = 16;
        vector.m_Range = c.range;
        vector.m_Start = c.start;
        vector.m_Data.resize_initialized(PackedByteCount(vector.m_NumItems, 16), 0);
        for (uint32_t i = 0; i < vector.m_NumItems; ++i)
        {
            const uint16_t code = edges[(i * 7) % std::size(edges)];
            vector.m_Data[2 * i] = uint8_t(code);
            vector.m_Data[2 * i + 1] = uint8_t(code >> 8);
        }
        std::vector<float> out(vector.m_NumItems);
        ASSERT_TRUE(UnpackFloats(vector, out.data(), 1, sizeof(float), 0, -1));
        const double step = double(c.range) / 65535.0;
        for (uint32_t i = 0; i < vector.m_NumItems; ++i)
        {
            const uint16_t code = edges[(i * 7) % std::size(edges)];
            const float expected = float(step * double(code) + double(c.start));
            EXPECT_EQ(0, std::memcmp(&expected, &out[i], sizeof(float))) << "range " << c.range << ", code " << code << ": " << out[i] << " vs " << expected;
        }
    }
}

TEST_P(PackedBitVectorLanes, NaNStartsTakeTheProductsNaNWhereThereIsOne)
{
    // A NaN start with a NaN or infinite range makes both terms of the sum NaN; the value
    // is then the product's NaN (range / maxValue * code), and the sum where the product is
    // a number, whatever the bit size, chunk shape or lanes.
    const auto floatOf = [](uint32_t bits) { return std::bit_cast<float>(bits); };
    const struct
    {
        uint32_t range;
        uint32_t start;
    } cases[] = {
        {0x7FC00001u, 0xFFC12345u}, {0xFFC12345u, 0x7FC00001u}, {0x7F800000u, 0xFFC12345u}, {0xFF800000u, 0x7FC00001u},
        {0x7F800001u, 0xFFC12345u}, {0x3F800000u, 0xFFC12345u}, {0x40E9999Au, 0x7F800001u}, {0x7FC00001u, 0x3F800000u},
    };
    constexpr uint32_t kItems = 37;
    for (const auto& c : cases)
        for (uint32_t bits : {5u, 16u, 20u, 32u})
        {
            PackedFloatVector vector;
            vector.m_NumItems = kItems;
            vector.m_BitSize = uint8_t(bits);
            vector.m_Range = floatOf(c.range);
            vector.m_Start = floatOf(c.start);
            // Code 0 every fourth item (an infinite range times 0 is NaN), others not.
            vector.m_Data.resize_initialized(PackedByteCount(kItems, bits), 0);
            for (size_t i = 0; i < vector.m_Data.size(); ++i)
                vector.m_Data[i] = uint8_t(i * 37 + 11);
            for (uint32_t item = 0; item < kItems; item += 4)
                for (uint32_t b = 0; b < bits; ++b)
                {
                    const uint64_t bit = uint64_t(item) * bits + b;
                    vector.m_Data[bit / 8] &= uint8_t(~(1u << (bit % 8)));
                }
            const std::vector<uint32_t> codes = Codes(vector);
            const double step = double(vector.m_Range) / double(bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1u);
            for (uint32_t startItem : {0u, 3u})
                for (uint32_t perChunk : {1u, 3u})
                {
                    const uint32_t chunks = (kItems - startItem) / perChunk;
                    const uint32_t stride = perChunk == 1 ? 1 : perChunk + 1;
                    std::vector<float> out(size_t(chunks) * stride, 0.5f);
                    ASSERT_TRUE(UnpackFloats(vector, out.data(), perChunk, stride * sizeof(float), startItem, int(chunks)));
                    for (uint32_t i = 0; i < chunks * perChunk; ++i)
                    {
                        const double product = step * double(codes[startItem + i]);
                        const float expected = float(std::isnan(product) ? product : product + double(vector.m_Start));
                        const float value = out[size_t(i / perChunk) * stride + i % perChunk];
                        ASSERT_EQ(std::bit_cast<uint32_t>(expected), std::bit_cast<uint32_t>(value))
                            << std::hex << "range " << c.range << ", start " << c.start << std::dec << ", " << bits << " bits from " << startItem
                            << ", chunks of " << perChunk << ", item " << i;
                    }
                }
        }
}

TEST_P(PackedBitVectorLanes, EdgeRangesAndStartsUnpackByTheItemRuleAtEveryBitSize)
{
    // Each value is float(range / maxValue * code + start) computed in double, bit for bit:
    // zero ranges of both signs, ranges a step of which is subnormal or past the largest
    // float, negative and infinite ranges, starts of both zero signs, negative, subnormal
    // and near the largest float, at every bit size, for the codes at both ends and around
    // the middle of the width among others, read end to end and in chunks of three.
    const auto floatOf = [](uint32_t bits) { return std::bit_cast<float>(bits); };
    const float ranges[] = {0.0f, -0.0f, 1.0f, 7.3f, 3.0e38f, floatOf(0x7F7FFFFFu), 1.0e-45f, 1.0e-30f, -5.5f, INFINITY, -INFINITY};
    const float starts[] = {0.0f, -0.0f, -2.1f, -1.0e30f, floatOf(0xFF7FFFFFu), 1.0e-40f, -1.0e-45f, 12345.678f, 3.0e38f};
    constexpr uint32_t kItems = 83;
    for (uint32_t bits = 1; bits <= 32; ++bits)
    {
        const uint32_t maxValue = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
        const uint32_t edges[] = {0u, 1u, 2u, maxValue / 2, maxValue / 2 + 1, maxValue - 1, maxValue};
        std::vector<uint32_t> codes(kItems);
        for (uint32_t i = 0; i < kItems; ++i)
            codes[i] = (i % 3 == 0 ? uint32_t(uint64_t(i) * 2654435761u >> 7) : edges[(i * 5) % std::size(edges)]) & maxValue;
        for (float range : ranges)
            for (float start : starts)
            {
                PackedFloatVector vector;
                vector.m_NumItems = kItems;
                vector.m_BitSize = uint8_t(bits);
                vector.m_Range = range;
                vector.m_Start = start;
                vector.m_Data.resize_initialized(PackedByteCount(kItems, bits), 0);
                for (uint32_t i = 0; i < kItems; ++i)
                    for (uint32_t b = 0; b < bits; ++b)
                    {
                        const uint64_t bit = uint64_t(i) * bits + b;
                        vector.m_Data[bit / 8] |= uint8_t(((codes[i] >> b) & 1u) << (bit % 8));
                    }
                const double step = double(range) / double(maxValue);
                for (uint32_t perChunk : {1u, 3u})
                {
                    const uint32_t chunks = kItems / perChunk;
                    const uint32_t stride = perChunk == 1 ? 1 : perChunk + 1;
                    std::vector<float> out(size_t(chunks) * stride, 0.5f);
                    ASSERT_TRUE(UnpackFloats(vector, out.data(), perChunk, stride * sizeof(float), 0, int(chunks)));
                    for (uint32_t i = 0; i < chunks * perChunk; ++i)
                    {
                        const float expected = float(step * double(codes[i]) + double(start));
                        const float value = out[size_t(i / perChunk) * stride + i % perChunk];
                        ASSERT_EQ(std::bit_cast<uint32_t>(expected), std::bit_cast<uint32_t>(value))
                            << bits << " bits, range " << range << ", start " << start << ", chunks of " << perChunk << ", item " << i
                            << ", code " << codes[i] << ": " << value << " vs " << expected;
                    }
                }
            }
    }
}

TEST_P(PackedBitVectorLanes, StreamsEndingRightBeforeAnInaccessiblePageUnpackUpToTheirLastItem)
{
    // Exactly sized streams whose last byte lies right before a page that faults when
    // read, at every bit size, with item counts on and off a multiple of eight: every
    // group the lanes read, the last one's loads included, must stay inside the stream
    // (a read past it faults), and each integer is its stored bits and each float
    // float(range / maxValue * code + start) computed in double, from start items on and
    // off a multiple of eight.
    const uint32_t itemCounts[] = {1, 8, 13, 16, 24, 67, 128, 131};
    const uint32_t startItems[] = {0, 3, 8};
    for (uint32_t bits = 1; bits <= 32; ++bits)
        for (uint32_t items : itemCounts)
        {
            PackedIntVector ints;
            ints.m_NumItems = items;
            ints.m_BitSize = uint8_t(bits);
            ints.m_Data.resize_initialized(PackedByteCount(items, bits), 0);
            for (size_t i = 0; i < ints.m_Data.size(); ++i)
                ints.m_Data[i] = uint8_t((i * 2654435761u + bits) >> 11);
            const uint32_t lastBits = items * bits % 8;
            if (lastBits != 0)
                ints.m_Data[ints.m_Data.size() - 1] &= uint8_t((1u << lastBits) - 1u);
            PackedFloatVector floats;
            floats.m_NumItems = items;
            floats.m_BitSize = uint8_t(bits);
            floats.m_Range = 7.3f;
            floats.m_Start = -2.1f;
            floats.m_Data = ints.m_Data;
            const std::vector<uint32_t> codes = Codes(floats);
            const double step = double(floats.m_Range) / double(bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1u);
            const BytesBeforeGuardPage guarded(ints.m_Data);
            guarded.Wrap(ints.m_Data);
            guarded.Wrap(floats.m_Data);
            for (uint32_t startItem : startItems)
            {
                if (startItem >= items)
                    continue;
                const uint32_t count = items - startItem;
                std::vector<uint32_t> intOut(count);
                ASSERT_TRUE(UnpackInts(ints, intOut.data(), startItem, count));
                std::vector<float> floatOut(count);
                ASSERT_TRUE(UnpackFloats(floats, floatOut.data(), 1, sizeof(float), startItem, int(count)));
                for (uint32_t i = 0; i < count; ++i)
                {
                    const float expected = float(step * double(codes[startItem + i]) + double(floats.m_Start));
                    ASSERT_EQ(codes[startItem + i], intOut[i]) << bits << " bits, " << items << " items from " << startItem << ", item " << i;
                    ASSERT_EQ(std::bit_cast<uint32_t>(expected), std::bit_cast<uint32_t>(floatOut[i]))
                        << bits << " bits, " << items << " items from " << startItem << ", item " << i;
                }
            }
        }
}
