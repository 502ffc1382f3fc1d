/*
 * Tests 2D textures and cubemaps from creation through pixel access, upload and storage in
 * streams. Textures are made through InitializeStorage, and the results are read back from the
 * texture or from m_Device, the fixture's device, which counts calls by name and remembers the
 * last upload and read. Failure paths open a LogCapture before the call and then look for the
 * message text. Graphics capabilities are shared state, so a test that depends on non-power-of-two
 * support sets it before making its textures. Stream tests write an object to bytes, sometimes
 * alter them, and load a second object from the result.
 */
#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/MemoryTestSupport.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
class Texture2DTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        // Fixes the limit that the creation test relies on: 16384 is accepted there and 16385
        // refused.
        GetGraphicsCaps().maxTextureSize = 16384;
        // Once-only messages stay remembered between tests; without clearing them, a text logged
        // earlier could be missing from a later capture.
        ClearLogMessageOnceSet();
    }
    // Makes a texture with one image. A mipCount of -1 leaves the chain to the flags: 100 x 60
    // gets 7 levels with kTex2DCreateMips and 1 without. A failed creation is recorded, but the
    // pointer is still returned.
    Texture2D* MakeTexture(int width, int height, TextureFormat format, uint32_t flags, int mipCount = -1)
    {
        Texture2D* texture = Make<Texture2D>();
        texture->ResetToDefaults();
        EXPECT_TRUE(texture->InitializeStorage(width, height, format, flags, 1, mipCount));
        return texture;
    }
};

TEST_F(Texture2DTest, CreationChecksSizeAndFormat)
{
    struct Case
    {
        int width, height;
        TextureFormat format;
        const char* message;
    };
    const Case cases[] = {
        {16385, 4, 4, "Texture has out of range width / height"},
        {-1, 4, 4, "Texture has out of range width / height"},
        {4, 4, 0, "Invalid texture format (0) for Texture2D"},
        {4, 4, 35, "Invalid texture format (35) for Texture2D"},
        {4, 4, 60, "Invalid texture format (60) for Texture2D"},
    };
    for (const Case& c : cases)
    {
        // A valid 8 x 8 texture comes first, so that the refused second call has storage to leave
        // alone.
        Texture2D* texture = MakeTexture(8, 8, 4, 0);
        LogCapture capture;
        EXPECT_FALSE(texture->InitializeStorage(c.width, c.height, c.format, 0, 1, -1));
        EXPECT_TRUE(capture.Contains(c.message)) << c.message;
        // The previous storage stays.
        EXPECT_EQ(texture->GetDataWidth(), 8);
        // An assertion rather than an expectation, because the next line dereferences the record.
        ASSERT_NE(texture->GetImageDataRecord(), nullptr);
        EXPECT_EQ(texture->GetImageDataRecord()->GetWidth(), 8);
    }
    // The limit itself is still accepted. kTex2DCreateNoFill spares writing the fill pattern over
    // storage of this size.
    Texture2D* largest = Make<Texture2D>();
    EXPECT_TRUE(largest->InitializeStorage(16384, 16384, 10, kTex2DCreateNoFill, 1, -1));
}

TEST_F(Texture2DTest, MipCountsAndStoredFormat)
{
    // The longer side sets the length of the chain: 100, 50, 25, 12, 6, 3, 1 makes 7 levels.
    EXPECT_EQ(MakeTexture(100, 60, 4, kTex2DCreateMips)->CountMipmaps(), 7);
    EXPECT_EQ(MakeTexture(100, 60, 4, 0)->CountMipmaps(), 1);
    // A request beyond the chain is clamped to the full chain.
    EXPECT_EQ(MakeTexture(256, 256, 4, kTex2DCreateMips, 12)->CountMipmaps(), 9);
    EXPECT_EQ(MakeTexture(256, 256, 4, kTex2DCreateMips, 3)->CountMipmaps(), 3);

    // With the crunched flag the stored format differs from the requested one, and the complete
    // size is 0 because it is not worked out from the dimensions.
    Texture2D* crunched = MakeTexture(64, 64, 10, kTex2DCreateCrunched);
    EXPECT_EQ(crunched->GetStoredFormat(), 28);
    EXPECT_EQ(crunched->GetCompleteImageSize(), 0);

    // 4 x 4 RGBA32 with its chain: 64 + 16 + 4 bytes.
    EXPECT_EQ(MakeTexture(4, 4, 4, kTex2DCreateMips)->GetCompleteImageSize(), 84);
}

