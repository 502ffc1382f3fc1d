/*
 * Records the GL work of one frame as data by putting wrappers into the device's table of entry
 * points. Shader wrappers go in first and remember the texts of programs as they are linked; the
 * draw, clear and blit wrappers go in for a single frame, copy the current GL state into a
 * command, then pass the call on. Objects are kept once and named by their index in the frame's
 * vectors, with maps from GL names to those indexes shared through file-level state. Texture
 * pixels and renderbuffer sizes are read when the capture ends, in a second context that shares
 * the device's objects. The direct gl calls here do not go through the table, so a wrapper's own
 * queries are not recorded.
 */
#include "Tools/Benchmarks/Player/ShowcaseCapture.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <map>
#include <unordered_map>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"

namespace showcase
{
namespace
{
// The device's own entry points while theirs are wrapped.
PFNGLSHADERSOURCEPROC s_ShaderSource = nullptr;
PFNGLATTACHSHADERPROC s_AttachShader = nullptr;
PFNGLBINDATTRIBLOCATIONPROC s_BindAttribLocation = nullptr;
PFNGLLINKPROGRAMPROC s_LinkProgram = nullptr;
PFNGLDRAWARRAYSPROC s_DrawArrays = nullptr;
PFNGLDRAWELEMENTSPROC s_DrawElements = nullptr;
PFNGLDRAWARRAYSINSTANCEDPROC s_DrawArraysInstanced = nullptr;
PFNGLDRAWELEMENTSINSTANCEDPROC s_DrawElementsInstanced = nullptr;
PFNGLDRAWELEMENTSBASEVERTEXPROC s_DrawElementsBaseVertex = nullptr;
PFNGLDRAWELEMENTSINSTANCEDBASEVERTEXPROC s_DrawElementsInstancedBaseVertex = nullptr;
PFNGLCLEARPROC s_Clear = nullptr;
PFNGLBLITFRAMEBUFFERPROC s_BlitFramebuffer = nullptr;
PFNGLDRAWARRAYSINDIRECTPROC s_DrawArraysIndirect = nullptr;
PFNGLDRAWELEMENTSINDIRECTPROC s_DrawElementsIndirect = nullptr;

// Keyed by GL name and filled while the shader wrappers are installed. Unlike the index maps
// below, they are not cleared by BeginFrameCapture, because programs are usually linked long
// before the frame that uses them.
std::unordered_map<GLuint, std::string> s_ShaderTexts;
std::unordered_map<GLuint, std::vector<GLuint>> s_ProgramShaders;
std::unordered_map<GLuint, std::vector<std::pair<GLuint, std::string>>> s_ProgramAttributes;
// The texts of each program as it was linked.
std::unordered_map<GLuint, std::pair<std::string, std::string>> s_LinkedTexts;

void GL_APIENTRY RecordShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths)
{
    std::string text;
    // A null lengths array or a negative length means the string ends at its terminator; otherwise
    // the length counts. With "abcd" and length 2, "ab" is appended. The pieces become one text,
    // which replaces the earlier one for this shader just as glShaderSource replaces the source.
    for (GLsizei i = 0; i < count; ++i)
        text.append(strings[i], lengths != nullptr && lengths[i] >= 0 ? size_t(lengths[i]) : std::strlen(strings[i]));
    s_ShaderTexts[shader] = text;
    s_ShaderSource(shader, count, strings, lengths);
}

void GL_APIENTRY RecordAttachShader(GLuint program, GLuint shader)
{
    // Only the name is noted here. The text is looked up at link time, so a source set after
    // attaching is still found.
    s_ProgramShaders[program].push_back(shader);
    s_AttachShader(program, shader);
}

void GL_APIENTRY RecordBindAttribLocation(GLuint program, GLuint index, const GLchar* name)
{
    // glBindAttribLocation takes effect at the next link, so the pairs are kept in call order for
    // KeepProgram to hand on with the program's texts.
    s_ProgramAttributes[program].emplace_back(index, name);
    s_BindAttribLocation(program, index, name);
}

// Copies the texts at the moment of linking, since the shader objects may be deleted or given
// other sources afterwards. Whatever is not a vertex shader is stored as the second text.
void GL_APIENTRY RecordLinkProgram(GLuint program)
{
    std::pair<std::string, std::string> texts;
    for (GLuint shader : s_ProgramShaders[program])
    {
        GLint stage = 0;
        glGetShaderiv(shader, GL_SHADER_TYPE, &stage);
        (stage == GL_VERTEX_SHADER ? texts.first : texts.second) = s_ShaderTexts[shader];
    }
    // Starts the list afresh, so that a later program given the same GL name does not inherit
    // these shaders. The texts for a link therefore come from the shaders attached since the
    // previous link of that name.
    s_ProgramShaders[program].clear();
    s_LinkedTexts[program] = texts;
    s_LinkProgram(program);
}

// The frame being recorded.
CapturedFrame* s_Frame = nullptr;
// A problem found while recording does not stop the frame: it is noted here, a later one replaces
// it, and a text that is not empty makes EndFrameCapture return false.
std::string s_Error;
// From the engine's GL name to the position in the matching vector of s_Frame. Positions are used
// rather than pointers because the vectors grow during the frame. The maps hold for one recording
// and must be cleared together with it.
std::map<GLuint, int> s_TextureIndex, s_RenderbufferIndex, s_FramebufferIndex, s_ProgramIndex;
// A buffer's bytes are kept once per distinct content.
std::map<std::pair<GLuint, uint64_t>, int> s_BufferIndex;

// Xors in each byte and then multiplies, wrapping at 64 bits, so the order of the bytes counts as
// well as their values. The size is mixed in at the end. For size 0 the pointer is not read, so an
// empty vector's data may be passed.
uint64_t HashBytes(const uint8_t* bytes, size_t size)
{
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash ^ size;
}

GLint Integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// The bytes [offset, offset + size) of a buffer, read through the copy-read binding, which
// is put back.
int KeepBuffer(GLuint name, GLintptr offset = 0, GLsizeiptr size = -1)
{
    // The query must come before the bind below, or the engine's own copy-read binding would be
    // lost and its later copies would use the wrong buffer.
    const GLint previous = Integer(GL_COPY_READ_BUFFER_BINDING);
    glBindBuffer(GL_COPY_READ_BUFFER, name);
    GLint64 whole = 0;
    glGetBufferParameteri64v(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &whole);
    // A negative size means up to the end of the buffer, and a range past the end is cut. In a
    // buffer of 100 bytes, offset 64 with size 48 would end at 112, so 36 bytes are read.
    if (size < 0 || offset + size > whole)
        size = GLsizeiptr(whole) - offset;
    std::vector<uint8_t> bytes(size_t(size > 0 ? size : 0));
    if (size > 0)
    {
        // When mapping fails, the bytes stay zero and the entry is still made, so callers get a
        // usable index while s_Error marks the capture as failed.
        const void* mapped = glMapBufferRange(GL_COPY_READ_BUFFER, offset, size, GL_MAP_READ_BIT);
        if (mapped != nullptr)
        {
            std::memcpy(bytes.data(), mapped, bytes.size());
            glUnmapBuffer(GL_COPY_READ_BUFFER);
        }
        else
            s_Error = "a buffer could not be read";
    }
    glBindBuffer(GL_COPY_READ_BUFFER, GLuint(previous));
    // The key pairs the name with the content, because a buffer may be rewritten between two
    // draws. A buffer used by three draws and changed before the third gives two entries: the
    // first two draws share one and the third gets its own.
    const auto key = std::make_pair(name, HashBytes(bytes.data(), bytes.size()));
    auto found = s_BufferIndex.find(key);
    if (found != s_BufferIndex.end())
        return found->second;
    s_Frame->buffers.push_back({std::move(bytes)});
    const int index = int(s_Frame->buffers.size()) - 1;
    s_BufferIndex[key] = index;
    return index;
}

// Notes just the name and target and leaves size, format and pixels for ReadTexture after the
// frame. The target given at the first use is the one kept for that name.
int KeepTexture(GLuint name, GLenum target)
{
    auto found = s_TextureIndex.find(name);
    if (found != s_TextureIndex.end())
        return found->second;
    CapturedTexture texture;
    texture.engineName = name;
    texture.target = target;
    s_Frame->textures.push_back(texture);
    const int index = int(s_Frame->textures.size()) - 1;
    s_TextureIndex[name] = index;
    return index;
}

// Works as KeepTexture does: the entry holds the name until ReadRenderbuffer fills in its size,
// format and sample count.
int KeepRenderbuffer(GLuint name)
{
    auto found = s_RenderbufferIndex.find(name);
    if (found != s_RenderbufferIndex.end())
        return found->second;
    CapturedRenderbuffer renderbuffer;
    renderbuffer.engineName = name;
    s_Frame->renderbuffers.push_back(renderbuffer);
    const int index = int(s_Frame->renderbuffers.size()) - 1;
    s_RenderbufferIndex[name] = index;
    return index;
}

// The framebuffer bound to `target` with its attachments; its textures become render targets.
int KeepFramebuffer(GLenum target)
{
    // Reading and drawing have separate bindings, and a blit uses both. The lookup goes by name,
    // so a framebuffer seen first as a draw target and then as a blit source yields the same
    // entry, with the attachments it had when first seen.
    const GLuint name = GLuint(Integer(target == GL_READ_FRAMEBUFFER ? GL_READ_FRAMEBUFFER_BINDING : GL_DRAW_FRAMEBUFFER_BINDING));
    auto found = s_FramebufferIndex.find(name);
    if (found != s_FramebufferIndex.end())
        return found->second;
    CapturedFramebuffer framebuffer;
    framebuffer.engineName = name;
    // Name 0 is the default framebuffer, which has no attached textures or renderbuffers to look
    // up. It is kept as an entry with an empty list.
    if (name != 0)
    {
        const GLenum points[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2, GL_COLOR_ATTACHMENT3, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        for (GLenum point : points)
        {
            GLint type = GL_NONE, object = 0;
            glGetFramebufferAttachmentParameteriv(target, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
            if (type == GL_NONE)
                continue;
            glGetFramebufferAttachmentParameteriv(target, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &object);
            CapturedAttachment attachment;
            attachment.point = point;
            attachment.type = GLenum(type);
            if (type == GL_TEXTURE)
            {
                // The face query gives 0 for a texture that is not a cube map, and the attachment
                // then uses GL_TEXTURE_2D. For a cube map the attachment keeps the face, while the
                // texture itself is kept under GL_TEXTURE_CUBE_MAP, the target it has to be bound
                // to.
                GLint level = 0, face = 0;
                glGetFramebufferAttachmentParameteriv(target, point, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, &level);
                glGetFramebufferAttachmentParameteriv(target, point, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE, &face);
                attachment.level = level;
                attachment.face = face != 0 ? GLenum(face) : GL_TEXTURE_2D;
                attachment.object = KeepTexture(GLuint(object), face != 0 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D);
                // Set through the index, so it also marks a texture that an earlier draw had
                // already kept as a sampled one. ReadTexture skips the pixels of marked textures.
                s_Frame->textures[size_t(attachment.object)].renderTarget = true;
            }
            else
                attachment.object = KeepRenderbuffer(GLuint(object));
            framebuffer.attachments.push_back(attachment);
        }
    }
    s_Frame->framebuffers.push_back(framebuffer);
    const int index = int(s_Frame->framebuffers.size()) - 1;
    s_FramebufferIndex[name] = index;
    return index;
}

// Reads the state that draws, clears and blits share; the wrappers call it before passing their
// call on. A field added here must also be compared in CapturedState::SameFixedState, or two
// differing states would count as equal.
void ReadFixedState(CapturedState& state)
{
    state.framebuffer = KeepFramebuffer(GL_DRAW_FRAMEBUFFER);
    glGetIntegerv(GL_VIEWPORT, state.viewport);
    state.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_SCISSOR_BOX, state.scissor);
    state.blend = glIsEnabled(GL_BLEND);
    state.blendSourceRGB = Integer(GL_BLEND_SRC_RGB);
    state.blendDestinationRGB = Integer(GL_BLEND_DST_RGB);
    state.blendSourceAlpha = Integer(GL_BLEND_SRC_ALPHA);
    state.blendDestinationAlpha = Integer(GL_BLEND_DST_ALPHA);
    state.blendEquationRGB = Integer(GL_BLEND_EQUATION_RGB);
    state.blendEquationAlpha = Integer(GL_BLEND_EQUATION_ALPHA);
    glGetBooleanv(GL_COLOR_WRITEMASK, state.colorMask);
    state.depthTest = glIsEnabled(GL_DEPTH_TEST);
    state.depthFunc = Integer(GL_DEPTH_FUNC);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &state.depthMask);
    state.cull = glIsEnabled(GL_CULL_FACE);
    state.cullMode = Integer(GL_CULL_FACE_MODE);
    state.frontFace = Integer(GL_FRONT_FACE);
    state.polygonOffset = glIsEnabled(GL_POLYGON_OFFSET_FILL);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &state.offsetFactor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &state.offsetUnits);
    state.stencilTest = glIsEnabled(GL_STENCIL_TEST);
    state.stencilFunc = Integer(GL_STENCIL_FUNC);
    state.stencilReference = Integer(GL_STENCIL_REF);
    state.stencilValueMask = Integer(GL_STENCIL_VALUE_MASK);
    state.stencilWriteMask = Integer(GL_STENCIL_WRITEMASK);
    state.stencilFail = Integer(GL_STENCIL_FAIL);
    state.stencilDepthFail = Integer(GL_STENCIL_PASS_DEPTH_FAIL);
    state.stencilPass = Integer(GL_STENCIL_PASS_DEPTH_PASS);
}

