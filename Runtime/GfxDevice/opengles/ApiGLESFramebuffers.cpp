// Framebuffer-level operations of ApiLayerGLES: framebuffer names with their context,
// blits and multisample resolves, renderbuffers, draw buffers, attachment queries and
// texture attachments. Every operation that moves a binding puts it back.

#include <algorithm>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"

#ifndef GL_SCALED_RESOLVE_FASTEST_EXT
#define GL_SCALED_RESOLVE_FASTEST_EXT 0x90BA
#endif
#ifndef GL_COVERAGE_SAMPLES_NV
#define GL_COVERAGE_SAMPLES_NV 0x8ED4
#endif
#ifndef GL_COVERAGE_BUFFERS_NV
#define GL_COVERAGE_BUFFERS_NV 0x8ED3
#endif

namespace
{
// DeleteFramebuffer leaves this value in the caller's handle, and CopyFramebuffer passes it where
// no intermediate is needed.
const GLESContextObject kUnknownFramebuffer{kGLESUnknownName, kNoNativeContext};

// Selectors 0 and 1 give GL_NONE, 2 the back buffer, and 3 to 10 the colour attachments 0 to 7, so
// attachment n is selector n + 3. Anything else gives GL_NONE.
GLenum ReadBufferOfSelector(int selector)
{
    static const GLenum kBuffers[] = {GL_NONE, GL_NONE, GL_BACK, GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2,
        GL_COLOR_ATTACHMENT3, GL_COLOR_ATTACHMENT4, GL_COLOR_ATTACHMENT5, GL_COLOR_ATTACHMENT6, GL_COLOR_ATTACHMENT7};
    return selector >= 0 && selector < int(sizeof(kBuffers) / sizeof(kBuffers[0])) ? kBuffers[selector] : GL_NONE;
}

// The selector is a position and not a bit mask: 0 is colour, 1 depth, 2 stencil and 3 colour with
// depth. Values outside that range mean colour.
GLbitfield BlitMaskOfSelector(int selector)
{
    static const GLbitfield kMasks[4] = {GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
    return selector >= 0 && selector < 4 ? kMasks[selector] : GL_COLOR_BUFFER_BIT;
}
}

// Brings the cache in line after a deletion that did not go through this layer. The listener is
// told first, then the bindings recorded for the name are dropped.
void ApiLayerGLES::ObjectDeletedElsewhere(GLESDeletedObjectKind kind, GLuint name)
{
    if (name == 0 || name == kGLESUnknownName)
        return;
    if (m_ObjectDeleted != nullptr)
        m_ObjectDeleted(m_ObjectDeletedUser, kind, name);
    if (kind == kGLESDeletedTexture)
        UnbindTextureEverywhere(name);
    // GL binds 0 in place of a deleted framebuffer that was bound.
    if (kind == kGLESDeletedFramebuffer)
        for (GLESContextObject& binding : m_Framebuffers)
            if (binding.name == name && binding.context == m_Context)
                binding = GLESContextObject{0, m_Context};
}

GLESContextObject ApiLayerGLES::GenFramebuffer()
{
    GLESContextObject framebuffer{0, m_Context};
    glGenFramebuffers(1, &framebuffer.name);
    return framebuffer;
}

// Unbinds the framebuffer from both slots, deletes it and marks the caller's handle as unknown, so
// a second call returns at once.
void ApiLayerGLES::DeleteFramebuffer(GLESContextObject& framebuffer, GLESContextObject fallback)
{
    if (framebuffer.name == 0 || framebuffer == kUnknownFramebuffer)
        return;
    // A framebuffer cannot stand in for itself, so when it is its own fallback, framebuffer 0
    // takes its place.
    const GLESContextObject replacement = framebuffer == fallback ? GLESContextObject{0, kNoNativeContext} : fallback;
    if (m_Framebuffers[0] == framebuffer)
        BindFramebuffer(0, replacement);
    if (m_Framebuffers[1] == framebuffer)
        BindFramebuffer(1, replacement);
    // In the current context the number of a foreign framebuffer could belong to an unrelated one.
    // The unknown name is passed in that case, and GL ignores names that are not framebuffers.
    GLuint name = framebuffer.context == m_Context ? framebuffer.name : kGLESUnknownName;
    glDeleteFramebuffers(1, &name);
    framebuffer = kUnknownFramebuffer;
}

// Copies a rectangle between framebuffers, scaling and resolving samples as needed. The
// intermediate is used only when a multisampled source must be scaled and the driver cannot do
// both in one blit.
void ApiLayerGLES::BlitFramebuffer(GLESContextObject source, int bufferSelector, GLESContextObject destination, GLESContextObject intermediate,
    int sourceX, int sourceY, int sourceWidth, int sourceHeight, int destinationX, int destinationY, int destinationWidth, int destinationHeight, int maskSelector)
{
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    const GLESContextObject previousDraw = m_Framebuffers[0];
    const GLESContextObject previousRead = m_Framebuffers[1];
    // GL_SAMPLES describes the draw framebuffer, so the source is bound there just to be asked.
    BindFramebuffer(0, source);
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    const bool multisampled = samples > 1;

    const bool sameSize = sourceWidth == destinationWidth && sourceHeight == destinationHeight;
    // Equal sizes need no filtering. The scaled resolve filter is reached only with
    // canResolveWhileScaling; without it, the two-step path below chooses its own filters.
    const GLenum filter = sameSize ? GL_NEAREST : multisampled ? GL_SCALED_RESOLVE_FASTEST_EXT : GL_LINEAR;

    const bool srgbOff = gles.hasFramebufferSRGB && IsCapEnabled(kGLESCapFramebufferSRGB) && (maskSelector & 1) != 0;
    if (srgbOff)
        Disable(kGLESCapFramebufferSRGB);

    // The read buffer is state of the framebuffer, not of the context. It is therefore queried
    // before the source takes the read slot and written back only after the previous framebuffer
    // has returned to it.
    GLint previousReadBuffer = GL_NONE;
    if (bufferSelector != 1)
        glGetIntegerv(GL_READ_BUFFER, &previousReadBuffer);
    BindFramebuffer(1, source);
    // Framebuffer 0 has no colour attachments, so selector 2, the back buffer, replaces whatever
    // was asked for.
    if (bufferSelector != 1)
        glReadBuffer(ReadBufferOfSelector(source.name == 0 ? 2 : bufferSelector));

    const GLbitfield mask = BlitMaskOfSelector(maskSelector);
    const int sourceRight = sourceX + sourceWidth, sourceTop = sourceY + sourceHeight;
    if (sameSize || !multisampled || gles.canResolveWhileScaling)
    {
        BindFramebuffer(0, destination);
        glBlitFramebuffer(sourceX, sourceY, sourceRight, sourceTop, destinationX, destinationY, destinationX + destinationWidth, destinationY + destinationHeight, mask, filter);
    }
    else
    {
        // Resolve onto an intermediate of the source's size first, then scale from it.
        BindFramebuffer(0, intermediate);
        // The resolve keeps the source coordinates, because a multisampled blit may not move or
        // scale. With a source at (10, 20) of 100 by 50, the intermediate is written from (10, 20)
        // to (110, 70) and must be at least 110 by 70 to hold it all.
        glBlitFramebuffer(sourceX, sourceY, sourceRight, sourceTop, sourceX, sourceY, sourceRight, sourceTop, mask, GL_NEAREST);
        // The resolved image is now the source, and being single-sampled it may be scaled with a
        // linear filter.
        BindFramebuffer(1, intermediate);
        BindFramebuffer(0, destination);
        glBlitFramebuffer(sourceX, sourceY, sourceRight, sourceTop, destinationX, destinationY, destinationX + destinationWidth, destinationY + destinationHeight, mask, GL_LINEAR);
    }

    BindFramebuffer(1, previousRead);
    if (bufferSelector != 1)
        glReadBuffer(GLenum(previousReadBuffer));
    BindFramebuffer(0, previousDraw);
    if (srgbOff)
        Enable(kGLESCapFramebufferSRGB);
}

void ApiLayerGLES::CopyFramebuffer(GLESContextObject source, int bufferSelector, GLESContextObject destination, int width, int height, int maskSelector)
{
    if (!GetGraphicsCapsGLES().hasBlitFramebuffer)
        return;
    // Both rectangles have the same size, so the blit always takes the direct path and never binds
    // the unknown intermediate.
    BlitFramebuffer(source, bufferSelector, destination, kUnknownFramebuffer, 0, 0, width, height, 0, 0, width, height, maskSelector);
}

// The format is an index into the format table. If multisampling is not available, the storage
// silently becomes single-sampled, so the caller cannot rely on the requested count.
GLuint ApiLayerGLES::CreateRenderbuffer(int samples, int format, int width, int height)
{
    const GLenum internalFormat = m_Tables.Format(format).internalFormat;
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    if (samples > 1 && GetGraphicsCapsGLES().hasMultisample && glRenderbufferStorageMultisample != nullptr)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, width, height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

// The listener hears of the name while it still exists in GL. Afterwards the caller's variable
// holds the unknown name, which makes a repeated call harmless.
void ApiLayerGLES::DeleteRenderbuffer(GLuint& name)
{
    if (name == 0 || name == kGLESUnknownName)
        return;
    if (m_ObjectDeleted != nullptr)
        m_ObjectDeleted(m_ObjectDeletedUser, kGLESDeletedRenderbuffer, name);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &name);
    name = kGLESUnknownName;
}

// ES has no glDrawBuffer and always takes the list form. On desktop GL a single buffer goes
// through glDrawBuffer where the driver has it.
void ApiLayerGLES::DrawBuffers(int count, const GLenum* buffers)
{
    if (count > 1 || IsGLESLevel(m_Level) || glDrawBuffer == nullptr)
        glDrawBuffers(count, buffers);
    else if (count == 1)
        glDrawBuffer(buffers[0]);
}

// Invalidation only permits the driver to discard contents, so skipping it where the entry point
// is missing changes no defined result.
void ApiLayerGLES::InvalidateFramebuffer(GLenum target, int count, const GLenum* attachments)
{
    if (count <= 0 || attachments == nullptr || glInvalidateFramebuffer == nullptr)
        return;
    glInvalidateFramebuffer(target, count, attachments);
}

// Borrows the draw slot for the two queries and goes through the cache both ways, so the recorded
// binding stays correct.
ApiLayerGLES::AttachmentInfo ApiLayerGLES::GetAttachmentInfo(GLESContextObject framebuffer, GLenum attachment)
{
    const GLESContextObject previous = m_Framebuffers[0];
    BindFramebuffer(0, framebuffer);
    AttachmentInfo info;
    info.framebufferTarget = GL_FRAMEBUFFER;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &info.objectType);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &info.objectName);
    BindFramebuffer(0, previous);
    return info;
}

