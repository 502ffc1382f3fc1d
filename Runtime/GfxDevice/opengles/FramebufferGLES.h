#pragma once
// Framebuffer objects of one native context: the render-surface records the device
// renders into, the key of an attachment set and the manager that builds one
// framebuffer object per distinct set and removes it when a surface dies. The manager
// also keeps the context's render pass: the requested, bound and default target setups,
// their load and store actions, and the viewport and scissor applied when a pass starts.

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/RenderPassGLES.h"
#include "Runtime/GfxDevice/opengles/TextureBlitterGLES.h"
#include "Runtime/Math/Rect.h"

// The part of a render surface the framebuffer code reads.
struct RenderSurfaceGLES
{
    uint32_t textureId = 0;
    uint16_t width = 0, height = 0;
    uint8_t viewCount = 1, sampleCount = 1;
    uint8_t flags0 = 0, flags1 = 0;
    int dimension = 2;
    bool isColor = true;
    bool isDefault = false;
    GLuint renderbuffer = 0;
    int format = 0;
    GLuint stencilRenderbuffer = 0;
    uint8_t loadAction = kGLESLoadActionLoad;
    uint8_t storeAction = kGLESStoreActionStore;
    // Shared by the surfaces of one texture; allocated with new, freed by the last release.
    int* sharedCount = nullptr;
};
inline constexpr uint8_t kGLESSurfaceNoColorData = 0x40;  // flags0: skip the attachment
inline constexpr uint8_t kGLESSurfaceUpdateMips = 0x02;   // flags0, with 0x80: mipmaps after rendering
inline constexpr uint8_t kGLESSurfaceUpdateAfterPass = 0x80; // flags0
inline constexpr uint8_t kGLESSurfaceMultisampleTexture = 0x40; // flags1
inline constexpr uint8_t kGLESSurfaceResolveOnStore = 0x20;     // flags1
inline constexpr uint8_t kGLESSurfaceMultiviewAllowed = 0x02;   // flags1

inline constexpr int kGLESMaxColorAttachments = 8;

struct RenderTargetDescGLES
{
    RenderSurfaceGLES* colors[kGLESMaxColorAttachments] = {};
    RenderSurfaceGLES* depth = nullptr;
    int colorCount = 0;
    int mipLevel = 0;
    int face = -1;
    int slice = -1;
    uint8_t colorLoadAction[kGLESMaxColorAttachments] = {};
    uint8_t colorStoreAction[kGLESMaxColorAttachments] = {};
    uint8_t depthLoadAction = kGLESLoadActionLoad;
    uint8_t depthStoreAction = kGLESStoreActionStore;
    uint8_t flags[2] = {};
};
RenderTargetDescGLES MakeRenderTargetDescription(RenderSurfaceGLES* color, RenderSurfaceGLES* depth);

struct FramebufferKeyGLES
{
    uint32_t colorCount = 0;
    uint32_t colorTexture[kGLESMaxColorAttachments] = {};
    uint32_t colorRenderbuffer[kGLESMaxColorAttachments] = {};
    bool hasDepth = false;
    uint32_t depthTexture = 0, depthRenderbuffer = 0, stencilRenderbuffer = 0;
    uint32_t mipLevel = 0;
    int32_t face = -1;
    uint32_t slice = 0;
    bool operator<(const FramebufferKeyGLES& other) const;
};
FramebufferKeyGLES MakeFramebufferKey(const RenderTargetDescGLES& desc);

// A texture as the device's resource table knows it.
struct GLESTextureRecord
{
    GLuint name = 0;
    int mipCount = 1;
    GLenum target = GL_TEXTURE_2D;
    int format = 8;
    int width = 1, height = 1, depth = 1;
    // Barrier serial of the last shader write into the texture (0 never written).
    uint64_t lastWrite = 0;
    // GL internal format of the storage; of a buffer texture, of its view.
    GLenum internalFormat = 0;
    // A linear-format view of an sRGB texture bound as a write image, 0 none.
    GLuint linearView = 0;
};
// Finds the record of an engine texture id; null when the id has none.
typedef const GLESTextureRecord* (*GLESTextureLookup)(uint32_t textureId);
inline constexpr uint32_t kGLESMaxTextureId = 0xFFFFF;

