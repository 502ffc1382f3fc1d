/*
 * Describes the stored layout of a shader and its nested records once, as templates over a Fields
 * type, so that describing, writing and reading share one walk. The order of the calls, the field
 * names and the Align calls together are the layout, and changing one of them changes the format
 * for four Fields types at once. Control runs from the shader through its subshaders and passes
 * down to states, programs and sub-programs, with small helpers for the leaf values. Branches on
 * kReading and kChecked are settled at compile time and hold the work that only loading needs,
 * such as turning text back into ids or upgrading older data.
 */
#include "Runtime/Shaders/GpuPrograms/SerializedShader.h"

#include <map>
#include <type_traits>
#include <utility>

#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
// A field stored narrower (or wider) than it is kept in memory.
template<typename Stored, typename Fields, typename Kept>
void ConvertedBasic(Fields& fields, const char* name, Kept& value)
{
    // The local starts from the value in memory, so a writing pass has the right number to hand
    // over. The value must fit in Stored: with int8_t, 100 comes back as 100, but 200 comes back
    // as -56.
    Stored stored = static_cast<Stored>(value);
    fields.Basic(name, stored);
    // Copying back is limited to reading, so describing or writing a record leaves the value in
    // memory untouched.
    if constexpr (Fields::kReading)
        value = static_cast<Kept>(stored);
}

// A property name id, stored as its text; "<noninit>" is the text of no property.
template<typename Fields>
void TransferPropertyName(Fields& fields, const char* name, int32_t& id)
{
    // Only the text is stored, not the number, so a reader gets its id from Init and need not end
    // up with the number the writer had. The text is copied into a local string because String may
    // fill it in when reading.
    core::string text(FastPropertyName::GetName(id));
    fields.String(name, text);
    if constexpr (Fields::kReading)
        FastPropertyName::Init(id, text.c_str());
}

// An array followed by the padding that brings the next field back to an aligned position. The
// element callback handles one entry and, in this file, opens a record named "data" for it.
// Calling fields.Array directly instead would drop the padding and shift whatever follows.
template<typename Fields, typename Container, typename Element>
void AlignedArray(Fields& fields, const char* name, Container& container, Element&& element)
{
    fields.Array(name, container, std::forward<Element>(element));
    fields.Align();
}

// Pairs a literal number with a property name. Both are stored in either case, so a value tied to
// no property still carries the text "<noninit>".
template<typename Fields>
void TransferFloatValue(Fields& fields, const char* name, SerializedShaderFloatValue& value)
{
    fields.Record(name, "SerializedShaderFloatValue", &value, [&] {
        fields.Basic("val", value.val);
        TransferPropertyName(fields, "name", value.name);
    });
}

// Five property names go into one vector: one for each of the four components, through
// TransferFloatValue, and one for the vector as a whole, stored last.
template<typename Fields>
void TransferVectorValue(Fields& fields, const char* name, SerializedShaderVectorValue& value)
{
    fields.Record(name, "SerializedShaderVectorValue", &value, [&] {
        TransferFloatValue(fields, "x", value.x);
        TransferFloatValue(fields, "y", value.y);
        TransferFloatValue(fields, "z", value.z);
        TransferFloatValue(fields, "w", value.w);
        TransferPropertyName(fields, "name", value.name);
    });
}

// The seven blend values, also read straight from an older state that kept only one.
template<typename Fields>
void TransferBlendValues(Fields& fields, SerializedShaderRTBlendState& blend)
{
    // No record is opened here, so these fields land in whichever record the caller has open: an
    // rtBlend entry in the present layout, or the state itself in the first one. Wrapping them in
    // a Record would break the second use.
    TransferFloatValue(fields, "srcBlend", blend.srcBlend);
    TransferFloatValue(fields, "destBlend", blend.destBlend);
    TransferFloatValue(fields, "srcBlendAlpha", blend.srcBlendAlpha);
    TransferFloatValue(fields, "destBlendAlpha", blend.destBlendAlpha);
    TransferFloatValue(fields, "blendOp", blend.blendOp);
    TransferFloatValue(fields, "blendOpAlpha", blend.blendOpAlpha);
    TransferFloatValue(fields, "colMask", blend.colMask);
}

