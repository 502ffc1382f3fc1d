#pragma once
// The GLES device's own state on top of the layer's cache: the texture units it has set
// (texture, sampler word and target per unit) and the sampler objects made for sampler
// words. The device adds its other fields here.

#include <cstdint>

#include <GLES3/gl32.h>

class ApiLayerGLES;

inline constexpr int kGLESDeviceTextureUnits = 64;
inline constexpr int kGLESSamplerCacheSize = 512;

struct GLESDeviceState
{
    struct Unit
    {
        GLuint texture = 0xFFFFFFFFu;
        int32_t samplerWord = -1;
        GLenum target = 0;
    };
    Unit units[kGLESDeviceTextureUnits];
    int unitCount = 0;
    int lastActiveUnit = -1;
    GLuint samplers[kGLESSamplerCacheSize] = {};
    bool matricesDirty = false;

    void ResetTextureUnits();
};

// Binds a texture (and, with compute support, the sampler object of its sampler word) on a
// unit; a unit beyond the device's count logs an error and binds nothing.
void SetTextureGLES(ApiLayerGLES& api, GLESDeviceState& state, GLuint texture, GLenum target, int unit, int32_t samplerWord);
// Makes every unit holding the texture re-bind next time.
void ForgetTextureGLES(GLESDeviceState& state, GLuint texture);
