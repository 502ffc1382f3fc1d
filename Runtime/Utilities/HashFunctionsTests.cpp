#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "Runtime/Utilities/XXHash.h"

namespace
{
// The message behind the reference values below: byte i is (i * 7 + 3) mod 256.
std::vector<uint8_t> ReferenceMessage(size_t length)
{
    std::vector<uint8_t> bytes(length + 1);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

struct CityCase
{
    size_t length;
    uint64_t expected;
};

TEST(CityHash64, MatchesPublishedValuesOnTheShortPaths)
{
    EXPECT_EQ(0x9ae16a3b2f90404fULL, CityHash64("", 0));
    const CityCase cases[] = {
        {1, 0xbec09cc447469d8bULL},  {3, 0x40b4412e33eefd64ULL},  {4, 0xf3c7ee05197a7b92ULL},
        {8, 0x0c97ecbc1e9d2626ULL},  {12, 0x07e11fa045e761bcULL}, {15, 0x2ca35f0a039b4f1bULL},
        {16, 0x7eda0ed8c837a168ULL}, {17, 0xc9518fe63ebf6127ULL}, {31, 0xbd5ca6ee28fc43cbULL},
        {32, 0xa53f806f23a314e8ULL},
    };
    for (const CityCase& c : cases)
    {
        std::vector<uint8_t> message = ReferenceMessage(c.length);
        EXPECT_EQ(c.expected, CityHash64(message.data(), c.length)) << "length " << c.length;
    }
}

TEST(CityHash64, EveryByteOfEveryPathCounts)
{
    // Lengths on both sides of each path boundary; flipping any one byte must change
    // the hash, which catches loads at wrong offsets.
    for (size_t length : {5u, 16u, 17u, 32u, 33u, 50u, 64u, 65u, 128u, 129u, 200u})
    {
        std::vector<uint8_t> message = ReferenceMessage(length);
        uint64_t original = CityHash64(message.data(), length);
        for (size_t i = 0; i < length; ++i)
        {
            message[i] ^= 0x20;
            EXPECT_NE(original, CityHash64(message.data(), length)) << "length " << length << " byte " << i;
            message[i] ^= 0x20;
        }
        // The byte after the end is not read.
        message[length] ^= 0xFF;
        EXPECT_EQ(original, CityHash64(message.data(), length));
    }
}

TEST(CityHash64, UnalignedInputGivesTheSameHash)
{
    std::vector<uint8_t> message = ReferenceMessage(100);
    std::vector<uint8_t> shifted(101);
    std::memcpy(shifted.data() + 1, message.data(), 100);
    EXPECT_EQ(CityHash64(message.data(), 100), CityHash64(shifted.data() + 1, 100));
}

struct SpookyCase
{
    size_t length;
    uint64_t zeroSeed1, zeroSeed2;  // seeds (0, 0)
    uint64_t seeded1, seeded2;      // seeds (1, 2)
};

TEST(SpookyHash, Hash128MatchesTheReferenceOnBothPaths)
{
    const SpookyCase cases[] = {
        {0, 0x232706fc6bf50919ULL, 0x8b72ee65b4e851c7ULL, 0xeec07ed910bce07aULL, 0xfce8383cffab081dULL},
        {1, 0x4b87fa4c899cff30ULL, 0x81b68b651a1176a5ULL, 0xdac0cd68f3e4881bULL, 0xbff5568c000257b4ULL},
        {12, 0x55c0306fc907b8e3ULL, 0x88580fb4eec096a4ULL, 0x094618cde2e917a3ULL, 0x2cd4861f6dfe5ca3ULL},
        {15, 0x80ff2557a5f3fce9ULL, 0x9f9124303074ed55ULL, 0x9c691efe4be0d4aeULL, 0x8b4e12dab95d33b8ULL},
        {16, 0x996b234d7cd0c4edULL, 0x8a808f0f205dfad7ULL, 0xad70f5ca5dd7c0b2ULL, 0x678b45c7eb0424abULL},
        {31, 0xb8cc43d889b92e0cULL, 0x833b8c390ccc43c5ULL, 0x34b54096130ca3ccULL, 0x340fce40c01b1367ULL},
        {33, 0x126b358fac1ab794ULL, 0x7d7471da8cecbd07ULL, 0x2af00e3a576e958bULL, 0x812c62fb8c3b4919ULL},
        {191, 0x5a8b556721e70004ULL, 0xbfbe8ba61a7acb43ULL, 0x3a4edaea67b74cb6ULL, 0x57461930eb9c5a1bULL},
        {192, 0x4bd5231fc1b3b9cfULL, 0xf70d440762d6f476ULL, 0x8e881626389a6e08ULL, 0xe09878f0be849fd1ULL},
        {193, 0x898f9ebe5674b3c2ULL, 0xe9529fbaf0941aa2ULL, 0xde90607f9d120dddULL, 0x48e17b59d6705886ULL},
        {287, 0xef60b12696bcb0ecULL, 0x4b891c4440f99a7cULL, 0x54bf201fc8685a6dULL, 0xe38ee68eeabbf089ULL},
        {288, 0x70a2ef669478aefbULL, 0x338f2a05aa705160ULL, 0x8a0ea8fa1ab9fa4eULL, 0x179d0dc0c043090dULL},
        {300, 0x5fed2a2acbdfb6a4ULL, 0x11142dfa3d3e2a8cULL, 0x3ffdb4b99ba5f926ULL, 0xce95ae443ec9ea9dULL},
    };
    for (const SpookyCase& c : cases)
    {
        std::vector<uint8_t> message = ReferenceMessage(c.length);
        uint64_t h1 = 0, h2 = 0;
        SpookyHash::Hash128(message.data(), c.length, &h1, &h2);
        EXPECT_EQ(c.zeroSeed1, h1) << "length " << c.length;
        EXPECT_EQ(c.zeroSeed2, h2) << "length " << c.length;
        h1 = 1;
        h2 = 2;
        SpookyHash::Hash128(message.data(), c.length, &h1, &h2);
        EXPECT_EQ(c.seeded1, h1) << "length " << c.length;
        EXPECT_EQ(c.seeded2, h2) << "length " << c.length;
    }
}

TEST(SpookyHash, ShortPathServesUpTo191Bytes)
{
    std::vector<uint8_t> message = ReferenceMessage(192);
    uint64_t viaHash1 = 7, viaHash2 = 9, viaShort1 = 7, viaShort2 = 9;
    SpookyHash::Hash128(message.data(), 191, &viaHash1, &viaHash2);
    SpookyHash::Short(message.data(), 191, &viaShort1, &viaShort2);
    EXPECT_EQ(viaShort1, viaHash1);
    EXPECT_EQ(viaShort2, viaHash2);

    viaHash1 = viaShort1 = 7;
    viaHash2 = viaShort2 = 9;
    SpookyHash::Hash128(message.data(), 192, &viaHash1, &viaHash2);
    SpookyHash::Short(message.data(), 192, &viaShort1, &viaShort2);
    EXPECT_NE(viaShort1, viaHash1);
}

TEST(Hash128, FieldOrderIsPartOfTheKey)
{
    int32_t first = 17;
    float second = 2.5f;
    Hash128 forward, backward, again;
    forward.AppendValue(first);
    forward.AppendValue(second);
    backward.AppendValue(second);
    backward.AppendValue(first);
    again.AppendValue(first);
    again.AppendValue(second);
    EXPECT_EQ(forward, again);
    EXPECT_NE(forward, backward);
    EXPECT_EQ(forward.u64[0] ^ forward.u64[1], Hash128Fold(forward));
}

TEST(XXHash, Hash32UsesTheLibraryAlgorithm)
{
    EXPECT_EQ(0x02CC5D05u, ComputeXXHash32("", 0, 0));
    EXPECT_NE(ComputeXXHash32("abc", 3, 0), ComputeXXHash32("abc", 3, 0x8f37154b));
}

TEST(CRC32, StandardCheckValues)
{
    EXPECT_EQ(0xCBF43926u, CRC32::ComputeText("123456789"));
    EXPECT_EQ(0u, CRC32::Compute("", 0));
    EXPECT_EQ(0x414FA339u, CRC32::ComputeText("The quick brown fox jumps over the lazy dog"));

    // Fed in two pieces, and through the pointer-range form.
    const char* text = "123456789";
    uint32_t running = CRC32::Update(CRC32::Start(), text, 4);
    running = CRC32::Update(running, static_cast<const void*>(text + 4), static_cast<const void*>(text + 9));
    EXPECT_EQ(0xCBF43926u, CRC32::Finish(running));
}

TEST(CRC32, TableBuiltFromTheForwardPolynomialEqualsTheConstantTable)
{
    EXPECT_EQ(0, std::memcmp(CRC32::Table(), CRC32::ComputedTable(), 256 * sizeof(uint32_t)));
}

TEST(CRC32, UTF16LowBytesOfASCIIEqualTheByteChecksum)
{
    const uint16_t units[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(0xCBF43926u, CRC32::Finish(CRC32::UpdateUTF16LowBytes(CRC32::Start(), units, units + 9)));
}
}
