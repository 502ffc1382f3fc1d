/*
 * Lets a test create textures through the object model and observe what they ask of the graphics
 * device. Make creates an object and remembers it, the device keeps the arguments of the last
 * upload or read-back, and the test compares them with what it expects. Uploads overwrite the kept
 * values, so they must be read before the next one. TearDown destroys the created objects before
 * it takes the device away.
 */
#pragma once
// Test support of the texture classes: a concrete texture with the size, dimension, mip
// count and readback format a test chooses, the recording device keeping the last 2D
// upload, and a fixture with the object model, the texture classes and that device.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/CrunchKit/CrunchKit.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/GfxDevice/TextureUploadRequestPool.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/SparseTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureArrays.h"

class TestTexture : public Texture
{
public:
    TestTexture(MemLabelId label, int creationMode) : Texture(label, creationMode) {}
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    int GetDataWidth() const override { return width; }
    int GetDataHeight() const override { return height; }
    int GetImageCount() const override { return imageCount; }
    TextureDimension GetDimension() const override { return dimension; }
    TextureFormat GetReadbackTextureFormat() const override { return format; }
    // Unload and upload only count, so a reload shows as one more of each and needs no pixel data.
    void UnloadFromGfxDevice(bool) override { ++unloads; }
    void UploadToGfxDevice() override { ++uploads; }
    bool ExtractImage(ImageReference&, int) const override { return false; }
    // Streamed uploads read streamedSize bytes as one image.
    void FillAsyncUploadDesc(TextureUploadRequest& request) override;

    int width = 64;
    int height = 64;
    int imageCount = 1;
    TextureDimension dimension = kTexDim2D;
    TextureFormat format = 4;
    int unloads = 0;
    int uploads = 0;
    uint32_t streamedSize = 0;
};

inline void TestTexture::FillAsyncUploadDesc(TextureUploadRequest& request)
{
    request.imageSize = streamedSize;
    // Fixed at 1 whatever the member imageCount says: the two names are different fields. The rest
    // of the request stays as the caller left it.
    request.imageCount = 1;
}

