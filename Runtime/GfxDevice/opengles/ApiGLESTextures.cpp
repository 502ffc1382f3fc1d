// Texture and sampler operations of ApiLayerGLES: creation, storage, uploads, copies,
// sampler parameters and target resolution. Engine codes are translated through the
// layer's tables; each operation that binds a texture puts the active unit's previous
// binding back, so the state cache stays exact.

#include <algorithm>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#ifndef GL_TEXTURE_LOD_BIAS
// Fallback for headers that lack this enum; ApplySamplerState uses it to set the LOD bias.
#define GL_TEXTURE_LOD_BIAS 0x8501
#endif
#ifndef GL_TEXTURE_TARGET
#define GL_TEXTURE_TARGET 0x1006
#endif

namespace
{
// Multisample targets take a sample count instead of a mip chain, and GL rejects sampler
// parameters on them, so callers branch on this before setting filters.
bool IsMultisampleTarget(GLenum target)
{
    return target == GL_TEXTURE_2D_MULTISAMPLE || target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
}

// Picks the dimensions whose images go through the 3D entry points, where depth is a slice or
// layer count. A plain cube map is not among them: it uses the 2D calls, once per face.
bool IsLayeredDimension(int dimension)
{
    return dimension == kGLESTexDim3D || dimension == kGLESTexDim2DArray || dimension == kGLESTexDimCubeArray;
}
}


// Only reserves a name. GL gives the texture its type at the first bind, which
// CreateTextureStorage performs through its binding scope.
GLuint ApiLayerGLES::GenTexture()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    return name;
}

// The caller owns the returned name and releases it through DeleteTexture.
GLuint ApiLayerGLES::CreateTexture(GLenum target, int format, int mipCount, int samples, int width, int height, int depth)
{
    const GLuint name = GenTexture();
    CreateTextureStorage(name, target, format, mipCount, samples, width, height, depth);
    return name;
}

