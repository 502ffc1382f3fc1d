#include "Runtime/GfxDevice/opengles/GLESDeviceState.h"

#include <algorithm>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
GLuint CreateSamplerForWord(ApiLayerGLES& api, int32_t word)
{
    static const GLenum kWraps[4] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT, GL_MIRRORED_REPEAT};
    static const GLenum kMinFilters[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
    static const GLenum kMagFilters[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
    const int filter = std::min(word & 3, 2);
    GLuint sampler = 0;
    api.glGenSamplers(1, &sampler);
    api.glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(kMinFilters[filter]));
    api.glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GLint(kMagFilters[filter]));
    api.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(kWraps[(word >> 2) & 3]));
    api.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(kWraps[(word >> 4) & 3]));
    api.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GLint(kWraps[(word >> 6) & 3]));
    return sampler;
}
}

void GLESDeviceState::ResetTextureUnits()
{
    for (Unit& unit : units)
        unit = Unit();
    unitCount = 0;
    lastActiveUnit = -1;
}

void SetTextureGLES(ApiLayerGLES& api, GLESDeviceState& state, GLuint texture, GLenum target, int unit, int32_t samplerWord)
{
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    if (unit < 0 || unit >= std::min(gles.maxTextureUnits, kGLESDeviceTextureUnits))
    {
        ErrorString("OpenGL Error: Invalid texture unit!");
        return;
    }
    if (state.lastActiveUnit != unit)
    {
        api.ActiveTexture(unit);
        state.lastActiveUnit = unit;
    }
    GLESDeviceState::Unit& entry = state.units[unit];
    if (entry.samplerWord != samplerWord && (gles.shaderFeatures & kGLESFeatureCompute) != 0)
    {
        GLuint sampler = 0;
        if (samplerWord >= 0 && samplerWord < kGLESSamplerCacheSize)
        {
            if (state.samplers[samplerWord] == 0)
                state.samplers[samplerWord] = CreateSamplerForWord(api, samplerWord);
            sampler = state.samplers[samplerWord];
        }
        api.glBindSampler(GLuint(unit), sampler);
        entry.samplerWord = samplerWord;
    }
    if (unit >= state.unitCount)
        state.unitCount = unit + 1;
    else if (entry.texture == texture)
        return;
    api.BindTexture(texture, target);
    entry.texture = texture;
    entry.target = target;
}

void ForgetTextureGLES(GLESDeviceState& state, GLuint texture)
{
    const int count = std::min(GetGraphicsCapsGLES().maxTextureUnits, kGLESDeviceTextureUnits);
    for (int i = 0; i < count; ++i)
    {
        if (state.units[i].texture != texture)
            continue;
        state.units[i].texture = 0xFFFFFFFFu;
        state.units[i].samplerWord = -1;
        state.units[i].target = 0;
    }
}