// The recording device, keeping what the last 2D upload received.
class UploadRecordingDevice : public RecordingGfxDevice
{
public:
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize, int width, int height, GraphicsFormat format,
                         int mipCount, uint32_t uploadFlags) override
    {
        RecordingGfxDevice::UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags);
        // The bytes are copied because the caller may free its buffer after the upload. lastDepth
        // and lastElementSize are not written here and keep the values of an earlier cube, volume
        // or array upload.
        lastData.assign(data, data + dataSize);
        lastWidth = width;
        lastHeight = height;
        lastFormat = format;
        lastMipCount = mipCount;
    }
    // Cubes, volumes and arrays keep their bytes, sizes and the size of one face or slice.
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t faceDataSize, int size, GraphicsFormat format, int mipCount,
                           uint32_t uploadFlags) override
    {
        RecordingGfxDevice::UploadTextureCube(texture, data, faceDataSize, size, format, mipCount, uploadFlags);
        // The caller gives the size of one face, so the whole is six times that: faces of 64 bytes
        // keep 384 bytes and a depth of 6.
        KeepElements(data, faceDataSize * 6, faceDataSize, size, size, 6, format, mipCount);
    }
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth, GraphicsFormat format, int mipCount,
                         uint32_t uploadFlags) override
    {
        RecordingGfxDevice::UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags);
        // dataSize already covers all slices, so for a volume the element size kept is that of the
        // whole volume.
        KeepElements(data, dataSize, dataSize, width, height, depth, format, mipCount);
    }
    void UploadTexture2DArray(TextureID, const uint8_t* data, size_t elementSize, int width, int height, int depth, GraphicsFormat format, int mipCount,
                              uint32_t) override
    {
        Record("UploadTexture2DArray");
        KeepElements(data, elementSize * size_t(depth), elementSize, width, height, depth, format, mipCount);
    }
    void UploadTextureCubeArray(TextureID, const uint8_t* data, size_t elementSize, int size, int cubeCount, GraphicsFormat format, int mipCount,
                                uint32_t) override
    {
        Record("UploadTextureCubeArray");
        // Two cubes with faces of 16 bytes keep 2 * 16 * 6 = 192 bytes and a depth of 12, counted
        // in faces.
        KeepElements(data, elementSize * size_t(cubeCount) * 6, elementSize, size, size, cubeCount * 6, format, mipCount);
    }
    void KeepElements(const uint8_t* data, size_t dataSize, size_t elementSize, int width, int height, int depth, GraphicsFormat format, int mipCount)
    {
        lastData.assign(data, data + dataSize);
        lastElementSize = elementSize;
        lastWidth = width;
        lastHeight = height;
        lastDepth = depth;
        lastFormat = format;
        lastMipCount = mipCount;
    }
    // Read-backs fill the rectangle with readFill and keep its size.
    bool ReadPixelsIntoImage(ImageReference& image, int left, int bottom, int width, int height) override
    {
        RecordingGfxDevice::ReadPixelsIntoImage(image, left, bottom, width, height);
        lastReadWidth = width;
        lastReadHeight = height;
        // Going through GetRowPtr leaves any padding between rows alone. The fill starts at row 0
        // whatever left and bottom are, so the image must have at least height rows of width
        // pixels.
        for (int y = 0; y < height; ++y)
            std::memset(image.GetRowPtr(y), readFill, size_t(width) * size_t(GetBytesFromTextureFormat(image.GetFormat())));
        return true;
    }
    // Readbacks are served: done at once, or with holdReadbacks set in progress until an
    // update after it is cleared.
    void RequestAsyncReadback(GfxAsyncReadbackData* data, const AsyncReadbackRequest& request) override
    {
        (void)request;
        Record("RequestAsyncReadback");
        // Status 1 means in progress and 0 done. A null data pointer is allowed and leaves just
        // the recorded call.
        if (data != nullptr)
            data->status = holdReadbacks ? 1 : 0;
    }
    void UpdateAsyncReadbackData(GfxAsyncReadbackData* data) override
    {
        Record("UpdateAsyncReadbackData");
        if (data != nullptr && data->status == 1 && !holdReadbacks)
            data->status = 0;
    }
    bool holdReadbacks = false;
    std::vector<uint8_t> lastData;
    int lastWidth = 0, lastHeight = 0, lastDepth = 0, lastMipCount = 0;
    size_t lastElementSize = 0;
    int lastReadWidth = 0, lastReadHeight = 0;
    uint8_t readFill = 0x7F;
    GraphicsFormat lastFormat = 0;
};

class TextureTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterTextureClass();
        RegisterSparseTextureClass();
        RegisterTexture2DClass();
        RegisterCubemapClass();
        RegisterTextureArrayClasses();
        RegisterObjectClass({&TestTexture::s_Type, Texture::GetTypeStatic(), "TestTexture", "", "Core", 100027, sizeof(TestTexture),
                             &ProduceObjectOfType<TestTexture>});
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // Ids, caps, device and anisotropy limits are shared by the whole process, so they are set
        // afresh and a change made by one test does not reach the next.
        ResetTextureIDRegistry();
        ResetGraphicsCaps();
        Texture::InitializeClass();
        InstallGraphicsFormatServices(GetGfxDeviceServices());
        SetGfxDevice(&m_Device);
        SetUserAnisoLimits(1, 16);
    }
    void TearDown() override
    {
        // This runs while the device is still set, since destroying a texture can call
        // DeleteTexture on it. A test that destroys an object itself must take it out of
        // m_Created, or it would be destroyed twice here.
        for (Object* object : m_Created)
            Object::DestroyPersistentAware(object);
        // m_Device dies with the fixture, so the global pointer to it must not outlast this call.
        SetGfxDevice(nullptr);
        Texture::CleanupClass();
        // A codec that is a local of the test body is already gone at this point, so its pointer
        // is dropped.
        SetCrunchKit(nullptr);
        ResetGfxDeviceServices();
        ObjectModelTest::TearDown();
    }
    template<typename T>
    T* Make()
    {
        T* object = NewObject<T>();
        m_Created.push_back(object);
        return object;
    }

    UploadRecordingDevice m_Device;
    std::vector<Object*> m_Created;
};
