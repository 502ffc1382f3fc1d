/*
 * Carries a shader from its stored form to a runtime form and back out of memory. A read fills the
 * description and the running platform's programs; OnLoaded or EnsureRuntimeShader then calls
 * Parse, which builds the runtime shader from them and frees them, and PostLoad finishes it.
 * Shaders that cannot be built share one default runtime shader taken from the built-in error
 * shader, so m_RuntimeShader may be owned or shared, and comparing it with s_DefaultRuntimeShader
 * tells which. Program failures are queued under a lock and acted on in HandleErrors.
 */
#include "Runtime/Shaders/Asset/Shader.h"

#include <atomic>
#include <cstdio>
#include <type_traits>
#include <vector>

#include "Runtime/Archive/ArchiveBuilder.h"
#include "Runtime/Archive/Decompressor.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/BuiltinResourceRegistry.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/ShaderProgramBlob.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/FrameCode.h"
#include "Runtime/Utilities/Word.h"

TypeRecord Shader::s_Type;

namespace
{
// The compression type of every platform entry (LZ4 blocks).
constexpr uint32_t kShaderBlobCompression = 3;

int s_GlobalMaximumLOD = 2147483647;
// Set by the first shader constructed while there is no default form, and cleared by
// UnloadDefaultShaders, so the LOD limit falls back to its maximum for the next round of shaders.
bool s_GlobalMaximumLODSet = false;
// Instance IDs are kept here and not pointers, so a built-in shader that was destroyed resolves to
// null and does not dangle. Zero means none is known.
int32_t s_ErrorShader = 0;
int32_t s_ClearShader = 0;
// Built by the error shader but not freed with it: every deletion by a shader leaves this pointer
// out, and UnloadDefaultShaders alone deletes it.
RuntimeShader* s_DefaultRuntimeShader = nullptr;
Shader::ShaderGoneCallback s_ShaderGoneCallback = nullptr;

// Filled from render jobs as well as the main thread. `waiting` is written only under
// the lock, set with each entry and cleared when the lists are taken, so a frame that
// reads it clear has nothing to take without locking; an entry added just as it is
// read is taken the next frame.
struct ProgramErrorLists
{
    Mutex mutex;
    std::atomic<bool> waiting{false};
    std::vector<int32_t> errors;
    std::vector<int32_t> rechecks;
};

ProgramErrorLists& GetProgramErrorLists()
{
    static ProgramErrorLists s_Lists;
    return s_Lists;
}

Shader* LoadBuiltinShader(int32_t& cached, const char* name)
{
    if (Shader* shader = PPtr<Shader>(cached).Get())
        return shader;
    Shader* shader = GetBuiltinResourceRegistry().GetResource<Shader>(name);
    // A resource that was not found leaves 0 behind, so the next call asks the registry again.
    cached = shader != nullptr ? shader->GetInstanceID() : 0;
    return shader;
}

void LoadErrorShaderWithGraphics()
{
    Shader::GetErrorShader();
}

int GetRunningRenderer()
{
    const GfxDevice* device = GetUncheckedGfxDevice();
    // Without a device the null renderer is reported, so a read still has a renderer to pick a
    // platform for.
    return device != nullptr ? device->GetRenderer() : kGfxRendererNull;
}
} // namespace

Shader::Shader(MemLabelId label, int creationMode) : NamedObject(label, creationMode), m_ParsedForm(std::make_unique<SerializedShader>())
{
    // A new shader stands on the default form until it is parsed. Before a default exists,
    // m_RuntimeShader is left alone and the first construction resets the LOD limit instead.
    if (s_DefaultRuntimeShader != nullptr)
        m_RuntimeShader = s_DefaultRuntimeShader;
    else if (!s_GlobalMaximumLODSet)
    {
        s_GlobalMaximumLOD = 2147483647;
        s_GlobalMaximumLODSet = true;
    }
    if (creationMode != 1)
        PostLoad();
}

Shader::~Shader()
{
    // Repeats part of CleanupBeforeDestroy so that the destructor holds up without it. After that
    // call the runtime form is already null and the second destruction does nothing.
    if (s_ErrorShader != 0 && s_ErrorShader == GetInstanceID())
        s_ErrorShader = 0;
    DestroyRuntimeShader();
}

bool Shader::IsSupported() const
{
    // Standing on the default form is what marks a shader as unsupported; no separate flag is
    // kept.
    return m_RuntimeShader != s_DefaultRuntimeShader;
}

