#pragma once
// What the realtime GI manager reads of the rest of the engine: the active lighting
// settings and their mapping, the light probes, the graphics settings, the clock and the
// scene paths. The engine's implementation (EngineEnlightenRuntimeServices) reads the
// engine's managers; TestEnlightenRuntimeServices.h gives tests their own values.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Utilities/Hash128.h"

#include "Runtime/Utilities/Word.h"

class EnlightenSceneMapping;
class LightProbes;
struct SharedLightData;
struct GISettings;
struct LightmapTextureIDs;

class EnlightenRuntimeServices
{
public:
    virtual ~EnlightenRuntimeServices() = default;
    // The GI settings of the active lighting settings; null without them.
    virtual const GISettings* GetGISettings() = 0;
    // The active lighting settings' mapping; null without settings.
    virtual EnlightenSceneMapping* GetSceneMapping() = 0;
    virtual int32_t GetLightmapsMode() = 0;
    // Realtime lightmaps enabled and the render pipeline supports realtime bakes.
    virtual bool IsRealtimeGIEnabled() = 0;
    virtual LightProbes* GetCurrentLightProbes() = 0;
    virtual void SetRealtimeLightmapTextureIDs(const LightmapTextureIDs* entries, size_t count) = 0;
    // The realtime GI CPU usage (percent) of the active graphics tier.
    virtual int32_t GetRealtimeGICPUUsage() = 0;
    virtual bool GetLightsUseLinearIntensity() = 0;
    virtual bool GetLightsUseColorTemperature() = 0;
    virtual bool IsBatchMode() = 0;
    virtual int32_t GetProcessorCount() = 0;
    // A monotonic clock in milliseconds, for the per-frame time budgets.
    virtual uint64_t GetMilliseconds() = 0;
    // The path a scene's GI folder is derived from; empty when there is no such scene.
    virtual core::string GetScenePath(int32_t sceneHandle) = 0;
    // Lets everything that reads light probes see new realtime coefficients.
    virtual void NotifyLightProbesChanged() = 0;
    // The scene's sky as the kit sees it: the hash of the ambient settings and the
    // environment cube (resolution^2 x 6 texels of four floats) made from them.
    virtual Hash128 ComputeAmbientHash() = 0;
    virtual bool ProcessSkybox(int32_t resolution, float* texels) = 0;
    // Realtime environment lighting: realtime GI on and either the environment lighting
    // mode is realtime (0) or baked lightmaps are off.
    virtual bool IsRealtimeEnvironmentEnabled() = 0;
    // The enabled, active realtime lights with positive intensity, transforms up to date.
    virtual void CollectRealtimeGILights(std::vector<SharedLightData*>& lights) = 0;
};

// The engine's services; one static object.
EnlightenRuntimeServices& GetEngineEnlightenRuntimeServices();
