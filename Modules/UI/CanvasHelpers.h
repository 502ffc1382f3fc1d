#pragma once
// Small helpers the canvas files share: walking the game objects a transform change
// system collected, and the sort of canvas lists.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace UI
{
class Canvas;

// Takes the transforms changed for the system since it was last asked (which clears
// them) and visits the game object of each.
template<typename Visit>
void ForEachChangedGameObject(TransformChangeSystemHandle system, Visit&& visit)
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr || system < 0)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dispatch->GetChangedTransforms(system, changed);
    for (const TransformAccess& access : changed)
    {
        Transform* transform = access.hierarchy != nullptr ? access.hierarchy->transforms[access.index] : nullptr;
        if (GameObject* gameObject = transform != nullptr ? transform->GetGameObject() : nullptr)
            visit(*gameObject);
    }
}

// Insertion sort: canvas lists are short, it keeps the order where it already holds, and
// it never reads outside the list whatever the comparison answers.
template<typename Less>
void SortCanvasList(dynamic_array<Canvas*>& list, Less&& less)
{
    for (size_t i = 1; i < list.size(); ++i)
    {
        Canvas* moving = list[i];
        size_t j = i;
        while (j > 0 && less(moving, list[j - 1]))
        {
            list[j] = list[j - 1];
            --j;
        }
        list[j] = moving;
    }
}
} // namespace UI