// How one element of a uniform is read back: the number of values, whether they are floats or
// integers, and for a sampler the texture target to look up. A samplerTarget of 0 means no
// sampler, and 0 components means a type that is not kept.
struct UniformShape
{
    int components;
    bool isFloat;
    GLenum samplerTarget;
};

// Matrices count as flat floats, so a GL_FLOAT_MAT3x4 gives 3 * 4 = 12. The largest results, 16
// floats and 4 integers, are the sizes of the arrays ReadProgramState reads into; a larger type
// added here needs larger arrays there.
UniformShape ShapeOf(GLenum type)
{
    switch (type)
    {
        case GL_FLOAT: return {1, true, 0};
        case GL_FLOAT_VEC2: return {2, true, 0};
        case GL_FLOAT_VEC3: return {3, true, 0};
        case GL_FLOAT_VEC4: return {4, true, 0};
        case GL_FLOAT_MAT2: return {4, true, 0};
        case GL_FLOAT_MAT3: return {9, true, 0};
        case GL_FLOAT_MAT4: return {16, true, 0};
        case GL_FLOAT_MAT2x3:
        case GL_FLOAT_MAT3x2: return {6, true, 0};
        case GL_FLOAT_MAT2x4:
        case GL_FLOAT_MAT4x2: return {8, true, 0};
        case GL_FLOAT_MAT3x4:
        case GL_FLOAT_MAT4x3: return {12, true, 0};
        case GL_INT:
        case GL_BOOL:
        case GL_UNSIGNED_INT: return {1, false, 0};
        case GL_INT_VEC2:
        case GL_BOOL_VEC2:
        case GL_UNSIGNED_INT_VEC2: return {2, false, 0};
        case GL_INT_VEC3:
        case GL_BOOL_VEC3:
        case GL_UNSIGNED_INT_VEC3: return {3, false, 0};
        case GL_INT_VEC4:
        case GL_BOOL_VEC4:
        case GL_UNSIGNED_INT_VEC4: return {4, false, 0};
        case GL_SAMPLER_2D:
        case GL_SAMPLER_2D_SHADOW:
        case GL_INT_SAMPLER_2D:
        case GL_UNSIGNED_INT_SAMPLER_2D: return {1, false, GL_TEXTURE_2D};
        case GL_SAMPLER_CUBE:
        case GL_SAMPLER_CUBE_SHADOW: return {1, false, GL_TEXTURE_CUBE_MAP};
        default: return {0, false, 0};
    }
}

