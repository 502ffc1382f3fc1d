/*
 * Defines the ordered list of context levels, with range checks that split it into GLES and
 * desktop GL, and the signatures through which extra entry points are called. Level comparisons
 * rely on the numeric order, so a new level must go into its own family's run and the range checks
 * must follow.
 */
#pragma once
// Context levels of the GLES backend and the function pointer types of the entry
// points that the GLES headers do not declare (desktop-only and vendor forms).

#include <cstdint>

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

enum GLContextLevel : int
{
    kGLContextLevelNone = 0,
    kGLContextLevelES20 = 1,
    kGLContextLevelES30 = 2,
    kGLContextLevelES31 = 3,
    kGLContextLevelES31AEP = 4,
    kGLContextLevelGL32 = 5,
    kGLContextLevelGL33 = 6,
    kGLContextLevelGL40 = 7,
    kGLContextLevelGL41 = 8,
    kGLContextLevelGL42 = 9,
    kGLContextLevelGL43 = 10,
    kGLContextLevelGL44 = 11,
    kGLContextLevelGL45 = 12,
    // One past the last level, usable as an array size but not as a level; both range checks
    // reject it, as they do None.
    kGLContextLevelCount = 13
};

// Looked up by level through GetContextLevelInfo, whose result needs a null check when the level
// may be None or out of range.
struct GLContextLevelInfo
{
    int major;
    int minor;
    uint32_t shaderFeatures;
};
// Null for levels outside 1..12.
const GLContextLevelInfo* GetContextLevelInfo(int level);
// Covers 1 to 4, so the AEP level counts as GLES.
inline bool IsGLESLevel(int level) { return level >= kGLContextLevelES20 && level <= kGLContextLevelES31AEP; }
inline bool IsDesktopGLLevel(int level) { return level >= kGLContextLevelGL32 && level <= kGLContextLevelGL45; }

// Each feature is a single distinct bit, so several can be combined in one mask.
inline constexpr uint32_t kGLESFeatureInstancing = 0x800;
inline constexpr uint32_t kGLESFeatureCompute = 0x4000;
inline constexpr uint32_t kGLESFeatureTessellation = 0x20000;

extern "C" {
// The signatures must match the driver's exactly, calling convention included, because calls
// through a loaded pointer get no further type check.
typedef void(GL_APIENTRYP PFNGLFRAMEBUFFERTEXTURE3DPROC)(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level, GLint zoffset);
typedef void(GL_APIENTRYP PFNGLTEXIMAGE2DMULTISAMPLEPROC)(GLenum target, GLsizei samples, GLenum internalformat, GLsizei width, GLsizei height, GLboolean fixedsamplelocations);
typedef void(GL_APIENTRYP PFNGLGETQUERYOBJECTUI64VPROC)(GLuint id, GLenum pname, GLuint64* params);
typedef void(GL_APIENTRYP PFNGLDRAWBUFFERPROC)(GLenum buf);
typedef void(GL_APIENTRYP PFNGLPOLYGONMODEPROC)(GLenum face, GLenum mode);
// Takes a double, unlike the float variant glClearDepthf in OpenGL ES, so the two pointers are not
// interchangeable.
typedef void(GL_APIENTRYP PFNGLCLEARDEPTHPROC)(double depth);
typedef void(GL_APIENTRYP PFNGLGETTEXTUREPARAMETERIVPROC)(GLuint texture, GLenum pname, GLint* params);
typedef void(GL_APIENTRYP PFNGLGETTEXTURELEVELPARAMETERIVPROC)(GLuint texture, GLint level, GLenum pname, GLint* params);
typedef void(GL_APIENTRYP PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEPROC)(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level, GLsizei samples);
typedef void*(GL_APIENTRYP PFNGLMAPBUFFERPROC)(GLenum target, GLenum access);
typedef void(GL_APIENTRYP PFNGLTEXPAGECOMMITMENTPROC)(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLsizei width, GLsizei height, GLsizei depth, GLboolean commit);
typedef void(GL_APIENTRYP PFNGLTEXTUREVIEWPROC)(GLuint texture, GLenum target, GLuint origtexture, GLenum internalformat, GLuint minlevel, GLuint numlevels, GLuint minlayer, GLuint numlayers);
}
