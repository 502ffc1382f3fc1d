/*
 * Runs streamed uploads from a file on disk to a device that records its calls, then checks the
 * calls, the bytes received and the log. The fixture writes resource files to a temporary folder
 * and installs a manager that reads as soon as an upload is queued. After the request the read is
 * therefore over, while the device upload waits for OnLoaded, UploadFromAsyncLoad or a time slice.
 * Tests clear the recorded calls just before the step they measure, so creating the texture does
 * not count.
 */
#include "Runtime/Graphics/TextureAsyncUpload.h"

#include <fstream>
#include <string>
#include <vector>

#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/File/LocalFileSystem.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadManager.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/TextureStreamingData.h"

namespace
{
class TextureAsyncUploadTest : public TextureTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, as the lines after it change the device limits and use the
        // device.
        TextureTest::SetUp();
        GetGraphicsCaps().maxTextureSize = 16384;
        CreateGlobalFileSystem();
        m_Folder = TestEnvironment::MakeTempFolder("streamed");
        SetAsyncUploadManager(&m_Manager);
        // As after the player's first frame: the ring's size is known, so reads start as
        // soon as they are queued.
        m_Manager.TimeSlicedUpdate(m_Device, 0, AsyncUploadBufferSettings());
    }
    void TearDown() override
    {
        // The base tear-down runs while the manager is still installed, because the manager must
        // outlive the textures that use it.
        TextureTest::TearDown();
        SetAsyncUploadManager(nullptr);
        DestroyGlobalFileSystem();
    }

    // A file of `padding` bytes, then the bytes.
    std::string WriteResource(const char* name, const std::vector<uint8_t>& bytes, size_t padding)
    {
        const std::string path = m_Folder + "/" + name;
        std::ofstream file(path, std::ios::binary);
        // The padding value 0xEE is 238, which Pixels() never produces, so a read from a wrong
        // offset shows up in the compared bytes.
        const std::string pad(padding, '\xEE');
        file.write(pad.data(), std::streamsize(pad.size()));
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    // Offset and size have to match how the file was written: the offset is the padding given to
    // WriteResource.
    static void Stream(Texture& texture, const std::string& path, uint32_t offset, uint32_t size)
    {
        StreamingInfo& info = texture.GetStreamData();
        info.path = path.c_str();
        info.offset = offset;
        info.size = size;
    }
    // A 4 x 4 RGBA32 texture already on the device, without its CPU copy, whose pixels
    // are now to come from the resource file.
    Texture2D* MakeStreamedTexture(const std::vector<uint8_t>& pixels, const std::string& path)
    {
        Texture2D* texture = Make<Texture2D>();
        texture->ResetToDefaults();
        texture->SetName("streamed");
        EXPECT_TRUE(texture->InitializeStorage(4, 4, kTexFormatRGBA32, 0, 1, 1));
        texture->Apply(false, true);
        Stream(*texture, path, 16, uint32_t(pixels.size()));
        // Drops the calls made while the texture was created and applied, so later counts cover
        // the streamed upload alone.
        m_Device.ClearCalls();
        return texture;
    }

    std::string m_Folder;
    InlineAsyncUploadManager m_Manager;
};

// 4 x 4 pixels of 4 bytes, with values 1, 4, 7 up to 190. No value repeats, so a shifted or
// swapped byte breaks the comparison.
std::vector<uint8_t> Pixels()
{
    std::vector<uint8_t> pixels(64);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 3 + 1);
    return pixels;
}
} // namespace

TEST_F(TextureAsyncUploadTest, StreamedPixelsReachTheDeviceWhenTheTextureLoads)
{
    const std::vector<uint8_t> pixels = Pixels();
    Texture2D* texture = MakeStreamedTexture(pixels, WriteResource("texture.resS", pixels, 16));
    // Queues the upload, and the read completes inside this call. The checks below pin the state
    // in between: pending, with nothing sent to the device.
    texture->ApplyQualitySettings();
    EXPECT_TRUE(texture->HasPendingAsyncUpload());
    EXPECT_FALSE(texture->IsAsyncUploadIdle());  // read, not yet uploaded
    EXPECT_EQ(0, m_Device.CountCalls("UploadTexture2D"));

    texture->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_TRUE(texture->IsAsyncUploadIdle());
    EXPECT_EQ(1, m_Device.CountCalls("UploadTexture2D"));
    // Equal bytes also show that the 16 bytes of padding were left out.
    EXPECT_EQ(pixels, m_Device.lastData);
    EXPECT_EQ(4, m_Device.lastWidth);
    EXPECT_EQ(1, m_Device.CountCalls("SetTextureName"));
}

