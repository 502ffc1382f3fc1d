// Feeds bytes to the stored-form readers of the texture classes, then uploads what was
// read to a device that reads every byte it is given and writes the texture back: any
// input must give a texture or an empty one, never a read past its data.
//
// First byte: bits 0-2 pick the class (% 7: Texture2D, Cubemap, Texture2DArray,
// CubemapArray, Texture3D, RenderTexture, CustomRenderTexture), bit 3 the checked read against the class's own tree instead
// of the stream read, bit 7 big-endian data.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/CustomRenderTexture.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureArrays.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
// Touches every byte of each upload, so an upload past the texture's data shows up.
class ReadingDevice : public RecordingGfxDevice
{
public:
    void UploadTexture2D(TextureID, TextureDimension, const uint8_t* data, size_t size, int, int, GraphicsFormat, int, uint32_t) override { Touch(data, size); }
    void UploadTextureCube(TextureID, const uint8_t* data, size_t faceSize, int, GraphicsFormat, int, uint32_t) override { Touch(data, faceSize * 6); }
    void UploadTexture3D(TextureID, const uint8_t* data, size_t size, int, int, int, GraphicsFormat, int, uint32_t) override { Touch(data, size); }
    void UploadTexture2DArray(TextureID, const uint8_t* data, size_t elementSize, int, int, int depth, GraphicsFormat, int, uint32_t) override
    {
        Touch(data, elementSize * size_t(depth));
    }
    void UploadTextureCubeArray(TextureID, const uint8_t* data, size_t elementSize, int, int cubeCount, GraphicsFormat, int, uint32_t) override
    {
        Touch(data, elementSize * size_t(cubeCount) * 6);
    }

private:
    void Touch(const uint8_t* data, size_t size)
    {
        if (data == nullptr)
            return;
        for (size_t i = 0; i < size; ++i)
            m_Sink = uint8_t(m_Sink + data[i]);
    }
    volatile uint8_t m_Sink = 0;
};

void RegisterTextureClasses()
{
    RegisterTextureClass();
    RegisterTexture2DClass();
    RegisterCubemapClass();
    RegisterTextureArrayClasses();
    RegisterRenderTextureClass();
    RegisterCustomRenderTextureClass();
}

ReadingDevice& SetUp()
{
    static ReadingDevice* device = [] {
        InitializeObjectModelForFuzzing(&RegisterTextureClasses);
        Texture::InitializeClass();
        ResetGraphicsCaps();
        GetGraphicsCaps().maxTextureSize = 2048;
        GetGraphicsCaps().maxTextureArraySlices = 64;
        GetGraphicsCaps().maxCubeMapSize = 2048;
        InstallGraphicsFormatServices(GetGfxDeviceServices());
        ReadingDevice* made = new ReadingDevice();
        SetGfxDevice(made);
        return made;
    }();
    return *device;
}

Texture* MakeTexture(int kind)
{
    switch (kind)
    {
        case 0: return NewObject<Texture2D>();
        case 1: return NewObject<Cubemap>();
        case 2: return NewObject<Texture2DArray>();
        case 3: return NewObject<CubemapArray>();
        case 4: return NewObject<Texture3D>();
        case 5: return NewObject<RenderTexture>();
        default: return NewObject<CustomRenderTexture>();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    SetUp();
    const int kind = (data[0] & 7) % 7;
    const bool checked = (data[0] & 8) != 0;
    const int options = (data[0] & 0x80) != 0 ? kSwapEndianess : 0;
    Texture* texture = MakeTexture(kind);
    texture->ResetToDefaults();
    dynamic_array<uint8_t> bytes(data + 1, data + size, kMemTempAlloc);
    if (checked)
    {
        TypeTree tree;
        BuildTypeTreeForObject(*texture, tree, 0);
        ReadObjectChecked(*texture, tree, bytes, options);
    }
    else
        ReadObjectFromBytes(*texture, bytes, options);
    texture->OnLoaded(kDefaultAwakeFromLoad);
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToBytes(*texture, written, 0);
    Object::DestroyPersistentAware(texture);
    return 0;
}
