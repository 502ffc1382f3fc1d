#pragma once
// Textures the kit reads and writes.
//
// GeoRGBXTexture: a small 8-bit RGBX image the kit reads from a stream:
//   int32 width, int32 height, then width x height texels of 4 bytes.
// IGpuTexture / IGpuTextureUpdater: the texture memory a system's solved output goes to.
// The engine implements them; the kit asks where the memory is, its row pitch and its
// format, writes 4-byte texels into it and notifies the updater.

#include <cstdint>

#include "Platform/GIKit/GIKitStream.h"
#include "Platform/GIKit/GIKitTypes.h"

namespace Enlighten
{
// Texel formats of solved output; both have 4 bytes per texel.
enum GpuTextureFormat : int32_t
{
    kGpuTextureFormatRGBA8 = 3,   // 8-bit RGBA: irradiance as RGBM (RGB x A x kRGBMRange), directionality as is
    kGpuTextureFormatRGB9E5 = 11, // shared-exponent RGB (Platform/Base/RGB9e5.h)
};
inline constexpr float kRGBMRange = 5.0f;

// The output formats of a system's irradiance, given when its solution space is made.
enum IrradianceOutputFormat : int32_t
{
    kIrradianceOutputRGB9E5 = 5,
    kIrradianceOutputRGBM = 6,
};

class IGpuTextureUpdater : public Geo::IGeoReleasable
{
public:
    virtual void* GetTextureData(int32_t faceOrSlice) = 0;
    virtual int32_t GetRowPitch() = 0;
    virtual int32_t GetSlicePitch() = 0;
    // Answers above 1 take the cube-map path.
    virtual int32_t GetNumFaces() = 0;
    virtual void OnOutputWritten() = 0;
    virtual void OnOutputCommitted() = 0;
    virtual void OnMarkedForWriting() = 0;
    virtual void OnOutputDiscarded() = 0;
    virtual bool IsFormat(int32_t format) = 0;

protected:
    ~IGpuTextureUpdater() override = default;
};

class IGpuTexture : public Geo::IGeoReleasable
{
public:
    virtual IGpuTextureUpdater* GetTextureUpdater() = 0;

protected:
    ~IGpuTexture() override = default;
};
}

namespace Geo
{
class GeoRGBXTexture : public IGeoReleasable
{
public:
    static GeoRGBXTexture* Create();
    // Reads the image; platform -1 is the running platform. False (and the texture empty)
    // when the stream does not hold a whole image of a supported size.
    bool Read(IGeoInputStream& stream, int32_t platform);
    void Release() override;

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    const uint8_t* GetTexels() const { return m_Texels; }

    static constexpr int32_t kMaxSide = 16384;

private:
    GeoRGBXTexture() = default;
    ~GeoRGBXTexture() override;
    void FreeTexels();

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    uint8_t* m_Texels = nullptr;
};
}