// Allocates the texture without pixel data and returns the number of usable levels, which can be
// lower than mipCount. Formats flagged for storage get immutable storage in one call; the others
// get level 0 specified by hand and the rest from mipmap generation. Uploads must test the same
// format flag, because the two kinds of texture accept different calls.
int ApiLayerGLES::CreateTextureStorage(GLuint texture, GLenum target, int format, int mipCount, int samples, int width, int height, int depth)
{
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    const GLESFormatRow& row = m_Tables.Format(format);
    const int dimension = m_Tables.DimensionOfTarget(target);
    const int levels = ComputeTextureLevels(format, mipCount);
    // Some devices need the whole chain allocated even when its smallest levels go unused. A
    // 1024x1024 block-compressed texture with 11 mips may have 9 usable levels: storage then gets
    // 11 or 9, while the max level and the return value follow 9.
    const int storageLevels = gles.fullMipChainInStorage ? mipCount : levels;

    // Lives until the function returns, so the early returns below restore the unit's binding too.
    ApiLayerGLESTextureBindingScope scope(*this, texture, target);
    const bool multisampled = IsMultisampleTarget(target) && gles.hasMultisampleTextures;

    // Immutable storage cannot be allocated twice; GL raises an error on a second attempt. A
    // texture that already has it keeps its storage and its parameters, and only the level count
    // is reported.
    if (gles.canQueryTextureImmutability && glGetTexParameteriv != nullptr)
    {
        GLint immutable = 0;
        glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
        if (immutable == 1)
            return levels;
    }

    if (!multisampled)
    {
        // GL's default minification filter expects mipmaps, which would leave a single-level
        // texture incomplete and unsampleable. Nearest filtering is a neutral start until
        // ApplySamplerState runs.
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, mipCount > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        if (gles.hasTextureBaseLevel)
            glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
        // The last index is one less than the count: 9 usable levels give a max level of 8, which
        // keeps sampling away from levels that are allocated but not used.
        if (gles.hasTextureMaxLevel)
            glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, levels - 1);
    }

    // One storage call creates all levels, and for a cube map all six faces, so this path needs no
    // face loop and no mipmap generation.
    if (row.flags & kGLESFormatFlagStorage)
    {
        if (IsLayeredDimension(dimension))
        {
            if (multisampled)
                glTexStorage3DMultisample(target, samples, row.internalFormat, width, height, depth, GL_FALSE);
            else
                glTexStorage3D(target, storageLevels, row.internalFormat, width, height, depth);
        }
        else if (multisampled)
            glTexStorage2DMultisample(target, samples, row.internalFormat, width, height, GL_TRUE);
        else
            glTexStorage2D(target, storageLevels, row.internalFormat, width, height);
        return levels;
    }

    if (IsCompressedGLESFormat(format))
    {
        if (dimension == kGLESTexDimCube)
        {
            // The six face targets are consecutive enum values, so adding the face index to
            // positive X reaches each one.
            for (int face = 0; face < 6; ++face)
                glCompressedTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, row.internalFormat, width, height, 0, 0, nullptr);
        }
        else if (dimension == kGLESTexDim2D || dimension < 0)
            glCompressedTexImage2D(target, 0, row.internalFormat, width, height, 0, 0, nullptr);
        else if (glCompressedTexImage3D != nullptr)
            glCompressedTexImage3D(target, 0, row.internalFormat, width, height, depth, 0, 0, nullptr);
    }
    else
    {
        // OpenGL ES 2.0 requires the internal format of glTexImage2D to equal the unsized pixel
        // format; later levels take the sized one.
        const GLenum internalFormat = m_Level == kGLContextLevelES20 ? row.format : row.internalFormat;
        if (multisampled)
            glTexImage2DMultisample(target, samples, internalFormat, width, height, GL_TRUE);
        else if (dimension == kGLESTexDimCube)
        {
            for (int face = 0; face < 6; ++face)
                glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GLint(internalFormat), width, height, 0, row.format, row.type, nullptr);
        }
        else if (IsLayeredDimension(dimension))
            glTexImage3D(target, 0, GLint(internalFormat), width, height, depth, 0, row.format, row.type, nullptr);
        else
            glTexImage2D(target, 0, GLint(internalFormat), width, height, 0, row.format, row.type, nullptr);
    }
    // Only level 0 has been specified by now, so for a mipmapped texture this call is what defines
    // the smaller levels. External textures have no mip chain to generate.
    if (target != GL_TEXTURE_EXTERNAL_OES && mipCount >= 2)
        glGenerateMipmap(target);
    return levels;
}

// Works on whatever texture is bound to target, so the caller binds the new texture first. The
// tile size is written out even when the size is refused; sparseLevels is written only on success.
bool ApiLayerGLES::CreateSparseTexture(GLenum target, int levels, int format, int width, int height, int& tileWidth, int& tileHeight, int& sparseLevels)
{
    const GLESFormatRow& row = m_Tables.Format(format);
    GLint tile[2] = {0, 0};
    // Without the query entry point both tile sizes stay 0, and the check below then refuses any
    // non-zero size.
    if (glGetInternalformativ != nullptr)
    {
        glGetInternalformativ(target, row.internalFormat, GL_VIRTUAL_PAGE_SIZE_X_EXT, 1, &tile[0]);
        glGetInternalformativ(target, row.internalFormat, GL_VIRTUAL_PAGE_SIZE_Y_EXT, 1, &tile[1]);
    }
    tileWidth = tile[0];
    tileHeight = tile[1];
    // A tile size of -1 accepts any side, and 0 accepts only an empty one. Otherwise the side must
    // be a whole number of tiles: with 256, 1024 passes and 1000 fails with a remainder of 232.
    auto fits = [](int tileSize, int side) {
        if (tileSize == 0)
            return side == 0;
        return tileSize == -1 || side % tileSize == 0;
    };
    if (!fits(tileWidth, width) || !fits(tileHeight, height))
    {
        ErrorString(FormatString("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is %ix%i; trying to create texture of size %ix%i",
            tileWidth, tileHeight, width, height).c_str());
        return false;
    }
    // The sparse flag must be set before the storage call, since GL fixes this property once the
    // storage is immutable.
    glTexParameteri(target, GL_TEXTURE_SPARSE_EXT, 1);
    glTexStorage2D(target, levels, row.internalFormat, width, height);
    GLint sparse = 0;
    glGetTexParameteriv(target, GL_NUM_SPARSE_LEVELS_EXT, &sparse);
    sparseLevels = sparse;
    // Levels from sparseLevels on form the mip tail, which is not paged tile by tile, so it is
    // committed here at once. With 1024 wide and 3 sparse levels, the committed width is 1024 >> 3
    // = 128; the clamp keeps small sides at 1.
    if (sparseLevels < levels && glTexPageCommitment != nullptr)
        glTexPageCommitment(target, sparseLevels, 0, 0, 0, std::max(width >> sparseLevels, 1), std::max(height >> sparseLevels, 1), 1, GL_TRUE);
    return true;
}

