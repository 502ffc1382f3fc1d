/*
 * Runs all four combinations of HDR and drawn lights through ChooseLegacyLightBuffer, and checks
 * the material pass too.
 */
#include "Runtime/Camera/RenderLoops/LegacyDeferredLightBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(LegacyDeferredLightBuffer, WithoutLightsASmallNeutralBufferStandsIn)
{
    const struct
    {
        bool hdr, lights;
        const char* name;
        int width;
        bool hdrFormat;
        float clear;
        int pass;
    } cases[] = {
        {false, false, "Fake Light Buffer", 16, false, 1.0f, 0},
        {true, false, "Fake Light Buffer", 16, false, 0.0f, 1},
        {false, true, "Light Buffer", -1, false, 1.0f, 0},
        {true, true, "Light Buffer", -1, true, 0.0f, 1},
    };
    // The second case is the one to watch: an HDR camera without lights gets no HDR format, yet
    // still clears to 0 and uses pass 1.
    for (const auto& c : cases)
    {
        const LegacyLightBufferDesc desc = ChooseLegacyLightBuffer(c.hdr, c.lights);
        EXPECT_EQ(std::string(desc.name), c.name) << c.hdr << c.lights;
        EXPECT_EQ(desc.width, c.width) << c.hdr << c.lights;
        // Both sizes are square, so the width column serves for the height.
        EXPECT_EQ(desc.height, c.width) << c.hdr << c.lights;
        EXPECT_EQ(desc.deviceHDRFormat, c.hdrFormat) << c.hdr << c.lights;
        EXPECT_EQ(desc.clear, c.clear) << c.hdr << c.lights;
        EXPECT_EQ(LegacyLightPass(c.hdr), c.pass);
    }
}
} // namespace