TEST_F(Texture2DTest, NewPixelsAreFilledUnlessAsked)
{
    const std::vector<uint8_t> filled = MakeTexture(2, 2, 4, 0)->GetRawTextureData();
    ASSERT_EQ(filled.size(), 16u);
    for (uint8_t byte : filled)
        EXPECT_EQ(byte, 0xCD);
    // Only the size is compared, since the content of unfilled memory is not defined.
    Texture2D* unfilled = MakeTexture(2, 2, 4, kTex2DCreateNoFill);
    EXPECT_EQ(unfilled->GetRawTextureData().size(), 16u);
}

TEST_F(Texture2DTest, DeviceSizeFollowsNonPowerOfTwoSupport)
{
    // At this support level, only the texture with mips is rounded up to powers of two, 100 to 128
    // and 60 to 64; the one without keeps its size.
    GetGraphicsCaps().npotSupport = 1;
    Texture2D* plain = MakeTexture(100, 60, 4, 0);
    EXPECT_EQ(plain->GetGPUWidth(), 100);
    EXPECT_EQ(plain->GetGPUHeight(), 60);
    Texture2D* mipped = MakeTexture(100, 60, 4, kTex2DCreateMips);
    EXPECT_EQ(mipped->GetGPUWidth(), 128);
    EXPECT_EQ(mipped->GetGPUHeight(), 64);
    mipped->Apply(false, false);
    // The scaled image goes to the main texture, the unscaled one to the second.
    EXPECT_EQ(m_Device.CountCalls("UploadTexture2D"), 2);
    EXPECT_TRUE(mipped->HasUnscaledTexture());

    // Here 30 becomes 32, which is the next multiple of the 4-pixel DXT block as well as the next
    // power of two.
    GetGraphicsCaps().npotSupport = 2;
    Texture2D* dxt = MakeTexture(30, 30, 10, 0);
    EXPECT_EQ(dxt->GetGPUWidth(), 32);
    EXPECT_EQ(dxt->GetGPUHeight(), 32);
}

TEST_F(Texture2DTest, ApplyUploadsAndMayReleaseTheCPUCopy)
{
    Texture2D* texture = MakeTexture(4, 4, 4, kTex2DCreateMips);
    // The other pixels still hold the 0xCD creation fill, which is 205, so a plain average for the
    // first pixel of mip 1 is (255 + 3 * 205) / 4, about 217.
    texture->SetPixel(0, 0, 0, ColorRGBAf(1, 0, 0, 1));
    // The first argument rebuilds the mips before the upload, the second gives up the CPU copy
    // afterwards.
    texture->Apply(true, true);
    EXPECT_EQ(m_Device.lastWidth, 4);
    EXPECT_EQ(m_Device.lastMipCount, 3);
    // Three mips take 64 + 16 + 4 bytes, so index 64 below is the first byte of mip 1.
    ASSERT_GE(m_Device.lastData.size(), 84u);
    // Mip 1 of a 4 x 4 image with one red pixel averages it in: red above 0, below 255.
    EXPECT_GT(m_Device.lastData[64], 0);
    EXPECT_LT(m_Device.lastData[64], 255);
    EXPECT_FALSE(texture->GetIsReadable());
    EXPECT_EQ(texture->GetImageDataRecord(), nullptr);
    EXPECT_TRUE(texture->IsCreatedOnDevice());
    // With the CPU copy gone, the device holds the only pixels. Unloading must leave the device
    // texture alone, as it could not be uploaded again.
    texture->UnloadFromGfxDevice(false);
    EXPECT_TRUE(texture->IsCreatedOnDevice());
    EXPECT_EQ(m_Device.CountCalls("DeleteTexture"), 0);

    LogCapture capture;
    texture->UploadToDevice();
    EXPECT_TRUE(capture.Contains("No texture data available to upload"));
}

TEST_F(Texture2DTest, CompressedMipRebuildIsRefusedButStillUploads)
{
    Texture2D* texture = MakeTexture(8, 8, 10, kTex2DCreateMips);
    // GetRawTextureData returns a copy, so the later comparison would show a change made in place.
    const std::vector<uint8_t> before = texture->GetRawTextureData();
    LogCapture capture;
    texture->RebuildMipChain();
    EXPECT_TRUE(capture.Contains("Rebuilding mipmaps of compressed textures is not supported"));
    EXPECT_EQ(texture->GetRawTextureData(), before);
    // Applied without a mip rebuild, so the chain goes up as it stands and the earlier refusal
    // does not block it.
    texture->Apply(false, false);
    EXPECT_EQ(m_Device.CountCalls("UploadTexture2D"), 1);
}

