/*
 * Keeps a material's values in two forms: saved properties and keyword text, from which it can be
 * rebuilt, and a reference-counted record that draws read. BuildProperties fills the record from
 * the shader's defaults with the saved values on top, and UpdateStateKeys derives the keys that
 * select render state. Setters build first, then make sure no one else holds the record, write,
 * and mark the keys stale if they depend on the property. AcquireSharedData and ApplyPass refresh
 * stale keys before the record is used. A shader that can't be resolved is replaced by the error
 * shader.
 */
#include "Runtime/Shaders/Material/Material.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/TextureStreamingData.h"
#include "Runtime/Utilities/Word.h"

TypeRecord Material::s_Type;

namespace
{
// Both queries are optional. Without the first, renderers get the built-in default material;
// without the second, SetPassFromScript skips the vegetation test.
RendererDefaultMaterialQuery s_RendererDefaultMaterial = nullptr;
SoftVegetationQuery s_SoftVegetationQuery = nullptr;
// Instance IDs instead of pointers, with 0 for not made yet. A material that is gone shows up as a
// failed lookup and is made again.
int32_t s_DefaultMaterial = 0;
int32_t s_StencilWriteMaterial = 0;
int32_t s_FallbackMaterial = 0;
// Written by SetPassFromScript; ReplaceDestroyedShader marks it as failed when its shader goes
// away.
LastSetPassState s_LastSetPass;

// A built-in material of the named shader (the error shader when there is none), made once.
Material* GetCachedBuiltinMaterial(int32_t& cached, const char* shaderName)
{
    if (Material* material = PPtr<Material>(cached).Get())
        return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    Material* material = Material::CreateMaterial(shader, kBuiltinMaterialHideFlags);
    cached = material->GetInstanceID();
    return material;
}

// Feeds the raw bytes of the value into the running checksum, so it suits plain values, not types
// that hold pointers or padding.
template<typename T>
void HashValue(uLong& crc, const T& value)
{
    crc = crc32(crc, reinterpret_cast<const Bytef*>(&value), sizeof(value));
}

// The scale-offset vector of the sheet's texture property at index, when it has one.
void ReadScaleOffset(const ShaderPropertySheet& sheet, int index, Vector4f& scaleOffset)
{
    // The index counts within the sheet's vector range; a negative one means the texture has no
    // such vector, and the caller's default stays in place.
    const int32_t companion = sheet.GetTextureValue(index)->scaleOffsetIndex;
    if (companion < 0)
        return;
    // If the vectors begin at property 5 and the companion index is 2, the value is read from
    // property 7.
    const float* value = sheet.GetValueFloats(sheet.GetRangeBegin(kShaderPropVector) + companion);
    scaleOffset = Vector4f(value[0], value[1], value[2], value[3]);
}
} // namespace

LastSetPassState& GetLastSetPassState()
{
    return s_LastSetPass;
}

void SetRendererDefaultMaterialQuery(RendererDefaultMaterialQuery query)
{
    s_RendererDefaultMaterial = query;
}

void SetSoftVegetationQuery(SoftVegetationQuery query)
{
    s_SoftVegetationQuery = query;
}

Material::Material(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}

Material::~Material()
{
    ReleaseSharedMaterialData(m_SharedData);
}

void Material::CleanupBeforeDestroy()
{
    if (m_SharedData != nullptr)
    {
        // A draw still holding the record keeps its values; no material reaches it again.
        m_SharedData->SetFlag(SharedMaterialData::kPropertiesBuilt, false);
        m_SharedData->Release();
        // Cleared so that the destructor doesn't release the same reference a second time.
        m_SharedData = nullptr;
    }
    Super::CleanupBeforeDestroy();
}

// Call this before writing to the record: afterwards it exists and belongs to this material alone.
// It doesn't build the properties.
void Material::EnsureSharedData()
{
    if (m_SharedData == nullptr)
        m_SharedData = new SharedMaterialData(kMemMaterial);
    MakeSharedDataUnique();
}

// Copy on write. A reference count above 1 means that a draw or another holder still reads the
// record, so the material moves to a copy and the holder keeps the old values.
void Material::MakeSharedDataUnique()
{
    if (m_SharedData == nullptr || m_SharedData->GetRefCount() == 1)
        return;
    SharedMaterialData* copy = SharedMaterialData::CreateCopy(*m_SharedData);
    m_SharedData->Release();
    m_SharedData = copy;
}

// Replaces the whole sheet and the keywords at once; null properties leave the sheet as it is.
void Material::SetRuntimeProperties(const ShaderPropertySheet* properties, const ShaderKeywordSet& keywords)
{
    // Built first, because a build that came later would overwrite the sheet assigned below.
    EnsureBuilt();
    EnsureSharedData();
    if (properties != nullptr)
        m_SharedData->properties = *properties;
    if (m_SharedData->keywords != keywords)
    {
        m_SharedData->keywords = keywords;
        RegenerateKeywordString();
    }
    m_SharedData->SetFlag(SharedMaterialData::kStateRefreshPending, true);
}

