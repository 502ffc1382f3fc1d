#pragma once
// The shader asset's stored part: its compiled description, the program blob of the
// running platform and the objects it refers to.
//
// Stored form after the name: "m_ParsedForm" (SerializedShader) | "platforms",
// "offsets", "compressedLengths", "decompressedLengths" (vectors of uint32, one value per
// platform entry) | "compressedBlob" (vector of bytes: every platform's LZ4 block) |
// "m_Dependencies" (vector of shader references) | "m_NonModifiableTextures" (map from
// name to texture reference) | "m_ShaderIsBaked" (bool, padded). Reading keeps only the
// running platform's entry, decompressed; writing stores only the programs a tool handed
// over for writing (SetProgramBlobsToWrite), none for a shader read from a file.

#include <map>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Shaders/GpuPrograms/SerializedShader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/dynamic_array.h"

class RuntimeShader;
class ShaderPropertySheet;
class RuntimePass;

// A subshader's per-draw status after the per-material buffer analysis.
enum PerMaterialStatus
{
    kPerMaterialCompatible = 0,
    kPerMaterialNotAnalysed = 1,              // or the per-draw layout was refused
    kPerMaterialPerDrawOutside = 8,           // a per-draw value outside "NuvroPerDraw"
    kPerMaterialPropertyInOtherBuffer = 9,    // a property in a buffer other than "NuvroPerMaterial"
    kPerMaterialLooseValue = 10,              // a property outside any buffer
    kPerMaterialBuiltinTexturesInStages = 11, // built-in textures sampled in several stages
    kPerMaterialBadBaseType = 13,             // "NuvroPerMaterial" holds a value of another base type
    kPerMaterialSizesDiffer = 14,             // "NuvroPerMaterial" sizes differ between variants
    kPerMaterialTooManyTextures = 15,         // more than 64 material textures
};

class Shader : public NamedObject
{
public:
    typedef NamedObject Super;

    Shader(MemLabelId label, int creationMode);
    ~Shader() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;

    // The description's name while it is held and not empty, else the object's name.
    const char* GetName() const override;
    void OnLoaded(int loadMode) override;
    void CleanupBeforeDestroy() override;

    // The runtime form; null until parsed (or when no subshader suits the device).
    RuntimeShader* GetRuntimeShader() const { return m_RuntimeShader; }
    // Parses when the runtime form is missing or marked for rebuilding.
    void EnsureRuntimeShader();
    bool NeedsParse() const { return m_NeedsParse; }
    void SetNeedsParse() { m_NeedsParse = true; }
    // Builds the runtime form from the description, then frees the description and blob.
    void Parse();
    // Subshader choice, render paths, queue, and the first shadow-caster pass.
    void PostLoad();
    // The first pass over all subshaders whose light mode is "SHADOWCASTER"; null for none.
    RuntimePass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    int GetShadowCasterPassIndex() const { return m_ShadowCasterPassIndex; }

    void ApplyQualitySettings() override;
    // False while the shader stands on the default (error shader's) runtime form.
    bool IsSupported() const;
    int GetActiveSubShaderIndex() const;
    // Null when the subshader casts no shadows; its own caster pass, else the shader's.
    RuntimePass* GetShadowCasterPassForSubShader(int subShader, int& passIndex) const;
    // The first subshader whose tag has the value; -1 for none.
    int FindSubShaderWithTagValue(ShaderTagID name, ShaderTagID value) const;
    // The shader recorded under a dependency name; null when none is found.
    Shader* GetDependency(const char* name);
    // A new sheet with the runtime form's default values (empty without a runtime form),
    // allocated under the label; the caller releases it.
    ShaderPropertySheet* CreatePropertySheetCopy(MemLabelId label) const;
    // The shader compiler platform whose programs a renderer runs (21: none).
    static uint32_t GetCompilerPlatformForRenderer(int renderer);

    // The per-material buffer analysis, run after every parse; false without a runtime form.
    bool AnalyzePerMaterialBuffers();
    static constexpr int kMaxPerMaterialTextures = 64;
    struct PerMaterialTextures
    {
        struct Entry
        {
            int32_t name = -1;
            int32_t dimension = 0;
        };
        Entry entries[kMaxPerMaterialTextures];
        int32_t count = 0;
    };
    struct PerMaterialLayoutEntry
    {
        int32_t name = -1;
        int32_t kind = 0; // 0 scalar, 1 vector, 2 matrix
        int32_t offset = 0;
        int32_t size = 0;
        bool integer = false;
    };
    PerMaterialTextures& GetPerMaterialTextures() { return m_PerMaterialTextures; }
    const PerMaterialTextures& GetPerMaterialTextures() const { return m_PerMaterialTextures; }
    dynamic_array<PerMaterialLayoutEntry>& GetPerMaterialLayout() { return m_PerMaterialLayout; }
    const dynamic_array<PerMaterialLayoutEntry>& GetPerMaterialLayout() const { return m_PerMaterialLayout; }
    int& GetPerMaterialBufferSize() { return m_PerMaterialBufferSize; }
    int GetPerMaterialBufferSize() const { return m_PerMaterialBufferSize; }
    bool IsPerMaterialCompatible() const { return m_PerMaterialCompatible; }

