#pragma once
// Persistently mapped GPU buffers that particle batches write into, one pool for vertex
// bytes and one for index bytes. A buffer handed out in a frame of one parity stays
// reserved until the end-of-frame maintenance of that parity has run, is then mapped
// again and becomes free: buffers alternate between two frames, so the GPU reads one
// while the next frame's jobs write another. A miss only records the wish to grow
// (one more entry, or a bigger size as a power of 1.5); the maintenance does the growing.
// The device is told which buffers the pool keeps mapped, so that its geometry-job
// scheduler writes particle batches straight into them without mapping them again.
//
// Acquire runs on the main thread as a reader of the pool; the maintenance (side 1)
// changes the entries as the writer.

#include <cstddef>
#include <cstdint>

class GfxBuffer;
class GfxDevice;

inline constexpr int32_t kParticlePoolVertex = 1;
inline constexpr int32_t kParticlePoolIndex = 2;

struct ParticlePooledBuffer
{
    GfxBuffer* buffer = nullptr; // null: the pool could not serve
    int32_t kind = 0;
    void* mapped = nullptr;
};

namespace ParticleBufferPool
{
// Whether the device may keep pooled buffers mapped across frames: only a device with a
// render thread of its own whose transient buffers are not scratch memory.
bool DeviceAllowsPooling(const GfxDevice& device);

// A mapped buffer of at least `size` bytes for this frame, or an empty one.
ParticlePooledBuffer Acquire(GfxDevice& device, int32_t kind, size_t size);

// End-of-frame maintenance: side 0 on the main thread, then side 1 where the device's
// commands run.
void OnFrameEnd(GfxDevice& device, int side);

// Unmaps and releases every pooled buffer (graphics shutdown).
void Shutdown();

// What the maintenance works towards, for checks.
size_t GetDesiredSize(int32_t kind);
uint32_t GetDesiredEntryCount(int32_t kind);
uint32_t GetEntryCount(int32_t kind);
size_t GetEntrySize(int32_t kind, uint32_t entry);
} // namespace ParticleBufferPool