void Material::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    EnsureSharedData();
    // The keyword text is the saved form, and the record's bit set is made from it.
    ShaderKeywordSet::FromString(m_ShaderKeywords.c_str(), m_SharedData->keywords);
    m_SharedData->properties.Clear(false);
    // If the shader isn't available, BuildProperties returns early and this flag stays false, so
    // EnsureBuilt tries again on the next use.
    m_SharedData->SetFlag(SharedMaterialData::kPropertiesBuilt, false);
    m_SharedData->SetFlag(SharedMaterialData::kInstancingEnabled, m_EnableInstancingVariants);
    BuildProperties();
}

// The shader reference has to be set beforehand, since the defaults come from the shader it
// resolves to. Saved values are dropped, so the build that follows starts from the shader's own.
void Material::ResetToDefaults()
{
    Super::ResetToDefaults();
    EnsureSharedData();
    m_SharedData->properties.Clear(false);
    m_SharedData->SetFlag(SharedMaterialData::kPropertiesBuilt, false);
    m_SavedProperties.m_TexEnvs.clear();
    m_SavedProperties.m_Floats.clear();
    m_SavedProperties.m_Colors.clear();
    Shader* shader = ResolveShader();
    m_SharedData->shader = shader;
    if (shader == nullptr)
        return;
    m_EnableInstancingVariants = false;
    m_DoubleSidedGI = false;
    ApplyShaderChange();
}

size_t Material::GetExtraMemoryBytes() const
{
    size_t bytes = Super::GetExtraMemoryBytes();
    if (m_SharedData != nullptr && m_SharedData->ArePropertiesBuilt())
    {
        const ShaderPropertySheet& sheet = m_SharedData->properties;
        // Ten properties add the value buffer, ten 4-byte names and ten descriptors.
        bytes += sizeof(ShaderPropertySheet) + sheet.GetValueBufferSize() + size_t(sheet.GetPropertyCount()) * (sizeof(int32_t) + sizeof(PropertyDescriptor));
    }
    return bytes;
}

// m_Shader itself isn't changed by the fallback, so the material returns to its own shader once
// that resolves.
Shader* Material::ResolveShader() const
{
    if (Shader* shader = m_Shader.Get())
        return shader;
    return Shader::GetErrorShader();
}

RuntimeShader* Material::ResolveRuntimeShader() const
{
    Shader* shader = ResolveShader();
    if (shader == nullptr)
        return nullptr;
    // The runtime shader is made on demand and may still be null afterwards, which is why callers
    // check the result.
    shader->EnsureRuntimeShader();
    return shader->GetRuntimeShader();
}

Shader* Material::GetShader() const
{
    return ResolveShader();
}

// Null is stored as ID 0, which then resolves to the error shader. The custom render queue and the
// render type override don't survive the change.
void Material::SetShader(Shader* shader)
{
    m_Shader = PPtr<Shader>(shader != nullptr ? shader->GetInstanceID() : 0);
    ApplyShaderChange();
}

void Material::ApplyShaderChange()
{
    // A negative value means no custom queue, so GetRenderQueue goes back to the shader's.
    m_CustomRenderQueue = -1;
    EnsureSharedData();
    m_SharedData->SetTagOverride(kShaderTagRenderType, 0);
    // The keywords are read back from the text, which is why code that changes the bit set also
    // has to regenerate the text.
    ShaderKeywordSet::FromString(m_ShaderKeywords.c_str(), m_SharedData->keywords);
    BuildProperties();
}

// Adds the shader's properties that the saved set lacks; false when there is no runtime shader.
bool Material::FillSavedPropertiesFromShader()
{
    RuntimeShader* runtime = ResolveRuntimeShader();
    return runtime != nullptr && m_SavedProperties.AddMissingFromPropertySheet(runtime->GetDefaultProperties());
}

// Rebuilds the sheet from nothing. Values that were written to the sheet but have no saved entry
// are lost here.
void Material::BuildProperties()
{
    Shader* shader = ResolveShader();
    RuntimeShader* runtime = ResolveRuntimeShader();
    if (runtime == nullptr)
        return;
    EnsureSharedData();
    SharedMaterialData& data = *m_SharedData;
    // Defaults go in first and saved values over them: a shader default of 1 with a saved 0.5 ends
    // up as 0.5.
    data.properties = runtime->GetDefaultProperties();
    m_SavedProperties.AddMissingFromPropertySheet(data.properties);
    m_SavedProperties.ApplyToPropertySheet(data.properties, GetShaderTextureResolver());
    data.shader = shader;
    // The flag and the shader must be set before the loop below. SetTexture calls EnsureBuilt,
    // which would otherwise start this build again without end.
    data.SetFlag(SharedMaterialData::kPropertiesBuilt, true);
    data.ownerMaterial = GetInstanceID();
    UpdateStateKeys();
    // Textures the shader fixes itself are written last, so they win over saved ones of the same
    // name.
    for (const auto& entry : shader->GetNonModifiableTextures())
    {
        int32_t name = -1;
        FastPropertyName::Init(name, entry.first.c_str());
        SetTexture(name, entry.second.GetInstanceID());
    }
}

void Material::EnsureBuilt()
{
    // A null shader also counts as not built; ReplaceDestroyedShader can leave one behind.
    if (m_SharedData == nullptr || !m_SharedData->ArePropertiesBuilt() || m_SharedData->shader == nullptr)
        BuildProperties();
}

