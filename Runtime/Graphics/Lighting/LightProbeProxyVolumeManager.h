#pragma once
// The light probe proxy volumes as render-node filling reaches them: which volume serves
// a renderer (by its own game object or the one it names as override), which a
// volume's instance ID names, and what a draw reads of each volume. Lighting installs the
// manager; without one no renderer has a volume.
// TestLightProbeProxyVolumeManager.h is a manager whose volumes a test lists.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

inline constexpr uint32_t kLightProbeUsageProxyVolume = 2;

// What a draw reads of one volume: its two SH textures (the first of baked and real-time
// probes together, the second of real-time probes only), texel size, bounds,
// world-to-object matrix, whether the box is in the volume's space (the shaders then
// take positions through the matrix first) and the shaders' quality flag.
struct LightProbeProxyVolumeRecord
{
    uint32_t texture = 0;
    uint32_t alternateTexture = 0;
    float texelSize = 0.0f;
    Vector3f center = Vector3f(0, 0, 0);
    Vector3f extents = Vector3f(0, 0, 0);
    Matrix4x4f worldToObject{Matrix4x4f::IdentityTag()};
    bool volumeSpace = false;
    bool quality = false;

    // A volume that has sampled nothing yet (no SH texture: the device or the tier allow
    // no volumes, or its textures could not be made) has nothing to light its renderers
    // with; they take the interpolated probes instead.
    bool FallsBackToInterpolatedProbes() const { return texture == 0; }
};

class LightProbeProxyVolumeManager
{
public:
    virtual ~LightProbeProxyVolumeManager() = default;
    // Off while the scene has no light probes or the device or graphics tier allow no
    // proxy volumes.
    virtual bool IsEnabled() const = 0;
    // The manager index of the volume component on the game object, -1 without one.
    virtual int32_t FindVolumeOnGameObject(int32_t gameObjectInstanceID) const = 0;
    // The manager index of the volume component with this instance ID in memory, -1
    // without one.
    virtual int32_t FindVolumeByID(int32_t volumeInstanceID) const = 0;
    // Appends every volume's record, in manager index order.
    virtual void CopyVolumeRecords(dynamic_array<LightProbeProxyVolumeRecord>& records) const { (void)records; }

    // For a renderer with light probe usage 2: the volume on its own game object, else on
    // the game object of its override; -1 otherwise.
    int32_t GetVolumeIndex(uint32_t lightProbeUsage, int32_t gameObjectInstanceID, int32_t overrideGameObjectInstanceID) const
    {
        if (!IsEnabled() || lightProbeUsage != kLightProbeUsageProxyVolume)
            return -1;
        const int32_t own = gameObjectInstanceID != 0 ? FindVolumeOnGameObject(gameObjectInstanceID) : -1;
        if (own != -1)
            return own;
        return overrideGameObjectInstanceID != 0 ? FindVolumeOnGameObject(overrideGameObjectInstanceID) : -1;
    }
    int32_t GetVolumeIndexForID(int32_t volumeInstanceID) const { return IsEnabled() && volumeInstanceID != 0 ? FindVolumeByID(volumeInstanceID) : -1; }
};

inline LightProbeProxyVolumeManager*& LightProbeProxyVolumeManagerSlot()
{
    static LightProbeProxyVolumeManager* s_Manager = nullptr;
    return s_Manager;
}
// Null while lighting has installed no manager.
inline LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManager() { return LightProbeProxyVolumeManagerSlot(); }
inline void SetLightProbeProxyVolumeManager(LightProbeProxyVolumeManager* manager) { LightProbeProxyVolumeManagerSlot() = manager; }

// The volume index of a renderer, -1 while no manager is installed.
inline int32_t GetLightProbeProxyVolumeIndex(uint32_t lightProbeUsage, int32_t gameObjectInstanceID, int32_t overrideGameObjectInstanceID)
{
    const LightProbeProxyVolumeManager* manager = GetLightProbeProxyVolumeManager();
    return manager != nullptr ? manager->GetVolumeIndex(lightProbeUsage, gameObjectInstanceID, overrideGameObjectInstanceID) : -1;
}
// The volume on a game object an intermediate renderer names, -1 without one.
inline int32_t GetLightProbeProxyVolumeIndexOnGameObject(int32_t gameObjectInstanceID)
{
    const LightProbeProxyVolumeManager* manager = GetLightProbeProxyVolumeManager();
    return manager != nullptr && manager->IsEnabled() && gameObjectInstanceID != 0 ? manager->FindVolumeOnGameObject(gameObjectInstanceID) : -1;
}
