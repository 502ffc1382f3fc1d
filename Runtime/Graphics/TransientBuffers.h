#pragma once
// Short-lived device buffers for geometry rebuilt every frame (line and trail strips,
// billboard batches). A buffer of its own is borrowed for one frame from the render
// buffer manager's pool and handed back when the frame's buffers are recycled. Sizes are
// rounded so that the pool's exact-size free lists see few distinct sizes: vertex
// buffers (kind 1) to 64 KiB, every other kind to 2 KiB.
//
// Acquisition and recycling run on the main thread.

#include <cstdint>

class GfxBuffer;
class GfxDevice;

inline constexpr int32_t kTransientVertexKind = 1;
inline constexpr int32_t kTransientIndexKind = 2;

struct TransientBufferDesc
{
    GfxBuffer* buffer = nullptr; // null when none could be had
    uint8_t standalone = 0;      // 1: a buffer of its own for the frame
    int32_t kind = 0;
    void* scratch = nullptr;     // scratch memory behind the buffer; devices here have none
    void* mappedData = nullptr;  // where to write when the buffer is mapped already; else null
};

// The byte size a request of `size` bytes of that kind is served with.
uint64_t RoundTransientBufferSize(int32_t kind, uint64_t size);

// Whether the device backs transient buffers with scratch memory of its own (the device
// renderer ids 13, 16, 18, 21, 22 and 23).
bool DeviceUsesScratchBuffers(const GfxDevice& device);

// A buffer of at least `size` bytes for this frame; its buffer is null without a render
// buffer manager or when the device could not make one.
TransientBufferDesc AcquireTransientBuffer(GfxDevice& device, int32_t kind, uint64_t size);

// The buffers acquired since the last call go back to the pool (end of every frame).
void RecycleTransientBuffers();
// Recycles and forgets the in-use list's storage (device teardown and engine clean-up).
void ReleaseAllTransientBuffers();
// Buffers handed out and not yet recycled.
uint32_t GetTransientBuffersInUse();
