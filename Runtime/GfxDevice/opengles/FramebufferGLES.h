#pragma once
// Framebuffer objects of one native context: the render-surface records the device
// renders into, the key of an attachment set and the manager that builds one
// framebuffer object per distinct set and removes it when a surface dies.

#include <cstdint>
#include <map>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"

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
};
inline constexpr uint8_t kGLESSurfaceNoColorData = 0x40;  // flags0: skip the attachment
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
};
// Finds the record of an engine texture id; null when the id has none.
typedef const GLESTextureRecord* (*GLESTextureLookup)(uint32_t textureId);
inline constexpr uint32_t kGLESMaxTextureId = 0xFFFFF;

class FramebufferManagerGLES
{
public:
    FramebufferManagerGLES(ApiLayerGLES& api, GLESTextureLookup lookup) : m_Api(api), m_Lookup(lookup) {}

    GLESContextObject GetOrCreateFramebuffer(const RenderTargetDescGLES& desc);
    void RegisterFramebuffer(const RenderTargetDescGLES& desc, GLESContextObject framebuffer);
    GLESContextObject FramebufferForColor(RenderSurfaceGLES* surface) { return FramebufferForColorSlice(surface, -1); }
    GLESContextObject FramebufferForColorSlice(RenderSurfaceGLES* surface, int slice);
    void DeleteFramebuffersUsingTexture(uint32_t textureId);
    void DeleteFramebuffersUsingRenderbuffer(GLuint renderbuffer);
    // The context's objects are gone: forget every entry without GL calls.
    void Forget() { m_Framebuffers.clear(); }

    void SetDefaultFramebuffer(GLESContextObject framebuffer) { m_Default = framebuffer; }
    GLESContextObject GetDefaultFramebuffer() const { return m_Default; }
    size_t GetFramebufferCount() const { return m_Framebuffers.size(); }

private:
    const GLESTextureRecord* FindTexture(uint32_t textureId) const;
    void LabelFromAttachments(const RenderTargetDescGLES& desc, GLuint framebuffer);
    void DeleteMatching(bool (*matches)(const FramebufferKeyGLES&, uint32_t), uint32_t value);

    ApiLayerGLES& m_Api;
    GLESTextureLookup m_Lookup;
    GLESContextObject m_Default{0, kNoNativeContext};
    std::map<FramebufferKeyGLES, GLESContextObject> m_Framebuffers;
};
