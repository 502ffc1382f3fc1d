#pragma once
// The reference-counted data behind a light: what culling and the render loops read of it
// without going back to the component. Every holder of a pointer holds one reference; the
// count changes atomically because culling jobs copy and release records on worker
// threads, and the holder that drops the last reference frees the record.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/GI/LightAccess.h"
#include "Runtime/GI/RealtimeGIRuntime.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

enum LightType : int32_t
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightRectangle = 3, // area lights are baked only
    kLightDisc = 4,
};

enum LightRenderMode : int32_t
{
    kLightRenderModeAuto = 0,
    kLightRenderModeImportant = 1,
    kLightRenderModeNotImportant = 2, // never the main light
};

struct LightBakingOutput
{
    int32_t probeOcclusionLightIndex = -1;
    int32_t occlusionMaskChannel = -1;
    int32_t lightmapBakeType = 4; // 1 mixed, 2 baked, 4 realtime
    int32_t mixedLightingMode = 2; // 0 baked indirect, 1 subtractive, 2 shadowmask
    uint8_t isBaked = 0;
};

// The texture layer's description of a cookie: texture id, dimension, width and height
// (int32 each), texel width and height (floats), then the texture's HDR decode values
// (four floats at kCookieDecodeValuesOffset).
struct CookieTextureDescription
{
    uint8_t bytes[48] = {};
};
inline constexpr size_t kCookieDecodeValuesOffset = 24;

// What the render loops hand the shaders of a light, computed when the light changes:
// position (or forward axis, w 0, for a directional light), spot direction, shader colour,
// and (range, attenuation factor, spot angle, type); the type is an int32 stored in the
// last float's bytes.
struct LightShaderData
{
    Vector4f position = Vector4f(0, 0, 0, 1);
    Vector4f spotDirection = Vector4f(1, 0, 0, 0);
    Vector4f color = Vector4f(0, 0, 0, 0);
    Vector4f rangeAttenuation = Vector4f(0, 0, 0, 0);
};

// A reference count that a copied record does not inherit: the copy starts with its one
// holder, and assigning a record leaves the count of the one written to.
struct LightRecordRefCount : std::atomic<int32_t>
{
    LightRecordRefCount() : std::atomic<int32_t>(1) {}
    LightRecordRefCount(const LightRecordRefCount&) : std::atomic<int32_t>(1) {}
    LightRecordRefCount& operator=(const LightRecordRefCount&) { return *this; }
};

class CommandBufferEventLists;

// The command buffers of a light's six events (before and after the shadow map, before
// and after the screen-space shadow mask, before and after a shadow pass), owned by the
// record. A copied record starts without them: the light's copy-on-write hands them over
// itself. The light module installs how lists are destroyed.
struct LightCommandBufferSlot
{
    CommandBufferEventLists* lists = nullptr;
    LightCommandBufferSlot() = default;
    LightCommandBufferSlot(const LightCommandBufferSlot&) {}
    LightCommandBufferSlot& operator=(const LightCommandBufferSlot&) { return *this; }
};
inline constexpr int kLightEventCount = 6;
inline void (*&LightCommandBufferListsDestroyer())(CommandBufferEventLists*)
{
    static void (*s_Destroy)(CommandBufferEventLists*) = nullptr;
    return s_Destroy;
}

struct SharedLightData
{
    int32_t memLabel = 0;
    LightRecordRefCount refCount;

    float color[3] = {1, 1, 1};
    uint32_t cullingMask = 0xFFFFFFFFu;
    int32_t type = kLightPoint;
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    float invCosHalfSpotAngle = 1.0f;
    float cotanHalfSpotAngle = 1.0f;
    float areaRange = 0.0f;
    int32_t renderMode = kLightRenderModeAuto;
    LightBakingOutput bakingOutput;
    uint8_t hasCookie = 0;
    CookieTextureDescription cookie;
    // The shadow settings: type (0 none, 1 hard, 2 soft), resolutions, strength, biases and
    // the near plane of the shadow projection.
    int32_t shadowType = 0;
    int32_t shadowResolution = -1;
    int32_t shadowCustomResolution = -1;
    int32_t shadowCasterMode = 0; // 0 default, 1 non-lightmapped only, 2 everything
    float shadowStrength = 1.0f;
    float shadowBias = 0.05f;
    float shadowNormalBias = 0.4f;
    float shadowNearPlane = 0.2f;
    Matrix4x4f lightToWorld = Matrix4x4f(Matrix4x4f::IdentityTag());
    Matrix4x4f worldToLight = Matrix4x4f(Matrix4x4f::IdentityTag());
    float cookieSize = 10.0f;
    // Colour x intensity in linear space, alpha 1.
    Vector4f GetFinalColor() const { return Vector4f(color[0] * intensity, color[1] * intensity, color[2] * intensity, 1.0f); }
    LightShaderData shaderData;
    // Not read through the record by the renderer: the light component's identity and
    // the scene mask of its game object, kept here for culling's gather step.
    int32_t instanceID = 0;
    uint64_t sceneCullingMask = ~0ull;

    // The light component's own settings, from which the values above are derived when
    // it changes: what scripts and animated properties edit (the filter colour in gamma
    // space), and the rest of what it serializes.
    LightSettings settings;
    float areaSize[2] = {1.0f, 1.0f};
    int32_t lightmapping = 4; // 4 realtime, 2 baked, 1 mixed
    int32_t cookieID = 0;     // the cookie texture's instance ID, 0 for none
    uint8_t drawHalo = 0;
    uint8_t useColorTemperature = 0;
    float colorTemperature = 6570.0f;
    float bounceIntensity = 1.0f;
    LightCommandBufferSlot commandBuffers;
    // The real-time GI front end's record: the falloff table the light was last read or
    // reset with.
    GILightRecord giLight;
    // The colour handed to shading: the filter colour in linear space times the intensity.
    ColorRGBAf finalColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);

    Vector3f GetPosition() const { return lightToWorld.GetPosition(); }
    // How far the light reaches: the area range for rectangle and disc lights.
    float GetRange() const { return type == kLightRectangle || type == kLightDisc ? areaRange : range; }
    Vector3f GetDirection() const { return lightToWorld.GetAxis(2); }

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (refCount.fetch_sub(1, std::memory_order_release) == 1)
        {
            std::atomic_thread_fence(std::memory_order_acquire);
            if (commandBuffers.lists != nullptr)
                if (void (*destroy)(CommandBufferEventLists*) = LightCommandBufferListsDestroyer())
                    destroy(commandBuffers.lists);
            delete this;
        }
    }
};