// Offsets and sizes go to GL unchanged, so they have to respect the tile size that
// CreateSparseTexture reported. The target's current binding is used.
void ApiLayerGLES::CommitTexturePages(GLenum target, int level, int x, int y, int z, int width, int height, int depth, bool commit)
{
    if (glTexPageCommitment != nullptr)
        glTexPageCommitment(target, level, x, y, z, width, height, depth, commit ? GL_TRUE : GL_FALSE);
}

// The texture holds no pixels of its own: it reads the buffer's memory through the given format,
// so the buffer has to outlive its use.
void ApiLayerGLES::AttachTextureBuffer(GLuint texture, int format, GLuint buffer)
{
    if (glTexBuffer == nullptr)
        return;
    ApiLayerGLESTextureBindingScope scope(*this, texture, GL_TEXTURE_BUFFER);
    glTexBuffer(GL_TEXTURE_BUFFER, m_Tables.Format(format).internalFormat, buffer);
}

// Replaces one whole level of one face, slice or volume. faceOrSlice selects a cube face or the
// first array layer and is ignored for 2D and 3D textures.
void ApiLayerGLES::UploadTextureLevel(GLuint texture, GLenum target, int faceOrSlice, int format, int level, int width, int height, int depth, int imageSize, const void* data)
{
    const GLESFormatRow& row = m_Tables.Format(format);
    const int dimension = m_Tables.DimensionOfTarget(target);
    const bool compressed = IsCompressedGLESFormat(format);
    const bool array = dimension == kGLESTexDim2DArray || dimension == kGLESTexDimCubeArray;
    // Binding uses the cube map target, but image calls need the target of a single face, hence
    // the two variables.
    const GLenum target2D = dimension == kGLESTexDimCube ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + faceOrSlice) : target;
    ApiLayerGLESTextureBindingScope scope(*this, texture, target);

    // Immutable storage can only be filled through sub-image calls; respecifying a level with
    // glTexImage2D would fail.
    if (row.flags & kGLESFormatFlagStorage)
    {
        if (compressed)
        {
            if (array)
                glCompressedTexSubImage3D(target, level, 0, 0, faceOrSlice, width, height, depth, row.internalFormat, imageSize, data);
            else
                glCompressedTexSubImage2D(target2D, level, 0, 0, width, height, row.internalFormat, imageSize, data);
        }
        else if (dimension == kGLESTexDim3D)
            glTexSubImage3D(target, level, 0, 0, 0, width, height, depth, row.format, row.type, data);
        else if (array)
            glTexSubImage3D(target, level, 0, 0, faceOrSlice, width, height, depth, row.format, row.type, data);
        else
            glTexSubImage2D(target2D, level, 0, 0, width, height, row.format, row.type, data);
        return;
    }

    // Mutable textures have the level respecified, so it need not exist beforehand. The internal
    // format follows the same ES 2.0 rule as in CreateTextureStorage.
    const GLenum internalFormat = m_Level == kGLContextLevelES20 ? row.format : row.internalFormat;
    if (compressed)
    {
        // Arrays are the exception: one call covers some of the layers, and respecifying the level
        // would discard the others. The level must therefore already exist.
        if (array)
            glCompressedTexSubImage3D(target, level, 0, 0, faceOrSlice, width, height, depth, row.internalFormat, imageSize, data);
        else
            glCompressedTexImage2D(target2D, level, row.internalFormat, width, height, 0, imageSize, data);
    }
    else if (dimension == kGLESTexDim3D)
        glTexImage3D(target, level, GLint(internalFormat), width, height, depth, 0, row.format, row.type, data);
    else if (array)
        glTexSubImage3D(target, level, 0, 0, faceOrSlice, width, height, depth, row.format, row.type, data);
    else
        glTexImage2D(target2D, level, GLint(internalFormat), width, height, 0, row.format, row.type, data);
}

