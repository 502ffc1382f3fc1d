#include "Platform/Yoga/Yoga.h"

#include <cstdlib>
#include <cstring>

struct YGNode
{
    YGNode* parent;
    YGNode** children;
    uint32_t childCount;
    uint32_t childCapacity;
    void* context;
};

namespace
{
struct YogaMemory
{
    YGAllocateFunction allocate = &std::malloc;
    YGAllocateZeroedFunction allocateZeroed = &std::calloc;
    YGReallocateFunction reallocate = &std::realloc;
    YGFreeFunction free = &std::free;
    int32_t nodes = 0;
};

YogaMemory& Memory()
{
    static YogaMemory memory;
    return memory;
}

void DetachFromParent(YGNode& node)
{
    if (node.parent != nullptr)
        YGNodeRemoveChild(node.parent, &node);
}
} // namespace

void YGSetMemoryFuncs(YGAllocateFunction allocate, YGAllocateZeroedFunction allocateZeroed, YGReallocateFunction reallocate, YGFreeFunction free)
{
    YogaMemory& memory = Memory();
    if (allocate == nullptr || allocateZeroed == nullptr || reallocate == nullptr || free == nullptr)
    {
        memory.allocate = &std::malloc;
        memory.allocateZeroed = &std::calloc;
        memory.reallocate = &std::realloc;
        memory.free = &std::free;
        return;
    }
    memory.allocate = allocate;
    memory.allocateZeroed = allocateZeroed;
    memory.reallocate = reallocate;
    memory.free = free;
}

YGNodeRef YGNodeNew()
{
    YGNode* node = static_cast<YGNode*>(Memory().allocateZeroed(1, sizeof(YGNode)));
    if (node != nullptr)
        ++Memory().nodes;
    return node;
}

void YGNodeFree(YGNodeRef node)
{
    if (node == nullptr)
        return;
    DetachFromParent(*node);
    for (uint32_t i = 0; i < node->childCount; ++i)
        node->children[i]->parent = nullptr;
    YogaMemory& memory = Memory();
    if (node->children != nullptr)
        memory.free(node->children);
    memory.free(node);
    --memory.nodes;
}

bool YGNodeInsertChild(YGNodeRef node, YGNodeRef child, uint32_t index)
{
    if (node == nullptr || child == nullptr || child == node)
        return false;
    DetachFromParent(*child);
    if (node->childCount == node->childCapacity)
    {
        const uint32_t capacity = node->childCapacity == 0 ? 4 : node->childCapacity * 2;
        void* grown = Memory().reallocate(node->children, capacity * sizeof(YGNode*));
        if (grown == nullptr)
            return false;
        node->children = static_cast<YGNode**>(grown);
        node->childCapacity = capacity;
    }
    if (index > node->childCount)
        index = node->childCount;
    std::memmove(node->children + index + 1, node->children + index, (node->childCount - index) * sizeof(YGNode*));
    node->children[index] = child;
    ++node->childCount;
    child->parent = node;
    return true;
}

void YGNodeRemoveChild(YGNodeRef node, YGNodeRef child)
{
    if (node == nullptr || child == nullptr)
        return;
    for (uint32_t i = 0; i < node->childCount; ++i)
        if (node->children[i] == child)
        {
            std::memmove(node->children + i, node->children + i + 1, (node->childCount - i - 1) * sizeof(YGNode*));
            --node->childCount;
            child->parent = nullptr;
            return;
        }
}

uint32_t YGNodeGetChildCount(YGNodeRef node) { return node != nullptr ? node->childCount : 0; }

YGNodeRef YGNodeGetChild(YGNodeRef node, uint32_t index) { return node != nullptr && index < node->childCount ? node->children[index] : nullptr; }

YGNodeRef YGNodeGetParent(YGNodeRef node) { return node != nullptr ? node->parent : nullptr; }

void* YGNodeGetContext(YGNodeRef node) { return node != nullptr ? node->context : nullptr; }

void YGNodeSetContext(YGNodeRef node, void* context)
{
    if (node != nullptr)
        node->context = context;
}

int32_t YGNodeGetInstanceCount() { return Memory().nodes; }
