/*
 * Holds the project's graphics settings in memory and moves them to and from serialized data. One
 * set of field templates describes most of the layout, and the write, type tree and two read
 * methods each run it with their own Fields object, so names and order agree between them. The
 * setters and both readers pass the light flags through ApplyLightFlags, which calls an installed
 * function when a value changes. Materials for built-in features are prepared through a table of
 * installed function pointers. That table and the light function are file-wide, so all settings
 * objects share them.
 */
#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Utilities/Word.h"

TypeRecord GraphicsSettings::s_Type;

namespace
{
// Starts with all pointers null and is replaced as a whole by the setter, so
// PrepareBuiltinShaderMaterial tests a pointer before it calls through it.
BuiltinShaderMaterialServices s_MaterialServices;
RecalculateAllLightColorsFunction s_RecalculateLights = nullptr;

// Fields decides the direction: the same body describes, writes or reads the entry. The calls fix
// the stored order, mode before shader, which is the reverse of the struct's declaration.
template<typename Fields>
void TransferBuiltinShader(Fields& fields, const char* name, BuiltinShaderSettings& entry)
{
    fields.Record(name, "BuiltinShaderSettings", &entry, [&] {
        fields.Basic("m_Mode", entry.m_Mode);
        fields.Reference("m_Shader", entry.m_Shader, "Shader");
    });
}

template<typename Fields>
void TransferTier(Fields& fields, const char* name, TierGraphicsSettings& tier)
{
    fields.Record(name, "TierGraphicsSettings", &tier, [&] {
        fields.Basic("renderingPath", tier.renderingPath);
        fields.Basic("hdrMode", tier.hdrMode);
        fields.Basic("realtimeGICPUUsage", tier.realtimeGICPUUsage);
        fields.Basic("useCascadedShadowMaps", tier.useCascadedShadowMaps);
        fields.Basic("prefer32BitShadowMaps", tier.prefer32BitShadowMaps);
        fields.Basic("enableLPPV", tier.enableLPPV);
        fields.Basic("useHDR", tier.useHDR);
        fields.Align();
    });
}

// A bit set of at most 32 bits, stored as a counted array of words (always one when
// written); extra stored words are ignored.
template<typename Fields>
void TransferDefineBits(Fields& fields, const char* name, uint32_t& bits)
{
    // The array starts with the current word, so a write stores exactly one element. A read may
    // change its length, which is why the result is copied back below.
    dynamic_array<uint32_t> words{bits};
    fields.Array(name, words, [&](uint32_t& word) { fields.Basic("data", word); }, "fixed_bitset");
    fields.Align();
    // An empty stored array gives 0; stored words 5 and 9 give 5. Outside reading the branch is
    // not compiled in, so bits is left alone.
    if constexpr (Fields::kReading)
        bits = words.empty() ? 0u : words[0];
}

template<typename Fields>
void TransferReferences(Fields& fields, const char* name, dynamic_array<PPtr<Object>>& references, const char* className)
{
    fields.Array(name, references, [&](PPtr<Object>& reference) { fields.Reference("data", reference, className); });
    fields.Align();
}

// The caller passes the private members by reference because this free template cannot name them.
// Order matters throughout: a field added or moved here changes the layout for the writer, the
// type tree and both readers at once.
template<typename Fields>
void TransferSettingsFields(Fields& fields, GraphicsSettings& settings, BuiltinShaderSettings* (&shaders)[8], dynamic_array<PPtr<Object>>& alwaysIncluded,
                            dynamic_array<PPtr<Object>>& preloaded, PPtr<Object>& spriteMaterial, PPtr<Object>& pipeline, int32_t& sortMode, Vector3f& sortAxis,
                            dynamic_array<PlatformShaderDefines>& defines)
{
    // Paired by index with the shaders array that the macro below builds. This is neither the
    // BuiltinShaderType order nor the member declaration order: index 4 is depth-normals here,
    // while enum value 4 happens to agree and index 2 is screen-space shadows, not legacy
    // deferred.
    static const char* const kNames[8] = {"m_Deferred", "m_DeferredReflections", "m_ScreenSpaceShadows", "m_LegacyDeferred",
                                          "m_DepthNormals", "m_MotionVectors", "m_LightHalo", "m_LensFlare"};
    for (int i = 0; i < 8; ++i)
        TransferBuiltinShader(fields, kNames[i], *shaders[i]);
    TransferReferences(fields, "m_AlwaysIncludedShaders", alwaysIncluded, "Shader");
    TransferReferences(fields, "m_PreloadedShaders", preloaded, "ShaderVariantCollection");
    fields.Reference("m_SpritesDefaultMaterial", spriteMaterial, "Material");
    fields.Reference("m_CustomRenderPipeline", pipeline, "NovaBehaviour");
    fields.Basic("m_TransparencySortMode", sortMode);
    fields.Value("m_TransparencySortAxis", sortAxis);
    static const char* const kTiers[3] = {"m_TierSettings_Tier1", "m_TierSettings_Tier2", "m_TierSettings_Tier3"};
    // settings is not const, so this picks the overload that returns a reference into the object,
    // and a read fills the tier in place.
    for (int tier = 0; tier < 3; ++tier)
        TransferTier(fields, kTiers[tier], settings.GetTierSettings(tier));
    fields.Array("m_ShaderDefinesPerShaderCompiler", defines, [&](PlatformShaderDefines& entry) {
        fields.Record("data", "PlatformShaderDefines", &entry, [&] {
            fields.Basic("shaderPlatform", entry.shaderPlatform);
            TransferDefineBits(fields, "defines_Tier1", entry.definesTier[0]);
            TransferDefineBits(fields, "defines_Tier2", entry.definesTier[1]);
            TransferDefineBits(fields, "defines_Tier3", entry.definesTier[2]);
        });
        fields.Align();
    });
    fields.Align();
}
}