// Drops the built values without rebuilding; the next call that goes through EnsureBuilt does
// that.
void Material::InvalidateProperties()
{
    EnsureSharedData();
    m_SharedData->properties.Clear(false);
    m_SharedData->SetFlag(SharedMaterialData::kPropertiesBuilt, false);
}

// Marks the keys as stale, on a copy if the record is shared. The work is left to the next acquire
// or apply, so several changes in a row cost one refresh.
void Material::FlagStateRefresh()
{
    if (m_SharedData == nullptr)
        return;
    MakeSharedDataUnique();
    m_SharedData->SetFlag(SharedMaterialData::kStateRefreshPending, true);
}

// Marks the keys as stale only if the shadow caster or a render state depends on this property.
// Setters call it after EnsureSharedData, because it writes the flag without making the record
// unique.
void Material::NoteStateProperty(int32_t name)
{
    // An unbuilt record needs no mark, since building computes the keys anyway.
    if (m_SharedData == nullptr || !m_SharedData->ArePropertiesBuilt())
        return;
    Shader* shader = m_Shader.Get();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        return;
    // Binary search works only while both name lists stay sorted.
    auto contains = [name](const dynamic_array<int32_t>& sorted) { return std::binary_search(sorted.begin(), sorted.end(), name); };
    const RuntimePass* caster = shader->GetShadowCasterPass();
    if ((caster != nullptr && contains(caster->m_PropertyDependencies)) || contains(shader->GetRuntimeShader()->m_StatePropertyNames))
        m_SharedData->SetFlag(SharedMaterialData::kStateRefreshPending, true);
}

// Computes both keys from the current values. They are set to 0 first, so without a runtime shader
// or built properties they stay 0.
void Material::UpdateStateKeys()
{
    EnsureSharedData();
    SharedMaterialData& data = *m_SharedData;
    data.SetFlag(SharedMaterialData::kStateRefreshPending, false);
    data.shadowCasterKey = 0;
    data.stateKey = 0;
    Shader* shader = ResolveShader();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr || !data.ArePropertiesBuilt())
        return;
    RuntimeShader& runtime = *shader->GetRuntimeShader();
    const ShaderPassContext* global = GetGlobalShaderPassContext();
    const ShaderPropertySheet* globalSheet = global != nullptr ? &global->properties : nullptr;

    if (const RuntimePass* caster = shader->GetShadowCasterPass())
    {
        // A copy, so the instancing keywords below go into the key and not into the material's own
        // set.
        ShaderKeywordSet keywords = data.keywords;
        if (GetGraphicsCaps().hasInstancing)
        {
            const int instancing = ShaderKeywordRegistry::GetOrCreate("INSTANCING_ON");
            const int procedural = ShaderKeywordRegistry::GetOrCreate("PROCEDURAL_INSTANCING_ON");
            // The plain instancing keyword needs both the material's switch and a variant in the
            // pass. Otherwise a procedural variant is enough by itself, whatever the switch says.
            if (data.HasFlag(SharedMaterialData::kInstancingEnabled) && caster->m_HasInstancingVariant)
                keywords.Enable(instancing);
            else if (caster->m_HasProceduralInstancingVariant)
                keywords.Enable(procedural);
        }
        // Casters whose pass reads equal values share a key.
        data.shadowCasterKey = caster->ComputeParameterHash(keywords, data.properties);
    }
    data.stateKey = uint32_t(runtime.ComputeStateKey(&data.properties, globalSheet));
    // The state records for the new key are created here, before a pass is applied with that key.
    runtime.CreateStateRecords(int(data.stateKey), &data.properties, globalSheet);
}

// ---- Creation and copies -------------------------------------------------------------

Material* Material::CreateMaterial(Shader* shader, uint32_t hideFlags)
{
    Material* material = NewObject<Material>(kMemBaseObject);
    // Set before the two calls below, which both resolve it to find the defaults.
    material->m_Shader = PPtr<Shader>(shader != nullptr ? shader->GetInstanceID() : 0);
    material->ResetToDefaults();
    material->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    material->SetHideFlags(hideFlags);
    // A null shader leaves the material without a name, though it works with the error shader.
    if (shader != nullptr)
        material->SetName(shader->GetName());
    return material;
}

Material* Material::CreateMaterialCopy(Material& source, uint32_t hideFlags)
{
    Material* material = NewObject<Material>(kMemBaseObject);
    material->m_Shader = source.m_Shader;
    material->ResetToDefaults();
    material->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    // Assigned after ResetToDefaults, which would have cleared it, and followed by a second build
    // that writes the values into the sheet.
    material->m_SavedProperties = source.m_SavedProperties;
    material->BuildProperties();
    material->CopySettingsFrom(source);
    return material;
}

