#pragma once
// Cubemap: a Texture2D whose CPU image holds six square faces, each with its own mip
// chain (face i at i x the image size), uploaded to the device as one cube texture with
// clamped wrap modes. It also keeps the six 2D textures it was assembled from; they are
// stored and remapped, and nothing reads their pixels at run time.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/dynamic_array.h"

class Cubemap : public Texture2D
{
public:
    typedef Texture2D Super;

    Cubemap(MemLabelId label, int creationMode);

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    // The Texture2D fields, then "m_SourceTextures" (a vector of PPtr<Texture2D>).
    NUVRO_DECLARE_FIELD_TRANSFERS;

    TextureDimension GetDimension() const override { return kTexDimCUBE; }
    // Square faces only; non-power-of-two sizes need the device's support. Always 6 images.
    bool InitializeStorage(int width, int height, TextureFormat format, uint32_t creationFlags, int imageCount = 6, int mipCount = -1,
                           intptr_t nativeTexture = 0, int dimension = kTexDimCUBE) override;
    void UploadToDevice() override;
    void RebuildMipChain() override;
    void FillAsyncUploadDesc(TextureUploadRequest& request) override;

    dynamic_array<PPtr<Texture2D>>& GetSourceTextures() { return m_SourceTextures; }

private:
    dynamic_array<PPtr<Texture2D>> m_SourceTextures;
};

void RegisterCubemapClass();
