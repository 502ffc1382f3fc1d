/*
 * Holds the list of quality levels, repairs it, stores and loads it, and pushes the level in force
 * to other systems through a table of function pointers. Loading fills the list and the index,
 * upgrading older data on the way; OnLoaded then lets the player preference override the index and
 * goes through SetCurrentIndex, which clamps it and calls ApplySettings. The function table is
 * shared by the whole process and must be installed before a level is applied, since a null entry
 * is skipped.
 */
#include "Runtime/Misc/QualitySettings.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

TypeRecord QualitySettings::s_Type;

namespace
{
// TransferFields compares the stored version with 2, 3 and 4 to choose its upgrades, so a change
// to the stream form needs a higher number here and a matching branch there.
constexpr int kQualitySettingsVersion = 5;
constexpr int kQualitySettingVersion = 2;
constexpr int kHighLevel = 3;
constexpr int kUltraLevel = 5;
// Indexed in step with kBuiltinLevels: name i belongs to row i.
constexpr const char* kBuiltinLevelNames[kBuiltinQualityLevelCount] = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
// The single records of stored data of version 3 and older, over levels 0 to 5.
constexpr const char* kOldLevelRecordNames[kBuiltinQualityLevelCount] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
// Bit 21 of a type-tree node: written as a flow mapping.
constexpr uint32_t kFlowMappingMetaFlag = 1u << 21;

// Starts with null pointers, so applying a level before SetQualityApplyFunctions has no effect
// outside this class.
QualityApplyFunctions s_ApplyFunctions;

// Values written per built-in level; the other fields keep the record default.
struct BuiltinLevelValues
{
    // The rows of kBuiltinLevels fill these fields by position. Neighbours of the same type can be
    // swapped without a compile error, so a change of order here must be made in each row too.
    int32_t pixelLightCount, shadows, shadowResolution, shadowCascades;
    float shadowDistance;
    int32_t shadowmaskMode, blendWeights, textureQuality, anisotropicTextures, antiAliasing, vSyncCount;
    bool softParticles, softVegetation, realtimeReflectionProbes, billboardsFaceCameraPosition;
    float lodBias;
    int32_t particleRaycastBudget;
};
// Row 3, "High", reads as 2 pixel lights, shadows 2, shadow resolution 1, 2 cascades, distance 40,
// and ends with LOD bias 1.0 and 256 particle raycasts.
constexpr BuiltinLevelValues kBuiltinLevels[kBuiltinQualityLevelCount] = {
    {0, 0, 0, 1, 15.0f, 0, 1, 1, 0, 0, 0, false, false, false, false, 0.3f, 4},
    {0, 0, 0, 1, 20.0f, 0, 2, 0, 0, 0, 0, false, false, false, false, 0.4f, 16},
    {1, 1, 0, 1, 20.0f, 0, 2, 0, 1, 0, 1, false, false, false, false, 0.7f, 64},
    {2, 2, 1, 2, 40.0f, 1, 2, 0, 1, 0, 1, false, true, true, true, 1.0f, 256},
    {3, 2, 2, 2, 70.0f, 1, 4, 0, 2, 2, 1, true, true, true, true, 1.5f, 1024},
    {4, 2, 2, 4, 150.0f, 1, 4, 0, 2, 2, 1, true, true, true, true, 2.0f, 4096},
};

// One body serves each kind of transfer, so the order of the calls is the stored layout. It
// differs from the declaration order of QualitySetting: vSyncCount, for one, comes after the four
// bools. Moving a call or an Align changes the stream form.
template<typename Fields>
void TransferQualitySetting(Fields& fields, QualitySetting& level)
{
    fields.Version(kQualitySettingVersion);
    fields.String("name", level.name);
    fields.Basic("pixelLightCount", level.pixelLightCount);
    fields.Basic("shadows", level.shadows);
    fields.Basic("shadowResolution", level.shadowResolution);
    fields.Basic("shadowProjection", level.shadowProjection);
    fields.Basic("shadowCascades", level.shadowCascades);
    fields.Basic("shadowDistance", level.shadowDistance);
    fields.Basic("shadowNearPlaneOffset", level.shadowNearPlaneOffset);
    fields.Basic("shadowCascade2Split", level.shadowCascade2Split);
    fields.Value("shadowCascade4Split", level.shadowCascade4Split, kFlowMappingMetaFlag);
    fields.Basic("shadowmaskMode", level.shadowmaskMode);
    fields.Basic("blendWeights", level.blendWeights);
    fields.Basic("textureQuality", level.textureQuality);
    fields.Basic("anisotropicTextures", level.anisotropicTextures);
    fields.Basic("antiAliasing", level.antiAliasing);
    fields.Basic("softParticles", level.softParticles);
    fields.Basic("softVegetation", level.softVegetation, 1);
    fields.Basic("realtimeReflectionProbes", level.realtimeReflectionProbes);
    fields.Basic("billboardsFaceCameraPosition", level.billboardsFaceCameraPosition);
    fields.Align();
    fields.Basic("vSyncCount", level.vSyncCount);
    // Has to follow the vSyncCount transfer directly, because DidReadLastField speaks of the
    // latest field. The fallback is chosen by that field being absent, not by the version number.
    // The constexpr test keeps these calls out of transfers that are not checked reads.
    if constexpr (Fields::kChecked)
    {
        // Records of version 1 and older kept one vertical-sync switch.
        if (!fields.DidReadLastField())
        {
            // Seeded from the present count and written back only if the old switch was found, so
            // data with neither field leaves vSyncCount as it was.
            bool syncToVBL = level.vSyncCount != 0;
            fields.Basic("syncToVBL", syncToVBL);
            if (fields.DidReadLastField())
                level.vSyncCount = syncToVBL ? 1 : 0;
        }
    }
    fields.Basic("lodBias", level.lodBias);
    fields.Basic("maximumLODLevel", level.maximumLODLevel);
    fields.Basic("streamingMipmapsActive", level.streamingMipmapsActive);
    fields.Basic("streamingMipmapsAddAllCameras", level.streamingMipmapsAddAllCameras);
    fields.Align();
    fields.Basic("streamingMipmapsMemoryBudget", level.streamingMipmapsMemoryBudget);
    fields.Basic("streamingMipmapsRenderersPerFrame", level.streamingMipmapsRenderersPerFrame);
    fields.Basic("streamingMipmapsMaxLevelReduction", level.streamingMipmapsMaxLevelReduction);
    fields.Basic("streamingMipmapsMaxFileIORequests", level.streamingMipmapsMaxFileIORequests);
    fields.Basic("particleRaycastBudget", level.particleRaycastBudget);
    fields.Basic("asyncUploadTimeSlice", level.asyncUploadTimeSlice);
    fields.Basic("asyncUploadBufferSize", level.asyncUploadBufferSize);
    fields.Basic("asyncUploadPersistentBuffer", level.asyncUploadPersistentBuffer);
    fields.Align();
    fields.Basic("resolutionScalingFixedDPIFactor", level.resolutionScalingFixedDPIFactor);
    fields.Align();
}
}

