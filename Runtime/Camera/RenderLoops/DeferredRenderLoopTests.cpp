#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/RenderLoops/DeferredRenderLoopTestFixture.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/GfxDevice/BuiltinInstancedArrays.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/GfxDevice/InstancingLayout.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// An LDR camera: the G-buffer pass draws the object that has a deferred pass with the
// G-buffer stencil, the other lights and then the main light draw with the stencil their
// plans name (a mark pass first for the light whose volume lies between the planes), and
// the final pass turns the light buffer into the target. The forward-only object is
// handed back.
TEST_F(DeferredRenderLoopTest, TheGBufferThenTheLightsThenTheFinalPassWithThePlannedStates)
{
    SharedMaterialData* deferred = MakeMaterial(0, true);
    SharedMaterialData* forwardOnly = MakeMaterial(1, false);
    RenderLoopContext& context = MakeContext({deferred, forwardOnly});
    SharedCameraRenderData& shared = *context.sharedRenderData;
    shared.lights.hasMainLight = 1;
    AddLight(shared, kLightDirectional, false, false);
    AddLight(shared, kLightPoint, true, true);   // spans the view: a quad
    AddLight(shared, kLightPoint, false, false); // wholly inside: marked first
    ASSERT_EQ(context.opaque.size(), 2u);

    dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
    GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);

    ASSERT_EQ(leftovers.size(), 1u);
    EXPECT_EQ(leftovers[0].nodeIndex, 1u);
    // 192: a G-buffer pixel of an object lit neither by a lightmap nor by probes.
    const std::string gbufferStencil = "stencil ref 192 read 255 write 207 func 8 pass 2 zfail 0";
    const std::string lightStencil = "stencil ref 128 read 128 write 255 func 3 pass 0 zfail 0";
    const std::vector<std::string> expected = {
        "event 4", "object pass 0", gbufferStencil, "node 0 targets 4", "event 5",
        "event 6",
        // The quad light.
        "light pass quad 1 blend 2/0", lightStencil, "quad",
        // The marked light: its volume inverts bit 4 behind its faces, then the light
        // draws where bit 4 is set and clears it again (its volume mesh is not loaded here).
        "mark pass", "stencil ref 192 read 255 write 16 func 8 pass 0 zfail 5",
        "light pass quad 0 blend 2/0", "stencil ref 144 read 144 write 16 func 3 pass 1 zfail 1",
        // The main light.
        "light pass quad 1 blend 2/0", lightStencil, "quad",
        "stencil off", "event 7",
        "event 8", "final pass 1", "quad", "event 9",
    };
    EXPECT_EQ(s_Log, expected);
}

// A deferred shading shader of one pass gives no material: nothing is drawn, nothing is
// handed back.
TEST_F(DeferredRenderLoopTest, AShadingShaderWithOnePassDrawsNothing)
{
    BuiltinShaderMaterialServices services;
    services.getActivePassCount = [](int32_t) { return 1; };
    services.createMaterial = [](int32_t) { return s_ShadingMaterialObject; };
    SetBuiltinShaderMaterialServices(services);
    materials.loopShaders[shadingShader] = TestLoopShader::Forward({0});
    SharedMaterialData* deferred = MakeMaterial(0, true);
    SharedMaterialData* forwardOnly = MakeMaterial(1, false);
    RenderLoopContext& context = MakeContext({deferred, forwardOnly});
    dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
    LogCapture log;
    GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);
    EXPECT_EQ(log.Count("This custom render path shader needs to have at least 2 passes."), 1);
    EXPECT_TRUE(leftovers.empty());
    EXPECT_TRUE(s_Log.empty());
}

// A camera that asks for it gets its stencil cleared to 0 after lighting, on both deferred
// paths: the G-buffer path's last clear, over the camera's target, and one clear more on
// the light pre-pass path.
TEST_F(DeferredRenderLoopTest, TheStencilIsClearedAfterLightingOnlyWhenTheCameraAsks)
{
    SharedMaterialData* deferred = MakeMaterial(0, true);
    SharedMaterialData* prePass = MakePrePassMaterial(1);
    for (const bool legacy : {false, true})
    {
        int clears[2] = {0, 0};
        for (const bool on : {false, true})
        {
            camera->SetClearStencilAfterLighting(on);
            RenderLoopContext& context = MakeContext({legacy ? prePass : deferred});
            dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
            device.ClearCalls();
            if (legacy)
                GetRenderLoopPasses()->DoLegacyDeferredRenderLoop(context, context.opaque, leftovers);
            else
                GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);
            clears[on ? 1 : 0] = device.CountCalls("Clear");
            if (!legacy)
            {
                EXPECT_EQ(device.GetLastClearFlags() == uint32_t(kGfxClearStencil), on) << "the G-buffer path's last clear";
                EXPECT_EQ(device.GetLastClearStencil(), 0u);
            }
        }
        EXPECT_EQ(clears[1], clears[0] + 1) << (legacy ? "light pre-pass" : "G-buffer path");
    }
}

void InstancedGBufferMeshDraw(const RenderNodeQueue&, uint32_t, uint32_t, int) {}

// A mesh node of an instanced material followed by a node of the same material that is
// kept out of batches and draws through its own callback (as terrain patches and trees
// do): the G-buffer pass leaves the instanced pass for it, so its callback draws it.
TEST_F(DeferredRenderLoopTest, ANodeThatDrawsItselfAfterAnInstancedNodeOfItsMaterialDrawsItself)
{
    GetInstancingCaps().flags = kInstancingSupported | kInstancingInConstantBuffers | kInstancingExactSize;
    GetInstancingCaps().maxBufferBytes = 65536;
    GpuProgramParamSet params;
    const int buffer = params.AddConstantBuffer("NuvroInstancingProps", 8 * 64, 0, kGpuConstantBufferInstancing, nullptr);
    const int array = params.AddStruct(buffer, "props", 0, 64, 8);
    params.AddMatrixParam(GetBuiltinInstancedArray(kInstancedObjectToWorld).arrayName, 0, 0, 0, 4, 4, buffer, array, 1, nullptr);
    SharedMaterialData* instanced = MakeMaterial(0, true);
    materials.loopMaterials[instanced].instancing = true;
    TestLoopShader& shader = materials.loopShaders[DeferredStandInShader(0)];
    shader.subShaders[0][0].hasInstancingVariant = true;
    shader.programs.stages[1] = &params;

    RenderLoopContext& context = MakeContext({instanced, instanced});
    RenderNodeQueue& queue = context.sharedRenderData->mainQueue;
    SharedMeshData mesh;
    for (RenderNode& node : queue.nodes)
        node.mesh = &mesh;
    queue.nodes[0].draw = &InstancedGBufferMeshDraw;
    queue.nodes[1].transformFlags |= kRenderNodeNoBatching;
    EXPECT_EQ(GetRenderNodeInstancingRequest(queue.nodes[0]), kRequestInstancing);

    dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
    GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);
    EXPECT_TRUE(leftovers.empty());
    const std::vector<std::string> passesAndDraws = [] {
        std::vector<std::string> lines;
        for (const std::string& line : s_Log)
            if (line.rfind("object pass", 0) == 0 || line.rfind("node ", 0) == 0)
                lines.push_back(line);
        return lines;
    }();
    // The instanced node draws through the instanced batch; the other applies the pass
    // again, without instancing, and draws itself.
    EXPECT_EQ(passesAndDraws, (std::vector<std::string>{"object pass 0", "object pass 0", "node 1 targets 4"}));
    for (RenderNode& node : queue.nodes)
        node.mesh = nullptr;
    GetInstancingCaps() = InstancingCaps();
}
} // namespace
