#pragma once
// What one frame of the engine drew on the OpenGL ES device, kept as plain data so that a
// plain GLES program can draw it again: the clears, blits and draws in their order, each
// draw with the state GL held at its call (framebuffer, viewport, blend, depth, cull,
// stencil, the program, its uniform values, the textures on its samplers, its uniform
// blocks' bytes and its vertex input), and the objects they use (buffers' bytes as they
// were at the draw, the programs' shader texts, the textures' sizes, formats and pixels,
// the framebuffers' attachments).
//
// The recorder wraps the device's GL entry points: the shader entry points from before the
// first program is built (so that the texts are known though the device detaches its
// shaders after linking), the draw, clear and blit entry points for one frame. At each call
// it asks GL for the state with plain queries; the objects' contents are read afterwards in
// a context that shares the device's objects, so that nothing of the device's own context
// changes.

#include <cstdint>
#include <string>
#include <vector>

#include <GLES3/gl32.h>

class ApiLayerGLES;

namespace showcase
{
struct CapturedBuffer
{
    std::vector<uint8_t> bytes;
};

struct CapturedTexture
{
    GLuint engineName = 0;
    GLenum target = GL_TEXTURE_2D;
    GLint width = 0, height = 0, levels = 1;
    GLenum internalFormat = GL_RGBA8;
    GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR, wrapS = GL_REPEAT, wrapT = GL_REPEAT, wrapR = GL_REPEAT;
    GLint compareMode = GL_NONE, compareFunc = GL_LEQUAL;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    // Drawn into during the frame: made alike, its pixels are the frame's own.
    bool renderTarget = false;
    // Level 0 as RGBA8, one block per face (one for a 2D texture); empty for render targets.
    std::vector<uint8_t> pixels[6];
};

struct CapturedRenderbuffer
{
    GLuint engineName = 0;
    GLint width = 0, height = 0, samples = 0;
    GLenum internalFormat = GL_RGBA8;
};

struct CapturedAttachment
{
    GLenum point = GL_NONE;
    // GL_TEXTURE or GL_RENDERBUFFER; the index into textures or renderbuffers.
    GLenum type = GL_NONE;
    int object = -1;
    GLint level = 0;
    GLenum face = GL_TEXTURE_2D;
};

struct CapturedFramebuffer
{
    GLuint engineName = 0;
    std::vector<CapturedAttachment> attachments;
};

struct CapturedProgram
{
    GLuint engineName = 0;
    std::string vertexText, fragmentText;
    std::vector<std::pair<GLuint, std::string>> attributeLocations;
    std::vector<std::pair<std::string, GLuint>> blockBindings;
};

struct CapturedUniform
{
    std::string name;
    GLenum type = GL_FLOAT;
    GLint count = 1;
    // Floats or ints by type, count times the type's components.
    std::vector<float> floats;
    std::vector<GLint> ints;
};

struct CapturedSampler
{
    GLint unit = 0;
    GLenum target = GL_TEXTURE_2D;
    int texture = -1;
};

struct CapturedBlock
{
    GLuint binding = 0;
    int buffer = -1;
};

struct CapturedAttribute
{
    GLuint location = 0;
    GLint size = 4;
    GLenum type = GL_FLOAT;
    bool normalized = false, integer = false;
    GLsizei stride = 0;
    GLuint divisor = 0;
    uintptr_t offset = 0;
    int buffer = -1;
};

struct CapturedState
{
    int framebuffer = -1;
    GLint viewport[4] = {};
    bool scissorTest = false;
    GLint scissor[4] = {};
    bool blend = false;
    GLint blendSourceRGB = GL_ONE, blendDestinationRGB = GL_ZERO, blendSourceAlpha = GL_ONE, blendDestinationAlpha = GL_ZERO;
    GLint blendEquationRGB = GL_FUNC_ADD, blendEquationAlpha = GL_FUNC_ADD;
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    bool depthTest = false;
    GLint depthFunc = GL_LESS;
    GLboolean depthMask = GL_TRUE;
    bool cull = false;
    GLint cullMode = GL_BACK, frontFace = GL_CCW;
    bool polygonOffset = false;
    GLfloat offsetFactor = 0.0f, offsetUnits = 0.0f;
    bool stencilTest = false;
    GLint stencilFunc = GL_ALWAYS, stencilReference = 0, stencilValueMask = -1, stencilWriteMask = -1;
    GLint stencilFail = GL_KEEP, stencilDepthFail = GL_KEEP, stencilPass = GL_KEEP;

    bool SameFixedState(const CapturedState& other) const;
};

enum class CommandKind
{
    kClear,
    kBlit,
    kDraw,
};

struct CapturedCommand
{
    CommandKind kind = CommandKind::kDraw;
    CapturedState state;
    // Clears.
    GLbitfield mask = 0;
    GLfloat clearColor[4] = {};
    GLfloat clearDepth = 1.0f;
    GLint clearStencil = 0;
    // Blits: state.framebuffer is the destination.
    int readFramebuffer = -1;
    GLint source[4] = {}, destination[4] = {};
    GLenum filter = GL_NEAREST;
    // Draws.
    int program = -1;
    std::vector<CapturedUniform> uniforms;
    std::vector<CapturedSampler> samplers;
    std::vector<CapturedBlock> blocks;
    std::vector<CapturedAttribute> attributes;
    int indexBuffer = -1;
    GLenum mode = GL_TRIANGLES;
    GLint first = 0;
    GLsizei count = 0;
    GLenum indexType = GL_UNSIGNED_SHORT;
    uintptr_t indexOffset = 0;
    GLsizei instances = 1;
    GLint baseVertex = 0;
};

struct CapturedFrame
{
    std::vector<CapturedCommand> commands;
    std::vector<CapturedBuffer> buffers;
    std::vector<CapturedTexture> textures;
    std::vector<CapturedRenderbuffer> renderbuffers;
    std::vector<CapturedFramebuffer> framebuffers;
    std::vector<CapturedProgram> programs;
    int drawCount = 0;
};

// Wraps the shader entry points of the device's layer, so that every program built after
// this keeps its texts. Once, before the device builds its first program.
void RecordShaderTexts(ApiLayerGLES& api);
// Wraps the draw, clear and blit entry points until EndFrameCapture.
void BeginFrameCapture(ApiLayerGLES& api);
// Restores the entry points, reads the objects' contents and hands the frame over. False
// with a reason when the frame used something the recorder does not keep.
bool EndFrameCapture(ApiLayerGLES& api, CapturedFrame& frame, std::string& error);
} // namespace showcase
