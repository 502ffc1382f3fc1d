#pragma once
// LightProbeProxyVolume: a box around the renderers that opt in (light probe usage 2)
// over which the scene's light probes are sampled on a grid, so that large renderers get
// probe lighting that varies across them. The box comes from the opted-in renderers of the
// game object's hierarchy (in local or world space) or is set by hand; the grid from a
// probe density or by hand, at most 32 points per axis. The manager
// (ProxyVolumeManager.h) keeps the volumes and their render records.
//
// Stored form after the behaviour part: m_BoundingBoxMode, m_ResolutionX, m_ResolutionY,
// m_ResolutionZ, m_ResolutionProbesPerUnit, m_BoundingBoxSize, m_BoundingBoxOrigin,
// m_ResolutionMode, m_ProbePositionMode, m_RefreshMode, m_QualityMode (4 bytes each
// value).

#include <cstdint>
#include <limits>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Graphics/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

inline constexpr uint32_t kMaxProxyVolumeResolution = 32;

enum ProxyVolumeBoundingBoxMode : int32_t
{
    kProxyVolumeBoxAutomaticLocal = 0,
    kProxyVolumeBoxAutomaticWorld = 1,
    kProxyVolumeBoxCustom = 2,
};

class Texture3D;

class LightProbeProxyVolume : public Behaviour
{
public:
    LightProbeProxyVolume(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void ResetToDefaults() override;
    void CheckConsistency() override;
    // The four SH textures go with the volume.
    void CleanupBeforeDestroy() override;
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    void UpdateBounds();
    void UpdateResolution();
    // Centre and extents where the probes are placed: with probes on the box faces
    // (position mode 0) each extent grows by r / (r - 1).
    AABB GetSamplingBox() const;
    // False (identity) when the box is in world space.
    bool GetVolumeToWorldMatrix(Matrix4x4f& out);
    Matrix4x4f GetWorldToVolumeMatrix();
    // The record a draw reads; the default record while the volume has no texture.
    LightProbeProxyVolumeRecord FillRenderRecord() const;

    // The SH textures: two combined ones (baked and real-time probes), and two real-time
    // ones while real-time GI runs; one of each pair is read while the other is written.
    // Null where a texture does not exist.
    Texture3D* GetCombinedTexture(uint32_t buffer) const;
    Texture3D* GetRealtimeTexture(uint32_t buffer) const;
    uint32_t GetBufferIndex() const { return m_BufferIndex; }
    // Makes the combined pair anew when one is missing or not (4X, Y, Z) for the grid, and
    // the real-time pair likewise while real-time GI is active; destroys the real-time pair
    // otherwise. False when a texture could not be made.
    bool RecreateTextures(bool realtimeActive);
    // The next samples go to the other buffer; renderers read it once it is written.
    void FlipBuffer() { m_BufferIndex ^= 1u; }

    int32_t m_BoundingBoxMode = kProxyVolumeBoxAutomaticLocal;
    int32_t m_ResolutionMode = 0;
    int32_t m_RefreshMode = 0;
    int32_t m_QualityMode = 1;
    uint32_t m_ResolutionX = 2, m_ResolutionY = 2, m_ResolutionZ = 2;
    float m_ResolutionProbesPerUnit = 0.25f;
    Vector3f m_BoundingBoxSize = Vector3f(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
    Vector3f m_BoundingBoxOrigin = Vector3f(0, 0, 0);
    int32_t m_ProbePositionMode = 0;

    const AABB& GetBounds() const { return m_Bounds; }
    const uint32_t* GetResolution() const { return m_Resolution; }
    int16_t GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int16_t index) { m_ManagerIndex = index; }
    bool IsDirty() const { return m_Dirty; }
    void SetDirty(bool dirty) { m_Dirty = dirty; }

private:
    template<typename Fields>
    void TransferFields(Fields& fields);
    void InitializeCustomBox();
    // The opted-in renderers' bounds, in the volume's local space or in world space.
    bool CollectRendererBounds(bool local, Vector3f& minimum, Vector3f& maximum);

    AABB m_Bounds;
    Vector3f m_WorldMin = Vector3f(0, 0, 0), m_WorldMax = Vector3f(0, 0, 0);
    uint32_t m_Resolution[3] = {1, 1, 1};
    int16_t m_ManagerIndex = -1;
    bool m_Dirty = true;
    int32_t m_CombinedTextures[2] = {0, 0};
    int32_t m_RealtimeTextures[2] = {0, 0};
    uint32_t m_BufferIndex = 0;
};

// The grid resolution of an axis in the automatic mode: size x density (density clamped to
// 0.01..1), rounded, then to the nearest power of two, at least 1 and at most 32.
uint32_t ComputeAutomaticProxyVolumeResolution(float size, float probesPerUnit);

// Registers LightProbeProxyVolume (type 259); its class initialisation installs the manager.
void RegisterLightProbeProxyVolumeClass();
