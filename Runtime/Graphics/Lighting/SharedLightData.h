#pragma once
// The reference-counted data behind a light: what culling and the render loops read of it
// without going back to the component. Every holder of a pointer holds one reference; the
// count changes atomically because culling jobs copy and release records on worker
// threads, and the holder that drops the last reference frees the record.

#include <atomic>
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"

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
    int32_t mixedLightingMode = 0;
    uint8_t isBaked = 0;
};

// The texture layer's description of a cookie: identifiers, sizes, texel sizes, sampler.
struct CookieTextureDescription
{
    uint8_t bytes[48] = {};
};

struct SharedLightData
{
    int32_t memLabel = 0;
    std::atomic<int32_t> refCount{1};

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
    int32_t shadowType = 0; // 0 = no shadows
    int32_t shadowCasterMode = 0; // 0 default, 1 non-lightmapped only, 2 everything
    float shadowStrength = 1.0f;
    Matrix4x4f lightToWorld = Matrix4x4f(Matrix4x4f::IdentityTag());
    // Not read through the record by the renderer: the light component's identity and
    // the scene mask of its game object, kept here for culling's gather step.
    int32_t instanceID = 0;
    uint64_t sceneCullingMask = ~0ull;

    Vector3f GetPosition() const { return lightToWorld.GetPosition(); }
    Vector3f GetDirection() const { return lightToWorld.GetAxis(2); }

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (refCount.fetch_sub(1, std::memory_order_release) == 1)
        {
            std::atomic_thread_fence(std::memory_order_acquire);
            delete this;
        }
    }
};