TEST_F(TextureAsyncUploadTest, FailuresKeepThePreviousDeviceTexture)
{
    const std::vector<uint8_t> pixels = Pixels();
    const std::string good = WriteResource("good.resS", pixels, 16);
    const std::string missing = m_Folder + "/missing.resS";

    // Both failures arise in the read completion, before any device call. The first has no file to
    // read; the second reads its bytes well but cannot unpack them.
    struct Case
    {
        const char* name;
        std::string path;
        bool crunched;
        std::string message;
    };
    const Case cases[] = {
        {"unreadable file", missing, false, "async texture load: failed to load streamed from " + missing + "\n"},
        {"crunched data that does not unpack", good, true, "DoDeCruncherJob failed."},
    };
    for (const Case& c : cases)
    {
        Texture2D* texture = nullptr;
        if (c.crunched)
        {
            texture = Make<Texture2D>();
            texture->ResetToDefaults();
            texture->SetName("streamed");
            // The crunched format alone sends the bytes to the unpacker. The file holds plain
            // counting bytes, which are no crunched data.
            ASSERT_TRUE(texture->InitializeStorage(4, 4, kTexFormatDXT1Crunched, kTex2DCreateNoFill, 1, 1)) << c.name;
            texture->SetIsReadable(false);
            Stream(*texture, c.path, 16, uint32_t(pixels.size()));
            m_Device.ClearCalls();
        }
        else
            texture = MakeStreamedTexture(pixels, c.path);
        LogCapture log;
        // The message is already logged here, as reading and unpacking both take place inside this
        // call.
        texture->ApplyQualitySettings();
        EXPECT_TRUE(log.Contains(c.message.c_str())) << c.name;
        EXPECT_FALSE(texture->UploadFromAsyncLoad()) << c.name;  // the failure, not the data
        // Gives the waiting upload its chance to run. A failed job must pass through without a
        // device call or a second message.
        texture->OnLoaded(kDefaultAwakeFromLoad);
        EXPECT_FALSE(log.Contains("AsyncResourceUpload failed.")) << c.name;
        EXPECT_TRUE(texture->IsAsyncUploadIdle()) << c.name;
        // No deletion means that the texture created earlier is still the one on the device.
        EXPECT_EQ(0, m_Device.CountCalls("DeleteTexture")) << c.name;
        EXPECT_EQ(0, m_Device.CountCalls("UploadTexture2D")) << c.name;
    }
}

TEST_F(TextureAsyncUploadTest, AnUploadTheDeviceCannotTakeIsReportedAndChangesNothing)
{
    // A texture of a dimension no streamed upload knows.
    TestTexture* texture = Make<TestTexture>();
    // The read needs no known dimension and succeeds; the refusal comes later, in the device step.
    texture->dimension = kTexDimAny;
    // A request of zero bytes would already be turned down while queueing, so the size matches the
    // 64 bytes in the file.
    texture->streamedSize = 64;
    Stream(*texture, WriteResource("volume.resS", Pixels(), 0), 0, 64);
    LogCapture log;
    ASSERT_TRUE(texture->StartAsyncUpload(0, 1));
    // True although the device step fails: the texture is told the outcome of the read before that
    // step runs, and the refusal shows only in the log.
    EXPECT_TRUE(texture->UploadFromAsyncLoad());
    EXPECT_TRUE(log.Contains("AsyncResourceUpload failed."));
    EXPECT_EQ(0, m_Device.CountCalls("DeleteTexture"));
    EXPECT_EQ(0, m_Device.CountCalls("UploadTexture3D"));
}

