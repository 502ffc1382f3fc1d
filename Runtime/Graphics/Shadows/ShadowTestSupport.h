#pragma once
// Test support of the shadow system: a camera's shadow culling record looking down -z from
// a position, lights of each type, and headers made straight from them (with extra
// casters standing in for render nodes where a test needs casters but no materials).

#include <cmath>

#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Graphics/Shadows/ShadowMapJobHeader.h"
#include "Runtime/Memory/MemoryManager.h"

// A perspective (or orthographic) camera at `position` looking down -z.
inline ShadowCullData MakeShadowTestCamera(const Vector3f& position, float fieldOfView, float nearClip, float farClip, float shadowDistance,
                                           bool orthographic = false)
{
    ShadowCullData data;
    data.cameraToWorld.SetTranslate(position);
    Matrix4x4f worldToCamera;
    Matrix4x4f::InvertGeneral(data.cameraToWorld, worldToCamera);
    if (orthographic)
        data.projection.SetOrtho(-10, 10, -10, 10, nearClip, farClip);
    else
        data.projection.SetPerspective(fieldOfView, 1.0f, nearClip, farClip);
    MultiplyMatrices4x4(data.projection, worldToCamera, data.worldToClip);
    Matrix4x4f::InvertGeneral(data.worldToClip, data.clipToWorld);
    data.cullingMatrix = data.worldToClip;
    data.shadowClipToWorld = data.clipToWorld;
    data.cameraPosition = position;
    data.isOrthographic = orthographic ? 1 : 0;
    data.fieldOfView = fieldOfView;
    data.cameraNear = data.projectionNear = nearClip;
    data.cameraFar = data.projectionFar = farClip;
    data.shadowDistance = shadowDistance;
    data.shadowClipFar = farClip;
    data.viewportPixelWidth = 100;
    data.viewportPixelHeight = 100;
    // Every plane lets everything through: casters all count as in view.
    for (Plane& plane : data.cullingPlanes)
        plane = Plane(Vector3f(0, 0, 0), 1.0f);
    for (Plane& plane : data.frustumPlanes)
        plane = Plane(Vector3f(0, 0, 0), 1.0f);
    return data;
}

// A light of the type whose axes are the given basis (z: where its light travels).
inline SharedLightData* MakeShadowTestLight(int type, const Vector3f& position = Vector3f(0, 0, 0), const Vector3f& x = Vector3f(1, 0, 0),
                                            const Vector3f& y = Vector3f(0, 0, 1), const Vector3f& z = Vector3f(0, -1, 0))
{
    SharedLightData* light = new SharedLightData();
    light->type = type;
    light->shadowType = 1;
    light->lightToWorld.SetPositionAndOrthoNormalBasis(position, x, y, z);
    Matrix4x4f::InvertGeneral(light->lightToWorld, light->worldToLight);
    return light;
}

// A header of the light for the camera that covers `bounds`; the caller releases both.
inline ShadowMapJobHeader* MakeShadowTestHeader(SharedLightData* light, const ShadowCullData& camera, const MinMaxAABB& bounds, int size = 1024,
                                                int cascades = 1)
{
    ShadowMapJobHeader* header = NuvroNew<ShadowMapJobHeader>(kMemTempJobAlloc, light, nullptr, camera, bounds);
    header->width = header->height = uint32_t(size);
    header->cascadeCount = cascades;
    header->lightType = light->type;
    header->splitFractions[0] = 0.0f;
    const float four[5] = {0.0f, 0.067f, 0.2f, 0.467f, 1.0f};
    const float two[5] = {0.0f, 0.33f, 1.0f, 1.01f, 1.0201f};
    const float one[5] = {0.0f, 1.0f, 1.01f, 1.0201f, 1.030301f};
    for (int i = 0; i < 5; ++i)
        header->splitFractions[i] = cascades == 4 ? four[i] : cascades == 2 ? two[i] : one[i];
    return header;
}

#include <functional>
#include <vector>

#include "Runtime/Camera/BuiltinVectorSlots.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

// The recording device with the arguments shadow tests read back: every viewport with the
// winding flip and shadow bias in force when it was set, scissor rectangles, cull forcing,
// the job counts of each run of render jobs, and immediate-mode texture coordinates.
class ShadowLoggingDevice : public RecordingGfxDevice
{
public:
    struct ViewportEntry
    {
        RectInt rect;
        bool userFlip;
        Vector4f shadowBias;
    };
    void SetViewport(const RectInt& rect) override
    {
        const int slot = GetBuiltinVectorSlots().lightShadowBias;
        const float* bias = slot >= 0 ? GetBuiltinParams().vectors[slot] : nullptr;
        viewports.push_back({rect, GetUserFlipWinding(), bias != nullptr ? Vector4f(bias[0], bias[1], bias[2], bias[3]) : Vector4f(0, 0, 0, 0)});
        if (onViewport)
            onViewport();
        RecordingGfxDevice::SetViewport(rect);
    }
    void SetScissorRect(const RectInt& rect) override
    {
        scissors.push_back(rect);
        RecordingGfxDevice::SetScissorRect(rect);
    }
    void SetForceCullMode(int mode) override
    {
        cullModes.push_back(mode);
        RecordingGfxDevice::SetForceCullMode(mode);
    }
    int GetParallelRenderJobCount() const override { return parallelJobs; }
    void RunRenderJobs(int jobCount, GfxRenderJobFunction function, GfxRenderJob* jobs, void* userData, GeometryJobFence fence) override
    {
        jobCounts.push_back(jobCount);
        RecordingGfxDevice::RunRenderJobs(jobCount, function, jobs, userData, fence);
    }
    void ImmediateTexCoord(int unit, float x, float y, float z) override
    {
        if (unit == 0)
            texCoords0.push_back(Vector3f(x, y, z));
        else if (unit == 1)
            texCoords1.push_back(Vector3f(x, y, z));
        else if (unit == 2)
            texCoords2.push_back(Vector3f(x, y, z));
        RecordingGfxDevice::ImmediateTexCoord(unit, x, y, z);
    }

    std::vector<ViewportEntry> viewports;
    std::vector<RectInt> scissors;
    std::vector<int> cullModes;
    std::vector<int> jobCounts;
    std::vector<Vector3f> texCoords0;
    std::vector<Vector3f> texCoords1;
    std::vector<Vector3f> texCoords2;
    int parallelJobs = 1;
    // Runs at every viewport set, so a test can look at the device's state then.
    std::function<void()> onViewport;
};

// A VR device as the shadow system sees one: it may ask for plain shadow-map depth and
// describes its eye textures.
class ShadowStereoVRDevice : public IVRDevice
{
public:
    bool WantsPlainShadowMapDepth() const override { return plainDepth; }
    VREyeTextureDesc GetEyeTextureDesc() override { return eyeTexture; }

    bool plainDepth = false;
    VREyeTextureDesc eyeTexture = kDefaultVREyeTextureDesc;
};
