/*
 * Owns the kit's update manager and drives it once per player-loop step. Update first works off
 * queued albedo, then sends sky, lights and solve settings, steps the kit and finally uploads
 * textures and reports probe changes. The sending steps compare against remembered state, so
 * RecreateUpdateManager has to forget the sent lights and sky hash for a new kit manager to
 * receive them again. Format, lightmap mode and worker count are fixed when that manager is
 * created, and a change in one of them makes Update rebuild it. The module functions at the end
 * create and destroy the single manager together with the kit's allocator.
 */
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "Platform/GIKit/GIKitBase.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeServices.h"
#include "Runtime/GI/Enlighten/GIMetaPassRendering.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Lighting/LightProbes/LightProbes.h"
#include "Runtime/Graphics/Lighting/LightmapSettings/LightmapSettingsManager.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// ChooseRealtimeGIOutputFormat rewrites slot 0. The manager remembers the value it was built with,
// so a later change makes the next Update rebuild it.
int32_t s_RealtimeGIOutputFormats[3] = {22, 4, 4};
constexpr int32_t kRealtimeGIGraphicsFormatRGB9e5 = 73;
constexpr uint8_t kResendWorkerProperties = 1u << 6;

EnlightenRuntimeManager* s_Manager = nullptr;
Geo::AnsiAllocator* s_KitAllocator = nullptr;
DeviceGIMetaPass* s_MetaPass = nullptr;

// The engine's normalised light attenuation at squared distance d.
float NormalizedAttenuation(float d)
{
    // Distances are fractions of the light's range, so a squared distance of 1 is the range
    // itself. From 0.8 of the range (0.64 squared) a linear fade brings the curve to zero: d =
    // 0.82 gives 1 / 21.5 halved, about 0.023.
    if (d > 1.0f)
        return 0.0f;
    const float base = 1.0f / (1.0f + 25.0f * d);
    if (d < 0.64000005f)
        return base;
    return base * (1.0f - (d - 0.64000005f) / 0.35999995f);
}
}

const Geo::GeoGuid EnlightenRuntimeManager::kEnvironmentGuid{0, 8};

int32_t* GetRealtimeGIOutputFormats()
{
    return s_RealtimeGIOutputFormats;
}

bool IsRealtimeLightmapFormatHDR()
{
    return s_RealtimeGIOutputFormats[0] == 22;
}

void ChooseRealtimeGIOutputFormat()
{
    s_RealtimeGIOutputFormats[0] = GetGraphicsCaps().IsFormatSupported(kRealtimeGIGraphicsFormatRGB9e5, 0, 0) ? 22 : 4;
}

// The product is truncated, and at least one worker remains: 8 processors at 25 percent give 2, 4
// at 10 percent give 0.4 and so 1. Percentages outside 0 to 100 are clamped.
int32_t GetRealtimeGIWorkerCount(int32_t processorCount, int32_t cpuUsagePercent)
{
    const float fraction = std::clamp(float(cpuUsagePercent) / 100.0f, 0.0f, 1.0f);
    int32_t count = int32_t(float(processorCount) * fraction);
    count = std::min(count, processorCount);
    return std::max(count, 1);
}

// The processor count is read once; the kit's update manager is not created here but by
// GetUpdateManager or RecreateUpdateManager.
EnlightenRuntimeManager::EnlightenRuntimeManager(EnlightenRuntimeServices& services) : m_Services(services)
{
    m_ProcessorCount = services.GetProcessorCount();
}

// The order matters. The light probes may point at m_ProbeOutputBuffer, a member, so they are
// detached first. Clear needs the update manager alive to withdraw the systems, and the sky buffer
// is freed only after that manager has stopped.
EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    if (LightProbes* probes = m_Services.GetCurrentLightProbes())
        if (probes->GetRealtimeCoefficients() == &m_ProbeOutputBuffer)
            probes->SetRealtimeCoefficients(nullptr);
    Clear();
    if (m_UpdateManager != nullptr)
    {
        m_UpdateManager->Stop();
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    Geo::GeoFree(m_EnvironmentBuffer, "GI");
    m_EnvironmentBuffer = nullptr;
    if (m_FalloffTable != nullptr)
        m_FalloffTable->Release();
}

void EnlightenRuntimeManager::FlushKit()
{
    if (m_UpdateManager != nullptr)
        m_UpdateManager->FlushCommands();
}

