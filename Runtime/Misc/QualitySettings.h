#pragma once
// The project's quality levels and the index of the level in force. Each level bundles
// rendering, shadow, texture, level-of-detail, streaming and upload budgets; systems read
// the current level when they need a value. Applying a level pushes texture anisotropy,
// the master texture limit, the LOD settings and the streaming settings to their owners
// through installed functions. Global manager slot 11.
//
// Stream form (version 5): m_CurrentQuality (int), m_QualitySettings (vector of
// QualitySetting, aligned), m_StrippedMaximumLODLevel (int). QualitySetting (version 2):
// name (string), pixelLightCount, shadows, shadowResolution, shadowProjection,
// shadowCascades (int), shadowDistance, shadowNearPlaneOffset, shadowCascade2Split
// (float), shadowCascade4Split (Vector3f), shadowmaskMode, blendWeights, textureQuality,
// anisotropicTextures, antiAliasing (int), four bools (aligned), vSyncCount (int),
// lodBias (float), maximumLODLevel (int), two bools (aligned),
// streamingMipmapsMemoryBudget (float), four ints, particleRaycastBudget,
// asyncUploadTimeSlice, asyncUploadBufferSize (int), a bool (aligned),
// resolutionScalingFixedDPIFactor (float).

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

struct QualitySetting
{
    core::string name = "Very Low";
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;
    int32_t shadowResolution = 0;
    int32_t shadowProjection = 1;
    int32_t shadowCascades = 1;
    float shadowDistance = 15.0f;
    float shadowNearPlaneOffset = 3.0f;
    float shadowCascade2Split = 1.0f / 3.0f;
    Vector3f shadowCascade4Split{1.0f / 15.0f, 0.2f, 7.0f / 15.0f};
    int32_t shadowmaskMode = 0;
    int32_t blendWeights = 1;
    int32_t textureQuality = 1;
    int32_t anisotropicTextures = 0;
    int32_t antiAliasing = 0;
    int32_t vSyncCount = 0;
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    float lodBias = 0.3f;
    int32_t maximumLODLevel = 0;
    int32_t particleRaycastBudget = 4;
    bool streamingMipmapsActive = false;
    bool streamingMipmapsAddAllCameras = true;
    float streamingMipmapsMemoryBudget = 512.0f;
    int32_t streamingMipmapsRenderersPerFrame = 512;
    int32_t streamingMipmapsMaxLevelReduction = 2;
    int32_t streamingMipmapsMaxFileIORequests = 1024;
    int32_t asyncUploadTimeSlice = 2;
    int32_t asyncUploadBufferSize = 16;
    bool asyncUploadPersistentBuffer = true;
    float resolutionScalingFixedDPIFactor = 1.0f;

    // Clamps every field into its range.
    void CheckConsistency();
};

// The six built-in levels, "Very Low" (0) to "Ultra" (5).
inline constexpr int kBuiltinQualityLevelCount = 6;
QualitySetting GetBuiltinQualityLevel(int index);

// Where applied values go; a null function means its owner is absent.
struct QualityApplyFunctions
{
    void (*setAnisotropicFilteringMode)(int mode) = nullptr;
    void (*setMasterTextureLimit)(int limit, bool reloadTextures) = nullptr;
    // The LOD group manager's bias and maximum level.
    void (*setLODSettings)(float lodBias, int maximumLODLevel) = nullptr;
    // The texture streaming data: active flag, budget in bytes, renderers per frame
    // (-1 when unchanged).
    void (*setStreamingSettings)(bool active, uint64_t memoryBudgetBytes, int renderersPerFrame) = nullptr;
    int (*getStreamingRenderersPerFrame)() = nullptr;
    // The player preference of an integer key, or the default.
    int (*getPreferenceInt)(const char* key, int defaultValue) = nullptr;
};
void SetQualityApplyFunctions(const QualityApplyFunctions& functions);
const QualityApplyFunctions& GetQualityApplyFunctions();

class QualitySettings : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;

    QualitySettings(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    // Chooses the level from the player preference "NuvroGraphicsQuality" (the stored
    // index as default), clamped to the list, and applies it.
    void OnLoaded(int loadMode) override;
    // An empty list gets the built-in "High" level; every level and the index are clamped.
    void CheckConsistency() override;
    // The six built-in levels, "Ultra" current.
    void ResetToDefaults() override;
    NUVRO_DECLARE_FIELD_TRANSFERS;

    // Pushes the current level to its owners.
    void ApplySettings();

    // The current level (the record default while the list is not repaired yet).
    const QualitySetting& GetCurrent() const;
    int32_t GetCurrentIndex() const { return m_CurrentQuality; }
    // Clamps the index and applies the level.
    void SetCurrentIndex(int32_t index);
    int32_t GetLevelCount() const { return int32_t(m_QualitySettings.size()); }
    dynamic_array<QualitySetting>& GetLevels() { return m_QualitySettings; }
    const dynamic_array<QualitySetting>& GetLevels() const { return m_QualitySettings; }
    int32_t GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int32_t level) { m_StrippedMaximumLODLevel = level; }

    float GetShadowDistance() const { return GetCurrent().shadowDistance; }
    // Negative distances store 0.
    void SetShadowDistance(float distance);

private:
    dynamic_array<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel = 0;
    int32_t m_CurrentQuality = 0;
};

// The manager in slot 11; null before the global managers are loaded.
QualitySettings* GetQualitySettingsPtr();
QualitySettings& GetQualitySettings();
void RegisterQualitySettingsClass();
