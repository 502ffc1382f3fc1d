/*
 * Checks the hash and checksum functions against fixed values, against slower or separate forms of
 * the same algorithm, and against properties such as independence from alignment. Known inputs
 * come from small generators, so the expected tables hold only for exactly those bytes: changing a
 * generator invalidates the values beside it. Lengths are chosen around the points where an
 * implementation switches its code path, since mistakes in loads and tails show there first. The
 * CRC32 form tests also switch a setting shared by the whole program and put it back afterwards.
 */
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
    // One byte more than asked for, so that a test can change the byte just past the hashed range
    // without leaving the vector. It also keeps the vector non-empty for length 0.
    std::vector<uint8_t> bytes(length + 1);
    // The cast wraps the value: i = 36 gives 255, and i = 37 gives 262 - 256 = 6.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

// A message length and the hash expected for the reference message of that length.
struct CityCase
{
    size_t length;
    uint64_t expected;
};

TEST(CityHash64, AgreesWithFarmHashOnTheShortPaths)
{
    // Empty input mixes nothing and returns one of CityHash's own constants.
    EXPECT_EQ(0x9ae16a3b2f90404fULL, CityHash64("", 0));
    // CityHash has separate routines for 1 to 3, 4 to 7, 8 to 16 and 17 to 32 bytes. The rows
    // touch each of them except the middle of the second, with both ends of the last two.
    const CityCase cases[] = {
        {1, 0xbec09cc447469d8bULL},  {3, 0x40b4412e33eefd64ULL},  {4, 0xf3c7ee05197a7b92ULL},
        {8, 0x0c97ecbc1e9d2626ULL},  {12, 0x07e11fa045e761bcULL}, {15, 0x2ca35f0a039b4f1bULL},
        {16, 0x7eda0ed8c837a168ULL}, {17, 0xc9518fe63ebf6127ULL}, {31, 0xbd5ca6ee28fc43cbULL},
        {32, 0xa53f806f23a314e8ULL},
    };
    for (const CityCase& c : cases)
    {
        std::vector<uint8_t> message = ReferenceMessage(c.length);
        // Passes c.length and not message.size(), which is one larger.
        EXPECT_EQ(c.expected, CityHash64(message.data(), c.length)) << "length " << c.length;
    }
}

// A pseudo-random test buffer: a 64-bit generator seeded with 9 and 777.
std::vector<uint8_t> CityTestData(size_t size)
{
    // The multiplier is also one of CityHash's constants, but here it only drives the generator.
    const uint64_t k0 = 0xc3a5c85c97cb3127ULL;
    std::vector<uint8_t> data(size);
    uint64_t a = 9, b = 777;
    for (size_t i = 0; i < size; ++i)
    {
        // The order of these four steps matters, because each one uses what the step before it
        // left. Unsigned overflow wraps, which the generator depends on. Any change here gives
        // other bytes, and the table in the next test would no longer fit.
        a += b;
        b += a;
        a = (a ^ (a >> 41)) * k0;
        b = (b ^ (b >> 41)) * k0 + i;
        // Takes bits 37 to 44 of b, from the upper half where the multiplication has mixed best.
        data[i] = static_cast<uint8_t>(b >> 37);
    }
    return data;
}

