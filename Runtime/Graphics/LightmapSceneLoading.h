#pragma once
// Lightmaps across additive scene loads. All loaded scenes share the one active
// LightmapSettings: a scene loaded additively appends its lightmaps and real-time GI
// entries and its renderers' (and terrains') lightmap indices move to the appended
// places; unloading a scene cuts its entries out again and moves what follows down.
// The module listens to the engine's scene-loaded, scene-unloaded and active-scene-changed
// callbacks from start-up to shut-down; without a lightmap settings source it does nothing.

#include <cstddef>
#include <cstdint>

class BaseRenderer;

namespace LightmapSceneLoading
{
// Load modes 0 and 2 load a single scene, 1 and 5 add a scene.
void OnSceneLoaded(int32_t sceneHandle, const int32_t* instanceIDs, size_t count, int loadMode);
void OnSceneUnloaded(int32_t sceneHandle);
void OnActiveSceneChanged(int32_t previousScene, int32_t newScene);

void Register();
void Unregister();
} // namespace LightmapSceneLoading

// Both halves of each renderer's lightmap word moved by their remap words; nothing when
// both deltas are 0.
void RemapRendererLightmapIndices(BaseRenderer* const* renderers, size_t count, uint64_t lightmapRemap, uint64_t atlasRemap);
