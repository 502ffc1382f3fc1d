#pragma once
// Cubemap: a Texture2D whose CPU image holds six square faces, each with its own mip
// chain (face i at i x the image size), uploaded to the device as one cube texture with
// clamped wrap modes.

#include "Runtime/Graphics/Texture2D.h"

class Cubemap : public Texture2D
{
public:
    Cubemap(MemLabelId label, int creationMode);

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    TextureDimension GetDimension() const override { return kTexDimCUBE; }
    // Square faces only; non-power-of-two sizes need the device's support. Always 6 images.
    bool InitializeStorage(int width, int height, TextureFormat format, uint32_t creationFlags, int imageCount = 6, int mipCount = -1,
                           intptr_t nativeTexture = 0, int dimension = kTexDimCUBE) override;
    void UploadToDevice() override;
    void RebuildMipChain() override;
    void FillAsyncUploadDesc(TextureUploadRequest& request) const override;
};

void RegisterCubemapClass();
