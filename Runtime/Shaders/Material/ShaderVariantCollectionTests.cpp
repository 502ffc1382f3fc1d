/*
 * Checks reading, writing and warming up shader variant collections against a recording device and
 * a test vertex buffer. The fixture installs the buffer factory and makes a fresh collection, and
 * its helpers build small shaders and variants. Most cases add variants, call WarmUp and compare
 * the buffer's draw count and the device's recorded calls. The level of detail limit, the buffer
 * factory and the instancing capabilities are global, so they are reset once used.
 */
#include "Runtime/Shaders/Material/ShaderVariantCollection.h"

#include <algorithm>
#include <functional>
#include <string>

#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/InstancingLayout.h"
#include "Runtime/GfxDevice/TestDynamicVBO.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Shaders/Material/MaterialTestSupport.h"

namespace
{
// Each test gets a new collection, since one that has warmed up draws nothing more.
class ShaderVariantCollectionTest : public material_test::MaterialTest
{
protected:
    void RegisterTestClasses() override
    {
        MaterialTest::RegisterTestClasses();
        RegisterShaderVariantCollectionClass();
    }
    void SetUp() override
    {
        MaterialTest::SetUp();
        SetDynamicVBOFactory(&TestDynamicVBO::Create);
        m_Collection = NewObject<ShaderVariantCollection>();
    }
    void TearDown() override
    {
        Object::DestroyPersistentAware(m_Collection);
        // The limit is global and one test lowers it, so the largest int goes back for the tests
        // that follow.
        Shader::SetGlobalMaximumLOD(2147483647);
        MaterialTest::TearDown();
        SetDynamicVBOFactory(nullptr);
    }
    // A shader whose subshaders have these levels of detail, each with one pass of type 0.
    Shader* ShaderWithLODs(const char* name, std::initializer_list<int> lods)
    {
        Shader* shader = AddShader(name);
        for (int lod : lods)
        {
            SerializedSubShader& subShader = shader->GetParsedForm()->m_SubShaders.emplace_back();
            subShader.m_LOD = lod;
            AddPass(subShader, "PASS");
        }
        // The subshaders were added to the parsed form directly, so the shader is marked for
        // parsing before its runtime form is asked for.
        shader->SetNeedsParse();
        shader->EnsureRuntimeShader();
        return shader;
    }
    static ShaderVariantCollection::VariantInfo Variant(const char* keywords, int passType)
    {
        ShaderVariantCollection::VariantInfo variant;
        ShaderKeywordSet::FromString(keywords, variant.keywords);
        variant.passType = passType;
        return variant;
    }
    // Reads 0 as long as no test buffer has been made, which lets a test ask before the first
    // warm-up.
    int Draws() const { return TestDynamicVBO::Last() != nullptr ? TestDynamicVBO::Last()->draws : 0; }

    ShaderVariantCollection* m_Collection = nullptr;
};

TEST_F(ShaderVariantCollectionTest, ReadingKeepsTheFirstEntryOfAShaderAndWritingUsesTheRegistryOrder)
{
    Shader* shader = ShaderWithLODs("Test/Collected", {100});
    // Lays out a stored collection by hand: the name, a count of two entries, then for each a
    // reference, a count of one variant, its keywords and its pass type.
    StreamWriteTransfer writer;
    writer.WriteString(std::string("Collection"));
    writer.WriteCount(2);
    const char* keywords[] = {"_ZED _ALPHA", "_OTHER"};
    for (const char* words : keywords)
    {
        // The reference is the 32-bit ID followed by a 64-bit 0. Both entries name the same
        // shader, so the second, with _OTHER, has to be dropped on reading.
        writer.Write<int32_t>(shader->GetInstanceID());
        writer.Write<int64_t>(0);
        writer.WriteCount(1);
        writer.WriteString(std::string(words));
        writer.Write<int32_t>(4);
    }
    ReadObjectFromBytes(*m_Collection, dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end()), 0);
    ASSERT_EQ(1u, m_Collection->GetShaders().size());
    const ShaderVariantCollection::ShaderInfo& info = m_Collection->GetShaders().at(shader->GetInstanceID());
    ASSERT_EQ(1u, info.variants.size());
    EXPECT_EQ(4, info.variants[0].passType);

    dynamic_array<uint8_t> written;
    WriteObjectToBytes(*m_Collection, written, 0);
    const std::string text(written.begin(), written.end());
    // The keywords went in as "_ZED _ALPHA"; the changed order shows that they passed through a
    // keyword set and were not kept as text.
    EXPECT_NE(std::string::npos, text.find("_ALPHA _ZED"));
    EXPECT_EQ(std::string::npos, text.find("_OTHER"));
}

