#pragma once
// The lightmap settings of a scene ("LightmapSettings", type 157, manager slot 22): its
// lightmaps (colour, directional and shadowmask textures), the lightmaps mode, the light
// probes, the GI settings, the real-time GI scene mapping and the shadowmask switch. What
// render and culling jobs read lives in a reference-counted record that the manager
// copies before every change, so a job keeps the state it acquired. Per loaded scene a
// range records the slice of the lightmaps the scene contributed, so additively loaded
// scenes merge into the active settings and leave them again on unload.
//
// Stored form (version 11): m_EnlightenSceneMapping (version 1: renderers 48 bytes,
// systems 52, probe-set hashes 16, atlases 24, terrain chunks 12, each array aligned),
// m_LightProbes, m_Lightmaps (version 2: three texture references, 36 bytes; align),
// m_LightmapsMode (align), m_GISettings (version 2: bounce scale, indirect output scale,
// albedo boost, environment lighting mode, baked and realtime switches; align),
// m_UseShadowmask.

#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Lighting/LightmapSettings.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Utilities/dynamic_array.h"

class LightProbes;
class Texture;

struct LightmapData
{
    PPtr<Object> m_Lightmap;
    PPtr<Object> m_DirLightmap;
    PPtr<Object> m_ShadowMask;
};

struct LightmapTextureIDs
{
    TextureID lightmap;
    TextureID directional;
    TextureID shadowMask;
};

struct GISettings
{
    int32_t updateTimeBudget = 8; // milliseconds per frame for queued system updates
    float realtimeUpdateParameter = 1.0f;
    float m_BounceScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    uint32_t m_EnvironmentLightingMode = 0;
    float m_IndirectOutputScale = 1.0f;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;
};

// What jobs read of the lightmap settings. Holders count atomically; the holder that
// drops the last reference frees the record.
struct SharedLightmapSettingsData
{
    std::atomic<int32_t> refCount{1};
    int32_t lightmapsMode = kLightmapsModeDirectional;
    bool hasShadowMask = false;
    std::vector<LightmapTextureIDs> bakedTextureIDs;
    std::vector<LightmapTextureIDs> realtimeTextureIDs;
    GISettings giSettings;

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
};

inline constexpr int32_t kMaxLightmapCount = 65533; // 0xFFFE and 0xFFFF mean no lightmap

class LightmapSettingsManager : public LevelGameManager, public LightmapSettings
{
public:
    typedef LevelGameManager Super;

    LightmapSettingsManager(MemLabelId label, int creationMode);
    ~LightmapSettingsManager() override;

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void ResetToDefaults() override;
    void OnLoaded(int mode) override;

    // For reading; the manager keeps the record.
    const SharedLightmapSettingsData& GetSharedData() const { return *m_Shared; }
    // One more reference for a job, which releases it when done.
    SharedLightmapSettingsData* AcquireSharedData();
    // A private record when another holder shares it.
    void UnshareData();

    dynamic_array<LightmapData>& GetLightmaps() { return m_Lightmaps; }
    const std::vector<SceneRange>& GetLightmapRanges() const { return m_LightmapRanges; }
    void SetLightmapsMode(int32_t mode);
    GISettings& EditGISettings();

    LightProbes* GetLightProbes() const;
    void SetLightProbes(LightProbes* probes);
    bool HasLightProbes() const;
    bool HasLightProbeTetrahedra() const;
    bool m_UseShadowmask = true;

    void RebuildLightmapTextureIDs();
    void SetRealtimeLightmapTextureIDs(const LightmapTextureIDs* entries, size_t count);
    Vector4f GetLightmapDecodeValues() const;
    // (1 for floating-point output else 5, 1/2.2 in gamma space else 1, 0, 0).
    Vector4f GetRealtimeLightmapDecodeValues(bool hdrOutput) const;

    void ResetSceneRanges(int32_t sceneHandle);
    // Logs the limit and changes nothing when the lightmaps would pass 65533.
    void AppendLightmaps(int32_t sceneHandle, const dynamic_array<LightmapData>& lightmaps);
    uint64_t RemoveLightmapsOfScene(int32_t sceneHandle);
    void CopyFrom(const LightmapSettingsManager& source);

    // What the scene loading reaches through LightmapSettings.
    int32_t GetLightmapCount() const override { return int32_t(m_Lightmaps.size()); }
    int32_t GetLightmapsMode() const override { return m_Shared->lightmapsMode; }
    EnlightenSceneMapping& GetEnlightenSceneMapping() override { return m_EnlightenSceneMapping; }
    bool HasLightProbesWithData() const override { return HasLightProbes(); }
    bool UsesShadowmask() const override { return m_UseShadowmask; }
    bool GetLightmapTextureIDs(int32_t index, int32_t& colour, int32_t& directional) const override
    {
        colour = directional = 0;
        if (index < 0 || size_t(index) >= m_Lightmaps.size())
            return false;
        colour = m_Lightmaps[size_t(index)].m_Lightmap.GetInstanceID();
        directional = m_Lightmaps[size_t(index)].m_DirLightmap.GetInstanceID();
        return true;
    }
    void SetLightingScene(int32_t sceneHandle) override { ResetSceneRanges(sceneHandle); }
    void AppendSceneLightmaps(int32_t sceneHandle, LightmapSettings& loaded) override;
    uint64_t RemoveSceneLightmaps(int32_t sceneHandle) override { return RemoveLightmapsOfScene(sceneHandle); }
    void MergeLightProbes(LightmapSettings& loaded) override;
    void TakeOverFrom(LightmapSettings& previous) override;

private:
    template<typename Fields>
    void TransferMapping(Fields& fields);

    SharedLightmapSettingsData* m_Shared = nullptr;
    PPtr<Object> m_LightProbes;
    dynamic_array<LightmapData> m_Lightmaps{kMemDynamicArray};
    std::vector<SceneRange> m_LightmapRanges;
    EnlightenSceneMapping m_EnlightenSceneMapping;
};

// The manager of the active scene (slot 22), or null.
LightmapSettingsManager* GetLightmapSettingsManager();
TextureID GetTextureIDOrBlack(const Texture* texture);
void RegisterLightmapSettingsClass();
