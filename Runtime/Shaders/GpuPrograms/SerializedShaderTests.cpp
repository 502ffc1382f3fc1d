/*
 * Runs the shader record transfers through four visitors: one builds a type tree, one writes
 * bytes, and two read them back. A stream read takes the bytes in the current layout, while a
 * checked read follows a type tree and can therefore convert older data. The helpers take the
 * transfer as a generic callable, so one lambda serves every visitor. Tests of old layouts supply
 * a tree that differs from the current one; other tests compare raw bytes, because field order and
 * padding are the file format.
 */
#include "Runtime/Shaders/GpuPrograms/SerializedShader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GpuPrograms/SubProgramRecordStream.h"

namespace
{
// The record under a root field, through each visitor.
template<typename Body>
void BuildTree(TypeTree& tree, Body&& body)
{
    // The record is placed under a "Base" field of type "Holder". ReadChecked opens a field with
    // the same name and type, so the two must be changed together.
    TypeTreeTransfer build(tree, 0);
    build.BeginField("Base", "Holder", nullptr, 0);
    TypeTreeFields fields(build);
    body(fields);
    build.EndField();
}

template<typename Body>
dynamic_array<uint8_t> Write(Body&& body)
{
    StreamWriteTransfer writer;
    StreamWriteFields fields(writer);
    body(fields);
    // The bytes are copied out because the writer that holds them ends with this function.
    return dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end());
}

template<typename Body>
bool ReadStream(const dynamic_array<uint8_t>& bytes, Body&& body)
{
    StreamReadTransfer reader(bytes.data(), bytes.size());
    StreamReadFields fields(reader);
    body(fields);
    // Leftover bytes count as a failure too, which catches a reader that skips a field at the end
    // without running out of bounds.
    return !reader.HasFailed() && reader.GetRemaining() == 0;
}

template<typename Body>
bool ReadChecked(const TypeTree& tree, const dynamic_array<uint8_t>& bytes, Body&& body)
{
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    // The bytes hold no trace of the "Base" wrapper: Write produces just the record, and the
    // wrapper exists only in the tree.
    transfer.Init(provider, tree.Root(), 0, bytes.size(), 0);
    transfer.BeginField("Base", "Holder", nullptr, false);
    CheckedReadFields fields(transfer);
    body(fields);
    transfer.EndField();
    // The out-of-bounds state is taken before End is called on the reader.
    const bool failed = transfer.GetCachedReader().IsOutOfBounds();
    transfer.GetCachedReader().End();
    return !failed;
}

