/*
 * Scene callbacks arrive through small adapters and reach the handlers, which edit the active
 * settings and then bring renderer and terrain indices in line with them. Each move is described
 * by a remap word, one for baked lightmaps and one for real-time atlases. An additive load checks
 * that everything fits, shifts the new scene's indices, then appends its data. An unload removes
 * the data first, because the removal yields the remap words, and then shifts the indices of all
 * renderers. The settings come from an installed source, which may be null.
 */
#include "Runtime/Graphics/LightmapSceneLoading.h"

#include <vector>

#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Lighting/LightmapSettings.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Utilities/StaticInit.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Not owned: whoever installs a source keeps it alive until another one or null replaces it.
LightmapSettingsSource* s_LightmapSettingsSource = nullptr;

const char* const kLightmapsModeNames[2] = {"Non-Directional", "Directional"};
// 65534 is 0xFFFE, the lowest value that FitsAfterShift does not count as a real index; the
// highest usable index is 65533.
const char* const kLightmapIndexOverflowMessage =
    "The loaded level's lightmaps do not fit after the lightmaps already loaded (lightmap indices would reach 65534); its lightmaps are not merged.";

const char* const kInconsistentLoadedMappingMessage =
    "The loaded level's real-time GI data refers to systems, renderers or atlases it does not contain; its lightmaps are not merged.";

const char* LightmapsModeName(int32_t mode)
{
    // Any value other than the directional mode reads as "Non-Directional", so the name table is
    // never indexed with an unexpected mode.
    return mode == kLightmapsModeDirectional ? kLightmapsModeNames[1] : kLightmapsModeNames[0];
}

int32_t DeltaOf(uint64_t remapWord)
{
    // The signed delta sits in the upper 32 bits. A delta of -2 is stored there as 0xFFFFFFFE and
    // comes back as -2 through the cast to int32_t.
    return int32_t(uint32_t(remapWord >> 32));
}

std::vector<BaseRenderer*> CollectRenderers(const int32_t* instanceIDs, size_t count)
{
    std::vector<BaseRenderer*> renderers;
    for (size_t i = 0; i < count; ++i)
    {
        Object* object = Object::IDToPointer(instanceIDs[i]);
        // The list names all kinds of loaded objects, the settings object among them, so the type
        // is checked before the cast. IDs that resolve to no object are skipped.
        if (object != nullptr && object->Is<Renderer>())
            renderers.push_back(static_cast<Renderer*>(object));
    }
    return renderers;
}

// Whether moving every real index (below 0xFFFE) by `delta` keeps it a real index.
bool FitsAfterShift(const std::vector<BaseRenderer*>& renderers, int which, int64_t delta)
{
    for (const BaseRenderer* renderer : renderers)
    {
        const uint16_t index = renderer->GetLightmapIndex(which);
        // Values 0xFFFE and 0xFFFF stand for no lightmap and do not move, so they cannot overflow.
        // The sum is taken in 64 bits and cannot wrap: 0x1F + 0xFFF0 gives 0x1000F, which is above
        // 0xFFFD and refused. Only the upper end is tested, since the callers pass counts as
        // deltas.
        if (index <= 0xFFFD && int64_t(index) + delta > 0xFFFD)
            return false;
    }
    return true;
}

void RemapAllRenderers(uint64_t lightmapRemap, uint64_t atlasRemap)
{
    // Tested here as well as in RemapRendererLightmapIndices, to avoid searching all objects when
    // nothing moves, as after unloading the last scene.
    if (DeltaOf(lightmapRemap) == 0 && DeltaOf(atlasRemap) == 0)
        return;
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindAllDerivedObjects(Renderer::GetTypeStatic(), objects, false);
    std::vector<BaseRenderer*> renderers;
    for (Object* object : objects)
        renderers.push_back(static_cast<Renderer*>(object));
    RemapRendererLightmapIndices(renderers.data(), renderers.size(), lightmapRemap, atlasRemap);
}

void SceneLoadedCallback(int sceneHandle, const int32_t* instanceIDs, size_t count, int loadMode)
{
    LightmapSceneLoading::OnSceneLoaded(sceneHandle, instanceIDs, count, loadMode);
}

void SceneUnloadedCallback(int sceneHandle)
{
    LightmapSceneLoading::OnSceneUnloaded(sceneHandle);
}

