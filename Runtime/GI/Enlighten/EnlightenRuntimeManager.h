#pragma once
// The realtime GI front end: turns the scenes' precomputed realtime GI data into live
// indirect lighting. It keeps the loaded system and probe-set data (EnlightenDataStore),
// registers systems and probe sets with the kit's update manager (HLRTManager), places
// every system's outputs in its realtime lightmap atlas textures, feeds the kit albedo and
// emission, lights and sky, steps the kit once per frame and uploads what the kit wrote.
// It is the engine's IEnlighten and the lights' realtime GI runtime (the falloff table).
//
// Main thread only, except SuspendUpdates, GetSceneGIFolder and LoadSceneData, which the
// scene load runs on its loading thread: they touch only the suspended flag and the data
// store's pending lists (under its lock).

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/GI/Enlighten/EnlightenDataStore.h"
#include "Runtime/GI/Enlighten/GuidCollections.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/RealtimeGIRuntime.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

class EnlightenRuntimeServices;
class EnlightenSceneMapping;
class GIMetaPass;
class LightProbes;
class Texture2D;
struct ProbeSetLookupEntry;
struct ColorRGBA32;
struct SharedLightData;

// Engine texture formats of the realtime outputs: [0] irradiance (RGB9e5, 22, where the
// device samples it, else RGBA32, 4), [1] directionality and [2] the RGBX copy (RGBA32).
int32_t* GetRealtimeGIOutputFormats();
// The irradiance output is RGB9e5.
bool IsRealtimeLightmapFormatHDR();
// Chooses the irradiance format from the graphics caps (graphics start-up).
void ChooseRealtimeGIOutputFormat();

// The solve settings last sent to the kit.
struct UpdateManagerWorkerProperties
{
    int32_t state = 1; // 2 once sent
    float indirectOutputScale = 1.0f;
    float bounceScale = 0.9f;
    float realtimeUpdateParameter = 1.0f;
    float convergence = 0.0625f;
    float unused = 1.0f;
    int32_t reserved = 0;
    uint8_t flags = 60; // bit 6: send again at the next check
};

// A light as the kit knows it: under a key that hashes every GI-relevant setting.
struct GILightRecord200
{
    Hash128 key;
    int32_t lightInstanceID = 0;
    uint8_t zero[116] = {};
    int32_t type = 0;
    float position[3] = {0, 0, 0};
    float direction[3] = {0, 0, 0};
    float colour[4] = {0, 0, 0, 0};
    float range = 0.0f;
    float outerSpotAngle = 0.0f;
    float innerSpotAngle = 0.0f;
    const float* falloffTable = nullptr;
};

struct RegisteredGIItem
{
    Hash128 dataHash;
    Geo::GeoGuid kitGuid;
};

class EnlightenRuntimeManager : public IEnlighten, public RealtimeGIRuntime
{
public:
    explicit EnlightenRuntimeManager(EnlightenRuntimeServices& services);
    ~EnlightenRuntimeManager() override;
    EnlightenRuntimeManager(const EnlightenRuntimeManager&) = delete;
    EnlightenRuntimeManager& operator=(const EnlightenRuntimeManager&) = delete;

    // IEnlighten, as the scene load and the renderers reach it.
    void BeginSceneLoad() override { SuspendUpdates(); }
    core::string GetSceneDataKey(int32_t sceneHandle, Object& lightmapSettings) override;
    void AddSceneData(int32_t sceneHandle, const core::string& key, Object& lightmapSettings) override;
    bool IsRealtimeGIEnabled() const override;
    void RefreshSystems() override { QueueAllSystemUpdates(); }
    void RestartUpdateCycle() override { ResetEnvironmentHash(); }
    void UpdateRendererEmissiveColor(Renderer& renderer, const ColorRGBAf& color) override;
    void OnSceneLoaded(int32_t sceneHandle) override;
    void OnSceneSystemsRemoved(int32_t sceneHandle, const char* name, const EnlightenSceneMapping& mapping) override;

    // RealtimeGIRuntime: the falloff table every light's GI record refers to.
    LightFalloffTable* GetLightFalloffTable() override { return GetInputLightFalloffTable(); }

    // The player-loop step ("PostLateUpdate/EnlightenRuntimeUpdate").
    void Update();

    // Scenes (the data store side).
    core::string GetSceneGIFolder(int32_t sceneHandle);
    bool LoadSceneData(int32_t sceneHandle, const core::string& folder, const EnlightenSceneMapping& mapping);
    void SyncScene(int32_t sceneHandle, const EnlightenSceneMapping& mapping);
    void SuspendUpdates() { m_Suspended.store(true, std::memory_order_release); }
    bool IsSuspended() const { return m_Suspended.load(std::memory_order_acquire); }