TEST_F(TextureAsyncUploadTest, ACubemapStreamsAllSixFaces)
{
    // Six faces of 4 x 4 x 4 = 64 bytes, filled with the values 1 to 6.
    std::vector<uint8_t> faces(6 * 64);
    for (size_t i = 0; i < faces.size(); ++i)
        faces[i] = uint8_t(i / 64 + 1);  // each face its own value
    Cubemap* cube = Make<Cubemap>();
    cube->ResetToDefaults();
    ASSERT_TRUE(cube->InitializeStorage(4, 4, kTexFormatRGBA32, 0, 6, 1));
    cube->SetIsReadable(false);
    Stream(*cube, WriteResource("cube.resS", faces, 16), 16, uint32_t(faces.size()));
    m_Device.ClearCalls();
    cube->ApplyQualitySettings();
    cube->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_TRUE(cube->IsAsyncUploadIdle());
    // One call carries all six faces; there is no call per face.
    EXPECT_EQ(1, m_Device.CountCalls("UploadTextureCube"));
}

TEST_F(TextureAsyncUploadTest, ATextureDestroyedWithItsUploadPendingIsNeitherToldNorUploaded)
{
    const std::vector<uint8_t> pixels = Pixels();
    Texture2D* texture = MakeStreamedTexture(pixels, WriteResource("texture.resS", pixels, 16));
    texture->ApplyQualitySettings();
    ASSERT_FALSE(texture->IsAsyncUploadIdle());
    // The texture is destroyed by hand on the next line, so it must not stay in the fixture's
    // list.
    m_Created.clear();
    Object::DestroyPersistentAware(texture);
    m_Device.ClearCalls();
    // The job is still queued after the texture is gone. This slice runs its upload callback,
    // which skips the device and frees the job.
    m_Manager.TimeSlicedUpdate(m_Device, 1000, AsyncUploadBufferSettings());
    // Zero shows that the job was taken from the queue and not just left waiting.
    EXPECT_EQ(0, m_Manager.GetReadyCount());
    EXPECT_EQ(0, m_Device.CountCalls("UploadTexture2D"));
}

TEST_F(TextureAsyncUploadTest, VolumesAndArraysStreamEveryElement)
{
    // 4 x 4 RGBA32 without mips: 64 bytes a slice or face, 16 a volume slice of 4 x 1.
    struct Case
    {
        const char* name;
        const char* call;
        int slices;           // array slices, cube-array faces or volume depth
        size_t elementSize;   // what the device is told one element takes
    };
    // The volume's element is the whole volume, 4 slices of 64 bytes, while the arrays count one
    // slice or face. For the cube array 12 faces make 2 cubes.
    const Case cases[] = {
        {"2D array of 3", "UploadTexture2DArray", 3, 64},
        {"cube array of 2", "UploadTextureCubeArray", 12, 64},
        {"volume of depth 4", "UploadTexture3D", 4, 256},
    };
    GetGraphicsCaps().maxTextureArraySlices = 2048;
    GetGraphicsCaps().maxCubeMapSize = 2048;
    for (const Case& c : cases)
    {
        // 192, 768 and 256 bytes for the three cases, filled so that each block of 64 bytes holds
        // its own number.
        std::vector<uint8_t> bytes(64 * size_t(c.slices));
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i / 64 + 1);  // each element its own value
        PixelBufferTexture* texture = nullptr;
        // The slice count also picks the texture type, so each case needs a count of its own.
        if (c.slices == 3)
        {
            Texture2DArray* array = Make<Texture2DArray>();
            ASSERT_TRUE(array->Create(4, 4, 3, kTexFormatRGBA32, false)) << c.name;
            texture = array;
        }
        else if (c.slices == 12)
        {
            CubemapArray* cubes = Make<CubemapArray>();
            ASSERT_TRUE(cubes->InitializeStorage(4, 4, 2, kTexFormatRGBA32, false)) << c.name;
            texture = cubes;
        }
        else
        {
            Texture3D* volume = Make<Texture3D>();
            ASSERT_TRUE(volume->InitializeStorage(4, 4, 4, kTexFormatRGBA32, false)) << c.name;
            texture = volume;
        }
        texture->ResetToDefaults();
        Stream(*texture, WriteResource("elements.resS", bytes, 8), 8, uint32_t(bytes.size()));
        m_Device.ClearCalls();
        texture->ApplyQualitySettings();
        // The read is over but the upload is not, and the texture already counts as created on the
        // device.
        EXPECT_TRUE(texture->HasPendingAsyncUpload()) << c.name;
        EXPECT_TRUE(texture->IsCreatedOnDevice()) << c.name;
        texture->OnLoaded(kDefaultAwakeFromLoad);
        EXPECT_TRUE(texture->IsAsyncUploadIdle()) << c.name;
        EXPECT_EQ(1, m_Device.CountCalls(c.call)) << c.name;
        EXPECT_EQ(bytes, m_Device.lastData) << c.name;
        EXPECT_EQ(c.elementSize, m_Device.lastElementSize) << c.name;
        // For the cube array this expects 12 faces, although the upload call is given 2 cubes.
        EXPECT_EQ(c.slices, m_Device.lastDepth) << c.name;
        // The sampler settings follow the upload once for each texture, whatever its kind.
        EXPECT_EQ(1, m_Device.CountCalls("SetTextureParams")) << c.name;
    }
}

