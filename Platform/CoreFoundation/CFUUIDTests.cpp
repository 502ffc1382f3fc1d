/*
 * Checks the UUIDs made from the default source, from a source of zeros and from one that fails.
 * The source is shared by the whole process, so a test that replaces it restores it with null
 * before it ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "Platform/CoreFoundation/CFUUID.h"

namespace
{
std::string Bytes(CFUUIDRef uuid)
{
    // The length is given explicitly because a UUID may contain zero bytes, which would end a C
    // string early.
    CFUUIDBytes bytes = CFUUIDGetUUIDBytes(uuid);
    return std::string(reinterpret_cast<const char*>(bytes.bytes), 16);
}

bool FailingSource(uint8_t*, size_t)
{
    return false;
}

bool ZeroSource(uint8_t* bytes, size_t count)
{
    std::memset(bytes, 0, count);
    return true;
}

TEST(CFUUIDStandIn, CreatesDistinctVersion4UUIDs)
{
    std::set<std::string> seen;
    for (int i = 0; i < 16; ++i)
    {
        CFUUIDRef uuid = CFUUIDCreate(nullptr);
        std::string bytes = Bytes(uuid);
        CFRelease(uuid);
        // The masks pick out the fixed bits, the upper four of byte 6 and the upper two of byte 8;
        // the rest may vary.
        EXPECT_EQ(0x40, static_cast<uint8_t>(bytes[6]) & 0xF0);
        EXPECT_EQ(0x80, static_cast<uint8_t>(bytes[8]) & 0xC0);
        seen.insert(bytes);
    }
    EXPECT_EQ(16u, seen.size());
}

TEST(CFUUIDStandIn, SetsTheVersionBitsOverTheSourceBytes)
{
    CFUUIDSetRandomSource(ZeroSource);
    CFUUIDRef uuid = CFUUIDCreate(nullptr);
    std::string bytes = Bytes(uuid);
    CFRelease(uuid);
    CFUUIDSetRandomSource(nullptr);
    // With zeros from the source, what remains is just the bits CFUUIDCreate sets itself.
    std::string expected(16, '\0');
    expected[6] = 0x40;
    expected[8] = static_cast<char>(0x80);
    EXPECT_EQ(expected, bytes);
}

TEST(CFUUIDStandIn, WithoutRandomBytesUUIDsStillDiffer)
{
    CFUUIDSetRandomSource(FailingSource);
    CFUUIDRef first = CFUUIDCreate(nullptr);
    CFUUIDRef second = CFUUIDCreate(nullptr);
    // Both come from the clock and counter fallback, as the source refuses each time.
    EXPECT_NE(Bytes(first), Bytes(second));
    CFRelease(first);
    CFRelease(second);
    CFUUIDSetRandomSource(nullptr);
}
}
