#pragma once
// Draws a texture into the current viewport with one oversized triangle, optionally
// converting linear colour to sRGB in the shader.

#include <GLES3/gl32.h>

#include "Runtime/Utilities/CoreString.h"

class ApiLayerGLES;

// The blit shader texts for a context level; helper and colour expression by the flags.
core::string BuildBlitVertexShader(int level);
core::string BuildBlitFragmentShader(int level, bool srgbInShader, bool keepAlpha);

class TextureBlitterGLES
{
public:
    // Builds the program and geometry once; true when a program exists.
    bool Prepare(ApiLayerGLES& api, bool keepAlpha, int srgbMode);
    void Destroy(ApiLayerGLES& api);
    // Draws the GL texture with texture coordinates scaled and offset by (x, y, w, h).
    void BlitTexture(ApiLayerGLES& api, GLuint texture, const float uvOffsetAndScale[4]);

    GLuint GetProgram() const { return m_Program; }

private:
    GLuint m_Program = 0;
    GLuint m_VertexBuffer = 0;
    GLuint m_IndexBuffer = 0;
    GLuint m_Sampler = 0;
    GLint m_TextureLocation = -1;
    GLint m_UVLocation = -1;
};

// Levels of storage a texture gets: mips smaller than one block are not created.
int GetTextureStorageLevelCount(int mipCount, int blockSize, bool fullMipChain);
