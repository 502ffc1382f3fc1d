/*
 * Caches framebuffer objects so that the same set of attachments reuses one GL object. A render
 * target description becomes a key of ids, levels and slices; GetOrCreateFramebuffer looks the key
 * up and on a miss builds, attaches, labels and stores a new framebuffer marked as owned. When an
 * attachment goes away, DeleteMatching removes the entries that use it, and DropMatching wraps
 * that step to repair the binding and the pending and bound state. Creation and deletion both go
 * through binding slot 0, so the order of binding, attaching and restoring matters throughout.
 */
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// A null colour gives a count of zero, which describes a depth-only target. Mip level, face and
// slice keep the defaults of the description.
RenderTargetDescGLES MakeRenderTargetDescription(RenderSurfaceGLES* color, RenderSurfaceGLES* depth)
{
    RenderTargetDescGLES desc;
    desc.colors[0] = color;
    desc.colorCount = color != nullptr ? 1 : 0;
    desc.depth = depth;
    return desc;
}

// Copies ids and names rather than surface pointers, so two surface objects that refer to the same
// textures or renderbuffers share one framebuffer.
FramebufferKeyGLES MakeFramebufferKey(const RenderTargetDescGLES& desc)
{
    FramebufferKeyGLES key;
    // Clamps to the array size, so a count of -1 becomes 0 and an excessive one cannot index past
    // the colour slots.
    key.colorCount = uint32_t(std::min(std::max(desc.colorCount, 0), kGLESMaxColorAttachments));
    for (uint32_t i = 0; i < key.colorCount; ++i)
    {
        // A null slot keeps the key's initial values but still counts. One colour followed by a
        // null slot has count 2 and so differs from that colour alone.
        if (const RenderSurfaceGLES* surface = desc.colors[i])
        {
            key.colorTexture[i] = surface->textureId;
            key.colorRenderbuffer[i] = surface->renderbuffer;
        }
    }
    if (desc.depth != nullptr)
    {
        // A separate flag keeps a target without depth distinct from one whose depth surface has
        // only zero ids.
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

// Orders keys for the cache map, which treats two keys as equal when neither is less than the
// other. A field added to the key must also be compared here, or different targets would share a
// framebuffer. Colour slots past the count, and depth ids without the depth flag, are ignored.
bool FramebufferKeyGLES::operator<(const FramebufferKeyGLES& other) const
{
    // Compared first, so that the loop below runs over the same number of slots in both keys.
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

// Resolves an id to its texture record. An id above the limit is reported as an error; zero or a
// missing lookup gives null quietly, which the attachment code takes as a cue to use the
// renderbuffer instead.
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

// Remembers the GL texture names as they are now, beside the ids in the key. OnTextureNameDeleted
// is given a GL name and compares it with these.
FramebufferManagerGLES::CachedFramebuffer FramebufferManagerGLES::MakeCachedFramebuffer(const RenderTargetDescGLES& desc, GLESContextObject framebuffer, bool owned) const
{
    CachedFramebuffer cached;
    cached.framebuffer = framebuffer;
    cached.owned = owned;
    // Repeats the range test instead of calling FindTexture, so an id out of range yields 0 here
    // without logging the error again.
    auto nameOf = [this](const RenderSurfaceGLES* surface) -> GLuint {
        if (surface == nullptr || surface->textureId == 0 || surface->textureId > kGLESMaxTextureId || m_Lookup == nullptr)
            return 0;
        const GLESTextureRecord* texture = m_Lookup(surface->textureId);
        return texture != nullptr ? texture->name : 0;
    };
    for (int i = 0; i < std::min(std::max(desc.colorCount, 0), kGLESMaxColorAttachments); ++i)
        cached.textureNames[i] = nameOf(desc.colors[i]);
    // Depth takes the slot after the last possible colour, whatever the actual colour count, so
    // its position is fixed.
    cached.textureNames[kGLESMaxColorAttachments] = nameOf(desc.depth);
    return cached;
}

void FramebufferManagerGLES::RegisterFramebuffer(const RenderTargetDescGLES& desc, GLESContextObject framebuffer)
{
    // Registering a framebuffer the device made for the same set (the default one) keeps it
    // the device's.
    const FramebufferKeyGLES key = MakeFramebufferKey(desc);
    auto found = m_Framebuffers.find(key);
    // Ownership survives only if the same key already held this very framebuffer as owned.
    // Otherwise the entry counts as external, and DeleteMatching will forget it without deleting
    // the GL object.
    const bool owned = found != m_Framebuffers.end() && found->second.owned && found->second.framebuffer == framebuffer;
    m_Framebuffers[key] = MakeCachedFramebuffer(desc, framebuffer, owned);
}

// The slice is part of the key, so each slice of a surface gets its own cached colour-only
// framebuffer.
GLESContextObject FramebufferManagerGLES::FramebufferForColorSlice(RenderSurfaceGLES* surface, int slice)
{
    RenderTargetDescGLES desc = MakeRenderTargetDescription(surface, nullptr);
    desc.slice = slice;
    return GetOrCreateFramebuffer(desc);
}

// A hit returns at once and leaves the GL binding alone. A miss binds the new framebuffer while it
// is set up and then puts the previous binding back.
GLESContextObject FramebufferManagerGLES::GetOrCreateFramebuffer(const RenderTargetDescGLES& desc)
{
    const FramebufferKeyGLES key = MakeFramebufferKey(desc);
    auto found = m_Framebuffers.find(key);
    if (found != m_Framebuffers.end())
        return found->second.framebuffer;

    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    const GLenum target = m_Api.GetTables().framebufferTarget[0];
    const GLESContextObject framebuffer = m_Api.GenFramebuffer();
    // Read before the bind below, which would otherwise overwrite the value needed for the restore
    // at the end.
    const GLESContextObject previous = m_Api.GetFramebufferBinding(0);
    m_Api.BindFramebuffer(0, framebuffer);

    for (uint32_t i = 0; i < key.colorCount; ++i)
    {
        const RenderSurfaceGLES* surface = desc.colors[i];
        if (surface == nullptr || (surface->flags0 & kGLESSurfaceNoColorData))
            continue;
        const GLESTextureRecord* texture = FindTexture(surface->textureId);
        // Without a usable texture record or a format, the surface is attached as a renderbuffer;
        // a renderbuffer name of 0 attaches nothing.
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
            // Clears the stencil point explicitly when the format has no stencil or the caps
            // forbid a texture there. Otherwise a separate stencil renderbuffer takes precedence,
            // and failing that the depth texture serves both points.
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
            // With a stencil format, renderbuffer 301 and no separate stencil buffer, 301 goes on
            // both points. If a stencil buffer 302 exists, depth gets 301 and stencil 302. Without
            // stencil in the format the result is 0, which detaches.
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
            // GL requires entry i to be either GL_NONE or colour attachment i, so a gap is filled
            // rather than closed up. With slot 1 null out of three, the list is attachment 0,
            // none, attachment 2.
            buffers[i] = (surface == nullptr || (surface->flags0 & kGLESSurfaceNoColorData)) ? GLenum(GL_NONE) : GLenum(GL_COLOR_ATTACHMENT0 + i);
        }
        m_Api.DrawBuffers(int(key.colorCount), buffers);
    }
    else if (key.colorCount == 0 && gles.hasDrawBufferNone)
    {
        // A depth-only target has no colour to write, so drawing is directed to a single GL_NONE.
        const GLenum none = GL_NONE;
        m_Api.DrawBuffers(1, &none);
    }

    if (gles.hasObjectLabels)
        LabelFromAttachments(desc, framebuffer.name);

    // Comes after the attachment and draw buffer calls, since those act on whichever framebuffer
    // is bound.
    m_Api.BindFramebuffer(0, previous);
    m_Framebuffers[key] = MakeCachedFramebuffer(desc, framebuffer, true);
    return framebuffer;
}

// Names the framebuffer after its attachments when they all carry the same label.
void FramebufferManagerGLES::LabelFromAttachments(const RenderTargetDescGLES& desc, GLuint framebuffer)
{
    // Two surfaces both labelled "Shadow" name the framebuffer "Shadow"; "Shadow" with an
    // unlabelled one counts as a mismatch and sets no label.
    std::string common;
    bool first = true;
    auto take = [&](const RenderSurfaceGLES* surface) {
        if (surface->textureId > kGLESMaxTextureId)
        {
            FindTexture(surface->textureId); // reports the id
            return false;
        }
        const GLESTextureRecord* texture = FindTexture(surface->textureId);
        // Holds the 128 characters requested below plus a terminator.
        char text[129] = {};
        GLsizei length = 0;
        if (texture != nullptr && texture->name != 0)
            m_Api.GetObjectLabel(7, texture->name, 128, &length, text);
        else
            m_Api.GetObjectLabel(8, surface->renderbuffer, 128, &length, text);
        // Keeps the reported length inside the buffer before a string is built from it: 200
        // becomes 128 and -1 becomes 0.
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

// Removes every entry the predicate accepts and returns whether one of them was the draw binding
// on entry. It binds each owned framebuffer to detach it and does not restore the binding itself,
// so a caller that needs the old one must rebind it.
bool FramebufferManagerGLES::DeleteMatching(FramebufferMatch matches, const void* value)
{
    const GLenum target = m_Api.GetTables().framebufferTarget[0];
    const GLESContextObject drawBinding = m_Api.GetFramebufferBinding(0);
    bool deletedDrawBinding = false;
    // No increment here: a kept entry advances the iterator, while erase already returns the next
    // one.
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        if (!matches(it->first, it->second, value))
        {
            ++it;
            continue;
        }
        GLESContextObject framebuffer = it->second.framebuffer;
        deletedDrawBinding |= framebuffer == drawBinding;
        // An external framebuffer is only forgotten; its attachments and GL object are left alone.
        if (!it->second.owned)
        {
            it = m_Framebuffers.erase(it);
            continue;
        }
        // Refers into the map entry, so it must not be used after the erase at the end of this
        // pass.
        const FramebufferKeyGLES& key = it->first;
        m_Api.BindFramebuffer(0, framebuffer);
        // Attaching texture 0 clears a colour point whether it held a texture or a renderbuffer.
        for (uint32_t i = 0; i < key.colorCount; ++i)
            m_Api.glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
        if (key.hasDepth)
        {
            m_Api.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
            m_Api.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        }
        // Compared before the delete call, which is handed both objects. A deleted default is then
        // replaced by name 0 in the same context.
        const bool wasDefault = framebuffer == m_Default;
        m_Api.DeleteFramebuffer(framebuffer, m_Default);
        if (wasDefault)
            m_Default = GLESContextObject{0, m_Default.context};
        it = m_Framebuffers.erase(it);
    }
    return deletedDrawBinding;
}

namespace
{
// Looks only at slots in use and does not treat zero specially, so a caller must filter out id 0
// or it would match empty slots. The renderbuffer test below has the same precondition.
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
    DeleteMatching([](const FramebufferKeyGLES& key, const CachedFramebuffer&, const void* id) { return KeyUsesTexture(key, *static_cast<const uint32_t*>(id)); }, &textureId);
}

void FramebufferManagerGLES::DeleteFramebuffersUsingRenderbuffer(GLuint renderbuffer)
{
    if (renderbuffer == 0)
        return;
    DeleteMatching([](const FramebufferKeyGLES& key, const CachedFramebuffer&, const void* name) { return KeyUsesRenderbuffer(key, *static_cast<const GLuint*>(name)); }, &renderbuffer);
}

// Any one shared texture, renderbuffer or stencil buffer is enough to match. Each id is tested
// against zero first, as empty slots would match it otherwise. The result tells the caller whether
// the current draw framebuffer was dropped.
bool FramebufferManagerGLES::DeleteFramebuffersUsingSurface(const RenderSurfaceGLES& surface)
{
    return DeleteMatching([](const FramebufferKeyGLES& key, const CachedFramebuffer&, const void* value) {
        const RenderSurfaceGLES& s = *static_cast<const RenderSurfaceGLES*>(value);
        return (s.textureId != 0 && KeyUsesTexture(key, s.textureId)) || (s.renderbuffer != 0 && KeyUsesRenderbuffer(key, s.renderbuffer)) ||
            (s.stencilRenderbuffer != 0 && KeyUsesRenderbuffer(key, s.stencilRenderbuffer));
    }, &surface);
}

// Used when a GL object has been deleted by name. Besides dropping the entries, it keeps the
// manager's pending and bound framebuffers from pointing at something that is gone.
void FramebufferManagerGLES::DropMatching(FramebufferMatch matches, const void* value)
{
    const GLESContextObject remembered = m_Api.GetFramebufferBinding(0);
    const GLESContextObject pending = m_PendingFramebuffer, bound = m_BoundFramebuffer;
    bool pendingGone = false, boundGone = false;
    // This scan has to run before DeleteMatching, which erases the entries it reads.
    for (const auto& entry : m_Framebuffers)
    {
        if (!matches(entry.first, entry.second, value))
            continue;
        pendingGone |= entry.second.framebuffer == pending;
        boundGone |= entry.second.framebuffer == bound;
    }
    // The earlier binding is restored only if its framebuffer was not among those dropped.
    if (!DeleteMatching(matches, value))
        m_Api.BindFramebuffer(0, remembered);
    if (pendingGone)
    {
        // Marks the pending target invalid and the pass as still to be started. m_Default is read
        // after the deletion, which may just have reset it to name 0.
        m_PendingValid = false;
        m_PassPending = true;
        m_PendingFramebuffer = m_Default;
    }
    if (boundGone)
    {
        m_BoundValid = false;
        m_PassOpen = false;
        // Asks for the binding as it is now, after the deletions, instead of assuming a fallback.
        m_BoundFramebuffer = m_Api.GetFramebufferBinding(0);
    }
}

void FramebufferManagerGLES::OnTextureNameDeleted(GLuint texture)
{
    if (texture == 0 || texture == kGLESUnknownName)
        return;
    // Keys hold texture ids, not GL names, so the match uses the names saved when the entry was
    // cached, limited to the slots the key uses.
    DropMatching([](const FramebufferKeyGLES& key, const CachedFramebuffer& cached, const void* value) {
        const GLuint name = *static_cast<const GLuint*>(value);
        for (uint32_t i = 0; i < key.colorCount; ++i)
            if (cached.textureNames[i] == name)
                return true;
        return key.hasDepth && cached.textureNames[kGLESMaxColorAttachments] == name;
    }, &texture);
}

void FramebufferManagerGLES::OnRenderbufferDeleted(GLuint renderbuffer)
{
    if (renderbuffer == 0 || renderbuffer == kGLESUnknownName)
        return;
    // Renderbuffer names are stored in the key itself, so no saved copy is needed here.
    DropMatching([](const FramebufferKeyGLES& key, const CachedFramebuffer&, const void* value) { return KeyUsesRenderbuffer(key, *static_cast<const GLuint*>(value)); }, &renderbuffer);
}

void FramebufferManagerGLES::OnFramebufferDeleted(GLuint framebuffer)
{
    if (framebuffer == 0 || framebuffer == kGLESUnknownName)
        return;
    // A framebuffer is identified by name and context together, so the same number in another
    // context does not match.
    const GLESContextObject object{framebuffer, m_Api.GetContextHandle()};
    DropMatching([](const FramebufferKeyGLES&, const CachedFramebuffer& cached, const void* value) {
        return cached.framebuffer == *static_cast<const GLESContextObject*>(value);
    }, &object);
    // Covers a default that the drop did not reset, for example one with no owned entry in the
    // cache. If it was reset already, its name is 0 and this comparison fails.
    if (m_Default == object)
        m_Default = GLESContextObject{0, object.context};
}
