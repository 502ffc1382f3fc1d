/*
 * Builds small, well-formed inputs and stores them as named seeds for three fuzz targets.
 * Sub-program records and shader descriptions are filled in as objects and passed through the
 * engine's own writers, while blob entries are assembled word by word with a test helper. Each of
 * the three writers opens its own seed folder under the given root, so they don't depend on one
 * another's output.
 */
#include "Runtime/Shaders/GpuPrograms/GpuProgramsFuzzSeeds.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GpuPrograms/ProgramBlobTestSupport.h"
#include "Runtime/Shaders/GpuPrograms/SerializedShader.h"
#include "Runtime/Shaders/GpuPrograms/SerializedSubProgram.h"
#include "Runtime/Shaders/GpuPrograms/SubProgramBlobEntry.h"
#include "Runtime/Shaders/GpuPrograms/SubProgramRecordStream.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
void WriteSubProgramRecordSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Shaders/GpuPrograms", "SubProgramRecordFuzz");
    SerializedSubProgram subProgram;
    subProgram.m_BlobIndex = 5;
    subProgram.m_Channels.Bind(0, 0, 0, nullptr);
    // Validate flags of 0 store the pair as given; IsValidBinding would turn down 3 to 4.
    subProgram.m_Channels.Bind(3, 4, 0, nullptr);
    subProgram.m_KeywordIndices.push_back(7);
    subProgram.m_ShaderHardwareTier = 1;
    subProgram.m_GpuProgramType = 25;
    subProgram.AddVectorParam("v", 16, 1, 0, 4);
    subProgram.AddTextureParam("t", 1, -1, true, 2);
    subProgram.AddBufferParam("b", 2);
    subProgram.AddConstantBuffer("cb", 64);
    subProgram.AddStructParam("s", 0, 2, 32);
    subProgram.AddMatrixParam("s.m", 0, 1, 0, 4);
    // Vector parameters are added both before any constant buffer, as v was, and after cb and its
    // struct, so the record covers both positions.
    subProgram.AddVectorParam("cv", 48, 1, 0, 4);
    subProgram.AddConstantBufferBinding("cb", 0);
    subProgram.AddUAVParam("u", 1, 2);
    subProgram.AddSampler(3, 7);
    subProgram.m_ShaderRequirements = 0x21;
    dynamic_array<uint8_t> one;
    WriteSubProgramRecord(subProgram, one);
    // The bytes are taken now because the next write appends to the same array; this seed is thus
    // the beginning of the second one.
    seeds.Add("one", FuzzSeedBytes(one.begin(), one.end()));
    // Two records end to end, the second the empty one.
    WriteSubProgramRecord(SerializedSubProgram(), one);
    seeds.Add("two", FuzzSeedBytes(one.begin(), one.end()));
}

void WriteSubProgramBlobEntrySeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Shaders/GpuPrograms", "SubProgramBlobEntryFuzz");
    seeds.Add("minimal", program_blob_test::MinimalEntry(kSubProgramBlobEntrySeparateSamplerAfter + 1, 9, "void main(){}"));
    // Keywords, bindings, a struct-carrying constant buffer and every binding kind.
    for (uint32_t version : {uint32_t(kSubProgramBlobEntryStructsAfter), uint32_t(kSubProgramBlobEntrySeparateSamplerAfter + 1)})
    {
        // The comparison is strict, so the loop's first version, equal to the constant, still uses
        // the layout without structs. The same flag also decides on the texture's extra word
        // further down, which works because the loop uses just these two versions; one between the
        // two thresholds would need a flag of its own.
        const bool newer = version > kSubProgramBlobEntryStructsAfter;
        program_blob_test::EntryBytes entry;
        entry.Header(version, 9, {"FOG_LINEAR"}).Code("code").Word(0x3).Word(1).Word(0).Word(0);
        // The leading 2 counts the two constant buffers that follow, the one holding _Color and
        // then CB. It has to change if one is added or removed.
        entry.Word(2).String("").Word(0).Word(1).Uniform("_Color", 0, 1, 4, false, 1, 0);
        if (newer)
            entry.Word(0);
        entry.String("CB").Word(64).Word(1).Uniform("_M", 0, 4, 4, true, 1, 0);
        // In the newer layout each constant buffer ends with its struct count: 0 after the first,
        // and 1 here, followed by struct s and its single member m.
        if (newer)
            entry.Word(1).String("s").Word(0).Word(1).Word(16).Word(1).Uniform("m", 0, 1, 4, false, 1, 0);
        // Counts the five bindings below. Each is a name and three words, the first of which runs
        // through the kinds 0 to 4; in the newer layout the texture carries a fourth word.
        entry.Word(5);
        entry.String("_MainTex").Word(0).Word(0).Word(0);
        if (newer)
            entry.Word(4);
        entry.String("CB").Word(1).Word(0).Word(0);
        entry.String("B").Word(2).Word(1).Word(0);
        entry.String("U").Word(3).Word(0).Word(1);
        entry.String("").Word(4).Word(0).Word(2);
        seeds.Add(newer ? "full" : "older", entry.data);
    }
}

