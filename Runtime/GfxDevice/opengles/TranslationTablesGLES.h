#pragma once
// Engine codes to GL values: graphics formats, texture dimensions and targets, vertex
// formats, sampler settings. Filled once per layer for the context level and the
// capabilities found, read-only afterwards.

#include <cstdint>
#include <map>

#include "Runtime/GfxDevice/opengles/ApiGLESTypes.h"

struct GraphicsCapsGLES;

inline constexpr int kGLESGraphicsFormatCount = 147;
inline constexpr int kGLESVertexFormatCount = 13;

// Texture dimensions of the engine.
enum GLESTextureDimension : int
{
    kGLESTexDim2D = 2,
    kGLESTexDim3D = 3,
    kGLESTexDimCube = 4,
    kGLESTexDim2DArray = 5,
    kGLESTexDimCubeArray = 6,
    kGLESTexDimBuffer = 7,
};

struct GLESFormatRow
{
    GLenum internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
    uint32_t flags = 0; // bit 0: created with immutable storage
};
inline constexpr uint32_t kGLESFormatFlagStorage = 1;

struct GLESVertexFormatRow
{
    GLenum type = 0;
    uint32_t flags = 0; // kGLESVertexFormatInteger, kGLESVertexFormatNormalized
};
inline constexpr uint32_t kGLESVertexFormatInteger = 1;
inline constexpr uint32_t kGLESVertexFormatNormalized = 2;

class TranslationTablesGLES
{
public:
    void Fill(const GraphicsCapsGLES& gles, GLContextLevel level);

    GLenum framebufferTarget[2] = {GL_FRAMEBUFFER, GL_FRAMEBUFFER};
    std::map<GLenum, int> extraTargetDimensions;
    std::map<GLenum, int> samplerTypeDimensions;
    GLESFormatRow formats[kGLESGraphicsFormatCount];
    GLESVertexFormatRow vertexFormats[kGLESVertexFormatCount];

    const GLESFormatRow& Format(int format) const;
    int DimensionOfTarget(GLenum target) const;
    int DimensionOfSamplerType(GLenum type) const;
    static bool IsMultisampleSamplerType(GLenum type) { return type == GL_SAMPLER_2D_MULTISAMPLE; }
    int FormatOfInternalFormat(GLenum internalFormat) const;
};

// The GL target of a texture dimension (2-7); GL_TEXTURE_2D for anything else.
GLenum GetGLTextureTargetOfDimension(int dimension);

// Compressed engine formats (96-140) and the side of their blocks; 1 for the others.
bool IsCompressedGLESFormat(int format);
int GetGLESFormatBlockSize(int format);
bool HasStencilGLESFormat(int format);

// Levels created for a request of `mipCount`: mips smaller than one block are dropped.
int ComputeTextureLevels(int format, int mipCount);

// Sampler translations (engine codes).
GLenum TranslateWrapMode(int wrap, GLenum target, bool hasMirrorClamp);
GLenum TranslateMagFilter(int filter);
GLenum TranslateMinFilter(int filter, bool hasMips, GLenum target);
GLenum TranslateSwizzle(int channel);
GLenum TranslateSRGBDecode(int code);

// What ApiLayerGLES::ApplySamplerState sets on a bound texture (engine codes).
struct GLESSamplerDesc
{
    int filter = 1;      // 0 point, 1 bilinear, 2 trilinear
    int wrapU = 0, wrapV = 0, wrapW = 0;
    int anisotropy = 0;
    float lodBias = 0.0f;
    bool hasMips = false;
    int compareMode = 1; // 0 compare against the reference (shadow sampling), 1 plain
};
