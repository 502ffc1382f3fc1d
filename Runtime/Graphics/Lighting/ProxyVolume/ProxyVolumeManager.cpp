/*
 * Keeps every registered proxy volume current and publishes one render record for each. Create
 * installs a single manager as the global LightProbeProxyVolumeManager and hooks
 * UpdateProxyVolumes into the cameras' renderer update. Update then recomputes each box and grid,
 * samples the volumes that need it and rebuilds m_Records in the order of m_Volumes. An index from
 * the Find methods is therefore also an index into the records, as long as no volume was added or
 * removed since the last Update. The volumes are held as plain pointers and are not owned, so each
 * must be removed before it is destroyed.
 */
#include "Runtime/Graphics/Lighting/ProxyVolume/ProxyVolumeManager.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Camera/LightProbeInterpolation.h"
#include "Runtime/Graphics/LODGroup.h"
#include "Runtime/Graphics/LODGroupManager.h"
#include "Runtime/Graphics/Lighting/LightProbes/LightProbes.h"
#include "Runtime/Graphics/Lighting/LightmapSettings/LightmapSettingsManager.h"
#include "Runtime/Graphics/Lighting/ProxyVolume/LightProbeProxyVolume.h"
#include "Runtime/Graphics/Lighting/ProxyVolume/ProxyVolumeSampling.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/TextureArrays.h"
#include "Runtime/Transform/Transform.h"

namespace
{
EngineLightProbeProxyVolumeManager* s_ProxyVolumeManager = nullptr;

// Brings the volumes up to date before renderers are drawn.
void UpdateProxyVolumes()
{
    if (s_ProxyVolumeManager != nullptr)
        s_ProxyVolumeManager->Update();
}

// Null without lightmap settings or without probes in them, which Update takes as the feature
// being off.
LightProbes* SceneLightProbes()
{
    const LightmapSettingsManager* settings = GetLightmapSettingsManager();
    return settings != nullptr && settings->HasLightProbes() ? settings->GetLightProbes() : nullptr;
}

// Real-time GI runs when the lightmap settings enable real-time lightmaps and the LOD
// group manager holds more than one record.
bool IsRealtimeGIActive()
{
    const LightmapSettingsManager* settings = GetLightmapSettingsManager();
    const LODGroupManager* lodGroups = GetLODGroupManager();
    return settings != nullptr && settings->GetSharedData().giSettings.m_EnableRealtimeLightmaps && lodGroups != nullptr && lodGroups->GetRecordCount() > 1;
}

// The search hint of the first opted-in renderer met depth-first below the volume.
bool FindStartTetrahedron(Transform& transform, int32_t& out)
{
    // An inactive object ends the search of its whole branch, its children included.
    GameObject* gameObject = transform.GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return false;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Nuvro::Component* component = gameObject->GetComponentAt(i);
        if (component == nullptr || !component->IsDerivedFrom(Renderer::GetTypeStatic()))
            continue;
        const Renderer* renderer = static_cast<const Renderer*>(component);
        if (renderer->GetLightProbeUsage() == kLightProbeUsageProxyVolume)
        {
            out = renderer->GetLightProbeTetrahedronHint();
            return true;
        }
    }
    // Reached only when no renderer on this object opted in, so a parent's renderer comes before
    // those of its children.
    for (Transform* child : transform.GetChildrenInternal())
        if (child != nullptr && FindStartTetrahedron(*child, out))
            return true;
    return false;
}

// Stays -1 when the volume has no transform or nothing below it opted in; each sampling job begins
// its walk from this value.
int32_t StartTetrahedronOf(LightProbeProxyVolume& volume)
{
    int32_t start = -1;
    GameObject* gameObject = volume.GetGameObject();
    if (Transform* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransformComponent()) : nullptr)
        FindStartTetrahedron(*transform, start);
    return start;
}

// Null passes through, which is how the sampler learns that there is no real-time texture to
// write.
float* PixelsOf(Texture3D* texture) { return texture != nullptr ? reinterpret_cast<float*>(texture->GetWritableImageData()) : nullptr; }

void MarkProxyVolumesDirty()
{
    if (s_ProxyVolumeManager != nullptr)
        s_ProxyVolumeManager->MarkAllDirty();
}

// The renderer ids whose shaders read proxy volumes.
constexpr int32_t kProxyVolumeRenderers[] = {2, 18, 17, 14, 13, 21, 16, 23, 22};

// HasGfxDevice is asked first so that the device is fetched only when there is one.
bool CurrentDeviceSupportsProxyVolumes() { return HasGfxDevice() && DeviceSupportsProxyVolumes(GetGfxDevice().GetRenderer(), GetGraphicsCaps()); }

