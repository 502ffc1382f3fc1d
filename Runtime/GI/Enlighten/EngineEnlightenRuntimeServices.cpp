// The realtime GI manager's view of the running engine: the active scene's lightmap and
// render settings, the graphics settings and caps, the light manager and the scenes.

#include <chrono>
#include <vector>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/File/PathNameUtility.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeServices.h"
#include "Runtime/GI/Enlighten/GIEnvironment.h"
#include "Runtime/GI/Enlighten/GISkyboxCapture.h"
#include "Runtime/Graphics/Lighting/LightManager.h"
#include "Runtime/Graphics/Lighting/LightProbes/LightProbes.h"
#include "Runtime/Graphics/Lighting/LightmapSettings/LightmapSettingsManager.h"
#include "Runtime/Graphics/Lighting/RenderSettings/RenderSettings.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/CommandLine.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Utilities/SystemInformation.h"

namespace
{
// Looks the managers up at call time and keeps no fields of its own, so a change of scene or
// settings shows on the next call. Where a manager is absent, the getters fall back to null, 0,
// false or an empty string.
class EngineEnlightenRuntimeServices final : public EnlightenRuntimeServices
{
public:
    // The pointer leads into the manager's shared data and is not a copy, so it must not be kept
    // beyond the life of that data.
    const GISettings* GetGISettings() override
    {
        LightmapSettingsManager* settings = GetLightmapSettingsManager();
        return settings != nullptr ? &settings->GetSharedData().giSettings : nullptr;
    }
    EnlightenSceneMapping* GetSceneMapping() override
    {
        LightmapSettingsManager* settings = GetLightmapSettingsManager();
        return settings != nullptr ? &settings->GetEnlightenSceneMapping() : nullptr;
    }
    int32_t GetLightmapsMode() override
    {
        LightmapSettingsManager* settings = GetLightmapSettingsManager();
        return settings != nullptr ? settings->GetLightmapsMode() : 0;
    }
    bool IsRealtimeGIEnabled() override
    {
        // The built-in pipeline supports realtime bakes; a scripted pipeline's support query
        // is not offered by this engine's bindings yet.
        const GISettings* settings = GetGISettings();
        return settings != nullptr && settings->m_EnableRealtimeLightmaps;
    }
    LightProbes* GetCurrentLightProbes() override
    {
        LightmapSettingsManager* settings = GetLightmapSettingsManager();
        return settings != nullptr ? settings->GetLightProbes() : nullptr;
    }
    void SetRealtimeLightmapTextureIDs(const LightmapTextureIDs* entries, size_t count) override
    {
        // Without a manager the entries are dropped and the caller is not told.
        if (LightmapSettingsManager* settings = GetLightmapSettingsManager())
            settings->SetRealtimeLightmapTextureIDs(entries, count);
    }
    int32_t GetRealtimeGICPUUsage() override
    {
        const GraphicsSettings* settings = GetGraphicsSettings();
        // The value is stored per graphics tier, so it follows the tier that the caps report as
        // active.
        return settings != nullptr ? settings->GetTierSettings(GetGraphicsCaps().activeTier).realtimeGICPUUsage : 0;
    }
    bool GetLightsUseLinearIntensity() override
    {
        const GraphicsSettings* settings = GetGraphicsSettings();
        return settings != nullptr && settings->GetLightsUseLinearIntensity();
    }
    bool GetLightsUseColorTemperature() override
    {
        const GraphicsSettings* settings = GetGraphicsSettings();
        return settings != nullptr && settings->GetLightsUseColorTemperature();
    }
    bool IsBatchMode() override { return IsBatchmode(); }
    int32_t GetProcessorCount() override { return systeminfo::GetProcessorCount(); }
    uint64_t GetMilliseconds() override
    {
        // steady_clock does not jump when the wall clock is set, but its starting point is
        // unspecified. Use the difference between two calls, not the value as a time of day.
        return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
    }
    // Tries its sources in order: for build index -1 the archive path the asset bundles report,
    // for an index inside the build settings' list the path stored there, and otherwise the
    // scene's own path. An unknown handle gives an empty string.
    core::string GetScenePath(int32_t sceneHandle) override
    {
        RuntimeSceneManager* scenes = GetRuntimeSceneManager();
        RuntimeScene* scene = scenes != nullptr ? scenes->GetSceneByHandle(sceneHandle) : nullptr;
        if (scene == nullptr)
            return core::string();
        if (scene->GetBuildIndex() == -1)
        {
            core::string archivePath, filePath, sharedAssets;
            // The bundle interface may be absent, and a lookup may succeed with an empty archive
            // path; both cases fall through to the scene's own path.
            if (IAssetBundle* bundles = GetIAssetBundle())
                if (bundles->GetSceneFilePaths(scene->GetPath().c_str(), archivePath, filePath, sharedAssets) && !archivePath.empty())
                    return archivePath;
            return scene->GetPath();
        }
        BuildSettings* build = GetBuildSettings();
        // With 3 scenes in the list, indices 0 to 2 pass. The lower bound has to be tested before
        // the cast to size_t, which would turn a negative index into a huge one.
        if (build != nullptr && scene->GetBuildIndex() >= 0 && scene->GetBuildIndex() < build->GetSceneCount())
            return build->GetScenes()[size_t(scene->GetBuildIndex())];
        return scene->GetPath();
    }
    void NotifyLightProbesChanged() override { GetLightProbesChangedCallbacks().Invoke(); }