// Copies the bytes because the pointer need not be aligned for a uint32_t. The value is read in
// the byte order of the machine.
uint32_t LoadWord(const uint8_t* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

class SerializedShaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShaderKeywordRegistry::Create();
        ShaderTag::InitializeRegistry();
    }
    void TearDown() override
    {
        ShaderTag::CleanupRegistry();
        ShaderKeywordRegistry::Destroy();
        // SetUp has no matching call: the tests register property names through GetPropertyNameID
        // as they go, and those ids must not carry over into the next test.
        FastPropertyName::CleanupRegistry();
    }

    // The mask bit has to go with the program, or the name table would be built without this
    // stage's names.
    static SerializedSubProgram& AddSubProgram(SerializedPass& pass, int stage)
    {
        pass.m_ProgramMask |= 1u << stage;
        return pass.m_Programs[stage].m_SubPrograms.emplace_back();
    }

    // A shader using every record: a property, a subshader with tags and a pass whose
    // state takes some values from properties and whose programs use every parameter kind.
    static SerializedShader MakeShader()
    {
        SerializedShader shader;
        shader.m_Name = "Custom/Everything";
        shader.m_FallbackName = "Diffuse";
        shader.m_Dependencies.push_back(SerializedShaderDependency{"BaseMapShader", "Custom/Base"});
        shader.m_DisableNoSubshadersMessage = true;
        SerializedProperty& property = shader.m_PropInfo.m_Props.emplace_back();
        property.m_Name = "_MainTex";
        property.m_Description = "Albedo";
        property.m_Attributes.push_back("NoScaleOffset");
        property.m_Type = 4;
        property.m_Flags = 0x20;
        property.m_DefValue[3] = 1.0f;
        property.m_DefTexture.m_DefaultName = "white";
        property.m_DefTexture.m_TexDim = 2;

        SerializedSubShader& subShader = shader.m_SubShaders.emplace_back();
        subShader.m_LOD = 200;
        subShader.m_Tags.m_Tags[ShaderTag::GetTagID("RenderType")] = ShaderTag::GetTagID("Opaque");
        SerializedPass& pass = subShader.m_Passes.emplace_back();
        pass.m_Name = "FORWARD";
        pass.m_HasInstancingVariant = true;
        pass.m_Tags.m_Tags[ShaderTag::GetTagID("LIGHTMODE")] = ShaderTag::GetTagID("ForwardBase");
        pass.m_State.zTest.val = 4;
        // Only the name is set here, so the value comes from a property; zTest above is the
        // opposite case, a fixed value without a name.
        pass.m_State.culling.name = GetPropertyNameID("_Cull");
        pass.m_State.rtBlend[1].srcBlend.val = 5;
        pass.m_State.fogColor.name = GetPropertyNameID("_FogColor");
        // The color as a whole is named by a property while its components keep values of their
        // own, so both parts have to survive the transfer.
        pass.m_State.fogColor.y.val = 0.5f;
        pass.m_State.m_LOD = 3;
        pass.m_State.lighting = true;

        SerializedSubProgram& vertex = AddSubProgram(pass, 1);
        vertex.m_BlobIndex = 0;
        vertex.m_GpuProgramType = 9;
        vertex.m_ShaderHardwareTier = 1;
        vertex.m_Channels.Bind(0, 0, 0, nullptr);
        vertex.m_KeywordSet.Enable(ShaderKeywordRegistry::GetOrCreate("FOG_LINEAR"));
        vertex.AddVectorParam("_Color", 0, 1, 0, 4);
        vertex.AddMatrixParam("_Object2World", 16, 1, 0, 4);
        // From here on the order of calls matters: parameters added after the buffer belong to it,
        // whereas the two above stay in the sub-program's own lists.
        vertex.AddConstantBuffer("PerDraw", 96);
        vertex.AddStructParam("light", 0, 2, 32);
        // The prefix matches the struct just added, so this becomes its member "color". The
        // "_Color" that follows has no prefix and goes into the buffer itself at 64.
        vertex.AddVectorParam("light.color", 0, 1, 0, 4);
        vertex.AddVectorParam("_Color", 64, 1, 0, 4);
        vertex.AddConstantBufferBinding("PerDraw", 1);
        vertex.m_ShaderRequirements = 0x3;
        SerializedSubProgram& fragment = AddSubProgram(pass, 2);
        fragment.m_BlobIndex = 1;
        fragment.AddTextureParam("_MainTex", 0, 0, false, 2);
        fragment.AddBufferParam("_Buffer", 2);
        fragment.AddUAVParam("_Output", 1, 3);
        fragment.AddSampler(7, 0);
        return shader;
    }
};