// Starts from the record defaults and overwrites the fields the table holds, so
// shadowNearPlaneOffset, for example, stays 3.0 at each level. An index outside the table is
// clamped: -1 gives "Very Low" and 9 gives "Ultra".
QualitySetting GetBuiltinQualityLevel(int index)
{
    const BuiltinLevelValues& v = kBuiltinLevels[std::clamp(index, 0, kBuiltinQualityLevelCount - 1)];
    QualitySetting level;
    level.name = kBuiltinLevelNames[std::clamp(index, 0, kBuiltinQualityLevelCount - 1)];
    level.pixelLightCount = v.pixelLightCount;
    level.shadows = v.shadows;
    level.shadowResolution = v.shadowResolution;
    level.shadowCascades = v.shadowCascades;
    level.shadowDistance = v.shadowDistance;
    level.shadowmaskMode = v.shadowmaskMode;
    level.blendWeights = v.blendWeights;
    level.textureQuality = v.textureQuality;
    level.anisotropicTextures = v.anisotropicTextures;
    level.antiAliasing = v.antiAliasing;
    level.vSyncCount = v.vSyncCount;
    level.softParticles = v.softParticles;
    level.softVegetation = v.softVegetation;
    level.realtimeReflectionProbes = v.realtimeReflectionProbes;
    level.billboardsFaceCameraPosition = v.billboardsFaceCameraPosition;
    level.lodBias = v.lodBias;
    level.particleRaycastBudget = v.particleRaycastBudget;
    return level;
}