int Shader::GetActiveSubShaderIndex() const
{
    return m_RuntimeShader != nullptr ? m_RuntimeShader->m_ActiveSubShader : 0;
}

RuntimePass* Shader::GetShadowCasterPassForSubShader(int subShader, int& passIndex) const
{
    passIndex = 0;
    if (m_RuntimeShader == nullptr || subShader < 0 || subShader >= m_RuntimeShader->GetSubShaderCount())
        return nullptr;
    const RuntimeSubShader& sub = m_RuntimeShader->GetSubShader(subShader);
    if (!sub.m_CastsShadows)
        return nullptr;
    // The sub-shader's own caster pass is preferred, provided its index lies within the passes
    // that exist.
    if (sub.m_FirstShadowCasterPass >= 0 && sub.m_FirstShadowCasterPass < sub.GetPassCount())
    {
        passIndex = sub.m_FirstShadowCasterPass;
        return &sub.GetPass(passIndex);
    }
    // Falls back to the first caster pass of the whole shader. It may belong to another
    // sub-shader, and the index then counts within that one, not within the sub-shader asked for.
    passIndex = m_ShadowCasterPassIndex;
    return m_ShadowCasterPass;
}

int Shader::FindSubShaderWithTagValue(ShaderTagID name, ShaderTagID value) const
{
    if (m_RuntimeShader == nullptr)
        return -1;
    for (int i = 0; i < m_RuntimeShader->GetSubShaderCount(); ++i)
    {
        const SerializedTagMap& tags = m_RuntimeShader->GetSubShader(i).m_Tags;
        const auto found = tags.m_Tags.find(name);
        if (found != tags.m_Tags.end() && found->second == value)
            return i;
    }
    return -1;
}

Shader* Shader::GetDependency(const char* name)
{
    if (m_RuntimeShader == nullptr)
        return nullptr;
    const char* shaderName = m_RuntimeShader->FindDependency(name);
    if (shaderName == nullptr || *shaderName == '\0')
        return nullptr;
    // A baked shader finds the name only among its own m_Dependencies. Otherwise the lookup goes
    // through the script mapper and appends the shader found to that list.
    Shader* shader = FindShaderForUsePass(shaderName, m_Dependencies, m_ShaderIsBaked);
    // The shader found may not have been parsed yet, so its runtime form is built before it is
    // handed out.
    if (shader != nullptr)
        shader->EnsureRuntimeShader();
    return shader;
}

Shader* Shader::GetErrorShader()
{
    // Must be sampled before the load, which fills s_ErrorShader and makes a fresh load look like
    // an old one.
    const bool wasLoaded = PPtr<Shader>(s_ErrorShader).Get() != nullptr;
    Shader* shader = LoadBuiltinShader(s_ErrorShader, "Internal-ErrorShader.shader");
    if (shader != nullptr && !wasLoaded)
    {
        shader->EnsureRuntimeShader();
        // The first error shader loaded lends its runtime form as the default for all shaders; a
        // later load does not replace a default that is in place.
        if (s_DefaultRuntimeShader == nullptr)
            s_DefaultRuntimeShader = shader->m_RuntimeShader;
    }
    return shader;
}

Shader* Shader::GetLoadedErrorShader()
{
    // Only the shader in memory, never a load: this runs while objects are destroyed under
    // the object registry's lock, and a load would take the persistent manager's lock
    // after it, the reverse of the order every load takes them in.
    Object* object = Object::IDToPointer(s_ErrorShader);
    // The ID could stand for an object of another type, so the type is checked before the cast.
    return object != nullptr && object->Is<Shader>() ? static_cast<Shader*>(object) : nullptr;
}

Shader* Shader::GetClearShader()
{
    return LoadBuiltinShader(s_ClearShader, "Internal-Clear.shader");
}

RuntimeShader* Shader::GetDefaultRuntimeShader()
{
    return s_DefaultRuntimeShader;
}

void Shader::RecordProgramError(const Shader* shader)
{
    ProgramErrorLists& lists = GetProgramErrorLists();
    Mutex::AutoLock lock(lists.mutex);
    // The ID is queued, not the pointer, as the shader may be destroyed before HandleErrors runs.
    // A null shader is queued as 0, which resolves to no shader but still leads to the gone
    // callback.
    lists.errors.push_back(shader != nullptr ? shader->GetInstanceID() : 0);
    lists.waiting.store(true, std::memory_order_release);
}