// Missing graphics settings count as not allowed.
bool TierAllowsProxyVolumes()
{
    const GraphicsSettings* settings = GetGraphicsSettings();
    return settings != nullptr && settings->GetTierSettings(GetGraphicsCaps().activeTier).enableLPPV;
}
} // namespace

EngineLightProbeProxyVolumeManager* GetEngineLightProbeProxyVolumeManager() { return s_ProxyVolumeManager; }

// The three conditions are independent: a listed renderer is still refused when the capability is
// off or the float format cannot be sampled.
bool DeviceSupportsProxyVolumes(int32_t renderer, const GraphicsCaps& caps)
{
    const bool listed = std::find(std::begin(kProxyVolumeRenderers), std::end(kProxyVolumeRenderers), renderer) != std::end(kProxyVolumeRenderers);
    return listed && caps.hasLightProbeProxyVolumes && caps.IsFormatSupported(kFormatR32G32B32A32_SFloat, kUsageSample, 0);
}

// Fields not set here, the texture ids among them, stay as a newly built record has them.
LightProbeProxyVolumeRecord GetDefaultProxyVolumeRecord()
{
    LightProbeProxyVolumeRecord record;
    record.texelSize = 1.0f;
    const float infinity = std::numeric_limits<float>::infinity();
    record.extents = Vector3f(infinity, infinity, infinity);
    record.volumeSpace = true;
    record.quality = true;
    return record;
}

void EngineLightProbeProxyVolumeManager::Create()
{
    if (s_ProxyVolumeManager != nullptr)
        return;
    s_ProxyVolumeManager = new EngineLightProbeProxyVolumeManager();
    SetLightProbeProxyVolumeManager(s_ProxyVolumeManager);
    CameraRenderHooks& hooks = GetCameraRenderHooks();
    // The hook holds one function; when another owner has it, the manager is still installed but
    // is not updated through the hook.
    if (hooks.updateAllRenderers == nullptr)
        hooks.updateAllRenderers = &UpdateProxyVolumes;
    // A probe change only sets dirty flags through this callback; the sampling itself waits for
    // the next Update.
    GetLightProbesChangedCallbacks().Register(&MarkProxyVolumesDirty);
}

// Undoes Create, but clears the hook and the global manager only while they still point here, so
// that a later owner's entry survives. The volumes are not deleted.
void EngineLightProbeProxyVolumeManager::Destroy()
{
    if (s_ProxyVolumeManager == nullptr)
        return;
    GetLightProbesChangedCallbacks().Unregister(&MarkProxyVolumesDirty);
    if (GetCameraRenderHooks().updateAllRenderers == &UpdateProxyVolumes)
        GetCameraRenderHooks().updateAllRenderers = nullptr;
    if (GetLightProbeProxyVolumeManager() == s_ProxyVolumeManager)
        SetLightProbeProxyVolumeManager(nullptr);
    delete s_ProxyVolumeManager;
    // The two callbacks above test this pointer, so it must not keep the deleted address.
    s_ProxyVolumeManager = nullptr;
}

// Adding a volume twice has no effect. A new volume has no record until the next Update. The index
// is stored in 16 bits, which covers 32768 volumes.
void EngineLightProbeProxyVolumeManager::AddVolume(LightProbeProxyVolume& volume)
{
    if (std::find(m_Volumes.begin(), m_Volumes.end(), &volume) != m_Volumes.end())
        return;
    volume.SetManagerIndex(int16_t(m_Volumes.size()));
    m_Volumes.push_back(&volume);
}

// An unknown volume is ignored. Removing a from {a, b, c} leaves {c, b}, with c now at index 0 and
// b still at 1; the removed volume's own index is not changed here.
void EngineLightProbeProxyVolumeManager::RemoveVolume(LightProbeProxyVolume& volume)
{
    auto found = std::find(m_Volumes.begin(), m_Volumes.end(), &volume);
    if (found == m_Volumes.end())
        return;
    // The last volume takes the removed one's place.
    *found = m_Volumes.back();
    m_Volumes.pop_back();
    // When the removed volume was itself the last one, nothing moved and no index needs
    // correcting.
    if (found != m_Volumes.end())
        (*found)->SetManagerIndex(int16_t(found - m_Volumes.begin()));
}

