/*
 * Checks the pixel buffer calls in two ways: a table of sizes and formats with the result code
 * each must give, and one 2 x 2 buffer taken through retain, release, lock and unlock.
 */
#include "Platform/CoreVideo/CVPixelBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace CoreVideo
{

TEST(CVPixelBuffer, SizesAndFormatsItCannotHoldAreRefusedWithoutABuffer)
{
    struct Case { int64_t width; int64_t height; OSType format; CVReturn expected; };
    // INT64_MAX / 2 by 3 reaches the height check: a row of 2^64 - 4 bytes still fits a 64-bit
    // size_t, but three rows do not.
    const Case cases[] = {
        {16, 16, kCVPixelFormatType_32BGRA, kCVReturnSuccess},
        {1, 1, kCVPixelFormatType_32ARGB, kCVReturnSuccess},
        {0, 16, kCVPixelFormatType_32BGRA, kCVReturnInvalidSize},
        {16, -1, kCVPixelFormatType_32BGRA, kCVReturnInvalidSize},
        {INT64_MAX / 2, 3, kCVPixelFormatType_32BGRA, kCVReturnInvalidSize},
        {int64_t(1) << 31, int64_t(1) << 31, kCVPixelFormatType_32BGRA, kCVReturnInvalidSize},
        {16, 16, 0x34323076 /* '420v' */, kCVReturnInvalidPixelFormat},
    };
    for (const Case& c : cases)
    {
        // Starting from a non-null value proves that a refusal itself sets the pointer to null.
        CVPixelBufferRef buffer = reinterpret_cast<CVPixelBufferRef>(uintptr_t(1));
        EXPECT_EQ(c.expected, CVPixelBufferCreate(c.width, c.height, c.format, &buffer)) << c.width << " x " << c.height;
        if (c.expected == kCVReturnSuccess)
        {
            ASSERT_NE(nullptr, buffer);
            EXPECT_EQ(size_t(c.width), CVPixelBufferGetWidth(buffer));
            EXPECT_EQ(size_t(c.height), CVPixelBufferGetHeight(buffer));
            EXPECT_EQ(size_t(c.width) * 4, CVPixelBufferGetBytesPerRow(buffer));
            EXPECT_EQ(c.format, CVPixelBufferGetPixelFormatType(buffer));
            CVPixelBufferRelease(buffer);
        }
        else
            EXPECT_EQ(nullptr, buffer);
    }
}

TEST(CVPixelBuffer, BytesLiveUntilTheLastReferenceIsReleased)
{
    CVPixelBufferRef buffer = nullptr;
    ASSERT_EQ(kCVReturnSuccess, CVPixelBufferCreate(2, 2, kCVPixelFormatType_32BGRA, &buffer));
    // The count goes to 2 here and back to 1 with the next release, so the memory must survive
    // that release.
    EXPECT_EQ(buffer, CVPixelBufferRetain(buffer));
    CVPixelBufferRelease(buffer);
    ASSERT_EQ(kCVReturnSuccess, CVPixelBufferLockBaseAddress(buffer, 0));
    uint8_t* bytes = static_cast<uint8_t*>(CVPixelBufferGetBaseAddress(buffer));
    // Two rows of 2 * 4 bytes make 16, so the highest index is 15.
    bytes[15] = 7; // the last byte is still the buffer's (ASan would catch a freed one)
    EXPECT_EQ(kCVReturnSuccess, CVPixelBufferUnlockBaseAddress(buffer, 0));
    // The single lock is already undone, so this unlock has nothing to match.
    EXPECT_EQ(kCVReturnInvalidArgument, CVPixelBufferUnlockBaseAddress(buffer, 0));
    CVPixelBufferRelease(buffer);
}
} // namespace CoreVideo
