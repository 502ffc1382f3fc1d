#include "Modules/UIElements/LayoutNodeMemory.h"

#include "Platform/Yoga/Yoga.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr size_t kLayoutMemoryAlignment = 16;
bool s_LayoutMemoryInstalled = false;
} // namespace

void* AllocateLayoutMemory(size_t size) { return AllocateLabeledWithOptions(size, kLayoutMemoryAlignment, kMemYoga, 0, __FILE__, __LINE__); }

void* AllocateLayoutMemoryZeroed(size_t count, size_t size)
{
    return AllocateLabeledZeroed(count, size, kLayoutMemoryAlignment, kMemYoga, 0, __FILE__, __LINE__);
}

void* ReallocateLayoutMemory(void* pointer, size_t size) { return ReallocateLabeled(pointer, size, kLayoutMemoryAlignment, kMemYoga, 0, __FILE__, __LINE__); }

void FreeLayoutMemory(void* pointer) { FreeLabeled(pointer, kMemYoga); }

void InstallLayoutMemoryFunctions()
{
    // Once per process, before any node exists: a node must go back to the allocator it
    // came from, so the functions never change afterwards.
    if (s_LayoutMemoryInstalled)
        return;
    s_LayoutMemoryInstalled = true;
    YGSetMemoryFuncs(&AllocateLayoutMemory, &AllocateLayoutMemoryZeroed, &ReallocateLayoutMemory, &FreeLayoutMemory);
}

bool AreLayoutMemoryFunctionsInstalled() { return s_LayoutMemoryInstalled; }