// Returns the program's index in the frame, or -1 with s_Error set when the link did not pass
// through RecordLinkProgram. Block bindings are those in force at the program's first recorded
// draw.
int KeepProgram(GLuint name)
{
    auto found = s_ProgramIndex.find(name);
    if (found != s_ProgramIndex.end())
        return found->second;
    auto texts = s_LinkedTexts.find(name);
    if (texts == s_LinkedTexts.end())
    {
        s_Error = "a program was linked before its texts were recorded";
        return -1;
    }
    CapturedProgram program;
    program.engineName = name;
    program.vertexText = texts->second.first;
    program.fragmentText = texts->second.second;
    program.attributeLocations = s_ProgramAttributes[name];
    GLint blocks = 0;
    glGetProgramiv(name, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
    // Blocks are kept by name, since the index of a block is given out at link time and another
    // program built from the same texts may number them differently.
    for (GLint block = 0; block < blocks; ++block)
    {
        char blockName[256] = {};
        glGetActiveUniformBlockName(name, GLuint(block), sizeof(blockName), nullptr, blockName);
        GLint binding = 0;
        glGetActiveUniformBlockiv(name, GLuint(block), GL_UNIFORM_BLOCK_BINDING, &binding);
        program.blockBindings.emplace_back(blockName, GLuint(binding));
    }
    s_Frame->programs.push_back(program);
    const int index = int(s_Frame->programs.size()) - 1;
    s_ProgramIndex[name] = index;
    return index;
}

// Gathers what the current program reads: loose uniforms, the textures behind its samplers and the
// bytes behind its uniform blocks. Without a kept program it returns early, and s_Error already
// says why.
void ReadProgramState(CapturedCommand& command)
{
    const GLuint program = GLuint(Integer(GL_CURRENT_PROGRAM));
    command.program = KeepProgram(program);
    if (command.program < 0)
        return;
    GLint uniforms = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    // The sampler lookups below switch the active unit, because texture and sampler bindings are
    // queried for that unit. It is remembered here and put back after the loop, so the engine's
    // next texture bind lands on the unit it expects.
    const GLint activeUnit = Integer(GL_ACTIVE_TEXTURE);
    for (GLint i = 0; i < uniforms; ++i)
    {
        const GLuint index = GLuint(i);
        GLint block = -1;
        glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block);
        // A uniform inside a block has no value of its own to query; its bytes come with the
        // block's buffer range further down.
        if (block >= 0)
            continue;
        char name[256] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, index, sizeof(name), nullptr, &size, &type, name);
        // Built-in inputs have no location.
        if (std::strncmp(name, "gl_", 3) == 0)
            continue;
        const UniformShape shape = ShapeOf(type);
        if (shape.components == 0)
        {
            s_Error = std::string("uniform ") + name + " has a type the recorder does not keep";
            continue;
        }
        CapturedUniform uniform;
        uniform.name = name;
        // "name[0]" names the whole array.
        if (const size_t bracket = uniform.name.find('['); bracket != std::string::npos)
            uniform.name.erase(bracket);
        uniform.type = type;
        uniform.count = size;
        // Array elements are queried by their own names and appended in order. A vec4 array
        // reported as "weights[0]" with size 3 is stored as "weights", read as "weights[0]" to
        // "weights[2]", and gives 3 * 4 = 12 floats.
        for (GLint element = 0; element < size; ++element)
        {
            const std::string elementName = size > 1 ? uniform.name + "[" + std::to_string(element) + "]" : uniform.name;
            const GLint location = glGetUniformLocation(program, elementName.c_str());
            if (shape.isFloat)
            {
                // An element without a location keeps these zeros, so the list still holds count
                // times components values and later elements stay in their places.
                float values[16] = {};
                if (location >= 0)
                    glGetUniformfv(program, location, values);
                uniform.floats.insert(uniform.floats.end(), values, values + shape.components);
            }
            else
            {
                GLint values[4] = {};
                if (location >= 0)
                    glGetUniformiv(program, location, values);
                uniform.ints.insert(uniform.ints.end(), values, values + shape.components);
                if (shape.samplerTarget != 0)
                {
                    // A sampler uniform's value is a unit number, not a texture: value 3 selects
                    // GL_TEXTURE0 + 3, and the texture bound there for the sampler's target is the
                    // one the draw reads. The unit must be active before the bindings are queried.
                    glActiveTexture(GLenum(GL_TEXTURE0 + values[0]));
                    const GLint texture = Integer(shape.samplerTarget == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_CUBE_MAP);
                    if (Integer(GL_SAMPLER_BINDING) != 0)
                        s_Error = "a sampler object is bound, which the recorder does not keep";
                    CapturedSampler sampler;
                    sampler.unit = values[0];
                    sampler.target = shape.samplerTarget;
                    // A unit with nothing bound is recorded as -1. A sampler array adds one entry
                    // for each element.
                    sampler.texture = texture != 0 ? KeepTexture(GLuint(texture), shape.samplerTarget) : -1;
                    command.samplers.push_back(sampler);
                }
            }
        }
        command.uniforms.push_back(std::move(uniform));
    }
    glActiveTexture(GLenum(activeUnit));
    GLint blocks = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
    for (GLint block = 0; block < blocks; ++block)
    {
        GLint binding = 0, dataSize = 0;
        glGetActiveUniformBlockiv(program, GLuint(block), GL_UNIFORM_BLOCK_BINDING, &binding);
        glGetActiveUniformBlockiv(program, GLuint(block), GL_UNIFORM_BLOCK_DATA_SIZE, &dataSize);
        GLint buffer = 0;
        GLint64 start = 0;
        glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, GLuint(binding), &buffer);
        glGetInteger64i_v(GL_UNIFORM_BUFFER_START, GLuint(binding), &start);
        CapturedBlock captured;
        captured.binding = GLuint(binding);
        // Just the range the block covers is kept, from the bound start and as long as the block's
        // data size. With a start of 256 and a size of 64, bytes 256 to 319 become a buffer of
        // their own, in which the block begins at 0. A binding without a buffer gives -1.
        captured.buffer = buffer != 0 ? KeepBuffer(GLuint(buffer), GLintptr(start), dataSize) : -1;
        command.blocks.push_back(captured);
    }
}

