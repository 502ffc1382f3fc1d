#pragma once
// The texture objects a system's solved output is written through. The updater describes
// a block of CPU texel memory that the runtime manager owns (where it is, its row pitch,
// its kit format); the kit writes its output there and the manager uploads it to engine
// textures itself, so the update notifications do nothing. Releasing an updater never
// frees the texel memory.

#include <cstdint>

#include "Platform/GIKit/GIKitTextures.h"

class NuvroGPUTextureUpdater : public Enlighten::IGpuTextureUpdater
{
public:
    enum Output : int32_t
    {
        kOutputIrradiance = 0,
        kOutputDirectionality = 1,
    };

    // Kit allocation; null when it fails.
    static NuvroGPUTextureUpdater* Create(int32_t kitFormat, int32_t rowPitch, int32_t width, int32_t height, void* texels, int32_t colorSpace,
                                          int32_t outputIndex);

    void Release() override;
    void* GetTextureData(int32_t /*faceOrSlice*/) override { return m_Texels; }
    int32_t GetRowPitch() override { return m_RowPitch; }
    int32_t GetSlicePitch() override { return 0; }
    int32_t GetNumFaces() override { return 1; }
    void OnOutputWritten() override {}
    void OnOutputCommitted() override {}
    void OnMarkedForWriting() override {}
    void OnOutputDiscarded() override {}
    bool IsFormat(int32_t format) override { return format == m_KitFormat; }

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetColorSpace() const { return m_ColorSpace; }
    int32_t GetOutputIndex() const { return m_OutputIndex; }

    // The kit format of an output: irradiance is 11 (shared exponent) when the engine's
    // irradiance texture format is RGB9e5 and 3 (8-bit RGBA) otherwise; directionality is
    // always 3.
    static int32_t KitFormatFor(int32_t outputIndex, int32_t irradianceTextureFormat);
    // The irradiance output format the solution space is made with for a kit format.
    static int32_t IrradianceOutputFormatFor(int32_t irradianceKitFormat);

private:
    NuvroGPUTextureUpdater(int32_t kitFormat, int32_t rowPitch, int32_t width, int32_t height, void* texels, int32_t colorSpace, int32_t outputIndex)
        : m_KitFormat(kitFormat), m_RowPitch(rowPitch), m_Width(width), m_Height(height), m_Texels(texels), m_ColorSpace(colorSpace), m_OutputIndex(outputIndex)
    {
    }
    ~NuvroGPUTextureUpdater() override = default;

    int32_t m_KitFormat;
    int32_t m_RowPitch;
    int32_t m_Width;
    int32_t m_Height;
    void* m_Texels;
    int32_t m_ColorSpace;
    int32_t m_OutputIndex;
};

// A thin texture object that owns one updater and releases it with itself.
class NuvroGPUTexture : public Enlighten::IGpuTexture
{
public:
    // Takes the updater; null (and the updater released) when allocation fails.
    static NuvroGPUTexture* Create(NuvroGPUTextureUpdater* updater);

    void Release() override;
    Enlighten::IGpuTextureUpdater* GetTextureUpdater() override { return m_Updater; }

private:
    explicit NuvroGPUTexture(NuvroGPUTextureUpdater* updater) : m_Updater(updater) {}
    ~NuvroGPUTexture() override = default;

    NuvroGPUTextureUpdater* m_Updater;
};