// Finds the texture on colour attachment 0 of a framebuffer known only by its name. The binding is
// read from GL and restored with direct calls, so the cache is neither consulted nor changed.
GLuint ApiLayerGLES::GetForeignFramebufferColorTexture(GLuint framebuffer)
{
    if (framebuffer == 0)
        return 0;
    // Only the read binding moves where reading and drawing bind apart.
    const bool separate = GetGraphicsCapsGLES().hasSeparateFramebuffers;
    const GLenum target = separate ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
    GLint bound = 0;
    glGetIntegerv(separate ? GL_READ_FRAMEBUFFER_BINDING : GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(target, framebuffer);
    GLint type = GL_NONE, name = 0;
    glGetFramebufferAttachmentParameteriv(target, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    // The object name may also be that of a renderbuffer, so it is requested only for a texture;
    // anything else returns 0.
    if (type == GL_TEXTURE)
        glGetFramebufferAttachmentParameteriv(target, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    glBindFramebuffer(target, GLuint(bound));
    return type == GL_TEXTURE ? GLuint(name) : 0;
}

// Describes the framebuffer currently bound for drawing. The array must have ten elements: 0 to 5
// are channel, depth and stencil bits, 6 and 7 samples and sample buffers, 8 and 9 their coverage
// counterparts.
void ApiLayerGLES::QueryFramebufferBits(GLint bits[10])
{
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    std::fill(bits, bits + 10, 0);
    const GLenum names[6] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS, GL_DEPTH_BITS, GL_STENCIL_BITS};
    for (int i = 0; i < 6; ++i)
        glGetIntegerv(names[i], &bits[i]);
    // Asking for a value the driver does not know raises a GL error, so these entries stay 0
    // without the capability.
    if (gles.hasMultisample)
    {
        glGetIntegerv(GL_SAMPLES, &bits[6]);
        glGetIntegerv(GL_SAMPLE_BUFFERS, &bits[7]);
    }
    if (gles.hasCoverageSample)
    {
        glGetIntegerv(GL_COVERAGE_SAMPLES_NV, &bits[8]);
        glGetIntegerv(GL_COVERAGE_BUFFERS_NV, &bits[9]);
    }
}

// Attaches one mip level of a texture to the framebuffer already bound at target. The surface's
// dimension picks the GL call, and a slice of -1 asks for all layers or faces at once.
void ApiLayerGLES::AttachTexture(const RenderTargetDescGLES& desc, const RenderSurfaceGLES& surface, GLenum attachment,
    const GLESTextureRecord& texture, GLenum target, bool multiviewAllowed)
{
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    int level = desc.mipLevel;
    if (level != 0 && !gles.hasMipLevelRendering)
    {
        WarningString("Warning: Rendering to mipmap levels other than zero is not supported on this device");
        level = 0;
    }
    // A level beyond the chain becomes the last one: level 7 of 5 mips gives 4. The max keeps the
    // result at 0 when mipCount is 0.
    if (level >= texture.mipCount)
        level = std::max(texture.mipCount - 1, 0);

    switch (surface.dimension)
    {
        case kGLESTexDimCube:
            if (desc.slice == -1 && glFramebufferTexture != nullptr)
                glFramebufferTexture(target, attachment, texture.name, level);
            else
            {
                // The six face enums are consecutive in GL, so face 3 gives
                // GL_TEXTURE_CUBE_MAP_NEGATIVE_Y. Negative faces become the first one and those
                // above 5 the last.
                GLenum face = GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(std::max(desc.face, 0));
                if (desc.face > 5)
                    face = GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
                glFramebufferTexture2D(target, attachment, face, texture.name, level);
            }
            break;
        case kGLESTexDim3D:
        case kGLESTexDim2DArray:
        case kGLESTexDimCubeArray:
            // Multiview applies only to a whole 2D array that the caller allows it for, with views
            // starting at layer 0. Otherwise slice -1 attaches all layers, or just layer 0 where
            // glFramebufferTexture is missing; any other slice attaches that single layer.
            if (surface.dimension == kGLESTexDim2DArray && desc.slice == -1 && multiviewAllowed && gles.hasMultiview)
            {
                const bool multisampled = surface.sampleCount > 1 && gles.hasMultisampledMultiview;
                auto attach = [&](GLenum point) {
                    if (multisampled)
                        glFramebufferTextureMultisampleMultiviewOVR(GL_DRAW_FRAMEBUFFER, point, texture.name, level, surface.sampleCount, 0, surface.viewCount);
                    else
                        glFramebufferTextureMultiviewOVR(GL_DRAW_FRAMEBUFFER, point, texture.name, level, 0, surface.viewCount);
                };
                attach(attachment);
                if (attachment == GL_STENCIL_ATTACHMENT)
                    attach(GL_DEPTH_STENCIL_ATTACHMENT);
            }
            else if (desc.slice == -1 && glFramebufferTexture != nullptr)
                glFramebufferTexture(target, attachment, texture.name, level);
            else
                glFramebufferTextureLayer(target, attachment, texture.name, level, std::max(desc.slice, 0));
            break;
        default:
            // A true multisample texture has its own GL target. With multisampled
            // render-to-texture the texture itself stays single-sampled, and the driver keeps the
            // samples and resolves them into it.
            if (surface.flags1 & kGLESSurfaceMultisampleTexture)
                glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D_MULTISAMPLE, texture.name, level);
            else if (surface.sampleCount > 1 && gles.hasMultisampledRenderToTexture)
                glFramebufferTexture2DMultisample(target, attachment, GL_TEXTURE_2D, texture.name, level, surface.sampleCount);
            else
                glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, texture.name, level);
            break;
    }
}