// Goes through the attribute locations of the current vertex array and keeps the enabled ones,
// whether or not the program uses them.
void ReadVertexInput(CapturedCommand& command)
{
    const GLint attributes = Integer(GL_MAX_VERTEX_ATTRIBS);
    for (GLint location = 0; location < attributes; ++location)
    {
        GLint enabled = 0;
        glGetVertexAttribiv(GLuint(location), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        if (!enabled)
            continue;
        CapturedAttribute attribute;
        attribute.location = GLuint(location);
        GLint value = 0;
        glGetVertexAttribiv(GLuint(location), GL_VERTEX_ATTRIB_ARRAY_SIZE, &attribute.size);
        glGetVertexAttribiv(GLuint(location), GL_VERTEX_ATTRIB_ARRAY_TYPE, &value);
        attribute.type = GLenum(value);
        glGetVertexAttribiv(GLuint(location), GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &value);
        attribute.normalized = value != 0;
        glGetVertexAttribiv(GLuint(location), GL_VERTEX_ATTRIB_ARRAY_INTEGER, &value);
        attribute.integer = value != 0;
        glGetVertexAttribiv(GLuint(location), GL_VERTEX_ATTRIB_ARRAY_STRIDE, &attribute.stride);
        glGetVertexAttribiv(GLuint(location), GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &value);
        attribute.divisor = GLuint(value);
        void* pointer = nullptr;
        glGetVertexAttribPointerv(GLuint(location), GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        // With a buffer bound, GL holds a byte offset in the pointer, so the number itself is what
        // has to be kept.
        attribute.offset = reinterpret_cast<uintptr_t>(pointer);
        glGetVertexAttribiv(GLuint(location), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &value);
        if (value == 0)
            s_Error = "a vertex attribute reads client memory, which the recorder does not keep";
        else
            attribute.buffer = KeepBuffer(GLuint(value));
        // The whole vertex buffer was kept above, not a slice, so the offset, the stride and the
        // draw's vertex numbers stay valid against the captured bytes.
        command.attributes.push_back(attribute);
    }
}

// Completes a command whose call arguments the wrapper has filled in. It must run before the real
// draw call, so that bindings and buffer contents are the ones this draw sees. Without a recording
// under way it does nothing.
void RecordDraw(CapturedCommand command)
{
    if (s_Frame == nullptr)
        return;
    command.kind = CommandKind::kDraw;
    ReadFixedState(command.state);
    ReadProgramState(command);
    ReadVertexInput(command);
    s_Frame->commands.push_back(std::move(command));
    // Counts draws alone; clears and blits add commands but not to this number. EndFrameCapture
    // treats 0 as a failed capture.
    ++s_Frame->drawCount;
}

void RecordIndexedDraw(GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instances, GLint baseVertex)
{
    // RecordDraw makes the same check, but KeepBuffer below already writes into s_Frame and would
    // use a null pointer.
    if (s_Frame == nullptr)
        return;
    CapturedCommand command;
    command.mode = mode;
    command.count = count;
    command.indexType = type;
    // With an element buffer bound, the pointer argument is a byte offset into it, and the buffer
    // is kept whole so that the offset still fits.
    command.indexOffset = reinterpret_cast<uintptr_t>(indices);
    command.instances = instances;
    command.baseVertex = baseVertex;
    const GLint indexBuffer = Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    if (indexBuffer == 0)
        s_Error = "a draw reads its indices from client memory, which the recorder does not keep";
    else
        command.indexBuffer = KeepBuffer(GLuint(indexBuffer));
    RecordDraw(std::move(command));
}

void GL_APIENTRY CaptureDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    CapturedCommand command;
    command.mode = mode;
    command.first = first;
    command.count = count;
    RecordDraw(std::move(command));
    s_DrawArrays(mode, first, count);
}

void GL_APIENTRY CaptureDrawArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances)
{
    CapturedCommand command;
    command.mode = mode;
    command.first = first;
    command.count = count;
    command.instances = instances;
    RecordDraw(std::move(command));
    s_DrawArraysInstanced(mode, first, count, instances);
}

