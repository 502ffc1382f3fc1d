#pragma once
// The engine's light probe proxy volume manager: the registered volumes in registration
// order (a removed one is replaced by the last), brought up to date once per frame in the
// renderer update (the cameras' update-all-renderers hook, while no other owner holds it):
// box, grid, and one render record per volume, in manager index order.
// It is enabled while the active scene has light probes, the device can draw proxy
// volumes (DeviceSupportsProxyVolumes) and the graphics tier's "enableLPPV" is on; while
// it is not, renderers find no volume and keep their interpolated probes. While enabled, a volume
// whose box or grid changed, whose probes changed, that refreshes every frame, or whose
// real-time GI state changed is sampled again into the other of its two buffers, which its
// record then names; the buffer read before stays untouched.

#include <vector>

#include "Runtime/Graphics/Lighting/LightProbeProxyVolumeManager.h"

class LightProbeContext;
struct GraphicsCaps;
class LightProbeProxyVolume;
struct LightProbeData;

class EngineLightProbeProxyVolumeManager : public LightProbeProxyVolumeManager
{
public:
    static void Create();
    static void Destroy();

    void AddVolume(LightProbeProxyVolume& volume);
    void RemoveVolume(LightProbeProxyVolume& volume);
    void Update();
    // Volumes refreshed automatically (all outside play mode) sample again, as after a
    // change of the light probes.
    void MarkAllDirty();

    bool IsEnabled() const override { return m_Enabled; }
    int32_t FindVolumeOnGameObject(int32_t gameObjectInstanceID) const override;
    int32_t FindVolumeByID(int32_t volumeInstanceID) const override;
    void CopyVolumeRecords(dynamic_array<LightProbeProxyVolumeRecord>& records) const override;

    const std::vector<LightProbeProxyVolume*>& GetVolumes() const { return m_Volumes; }
    const std::vector<LightProbeProxyVolumeRecord>& GetRecords() const { return m_Records; }
    // The sampling jobs of the last volume sampled.
    uint32_t GetLastJobCount() const { return m_LastJobCount; }

private:
    bool SampleVolume(LightProbeProxyVolume& volume, const LightProbeContext& search, const LightProbeData& data, bool realtimeActive);

    std::vector<LightProbeProxyVolume*> m_Volumes;
    std::vector<LightProbeProxyVolumeRecord> m_Records;
    bool m_Enabled = false;
    uint32_t m_LastJobCount = 0;
};

EngineLightProbeProxyVolumeManager* GetEngineLightProbeProxyVolumeManager();
// The record of a volume without textures.
LightProbeProxyVolumeRecord GetDefaultProxyVolumeRecord();
// Proxy volumes are drawn only by the renderers whose shaders sample them (OpenGL ES is
// not among them), on a device with the capability and sampled four-channel 32-bit float
// textures (the SH textures' format).
bool DeviceSupportsProxyVolumes(int32_t renderer, const GraphicsCaps& caps);
