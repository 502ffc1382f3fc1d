#pragma once
// The constant buffers of the bound Metal programs, kept in per-frame scratch memory.
//
// Each binding (a buffer of a program, known by its key: name id low, size high) belongs
// to one of five kinds; the bindings of a kind are laid out one after another in a block
// (each entry 64-byte aligned) of that kind's allocation. Values are written straight into
// the block until it is bound; once the GPU may read it, a write that changes bytes first
// moves the block behind itself with all its contents (copy-on-write), so the draw that
// used the earlier bytes still reads them. Each commit and each frame start hands every
// kind fresh memory; the committed command buffer keeps the old memory alive.
//
// Render thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/Metal/MetalResources.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class MetalScratchBuffer;

enum MetalConstantBufferKind
{
    kMetalConstantBufferOrdinary = 0,  // the bound programs' buffers and the stereo globals
    kMetalConstantBufferShared = 1,    // buffers the program data marks as shared
    kMetalConstantBufferPerItem = 2,   // external buffers of a batch list
    kMetalConstantBufferItems = 3,
    kMetalConstantBufferBuiltin = 4,   // draw-call constants and the stereo eye index
    kMetalConstantBufferKindCount = 5
};

enum MetalConstantBufferState
{
    kMetalConstantBufferUnused = 0,
    kMetalConstantBufferLayoutPending = 1,
    kMetalConstantBufferWritten = 2,
    kMetalConstantBufferBound = 3,
    kMetalConstantBufferRebind = 4,
};

// Program stages: 0 compute, 1 vertex, 2 fragment, then the tessellation stages.
constexpr int kMetalProgramStageCount = 6;
constexpr int kMetalBoundStageCount = 3;

// Where the manager binds a buffer: stage 0 compute, 1 vertex, 2 fragment.
class MetalConstantBufferBinder
{
public:
    virtual ~MetalConstantBufferBinder() = default;
    virtual void BindConstantBuffer(int stage, int slot, const MTLBufferRef& buffer, uint32_t offset) = 0;
};

class MetalConstantBufferManager
{
public:
    struct Kind
    {
        MTLBufferRef buffer;
        uint8_t* contents = nullptr;  // the CPU address of the allocation's buffer
        uint32_t baseOffset = 0;      // of the allocation in the buffer
        uint32_t capacity = 0;
        int32_t frameStamp = 0;
        uint32_t blockOffset = 0;
        uint32_t blockSize = 0;
        uint32_t usedSize = 0;
        MetalConstantBufferState state = kMetalConstantBufferUnused;
    };
    struct Binding
    {
        ConstantBufferKey key = 0;
        uint8_t kind = 0;
        uint32_t size = 0;
        uint32_t offset = 0;  // inside the kind's block
        int16_t slots[kMetalProgramStageCount] = {-1, -1, -1, -1, -1, -1};
    };

    static constexpr uint32_t kChunkSize = 256 * 1024;
    static constexpr uint32_t kEntryAlignment = 64;

    virtual ~MetalConstantBufferManager() = default;
    virtual void SetScratchBuffer(MetalScratchBuffer* scratch) { m_Scratch = scratch; }
    MetalScratchBuffer* GetScratchBuffer() const { return m_Scratch; }
    // The keys of the built-in buffers, which the shader code makes from their names.
    void SetBuiltinKeys(ConstantBufferKey drawCallInfo, ConstantBufferKey stereoEyeIndex, ConstantBufferKey stereoGlobals);

    // Drops every binding and allocation (the device's start and reset).
    virtual void Reset();
    // The command buffer that received the constant buffers ends: every kind's next write
    // takes new memory.
    virtual void CommandBufferEnded() { OnCommit(); }
    // The frame's end.
    virtual void StartNewChunk() { StartFrame(); }

    // Adds the binding of a program's buffer at a stage's slot; a known key only gets the
    // stage's slot. Returns the binding's index.
    int AddBinding(ConstantBufferKey key, uint32_t size, bool shared, int stage, int slot);
    // -1 when no binding has the key.
    int FindBinding(ConstantBufferKey key) const;
    // A new size for each binding with one of the keys; its kind is laid out again.
    void UpdateBindingSizes(const ConstantBufferKey* keys, const uint32_t* sizes, int count);
    void LayoutKind(int kind);
    // Writes bytes into a binding's buffer at a byte offset. False when nothing was
    // written: no such binding, an unused kind, a range outside the buffer, no memory, or
    // (for a bound block) up to 64 bytes equal to those already there.
    bool WriteConstantBuffer(int binding, uint32_t byteOffset, const void* data, size_t length);
    // Binds the written bindings of kinds 0 to 3 at their compute, vertex and fragment slots.
    void BindAll(MetalConstantBufferBinder& binder);
    // Binds the draw-call constants and the stereo eye index when kind 4 changed.
    void BindBuiltins(MetalConstantBufferBinder& binder);
    // Writes the draw-call constants (an instance count below 1 is written as 1) and binds
    // the built-ins.
    void WriteDrawCallConstants(MetalConstantBufferBinder& binder, uint32_t instanceOffset, int instanceCount);
    // Binds, on the compute stage, every laid-out binding at its slot for a program stage.
    void BindForComputeStage(MetalConstantBufferBinder& binder, int programStage);
    // Takes an outside buffer for kind 2 or 3 at a stage's slot.
    void BindExternalBuffer(int stage, int slot, int kind, uint32_t size, const MTLBufferRef& buffer, uint32_t offset);

    // Around a clear drawn with a shader, which binds programs of its own.
    struct SavedContents
    {
        const uint8_t* block[kMetalConstantBufferKindCount] = {};
        uint32_t size[kMetalConstantBufferKindCount] = {};
    };
    SavedContents SaveContents() const;
    void RestoreContents(const SavedContents& saved);

    // When programs are bound.
    void ResetBindings();
    void StartFrame();
    void OnCommit();
    void OnInvalidate();

    const Kind& GetKind(int kind) const { return m_Kinds[kind]; }
    const std::vector<Binding>& GetBindings() const { return m_Bindings; }
    int GetDrawCallBinding() const { return m_DrawCallBinding; }
    int GetStereoEyeIndexBinding() const { return m_EyeIndexBinding; }
    int GetStereoGlobalsBinding() const { return m_StereoGlobalsBinding; }
    // The CPU address of a binding's bytes in the current block; null without memory.
    uint8_t* GetBindingContents(int binding);

private:
    bool EnsureCapacity(Kind& kind);
    uint8_t* BlockAddress(const Kind& kind) const;
    void BindEntry(MetalConstantBufferBinder& binder, const Binding& entry, int firstStage, int lastStage);

    MetalScratchBuffer* m_Scratch = nullptr;
    Kind m_Kinds[kMetalConstantBufferKindCount];
    std::vector<Binding> m_Bindings;
    ConstantBufferKey m_DrawCallKey = 0;
    ConstantBufferKey m_EyeIndexKey = 0;
    ConstantBufferKey m_StereoGlobalsKey = 0;
    int m_DrawCallBinding = -1;
    int m_EyeIndexBinding = -1;
    int m_StereoGlobalsBinding = -1;
};