    // The leading :: is needed because this member hides the free function of the same name.
    Hash128 ComputeAmbientHash() override { return ::ComputeAmbientHash(ReadAmbient()); }
    // Renders the sky only for ambient mode 0 with a material that resolves; other cases, a null
    // texel buffer among them, go to FillAmbientEnvironment. A sun that is not in a hierarchy yet
    // gives false before anything is written to texels.
    bool ProcessSkybox(int32_t resolution, float* texels) override
    {
        const GIAmbientSettings ambient = ReadAmbient();
        Material* sky = ambient.hasSkyboxMaterial ? SkyboxMaterial() : nullptr;
        if (texels == nullptr || ambient.ambientMode != 0 || sky == nullptr)
            return FillAmbientEnvironment(ambient, resolution, texels);
        Vector3f sun;
        const Nuvro::Component* sunComponent = nullptr;
        if (!SunDirection(sun, sunComponent))
        {
            // SunDirection sets sunComponent before it fails, so the warning can point at the
            // sun's game object.
            WarningStringObject("Transform hierarchy isn't initialized yet, ProcessSkybox will not render the skybox.",
                                sunComponent != nullptr && sunComponent->GetGameObject() != nullptr ? sunComponent->GetGameObject()->GetInstanceID() : 0);
            return false;
        }
        return RenderSkyboxEnvironment(*sky, ambient.ambientIntensity, sun, resolution, texels);
    }
    bool IsRealtimeEnvironmentEnabled() override
    {
        const GISettings* settings = GetGISettings();
        // With baked lightmaps off, the lighting mode no longer matters: given realtime GI, mode 1
        // yields true when m_EnableBakedLightmaps is false and false when it is true.
        return IsRealtimeGIEnabled() && settings != nullptr && (settings->m_EnvironmentLightingMode == 0 || !settings->m_EnableBakedLightmaps);
    }
    // Appends to lights without clearing it, so the caller decides whether to start from an empty
    // list. The pointers are the manager's own, not copies of the light data.
    void CollectRealtimeGILights(std::vector<SharedLightData*>& lights) override
    {
        LightManager* manager = GetLightManager();
        if (manager == nullptr)
            return;
        // Has to come before the lights are handed out, so that their data reflects transforms
        // changed since the last update.
        manager->UpdateChangedLightTransforms();
        size_t count = 0;
        SharedLightData* const* all = manager->GetLights(count);
        for (size_t i = 0; i < count; ++i)
        {
            SharedLightData* light = all[i];
            // The negated comparison also skips a NaN intensity, which "intensity <= 0" would let
            // through.
            if (light == nullptr || !(light->settings.intensity > 0.0f))
                continue;
            // A light that is not baked keeps 4 and is collected. Rectangles and discs get 2
            // before isBaked is looked at, so they are left out whether baked or not. Other baked
            // lights are collected only when their lightmapBakeType is 4.
            int32_t bakeType = 4;
            if (light->type == kLightRectangle || light->type == kLightDisc)
                bakeType = 2;
            else if (light->bakingOutput.isBaked != 0)
                bakeType = light->bakingOutput.lightmapBakeType;
            if (bakeType == 4)
                lights.push_back(light);
        }
    }

private:
    static Material* SkyboxMaterial()
    {
        RenderSettings* settings = GetRenderSettings();
        CameraMaterialQueries* queries = GetCameraMaterialQueries();
        // An instance ID of 0 is an empty reference, so there is no object to look up.
        if (settings == nullptr || queries == nullptr || settings->m_SkyboxMaterial.GetInstanceID() == 0)
            return nullptr;
        return queries->AsMaterial(Object::IDToPointer(settings->m_SkyboxMaterial.GetInstanceID()));
    }
    // (0, 0, -1) turned by the render settings' sun; false when the sun's transform is
    // not in a hierarchy yet (the direction is then the unturned one).
    static bool SunDirection(Vector3f& direction, const Nuvro::Component*& sun)
    {
        // Set before any return, so a caller that ignores the result, as ReadAmbient does, still
        // gets a defined direction.
        direction = Vector3f(0.0f, 0.0f, -1.0f);
        RenderSettings* settings = GetRenderSettings();
        Object* object = settings != nullptr && settings->m_Sun.GetInstanceID() != 0 ? Object::IDToPointer(settings->m_Sun.GetInstanceID()) : nullptr;
        // The reference is typed only as an object, so the type is checked before the cast;
        // anything that is not a component counts as no sun.
        sun = object != nullptr && object->IsDerivedFrom(Nuvro::Component::GetTypeStatic()) ? static_cast<Nuvro::Component*>(object) : nullptr;
        // Having no usable sun is not a failure: the default direction stands and the sky can
        // still be rendered.
        if (sun == nullptr || sun->GetGameObject() == nullptr)
            return true;
        Transform* transform = sun->GetGameObject()->QueryComponent<Transform>();
        if (transform == nullptr)
            return true;
        // Must precede TransformDirection, which works through the hierarchy.
        if (transform->GetHierarchyUnsynced() == nullptr)
            return false;
        direction = transform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
        return true;
    }
    // Takes a fresh snapshot for ComputeAmbientHash and ProcessSkybox alike, so the hash and the
    // sky are drawn from the same settings. Without render settings the defaults of
    // GIAmbientSettings remain.
    static GIAmbientSettings ReadAmbient()
    {
        GIAmbientSettings ambient;
        if (RenderSettings* settings = GetRenderSettings())
        {
            ambient.ambientMode = settings->m_AmbientMode;
            ambient.skyColor = settings->m_AmbientSkyColor;
            ambient.equatorColor = settings->m_AmbientEquatorColor;
            ambient.groundColor = settings->m_AmbientGroundColor;
            ambient.ambientIntensity = settings->m_AmbientIntensity;
            const int32_t material = settings->m_SkyboxMaterial.GetInstanceID();
            // A nonzero ID whose object cannot be found counts as no material, which sends
            // ProcessSkybox to the plain ambient fill.
            ambient.hasSkyboxMaterial = material != 0 && Object::IDToPointer(material) != nullptr;
            if (ambient.hasSkyboxMaterial)
            {
                // The material is named by its instance; the sun turns the sky with it.
                Hash128 materialHash;
                materialHash.AppendValue(material);
                Vector3f direction;
                const Nuvro::Component* sunComponent = nullptr;
                // The result can be ignored here: a sun still waiting for its hierarchy hashes
                // like the default direction, and the hash changes once its real direction
                // differs.
                SunDirection(direction, sunComponent);
                const float sun[3] = {direction.x, direction.y, direction.z};
                ambient.skyMaterialHash = GISkyMaterialHash(materialHash, sun);
            }
        }
        return ambient;
    }
};
}

EnlightenRuntimeServices& GetEngineEnlightenRuntimeServices()
{
    // Created on the first call and shared by later ones; C++ guarantees a single initialisation
    // even when several threads arrive at once.
    static EngineEnlightenRuntimeServices s_Services;
    return s_Services;
}