TEST(CityHash64, MatchesAnIndependentImplementationOnEveryShortLength)
{
    // Length i at offset i * i. The values come from FarmHash, whose 64-bit hash runs
    // CityHash 1.1's code for inputs up to 32 bytes; longer inputs take other paths
    // there, so they are not compared here.
    const uint64_t expected[33] = {
        0x9ae16a3b2f90404fULL, 0x541150e87f415e96ULL, 0x0f3786a4b25827c1ULL,
        0xef923a7a1af78eabULL, 0x11df592596f41d88ULL, 0x831f448bdc5600b3ULL,
        0x3eca803e70304894ULL, 0x1b5a063fb4c7f9f1ULL, 0xa0f10149a0e538d6ULL,
        0xfb8d9c70660b910bULL, 0x236827beae282a46ULL, 0xc385e435136ecf7cULL,
        0xe3f6828b6017086dULL, 0x851fff285561dca0ULL, 0x61152a63595a96d9ULL,
        0x44473e03be306c88ULL, 0x03ead5f21d344056ULL, 0x6abbfde37ee03b5bULL,
        0x0943e7ed63b3c080ULL, 0xd72ce05171ef8a1aULL, 0x4182832b52d63735ULL,
        0xd6cdae892584a2cbULL, 0x5c8e90bc267c5ee4ULL, 0xbbd7f30ac310a6f3ULL,
        0x36a097aa49519d97ULL, 0x0dc78cb032c49217ULL, 0x441593e0da922dfeULL,
        0x2ba3883d71cc2133ULL, 0xf2b6d2adf8423600ULL, 0x38fffe7f3680d63cULL,
        0xb7477bf0b9ce37c6ULL, 0x55bdb0e71e3edebdULL, 0x0782fa1b08b475e7ULL,
    };
    // The last case starts at 32 * 32 = 1024 and reads 32 bytes, so it ends exactly at the end of
    // the 1056 bytes.
    const std::vector<uint8_t> data = CityTestData(32 * 32 + 32);
    // The squared offset gives each length its own stretch of data and varies the alignment:
    // length 5 starts at byte 25, length 6 at byte 36.
    for (size_t i = 0; i < 33; ++i)
        EXPECT_EQ(expected[i], CityHash64(data.data() + i * i, i)) << "length " << i;
}

TEST(CityHash64, EveryByteOfEveryPathCounts)
{
    // Lengths on both sides of each path boundary; flipping any one byte must change
    // the hash, which catches loads at wrong offsets.
    for (size_t length : {5u, 16u, 17u, 32u, 33u, 50u, 64u, 65u, 128u, 129u, 200u})
    {
        // The spare byte at index length is what the last check of this loop changes.
        std::vector<uint8_t> message = ReferenceMessage(length);
        uint64_t original = CityHash64(message.data(), length);
        for (size_t i = 0; i < length; ++i)
        {
            // Flips a single bit. The same XOR after the check restores the byte, so each round
            // differs from the original message in one place only.
            message[i] ^= 0x20;
            EXPECT_NE(original, CityHash64(message.data(), length)) << "length " << length << " byte " << i;
            message[i] ^= 0x20;
        }
        // The byte after the end is not read.
        message[length] ^= 0xFF;
        // The byte changed here lies outside the given length, so a different hash would mean a
        // load ran past the end.
        EXPECT_EQ(original, CityHash64(message.data(), length));
    }
}

TEST(CityHash64, UnalignedInputGivesTheSameHash)
{
    std::vector<uint8_t> message = ReferenceMessage(100);
    // One byte longer, to make room for the same 100 bytes starting at index 1. The two copies
    // then differ in alignment, whatever address each vector received.
    std::vector<uint8_t> shifted(101);
    std::memcpy(shifted.data() + 1, message.data(), 100);
    EXPECT_EQ(CityHash64(message.data(), 100), CityHash64(shifted.data() + 1, 100));
}

// A message length with both halves of the hash, once for zero seeds and once for seeds that
// differ from each other, so that swapped seeds would be noticed.
struct SpookyCase
{
    size_t length;
    uint64_t zeroSeed1, zeroSeed2;  // seeds (0, 0)
    uint64_t seeded1, seeded2;      // seeds (1, 2)
};

TEST(SpookyHash, Hash128MatchesTheReferenceOnBothPaths)
{
    // Lengths up to 191 take the short path and longer ones the long path, which works in blocks
    // of 96 bytes. 192 and 288 are therefore two and three whole blocks, 287 is one byte short of
    // a block, and 193 and 300 leave a tail.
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
        // The two variables carry the seeds in and the hash out.
        uint64_t h1 = 0, h2 = 0;
        SpookyHash::Hash128(message.data(), c.length, &h1, &h2);
        EXPECT_EQ(c.zeroSeed1, h1) << "length " << c.length;
        EXPECT_EQ(c.zeroSeed2, h2) << "length " << c.length;
        // The first call has overwritten both variables with its result, so the second pair of
        // seeds must be set again before the next call.
        h1 = 1;
        h2 = 2;
        SpookyHash::Hash128(message.data(), c.length, &h1, &h2);
        EXPECT_EQ(c.seeded1, h1) << "length " << c.length;
        EXPECT_EQ(c.seeded2, h2) << "length " << c.length;
    }
}

