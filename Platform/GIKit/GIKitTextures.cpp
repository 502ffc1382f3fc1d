/*
 * Allocates an image object through GeoAlloc and fills it from a stream, replacing what it held
 * before. The object is freed only through Release, since its memory came from GeoAlloc and the
 * destructor has to be called by hand.
 */
#include "Platform/GIKit/GIKitTextures.h"

#include <new>

#include "Platform/GIKit/GIKitBase.h"

namespace Geo
{
GeoRGBXTexture* GeoRGBXTexture::Create()
{
    void* memory = GeoAlloc(sizeof(GeoRGBXTexture), alignof(GeoRGBXTexture), "GeoRGBXTexture");
    return memory != nullptr ? new (memory) GeoRGBXTexture() : nullptr;
}

void GeoRGBXTexture::Release()
{
    this->~GeoRGBXTexture();
    GeoFree(this, "GeoRGBXTexture");
}

GeoRGBXTexture::~GeoRGBXTexture()
{
    FreeTexels();
}

void GeoRGBXTexture::FreeTexels()
{
    GeoFree(m_Texels, "GeoRGBXTexture texels");
    m_Texels = nullptr;
    m_Width = m_Height = 0;
}

bool GeoRGBXTexture::Read(IGeoInputStream& stream, int32_t /*platform*/)
{
    FreeTexels();
    int32_t size[2] = {0, 0};
    if (stream.Read(size, 4, 2) != 2 || size[0] < 0 || size[1] < 0 || size[0] > kMaxSide || size[1] > kMaxSide)
        return false;
    uint64_t bytes = uint64_t(size[0]) * uint64_t(size[1]) * 4;
    if (!HasBytesAhead(stream, bytes))
        return false;
    if (bytes != 0)
    {
        m_Texels = static_cast<uint8_t*>(GeoAlloc(size_t(bytes), 16, "GeoRGBXTexture texels"));
        if (m_Texels == nullptr || stream.Read(m_Texels, 1, size_t(bytes)) != bytes)
        {
            FreeTexels();
            return false;
        }
    }
    // The size is set last, so a read that fails earlier leaves a 0 x 0 image with no texels.
    m_Width = size[0];
    m_Height = size[1];
    return stream.IsOk();
}
}