// Every path is a sub-image call, so the level must already be allocated. Compressed regions also
// have to start on block boundaries.
void ApiLayerGLES::UploadTextureRegion(GLuint texture, GLenum target, int format, int level, int x, int y, int z, int width, int height, int depth, int imageSize, const void* data)
{
    const GLESFormatRow& row = m_Tables.Format(format);
    ApiLayerGLESTextureBindingScope scope(*this, texture, target);
    if (IsCompressedGLESFormat(format))
        glCompressedTexSubImage2D(target, level, x, y, width, height, row.internalFormat, imageSize, data);
    else if (m_Tables.DimensionOfTarget(target) == kGLESTexDim3D)
        glTexSubImage3D(target, level, x, y, z, width, height, depth, row.format, row.type, data);
    else
        glTexSubImage2D(target, level, x, y, width, height, row.format, row.type, data);
}

// Copies between textures on the GPU by name, so no binding changes. Without the capability or the
// entry point nothing is copied and the caller is not told.
void ApiLayerGLES::CopyTextureRegion(GLuint source, GLenum sourceTarget, int sourceLevel, int sourceX, int sourceY, int sourceSlice,
    GLuint destination, GLenum destinationTarget, int destinationLevel, int destinationX, int destinationY, int destinationSlice,
    int width, int height, int sliceCount, int levelCount)
{
    if (!GetGraphicsCapsGLES().hasCopyImage || glCopyImageSubData == nullptr || sliceCount < 1)
        return;
    const bool destination3D = destinationTarget == GL_TEXTURE_3D;
    for (int slice = 0; slice < sliceCount; ++slice)
    {
        for (int level = 0; level < levelCount; ++level)
        {
            // Width and height describe the first level copied and halve from there, never below
            // 1: 64x32 is followed by 32x16.
            const int copyWidth = std::max(width >> level, 1);
            const int copyHeight = std::max(height >> level, 1);
            const int copyDepth = destination3D ? std::max(sliceCount >> level, 1) : 1;
            glCopyImageSubData(source, sourceTarget, sourceLevel + level, sourceX, sourceY, sourceSlice + slice,
                destination, destinationTarget, destinationLevel + level, destinationX, destinationY, destinationSlice + slice,
                copyWidth, copyHeight, copyDepth);
        }
    }
}

void ApiLayerGLES::GenerateMipmaps(GLuint texture, GLenum target)
{
    if (target == GL_TEXTURE_EXTERNAL_OES)
        return;
    ApiLayerGLESTextureBindingScope scope(*this, texture, target);
    glGenerateMipmap(target);
}