TEST_F(Texture2DTest, PixelReadsWrapOrClamp)
{
    Texture2D* texture = MakeTexture(4, 1, 4, kTex2DCreateNoFill);
    // Red rises as 0, 0.25, 0.5, 0.75. The expectation compares with the stored pixel 3 instead of
    // 0.75, because eight bits cannot hold 0.75 exactly.
    for (int x = 0; x < 4; ++x)
        texture->SetPixel(0, x, 0, ColorRGBAf(x / 4.0f, 0, 0, 1));
    EXPECT_FLOAT_EQ(texture->GetPixel(0, -1, 0).r, texture->GetPixel(0, 3, 0).r);
    texture->SetWrapMode(kTexWrapClamp);
    EXPECT_FLOAT_EQ(texture->GetPixel(0, -1, 0).r, 0.0f);
    // The corner gives pixel 0 alone, with no share of the 0.25 stored in pixel 1.
    EXPECT_FLOAT_EQ(texture->GetPixelBilinear(0, 0.0f, 0.0f).r, 0.0f);
}

TEST_F(Texture2DTest, PixelAccessErrors)
{
    Texture2D* texture = MakeTexture(4, 4, 4, kTex2DCreateMips);
    ColorRGBAf colors[16];
    {
        LogCapture capture;
        // CountMipmaps() is one past the last valid level, the smallest index that has to fail.
        EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, texture->CountMipmaps(), colors, 0));
        EXPECT_TRUE(capture.Contains("Invalid mip level"));
        EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 0, colors, 1));
        EXPECT_TRUE(capture.Contains("GetPixels called on an undefined image (valid values are 0 - 0"));
        // The zero width returns before any check, so the capture still holds just the two earlier
        // errors.
        texture->SetPixels(0, 0, 0, 4, 16, colors, 0, 0);
        EXPECT_EQ(capture.Records().size(), 2u);
    }
    texture->Apply(false, true);
    LogCapture capture;
    // These calls end at CheckPixelAccess and return the white fallback. That x = 4 lies outside
    // the image makes no difference, as the coordinate is never looked at.
    for (int i = 0; i < 5; ++i)
    {
        const ColorRGBAf white = texture->GetPixel(0, i, 0);
        EXPECT_EQ(white.r, 1.0f);
    }
    // Reported through the once-per-text log with its mode bit.
    ASSERT_FALSE(capture.Records().empty());
    EXPECT_TRUE(capture.Contains("is not readable, the texture memory can not be accessed from scripts"));
    EXPECT_NE(capture.Records()[0].mode & 256, 0);
    // Raw access does not go through CheckPixelAccess and logs a message of its own.
    const std::vector<uint8_t> none = texture->GetRawTextureData();
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(capture.Contains("Texture needs to be marked as Read/Write to be able to GetRawTextureData in player"));
}

// SetPixel makes no unsharing call itself, so this also pins down that ExtractImage hands out a
// view of a private record.
TEST_F(Texture2DTest, SetPixelsUnsharesSharedData)
{
    Texture2D* texture = MakeTexture(2, 2, 4, 0);
    // Takes a second reference, which makes the image shared and forces the write below onto a
    // copy. It is given back by Release at the end.
    SharedTextureData* held = texture->AcquireImageData();
    texture->SetPixel(0, 0, 0, ColorRGBAf(0, 0, 0, 0));
    EXPECT_NE(texture->GetImageDataRecord(), held);
    EXPECT_EQ(held->GetData()[0], 0xCD);
    EXPECT_EQ(texture->GetImageDataRecord()->GetData()[0], 0);
    held->Release();
}

