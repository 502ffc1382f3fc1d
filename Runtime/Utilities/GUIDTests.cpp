/*
 * Pins the two hex digit orders, the GUID helpers and the random GUIDs. The expected texts are
 * written out by hand, so a swapped nibble or byte order fails here even if writing and reading
 * still agree with each other.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Runtime/Utilities/CoreStringTestSupport.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Hash128.h"

namespace
{
TEST(GUIDText, EachWordIsWrittenLowestNibbleFirst)
{
    // Lopsided words show the order: 0xf0000000 ends in "f" because its highest nibble is written
    // last.
    GUID guid(0x12345678u, 0x9abcdef0u, 0x00000001u, 0xf0000000u);
    EXPECT_EQ("876543210fedcba9100000000000000f", Text(GUIDToString(guid)));
    EXPECT_EQ("00000000000000000000000000000000", Text(GUIDToString(GUID())));
}

TEST(GUIDText, HashAndClear)
{
    GUID guid(1u, 2u, 4u, 8u);
    // The four words share no bits, so their XOR is 1 + 2 + 4 + 8 = 15.
    EXPECT_EQ(15u, GUIDHash(guid));
    EXPECT_TRUE(guid.IsValid());
    guid.Clear();
    EXPECT_FALSE(guid.IsValid());
    EXPECT_EQ(GUID(), guid);
}

TEST(GUIDText, CreatedGUIDsAreRandomVersion4)
{
    std::set<std::string> seen;
    for (int i = 0; i < 32; ++i)
    {
        GUID guid = CreateGUID();
        EXPECT_TRUE(guid.IsValid());
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(guid.data);
        // In a random UUID the high nibble of byte 6 is the version, 4, and the top two bits of
        // byte 8 are the variant, binary 10.
        EXPECT_EQ(0x40, bytes[6] & 0xF0);
        EXPECT_EQ(0x80, bytes[8] & 0xC0);
        seen.insert(Text(GUIDToString(guid)));
    }
    // The set drops duplicates, so 32 entries mean no GUID came twice.
    EXPECT_EQ(32u, seen.size());
}

TEST(HexText, BytesRoundTripHighNibbleFirst)
{
    const uint8_t bytes[] = {0x00, 0x0f, 0xa5, 0xff};
    EXPECT_EQ("000fa5ff", Text(BytesToHexString(bytes, sizeof(bytes))));

    uint8_t decoded[4] = {};
    EXPECT_EQ(4u, HexStringToBytes("000FA5ff", 4, decoded));
    EXPECT_EQ(0, std::memcmp(bytes, decoded, 4));
}

TEST(HexText, ShortTextStopsEarlyInsteadOfReadingPastIt)
{
    // The filler shows which bytes were left untouched.
    uint8_t decoded[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(1u, HexStringToBytes("7f3", 4, decoded));
    EXPECT_EQ(0x7f, decoded[0]);
    EXPECT_EQ(0xEE, decoded[1]);
}

TEST(HexText, Hash128IsWrittenInByteOrder)
{
    Hash128 hash;
    // On a little-endian machine the lowest byte of this half, 0x00, comes first in memory.
    hash.u64[0] = 0x0706050403020100ULL;
    hash.u64[1] = 0x0f0e0d0c0b0a0908ULL;
    EXPECT_EQ("000102030405060708090a0b0c0d0e0f", Text(Hash128ToString(hash)));
}
}