void EngineLightProbeProxyVolumeManager::Update()
{
    if (m_Volumes.empty())
        return;
    m_Records.clear();
    LightProbes* probes = SceneLightProbes();
    // The probes test belongs to this flag: the loop dereferences probes only while m_Enabled is
    // true.
    m_Enabled = probes != nullptr && CurrentDeviceSupportsProxyVolumes() && TierAllowsProxyVolumes();
    const bool realtimeActive = m_Enabled && IsRealtimeGIActive();
    // One copy of the probes serves every volume sampled this frame.
    LightProbeData snapshot;
    bool snapshotTaken = false;
    for (size_t i = 0; i < m_Volumes.size(); ++i)
    {
        LightProbeProxyVolume& volume = *m_Volumes[i];
        volume.SetManagerIndex(int16_t(i));
        // The box goes before the grid because the automatic grid is derived from the box's size,
        // and both go before the dirty test because a change in either calls for new samples.
        volume.UpdateBounds();
        volume.UpdateResolution();
        // Whether a real-time texture exists shows in which state the volume was last sampled; a
        // mismatch with the present state forces a sampling that makes or drops the pair.
        const bool hasRealtime = volume.GetRealtimeTexture(volume.GetBufferIndex()) != nullptr;
        if (m_Enabled && (hasRealtime != realtimeActive || volume.m_RefreshMode == 1 || volume.IsDirty()))
        {
            // Filled on first need, so a frame in which nothing is sampled copies no probes.
            if (!snapshotTaken)
            {
                probes->FillProbeData(snapshot);
                snapshotTaken = true;
            }
            // When the textures could not be made, a dirty volume stays dirty and is tried again
            // at the next Update.
            if (SampleVolume(volume, *probes, snapshot, realtimeActive))
                volume.SetDirty(false);
        }
        // Taken after the sampling, because the flip changes which texture the record must name.
        // Volumes get a record while the manager is disabled too, which keeps the indices aligned.
        m_Records.push_back(volume.FillRenderRecord());
    }
}

bool EngineLightProbeProxyVolumeManager::SampleVolume(LightProbeProxyVolume& volume, const LightProbeContext& search, const LightProbeData& data,
                                                      bool realtimeActive)
{
    if (!volume.RecreateTextures(realtimeActive))
        return false;
    // Flipped only once the textures exist, so a failure leaves the buffer index alone. From here
    // the index names the buffer to write.
    volume.FlipBuffer();
    Texture3D* combined = volume.GetCombinedTexture(volume.GetBufferIndex());
    Texture3D* realtime = volume.GetRealtimeTexture(volume.GetBufferIndex());
    ProxyVolumeGrid grid;
    grid.samplingBox = volume.GetSamplingBox();
    for (int axis = 0; axis < 3; ++axis)
        grid.resolution[axis] = volume.GetResolution()[axis];
    grid.transformed = volume.GetVolumeToWorldMatrix(grid.volumeToWorld);
    ProxyVolumeProbeSource source;
    source.search = &search;
    source.data = &data;
    m_LastJobCount = SampleProxyVolumeGrid(source, grid, StartTetrahedronOf(volume), PixelsOf(combined), PixelsOf(realtime));
    // The sampler has waited for its jobs, so the pixels are complete here. The combined texture
    // exists because RecreateTextures succeeded; the real-time one may be null.
    combined->Apply(false);
    if (realtime != nullptr)
        realtime->Apply(false);
    return true;
}

void EngineLightProbeProxyVolumeManager::MarkAllDirty()
{
    const bool playing = IsPlayModeActive();
    // In play mode only refresh mode 0 reacts. Mode 1 samples at every Update anyway, while a mode
    // such as 2 keeps its samples through a probe change.
    for (LightProbeProxyVolume* volume : m_Volumes)
        if (!playing || volume->m_RefreshMode == 0)
            volume->SetDirty(true);
}

// Disabled volumes are passed over; -1 means that none was found.
int32_t EngineLightProbeProxyVolumeManager::FindVolumeOnGameObject(int32_t gameObjectInstanceID) const
{
    for (size_t i = 0; i < m_Volumes.size(); ++i)
    {
        const GameObject* gameObject = m_Volumes[i]->GetGameObject();
        if (gameObject != nullptr && gameObject->GetInstanceID() == gameObjectInstanceID && m_Volumes[i]->GetEnabled())
            return int32_t(i);
    }
    return -1;
}

// Unlike the search by game object, this one does not ask whether the volume is enabled.
int32_t EngineLightProbeProxyVolumeManager::FindVolumeByID(int32_t volumeInstanceID) const
{
    for (size_t i = 0; i < m_Volumes.size(); ++i)
        if (m_Volumes[i]->GetInstanceID() == volumeInstanceID)
            return int32_t(i);
    return -1;
}

// Appends without clearing, so manager indices fit the result only when the caller passes an empty
// array.
void EngineLightProbeProxyVolumeManager::CopyVolumeRecords(dynamic_array<LightProbeProxyVolumeRecord>& records) const
{
    for (const LightProbeProxyVolumeRecord& record : m_Records)
        records.push_back(record);
}
