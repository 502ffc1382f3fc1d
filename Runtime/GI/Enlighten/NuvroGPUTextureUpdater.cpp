/*
 * Creates and destroys the kit-side texture objects and maps texture formats to the codes the kit
 * expects. Both classes are built by placement new in kit memory, so they must end through
 * Release, which runs the destructor and returns the memory to the kit. A texture owns its
 * updater, while the updater only points at its texels.
 */
#include "Runtime/GI/Enlighten/NuvroGPUTextureUpdater.h"

#include <new>

#include "Platform/GIKit/GIKitBase.h"
#include "Runtime/Graphics/TextureFormat.h"

NuvroGPUTextureUpdater* NuvroGPUTextureUpdater::Create(int32_t kitFormat, int32_t rowPitch, int32_t width, int32_t height, void* texels, int32_t colorSpace,
                                                       int32_t outputIndex)
{
    void* memory = Geo::GeoAlloc(sizeof(NuvroGPUTextureUpdater), alignof(NuvroGPUTextureUpdater), "NuvroGPUTextureUpdater");
    if (memory == nullptr)
        return nullptr;
    return new (memory) NuvroGPUTextureUpdater(kitFormat, rowPitch, width, height, texels, colorSpace, outputIndex);
}

void NuvroGPUTextureUpdater::Release()
{
    this->~NuvroGPUTextureUpdater();
    Geo::GeoFree(this, "NuvroGPUTextureUpdater this");
}

int32_t NuvroGPUTextureUpdater::KitFormatFor(int32_t outputIndex, int32_t irradianceTextureFormat)
{
    // Both conditions are needed: the directionality output ignores the irradiance texture format.
    if (outputIndex == kOutputIrradiance && irradianceTextureFormat == kTexFormatRGB9e5Float)
        return Enlighten::kGpuTextureFormatRGB9E5;
    return Enlighten::kGpuTextureFormatRGBA8;
}

int32_t NuvroGPUTextureUpdater::IrradianceOutputFormatFor(int32_t irradianceKitFormat)
{
    // Any code other than RGB9E5 is treated as RGBM.
    return irradianceKitFormat == Enlighten::kGpuTextureFormatRGB9E5 ? Enlighten::kIrradianceOutputRGB9E5 : Enlighten::kIrradianceOutputRGBM;
}

NuvroGPUTexture* NuvroGPUTexture::Create(NuvroGPUTextureUpdater* updater)
{
    void* memory = Geo::GeoAlloc(sizeof(NuvroGPUTexture), alignof(NuvroGPUTexture), "NuvroGPUTexture");
    if (memory == nullptr)
    {
        // The updater is consumed even on failure, so a caller can nest the two Create calls
        // without leaking. If the inner one returned null, the texture is still made and has no
        // updater.
        if (updater != nullptr)
            updater->Release();
        return nullptr;
    }
    return new (memory) NuvroGPUTexture(updater);
}

void NuvroGPUTexture::Release()
{
    // The updater goes first, while the memory holding its pointer is still valid.
    if (m_Updater != nullptr)
        m_Updater->Release();
    m_Updater = nullptr;
    this->~NuvroGPUTexture();
    Geo::GeoFree(this, "NuvroGPUTexture");
}
