#pragma once
// The crunched-texture decompression kit: texture information, an unpack context, one
// level unpacked into one destination per face, and closing the context.

#include <cstdint>

struct CrunchTextureInfo
{
    uint32_t structSize = 40;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levels = 0;
    uint32_t faces = 0;
    uint32_t bytesPerBlock = 0;
    uint32_t userData0 = 0;
    uint32_t userData1 = 0;
    uint32_t format = 0;  // 0 DXT1, 1 DXT3, 2 DXT5, ..., 10 ETC1, 12 ETC2 RGBA
    uint32_t reserved = 0;
};
static_assert(sizeof(CrunchTextureInfo) == 40, "the information record has 40 bytes");

class CrunchKit
{
public:
    virtual ~CrunchKit() = default;
    virtual bool GetTextureInfo(const void* data, uint32_t size, CrunchTextureInfo& info) = 0;
    // Null on failure.
    virtual void* BeginUnpack(const void* data, uint32_t size) = 0;
    virtual bool UnpackLevel(void* context, void** faceDestinations, uint32_t faceCount, uint32_t destinationSize, uint32_t rowPitch, uint32_t level) = 0;
    virtual bool EndUnpack(void* context) = 0;
};

CrunchKit& GetCrunchKit();
// Null restores the default kit, which fails every call.
void SetCrunchKit(CrunchKit* kit);
