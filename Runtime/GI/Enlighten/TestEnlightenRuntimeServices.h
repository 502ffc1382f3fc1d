/*
 * Answers the realtime GI manager's queries from public fields and records what the manager pushes
 * back. hasSettings gates the rest: while it is false, the settings and mapping getters return
 * null and the realtime GI and environment checks fail, whatever the other fields say. The
 * settings and mapping pointers lead straight into this object, so a test can edit the fields
 * between calls, and the object must outlive their use.
 */
#pragma once
// The realtime GI manager's engine services for tests: every value is a field the test
// sets; the clock is stepped by hand, scene paths come from a table and the texture IDs
// the manager publishes are kept.

#include <map>
#include <vector>

#include "Runtime/GI/Enlighten/EnlightenRuntimeServices.h"
#include "Runtime/GI/Enlighten/GIEnvironment.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Lighting/LightmapSettings/LightmapSettingsManager.h"

class TestEnlightenRuntimeServices : public EnlightenRuntimeServices
{
public:
    const GISettings* GetGISettings() override { return hasSettings ? &giSettings : nullptr; }
    EnlightenSceneMapping* GetSceneMapping() override { return hasSettings ? &mapping : nullptr; }
    int32_t GetLightmapsMode() override { return lightmapsMode; }
    bool IsRealtimeGIEnabled() override { return hasSettings && giSettings.m_EnableRealtimeLightmaps; }
    LightProbes* GetCurrentLightProbes() override { return lightProbes; }
    void SetRealtimeLightmapTextureIDs(const LightmapTextureIDs* entries, size_t count) override
    {
        // Replaces the former list, so just the latest IDs remain; publishCount tells a repeated
        // identical publish from none at all.
        published.assign(entries, entries + count);
        ++publishCount;
    }
    int32_t GetRealtimeGICPUUsage() override { return cpuUsage; }
    bool GetLightsUseLinearIntensity() override { return linearIntensity; }
    bool GetLightsUseColorTemperature() override { return colorTemperature; }
    bool IsBatchMode() override { return batchMode; }
    int32_t GetProcessorCount() override { return processorCount; }
    uint64_t GetMilliseconds() override
    {
        // Returns the time before the step: with 1000 and a step of 5, three reads give 1000, 1005
        // and 1010. With a step of 0 the clock stands still.
        const uint64_t now = milliseconds;
        milliseconds += millisecondsPerRead;
        return now;
    }
    core::string GetScenePath(int32_t sceneHandle) override
    {
        // Uses find, since operator[] would add an entry for each unknown handle; those get an
        // empty string.
        auto found = scenePaths.find(sceneHandle);
        return found != scenePaths.end() ? found->second : core::string();
    }
    void NotifyLightProbesChanged() override { ++lightProbesChanged; }
    // The leading :: is needed: inside the class the plain name finds this member, which takes no
    // argument.
    Hash128 ComputeAmbientHash() override { return ::ComputeAmbientHash(ambient); }
    bool ProcessSkybox(int32_t resolution, float* texels) override
    {
        // Counted before the fill, so a fill that returns false counts too.
        ++skyboxCount;
        return FillAmbientEnvironment(ambient, resolution, texels);
    }
    bool IsRealtimeEnvironmentEnabled() override { return IsRealtimeGIEnabled() && environmentEnabled; }
    // Appends and keeps what out already holds; the lights stay owned by the test.
    void CollectRealtimeGILights(std::vector<SharedLightData*>& out) override { out.insert(out.end(), realtimeLights.begin(), realtimeLights.end()); }

    bool hasSettings = true;
    GISettings giSettings;
    EnlightenSceneMapping mapping;
    int32_t lightmapsMode = 1;
    LightProbes* lightProbes = nullptr;
    std::vector<LightmapTextureIDs> published;
    int publishCount = 0;
    int32_t cpuUsage = 25;
    bool linearIntensity = false;
    bool colorTemperature = false;
    bool batchMode = false;
    int32_t processorCount = 4;
    uint64_t milliseconds = 1000;
    uint64_t millisecondsPerRead = 0;
    std::map<int32_t, core::string> scenePaths;
    int lightProbesChanged = 0;
    GIAmbientSettings ambient;
    int skyboxCount = 0;
    bool environmentEnabled = true;
    std::vector<SharedLightData*> realtimeLights;
};