template<typename Fields>
void TransferStencilOp(Fields& fields, const char* name, SerializedStencilOp& op)
{
    fields.Record(name, "SerializedStencilOp", &op, [&] {
        TransferFloatValue(fields, "pass", op.pass);
        TransferFloatValue(fields, "fail", op.fail);
        TransferFloatValue(fields, "zFail", op.zFail);
        TransferFloatValue(fields, "comp", op.comp);
    });
}

// ---- Sub-program records ----

template<typename Fields>
void TransferVectorParameter(Fields& fields, VectorParameter& parameter)
{
    fields.Record("data", "VectorParameter", &parameter, [&] {
        fields.Basic("m_NameIndex", parameter.m_NameIndex);
        fields.Basic("m_Index", parameter.m_Index);
        fields.Basic("m_ArraySize", parameter.m_ArraySize);
        // The type is kept in one byte in the store whatever its width in memory, so its values
        // must stay within -128 to 127.
        ConvertedBasic<int8_t>(fields, "m_Type", parameter.m_Type);
        fields.Basic("m_Dim", parameter.m_Dim);
        // Pads after the narrow fields, so the next element of the array starts aligned. The
        // matrix record below ends in the same way.
        fields.Align();
    });
}

template<typename Fields>
void TransferMatrixParameter(Fields& fields, MatrixParameter& parameter)
{
    fields.Record("data", "MatrixParameter", &parameter, [&] {
        fields.Basic("m_NameIndex", parameter.m_NameIndex);
        fields.Basic("m_Index", parameter.m_Index);
        fields.Basic("m_ArraySize", parameter.m_ArraySize);
        ConvertedBasic<int8_t>(fields, "m_Type", parameter.m_Type);
        fields.Basic("m_RowCount", parameter.m_RowCount);
        fields.Align();
    });
}

// Vectors go first, then matrices. The field names are passed in because a struct parameter calls
// its lists members and a sub-program calls them params, while the element layout is the same for
// both.
template<typename Fields>
void TransferVectorAndMatrixLists(Fields& fields, const char* vectorsName, dynamic_array<VectorParameter>& vectors, const char* matricesName,
                                  dynamic_array<MatrixParameter>& matrices)
{
    AlignedArray(fields, vectorsName, vectors, [&](VectorParameter& p) { TransferVectorParameter(fields, p); });
    AlignedArray(fields, matricesName, matrices, [&](MatrixParameter& p) { TransferMatrixParameter(fields, p); });
}

// Shared by the buffer parameters and the constant buffer bindings of a sub-program, so a field
// added here changes both lists.
template<typename Fields>
void TransferBufferBinding(Fields& fields, BufferBinding& binding)
{
    fields.Record("data", "BufferBinding", &binding, [&] {
        fields.Basic("m_NameIndex", binding.m_NameIndex);
        fields.Basic("m_Index", binding.m_Index);
    });
}

// A struct holds plain vectors and matrices but no further structs, so the nesting under a
// constant buffer ends here.
template<typename Fields>
void TransferStructParameter(Fields& fields, StructParameter& structure)
{
    fields.Record("data", "StructParameter", &structure, [&] {
        fields.Basic("m_NameIndex", structure.m_NameIndex);
        fields.Basic("m_Index", structure.m_Index);
        fields.Basic("m_ArraySize", structure.m_ArraySize);
        fields.Basic("m_StructSize", structure.m_StructSize);
        TransferVectorAndMatrixLists(fields, "m_VectorMembers", structure.m_VectorMembers, "m_MatrixMembers", structure.m_MatrixMembers);
    });
}

template<typename Fields>
void TransferConstantBuffer(Fields& fields, ConstantBuffer& buffer)
{
    fields.Record("data", "ConstantBuffer", &buffer, [&] {
        fields.Basic("m_NameIndex", buffer.m_NameIndex);
        // Matrices come before vectors here, the reverse of TransferVectorAndMatrixLists, so that
        // helper can't replace these two lines without changing the layout.
        AlignedArray(fields, "m_MatrixParams", buffer.m_MatrixParams, [&](MatrixParameter& p) { TransferMatrixParameter(fields, p); });
        AlignedArray(fields, "m_VectorParams", buffer.m_VectorParams, [&](VectorParameter& p) { TransferVectorParameter(fields, p); });
        AlignedArray(fields, "m_StructParams", buffer.m_StructParams, [&](StructParameter& s) { TransferStructParameter(fields, s); });
        fields.Basic("m_Size", buffer.m_Size);
    });
}

