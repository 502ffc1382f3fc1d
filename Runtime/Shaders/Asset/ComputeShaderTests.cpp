/*
 * Checks the stored form of a compute shader and the choice of the variant that fits a device. The
 * storage tests compare exact bytes, send a filled shader through the plain and the checked
 * reader, and read a hand-written stream with a surplus value. The last test runs the variant
 * lookup against several renderers and levels, including those where nothing fits and an empty
 * variant is appended. It sets a global device and caps, which it must put back itself because the
 * fixture does not.
 */
#include "Runtime/Shaders/Asset/ComputeShader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
class ComputeShaderTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterComputeShaderClass(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        m_Shader = NewObject<ComputeShader>();
    }
    void TearDown() override
    {
        Object::DestroyPersistentAware(m_Shader);
        FastPropertyName::CleanupRegistry();
        ObjectModelTest::TearDown();
    }
    // Gives the fields values that differ from their defaults, so a field lost in storage shows up
    // after reading.
    void Fill()
    {
        ComputeShaderVariant& variant = m_Shader->GetVariants().emplace_back();
        variant.targetRenderer = 16;
        variant.targetLevel = 2;
        variant.resourcesResolved = true;
        ComputeShaderKernel& kernel = variant.kernels.emplace_back();
        kernel.name = GetPropertyNameID("CSMain");
        ComputeShaderResource texture;
        texture.name = GetPropertyNameID("_Input");
        texture.generatedName = GetPropertyNameID("_Input_gen");
        texture.bindPoint = 1;
        texture.samplerBindPoint = 2;
        // Set to something other than -1 to prove that it is not stored: the copy read back must
        // have -1 here.
        texture.deviceValue0 = 9;
        texture.texDimension = 2;
        kernel.textures.push_back(texture);
        ComputeShaderResource output;
        output.name = GetPropertyNameID("_Output");
        output.bindPoint = 0;
        kernel.outBuffers.push_back(output);
        kernel.builtinSamplers.push_back(ComputeShaderBuiltinSampler{0x13, 4});
        const char code[] = "kernel";
        // Takes the six letters and leaves out the terminating zero of the literal.
        kernel.code.assign(code, code + 6);
        kernel.threadGroupSize[0] = 8;
        kernel.threadGroupSize[1] = 8;
        kernel.threadGroupSize[2] = 1;
        ComputeShaderCB& buffer = variant.constantBuffers.emplace_back();
        buffer.name = GetPropertyNameID("Globals");
        buffer.byteSize = 32;
        buffer.params.push_back(ComputeShaderParam{GetPropertyNameID("_Scale"), 0, 16, 0, 1, 4});
    }
    ComputeShader* m_Shader = nullptr;
};

TEST_F(ComputeShaderTest, AnEmptyShaderWritesTheNameAndAZeroCount)
{
    m_Shader->SetName("Blur");
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*m_Shader, bytes, 0);
    // "Blur" is 4 bytes (no padding), then the count.
    const uint8_t expected[] = {4, 0, 0, 0, 'B', 'l', 'u', 'r', 0, 0, 0, 0};
    // Stops before the comparison, which would read past the end of a shorter result.
    ASSERT_EQ(sizeof(expected), bytes.size());
    EXPECT_EQ(0, std::memcmp(expected, bytes.data(), sizeof(expected)));

    m_Shader->SetName("Blur2");
    WriteObjectToBytes(*m_Shader, bytes, 0);
    // 4 bytes of length, 5 of text, 3 of padding and 4 of count. The array is reused, so the size
    // also shows that a write replaces the old content.
    EXPECT_EQ(16u, bytes.size()); // five bytes and three of padding
}

