/*
 * Replays one captured frame with plain GLES calls in an EGL context of its own. Create rebuilds
 * the frame's objects, turns each command into a DrawRecord whose indices are already resolved to
 * GL names, and draws once as a warm-up. Draw then walks the records in order, sends the state
 * that differs from what was sent before, and copies the last target into a presentation
 * renderbuffer that ReadPresented reads. The records point into the CapturedFrame, so the frame
 * must outlive this object and stay unchanged. Draw and ReadPresented work on the current context
 * and do not switch to it themselves, so they belong between Enter and Leave.
 */
#include "Tools/Benchmarks/Player/ShowcaseDraws.h"

#include <cstring>

namespace showcase
{
namespace
{
// Gives back the shader name even when compiling fails; the failure is reported through error,
// which Create tests at its end.
GLuint CompileStage(GLenum stage, const std::string& text, std::string& error)
{
    const GLuint shader = glCreateShader(stage);
    const char* source = text.c_str();
    // The null length array tells GL that the text ends at its terminating zero, which c_str
    // guarantees.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled)
    {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        error = std::string("a captured shader does not compile: ") + log;
    }
    return shader;
}

// Where a format cannot take the RGBA8 pixels read back, the texture is made RGBA8.
struct Upload
{
    GLenum internalFormat;
    GLenum format;
    // Also the bytes per pixel of the upload, since each channel is sent as one unsigned byte.
    int channels;
};

// Chooses how RGBA8 pixels go into a texture of the captured format. GL_RG8, for instance, keeps
// two of each pixel's four bytes.
Upload UploadFor(GLenum internalFormat)
{
    switch (internalFormat)
    {
        case GL_RGBA8: return {GL_RGBA8, GL_RGBA, 4};
        case GL_SRGB8_ALPHA8: return {GL_SRGB8_ALPHA8, GL_RGBA, 4};
        case GL_RGB8: return {GL_RGB8, GL_RGB, 3};
        case GL_RG8: return {GL_RG8, GL_RG, 2};
        case GL_R8: return {GL_R8, GL_RED, 1};
        // The captured pixels hold 8 bits per channel, so a format not listed, such as a
        // half-float one, becomes RGBA8 storage that takes them as they are.
        default: return {GL_RGBA8, GL_RGBA, 4};
    }
}

// Create asks this twice: depth textures keep their format and get no colour upload, and depth
// targets do not count towards the size of the presentation copy.
bool IsDepthFormat(GLenum format)
{
    return format == GL_DEPTH_COMPONENT16 || format == GL_DEPTH_COMPONENT24 || format == GL_DEPTH_COMPONENT32F || format == GL_DEPTH24_STENCIL8 ||
           format == GL_DEPTH32F_STENCIL8 || format == GL_DEPTH_COMPONENT;
}

void Enable(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}
} // namespace

// Without a context Create made no GL objects, so there is nothing to free. Otherwise the names
// mean something only in this object's context, which has to be current while they are deleted.
PlainDraws::~PlainDraws()
{
    if (m_Context == EGL_NO_CONTEXT)
        return;
    Enter();
    glDeleteBuffers(GLsizei(m_Buffers.size()), m_Buffers.data());
    glDeleteTextures(GLsizei(m_Textures.size()), m_Textures.data());
    glDeleteRenderbuffers(GLsizei(m_Renderbuffers.size()), m_Renderbuffers.data());
    // Slots left at 0 for the default framebuffer do no harm here, as GL ignores the name 0 when
    // deleting.
    glDeleteFramebuffers(GLsizei(m_Framebuffers.size()), m_Framebuffers.data());
    glDeleteVertexArrays(GLsizei(m_VertexArrays.size()), m_VertexArrays.data());
    for (GLuint program : m_Programs)
        glDeleteProgram(program);
    glDeleteFramebuffers(1, &m_PresentFramebuffer);
    glDeleteRenderbuffers(1, &m_PresentRenderbuffer);
    Leave();
    // Comes after Leave because EGL puts off destroying a context for as long as it is current.
    eglDestroyContext(m_Display, m_Context);
}

// Remembers the caller's context and surfaces for Leave. There is one set of saved values, so
// calls must not nest: a second Enter would save this object's own context over the caller's.
void PlainDraws::Enter()
{
    m_Previous = eglGetCurrentContext();
    m_PreviousDraw = eglGetCurrentSurface(EGL_DRAW);
    m_PreviousRead = eglGetCurrentSurface(EGL_READ);
    // The context is made current without a surface, so drawing has to go to framebuffer objects.
    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context);
}