void QualitySetting::CheckConsistency()
{
    pixelLightCount = std::max(pixelLightCount, 0);
    shadows = std::clamp(shadows, 0, 2);
    shadowResolution = std::clamp(shadowResolution, 0, 3);
    shadowProjection = std::clamp(shadowProjection, 0, 1);
    // The clamp leaves 1 to 4 and the next step turns 3 into 2, so the result is 1, 2 or 4: 5
    // becomes 4 and 0 becomes 1.
    shadowCascades = std::clamp(shadowCascades, 1, 4);
    if (shadowCascades == 3)
        shadowCascades = 2;
    // Rounds down to 0, 2, 4 or 8 samples: 1 becomes 0, 3 becomes 2, 5 becomes 4 and 16 becomes 8.
    antiAliasing = antiAliasing <= 1 ? 0 : antiAliasing <= 3 ? 2 : antiAliasing <= 7 ? 4 : 8;
    // A NaN distance is not below 0 and stays as it is.
    if (shadowDistance < 0.0f)
        shadowDistance = 0.0f;
    if (shadowNearPlaneOffset < 0.0f)
        shadowNearPlaneOffset = 0.0f;
    // Same pattern as the cascades: 0 becomes 1, 3 becomes 2 and 9 becomes 4.
    blendWeights = std::clamp(blendWeights, 1, 4);
    if (blendWeights == 3)
        blendWeights = 2;
    textureQuality = std::clamp(textureQuality, 0, 10);
    anisotropicTextures = std::clamp(anisotropicTextures, 0, 2);
    vSyncCount = std::clamp(vSyncCount, 0, 4);
    // Written as a negated comparison so that a NaN, which compares false, also ends up as 0.01.
    if (!(lodBias > 0.01f))
        lodBias = 0.01f;
    maximumLODLevel = std::clamp(maximumLODLevel, 0, 7);
    // A minimum of 1 keeps the count apart from the -1 that ApplySettings sends for "unchanged".
    streamingMipmapsRenderersPerFrame = std::max(streamingMipmapsRenderersPerFrame, 1);
    streamingMipmapsMaxLevelReduction = std::clamp(streamingMipmapsMaxLevelReduction, 1, 7);
    streamingMipmapsMaxFileIORequests = std::max(streamingMipmapsMaxFileIORequests, 1);
}

// Stores a copy and applies nothing itself; the new functions are first called at the next load or
// apply. Passing a default-constructed table uninstalls them.
void SetQualityApplyFunctions(const QualityApplyFunctions& functions) { s_ApplyFunctions = functions; }
const QualityApplyFunctions& GetQualityApplyFunctions() { return s_ApplyFunctions; }

QualitySettings::QualitySettings(MemLabelId label, int creationMode) : GlobalGameManager(label, creationMode), m_QualitySettings(kMemManager) {}

// Clearing first keeps the count at six however often this runs. The level is made current but not
// pushed to its owners.
void QualitySettings::ResetToDefaults()
{
    m_QualitySettings.clear();
    for (int i = 0; i < kBuiltinQualityLevelCount; ++i)
        m_QualitySettings.push_back(GetBuiltinQualityLevel(i));
    m_CurrentQuality = kUltraLevel;
}

