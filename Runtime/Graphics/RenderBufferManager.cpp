#include "Runtime/Graphics/RenderBufferManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"

namespace
{
RenderBufferManager* s_RenderBufferManager = nullptr;
}

RenderBufferManager* GetRenderBufferManager() { return s_RenderBufferManager; }
void SetRenderBufferManager(RenderBufferManager* manager) { s_RenderBufferManager = manager; }
int GetRenderBufferStereoMode() { return s_RenderBufferManager != nullptr ? s_RenderBufferManager->GetStereoMode() : 0; }

RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, int depthBits, RenderTextureFormat format, int readWrite, uint32_t flags, int antiAliasing)
{
    RenderTextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.depthFormat = depthBits <= 0 ? 0 : depthBits <= 16 ? 1 : 2;
    desc.colorFormat = format;
    desc.antiAliasing = antiAliasing;
    desc.dimension = (flags & kTempBufferCube) != 0 ? kTexDimCUBE : kTexDim2D;
    desc.flags = kRTFlagsDefault;
    if (readWrite == 1)
        desc.flags |= kRTFlagSRGB;
    if ((flags & kTempBufferCreatedFromScript) != 0)
        desc.flags |= kRTFlagCreatedFromScript;
    if ((flags & kTempBufferMipMaps) != 0)
        desc.flags |= kRTFlagMipMap;
    if ((flags & kTempBufferNoAutoMips) != 0)
        desc.flags &= ~kRTFlagAutoGenerateMips;
    return GetTempBuffer(desc);
}

TestRenderBufferManager::~TestRenderBufferManager()
{
    for (RenderTexture* texture : m_Live)
        Object::DestroyPersistentAware(texture);
}

RenderTexture* TestRenderBufferManager::GetTempBuffer(const RenderTextureDesc& desc)
{
    ++m_Requests;
    m_LastRequest = desc;
    RenderTexture* texture = NewObject<RenderTexture>();
    RenderTextureDesc sanitized = desc;
    SanitizeRenderTextureDesc(sanitized);
    texture->SetRenderTextureDescriptor(sanitized);
    texture->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    m_Live.push_back(texture);
    return texture;
}

void TestRenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    const auto found = std::find(m_Live.begin(), m_Live.end(), texture);
    if (texture == nullptr || found == m_Live.end())
        return;
    ++m_Releases;
    m_Live.erase(found);
    Object::DestroyPersistentAware(texture);
}