TEST_F(Texture2DTest, ReadPixelsClipsAndChecks)
{
    Texture2D* texture = MakeTexture(128, 4, 4, kTex2DCreateNoFill);
    // Ten of the 100 columns lie left of the source, so 90 are read. They land from column 0 on,
    // which makes pixel 89 the last one the device writes.
    texture->ReadPixels(0, -10, 0, 100, 4, 0, 0, 0);
    EXPECT_EQ(m_Device.lastReadWidth, 90);
    EXPECT_EQ(texture->GetImageDataRecord()->GetData()[89 * 4], 0x7F);

    LogCapture capture;
    texture->ReadPixels(0, 0, 0, -1, 4, 0, 0, 0);
    EXPECT_TRUE(capture.Contains("Negative read pixels rectangle width|height"));
    // Column 128 is the first outside a texture 128 pixels wide; the origin is refused and not
    // clipped.
    texture->ReadPixels(0, 0, 0, 4, 4, 128, 0, 0);
    EXPECT_TRUE(capture.Contains("Trying to read pixels out of bounds"));
}

// Reading the back buffer outside a frame warns and still reads; inside a frame, or from
// a render texture, it reads silently.
TEST_F(Texture2DTest, ReadPixelsFromTheBackBufferOutsideAFrameWarns)
{
    const char* warning = "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.";
    Texture2D* texture = MakeTexture(4, 4, 4, kTex2DCreateNoFill);
    RenderSurfaceBase backBuffer;
    backBuffer.backBuffer = true;
    RenderSurfaceBase offscreen;
    struct Case
    {
        RenderSurfaceBase* target;
        bool insideFrame;
        bool warns;
    };
    const Case cases[] = {
        {&backBuffer, false, true},
        {&backBuffer, true, false},
        {&offscreen, false, false},
    };
    for (const Case& c : cases)
    {
        RenderTargetSetup setup;
        setup.color[0] = c.target;
        setup.colorCount = 1;
        m_Device.SetRenderTargets(setup);
        if (c.insideFrame)
            m_Device.BeginFrame();
        // Reset for each case, so that the 4 found afterwards comes from this read and not from
        // the one before.
        m_Device.lastReadWidth = 0;
        LogCapture capture;
        texture->ReadPixels(0, 0, 0, 4, 4, 0, 0, 0);
        EXPECT_EQ(capture.Contains(warning), c.warns);
        EXPECT_EQ(m_Device.lastReadWidth, 4);
        // Closes the frame again, or the offscreen case that follows would run inside it.
        if (c.insideFrame)
            m_Device.EndFrame();
    }
    // The surfaces are locals of this test, so the device must let go of them before they are
    // destroyed.
    m_Device.SetRenderTargets(RenderTargetSetup());
}

TEST_F(Texture2DTest, GetPixels32ConvertsAndChecksTheBuffer)
{
    // The channel order differs from the RGBA32 output, so red arriving in out[1].r shows that the
    // bytes were converted and not just copied.
    Texture2D* texture = MakeTexture(2, 2, 5, 0);  // ARGB32
    texture->SetPixel(0, 1, 0, ColorRGBAf(1, 0, 0, 1));
    ColorRGBA32 out[4];
    ASSERT_TRUE(texture->GetPixels32(0, out, 4));
    EXPECT_EQ(out[1].r, 255);
    EXPECT_EQ(out[1].g, 0);
    LogCapture capture;
    EXPECT_FALSE(texture->GetPixels32(0, out, 3));
    EXPECT_TRUE(capture.Contains("GetPixels32 failed: insufficent pixel buffer size (3), must be at least 2 x 2"));

    // A 4 x 4 block-compressed texture gives a whole block at its smallest mip.
    Texture2D* etc = MakeTexture(4, 4, 34, kTex2DCreateMips);
    ColorRGBA32 block[16];
    // No picture was encoded into the block, so only success and the buffer check are tested, not
    // the colours.
    EXPECT_TRUE(etc->GetPixels32(2, block, 16));
    EXPECT_FALSE(etc->GetPixels32(2, block, 15));
}

