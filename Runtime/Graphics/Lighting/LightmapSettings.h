#pragma once
// What lightmap bookkeeping across scene loads needs of the lighting data: each scene's
// LightmapSettings with its lightmaps, lightmaps mode, real-time GI mapping and light
// probes, and where the active settings and a scene's settings are found. The lighting
// module implements both; TestLightmapSettings.h has test versions.

#include <cstddef>
#include <cstdint>

class EnlightenSceneMapping;

enum LightmapsMode : int32_t
{
    kLightmapsModeNonDirectional = 0,
    kLightmapsModeDirectional = 1,
};

class LightmapSettings
{
public:
    virtual ~LightmapSettings() = default;
    virtual int32_t GetLightmapCount() const = 0;
    virtual int32_t GetLightmapsMode() const = 0;
    virtual EnlightenSceneMapping& GetEnlightenSceneMapping() = 0;
    virtual bool HasLightProbesWithData() const = 0;
    // Whether the baked lights mix with realtime shadows through a shadowmask.
    virtual bool UsesShadowmask() const { return false; }
    // The instance IDs of a lightmap's colour and directional textures (0 where it has
    // none); false for an index it does not have.
    virtual bool GetLightmapTextureIDs(int32_t index, int32_t& colour, int32_t& directional) const
    {
        (void)index;
        colour = directional = 0;
        return false;
    }
    // The settings' mapping and lightmap ranges become one range for the scene.
    virtual void SetLightingScene(int32_t sceneHandle) = 0;
    // Appends the loaded scene's lightmaps with a range for the scene.
    virtual void AppendSceneLightmaps(int32_t sceneHandle, LightmapSettings& loaded) = 0;
    // Removes the scene's lightmaps; the remap word for the renderers' baked indices.
    virtual uint64_t RemoveSceneLightmaps(int32_t sceneHandle) = 0;
    virtual void MergeLightProbes(LightmapSettings& loaded) = 0;
    virtual void TakeOverFrom(LightmapSettings& previous) = 0;
};

class LightmapSettingsSource
{
public:
    virtual ~LightmapSettingsSource() = default;
    // The active settings (GetLightmapSettings), or null.
    virtual LightmapSettings* GetActive() = 0;
    // The first settings object among a loaded scene's objects, or null.
    virtual LightmapSettings* FindAmongObjects(const int32_t* instanceIDs, size_t count) = 0;
    // The settings of a loaded scene, or null.
    virtual LightmapSettings* FindForScene(int32_t sceneHandle) = 0;
};

// Null until the lighting module installs its source: then scene loads leave lightmap
// indices alone.
LightmapSettingsSource* GetLightmapSettingsSource();
void SetLightmapSettingsSource(LightmapSettingsSource* source);
