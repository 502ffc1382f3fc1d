/*
 * Checks the Metal texture cache from creation to release: refused requests, the copied pixels,
 * and the buffer's reference count at each stage.
 */
#include "Platform/CoreVideo/CVMetalTextureCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace CoreVideo
{
TEST(CVMetalTextureCache, TexturesCopyTheirBuffersPixelsAndHoldTheBufferUntilReleased)
{
    CVMetalTextureCacheRef none = nullptr;
    EXPECT_EQ(kCVReturnInvalidArgument, CVMetalTextureCacheCreate(nullptr, &none));
    EXPECT_EQ(nullptr, none);

    CVMetalTextureCacheRef cache = nullptr;
    ASSERT_EQ(kCVReturnSuccess, CVMetalTextureCacheCreate(MTLCreateSystemDefaultDevice(), &cache));
    CVPixelBufferRef buffer = nullptr;
    ASSERT_EQ(kCVReturnSuccess, CVPixelBufferCreate(4, 2, kCVPixelFormatType_32BGRA, &buffer));
    uint8_t* bytes = static_cast<uint8_t*>(CVPixelBufferGetBaseAddress(buffer));
    // Byte i holds i, so 32 different values expose a swapped channel or row. This fill and the
    // final compare treat both rows as contiguous, which needs a stride of 16 bytes.
    for (size_t i = 0; i < 4 * 2 * 4; ++i)
        bytes[i] = static_cast<uint8_t>(i);

    struct Refusal { MTLPixelFormat format; size_t width, height, plane; CVReturn result; };
    const Refusal refusals[] = {
        {MTLPixelFormatRGBA8Unorm, 4, 2, 0, kCVReturnInvalidPixelFormat},
        {MTLPixelFormatBGR10_XR, 4, 2, 0, kCVReturnInvalidPixelFormat},
        {MTLPixelFormatBGRA8Unorm, 8, 2, 0, kCVReturnInvalidSize},
        {MTLPixelFormatBGRA8Unorm, 4, 2, 1, kCVReturnInvalidArgument},
    };
    for (const Refusal& r : refusals)
    {
        // A non-null start value proves that a refusal clears the output, not merely leaves it
        // alone.
        CVMetalTextureRef texture = reinterpret_cast<CVMetalTextureRef>(1);
        EXPECT_EQ(r.result, CVMetalTextureCacheCreateTextureFromImage(cache, buffer, r.format, r.width, r.height, r.plane, &texture));
        EXPECT_EQ(nullptr, texture);
    }
    // Still the creator's single reference: a refusal that retained the buffer would show here.
    EXPECT_EQ(1, CVPixelBufferGetRetainCount(buffer));

    CVMetalTextureRef texture = nullptr;
    ASSERT_EQ(kCVReturnSuccess, CVMetalTextureCacheCreateTextureFromImage(cache, buffer, MTLPixelFormatBGRA8Unorm, 4, 2, 0, &texture));
    EXPECT_EQ(2, CVPixelBufferGetRetainCount(buffer));
    MTLTextureRef metal = CVMetalTextureGetTexture(texture);
    ASSERT_NE(nullptr, metal);
    EXPECT_EQ(MTLPixelFormatBGRA8Unorm, metal->pixelFormat());
    std::vector<uint8_t> read(4 * 2 * 4);
    // 16 is the row stride of the destination: 4 pixels of 4 bytes.
    metal->getBytes(read.data(), 16, MTLRegionMake2D(0, 0, 4, 2), 0);
    EXPECT_EQ(0, std::memcmp(read.data(), bytes, read.size()));
    // Releasing the texture must drop the count from 2 back to 1, leaving the last reference to
    // the test.
    CVMetalTextureRelease(texture);
    EXPECT_EQ(1, CVPixelBufferGetRetainCount(buffer));
    CVPixelBufferRelease(buffer);
    CVMetalTextureCacheRelease(cache);
}
} // namespace CoreVideo