TEST_F(Texture2DTest, StoredFormRoundTripsAndChecksTheByteCount)
{
    Texture2D* texture = MakeTexture(4, 2, 4, kTex2DCreateMips);
    texture->SetColorSpaceNoApply(1);
    texture->SetPixel(0, 3, 1, ColorRGBAf(0, 1, 0, 1));
    StreamWriteTransfer writer;
    texture->WriteToStream(writer);
    std::vector<unsigned char> bytes = writer.GetData();

    Texture2D* copy = Make<Texture2D>();
    StreamReadTransfer reader(bytes.data(), bytes.size());
    copy->ReadFromStream(reader);
    EXPECT_EQ(copy->GetDataWidth(), 4);
    EXPECT_EQ(copy->CountMipmaps(), texture->CountMipmaps());
    EXPECT_EQ(copy->GetColorSpace(), 1);
    EXPECT_EQ(copy->GetRawTextureData(), texture->GetRawTextureData());

    // The byte count sits after the fixed fields; cut it short by one image's worth.
    const int32_t stored = texture->GetCompleteImageSize();
    // Zero doubles as the mark for no match, which the assertion after the loop relies on. The
    // image size in the header has the same value, hence the search for the last match.
    size_t countAt = 0;
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, &stored, 4) == 0)
            countAt = i;  // the last match is the byte count of the image data
    ASSERT_NE(countAt, 0u);
    const int32_t shorter = stored - 4;
    std::memcpy(bytes.data() + countAt, &shorter, 4);
    Texture2D* damaged = Make<Texture2D>();
    LogCapture capture;
    StreamReadTransfer shortReader(bytes.data(), bytes.size());
    damaged->ReadFromStream(shortReader);
    // The mismatch must leave no record at all, not a shortened image, and be reported by a single
    // error.
    EXPECT_EQ(damaged->GetImageDataRecord(), nullptr);
    EXPECT_EQ(capture.CountOfType(kLogTypeError), 1);
}

TEST_F(Texture2DTest, WritingWithoutDataWritesAnEmptyHeader)
{
    Texture2D* texture = Make<Texture2D>();
    texture->ResetToDefaults();
    StreamWriteTransfer writer;
    texture->WriteToStream(writer);
    Texture2D* copy = Make<Texture2D>();
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
    copy->ReadFromStream(reader);
    EXPECT_EQ(copy->GetDataWidth(), 0);
    EXPECT_EQ(copy->CountMipmaps(), 1);
    EXPECT_EQ(copy->GetImageCount(), 0);
    // Loaded, it waits for pixels quietly: nothing to upload is no error.
    LogCapture capture;
    copy->OnLoaded(0);
    EXPECT_EQ(capture.CountOfType(kLogTypeError), 0);
    EXPECT_EQ(0, m_Device.CountCalls("UploadTexture2D"));
}
}

namespace
{
// Relative names and archive paths are kept; absolute paths, drive letters and parent steps are
// dropped, even when the parent step follows the archive prefix.
TEST_F(Texture2DTest, StoredResourcePathsStayInTheDataAndBundleFolders)
{
    struct Case
    {
        const char* path;
        bool kept;
    };
    const Case cases[] = {
        {"sharedassets0.resource", true}, {"archive:/CAB-1/CAB-1.resS", true}, {"/etc/passwd", false},
        {"../outside.resource", false},   {"archive:/../x", false},             {"C:\\x.resource", false},
    };
    for (const Case& c : cases)
    {
        Texture2D* texture = Make<Texture2D>();
        texture->ResetToDefaults();
        texture->SetIsReadable(false);
        texture->GetStreamData().path = c.path;
        StreamWriteTransfer writer;
        texture->WriteToStream(writer);
        Texture2D* copy = Make<Texture2D>();
        // Opened after the writing is done, so a message found here comes from loading. The writer
        // stores the path as given and the reader clears it.
        LogCapture capture;
        StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
        copy->ReadFromStream(reader);
        EXPECT_EQ(copy->GetStreamData().path.empty(), !c.kept) << c.path;
        EXPECT_EQ(capture.Contains("outside the data and bundle folders"), !c.kept) << c.path;
    }
}
}