// Sets the parameters on the texture bound to target, so the caller must have bound it. Features
// the context lacks are skipped, because setting an unknown parameter raises a GL error.
void ApiLayerGLES::ApplySamplerState(GLenum target, const GLESSamplerDesc& desc, int srgbDecode)
{
    if (IsMultisampleTarget(target))
        return;
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GLint(TranslateWrapMode(desc.wrapU, target, gles.hasMirrorClampToEdge)));
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GLint(TranslateWrapMode(desc.wrapV, target, gles.hasMirrorClampToEdge)));
    if (gles.hasTexture3DWrap)
        glTexParameteri(target, GL_TEXTURE_WRAP_R, GLint(TranslateWrapMode(desc.wrapW, target, gles.hasMirrorClampToEdge)));
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GLint(TranslateMinFilter(desc.filter, desc.hasMips, target)));
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GLint(TranslateMagFilter(desc.filter)));
    // The request is capped at the device limit: 16 requested on a device limited to 8 gives 8.
    if (desc.anisotropy > 0 && gles.maxAnisotropy > 1)
        glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(gles.maxAnisotropy, desc.anisotropy));
    if (gles.hasLodBias && glTexParameterf != nullptr)
        glTexParameterf(target, GL_TEXTURE_LOD_BIAS, desc.lodBias);
    if (gles.hasShadowSamplers)
    {
        // Mode 0 turns depth comparison on and mode 1 turns it off; any other value leaves the
        // texture's current setting alone.
        if (desc.compareMode == 0)
        {
            glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        else if (desc.compareMode == 1)
            glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    }
    if (gles.hasSRGBDecode)
        glTexParameteri(target, GL_TEXTURE_SRGB_DECODE_EXT, GLint(TranslateSRGBDecode(srgbDecode)));
}

void ApiLayerGLES::SetTextureSwizzle(GLenum target, int r, int g, int b, int a)
{
    const GLint swizzle[4] = {GLint(TranslateSwizzle(r)), GLint(TranslateSwizzle(g)), GLint(TranslateSwizzle(b)), GLint(TranslateSwizzle(a))};
    // OpenGL ES has no single parameter for all four channels, so each is set on its own.
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
}

// The target only steers the translation of wrap and filter codes; a sampler object is not tied to
// one. Comparison mode and LOD bias keep their GL defaults.
GLuint ApiLayerGLES::CreateSampler(GLenum target, int filter, int wrapU, int wrapV, int wrapW, int anisotropy, bool keepSRGBDecode)
{
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(TranslateWrapMode(wrapU, target, gles.hasMirrorClampToEdge)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(TranslateWrapMode(wrapV, target, gles.hasMirrorClampToEdge)));
    if (gles.hasTexture3DWrap)
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GLint(TranslateWrapMode(wrapW, target, gles.hasMirrorClampToEdge)));
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(TranslateMinFilter(filter, false, target)));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GLint(TranslateMagFilter(filter)));
    if (anisotropy > 0 && gles.maxAnisotropy > 1)
        glSamplerParameteri(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(gles.maxAnisotropy, anisotropy));
    // A new sampler decodes sRGB by default, so only the opposite choice needs a call.
    if (!keepSRGBDecode && gles.hasSRGBDecode)
        glSamplerParameteri(sampler, GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT);
    return sampler;
}

// Resetting the caller's variable makes a repeated delete harmless, since the unknown name is
// ignored like 0.
void ApiLayerGLES::DeleteSampler(GLuint& name)
{
    if (name == 0 || name == kGLESUnknownName)
        return;
    glDeleteSamplers(1, &name);
    name = kGLESUnknownName;
}

void ApiLayerGLES::DeleteTexture(GLuint& name)
{
    if (name == 0 || name == kGLESUnknownName)
        return;
    // The listener is told while the name still refers to a live texture.
    if (m_ObjectDeleted != nullptr)
        m_ObjectDeleted(m_ObjectDeletedUser, kGLESDeletedTexture, name);
    // GL may hand out a deleted name again. Clearing it from the cached units first keeps a later
    // texture with the same name from being taken as already bound.
    UnbindTextureEverywhere(name);
    glDeleteTextures(1, &name);
    name = kGLESUnknownName;
}

// The range test guards only the array of flags; an out-of-range dimension still goes to the
// lookup.
GLenum ApiLayerGLES::ResolveTextureTarget(int dimension, GLuint)
{
    // Every dimension has a single candidate target, so the first resolution settles on
    // the default target without probing.
    if (dimension >= 0 && dimension < 8)
        m_TargetResolved[dimension] = true;
    return GetGLTextureTargetOfDimension(dimension);
}