TEST(SpookyHash, MatchesThePublishedResultsOnBothSidesOfTheLongPath)
{
    // The published 32-bit results: the low word of the first half of Hash128 with seeds
    // (0, 0) over the first n bytes of a buffer whose byte i is i + 128, for n = 0 .. 511.
    // Messages of 192 bytes and more take the long path.
    static const uint32_t kExpected[512] = {
    0x6bf50919, 0x70de1d26, 0xa2b37298, 0x35bc5fbf, 0x8223b279, 0x5bcb315e, 0x53fe88a1, 0xf9f1a233,
    0xee193982, 0x54f86f29, 0xc8772d36, 0x9ed60886, 0x5f23d1da, 0x1ed9f474, 0xf2ef0c89, 0x83ec01f9,
    0xf274736c, 0x7e9ac0df, 0xc7aed250, 0xb1015811, 0xe23470f5, 0x48ac20c4, 0xe2ab3cd5, 0x608f8363,
    0xd0639e68, 0xc4e8e7ab, 0x863c7c5b, 0x4ea63579, 0x99ae8622, 0x170c658b, 0x149ba493, 0x027bca7c,
    0xe5cfc8b6, 0xce01d9d7, 0x11103330, 0x5d1f5ed4, 0xca720ecb, 0xef408aec, 0x733b90ec, 0x855737a6,
    0x9856c65f, 0x647411f7, 0x50777c74, 0xf0f1a8b7, 0x9d7e55a5, 0xc68dd371, 0xfc1af2cc, 0x75728d0a,
    0x390e5fdc, 0xf389b84c, 0xfb0ccf23, 0xc95bad0e, 0x5b1cb85a, 0x6bdae14f, 0x6deb4626, 0x93047034,
    0x6f3266c6, 0xf529c3bd, 0x396322e7, 0x3777d042, 0x1cd6a5a2, 0x197b402e, 0xc28d0d2b, 0x09c1afb4,
    0x069c8bb7, 0x6f9d4e1e, 0xd2621b5c, 0xea68108d, 0x8660cb8f, 0xd61e6de6, 0x7fba15c7, 0xaacfaa97,
    0xdb381902, 0x4ea22649, 0x5d414a1e, 0xc3fc5984, 0xa0fc9e10, 0x347dc51c, 0x37545fb6, 0x8c84b26b,
    0xf57efa5d, 0x56afaf16, 0xb6e1eb94, 0x9218536a, 0xe3cc4967, 0xd3275ef4, 0xea63536e, 0x6086e499,
    0xaccadce7, 0xb0290d82, 0x4ebfd0d6, 0x46ccc185, 0x2eeb10d3, 0x474e3c8c, 0x23c84aee, 0x3abae1cb,
    0x1499b81a, 0xa2993951, 0xeed176ad, 0xdfcfe84c, 0xde4a961f, 0x4af13fe6, 0xe0069c42, 0xc14de8f5,
    0x6e02ce8f, 0x90d19f7f, 0xbca4a484, 0xd4efdd63, 0x780fd504, 0xe80310e3, 0x03abbc12, 0x90023849,
    0xd6f6fb84, 0xd6b354c5, 0x5b8575f0, 0x758f14e4, 0x450de862, 0x90704afb, 0x47209a33, 0xf226b726,
    0xf858dab8, 0x7c0d6de9, 0xb05ce777, 0xee5ff2d4, 0x7acb6d5c, 0x2d663f85, 0x41c72a91, 0x82356bf2,
    0x94e948ec, 0xd358d448, 0xeca7814d, 0x78cd7950, 0xd6097277, 0x97782a5d, 0xf43fc6f4, 0x105f0a38,
    0x9e170082, 0x4bfe566b, 0x4371d25f, 0xef25a364, 0x698eb672, 0x74f850e4, 0x4678ff99, 0x4a290dc6,
    0x3918f07c, 0x32c7d9cd, 0x9f28e0af, 0x0d3c5a86, 0x7bfc8a45, 0xddf0c7e1, 0xdeacb86b, 0x970b3c5c,
    0x5e29e199, 0xea28346d, 0x6b59e71b, 0xf8a8a46a, 0x862f6ce4, 0x3ccb740b, 0x08761e9e, 0xbfa01e5f,
    0xf17cfa14, 0x2dbf99fb, 0x7a0be420, 0x06137517, 0xe020b266, 0xd25bfc61, 0xff10ed00, 0x42e6be8b,
    0x029ef587, 0x683b26e0, 0xb08afc70, 0x7c1fd59e, 0xbaae9a70, 0x98c8c801, 0xb6e35a26, 0x57083971,
    0x90a6a680, 0x1b44169e, 0x1dce237c, 0x518e0a59, 0xccb11358, 0x7b8175fb, 0xb8fe701a, 0x10d259bb,
    0xe806ce10, 0x9212be79, 0x4604ae7b, 0x7fa22a84, 0xe715b13a, 0x0394c3b2, 0x11efbbae, 0xe13d9e19,
    0x77e012bd, 0x2d05114c, 0xaecf2ddd, 0xb2a2b4aa, 0xb9429546, 0x55dce815, 0xc89138f8, 0x46dcae20,
    0x1f6f7162, 0x0c557ebc, 0x5b996932, 0xafbbe7e2, 0xd2bd5f62, 0xff475b9f, 0x9cec7108, 0xeaddcffb,
    0x5d751aef, 0xf68f7bdf, 0xf3f4e246, 0x00983fcd, 0x00bc82bb, 0xbf5fd3e7, 0xe80c7e2c, 0x187d8b1f,
    0xefafb9a7, 0x8f27a148, 0x5c9606a9, 0xf2d2be3e, 0xe992d13a, 0xe4bcd152, 0xce40b436, 0x63d6a1fc,
    0xdc1455c4, 0x64641e39, 0xd83010c9, 0x2d535ae0, 0x5b748f3e, 0xf9a9146b, 0x80f10294, 0x2859acd4,
    0x5fc846da, 0x56d190e9, 0x82167225, 0x98e4daba, 0xbf7865f3, 0x00da7ae4, 0x9b7cd126, 0x644172f8,
    0xde40c78f, 0xe8803efc, 0xdd331a2b, 0x48485c3c, 0x4ed01ddc, 0x9c0b2d9e, 0xb1c6e9d7, 0xd797d43c,
    0x274101ff, 0x3bf7e127, 0x91ebbc56, 0x7ffeb321, 0x4d42096f, 0xd6e9456a, 0x0bade318, 0x2f40ee0b,
    0x38cebf03, 0x0cbc2e72, 0xbf03e704, 0x7b3e7a9a, 0x8e985acd, 0x90917617, 0x413895f8, 0xf11dde04,
    0xc66f8244, 0xe5648174, 0x6c420271, 0x2469d463, 0x2540b033, 0xdc788e7b, 0xe4140ded, 0x0990630a,
    0xa54abed4, 0x6e124829, 0xd940155a, 0x1c8836f6, 0x38fda06c, 0x5207ab69, 0xf8be9342, 0x774882a8,
    0x56fc0d7e, 0x53a99d6e, 0x8241f634, 0x9490954d, 0x447130aa, 0x8cc4a81f, 0x0868ec83, 0xc22c642d,
    0x47880140, 0xfbff3bec, 0x0f531f41, 0xf845a667, 0x08c15fb7, 0x1996cd81, 0x86579103, 0xe21dd863,
    0x513d7f97, 0x3984a1f1, 0xdfcdc5f4, 0x97766a5e, 0x37e2b1da, 0x41441f3f, 0xabd9ddba, 0x23b755a9,
    0xda937945, 0x103e650e, 0x3eef7c8f, 0x2760ff8d, 0x2493a4cd, 0x1d671225, 0x3bf4bd4c, 0xed6e1728,
    0xc70e9e30, 0x4e05e529, 0x928d5aa6, 0x164d0220, 0xb5184306, 0x4bd7efb3, 0x63830f11, 0xf3a1526c,
    0xf1545450, 0xd41d5df5, 0x25a5060d, 0x77b368da, 0x4fe33c7e, 0xeae09021, 0xfdb053c4, 0x2930f18d,
    0xd37109ff, 0x8511a781, 0xc7e7cdd7, 0x6aeabc45, 0xebbeaeaa, 0x9a0c4f11, 0xda252cbb, 0x5b248f41,
    0x5223b5eb, 0xe32ab782, 0x8e6a1c97, 0x11d3f454, 0x3e05bd16, 0x0059001d, 0xce13ac97, 0xf83b2b4c,
    0x71db5c9a, 0xdc8655a6, 0x9e98597b, 0x3fcae0a2, 0x75e63ccd, 0x076c72df, 0x4754c6ad, 0x26b5627b,
    0xd818c697, 0x998d5f3d, 0xe94fc7b2, 0x1f49ad1a, 0xca7ff4ea, 0x9fe72c05, 0xfbd0cbbf, 0xb0388ceb,
    0xb76031e3, 0xd0f53973, 0xfb17907c, 0xa4c4c10f, 0x9f2d8af9, 0xca0e56b0, 0xb0d9b689, 0xfcbf37a3,
    0xfede8f7d, 0xf836511c, 0x744003fc, 0x89eba576, 0xcfdcf6a6, 0xc2007f52, 0xaaaf683f, 0x62d2f9ca,
    0xc996f77f, 0x77a7b5b3, 0x8ba7d0a4, 0xef6a0819, 0xa0d903c0, 0x01b27431, 0x58fffd4c, 0x4827f45c,
    0x44eb5634, 0xae70edfc, 0x591c740b, 0x478bf338, 0x2f3b513b, 0x67bf518e, 0x6fef4a0c, 0x1e0b6917,
    0x5ac0edc5, 0x2e328498, 0x077de7d5, 0x5726020b, 0x2aeda888, 0x45b637ca, 0xcf60858d, 0x3dc91ae2,
    0x3e6d5294, 0xe6900d39, 0x0f634c71, 0x827a5fa4, 0xc713994b, 0x1c363494, 0x3d43b615, 0xe5fe7d15,
    0xf6ada4f2, 0x472099d5, 0x04360d39, 0x7f2a71d0, 0x88a4f5ff, 0x2c28fac5, 0x4cd64801, 0xfd78dd33,
    0xc9bdd233, 0x21e266cc, 0x9bbf419d, 0xcbf7d81d, 0x80f15f96, 0x04242657, 0x53fb0f66, 0xded11e46,
    0xf2fdba97, 0x8d45c9f1, 0x4eeae802, 0x17003659, 0xb9db81a7, 0xe734b1b2, 0x9503c54e, 0xb7c77c3e,
    0x271dd0ab, 0xd8b906b5, 0x0d540ec6, 0xf03b86e0, 0x0fdb7d18, 0x95e261af, 0xad9ec04e, 0x381f4a64,
    0xfec798d7, 0x09ea20be, 0x0ef4ca57, 0x1e6195bb, 0xfd0da78b, 0xcea1653b, 0x157d9777, 0xf04af50f,
    0xad7baa23, 0xd181714a, 0x9bbdab78, 0x6c7d1577, 0x645eb1e7, 0xa0648264, 0x35839ca6, 0x2287ef45,
    0x32a64ca3, 0x26111f6f, 0x64814946, 0xb0cddaf1, 0x4351c59e, 0x1b30471c, 0xb970788a, 0x30e9f597,
    0xd7e58df1, 0xc6d2b953, 0xf5f37cf4, 0x3d7c419e, 0xf91ecb2d, 0x9c87fd5d, 0xb22384ce, 0x8c7ac51c,
    0x62c96801, 0x57e54091, 0x964536fe, 0x13d3b189, 0x4afd1580, 0xeba62239, 0xb82ea667, 0xae18d43a,
    0xbef04402, 0x1942534f, 0xc54bf260, 0x3c8267f5, 0xa1020ddd, 0x112fcc8a, 0xde596266, 0xe91d0856,
    0xf300c914, 0xed84478e, 0x5b65009e, 0x4764da16, 0xaf8e07a2, 0x4088dc2c, 0x9a0cad41, 0x2c3f179b,
    0xa67b83f7, 0xf27eab09, 0xdbe10e28, 0xf04c911f, 0xd1169f87, 0x8e1e4976, 0x17f57744, 0xe4f5a33f,
    0x27c2e04b, 0x0b7523bd, 0x07305776, 0xc6be7503, 0x918fa7c9, 0xaf2e2cd9, 0x82046f8e, 0xcc1c8250,
    };
    // The longest message is 511 bytes, so the buffer covers every length tested.
    uint8_t buffer[512];
    // The values wrap after 255: byte 127 is 255 and byte 128 is 0.
    for (size_t i = 0; i < sizeof(buffer); ++i)
        buffer[i] = static_cast<uint8_t>(i + 128);
    for (size_t length = 0; length < 512; ++length)
    {
        // Declared inside the loop so that each length starts from zero seeds. Carried over, the
        // result of one length would seed the next.
        uint64_t hash1 = 0, hash2 = 0;
        SpookyHash::Hash128(buffer, length, &hash1, &hash2);
        // The cast keeps the low 32 bits. For length 0 the first half is 0x232706fc6bf50919, as in
        // the table of the test above, and its low word 0x6bf50919 is the first entry here.
        EXPECT_EQ(kExpected[length], static_cast<uint32_t>(hash1)) << "length " << length;
    }
}

