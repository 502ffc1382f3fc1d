/*
 * Feeds hand-filled SerializedSubProgram records to the loader while a recording device reports
 * the Metal renderer, and checks which ones load, what the result holds and what is logged.
 * Records pass through the fixture's Load, which owns the result and gathers property ids in one
 * list per test. The limits and tiers come from the global capability record, so a test sets them
 * before it loads anything. SetUp and TearDown both reset that record, which keeps a limit of one
 * test out of the next.
 */
#include "Runtime/Shaders/Asset/ShaderSubProgramLoader.h"

#include <gtest/gtest.h>

#include <memory>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GpuPrograms/SerializedSubProgram.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
// A program type the loader takes while the device reports Metal; the last test uses 5 as a type
// it refuses.
constexpr int kMetalVertex = 23;

class ShaderSubProgramLoaderTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterShaderClasses(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ShaderKeywordRegistry::Create();
        ShaderTag::InitializeRegistry();
        ResetGraphicsCaps();
        m_Device.SetRenderer(kGfxRendererMetal);
        SetGfxDevice(&m_Device);
        // Both device pointers name the fixture's device, so a call made through either one is
        // recorded in the same place.
        SetRealGfxDevice(&m_Device);
        // A message that is logged only once could otherwise be held back because an earlier test
        // caused it, and the counts of 1 below would fail.
        ClearLogMessageOnceSet();
    }
    // The device pointers are cleared while m_Device still exists, since it dies with the fixture.
    // The property-name registry is cleaned up too, although SetUp does not create it, so that
    // names do not carry over.
    void TearDown() override
    {
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        ResetGraphicsCaps();
        ShaderTag::CleanupRegistry();
        ShaderKeywordRegistry::Destroy();
        FastPropertyName::CleanupRegistry();
        ObjectModelTest::TearDown();
    }
    // Wraps the raw pointer, so a refused record shows as a null unique_ptr. The dependency list
    // is not emptied between calls.
    std::unique_ptr<RuntimeSubProgram> Load(const SerializedSubProgram& subProgram, const Shader* shader = nullptr)
    {
        return std::unique_ptr<RuntimeSubProgram>(CreateSubProgramFromSerialized(subProgram, m_Dependencies, shader));
    }

    RecordingGfxDevice m_Device;
    GpuProgramParamSet::PropertyIdList m_Dependencies;
};

TEST_F(ShaderSubProgramLoaderTest, TierAndRequirementsFilter)
{
    GetGraphicsCaps().activeTier = 2;
    // Bits 0 and 2 are available. Requirements 0x4 and 0x5 lie within them and load; 0x2 asks for
    // bit 1 and is refused, although its tier is high enough.
    GetGraphicsCaps().shaderCaps = 0x5;
    // A record's tier must be at least the active tier, 2: tiers 0 and 1 are refused, while 2, 3
    // and even 7 load.
    struct Case
    {
        int tier;
        int requirements;
        bool loaded;
    } cases[] = {
        {1, 0, false}, {2, 0, true}, {3, 0, true}, {7, 0, true}, {3, 0x4, true}, {3, 0x5, true}, {3, 0x2, false}, {0, 0, false},
    };
    for (const Case& c : cases)
    {
        SerializedSubProgram subProgram;
        subProgram.m_GpuProgramType = kMetalVertex;
        subProgram.m_ShaderHardwareTier = c.tier;
        subProgram.m_ShaderRequirements = c.requirements;
        EXPECT_EQ(c.loaded, Load(subProgram) != nullptr) << c.tier << " " << c.requirements;
    }
}

TEST_F(ShaderSubProgramLoaderTest, ParametersAreRegisteredWithRoundedBufferSizes)
{
    SerializedSubProgram subProgram;
    subProgram.m_GpuProgramType = kMetalVertex;
    subProgram.m_KeywordSet.Enable(ShaderKeywordRegistry::GetOrCreate("FOG_LINEAR"));
    subProgram.AddVectorParam("_Color", 0, 1, 0, 4);
    subProgram.AddConstantBuffer("PerMaterial", 20);
    subProgram.AddVectorParam("_Tint", 0, 1, 0, 4);
    subProgram.AddConstantBufferBinding("PerMaterial", 3);
    subProgram.AddTextureParam("_MainTex", 0, 0, false, 2);
    subProgram.AddSampler(7, 1);

    std::unique_ptr<RuntimeSubProgram> loaded = Load(subProgram);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(kMetalVertex, loaded->programType);
    EXPECT_EQ(subProgram.m_KeywordSet, loaded->keywords);
    const GpuProgramParamSet& params = loaded->info.params;
    ASSERT_EQ(1u, params.GetConstantBuffers().size());
    // The 20 bytes stored are rounded up to 32, a whole number of 16-byte vectors.
    EXPECT_EQ(32, params.GetConstantBuffers()[0].size);
    // The bind point comes from the separate binding record, which carries the same name as the
    // buffer.
    EXPECT_EQ(3, params.GetConstantBuffers()[0].bindIndex);
    EXPECT_EQ(1u, params.GetTextureParams().size());
    ASSERT_EQ(1u, params.GetSamplers().size());
    // This count is taken before CreateGpuProgram is called, so the one buffer is updated by the
    // loading itself.
    EXPECT_EQ(1, m_Device.CountCalls("UpdateConstantBuffer"));
    EXPECT_TRUE(params.IsReady());
    EXPECT_NE(nullptr, loaded->CreateGpuProgram());
}