// If nothing was current at Enter, the saved values are EGL's "none" handles and this call just
// releases the context.
void PlainDraws::Leave()
{
    eglMakeCurrent(m_Display, m_PreviousDraw, m_PreviousRead, m_Previous);
}

// Needs a current EGL context, from which it takes the display and config, and an empty error
// string, since the result is whether error is still empty at the end. Most failures only set
// error and let the building go on; what was made by then is freed by the destructor. Call it once
// per object, because programs and draw records are appended.
bool PlainDraws::Create(const CapturedFrame& frame, std::string& error)
{
    m_Display = eglGetCurrentDisplay();
    EGLint configId = 0;
    eglQueryContext(m_Display, eglGetCurrentContext(), EGL_CONFIG_ID, &configId);
    // Asks for the very config of the caller's context by its id, so that both contexts are made
    // alike.
    const EGLint wanted[] = {EGL_CONFIG_ID, configId, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0;
    eglChooseConfig(m_Display, wanted, &config, 1, &found);
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    // Without exactly one match the context is made with no config at all. The share context is
    // EGL_NO_CONTEXT, so none of the caller's GL objects are visible here and everything is built
    // anew from the captured data.
    m_Context = eglCreateContext(m_Display, found == 1 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (m_Context == EGL_NO_CONTEXT)
    {
        error = "the plain program's context could not be made";
        return false;
    }
    Enter();

    m_Buffers.resize(frame.buffers.size());
    glGenBuffers(GLsizei(m_Buffers.size()), m_Buffers.data());
    for (size_t i = 0; i < frame.buffers.size(); ++i)
    {
        // The copy target is part of neither the vertex array state nor the draw state, so vertex,
        // index and uniform data can all be loaded through it alike.
        glBindBuffer(GL_COPY_WRITE_BUFFER, m_Buffers[i]);
        const std::vector<uint8_t>& bytes = frame.buffers[i].bytes;
        // An empty capture still gets a buffer of size 0, which keeps the indices in m_Buffers
        // equal to those in the frame.
        glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(bytes.size()), bytes.empty() ? nullptr : bytes.data(), GL_STATIC_DRAW);
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);

    m_Textures.resize(frame.textures.size());
    glGenTextures(GLsizei(m_Textures.size()), m_Textures.data());
    for (size_t i = 0; i < frame.textures.size(); ++i)
    {
        const CapturedTexture& texture = frame.textures[i];
        glBindTexture(texture.target, m_Textures[i]);
        // These textures get storage only. A render target is filled by the frame's own commands,
        // and a depth format cannot take RGBA bytes.
        const bool keepFormat = texture.renderTarget || IsDepthFormat(texture.internalFormat);
        const Upload upload = keepFormat ? Upload{texture.internalFormat, GL_RGBA, 4} : UploadFor(texture.internalFormat);
        glTexStorage2D(texture.target, texture.levels, upload.internalFormat, texture.width, texture.height);
        glTexParameteri(texture.target, GL_TEXTURE_MIN_FILTER, texture.minFilter);
        glTexParameteri(texture.target, GL_TEXTURE_MAG_FILTER, texture.magFilter);
        glTexParameteri(texture.target, GL_TEXTURE_WRAP_S, texture.wrapS);
        glTexParameteri(texture.target, GL_TEXTURE_WRAP_T, texture.wrapT);
        glTexParameteri(texture.target, GL_TEXTURE_WRAP_R, texture.wrapR);
        glTexParameteri(texture.target, GL_TEXTURE_COMPARE_MODE, texture.compareMode);
        glTexParameteri(texture.target, GL_TEXTURE_COMPARE_FUNC, texture.compareFunc);
        const GLenum swizzles[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A};
        for (int channel = 0; channel < 4; ++channel)
            glTexParameteri(texture.target, swizzles[channel], texture.swizzle[channel]);
        if (keepFormat)
            continue;
        const int faces = texture.target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
        // The rows are packed without padding. An RGB8 texture 5 pixels wide has rows of 15 bytes,
        // while GL's default alignment of 4 would step 16 bytes and skew the picture.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (int face = 0; face < faces; ++face)
        {
            const std::vector<uint8_t>& rgba = texture.pixels[face];
            std::vector<uint8_t> pixels(size_t(texture.width) * size_t(texture.height) * size_t(upload.channels));
            // Keeps the first channels of each RGBA pixel and drops the rest. For RG8 with p = 3
            // and c = 1, byte 13 of the capture goes to byte 7 of the upload.
            for (size_t p = 0; p < size_t(texture.width) * size_t(texture.height); ++p)
                for (int c = 0; c < upload.channels; ++c)
                    pixels[p * size_t(upload.channels) + size_t(c)] = rgba[p * 4 + size_t(c)];
            const GLenum target = texture.target == GL_TEXTURE_CUBE_MAP ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : GL_TEXTURE_2D;
            glTexSubImage2D(target, 0, 0, 0, texture.width, texture.height, upload.format, GL_UNSIGNED_BYTE, pixels.data());
        }
        // Only level 0 was captured, so the smaller levels are computed from it. This waits until
        // after the face loop because a cube map needs all six faces before its mipmaps can be
        // generated.
        if (texture.levels > 1)
            glGenerateMipmap(texture.target);
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    m_Renderbuffers.resize(frame.renderbuffers.size());
    glGenRenderbuffers(GLsizei(m_Renderbuffers.size()), m_Renderbuffers.data());
    for (size_t i = 0; i < frame.renderbuffers.size(); ++i)
    {
        const CapturedRenderbuffer& renderbuffer = frame.renderbuffers[i];
        glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[i]);
        // A sample count of 0 gives ordinary single-sampled storage, so one call serves both
        // kinds.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, renderbuffer.samples, renderbuffer.internalFormat, renderbuffer.width, renderbuffer.height);
        // Width and height grow separately: targets of 800x600 and 512x1024 lead to a presentation
        // size of 800x1024.
        if (renderbuffer.width > m_PresentWidth)
            m_PresentWidth = renderbuffer.width;
        if (renderbuffer.height > m_PresentHeight)
            m_PresentHeight = renderbuffer.height;
    }

    m_Framebuffers.assign(frame.framebuffers.size(), 0);
    for (size_t i = 0; i < frame.framebuffers.size(); ++i)
    {
        const CapturedFramebuffer& framebuffer = frame.framebuffers[i];
        // Engine name 0 is the default framebuffer. Its slot stays 0, so the later framebuffers
        // keep their indices.
        if (framebuffer.engineName == 0)
            continue;
        glGenFramebuffers(1, &m_Framebuffers[i]);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffers[i]);
        std::vector<GLenum> drawBuffers;
        for (const CapturedAttachment& attachment : framebuffer.attachments)
        {
            if (attachment.type == GL_TEXTURE)
                glFramebufferTexture2D(GL_FRAMEBUFFER, attachment.point, attachment.face, m_Textures[size_t(attachment.object)], attachment.level);
            else
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment.point, GL_RENDERBUFFER, m_Renderbuffers[size_t(attachment.object)]);
            if (attachment.point >= GL_COLOR_ATTACHMENT0 && attachment.point <= GL_COLOR_ATTACHMENT3)
                drawBuffers.push_back(attachment.point);
        }
        // A target with depth alone has no colour to write, so its draw buffer is switched off.
        if (drawBuffers.empty())
        {
            const GLenum none = GL_NONE;
            glDrawBuffers(1, &none);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            error = "a captured framebuffer is not complete here";
    }

    // The presentation copy: a renderbuffer of the frame's size, as the player's layer holds.
    for (const CapturedTexture& texture : frame.textures)
        if (texture.renderTarget && !IsDepthFormat(texture.internalFormat))
        {
            m_PresentWidth = texture.width > m_PresentWidth ? texture.width : m_PresentWidth;
            m_PresentHeight = texture.height > m_PresentHeight ? texture.height : m_PresentHeight;
        }
    glGenRenderbuffers(1, &m_PresentRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_PresentRenderbuffer);
    // At least 1x1, because a renderbuffer without size would leave the presentation framebuffer
    // incomplete when the frame has no sized target.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m_PresentWidth > 0 ? m_PresentWidth : 1, m_PresentHeight > 0 ? m_PresentHeight : 1);
    glGenFramebuffers(1, &m_PresentFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_PresentFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_PresentRenderbuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    for (const CapturedProgram& captured : frame.programs)
    {
        const GLuint program = glCreateProgram();
        const GLuint vertex = CompileStage(GL_VERTEX_SHADER, captured.vertexText, error);
        const GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, captured.fragmentText, error);
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        // Attribute locations take effect at linking, so they are bound before it. The vertex
        // arrays below use the captured location numbers and would feed the wrong inputs if the
        // linker chose its own.
        for (const auto& [location, name] : captured.attributeLocations)
            glBindAttribLocation(program, location, name.c_str());
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked)
            error = "a captured program does not link";
        // The linked program no longer needs its shaders; once detached, they are freed by the
        // deletes.
        glDetachShader(program, vertex);
        glDetachShader(program, fragment);
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        for (const auto& [name, binding] : captured.blockBindings)
        {
            // Block indices exist only after linking. A block that the linker removed as unused
            // yields GL_INVALID_INDEX and is passed over.
            const GLuint block = glGetUniformBlockIndex(program, name.c_str());
            if (block != GL_INVALID_INDEX)
                glUniformBlockBinding(program, block, binding);
        }
        // Added even after a failed link, so that command.program stays a valid index into
        // m_Programs.
        m_Programs.push_back(program);
    }
    // For each program, the command whose uniform values it holds now. Null means that none were
    // sent yet, so its first draw sends them all.
    m_ProgramUniformsFrom.assign(m_Programs.size(), nullptr);

    // One vertex array per draw, made once.
    for (const CapturedCommand& command : frame.commands)
    {
        DrawRecord draw;
        // A pointer into frame.commands, not a copy: resizing that vector later would leave it
        // dangling.
        draw.command = &command;
        if (command.kind == CommandKind::kDraw)
        {
            draw.program = m_Programs[size_t(command.program)];
            for (const CapturedUniform& captured : command.uniforms)
            {
                Uniform uniform;
                // A name the program does not have gives -1, which GL ignores when the value is
                // set. The entry is kept all the same, because Draw matches draw.uniforms and
                // command.uniforms by index.
                uniform.location = glGetUniformLocation(draw.program, captured.name.c_str());
                uniform.type = captured.type;
                uniform.count = captured.count;
                uniform.values = &captured;
                draw.uniforms.push_back(uniform);
            }
            for (const CapturedSampler& sampler : command.samplers)
                draw.textures.push_back({sampler.unit, sampler.target, sampler.texture >= 0 ? m_Textures[size_t(sampler.texture)] : 0});
            for (const CapturedBlock& block : command.blocks)
                draw.blocks.emplace_back(block.binding, block.buffer >= 0 ? m_Buffers[size_t(block.buffer)] : 0);
            glGenVertexArrays(1, &draw.vertexArray);
            glBindVertexArray(draw.vertexArray);
            for (const CapturedAttribute& attribute : command.attributes)
            {
                // The pointer call below stores the buffer bound here in the vertex array, so each
                // attribute may come from a different buffer and the binding can be cleared
                // afterwards.
                glBindBuffer(GL_ARRAY_BUFFER, m_Buffers[size_t(attribute.buffer)]);
                glEnableVertexAttribArray(attribute.location);
                const void* offset = reinterpret_cast<const void*>(attribute.offset);
                // Integer attributes need their own call; the other one would hand them to the
                // shader converted to floats.
                if (attribute.integer)
                    glVertexAttribIPointer(attribute.location, attribute.size, attribute.type, attribute.stride, offset);
                else
                    glVertexAttribPointer(attribute.location, attribute.size, attribute.type, attribute.normalized, attribute.stride, offset);
                glVertexAttribDivisor(attribute.location, attribute.divisor);
            }
            // The index buffer binding belongs to the vertex array, so it is set while that array
            // is bound and is not cleared before the array is unbound.
            if (command.indexBuffer >= 0)
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Buffers[size_t(command.indexBuffer)]);
            glBindVertexArray(0);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            m_VertexArrays.push_back(draw.vertexArray);
            ++m_DrawCount;
        }
        // Clears and blits get a record too, with no program or vertex array, so that Draw meets
        // all commands in their captured order.
        m_Draws.push_back(std::move(draw));
    }
    // The last target drawn into is what the frame presents.
    for (const CapturedCommand& command : frame.commands)
        if (command.kind != CommandKind::kClear)
            m_LastTarget = command.state.framebuffer;
    // A more precise message set earlier is kept; the general one is used only when there is none.
    if (glGetError() != GL_NO_ERROR && error.empty())
        error = "GL reported an error while the plain program's objects were made";
    // A first frame outside the timing: the rasteriser builds its code for each new state.
    if (error.empty())
        Draw();
    Leave();
    return error.empty();
}

