#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/DeferredRenderLoopTestFixture.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"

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

// The stand-in light buffer binds no depth: the device is told once, after its clear,
// that the camera target's depth need not be kept for it. A light drawn into the real
// light buffer tells nothing.
TEST_F(LegacyDeferredRenderLoopTest, TheStandInLightBufferLetsTheTargetsDepthStartFresh)
{
    RenderTexture* target = pool.GetTempBuffer(64, 64, 2, 0, 0, 0, 1);
    ASSERT_NE(target, nullptr);
    target->CreateIfNeeded();
    camera->SetCurrentTargetTexture(target);
    ASSERT_NE(target->GetDepthSurface(), nullptr);
    for (const bool withLight : {false, true})
    {
        SCOPED_TRACE(withLight ? "a light" : "no light");
        RenderLoopContext& context = MakeContext({MakePrePassMaterial(0)});
        if (withLight)
            AddLight(*context.sharedRenderData, kLightDirectional, false, false);
        device.ClearCalls();
        device.cleanedSurfaces.clear();
        dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
        GetRenderLoopPasses()->DoLegacyDeferredRenderLoop(context, context.opaque, leftovers);
        const std::vector<RenderSurfaceBase*> expected = withLight ? std::vector<RenderSurfaceBase*>{}
                                                                   : std::vector<RenderSurfaceBase*>{target->GetDepthSurface()};
        EXPECT_EQ(device.cleanedSurfaces, expected);
        if (withLight)
            continue;
        const auto& calls = device.Calls();
        const auto marked = std::find_if(calls.begin(), calls.end(), [](const char* call) { return std::string(call) == "MarkSurfaceClean"; });
        ASSERT_NE(marked, calls.end());
        ASSERT_NE(marked, calls.begin());
        EXPECT_STREQ(*(marked - 1), "Clear") << "right after the stand-in's clear";
    }
    camera->SetCurrentTargetTexture(nullptr);
    pool.ReleaseTempBuffer(target);
}

// A device that cannot sample its depth buffer (OpenGL ES 2.0) gets the lights' depth from
// the pre-pass object's PREPASSBASE pass drawn once more into the "Deferred BasePassDepth"
// temporary, which has a depth buffer of its own and is the lights' "_CameraDepthTexture";
// the object without a pre-pass subshader is not drawn into it. Other devices draw the
// pass once.
TEST_F(LegacyDeferredRenderLoopTest, TheBasePassDepthIsDrawnOnlyWhereTheDeviceCannotSampleItsDepth)
{
    const struct
    {
        GfxDeviceRenderer renderer;
        std::vector<std::string> basePassDepth;
    } cases[] = {
        {kGfxRendererOpenGLES20, {"object pass 0 into Deferred BasePassDepth with depth", "node 0 targets 1", "lights read it"}},
        {kGfxRendererOpenGLES3x, {}},
    };
    static uint32_t s_BasePassDepth = 0;
    const auto logApply = materials.onApply;
    materials.onApply = [logApply](const ShaderPassContext& context, int pass) {
        logApply(context, pass);
        RenderTexture* active = RenderTexture::GetActive();
        if (active != nullptr && std::string(active->GetName()) == "Deferred BasePassDepth")
        {
            s_BasePassDepth = active->GetTextureID().m_ID;
            s_Log.back() += std::string(" into Deferred BasePassDepth") + (active->GetDepthFormat() != 0 ? " with depth" : " without depth");
        }
    };
    GetCameraRenderHooks().runCommandBuffers = [](Camera&, int event) {
        TexturePropertyValue depth;
        if (event == 6 && s_BasePassDepth != 0 &&
            FindTexturePropertyValue(GetCameraPassContext().properties, GetPropertyNameID("_CameraDepthTexture"), kShaderTexDimAny, depth) &&
            depth.textureID == s_BasePassDepth)
            s_Log.push_back("lights read it");
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.renderer));
        s_Log.clear();
        s_BasePassDepth = 0;
        device.SetRenderer(c.renderer);
        SharedMaterialData* prePass = MakePrePassMaterial(0);
        SharedMaterialData* forwardOnly = MakeMaterial(1, false);
        RenderLoopContext& context = MakeContext({prePass, forwardOnly});
        AddLight(*context.sharedRenderData, kLightDirectional, false, false);
        dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
        GetRenderLoopPasses()->DoLegacyDeferredRenderLoop(context, context.opaque, leftovers);

        // The lines from the base-pass depth's pass up to the lights.
        std::vector<std::string> drawn;
        bool inside = false;
        for (const std::string& line : s_Log)
        {
            inside = inside || line.find("BasePassDepth") != std::string::npos;
            if (inside && line.rfind("stencil", 0) != 0)
                drawn.push_back(line);
            if (line == "lights read it")
                break;
        }
        EXPECT_EQ(drawn, c.basePassDepth);
        ASSERT_EQ(leftovers.size(), 1u);
    }
}
} // namespace