void SetBuiltinShaderMaterialServices(const BuiltinShaderMaterialServices& services) { s_MaterialServices = services; }

void SetRecalculateAllLightColorsFunction(RecalculateAllLightColorsFunction function) { s_RecalculateLights = function; }

GraphicsSettings::GraphicsSettings(MemLabelId label, int creationMode) : GlobalGameManager(label, creationMode) {}

// Restores the modes, preloaded list, tiers, sorting and flags. Only m_Mode is touched in the
// built-in entries, so their shader references survive. The light flags are assigned directly,
// without ApplyLightFlags, so a reset does not recompute any light.
void GraphicsSettings::ResetToDefaults()
{
    for (int i = 0; i < kBuiltinShaderTypeCount; ++i)
        GetBuiltinShaderSettings(i).m_Mode = 1;
    m_PreloadedShaders.clear();
    for (TierGraphicsSettings& tier : m_TierSettings)
        tier = TierGraphicsSettings();
    m_TransparencySortMode = 0;
    m_TransparencySortAxis = Vector3f(0, 0, 1);
    m_LightsUseLinearIntensity = false;
    m_LightsUseColorTemperature = false;
    m_LogWhenShaderIsCompiled = false;
}

// Returns a reference to the member itself, so callers can edit the entry through it. Type 0 has
// no case of its own and shares the default with out-of-range values: 0, 8 and -1 all give
// m_Deferred.
BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int type)
{
    switch (type)
    {
        case kBuiltinShaderDeferredReflections: return m_DeferredReflections;
        case kBuiltinShaderLegacyDeferred: return m_LegacyDeferred;
        case kBuiltinShaderScreenSpaceShadows: return m_ScreenSpaceShadows;
        case kBuiltinShaderDepthNormals: return m_DepthNormals;
        case kBuiltinShaderMotionVectors: return m_MotionVectors;
        case kBuiltinShaderLightHalo: return m_LightHalo;
        case kBuiltinShaderLensFlare: return m_LensFlare;
        default: return m_Deferred;
    }
}