TEST(SpookyHash, ShortPathServesUpTo191Bytes)
{
    std::vector<uint8_t> message = ReferenceMessage(192);
    // Both pairs start from the same seeds, so a difference in the results can only come from the
    // path taken.
    uint64_t viaHash1 = 7, viaHash2 = 9, viaShort1 = 7, viaShort2 = 9;
    SpookyHash::Hash128(message.data(), 191, &viaHash1, &viaHash2);
    SpookyHash::Short(message.data(), 191, &viaShort1, &viaShort2);
    EXPECT_EQ(viaShort1, viaHash1);
    EXPECT_EQ(viaShort2, viaHash2);

    // The calls above replaced the seeds with hashes; both pairs are set back before the next
    // length.
    viaHash1 = viaShort1 = 7;
    viaHash2 = viaShort2 = 9;
    SpookyHash::Hash128(message.data(), 192, &viaHash1, &viaHash2);
    SpookyHash::Short(message.data(), 192, &viaShort1, &viaShort2);
    // Short can be called directly for 192 bytes, but its result must differ from that of Hash128,
    // which shows that Hash128 has changed to the long path at this length.
    EXPECT_NE(viaShort1, viaHash1);
}

TEST(Hash128, FieldOrderIsPartOfTheKey)
{
    // Two types of the same size, so the fields differ in their bytes and not in their lengths.
    int32_t first = 17;
    float second = 2.5f;
    Hash128 forward, backward, again;
    forward.AppendValue(first);
    forward.AppendValue(second);
    backward.AppendValue(second);
    backward.AppendValue(first);
    again.AppendValue(first);
    again.AppendValue(second);
    // The same fields in the same order give the same key, which rules out any influence from the
    // objects' addresses or earlier use.
    EXPECT_EQ(forward, again);
    EXPECT_NE(forward, backward);
    EXPECT_EQ(forward.u64[0] ^ forward.u64[1], Hash128Fold(forward));
}

