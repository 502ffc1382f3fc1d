#include "Runtime/Graphics/TextureStreamingManager.h"

#include <algorithm>
#include <vector>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/TextureStreamingData.h"

namespace
{
TextureStreamingManager* s_TextureStreaming = nullptr;

void UpdateTextureStreamingManager()
{
    if (s_TextureStreaming != nullptr)
        s_TextureStreaming->Update();
}
}

TextureStreamingManager::TextureStreamingManager() : m_Streamed(kMemTextureStreaming), m_NonStreamed(kMemTextureStreaming) {}

void TextureStreamingManager::SetActive(bool active) { GetTextureStreamingData().enabled = active; }

bool TextureStreamingManager::IsActive() const { return GetTextureStreamingData().enabled; }

void TextureStreamingManager::SetRenderersPerFrame(int count)
{
    if (GetTextureStreamingData().supported && IsActive() && count > 0)
        m_RenderersPerFrame = count;
}

bool TextureStreamingManager::IsStreamingRunning() const
{
    return GetTextureStreamingData().supported && IsActive() && m_MemoryBudget != 0;
}

void TextureStreamingManager::Update()
{
    std::vector<StreamingView>().swap(GetTextureStreamingData().views);
}

void TextureStreamingManager::AddTexture(Texture2D& texture)
{
    if (texture.GetStreamingIndex() != Texture2D::kNotStreamed)
        return;
    if (!texture.GetStreamingMipmaps())
    {
        texture.SetStreamingIndex(Texture2D::kNonStreamedSlot);
        m_NonStreamed.push_back(&texture);
        m_NonStreamedMemory += uint64_t(std::max(texture.GetCompleteImageSize(), 0));
        return;
    }
    auto freeSlot = std::find(m_Streamed.begin(), m_Streamed.end(), nullptr);
    const int slot = int(freeSlot - m_Streamed.begin());
    if (freeSlot == m_Streamed.end())
        m_Streamed.push_back(&texture);
    else
        *freeSlot = &texture;
    texture.SetStreamingIndex(slot);
    ++m_StreamedCount;
}

void TextureStreamingManager::RemoveTexture(Texture2D& texture)
{
    const int slot = texture.GetStreamingIndex();
    if (slot == Texture2D::kNotStreamed)
        return;
    texture.SetStreamingIndex(Texture2D::kNotStreamed);
    if (slot == Texture2D::kNonStreamedSlot)
    {
        auto found = std::find(m_NonStreamed.begin(), m_NonStreamed.end(), &texture);
        if (found == m_NonStreamed.end())
            return;
        // The memory leaves with the size the texture has now, never below zero.
        m_NonStreamedMemory -= std::min(m_NonStreamedMemory, uint64_t(std::max(texture.GetCompleteImageSize(), 0)));
        *found = m_NonStreamed.back();
        m_NonStreamed.pop_back();
        return;
    }
    Assert(slot >= 0 && size_t(slot) < m_Streamed.size() && m_Streamed[size_t(slot)] == &texture);
    m_Streamed[size_t(slot)] = nullptr;
    --m_StreamedCount;
}

TextureStreamingManager* GetTextureStreamingManager() { return s_TextureStreaming; }

void CreateTextureStreamingManager()
{
    if (s_TextureStreaming != nullptr)
        return;
    s_TextureStreaming = NuvroNew<TextureStreamingManager>(kMemTextureStreaming);
    SetPlayerLoopCallback(kPlayerLoopEarlyUpdateUpdateTextureStreamingManager, &UpdateTextureStreamingManager);
}

void DestroyTextureStreamingManager()
{
    if (s_TextureStreaming == nullptr)
        return;
    if (GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopEarlyUpdateUpdateTextureStreamingManager] == &UpdateTextureStreamingManager)
        SetPlayerLoopCallback(kPlayerLoopEarlyUpdateUpdateTextureStreamingManager, nullptr);
    NuvroDelete(s_TextureStreaming, kMemTextureStreaming);
    s_TextureStreaming = nullptr;
}

bool IsMipStreamingActive() { return s_TextureStreaming != nullptr && s_TextureStreaming->IsActive(); }

int GetStreamingMaxLevelReduction()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int reduction = quality != nullptr && quality->GetLevelCount() > 0 ? quality->GetCurrent().streamingMipmapsMaxLevelReduction : 0;
    return std::max(reduction, Texture::GetMasterTextureLimit());
}