    // Albedo and emission.
    bool SetRendererEmissive(int32_t rendererInstanceID, const ColorRGBAf& color);
    bool QueueRendererSystemUpdate(int32_t rendererInstanceID);
    void QueueAllSystemUpdates();
    int32_t GetQueuedSystemUpdateCount() const { return int32_t(m_FullUpdateQueue.size()); }
    bool ProcessFullUpdateQueue(int32_t budgetMs, const EnlightenSceneMapping& mapping);
    bool RecomputeSystemAlbedo(const Geo::GeoGuid& system, const EnlightenSceneMapping& mapping, bool withEmission);
    bool ApplyAlbedo(const Geo::GeoGuid& system);
    void SetMetaPass(GIMetaPass* metaPass) { m_MetaPass = metaPass; }

    // Lights and environment.
    void SetVisibleLights(SharedLightData* const* lights, size_t count) override;
    void UpdateLights();
    Hash128 ComputeLightKey(const SharedLightData& light);
    GILightRecord200 MakeGILightRecord(const SharedLightData& light);
    void RefreshEnvironment();
    bool SetEnvironmentData(const float* texels, size_t count);
    void ResetEnvironmentHash() { m_EnvironmentHash.u64[0] = m_EnvironmentHash.u64[1] = ~0ull; }
    int32_t GetEnvironmentResolution() const { return m_EnvironmentResolution; }
    const Hash128& GetEnvironmentHash() const { return m_EnvironmentHash; }

    bool GetSynchronousMode() const { return m_SynchronousMode; }
    void SetSynchronousMode(bool on) { m_SynchronousMode = on; }
    bool AreAllSystemsUpToDate();
    bool GetAllUpToDate() const { return m_AllUpToDate; }

    HLRTManager* GetUpdateManager();
    HLRTManager* PeekUpdateManager() const { return m_UpdateManager; }
    void RecreateUpdateManager();
    bool UpdateManagerSettingsChanged();
    void SendWorkerProperties(bool force);
    const UpdateManagerWorkerProperties& GetWorkerProperties() const { return m_WorkerProperties; }
    int32_t GetWorkerCount() const { return m_WorkerCount; }
    LightFalloffTable* GetInputLightFalloffTable();

    Hash128 GetSystemDataHash(const Geo::GeoGuid& kitGuid) const;
    bool GetInputWorkspace(const Hash128& dataHash, const Enlighten::InputWorkspace*& out);
    Texture2D* GetOutputTexture(const Hash128& dataHash, int32_t textureIndex);
    Hash128 GetGITextureKey(const Geo::GeoGuid& system, int32_t type) const;
    // Views of a system's data (named by its kit GUID) as textures of a GI texture type.
    bool GetGITextureSize(const Hash128& systemHash, int32_t type, int32_t& width, int32_t& height);
    bool CopyGITextureData(const Hash128& systemHash, int32_t type, uint32_t* destination, size_t texelCount);
    Texture2D* CreateGITexture(const Hash128& systemHash, int32_t type);
    EnlightenRuntimeServices& GetServices() { return m_Services; }
    bool IsSystemRegistered(const Hash128& dataHash);
    bool IsProbeSetRegistered(const Hash128& dataHash);

    // Systems and probe sets (the kit side).
    void SyncSystems(GuidSet& wanted, const EnlightenSceneMapping& mapping, bool dropData);
    void SyncProbeSets(GuidSet& wanted, const dynamic_array<ProbeSetLookupEntry>& lookup, bool dropData);
    void RegisterLoaded(const EnlightenSceneMapping& mapping, const dynamic_array<ProbeSetLookupEntry>& lookup);
    void RemoveAll(bool dropData);
    void Clear();

