#pragma once
// The built-in clear shader ("Internal-Clear.shader") as render-target clears reach it:
// the passes of its active subshader, each applied with the clear's pass context.

#include "Runtime/Graphics/RenderTargetClear.h"

class BuiltinClearShader : public ClearShaderAccess
{
public:
    int GetPassCount() override;
    uint32_t ApplyPass(int pass, const ShaderPassContext& context) override;
};

BuiltinClearShader& GetBuiltinClearShader();
