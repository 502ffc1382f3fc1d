#pragma once
// What the command state and the frame ask of the constant-buffer manager: it is told
// when a command buffer ends and when a frame starts a new chunk. The manager that writes
// the constant buffers themselves builds on this; until then the calls do nothing.

class MetalScratchBuffer;

class MetalConstantBufferManager
{
public:
    virtual ~MetalConstantBufferManager() = default;
    virtual void SetScratchBuffer(MetalScratchBuffer* scratch) { m_Scratch = scratch; }
    virtual void Reset() {}
    // The command buffer that received the constant buffers ends.
    virtual void CommandBufferEnded() {}
    virtual void StartNewChunk() {}
    MetalScratchBuffer* GetScratchBuffer() const { return m_Scratch; }

private:
    MetalScratchBuffer* m_Scratch = nullptr;
};