TEST_F(ShaderVariantCollectionTest, WarmUpDrawsThreeZeroVerticesPerMatchingPassOnce)
{
    Shader* shader = ShaderWithLODs("Test/Warm", {100});
    // Of the four variants only this one can draw: 15 is above the highest pass type, 3 is in
    // range but the shader has no such pass, and the last names an ID without a shader.
    m_Collection->AddVariant(shader->GetInstanceID(), Variant("_FOG", 0));
    m_Collection->AddVariant(shader->GetInstanceID(), Variant("", 15));
    m_Collection->AddVariant(shader->GetInstanceID(), Variant("", 3));
    m_Collection->AddVariant(123456, Variant("", 0)); // no such shader
    m_Device.ClearCalls();
    m_Collection->WarmUp();
    EXPECT_TRUE(m_Collection->IsWarmedUp());
    TestDynamicVBO* vbo = TestDynamicVBO::Last();
    ASSERT_NE(nullptr, vbo);
    EXPECT_EQ(1, vbo->draws) << "only the pass type 0 variant matches a pass";
    EXPECT_EQ(60u, vbo->lastStride);
    EXPECT_EQ(3, vbo->releasedVertices);
    EXPECT_EQ(0, vbo->releasedIndices);
    // Three vertices of 60 bytes make 180 zero bytes.
    EXPECT_EQ(std::vector<uint8_t>(180, 0), vbo->vertices);
    EXPECT_EQ(1, m_Device.CountCalls("GetVertexDeclaration")) << "drawn with the declaration of the channels the pass reads";
    EXPECT_EQ(1, m_Device.CountCalls("BeginFrame"));
    EXPECT_EQ(1, m_Device.CountCalls("EndFrame"));

    // The second call returns at the flag, so neither a draw nor another chunk is added.
    m_Collection->WarmUp();
    EXPECT_EQ(1, vbo->draws);
    EXPECT_EQ(1, vbo->chunks);
}

// Inside the caller's frame the warm-up draws without beginning or ending one.
TEST_F(ShaderVariantCollectionTest, WarmUpInsideAFrameKeepsTheCallersFrame)
{
    Shader* shader = ShaderWithLODs("Test/InFrame", {100});
    m_Collection->AddVariant(shader->GetInstanceID(), Variant("", 0));
    m_Device.BeginFrame();
    // Cleared after the test's own BeginFrame, so the counts below cover the warm-up alone.
    m_Device.ClearCalls();
    m_Collection->WarmUp();
    EXPECT_EQ(1, Draws());
    EXPECT_EQ(0, m_Device.CountCalls("BeginFrame"));
    EXPECT_EQ(0, m_Device.CountCalls("EndFrame"));
    EXPECT_TRUE(m_Device.IsInsideFrame());
    m_Device.EndFrame();
}

// A runtime-sized instancing buffer that carries at most 818 instances (two float4
// members, 80-byte structs, 64 KB buffers) draws once per step of 32 up to that maximum,
// the last step clamped; the count goes back to 0 after. Programs without an instancing
// buffer draw nothing instanced.
TEST_F(ShaderVariantCollectionTest, InstancedWarmUpDrawsEachInstanceCountStepUpToTheLargest)
{
    // The capability fields are inputs: UpdateInstancingCaps has to run after they are set and
    // before a layout is built from them.
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasInstancing = true;
    caps.maxConstantBufferSize = 65536;
    caps.maxInstancesForRuntimeArrays = -1;
    UpdateInstancingCaps();
    GpuProgramParamSet instanced;
    // The buffer's 160 bytes hold two 80-byte structs. _A lies at 0 and _B at 64 within a struct,
    // and _B's four floats end at 80.
    const int buffer = instanced.AddConstantBuffer("NuvroInstancingProps", 160, 0, kGpuConstantBufferInstancing, nullptr);
    const int array = instanced.AddStruct(buffer, "props", 0, 80, 2);
    instanced.AddVectorParam("_A", 0, 0, 0, 4, buffer, array, nullptr);
    instanced.AddVectorParam("_B", 64, 0, 0, 4, buffer, array, nullptr);
    GpuProgramParamSet plain;
    TestDynamicVBO vbo;

    // One stage has no program and the other has no instancing buffer, so the function returns
    // before its first draw.
    const GpuProgramParamSet* withoutBuffer[2] = {nullptr, &plain};
    ShaderVariantCollection::WarmUpInstancedDraws(withoutBuffer, 2, vbo, m_Device, nullptr);
    EXPECT_TRUE(vbo.drawInstanceCounts.empty());

    // The chunk draws read the count from the device they were made for.
    TestDynamicVBO* deviceVBO = static_cast<TestDynamicVBO*>(TestDynamicVBO::Create(m_Device));
    // The null first stage shows that a missing program does not stop the layout from being built
    // from the other one.
    const GpuProgramParamSet* sets[2] = {nullptr, &instanced};
    ShaderVariantCollection::WarmUpInstancedDraws(sets, 2, *deviceVBO, m_Device, nullptr);
    std::vector<uint32_t> expected;
    // Gives 25 full steps, 32 to 800; with the clamped 818 that makes 26 draws, in rising order.
    for (uint32_t count = 32; count <= 800; count += 32)
        expected.push_back(count);
    expected.push_back(818);
    EXPECT_EQ(expected, deviceVBO->drawInstanceCounts);
    EXPECT_EQ(0u, m_Device.GetDrawInstanceCount());
    delete deviceVBO;
    // Puts default capabilities back, as the values set above would otherwise stay for later
    // tests.
    GetInstancingCaps() = InstancingCaps();
}

