/*
 * Serves renderer memory from one slot per kind, each holding the pool, its element size and a
 * count of elements in use. Creating a pool that exists and destroying one that does not are both
 * harmless, so the start-up hook and the first allocation can share the same helper. The element
 * size belongs to the slot and outlives its pool, so a pool created later picks it up. Nothing
 * here takes a lock.
 */
#include "Runtime/GfxDevice/IntermediateRendererPools.h"

#include <new>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/FixedSizePool.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/StaticInit.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kPoolNames[kIntermediateRendererKindCount] = {"InstancedMeshIntermediateRenderer", "IndirectMeshIntermediateRenderer",
                                                                 "MeshIntermediateRenderer"};

struct PoolSlot
{
    FixedSizePool* pool;
    uint32_t elementSize;
    // Raised by each successful allocation and lowered by each free; a resize is refused while it
    // is not zero.
    int liveCount;
};
PoolSlot s_Pools[kIntermediateRendererKindCount] = {
    {nullptr, kDefaultIntermediateRendererSize, 0},
    {nullptr, kDefaultIntermediateRendererSize, 0},
    {nullptr, kDefaultIntermediateRendererSize, 0},
};

bool IsValidKind(int kind) { return kind >= 0 && kind < kIntermediateRendererKindCount; }

void CreatePool(int kind)
{
    PoolSlot& slot = s_Pools[kind];
    if (slot.pool != nullptr)
        return;
    // The pool object is built in place in labelled memory, so it has to be torn down by an
    // explicit destructor call and a free with the same label.
    void* memory = AllocateLabeled(sizeof(FixedSizePool), kMemRenderer, alignof(FixedSizePool), __FILE__, __LINE__);
    slot.pool = new (memory) FixedSizePool(kMemRenderer, kPoolNames[kind], slot.elementSize, kIntermediateRendererPoolBlockSize, kIntermediateRendererAlignment);
}

void DestroyPool(int kind)
{
    PoolSlot& slot = s_Pools[kind];
    if (slot.pool == nullptr)
        return;
    slot.pool->~FixedSizePool();
    FreeLabeled(slot.pool, kMemRenderer);
    slot.pool = nullptr;
    // The elements went with the pool's blocks, so none count as in use any more. The element size
    // is kept for the next creation.
    slot.liveCount = 0;
}

void InitPools(void*) { CreateIntermediateRendererPools(); }
void CleanupPools(void*) { DestroyIntermediateRendererPools(); }
// After the lazy statics (order 0), so the pool registry outlives the pools.
StaticInitRegistration s_PoolsInit(&InitPools, &CleanupPools, 1);
}

const char* GetIntermediateRendererPoolName(int kind)
{
    return IsValidKind(kind) ? kPoolNames[kind] : nullptr;
}

bool SetIntermediateRendererSize(int kind, size_t size)
{
    if (!IsValidKind(kind) || size == 0 || size > kIntermediateRendererPoolBlockSize)
    {
        ErrorString(FormatString("SetIntermediateRendererSize: invalid renderer kind %d or size %u", kind, static_cast<unsigned>(size)).c_str());
        return false;
    }
    PoolSlot& slot = s_Pools[kind];
    // Rounds up to a multiple of 16, for example (200 + 15) / 16 * 16 = 208. The block size is
    // itself a multiple of 16, so a size that passed the check above cannot round past it.
    const uint32_t elementSize = static_cast<uint32_t>((size + kIntermediateRendererAlignment - 1) / kIntermediateRendererAlignment * kIntermediateRendererAlignment);
    if (slot.pool != nullptr && elementSize != slot.elementSize)
    {
        // Elements in use would be freed with the old pool's blocks.
        if (slot.liveCount != 0)
        {
            ErrorString(FormatString("SetIntermediateRendererSize: the %s pool has %d elements in use", kPoolNames[kind], slot.liveCount).c_str());
            return false;
        }
        // The order matters: CreatePool does nothing while a pool exists and reads the element
        // size from the slot.
        DestroyPool(kind);
        slot.elementSize = elementSize;
        CreatePool(kind);
        return true;
    }
    // Reached without a pool, or when the rounded size is unchanged, in which case elements in use
    // do not matter.
    slot.elementSize = elementSize;
    return true;
}

uint32_t GetIntermediateRendererElementSize(int kind)
{
    return IsValidKind(kind) ? s_Pools[kind].elementSize : 0;
}

void CreateIntermediateRendererPools()
{
    for (int kind = 0; kind < kIntermediateRendererKindCount; ++kind)
        CreatePool(kind);
}

void DestroyIntermediateRendererPools()
{
    for (int kind = 0; kind < kIntermediateRendererKindCount; ++kind)
        DestroyPool(kind);
}

FixedSizePool* GetIntermediateRendererPool(int kind)
{
    return IsValidKind(kind) ? s_Pools[kind].pool : nullptr;
}

void* AllocateIntermediateRenderer(int kind, size_t size)
{
    if (!IsValidKind(kind))
    {
        ErrorString(FormatString("AllocateIntermediateRenderer: invalid renderer kind %d", kind).c_str());
        return nullptr;
    }
    CreatePool(kind);
    PoolSlot& slot = s_Pools[kind];
    void* memory = slot.pool->Allocate(size);
    // The pool returns null for a request larger than its element, and that must not be counted.
    if (memory != nullptr)
        ++slot.liveCount;
    return memory;
}

void FreeIntermediateRenderer(int kind, void* renderer)
{
    if (renderer == nullptr)
        return;
    // A valid kind can still lack a pool, before its first use or after shut-down.
    if (!IsValidKind(kind) || s_Pools[kind].pool == nullptr)
    {
        ErrorString(FormatString("FreeIntermediateRenderer: no pool for renderer kind %d", kind).c_str());
        return;
    }
    PoolSlot& slot = s_Pools[kind];
    slot.pool->Deallocate(renderer);
    --slot.liveCount;
}

int GetLiveIntermediateRendererCount(int kind)
{
    return IsValidKind(kind) ? s_Pools[kind].liveCount : 0;
}