TEST_F(ComputeShaderTest, WriteThenReadThroughBothReaders)
{
    Fill();
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*m_Shader, bytes, 0);
    TypeTree tree;
    // The checked reader takes the layout from this tree, while the stream reader relies on the
    // fixed order of the fields.
    BuildTypeTreeForObject(*m_Shader, tree, 0);

    for (bool checked : {false, true})
    {
        SCOPED_TRACE(checked ? "checked" : "stream");
        // A new object for each reader, so values left by the first cannot hide a field the second
        // misses.
        ComputeShader* back = NewObject<ComputeShader>();
        if (checked)
            ASSERT_TRUE(ReadObjectChecked(*back, tree, bytes));
        else
            ReadObjectFromBytes(*back, bytes, 0);
        ASSERT_EQ(1u, back->GetVariants().size());
        const ComputeShaderVariant& variant = back->GetVariants()[0];
        EXPECT_EQ(16, variant.targetRenderer);
        EXPECT_EQ(2, variant.targetLevel);
        EXPECT_TRUE(variant.resourcesResolved);
        ASSERT_EQ(1u, variant.kernels.size());
        const ComputeShaderKernel& kernel = variant.kernels[0];
        EXPECT_EQ(GetPropertyNameID("CSMain"), kernel.name);
        ASSERT_EQ(1u, kernel.textures.size());
        EXPECT_EQ(GetPropertyNameID("_Input_gen"), kernel.textures[0].generatedName);
        EXPECT_EQ(2, kernel.textures[0].samplerBindPoint);
        EXPECT_EQ(2, kernel.textures[0].texDimension);
        // Fill stored 9 here. Device values belong to a created program, so reading leaves them at
        // -1.
        EXPECT_EQ(-1, kernel.textures[0].deviceValue0);
        EXPECT_EQ(-1, kernel.textures[0].deviceValue1);
        ASSERT_EQ(1u, kernel.outBuffers.size());
        // The output was given no generated name, and the unset value -1 must survive storage
        // rather than come back as a valid name.
        EXPECT_EQ(-1, kernel.outBuffers[0].generatedName);
        ASSERT_EQ(1u, kernel.builtinSamplers.size());
        EXPECT_EQ(0x13u, kernel.builtinSamplers[0].sampler);
        EXPECT_EQ(6u, kernel.code.size());
        EXPECT_EQ(8u, kernel.threadGroupSize[1]);
        EXPECT_EQ(1u, kernel.threadGroupSize[2]);
        ASSERT_EQ(1u, variant.constantBuffers.size());
        EXPECT_EQ(32, variant.constantBuffers[0].byteSize);
        ASSERT_EQ(1u, variant.constantBuffers[0].params.size());
        EXPECT_EQ(16, variant.constantBuffers[0].params[0].offset);
        EXPECT_EQ(4, variant.constantBuffers[0].params[0].colCount);
        Object::DestroyPersistentAware(back);
    }
}

// The stored bytes of one variant with one kernel whose lists are empty but for the
// thread-group size, given with the number of values listed.
dynamic_array<uint8_t> KernelWithGroupSize(std::initializer_list<uint32_t> size)
{
    // Writes the fields by hand in their stored order; a change to that order in the shader has to
    // be repeated here.
    StreamWriteTransfer writer;
    writer.WriteString(std::string());
    writer.WriteCount(1);             // variants
    writer.Write<int32_t>(8);         // renderer
    writer.Write<int32_t>(1);         // level
    writer.WriteCount(1);             // kernels
    writer.WriteString(std::string("K"));
    for (int list = 0; list < 5; ++list)
        writer.WriteCount(0);         // cbs, textures, samplers, in and out buffers
    writer.WriteCount(0);             // code
    // The count is that of the list passed in, which lets a test store more than the three values
    // a kernel keeps.
    writer.WriteCount(int32_t(size.size()));
    for (uint32_t value : size)
        writer.Write<uint32_t>(value);
    writer.WriteCount(0);             // constant buffers
    writer.Write<uint8_t>(1);         // resolved
    // The flag is a single byte, so the stream is padded afterwards.
    writer.Align();
    return dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end());
}

