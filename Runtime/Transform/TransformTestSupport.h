#pragma once
// Test support: the two global dispatches for one test, and storages laid out from a
// list of parent slots without transform objects.

#include <memory>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

class ScopedTransformDispatches
{
public:
    ScopedTransformDispatches()
    {
        TransformChangeDispatch::InitializeClass();
        TransformHierarchyChangeDispatch::InitializeClass();
    }
    ~ScopedTransformDispatches()
    {
        TransformHierarchyChangeDispatch::CleanupClass();
        TransformChangeDispatch::CleanupClass();
    }
    TransformChangeDispatch& Changes() { return *GetTransformChangeDispatch(); }
    TransformHierarchyChangeDispatch& Hierarchy() { return *GetTransformHierarchyChangeDispatch(); }
};

// parents[i] is the parent slot of node i; nodes are given in depth-first pre-order, so
// node i sits in slot i. The remaining slots stay on the free list. Poses are identity.
inline TransformHierarchy* CreateTestHierarchy(const std::vector<int>& parents, uint32_t capacity = 0)
{
    const int count = static_cast<int>(parents.size());
    TransformHierarchy* h = TransformHierarchy::Create(capacity != 0 ? capacity : static_cast<uint32_t>(count), kMemTransform);
    const float position[3] = {0, 0, 0};
    const float rotation[4] = {0, 0, 0, 1};
    const float scale[3] = {1, 1, 1};
    for (int i = 0; i < count; ++i)
    {
        h->parentIndex[i] = parents[i];
        h->deepChildCount[i] = 1;
        TransformHierarchy::SetLocalTRS(*h, i, position, rotation, scale);
    }
    for (int i = count - 1; i > 0; --i)
        h->deepChildCount[parents[i]] += h->deepChildCount[i];
    h->firstFree = count < static_cast<int>(h->capacity) ? count : -1;
    if (h->firstFree != -1)
        h->prev[count] = -1;
    h->next[count - 1] = -1;
    return h;
}

// The slots along `next` from `first`.
inline std::vector<int> WalkNext(const TransformHierarchy& h, int first)
{
    std::vector<int> slots;
    for (int k = first; k != -1 && slots.size() <= h.capacity; k = h.next[k])
        slots.push_back(k);
    return slots;
}

// Game objects with one transform each, owned by a test fixture. Instance IDs are 2, 4, ...
// in creation order; a child is linked to its father without building storages (a test
// builds the roots' storages when it needs them).
typedef std::vector<std::unique_ptr<GameObject>> TestGameObjects;
typedef std::vector<std::unique_ptr<Transform>> TestTransforms;

template<typename T>
T* MakeTestTransform(TestGameObjects& gameObjects, TestTransforms& transforms, const char* name, Transform* father)
{
    gameObjects.push_back(std::make_unique<GameObject>(kMemBaseObject, 0));
    GameObject* go = gameObjects.back().get();
    go->SetName(name);
    transforms.push_back(std::make_unique<T>(kMemTransform, 0));
    T* transform = static_cast<T*>(transforms.back().get());
    transform->ResetToDefaults();
    transform->SetInstanceID(static_cast<int32_t>(transforms.size()) * 2);
    go->SetTypeIndexFromTypeInfo();
    transform->SetTypeIndexFromTypeInfo();
    go->AttachComponentNoNotify(transform);
    go->UpdateSupportedMessages();
    if (father != nullptr)
    {
        transform->SetParentInternal(father);
        father->GetChildrenInternal().push_back(transform);
    }
    return transform;
}

// Roots first: their storages go with them.
inline void DestroyTestTransforms(TestGameObjects& gameObjects, TestTransforms& transforms)
{
    for (auto& transform : transforms)
        if (transform->GetParent() == nullptr)
            transform->CleanupBeforeDestroy();
    transforms.clear();
    gameObjects.clear();
}