template<typename Fields>
void TransferBindChannels(Fields& fields, const char* name, ParserBindChannels& channels)
{
    fields.Record(name, "ParserBindChannels", &channels, [&] {
        // A channel is two single bytes with no Align of its own. Three channels therefore give
        // six bytes of element data, and the padding comes once, after the whole array.
        AlignedArray(fields, "m_Channels", channels.m_Channels, [&](ShaderBindChannel& channel) {
            fields.Record("data", "ShaderBindChannel", &channel, [&] {
                ConvertedBasic<int8_t>(fields, "source", channel.source);
                ConvertedBasic<int8_t>(fields, "target", channel.target);
            });
        });
        fields.Basic("m_SourceMap", channels.m_SourceMap);
    });
}

// ---- Shader records ----

template<typename Fields>
void TransferProperty(Fields& fields, SerializedProperty& property)
{
    fields.Record("data", "SerializedProperty", &property, [&] {
        fields.String("m_Name", property.m_Name);
        fields.String("m_Description", property.m_Description);
        TransferStringArray(fields, "m_Attributes", property.m_Attributes);
        // Does for the string array what AlignedArray does for arrays of records: m_Type must
        // start at an aligned position.
        fields.Align();
        fields.Basic("m_Type", property.m_Type);
        fields.Basic("m_Flags", property.m_Flags);
        // The brackets are part of the field name. The four defaults are four separate fields, not
        // an array, so no element count is stored with them.
        fields.Basic("m_DefValue[0]", property.m_DefValue[0]);
        fields.Basic("m_DefValue[1]", property.m_DefValue[1]);
        fields.Basic("m_DefValue[2]", property.m_DefValue[2]);
        fields.Basic("m_DefValue[3]", property.m_DefValue[3]);
        fields.Record("m_DefTexture", "SerializedTextureProperty", &property.m_DefTexture, [&] {
            fields.String("m_DefaultName", property.m_DefTexture.m_DefaultName);
            fields.Basic("m_TexDim", property.m_DefTexture.m_TexDim);
        });
    });
}

// Passes are stored ahead of the subshader's own tags and m_LOD. The pass and tag map functions
// used here are defined further down.
template<typename Fields>
void TransferSubShader(Fields& fields, SerializedSubShader& subShader)
{
    fields.Record("data", "SerializedSubShader", &subShader, [&] {
        AlignedArray(fields, "m_Passes", subShader.m_Passes, [&](SerializedPass& pass) { TransferSerializedPass(fields, "data", pass); });
        TransferSerializedTagMap(fields, "m_Tags", subShader.m_Tags);
        fields.Basic("m_LOD", subShader.m_LOD);
    });
}

// Indexed by stage, in step with m_Programs. Slot 0 has no stored name, which is why the loop over
// stages starts at 1. If the slot count grew without a new name here, the extra entry would be
// null.
const char* const kProgramFieldNames[kShaderStageSlotCount] = {nullptr, "progVertex", "progFragment", "progGeometry", "progHull", "progDomain"};
// Entry i names rtBlend[i]. A larger kMaxRenderTargetBlendStates would leave the added entries
// null, so the names must grow with it.
const char* const kBlendStateNames[kMaxRenderTargetBlendStates] = {"rtBlend0", "rtBlend1", "rtBlend2", "rtBlend3",
                                                                   "rtBlend4", "rtBlend5", "rtBlend6", "rtBlend7"};
} // namespace

