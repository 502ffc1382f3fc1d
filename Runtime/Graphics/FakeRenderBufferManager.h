#pragma once
// Test support: the temporary render-texture pool, except that it refuses one chosen
// texture request, so that a caller's path for a texture it cannot have is reached while
// its other requests are served as usual.

#include "Runtime/Graphics/RenderBufferManager.h"

class FakeRenderBufferManager : public RenderBufferManager
{
public:
    using RenderBufferManager::GetTempBuffer;

    // The n-th texture request from now on (1 the next one) gets null; 0 refuses none.
    void FailRequest(int n) { m_FailingRequest = n > 0 ? m_Asked + n : 0; }
    // The requests refused so far.
    int GetRefusedCount() const { return m_Refused; }

    RenderTexture* GetTempBuffer(RenderTextureDesc& desc) override
    {
        if (++m_Asked == m_FailingRequest)
        {
            ++m_Refused;
            return nullptr;
        }
        return RenderBufferManager::GetTempBuffer(desc);
    }

private:
    int m_Asked = 0;
    int m_FailingRequest = 0;
    int m_Refused = 0;
};