void GL_APIENTRY CaptureDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    // A plain indexed draw is recorded as one instance with base vertex 0, which lets the four
    // indexed wrappers share one command form.
    RecordIndexedDraw(mode, count, type, indices, 1, 0);
    s_DrawElements(mode, count, type, indices);
}

void GL_APIENTRY CaptureDrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instances)
{
    RecordIndexedDraw(mode, count, type, indices, instances, 0);
    s_DrawElementsInstanced(mode, count, type, indices, instances);
}

void GL_APIENTRY CaptureDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices, GLint baseVertex)
{
    RecordIndexedDraw(mode, count, type, indices, 1, baseVertex);
    s_DrawElementsBaseVertex(mode, count, type, indices, baseVertex);
}

void GL_APIENTRY CaptureDrawElementsInstancedBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instances, GLint baseVertex)
{
    RecordIndexedDraw(mode, count, type, indices, instances, baseVertex);
    s_DrawElementsInstancedBaseVertex(mode, count, type, indices, instances, baseVertex);
}

void GL_APIENTRY CaptureDrawArraysIndirect(GLenum mode, const void* indirect)
{
    // An indirect draw takes its counts from a GPU buffer rather than from its arguments. The call
    // still goes through, so the engine's frame is complete, but the capture ends as failed.
    s_Error = "the frame draws indirectly, which the recorder does not keep";
    s_DrawArraysIndirect(mode, indirect);
}