TEST_F(SerializedShaderTest, WriteThenReadKeepsEveryFieldThroughBothReaders)
{
    SerializedShader shader = MakeShader();
    // The shader cannot be const here, because writing a pass rebuilds its name table and the
    // numbers in its records.
    const dynamic_array<uint8_t> bytes = Write([&](auto& fields) { TransferSerializedShader(fields, "m_ParsedForm", shader); });
    TypeTree tree;
    SerializedShader sample;
    // An empty sample is enough: the tree describes the types, including the elements of arrays
    // that have none, and not the contents.
    BuildTree(tree, [&](auto& fields) { TransferSerializedShader(fields, "m_ParsedForm", sample); });

    for (bool checked : {false, true})
    {
        SCOPED_TRACE(checked ? "checked read" : "stream read");
        SerializedShader back;
        auto read = [&](auto& fields) { TransferSerializedShader(fields, "m_ParsedForm", back); };
        // The generic lambda fits either field adapter, so both readers are held to the same
        // expectations below.
        ASSERT_TRUE(checked ? ReadChecked(tree, bytes, read) : ReadStream(bytes, read));

        EXPECT_EQ("Custom/Everything", back.m_Name);
        EXPECT_EQ("Diffuse", back.m_FallbackName);
        ASSERT_EQ(1u, back.m_Dependencies.size());
        EXPECT_EQ("Custom/Base", back.m_Dependencies[0].to);
        EXPECT_TRUE(back.m_DisableNoSubshadersMessage);
        ASSERT_EQ(1u, back.m_PropInfo.m_Props.size());
        const SerializedProperty& property = back.m_PropInfo.m_Props[0];
        EXPECT_EQ("Albedo", property.m_Description);
        ASSERT_EQ(1u, property.m_Attributes.size());
        EXPECT_EQ("NoScaleOffset", property.m_Attributes[0]);
        EXPECT_EQ(0x20u, property.m_Flags);
        EXPECT_EQ(1.0f, property.m_DefValue[3]);
        EXPECT_EQ("white", property.m_DefTexture.m_DefaultName);
        EXPECT_EQ(2, property.m_DefTexture.m_TexDim);

        ASSERT_EQ(1u, back.m_SubShaders.size());
        EXPECT_EQ(200, back.m_SubShaders[0].m_LOD);
        // Comparing ids works because writer and reader share one tag registry in this process;
        // the file itself stores the words.
        EXPECT_EQ(shader.m_SubShaders[0].m_Tags.m_Tags, back.m_SubShaders[0].m_Tags.m_Tags);
        ASSERT_EQ(1u, back.m_SubShaders[0].m_Passes.size());
        const SerializedPass& pass = back.m_SubShaders[0].m_Passes[0];
        EXPECT_EQ("FORWARD", pass.m_Name);
        EXPECT_TRUE(pass.m_HasInstancingVariant);
        EXPECT_EQ(shader.m_SubShaders[0].m_Passes[0].m_Tags.m_Tags, pass.m_Tags.m_Tags);
        EXPECT_EQ(4.0f, pass.m_State.zTest.val);
        // -1 means the value is not taken from a property.
        EXPECT_EQ(-1, pass.m_State.zTest.name);
        EXPECT_EQ(GetPropertyNameID("_Cull"), pass.m_State.culling.name);
        EXPECT_EQ(5.0f, pass.m_State.rtBlend[1].srcBlend.val);
        // MakeShader never touched blend state 7, so this is its default, all four color channels.
        EXPECT_EQ(15.0f, pass.m_State.rtBlend[7].colMask.val);
        EXPECT_EQ(GetPropertyNameID("_FogColor"), pass.m_State.fogColor.name);
        EXPECT_EQ(0.5f, pass.m_State.fogColor.y.val);
        EXPECT_EQ(-1, pass.m_State.fogMode);
        EXPECT_EQ(3, pass.m_State.m_LOD);
        EXPECT_TRUE(pass.m_State.lighting);
        // Bits 1 and 2, for the two stages that AddSubProgram filled: 2 + 4 = 6.
        EXPECT_EQ(0x6u, pass.m_ProgramMask);

        ASSERT_EQ(1u, pass.m_Programs[1].m_SubPrograms.size());
        const SerializedSubProgram& vertex = pass.m_Programs[1].m_SubPrograms[0];
        EXPECT_EQ(9, vertex.m_GpuProgramType);
        EXPECT_EQ(1, vertex.m_ShaderHardwareTier);
        EXPECT_EQ(0x3, vertex.m_ShaderRequirements);
        // The keyword travels as a name, so this also shows that the reader rebuilt the set from
        // the name table.
        EXPECT_TRUE(vertex.m_KeywordSet.IsEnabled(ShaderKeywordRegistry::GetOrCreate("FOG_LINEAR")));
        EXPECT_EQ(shader.m_SubShaders[0].m_Passes[0].m_Programs[1].m_SubPrograms[0].m_Channels.m_Channels, vertex.m_Channels.m_Channels);
        ASSERT_EQ(1u, vertex.m_VectorParams.size());
        EXPECT_EQ("_Color", vertex.m_VectorParams[0].m_Name);
        ASSERT_EQ(1u, vertex.m_MatrixParams.size());
        EXPECT_EQ("_Object2World", vertex.m_MatrixParams[0].m_Name);
        ASSERT_EQ(1u, vertex.m_ConstantBuffers.size());
        const ConstantBuffer& buffer = vertex.m_ConstantBuffers[0];
        EXPECT_EQ("PerDraw", buffer.m_Name);
        EXPECT_EQ(96, buffer.m_Size);
        ASSERT_EQ(1u, buffer.m_StructParams.size());
        EXPECT_EQ("light", buffer.m_StructParams[0].m_Name);
        ASSERT_EQ(1u, buffer.m_StructParams[0].m_VectorMembers.size());
        // Members are stored without the struct's prefix.
        EXPECT_EQ("color", buffer.m_StructParams[0].m_VectorMembers[0].m_Name);
        ASSERT_EQ(1u, buffer.m_VectorParams.size());
        EXPECT_EQ(64, buffer.m_VectorParams[0].m_Index);
        ASSERT_EQ(1u, vertex.m_ConstantBufferBindings.size());
        EXPECT_EQ("PerDraw", vertex.m_ConstantBufferBindings[0].m_Name);

        const SerializedSubProgram& fragment = pass.m_Programs[2].m_SubPrograms[0];
        EXPECT_EQ(1u, fragment.m_BlobIndex);
        ASSERT_EQ(1u, fragment.m_TextureParams.size());
        EXPECT_EQ("_MainTex", fragment.m_TextureParams[0].m_Name);
        EXPECT_EQ(2, fragment.m_TextureParams[0].m_Dim);
        ASSERT_EQ(1u, fragment.m_BufferParams.size());
        EXPECT_EQ("_Buffer", fragment.m_BufferParams[0].m_Name);
        ASSERT_EQ(1u, fragment.m_UAVParams.size());
        EXPECT_EQ(3, fragment.m_UAVParams[0].m_OriginalIndex);
        ASSERT_EQ(1u, fragment.m_Samplers.size());
        EXPECT_EQ(7u, fragment.m_Samplers[0].sampler);
    }
}

