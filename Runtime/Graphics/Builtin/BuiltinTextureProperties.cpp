/*
 * Builds the dither-mask textures, reads out what a texture binding needs and writes the engine's
 * built-in textures into the device's parameters. The pattern bytes are computed once and copied
 * into a 2D mask and, where supported, a 3D one; file statics point to both until
 * ReleaseDitherMaskTextures. BindBuiltinTextureProperties takes the ids as they are at that
 * moment, so it has to run after the textures are created, and again after they are remade.
 */
#include "Runtime/Graphics/Builtin/BuiltinTextureProperties.h"

#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureArrays.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/TextureProperty.h"

namespace
{
// Order in which texels join a dither pattern (9: never in the lower half).
const uint8_t kDitherOrder[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};

struct DitherPatterns
{
    uint8_t bytes[kDitherMaskBytes];
    DitherPatterns()
    {
        // Each i writes pattern i and its complement 15 - i from the same comparison. For i = 3
        // the texels of order 0, 1 and 2 (places 0, 10 and 8) are 255 in pattern 3, and the other
        // 13 are 255 in pattern 12. An order of 9 is above every i, so those texels are set only
        // in patterns 8 to 15.
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 16; ++j)
            {
                bytes[16 * i + j] = kDitherOrder[j] < i ? 255 : 0;
                bytes[16 * (15 - i) + j] = kDitherOrder[j] >= i ? 255 : 0;
            }
    }
};

constexpr uint32_t kBuiltinHideFlags = 61;
Texture2D* s_DitherMask2D = nullptr;
Texture3D* s_DitherMask3D = nullptr;

// Id 0 and, below, dimension 0 stand for a missing texture, such as the 3D mask where 3D textures
// are unsupported.
template<typename T>
uint32_t IdOf(const T* texture)
{
    return texture != nullptr ? texture->GetTextureID().m_ID : 0;
}
template<typename T>
int DimensionOf(const T* texture)
{
    return texture != nullptr ? int(texture->GetDimension()) : 0;
}

void PointFilter(Texture& texture)
{
    GLTextureSettings& settings = texture.GetSettingsForLoading();
    settings.m_FilterMode = 0;
    settings.m_Aniso = 0;
    texture.ApplySettings();
}
}  // namespace

void GetTextureBindingInfo(TextureBindingInfo& out, const Texture* texture, bool useRawID)
{
    // The other fields keep what the caller had in them, so a reused record has to be judged by
    // its id first.
    if (texture == nullptr)
    {
        out.textureID = 0;
        return;
    }
    out.textureID = useRawID ? texture->GetStoredTextureID().m_ID : texture->GetTextureID().m_ID;
    out.dimension = texture->GetDimension();
    out.xrUsage = texture->GetXRUsage();
    out.boundMultisampled = texture->IsBoundMultisampled();
    texture->GetTexelSize(out.texelSizeX, out.texelSizeY);
    out.width = float(useRawID ? texture->GetGPUWidth() : texture->GetDataWidth());
    out.height = float(useRawID ? texture->GetGPUHeight() : texture->GetDataHeight());
    const TextureDecodeValues decode = GetTextureDecodeValuesForTexture(texture, 1.0f);
    out.decodeValues[0] = decode.x;
    out.decodeValues[1] = decode.y;
    out.decodeValues[2] = decode.z;
    out.decodeValues[3] = decode.w;
}

const uint8_t* GetDitherMaskPatterns()
{
    static const DitherPatterns patterns;
    return patterns.bytes;
}

Texture3D* CreateTexture3DFromCode(int loadMode, MemLabelId label)
{
    Texture3D* texture = NewObject<Texture3D>(label);
    texture->ResetToDefaults();
    texture->OnLoaded(loadMode);
    return texture;
}

