#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/RenderScene/IntermediateRendererList.h"
#include "Runtime/Graphics/ScriptableRenderLoop/RenderPipeline.h"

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