TEST(XXHash, Hash32UsesTheLibraryAlgorithm)
{
    // The known XXH32 result for empty input with seed 0.
    EXPECT_EQ(0x02CC5D05u, ComputeXXHash32("", 0, 0));
    // The same text under two seeds must differ, so the seed cannot have been ignored.
    EXPECT_NE(ComputeXXHash32("abc", 3, 0), ComputeXXHash32("abc", 3, 0x8f37154b));
}

TEST(CRC32, StandardCheckValues)
{
    // The usual check value of this CRC: the checksum of the nine ASCII digits 1 to 9.
    EXPECT_EQ(0xCBF43926u, CRC32::ComputeText("123456789"));
    // With no bytes fed, the starting value of all ones is only inverted at the end, which gives
    // 0.
    EXPECT_EQ(0u, CRC32::Compute("", 0));
    EXPECT_EQ(0x414FA339u, CRC32::ComputeText("The quick brown fox jumps over the lazy dog"));

    // Fed in two pieces, and through the pointer-range form.
    const char* text = "123456789";
    // The first call takes "1234" by pointer and count, and the second takes "56789" as a begin
    // and end pair. The casts to const void* select that second form. Finish is applied once,
    // after the last piece, because the running value is not yet inverted.
    uint32_t running = CRC32::Update(CRC32::Start(), text, 4);
    running = CRC32::Update(running, static_cast<const void*>(text + 4), static_cast<const void*>(text + 9));
    EXPECT_EQ(0xCBF43926u, CRC32::Finish(running));
}