void GL_APIENTRY CaptureDrawElementsIndirect(GLenum mode, GLenum type, const void* indirect)
{
    s_Error = "the frame draws indirectly, which the recorder does not keep";
    s_DrawElementsIndirect(mode, type, indirect);
}

void GL_APIENTRY CaptureClear(GLbitfield mask)
{
    if (s_Frame != nullptr)
    {
        CapturedCommand command;
        command.kind = CommandKind::kClear;
        // A clear obeys the scissor box and the colour, depth and stencil write masks, so the
        // fixed state is needed beside the clear values.
        ReadFixedState(command.state);
        command.mask = mask;
        glGetFloatv(GL_COLOR_CLEAR_VALUE, command.clearColor);
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &command.clearDepth);
        command.clearStencil = Integer(GL_STENCIL_CLEAR_VALUE);
        s_Frame->commands.push_back(std::move(command));
    }
    s_Clear(mask);
}

void GL_APIENTRY CaptureBlitFramebuffer(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1, GLbitfield mask, GLenum filter)
{
    if (s_Frame != nullptr)
    {
        CapturedCommand command;
        command.kind = CommandKind::kBlit;
        // This keeps the draw framebuffer, the blit's destination, together with the scissor that
        // limits it. The source framebuffer is a separate binding and is kept by the next step.
        ReadFixedState(command.state);
        command.readFramebuffer = KeepFramebuffer(GL_READ_FRAMEBUFFER);
        const GLint source[4] = {sx0, sy0, sx1, sy1}, destination[4] = {dx0, dy0, dx1, dy1};
        std::memcpy(command.source, source, sizeof(source));
        std::memcpy(command.destination, destination, sizeof(destination));
        command.mask = mask;
        command.filter = filter;
        s_Frame->commands.push_back(std::move(command));
    }
    s_BlitFramebuffer(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
}

// An entry the device left null stays null, so the engine's own test for a missing function still
// gives the same answer, and restoring the saved value puts the null back. A slot must not be
// swapped again while its wrapper is installed: the wrapper would be saved as the original and
// call itself without end.
template<typename Function>
void Swap(Function& slot, Function& saved, Function wrapper)
{
    saved = slot;
    if (slot != nullptr)
        slot = wrapper;
}

// A context sharing the device's objects, current while the objects' contents are read.
class SharedReadContext
{
public:
    // Needs the device's context to be current, as the display, the config and the share group are
    // taken from it. Reading in a second context leaves the engine's bindings untouched, so state
    // the device remembers still matches its own context.
    SharedReadContext()
    {
        m_Display = eglGetCurrentDisplay();
        m_Previous = eglGetCurrentContext();
        m_Draw = eglGetCurrentSurface(EGL_DRAW);
        m_Read = eglGetCurrentSurface(EGL_READ);
        EGLint configId = 0;
        eglQueryContext(m_Display, m_Previous, EGL_CONFIG_ID, &configId);
        const EGLint wanted[] = {EGL_CONFIG_ID, configId, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint found = 0;
        eglChooseConfig(m_Display, wanted, &config, 1, &found);
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        // Uses the config of the device's context when it is found, otherwise none. The new
        // context is made current without a surface, which is enough because all reading goes
        // through a framebuffer object.
        m_Context = eglCreateContext(m_Display, found == 1 ? config : EGL_NO_CONFIG_KHR, m_Previous, attributes);
        m_Current = m_Context != EGL_NO_CONTEXT && eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context) == EGL_TRUE;
        // Framebuffer objects are not shared between contexts, unlike textures and renderbuffers,
        // so this context needs its own.
        if (m_Current)
            glGenFramebuffers(1, &m_Framebuffer);
    }
    ~SharedReadContext()
    {
        if (m_Current)
            glDeleteFramebuffers(1, &m_Framebuffer);
        // The framebuffer is deleted while its context is still current. The earlier context and
        // surfaces are then put back before the new one is destroyed, also when the constructor
        // failed halfway.
        eglMakeCurrent(m_Display, m_Draw, m_Read, m_Previous);
        if (m_Context != EGL_NO_CONTEXT)
            eglDestroyContext(m_Display, m_Context);
    }
    bool IsCurrent() const { return m_Current; }
    GLuint Framebuffer() const { return m_Framebuffer; }

private:
    EGLDisplay m_Display = EGL_NO_DISPLAY;
    EGLContext m_Previous = EGL_NO_CONTEXT, m_Context = EGL_NO_CONTEXT;
    EGLSurface m_Draw = EGL_NO_SURFACE, m_Read = EGL_NO_SURFACE;
    bool m_Current = false;
    GLuint m_Framebuffer = 0;
};

void ReadTexture(CapturedTexture& texture, GLuint framebuffer)
{
    glBindTexture(texture.target, texture.engineName);
    // Level queries do not accept the cube map target itself, so the first face stands for all six
    // in size, format and level count.
    const GLenum levelTarget = texture.target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : GL_TEXTURE_2D;
    GLint format = 0;
    glGetTexLevelParameteriv(levelTarget, 0, GL_TEXTURE_WIDTH, &texture.width);
    glGetTexLevelParameteriv(levelTarget, 0, GL_TEXTURE_HEIGHT, &texture.height);
    glGetTexLevelParameteriv(levelTarget, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    texture.internalFormat = GLenum(format);
    texture.levels = 1;
    // Counts levels until one has no width. An 8-wide texture with a full chain has widths 4, 2
    // and 1 at levels 1 to 3 and 0 at level 4, so levels ends as 4. For immutable storage the
    // number GL reports replaces this count.
    for (GLint level = 1; level < 16; ++level)
    {
        GLint width = 0;
        glGetTexLevelParameteriv(levelTarget, level, GL_TEXTURE_WIDTH, &width);
        if (width == 0)
            break;
        texture.levels = level + 1;
    }
    GLint immutableLevels = 0;
    glGetTexParameteriv(texture.target, GL_TEXTURE_IMMUTABLE_LEVELS, &immutableLevels);
    if (immutableLevels > 0)
        texture.levels = immutableLevels;
    glGetTexParameteriv(texture.target, GL_TEXTURE_MIN_FILTER, &texture.minFilter);
    glGetTexParameteriv(texture.target, GL_TEXTURE_MAG_FILTER, &texture.magFilter);
    glGetTexParameteriv(texture.target, GL_TEXTURE_WRAP_S, &texture.wrapS);
    glGetTexParameteriv(texture.target, GL_TEXTURE_WRAP_T, &texture.wrapT);
    glGetTexParameteriv(texture.target, GL_TEXTURE_WRAP_R, &texture.wrapR);
    glGetTexParameteriv(texture.target, GL_TEXTURE_COMPARE_MODE, &texture.compareMode);
    glGetTexParameteriv(texture.target, GL_TEXTURE_COMPARE_FUNC, &texture.compareFunc);
    const GLenum swizzles[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A};
    for (int channel = 0; channel < 4; ++channel)
        glGetTexParameteriv(texture.target, swizzles[channel], &texture.swizzle[channel]);
    // A render target gets its contents from the frame's own drawing, so its size and format are
    // enough. A texture without a size has nothing to read.
    if (texture.renderTarget || texture.width <= 0 || texture.height <= 0)
        return;
    // The pixels through a framebuffer of this context: formats that cannot be read so
    // are uploaded white at the same size.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    const int faces = texture.target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
    for (int face = 0; face < faces; ++face)
    {
        std::vector<uint8_t>& pixels = texture.pixels[face];
        // Filled with 255 first, so a face that cannot be attached or read stays white. The buffer
        // holds four bytes a pixel for level 0: 16x8 pixels take 512 bytes.
        pixels.assign(size_t(texture.width) * size_t(texture.height) * 4, 255);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GLenum(levelTarget + GLenum(face)), texture.engineName, 0);
        if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
            glReadPixels(0, 0, texture.width, texture.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Drops the errors an unreadable format may have raised, so they are not taken for errors
        // of the next face or texture.
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

// Takes just the storage's description. The contents are not read, and the sample count is kept so
// that a multisampled one can be made alike.
void ReadRenderbuffer(CapturedRenderbuffer& renderbuffer)
{
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer.engineName);
    GLint format = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &renderbuffer.width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &renderbuffer.height);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &renderbuffer.samples);
    renderbuffer.internalFormat = GLenum(format);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
}
} // namespace