TEST_F(TextureAsyncUploadTest, DevicesWithoutArraysTakeNothingAndReportNothing)
{
    GetGraphicsCaps().maxTextureArraySlices = 2048;
    Texture2DArray* array = Make<Texture2DArray>();
    ASSERT_TRUE(array->Create(4, 4, 1, kTexFormatRGBA32, false));
    array->ResetToDefaults();
    Stream(*array, WriteResource("array.resS", Pixels(), 0), 0, 64);
    // Lowered after the array was created with the higher limit, so it is the upload that meets a
    // device without arrays.
    GetGraphicsCaps().maxTextureArraySlices = 1;
    m_Device.ClearCalls();
    LogCapture log;
    array->ApplyQualitySettings();
    // The one slice of 64 bytes passes the size check, and the device call is then left out. That
    // counts as success, so nothing is logged.
    EXPECT_TRUE(array->UploadFromAsyncLoad());
    EXPECT_EQ(0, m_Device.CountCalls("UploadTexture2DArray"));
    EXPECT_FALSE(log.Contains("AsyncResourceUpload failed."));
}

TEST_F(TextureAsyncUploadTest, AShortResourceNeverReachesTheDevice)
{
    // The file holds two of the three slices the header names.
    GetGraphicsCaps().maxTextureArraySlices = 2048;
    Texture2DArray* array = Make<Texture2DArray>();
    // Plain data is read by the size the texture's layout gives, 3 x 64 = 192 bytes, and not by
    // the 128 in the stream data. The read therefore runs past the end of the file and fails.
    ASSERT_TRUE(array->Create(4, 4, 3, kTexFormatRGBA32, false));
    array->ResetToDefaults();
    const std::vector<uint8_t> twoSlices(128, 7);
    Stream(*array, WriteResource("short.resS", twoSlices, 0), 0, 128);
    m_Device.ClearCalls();
    LogCapture log;
    array->ApplyQualitySettings();
    // The failed read was reported to the texture, so there is nothing to upload.
    EXPECT_FALSE(array->UploadFromAsyncLoad());
    EXPECT_EQ(0, m_Device.CountCalls("UploadTexture2DArray"));
    EXPECT_TRUE(log.Contains("async texture load: failed to load"));
}

TEST_F(TextureAsyncUploadTest, StreamedPathsResolveThroughTheFileSystem)
{
    struct Case
    {
        std::string stored, resolved;
    };
    // Relative paths are taken against the current folder (the data folder in the player).
    const core::string previous = FileSystem::SetCurrentDirectory(m_Folder.c_str());
    // Paths with a scheme and absolute paths stay as they are; a bare name gets the current folder
    // in front.
    const Case cases[] = {
        {"archive:/CAB-1/CAB-1.resS", "archive:/CAB-1/CAB-1.resS"},
        {"sharedassets0.resS", m_Folder + "/sharedassets0.resS"},
        {"/elsewhere/a.resS", "/elsewhere/a.resS"},
    };
    for (const Case& c : cases)
    {
        TestTexture* texture = Make<TestTexture>();
        texture->GetStreamData().path = c.stored.c_str();
        // A check that does not stop the test, so the previous folder is restored below even after
        // a mismatch.
        EXPECT_EQ(c.resolved, texture->GetResolvedStreamDataPath().c_str()) << c.stored;
    }
    // The current folder is shared state, and later tests would otherwise resolve paths against
    // this test's folder.
    FileSystem::SetCurrentDirectory(previous.c_str());
}

namespace
{
// Bytes counting up from `first`.
std::vector<uint8_t> CountingBytes(size_t count, uint8_t first = 1)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(first + i);
    return bytes;
}
}

