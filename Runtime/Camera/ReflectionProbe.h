#pragma once
// ReflectionProbe: a behaviour that supplies an environment cube map for reflections
// around its transform: a baked texture, a custom one, or one rendered at run time. It
// holds the settings (its box, the capture camera's settings, how a run-time refresh is
// split over frames), answers the texture, box and decode values the lighting reads, and
// creates its run-time cube texture. The enabled probes, their refreshes and the culling
// data live in the reflection probe manager (ReflectionProbeUpdates.h).
//
// Serialized form (version 2), after the behaviour's fields: "m_Type", "m_Mode",
// "m_RefreshMode", "m_TimeSlicingMode", "m_Resolution", "m_UpdateFrequency" (ints),
// "m_BoxSize", "m_BoxOffset" (Vector3f), "m_NearClip", "m_FarClip", "m_ShadowDistance"
// (floats), "m_ClearFlags" (unsigned int), "m_BackGroundColor" (ColorRGBA),
// "m_CullingMask" (BitField), "m_IntensityMultiplier", "m_BlendDistance" (floats),
// "m_HDR", "m_BoxProjection", "m_RenderDynamicObjects", "m_UseOcclusionCulling" (bools),
// "m_Importance" (SInt16), aligned, then "m_CustomBakedTexture" and "m_BakedTexture".
// Version 1 stored the intensity as a linear value.

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class RenderTexture;
struct ReflectionProbeRenderData;

enum ReflectionProbeType : int32_t
{
    kReflectionProbeCube = 0,
    kReflectionProbeFlat = 1,
};
enum ReflectionProbeMode : int32_t
{
    kReflectionProbeBaked = 0,
    kReflectionProbeRealtime = 1,
    kReflectionProbeCustom = 2,
};
enum ReflectionProbeRefreshMode : int32_t
{
    kReflectionProbeRefreshOnLoad = 0,
    kReflectionProbeRefreshEveryFrame = 1,
    kReflectionProbeRefreshOnRequest = 2,
};
enum ReflectionProbeTimeSlicing : int32_t
{
    kReflectionProbeSliceAllFacesTogether = 0,
    kReflectionProbeSliceFaceByFace = 1,
    kReflectionProbeSliceNone = 2,
};

inline constexpr int32_t kReflectionProbeNoRenderID = -1;

class ReflectionProbe : public Behaviour
{
public:
    ReflectionProbe(MemLabelId label, int creationMode);
    ~ReflectionProbe() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void OnLoaded(int mode) override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;
    void RemapReferences(RemapTransfer& transfer) override;

