#pragma once
// The temporary render-texture pool: image effects, grab passes and scripts borrow a
// render texture for a descriptor and hand it back. The pool keeps released textures
// for reuse by later requests of the same kind. Main thread only.
//
// GetRenderBufferManager is null until a pool is installed; callers then go without a
// temporary texture. TestRenderBufferManager is a plain pool for tests: every request
// makes a new texture, every release destroys it, and both are counted.

#include <cstdint>
#include <vector>

#include "Runtime/Graphics/RenderTexture.h"

// Request flags of GetTempBuffer.
enum TempBufferFlags : uint32_t
{
    kTempBufferCube = 0x1,
    kTempBufferCreatedFromScript = 0x2,
    kTempBufferMipMaps = 0x100,
    kTempBufferNoAutoMips = 0x200,
};

class RenderBufferManager
{
public:
    virtual ~RenderBufferManager() = default;

    // A temporary texture for the descriptor, or null. Its name and sampler settings are
    // the caller's to set; it is sanitized and checked with the render texture's rules.
    virtual RenderTexture* GetTempBuffer(const RenderTextureDesc& desc) = 0;
    // Hands a texture from GetTempBuffer back; null is ignored.
    virtual void ReleaseTempBuffer(RenderTexture* texture) = 0;

    // The positional form: depth bits 0 none, up to 16 a 16-bit buffer, more with stencil;
    // readWrite 1 asks for sRGB reads and writes.
    RenderTexture* GetTempBuffer(int width, int height, int depthBits, RenderTextureFormat format, int readWrite, uint32_t flags, int antiAliasing);

    // Stereo mode of the camera rendering now (0 none, 1, 2); activation reads it.
    int GetStereoMode() const { return m_StereoMode; }
    void SetStereoMode(int mode) { m_StereoMode = mode; }

private:
    int m_StereoMode = 0;
};

RenderBufferManager* GetRenderBufferManager();
void SetRenderBufferManager(RenderBufferManager* manager);
// The stereo mode of the installed pool, 0 without one.
int GetRenderBufferStereoMode();

class TestRenderBufferManager : public RenderBufferManager
{
public:
    ~TestRenderBufferManager() override;
    RenderTexture* GetTempBuffer(const RenderTextureDesc& desc) override;
    void ReleaseTempBuffer(RenderTexture* texture) override;
    using RenderBufferManager::GetTempBuffer;

    int GetRequestCount() const { return m_Requests; }
    int GetReleaseCount() const { return m_Releases; }
    const RenderTextureDesc& GetLastRequest() const { return m_LastRequest; }
    // Textures handed out and not yet released.
    const std::vector<RenderTexture*>& GetLiveTextures() const { return m_Live; }

private:
    std::vector<RenderTexture*> m_Live;
    RenderTextureDesc m_LastRequest;
    int m_Requests = 0;
    int m_Releases = 0;
};
