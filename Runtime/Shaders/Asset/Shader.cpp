#include "Runtime/Shaders/Asset/Shader.h"

#include <type_traits>

#include "Runtime/Archive/Decompressor.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Shaders/Asset/ShaderProgramBlob.h"
#include "Runtime/Utilities/Word.h"

TypeRecord Shader::s_Type;

namespace
{
// The compression type of every platform entry (LZ4 blocks).
constexpr uint32_t kShaderBlobCompression = 3;

int GetRunningRenderer()
{
    const GfxDevice* device = GetUncheckedGfxDevice();
    return device != nullptr ? device->GetRenderer() : kGfxRendererNull;
}
} // namespace

Shader::Shader(MemLabelId label, int creationMode) : NamedObject(label, creationMode), m_ParsedForm(std::make_unique<SerializedShader>()) {}

Shader::~Shader() = default;

bool Shader::GetSubProgramBlob(uint32_t index, const uint8_t** entry, uint32_t* length) const
{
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

    // The compressed programs of every platform live only for the read; a shader writes none.
    dynamic_array<uint32_t> platforms(kMemTempAlloc);
    dynamic_array<uint32_t> offsets(kMemTempAlloc);
    dynamic_array<uint32_t> compressedLengths(kMemTempAlloc);
    dynamic_array<uint32_t> decompressedLengths(kMemTempAlloc);
    dynamic_array<uint8_t> compressedBlob(kMemTempAlloc);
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
    bool baked = kWriting ? true : m_ShaderIsBaked;
    fields.Basic("m_ShaderIsBaked", baked);
    if constexpr (Fields::kReading)
        m_ShaderIsBaked = baked;
    fields.Align();
}

NUVRO_DEFINE_FIELD_TRANSFERS(Shader)

void RegisterShaderClasses()
{
    RegisterObjectClass({&Shader::s_Type, NamedObject::GetTypeStatic(), "Shader", "", "Core", 48, sizeof(Shader), &ProduceObjectOfType<Shader>});
}