TEST_F(SerializedShaderTest, SubProgramRecordMatchesTheHandWrittenLayout)
{
    SerializedShader shader = MakeShader();
    SerializedPass& pass = shader.m_SubShaders[0].m_Passes[0];
    // The sub-program transfer runs without its pass here, so nothing else would number the names
    // before both forms are written.
    pass.BuildNameIndices();
    for (int stage : {1, 2})
    {
        SerializedSubProgram& subProgram = pass.m_Programs[stage].m_SubPrograms[0];
        dynamic_array<uint8_t> expected;
        WriteSubProgramRecord(subProgram, expected);
        // Two separately written encoders must agree byte for byte, so a field added to one of
        // them has to be added to the other.
        EXPECT_EQ(expected, Write([&](auto& fields) { TransferSerializedSubProgram(fields, "data", subProgram); })) << stage;
    }
}

TEST_F(SerializedShaderTest, WrittenPassNamesEachParameterOnce)
{
    SerializedShader shader = MakeShader();
    SerializedPass& pass = shader.m_SubShaders[0].m_Passes[0];
    // The bytes are dropped; what counts is that writing the pass rebuilt its table and the
    // numbers in its records.
    Write([&](auto& fields) { TransferSerializedPass(fields, "data", pass); });
    // "_Color" appears twice, "PerDraw" as a buffer and as a binding: each once in the table.
    int colorCount = 0;
    for (const auto& [name, index] : pass.m_NameIndices)
        colorCount += name == "_Color" ? 1 : 0;
    EXPECT_EQ(1, colorCount);
    std::map<int32_t, core::string> byIndex;
    for (const auto& [name, index] : pass.m_NameIndices)
        byIndex[index] = name;
    // Inverting the map loses an entry whenever two names share a number, so equal sizes prove
    // that the numbers are unique.
    EXPECT_EQ(pass.m_NameIndices.size(), byIndex.size());
    const SerializedSubProgram& vertex = pass.m_Programs[1].m_SubPrograms[0];
    // Looking each record's number up in the inverted table checks the link itself, without fixing
    // the traversal order in this test.
    EXPECT_EQ("_Color", byIndex[vertex.m_VectorParams[0].m_NameIndex]);
    EXPECT_EQ("_Color", byIndex[vertex.m_ConstantBuffers[0].m_VectorParams[0].m_NameIndex]);
    EXPECT_EQ("color", byIndex[vertex.m_ConstantBuffers[0].m_StructParams[0].m_VectorMembers[0].m_NameIndex]);
    EXPECT_EQ("PerDraw", byIndex[vertex.m_ConstantBufferBindings[0].m_NameIndex]);
    ASSERT_EQ(1u, vertex.m_KeywordIndices.size());
    EXPECT_EQ("FOG_LINEAR", byIndex[vertex.m_KeywordIndices[0]]);
}

