/*
 * Checks that a quad clear reaches the built-in clear shader through the global clear-shader
 * access. The fixture installs that access on top of the shader test base, AddClearShader builds a
 * loaded shader with the wanted number of passes, and the test then counts the calls that the
 * device records.
 */
#include "Runtime/Graphics/Builtin/BuiltinClearShader.h"

#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Asset/RuntimeShaderTestSupport.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
class BuiltinClearShaderTest : public runtime_shader_test::RuntimeShaderTest
{
protected:
    void SetUp() override
    {
        RuntimeShaderTest::SetUp();
        SetClearShaderAccess(&GetBuiltinClearShader());
    }
    void TearDown() override
    {
        // Taken out before the base fixture goes, the reverse of SetUp, so that the global access
        // does not outlast the test that set it.
        SetClearShaderAccess(nullptr);
        RuntimeShaderTest::TearDown();
    }
    // The built-in clear shader with one subshader of that many passes, loaded.
    Shader* AddClearShader(int passCount)
    {
        Shader* error = AddBuiltinShader("Internal-ErrorShader.shader", "Hidden/InternalErrorShader");
        AddPass(error->GetParsedForm()->m_SubShaders.emplace_back(), "ERROR");
        Shader::GetErrorShader();
        Shader* clear = AddBuiltinShader("Internal-Clear.shader", "Hidden/Internal-Clear");
        SerializedSubShader& subShader = clear->GetParsedForm()->m_SubShaders.emplace_back();
        for (int pass = 0; pass < passCount; ++pass)
            AddPass(subShader, "CLEAR");
        clear->ApplyQualitySettings();
        clear->OnLoaded(0);
        return clear;
    }
};

TEST_F(BuiltinClearShaderTest, TheQuadClearAppliesThePassOfItsFlagsFromTheBuiltinShader)
{
    Shader* clear = AddClearShader(kClearShaderPassCount);
    ASSERT_EQ(Shader::GetClearShader(), clear);
    ASSERT_TRUE(clear->IsSupported());
    EXPECT_EQ(GetBuiltinClearShader().GetPassCount(), kClearShaderPassCount);
    ShaderPassContext context;
    // The index equals the pass count, one past the last pass, so ApplyPass returns before it
    // reaches a pass.
    EXPECT_EQ(GetBuiltinClearShader().ApplyPass(kClearShaderPassCount, context), 0xFFFFFFFFu) << "passes past the last are refused";

    context.stencilEnabled = 0;
    // Drops the calls recorded so far, so that the counts below belong to ClearWithQuad alone.
    m_Device.ClearCalls();
    ClearWithQuad(kClearDepth | kClearStencil, ColorRGBAf(1, 0, 0, 1), context);
    EXPECT_EQ(m_Device.CountCalls("SetShadersMainThread"), 1);
    EXPECT_EQ(m_Device.CountCalls("ImmediateBegin"), 1);
    EXPECT_EQ(m_Device.CountCalls("ImmediateVertex"), 4);
    EXPECT_EQ(context.stencilEnabled, 0) << "the context's stencil flag is taken back";
    // Program errors the device's stand-in programs raised are handled while the shaders live.
    Shader::HandleErrors();
}
} // namespace
