#pragma once
// Shared by the threaded device's tests: a recording threadable device that also keeps
// what the uploads and plug-in events carried, and a fixture that resets the device layer.

#include <atomic>
#include <cstdint>
#include <numeric>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Runtime/GfxDevice/RecordingGfxThreadableDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class UploadRecordingDevice : public RecordingGfxThreadableDevice
{
public:
    struct Upload
    {
        const char* kind;
        size_t bytes;
        uint64_t sum;
    };
    std::vector<Upload> uploads;
    std::vector<int> pluginEvents;
    std::vector<int> createdPrograms;
    bool valid = true;

    bool IsValidState() override { return valid; }
    static uint64_t Sum(const uint8_t* data, size_t size) { return data == nullptr ? 0 : std::accumulate(data, data + size, uint64_t(0)); }
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize, int width, int height, GraphicsFormat format, int mipCount, uint32_t uploadFlags) override
    {
        RecordingGfxThreadableDevice::UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags);
        uploads.push_back({"2D", dataSize, Sum(data, dataSize)});
    }
    void UploadTexture2DArray(TextureID, const uint8_t* data, size_t elementSize, int, int, int depth, GraphicsFormat, int, uint32_t) override
    {
        uploads.push_back({"2DArray", elementSize * size_t(depth), Sum(data, elementSize * size_t(depth))});
    }
    void UploadTextureCubeArray(TextureID, const uint8_t* data, size_t elementSize, int, int cubeCount, GraphicsFormat, int, uint32_t) override
    {
        uploads.push_back({"CubeArray", elementSize * size_t(cubeCount) * 6, Sum(data, elementSize * size_t(cubeCount) * 6)});
    }
    void IssuePluginEvent(int eventId) override { pluginEvents.push_back(eventId); }
    // The client asks for surface texture ids on the main thread while the render thread
    // runs the device, so this stays out of the call log.
    TextureID EnsureSurfaceTextureID(RenderSurfaceBase* surface) override
    {
        if (surface != nullptr && !surface->textureID.IsValid())
            surface->textureID = AllocateTextureID();
        return surface != nullptr ? surface->textureID : TextureID();
    }
    // A readback that succeeds, noting whether its thread was the render thread then.
    int readbacks = 0;
    bool readbackOnRenderThread = false;
    bool ReadbackImage(ImageReference&, int, int, int, int, int, int) override
    {
        ++readbacks;
        readbackOnRenderThread = IsRenderThread();
        return true;
    }
    GpuProgram* CreateGpuProgram(int programType, const uint8_t*, size_t, GpuProgramCreateInfo&) override
    {
        createdPrograms.push_back(programType);
        return nullptr;
    }
    // GPU fences: held back while gpuFencesPass is false; the thread of each question kept.
    std::atomic<bool> gpuFencesPass{true};
    bool fenceAskedOnRenderThread = false;
    int releasedGpuFences = 0;
    void InsertGpuFence(GpuFenceNode*, int) override { Record("InsertGpuFence"); }
    bool HasGpuFencePassed(GpuFenceNode*) override
    {
        Record("HasGpuFencePassed");
        fenceAskedOnRenderThread = IsRenderThread();
        return gpuFencesPass.load();
    }
    void ReleaseGpuFence(GpuFenceNode*) override { Record("ReleaseGpuFence"); ++releasedGpuFences; }
    // Property sheets: the first float of each sheet, read while the call runs.
    std::vector<float> copiedSheetFloats;
    std::vector<float> sharedSheetFloats;
    static float FirstFloat(const ShaderPropertySheet& sheet) { return sheet.GetRangeEnd(kShaderPropFloat) > 0 ? sheet.GetFloat(0) : -1.0f; }
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override
    {
        RecordingGfxThreadableDevice::SetShaderPropertiesCopied(properties);
        copiedSheetFloats.push_back(FirstFloat(properties));
    }
    void SetShaderPropertiesShared(const ShaderPropertySheet& properties) override
    {
        Record("SetShaderPropertiesShared");
        sharedSheetFloats.push_back(FirstFloat(properties));
    }
};

class GfxDeviceClientTest : public GfxDeviceTest
{
protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        InstallGfxDeviceClientFactory();
        GetGfxDeviceServices().createNullDevice = &CreateTestDevice;
        s_FailCreation = false;
        s_LastDevice = nullptr;
    }
    static GfxDevice* CreateTestDevice()
    {
        if (s_FailCreation)
            return nullptr;
        s_LastDevice = new UploadRecordingDevice();
        return s_LastDevice;
    }
    static inline bool s_FailCreation = false;
    static inline UploadRecordingDevice* s_LastDevice = nullptr;
};