void WriteSerializedShaderSeeds(const std::filesystem::path& root)
{
    // A description with a property, a tagged subshader and a pass with a state value
    // taken from a property and one sub-program; and an empty description.
    const FuzzSeedFolder seeds(root, "Runtime/Shaders/GpuPrograms", "SerializedShaderFuzz");
    // Both registries must exist before the tag ids and the keyword are requested below, and they
    // are taken down after the descriptions have been written.
    ShaderKeywordRegistry::Create();
    ShaderTag::InitializeRegistry();
    SerializedShader shader;
    shader.m_Name = "Custom/Seed";
    SerializedProperty& property = shader.m_PropInfo.m_Props.emplace_back();
    property.m_Name = "_MainTex";
    property.m_Type = 4;
    property.m_DefTexture.m_DefaultName = "white";
    // subShader, pass and vertex are references into arrays that can grow, so finish filling an
    // element before appending another to the same array, which may move it.
    SerializedSubShader& subShader = shader.m_SubShaders.emplace_back();
    subShader.m_Tags.m_Tags[ShaderTag::GetTagID("RenderType")] = ShaderTag::GetTagID("Opaque");
    SerializedPass& pass = subShader.m_Passes.emplace_back();
    pass.m_State.culling.name = GetPropertyNameID("_Cull");
    // Bit 1 matches the index of m_Programs filled next; keep the two in step.
    pass.m_ProgramMask = 1u << 1;
    SerializedSubProgram& vertex = pass.m_Programs[1].m_SubPrograms.emplace_back();
    vertex.m_BlobIndex = 0;
    vertex.AddVectorParam("_Color", 0, 1, 0, 4);
    vertex.m_KeywordSet.Enable(ShaderKeywordRegistry::GetOrCreate("FOG_LINEAR"));
    // A null pointer selects the empty description; the cast gives both list elements the same
    // type, which the braced list needs.
    for (SerializedShader* description : {&shader, static_cast<SerializedShader*>(nullptr)})
    {
        SerializedShader empty;
        // A fresh writer for each pass keeps the seeds separate, with one description in each.
        StreamWriteTransfer writer;
        StreamWriteFields fields(writer);
        TransferSerializedShader(fields, "m_ParsedForm", description != nullptr ? *description : empty);
        seeds.Add(description != nullptr ? "shader" : "empty", FuzzSeedBytes(writer.GetData().begin(), writer.GetData().end()));
    }
    ShaderTag::CleanupRegistry();
    ShaderKeywordRegistry::Destroy();
}
}  // namespace

void WriteGpuProgramsFuzzSeeds(const std::filesystem::path& root)
{
    WriteSubProgramRecordSeeds(root);
    WriteSubProgramBlobEntrySeeds(root);
    WriteSerializedShaderSeeds(root);
}
