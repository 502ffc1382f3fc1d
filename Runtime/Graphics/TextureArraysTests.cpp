/*
 * Checks the three pixel-buffer textures against literal byte counts, log messages and upload
 * calls. A shared fixture first fixes the device limits, because the refusal messages quote them.
 * The creation tests compare sizes and fill bytes, then send bad requests to a texture that
 * already has storage and expect its data to stay. Two tests pass a texture through a write stream
 * and a read stream, comparing the copy's pixels in one and its resource path in the other.
 */
#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/TextureArrays.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
class TextureArraysTest : public TextureTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the limits assigned below are the ones in force when the
        // test body starts.
        TextureTest::SetUp();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.maxTextureSize = 16384;
        caps.maxTextureArraySlices = 2048;
        caps.maxCubeMapSize = 16384;
    }
    static bool AllBytes(const PixelBufferTexture& texture, uint8_t value)
    {
        // An empty buffer passes, since the loop never runs; the tests therefore check the data
        // size before calling this.
        for (uint64_t i = 0; i < texture.GetDataSize(); ++i)
            if (texture.GetImageData()[i] != value)
                return false;
        return true;
    }
};

TEST_F(TextureArraysTest, Texture2DArraySizes)
{
    Texture2DArray* array = Make<Texture2DArray>();
    ASSERT_TRUE(array->Create(64, 64, 3, 4, true));
    // A 64x64 slice has seven levels, 4096+1024+256+64+16+4+1 = 5461 pixels; at 4 bytes each that
    // is 21844, and three slices make 65532.
    EXPECT_EQ(array->GetSliceSize(), 21844u);
    EXPECT_EQ(array->GetDataSize(), 65532u);
    EXPECT_TRUE(AllBytes(*array, 0xFF));

    // Refused requests, checked before anything is stored: the old array stays.
    struct Case
    {
        int width, height, depth;
        const char* message;
    };
    // The first row is within the width and slice limits and fails only on the total: one slice
    // with its mips takes 89478484 bytes, so 32 take 2863311488, above 2147483648.
    const Case cases[] = {
        {4096, 4096, 32, "Texture2DArray is too large; only support up to 2GB sizes"},
        {64, 64, 0, "Texture2DArray has out of range depth (got 0 max supported 2048)"},
        {0, 64, 1, "Texture2DArray has out of range width (got 0 max supported 16384)"},
    };
    for (const Case& c : cases)
    {
        // A fresh capture per row keeps a message logged by an earlier row from satisfying this
        // one.
        LogCapture capture;
        EXPECT_FALSE(array->Create(c.width, c.height, c.depth, 4, true));
        EXPECT_TRUE(capture.Contains(c.message)) << c.message;
        EXPECT_EQ(array->GetDataWidth(), 64);
        EXPECT_EQ(array->GetImageCount(), 3);
        EXPECT_EQ(array->GetDataSize(), 65532u);
        EXPECT_EQ(array->GetSliceSize(), 21844u);
    }
}

TEST_F(TextureArraysTest, Texture2DArrayUploadsAndRoundTrips)
{
    Texture2DArray* array = Make<Texture2DArray>();
    ASSERT_TRUE(array->Create(8, 8, 2, 4, true));
    array->Apply(true);
    // Both slices travel in one device call, so the count is 1 and not 2.
    EXPECT_EQ(m_Device.CountCalls("UploadTexture2DArray"), 1);
    EXPECT_TRUE(array->IsCreatedOnDevice());

    StreamWriteTransfer writer;
    array->WriteToStream(writer);
    Texture2DArray* copy = Make<Texture2DArray>();
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
    copy->ReadFromStream(reader);
    EXPECT_EQ(copy->GetDataSize(), array->GetDataSize());
    // The slice size is not among the stored fields, so the copy has to work it out again from its
    // header.
    EXPECT_EQ(copy->GetSliceSize(), array->GetSliceSize());
    EXPECT_EQ(std::memcmp(copy->GetImageData(), array->GetImageData(), size_t(array->GetDataSize())), 0);

    // A non-readable array drops its pixels after upload.
    copy->SetIsReadable(false);
    copy->UploadToDevice();
    EXPECT_EQ(copy->GetImageData(), nullptr);
    // This reports the data size, so zero shows that the size is cleared together with the
    // pointer.
    EXPECT_EQ(copy->GetExtraMemoryBytes(), 0u);
}