void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    // The list must be filled before the index is clamped: with no levels the upper bound would be
    // -1, below the lower bound, which std::clamp does not allow. A stored index of 5 over an
    // empty list ends as 0, the added "High" level.
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(GetBuiltinQualityLevel(kHighLevel));
    for (QualitySetting& level : m_QualitySettings)
        level.CheckConsistency();
    m_CurrentQuality = std::clamp(m_CurrentQuality, 0, GetLevelCount() - 1);
}

// The stored index is passed as the fallback, so a player without a preference keeps it. A
// preference of 99 over six levels is clamped to 5 by SetCurrentIndex.
void QualitySettings::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    int32_t chosen = m_CurrentQuality;
    if (s_ApplyFunctions.getPreferenceInt != nullptr)
        chosen = s_ApplyFunctions.getPreferenceInt("NuvroGraphicsQuality", m_CurrentQuality);
    SetCurrentIndex(chosen);
}

// The reference points into the list, so it must not be held while levels are added or removed.
// The fallback is one shared constant record.
const QualitySetting& QualitySettings::GetCurrent() const
{
    static const QualitySetting s_Default;
    if (m_CurrentQuality < 0 || m_CurrentQuality >= GetLevelCount())
        return s_Default;
    return m_QualitySettings[size_t(m_CurrentQuality)];
}

void QualitySettings::SetCurrentIndex(int32_t index)
{
    // The clamp below needs at least one level; CheckConsistency supplies it.
    if (m_QualitySettings.empty())
        CheckConsistency();
    // The level is applied even when the index does not change, so setting the same index again
    // pushes its values once more.
    m_CurrentQuality = std::clamp(index, 0, GetLevelCount() - 1);
    ApplySettings();
}

void QualitySettings::ApplySettings()
{
    // GetCurrent would return the record default here; leaving early keeps that placeholder from
    // reaching the owners.
    if (m_QualitySettings.empty())
        return;
    const QualitySetting& level = GetCurrent();
    const QualityApplyFunctions& apply = s_ApplyFunctions;
    if (apply.setAnisotropicFilteringMode != nullptr)
        apply.setAnisotropicFilteringMode(level.anisotropicTextures);
    if (apply.setMasterTextureLimit != nullptr)
        apply.setMasterTextureLimit(level.textureQuality, true);
    // In play mode the stripped level is a floor: a level asking for 0 with 2 stripped applies 2.
    // Outside play mode the level's own value is used.
    int32_t maximumLOD = level.maximumLODLevel;
    if (IsPlayModeActive())
        maximumLOD = std::max(maximumLOD, m_StrippedMaximumLODLevel);
    if (apply.setLODSettings != nullptr)
        apply.setLODSettings(level.lodBias, maximumLOD);
    if (apply.setStreamingSettings != nullptr)
    {
        // Budgets are positive megabytes; a negative or NaN budget counts as none.
        const float megabytes = level.streamingMipmapsMemoryBudget > 0.0f ? level.streamingMipmapsMemoryBudget : 0.0f;
        // The guard above matters because converting a negative or NaN value to an unsigned
        // integer is undefined. 3.0 megabytes become 3145728 bytes.
        const uint64_t budget = uint64_t(double(megabytes) * 1024.0 * 1024.0);
        // Without a getter the held count reads as -1, which differs from a checked count of 1 or
        // more, so the level's count is sent. If the owner holds 512 and the level has 512, -1 is
        // sent; with 64 in the level, 64 is sent.
        const int held = apply.getStreamingRenderersPerFrame != nullptr ? apply.getStreamingRenderersPerFrame() : -1;
        const int renderers = level.streamingMipmapsRenderersPerFrame != held ? level.streamingMipmapsRenderersPerFrame : -1;
        apply.setStreamingSettings(level.streamingMipmapsActive, budget, renderers);
    }
}

