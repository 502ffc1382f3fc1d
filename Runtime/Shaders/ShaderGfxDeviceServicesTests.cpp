/*
 * Checks that, once the shader hooks are installed, names met by the device layer get the same ids
 * as the property name registry gives.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderGfxDeviceServices.h"

namespace
{
class ShaderGfxDeviceServicesTest : public ::testing::Test
{
protected:
    void SetUp() override { InstallShaderGfxDeviceServices(); }
    void TearDown() override
    {
        // The hooks point into the registry, so they are removed before it is cleaned up.
        ResetGfxDeviceServices();
        FastPropertyName::CleanupRegistry();
    }
};
}

TEST_F(ShaderGfxDeviceServicesTest, ProgramParametersAndFramebufferInputsGetRealPropertyIds)
{
    GpuProgramParamSet parameters;
    GpuProgramParamSet::PropertyIdList dependencies;
    parameters.AddVectorParam("_Glow", 0, 0, 0, 4, -1, -1, &dependencies);
    parameters.AddTextureParam("_MainTex", 0, -1, false, 2, &dependencies);
    const int glow = GetPropertyNameID("_Glow");
    // Rules out -1, since two failed lookups would also compare equal below.
    ASSERT_NE(glow, -1);
    EXPECT_EQ(parameters.GetValueParams()[0].nameId, glow);
    EXPECT_EQ(parameters.GetTextureParams()[0].nameId, GetPropertyNameID("_MainTex"));
    // Each of the two parameters adds its own id to the list.
    EXPECT_EQ(dependencies.size(), 2u);
    EXPECT_STREQ(GetGfxDeviceServices().getPropertyName(glow), "_Glow");

    RecordingGfxDevice device;
    for (int i = 0; i < 8; ++i)
    {
        // Builds the expected names, "_NuvroFBInput0" to "_NuvroFBInput7".
        const std::string name = "_NuvroFBInput" + std::to_string(i);
        EXPECT_EQ(device.GetFramebufferInputPropertyID(i), GetPropertyNameID(name.c_str())) << name;
        EXPECT_NE(device.GetFramebufferInputPropertyID(i), -1);
    }
}