// Milder than RecordProgramError: HandleErrors validates the sub-shaders again and drops the
// shader to the default form only if none is left.
void Shader::RecordProgramRecheck(const Shader* shader)
{
    ProgramErrorLists& lists = GetProgramErrorLists();
    Mutex::AutoLock lock(lists.mutex);
    lists.rechecks.push_back(shader != nullptr ? shader->GetInstanceID() : 0);
    lists.waiting.store(true, std::memory_order_release);
}

NUVRO_FRAME_CODE void Shader::HandleErrors()
{
    ProgramErrorLists& lists = GetProgramErrorLists();
    if (!lists.waiting.load(std::memory_order_acquire))
        return;
    // The work is out of line, so that a frame with nothing waiting saves no registers.
    [&lists]() __attribute__((noinline)) {
        std::vector<int32_t> errors;
        std::vector<int32_t> rechecks;
        {
            // The lock covers only the swap. Failures recorded while the lists are worked through
            // go into the emptied lists and wait for the next call, without blocking the thread
            // that records them.
            Mutex::AutoLock lock(lists.mutex);
            lists.waiting.store(false, std::memory_order_relaxed);
            if (lists.errors.empty() && lists.rechecks.empty())
                return;
            errors.swap(lists.errors);
            rechecks.swap(lists.rechecks);
        }
        // Rechecks go first because they can add errors: a shader whose two sub-shaders are both
        // removed has a count of 0, joins the errors and gets the default form in this same call.
        for (int32_t instanceID : rechecks)
        {
            Shader* shader = PPtr<Shader>(instanceID).Get();
            // Shaders on the default form are passed over, as validating it would remove
            // sub-shaders from every shader that shares it.
            if (shader == nullptr || shader->m_RuntimeShader == nullptr || shader->m_RuntimeShader == s_DefaultRuntimeShader)
                continue;
            shader->m_RuntimeShader->ValidateSubShaders();
            shader->m_RuntimeShader->FreeRemovedSubShaders();
            // The cached pass may lie in a sub-shader that was just freed, so it is looked up
            // again. A shader without a caster pass cannot gain one by losing sub-shaders.
            if (shader->m_ShadowCasterPass != nullptr)
                shader->FindShadowCasterPass();
            if (shader->m_RuntimeShader->GetSubShaderCount() == 0)
                errors.push_back(instanceID);
        }
        for (int32_t instanceID : errors)
        {
            Shader* shader = PPtr<Shader>(instanceID).Get();
            // This also absorbs duplicates: a shader queued three times is switched once and is on
            // the default form the other two times.
            if (shader == nullptr || shader->m_RuntimeShader == s_DefaultRuntimeShader)
                continue;
            shader->UseDefaultRuntimeShader();
        }
        // One call with null after all shaders have been switched, whereas CleanupBeforeDestroy
        // names the single shader that goes.
        if (s_ShaderGoneCallback != nullptr)
            s_ShaderGoneCallback(nullptr);
    }();
}

void Shader::SetShaderGoneCallback(ShaderGoneCallback callback)
{
    s_ShaderGoneCallback = callback;
}

void Shader::UnloadDefaultShaders()
{
    RuntimeShader* defaultShader = s_DefaultRuntimeShader;
    s_DefaultRuntimeShader = nullptr;
    // The error shader and every shader still standing on the default form let go of it
    // before it is freed: they keep no runtime form until a default exists again.
    if (defaultShader != nullptr)
    {
        dynamic_array<int32_t> shaders(kMemTempAlloc);
        Object::FindAllDerivedObjectIDs(Shader::GetTypeStatic(), shaders, false);
        for (int32_t instanceID : shaders)
        {
            Shader* shader = static_cast<Shader*>(Object::IDToPointer(instanceID));
            if (shader == nullptr || shader->m_RuntimeShader != defaultShader)
                continue;
            // The pointer is only dropped. DestroyRuntimeShader would not do here: with
            // s_DefaultRuntimeShader already null it would take the shared form for an owned one
            // and delete it once for each shader.
            shader->m_RuntimeShader = nullptr;
            shader->m_ShadowCasterPass = nullptr;
            shader->m_ShadowCasterPassIndex = 0;
        }
    }
    delete defaultShader;
    s_ClearShader = 0;
    s_GlobalMaximumLODSet = false;
}