// Returns the presentation copy as tightly packed RGBA bytes and sets width and height to its
// size; 640x480 gives 1,228,800 bytes. Rows run from the bottom up, as GL reads them. A Draw has
// to come first for the picture to be there.
std::vector<uint8_t> PlainDraws::ReadPresented(GLint& width, GLint& height) const
{
    width = m_PresentWidth;
    height = m_PresentHeight;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_PresentFramebuffer);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return pixels;
}

// Sends the parts of state that differ from m_State, the state applied last, or all fixed settings
// when m_StateKnown is false. Code that changes any of this state directly must clear
// m_StateKnown, or later calls will skip settings that GL no longer has.
void PlainDraws::ApplyState(const CapturedState& state)
{
    const bool known = m_StateKnown;
    // A reference to m_State, not a copy, so m_State may be overwritten only after the last
    // comparison.
    const CapturedState& now = m_State;
    // Binds the draw side alone; the read side is not tracked here and is set by each blit for
    // itself.
    if (!known || state.framebuffer != now.framebuffer)
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_Framebuffers[size_t(state.framebuffer)]);
    if (!known || std::memcmp(state.viewport, now.viewport, sizeof(state.viewport)) != 0)
        glViewport(state.viewport[0], state.viewport[1], state.viewport[2], state.viewport[3]);
    if (!known || state.scissorTest != now.scissorTest)
        Enable(GL_SCISSOR_TEST, state.scissorTest);
    if (state.scissorTest && (!known || std::memcmp(state.scissor, now.scissor, sizeof(state.scissor)) != 0))
        glScissor(state.scissor[0], state.scissor[1], state.scissor[2], state.scissor[3]);
    if (!known || state.blend != now.blend)
        Enable(GL_BLEND, state.blend);
    if (!known || state.blendSourceRGB != now.blendSourceRGB || state.blendDestinationRGB != now.blendDestinationRGB ||
        state.blendSourceAlpha != now.blendSourceAlpha || state.blendDestinationAlpha != now.blendDestinationAlpha)
        glBlendFuncSeparate(GLenum(state.blendSourceRGB), GLenum(state.blendDestinationRGB), GLenum(state.blendSourceAlpha), GLenum(state.blendDestinationAlpha));
    if (!known || state.blendEquationRGB != now.blendEquationRGB || state.blendEquationAlpha != now.blendEquationAlpha)
        glBlendEquationSeparate(GLenum(state.blendEquationRGB), GLenum(state.blendEquationAlpha));
    if (!known || std::memcmp(state.colorMask, now.colorMask, sizeof(state.colorMask)) != 0)
        glColorMask(state.colorMask[0], state.colorMask[1], state.colorMask[2], state.colorMask[3]);
    if (!known || state.depthTest != now.depthTest)
        Enable(GL_DEPTH_TEST, state.depthTest);
    if (!known || state.depthFunc != now.depthFunc)
        glDepthFunc(GLenum(state.depthFunc));
    if (!known || state.depthMask != now.depthMask)
        glDepthMask(state.depthMask);
    if (!known || state.cull != now.cull)
        Enable(GL_CULL_FACE, state.cull);
    if (!known || state.cullMode != now.cullMode)
        glCullFace(GLenum(state.cullMode));
    if (!known || state.frontFace != now.frontFace)
        glFrontFace(GLenum(state.frontFace));
    if (!known || state.polygonOffset != now.polygonOffset)
        Enable(GL_POLYGON_OFFSET_FILL, state.polygonOffset);
    if (!known || state.offsetFactor != now.offsetFactor || state.offsetUnits != now.offsetUnits)
        glPolygonOffset(state.offsetFactor, state.offsetUnits);
    if (!known || state.stencilTest != now.stencilTest)
        Enable(GL_STENCIL_TEST, state.stencilTest);
    // Masks are captured as signed ints; the cast turns -1 into 0xFFFFFFFF, which is all bits.
    if (!known || state.stencilFunc != now.stencilFunc || state.stencilReference != now.stencilReference || state.stencilValueMask != now.stencilValueMask)
        glStencilFunc(GLenum(state.stencilFunc), state.stencilReference, GLuint(state.stencilValueMask));
    if (!known || state.stencilWriteMask != now.stencilWriteMask)
        glStencilMask(GLuint(state.stencilWriteMask));
    if (!known || state.stencilFail != now.stencilFail || state.stencilDepthFail != now.stencilDepthFail || state.stencilPass != now.stencilPass)
        glStencilOp(GLenum(state.stencilFail), GLenum(state.stencilDepthFail), GLenum(state.stencilPass));
    m_State = state;
    m_StateKnown = true;
}

