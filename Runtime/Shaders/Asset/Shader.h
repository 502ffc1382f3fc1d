#pragma once
// The shader asset's stored part: its compiled description, the program blob of the
// running platform and the objects it refers to.
//
// Stored form after the name: "m_ParsedForm" (SerializedShader) | "platforms",
// "offsets", "compressedLengths", "decompressedLengths" (vectors of uint32, one value per
// platform entry) | "compressedBlob" (vector of bytes: every platform's LZ4 block) |
// "m_Dependencies" (vector of shader references) | "m_NonModifiableTextures" (map from
// name to texture reference) | "m_ShaderIsBaked" (bool, padded). Reading keeps only the
// running platform's entry, decompressed; writing stores no programs at all.

#include <map>
#include <memory>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Shaders/GpuPrograms/SerializedShader.h"
#include "Runtime/Utilities/dynamic_array.h"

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

    // Null once released.
    SerializedShader* GetParsedForm() const { return m_ParsedForm.get(); }
    void SetParsedForm(std::unique_ptr<SerializedShader> form) { m_ParsedForm = std::move(form); }
    void ReleaseParsedForm() { m_ParsedForm.reset(); }

    const dynamic_array<uint8_t>& GetProgramBlob() const { return m_ProgramBlob; }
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

    std::unique_ptr<SerializedShader> m_ParsedForm;
    dynamic_array<uint8_t> m_ProgramBlob{kMemShader};
    dynamic_array<PPtr<Shader>> m_Dependencies{kMemShader};
    std::map<core::string, PPtr<Object>> m_NonModifiableTextures;
    bool m_ShaderIsBaked = false;
};

// Registers the class (ID 48).
void RegisterShaderClasses();