void Shader::InitializeClass()
{
    // Loaded when the engine's graphics start, after the built-in resources are known.
    SetEngineLifecycleStep(kEngineGraphicsLoadErrorShader, &LoadErrorShaderWithGraphics);
}

void Shader::CleanupClass()
{
    // The step is removed only if it is still the one InitializeClass set, so another function put
    // there since is kept.
    if (GetEngineLifecycleStep(kEngineGraphicsLoadErrorShader) == &LoadErrorShaderWithGraphics)
        SetEngineLifecycleStep(kEngineGraphicsLoadErrorShader, nullptr);
    UnloadDefaultShaders();
}

void Shader::UseDefaultRuntimeShader()
{
    // The shader's own form has to be freed before the pointer is overwritten. Without a default
    // the shader is left with no runtime form.
    DestroyRuntimeShader();
    m_RuntimeShader = s_DefaultRuntimeShader;
}

// Only marks the shader; the parse itself comes with OnLoaded or EnsureRuntimeShader. A shader
// with its own runtime form and no description is left untouched, because its source data is gone
// and a new parse would build from an empty description.
void Shader::ApplyQualitySettings()
{
    // Fresh data read again into a shader on the default form, or a description read
    // after the last parse, is parsed at the next load notification.
    if (m_RuntimeShader == s_DefaultRuntimeShader || m_ParsedForm != nullptr)
    {
        if (m_RuntimeShader == s_DefaultRuntimeShader)
        {
            m_RuntimeShader = nullptr;
            m_ShadowCasterPass = nullptr;
            m_ShadowCasterPassIndex = 0;
        }
        m_NeedsParse = true;
    }
}

const char* Shader::GetName() const
{
    // Until Parse copies it over, a name that was read exists only in the description. The pointer
    // returned then points into m_ParsedForm and dies when Parse frees it, so it must not be kept
    // across a parse.
    if (m_ParsedForm != nullptr && !m_ParsedForm->m_Name.empty())
        return m_ParsedForm->m_Name.c_str();
    return NamedObject::GetName();
}

int Shader::GetGlobalMaximumLOD()
{
    return s_GlobalMaximumLOD;
}

void Shader::SetGlobalMaximumLOD(int lod)
{
    // Only stores the limit; no shader is visited here to choose its sub-shader again.
    s_GlobalMaximumLOD = lod;
}

void Shader::DestroyRuntimeShader()
{
    // The default runtime shader is shared and never freed by the shaders using it.
    if (m_RuntimeShader != s_DefaultRuntimeShader)
        delete m_RuntimeShader;
    m_RuntimeShader = nullptr;
    // The cached pass points into the runtime shader, so it has to be forgotten together with it.
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
}

void Shader::EnsureRuntimeShader()
{
    // A shader that is being parsed (a use pass or fallback naming itself) stays as it is.
    if (m_Parsing || (m_RuntimeShader != nullptr && !m_NeedsParse))
        return;
    Parse();
    PostLoad();
}

void Shader::OnLoaded(int loadMode)
{
    (void)loadMode;
    if (m_NeedsParse || m_RuntimeShader == nullptr)
    {
        Parse();
        PostLoad();
    }
}

void Shader::Parse()
{
    m_NeedsParse = false;
    DestroyRuntimeShader();
    if (m_ParsedForm == nullptr)
        m_ParsedForm = std::make_unique<SerializedShader>();
    // The name moves to the object while the description still exists; GetName in the messages
    // below depends on it once m_ParsedForm is reset.
    if (!m_ParsedForm->m_Name.empty())
        NamedObject::SetName(m_ParsedForm->m_Name.c_str());
    // Raised only around the build, during which use passes and fallbacks may come back to this
    // shader through EnsureRuntimeShader.
    m_Parsing = true;
    m_RuntimeShader = CreateRuntimeShaderChecked(*m_ParsedForm, m_Dependencies, m_ShaderIsBaked, this);
    m_Parsing = false;
    AnalyzePerMaterialBuffers();
    m_ParsedForm.reset();
    // From here on GetSubProgramBlob has an empty blob to look in, so a program must be fetched
    // while the runtime shader is being created.
    m_ProgramBlob.clear_dealloc();
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;

    if (m_RuntimeShader == nullptr)
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Setting to default shader.\n", GetName());
        // If there is no default yet, this leaves null, and PostLoad then returns early.
        m_RuntimeShader = s_DefaultRuntimeShader;
    }
    else if (m_RuntimeShader->GetSubShaderCount() == 0)
    {
        PrintConsole("ERROR: Shader ");
        PrintConsole("%s - Has No SubShaders - Setting to default shader.\n", GetName());
        // A long shader name is cut to fit; snprintf always ends the text within the 256 bytes.
        char message[256];
        std::snprintf(message, sizeof(message), "No valid subshaders in '%s'.shader", GetName());
        ErrorStringObject(message, GetInstanceID());
        // A form was built here, unlike in the branch above, so it must be freed before the
        // default takes its place.
        DestroyRuntimeShader();
        m_RuntimeShader = s_DefaultRuntimeShader;
    }
}