TEST(CRC32, TableBuiltFromTheForwardPolynomialEqualsTheConstantTable)
{
    // Compares all 256 entries, one for each value of a byte.
    EXPECT_EQ(0, std::memcmp(CRC32::Table(), CRC32::ComputedTable(), 256 * sizeof(uint32_t)));
}

// The checksum one bit at a time, the slowest and plainest form, to check the table forms by.
uint32_t BitwiseCRC32(const uint8_t* bytes, size_t count)
{
    // Starts with all ones and inverts at the end, so leading zero bytes still change the result.
    uint32_t running = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i)
    {
        // Only the low eight bits are affected, since this form of the CRC consumes each byte from
        // its lowest bit.
        running ^= bytes[i];
        // One step per bit: shift right, and if a 1 fell out, XOR with the bit-reversed
        // polynomial. A running value of 2 becomes 1, and 1 then becomes 0xEDB88320.
        for (int bit = 0; bit < 8; ++bit)
            running = (running & 1u) ? (running >> 1) ^ 0xEDB88320u : running >> 1;
    }
    return ~running;
}

// Lengths around the sixteen-byte steps and the 64-byte folds (the shortest folded block
// among them), at every alignment, fed whole and in two pieces, with and without the
// processor's carry-less folding.
class CRC32Forms : public testing::TestWithParam<bool>
{
protected:
    // The parameter decides whether folding may be used. The setting is static, so it reaches code
    // outside this fixture too.
    void SetUp() override { CRC32::AllowCarrylessFolding(GetParam()); }
    // Allows folding again after each case, so that tests running later do not inherit the
    // tables-only setting.
    void TearDown() override { CRC32::AllowCarrylessFolding(true); }
};