TEST(ShaderVariantCollectionLayoutTest, TheWarmUpVertexHoldsSixChannelsInSixtyBytes)
{
    // 0x3F sets bits 0 to 5, one for each channel in the table.
    const VertexChannelsInfo all = ShaderVariantCollection::GetWarmUpVertexLayout(0x3F);
    const uint8_t offsets[] = {0, 12, 24, 40, 44, 52};
    uint32_t end = 0;
    for (int channel = 0; channel < 6; ++channel)
    {
        EXPECT_EQ(offsets[channel], all.channels[channel].offset) << channel;
        // A colour takes 4 bytes whatever its dimension, other channels 4 per component. The
        // largest end is 52 + 2 * 4 = 60, which ties the table to the stride constant.
        end = std::max<uint32_t>(end, all.channels[channel].offset + (all.channels[channel].format == kVertexFormatColor ? 4u : 4u * all.channels[channel].dimension));
    }
    EXPECT_EQ(ShaderVariantCollection::kWarmUpVertexStride, end);
    // Only the channels the pass reads; channels beyond the six are never declared.
    const VertexChannelsInfo some = ShaderVariantCollection::GetWarmUpVertexLayout((1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0) | (1u << 9));
    EXPECT_TRUE(some.channels[kShaderChannelVertex].IsValid());
    // The offset stays 44 although the channels between are left out, so the layout still fits the
    // full vertex.
    EXPECT_EQ(44, some.channels[kShaderChannelTexCoord0].offset);
    EXPECT_FALSE(some.channels[kShaderChannelNormal].IsValid());
    EXPECT_FALSE(some.channels[9].IsValid());
}

TEST_F(ShaderVariantCollectionTest, PassesAboveTheMaximumLevelOfDetailAreSkipped)
{
    Shader* shader = ShaderWithLODs("Test/LOD", {100, 300});
    ASSERT_EQ(2, shader->GetRuntimeShader()->GetSubShaderCount());
    // Lowered after the subshader count was checked: both subshaders exist, and the single draw
    // comes from skipping the one at 300 during the warm-up.
    Shader::SetGlobalMaximumLOD(200);
    m_Collection->AddVariant(shader->GetInstanceID(), Variant("", 0));
    m_Collection->WarmUp();
    EXPECT_EQ(1, Draws());
}

TEST_F(ShaderVariantCollectionTest, AnEmptyCollectionCountsAsWarmedUpAtOnce)
{
    Shader* shader = ShaderWithLODs("Test/Empty", {100});
    m_Collection->WarmUp();
    EXPECT_TRUE(m_Collection->IsWarmedUp());
    // Adding a variant does not clear the flag, so this one comes too late to be drawn.
    m_Collection->AddVariant(shader->GetInstanceID(), Variant("", 0));
    m_Collection->WarmUp();
    EXPECT_EQ(0, Draws()) << "an empty collection's warm-up was its only one";
}

// On a device that cannot draw (the null device, or one without a dynamic vertex buffer)
// nothing is prepared and the collection stays cold; once the device can draw, the next
// call warms it up.
TEST_F(ShaderVariantCollectionTest, ADeviceThatCannotDrawLeavesTheCollectionCold)
{
    const GfxDeviceRenderer renderer = m_Device.GetRenderer();
    // The renderer is put back later to make the device able to draw, which would prove nothing if
    // it were the null one already.
    ASSERT_NE(renderer, kGfxRendererNull);
    // Warms a new collection up while the device cannot draw, then once it can again.
    const auto coldThenWarm = [&](const char* name, const std::function<void(bool)>& canDraw) {
        SCOPED_TRACE(name);
        Shader* shader = ShaderWithLODs((std::string("Test/Cold/") + name).c_str(), {100});
        ShaderVariantCollection* collection = NewObject<ShaderVariantCollection>();
        collection->AddVariant(shader->GetInstanceID(), Variant("", 0));
        canDraw(false);
        // The buffer and its draw count carry over from one case to the next, so the checks
        // compare with the count taken here and not with zero.
        const int drawsBefore = Draws();
        collection->WarmUp();
        EXPECT_FALSE(collection->IsWarmedUp());
        EXPECT_EQ(drawsBefore, Draws());
        canDraw(true);
        collection->WarmUp();
        EXPECT_TRUE(collection->IsWarmedUp());
        EXPECT_EQ(drawsBefore + 1, Draws());
        Object::DestroyPersistentAware(collection);
    };
    // First, while the device has not made its buffer yet.
    ASSERT_FALSE(m_Device.HasDynamicVBO());
    // This case must come first. Its second warm-up makes the device's buffer, and from then on
    // HasDynamicVBO alone would let a warm-up through without a factory.
    coldThenWarm("no dynamic vertex buffer", [&](bool can) { SetDynamicVBOFactory(can ? &TestDynamicVBO::Create : nullptr); });
    // The buffer and factory stay in place here, so the renderer check alone keeps the collection
    // cold.
    coldThenWarm("the null device", [&](bool can) { m_Device.SetRenderer(can ? renderer : kGfxRendererNull); });
}
} // namespace