void ActiveSceneChangedCallback(int previousScene, int newScene)
{
    LightmapSceneLoading::OnActiveSceneChanged(previousScene, newScene);
}

// Ties Register and Unregister to the engine's static initialisation and clean-up, so no other
// code here has to call them.
StaticInitRegistration s_LightmapSceneLoadingInit([](void*) { LightmapSceneLoading::Register(); }, [](void*) { LightmapSceneLoading::Unregister(); }, 0);
} // namespace

LightmapSettingsSource* GetLightmapSettingsSource()
{
    return s_LightmapSettingsSource;
}

void SetLightmapSettingsSource(LightmapSettingsSource* source)
{
    s_LightmapSettingsSource = source;
}

void RemapRendererLightmapIndices(BaseRenderer* const* renderers, size_t count, uint64_t lightmapRemap, uint64_t atlasRemap)
{
    if (DeltaOf(lightmapRemap) == 0 && DeltaOf(atlasRemap) == 0)
        return;
    for (size_t i = 0; i < count; ++i)
    {
        // Entries must not be null; CollectRenderers and RemapAllRenderers add only existing
        // objects.
        BaseRenderer& renderer = *renderers[i];
        // Slot 0 holds the baked lightmap index and slot 1 the real-time atlas index. Each follows
        // its own word, so one can move while the other stays.
        renderer.SetLightmapIndex(RemapLightmapIndex(renderer.GetLightmapIndex(0), lightmapRemap), 0);
        renderer.SetLightmapIndex(RemapLightmapIndex(renderer.GetLightmapIndex(1), atlasRemap), 1);
    }
}

void LightmapSceneLoading::OnSceneLoaded(int32_t sceneHandle, const int32_t* instanceIDs, size_t count, int loadMode)
{
    LightmapSettingsSource* source = GetLightmapSettingsSource();
    if (source != nullptr)
    {
        LightmapSettings* loaded = source->FindAmongObjects(instanceIDs, count);
        LightmapSettings* current = source->GetActive();
        // A single load merges nothing: the active settings are reset to the new scene, whether or
        // not the loaded objects include settings.
        if ((loadMode == 0 || loadMode == 2) && current != nullptr)
            current->SetLightingScene(sceneHandle);
        else if ((loadMode == 1 || loadMode == 5) && loaded != nullptr && current != nullptr && loaded != current)
        {
            EnlightenSceneMapping& loadedMapping = loaded->GetEnlightenSceneMapping();
            // Decided before the mode comparison, so a scene that brings neither lightmaps nor
            // real-time data causes no mode warning and no index shift.
            const bool nothingToMerge = loaded->GetLightmapCount() == 0 && !loadedMapping.HasSystemsOrProbesets();
            if (!nothingToMerge)
            {
                if (loaded->GetLightmapsMode() != current->GetLightmapsMode())
                {
                    const char* currentName = LightmapsModeName(current->GetLightmapsMode());
                    WarningString(FormatString("The loaded level has a different lightmaps mode than the current one. Current: %s. Loaded: %s. Will use: %s.",
                                               currentName, LightmapsModeName(loaded->GetLightmapsMode()), currentName)
                                      .c_str());
                }
                const std::vector<BaseRenderer*> renderers = CollectRenderers(instanceIDs, count);
                // Both deltas are read before anything is appended, since appending raises the
                // counts. With 5 lightmaps loaded, index 2 of the new scene becomes 7.
                const int32_t lightmapDelta = current->GetLightmapCount();
                const int32_t atlasDelta = int32_t(current->GetEnlightenSceneMapping().m_SystemAtlases.size());
                // A shift onto the "no lightmap" values, or a mapping that points outside
                // itself, refuses the scene's lightmaps whole; its light probes still merge.
                const bool hasSystems = loadedMapping.HasSystemsOrProbesets();
                // Both slots are checked before any index or setting changes, so a refusal leaves
                // renderers, terrains and current settings as they were.
                if (!FitsAfterShift(renderers, 0, lightmapDelta) || !FitsAfterShift(renderers, 1, atlasDelta))
                    ErrorString(kLightmapIndexOverflowMessage);
                else if (!hasSystems || loadedMapping.IsConsistent())
                {
                    // Starting at 0 makes the shift apply to every real index of the new scene.
                    // Only that scene's objects are passed on, so indices of scenes loaded earlier
                    // keep their values.
                    const uint64_t lightmapRemap = MakeLightmapRemapWord(0, lightmapDelta);
                    const uint64_t atlasRemap = MakeLightmapRemapWord(0, atlasDelta);
                    RemapRendererLightmapIndices(renderers.data(), renderers.size(), lightmapRemap, atlasRemap);
                    if (ITerrainManager* terrains = GetITerrainManager())
                        terrains->RemapLightmapIndices(instanceIDs, count, lightmapRemap, atlasRemap);
                    current->AppendSceneLightmaps(sceneHandle, *loaded);
                    if (hasSystems)
                    {
                        // A mapping without scene ranges is first assigned to this scene.
                        // OnSceneUnloaded later looks the entries up by scene handle.
                        if (loadedMapping.GetSceneRanges().empty())
                            loadedMapping.ResetToScene(sceneHandle);
                        current->GetEnlightenSceneMapping().MergeScene(sceneHandle, loadedMapping);
                    }
                }
                else
                    ErrorString(kInconsistentLoadedMappingMessage);
            }
            // Outside the lightmap branch on purpose of order: probes merge when there are no
            // lightmaps and also when the lightmaps were refused.
            if (loaded->HasLightProbesWithData())
                current->MergeLightProbes(*loaded);
        }
    }
    // Told last, when the merge is complete. This runs for every load mode, and also without a
    // settings source.
    if (IEnlighten* enlighten = GetIEnlighten())
        enlighten->OnSceneLoaded(sceneHandle);
}