// Compares the fields ReadFixedState fills, and not the program, textures or vertex input. The
// framebuffer is compared as an index, so both states must come from the same captured frame.
bool CapturedState::SameFixedState(const CapturedState& other) const
{
    return framebuffer == other.framebuffer && std::memcmp(viewport, other.viewport, sizeof(viewport)) == 0 && scissorTest == other.scissorTest &&
           std::memcmp(scissor, other.scissor, sizeof(scissor)) == 0 && blend == other.blend && blendSourceRGB == other.blendSourceRGB &&
           blendDestinationRGB == other.blendDestinationRGB && blendSourceAlpha == other.blendSourceAlpha &&
           blendDestinationAlpha == other.blendDestinationAlpha && blendEquationRGB == other.blendEquationRGB &&
           blendEquationAlpha == other.blendEquationAlpha && std::memcmp(colorMask, other.colorMask, sizeof(colorMask)) == 0 &&
           depthTest == other.depthTest && depthFunc == other.depthFunc && depthMask == other.depthMask && cull == other.cull &&
           cullMode == other.cullMode && frontFace == other.frontFace && polygonOffset == other.polygonOffset && offsetFactor == other.offsetFactor &&
           offsetUnits == other.offsetUnits && stencilTest == other.stencilTest && stencilFunc == other.stencilFunc &&
           stencilReference == other.stencilReference && stencilValueMask == other.stencilValueMask && stencilWriteMask == other.stencilWriteMask &&
           stencilFail == other.stencilFail && stencilDepthFail == other.stencilDepthFail && stencilPass == other.stencilPass;
}