void GraphicsSettings::PrepareBuiltinShaderMaterial(const BuiltinShaderSettings& entry, int32_t& cachedMaterial, int minimumPassCount)
{
    const int32_t shader = entry.m_Shader.GetInstanceID();
    // An ID can be set and still resolve to no object, so both are checked before the services see
    // it.
    if (shader == 0 || Object::IDToPointer(shader) == nullptr)
        return;
    // Without an installed pass counter the count is -1, so a minimum of 0 or more takes the error
    // path and no material is created.
    const int passes = s_MaterialServices.getActivePassCount != nullptr ? s_MaterialServices.getActivePassCount(shader) : -1;
    if (passes < minimumPassCount)
    {
        core::string message = FormatString("This custom render path shader needs to have at least %i passes.", minimumPassCount);
        ErrorStringObject(message.c_str(), shader);
        return;
    }
    // A cached ID of 0 means nothing has been created yet. If creation fails and answers 0, the
    // cache stays 0 and the next call tries again.
    if (cachedMaterial == 0)
    {
        if (s_MaterialServices.createMaterial != nullptr)
            cachedMaterial = s_MaterialServices.createMaterial(shader);
    }
    else if (s_MaterialServices.getMaterialShader != nullptr && s_MaterialServices.getMaterialShader(cachedMaterial) != shader && s_MaterialServices.setMaterialShader != nullptr)
    {
        // The material is kept and only its shader is swapped, so a holder of the cached ID sees
        // the new shader without learning a new ID.
        s_MaterialServices.setMaterialShader(cachedMaterial, shader);
    }
}

// The match is copied, so GetCurrentPlatformDefines does not follow later changes to the array.
// Neither reader calls this, so it has to be called again after a load for new entries to show.
void GraphicsSettings::SelectPlatformShaderDefines(int32_t shaderPlatform)
{
    for (const PlatformShaderDefines& entry : m_ShaderDefinesPerShaderCompiler)
    {
        if (entry.shaderPlatform == shaderPlatform)
        {
            m_CurrentPlatformDefines = entry;
            return;
        }
    }
}

// Both flags come in together so that changing both costs one recomputation: going from off/off to
// on/on calls the function once.
void GraphicsSettings::ApplyLightFlags(bool linearIntensity, bool colorTemperature)
{
    // Must be worked out before the members are overwritten. They are then stored before the call,
    // so a function that asks the settings for the flags gets the new values.
    bool changed = linearIntensity != m_LightsUseLinearIntensity || colorTemperature != m_LightsUseColorTemperature;
    m_LightsUseLinearIntensity = linearIntensity;
    m_LightsUseColorTemperature = colorTemperature;
    if (changed && s_RecalculateLights != nullptr)
        s_RecalculateLights(m_LightsUseLinearIntensity);
}

// Expands to a declaration and a call, without the final semicolon. It needs a local named fields
// in a member function, and can stand once per scope because it declares shaders.
#define NUVRO_GRAPHICS_SETTINGS_FIELDS                                                                                                                          \
    BuiltinShaderSettings* shaders[8] = {&m_Deferred, &m_DeferredReflections, &m_ScreenSpaceShadows, &m_LegacyDeferred,                                       \
                                         &m_DepthNormals, &m_MotionVectors, &m_LightHalo, &m_LensFlare};                                                      \
    TransferSettingsFields(fields, *this, shaders, m_AlwaysIncludedShaders, m_PreloadedShaders, m_SpritesDefaultMaterial, m_CustomRenderPipeline,          \
                           m_TransparencySortMode, m_TransparencySortAxis, m_ShaderDefinesPerShaderCompiler)

// The base class goes first and the three bools last, the same sequence as in BuildTypeTree and
// both readers. A change to one of the four has to be made in the others.
void GraphicsSettings::WriteToStream(StreamWriteTransfer& transfer)
{
    GlobalGameManager::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    NUVRO_GRAPHICS_SETTINGS_FIELDS;
    fields.Basic("m_LightsUseLinearIntensity", m_LightsUseLinearIntensity);
    fields.Basic("m_LightsUseColorTemperature", m_LightsUseColorTemperature);
    fields.Basic("m_LogWhenShaderIsCompiled", m_LogWhenShaderIsCompiled);
}

