#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

RenderTargetDescGLES MakeRenderTargetDescription(RenderSurfaceGLES* color, RenderSurfaceGLES* depth)
{
    RenderTargetDescGLES desc;
    desc.colors[0] = color;
    desc.colorCount = color != nullptr ? 1 : 0;
    desc.depth = depth;
    return desc;
}

FramebufferKeyGLES MakeFramebufferKey(const RenderTargetDescGLES& desc)
{
    FramebufferKeyGLES key;
    key.colorCount = uint32_t(std::min(std::max(desc.colorCount, 0), kGLESMaxColorAttachments));
    for (uint32_t i = 0; i < key.colorCount; ++i)
    {
        if (const RenderSurfaceGLES* surface = desc.colors[i])
        {
            key.colorTexture[i] = surface->textureId;
            key.colorRenderbuffer[i] = surface->renderbuffer;
        }
    }
    if (desc.depth != nullptr)
    {
        key.hasDepth = true;
        key.depthTexture = desc.depth->textureId;
        key.depthRenderbuffer = desc.depth->renderbuffer;
        key.stencilRenderbuffer = desc.depth->stencilRenderbuffer;
    }
    key.mipLevel = uint32_t(desc.mipLevel);
    key.face = desc.face;
    key.slice = uint32_t(desc.slice);
    return key;
}

bool FramebufferKeyGLES::operator<(const FramebufferKeyGLES& other) const
{
    if (colorCount != other.colorCount)
        return colorCount < other.colorCount;
    for (uint32_t i = 0; i < colorCount; ++i)
    {
        if (colorTexture[i] != other.colorTexture[i])
            return colorTexture[i] < other.colorTexture[i];
        if (colorRenderbuffer[i] != other.colorRenderbuffer[i])
            return colorRenderbuffer[i] < other.colorRenderbuffer[i];
    }
    if (hasDepth != other.hasDepth)
        return hasDepth < other.hasDepth;
    if (hasDepth)
    {
        if (std::tie(depthRenderbuffer, depthTexture, stencilRenderbuffer) != std::tie(other.depthRenderbuffer, other.depthTexture, other.stencilRenderbuffer))
            return std::tie(depthRenderbuffer, depthTexture, stencilRenderbuffer) < std::tie(other.depthRenderbuffer, other.depthTexture, other.stencilRenderbuffer);
    }
    return std::tie(mipLevel, face, slice) < std::tie(other.mipLevel, other.face, other.slice);
}

const GLESTextureRecord* FramebufferManagerGLES::FindTexture(uint32_t textureId) const
{
    if (textureId > kGLESMaxTextureId)
    {
        ErrorString(FormatString("Resource ID out of range in %s: %u (max is %u)", "GetResource", textureId, kGLESMaxTextureId).c_str());
        return nullptr;
    }
    if (textureId == 0 || m_Lookup == nullptr)
        return nullptr;
    return m_Lookup(textureId);
}

void FramebufferManagerGLES::RegisterFramebuffer(const RenderTargetDescGLES& desc, GLESContextObject framebuffer)
{
    m_Framebuffers[MakeFramebufferKey(desc)] = framebuffer;
}

GLESContextObject FramebufferManagerGLES::FramebufferForColorSlice(RenderSurfaceGLES* surface, int slice)
{
    RenderTargetDescGLES desc = MakeRenderTargetDescription(surface, nullptr);
    desc.slice = slice;
    return GetOrCreateFramebuffer(desc);
}

GLESContextObject FramebufferManagerGLES::GetOrCreateFramebuffer(const RenderTargetDescGLES& desc)
{
    const FramebufferKeyGLES key = MakeFramebufferKey(desc);
    auto found = m_Framebuffers.find(key);
    if (found != m_Framebuffers.end())
        return found->second;

    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    const GLenum target = m_Api.GetTables().framebufferTarget[0];
    const GLESContextObject framebuffer = m_Api.GenFramebuffer();
    const GLESContextObject previous = m_Api.GetFramebufferBinding(0);
    m_Api.BindFramebuffer(0, framebuffer);

    for (uint32_t i = 0; i < key.colorCount; ++i)
    {
        const RenderSurfaceGLES* surface = desc.colors[i];
        if (surface == nullptr || (surface->flags0 & kGLESSurfaceNoColorData))
            continue;
        const GLESTextureRecord* texture = FindTexture(surface->textureId);
        if (texture != nullptr && texture->name != 0 && surface->format != 0)
            m_Api.AttachTexture(desc, *surface, GL_COLOR_ATTACHMENT0 + i, *texture, target, (surface->flags1 & kGLESSurfaceMultiviewAllowed) != 0);
        else
            m_Api.glFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0 + i, GL_RENDERBUFFER, surface->renderbuffer);
    }

    const RenderSurfaceGLES* depth = desc.depth;
    if (depth != nullptr && !(depth->flags0 & kGLESSurfaceNoColorData))
    {
        const bool stencil = HasStencilGLESFormat(depth->format);
        const GLESTextureRecord* texture = FindTexture(depth->textureId);
        if (texture != nullptr && texture->name != 0)
        {
            const bool multiview = (depth->flags1 & kGLESSurfaceMultiviewAllowed) != 0;
            m_Api.AttachTexture(desc, *depth, GL_DEPTH_ATTACHMENT, *texture, target, multiview);
            if (!stencil || gles.forbidStencilTextureAttachment)
                m_Api.glFramebufferTexture2D(target, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
            else if (depth->stencilRenderbuffer != 0)
                m_Api.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth->stencilRenderbuffer);
            else
                m_Api.AttachTexture(desc, *depth, GL_STENCIL_ATTACHMENT, *texture, target, multiview);
        }
        else
        {
            m_Api.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->renderbuffer);
            const GLuint stencilBuffer = !stencil ? 0 : depth->stencilRenderbuffer != 0 ? depth->stencilRenderbuffer : depth->renderbuffer;
            m_Api.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencilBuffer);
        }
    }

    if (key.colorCount > 0 && gles.hasDrawBuffers)
    {
        GLenum buffers[kGLESMaxColorAttachments];
        for (uint32_t i = 0; i < key.colorCount; ++i)
        {
            const RenderSurfaceGLES* surface = desc.colors[i];
            buffers[i] = (surface == nullptr || (surface->flags0 & kGLESSurfaceNoColorData)) ? GLenum(GL_NONE) : GLenum(GL_COLOR_ATTACHMENT0 + i);
        }
        m_Api.DrawBuffers(int(key.colorCount), buffers);
    }
    else if (key.colorCount == 0 && gles.hasDrawBufferNone)
    {
        const GLenum none = GL_NONE;
        m_Api.DrawBuffers(1, &none);
    }

    if (gles.hasObjectLabels)
        LabelFromAttachments(desc, framebuffer.name);

    m_Api.BindFramebuffer(0, previous);
    m_Framebuffers[key] = framebuffer;
    return framebuffer;
}