// Edits the current level in the list and pushes nothing; GetShadowDistance returns the new value
// at once. With an index outside the list the call is ignored.
void QualitySettings::SetShadowDistance(float distance)
{
    if (m_CurrentQuality < 0 || m_CurrentQuality >= GetLevelCount())
        return;
    // A NaN is stored as it is.
    m_QualitySettings[size_t(m_CurrentQuality)].shadowDistance = distance < 0.0f ? 0.0f : distance;
}

// Upgrade steps run from old to new within one pass, and data of version 3 or less goes through
// both checked blocks. The order matters, since later steps overwrite what earlier ones set.
template<typename Fields>
void QualitySettings::TransferFields(Fields& fields)
{
    fields.Version(kQualitySettingsVersion);
    fields.Basic("m_CurrentQuality", m_CurrentQuality);
    if constexpr (Fields::kChecked)
    {
        CheckedReadTransfer& transfer = fields.GetTransfer();
        // The reset supplies six levels for the records to land in, and a field missing from a
        // record keeps its built-in value. It also sets m_CurrentQuality to 5, replacing the index
        // just read; the version 4 step below then sets the final one.
        if (transfer.IsStoredVersionAtMost(3))
        {
            // One record per built-in level, each under its old name.
            ResetToDefaults();
            for (int i = 0; i < kBuiltinQualityLevelCount; ++i)
                fields.Record(kOldLevelRecordNames[i], "QualitySetting", nullptr, [&] { TransferQualitySetting(fields, m_QualitySettings[size_t(i)]); });
            // Runs after the records are read, so it replaces the default projection of 1 in each
            // level.
            if (transfer.IsStoredVersionAtMost(2))
                for (QualitySetting& level : m_QualitySettings)
                    level.shadowProjection = 0;
        }
    }
    fields.Array("m_QualitySettings", m_QualitySettings, [&](QualitySetting& level) { fields.Record("data", "QualitySetting", nullptr, [&] { TransferQualitySetting(fields, level); }); });
    fields.Align();
    fields.Basic("m_StrippedMaximumLODLevel", m_StrippedMaximumLODLevel);
    if constexpr (Fields::kChecked)
    {
        CheckedReadTransfer& transfer = fields.GetTransfer();
        // Up to version 4 the index comes from the mobile default, whatever m_CurrentQuality held;
        // if that field is absent it is 2, "Medium". It is not clamped here; SetCurrentIndex does
        // that on load.
        if (transfer.IsStoredVersionAtMost(4))
        {
            int32_t editorQuality = 0, standaloneQuality = 0, mobileQuality = 2;
            fields.Basic("m_DefaultStandaloneQuality", standaloneQuality);
            fields.Basic("m_DefaultMobileQuality", mobileQuality);
            fields.Basic("m_EditorQuality", editorQuality);
            m_CurrentQuality = mobileQuality;
            // Names are replaced by position, and just for a list of exactly six; a list of seven
            // keeps its stored names.
            if (m_QualitySettings.size() == size_t(kBuiltinQualityLevelCount))
                for (int i = 0; i < kBuiltinQualityLevelCount; ++i)
                    m_QualitySettings[size_t(i)].name = kBuiltinLevelNames[i];
        }
    }
}

NUVRO_DEFINE_FIELD_TRANSFERS(QualitySettings)

QualitySettings* GetQualitySettingsPtr() { return static_cast<QualitySettings*>(GetManagerFromContext(kQualitySettings)); }

// Dereferences without a test, so the manager must already exist; code that may run earlier should
// call GetQualitySettingsPtr and check for null.
QualitySettings& GetQualitySettings() { return *GetQualitySettingsPtr(); }

void RegisterQualitySettingsClass()
{
    RegisterObjectClass({&QualitySettings::s_Type, GlobalGameManager::GetTypeStatic(), "QualitySettings", "", "Core", 47, sizeof(QualitySettings),
                         &ProduceObjectOfType<QualitySettings>});
}
