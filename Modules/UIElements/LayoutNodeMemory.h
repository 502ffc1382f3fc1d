#pragma once
// The layout library's memory, routed through the engine's memory manager: every node
// and child list is allocated, reallocated and freed under the label "Yoga" with
// alignment 16.

#include <cstddef>

void* AllocateLayoutMemory(size_t size);
void* AllocateLayoutMemoryZeroed(size_t count, size_t size);
void* ReallocateLayoutMemory(void* pointer, size_t size);
void FreeLayoutMemory(void* pointer);

// Hands the four functions to the library; only the first call of the process does so.
void InstallLayoutMemoryFunctions();
bool AreLayoutMemoryFunctionsInstalled();