    // ---- Settings ----
    int32_t GetProbeType() const { return m_Type; }
    void SetProbeType(int32_t type) { m_Type = type; }
    int32_t GetMode() const { return m_Mode; }
    void SetMode(int32_t mode) { m_Mode = mode; }
    int32_t GetRefreshMode() const { return m_RefreshMode; }
    void SetRefreshMode(int32_t mode) { m_RefreshMode = mode; }
    int32_t GetTimeSlicingMode() const { return m_TimeSlicingMode; }
    void SetTimeSlicingMode(int32_t mode) { m_TimeSlicingMode = mode; }
    int32_t GetResolution() const { return m_Resolution; }
    void SetResolution(int32_t resolution) { m_Resolution = resolution; }
    const Vector3f& GetBoxSize() const { return m_BoxSize; }
    void SetBoxSize(const Vector3f& size) { m_BoxSize = size; }
    const Vector3f& GetBoxOffset() const { return m_BoxOffset; }
    void SetBoxOffset(const Vector3f& offset) { m_BoxOffset = offset; }
    float GetNearClip() const { return m_NearClip; }
    void SetNearClip(float value) { m_NearClip = value; }
    float GetFarClip() const { return m_FarClip; }
    void SetFarClip(float value) { m_FarClip = value; }
    float GetShadowDistance() const { return m_ShadowDistance; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    float GetIntensityMultiplier() const { return m_IntensityMultiplier; }
    void SetIntensityMultiplier(float value) { m_IntensityMultiplier = value; }
    float GetBlendDistance() const { return m_BlendDistance; }
    void SetBlendDistance(float value) { m_BlendDistance = value; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetBoxProjection() const { return m_BoxProjection; }
    void SetBoxProjection(bool value) { m_BoxProjection = value; }
    bool GetUseOcclusionCulling() const { return m_UseOcclusionCulling; }
    int16_t GetImportance() const { return m_Importance; }
    void SetImportance(int16_t importance) { m_Importance = importance; }
    int32_t GetBakedTextureID() const { return m_BakedTexture.GetInstanceID(); }
    void SetBakedTextureID(int32_t id) { m_BakedTexture = PPtr<Object>(id); }
    int32_t GetCustomBakedTextureID() const { return m_CustomBakedTexture.GetInstanceID(); }
    void SetCustomBakedTextureID(int32_t id) { m_CustomBakedTexture = PPtr<Object>(id); }

    // ---- Queries ----
    // The texture the probe provides now (an instance ID); 0 with an error for an
    // unknown mode.
    int32_t GetTexture() const;
    // The transform's position plus the box offset, unrotated.
    Vector3f GetProbePosition() const;
    Vector3f GetBoxExtents() const;
    AABB GetWorldBounds() const { return AABB(GetProbePosition(), GetBoxExtents()); }
    Vector4f GetTextureHDRDecodeValues() const;
    // HDR is asked for and the device's default HDR render-texture format is an HDR one.
    bool UseHDR() const;
    static bool ProbeTexturesUseMipMaps();
    // A new hidden run-time texture of the probe's size (16..2048, with a warning when
    // clamped), format and dimension.
    RenderTexture* CreateProbeTexture(bool useMipMaps);
    // Destroys the run-time texture and forgets the result; a probe still in the culling
    // data enters its current texture there again.
    void ReleaseRealtimeTexture();
    static int32_t GetMinBakedCubemapResolution() { return 16; }
    static int32_t GetMaxBakedCubemapResolution() { return 2048; }

    // ---- Refresh state (driven by the manager) ----
    bool IsRefreshPending() const { return m_RefreshPending; }
    void SetRefreshPending(bool pending) { m_RefreshPending = pending; }
    int32_t GetLastFinishedFrame() const { return m_LastFinishedFrame; }
    void SetLastFinishedFrame(int32_t frame) { m_LastFinishedFrame = frame; }
    int32_t GetRenderID() const { return m_RenderID; }
    void SetRenderID(int32_t id) { m_RenderID = id; }
    int64_t GetCullingIndex() const { return m_CullingIndex; }
    void SetCullingIndex(int64_t index) { m_CullingIndex = index; }
    bool GetNeedsUpdate() const { return m_NeedsUpdate; }
    void SetNeedsUpdate(bool value) { m_NeedsUpdate = value; }
    RenderTexture* GetRealtimeTexture() const { return m_RealtimeTexture; }
    void SetRealtimeTexture(RenderTexture* texture) { m_RealtimeTexture = texture; }
    ReflectionProbeRenderData* GetRenderData() const { return m_RenderData; }
    void SetRenderData(ReflectionProbeRenderData* data) { m_RenderData = data; }
    int32_t GetTargetTextureID() const { return m_TargetTexture; }
    void SetTargetTextureID(int32_t id) { m_TargetTexture = id; }
    // The target texture when set and alive, else null.
    RenderTexture* GetLiveTargetTexture() const;
    bool HasRealtimeResult() const { return m_HasRealtimeResult; }
    void SetHasRealtimeResult(bool value) { m_HasRealtimeResult = value; }

private:
    template<typename Fields>
    void TransferFields(Fields& fields);

    int32_t m_Type = kReflectionProbeCube;
    int32_t m_Mode = kReflectionProbeBaked;
    int32_t m_RefreshMode = kReflectionProbeRefreshOnLoad;
    int32_t m_TimeSlicingMode = kReflectionProbeSliceAllFacesTogether;
    int32_t m_Resolution = 128;
    int32_t m_UpdateFrequency = 0;
    Vector3f m_BoxSize = Vector3f(10, 10, 10);
    Vector3f m_BoxOffset = Vector3f(0, 0, 0);
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    float m_ShadowDistance = 100.0f;
    uint32_t m_ClearFlags = 1;
    ColorRGBAf m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    float m_IntensityMultiplier = 1.0f;
    float m_BlendDistance = 1.0f;
    bool m_HDR = true;
    bool m_BoxProjection = false;
    bool m_RenderDynamicObjects = false;
    bool m_UseOcclusionCulling = true;
    int16_t m_Importance = 1;
    PPtr<Object> m_CustomBakedTexture;
    PPtr<Object> m_BakedTexture;

    bool m_RefreshPending = false;
    int32_t m_LastFinishedFrame = -9999;
    int32_t m_RenderID = kReflectionProbeNoRenderID;
    int64_t m_CullingIndex = -1;
    bool m_NeedsUpdate = true;
    RenderTexture* m_RealtimeTexture = nullptr;
    ReflectionProbeRenderData* m_RenderData = nullptr;
    int32_t m_TargetTexture = 0;
    bool m_HasRealtimeResult = false;
};

// An old stored intensity, linear, as the gamma value the probe keeps.
float ConvertLinearProbeIntensityToGamma(float value);

void RegisterReflectionProbeClass();