// Copies what isn't a property: keywords, instancing, lighting flags, queue, tag overrides and
// disabled passes. The shader and the properties are left alone.
void Material::CopySettingsFrom(const Material& source)
{
    m_ShaderKeywords = source.m_ShaderKeywords;
    m_EnableInstancingVariants = source.m_EnableInstancingVariants;
    m_DoubleSidedGI = source.m_DoubleSidedGI;
    m_CustomRenderQueue = source.m_CustomRenderQueue;
    m_LightmapFlags = source.m_LightmapFlags;
    EnsureSharedData();
    // Nothing to copy when the two materials are the same one.
    if (source.m_SharedData != nullptr && source.m_SharedData != m_SharedData)
    {
        m_SharedData->keywords = source.m_SharedData->keywords;
        m_SharedData->tagOverrides = source.m_SharedData->tagOverrides;
        m_SharedData->disabledPasses = source.m_SharedData->disabledPasses;
    }
    m_SharedData->SetFlag(SharedMaterialData::kInstancingEnabled, m_EnableInstancingVariants);
}

// Takes over the values but keeps this material's own shader.
void Material::CopyPropertiesFrom(Material& source)
{
    if (&source != this)
        m_SavedProperties = source.m_SavedProperties;
    // The source is built first, or an empty sheet would be copied and then marked as built.
    source.EnsureBuilt();
    EnsureSharedData();
    if (source.m_SharedData != nullptr && source.m_SharedData != m_SharedData)
        m_SharedData->properties = source.m_SharedData->properties;
    m_SharedData->SetFlag(SharedMaterialData::kPropertiesBuilt, true);
    if (m_SharedData->shader == nullptr)
        m_SharedData->shader = ResolveShader();
    CopySettingsFrom(source);
    // The keys still belong to the old values and have to be computed again.
    FlagStateRefresh();
}

// Gives a renderer its own copy of a material. Null stands for the renderer's default material,
// and null is returned only if that is missing too.
Material* Material::InstantiateForRenderer(Material* material, int32_t rendererInstanceID, uint32_t flags)
{
    if (material == nullptr)
        material = GetRendererDefaultMaterial(rendererInstanceID);
    if (material == nullptr)
        return nullptr;
    // Asking again with the copy returns the copy itself, so repeated calls don't pile up
    // instances.
    if (material->m_OwnerRenderer != 0 && material->m_OwnerRenderer == rendererInstanceID)
        return material;
    // Bit 0 of the flags silences the message; the copy is made in either case.
    if ((flags & 1) == 0 && !IsPlayModeActive())
        ErrorStringObject("Instantiating material due to calling renderer.material during edit mode. This will leak materials into the scene. You most likely "
                          "want to use renderer.sharedMaterial instead.",
                          rendererInstanceID);
    material->EnsureBuilt();
    Material* copy = NewObject<Material>(kMemBaseObject);
    copy->m_Shader = material->m_Shader;
    copy->ResetToDefaults();
    copy->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    copy->SetName((core::string(material->GetName()) + " (Instance)").c_str());
    copy->m_OwnerRenderer = rendererInstanceID;
    // The record made by OnLoaded is swapped for a copy of the source's, which also brings over
    // values that have no saved entry.
    ReleaseSharedMaterialData(copy->m_SharedData);
    copy->m_SharedData = material->m_SharedData != nullptr ? new SharedMaterialData(*material->m_SharedData) : new SharedMaterialData(kMemMaterial);
    // The copied record still names the source as its owner.
    copy->m_SharedData->ownerMaterial = copy->GetInstanceID();
    copy->CopySettingsFrom(*material);
    // No rebuild is needed after this, since the copied sheet already holds the values.
    copy->m_SavedProperties = material->m_SavedProperties;
    return copy;
}

// ---- Queue and passes ------------------------------------------------------------------

int Material::GetRenderQueue() const
{
    // 0 is a valid custom queue; only negative values fall through to the shader.
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    RuntimeShader* runtime = ResolveRuntimeShader();
    return runtime != nullptr ? runtime->m_RenderQueue : kDefaultRenderQueue;
}

int Material::GetPassCount() const
{
    RuntimeShader* runtime = ResolveRuntimeShader();
    if (runtime == nullptr || runtime->m_ActiveSubShader < 0 || runtime->m_ActiveSubShader >= runtime->GetSubShaderCount())
        return 0;
    return runtime->GetSubShader(runtime->m_ActiveSubShader).GetPassCount();
}

uint32_t Material::ApplyPass(RuntimePass& pass, ShaderPassContext& context, Shader* shader, int passIndex, RuntimeSubProgram** chosen)
{
    (void)passIndex;
    // The material's keywords are added to the context for this call and taken out again at the
    // end. With 0x1 in the context and 0x4 in the material, the pass sees 0x5 and the caller finds
    // 0x1 again.
    const ShaderKeywordSet saved = context.keywords;
    for (int i = 0; i < 4; ++i)
        context.keywords.words[i] |= m_SharedData != nullptr ? m_SharedData->keywords.words[i] : 0;
    EnsureBuilt();
    // Values may have changed since the keys were computed. The refresh can move the material to
    // another record, so the keywords are merged again, starting from the saved words.
    if (m_SharedData != nullptr && m_SharedData->HasFlag(SharedMaterialData::kStateRefreshPending))
    {
        UpdateStateKeys();
        for (int i = 0; i < 4; ++i)
            context.keywords.words[i] = saved.words[i] | m_SharedData->keywords.words[i];
    }
    // This value means that nothing was applied, and it stays so if there is no record.
    uint32_t result = 0xFFFFFFFFu;
    if (m_SharedData != nullptr)
        result = pass.ApplyPass(int(m_SharedData->stateKey), &m_SharedData->properties, context, shader, chosen);
    context.keywords = saved;
    return result;
}

