/*
 * Checks the render-pipeline entry points in a process with no pipeline asset and no script
 * runtime, so the expected answers are the fallbacks: null objects, ID 0, nothing active. The base
 * fixture lends the camera code a set of intermediate renderer lists that it owns, which lets a
 * test read back what the render loop's clean-up did. The derived fixture adds the registries,
 * script mapper and named shader that a context needs to make the shared blit material. The
 * remaining tests watch logged messages and reference counts to pin what a context reports and
 * what it holds.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RenderScene/IntermediateRendererList.h"
#include "Runtime/Graphics/ScriptableRenderLoop/RenderPipeline.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
class RenderPipelineTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        // Lends the fixture's own lists out by pointer, so the loan has to end in TearDown, before
        // m_Lists is destroyed with the fixture.
        SetCameraIntermediateRenderers(&m_Lists);
    }
    void TearDown() override
    {
        // Withdrawn before the base tears its cameras down, in the reverse order of SetUp.
        SetCameraIntermediateRenderers(nullptr);
        CameraTest::TearDown();
    }
    CameraIntermediateRenderers m_Lists;
};

TEST_F(RenderPipelineTest, WithoutAPipelineEveryKindIsNullAndNothingIsActive)
{
    // Runs from -1 to 8 inclusive: 0 to 7 are the real kinds, and the two ends step just outside
    // the table on either side.
    for (int kind = -1; kind <= kPipelineDefaultMaterialKindCount; ++kind)
        EXPECT_EQ(GetDefaultMaterialFromRenderPipeline(kind), nullptr) << kind;
    EXPECT_EQ(GetRenderPipelineScriptObject(), nullptr);
    EXPECT_FALSE(IsScriptableRenderPipelineActive());
}

// 2D renderers ask the pipeline for its 2D default, every other kind for the default
// material; without a pipeline no renderer gets one.
TEST_F(RenderPipelineTest, RenderersAskForTheDefaultMaterialOfTheirKind)
{
    struct Case
    {
        uint32_t rendererType;
        int kind;
    };
    const Case cases[] = {
        {kRendererMesh, kPipelineDefaultMaterial},       {kRendererSprite, kPipelineDefault2DMaterial},
        {kRendererTilemap, kPipelineDefault2DMaterial},  {kRendererSpriteMask, kPipelineDefault2DMaterial},
        {kRendererSpriteShape, kPipelineDefault2DMaterial}, {kRendererLine, kPipelineDefaultMaterial},
        {kRendererParticleSystem, kPipelineDefaultMaterial}, {kRendererUnknown, kPipelineDefaultMaterial},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetRendererDefaultMaterialKind(c.rendererType), c.kind) << c.rendererType;
    EXPECT_EQ(GetRendererDefaultMaterialFromRenderPipeline(0), 0);
}

// Without the blit shader every new context reports it and goes without the material.
TEST_F(RenderPipelineTest, ContextsWithoutTheBlitShaderReportItEachTime)
{
    // Must exist before the first context, because the message is logged from the constructor.
    LogCapture capture;
    {
        ScriptableRenderContext first;
        // A second context in the same scope shows that the failed lookup is neither remembered
        // nor silenced: two contexts give a count of 2.
        ScriptableRenderContext second;
    }
    EXPECT_EQ(capture.Count("Unable to use Blit. Shader is not yet initialized!"), 2);
    EXPECT_EQ(ScriptableRenderContext::GetBlitMaterial(), nullptr);
}

// With the blit shader loaded the first context makes the material, hidden with flags
// 61, and later contexts share it.
class RenderPipelineBlitTest : public RenderPipelineTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RenderPipelineTest::RegisterMoreTestClasses();
        RegisterShaderClasses();
        RegisterScriptMapperClass();
        RegisterMaterialClass();
    }
    void SetUp() override
    {
        RenderPipelineTest::SetUp();
        // The keyword and tag registries come up before the shader is made, and TearDown takes
        // them down only after the material and the shader are gone.
        ShaderKeywordRegistry::Create();
        ShaderTag::InitializeRegistry();
        m_Mapper = NewObject<ScriptMapper>();
        SetManagerInContext(kScriptMapper, m_Mapper);
        m_Shader = NewObject<Shader>();
        m_Shader->SetName("Hidden/BlitCopyWithDepth");
        // The name is set on the object and on its parsed form as well, before AddShader hands the
        // shader to the mapper.
        m_Shader->GetParsedForm()->m_Name = "Hidden/BlitCopyWithDepth";
        m_Mapper->AddShader(*m_Shader);
    }
    void TearDown() override
    {
        // The material is shared by all contexts and reached through a static getter, so the
        // fixture destroys it here, ahead of the shader it uses. The null check covers a test that
        // made no context.
        if (Material* material = ScriptableRenderContext::GetBlitMaterial())
            Object::DestroyPersistentAware(material);
        Object::DestroyPersistentAware(m_Shader);
        // The manager slot is emptied first, so that it does not name a mapper that has been
        // destroyed.
        SetManagerInContext(kScriptMapper, nullptr);
        Object::DestroyPersistentAware(m_Mapper);
        ShaderTag::CleanupRegistry();
        ShaderKeywordRegistry::Destroy();
        RenderPipelineTest::TearDown();
    }
    ScriptMapper* m_Mapper = nullptr;
    Shader* m_Shader = nullptr;
};

TEST_F(RenderPipelineBlitTest, TheFirstContextMakesTheSharedBlitMaterial)
{
    LogCapture capture;
    ScriptableRenderContext first;
    Material* material = ScriptableRenderContext::GetBlitMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetShader(), m_Shader);
    EXPECT_EQ(material->GetHideFlags(), 61u);
    ScriptableRenderContext second;
    // The same pointer again shows that the second context reused the material instead of making
    // its own.
    EXPECT_EQ(ScriptableRenderContext::GetBlitMaterial(), material);
    EXPECT_EQ(capture.Count("Unable to use Blit. Shader is not yet initialized!"), 0);
}

TEST_F(RenderPipelineTest, TheRenderLoopEmptiesTheCamerasIntermediateRenderers)
{
    Camera* rendered = MakeCamera("Rendered");
    Camera* other = MakeCamera("Other");
    // Both cameras get a list up front, so afterwards the lookups can tell an emptied list from
    // one that was removed.
    m_Lists.GetOrCreate(rendered->GetInstanceID());
    m_Lists.GetOrCreate(other->GetInstanceID());
    ScriptableRenderContext context;
    // The script runtime is down: the loop itself does not run, the clean-up still does.
    DoRenderLoop(context, {rendered}, nullptr, nullptr);
    // The rendered camera's list is emptied; it goes only with the camera.
    ASSERT_NE(m_Lists.Find(rendered->GetInstanceID()), nullptr);
    EXPECT_EQ(m_Lists.Find(rendered->GetInstanceID())->GetCount(), 0u);
    EXPECT_NE(m_Lists.Find(other->GetInstanceID()), nullptr);
    EXPECT_EQ(context.GetRenderCallback(), nullptr);
}

TEST_F(RenderPipelineTest, TheContextHoldsItsCommandBuffersUntilItGoes)
{
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
    {
        ScriptableRenderContext context;
        context.KeepCommandBuffer(*buffer);
        // One reference belongs to the test from construction and one to the context, which makes
        // 2; leaving the scope drops it back to 1.
        EXPECT_EQ(buffer->GetRefCount(), 2);
        EXPECT_EQ(context.GetCommandBufferCount(), 1u);
    }
    EXPECT_EQ(buffer->GetRefCount(), 1);
    // Gives back the test's own reference, the last one left.
    buffer->Release();
}
}  // namespace