TEST_F(TextureAsyncUploadTest, SkippedTopMipsAreNeverRead)
{
    // 8 x 8 RGBA32 with its chain: 256 + 64 + 16 + 4 bytes.
    const std::vector<uint8_t> chain = CountingBytes(340);
    const std::string path = WriteResource("chain.resS", chain, 12);
    struct Case
    {
        int mip;
        size_t offset, size;
        int width, mipCount;
    };
    // Skipping 2 mips starts at 256 + 64 = 320 and leaves 16 + 4 = 20 bytes, a 2 x 2 image with 2
    // mips. Asking for mip 9 stops at the last one, 4 bytes at offset 336.
    const Case cases[] = {{0, 0, 340, 8, 4}, {2, 320, 20, 2, 2}, {9, 336, 4, 1, 1}};
    for (const Case& c : cases)
    {
        Texture2D* texture = Make<Texture2D>();
        texture->ResetToDefaults();
        ASSERT_TRUE(texture->InitializeStorage(8, 8, kTexFormatRGBA32, kTex2DCreateMips, 1, -1));
        texture->Apply(false, true);
        Stream(*texture, path, 12, uint32_t(chain.size()));
        m_Device.ClearCalls();
        // Starts the upload with a chosen number of skipped mips; UploadFromAsyncLoad then
        // finishes it without OnLoaded.
        ASSERT_TRUE(texture->RequestStreamedUpload(c.mip)) << c.mip;
        EXPECT_TRUE(texture->UploadFromAsyncLoad()) << c.mip;
        EXPECT_EQ(1, m_Device.CountCalls("UploadTexture2D")) << c.mip;
        // Offsets count from the start of the chain, so the 12 bytes of padding in the file do not
        // enter into them.
        EXPECT_EQ(std::vector<uint8_t>(chain.begin() + std::ptrdiff_t(c.offset), chain.begin() + std::ptrdiff_t(c.offset + c.size)), m_Device.lastData)
            << c.mip;
        EXPECT_EQ(c.width, m_Device.lastWidth) << c.mip;
        EXPECT_EQ(c.mipCount, m_Device.lastMipCount) << c.mip;
    }
}

TEST_F(TextureAsyncUploadTest, SizesTheDeviceCannotTakeUploadDeviceSizeCopies)
{
    // 6 x 4 RGBA32 on a device without non-power-of-two textures: 8 x 4 on the device.
    GetGraphicsCaps().npotSupport = 0;
    const std::vector<uint8_t> pixels = CountingBytes(96);
    const std::string path = WriteResource("npot.resS", pixels, 0);
    struct Case
    {
        int usageMode;
        int uploads;
        bool unscaled;
    };
    // Usage mode 0 sends the scaled image and then the unscaled one to a second texture. Mode 6
    // sends the unscaled image alone, as the texture's main one.
    for (const Case c : {Case{0, 2, true}, Case{6, 1, false}})
    {
        Texture2D* texture = Make<Texture2D>();
        texture->ResetToDefaults();
        ASSERT_TRUE(texture->InitializeStorage(6, 4, kTexFormatRGBA32, 0, 1, 1));
        texture->SetIsReadable(false);
        texture->SetUsageMode(c.usageMode);
        Stream(*texture, path, 0, uint32_t(pixels.size()));
        m_Device.ClearCalls();
        texture->ApplyQualitySettings();
        EXPECT_TRUE(texture->UploadFromAsyncLoad()) << c.usageMode;
        EXPECT_EQ(c.uploads, m_Device.CountCalls("UploadTexture2D")) << c.usageMode;
        EXPECT_EQ(c.unscaled, texture->HasUnscaledTexture()) << c.usageMode;
        // Both modes report the device's width of 8 and not the 6 of the source.
        EXPECT_EQ(8, texture->GetGPUWidth()) << c.usageMode;
        // The last upload is the unscaled image: the data in its top-left corner.
        ASSERT_EQ(size_t(8 * 4 * 4), m_Device.lastData.size()) << c.usageMode;
        EXPECT_EQ(8, m_Device.lastWidth) << c.usageMode;
        // A source row is 6 x 4 = 24 bytes and a device row 8 x 4 = 32, so row 1 is read at byte
        // 24 and expected at byte 32. The 8 bytes after each row are not checked.
        for (int row = 0; row < 4; ++row)
            EXPECT_TRUE(std::equal(pixels.begin() + row * 24, pixels.begin() + row * 24 + 24, m_Device.lastData.begin() + row * 32))
                << c.usageMode << " row " << row;
    }
}

