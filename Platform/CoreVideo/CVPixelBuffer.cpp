/*
 * Keeps zero-filled 32-bit pixel memory behind a pointer and frees it when the last counted
 * reference goes. Creation hands out the first reference, retain and release move the count, and
 * the getters read fields that stay fixed from then on. Locks are a separate count: it neither
 * guards the base address, which is returned locked or not, nor keeps the memory alive.
 */
#include "Platform/CoreVideo/CVPixelBuffer.h"

#include <atomic>
#include <cassert>
#include <limits>
#include <new>

namespace CoreVideo
{
struct CVPixelBuffer
{
    std::atomic<int32_t> references{1};
    std::atomic<int32_t> locks{0};
    size_t width = 0;
    size_t height = 0;
    size_t bytesPerRow = 0;
    OSType pixelFormat = 0;
    uint8_t* bytes = nullptr;
};

CVReturn CVPixelBufferCreate(int64_t width, int64_t height, OSType pixelFormat, CVPixelBufferRef* pixelBufferOut)
{
    if (pixelBufferOut == nullptr)
        return kCVReturnInvalidArgument;
    *pixelBufferOut = nullptr;
    if (pixelFormat != kCVPixelFormatType_32BGRA && pixelFormat != kCVPixelFormatType_32ARGB)
        return kCVReturnInvalidPixelFormat;
    if (width <= 0 || height <= 0)
        return kCVReturnInvalidSize;
    const size_t limit = std::numeric_limits<size_t>::max();
    // Dividing the limit keeps the products from wrapping. With a 64-bit size_t, 2^31 x 2^31
    // pixels need 2^64 bytes, which would wrap to 0; here the height exceeds limit / 2^33 = 2^31 -
    // 1 and is refused.
    if (uint64_t(width) > limit / 4 || uint64_t(height) > limit / (uint64_t(width) * 4))
        return kCVReturnInvalidSize;
    const size_t bytesPerRow = size_t(width) * 4;
    // The trailing () zeroes the pixels, and nothrow turns a failed allocation into null, reported
    // as an invalid size.
    uint8_t* bytes = new (std::nothrow) uint8_t[bytesPerRow * size_t(height)]();
    if (bytes == nullptr)
        return kCVReturnInvalidSize;
    CVPixelBuffer* buffer = new CVPixelBuffer;
    buffer->width = size_t(width);
    buffer->height = size_t(height);
    buffer->bytesPerRow = bytesPerRow;
    buffer->pixelFormat = pixelFormat;
    buffer->bytes = bytes;
    *pixelBufferOut = buffer;
    return kCVReturnSuccess;
}

CVPixelBufferRef CVPixelBufferRetain(CVPixelBufferRef buffer)
{
    if (buffer != nullptr)
        buffer->references.fetch_add(1, std::memory_order_relaxed);
    return buffer;
}

void CVPixelBufferRelease(CVPixelBufferRef buffer)
{
    if (buffer == nullptr)
        return;
    // The acquire-release order makes what other owners wrote before their release visible to the
    // thread that frees the memory.
    const int32_t before = buffer->references.fetch_sub(1, std::memory_order_acq_rel);
    assert(before > 0);
    if (before == 1)
    {
        delete[] buffer->bytes;
        delete buffer;
    }
}

size_t CVPixelBufferGetWidth(CVPixelBufferRef buffer) { return buffer ? buffer->width : 0; }
size_t CVPixelBufferGetHeight(CVPixelBufferRef buffer) { return buffer ? buffer->height : 0; }
size_t CVPixelBufferGetBytesPerRow(CVPixelBufferRef buffer) { return buffer ? buffer->bytesPerRow : 0; }
OSType CVPixelBufferGetPixelFormatType(CVPixelBufferRef buffer) { return buffer ? buffer->pixelFormat : 0; }
void* CVPixelBufferGetBaseAddress(CVPixelBufferRef buffer) { return buffer ? buffer->bytes : nullptr; }

CVReturn CVPixelBufferLockBaseAddress(CVPixelBufferRef buffer, uint64_t)
{
    if (buffer == nullptr)
        return kCVReturnInvalidArgument;
    buffer->locks.fetch_add(1, std::memory_order_relaxed);
    return kCVReturnSuccess;
}

CVReturn CVPixelBufferUnlockBaseAddress(CVPixelBufferRef buffer, uint64_t)
{
    // After one lock, the first unlock takes the count from 1 to 0 and a second one is refused.
    if (buffer == nullptr || buffer->locks.load(std::memory_order_relaxed) <= 0)
        return kCVReturnInvalidArgument;
    buffer->locks.fetch_sub(1, std::memory_order_relaxed);
    return kCVReturnSuccess;
}

int32_t CVPixelBufferGetRetainCount(CVPixelBufferRef buffer)
{
    return buffer != nullptr ? buffer->references.load(std::memory_order_acquire) : 0;
}
} // namespace CoreVideo