// Must run once, before the device links the programs the frame will use: KeepProgram fails for a
// program linked earlier. These wrappers are not taken out again, so programs linked later are
// recorded too.
void RecordShaderTexts(ApiLayerGLES& api)
{
    Swap(api.glShaderSource, s_ShaderSource, &RecordShaderSource);
    Swap(api.glAttachShader, s_AttachShader, &RecordAttachShader);
    Swap(api.glBindAttribLocation, s_BindAttribLocation, &RecordBindAttribLocation);
    Swap(api.glLinkProgram, s_LinkProgram, &RecordLinkProgram);
}

void BeginFrameCapture(ApiLayerGLES& api)
{
    // Static, so that s_Frame stays valid after this function returns, while the engine runs its
    // frame. It is reset at each start because EndFrameCapture moves its contents out, and the
    // index maps are cleared with it since their positions would point into the old vectors.
    static CapturedFrame s_Recording;
    s_Recording = CapturedFrame();
    s_Frame = &s_Recording;
    s_Error.clear();
    s_TextureIndex.clear();
    s_RenderbufferIndex.clear();
    s_FramebufferIndex.clear();
    s_ProgramIndex.clear();
    s_BufferIndex.clear();
    Swap(api.glDrawArrays, s_DrawArrays, &CaptureDrawArrays);
    Swap(api.glDrawElements, s_DrawElements, &CaptureDrawElements);
    Swap(api.glDrawArraysInstanced, s_DrawArraysInstanced, &CaptureDrawArraysInstanced);
    Swap(api.glDrawElementsInstanced, s_DrawElementsInstanced, &CaptureDrawElementsInstanced);
    Swap(api.glDrawElementsBaseVertex, s_DrawElementsBaseVertex, &CaptureDrawElementsBaseVertex);
    Swap(api.glDrawElementsInstancedBaseVertex, s_DrawElementsInstancedBaseVertex, &CaptureDrawElementsInstancedBaseVertex);
    Swap(api.glDrawArraysIndirect, s_DrawArraysIndirect, &CaptureDrawArraysIndirect);
    Swap(api.glDrawElementsIndirect, s_DrawElementsIndirect, &CaptureDrawElementsIndirect);
    Swap(api.glClear, s_Clear, &CaptureClear);
    Swap(api.glBlitFramebuffer, s_BlitFramebuffer, &CaptureBlitFramebuffer);
}

// Must follow BeginFrameCapture, whose saved entry points and s_Frame it uses. The device's
// functions go back first, so nothing is recorded while the objects are read.
bool EndFrameCapture(ApiLayerGLES& api, CapturedFrame& frame, std::string& error)
{
    api.glDrawArrays = s_DrawArrays;
    api.glDrawElements = s_DrawElements;
    api.glDrawArraysInstanced = s_DrawArraysInstanced;
    api.glDrawElementsInstanced = s_DrawElementsInstanced;
    api.glDrawElementsBaseVertex = s_DrawElementsBaseVertex;
    api.glDrawElementsInstancedBaseVertex = s_DrawElementsInstancedBaseVertex;
    api.glDrawArraysIndirect = s_DrawArraysIndirect;
    api.glDrawElementsIndirect = s_DrawElementsIndirect;
    api.glClear = s_Clear;
    api.glBlitFramebuffer = s_BlitFramebuffer;
    CapturedFrame& recorded = *s_Frame;
    s_Frame = nullptr;
    {
        // The inner block ends this context before the function returns, on the failure path too,
        // so the caller finds the context it had before. When no context can be made, `frame` is
        // left as it was.
        SharedReadContext context;
        if (!context.IsCurrent())
        {
            error = "no context sharing the device's objects could be made";
            return false;
        }
        for (CapturedTexture& texture : recorded.textures)
            ReadTexture(texture, context.Framebuffer());
        for (CapturedRenderbuffer& renderbuffer : recorded.renderbuffers)
            ReadRenderbuffer(renderbuffer);
    }
    // A frame without problems leaves `error` empty, which is also the success result. The
    // recording is moved into `frame` even when an error was noted, so the return value, not the
    // contents, tells whether it is complete.
    error = s_Error;
    if (error.empty() && recorded.drawCount == 0)
        error = "the frame drew nothing";
    frame = std::move(recorded);
    return error.empty();
}
} // namespace showcase