namespace
{
// Builds on Texture2DTest for its size limit and cleared log set. MakeCube returns a cube without
// storage, so a test calls InitializeStorage itself.
class CubemapTest : public Texture2DTest
{
protected:
    Cubemap* MakeCube() { return Make<Cubemap>(); }
};

TEST_F(CubemapTest, CreationNeedsSquareFacesAndNPOTSupport)
{
    Cubemap* cube = MakeCube();
    {
        LogCapture capture;
        EXPECT_FALSE(cube->InitializeStorage(64, 32, 4, 0));
        EXPECT_TRUE(capture.Contains("Cubemap faces must be square"));
    }
    // At this support level 100 x 100 faces fail with a mip chain but pass without one.
    GetGraphicsCaps().npotSupport = 1;
    {
        LogCapture capture;
        EXPECT_FALSE(cube->InitializeStorage(100, 100, 4, kTex2DCreateMips, 6, 3));
        EXPECT_TRUE(capture.Contains("NPOT Cubemaps are not supported"));
    }
    // One image is asked for, yet the cube reports six, one for each face.
    EXPECT_TRUE(cube->InitializeStorage(100, 100, 4, 0, 1, -1));
    EXPECT_EQ(cube->GetImageCount(), 6);
    EXPECT_EQ(cube->GetDimension(), kTexDimCUBE);
}

TEST_F(CubemapTest, UploadSendsSixFacesClampedAndDropsUnreadableData)
{
    Cubemap* cube = MakeCube();
    ASSERT_TRUE(cube->InitializeStorage(8, 8, 4, kTex2DCreateMips));
    // An unreadable cube gives up its CPU pixels once they are uploaded, while its image count
    // stays at 6.
    cube->SetIsReadable(false);
    cube->UploadToDevice();
    EXPECT_EQ(m_Device.CountCalls("UploadTextureCube"), 1);
    EXPECT_EQ(cube->GetSettings().m_WrapU, kTexWrapClamp);
    EXPECT_EQ(cube->GetSettings().m_WrapW, kTexWrapClamp);
    EXPECT_EQ(cube->GetImageDataRecord(), nullptr);
    EXPECT_EQ(cube->GetImageCount(), 6);

    // Without data (or with other than six images) nothing reaches the device.
    LogCapture capture;
    cube->UploadToDevice();
    EXPECT_TRUE(capture.Contains("GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6"));
    EXPECT_EQ(m_Device.CountCalls("UploadTextureCube"), 1);
}

TEST_F(CubemapTest, MipRebuildRules)
{
    Cubemap* plain = MakeCube();
    ASSERT_TRUE(plain->InitializeStorage(8, 8, 4, 0));
    // This capture stays open for both cubes, so the check for no records has to come before the
    // compressed cube logs its refusal.
    LogCapture capture;
    plain->RebuildMipChain();
    EXPECT_TRUE(capture.Records().empty());
    Cubemap* compressed = MakeCube();
    ASSERT_TRUE(compressed->InitializeStorage(8, 8, 10, kTex2DCreateMips));
    const std::vector<uint8_t> before = compressed->GetRawTextureData();
    compressed->RebuildMipChain();
    EXPECT_TRUE(capture.Contains("Rebuilding mipmaps of compressed textures is not supported"));
    EXPECT_EQ(compressed->GetRawTextureData(), before);
}
}

namespace
{
// Remaps an id to the next one and keeps 0 as 0, so empty references stay empty.
class AddOne : public GenerateIDFunctor
{
public:
    int32_t GenerateID(int32_t instanceID, uint32_t) override { return instanceID != 0 ? instanceID + 1 : 0; }
};
} // namespace

TEST_F(Texture2DTest, CubemapStoresItsSixSourceTexturesAfterTheTextureFields)
{
    Cubemap* cube = Make<Cubemap>();
    cube->ResetToDefaults();
    ASSERT_EQ(6u, cube->GetSourceTextures().size());
    EXPECT_TRUE(cube->GetSourceTextures()[5].IsNull());
    ASSERT_TRUE(cube->InitializeStorage(4, 4, kTexFormatRGBA32, 0));
    // The ids 100, 102 up to 110 are distinct, so swapped faces would show. The gaps keep the
    // remapped 101 from matching any other face's id.
    for (int i = 0; i < 6; ++i)
        cube->GetSourceTextures()[size_t(i)] = PPtr<Texture2D>(100 + 2 * i);

    TypeTree tree;
    BuildTypeTreeForObject(*cube, tree, 0);
    // Walks to the last child of the root, because the source textures must be stored after the
    // fields of the texture itself.
    TypeTreeIterator last = tree.Root().FirstChild();
    while (!last.NextSibling().IsNull())
        last = last.NextSibling();
    EXPECT_STREQ("m_SourceTextures", last.GetName());
    EXPECT_STREQ("vector", last.GetTypeName());
    EXPECT_NE(0u, last.GetNode().m_MetaFlag & 0x4000u);
    // The vector's child is its array node; that node's first child is the length, and the sibling
    // after it is the element type.
    EXPECT_STREQ("PPtr<Texture2D>", last.FirstChild().FirstChild().NextSibling().GetTypeName());

    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*cube, bytes, 0);
    Cubemap* copy = Make<Cubemap>();
    ReadObjectFromBytes(*copy, bytes, 0);
    EXPECT_EQ(110, copy->GetSourceTextures()[5].GetInstanceID());
    Cubemap* checked = Make<Cubemap>();
    // Reads the same bytes a second way, guided by the type tree, so the tree must describe what
    // the writer really stored.
    ASSERT_TRUE(ReadObjectChecked(*checked, tree, bytes));
    EXPECT_EQ(104, checked->GetSourceTextures()[2].GetInstanceID());

    AddOne functor;
    RemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    // Remapping changes the cube in place and therefore comes last, after the stored ids have been
    // compared.
    cube->RemapReferences(remap);
    EXPECT_EQ(101, cube->GetSourceTextures()[0].GetInstanceID());
}