TEST_F(ShaderSubProgramLoaderTest, OldVertexAttributesAreRenumberedFromTheLowest)
{
    SerializedSubProgram subProgram;
    subProgram.m_GpuProgramType = kMetalVertex;
    // The higher attribute is bound first, so the first binding does not give the lowest one.
    // Counted from the lowest, 10, the inputs become 13 - 10 = 3 and 10 - 10 = 0.
    subProgram.m_Channels.Bind(3, 13, 0, nullptr);
    subProgram.m_Channels.Bind(0, 10, 0, nullptr);
    LogCapture log;
    std::unique_ptr<RuntimeSubProgram> loaded = Load(subProgram);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(1, log.Count("Encountered vertex attr 10 (expecting minimum to be 13). Assuming old AssetBundle and renumbering shader input bindings."));
    EXPECT_EQ(3, loaded->info.vertexInputs[3]);
    EXPECT_EQ(0, loaded->info.vertexInputs[0]);
    ASSERT_NE(nullptr, loaded->CreateGpuProgram());
    // The renumbered inputs must also reach the device program, not just the create info.
    EXPECT_EQ(3, loaded->GetGpuProgram()->m_VertexInputs[3]);
}

TEST_F(ShaderSubProgramLoaderTest, TextureAndRandomWriteLimits)
{
    // The limit itself is still allowed: two textures load silently, three are refused with one
    // message. With a random-write limit of 0, a single such texture is already too many.
    GetGraphicsCaps().maxTextureUnits = 2;
    GetGraphicsCaps().maxRandomWriteTargets = 0;
    for (int count : {2, 3})
    {
        SerializedSubProgram subProgram;
        subProgram.m_GpuProgramType = kMetalVertex;
        for (int i = 0; i < count; ++i)
            subProgram.AddTextureParam(("_Tex" + std::to_string(i)).c_str(), i, i, false, 2);
        LogCapture log;
        EXPECT_EQ(count == 2, Load(subProgram) != nullptr) << count;
        EXPECT_EQ(count == 2 ? 0 : 1, log.Count("Shader '<unknown shader>' uses 3 texture parameters, more than the 2 supported by the current graphics device.")) << count;
    }
    SerializedSubProgram writes;
    writes.m_GpuProgramType = kMetalVertex;
    writes.AddUAVParam("_Output", 0, 0);
    LogCapture log;
    EXPECT_EQ(nullptr, Load(writes));
    EXPECT_EQ(1, log.Count("Shader '<unknown shader>' uses 1 random write textures, more than the 0 supported by the current graphics device."));
}

TEST_F(ShaderSubProgramLoaderTest, MissingBlobEntryStillLoadsFromTheRecord)
{
    Shader* shader = NewObject<Shader>();
    shader->SetName("Test/NoBlob");
    SerializedSubProgram subProgram;
    subProgram.m_GpuProgramType = kMetalVertex;
    // Asks for the first blob entry of a shader that was never read from stored bytes and so has
    // no programs. The loader reports this and goes on with what the record itself holds.
    subProgram.m_BlobIndex = 0;
    {
        LogCapture log;
        EXPECT_NE(nullptr, Load(subProgram, shader));
        EXPECT_EQ(1, log.Count("Failed to find expected binary shader data in 'Test/NoBlob'."));
    }
    {
        // The null device stays silent.
        m_Device.SetRenderer(kGfxRendererNull);
        LogCapture log;
        EXPECT_NE(nullptr, Load(subProgram, shader));
        EXPECT_TRUE(log.Records().empty());
    }
    // A type the device refuses is refused before the blob is looked at.
    m_Device.SetRenderer(kGfxRendererMetal);
    subProgram.m_GpuProgramType = 5;
    EXPECT_EQ(nullptr, Load(subProgram, shader));
    // The fixture does not own this shader, so the test destroys it before TearDown takes the
    // registries away.
    Object::DestroyPersistentAware(shader);
}
} // namespace
