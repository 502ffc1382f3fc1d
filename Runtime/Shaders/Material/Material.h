#pragma once
// Material: a named asset binding a shader to the values of its properties. It keeps two
// forms of the same data:
// - the saved form: shader reference, the three saved property maps, the keyword string,
//   the render-queue override and a few flags; this is what is stored and what survives a
//   shader change;
// - the runtime form: a SharedMaterialData record with the property sheet of every shader
//   property, the keyword bits, tag overrides, disabled passes and the render-state keys.
//   Draws hold the record they acquired; the material copies it before writing when
//   someone else holds it.
// The runtime form is built lazily from the shader's defaults and the saved values; every
// write goes to both forms where the saved form has an entry. Main thread only, except
// acquiring records that are ready (TryAcquireSharedData, IsSharedDataReady).

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Shaders/NuvroPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Utilities/CoreString.h"

class Shader;
class RuntimePass;
class RuntimeShader;
struct RuntimeSubProgram;
struct ShaderPassContext;

// Hide flags of the engine's built-in materials.
inline constexpr uint32_t kBuiltinMaterialHideFlags = 61;

// The last material pass set from script: shader instance ID and result (-1 after a
// failed set). The immediate drawing calls read it.
struct LastSetPassState
{
    // The material whose pass a script set up last (0: none yet).
    int32_t materialInstanceID = 0;
    int32_t shaderInstanceID = 0;
    int32_t result = -1;
};
LastSetPassState& GetLastSetPassState();

class Material : public NamedObject
{
public:
    typedef NamedObject Super;

    Material(MemLabelId label, int creationMode);
    ~Material() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    void ResetToDefaults() override;
    size_t GetExtraMemoryBytes() const override;

    // Creation. The new materials are registered, reset, loaded and built.
    static Material* CreateMaterial(Shader* shader, uint32_t hideFlags);
    static Material* CreateMaterialCopy(Material& source, uint32_t hideFlags);
    // The renderer's own copy of a material (the renderer's default material for none);
    // the same copy every time for one renderer. flags bit 0: called knowingly.
    static Material* InstantiateForRenderer(Material* material, int32_t rendererInstanceID, uint32_t flags);
    // Keywords, flags, queue, tag overrides, disabled passes; not the saved maps.
    void CopySettingsFrom(const Material& source);
    // Saved maps, the whole property sheet, then the settings; the shader stays.
    void CopyPropertiesFrom(Material& source);

    // Shader. An unresolvable reference stands for the error shader everywhere.
    void SetShader(Shader* shader);
    Shader* GetShader() const;
    int32_t GetShaderInstanceID() const { return m_Shader.GetInstanceID(); }
    void SetShaderReference(PPtr<Shader> shader) { m_Shader = shader; }