// The group size is stored as a counted list but kept in three slots. With {4, 2, 1, 77} the 77
// must be read and dropped: left unread, it would be taken for the count of constant buffers.
TEST_F(ComputeShaderTest, ThreadGroupSizeKeepsThreeValues)
{
    for (auto size : {std::initializer_list<uint32_t>{4, 2, 1}, std::initializer_list<uint32_t>{4, 2, 1, 77}})
    {
        // The same shader is read twice, and the single variant afterwards shows that reading
        // replaces the list instead of adding to it.
        ReadObjectFromBytes(*m_Shader, KernelWithGroupSize(size), 0);
        ASSERT_EQ(1u, m_Shader->GetVariants().size());
        const ComputeShaderVariant& variant = m_Shader->GetVariants()[0];
        ASSERT_EQ(1u, variant.kernels.size());
        EXPECT_EQ(4u, variant.kernels[0].threadGroupSize[0]);
        EXPECT_EQ(1u, variant.kernels[0].threadGroupSize[2]);
        EXPECT_TRUE(variant.resourcesResolved) << size.size(); // read past the dropped value
        EXPECT_TRUE(variant.kernels[0].code.empty());
    }
}
// For the running OpenGL ES device the highest level not above its own wins, wherever it stands in
// the list: level 3 picks 2 out of 1, 2 and 5. For Metal the first variant of the renderer wins,
// so level 7 is taken ahead of level 1. With no match, an empty variant is appended.
TEST_F(ComputeShaderTest, VariantForTheRunningDevice)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    struct Case
    {
        int renderer;
        int glesLevel;
        std::vector<std::pair<int, int>> variants; // (renderer, level)
        int expectedIndex;                        // -1: a new empty variant
    } cases[] = {
        {kGfxRendererOpenGLES3x, 3, {{11, 1}, {11, 2}, {11, 5}}, 1},
        {kGfxRendererOpenGLES3x, 4, {{11, 4}, {11, 2}}, 0},
        {kGfxRendererOpenGLES3x, 6, {{11, 4}, {11, 5}}, 1},  // the other family never stands in
        {kGfxRendererOpenGLES3x, 2, {{11, 3}, {8, 1}}, -1},
        {kGfxRendererMetal, 0, {{11, 3}, {16, 7}, {16, 1}}, 1}, // level ignored
        {kGfxRendererMetal, 0, {{11, 3}}, -1},
    };
    for (const Case& c : cases)
    {
        ComputeShader* shader = NewObject<ComputeShader>();
        for (const auto& [renderer, level] : c.variants)
        {
            ComputeShaderVariant& variant = shader->GetVariants().emplace_back();
            variant.targetRenderer = renderer;
            variant.targetLevel = level;
        }
        // The lookup reads renderer and level from the current device and the caps, so both must
        // be set before it runs.
        device.SetRenderer(GfxDeviceRenderer(c.renderer));
        GetGraphicsCaps().glesLevel = c.glesLevel;
        const ComputeShaderVariant& chosen = shader->GetCompatibleVariant(ComputeShader::kRunningDeviceRenderer, 0);
        if (c.expectedIndex < 0)
        {
            EXPECT_EQ(c.variants.size() + 1, shader->GetVariants().size()) << c.renderer << " " << c.glesLevel;
            // Compares addresses, as the result has to be the element inside the shader's own list
            // and not a copy.
            EXPECT_EQ(&shader->GetVariants().back(), &chosen);
            EXPECT_EQ(c.renderer, chosen.targetRenderer);
            EXPECT_TRUE(chosen.kernels.empty());
        }
        else
            EXPECT_EQ(&shader->GetVariants()[size_t(c.expectedIndex)], &chosen) << c.renderer << " " << c.glesLevel;
        Object::DestroyPersistentAware(shader);
    }
    // A named renderer and level need the exact level.
    ComputeShaderVariant& variant = m_Shader->GetVariants().emplace_back();
    variant.targetRenderer = 11;
    variant.targetLevel = 2;
    EXPECT_EQ(&m_Shader->GetVariants()[0], &m_Shader->GetCompatibleVariant(11, 2));
    // Level 2 is present but does not stand in for 3 here, although a running level 3 device would
    // accept it.
    const ComputeShaderVariant& appended = m_Shader->GetCompatibleVariant(11, 3);
    EXPECT_EQ(3, appended.targetLevel);
    // One variant from the test and one appended for level 3; the exact match before it added
    // nothing.
    EXPECT_EQ(2u, m_Shader->GetVariants().size());
    // The device is a local of this test, so the global pointer must be cleared before it goes out
    // of scope.
    SetGfxDevice(nullptr);
    ResetGraphicsCaps();
}
} // namespace