// Checks both indices before touching the context; a bad one returns 0xFFFFFFFF and leaves
// everything as it was.
uint32_t Material::SetPass(int passIndex, ShaderPassContext& context, int subShaderIndex)
{
    Shader* shader = ResolveShader();
    RuntimeShader* runtime = ResolveRuntimeShader();
    if (runtime == nullptr || subShaderIndex < 0 || subShaderIndex >= runtime->GetSubShaderCount())
        return 0xFFFFFFFFu;
    RuntimeSubShader& subShader = runtime->GetSubShader(subShaderIndex);
    if (passIndex < 0 || passIndex >= subShader.GetPassCount())
        return 0xFFFFFFFFu;
    return ApplyPass(subShader.GetPass(passIndex), context, shader, passIndex);
}

// Unlike SetPass, this reports a bad index as an error and records the outcome. The early returns
// leave the previous record in place.
bool Material::SetPassFromScript(int passIndex)
{
    const int passCount = GetPassCount();
    if (passIndex < 0 || passIndex >= passCount)
    {
        ErrorStringObject(FormatString("Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.", passIndex, GetName(), passCount).c_str(),
                          GetInstanceID());
        return false;
    }
    // A pass that needs soft vegetation draws only while the quality level allows it.
    RuntimeShader* runtime = ResolveRuntimeShader();
    if (runtime != nullptr && runtime->GetSubShaderCount() > 0 && passIndex < runtime->GetSubShader(0).GetPassCount() &&
        (runtime->GetSubShader(0).GetPass(passIndex).m_PassFlags & kPassFlagSoftVegetation) != 0 && s_SoftVegetationQuery != nullptr &&
        !s_SoftVegetationQuery())
        return false;
    ShaderPassContext* context = GetGlobalShaderPassContext();
    if (context == nullptr)
        return false;
    Shader* shader = ResolveShader();
    const uint32_t result = SetPass(passIndex, *context, 0);
    // Recorded for failures too: 0xFFFFFFFF is stored as -1, the same value ReplaceDestroyedShader
    // writes.
    s_LastSetPass.materialInstanceID = GetInstanceID();
    s_LastSetPass.shaderInstanceID = shader != nullptr ? shader->GetInstanceID() : 0;
    s_LastSetPass.result = int32_t(result);
    return result != 0xFFFFFFFFu;
}

// ---- Setters -----------------------------------------------------------------------------

void Material::SetFloat(int32_t name, float value)
{
    // The saved value is updated before EnsureBuilt, so a build started there already uses it. A
    // name without a saved entry gets none, and its value lives in the sheet until the next
    // rebuild.
    auto saved = m_SavedProperties.m_Floats.find(name);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    EnsureBuilt();
    EnsureSharedData();
    m_SharedData->properties.SetFloat(name, value);
    NoteStateProperty(name);
}

void Material::SetColor(int32_t name, const ColorRGBAf& color)
{
    auto saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    EnsureBuilt();
    EnsureSharedData();
    // Colors are kept in the sheet as vectors, which is why GetColor looks among the vector
    // properties.
    m_SharedData->properties.SetVector(name, Vector4f(color.r, color.g, color.b, color.a));
    NoteStateProperty(name);
}

void Material::SetColorComponent(int32_t name, int component, float value)
{
    // Components 0 to 3 are r, g, b and a; others are ignored.
    if (component < 0 || component > 3)
        return;
    auto saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        (&saved->second.r)[component] = value;
    EnsureBuilt();
    EnsureSharedData();
    m_SharedData->properties.SetVectorComponent(name, component, Vector4f(0, 0, 0, 0), 0, value);
    NoteStateProperty(name);
}

// Writes to the sheet only, as do the matrix, buffer and array setters below, so a rebuild of the
// properties drops the value.
void Material::SetVector(int32_t name, const Vector4f& value)
{
    EnsureBuilt();
    EnsureSharedData();
    m_SharedData->properties.SetVector(name, value);
    NoteStateProperty(name);
}

void Material::SetMatrix(int32_t name, const float matrix[16])
{
    EnsureBuilt();
    EnsureSharedData();
    m_SharedData->properties.SetMatrix(name, matrix);
    NoteStateProperty(name);
}

void Material::SetBuffer(int32_t name, uint32_t handle)
{
    EnsureBuilt();
    EnsureSharedData();
    m_SharedData->properties.SetBuffer(name, handle);
    NoteStateProperty(name);
}

void Material::SetFloatArray(int32_t name, const float* values, int count)
{
    EnsureBuilt();
    EnsureSharedData();
    m_SharedData->properties.SetArray(name, kShaderPropFloat, values, count);
    NoteStateProperty(name);
}

void Material::SetVectorArray(int32_t name, const Vector4f* values, int count)
{
    EnsureBuilt();
    EnsureSharedData();
    m_SharedData->properties.SetArray(name, kShaderPropVector, values, count);
    NoteStateProperty(name);
}

void Material::SetMatrixArray(int32_t name, const float* matrices, int count)
{
    EnsureBuilt();
    EnsureSharedData();
    m_SharedData->properties.SetArray(name, kShaderPropMatrix, matrices, count);
    NoteStateProperty(name);
}

