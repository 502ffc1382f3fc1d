/*
 * Serves render-target clears from the active subshader of the built-in clear shader. Both methods
 * look that subshader up afresh on each call and keep no state, so a changed active index takes
 * effect at the next call.
 */
#include "Runtime/Graphics/Builtin/BuiltinClearShader.h"

#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Asset/Shader.h"

namespace
{
constexpr uint32_t kNoClearChannels = 0xFFFFFFFFu;

// Sets the caller's shader pointer as well, because ApplyPass hands it on to the pass. Returns
// null without a shader, without its runtime form, or when the active index lies outside 0 to
// count - 1.
RuntimeSubShader* ActiveClearSubShader(Shader*& shader)
{
    shader = Shader::GetClearShader();
    RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->m_ActiveSubShader < 0 || runtime->m_ActiveSubShader >= runtime->GetSubShaderCount())
        return nullptr;
    return &runtime->GetSubShader(runtime->m_ActiveSubShader);
}
} // namespace

int BuiltinClearShader::GetPassCount()
{
    Shader* shader = nullptr;
    const RuntimeSubShader* subShader = ActiveClearSubShader(shader);
    return subShader != nullptr ? subShader->GetPassCount() : -1;
}

uint32_t BuiltinClearShader::ApplyPass(int pass, const ShaderPassContext& context)
{
    Shader* shader = nullptr;
    RuntimeSubShader* subShader = ActiveClearSubShader(shader);
    if (subShader == nullptr || pass < 0 || pass >= subShader->GetPassCount())
        return kNoClearChannels;
    // The clear shader has no material: its passes read only the context's values.
    return subShader->GetPass(pass).ApplyPass(-1, nullptr, context, shader);
}

BuiltinClearShader& GetBuiltinClearShader()
{
    static BuiltinClearShader s_ClearShader;
    return s_ClearShader;
}