// Writes to the program in use, so Draw calls glUseProgram first. The count is in array elements,
// not in numbers: a vec4 array of 3 passes n = 3 with 12 floats behind the pointer.
void PlainDraws::SetUniform(const Uniform& uniform)
{
    const CapturedUniform& values = *uniform.values;
    const GLint at = uniform.location;
    const GLsizei n = uniform.count;
    const float* f = values.floats.data();
    const GLint* i = values.ints.data();
    switch (uniform.type)
    {
        case GL_FLOAT: glUniform1fv(at, n, f); break;
        case GL_FLOAT_VEC2: glUniform2fv(at, n, f); break;
        case GL_FLOAT_VEC3: glUniform3fv(at, n, f); break;
        case GL_FLOAT_VEC4: glUniform4fv(at, n, f); break;
        // GL_FALSE means the floats are already in GL's column order and are not transposed.
        case GL_FLOAT_MAT2: glUniformMatrix2fv(at, n, GL_FALSE, f); break;
        case GL_FLOAT_MAT3: glUniformMatrix3fv(at, n, GL_FALSE, f); break;
        case GL_FLOAT_MAT4: glUniformMatrix4fv(at, n, GL_FALSE, f); break;
        case GL_FLOAT_MAT2x3: glUniformMatrix2x3fv(at, n, GL_FALSE, f); break;
        case GL_FLOAT_MAT3x2: glUniformMatrix3x2fv(at, n, GL_FALSE, f); break;
        case GL_FLOAT_MAT2x4: glUniformMatrix2x4fv(at, n, GL_FALSE, f); break;
        case GL_FLOAT_MAT4x2: glUniformMatrix4x2fv(at, n, GL_FALSE, f); break;
        case GL_FLOAT_MAT3x4: glUniformMatrix3x4fv(at, n, GL_FALSE, f); break;
        case GL_FLOAT_MAT4x3: glUniformMatrix4x3fv(at, n, GL_FALSE, f); break;
        // Unsigned values are stored among the signed ints; the cast reads the same bits back, so
        // large values survive.
        case GL_UNSIGNED_INT: glUniform1uiv(at, n, reinterpret_cast<const GLuint*>(i)); break;
        case GL_UNSIGNED_INT_VEC2: glUniform2uiv(at, n, reinterpret_cast<const GLuint*>(i)); break;
        case GL_UNSIGNED_INT_VEC3: glUniform3uiv(at, n, reinterpret_cast<const GLuint*>(i)); break;
        case GL_UNSIGNED_INT_VEC4: glUniform4uiv(at, n, reinterpret_cast<const GLuint*>(i)); break;
        case GL_INT_VEC2:
        case GL_BOOL_VEC2: glUniform2iv(at, n, i); break;
        case GL_INT_VEC3:
        case GL_BOOL_VEC3: glUniform3iv(at, n, i); break;
        case GL_INT_VEC4:
        case GL_BOOL_VEC4: glUniform4iv(at, n, i); break;
        // Takes the types of one int each: int, bool and the samplers, whose value is the number
        // of their texture unit.
        default: glUniform1iv(at, n, i); break;
    }
}