TEST_F(TextureArraysTest, CubemapArrayLimitsAndSizes)
{
    CubemapArray* cubes = Make<CubemapArray>();
    {
        LogCapture capture;
        EXPECT_FALSE(cubes->InitializeStorage(4, 4, 0, 4, true));
        // Six slices go to a cube, so 2048 slices allow 2048 / 6 = 341 whole cubes.
        EXPECT_TRUE(capture.Contains("TextureCubeArray has out of range cubemap count (got 0 max supported 341)"));
        EXPECT_FALSE(cubes->InitializeStorage(16385, 16385, 1, 4, false));
        EXPECT_TRUE(capture.Contains("TextureCubeArray has out of range width (got 16385 max supported 16384)"));
    }
    ASSERT_TRUE(cubes->InitializeStorage(4, 4, 2, 4, true));
    EXPECT_EQ(cubes->CountMipmaps(), 3);
    // The levels hold 16+4+1 = 21 pixels, or 84 bytes a face; two cubes have 12 faces, giving
    // 1008.
    EXPECT_EQ(cubes->GetFaceSize(), 84u);
    EXPECT_EQ(cubes->GetDataSize(), 1008u);
    EXPECT_TRUE(AllBytes(*cubes, 0xFF));
    LogCapture capture;
    CubemapArray* flat = Make<CubemapArray>();
    ASSERT_TRUE(flat->InitializeStorage(4, 4, 1, 4, false));
    flat->RebuildMipChain();
    // With a single level there is nothing to rebuild, and the call must pass without logging.
    EXPECT_TRUE(capture.Records().empty());
    cubes->SetIsReadable(false);
    cubes->Apply(false);
    EXPECT_EQ(m_Device.CountCalls("UploadTextureCubeArray"), 1);
    EXPECT_EQ(cubes->GetExtraMemoryBytes(), 0u);
}

TEST_F(TextureArraysTest, Texture3DLimitsAndSizes)
{
    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->InitializeStorage(4, 4, 4, 4, true));
    EXPECT_EQ(volume->CountMipmaps(), 3);
    // All three sizes halve, so the levels hold 64+8+1 = 73 voxels, or 292 bytes.
    EXPECT_EQ(volume->GetDataSize(), 292u);
    // New volumes are filled with 0xCD, unlike the two array types, which start at 0xFF.
    EXPECT_TRUE(AllBytes(*volume, 0xCD));
    EXPECT_EQ(ComputeMipChainSize3D(3, 4, 4, 4, 4) + 4, 296u);

    struct Case
    {
        int width, height, depth;
        TextureFormat format;
        const char* message;
    };
    const Case cases[] = {
        {4096, 1, 1, 4, "Texture3D has out of range width / height / depth (4096x1x1, max allowed 2048)"},
        {4, 4, 4, 10, "Texture3D does not support compressed formats (format 10)"},
        {4, 4, 4, 35, "Invalid texture format (35) for Texture3D"},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        EXPECT_FALSE(volume->InitializeStorage(c.width, c.height, c.depth, c.format, false));
        EXPECT_TRUE(capture.Contains(c.message)) << c.message;
        EXPECT_EQ(volume->GetDataSize(), 292u);
    }

    volume->Apply(true);
    EXPECT_EQ(m_Device.CountCalls("UploadTexture3D"), 1);
    ColorRGBAf level2[1];
    ASSERT_TRUE(volume->GetPixels(2, level2, 1));
    // Level 2 is a single voxel, so one output colour is enough. Averaging equal voxels leaves 205
    // / 255, about 0.804, even after the rebuild in Apply.
    EXPECT_NEAR(level2[0].r, 0xCD / 255.0f, 1e-3f);
    // Three levels are numbered 0 to 2, so 3 is the first one out of range.
    EXPECT_FALSE(volume->GetPixels(3, level2, 1));
}

TEST_F(TextureArraysTest, TypesRegisterWithTheirIds)
{
    struct Case
    {
        const TypeRecord* type;
        const char* name;
        int id;
    };
    const Case cases[] = {{Cubemap::GetTypeStatic(), "Cubemap", 89}, {CubemapArray::GetTypeStatic(), "CubemapArray", 188},
                          {Texture3D::GetTypeStatic(), "Texture3D", 117}, {Texture2DArray::GetTypeStatic(), "Texture2DArray", 187}};
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.type->className, c.name);
        EXPECT_EQ(c.type->persistentTypeID, c.id);
    }
}
}

TEST_F(TextureArraysTest, StoredResourcePathsStayInTheDataAndBundleFolders)
{
    struct Case
    {
        const char* path;
        bool kept;
    };
    // An archive path and a plain relative name are kept; an absolute path is dropped, and so is
    // "a/../../b", which goes down one folder and up two, ending above its start.
    const Case cases[] = {{"archive:/CAB-1/CAB-1.resS", true}, {"sharedassets0.resS", true}, {"/etc/passwd", false}, {"a/../../b", false}};
    for (const Case& c : cases)
    {
        Texture3D* volume = Make<Texture3D>();
        ASSERT_TRUE(volume->InitializeStorage(2, 2, 2, kTexFormatRGBA32, false));
        volume->GetStreamData().path = c.path;
        StreamWriteTransfer writer;
        volume->WriteToStream(writer);
        Texture3D* copy = Make<Texture3D>();
        // Opened after the write, so the message can only come from the read.
        LogCapture capture;
        StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
        copy->ReadFromStream(reader);
        EXPECT_EQ(copy->GetStreamData().path.empty(), !c.kept) << c.path;
        EXPECT_EQ(capture.Contains("Texture3D '' names a resource file outside the data and bundle folders"), !c.kept) << c.path;
    }
}
