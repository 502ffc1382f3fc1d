/*
 * Checks InitMetalCaps against a test device whose feature sets, name, sample counts and protocol
 * methods can be changed. The first test runs a table of feature-set combinations, the second
 * varies the inputs and the runtime's methods, and the third reads the format usage masks. Each
 * calls InitMetalCaps afresh after changing the device or inputs, since the records are filled
 * only during that call.
 */
#include "Runtime/GfxDevice/metal/MetalCaps.h"
#include "Runtime/GfxDevice/metal/MetalTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

TEST_F(MetalTest, CapsFollowTheFeatureSetsTheDeviceSupports)
{
    // The rows mix sets that do not imply each other. Row four has family 3 v1 without family 2
    // v1, so it gets the 16384 size and depth resolve but still 4 render targets.
    struct Case
    {
        std::set<MTLFeatureSet> sets;
        int maxTextureSize, maxMRTs;
        bool memoryless, depthResolve, dropsMultisampleFlags;
        uint32_t shaderCaps;
    } cases[] = {
        {{}, 16384, 4, false, false, true, 0x10CFEB},
        {{MTLFeatureSet_iOS_GPUFamily1_v3}, 8192, 4, false, false, true, 0x10CFEB},
        {{MTLFeatureSet_iOS_GPUFamily1_v3, MTLFeatureSet_iOS_GPUFamily2_v1}, 8192, 8, false, false, true, 0x10CFFB},
        {{MTLFeatureSet_iOS_GPUFamily1_v3, MTLFeatureSet_iOS_GPUFamily3_v1}, 16384, 4, false, true, false, 0x10CFEB},
        {{MTLFeatureSet_iOS_GPUFamily2_v1, MTLFeatureSet_iOS_GPUFamily3_v1, MTLFeatureSet_iOS_GPUFamily3_v2}, 16384, 8, true, true, false, 0x13CFFB},
    };
    for (const Case& c : cases)
    {
        device->SetSupportedFeatureSets(c.sets);
        GraphicsCaps caps;
        MetalCaps metal;
        // Default inputs keep the system version and memory fixed, so only the feature sets differ
        // between rows.
        InitMetalCaps(*device, MetalCapsInputs{}, caps, metal);
        EXPECT_EQ(caps.maxTextureSize, c.maxTextureSize);
        EXPECT_EQ(caps.maxCubeMapSize, c.maxTextureSize);
        EXPECT_EQ(caps.maxMRTs, c.maxMRTs);
        EXPECT_EQ(caps.hasMemorylessSurfaces, c.memoryless);
        EXPECT_EQ(metal.hasMemorylessRenderTargets, c.memoryless);
        EXPECT_EQ(metal.hasDepthResolve, c.depthResolve);
        EXPECT_EQ(metal.dropMultisampleFlagsWhenUnbound, c.dropsMultisampleFlags);
        EXPECT_EQ(caps.shaderCaps, c.shaderCaps);
        EXPECT_TRUE(caps.hasComputeShaders);
    }
}

TEST_F(MetalTest, CapsNameTheDeviceAndReadTheSystemAndEnvironment)
{
    device->SetNameForTests("Apple Stand-in GPU");
    MetalCapsInputs inputs;
    inputs.physicalMemoryMB = 3000;
    // 9.3.0 lies between the thresholds: above 89999 for stage-input compute, below 100000 for
    // heaps and not below 80100 for the stencil rule.
    inputs.osVersion = 90300;
    inputs.wideColorGamutFirst = true;
    GraphicsCaps caps;
    MetalCaps metal;
    LogCapture capture;
    InitMetalCaps(*device, inputs, caps, metal);
    // Comparing the whole text also proves that nothing is printed about splitting while the
    // variable is null.
    EXPECT_EQ(capture.ConsoleText(), "Initializing Metal device caps: Apple Stand-in GPU\n");
    EXPECT_EQ(std::string(caps.rendererString.c_str()), "Apple Stand-in GPU");
    EXPECT_EQ(std::string(caps.vendorString.c_str()), "Apple");
    EXPECT_TRUE(metal.vendorApple);
    EXPECT_FALSE(metal.vendorNVIDIA);
    // 3000 rounds up to 4096, and a quarter of that is 1024.
    EXPECT_EQ(caps.videoMemoryMB, 1024.0f);
    EXPECT_FALSE(metal.isOS10OrLater);
    EXPECT_FALSE(metal.hasHeaps);
    EXPECT_TRUE(metal.hasStageInputCompute);
    EXPECT_FALSE(metal.stencilFacesFollowWinding);
    // 83 and 84 need family 3 v2 besides the gamut input; the test relies on the fixture's device
    // for that set.
    EXPECT_EQ(caps.defaultFormats[0], 83);
    EXPECT_EQ(caps.defaultFormats[1], 84);
    EXPECT_EQ(caps.defaultFormats[2], 48);
    EXPECT_FALSE(metal.commandBufferSplitting);

    // The splitting variable: absent prints nothing, present prints its reading.
    const std::pair<const char*, std::string> variables[] = {{"0", "Metal command buffer splitting enabled: 0"}, {"3", "Metal command buffer splitting enabled: 1"}};
    for (const auto& [value, printed] : variables)
    {
        LogCapture split;
        inputs.splittingVariable = value;
        InitMetalCaps(*device, inputs, caps, metal);
        EXPECT_NE(split.ConsoleText().find(printed), std::string::npos) << value;
        EXPECT_EQ(metal.commandBufferSplitting, std::string(value) != "0");
    }

    // The methods are looked up at each InitMetalCaps call, so removing them affects the next one.
    // The texture-view method stays, which is why hasTextureViews is still expected.
    MetalRemoveProtocolMethodForTests("MTLRenderCommandEncoder", "setVertexBufferOffset:atIndex:");
    MetalRemoveProtocolMethodForTests("MTLResource", "setLabel:");
    // 8.0.1, just under the 8.1.0 threshold of 80100.
    inputs.osVersion = 80001;
    InitMetalCaps(*device, inputs, caps, metal);
    EXPECT_FALSE(metal.hasSetVertexBufferOffset);
    EXPECT_FALSE(metal.hasDebugLabels);
    EXPECT_TRUE(metal.hasTextureViews);
    EXPECT_TRUE(metal.stencilFacesFollowWinding);
}

TEST_F(MetalTest, CapsMarkFormatUsageWithTheSupportedSampleCounts)
{
    // Of the counts asked about, 2, 4 and 8, only 4 is supported, so the multisample bits are
    // 0x400 alone.
    device->SetSupportedSampleCounts({1, 4});
    GraphicsCaps caps;
    MetalCaps metal;
    LogCapture quiet;
    InitMetalCaps(*device, MetalCapsInputs{}, caps, metal);
    // Full equality with 0x519 also requires bit 0x80 to stay clear, so the usage callback must
    // not have claimed these formats.
    for (int format : {0, 142, 143, 144, 145})
        EXPECT_EQ(caps.formatUsage[format], 0x400u | 0x119u) << format;
    EXPECT_EQ(caps.formatUsage[52] & 0x1E10u, 0u);
    for (int format : {32, 41, 42, 44})
        EXPECT_EQ(caps.formatUsage[format] & 0x10u, 0u) << format;
    EXPECT_EQ(caps.formatUsage[92] & 9u, 9u);
}
