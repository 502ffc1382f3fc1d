#pragma once
// The temporary render texture(s) of one stereo rendering step: one texture shared by
// both eyes, or one per eye when the descriptor's XR-usage word is 1. They come from the
// temporary pool and go back to it on Release (or destruction while allocated).

#include "Runtime/Graphics/RenderTexture.h"

class StereoRenderTexture
{
public:
    StereoRenderTexture() = default;
    ~StereoRenderTexture();
    StereoRenderTexture(const StereoRenderTexture&) = delete;
    StereoRenderTexture& operator=(const StereoRenderTexture&) = delete;

    // An allocated pair logs "StereoRenderTexture already allocated." and keeps its textures.
    void Allocate(const RenderTextureDesc& desc);
    void Release();
    // Eye 0 or 1; a shared texture answers for both.
    RenderTexture* GetTexture(int eye) const { return m_Texture1 == nullptr || eye == 0 ? m_Texture0 : m_Texture1; }
    bool IsNull() const { return m_Texture0 == nullptr; }
    bool IsAllocated() const { return m_Allocated; }

private:
    RenderTexture* m_Texture0 = nullptr;
    RenderTexture* m_Texture1 = nullptr;
    bool m_Allocated = false;
};
