#pragma once
// One hit of a raycaster: the object hit, the raycaster, and the values the event
// system orders hits by (camera depth and priorities, sorting layer and order, canvas
// depth, distance, index of the hit in the raycaster's output).

#include <cstdint>

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine::UI
{
class BaseRaycaster;

struct RaycastResult
{
    Ref<NuvroEngine::GameObject> m_GameObject;
    Ref<BaseRaycaster> module;
    float distance;
    float index;
    int32_t depth;
    int32_t sortingLayer;
    int32_t sortingOrder;
    NuvroEngine::Vector3 worldPosition;
    NuvroEngine::Vector3 worldNormal;
    NuvroEngine::Vector2 screenPosition;
    int32_t displayIndex;

    Ref<NuvroEngine::GameObject> gameObject() const { return m_GameObject; }
    void set_gameObject(Ref<NuvroEngine::GameObject> value) { m_GameObject = std::move(value); }
    // Both the raycaster and the object are present (destroyed reads as none).
    bool isValid() const;
    // Every value back to its empty state except the display index; the normal points up.
    void Clear();
    Ref<System::String> ToString() const;
};
} // namespace NuvroEngine::UI
