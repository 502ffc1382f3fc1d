/*
 * Creates the Texture2D for a GI texture type, configured and filled with zeroes.
 * GetGITextureTypeSettings turns the type into a row of settings, and BuildSystemTexture applies
 * that row to a new object, clears its pixels and uploads them. Storage has to exist before the
 * pixels can be cleared, and a failure there destroys the object again.
 */
#include "Runtime/GI/Enlighten/GISystemTextures.h"

#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// This is the graphics format number used for the capability query; the same format has texture
// format number 22 in the table below.
constexpr int32_t kGraphicsFormatRGB9e5 = 73;
constexpr uint32_t kHideAndDontSave = 61;
constexpr int kWrapClamp = 1;
constexpr int kFilterPoint = 0;
}

// The values follow the field order of GITextureTypeSettings: suffix, texture format, lightmap
// format, colour space, creation flags, point filter, handled.
GITextureTypeSettings GetGITextureTypeSettings(int32_t type)
{
    switch (type)
    {
        case kGITextureCharting: return {" Charting", 4, 0, 1, 0, true, true};
        case kGITextureAlbedo: return {" Albedo", 4, 0, 1, 0, true, true};
        case kGITextureEmissive: return {" Emissive fp16", 17, 0, 0, 0, true, true};
        case kGITextureIrradiance:
            // Where the device cannot sample RGB9e5, irradiance is stored as RGBM in texture
            // format 4, and lightmap format 9 records that encoding on the texture.
            if (GetGraphicsCaps().IsFormatSupported(kGraphicsFormatRGB9e5, 0, 0))
                return {" Irradiance RGB9e5", 22, 0, 0, 0, false, true};
            return {" Irradiance RGBM", 4, 9, 0, 0, false, true};
        case kGITextureDirectionality: return {" Realtime Directionality", 4, 0, 0, 0, false, true};
        case kGITextureBaked: return {" Baked", 4, 2, 1, 32, false, true};
        case kGITextureBakedDirectional: return {" Baked Dir", 4, 0, 1, 32, false, true};
        case kGITextureInputWorkspace: return {" Input Workspace", 4, 0, 1, 0, true, true};
        case kGITextureBakedAlbedo: return {" Baked Albedo", 5, 0, 1, 0, true, true};
        case kGITextureBakedEmissive: return {" Baked Emissive fp16", 17, 0, 0, 0, true, true};
        case kGITextureBakedCharting: return {" Baked Charting", 4, 0, 1, 0, true, true};
        case kGITextureBakedTexelValidity: return {" Baked Texel Validity", 4, 0, 1, 0, true, true};
        case kGITextureBakedUVOverlap: return {" Baked UV Overlap", 4, 0, 1, 0, true, true};
        case kGITextureBakedLightmapCulling: return {" Baked Lightmap Culling", 4, 0, 1, 0, true, true};
        // Still gives usable settings, so an unknown type yields a plain texture; only handled
        // tells the caller about it.
        default: return {"", 4, 0, 1, 0, false, false};
    }
}

Texture2D* BuildSystemTexture(int32_t width, int32_t height, int32_t type, const MemLabelId* label)
{
    const GITextureTypeSettings settings = GetGITextureTypeSettings(type);
    // Reports the type and carries on with the default settings.
    if (!settings.handled)
        ErrorString("Explicitly handle all the GI texture types in BuildSystemTexture.");
    const core::string name = FormatString("Nuvro GI (%dx%d)%s", width, height, settings.suffix);

    Texture2D* texture = NewObject<Texture2D>(label != nullptr ? *label : kMemBaseObject);
    texture->ResetToDefaults();
    texture->SetHideFlags(kHideAndDontSave);
    // Adds the external flag to the type's own flags when the caller brings a label, so a baked
    // type keeps its 32.
    const uint32_t flags = settings.creationFlags | (label != nullptr ? uint32_t(kTex2DCreateExternal) : 0u);
    if (!texture->InitializeStorage(width, height, settings.textureFormat, flags, 1, 1, 0))
    {
        // The object already exists at this point and would leak if only null were returned.
        Object::DestroyPersistentAware(texture);
        return nullptr;
    }
    texture->SetName(name.c_str());
    texture->SetUsageMode(settings.lightmapFormat);
    texture->SetWrapMode(kWrapClamp);
    texture->SetColorSpace(settings.colorSpace);
    if (settings.pointFilter)
        texture->SetFilterMode(kFilterPoint);
    // Gives the texture its own copy of the pixels first, so the clearing below cannot change data
    // shared with another texture.
    texture->UnshareImageData();
    if (const SharedTextureData* data = texture->GetImageDataRecord())
        std::memset(data->GetData(), 0, size_t(data->GetBufferSize()));
    // Comes after the clearing, so that zeroes are what gets uploaded.
    texture->Apply(false, false);
    return texture;
}