void CreateDitherMaskTextures(bool supports3D)
{
    Texture2D* mask2D = CreateTexture2DObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    mask2D->SetHideFlags(kBuiltinHideFlags);
    // The patterns are stacked in one column, pattern k from row 4 k on, so the 256 mask bytes fit
    // as a single block.
    mask2D->InitializeStorage(4, 4 * kDitherMaskPatternCount, kTexFormatAlpha8, 0, 1);
    mask2D->SetName("NuvroDitherMask2D");
    PointFilter(*mask2D);
    // The bytes are written directly into the image data, so that data must first be this
    // texture's own. The upload comes after the copy because it has to carry the written bytes.
    mask2D->UnshareImageData();
    if (mask2D->GetImageDataRecord() != nullptr && mask2D->GetImageDataRecord()->GetData() != nullptr)
        std::memcpy(mask2D->GetImageDataRecord()->GetData(), GetDitherMaskPatterns(), kDitherMaskBytes);

    if (supports3D)
    {
        Texture3D* mask3D = CreateTexture3DFromCode(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        mask3D->SetHideFlags(kBuiltinHideFlags);
        // Pattern k is depth slice k here, 16 bytes each, so the same block of bytes serves both
        // textures.
        mask3D->InitializeStorage(4, 4, kDitherMaskPatternCount, kTexFormatAlpha8, false);
        mask3D->SetName("NuvroDitherMask3D");
        PointFilter(*mask3D);
        if (mask3D->GetWritableImageData() != nullptr && mask3D->GetDataSize() >= uint64_t(kDitherMaskBytes))
            std::memcpy(mask3D->GetWritableImageData(), GetDitherMaskPatterns(), kDitherMaskBytes);
        mask3D->UploadToDevice();
        s_DitherMask3D = mask3D;
    }
    mask2D->UploadToDevice();
    s_DitherMask2D = mask2D;
}

Texture2D* GetDitherMask2D() { return s_DitherMask2D; }
Texture3D* GetDitherMask3D() { return s_DitherMask3D; }

// Drops the pointers only; the texture objects are not destroyed here.
void ReleaseDitherMaskTextures()
{
    s_DitherMask2D = nullptr;
    s_DitherMask3D = nullptr;
}

void BindBuiltinTextureProperties()
{
    if (!HasGfxDevice())
        return;
    const BuiltinTextureSet& builtins = GetBuiltinTextureSet();
    struct Binding
    {
        uint32_t id;
        int dimension;
    };
    const auto of = [](const Texture* texture) { return Binding{IdOf(texture), DimensionOf(texture)}; };
    // The position in this list is the property index: entries 18 and 19, for instance, are the 3D
    // and the 2D dither mask. An entry inserted in the middle would shift all later properties.
    const Binding bindings[] = {
        of(builtins.white), of(builtins.black), of(builtins.red), of(builtins.grey), of(builtins.grey), of(builtins.linearGrey),
        of(builtins.linearGrey), of(builtins.grayscaleRamp), of(builtins.grayscaleRamp), of(builtins.normalMap), of(builtins.blackCube),
        of(builtins.black), of(builtins.black), of(builtins.black), of(builtins.white), of(builtins.black), of(builtins.black),
        of(builtins.black), of(s_DitherMask3D), of(s_DitherMask2D), of(builtins.randomRotation), of(builtins.nhxRoughness),
        of(builtins.blackCube),
    };
    static_assert(sizeof(bindings) / sizeof(bindings[0]) == 23, "built-in texture properties 0 to 22 are bound");
    BuiltinShaderParams& params = GetGfxDevice().GetBuiltinParams();
    params.changed = true;
    for (int index = 0; index < 23; ++index)
    {
        // A device entry holds the first six fields of a texture property record.
        static_assert(sizeof(BuiltinTextureEntry) <= sizeof(TexturePropertyValue), "a device entry is a texture property record's head");
        TexturePropertyValue record;
        // Assign takes a full record, so the shorter device entry is copied into the head of one,
        // changed there and copied back. Starting from the entry keeps whatever Assign leaves
        // untouched.
        std::memcpy(static_cast<void*>(&record), &params.textures[index], sizeof(BuiltinTextureEntry));
        TextureProperty::Assign(record, bindings[index].id, bindings[index].dimension, 0, 0, int32_t(FastPropertyName::kBuiltinTextureBits | uint32_t(index)));
        std::memcpy(&params.textures[index], &record, sizeof(BuiltinTextureEntry));
    }
}