TEST_F(Texture2DTest, AStoredHeaderTheBytesDoNotBackLeavesNoPixelsAndAllocatesNothingOfWhatItNames)
{
    Texture2D* source = MakeTexture(4, 4, kTexFormatRGBA32, 0, 1);
    dynamic_array<uint8_t> stored;
    WriteObjectToBytes(*source, stored, 0);
    // The patch below writes 12 bytes from offset 12, so the stored object has to reach past byte
    // 24.
    ASSERT_GT(stored.size(), 24u);
    // The header after the unnamed texture's fields: width at 12, height at 16, complete
    // image size at 20; 64 pixel bytes are stored.
    const struct { const char* name; int32_t width, height, imageSize; const char* message; } cases[] = {
        {"an image far larger than its bytes", 16384, 16384, 16384 * 16384 * 4, "stores 64 image bytes but its size needs 1073741824"},
        {"an image size below its own chain", 64, 64, 64, "has damaged data"},
    };
    // The first header asks for 16384 * 16384 * 4 = 1073741824 bytes, which still fits int32_t.
    // The second names 64 bytes, matching what is stored, but a 64 x 64 RGBA32 image needs 16384.
    for (const auto& c : cases)
    {
        dynamic_array<uint8_t> bytes = stored;
        const int32_t header[3] = {c.width, c.height, c.imageSize};
        std::memcpy(bytes.data() + 12, header, sizeof(header));
        LogCapture log;
        const size_t before = LiveHeapBytes();
        Texture2D* read = Make<Texture2D>();
        ReadObjectFromBytes(*read, bytes, 0);
        // The allowance of 16 MiB covers the object and its log text but is far below the 1 GiB
        // named by the first header, so allocating before checking would fail here.
        EXPECT_LT(LiveHeapBytes(), before + (size_t(1) << 24)) << c.name;
        EXPECT_TRUE(log.Contains(c.message)) << c.name;
        EXPECT_TRUE(read->GetImageDataRecord() == nullptr || read->GetImageDataRecord()->GetData() == nullptr) << c.name;
        read->UploadToDevice();  // nothing of the header reaches the device
        EXPECT_EQ(0, m_Device.CountCalls("UploadTexture2D")) << c.name;
        // Starts the next case from a count of zero.
        m_Device.ClearCalls();
    }
}

TEST_F(Texture2DTest, ReloadableDataFollowsPixelsReadabilityAndRelease)
{
    struct Case
    {
        const char* name;
        uint32_t creationFlags;
        bool readable, released;
        bool reloadable;
    };
    const Case cases[] = {
        {"readable with pixels", 0, true, false, true},
        {"not readable, pixels dropped, not from a file", 0, false, false, false},
        {"data released by Apply", 0, false, true, false},
        {"external texture", kTex2DCreateExternal, true, false, false},
    };
    for (const Case& c : cases)
    {
        Texture2D* texture = Make<Texture2D>();
        ASSERT_TRUE(texture->InitializeStorage(4, 4, kTexFormatRGBA32, c.creationFlags, 1, 1)) << c.name;
        // Set before Apply, since whether the upload drops the pixels depends on it. The readable
        // cases are not uploaded and keep theirs.
        texture->SetIsReadable(c.readable);
        if (!c.readable)
            texture->Apply(false, c.released);  // uploads; an unreadable texture drops its pixels
        EXPECT_EQ(texture->HasReloadableData(), c.reloadable) << c.name;
    }
    // A volume follows the same rule: nothing to reload before it has storage, and something once
    // it does.
    Texture3D* volume = Make<Texture3D>();
    EXPECT_FALSE(volume->HasReloadableData());
    ASSERT_TRUE(volume->InitializeStorage(2, 2, 2, kTexFormatRGBA32, false));
    EXPECT_TRUE(volume->HasReloadableData());
}
