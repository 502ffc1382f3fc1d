/*
 * Builds small well-formed inputs in memory and stores them as named seed files for two fuzz
 * targets. One part packs a program blob behind a two-word prefix; the other fills a shader and a
 * compute shader object, serialises them and puts a selector byte in front. The bytes follow what
 * the targets read, so a change to the stored form of either asset, or to a target's prefix, has
 * to be repeated here. The asset part also sets up the keyword and tag registries and tears them
 * down again.
 */
#include "Runtime/Shaders/Asset/ShaderAssetFuzzSeeds.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>
#include <lz4.h>

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Shaders/Asset/ComputeShader.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GpuPrograms/ProgramBlobTestSupport.h"
#include "Runtime/Shaders/GpuPrograms/SerializedShader.h"
#include "Runtime/Shaders/GpuPrograms/SubProgramBlobEntry.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
void WriteShaderProgramBlobSeeds(const std::filesystem::path& root)
{
    // Decompressed length and offset, then the bytes: an LZ4 block of a two-entry
    // program blob, and the same blob stored plain (read as a blob of its own).
    const FuzzSeedFolder seeds(root, "Runtime/Shaders/Asset", "ShaderProgramBlobFuzz");
    const uint32_t version = kSubProgramBlobEntrySeparateSamplerAfter + 1;
    const FuzzSeedBytes blob = program_blob_test::ProgramBlob({program_blob_test::MinimalEntry(version, 9, "void main(){}"), program_blob_test::MinimalEntry(version, 25, "")});
    // The bound is LZ4's worst case, so compression cannot run out of room. The vector is
    // therefore usually longer than the block, and only the first length bytes go into the seed.
    std::vector<char> compressed(size_t(LZ4_compressBound(int(blob.size()))));
    const int length = LZ4_compress_default(reinterpret_cast<const char*>(blob.data()), compressed.data(), int(blob.size()), int(compressed.size()));
    program_blob_test::EntryBytes packed;
    // An LZ4 block does not record its decompressed size, so the size travels in front of it.
    packed.Word(uint32_t(blob.size())).Word(0);
    packed.data.insert(packed.data.end(), compressed.begin(), compressed.begin() + length);
    seeds.Add("compressed", packed.data);
    program_blob_test::EntryBytes plain;
    plain.Word(0).Word(0);
    plain.data.insert(plain.data.end(), blob.begin(), blob.end());
    seeds.Add("plain", plain.data);
}

void WriteShaderAssetSeeds(const std::filesystem::path& root)
{
    // The first byte picks the asset (bit 0: the compute shader) and, with bit 1, the byte order.
    const FuzzSeedFolder seeds(root, "Runtime/Shaders/Asset", "ShaderAssetFuzz");
    // Both registries have to outlive the two objects made below, so they are released only at the
    // end, after the objects are destroyed.
    ShaderKeywordRegistry::Create();
    ShaderTag::InitializeRegistry();
    // The target takes data[0] as the selector and hands the reader everything from data + 1, so
    // the stream follows the single byte without padding.
    auto seedOf = [](uint8_t selector, const FuzzSeedBytes& stream) {
        FuzzSeedBytes seed(1, selector);
        seed.insert(seed.end(), stream.begin(), stream.end());
        return seed;
    };
    Shader* shader = NewObject<Shader>();
    shader->SetName("Custom/Seed");
    shader->GetParsedForm()->m_Name = "Custom/Seed";
    shader->GetParsedForm()->m_SubShaders.emplace_back().m_Passes.emplace_back().m_Name = "FORWARD";
    // No programs were handed over for writing, so this seed's platform arrays are empty and it
    // never reaches decompression; the next seed covers that.
    seeds.Add("shader", seedOf(0, StoredObjectBytes(*shader, false)));
    {
        // The same shader with one compressed platform entry, written field by field.
        StreamWriteTransfer writer;
        // Nothing here is tagged with a name the reader could search for, so the writes must keep
        // the stored order: name, parsed form, four platform arrays, blob, dependencies, textures,
        // baked flag.
        writer.WriteString(std::string("Custom/Seed"));
        StreamWriteFields fields(writer);
        TransferSerializedShader(fields, "m_ParsedForm", *shader->GetParsedForm());
        const FuzzSeedBytes blob = program_blob_test::ProgramBlob({program_blob_test::MinimalEntry(kSubProgramBlobEntrySeparateSamplerAfter + 1, 9, "main")});
        std::vector<char> compressed(size_t(LZ4_compressBound(int(blob.size()))));
        const int length = LZ4_compress_default(reinterpret_cast<const char*>(blob.data()), compressed.data(), int(blob.size()), int(compressed.size()));
        // Each pass writes a vector of one element: platform 14, offset 0, the compressed length,
        // then the decompressed length. Offset 0 fits because the blob holds just this one block.
        for (uint32_t value : {14u, 0u, uint32_t(length), uint32_t(blob.size())})
        {
            writer.WriteCount(1);
            writer.Write<uint32_t>(value);
        }
        writer.WriteCount(length);
        writer.WriteDirect(compressed.data(), size_t(length));
        writer.Align();
        // Two zero counts stand for empty dependencies and an empty texture map.
        writer.WriteCount(0);
        writer.WriteCount(0);
        writer.Write<uint8_t>(1);
        writer.Align();
        seeds.Add("shader-programs", seedOf(0, FuzzSeedBytes(writer.GetData().begin(), writer.GetData().end())));
    }
    // Destroyed only now because the hand-written seed also reads its parsed form.
    Object::DestroyPersistentAware(shader);

    ComputeShader* compute = NewObject<ComputeShader>();
    // The references into these containers stay valid because each container receives just one
    // element.
    ComputeShaderVariant& variant = compute->GetVariants().emplace_back();
    variant.targetRenderer = 16;
    ComputeShaderKernel& kernel = variant.kernels.emplace_back();
    kernel.name = GetPropertyNameID("CSMain");
    ComputeShaderResource output;
    output.name = GetPropertyNameID("_Output");
    kernel.outBuffers.push_back(output);
    const uint8_t code[4] = {0xAB, 0xAB, 0xAB, 0xAB};
    kernel.code.assign(code, code + 4);
    kernel.threadGroupSize[0] = 64;
    ComputeShaderCB& buffer = variant.constantBuffers.emplace_back();
    buffer.name = GetPropertyNameID("Globals");
    buffer.byteSize = 16;
    buffer.params.push_back(ComputeShaderParam{GetPropertyNameID("_Scale"), 0, 0, 0, 1, 1});
    // Selector 1 sets bit 0 for the compute shader; 3 adds bit 1, which makes the target read with
    // swapped byte order, matching the big-endian stream on a little-endian machine.
    for (bool bigEndian : {false, true})
        seeds.Add(std::string("compute") + (bigEndian ? "-big" : "-little"), seedOf(bigEndian ? 3 : 1, StoredObjectBytes(*compute, bigEndian)));
    Object::DestroyPersistentAware(compute);
    ShaderTag::CleanupRegistry();
    ShaderKeywordRegistry::Destroy();
}
}  // namespace

void WriteShaderAssetFuzzSeeds(const std::filesystem::path& root)
{
    WriteShaderProgramBlobSeeds(root);
    WriteShaderAssetSeeds(root);
}
