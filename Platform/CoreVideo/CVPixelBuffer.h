#pragma once
// Stand-in for CoreVideo's pixel buffers: one plane of 32-bit pixels in memory, shared by
// counted references.

#include <cstddef>
#include <cstdint>

namespace CoreVideo
{
typedef int32_t CVReturn;
constexpr CVReturn kCVReturnSuccess = 0;
constexpr CVReturn kCVReturnInvalidArgument = -6661;
constexpr CVReturn kCVReturnInvalidSize = -6681;
constexpr CVReturn kCVReturnInvalidPixelFormat = -6680;

typedef uint32_t OSType;
constexpr OSType kCVPixelFormatType_32BGRA = 0x42475241; // 'BGRA'
constexpr OSType kCVPixelFormatType_32ARGB = 0x00000020;

struct CVPixelBuffer;
typedef CVPixelBuffer* CVPixelBufferRef;

// Makes a buffer with one reference, or refuses sizes and formats it cannot hold.
CVReturn CVPixelBufferCreate(int64_t width, int64_t height, OSType pixelFormat, CVPixelBufferRef* pixelBufferOut);
CVPixelBufferRef CVPixelBufferRetain(CVPixelBufferRef buffer);
void CVPixelBufferRelease(CVPixelBufferRef buffer);
// The references the buffer has, as CFGetRetainCount tells them (0 for none).
int32_t CVPixelBufferGetRetainCount(CVPixelBufferRef buffer);

size_t CVPixelBufferGetWidth(CVPixelBufferRef buffer);
size_t CVPixelBufferGetHeight(CVPixelBufferRef buffer);
size_t CVPixelBufferGetBytesPerRow(CVPixelBufferRef buffer);
OSType CVPixelBufferGetPixelFormatType(CVPixelBufferRef buffer);
void* CVPixelBufferGetBaseAddress(CVPixelBufferRef buffer);
CVReturn CVPixelBufferLockBaseAddress(CVPixelBufferRef buffer, uint64_t lockFlags);
CVReturn CVPixelBufferUnlockBaseAddress(CVPixelBufferRef buffer, uint64_t lockFlags);
} // namespace CoreVideo