void EnlightenRuntimeManager::Clear()
{
    // Drop what the kit does not hold, then withdraw everything with its data.
    std::vector<Hash128> unregistered;
    // Names are gathered first and dropped in a second loop, so the store is not changed while its
    // loaded list is being walked.
    for (const Geo::GeoGuid& key : m_DataStore.GetLoadedSystems())
    {
        const Hash128 hash = GuidToHash(key);
        if (!IsSystemRegistered(hash))
            unregistered.push_back(hash);
    }
    for (const Hash128& hash : unregistered)
        m_DataStore.DropSystem(hash);
    unregistered.clear();
    for (const Geo::GeoGuid& key : m_DataStore.GetLoadedProbeSets())
    {
        const Hash128 hash = GuidToHash(key);
        if (!IsProbeSetRegistered(hash))
            unregistered.push_back(hash);
    }
    for (const Hash128& hash : unregistered)
        m_DataStore.DropProbeSet(hash);

    RemoveAll(true);
    if (m_UpdateManager != nullptr)
    {
        m_UpdateManager->Update();
        // The kit destroys the withdrawn systems on its thread; their destructors return
        // the atlas use counts, so the records are released only once that has run.
        m_UpdateManager->FlushCommands();
    }
    m_FullUpdateQueue.Clear();
    m_ApplyQueue.Clear();
    for (auto& [hash, record] : m_AtlasTextures)
    {
        ReleaseAtlasRecord(record);
        delete record;
    }
    m_AtlasTextures.clear();
    m_GILights.Clear();
    m_VisibleLights.Clear();
    m_EnvironmentHash = Hash128();
    m_DataStore.WaitForPendingAppends();
}

// Creates the manager on first use and can still return null if creation fails. PeekUpdateManager
// is the variant that never creates.
HLRTManager* EnlightenRuntimeManager::GetUpdateManager()
{
    if (m_UpdateManager == nullptr)
        RecreateUpdateManager();
    return m_UpdateManager;
}

