/*
 * Exercises the random-byte reader on the real device and, through replaced device paths, on
 * missing and empty files. The paths are process-wide state, so the fixture restores them after
 * each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/Utilities/RandomBytes.h"

namespace
{
class RandomBytesTest : public ::testing::Test
{
protected:
    void TearDown() override { ResetSystemRandomDevicePaths(); }
};

TEST_F(RandomBytesTest, FillsTheRequestedBytes)
{
    uint8_t first[16] = {};
    uint8_t second[16] = {};
    ASSERT_TRUE(ReadSystemRandomBytes(first, sizeof(first)));
    ASSERT_TRUE(ReadSystemRandomBytes(second, sizeof(second)));
    // Two 128-bit draws are equal with probability 2^-128.
    EXPECT_NE(0, std::memcmp(first, second, sizeof(first)));
    // Asking for nothing still opens the device, and the read of 0 bytes matches the requested
    // size.
    EXPECT_TRUE(ReadSystemRandomBytes(first, 0));
}

TEST_F(RandomBytesTest, FallsBackToTheSecondDeviceThenFails)
{
    // The string must stay alive through the reads below, because the setter keeps the pointer and
    // not a copy.
    std::string missing = TestEnvironment::MakeTempFolder("random") + "/missing";
    uint8_t bytes[16];
    std::memset(bytes, 0xAB, sizeof(bytes));

    SetSystemRandomDevicePaths(missing.c_str(), "/dev/urandom");
    EXPECT_TRUE(ReadSystemRandomBytes(bytes, sizeof(bytes)));

    // Refilled with the marker so that the loop below can tell that a failed open left the buffer
    // untouched.
    std::memset(bytes, 0xAB, sizeof(bytes));
    SetSystemRandomDevicePaths(missing.c_str(), missing.c_str());
    EXPECT_FALSE(ReadSystemRandomBytes(bytes, sizeof(bytes)));
    for (uint8_t b : bytes)
        EXPECT_EQ(0xAB, b);
}

TEST_F(RandomBytesTest, ShortReadReportsFalse)
{
    // An empty regular file delivers fewer bytes than asked.
    std::string emptyFile = TestEnvironment::MakeTempFolder("random") + "/empty";
    FILE* file = std::fopen(emptyFile.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fclose(file);
    // The file opens, so the failure comes from the byte count: 0 read against 16 asked.
    SetSystemRandomDevicePaths(emptyFile.c_str(), emptyFile.c_str());
    uint8_t bytes[16];
    EXPECT_FALSE(ReadSystemRandomBytes(bytes, sizeof(bytes)));
}
}
