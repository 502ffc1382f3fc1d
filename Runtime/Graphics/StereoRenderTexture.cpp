/*
 * Takes one or two temporary render textures from the render buffer pool and gives them back, with
 * a flag that pairs each allocation with one release.
 */
#include "Runtime/Graphics/StereoRenderTexture.h"

#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Logging/LogAssert.h"

StereoRenderTexture::~StereoRenderTexture()
{
    // Release logs an error when nothing is allocated, so an unused object must skip it.
    if (m_Allocated)
        Release();
}

void StereoRenderTexture::Allocate(const RenderTextureDesc& desc)
{
    if (m_Allocated)
    {
        ErrorString("StereoRenderTexture already allocated.");
        return;
    }
    // Set before the pool is looked up: without a pool the object counts as allocated with null
    // textures, and still needs a Release before the next Allocate.
    m_Allocated = true;
    RenderBufferManager* pool = GetRenderBufferManager();
    if (pool == nullptr)
        return;
    RenderTextureDesc first = desc;
    m_Texture0 = pool->GetTempBuffer(first);
    if (desc.vrUsage == 1)
    {
        RenderTextureDesc second = desc;
        m_Texture1 = pool->GetTempBuffer(second);
    }
}

void StereoRenderTexture::Release()
{
    if (!m_Allocated)
    {
        ErrorString("Can't release a temp StereoRenderTexture that is not allocated.");
        return;
    }
    if (RenderBufferManager* pool = GetRenderBufferManager())
    {
        pool->ReleaseTempBuffer(m_Texture0);
        if (m_Texture1 != nullptr)
            pool->ReleaseTempBuffer(m_Texture1);
    }
    m_Texture0 = m_Texture1 = nullptr;
    m_Allocated = false;
}