    EnlightenDataStore& GetDataStore() { return m_DataStore; }
    const std::map<Hash128, AtlasTextureRecord*, Hash128Order>& GetAtlasTextures() const { return m_AtlasTextures; }
    const std::map<Geo::GeoGuid, AtlasedSystem*>& GetSystems() const { return m_Systems; }
    GuidSortedArray<RegisteredGIItem>& GetRegisteredSystems() { return m_RegisteredSystems; }
    GuidSortedArray<RegisteredGIItem>& GetRegisteredProbeSets() { return m_RegisteredProbeSets; }
    GuidSortedArray<GILightRecord200>& GetGILights() { return m_GILights; }
    GuidSortedArray<GILightRecord200>& GetVisibleLights() { return m_VisibleLights; }
    const dynamic_array<SphericalHarmonicsL2>& GetProbeOutputBuffer() const { return m_ProbeOutputBuffer; }
    const GuidSortedVector& GetFullUpdateQueue() const { return m_FullUpdateQueue; }
    const GuidSortedVector& GetApplyQueue() const { return m_ApplyQueue; }
    int32_t GetAlbedoVersion() const { return m_AlbedoVersion; }
    int32_t GetOutputVersion() const { return m_OutputVersion; }
    uint64_t GetUpdateCount() const { return m_UpdateCount; }
    static const Geo::GeoGuid kEnvironmentGuid;

private:
    bool AddSystem(const Hash128& dataHash, const EnlightenSceneMapping& mapping);
    void RemoveSystem(const RegisteredGIItem& record);
    void WithdrawFailedSystem(AtlasedSystem* system);
    uint8_t* GetSystemTexels(const Geo::GeoGuid& kitGuid, AtlasedSystem& system, int32_t output, const EnlightenSceneMapping& mapping);
    bool AddProbeSet(const Hash128& hash, ProbeSetData& record, const dynamic_array<ProbeSetLookupEntry>& lookup);
    void SyncProbeOutputs(LightProbes* probes, dynamic_array<ProbeSetLookupEntry>& lookup);
    void ResizeProbeOutputBuffer(int32_t count);
    void PublishOutputTextures(const EnlightenSceneMapping& mapping);
    void ReleaseAtlasRecord(AtlasTextureRecord* record);
    void ProcessApplyQueue(int32_t budgetMs);
    bool UploadOutputs(bool& probesChanged);
    void FlushKit();
    bool SetInstanceEmissive(const Hash128& instanceHash, RadiosityData* record, const ColorRGBAf& color);
    void SendLight(const GILightRecord200& record);
    bool CopyTerrainChunks(const EnlightenSceneMapping& mapping, const Hash128& systemHash, int32_t type, int32_t width, int32_t height, int32_t chunksX,
                           int32_t chunksY, ColorRGBA32* out);

    EnlightenRuntimeServices& m_Services;
    GIMetaPass* m_MetaPass = nullptr;
    bool m_SynchronousMode = false;
    GuidSortedVector m_FullUpdateQueue;
    GuidSortedVector m_ApplyQueue;
    int32_t m_AlbedoVersion = 0;
    int32_t m_OutputVersion = 0;
    EnlightenDataStore m_DataStore;
    int32_t m_WorkerCount = 1;
    HLRTManager* m_UpdateManager = nullptr;
    UpdateManagerWorkerProperties m_WorkerProperties;
    std::map<Geo::GeoGuid, Hash128> m_DataHashes;
    std::map<Geo::GeoGuid, AtlasedSystem*> m_Systems;
    std::map<Hash128, AtlasTextureRecord*, Hash128Order> m_AtlasTextures;
    GuidSortedArray<GILightRecord200> m_GILights;
    GuidSortedArray<GILightRecord200> m_VisibleLights;
    struct ProbeSetEntry
    {
        Enlighten::ProbeSet* probeSet = nullptr;
        uint32_t outputVersion = 0;
    };
    std::map<Geo::GeoGuid, ProbeSetEntry> m_ProbeSets;
    dynamic_array<SphericalHarmonicsL2> m_ProbeOutputBuffer{kMemDynamicArray};
    GuidSortedArray<RegisteredGIItem> m_RegisteredSystems;
    GuidSortedArray<RegisteredGIItem> m_RegisteredProbeSets;
    Hash128 m_EnvironmentHash;
    int32_t m_EnvironmentResolution = 8;
    float* m_EnvironmentBuffer = nullptr;
    int32_t m_EnvironmentBufferSize = 0;
    bool m_UploadOutputs = true;
    std::atomic<bool> m_Suspended{false};
    bool m_AllUpToDate = false;
    uint64_t m_UpdateCount = 0;
    int32_t m_ProcessorCount = 1;
    LightFalloffTable* m_FalloffTable = nullptr;
    int32_t m_OutputFormat = 22;
    int32_t m_LightmapsMode = 0;
    // The albedo stall state: the full-update queue's length at the previous update and
    // the number of updates it stayed unfinished.
    int32_t m_PreviousQueueLength = 0;
    int32_t m_StallCount = 0;
};

// The number of kit workers for n processors at the given CPU usage (percent).
int32_t GetRealtimeGIWorkerCount(int32_t processorCount, int32_t cpuUsagePercent);

// The running module's manager; null before start-up and after shutdown.
EnlightenRuntimeManager* GetEnlightenRuntimeManager();
// Start-up and shutdown of the module (its registration calls them; tests too).
void StartEnlightenRuntimeModule(EnlightenRuntimeServices& services);
void StopEnlightenRuntimeModule();