// Tags are kept in memory as pairs of ids but stored as pairs of words, so the stored data does
// not depend on how ids were handed out. The sorted map also makes the output independent of the
// order of m_Tags.
template<typename Fields>
void TransferSerializedTagMap(Fields& fields, const char* name, SerializedTagMap& tags)
{
    fields.Record(name, "SerializedTagMap", &tags, [&] {
        // Stored as words ordered by the tag name, byte-wise.
        std::map<core::string, core::string> words;
        // When reading, the map is left empty, so that it holds nothing but what comes from the
        // store.
        if constexpr (!Fields::kReading)
        {
            for (const auto& [key, value] : tags.m_Tags)
                words.emplace(ShaderTag::GetTagName(key), ShaderTag::GetTagName(value));
        }
        fields.Map("tags", words, [&](std::pair<core::string, core::string>& entry) {
            fields.Record("data", "pair", &entry, [&] {
                fields.String("first", entry.first);
                fields.String("second", entry.second);
            });
        });
        if constexpr (Fields::kReading)
        {
            if constexpr (Fields::kChecked)
            {
                // The question is about the field just transferred, so it must directly follow the
                // Map call. If the data has no such field, the return leaves this lambda early and
                // the tags already in memory stay as they are.
                if (!fields.DidReadLastField())
                    return;
            }
            // Clearing comes first because emplace does not replace an existing key: an old value
            // would otherwise win over the one just read, and old tags missing from the data would
            // remain.
            tags.m_Tags.clear();
            for (const auto& [key, value] : words)
                tags.m_Tags.emplace(ShaderTag::GetTagID(key.c_str()), ShaderTag::GetTagID(value.c_str()));
        }
    });
}

template<typename Fields>
void TransferSerializedShaderState(Fields& fields, const char* name, SerializedShaderState& state)
{
    fields.Record(name, "SerializedShaderState", &state, [&] {
        // Must go up when the layout changes, and goes with the check for stored version 1 below.
        fields.Version(2);
        fields.String("m_Name", state.m_Name);
        for (int i = 0; i < kMaxRenderTargetBlendStates; ++i)
        {
            // The full set of blend states is stored whether or not rtSeparateBlend is set, so the
            // record has the same shape in both cases.
            fields.Record(kBlendStateNames[i], "SerializedShaderRTBlendState", &state.rtBlend[i], [&] { TransferBlendValues(fields, state.rtBlend[i]); });
        }
        fields.Basic("rtSeparateBlend", state.rtSeparateBlend);
        fields.Align();
        if constexpr (Fields::kChecked)
        {
            // The first layout kept one blend state, straight in the state.
            if (fields.GetTransfer().IsStoredVersion(1))
            {
                // Runs after the loop above, so the old values have the last word on rtBlend[0].
                // The other blend states keep what they had, and the flag is cleared because data
                // with a single blend state has nothing separate to apply.
                TransferBlendValues(fields, state.rtBlend[0]);
                state.rtSeparateBlend = false;
            }
        }
        TransferFloatValue(fields, "zClip", state.zClip);
        TransferFloatValue(fields, "zTest", state.zTest);
        TransferFloatValue(fields, "zWrite", state.zWrite);
        TransferFloatValue(fields, "culling", state.culling);
        TransferFloatValue(fields, "offsetFactor", state.offsetFactor);
        TransferFloatValue(fields, "offsetUnits", state.offsetUnits);
        TransferFloatValue(fields, "alphaToMask", state.alphaToMask);
        TransferStencilOp(fields, "stencilOp", state.stencilOp);
        TransferStencilOp(fields, "stencilOpFront", state.stencilOpFront);
        TransferStencilOp(fields, "stencilOpBack", state.stencilOpBack);
        TransferFloatValue(fields, "stencilReadMask", state.stencilReadMask);
        TransferFloatValue(fields, "stencilWriteMask", state.stencilWriteMask);
        TransferFloatValue(fields, "stencilRef", state.stencilRef);
        TransferFloatValue(fields, "fogStart", state.fogStart);
        TransferFloatValue(fields, "fogEnd", state.fogEnd);
        TransferFloatValue(fields, "fogDensity", state.fogDensity);
        TransferVectorValue(fields, "fogColor", state.fogColor);
        fields.Basic("fogMode", state.fogMode);
        fields.Basic("gpuProgramID", state.gpuProgramID);
        TransferSerializedTagMap(fields, "m_Tags", state.m_Tags);
        fields.Basic("m_LOD", state.m_LOD);
        fields.Basic("lighting", state.lighting);
        fields.Align();
    });
}

