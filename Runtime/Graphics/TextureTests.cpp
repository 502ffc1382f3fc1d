/*
 * Checks the texture classes from outside, through counted device calls, the last upload, captured
 * log messages and values read back. Tests that need objects or a device use the fixture, while
 * those on plain TEST work on values and serialized bytes alone. Crunched input is built in memory
 * for a test codec. Texture settings are written to bytes and read both by a reader guided by a
 * type tree and by one that relies on field order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/CrunchKit/TestCrunchCodec.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/CrunchDecompression.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/SparseTexture.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

TEST_F(TextureTest, SettersApplyOnlyChanges)
{
    TestTexture* texture = Make<TestTexture>();
    EXPECT_TRUE(texture->GetTextureID().IsValid());
    m_Device.ClearCalls();
    texture->SetFilterMode(1);  // the default
    EXPECT_EQ(m_Device.CountCalls("SetTextureParams"), 0);
    texture->SetWrapMode(1);
    EXPECT_EQ(m_Device.CountCalls("SetTextureParams"), 1);
    texture->SetWrapMode(1);  // U, V and W already 1
    EXPECT_EQ(m_Device.CountCalls("SetTextureParams"), 1);
    // Changes V without going through a setter, and so without a device call, to show that
    // SetWrapMode compares all three axes and not U alone.
    texture->GetSettingsForLoading().m_WrapV = 0;
    texture->SetWrapMode(1);  // U = 1 but V = 0: all three set and applied
    EXPECT_EQ(m_Device.CountCalls("SetTextureParams"), 2);
    EXPECT_EQ(texture->GetSettings().m_WrapV, 1);
    texture->SetMipBias(0.0f);
    texture->SetAnisoLevel(1);
    texture->SetColorSpace(0);
    EXPECT_EQ(m_Device.CountCalls("SetTextureParams"), 2);
    // 5 is stored as 1, and as that differs from the current 0 the settings are applied once more.
    texture->SetColorSpace(5);
    EXPECT_EQ(texture->GetColorSpace(), 1);
    EXPECT_EQ(m_Device.CountCalls("SetTextureParams"), 3);
}

TEST_F(TextureTest, AnisotropicModesSetTheGlobalLimits)
{
    struct Case { int mode; int minimum, maximum; };
    // The order matters: a mode equal to the current one does nothing, so each row must differ
    // from the one before it. The last row leaves mode 1, which the repeated call below relies on.
    const Case cases[] = {{0, 1, 1}, {2, 9, 16}, {1, 1, 16}};
    Make<TestTexture>();
    for (const Case& c : cases)
    {
        m_Device.ClearCalls();
        Texture::SetAnisoFilteringMode(c.mode);
        int minimum = 0, maximum = 0;
        GetUserAnisoLimits(minimum, maximum);
        EXPECT_EQ(minimum, c.minimum) << c.mode;
        EXPECT_EQ(maximum, c.maximum) << c.mode;
        EXPECT_EQ(m_Device.CountCalls("SetTextureParams"), 1) << "every texture re-applies";
    }
    m_Device.ClearCalls();
    Texture::SetAnisoFilteringMode(1);
    EXPECT_EQ(m_Device.CountCalls("SetTextureParams"), 0);
    LogCapture capture;
    SetUserAnisoLimits(0, 17);
    EXPECT_TRUE(capture.Contains("gUserMinAniso < 1"));
    EXPECT_TRUE(capture.Contains("gUserMaxAniso > 16"));
    int minimum = 0, maximum = 0;
    GetUserAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 0);  // reported, and stored as given
    EXPECT_EQ(maximum, 17);
    SetUserAnisoLimits(1, 16);
}

TEST_F(TextureTest, MasterTextureLimitReloadsTexturesWithMips)
{
    TestTexture* withMips = Make<TestTexture>();
    TestTexture* single = Make<TestTexture>();
    // The limit matters only to a texture with more than one mip, so single, left at its default
    // count, must see no reload.
    withMips->SetMipCount(7);
    Texture::SetMasterTextureLimit(0, true);  // unchanged: nothing
    EXPECT_EQ(withMips->unloads, 0);
    Texture::SetMasterTextureLimit(2, true);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 2);
    EXPECT_EQ(withMips->unloads, 1);
    EXPECT_EQ(withMips->uploads, 1);
    EXPECT_EQ(single->unloads, 0);
    EXPECT_EQ(single->uploads, 0);
    Texture::SetMasterTextureLimit(0, false);
}

TEST_F(TextureTest, TextureIDMapKeepsTheFirstEntry)
{
    TestTexture* first = Make<TestTexture>();
    TestTexture* second = Make<TestTexture>();
    const TextureID id(4242);
    Texture::AddTextureIDMapping(id, first);
    Texture::AddTextureIDMapping(id, second);
    EXPECT_EQ(Texture::FindTextureByID(id), first);
    Texture::RemoveTextureIDMapping(id);
    EXPECT_EQ(Texture::FindTextureByID(id), nullptr);
    // Destruction frees the texture's own id and removes its entry.
    Texture::AddTextureIDMapping(first->GetTextureID(), first);
    const TextureID own = first->GetTextureID();
    Object::DestroyPersistentAware(first);
    // first was made first and so is the front entry; left in, it would be destroyed again in
    // TearDown.
    m_Created.erase(m_Created.begin());
    EXPECT_EQ(Texture::FindTextureByID(own), nullptr);
}

TEST_F(TextureTest, AsyncUploadWithoutRequest)
{
    TestTexture* texture = Make<TestTexture>();
    EXPECT_FALSE(texture->UploadFromAsyncLoad());  // no streamed data
    EXPECT_FALSE(texture->StartAsyncUpload(0, 0));
    texture->GetStreamData().path = "archive:/data.resS";
    LogCapture capture;
    EXPECT_FALSE(texture->UploadFromAsyncLoad());
    EXPECT_TRUE(capture.Contains("No texture data available. Please mark the texture readable or don't instantiate it."));
    EXPECT_EQ(capture.Records()[0].instanceID, texture->GetInstanceID());
    EXPECT_EQ(Texture::FindTextureByID(texture->GetTextureID()), texture);
    // The packed sampler word: mips, aniso, dimension, usage, filter and wraps.
    texture->SetMipCount(3);
    texture->SetWrapMode(2);
    // Usage is 0 and adds no term. With 3 mips, aniso 1, dimension 2, filter 1 and wraps 2 the
    // word is 0x54408103. The wraps start two bits apart.
    EXPECT_EQ(texture->GetPackedUploadSettings(), 3u | (1u << 8) | (2u << 14) | (1u << 22) | (2u << 25) | (2u << 27) | (2u << 29));
}

TEST(TextureDecodeValues, ByUsageMode)
{
    struct Case { int mode; bool sRGBInLinear; bool linear; float x, y, z, w; };
    // With both flags set, mode 1 gives 2 to the power 2.2 = 4.594794, and mode 2 gives 5 to the
    // power 2.2 = 34.493244 with y = 2.2. Mode 4 keeps its plain 2 even then, and modes 3 and 12
    // give the neutral 1, 1, 0, 0.
    const Case cases[] = {
        {0, false, false, 1, 1, 0, 0},          {1, false, false, 2, 1, 0, 0}, {1, true, true, 4.594794f, 1, 0, 0},
        {2, false, false, 5, 1, 0, 1},          {2, true, true, 34.493244f, 2.2f, 0, 1}, {9, false, false, 5, 1, 0, 1},
        {4, true, true, 2, 1, -1, 0},           {3, false, false, 1, 1, 0, 0}, {12, true, true, 1, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        const TextureDecodeValues v = GetTextureDecodeValuesDefault(c.mode, c.sRGBInLinear, c.linear);
        EXPECT_NEAR(v.x, c.x, 1e-5f) << c.mode;
        EXPECT_EQ(v.y, c.y) << c.mode;
        EXPECT_EQ(v.z, c.z) << c.mode;
        EXPECT_EQ(v.w, c.w) << c.mode;
    }
    EXPECT_EQ(GetTextureDecodeValuesForTexture(nullptr, 1.0f).x, 1.0f);
}

TEST_F(TextureTest, Upload2DFallsBackToOneTexel)
{
    // 512 exceeds this limit, so the request below is replaced by a single texel and still returns
    // true.
    GetGraphicsCaps().maxTextureSize = 256;
    std::vector<uint8_t> pixels(512 * 512 * 4, 7);
    Texture2DUploadRequest request;
    request.texture = TextureID(9);
    request.data = pixels.data();
    request.dataSize = pixels.size();
    request.width = request.height = 512;
    request.format = 4;
    EXPECT_TRUE(UploadTexture2DData(request));
    // These four bytes come from the fallback, not from pixels, which holds only 7s; the format
    // changes with them from 4 to 5.
    EXPECT_EQ(m_Device.lastData, (std::vector<uint8_t>{255, 128, 128, 255}));
    EXPECT_EQ(m_Device.lastFormat, GetGraphicsFormat(5, false));
    EXPECT_EQ(m_Device.lastWidth, 1);

    // A request that fits; sRGB wanted for a format without an sRGB form uploads linear.
    request.width = request.height = 16;
    request.dataSize = 16 * 16;
    request.format = 1;
    request.colorSpace = 1;
    EXPECT_TRUE(UploadTexture2DData(request));
    EXPECT_EQ(m_Device.lastFormat, 54);
    EXPECT_EQ(m_Device.lastWidth, 16);
    request.format = 4;
    EXPECT_TRUE(UploadTexture2DData(request));
    EXPECT_EQ(m_Device.lastFormat, 4);
}

namespace
{
// Builds a container of nine 32-bit words followed by the levels, each level filled with fill +
// level so a test can tell which one it got back.
std::vector<uint8_t> CrunchContainer(uint32_t width, uint32_t height, uint32_t levels, uint32_t userWord, uint32_t format, uint8_t fill)
{
    const uint32_t bytesPerBlock = format == 0 || format == 10 ? 8 : 16;
    const uint32_t header[9] = {TestCrunchCodec::kMagic, width, height, levels, 1, bytesPerBlock, userWord, 0, format};
    std::vector<uint8_t> data(reinterpret_cast<const uint8_t*>(header), reinterpret_cast<const uint8_t*>(header) + sizeof(header));
    for (uint32_t level = 0; level < levels; ++level)
    {
        // The size stops at 1 and partial blocks round up: at 8 x 8 with 16-byte blocks the levels
        // take 64, 16, 16 and 16 bytes, since 2 x 2 and 1 x 1 still need a whole block.
        const uint32_t w = std::max(width >> level, 1u), h = std::max(height >> level, 1u);
        data.insert(data.end(), size_t((w + 3) / 4) * ((h + 3) / 4) * bytesPerBlock, uint8_t(fill + level));
    }
    return data;
}
}

TEST_F(TextureTest, CrunchGlue)
{
    struct Case { uint32_t userWord; uint32_t format; bool failEnd; const char* message; };
    const Case failures[] = {
        {0, 2, false, "The texture could not be loaded because it has been encoded with an older version of Crunch."},
        {1, 2, true, "Failed crunch end."},
    };
    TestCrunchCodec codec;
    SetCrunchKit(&codec);
    for (const Case& c : failures)
    {
        codec.failEnd = c.failEnd;
        const std::vector<uint8_t> data = CrunchContainer(8, 8, 1, c.userWord, c.format, 1);
        // size and format are both input and output: a successful call replaces them, as the 48
        // and 47 below show, so each attempt gets its own variables.
        uint32_t size = uint32_t(data.size());
        TextureFormat format = 29;
        LogCapture capture;
        EXPECT_EQ(DecompressCrunchedTexture(data.data(), size, format, 1, 8, 8, 1, kMemTempAlloc, 0), nullptr);
        EXPECT_TRUE(capture.Contains(c.message)) << c.message;
        EXPECT_EQ(codec.openContexts, 0);
    }
    // The last case left this set, and the decompression below would fail with it.
    codec.failEnd = false;
    // Crunch format 12 becomes ETC2 RGBA; the chain of 8 x 8 starting at mip 1 is 4 x 4 + 2 x 2 + 1 x 1.
    const std::vector<uint8_t> data = CrunchContainer(8, 8, 4, 1, 12, 10);
    uint32_t size = uint32_t(data.size());
    TextureFormat format = 65;
    // The last argument skips one mip, so three of the four levels are unpacked. The buffer
    // belongs to the caller, who frees it with the same label.
    uint8_t* unpacked = DecompressCrunchedTexture(data.data(), size, format, 4, 8, 8, 1, kMemTempAlloc, 1);
    ASSERT_NE(unpacked, nullptr);
    EXPECT_EQ(format, 47);
    EXPECT_EQ(size, 48u);
    // With fill 10 the first byte of mip 1 is 11, mip 2 starts at byte 16 with 12, and byte 47 is
    // the last of mip 3, which holds 13.
    EXPECT_EQ(unpacked[0], 11);
    EXPECT_EQ(unpacked[16], 12);
    EXPECT_EQ(unpacked[47], 13);
    NUVRO_FREE(kMemTempAlloc, unpacked);

    // Without a kit the upload reports its own message.
    SetCrunchKit(nullptr);
    LogCapture capture;
    Texture2DUploadRequest request;
    request.data = data.data();
    request.dataSize = data.size();
    request.width = request.height = 4;
    request.format = 28;
    EXPECT_FALSE(UploadTexture2DData(request));
    EXPECT_TRUE(capture.Contains("Failed getting crunch texture info."));
    EXPECT_TRUE(capture.Contains("Failed to decompress Crunch texture data (size 4x4 format 28 mips 1)"));
}

TEST_F(TextureTest, SparseTexture)
{
    SparseTexture* sparse = Make<SparseTexture>();
    EXPECT_EQ(sparse->GetDataWidth(), 0);
    EXPECT_EQ(sparse->GetDataHeight(), 0);
    EXPECT_EQ(sparse->GetDimension(), kTexDim2D);
    EXPECT_EQ(sparse->GetFormat(), 5);
    ImageReference image;
    EXPECT_FALSE(sparse->ExtractImage(image, 0));

    // The stream form keeps the colour space normalised.
    for (auto [stored, expected] : {std::pair{7, 1}, std::pair{-3, 0}})
    {
        // The writes must follow the order and widths in which ReadFromStream reads. Align pads
        // after the single byte, so the integers start where the reader expects them.
        StreamWriteTransfer writer;
        writer.Write<int32_t>(0);  // empty name
        writer.Write<int32_t>(4);
        writer.Write<uint8_t>(0);
        writer.Align();
        // The colour space is the fifth value, and the last six are the settings, starting with
        // filter mode 2. Integer 0 in the mip bias place has the same bits as 0.0f.
        for (int32_t v : {16, 8, 1, 4, stored, 2, 1, 0, 1, 1, 1})
            writer.Write<int32_t>(v);
        StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
        sparse->ReadFromStream(reader);
        EXPECT_EQ(sparse->GetColorSpace(), expected);
        EXPECT_EQ(sparse->GetDataWidth(), 16);
        EXPECT_EQ(sparse->GetFormat(), 4);
        EXPECT_EQ(sparse->GetSettings().m_FilterMode, 2);
    }
    m_Device.ClearCalls();
    Object::DestroyPersistentAware(sparse);
    m_Created.clear();
    EXPECT_EQ(m_Device.CountCalls("DeleteTexture"), 0);
    SparseTexture* created = Make<SparseTexture>();
    // Setting the flag is enough for destruction to delete the device texture; without it, as
    // above, no DeleteTexture is sent.
    created->SetDeviceTextureCreated(true);
    Object::DestroyPersistentAware(created);
    m_Created.clear();
    EXPECT_EQ(m_Device.CountCalls("DeleteTexture"), 1);
}

namespace
{
// Version-1 settings: one m_WrapMode, or none.
void DescribeOldSettings(TypeTree& tree, bool withWrapMode)
{
    TypeTreeTransfer build(tree, 0);
    build.BeginField("Base", "Holder", nullptr, 0);
    build.BeginField("m_TextureSettings", "GLTextureSettings", nullptr, 0);
    // The version is set while the settings field is open and marks the layout with a single wrap
    // mode, or none, instead of one for each axis.
    build.SetVersion(1);
    // The order of these fields fixes their place in the data: bytes 0, 4 and 8, with the wrap
    // mode at 12.
    build.TransferBasic("m_FilterMode", "int", nullptr, 4);
    build.TransferBasic("m_Aniso", "int", nullptr, 4);
    build.TransferBasic("m_MipBias", "float", nullptr, 4);
    if (withWrapMode)
        build.TransferBasic("m_WrapMode", "int", nullptr, 4);
    build.EndField();
    build.EndField();
}

// start is a copy that the read changes and returns, so a field the tree does not describe keeps
// the value it had in start, unless the settings derive it from another field.
GLTextureSettings CheckedReadSettings(const TypeTree& tree, const dynamic_array<uint8_t>& bytes, int options, GLTextureSettings start)
{
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, bytes.size(), options);
    transfer.BeginField("Base", "Holder", nullptr, false);
    start.TransferCheckedRead(transfer, "m_TextureSettings");
    transfer.EndField();
    EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    transfer.GetCachedReader().End();
    return start;
}
}

TEST(GLTextureSettings, OldDataWithOneWrapMode)
{
    TypeTree withWrap;
    DescribeOldSettings(withWrap, true);
    StreamWriteTransfer writer;
    writer.Write<int32_t>(2);
    writer.Write<int32_t>(3);
    writer.Write<float>(0.5f);
    writer.Write<int32_t>(1);
    // The temporary array lives until the whole call has returned, which is as long as the reader
    // needs it.
    const GLTextureSettings read = CheckedReadSettings(withWrap, dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end()), 0, GLTextureSettings());
    EXPECT_EQ(read.m_FilterMode, 2);
    EXPECT_EQ(read.m_MipBias, 0.5f);
    EXPECT_EQ(read.m_WrapU, 1);
    EXPECT_EQ(read.m_WrapV, 1);
    EXPECT_EQ(read.m_WrapW, 1);

    TypeTree without;
    DescribeOldSettings(without, false);
    StreamWriteTransfer shorter;
    shorter.Write<int32_t>(1);
    shorter.Write<int32_t>(1);
    shorter.Write<float>(0.0f);
    GLTextureSettings start;
    // Data without a wrap mode leaves U as it is, and V and W then copy it: 2 from start reaches
    // both.
    start.m_WrapU = 2;
    const GLTextureSettings kept = CheckedReadSettings(without, dynamic_array<uint8_t>(shorter.GetData().begin(), shorter.GetData().end()), 0, start);
    EXPECT_EQ(kept.m_WrapV, 2);
    EXPECT_EQ(kept.m_WrapW, 2);
}

TEST(GLTextureSettings, CurrentFormInBothByteOrders)
{
    GLTextureSettings settings;
    settings.m_FilterMode = 2;
    settings.m_Aniso = 4;
    settings.m_MipBias = -1.25f;
    // The three wrap modes differ, so exchanging two of them in a read or write would fail the
    // comparison.
    settings.m_WrapU = 1;
    settings.m_WrapV = 2;
    settings.m_WrapW = 3;
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "Holder", nullptr, 0);
        settings.TransferTypeTree(build, "m_TextureSettings");
        build.EndField();
    }
    EXPECT_EQ(tree.Root().FirstChild().GetNode().m_Version, 2);
    EXPECT_EQ(tree.Root().FirstChild().GetChildCount(), 6);
    // Writer and both readers get the same options, because a swap on one side only would reverse
    // the four bytes of each value.
    for (int options : {0, static_cast<int>(kSwapEndianess)})
    {
        StreamWriteTransfer writer(options);
        settings.TransferWrite(writer);
        ASSERT_EQ(writer.GetData().size(), 24u);
        const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
        EXPECT_EQ(CheckedReadSettings(tree, bytes, options, GLTextureSettings()), settings) << options;
        StreamReadTransfer reader(bytes.data(), bytes.size(), options);
        GLTextureSettings fast;
        // This read has no tree to guide it and depends on the exact order of TransferWrite.
        fast.TransferFastRead(reader);
        EXPECT_EQ(fast, settings) << options;
    }
    GLTextureSettings wild;
    wild.m_FilterMode = 7;
    wild.m_WrapU = -1;
    wild.m_WrapW = 9;
    // Values are moved to the nearer end of their range, 0 to 2 for the filter and 0 to 3 for the
    // wraps: 7 becomes 2, -1 becomes 0 and 9 becomes 3.
    wild.CheckConsistency();
    EXPECT_EQ(wild.m_FilterMode, 2);
    EXPECT_EQ(wild.m_WrapU, 0);
    EXPECT_EQ(wild.m_WrapW, 3);
    EXPECT_TRUE(IsImageDataKeptByOptions(0));
    EXPECT_FALSE(IsImageDataKeptByOptions(0x1000000));
}
