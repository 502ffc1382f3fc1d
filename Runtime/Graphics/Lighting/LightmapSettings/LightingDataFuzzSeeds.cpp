/*
 * Builds one lightmap settings object and one light probes object, puts at least one element into
 * their arrays, and stores each twice as a seed: as a plain stream and as a type-tree read. The
 * objects exist only while their seeds are written and are destroyed right after.
 */
#include "Runtime/Graphics/Lighting/LightmapSettings/LightingDataFuzzSeeds.h"

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/Graphics/Lighting/LightProbes/LightProbes.h"
#include "Runtime/Graphics/Lighting/LightmapSettings/LightmapSettingsManager.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"

// The target's first byte picks the form (see LightingDataFuzz.cpp); the rest is the
// object as its writer stores it.
void WriteLightingDataFuzzSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Graphics/Lighting/LightmapSettings", "LightingDataFuzz");
    LightmapSettingsManager* settings = NewObject<LightmapSettingsManager>();
    settings->ResetToDefaults();
    settings->GetLightmaps().resize_initialized(2, LightmapData());
    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    // One default element per array makes the stored seed contain the fields of each element
    // record; an empty array would store no element for the fuzzer to vary.
    mapping.m_Renderers.emplace_back();
    mapping.m_Systems.emplace_back();
    mapping.m_Probesets.emplace_back();
    mapping.m_SystemAtlases.emplace_back();
    mapping.m_TerrainChunks.emplace_back();
    // Mode 0 is the plain stream in native byte order; mode 2 sets bit 1 for the type-tree read.
    AddStoredObjectSeed(seeds, "lightmap-settings-stream", 0, *settings);
    AddStoredObjectSeed(seeds, "lightmap-settings-type-tree", 2, *settings);
    Object::DestroyPersistentAware(settings);

    LightProbes* probes = NewObject<LightProbes>();
    BakedLightProbeData& data = probes->GetData();
    data.positions.push_back(Vector3f(0, 0, 0));
    data.tetrahedralization.tetrahedra.emplace_back();
    data.tetrahedralization.hullRays.push_back(Vector3f(0, 1, 0));
    data.probeSets.push_back({Hash128(), 0, 1});
    data.nonTetrahedralizedProbeSets[Hash128()] = 0;
    probes->GetBakedCoefficients().emplace_back();
    BakedProbeOcclusion occlusion;
    occlusion.lightIndices.push_back(0);
    occlusion.occlusion.push_back(0.5f);
    occlusion.maskChannels.push_back(1);
    probes->GetBakedLightOcclusion().push_back(occlusion);
    // Bit 2 selects light probes, so 4 is their plain stream and 6 (4 + 2) their type-tree form.
    AddStoredObjectSeed(seeds, "light-probes-stream", 4, *probes);
    AddStoredObjectSeed(seeds, "light-probes-type-tree", 6, *probes);
    Object::DestroyPersistentAware(probes);
}
