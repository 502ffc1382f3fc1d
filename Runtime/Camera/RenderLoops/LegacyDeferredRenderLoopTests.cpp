#include <gtest/gtest.h>

#include "Runtime/Camera/RenderLoops/DeferredRenderLoopTestFixture.h"

namespace
{
class LegacyDeferredRenderLoopTest : public DeferredRenderLoopTest
{
};

// The light buffer bound after the lights: its name, width and the colour it was cleared to.
void LogLightBuffer()
{
    RenderTexture* active = RenderTexture::GetActive();
    const float* clear = static_cast<RecordingGfxDevice&>(GetGfxDevice()).GetLastClearColor();
    if (active != nullptr)
        s_Log.push_back(std::string(active->GetName()) + " " + std::to_string(active->GetDataWidth()) + " cleared " + std::to_string(int(clear[0])) +
                        std::to_string(int(clear[1])) + std::to_string(int(clear[2])) + std::to_string(int(clear[3])));
}

// An LDR camera: the normals pass draws the pre-pass object's PREPASSBASE pass with its
// stencil mark, the light accumulates with pass 0 of the light pre-pass material into the
// light buffer it makes (the camera-sized "Light Buffer" cleared to white), and the final
// pass draws the object again with its PREPASSFINAL pass. The object without a pre-pass
// subshader is handed back and drawn in neither pass.
TEST_F(LegacyDeferredRenderLoopTest, TheNormalsPassThenTheLightBufferThenTheFinalPass)
{
    SharedMaterialData* prePass = MakePrePassMaterial(0);
    SharedMaterialData* forwardOnly = MakeMaterial(1, false);
    RenderLoopContext& context = MakeContext({prePass, forwardOnly});
    SharedCameraRenderData& shared = *context.sharedRenderData;
    shared.lights.hasMainLight = 1;
    AddLight(shared, kLightDirectional, false, false);
    GetCameraRenderHooks().runCommandBuffers = [](Camera&, int event) {
        s_Log.push_back("event " + std::to_string(event));
        if (event == 7)
            LogLightBuffer();
    };

    dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
    GetRenderLoopPasses()->DoLegacyDeferredRenderLoop(context, context.opaque, leftovers);

    ASSERT_EQ(leftovers.size(), 1u);
    EXPECT_EQ(leftovers[0].nodeIndex, 1u);
    const std::vector<std::string> expected = {
        "event 4", "object pass 0", "stencil ref 192 read 255 write 207 func 8 pass 2 zfail 0", "node 0 targets 1", "event 5",
        "event 6", "pre-pass light pass 0", "stencil ref 128 read 128 write 255 func 3 pass 0 zfail 0", "quad", "stencil off",
        "event 7", "Light Buffer 100 cleared 1111",
        "event 8", "object pass 1", "node 0 targets 1", "event 9",
    };
    EXPECT_EQ(s_Log, expected);
}

// Without a light the final pass still reads neutral light: the 16 x 16 stand-in, cleared
// to white for an LDR camera.
TEST_F(LegacyDeferredRenderLoopTest, WithoutLightsTheFinalPassReadsTheSmallNeutralBuffer)
{
    SharedMaterialData* prePass = MakePrePassMaterial(0);
    RenderLoopContext& context = MakeContext({prePass});
    GetCameraRenderHooks().runCommandBuffers = [](Camera&, int event) {
        if (event == 7)
            LogLightBuffer();
    };
    dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
    GetRenderLoopPasses()->DoLegacyDeferredRenderLoop(context, context.opaque, leftovers);
    EXPECT_TRUE(leftovers.empty());
    const std::vector<std::string> expected = {"object pass 0", "stencil ref 192 read 255 write 207 func 8 pass 2 zfail 0", "node 0 targets 1",
                                               "stencil off", "Fake Light Buffer 16 cleared 1111", "object pass 1", "node 0 targets 1"};
    EXPECT_EQ(s_Log, expected);
}
} // namespace
