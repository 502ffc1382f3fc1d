/*
 * Builds starting inputs for four fuzz targets under one root folder. Every seed begins with
 * selector bytes and goes on with a payload: patterned blocks, a stored object stream or an
 * encoded picture. For textures and billboards a live object is filled in, stored in both byte
 * orders and destroyed, and each stream is written twice, with and without the checked bit. The
 * leading bytes are a contract with the code that reads the seeds, so their layout has to change
 * on both sides together.
 */
#include "Runtime/Graphics/GraphicsFuzzSeeds.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>
#include <jpeglib.h>

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/BillboardAsset.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/CustomRenderTexture.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureArrays.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// No encoder of these formats exists here: blocks of a repeating pattern, sized for a
// 16 x 16 image, one seed per source format the target picks from.
void WriteTextureDecompressionSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Graphics", "TextureDecompressionFuzz");
    for (uint8_t source = 0; source < 22; ++source)
    {
        // Four header bytes come before the blocks. The last one cycles through 0 to 4, so source
        // 7 gives 7, 15, 15, 2.
        FuzzSeedBytes bytes = {source, 15, 15, uint8_t(source % 5)};
        // 256 bytes fill the sixteen 4 x 4 blocks of a 16 x 16 image at 16 bytes each; 8-byte
        // blocks need half. As 29 is odd, the low byte takes each of its 256 values once and the
        // source only shifts the start: source 3 gives 3, 32, 61.
        for (int index = 0; index < 256; ++index)
            bytes.push_back(uint8_t(index * 29 + source));
        seeds.Add("format-" + FuzzSeedFolder::Number(source), bytes);
    }
}

// The first byte: bits 0-2 the class, bit 3 the checked read, bit 7 big-endian data.
void WriteTextureReadSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Graphics", "TextureReadFuzz");
    // The limits go into the caps object before the first texture is created, and nothing in this
    // function puts the old values back.
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.maxTextureSize = 2048;
    caps.maxTextureArraySlices = 64;
    caps.maxCubeMapSize = 2048;
    // Ends the life of the texture: the pointer must not be used after the call. One object yields
    // four seeds, two byte orders times two read modes.
    const auto add = [&](const char* name, uint8_t kind, Object& texture) {
        for (bool bigEndian : {false, true})
        {
            const FuzzSeedBytes stream = StoredObjectBytes(texture, bigEndian);
            for (bool checked : {false, true})
            {
                // kind has to stay below 8, or it would run into the checked bit. Kind 4, read
                // checked from big-endian data, gives 4 | 8 | 0x80 = 0x8C.
                FuzzSeedBytes bytes = {uint8_t(kind | (checked ? 8 : 0) | (bigEndian ? 0x80 : 0))};
                bytes.insert(bytes.end(), stream.begin(), stream.end());
                seeds.Add(std::string(name) + (checked ? "-checked" : "-stream") + (bigEndian ? "-big-endian" : ""), bytes);
            }
        }
        Object::DestroyPersistentAware(&texture);
    };
    Texture2D* plain = NewObject<Texture2D>();
    plain->ResetToDefaults();
    plain->InitializeStorage(8, 4, 4, kTex2DCreateMips);
    add("texture2d-rgba32-mips", 0, *plain);
    Texture2D* compressed = NewObject<Texture2D>();
    compressed->ResetToDefaults();
    // Format 10 has 8-byte blocks of 4 x 4 pixels, so 8 x 8 is four blocks, 32 bytes.
    compressed->InitializeStorage(8, 8, 10, 0);
    add("texture2d-dxt1", 0, *compressed);
    Cubemap* cube = NewObject<Cubemap>();
    cube->ResetToDefaults();
    cube->InitializeStorage(4, 4, 4, 0);
    add("cubemap", 1, *cube);
    Texture2DArray* array = NewObject<Texture2DArray>();
    array->ResetToDefaults();
    array->Create(4, 4, 3, 4, true);
    add("texture2darray", 2, *array);
    CubemapArray* cubeArray = NewObject<CubemapArray>();
    cubeArray->ResetToDefaults();
    cubeArray->InitializeStorage(4, 4, 2, 4, false);
    add("cubemaparray", 3, *cubeArray);
    Texture3D* volume = NewObject<Texture3D>();
    volume->ResetToDefaults();
    volume->InitializeStorage(4, 4, 4, 4, true);
    add("texture3d", 4, *volume);
    RenderTexture* target = NewObject<RenderTexture>();
    target->ResetToDefaults();
    target->SetWidth(64);
    target->SetHeight(32);
    add("rendertexture", 5, *target);
    CustomRenderTexture* custom = NewObject<CustomRenderTexture>();
    custom->ResetToDefaults();
    custom->m_UpdateZoneSpace = custom->m_CurrentUpdateZoneSpace = 1;
    // Zone 0 keeps the values resize gave it and zone 1 is changed below, so the record holds both
    // sorts.
    custom->m_UpdateZones.resize(2);
    custom->m_UpdateZones[1].passIndex = 2;
    custom->m_UpdateZones[1].needSwap = true;
    custom->m_DoubleBuffered = true;
    custom->m_WrapUpdateZones = true;
    add("customrendertexture", 6, *custom);
}