void Material::SetTexture(int32_t name, int32_t textureInstanceID)
{
    // The saved reference is updated even if there is no runtime shader yet, so a later build
    // picks it up.
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture = textureInstanceID;
    if (ResolveRuntimeShader() == nullptr)
        return;
    EnsureBuilt();
    EnsureSharedData();
    m_SharedData->properties.SetTexture(TexturePropertyName(name), ResolveShaderTexture(textureInstanceID));
    NoteStateProperty(name);
    // A per-renderer copy changed a texture its renderer streams.
    TextureStreamingData& streaming = GetTextureStreamingData();
    // Applies just to copies made by InstantiateForRenderer, as they alone know their renderer.
    if (m_OwnerRenderer != 0 && streaming.IsActive())
        streaming.RefreshRendererTextures(m_OwnerRenderer);
}

// Does nothing, not even to the saved value, unless the texture resolves and has a texture ID.
// SetTexture is less strict and stores the reference first.
void Material::SetTextureAndTexelSize(int32_t name, int32_t textureInstanceID)
{
    if (ResolveRuntimeShader() == nullptr)
        return;
    const ShaderTextureSource* texture = ResolveShaderTexture(textureInstanceID);
    if (texture == nullptr || texture->GetTextureID() == 0)
        return;
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture = textureInstanceID;
    EnsureBuilt();
    EnsureSharedData();
    // Building may have resolved other textures through the same view: ask again.
    m_SharedData->properties.SetTexture(TexturePropertyName(name), ResolveShaderTexture(textureInstanceID));
    NoteStateProperty(name);
}

void Material::SetTextureScaleAndOffset(int32_t name, const Vector2f& scale, const Vector2f& offset)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        saved->second.m_Scale = scale;
        saved->second.m_Offset = offset;
    }
    EnsureBuilt();
    EnsureSharedData();
    m_SharedData->properties.SetTextureScaleOffset(TexturePropertyName(name), scale, offset);
    NoteStateProperty(name);
}

void Material::SetTextureScaleOffsetComponent(int32_t name, int component, float value)
{
    // The order is scale x, scale y, offset x, offset y, the same as in the sheet's vector.
    if (component < 0 || component > 3)
        return;
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        NuvroTexEnv& texEnv = saved->second;
        // Component 2 with the value 0.5, for example, sets the saved offset's x to 0.5.
        float* fields[4] = {&texEnv.m_Scale.x, &texEnv.m_Scale.y, &texEnv.m_Offset.x, &texEnv.m_Offset.y};
        *fields[component] = value;
    }
    EnsureBuilt();
    EnsureSharedData();
    m_SharedData->properties.SetTextureScaleOffsetComponent(TexturePropertyName(name), component, value);
    NoteStateProperty(name);
}

// Scale and offset are stored together, so the current scale is read and written back. From (2, 2,
// 0, 0), an offset of (0.5, 0) gives (2, 2, 0.5, 0).
void Material::SetTextureOffset(int32_t name, const Vector2f& offset)
{
    const Vector4f current = GetTextureScaleAndOffset(name);
    SetTextureScaleAndOffset(name, Vector2f(current.x, current.y), offset);
}

void Material::SetTextureScale(int32_t name, const Vector2f& scale)
{
    const Vector4f current = GetTextureScaleAndOffset(name);
    SetTextureScaleAndOffset(name, scale, Vector2f(current.z, current.w));
}

// ---- Getters -----------------------------------------------------------------------------

void Material::ReportMissingProperty(const char* format, int32_t name) const
{
    Shader* shader = m_Shader.Get();
    if (shader == nullptr)
        shader = Shader::GetLoadedErrorShader();
    // An unsupported shader may lack properties for reasons the caller can't help, so no error is
    // logged for it.
    if (shader == nullptr || !shader->IsSupported())
        return;
    ErrorStringObject(FormatString(format, FastPropertyName::GetName(name)).c_str(), GetInstanceID());
}

float Material::GetFloat(int32_t name)
{
    EnsureBuilt();
    // The type is part of the lookup: a vector of the same name is not found as a float. A miss is
    // reported and gives 0.
    const int index = m_SharedData != nullptr ? m_SharedData->properties.FindPropertyIndex(name, kShaderPropFloat) : -1;
    if (index < 0)
    {
        ReportMissingProperty("Material doesn't have a float or range property '%s'", name);
        return 0.0f;
    }
    return m_SharedData->properties.GetFloat(index);
}

ColorRGBAf Material::GetColor(int32_t name)
{
    EnsureBuilt();
    const int index = m_SharedData != nullptr ? m_SharedData->properties.FindPropertyIndex(name, kShaderPropVector) : -1;
    if (index < 0)
    {
        ReportMissingProperty("Material doesn't have a color property '%s'", name);
        return ColorRGBAf(0, 0, 0, 0);
    }
    const Vector4f value = m_SharedData->properties.GetVector(index);
    return ColorRGBAf(value.x, value.y, value.z, value.w);
}

