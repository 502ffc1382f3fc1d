#pragma once
// The flexbox layout library's node and memory calls, as far as the engine uses them.
// Nodes and child lists are allocated through the memory functions in force when they
// are made (the C heap until YGSetMemoryFuncs is called). Not thread-safe.

#include <cstddef>
#include <cstdint>

struct YGNode;
typedef YGNode* YGNodeRef;

typedef void* (*YGAllocateFunction)(size_t size);
typedef void* (*YGAllocateZeroedFunction)(size_t count, size_t size);
typedef void* (*YGReallocateFunction)(void* pointer, size_t size);
typedef void (*YGFreeFunction)(void* pointer);

// All four together; null for all restores the C heap.
void YGSetMemoryFuncs(YGAllocateFunction allocate, YGAllocateZeroedFunction allocateZeroed, YGReallocateFunction reallocate, YGFreeFunction free);

// Null when the allocation fails.
YGNodeRef YGNodeNew();
// Detaches the node from its parent and its children, then frees it. Null does nothing.
void YGNodeFree(YGNodeRef node);
// Inserts the child at the index (clamped to the count); a child that has a parent is
// moved. False when the child list cannot grow.
bool YGNodeInsertChild(YGNodeRef node, YGNodeRef child, uint32_t index);
void YGNodeRemoveChild(YGNodeRef node, YGNodeRef child);
uint32_t YGNodeGetChildCount(YGNodeRef node);
// Null outside the child list.
YGNodeRef YGNodeGetChild(YGNodeRef node, uint32_t index);
YGNodeRef YGNodeGetParent(YGNodeRef node);
void* YGNodeGetContext(YGNodeRef node);
void YGNodeSetContext(YGNodeRef node, void* context);
// Nodes alive in the process.
int32_t YGNodeGetInstanceCount();