class ContextMapGLES;

// The two surfaces of the default (platform) framebuffer.
struct GLESDefaultSurfaces
{
    RenderSurfaceGLES* color = nullptr;
    RenderSurfaceGLES* depth = nullptr;
};

class FramebufferManagerGLES
{
public:
    // The device hooks may be null: clears then go straight to the layer and the list of
    // surfaces awaiting an update is not kept.
    FramebufferManagerGLES(ApiLayerGLES& api, GLESTextureLookup lookup, RenderPassDeviceGLES* device = nullptr);
    FramebufferManagerGLES(const FramebufferManagerGLES&) = delete;
    FramebufferManagerGLES& operator=(const FramebufferManagerGLES&) = delete;

    GLESContextObject GetOrCreateFramebuffer(const RenderTargetDescGLES& desc);
    void RegisterFramebuffer(const RenderTargetDescGLES& desc, GLESContextObject framebuffer);
    GLESContextObject FramebufferForColor(RenderSurfaceGLES* surface) { return FramebufferForColorSlice(surface, -1); }
    GLESContextObject FramebufferForColorSlice(RenderSurfaceGLES* surface, int slice);
    void DeleteFramebuffersUsingTexture(uint32_t textureId);
    void DeleteFramebuffersUsingRenderbuffer(GLuint renderbuffer);
    // A GL object is deleted (by the device or by whoever owns it): every cached framebuffer
    // that names it goes, so none keeps the object's storage alive or is found again for a
    // new object of the same name. Framebuffers the device made are deleted, registered ones
    // are forgotten; a pass bound to one is bound again when its targets are next set.
    void OnTextureNameDeleted(GLuint texture);
    void OnRenderbufferDeleted(GLuint renderbuffer);
    void OnFramebufferDeleted(GLuint framebuffer);
    // The context's objects are gone: forget every entry without GL calls.
    void Forget() { m_Framebuffers.clear(); }

    // Default surfaces and framebuffer.
    GLESDefaultSurfaces SetDefaultFramebuffer(GLESContextObject framebuffer);
    GLESDefaultSurfaces SetDefaultSurfaces(const RenderSurfaceGLES& color, const RenderSurfaceGLES& depth, GLESContextObject framebuffer);
    GLESDefaultSurfaces SetDefaultSurfacesCreating(const RenderSurfaceGLES& color, const RenderSurfaceGLES& depth);
    GLESContextObject GetDefaultFramebuffer() const { return m_Default; }
    size_t GetFramebufferCount() const { return m_Framebuffers.size(); }

    // Passes: a setup is requested, bound and its loads handled when the pass starts,
    // and its stores handled when the next setup is requested.
    void SetRenderTargets(const RenderTargetDescGLES& desc);
    void UseDefaultTargets();
    void BindSetup(int which);
    void ApplyPendingPass(bool fullClearFollows = false);
    // Flags: bit 0 colour, bit 1 depth, bit 2 stencil.
    void Clear(uint32_t clearFlags, const float color[4], int stencil, float depth);
    void SetViewport(const RectT<int>& rect);
    void SetScissor(const RectT<int>& rect);
    void EndPass();
    void InvalidateAttachments(uint32_t colorMask, bool depth, bool stencilSeparately);
    void DiscardDepthStencil(bool onlyDefault, bool stencilSeparately);
    void DiscardSurfaceContents(RenderSurfaceGLES& surface);

    // Surface destruction: framebuffers of this context go at once, other contexts queue
    // the surface and remove their framebuffers when they are reset.
    void OnSurfaceDestroyed(RenderSurfaceGLES& surface, ContextMapGLES& contexts);
    void QueueSurfaceRemoval(const RenderSurfaceGLES& surface);
    // Shared GL objects deleted while another context was current.
    void QueueTextureNameRemoval(GLuint texture) { m_TextureNameRemovals.push_back(texture); }
    void QueueRenderbufferRemoval(GLuint renderbuffer) { m_RenderbufferRemovals.push_back(renderbuffer); }
    void ProcessRemovalQueues();

    GLESDefaultSurfaces ResetToDefault();
    void ResetPass();
    void Reapply();
    TextureBlitterGLES& GetBlitProgram() { return m_Blitter; }
    void Destroy();

