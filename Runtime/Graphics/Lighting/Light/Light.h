#pragma once
// Light: the component that puts a spot, directional, point or area light into a scene.
// Everything it is configured with lives in its reference-counted SharedLightData record,
// which culling, the render loops and the shadow code read and may keep; every writer
// first makes the record private (UnshareData), so that such readers keep the settings
// they took. The values shading needs (final colour, spot cone constants, area range,
// matrices) are derived whenever a setting or the transform changes, never per frame.
//
// Serialized (class version 8) after the behaviour fields: "m_Type" int, "m_Color"
// ColorRGBA, "m_Intensity", "m_Range", "m_SpotAngle", "m_CookieSize" floats,
// "m_Shadows" (ShadowSettings: "m_Type", "m_Resolution", "m_CustomResolution" ints,
// "m_Strength", "m_Bias", "m_NormalBias", "m_NearPlane" floats), "m_Cookie"
// PPtr<Texture>, "m_DrawHalo" bool and align, "m_BakingOutput" (LightBakingOutput v2:
// "probeOcclusionLightIndex", "occlusionMaskChannel" ints, "lightmapBakeMode"
// (LightmapBakeMode: "lightmapBakeType", "mixedLightingMode" ints), "isBaked" bool and
// align), "m_Flare" PPtr<Flare>, "m_RenderMode" int, "m_CullingMask" (BitField v2:
// "m_Bits" unsigned int), "m_Lightmapping" int, "m_LightShadowCasterMode" int,
// "m_AreaSize" Vector2f, "m_BounceIntensity", "m_ColorTemperature" floats,
// "m_UseColorTemperature" bool and align.

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GI/LightAccess.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"

class CommandBufferEventLists;
class RenderingCommandBuffer;
class Transform;

class Light : public Behaviour, public LightAccess
{
public:
    Light(MemLabelId label, int creationMode);
    ~Light() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;
    void RemapReferences(RemapTransfer& transfer) override;

    // LightAccess: the settings scripts and animated properties edit.
    const LightSettings& GetSettings() const override { return m_Data->settings; }
    LightSettings& EditSettings() override;
    void SettingsChanged() override;
    void SetColor(const ColorRGBAf& color) override;
    void SetIntensity(float intensity) override;
    int32_t GetLightInstanceID() const override { return GetInstanceID(); }

    void SetRange(float range);
    void SetSpotAngle(float degrees);
    void SetCookieSize(float size);
    void SetShadowStrength(float strength);
    void SetShadowBias(float bias);
    void SetType(int32_t type);
    void SetCookie(int32_t textureInstanceID);

    // The record, for reading; a reader that keeps it takes a reference.
    SharedLightData& GetSharedData() const { return *m_Data; }
    // The record made private to this light, for writing; end with NotifyChanged and
    // RefreshDerivedState.
    SharedLightData& EditSharedData();
    void UnshareData();
    // Tells the light manager's listeners that the light changed.
    void NotifyChanged();
    // Recomputes the derived values (has-cookie, final colour, cone, area range).
    void RefreshDerivedState();
    // Recomputes the final colour with the given linear-intensity flag and returns it.
    ColorRGBAf UpdateFinalColor(bool linearIntensity);
    // Refreshes the moved lights' matrices when this light's may be stale.
    void EnsureTransformUpToDate();
    // The light manager's answer to a moved transform: new matrices, new derived values.
    void TransformChanged();

    // Registers, updates or removes the light's halo with the halo manager, and its lens
    // flare with the flare manager, by whether it is enabled, active and asks for one.
    void SetupHalo();
    void SetupFlare();
    int32_t GetHaloHandle() const { return m_HaloHandle; }
    int32_t GetFlareHandle() const { return m_FlareHandle; }

    // The command buffers played at the light's events (kLightEventCount of them), with
    // the shadow passes each runs in; null before the first is added.
    void AddCommandBuffer(int event, RenderingCommandBuffer& buffer, uint32_t shadowPassMask);
    void RemoveCommandBuffers(int event);
    void RemoveAllCommandBuffers();
    const CommandBufferEventLists* GetCommandBuffers() const;

    ListNode<Light>& GetManagerNode() { return m_ManagerNode; }
    int32_t GetFlareID() const { return m_Flare.GetInstanceID(); }
    void SetFlare(int32_t flareInstanceID);

    template<typename Fields>
    void TransferFields(Fields& fields);

private:
    ListNode<Light> m_ManagerNode;
    SharedLightData* m_Data;
    PPtr<Object> m_Flare;
    int32_t m_HaloHandle = 0;   // 0: no halo
    int32_t m_FlareHandle = -1; // -1: no flare entry
};

// The settings record's operations, shared by the light and its tests.
// Restores every setting but the cookie and the baking output to its default.
void ResetSharedLightData(SharedLightData& data);
// Clamps the settings to their ranges; drops a cookie that does not fit the light type,
// with the error "Spotlight cookies must be square (width and height must be equal)"
// for a spot light's non-square cookie.
void ValidateSharedLightData(SharedLightData& data);
// The final colour: linear intensity multiplies the linearised colour (tinted by the
// colour temperature when used); otherwise the intensity scales the colour before it is
// linearised and the temperature is ignored.
void ComputeLightFinalColor(SharedLightData& data, bool linearIntensity);
// The derived values: final colour, spot cone cotangent and secant, area range, and the
// render-facing copies of the settings.
void PrecalcSharedLightData(SharedLightData& data, bool linearIntensity);
// The light's matrices from the transform's world rotation and position, scale reduced
// to its sign per axis.
void SetSharedLightTransform(SharedLightData& data, Transform& transform);

// Every listed light's halo and flare (mode 0), halo (1) or flare (2) set up again.
void RefreshLightHalosAndFlares(int mode);

void RegisterLightClass();