// Names the framebuffer after its attachments when they all carry the same label.
void FramebufferManagerGLES::LabelFromAttachments(const RenderTargetDescGLES& desc, GLuint framebuffer)
{
    std::string common;
    bool first = true;
    auto take = [&](const RenderSurfaceGLES* surface) {
        if (surface->textureId > kGLESMaxTextureId)
        {
            FindTexture(surface->textureId); // reports the id
            return false;
        }
        const GLESTextureRecord* texture = FindTexture(surface->textureId);
        char text[129] = {};
        GLsizei length = 0;
        if (texture != nullptr && texture->name != 0)
            m_Api.GetObjectLabel(7, texture->name, 128, &length, text);
        else
            m_Api.GetObjectLabel(8, surface->renderbuffer, 128, &length, text);
        length = std::min(std::max(length, 0), 128);
        const std::string label(text, size_t(length));
        if (first)
            common = label;
        else if (label != common)
            return false;
        first = false;
        return true;
    };
    for (int i = 0; i < std::min(std::max(desc.colorCount, 0), kGLESMaxColorAttachments); ++i)
        if (desc.colors[i] != nullptr && !take(desc.colors[i]))
            return;
    if (desc.depth != nullptr && !take(desc.depth))
        return;
    if (!first && !common.empty())
        m_Api.SetObjectLabel(9, framebuffer, common.c_str());
}

bool FramebufferManagerGLES::DeleteMatching(bool (*matches)(const FramebufferKeyGLES&, const void*), const void* value)
{
    const GLenum target = m_Api.GetTables().framebufferTarget[0];
    const GLESContextObject drawBinding = m_Api.GetFramebufferBinding(0);
    bool deletedDrawBinding = false;
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        if (!matches(it->first, value))
        {
            ++it;
            continue;
        }
        const FramebufferKeyGLES& key = it->first;
        m_Api.BindFramebuffer(0, it->second);
        for (uint32_t i = 0; i < key.colorCount; ++i)
            m_Api.glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
        if (key.hasDepth)
        {
            m_Api.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
            m_Api.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        }
        GLESContextObject framebuffer = it->second;
        deletedDrawBinding |= framebuffer == drawBinding;
        m_Api.DeleteFramebuffer(framebuffer, m_Default);
        it = m_Framebuffers.erase(it);
    }
    return deletedDrawBinding;
}

namespace
{
bool KeyUsesTexture(const FramebufferKeyGLES& key, uint32_t id)
{
    for (uint32_t i = 0; i < key.colorCount; ++i)
        if (key.colorTexture[i] == id)
            return true;
    return key.hasDepth && key.depthTexture == id;
}

bool KeyUsesRenderbuffer(const FramebufferKeyGLES& key, uint32_t name)
{
    for (uint32_t i = 0; i < key.colorCount; ++i)
        if (key.colorRenderbuffer[i] == name)
            return true;
    return key.hasDepth && (key.depthRenderbuffer == name || key.stencilRenderbuffer == name);
}
}

// Zero stands for "no texture" and "no renderbuffer" in every key, so it matches nothing.
void FramebufferManagerGLES::DeleteFramebuffersUsingTexture(uint32_t textureId)
{
    if (textureId == 0)
        return;
    DeleteMatching([](const FramebufferKeyGLES& key, const void* id) { return KeyUsesTexture(key, *static_cast<const uint32_t*>(id)); }, &textureId);
}

void FramebufferManagerGLES::DeleteFramebuffersUsingRenderbuffer(GLuint renderbuffer)
{
    if (renderbuffer == 0)
        return;
    DeleteMatching([](const FramebufferKeyGLES& key, const void* name) { return KeyUsesRenderbuffer(key, *static_cast<const GLuint*>(name)); }, &renderbuffer);
}

bool FramebufferManagerGLES::DeleteFramebuffersUsingSurface(const RenderSurfaceGLES& surface)
{
    return DeleteMatching([](const FramebufferKeyGLES& key, const void* value) {
        const RenderSurfaceGLES& s = *static_cast<const RenderSurfaceGLES*>(value);
        return (s.textureId != 0 && KeyUsesTexture(key, s.textureId)) || (s.renderbuffer != 0 && KeyUsesRenderbuffer(key, s.renderbuffer)) ||
            (s.stencilRenderbuffer != 0 && KeyUsesRenderbuffer(key, s.stencilRenderbuffer));
    }, &surface);
}