// Reads the saved properties and not the sheet, because they hold the instance ID that is
// returned. 0 can mean a missing property or an empty slot.
int32_t Material::GetTexture(int32_t name)
{
    EnsureBuilt();
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved == m_SavedProperties.m_TexEnvs.end())
    {
        ReportMissingProperty("Material doesn't have a texture property '%s'", name);
        return 0;
    }
    return saved->second.m_Texture;
}

// Looks in the sheet first, then in the saved properties, and falls back to scale 1 and offset 0
// with an error.
Vector4f Material::GetTextureScaleAndOffset(int32_t name)
{
    EnsureBuilt();
    const int index = m_SharedData != nullptr ? m_SharedData->properties.FindPropertyIndex(name, kShaderPropTexture) : -1;
    if (index >= 0)
    {
        // Stays as it is if the texture has no scale and offset vector in the sheet.
        Vector4f value(1, 1, 0, 0);
        ReadScaleOffset(m_SharedData->properties, index, value);
        return value;
    }
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        return Vector4f(saved->second.m_Scale.x, saved->second.m_Scale.y, saved->second.m_Offset.x, saved->second.m_Offset.y);
    ReportMissingProperty("Material doesn't have a texture property '%s'", name);
    return Vector4f(1, 1, 0, 0);
}

bool Material::HasProperty(int32_t name)
{
    EnsureBuilt();
    return m_SharedData != nullptr && m_SharedData->properties.HasProperty(name);
}

// ---- Keywords ----------------------------------------------------------------------------

void Material::RegenerateKeywordString()
{
    // Keeps the text in step with the bit set. The text is what loading and a shader change read,
    // so skipping this would undo a keyword change there.
    ShaderKeywordSet::ToString(m_SharedData->keywords, m_ShaderKeywords);
}

void Material::EnableKeyword(const char* name)
{
    EnsureSharedData();
    const int index = ShaderKeywordRegistry::GetOrCreate(name);
    // An already enabled keyword ends the call here, so the keys aren't marked stale for nothing.
    if (index == kInvalidShaderKeyword || m_SharedData->keywords.IsEnabled(index))
        return;
    m_SharedData->keywords.Enable(index);
    RegenerateKeywordString();
    FlagStateRefresh();
}

void Material::DisableKeyword(const char* name)
{
    EnsureSharedData();
    const int index = ShaderKeywordRegistry::GetOrCreate(name);
    if (index == kInvalidShaderKeyword || !m_SharedData->keywords.IsEnabled(index))
        return;
    m_SharedData->keywords.Disable(index);
    RegenerateKeywordString();
    FlagStateRefresh();
}

bool Material::IsKeywordEnabled(const char* name) const
{
    if (m_SharedData == nullptr)
        return false;
    // Asking can register a name that wasn't known before.
    const int index = ShaderKeywordRegistry::GetOrCreate(name);
    return index != kInvalidShaderKeyword && m_SharedData->keywords.IsEnabled(index);
}

void Material::GetShaderKeywords(dynamic_array<core::string>& names) const
{
    names.clear();
    if (m_SharedData != nullptr)
        ShaderKeywordSet::GetSortedNames(m_SharedData->keywords, names);
}

void Material::SetShaderKeywords(const dynamic_array<core::string>& names)
{
    core::string joined;
    JoinKeywordNames(names, joined);
    ShaderKeywordSet keywords;
    // Compared as sets, so a list with the same names in another order changes nothing.
    ShaderKeywordSet::FromString(joined.c_str(), keywords);
    EnsureSharedData();
    if (keywords == m_SharedData->keywords)
        return;
    m_SharedData->keywords = keywords;
    RegenerateKeywordString();
    FlagStateRefresh();
}

void Material::SetEnableInstancingVariants(bool enable)
{
    if (enable == m_EnableInstancingVariants)
        return;
    m_EnableInstancingVariants = enable;
    // The saved switch and the record's flag must agree, since draws read the flag and copies read
    // the switch.
    EnsureSharedData();
    m_SharedData->SetFlag(SharedMaterialData::kInstancingEnabled, enable);
}

void Material::SetTagOverride(ShaderTagID tag, ShaderTagID value)
{
    EnsureSharedData();
    // A value of 0 means no override, so passing 0 gives the tag back to the shader.
    m_SharedData->SetTagOverride(tag.id, value.id);
}

ShaderTagID Material::GetTagOverride(ShaderTagID tag) const
{
    return ShaderTagID{m_SharedData != nullptr ? m_SharedData->GetTagOverride(tag.id) : 0};
}

// ---- Shared data -------------------------------------------------------------------------

SharedMaterialData* Material::AcquireSharedData()
{
    // Builds and refreshes as needed, so it can be costly. TryAcquireSharedData is the variant
    // that changes nothing but the reference count.
    EnsureBuilt();
    if (m_SharedData != nullptr && m_SharedData->HasFlag(SharedMaterialData::kStateRefreshPending))
        UpdateStateKeys();
    // Without a runtime shader the build makes no record; an empty one is handed out so that
    // callers don't get null.
    if (m_SharedData == nullptr)
        EnsureSharedData();
    // While the caller holds this reference, the next setter call writes to a copy and the
    // caller's values stay put.
    m_SharedData->AddRef();
    return m_SharedData;
}