TEST_F(SerializedShaderTest, FixedValueStoresNoninitAndReadsBackAsNoProperty)
{
    SerializedShaderState state;
    const dynamic_array<uint8_t> bytes = Write([&](auto& fields) { TransferSerializedShaderState(fields, "m_State", state); });
    // The empty name, then rtBlend0's srcBlend: 1.0 and "<noninit>" padded to 12 bytes.
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_EQ(0u, LoadWord(&bytes[0]));
    float value;
    std::memcpy(&value, &bytes[4], 4);
    EXPECT_EQ(1.0f, value);
    EXPECT_EQ(9u, LoadWord(&bytes[8]));
    EXPECT_EQ(0, std::memcmp(&bytes[12], "<noninit>\0\0\0", 12));

    SerializedShaderState back;
    // A leftover id, so that the -1 below can only come from the read and not from the default.
    back.zTest.name = 5;
    ASSERT_TRUE(ReadStream(bytes, [&](auto& fields) { TransferSerializedShaderState(fields, "m_State", back); }));
    EXPECT_EQ(-1, back.zTest.name);
    EXPECT_EQ(-1, back.rtBlend[0].srcBlend.name);
}

TEST_F(SerializedShaderTest, TagMapsAreWrittenInTagNameOrder)
{
    SerializedTagMap tags;
    tags.m_Tags[ShaderTag::GetTagID("RenderType")] = ShaderTag::GetTagID("Opaque");
    tags.m_Tags[ShaderTag::GetTagID("LIGHTMODE")] = ShaderTag::GetTagID("ForwardBase");
    tags.m_Tags[ShaderTag::GetTagID("Queue")] = ShaderTag::GetTagID("Geometry");
    const dynamic_array<uint8_t> bytes = Write([&](auto& fields) { TransferSerializedTagMap(fields, "m_Tags", tags); });
    // The count, the length of the first name and its 9 characters padded to 12 take 4 + 4 + 12 =
    // 20 bytes.
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ(3u, LoadWord(&bytes[0]));
    EXPECT_EQ(9u, LoadWord(&bytes[4]));
    // "LIGHTMODE" was inserted second but is written first, ahead of the names beginning with Q
    // and R.
    EXPECT_EQ(0, std::memcmp(&bytes[8], "LIGHTMODE", 9));

    SerializedTagMap back;
    ASSERT_TRUE(ReadStream(bytes, [&](auto& fields) { TransferSerializedTagMap(fields, "m_Tags", back); }));
    EXPECT_EQ(tags.m_Tags, back.m_Tags);
}

