#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RenderScene/IntermediateRendererList.h"
#include "Runtime/Graphics/ScriptableRenderLoop/RenderPipeline.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class RenderPipelineTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        SetPerCameraIntermediateRenderers(&m_Lists);
    }
    void TearDown() override
    {
        SetPerCameraIntermediateRenderers(nullptr);
        CameraTest::TearDown();
    }
    TestCameraIntermediateRenderers m_Lists;
};

TEST_F(RenderPipelineTest, WithoutAPipelineEveryKindIsNullAndNothingIsActive)
{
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
    LogCapture capture;
    {
        ScriptableRenderContext first;
        ScriptableRenderContext second;
    }
    EXPECT_EQ(capture.Count("Unable to use Blit. Shader is not yet initialized!"), 2);
    EXPECT_EQ(ScriptableRenderContext::GetBlitMaterial(), nullptr);
}

TEST_F(RenderPipelineTest, TheRenderLoopDropsTheCamerasIntermediateRenderers)
{
    Camera* rendered = MakeCamera("Rendered");
    Camera* other = MakeCamera("Other");
    m_Lists.GetOrCreate(rendered->GetInstanceID());
    m_Lists.GetOrCreate(other->GetInstanceID());
    ScriptableRenderContext context;
    // The script runtime is down: the loop itself does not run, the clean-up still does.
    DoRenderLoop(context, {rendered}, nullptr, nullptr);
    EXPECT_EQ(m_Lists.Find(rendered->GetInstanceID()), nullptr);
    EXPECT_NE(m_Lists.Find(other->GetInstanceID()), nullptr);
    EXPECT_EQ(context.GetRenderCallback(), nullptr);
}

TEST_F(RenderPipelineTest, TheContextHoldsItsCommandBuffersUntilItGoes)
{
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
    {
        ScriptableRenderContext context;
        context.KeepCommandBuffer(*buffer);
        EXPECT_EQ(buffer->GetRefCount(), 2);
        EXPECT_EQ(context.GetCommandBufferCount(), 1u);
    }
    EXPECT_EQ(buffer->GetRefCount(), 1);
    buffer->Release();
}
}  // namespace
