#pragma once
// The scene-wide look of lighting, one manager per loaded scene in manager slot 21: fog,
// ambient light (skybox probe, trilight gradient, flat colour or a custom probe), halo and
// flare strengths, the default spot cookie and halo texture, the default reflection and
// the sun. The active scene's manager is applied to the global shader state when it loads
// and when the active scene changes; the render loops reach its ambient values through
// the scene lighting functions it installs.
//
// Stored form (version 9): m_Fog (bool, align), m_FogColor, m_FogMode, m_FogDensity,
// m_LinearFogStart, m_LinearFogEnd, the sky, equator and ground colours,
// m_AmbientIntensity, m_AmbientMode (align), m_SubtractiveShadowColor, m_SkyboxMaterial,
// m_HaloStrength, m_FlareStrength, m_FlareFadeSpeed, m_HaloTexture, m_SpotCookie, the
// default reflection's mode, resolution, bounces and intensity, m_CustomReflection,
// m_AmbientProbe (27 floats), m_GeneratedSkyboxReflection, m_Sun,
// m_IndirectSpecularColor, m_UseRadianceAmbientProbe (bool, no align): 333 bytes.

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Serialization/TransferFwd.h"

class GfxDevice;

enum AmbientMode : int32_t
{
    kAmbientSkybox = 0,
    kAmbientTrilight = 1,
    kAmbientFlat = 3,
    kAmbientCustom = 4,
};

enum FogMode : int32_t
{
    kFogLinear = 1,
    kFogExponential = 2,
    kFogExponentialSquared = 3,
};

class RenderSettings : public LevelGameManager
{
public:
    typedef LevelGameManager Super;

    RenderSettings(MemLabelId label, int creationMode);

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void ResetToDefaults() override;
    void CheckConsistency() override;
    void OnLoaded(int mode) override;

    // Pushes the settings to the global shader state; only the manager of slot 21 does.
    void ApplyRenderSettings();
    void ApplyFog();
    // Hands the default reflection (the generated skybox reflection in mode 0, else the
    // custom cubemap) and its intensity to the reflection-probe system; only the manager of
    // slot 21 does, and nothing happens while no probe system is installed.
    void ApplyDefaultReflection();
    // The ambient built-in vectors of the device.
    void SetupAmbient(GfxDevice& device) const;
    void UpdateFinalAmbientProbe();
    void UpdateIndirectSpecularColor();

    // The sky colour (linear when the colour space is), all four components halved.
    ColorRGBAf GetLightModelAmbient() const;
    const SphericalHarmonicsL2& GetFinalAmbientProbe() const { return m_FinalAmbientProbe; }
    void SetUseFog(bool fog);

    bool m_Fog = false;
    int32_t m_FogMode = kFogExponentialSquared;
    ColorRGBAf m_FogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float m_LinearFogStart = 0.0f;
    float m_LinearFogEnd = 300.0f;
    float m_FogDensity = 0.01f;
    ColorRGBAf m_AmbientSkyColor{0.212f, 0.227f, 0.259f, 1.0f};
    ColorRGBAf m_AmbientEquatorColor{0.114f, 0.125f, 0.133f, 1.0f};
    ColorRGBAf m_AmbientGroundColor{0.047f, 0.043f, 0.035f, 1.0f};
    SphericalHarmonicsL2 m_AmbientProbe{};
    float m_AmbientIntensity = 1.0f;
    int32_t m_AmbientMode = kAmbientSkybox;
    ColorRGBAf m_SubtractiveShadowColor{0.42f, 0.478f, 0.627f, 1.0f};
    bool m_UseRadianceAmbientProbe = false;
    float m_HaloStrength = 0.5f;
    float m_FlareStrength = 1.0f;
    float m_FlareFadeSpeed = 3.0f;
    PPtr<Object> m_SpotCookie;
    PPtr<Object> m_HaloTexture;
    PPtr<Object> m_SkyboxMaterial;
    float m_ReflectionIntensity = 1.0f;
    int32_t m_DefaultReflectionMode = 0;
    int32_t m_DefaultReflectionResolution = 128;
    int32_t m_ReflectionBounces = 1;
    PPtr<Object> m_CustomReflection;
    PPtr<Object> m_GeneratedSkyboxReflection;
    PPtr<Object> m_Sun;
    ColorRGBAf m_IndirectSpecularColor{0.0f, 0.0f, 0.0f, 1.0f};

private:
    void UpgradeFromOlderVersion(CheckedReadTransfer& transfer);
    SphericalHarmonicsL2 m_FinalAmbientProbe{};
};

// The manager of the active scene (slot 21), or null.
RenderSettings* GetRenderSettings();
// 1 - exp(-(density x distance)^2).
float ComputeExpSquaredFogAmount(float density, float distance);
void RegisterRenderSettingsClass();