TEST_F(TextureAsyncUploadTest, ACubemapLeavesOutItsTopMipsOnEveryFace)
{
    // 4 x 4 RGBA32 faces with their chain: 64 + 16 + 4 bytes each.
    std::vector<uint8_t> faces(6 * 84);
    // The value is the face number times 100 plus the position within the face, wrapped at 256:
    // face 3 starts at 300 - 256 = 44. Neighbouring faces therefore differ at every position.
    for (size_t i = 0; i < faces.size(); ++i)
        faces[i] = uint8_t((i / 84) * 100 + i % 84);
    Cubemap* cube = Make<Cubemap>();
    cube->ResetToDefaults();
    ASSERT_TRUE(cube->InitializeStorage(4, 4, kTexFormatRGBA32, kTex2DCreateMips, 6, -1));
    cube->SetIsReadable(false);
    Stream(*cube, WriteResource("cubechain.resS", faces, 0), 0, uint32_t(faces.size()));
    m_Device.ClearCalls();
    // Leaves out the 64-byte top mip of each face, so 16 + 4 = 20 bytes a face remain, starting at
    // 2 x 2.
    ASSERT_TRUE(cube->RequestStreamedUpload(1));
    EXPECT_TRUE(cube->UploadFromAsyncLoad());
    EXPECT_EQ(1, m_Device.CountCalls("UploadTextureCube"));
    EXPECT_EQ(size_t(20), m_Device.lastElementSize);
    EXPECT_EQ(2, m_Device.lastWidth);
    EXPECT_EQ(2, m_Device.lastMipCount);
    std::vector<uint8_t> expected;
    // Bytes 64 to 83 of each face, joined without gaps: face 1 gives bytes 148 to 167 of the file.
    // Cutting one piece off the front of the whole file would not match this.
    for (size_t face = 0; face < 6; ++face)
        expected.insert(expected.end(), faces.begin() + std::ptrdiff_t(face * 84 + 64), faces.begin() + std::ptrdiff_t(face * 84 + 84));
    EXPECT_EQ(expected, m_Device.lastData);
}

TEST_F(TextureAsyncUploadTest, StreamedTexturesLeaveOutWhatMipStreamingMayWhileItIsActive)
{
    // 8 x 8 RGBA32 with its chain; the master texture limit 2 is the largest reduction.
    const std::vector<uint8_t> chain = CountingBytes(340);
    const std::string path = WriteResource("streamedchain.resS", chain, 0);
    Texture2D::InitializeClass();
    Texture::SetMasterTextureLimit(2, false);
    struct Case
    {
        bool streamingMipmaps, active;
        int width;
    };
    // The reduction needs both the texture's streaming flag and an active manager, which gives 8
    // >> 2 = 2. With either one missing the full width of 8 is uploaded.
    for (const Case c : {Case{true, true, 2}, Case{true, false, 8}, Case{false, true, 8}})
    {
        // Set before ApplyQualitySettings, which queues the upload and with it fixes how many mips
        // are left out.
        GetTextureStreamingManager()->SetActive(c.active);
        Texture2D* texture = Make<Texture2D>();
        texture->ResetToDefaults();
        texture->SetStreamingMipmaps(c.streamingMipmaps);
        ASSERT_TRUE(texture->InitializeStorage(8, 8, kTexFormatRGBA32, kTex2DCreateMips, 1, -1));
        texture->Apply(false, true);
        Stream(*texture, path, 0, uint32_t(chain.size()));
        m_Device.ClearCalls();
        texture->ApplyQualitySettings();
        EXPECT_TRUE(texture->UploadFromAsyncLoad());
        EXPECT_EQ(c.width, m_Device.lastWidth) << c.streamingMipmaps << c.active;
        // Taken off the fixture's list because the next line destroys the texture by hand, so each
        // case starts without the one before.
        m_Created.pop_back();
        Object::DestroyPersistentAware(texture);
    }
    // The limit, the class state and the streaming data are global and outlive the test, so they
    // are put back for the tests that follow.
    Texture::SetMasterTextureLimit(0, false);
    Texture2D::CleanupClass();
    GetTextureStreamingData() = TextureStreamingData();
}