void GraphicsSettings::BuildTypeTree(TypeTreeTransfer& transfer)
{
    GlobalGameManager::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    // Marks the described layout as version 12, which ReadWithTypeTree can later compare with the
    // version stored in the data.
    fields.Version(12);
    NUVRO_GRAPHICS_SETTINGS_FIELDS;
    fields.Basic("m_LightsUseLinearIntensity", m_LightsUseLinearIntensity);
    fields.Basic("m_LightsUseColorTemperature", m_LightsUseColorTemperature);
    fields.Basic("m_LogWhenShaderIsCompiled", m_LogWhenShaderIsCompiled);
}

void GraphicsSettings::ReadFromStream(StreamReadTransfer& transfer)
{
    GlobalGameManager::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    NUVRO_GRAPHICS_SETTINGS_FIELDS;
    // The flags are read into locals, not members. Read straight into the members, they would
    // equal the old values by the time ApplyLightFlags compares them, and the lights would keep
    // stale colours.
    bool linearIntensity = m_LightsUseLinearIntensity, colorTemperature = m_LightsUseColorTemperature;
    fields.Basic("m_LightsUseLinearIntensity", linearIntensity);
    fields.Basic("m_LightsUseColorTemperature", colorTemperature);
    fields.Basic("m_LogWhenShaderIsCompiled", m_LogWhenShaderIsCompiled);
    ApplyLightFlags(linearIntensity, colorTemperature);
}

// Reads data along with the type tree that describes it, which may come from an older layout. It
// differs from ReadFromStream in declaring the current version and in correcting the light flags
// of old data.
void GraphicsSettings::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    GlobalGameManager::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    fields.Version(12);
    NUVRO_GRAPHICS_SETTINGS_FIELDS;
    // Absent fields keep the current flags.
    bool linearIntensity = m_LightsUseLinearIntensity, colorTemperature = m_LightsUseColorTemperature;
    fields.Basic("m_LightsUseLinearIntensity", linearIntensity);
    fields.Basic("m_LightsUseColorTemperature", colorTemperature);
    fields.Basic("m_LogWhenShaderIsCompiled", m_LogWhenShaderIsCompiled);
    // Old data predates the flags: they are off, and the lights are recomputed from the
    // final values only, so none is left with a colour from a value about to be dropped.
    if (transfer.IsStoredVersionAtMost(10))
        linearIntensity = colorTemperature = false;
    // Called once, after the version correction. Version 10 data holding on/on, read into an
    // object that is off/off, therefore counts as no change.
    ApplyLightFlags(linearIntensity, colorTemperature);
}

#undef NUVRO_GRAPHICS_SETTINGS_FIELDS

// The cast gives null both for an empty slot and for a manager of another type, so callers have to
// test the result.
GraphicsSettings* GetGraphicsSettings()
{
    return dynamic_cast<GraphicsSettings*>(GetManagerFromContext(kGraphicsSettings));
}

namespace
{
// Registered below as this class's initialise and cleanup hooks, which ties the render manager's
// lifetime to that of the class.
void InitializeGraphicsSettingsClass() { InitializeRenderManager(); }
void CleanupGraphicsSettingsClass() { CleanupRenderManager(); }
}

void RegisterGraphicsSettingsClass()
{
    RegisterObjectClass({&GraphicsSettings::s_Type, GlobalGameManager::GetTypeStatic(), "GraphicsSettings", "", "Core", 30, sizeof(GraphicsSettings),
                         &ProduceObjectOfType<GraphicsSettings>, &InitializeGraphicsSettingsClass, nullptr, &CleanupGraphicsSettingsClass});
}

// An out-of-range type is answered with the deferred entry, as in GetBuiltinShaderSettings, so
// type 9 can return the deferred shader.
Shader* GetEnabledBuiltinShader(int type)
{
    GraphicsSettings* settings = GetGraphicsSettings();
    if (settings == nullptr)
        return nullptr;
    const BuiltinShaderSettings& entry = settings->GetBuiltinShaderSettings(type);
    if (entry.m_Mode == 0)
        return nullptr;
    Object* object = Object::IDToPointer(entry.m_Shader.GetInstanceID());
    // The reference is a PPtr<Object> and may name an object of another class, so the type is
    // checked before the static cast.
    return object != nullptr && object->IsDerivedFrom(Shader::GetTypeStatic()) ? static_cast<Shader*>(object) : nullptr;
}