    const RenderTargetDescGLES& GetPendingSetup() const { return m_PendingSetup; }
    const RenderTargetDescGLES& GetBoundSetup() const { return m_BoundSetup; }
    const RenderTargetDescGLES& GetDefaultSetup() const { return m_DefaultSetup; }
    GLESContextObject GetBoundFramebuffer() const { return m_BoundFramebuffer; }
    GLESContextObject GetPendingFramebuffer() const { return m_PendingFramebuffer; }
    GLESContextObject GetIntermediateFramebuffer() const { return m_Intermediate; }
    bool IsPassPending() const { return m_PassPending; }
    bool IsPendingSetupValid() const { return m_PendingValid; }
    bool IsBoundSetupValid() const { return m_BoundValid; }
    // Nine entries each: the eight colours, then depth.
    const uint8_t* GetLoadActions() const { return m_LoadActions; }
    const uint8_t* GetStoreActions() const { return m_StoreActions; }
    RectT<int> GetAppliedViewport() const { return m_AppliedViewport; }
    RectT<int> GetAppliedScissor() const { return m_AppliedScissor; }
    size_t GetQueuedRemovalCount() const { return m_TextureRemovals.size() + m_RenderbufferRemovals.size() + m_TextureNameRemovals.size(); }

private:
    // A cached framebuffer: whether the device made it (else its owner registered it and
    // deletes it), and the GL names of the textures attached (eight colours, then depth).
    struct CachedFramebuffer
    {
        GLESContextObject framebuffer;
        bool owned = true;
        GLuint textureNames[kGLESMaxColorAttachments + 1] = {};
    };
    typedef bool (*FramebufferMatch)(const FramebufferKeyGLES&, const CachedFramebuffer&, const void*);

    const GLESTextureRecord* FindTexture(uint32_t textureId) const;
    CachedFramebuffer MakeCachedFramebuffer(const RenderTargetDescGLES& desc, GLESContextObject framebuffer, bool owned) const;
    void LabelFromAttachments(const RenderTargetDescGLES& desc, GLuint framebuffer);
    // Deletes (or, registered, forgets) every cached framebuffer the predicate picks; true
    // when the draw binding was among them.
    bool DeleteMatching(FramebufferMatch matches, const void* value);
    // DeleteMatching for an object that died outside a surface's destruction: the draw
    // binding is kept, and a pending or bound pass on a framebuffer that went is dropped.
    void DropMatching(FramebufferMatch matches, const void* value);
    bool DeleteFramebuffersUsingSurface(const RenderSurfaceGLES& surface);
    void ResetDefaultSurfaces();
    GLESDefaultSurfaces RegisterDefault(GLESContextObject framebuffer);
    void ApplyViewportAndScissor();
    void ClearOnDevice(uint32_t clearFlags, const float color[4], int stencil, float depth, int colorCount);

    ApiLayerGLES& m_Api;
    GLESTextureLookup m_Lookup;
    RenderPassDeviceGLES* m_Device;
    GLESContextObject m_Default{0, kNoNativeContext};
    std::map<FramebufferKeyGLES, CachedFramebuffer> m_Framebuffers;

    RenderSurfaceGLES m_DefaultColor, m_DefaultDepth;
    RenderTargetDescGLES m_DefaultSetup, m_BoundSetup, m_PendingSetup;
    GLESContextObject m_BoundFramebuffer{0, kNoNativeContext};
    GLESContextObject m_PendingFramebuffer{0, kNoNativeContext};
    GLESContextObject m_Intermediate;
    RectT<int> m_AppliedViewport, m_AppliedScissor, m_RequestedViewport, m_RequestedScissor;
    uint8_t m_LoadActions[kGLESMaxColorAttachments + 1] = {};
    uint8_t m_StoreActions[kGLESMaxColorAttachments + 1] = {};
    bool m_PassPending = true;
    bool m_PendingValid = false;
    bool m_BoundValid = false;
    // Set when a started pass has not been ended yet, so its stores are handled once.
    bool m_PassOpen = false;
    TextureBlitterGLES m_Blitter;
    std::vector<uint32_t> m_TextureRemovals;
    std::vector<GLuint> m_RenderbufferRemovals;
    std::vector<GLuint> m_TextureNameRemovals;
};