// Also serves as first-time creation. RemoveAll(false) withdraws the registrations but keeps the
// loaded data, from which RegisterLoaded registers everything with the new manager at the end.
void EnlightenRuntimeManager::RecreateUpdateManager()
{
    RemoveAll(false);
    if (m_UpdateManager != nullptr)
    {
        // Flushed before stopping, so that the withdrawals queued by RemoveAll are carried out by
        // the old manager.
        m_UpdateManager->FlushCommands();
        m_UpdateManager->Stop();
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    // The new manager knows no lights and no sky. With the list empty, the next UpdateLights
    // treats every wanted light as added.
    m_GILights.Clear();
    m_EnvironmentHash = Hash128();

    // These three values are what UpdateManagerSettingsChanged compares against later.
    m_OutputFormat = s_RealtimeGIOutputFormats[0];
    m_LightmapsMode = m_Services.GetLightmapsMode();
    m_WorkerCount = GetRealtimeGIWorkerCount(m_ProcessorCount, m_Services.GetRealtimeGICPUUsage());

    Enlighten::UpdateManagerProperties properties;
    properties.m_ThreadGroup = HLRTThreadGroup::Create(m_WorkerCount);
    properties.m_InputLightingPrecisionHint = 0;
    properties.m_UseUpdateThread = true;
    m_UpdateManager = HLRTManager::Create(properties);
    if (m_UpdateManager == nullptr)
    {
        // The thread group is released here only when creation failed; on success the new manager
        // goes on using it.
        if (properties.m_ThreadGroup != nullptr)
            properties.m_ThreadGroup->Release();
        return;
    }
    // Forced, because the cached values may equal the current settings although this manager has
    // never received them.
    SendWorkerProperties(true);

    dynamic_array<ProbeSetLookupEntry> lookup(kMemTempAlloc);
    if (LightProbes* probes = m_Services.GetCurrentLightProbes())
        LightProbes::BuildProbeSetLookup(probes->GetData(), lookup);
    static const EnlightenSceneMapping kEmptyMapping;
    const EnlightenSceneMapping* mapping = m_Services.GetSceneMapping();
    RegisterLoaded(mapping != nullptr ? *mapping : kEmptyMapping, lookup);
}

// Compares the resulting worker count, not the percentage: with 8 processors, going from 25 to 30
// percent still gives 2 and changes nothing, while 50 percent gives 4 and causes a rebuild.
bool EnlightenRuntimeManager::UpdateManagerSettingsChanged()
{
    return GetRealtimeGIWorkerCount(m_ProcessorCount, m_Services.GetRealtimeGICPUUsage()) != m_WorkerCount ||
           s_RealtimeGIOutputFormats[0] != m_OutputFormat || m_Services.GetLightmapsMode() != m_LightmapsMode;
}

// Without GI settings all three scales fall back to 1. The values are cached even when there is no
// update manager; RecreateUpdateManager forces a send once there is one.
void EnlightenRuntimeManager::SendWorkerProperties(bool force)
{
    float bounce = 1.0f, parameter = 1.0f, indirect = 1.0f;
    if (const GISettings* settings = m_Services.GetGISettings())
    {
        bounce = settings->m_BounceScale;
        parameter = settings->realtimeUpdateParameter;
        indirect = settings->m_IndirectOutputScale;
    }
    UpdateManagerWorkerProperties& p = m_WorkerProperties;
    if (!force && p.bounceScale == bounce && p.realtimeUpdateParameter == parameter && p.indirectOutputScale == indirect &&
        (p.flags & kResendWorkerProperties) == 0 && p.state == 2)
        return;
    p.convergence = 0.2f;
    p.flags = uint8_t(p.flags & ~kResendWorkerProperties);
    p.bounceScale = bounce;
    p.indirectOutputScale = indirect;
    p.realtimeUpdateParameter = parameter;
    p.state = 2;
    if (m_UpdateManager != nullptr)
    {
        m_UpdateManager->SetWorkerProperties(indirect, bounce);
        m_UpdateManager->SetMaxSystemsPerStep(-1);
    }
}

bool EnlightenRuntimeManager::IsRealtimeGIEnabled() const
{
    return m_Services.IsRealtimeGIEnabled();
}

// Never creates the first update manager: without one it returns at once. The early returns below
// each put off the remaining work to a later call.
void EnlightenRuntimeManager::Update()
{
    if (!m_Services.IsRealtimeGIEnabled() || m_Services.IsBatchMode() || m_UpdateManager == nullptr)
        return;
    if (UpdateManagerSettingsChanged())
        RecreateUpdateManager();
    if (m_UpdateManager == nullptr)
        return;
    // Taken before the suspended and busy checks, so GetAllUpToDate stays current on updates that
    // go no further.
    m_AllUpToDate = AreAllSystemsUpToDate();
    if (IsSuspended())
        return;
    // The kit is still working on the previous step, so this update is skipped. Synchronous mode
    // goes on because it waits for the kit itself.
    if (m_UpdateManager->IsUpdateBusy() && !m_SynchronousMode)
        return;

    const GISettings* settings = m_Services.GetGISettings();
    const int32_t budget = settings != nullptr ? settings->updateTimeBudget : 8;
    const int32_t length = int32_t(m_FullUpdateQueue.size());
    // The length is read before processing, so it is compared with the queue at the start of the
    // previous update that got this far.
    const int32_t previous = m_PreviousQueueLength;
    m_PreviousQueueLength = length;
    static const EnlightenSceneMapping kEmptyMapping;
    const EnlightenSceneMapping* mapping = m_Services.GetSceneMapping();
    if (!ProcessFullUpdateQueue(budget, mapping != nullptr ? *mapping : kEmptyMapping))
    {
        // While albedo is unfinished, sky, lights and the kit step are held back. A shrinking
        // queue keeps waiting; one that does not shrink lets the update through once five
        // unfinished updates have been counted. With the count at 0 and a length stuck at 10, four
        // updates return and the fifth goes on and resets the count.
        ++m_StallCount;
        if (length < previous || m_StallCount < 5)
            return;
        m_StallCount = 0;
    }

    RefreshEnvironment();
    UpdateLights();
    SendWorkerProperties(false);
    ProcessApplyQueue(budget);

    if (m_SynchronousMode)
    {
        // Each system is marked as owing one update, and the loop steps and flushes the kit until
        // no count is above zero. With no systems it runs exactly once.
        for (auto& [guid, system] : m_Systems)
            if (system != nullptr)
                system->SetPendingUpdateCount(1);
        for (;;)
        {
            m_UpdateManager->Update();
            m_UpdateManager->FlushCommands();
            ++m_UpdateCount;
            bool pending = false;
            for (auto& [guid, system] : m_Systems)
                if (system != nullptr && system->GetPendingUpdateCount() > 0)
                    pending = true;
            if (!pending)
                break;
        }
    }
    else
    {
        m_UpdateManager->Update();
        ++m_UpdateCount;
    }

    bool probesChanged = false;
    // With uploading switched off the call is skipped entirely, so probe changes are not detected
    // either.
    const bool uploaded = m_UploadOutputs && UploadOutputs(probesChanged);

    for (auto it = m_AtlasTextures.begin(); it != m_AtlasTextures.end();)
    {
        // Unused records are released before deletion, and erase returns the next iterator, so the
        // walk stays valid.
        if (it->second->IsUnused())
        {
            ReleaseAtlasRecord(it->second);
            delete it->second;
            it = m_AtlasTextures.erase(it);
        }
        else
            ++it;
    }
    // No GI tooling interface exists in this engine to be told of new output.
    (void)uploaded;
    if (probesChanged)
        m_Services.NotifyLightProbesChanged();
}

// Returns whether a texture was flagged for upload. probesChanged is only ever set to true, so the
// caller has to start it at false.
bool EnlightenRuntimeManager::UploadOutputs(bool& probesChanged)
{
    bool cleared = false;
    // The kit's workers may be writing the next solution into these texels.
    std::unique_lock<std::mutex> texelLock(Enlighten::GetSystemBufferMutex());
    for (auto& [hash, record] : m_AtlasTextures)
    {
        for (int index = 0; index < AtlasTextureRecord::kTextureCount; ++index)
        {
            if (record->dirty[index].load(std::memory_order_acquire) == 0)
                continue;
            // Cleared before the upload, so a flag raised again after this point survives until
            // the next call. It is cleared even when the texture no longer resolves, which keeps a
            // missing texture from being counted on every update.
            record->dirty[index].store(0, std::memory_order_release);
            cleared = true;
            if (Texture2D* texture = dynamic_cast<Texture2D*>(Object::IDToPointer(record->textures[index])))
                texture->Apply(false, false);
        }
    }
    texelLock.unlock();
    for (auto& [guid, entry] : m_ProbeSets)
    {
        // A missing probe set counts as version 0, so losing a set that had produced output is
        // reported as a change too.
        const uint32_t version = entry.probeSet != nullptr ? entry.probeSet->GetOutputVersion() : 0;
        if (version != entry.outputVersion)
            probesChanged = true;
        entry.outputVersion = version;
    }
    // Part of the key GetGITextureKey builds for output textures, so those keys change after an
    // upload. Probe changes alone do not raise it.
    if (cleared)
        ++m_OutputVersion;
    return cleared;
}

// True when every solution space has converged and every output texture in use has been written
// and uploaded. With no systems it is true.
bool EnlightenRuntimeManager::AreAllSystemsUpToDate()
{
    for (auto& [guid, system] : m_Systems)
    {
        if (system == nullptr)
            continue;
        if (const Enlighten::SolutionSpace* space = system->GetSolutionSpace())
            if (!space->IsConverged())
                return false;
        if (AtlasTextureRecord* record = system->m_AtlasRecord)
        {
            for (int index = 0; index < AtlasTextureRecord::kTextureCount; ++index)
            {
                if (Object::IDToPointer(record->textures[index]) == nullptr)
                    continue;
                // In non-directional mode this texture is not waited for; if it were never
                // written, it would hold the result at false.
                if (index == AtlasTextureRecord::kDirectionality && m_LightmapsMode == kLightmapsModeNonDirectional)
                    continue;
                if (record->dirty[index].load(std::memory_order_acquire) != 0 || record->written[index].load(std::memory_order_acquire) == 0)
                    return false;
            }
        }
    }
    return true;
}

// Built on the first call and then shared: later calls return the same table, and the destructor
// releases the manager's reference.
LightFalloffTable* EnlightenRuntimeManager::GetInputLightFalloffTable()
{
    if (m_FalloffTable != nullptr)
        return m_FalloffTable;
    static const float kSampleDistances[13] = {0.68138516f, 0.5345225f, 0.44320264f, 0.37796447f, 0.32732683f, 0.2857143f, 0.25f,
                                               0.2182179f,  0.18898223f, 0.1611646f, 0.13363062f, 0.10482848f, 0.071428575f};
    float values[16];
    Enlighten::GetDefaultLightFalloffTable(values);
    // Entry 0 is set to zero and entries 2 to 14 take the engine's curve, while 1 and 15 keep the
    // kit's defaults. Entry 8, for example, samples distance 0.25: 1 / (1 + 25 * 0.0625), about
    // 0.39. The largest sample, 0.68, lies below the 0.8 where the fade starts.
    values[0] = 0.0f;
    for (int i = 2; i <= 14; ++i)
    {
        const float k = kSampleDistances[i - 2];
        values[i] = NormalizedAttenuation(k * k);
    }
    m_FalloffTable = LightFalloffTable::Create(values);
    return m_FalloffTable;
}

// An unknown GUID yields a default Hash128, not an error.
Hash128 EnlightenRuntimeManager::GetSystemDataHash(const Geo::GeoGuid& kitGuid) const
{
    auto found = m_DataHashes.find(kitGuid);
    return found != m_DataHashes.end() ? found->second : Hash128();
}

// The result says whether the system's data is loaded; out can still be null when it is true.
bool EnlightenRuntimeManager::GetInputWorkspace(const Hash128& dataHash, const Enlighten::InputWorkspace*& out)
{
    RadiosityData* record = m_DataStore.FindSystem(dataHash);
    out = record != nullptr ? record->m_InputWorkspace : nullptr;
    return record != nullptr;
}

// The type is hashed in so that views of one system get different keys. Types 1 and 2 follow the
// albedo version and 3, 4 and 7 the output version; the key of any other type depends on system
// and type alone.
Hash128 EnlightenRuntimeManager::GetGITextureKey(const Geo::GeoGuid& system, int32_t type) const
{
    Hash128 hash = GuidToHash(system);
    hash.AppendValue(type);
    if (type == 1 || type == 2)
        hash.AppendValue(m_AlbedoVersion);
    else if (type == 3 || type == 4 || type == 7)
        hash.AppendValue(m_OutputVersion);
    return hash;
}

// ---- The engine interface ----------------------------------------------------------------

core::string EnlightenRuntimeManager::GetSceneDataKey(int32_t sceneHandle, Object& lightmapSettings)
{
    (void)lightmapSettings;
    // The key is the scene's GI folder; AddSceneData passes it on to LoadSceneData as the folder
    // to load from.
    return GetSceneGIFolder(sceneHandle);
}

void EnlightenRuntimeManager::AddSceneData(int32_t sceneHandle, const core::string& key, Object& lightmapSettings)
{
    // With other settings objects nothing is loaded, so the suspension begun by BeginSceneLoad is
    // lifted here; otherwise Update would keep returning early.
    if (LightmapSettings* settings = dynamic_cast<LightmapSettings*>(&lightmapSettings))
        LoadSceneData(sceneHandle, key, settings->GetEnlightenSceneMapping());
    else
        m_Suspended.store(false, std::memory_order_release);
}

void EnlightenRuntimeManager::OnSceneLoaded(int32_t sceneHandle)
{
    (void)GetSceneGIFolder(sceneHandle);
    static const EnlightenSceneMapping kEmptyMapping;
    const EnlightenSceneMapping* mapping = m_Services.GetSceneMapping();
    SyncScene(sceneHandle, mapping != nullptr ? *mapping : kEmptyMapping);
}

void EnlightenRuntimeManager::OnSceneSystemsRemoved(int32_t sceneHandle, const char* name, const EnlightenSceneMapping& mapping)
{
    (void)name;
    // Uses the mapping handed in by the caller, where OnSceneLoaded asks the services for the
    // current one.
    SyncScene(sceneHandle, mapping);
}

void EnlightenRuntimeManager::UpdateRendererEmissiveColor(Renderer& renderer, const ColorRGBAf& color)
{
    SetRendererEmissive(renderer.GetInstanceID(), color);
}

// ---- Module ------------------------------------------------------------------------------

EnlightenRuntimeManager* GetEnlightenRuntimeManager()
{
    return s_Manager;
}

// A second call does nothing while the module runs. The kit's allocator is installed before the
// manager exists, because the manager allocates through it. The manager only borrows the meta
// pass, which this module owns.
void StartEnlightenRuntimeModule(EnlightenRuntimeServices& services)
{
    if (s_Manager != nullptr)
        return;
    s_KitAllocator = new Geo::AnsiAllocator();
    Geo::SetMemoryAllocator(s_KitAllocator);
    s_Manager = new EnlightenRuntimeManager(services);
    s_MetaPass = new DeviceGIMetaPass(services);
    s_Manager->SetMetaPass(s_MetaPass);
    SetIEnlighten(s_Manager);
    SetRealtimeGIRuntime(s_Manager);
}

void StopEnlightenRuntimeModule()
{
    if (s_Manager == nullptr)
        return;
    // Each registration is withdrawn only if it still points at this manager, so a replacement
    // installed meanwhile is left in place.
    if (GetIEnlighten() == s_Manager)
        SetIEnlighten(nullptr);
    if (&GetRealtimeGIRuntime() == s_Manager)
        SetRealtimeGIRuntime(nullptr);
    // The manager goes first: it holds a pointer to the meta pass, and its destructor still frees
    // kit memory, so the allocator is removed last.
    delete s_Manager;
    s_Manager = nullptr;
    delete s_MetaPass;
    s_MetaPass = nullptr;
    Geo::SetMemoryAllocator(nullptr);
    delete s_KitAllocator;
    s_KitAllocator = nullptr;
}