void Shader::FindShadowCasterPass()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (m_RuntimeShader == nullptr)
        return;
    for (int s = 0; s < m_RuntimeShader->GetSubShaderCount() && m_ShadowCasterPass == nullptr; ++s)
    {
        const RuntimeSubShader& subShader = m_RuntimeShader->GetSubShader(s);
        // Sub-shaders are searched in order and the first match ends the loop, so the index stored
        // belongs to that sub-shader and means nothing without the pass pointer next to it.
        const int index = subShader.FindFirstPassWithLightMode(ShaderTagID{kShaderTagShadowCaster});
        if (index >= 0)
        {
            m_ShadowCasterPass = &subShader.GetPass(index);
            m_ShadowCasterPassIndex = index;
        }
    }
}

void Shader::PostLoad()
{
    // Cleared before the early return, so that a shader without a runtime form does not keep an
    // old pass.
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (m_RuntimeShader == nullptr)
        return;
    m_RuntimeShader->PostLoad(this);
    FindShadowCasterPass();
}

void Shader::CleanupBeforeDestroy()
{
    // The error shader going is forgotten first, so that the materials that used it are
    // not handed it again.
    if (s_ErrorShader != 0 && s_ErrorShader == GetInstanceID())
        s_ErrorShader = 0;
    // Called while the runtime form still exists, so users of the shader can let go of it before
    // it is freed below.
    if (s_ShaderGoneCallback != nullptr)
        s_ShaderGoneCallback(this);
    DestroyRuntimeShader();
    m_ParsedForm.reset();
    Super::CleanupBeforeDestroy();
}

bool Shader::GetSubProgramBlob(uint32_t index, const uint8_t** entry, uint32_t* length) const
{
    // The index counts entries in the running platform's decompressed blob, which is filled by a
    // read and emptied at the end of Parse.
    return GetProgramBlobEntry(m_ProgramBlob, index, entry, length);
}

void Shader::DecompressRunningPlatform(const dynamic_array<uint32_t>& platforms, const dynamic_array<uint32_t>& offsets,
                                       const dynamic_array<uint32_t>& compressedLengths, const dynamic_array<uint32_t>& decompressedLengths,
                                       const dynamic_array<uint8_t>& compressedBlob)
{
    if (platforms.empty())
        return;
    IDecompressor* decompressor = CreateDecompressor(kShaderBlobCompression, kMemTempAlloc);
    if (decompressor == nullptr)
        return;
    // Only the programs for the running renderer are unpacked; those of the other platforms are
    // dropped with the compressed blob at the end of the read.
    const uint32_t index = FindShaderBlobPlatform(platforms, GetRunningRenderer());
    // The four arrays must agree on the entry; shorter ones mean no entry.
    if (index < decompressedLengths.size() && index < compressedLengths.size() && index < offsets.size())
        DecompressShaderBlob(*decompressor, compressedBlob, m_ProgramBlob, decompressedLengths[index], compressedLengths[index], offsets[index]);
    DestroyDecompressor(decompressor, kMemTempAlloc);
}

