#pragma once
// What lights show besides their light: a halo around the light (the halo manager) and a
// lens flare (the flare manager), as the light component reaches them. The halo and
// flare systems install their managers when they start; without one a light shows
// neither. The light class installs the refresh that re-registers every light's halo and
// flare, which the render settings call when their strengths change.

#include <cstdint>

#include "Runtime/Math/Color.h"

class Camera;
class Transform;
struct SharedLightData;

// Who owns a halo: a Halo component or a light drawing one.
enum HaloOwnerKind : int32_t
{
    kHaloOwnerHalo = 0,
    kHaloOwnerLight = 1,
};

class HaloManager
{
public:
    virtual ~HaloManager() = default;
    // A new halo's handle; 0 when none can be handed out.
    virtual int32_t AddHalo(int32_t ownerKind) = 0;
    virtual void UpdateHalo(int32_t handle, Transform* transform, ColorRGBA32 color, uint32_t layerMask, const SharedLightData& light, float size) = 0;
    virtual void DeleteHalo(int32_t handle) = 0;
};

// What a light's flare entry shows.
struct FlareEntryUpdate
{
    int32_t flareID = 0; // the Flare asset's instance ID
    Transform* transform = nullptr;
    bool directional = false;
    ColorRGBAf color{1, 1, 1, 1};
    uint32_t layerMask = 0;
    uint32_t ignoreLayers = 0;
    float brightness = 1.0f;
    float fadeSpeed = 3.0f;
};

enum FlareOwnerKind : int32_t
{
    kFlareOwnerLensFlare = 0,
    kFlareOwnerLight = 1,
};

class FlareManager
{
public:
    virtual ~FlareManager() = default;
    // The index of a new entry for an owner of the kind.
    virtual int32_t AddFlare(int32_t ownerKind) = 0;
    virtual void UpdateFlare(int32_t handle, const FlareEntryUpdate& update) = 0;
    // Clears the entry's transform and in-use flag.
    virtual void ReleaseFlare(int32_t handle) = 0;
};

struct LightPresentation
{
    HaloManager* halos = nullptr;
    FlareManager* flares = nullptr;
    // Draws every halo the camera sees, after its opaque geometry.
    void (*renderHalos)(Camera& camera) = nullptr;
    // Mode 0 halos and flares, 1 halos only, 2 flares only; other modes touch no light.
    void (*refreshLightHalosAndFlares)(int mode) = nullptr;
};

inline LightPresentation& GetLightPresentation()
{
    static LightPresentation s_Presentation;
    return s_Presentation;
}