// Program, texture, block and vertex array bindings are tracked in locals that start afresh with
// each call. The uniform record lasts from one call to the next, because uniform values stay with
// their program.
void PlainDraws::Draw()
{
    GLuint program = 0, vertexArray = 0;
    bool programKnown = false;
    GLuint boundTextures[32] = {};
    GLuint boundBlocks[32] = {};
    for (const DrawRecord& draw : m_Draws)
    {
        const CapturedCommand& command = *draw.command;
        if (command.kind == CommandKind::kClear)
        {
            // Applied before clearing because glClear obeys the scissor box and the colour, depth
            // and stencil write masks.
            ApplyState(command.state);
            if (command.mask & GL_COLOR_BUFFER_BIT)
                glClearColor(command.clearColor[0], command.clearColor[1], command.clearColor[2], command.clearColor[3]);
            if (command.mask & GL_DEPTH_BUFFER_BIT)
                glClearDepthf(command.clearDepth);
            if (command.mask & GL_STENCIL_BUFFER_BIT)
                glClearStencil(command.clearStencil);
            glClear(command.mask);
            continue;
        }
        if (command.kind == CommandKind::kBlit)
        {
            // Binds the destination framebuffer and sets the scissor, which also limits a blit.
            ApplyState(command.state);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffers[size_t(command.readFramebuffer)]);
            glBlitFramebuffer(command.source[0], command.source[1], command.source[2], command.source[3], command.destination[0], command.destination[1],
                command.destination[2], command.destination[3], command.mask, command.filter);
            continue;
        }
        ApplyState(command.state);
        if (!programKnown || draw.program != program)
        {
            glUseProgram(draw.program);
            program = draw.program;
            programKnown = true;
        }
        const size_t programIndex = size_t(command.program);
        // Null or an earlier command with the same program. The comparison below goes by index and
        // so relies on commands of one program listing their uniforms in the same order.
        const CapturedCommand* previous = m_ProgramUniformsFrom[programIndex];
        for (size_t u = 0; u < draw.uniforms.size(); ++u)
        {
            const CapturedUniform& values = *draw.uniforms[u].values;
            if (previous != nullptr)
            {
                const CapturedUniform& before = previous->uniforms[u];
                // Two objects drawn with the same view matrix but different model matrices send
                // only the model matrix for the second.
                if (before.floats == values.floats && before.ints == values.ints)
                    continue;
            }
            SetUniform(draw.uniforms[u]);
        }
        // From here the program holds this command's values, whether they were just sent or were
        // equal already.
        m_ProgramUniformsFrom[programIndex] = &command;
        for (const auto& texture : draw.textures)
        {
            // The range test comes first because boundTextures has 32 slots and must not be
            // indexed outside 0 to 31.
            if (texture.unit < 0 || texture.unit >= 32 || boundTextures[texture.unit] == texture.name)
                continue;
            glActiveTexture(GLenum(GL_TEXTURE0 + texture.unit));
            glBindTexture(texture.target, texture.name);
            boundTextures[texture.unit] = texture.name;
        }
        for (const auto& [binding, buffer] : draw.blocks)
            if (binding < 32 && boundBlocks[binding] != buffer)
            {
                glBindBufferBase(GL_UNIFORM_BUFFER, binding, buffer);
                boundBlocks[binding] = buffer;
            }
        if (draw.vertexArray != vertexArray)
        {
            glBindVertexArray(draw.vertexArray);
            vertexArray = draw.vertexArray;
        }
        // With an index buffer bound, GL takes this pointer as a byte offset into it: starting at
        // the 300th 16-bit index means 600.
        const void* indices = reinterpret_cast<const void*>(command.indexOffset);
        // Picks the simplest call that can express the draw. A base vertex of 0 and one instance
        // end in plain glDrawElements, while any other base vertex takes the call that carries the
        // instance count as well.
        if (command.indexBuffer < 0)
            glDrawArraysInstanced(command.mode, command.first, command.count, command.instances);
        else if (command.baseVertex != 0)
            glDrawElementsInstancedBaseVertex(command.mode, command.count, command.indexType, indices, command.instances, command.baseVertex);
        else if (command.instances != 1)
            glDrawElementsInstanced(command.mode, command.count, command.indexType, indices, command.instances);
        else
            glDrawElements(command.mode, command.count, command.indexType, indices);
    }
    // The present: the last target's colour copied into the layer's renderbuffer.
    if (m_LastTarget >= 0)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffers[size_t(m_LastTarget)]);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_PresentFramebuffer);
        // A scissor box left from the last draw would cut the copy.
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, 0, m_PresentWidth, m_PresentHeight, 0, 0, m_PresentWidth, m_PresentHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // The framebuffer binding and scissor test were changed without ApplyState, so the next
        // frame has to send its state in full.
        m_StateKnown = false;
    }
    // Waits until GL has completed the frame, so a time taken around Draw covers the rendering and
    // not just the queuing of commands.
    glFinish();
}
} // namespace showcase
