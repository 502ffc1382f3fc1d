#pragma once
// The mip streaming of 2D textures as the textures and the quality settings reach it.
// Streamed textures register (the slot is kept in the texture) and leave on reset and
// destruction; the quality level sets the active flag (the `enabled` flag of the shared
// TextureStreamingData record), the memory budget and the renderers refreshed per frame.
// Choosing mips per view within the budget is not done here: no texture is asked for
// another mip, so registered textures keep their chain, and each frame's update only
// empties the views handed to the record.
//
// One manager exists while the Texture2D class is initialised; it runs as
// "EarlyUpdate/UpdateTextureStreamingManager".

#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

class Texture2D;

class TextureStreamingManager
{
public:
    TextureStreamingManager();

    void SetActive(bool active);
    bool IsActive() const;
    // Bytes; 0 turns streaming off.
    void SetMemoryBudget(uint64_t bytes) { m_MemoryBudget = bytes; }
    uint64_t GetMemoryBudget() const { return m_MemoryBudget; }
    // Kept only while the device supports mip streaming and the manager is active, and
    // only when positive.
    void SetRenderersPerFrame(int count);
    int GetRenderersPerFrame() const { return m_RenderersPerFrame; }
    // The device supports mip streaming, the manager is active and it has a budget.
    bool IsStreamingRunning() const;
    // The per-frame step: the views handed this frame are dropped with their memory.
    void Update();

    // A texture with m_StreamingMipmaps takes a streamed slot, any other is counted with
    // the non-streamed ones; adding a registered texture changes nothing.
    void AddTexture(Texture2D& texture);
    void RemoveTexture(Texture2D& texture);
    int GetStreamedTextureCount() const { return m_StreamedCount; }
    int GetNonStreamedTextureCount() const { return int(m_NonStreamed.size()); }
    // The memory of the non-streamed textures (their complete image sizes).
    uint64_t GetNonStreamedMemory() const { return m_NonStreamedMemory; }

private:
    dynamic_array<Texture2D*> m_Streamed;      // by slot; null where free
    dynamic_array<Texture2D*> m_NonStreamed;
    uint64_t m_NonStreamedMemory = 0;
    uint64_t m_MemoryBudget = 0;
    int m_StreamedCount = 0;
    int m_RenderersPerFrame = 512;
};

// Null before the Texture2D class is initialised and after it is cleaned up.
TextureStreamingManager* GetTextureStreamingManager();
void CreateTextureStreamingManager();
void DestroyTextureStreamingManager();
// Whether textures stream their mips now: a manager exists and is active.
bool IsMipStreamingActive();
// The most top mips a streamed texture may leave out: the larger of the quality level's
// maximum level reduction and the master texture limit.
int GetStreamingMaxLevelReduction();