template<typename Fields>
void TransferSerializedSubProgram(Fields& fields, const char* name, SerializedSubProgram& subProgram)
{
    fields.Record(name, "SerializedSubProgram", &subProgram, [&] {
        fields.Version(2);
        fields.Basic("m_BlobIndex", subProgram.m_BlobIndex);
        TransferBindChannels(fields, "m_Channels", subProgram.m_Channels);
        TransferBasicArray(fields, "m_KeywordIndices", subProgram.m_KeywordIndices);
        fields.Align();
        // The tier and the program type are two single bytes side by side, sharing the one Align
        // after them. An Align between them would move the second byte.
        ConvertedBasic<int8_t>(fields, "m_ShaderHardwareTier", subProgram.m_ShaderHardwareTier);
        ConvertedBasic<int8_t>(fields, "m_GpuProgramType", subProgram.m_GpuProgramType);
        fields.Align();
        TransferVectorAndMatrixLists(fields, "m_VectorParams", subProgram.m_VectorParams, "m_MatrixParams", subProgram.m_MatrixParams);
        AlignedArray(fields, "m_TextureParams", subProgram.m_TextureParams, [&](TextureParameter& texture) {
            fields.Record("data", "TextureParameter", &texture, [&] {
                fields.Basic("m_NameIndex", texture.m_NameIndex);
                fields.Basic("m_Index", texture.m_Index);
                fields.Basic("m_SamplerIndex", texture.m_SamplerIndex);
                fields.Basic("m_MultiSampled", texture.m_MultiSampled);
                // Stored as one byte right after m_MultiSampled, with the padding following both.
                ConvertedBasic<int8_t>(fields, "m_Dim", texture.m_Dim);
                fields.Align();
            });
        });
        AlignedArray(fields, "m_BufferParams", subProgram.m_BufferParams, [&](BufferBinding& b) { TransferBufferBinding(fields, b); });
        AlignedArray(fields, "m_ConstantBuffers", subProgram.m_ConstantBuffers, [&](ConstantBuffer& b) { TransferConstantBuffer(fields, b); });
        // Bindings carry just a name index and an index, while the constant buffers above carry
        // their full member lists. The two are separate arrays, each with its own count.
        AlignedArray(fields, "m_ConstantBufferBindings", subProgram.m_ConstantBufferBindings, [&](BufferBinding& b) { TransferBufferBinding(fields, b); });
        AlignedArray(fields, "m_UAVParams", subProgram.m_UAVParams, [&](UAVParameter& uav) {
            fields.Record("data", "UAVParameter", &uav, [&] {
                fields.Basic("m_NameIndex", uav.m_NameIndex);
                fields.Basic("m_Index", uav.m_Index);
                fields.Basic("m_OriginalIndex", uav.m_OriginalIndex);
            });
        });
        AlignedArray(fields, "m_Samplers", subProgram.m_Samplers, [&](SamplerParameter& sampler) {
            fields.Record("data", "SamplerParameter", &sampler, [&] {
                fields.Basic("sampler", sampler.sampler);
                fields.Basic("bindPoint", sampler.bindPoint);
            });
        });
        fields.Basic("m_ShaderRequirements", subProgram.m_ShaderRequirements);
    });
}

