#pragma once
// Draws a texture into the current viewport with one oversized triangle, optionally
// converting linear colour to sRGB in the shader.

#include <GLES3/gl32.h>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/CoreString.h"

class ApiLayerGLES;
class GfxDevice;
struct GLESDeviceState;

// The blit shader texts for a context level; helper and colour expression by the flags.
core::string BuildBlitVertexShader(int level);
core::string BuildBlitFragmentShader(int level, bool srgbInShader, bool keepAlpha);

class TextureBlitterGLES
{
public:
    // Builds the program and geometry once; true when a program exists. sRGB mode 1
    // converts linear colour to sRGB: in the shader, or, where the device controls sRGB
    // decoding, by sampling the stored bytes through a sampler object of its own.
    bool Prepare(ApiLayerGLES& api, bool keepAlpha, int srgbMode);
    // Also makes the device state objects a blit draws with.
    bool Prepare(ApiLayerGLES& api, GfxDevice& device, bool keepAlpha, int srgbMode);
    void Destroy(ApiLayerGLES& api);
    // Draws the GL texture with texture coordinates scaled and offset by (x, y, w, h).
    void BlitTexture(ApiLayerGLES& api, GLuint texture, const float uvOffsetAndScale[4]);

    // Draws the texture the resource table holds for the id (a GLESTextureRecord) into
    // the current viewport, through the device's state objects. Ids beyond the table log
    // the resource message and draw nothing.
    void Blit(ApiLayerGLES& api, GfxDevice& device, GLESDeviceState& state, TextureID texture, const float uvOffsetAndScale[4]);
    void BlitFull(ApiLayerGLES& api, GfxDevice& device, GLESDeviceState& state, TextureID texture);
    // Copies a source rectangle of a texture of the given size into the destination
    // rectangle; the device's viewport and scissor are restored afterwards.
    void BlitRect(ApiLayerGLES& api, GfxDevice& device, GLESDeviceState& state, int textureWidth, int textureHeight, TextureID texture,
        int sourceX, int sourceY, int sourceWidth, int sourceHeight, const RectInt& destination);

    GLuint GetProgram() const { return m_Program; }

private:
    GLuint m_Program = 0;
    GLuint m_VertexBuffer = 0;
    GLuint m_IndexBuffer = 0;
    GLuint m_Sampler = 0;
    GLint m_TextureLocation = -1;
    GLint m_UVLocation = -1;
    const DeviceDepthState* m_DepthState = nullptr;
    const DeviceStencilState* m_StencilState = nullptr;
    const DeviceBlendState* m_BlendState = nullptr;
    const DeviceRasterState* m_RasterState = nullptr;
};

// Levels of storage a texture gets: mips smaller than one block are not created.
int GetTextureStorageLevelCount(int mipCount, int blockSize, bool fullMipChain);