template<typename Fields>
void Shader::TransferFields(Fields& fields)
{
    constexpr bool kWriting = std::is_same_v<Fields, StreamWriteFields>;
    // The remapping pass skips the description and therefore also does not create an empty one in
    // a shader that has already been parsed.
    if constexpr (!std::is_same_v<Fields, RemapFields>)
    {
        if (m_ParsedForm == nullptr)
        {
            // The description is freed once the runtime shader is built, so a copy made
            // later has nothing to copy.
            if constexpr (kWriting)
                ErrorString(FormatString("Trying to clone shader (%s) at runtime.\nAs we unload shader source data after loading it, we cannot create a "
                                         "copy, so error shader will be used instead.",
                                         GetName())
                                .c_str());
            m_ParsedForm = std::make_unique<SerializedShader>();
        }
        TransferSerializedShader(fields, "m_ParsedForm", *m_ParsedForm);
    }

    // The compressed programs of every platform live only for the read; a shader writes
    // only the blobs a tool handed over for writing.
    dynamic_array<uint32_t> platforms(kMemTempAlloc);
    dynamic_array<uint32_t> offsets(kMemTempAlloc);
    dynamic_array<uint32_t> compressedLengths(kMemTempAlloc);
    dynamic_array<uint32_t> decompressedLengths(kMemTempAlloc);
    dynamic_array<uint8_t> compressedBlob(kMemTempAlloc);
    if constexpr (kWriting)
        for (const PlatformProgramBlob& entry : m_ProgramBlobsToWrite)
        {
            std::vector<uint8_t> compressed;
            if (entry.blob.empty() || !CompressArchiveBlock(kCompressionLz4, entry.blob.data(), entry.blob.size(), compressed))
            {
                ErrorString(FormatString("Shader '%s': the programs of platform %u could not be compressed and are not written", GetName(), entry.platform).c_str());
                // Nothing has been pushed for this platform yet, so leaving it out keeps the four
                // arrays in step.
                continue;
            }
            platforms.push_back(entry.platform);
            // The offset is the size of the blob before this platform's bytes are appended:
            // compressed lengths of 100 and 60 give offsets 0 and 100.
            offsets.push_back(uint32_t(compressedBlob.size()));
            compressedLengths.push_back(uint32_t(compressed.size()));
            decompressedLengths.push_back(uint32_t(entry.blob.size()));
            compressedBlob.insert(compressedBlob.end(), compressed.begin(), compressed.end());
        }
    TransferBasicArray(fields, "platforms", platforms);
    fields.Align();
    TransferBasicArray(fields, "offsets", offsets);
    fields.Align();
    TransferBasicArray(fields, "compressedLengths", compressedLengths);
    fields.Align();
    TransferBasicArray(fields, "decompressedLengths", decompressedLengths);
    fields.Align();
    TransferBasicArray(fields, "compressedBlob", compressedBlob);
    fields.Align();
    if constexpr (Fields::kReading)
    {
        // Possible only now, as the lookup needs all five arrays. The compressed bytes are
        // released right after, before the rest of the shader is read.
        DecompressRunningPlatform(platforms, offsets, compressedLengths, decompressedLengths, compressedBlob);
        compressedBlob.clear_dealloc();
    }

    fields.Array("m_Dependencies", m_Dependencies, [&](PPtr<Shader>& dependency) { fields.Reference("data", dependency); });
    fields.Align();
    fields.Map("m_NonModifiableTextures", m_NonModifiableTextures, [&](std::pair<core::string, PPtr<Object>>& entry) {
        fields.Record("data", "pair", &entry, [&] {
            fields.String("first", entry.first);
            fields.Reference("second", entry.second, "Texture");
        });
    });
    // Writing stores true whatever the member holds, and the member itself stays as it is. A
    // shader read back is thus baked and resolves its use passes only from the m_Dependencies
    // stored with it.
    bool baked = kWriting ? true : m_ShaderIsBaked;
    fields.Basic("m_ShaderIsBaked", baked);
    if constexpr (Fields::kReading)
        m_ShaderIsBaked = baked;
    fields.Align();
}

NUVRO_DEFINE_FIELD_TRANSFERS(Shader)

ShaderPropertySheet* Shader::CreatePropertySheetCopy(MemLabelId label) const
{
    // Each call makes a new sheet. Without a runtime form it has no default properties to start
    // from; otherwise it begins with those of the runtime shader, which for a failed shader are
    // the shared default's.
    if (m_RuntimeShader == nullptr)
        return NuvroNew<ShaderPropertySheet>(label, label);
    return NuvroNew<ShaderPropertySheet>(label, label, m_RuntimeShader->GetDefaultProperties());
}

uint32_t Shader::GetCompilerPlatformForRenderer(int renderer)
{
    return ShaderCompilerPlatformForRenderer(renderer);
}

void RegisterShaderClasses()
{
    // The class clean-up runs while the engine shuts down, before the device goes: the
    // default runtime form releases its device programs there.
    RegisterObjectClass({&Shader::s_Type, NamedObject::GetTypeStatic(), "Shader", "", "Core", 48, sizeof(Shader), &ProduceObjectOfType<Shader>,
                         &Shader::InitializeClass, nullptr, &Shader::CleanupClass});
}
