/*
 * Checks the light plan, the device states built from it and the shadow type reduction, with
 * tables of small hand-made lights. Each light is described only by its type, its near and far
 * plane crossings and its bake state, which are the inputs the planner reads. Expected compare
 * functions, operations and cull modes are written as raw numbers, so a changed constant in the
 * implementation fails here.
 */
#include "Runtime/Camera/RenderLoops/DeferredLightStates.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"

namespace
{
// The planner compares the crossing fields with 0, so each flag becomes 1 or 0.
ActiveLight Light(int32_t type, bool near, bool far, int32_t bakeState = 0)
{
    ActiveLight light;
    light.type = type;
    light.intersectsNear = near ? 1 : 0;
    light.intersectsFar = far ? 1 : 0;
    light.runtimeBakeState = bakeState;
    return light;
}

TEST(DeferredLightStates, TheVolumeMarksTheStencilOnlyWhenItCanNarrowThePixels)
{
    const struct
    {
        const char* what;
        ActiveLight light;
        uint32_t excluded;
        bool quad, mark;
        DeferredLightCull cull;
        uint32_t reference, readMask, writeMask;
    } cases[] = {
        {"point inside the frustum", Light(kLightPoint, false, false), 0, false, true, kDeferredLightCullBack, 144, 144, 16},
        {"point crossing the near plane", Light(kLightPoint, true, false), 0, false, false, kDeferredLightCullFront, 128, 128, 0xFF},
        {"point crossing both planes", Light(kLightPoint, true, true), 0, true, false, kDeferredLightCullBack, 128, 128, 0xFF},
        {"spot mixed with subtractive lighting", Light(kLightSpot, false, false, 1), 0, false, false, kDeferredLightCullBack, 192, 192, 0xFF},
        {"directional", Light(kLightDirectional, false, false), 0, true, false, kDeferredLightCullBack, 128, 128, 0xFF},
        {"an excluded layer's bit", Light(kLightDirectional, false, false), 1u << 2, true, false, kDeferredLightCullBack, 128, 128 | 4, 0xFF},
    };
    for (const auto& c : cases)
    {
        // HDR stays on for the whole table because it affects only the blend factors. For the
        // point light inside the frustum the reference is 128 | 16 = 144, and the read mask equals
        // it as no layer is excluded. The subtractive spot gets 128 | 64 = 192 and, having a
        // nonzero bake state, no mark pass, so its write mask keeps the default 0xFF.
        const DeferredLightDrawPlan plan = PlanDeferredLight(c.light, c.excluded, true);
        EXPECT_EQ(plan.quad, c.quad) << c.what;
        EXPECT_EQ(plan.markPass, c.mark) << c.what;
        EXPECT_EQ(plan.cull, c.cull) << c.what;
        EXPECT_EQ(plan.stencilReference, c.reference) << c.what;
        EXPECT_EQ(plan.stencilReadMask, c.readMask) << c.what;
        EXPECT_EQ(plan.stencilWriteMask, c.writeMask) << c.what;
        EXPECT_EQ(plan.stencilZeroes, c.mark) << c.what;
    }
    // A pixel of the excluded layer carries bit 2, so its stencil differs from the
    // reference under the read mask and the light leaves it.
    const DeferredLightDrawPlan excluded = PlanDeferredLight(Light(kLightDirectional, false, false), 1u << 2, true);
    // The read mask is 128 | 4 = 132: the excluded pixel gives 132 against a reference of 128 and
    // is rejected, while a plain G-buffer pixel gives 128 and passes.
    EXPECT_NE((128u | 4u) & excluded.stencilReadMask, excluded.stencilReference & excluded.stencilReadMask);
    EXPECT_EQ(128u & excluded.stencilReadMask, excluded.stencilReference & excluded.stencilReadMask);
}

TEST(DeferredLightStates, LDRMultipliesIntoTheLightBufferAndHDRAdds)
{
    // Factors 2 and 0 give source times destination, so 0.5 over 0.5 becomes 0.25; factors 1 and 1
    // add them to 1.0.
    const DeferredLightDrawPlan ldr = PlanDeferredLight(Light(kLightPoint, false, false), 0, false);
    const DeferredLightDrawPlan hdr = PlanDeferredLight(Light(kLightPoint, false, false), 0, true);
    EXPECT_EQ(ldr.srcBlend, 2);
    EXPECT_EQ(ldr.dstBlend, 0);
    EXPECT_EQ(hdr.srcBlend, 1);
    EXPECT_EQ(hdr.dstBlend, 1);
}

// The descriptors the device is given for the near-plane cases and the mark pass.
TEST(DeferredLightStates, TheDeviceStatesFollowThePlan)
{
    const struct
    {
        const char* what;
        ActiveLight light;
        uint32_t excluded;
        int32_t cull;
        uint8_t depthFunc;
        uint8_t stencilOp;
        uint8_t markFunc;
    } cases[] = {
        {"camera inside a point light", Light(kLightPoint, true, false), 0, 1, 5, 0, 8},
        {"a volume after its mark pass", Light(kLightPoint, false, false), 0, 2, 4, 1, 8},
        {"a mark pass beside excluded layers", Light(kLightSpot, false, false), 4, 2, 4, 1, 6},
    };
    for (const auto& c : cases)
    {
        // LDR serves every case here, since the descriptors take nothing from the blend factors.
        const DeferredLightDrawPlan plan = PlanDeferredLight(c.light, c.excluded, false);
        const DeferredLightDeviceStates states = DescribeDeferredLightStates(plan);
        EXPECT_EQ(states.raster.cullMode, c.cull) << c.what;
        EXPECT_EQ(states.depth.depthFunc, c.depthFunc) << c.what;
        EXPECT_FALSE(states.depth.depthWrite) << c.what;
        EXPECT_EQ(states.stencil.stencilFuncFront, 3) << c.what;
        EXPECT_EQ(states.stencil.stencilPassOpFront, c.stencilOp) << c.what;
        // One front and one back operation stand for all six, which are assigned from the same
        // value.
        EXPECT_EQ(states.stencil.stencilZFailOpBack, c.stencilOp) << c.what;
        EXPECT_EQ(states.stencil.readMask, plan.stencilReadMask) << c.what;
        // The mark states are filled in whether or not the plan asks for a mark pass, so they are
        // also checked for the light the camera is inside.
        EXPECT_EQ(states.markStencil.stencilFuncFront, c.markFunc) << c.what;
        EXPECT_EQ(states.markStencil.stencilZFailOpFront, 5) << c.what;
        EXPECT_EQ(states.markStencil.writeMask, 16) << c.what;
        EXPECT_EQ(states.markRaster.cullMode, 0) << c.what;
        EXPECT_EQ(states.markBlend.renderTarget[0].writeMask, 0) << c.what;
        // Only target 0 has its colour writes turned off; the next target keeps the descriptor's
        // default mask of 15.
        EXPECT_EQ(states.markBlend.renderTarget[1].writeMask, 15) << c.what;
    }
}

TEST(DeferredLightStates, HardShadowQualityLowersSoftShadows)
{
    // Quality 1 turns only type 2 into 1, and quality 0 turns every type into 0. The last row
    // shows that full quality does not give shadows to a light that has none.
    const struct
    {
        int32_t light, quality, expected;
    } cases[] = {{2, 2, 2}, {2, 1, 1}, {1, 1, 1}, {2, 0, 0}, {0, 2, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(DeferredLightShadowType(c.light, c.quality), c.expected) << c.light << " " << c.quality;
}
} // namespace