TEST_F(SerializedShaderTest, InstancingFlagsArePaddedBeforeTheUseName)
{
    SerializedPass pass;
    pass.m_HasInstancingVariant = true;
    const dynamic_array<uint8_t> bytes = Write([&](auto& fields) { TransferSerializedPass(fields, "data", pass); });
    // Flags and padding, then three empty strings and an empty tag map.
    const uint8_t tail[20] = {1, 0, 0, 0};
    ASSERT_GE(bytes.size(), sizeof(tail));
    // Compared from the end, so the test does not depend on how long the state and programs before
    // the flags are.
    EXPECT_EQ(0, std::memcmp(bytes.data() + bytes.size() - sizeof(tail), tail, sizeof(tail)));
}

// The first state layout: one blend state straight in the state.
struct VersionOneState
{
    // 5 and 14 differ from the current defaults of 1 and 15, so finding them after the read proves
    // that the stored values were used.
    SerializedShaderFloatValue srcBlend{5.0f};
    SerializedShaderFloatValue colMask{14.0f};
    SerializedShaderFloatValue zTest{2.0f};
};

// Writes a value in its stored form, with the text that stands for "no property". The text is a
// local, as the old state here never has a property to name.
template<typename Fields>
void TransferFixedValue(Fields& fields, const char* name, SerializedShaderFloatValue& value)
{
    fields.Record(name, "SerializedShaderFloatValue", &value, [&] {
        fields.Basic("val", value.val);
        core::string text("<noninit>");
        fields.String("name", text);
    });
}

TEST_F(SerializedShaderTest, VersionOneStateFillsTheFirstBlendState)
{
    VersionOneState old;
    auto transferOld = [&](auto& fields) {
        fields.Record("m_State", "SerializedShaderState", &old, [&] {
            // Marks the record as the first layout in the tree, which is how the checked read can
            // tell it from the current one.
            fields.Version(1);
            TransferFixedValue(fields, "srcBlend", old.srcBlend);
            TransferFixedValue(fields, "colMask", old.colMask);
            TransferFixedValue(fields, "zTest", old.zTest);
        });
    };
    TypeTree tree;
    BuildTree(tree, transferOld);
    // Tree and bytes come from the same lambda, so they describe each other exactly.
    const dynamic_array<uint8_t> bytes = Write(transferOld);

    SerializedShaderState state;
    // Set beforehand, so that the false expected below must come from the conversion.
    state.rtSeparateBlend = true;
    ASSERT_TRUE(ReadChecked(tree, bytes, [&](auto& fields) { TransferSerializedShaderState(fields, "m_State", state); }));
    EXPECT_EQ(5.0f, state.rtBlend[0].srcBlend.val);
    EXPECT_EQ(14.0f, state.rtBlend[0].colMask.val);
    // The old layout above does not store destBlend, so it ends at its default.
    EXPECT_EQ(0.0f, state.rtBlend[0].destBlend.val);
    EXPECT_FALSE(state.rtSeparateBlend);
    EXPECT_EQ(2.0f, state.zTest.val);
    // The old layout had a single blend state, so every further one must hold the defaults and not
    // a copy of the first.
    for (int i = 1; i < kMaxRenderTargetBlendStates; ++i)
    {
        const SerializedShaderRTBlendState& blend = state.rtBlend[i];
        const float values[7] = {blend.srcBlend.val, blend.destBlend.val, blend.srcBlendAlpha.val, blend.destBlendAlpha.val,
                                 blend.blendOp.val, blend.blendOpAlpha.val, blend.colMask.val};
        // In the order of the array above: source factors 1, destination factors 0, both
        // operations 0 and the full color mask 15.
        const float defaults[7] = {1, 0, 1, 0, 0, 0, 15};
        // Compares bit patterns, which is stricter than comparing floats: -0.0 would not pass for
        // 0.
        EXPECT_EQ(0, std::memcmp(values, defaults, sizeof(values))) << i;
    }
}

