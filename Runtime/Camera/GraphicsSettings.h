#pragma once
// GraphicsSettings: the project-wide graphics settings manager (a global manager in
// slot 6). It holds the shader and on/off switch of eight built-in render features, the
// shaders to always include, variant collections to warm up, the default sprite
// material, a custom render pipeline reference, the cameras' default transparency
// sorting, three per-tier blocks, per-shader-platform define bits and two flags that
// change how every light computes its colour.
//
// Serialized form (version 12), after the global manager's fields: the eight
// "BuiltinShaderSettings" {"m_Mode" int, "m_Shader" PPtr<Shader>} in the order deferred,
// deferred reflections, screen-space shadows, legacy deferred, depth-normals, motion
// vectors, light halo, lens flare; "m_AlwaysIncludedShaders" and "m_PreloadedShaders"
// (vectors of references, aligned); "m_SpritesDefaultMaterial"; "m_CustomRenderPipeline";
// "m_TransparencySortMode" int; "m_TransparencySortAxis" Vector3f; the three
// "TierGraphicsSettings" (three ints, four bools, aligned); "m_ShaderDefinesPerShaderCompiler"
// (vector of {"shaderPlatform" int, three one-word bit sets}); then the three bools
// "m_LightsUseLinearIntensity", "m_LightsUseColorTemperature", "m_LogWhenShaderIsCompiled".

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
class Shader;

enum BuiltinShaderType : int32_t
{
    kBuiltinShaderDeferredShading = 0,
    kBuiltinShaderDeferredReflections = 1,
    kBuiltinShaderLegacyDeferred = 2,
    kBuiltinShaderScreenSpaceShadows = 3,
    kBuiltinShaderDepthNormals = 4,
    kBuiltinShaderMotionVectors = 5,
    kBuiltinShaderLightHalo = 6,
    kBuiltinShaderLensFlare = 7,
    kBuiltinShaderTypeCount = 8,
};

struct BuiltinShaderSettings
{
    // A shader's instance ID; 0 for none.
    PPtr<Object> m_Shader;
    // 0 switches the feature off; any other value uses m_Shader.
    int32_t m_Mode = 1;
};

struct TierGraphicsSettings
{
    int32_t renderingPath = 0;
    int32_t hdrMode = 0;
    int32_t realtimeGICPUUsage = 0;
    bool useCascadedShadowMaps = false;
    bool prefer32BitShadowMaps = false;
    bool enableLPPV = false;
    bool useHDR = false;
};

struct PlatformShaderDefines
{
    int32_t shaderPlatform = 0;
    uint32_t definesTier[3] = {0, 0, 0};
};

// What the settings need of the shader and material code to prepare a built-in
// feature's material. Filled by the shader module; tests install their own.
struct BuiltinShaderMaterialServices
{
    // Passes of the shader's active sub-shader; -1 when it has no sub-shader or does not
    // resolve.
    int (*getActivePassCount)(int32_t shaderID) = nullptr;
    // A hidden material (hide flags 61) using the shader; 0 on failure.
    int32_t (*createMaterial)(int32_t shaderID) = nullptr;
    int32_t (*getMaterialShader)(int32_t materialID) = nullptr;
    void (*setMaterialShader)(int32_t materialID, int32_t shaderID) = nullptr;
};
void SetBuiltinShaderMaterialServices(const BuiltinShaderMaterialServices& services);

// Every live light recomputes its colour; called when a light colour flag changes.
using RecalculateAllLightColorsFunction = void (*)(bool linearIntensity);
void SetRecalculateAllLightColorsFunction(RecalculateAllLightColorsFunction function);

class GraphicsSettings : public GlobalGameManager
{
public:
    GraphicsSettings(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void ResetToDefaults() override;
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;

    // Values outside 1..7 answer the deferred-shading entry.
    BuiltinShaderSettings& GetBuiltinShaderSettings(int type);
    // Makes cachedMaterial (an instance ID, 0 for none) a material using the entry's
    // shader. A missing shader leaves it as it is; one with too few passes logs an error
    // and leaves it as it is.
    void PrepareBuiltinShaderMaterial(const BuiltinShaderSettings& entry, int32_t& cachedMaterial, int minimumPassCount);

    const TierGraphicsSettings& GetTierSettings(int tier) const { return m_TierSettings[tier < 0 || tier > 2 ? 0 : tier]; }
    TierGraphicsSettings& GetTierSettings(int tier) { return m_TierSettings[tier < 0 || tier > 2 ? 0 : tier]; }
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    const Vector3f& GetTransparencySortAxis() const { return m_TransparencySortAxis; }
    bool GetLightsUseLinearIntensity() const { return m_LightsUseLinearIntensity; }
    bool GetLightsUseColorTemperature() const { return m_LightsUseColorTemperature; }
    void SetLightsUseLinearIntensity(bool value) { ApplyLightFlags(value, m_LightsUseColorTemperature); }
    void SetLightsUseColorTemperature(bool value) { ApplyLightFlags(m_LightsUseLinearIntensity, value); }
    int32_t GetCustomRenderPipeline() const { return m_CustomRenderPipeline.GetInstanceID(); }
    // Kind 0 answers the default sprite material; other kinds 0.
    int32_t GetDefaultSpriteMaterial(int kind) const { return kind == 0 ? m_SpritesDefaultMaterial.GetInstanceID() : 0; }
    const dynamic_array<PlatformShaderDefines>& GetShaderDefinesPerShaderCompiler() const { return m_ShaderDefinesPerShaderCompiler; }
    const PlatformShaderDefines& GetCurrentPlatformDefines() const { return m_CurrentPlatformDefines; }
    // The shader variant collections warmed up before the first scene ("m_PreloadedShaders").
    const dynamic_array<PPtr<Object>>& GetPreloadedShaders() const { return m_PreloadedShaders; }
    // Copies the first stored entry of the platform; without one the current defines stay.
    void SelectPlatformShaderDefines(int32_t shaderPlatform);

private:
    // Stores the flags; a change makes every light recompute its colour.
    void ApplyLightFlags(bool linearIntensity, bool colorTemperature);

    // Declaration order: deferred, deferred reflections, screen-space shadows, legacy
    // deferred, motion vectors, depth-normals, light halo, lens flare.
    BuiltinShaderSettings m_Deferred, m_DeferredReflections, m_ScreenSpaceShadows, m_LegacyDeferred, m_MotionVectors, m_DepthNormals, m_LightHalo, m_LensFlare;
    dynamic_array<PPtr<Object>> m_AlwaysIncludedShaders;
    dynamic_array<PPtr<Object>> m_PreloadedShaders;
    PPtr<Object> m_SpritesDefaultMaterial;
    PPtr<Object> m_CustomRenderPipeline;
    TierGraphicsSettings m_TierSettings[3];
    dynamic_array<PlatformShaderDefines> m_ShaderDefinesPerShaderCompiler;
    PlatformShaderDefines m_CurrentPlatformDefines;
    int32_t m_TransparencySortMode = 0;
    Vector3f m_TransparencySortAxis = Vector3f(0, 0, 1);
    bool m_LightsUseLinearIntensity = false;
    bool m_LightsUseColorTemperature = false;
    bool m_LogWhenShaderIsCompiled = false;
};

// The manager in global manager slot 6; null before the global managers are loaded.
GraphicsSettings* GetGraphicsSettings();
// The shader of a built-in feature that is switched on; null when it is off, the settings
// are missing or the entry names no loaded shader.
Shader* GetEnabledBuiltinShader(int type);
void RegisterGraphicsSettingsClass();
