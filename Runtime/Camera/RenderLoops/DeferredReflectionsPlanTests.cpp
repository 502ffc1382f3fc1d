/*
 * Checks the drawing order on four probe keys and the shape flags on four boxes in front of one
 * fixed camera. Both functions are plain arithmetic, so no graphics device is set up.
 */
#include "Runtime/Camera/RenderLoops/DeferredReflectionsPlan.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST(DeferredReflectionsPlan, LessImportantFirstThenLargerBoxesFirst)
{
    dynamic_array<DeferredReflectionProbeKey> probes(kMemTempAlloc);
    // Importance 0 goes first: index 3 (squared size 12), then index 1 (3). Importance 1 follows:
    // index 2 (18), then index 0 (3).
    probes.push_back({1, Vector3f(1, 1, 1)});
    probes.push_back({0, Vector3f(1, 1, 1)});
    probes.push_back({1, Vector3f(4, 1, 1)});
    probes.push_back({0, Vector3f(2, 2, 2)});
    dynamic_array<uint32_t> order(kMemTempAlloc);
    SortReflectionProbesForDeferred(probes, order);
    EXPECT_EQ(std::vector<uint32_t>(order.begin(), order.end()), (std::vector<uint32_t>{3, 1, 2, 0}));
}

// A camera at the origin looking down +z with planes at 1 and 100.
TEST(DeferredReflectionsPlan, TheBoxIsAQuadAcrossTheWholeDepthAndMarkedWhollyInside)
{
    // The radius is extent plus blend, times the root of 3. The last case reaches from about 89.3
    // to 106.7: past the far limit of 99.9 but clear of the near plane, so all three flags are
    // false.
    const struct
    {
        const char* what;
        float centerZ, extent, blend;
        bool quad, mark, crossesNear;
    } cases[] = {
        {"wholly inside", 50, 5, 0, false, true, false},
        {"grown by its blend distance across the near plane", 8, 5, 3, false, false, true},
        {"spanning both planes", 50, 60, 0, true, false, true},
        {"beyond the far plane only", 98, 5, 0, false, false, false},
    };
    for (const auto& c : cases)
    {
        const DeferredReflectionProbeShape shape =
            ShapeDeferredReflectionProbe(Vector3f(0, 0, c.centerZ), Vector3f(c.extent, c.extent, c.extent), c.blend, Vector3f(0, 0, 0), Vector3f(0, 0, 1), 1, 100);
        EXPECT_EQ(shape.quad, c.quad) << c.what;
        EXPECT_EQ(shape.markPass, c.mark) << c.what;
        EXPECT_EQ(shape.crossesNear, c.crossesNear) << c.what;
        EXPECT_FLOAT_EQ(shape.boxMatrix.Get(0, 0), 2.0f * (c.extent + c.blend)) << c.what;
        EXPECT_FLOAT_EQ(shape.boxMatrix.Get(2, 3), c.centerZ) << c.what;
    }
    EXPECT_FLOAT_EQ(ShapeDeferredReflectionProbe(Vector3f(0, 0, 50), Vector3f(1, 1, 1), 0, Vector3f(0, 0, 0), Vector3f(0, 0, 1), 1, 100).blendDistance, 0.001f);
    EXPECT_FALSE(CompositesDeferredReflections(1));
    EXPECT_TRUE(CompositesDeferredReflections(2));
}
} // namespace