    // The LOD limit of shaders without their own.
    static int GetGlobalMaximumLOD();
    static void SetGlobalMaximumLOD(int lod);
    // The built-in error shader ("Internal-ErrorShader.shader"), asked for until found; its
    // runtime form becomes the default runtime shader.
    static Shader* GetErrorShader();
    static Shader* GetLoadedErrorShader();
    static Shader* GetClearShader();
    static RuntimeShader* GetDefaultRuntimeShader();
    // Shaders whose programs failed while drawing: switched to the default runtime shader,
    // or validated again, by HandleErrors at the end of the frame. Any thread may record.
    static void RecordProgramError(const Shader* shader);
    static void RecordProgramRecheck(const Shader* shader);
    static void HandleErrors();
    static void UnloadDefaultShaders();
    // The class's start-up and clean-up: the error shader is loaded once the engine's
    // graphics are up, so shaders parsed later fall back to its runtime form; the default
    // shaders go when the class is cleaned up.
    static void InitializeClass();
    static void CleanupClass();
    // Told about a shader being cleaned up, and (with null) after the end-of-frame error
    // handling switched shaders: the materials move their records off the shader.
    typedef void (*ShaderGoneCallback)(Shader* shader);
    static void SetShaderGoneCallback(ShaderGoneCallback callback);

    // Null once released.
    SerializedShader* GetParsedForm() const { return m_ParsedForm.get(); }
    void SetParsedForm(std::unique_ptr<SerializedShader> form) { m_ParsedForm = std::move(form); }
    void ReleaseParsedForm() { m_ParsedForm.reset(); }

    const dynamic_array<uint8_t>& GetProgramBlob() const { return m_ProgramBlob; }
    // The programs a stream write stores: one program blob (ShaderProgramBlob.h) per
    // shader compiler platform, each compressed into one LZ4 block as it is written.
    struct PlatformProgramBlob
    {
        uint32_t platform = 0;
        std::vector<uint8_t> blob;
    };
    void SetProgramBlobsToWrite(std::vector<PlatformProgramBlob> blobs) { m_ProgramBlobsToWrite = std::move(blobs); }
    void ReleaseProgramBlob() { m_ProgramBlob.clear_dealloc(); }
    // The byte range of one program entry; false with null and 0 when there is none.
    bool GetSubProgramBlob(uint32_t index, const uint8_t** entry, uint32_t* length) const;

    const dynamic_array<PPtr<Shader>>& GetDependencies() const { return m_Dependencies; }
    dynamic_array<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    // Texture references by name; the referenced objects are textures.
    const std::map<core::string, PPtr<Object>>& GetNonModifiableTextures() const { return m_NonModifiableTextures; }
    std::map<core::string, PPtr<Object>>& GetNonModifiableTextures() { return m_NonModifiableTextures; }
    bool IsBaked() const { return m_ShaderIsBaked; }

private:
    // Keeps the running platform's entry of the compressed arrays just read.
    void DecompressRunningPlatform(const dynamic_array<uint32_t>& platforms, const dynamic_array<uint32_t>& offsets,
                                   const dynamic_array<uint32_t>& compressedLengths, const dynamic_array<uint32_t>& decompressedLengths,
                                   const dynamic_array<uint8_t>& compressedBlob);

    void DestroyRuntimeShader();
    void UseDefaultRuntimeShader();
    void FindShadowCasterPass();

    std::unique_ptr<SerializedShader> m_ParsedForm;
    RuntimeShader* m_RuntimeShader = nullptr;
    RuntimePass* m_ShadowCasterPass = nullptr;
    int m_ShadowCasterPassIndex = 0;
    bool m_NeedsParse = false;
    bool m_Parsing = false;
    PerMaterialTextures m_PerMaterialTextures;
    dynamic_array<PerMaterialLayoutEntry> m_PerMaterialLayout{kMemShader};
    int m_PerMaterialBufferSize = -1;
    bool m_PerMaterialCompatible = false;
    dynamic_array<uint8_t> m_ProgramBlob{kMemShader};
    std::vector<PlatformProgramBlob> m_ProgramBlobsToWrite;
    dynamic_array<PPtr<Shader>> m_Dependencies{kMemShader};
    std::map<core::string, PPtr<Object>> m_NonModifiableTextures;
    bool m_ShaderIsBaked = false;
};

// Registers the class (ID 48).
void RegisterShaderClasses();
