#pragma once
// Short-lived device buffers for geometry rebuilt every frame (line and trail strips,
// billboard batches). A buffer of its own is borrowed for one frame from the render
// buffer manager's pool and handed back when the frame's buffers are recycled. Sizes are
// rounded so that the pool's exact-size free lists see few distinct sizes: vertex
// buffers (kind 1) to 64 KiB, every other kind to 2 KiB.
//
// Acquisition and recycling run on the main thread.
//
// Slices: every thread that draws dynamic geometry keeps one vertex chunk and one index
// chunk (at least 1 MiB and 128 KiB) and cuts them one request after another without a
// lock. Whether a slice follows the previous one in its chunk (append) or starts at 0
// (restart) is decided once per process, by the device that makes the first chunk.

#include <cstdint>

class GfxBuffer;
class GfxDevice;

inline constexpr int32_t kTransientVertexKind = 1;
inline constexpr int32_t kTransientIndexKind = 2;

class GfxScratchMemory;

struct TransientBufferDesc
{
    GfxBuffer* buffer = nullptr; // null when none could be had
    uint8_t standalone = 0;      // 1: a buffer of its own for the frame
    int32_t kind = 0;
    GfxScratchMemory* scratch = nullptr; // the device's scratch memory behind the buffer, or null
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

// Where a thread's slices come from.
struct ThreadTransientBuffers
{
    ThreadTransientBuffers* next = nullptr;
    TransientBufferDesc vertexChunk;
    TransientBufferDesc indexChunk;
    uint64_t vertexSliceOffset = 0;
    uint64_t indexSliceOffset = 0;
    uint64_t vertexSliceEnd = 0;
    uint64_t indexSliceEnd = 0;
};

// The calling thread's record, made on first use.
ThreadTransientBuffers& GetThreadTransientBuffers();

enum TransientSlicingMode : int32_t
{
    kTransientSlicesRestart = 1,
    kTransientSlicesAppend = 2,
    kTransientSlicesUndecided = 5,
};
TransientSlicingMode GetTransientSlicingMode();
// The mode a device decides: restart on devices with scratch memory, append elsewhere
// (the OpenGL ES devices append when their buffers may be written behind a draw).
TransientSlicingMode ChooseTransientSlicingMode(const GfxDevice& device, bool chunkAppendSupported);
// Forgets the decision (tests, and the engine's static clean-up).
void ResetTransientSlicingMode();

// Moves the calling thread's slice of that kind to room for count x stride bytes: after
// the previous slice (rounded up to the stride) when it fits in append mode, else at 0 of
// the chunk, which is replaced first when the slice is larger than it.
void ReserveTransientSlice(GfxDevice& device, int32_t kind, uint32_t count, uint32_t stride);
// Reserves the slice and names it: a descriptor of the thread's current chunk of that kind.
TransientBufferDesc AllocateTransientSlice(GfxDevice& device, int32_t kind, uint32_t count, uint32_t stride);
// A slice descriptor (not standalone, kind set) stands for the using thread's current
// chunk of its kind; every other descriptor is itself.
TransientBufferDesc ResolveTransientBuffer(const TransientBufferDesc& desc);
// The using thread's slice offset of a slice descriptor's kind; 0 for other descriptors.
uint64_t GetTransientSliceOffset(const TransientBufferDesc& desc);
// Deletes the descriptor's buffer and clears it.
void DestroyTransientBuffer(GfxDevice& device, TransientBufferDesc& desc);
// Makes GfxDevice::ReserveTransientSlice run ReserveTransientSlice (once; AllocateTransientSlice
// does it on its first call).
void InstallTransientSliceReserver();
// Deletes every thread's chunks; the next slice request of a thread makes new ones.
void ReleaseThreadTransientChunks(GfxDevice& device);