TEST_F(SerializedShaderTest, PassWithoutProceduralFlagRenumbersItsChannels)
{
    SerializedPass pass;
    // This pair changes under the renumbering: source 7 becomes 2 and target 5 becomes 2. The pair
    // (0, 0) in the other program maps to itself.
    AddSubProgram(pass, 1).m_Channels.Bind(7, 5, 0, nullptr);
    AddSubProgram(pass, 2).m_Channels.Bind(0, 0, 0, nullptr);
    const dynamic_array<uint8_t> bytes = Write([&](auto& fields) { TransferSerializedPass(fields, "m_Pass", pass); });

    // The same bytes are read twice; only the tree differs between the rounds.
    for (bool hasFlag : {true, false})
    {
        SCOPED_TRACE(hasFlag);
        TypeTree stored;
        SerializedPass sample;
        BuildTree(stored, [&](auto& fields) { TransferSerializedPass(fields, "m_Pass", sample); });
        // Renaming the field in the tree makes the reader miss it, as in data stored without the
        // flag. Its type and place stay the same, so the remaining fields still line up with the
        // bytes.
        if (!hasFlag)
            stored.SetName(stored.Root().FindChildByPath("m_Pass.m_HasProceduralInstancingVariant"), "m_SomethingElse");
        SerializedPass back;
        ASSERT_TRUE(ReadChecked(stored, bytes, [&](auto& fields) { TransferSerializedPass(fields, "m_Pass", back); }));
        const SerializedSubProgram& vertex = back.m_Programs[1].m_SubPrograms[0];
        ASSERT_EQ(1u, vertex.m_Channels.m_Channels.size());
        EXPECT_EQ(hasFlag ? (ShaderBindChannel{7, 5}) : (ShaderBindChannel{2, 2}), vertex.m_Channels.m_Channels[0]);
        EXPECT_EQ(!hasFlag, vertex.m_ChannelsConverted);
        // The fragment pair looks the same before and after conversion, so m_ChannelsConverted is
        // the visible sign that this stage was handled too.
        EXPECT_EQ(!hasFlag, back.m_Programs[2].m_SubPrograms[0].m_ChannelsConverted);
    }
}

TEST_F(SerializedShaderTest, RepeatedNameInTheTableKeepsTheFirstPair)
{
    SerializedPass pass;
    SerializedSubProgram& vertex = AddSubProgram(pass, 1);
    vertex.AddVectorParam("a", 0, 1, 0, 4);
    vertex.AddVectorParam("b", 16, 1, 0, 4);
    dynamic_array<uint8_t> bytes = Write([&](auto& fields) { TransferSerializedPass(fields, "m_Pass", pass); });
    // The table is stored first: count 2, ("a", 0), ("b", 1). Rename "b" to "a".
    ASSERT_EQ(2u, LoadWord(&bytes[0]));
    // Offset 20: the count, then length, padded text and number of the first pair, then the length
    // of the second, each 4 bytes. Both names have one character, so swapping the letter leaves
    // the layout intact.
    ASSERT_EQ('b', bytes[4 + 4 + 4 + 4 + 4]);
    bytes[4 + 4 + 4 + 4 + 4] = 'a';

    SerializedPass back;
    ASSERT_TRUE(ReadStream(bytes, [&](auto& fields) { TransferSerializedPass(fields, "m_Pass", back); }));
    // The second pair, ("a", 1), is dropped instead of replacing the first; otherwise "a" would
    // map to 1 and the first parameter, which stores 0, could not find its name.
    ASSERT_EQ(1u, back.m_NameIndices.size());
    EXPECT_EQ(0, back.m_NameIndices.at(core::string("a")));
    EXPECT_EQ("a", back.m_Programs[1].m_SubPrograms[0].m_VectorParams[0].m_Name);
}
} // namespace
