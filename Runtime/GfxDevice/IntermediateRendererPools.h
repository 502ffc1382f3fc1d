#pragma once
// Pooled memory of the three intermediate renderer kinds (mesh draws queued for one
// frame: instanced, indirect, or one mesh each). Each kind has a named fixed-size pool with 16-byte aligned
// elements; the pools are created at start-up and freed, with every element still in
// them, at shut-down. Main thread only, like the renderers themselves.
//
// The renderer module owns the classes; it states their sizes with
// SetIntermediateRendererSize before the pools are created. Until then an element holds
// kDefaultIntermediateRendererSize bytes.

#include <cstddef>
#include <cstdint>

class FixedSizePool;

enum IntermediateRendererKind
{
    kInstancedMeshIntermediateRenderer = 0,
    kIndirectMeshIntermediateRenderer = 1,
    kMeshIntermediateRenderer = 2,
    kIntermediateRendererKindCount = 3
};

inline constexpr uint32_t kIntermediateRendererAlignment = 16;
inline constexpr uint32_t kIntermediateRendererPoolBlockSize = 65536;
inline constexpr uint32_t kDefaultIntermediateRendererSize = 512;

// "InstancedMeshIntermediateRenderer", "IndirectMeshIntermediateRenderer" or
// "MeshIntermediateRenderer"; null for an unknown kind.
const char* GetIntermediateRendererPoolName(int kind);

// False, with an error, for an unknown kind, a size of 0, or a pool that already hands
// out smaller elements while some are in use. An empty pool is rebuilt with the new size.
bool SetIntermediateRendererSize(int kind, size_t size);
// The element size a pool has or will have: the stated size rounded up to the alignment.
uint32_t GetIntermediateRendererElementSize(int kind);

void CreateIntermediateRendererPools();
void DestroyIntermediateRendererPools();
// The pool of a kind, or null before creation and for an unknown kind.
FixedSizePool* GetIntermediateRendererPool(int kind);

// Memory for one renderer of the kind (created on first use); null, with an error, for an
// unknown kind or a size larger than the kind's element.
void* AllocateIntermediateRenderer(int kind, size_t size);
// Returns the memory to the kind's pool; null is ignored.
void FreeIntermediateRenderer(int kind, void* renderer);
int GetLiveIntermediateRendererCount(int kind);
