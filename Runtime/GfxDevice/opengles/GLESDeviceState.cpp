/*
 * Puts textures, samplers, shader programs and reset states into effect through the GL layer,
 * using the record in GLESDeviceState to skip texture and sampler calls that would change nothing.
 * SetTextureGLES compares its arguments with the unit table, and ForgetTextureGLES spoils matching
 * entries so that the next set binds again. ResetDeviceStateGLES empties the table and then runs
 * InvalidateDeviceStateGLES, which re-synchronises the layer before it points the record at the
 * default states. Sampler objects are made on demand and survive such a reset.
 */
#include "Runtime/GfxDevice/opengles/GLESDeviceState.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The word packs two bits each for filter, wrap S, wrap T and wrap R, from the lowest up. Word 21
// gives filter 1 (linear), S 1 and T 1 (clamp to edge) and R 0 (repeat).
GLuint CreateSamplerForWord(ApiLayerGLES& api, int32_t word)
{
    static const GLenum kWraps[4] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT, GL_MIRRORED_REPEAT};
    static const GLenum kMinFilters[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
    static const GLenum kMagFilters[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
    // Two bits can hold 3, but the filter tables have three entries, so 3 is treated as 2.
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
    // A word outside the cache range binds sampler 0, which puts the texture's own parameters back
    // in force.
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
    // With a count of 2, setting unit 5 raises the count to 6 and binds without comparing. Units 2
    // to 4 still hold the unknown name, so their first texture binds too.
    if (unit >= state.unitCount)
        state.unitCount = unit + 1;
    else if (entry.texture == texture)
        return;
    api.BindTexture(texture, target);
    entry.texture = texture;
    entry.target = target;
}

// GL may give a deleted name to a new texture; a stale entry would then make the new one look
// already bound.
void ForgetTextureGLES(GLESDeviceState& state, GLuint texture)
{
    const int count = std::min(GetGraphicsCapsGLES().maxTextureUnits, kGLESDeviceTextureUnits);
    for (int i = 0; i < count; ++i)
    {
        if (state.units[i].texture != texture)
            continue;
        // Zero would not do as the marker, since binding texture 0 is a valid request.
        state.units[i].texture = 0xFFFFFFFFu;
        state.units[i].samplerWord = -1;
        state.units[i].target = 0;
    }
}

void SetShaderProgramGLES(ApiLayerGLES& api, GLESDeviceState& state, GLuint program, bool hasTessellation, int patchVertices, uint32_t clipMask)
{
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    // Drivers that ignore a rebind of the current program see it unbound first. The
    // layer's cache skips binding a current program again but keeps the tessellation flag.
    if (program == api.GetCurrentProgram() && gles.rebindSameProgram)
        api.UseProgram(0, hasTessellation);
    api.UseProgram(program, hasTessellation);
    if (hasTessellation && (gles.shaderFeatures & kGLESFeatureTessellation) != 0)
        api.SetPatchVertices(patchVertices);
    api.SetClipDistances(clipMask);
    // Uniform values belong to a program, so matrices sent to the previous one do not carry over.
    state.matricesDirty = true;
}

void InvalidateDeviceStateGLES(ApiLayerGLES& api, GfxDevice& device, GLESDeviceState& state, const GLESContextRecord& context)
{
    api.ResetState(context);
    if (state.defaultDepthState == nullptr)
    {
        GfxDepthState depth;
        depth.depthWrite = false;
        depth.depthFunc = 0; // always
        state.defaultDepthState = device.CreateDepthState(depth);
    }
    state.currentDepth = state.defaultDepthState;
    // The descriptors' defaults are the reset states: no blending with all colours
    // written, stencil off with masks 255, always and keep, back faces culled.
    state.currentBlend = device.CreateBlendState(GfxBlendState());
    state.currentStencil = device.CreateStencilState(GfxStencilState());
    state.currentRaster = device.CreateRasterState(GfxRasterState());
    state.requestedRaster = state.currentRaster;
}

void ResetDeviceStateGLES(ApiLayerGLES& api, GfxDevice& device, GLESDeviceState& state, const GLESContextRecord& context)
{
    // Must be emptied, or a texture recorded before the reset would be skipped although the
    // context no longer has it bound.
    state.ResetTextureUnits();
    state.stencilRef = 0;
    InvalidateDeviceStateGLES(api, device, state, context);
}