template<typename Fields>
void TransferSerializedPass(Fields& fields, const char* name, SerializedPass& pass)
{
    // The name table is the first field of the record, so it has to be built before Record is
    // entered. The test names the writer instead of using !kReading, because describing the layout
    // is not reading either and should not alter the pass.
    if constexpr (std::is_same_v<Fields, StreamWriteFields>)
        pass.BuildNameIndices();
    fields.Record(name, "SerializedPass", &pass, [&] {
        fields.Map("m_NameIndices", pass.m_NameIndices, [&](std::pair<core::string, int32_t>& entry) {
            fields.Record("data", "pair", &entry, [&] {
                fields.String("first", entry.first);
                fields.Basic("second", entry.second);
            });
        });
        fields.Basic("m_Type", pass.m_Type);
        TransferSerializedShaderState(fields, "m_State", pass.m_State);
        fields.Basic("m_ProgramMask", pass.m_ProgramMask);
        // Starts at 1 because slot 0 has no field name and is not stored. The other stages get a
        // record even when their list of sub-programs is empty, so the layout does not vary with
        // the stages in use.
        for (int stage = 1; stage < kShaderStageSlotCount; ++stage)
        {
            SerializedProgram& program = pass.m_Programs[stage];
            fields.Record(kProgramFieldNames[stage], "SerializedProgram", &program, [&] {
                AlignedArray(fields, "m_SubPrograms", program.m_SubPrograms,
                             [&](SerializedSubProgram& subProgram) { TransferSerializedSubProgram(fields, "data", subProgram); });
            });
        }
        fields.Basic("m_HasInstancingVariant", pass.m_HasInstancingVariant);
        fields.Basic("m_HasProceduralInstancingVariant", pass.m_HasProceduralInstancingVariant);
        if constexpr (Fields::kChecked)
        {
            // Data from before the flag numbered the vertex channels the older way.
            if (!fields.DidReadLastField())
            {
                for (SerializedProgram& program : pass.m_Programs)
                {
                    for (SerializedSubProgram& subProgram : program.m_SubPrograms)
                    {
                        subProgram.m_Channels.UpgradeChannelNumbering();
                        // Records that the numbering was changed on load. Data that has the flag
                        // skips this branch, and its channels stay as read.
                        subProgram.m_ChannelsConverted = true;
                    }
                }
            }
        }
        fields.Align();
        fields.String("m_UseName", pass.m_UseName);
        fields.String("m_Name", pass.m_Name);
        fields.String("m_TextureName", pass.m_TextureName);
        TransferSerializedTagMap(fields, "m_Tags", pass.m_Tags);
    });
    // The counterpart of BuildNameIndices. It waits until the record is complete, when both the
    // name table and the programs that came with it are in memory.
    if constexpr (Fields::kReading)
        pass.RestoreNames();
}

// The top of the walk. Properties sit in a record of their own, m_PropInfo, ahead of the
// subshaders, and the shader's own names follow after both.
template<typename Fields>
void TransferSerializedShader(Fields& fields, const char* name, SerializedShader& shader)
{
    fields.Record(name, "SerializedShader", &shader, [&] {
        fields.Record("m_PropInfo", "SerializedProperties", &shader.m_PropInfo, [&] {
            AlignedArray(fields, "m_Props", shader.m_PropInfo.m_Props, [&](SerializedProperty& property) { TransferProperty(fields, property); });
        });
        AlignedArray(fields, "m_SubShaders", shader.m_SubShaders, [&](SerializedSubShader& subShader) { TransferSubShader(fields, subShader); });
        fields.String("m_Name", shader.m_Name);
        fields.String("m_CustomEditorName", shader.m_CustomEditorName);
        fields.String("m_FallbackName", shader.m_FallbackName);
        AlignedArray(fields, "m_Dependencies", shader.m_Dependencies, [&](SerializedShaderDependency& dependency) {
            fields.Record("data", "SerializedShaderDependency", &dependency, [&] {
                fields.String("from", dependency.from);
                fields.String("to", dependency.to);
            });
        });
        fields.Basic("m_DisableNoSubshadersMessage", shader.m_DisableNoSubshadersMessage);
        // Pads after the flag, which ends the record.
        fields.Align();
    });
}

// The template bodies live in this source file, so other source files can link only against the
// versions instantiated here. A new transfer function meant for use elsewhere needs its own line
// in this macro. The helpers in the unnamed namespace need none, as they are instantiated through
// their callers.
#define NUVRO_INSTANTIATE_SHADER_TRANSFERS(Fields)                                                           \
    template void TransferSerializedShader<Fields>(Fields&, const char*, SerializedShader&);                 \
    template void TransferSerializedPass<Fields>(Fields&, const char*, SerializedPass&);                     \
    template void TransferSerializedShaderState<Fields>(Fields&, const char*, SerializedShaderState&);       \
    template void TransferSerializedTagMap<Fields>(Fields&, const char*, SerializedTagMap&);                 \
    template void TransferSerializedSubProgram<Fields>(Fields&, const char*, SerializedSubProgram&);

// One line per Fields type. A further type needs its own line here, and must offer kReading and
// kChecked as compile-time constants along with the calls used above.
NUVRO_INSTANTIATE_SHADER_TRANSFERS(TypeTreeFields)
NUVRO_INSTANTIATE_SHADER_TRANSFERS(StreamWriteFields)
NUVRO_INSTANTIATE_SHADER_TRANSFERS(StreamReadFields)
NUVRO_INSTANTIATE_SHADER_TRANSFERS(CheckedReadFields)