SharedMaterialData* Material::TryAcquireSharedData() const
{
    // Refuses instead of building, so null means not ready yet and not an error.
    if (!IsSharedDataReady())
        return nullptr;
    m_SharedData->AddRef();
    return m_SharedData;
}

bool Material::IsSharedDataReady() const
{
    return m_SharedData != nullptr && m_SharedData->IsReady();
}

// ---- Hash --------------------------------------------------------------------------------

uint32_t Material::ComputeContentHash() const
{
    // Starts from zlib's initial value and chains the fields in a fixed order. The shader and
    // textures enter by instance ID, so a change inside a texture isn't noticed. Render queue, tag
    // overrides and disabled passes aren't part of the hash.
    uLong crc = crc32(0L, Z_NULL, 0);
    HashValue(crc, m_Shader.GetInstanceID());
    const ShaderKeywordSet keywords = m_SharedData != nullptr ? m_SharedData->keywords : ShaderKeywordSet();
    HashValue(crc, keywords.words);
    for (const auto& entry : m_SavedProperties.m_TexEnvs)
    {
        // Hashed field by field, so padding between the members can't alter the result.
        HashValue(crc, entry.first);
        HashValue(crc, entry.second.m_Scale);
        HashValue(crc, entry.second.m_Offset);
        HashValue(crc, entry.second.m_Texture);
    }
    for (const auto& entry : m_SavedProperties.m_Floats)
    {
        HashValue(crc, entry.first);
        HashValue(crc, entry.second);
    }
    for (const auto& entry : m_SavedProperties.m_Colors)
    {
        HashValue(crc, entry.first);
        HashValue(crc, entry.second);
    }
    return uint32_t(crc);
}

// ---- Built-in materials ------------------------------------------------------------------

Material* Material::GetDefaultMaterial()
{
    return GetCachedBuiltinMaterial(s_DefaultMaterial, "Standard");
}

Material* Material::GetStencilWriteMaterial()
{
    return GetCachedBuiltinMaterial(s_StencilWriteMaterial, "Hidden/Internal-StencilWrite");
}

Material* Material::GetFallbackMaterial()
{
    CreateFallbackMaterial();
    return PPtr<Material>(s_FallbackMaterial).Get();
}

void Material::CreateFallbackMaterial()
{
    // Made only if the stored ID no longer resolves.
    if (PPtr<Material>(s_FallbackMaterial).Get() != nullptr)
        return;
    // No shader is assigned, so this material resolves to the error shader.
    Material* material = NewObject<Material>(kMemBaseObject);
    material->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    material->SetHideFlags(kBuiltinMaterialHideFlags);
    s_FallbackMaterial = material->GetInstanceID();
}

// Forgets the IDs without destroying the materials; the next request makes new ones.
void Material::ForgetBuiltinMaterials()
{
    s_DefaultMaterial = 0;
    s_StencilWriteMaterial = 0;
    s_FallbackMaterial = 0;
}

Material* Material::GetRendererDefaultMaterial(int32_t rendererInstanceID)
{
    if (s_RendererDefaultMaterial != nullptr)
    {
        // A query that names no usable material falls through to the built-in default.
        if (Material* material = PPtr<Material>(s_RendererDefaultMaterial(rendererInstanceID)).Get())
            return material;
    }
    return GetDefaultMaterial();
}

void Material::ReplaceDestroyedShader(Shader* shader)
{
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindAllDerivedObjects(Material::GetTypeStatic(), materials, false);
    // May be null if the error shader isn't loaded; EnsureBuilt then rebuilds the material on its
    // next use.
    Shader* error = Shader::GetLoadedErrorShader();
    for (Object* object : materials)
    {
        Material& material = *static_cast<Material*>(object);
        // No record, so no shader pointer to replace; the shader is resolved when the material is
        // built.
        if (material.m_SharedData == nullptr)
            continue;
        material.MakeSharedDataUnique();
        if (material.m_SharedData->shader == shader)
            material.m_SharedData->shader = error;
    }
    if (shader != nullptr && s_LastSetPass.shaderInstanceID == shader->GetInstanceID())
        s_LastSetPass.result = -1;
}

namespace
{
// False means that the ID is 0, not loaded or not a material; the list is emptied even then.
bool ListMaterialStreamingTextures(int32_t materialID, std::vector<StreamingMaterialTexture>& out)
{
    out.clear();
    Object* object = materialID != 0 ? Object::IDToPointer(materialID) : nullptr;
    if (object == nullptr || !object->Is<Material>())
        return false;
    dynamic_array<std::pair<int32_t, NuvroTexEnv>> textures(kMemTempAlloc);
    static_cast<Material*>(object)->GetSavedProperties().GetSortedTexEnvs(textures);
    // Only the scale is passed on, not the offset, and entries without a texture are included.
    for (const auto& property : textures)
        out.push_back(StreamingMaterialTexture{property.second.m_Texture, property.second.m_Scale.x, property.second.m_Scale.y});
    return true;
}
} // namespace

void RegisterMaterialClass()
{
    // Installs the function through which texture streaming lists a material's textures.
    StreamingMaterialTextures() = &ListMaterialStreamingTextures;
    RegisterObjectClass({&Material::s_Type, NamedObject::GetTypeStatic(), "Material", "", "Core", 21, sizeof(Material), &ProduceObjectOfType<Material>});
}
