#include "Runtime/Graphics/Lighting/ProxyVolume/ProxyVolumeManager.h"

#include <algorithm>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Lighting/LightmapSettings.h"
#include "Runtime/Graphics/Lighting/ProxyVolume/LightProbeProxyVolume.h"

namespace
{
EngineLightProbeProxyVolumeManager* s_ProxyVolumeManager = nullptr;

// Brings the volumes up to date before renderers are drawn.
void UpdateProxyVolumes()
{
    if (s_ProxyVolumeManager != nullptr)
        s_ProxyVolumeManager->Update();
}

bool SceneHasLightProbes()
{
    LightmapSettingsSource* source = GetLightmapSettingsSource();
    LightmapSettings* settings = source != nullptr ? source->GetActive() : nullptr;
    return settings != nullptr && settings->HasLightProbesWithData();
}

bool TierAllowsProxyVolumes()
{
    const GraphicsSettings* settings = GetGraphicsSettings();
    return settings != nullptr && settings->GetTierSettings(GetGraphicsCaps().activeTier).enableLPPV;
}
} // namespace

EngineLightProbeProxyVolumeManager* GetEngineLightProbeProxyVolumeManager() { return s_ProxyVolumeManager; }

LightProbeProxyVolumeRecord GetDefaultProxyVolumeRecord()
{
    LightProbeProxyVolumeRecord record;
    record.texelSize = 1.0f;
    const float infinity = std::numeric_limits<float>::infinity();
    record.extents = Vector3f(infinity, infinity, infinity);
    record.flags = 1; // the box is in the volume's space
    return record;
}

void EngineLightProbeProxyVolumeManager::Create()
{
    if (s_ProxyVolumeManager != nullptr)
        return;
    s_ProxyVolumeManager = new EngineLightProbeProxyVolumeManager();
    SetLightProbeProxyVolumeManager(s_ProxyVolumeManager);
    CameraRenderHooks& hooks = GetCameraRenderHooks();
    if (hooks.updateAllRenderers == nullptr)
        hooks.updateAllRenderers = &UpdateProxyVolumes;
}

void EngineLightProbeProxyVolumeManager::Destroy()
{
    if (s_ProxyVolumeManager == nullptr)
        return;
    if (GetCameraRenderHooks().updateAllRenderers == &UpdateProxyVolumes)
        GetCameraRenderHooks().updateAllRenderers = nullptr;
    if (GetLightProbeProxyVolumeManager() == s_ProxyVolumeManager)
        SetLightProbeProxyVolumeManager(nullptr);
    delete s_ProxyVolumeManager;
    s_ProxyVolumeManager = nullptr;
}

void EngineLightProbeProxyVolumeManager::AddVolume(LightProbeProxyVolume& volume)
{
    if (std::find(m_Volumes.begin(), m_Volumes.end(), &volume) != m_Volumes.end())
        return;
    volume.SetManagerIndex(int16_t(m_Volumes.size()));
    m_Volumes.push_back(&volume);
}

void EngineLightProbeProxyVolumeManager::RemoveVolume(LightProbeProxyVolume& volume)
{
    auto found = std::find(m_Volumes.begin(), m_Volumes.end(), &volume);
    if (found == m_Volumes.end())
        return;
    // The last volume takes the removed one's place.
    *found = m_Volumes.back();
    m_Volumes.pop_back();
    if (found != m_Volumes.end())
        (*found)->SetManagerIndex(int16_t(found - m_Volumes.begin()));
}

void EngineLightProbeProxyVolumeManager::Update()
{
    if (m_Volumes.empty())
        return;
    m_Records.clear();
    m_Enabled = SceneHasLightProbes() && GetGraphicsCaps().has3DTextures && TierAllowsProxyVolumes();
    for (size_t i = 0; i < m_Volumes.size(); ++i)
    {
        LightProbeProxyVolume& volume = *m_Volumes[i];
        volume.SetManagerIndex(int16_t(i));
        volume.UpdateBounds();
        volume.UpdateResolution();
        m_Records.push_back(volume.FillRenderRecord());
    }
}

void EngineLightProbeProxyVolumeManager::MarkAllDirty()
{
    const bool playing = IsPlayModeActive();
    for (LightProbeProxyVolume* volume : m_Volumes)
        if (!playing || volume->m_RefreshMode == 0)
            volume->SetDirty(true);
}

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

int32_t EngineLightProbeProxyVolumeManager::FindVolumeByID(int32_t volumeInstanceID) const
{
    for (size_t i = 0; i < m_Volumes.size(); ++i)
        if (m_Volumes[i]->GetInstanceID() == volumeInstanceID)
            return int32_t(i);
    return -1;
}

void EngineLightProbeProxyVolumeManager::CopyVolumeRecords(dynamic_array<LightProbeProxyVolumeRecord>& records) const
{
    for (const LightProbeProxyVolumeRecord& record : m_Records)
        records.push_back(record);
}