    // The override when 0 or more, else the shader's queue. Any value is stored.
    int GetRenderQueue() const;
    void SetRenderQueue(int queue) { m_CustomRenderQueue = queue; }
    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }

    // Passes of the runtime shader's active subshader.
    int GetPassCount() const;
    // Applies pass passIndex of subshader subShaderIndex: the vertex-channel mask, or -1
    // (0xFFFFFFFF) when it could not be applied.
    uint32_t SetPass(int passIndex, ShaderPassContext& context, int subShaderIndex);
    uint32_t ApplyPass(RuntimePass& pass, ShaderPassContext& context, Shader* shader, int passIndex, RuntimeSubProgram** chosen = nullptr);
    // The script form: logs and returns false for an index out of range.
    bool SetPassFromScript(int passIndex);

    // Setters: the saved form where it has the entry, then the sheet.
    void SetFloat(int32_t name, float value);
    void SetColor(int32_t name, const ColorRGBAf& color);
    void SetColorComponent(int32_t name, int component, float value);
    void SetVector(int32_t name, const Vector4f& value);
    void SetMatrix(int32_t name, const float matrix[16]);
    void SetBuffer(int32_t name, uint32_t handle);
    void SetFloatArray(int32_t name, const float* values, int count);
    void SetVectorArray(int32_t name, const Vector4f* values, int count);
    void SetMatrixArray(int32_t name, const float* matrices, int count);
    void SetTexture(int32_t name, int32_t textureInstanceID);
    // The texture with its size vector and decode values; nothing for a reference that
    // gives no device texture.
    void SetTextureAndTexelSize(int32_t name, int32_t textureInstanceID);
    void SetTextureScaleAndOffset(int32_t name, const Vector2f& scale, const Vector2f& offset);
    void SetTextureOffset(int32_t name, const Vector2f& offset);
    void SetTextureScale(int32_t name, const Vector2f& scale);
    // component 0-3: scale x, scale y, offset x, offset y.
    void SetTextureScaleOffsetComponent(int32_t name, int component, float value);

    // Getters: neutral results and an error for a property the sheet lacks.
    float GetFloat(int32_t name);
    ColorRGBAf GetColor(int32_t name);
    int32_t GetTexture(int32_t name);
    // (scale x, scale y, offset x, offset y).
    Vector4f GetTextureScaleAndOffset(int32_t name);
    bool HasProperty(int32_t name);

    // Keywords.
    void EnableKeyword(const char* name);
    void DisableKeyword(const char* name);
    bool IsKeywordEnabled(const char* name) const;
    void GetShaderKeywords(dynamic_array<core::string>& names) const;
    void SetShaderKeywords(const dynamic_array<core::string>& names);
    const core::string& GetShaderKeywordString() const { return m_ShaderKeywords; }
    void SetShaderKeywordString(const char* keywords) { m_ShaderKeywords = keywords; }

    void SetEnableInstancingVariants(bool enable);
    bool GetEnableInstancingVariants() const { return m_EnableInstancingVariants; }
    bool GetDoubleSidedGI() const { return m_DoubleSidedGI; }
    void SetDoubleSidedGI(bool value) { m_DoubleSidedGI = value; }
    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }
    void SetLightmapFlags(uint32_t flags) { m_LightmapFlags = flags; }

    // Tag overrides by tag ids; a value of 0 or less removes the tag's override.
    void SetTagOverride(ShaderTagID tag, ShaderTagID value);
    ShaderTagID GetTagOverride(ShaderTagID tag) const;

    // The runtime record with one reference for the caller, who releases it.
    SharedMaterialData* AcquireSharedData();
    // Any thread: only a record that is built with current keys; null otherwise.
    SharedMaterialData* TryAcquireSharedData() const;
    bool IsSharedDataReady() const;
    // The record as it is, without a reference (null before it exists).
    const SharedMaterialData* PeekSharedData() const { return m_SharedData; }
    void InvalidateProperties();

    // Copy-on-write: gives the material a private record when another holder shares it.
    void MakeSharedDataUnique();
    // Replaces the runtime form's keywords and, when given, its properties (copied first
    // when shared), for code that fills a whole sheet at once; the saved form stays.
    void SetRuntimeProperties(const ShaderPropertySheet* properties, const ShaderKeywordSet& keywords);
    void BuildProperties();
    void UpdateStateKeys();
    void FlagStateRefresh();

    // zlib's CRC-32 over the shader, keyword bits and the three saved maps.
    uint32_t ComputeContentHash() const;

    NuvroPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const NuvroPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    int32_t GetOwnerRendererID() const { return m_OwnerRenderer; }
    // Fills the saved maps from the shader's defaults; true when anything was added.
    bool FillSavedPropertiesFromShader();

    // Built-in materials: cached, owned by the object registry.
    static Material* GetDefaultMaterial();
    static Material* GetStencilWriteMaterial();
    // Made on first use: building it asks for the error shader, which a player whose
    // data lacks one would report at every start.
    static Material* GetFallbackMaterial();
    static Material* GetRendererDefaultMaterial(int32_t rendererInstanceID);
    // Creates the fallback material when it does not exist.
    static void CreateFallbackMaterial();
    // Forgets the cached built-in materials (the objects stay with the registry).
    static void ForgetBuiltinMaterials();

    // Every live material whose record was built from the shader (from no shader, for
    // null) switches its record to the error shader.
    static void ReplaceDestroyedShader(Shader* shader);

private:
    template<typename Fields>
    void TransferTagsAndPasses(Fields& fields);
    template<typename Fields>
    void TransferSavedProperties(Fields& fields);

    void EnsureSharedData();
    void EnsureBuilt();
    void ApplyShaderChange();
    // Sets the refresh flag when the property drives render state.
    void NoteStateProperty(int32_t name);
    // Logs the missing-property error when the shader is supported.
    void ReportMissingProperty(const char* format, int32_t name) const;
    Shader* ResolveShader() const;
    RuntimeShader* ResolveRuntimeShader() const;
    void RegenerateKeywordString();
    // The stored fields of this class, for restoring them after a damaged read.
    struct StoredFields;
    void SaveStoredFields(StoredFields& fields) const;
    void RestoreStoredFields(StoredFields& fields);

    PPtr<Shader> m_Shader;
    int32_t m_CustomRenderQueue = -1;
    int32_t m_OwnerRenderer = 0;
    NuvroPropertySheet m_SavedProperties;
    core::string m_ShaderKeywords;
    bool m_EnableInstancingVariants = false;
    bool m_DoubleSidedGI = false;
    uint32_t m_LightmapFlags = 4;
    SharedMaterialData* m_SharedData = nullptr;
};

// The default material instance ID of a renderer's kind (0 for none); installed by the
// renderers.
typedef int32_t (*RendererDefaultMaterialQuery)(int32_t rendererInstanceID);
void SetRendererDefaultMaterialQuery(RendererDefaultMaterialQuery query);

// Whether the current quality level has soft vegetation on; installed by the quality
// settings. Without one, passes that need it are applied.
typedef bool (*SoftVegetationQuery)();
void SetSoftVegetationQuery(SoftVegetationQuery query);

// Registers the class (ID 21).
void RegisterMaterialClass();