void LightmapSceneLoading::OnSceneUnloaded(int32_t sceneHandle)
{
    LightmapSettingsSource* source = GetLightmapSettingsSource();
    LightmapSettings* current = source != nullptr ? source->GetActive() : nullptr;
    if (current == nullptr)
        return;
    EnlightenSceneMapping& mapping = current->GetEnlightenSceneMapping();
    // Stays at "no change" when the scene has no range in the mapping, so real-time indices keep
    // their values while baked ones may still move.
    uint64_t atlasRemap = kLightmapRemapNone;
    const int32_t range = FindSceneRange(mapping.GetSceneRanges(), sceneHandle);
    if (range != -1)
    {
        // The entries are cut out before the real-time GI module is told, so it receives the
        // mapping already reduced.
        atlasRemap = mapping.RemoveScene(range);
        if (IEnlighten* enlighten = GetIEnlighten())
            enlighten->OnSceneSystemsRemoved(sceneHandle, "", mapping);
    }
    const uint64_t lightmapRemap = current->RemoveSceneLightmaps(sceneHandle);
    // Scenes loaded after the removed one hold the indices that must move down, so the remap
    // covers all renderers and terrains, not just those of one scene.
    RemapAllRenderers(lightmapRemap, atlasRemap);
    if (ITerrainManager* terrains = GetITerrainManager())
        terrains->RemapAllLightmapIndices(lightmapRemap, atlasRemap);
}

void LightmapSceneLoading::OnActiveSceneChanged(int32_t previousScene, int32_t newScene)
{
    LightmapSettingsSource* source = GetLightmapSettingsSource();
    if (source == nullptr)
        return;
    LightmapSettings* previous = source->FindForScene(previousScene);
    LightmapSettings* next = source->FindForScene(newScene);
    // Handing over needs settings in both scenes and two distinct objects; otherwise the new
    // scene's settings are left untouched.
    if (previous != nullptr && next != nullptr && previous != next)
        next->TakeOverFrom(*previous);
}

void LightmapSceneLoading::Register()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.didLoadSceneObjects.Register(&SceneLoadedCallback);
    callbacks.didUnloadScene.Register(&SceneUnloadedCallback);
    callbacks.activeSceneChanged.Register(&ActiveSceneChangedCallback);
}

void LightmapSceneLoading::Unregister()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // The same function pointers as in Register, so that each callback is matched with its own
    // registration.
    callbacks.didLoadSceneObjects.Unregister(&SceneLoadedCallback);
    callbacks.didUnloadScene.Unregister(&SceneUnloadedCallback);
    callbacks.activeSceneChanged.Unregister(&ActiveSceneChangedCallback);
}