TEST_P(CRC32Forms, EveryLengthOffsetAndSplitEqualsTheBitwiseChecksum)
{
    // The furthest read starts at offset 15 and takes 4096 bytes, which ends one byte before the
    // end of the vector.
    std::vector<uint8_t> bytes(4096 + 16);
    // A fixed start makes the bytes the same in each run, so a failure can be repeated.
    uint32_t state = 0x12345678u;
    for (uint8_t& b : bytes)
    {
        state = state * 1664525u + 1013904223u;
        // Uses the top byte because the low bits of such a generator repeat quickly; the lowest
        // one merely alternates.
        b = static_cast<uint8_t>(state >> 24);
    }
    // Sixteen consecutive offsets cover each alignment within 16 bytes, wherever the vector itself
    // begins.
    for (size_t offset = 0; offset < 16; ++offset)
        for (size_t length : {0, 1, 3, 4, 15, 16, 17, 31, 32, 33, 47, 64, 100, 127, 128, 129, 143, 144, 191, 192, 193, 255, 256, 1000, 4095, 4096})
        {
            const uint8_t* p = bytes.data() + offset;
            // Computed once per offset and length, then used for the whole checksum and for all
            // splits.
            const uint32_t expected = BitwiseCRC32(p, length);
            EXPECT_EQ(expected, CRC32::Compute(p, length)) << "offset " << offset << " length " << length;
            // The splits leave the second piece at odd addresses and put the boundary before, at
            // and after a sixteen-byte step. 130 makes the first piece long enough for the 64-byte
            // folds.
            for (size_t split : {size_t{1}, size_t{5}, size_t{16}, size_t{17}, size_t{130}})
            {
                // Otherwise length - split would wrap around to a huge unsigned count. A split
                // equal to the length is kept and tests an empty second piece.
                if (split > length)
                    continue;
                // The running value must carry all that the second call needs, even when the two
                // pieces take different code paths.
                const uint32_t running = CRC32::Update(CRC32::Start(), p, split);
                EXPECT_EQ(expected, CRC32::Finish(CRC32::Update(running, p + split, length - split)))
                    << "offset " << offset << " length " << length << " split " << split;
            }
        }
}

// Runs the fixture with folding off and on; the lambda names the two runs in the test output.
INSTANTIATE_TEST_SUITE_P(CRC32, CRC32Forms, testing::Bool(), [](const testing::TestParamInfo<bool>& info) { return info.param ? "Folded" : "Tables"; });

TEST(CRC32, UTF16LowBytesOfASCIIEqualTheByteChecksum)
{
    // ASCII characters fit in the low byte of a unit, so skipping the high bytes leaves the same
    // nine bytes as the plain text.
    const uint16_t units[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // The end pointer is one past the last unit, so the range covers nine units and not nine
    // bytes.
    EXPECT_EQ(0xCBF43926u, CRC32::Finish(CRC32::UpdateUTF16LowBytes(CRC32::Start(), units, units + 9)));
}
}