// The first byte picks the decoder (bit 0: 0 PNG, 1 JPEG) and the target format; PNG
// files come from the engine's encoder, the JPEG from the library's compressor.
void WriteImageDecoderSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Graphics", "ImageDecoderFuzz");
    for (TextureFormat format : {kTexFormatRGB24, kTexFormatRGBA32})
    {
        Image image(8, 6, format);
        // x counts bytes, not pixels: a row is 24 bytes in RGB24 and 32 in RGBA32. The sums wrap
        // at 256.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < image.GetRowBytes(); ++x)
                image.GetRowPtr(y)[x] = uint8_t(x * 17 + y * 5);
        std::vector<uint8_t> png;
        EncodeImageToPNG(image, png);
        // Even selectors leave bit 0 clear for PNG, and the shift by one names targets 0, 1 and 2.
        for (uint8_t selector : {0, 2, 4})
        {
            FuzzSeedBytes bytes = {selector};
            bytes.insert(bytes.end(), png.begin(), png.end());
            seeds.Add("png-" + FuzzSeedFolder::Number(format) + "-target-" + FuzzSeedFolder::Number(selector >> 1), bytes);
        }
    }
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error handler must be in place before jpeg_create_compress, which can already report
    // through it. The library's standard handler ends the process on a fatal error, so the calls
    // below have no failure path.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 the library allocates the output and replaces it as it grows;
    // both variables are final only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 16;
    info.image_height = 16;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults are derived from in_color_space, so it has to be set before this call.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(16 * 3);
    // jpeg_write_scanlines advances next_scanline, which ends the loop and also varies the pattern
    // from row to row.
    while (info.next_scanline < info.image_height)
    {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = uint8_t(i * 11 + info.next_scanline * 13);
        JSAMPROW rowPointer = row.data();
        jpeg_write_scanlines(&info, &rowPointer, 1);
    }
    jpeg_finish_compress(&info);
    const FuzzSeedBytes jpeg(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    // The output buffer comes from malloc and belongs to the caller; jpeg_destroy_compress does
    // not release it. The bytes were copied into jpeg before.
    free(buffer);
    for (uint8_t selector : {1, 3, 5})
    {
        FuzzSeedBytes bytes = {selector};
        bytes.insert(bytes.end(), jpeg.begin(), jpeg.end());
        seeds.Add("jpeg-target-" + FuzzSeedFolder::Number(selector >> 1), bytes);
    }
}

// The first byte: bit 3 the checked read, bit 7 big-endian data. A quad of two views, and
// a shape with no indices.
void WriteBillboardReadSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Graphics", "BillboardReadFuzz");
    // The texture version without a class in the low bits: a checked big-endian seed begins with
    // 0x88. The asset is destroyed at the end, and references into it, such as shape below, end
    // with it.
    const auto add = [&](const char* name, BillboardAsset& asset) {
        for (bool bigEndian : {false, true})
        {
            const FuzzSeedBytes stream = StoredObjectBytes(asset, bigEndian);
            for (bool checked : {false, true})
            {
                FuzzSeedBytes bytes = {uint8_t((checked ? 8 : 0) | (bigEndian ? 0x80 : 0))};
                bytes.insert(bytes.end(), stream.begin(), stream.end());
                seeds.Add(std::string(name) + (checked ? "-checked" : "-stream") + (bigEndian ? "-big-endian" : ""), bytes);
            }
        }
        Object::DestroyPersistentAware(&asset);
    };
    BillboardAsset* quad = NewObject<BillboardAsset>();
    SharedBillboardData& shape = quad->EditData();
    shape.width = 2.0f;
    shape.height = 3.0f;
    shape.bottom = 0.5f;
    for (const Vector2f& corner : {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)})
        shape.vertices.push_back(corner);
    // Two triangles that share the diagonal from corner 0 to corner 2.
    for (uint16_t index : {0, 1, 2, 0, 2, 3})
        shape.indices.push_back(index);
    shape.imageTexCoords.push_back(Vector4f(0, 0, 0.5f, 1));
    // The last two components are negative here, so the stream carries negative floats too.
    shape.imageTexCoords.push_back(Vector4f(0.5f, 0, -0.5f, -1));
    add("quad-two-views", *quad);
    BillboardAsset* empty = NewObject<BillboardAsset>();
    empty->EditData().vertices.push_back(Vector2f(0.5f, 0.5f));
    add("corner-without-indices", *empty);
}
}  // namespace

void WriteGraphicsFuzzSeeds(const std::filesystem::path& root)
{
    WriteBillboardReadSeeds(root);
    WriteTextureDecompressionSeeds(root);
    WriteTextureReadSeeds(root);
    WriteImageDecoderSeeds(root);
}
