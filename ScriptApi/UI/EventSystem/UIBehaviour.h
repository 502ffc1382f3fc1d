#pragma once
// The base of every UI component: a script behaviour whose engine messages (lifecycle,
// hierarchy and canvas changes) are empty virtual operations for the components to fill.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace NuvroEngine::UI
{
class UIBehaviour : public NuvroEngine::NovaBehaviour
{
public:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Enabled, on a game object active in the hierarchy.
    virtual bool IsActive() { return isActiveAndEnabled(); }
    virtual void OnRectTransformDimensionsChange() {}
    virtual void OnBeforeTransformParentChanged() {}
    virtual void OnTransformParentChanged() {}
    virtual void OnDidApplyAnimationProperties() {}
    virtual void OnCanvasGroupChanged() {}
    virtual void OnCanvasHierarchyChanged() {}
    // Whether the engine destroyed this component.
    bool IsDestroyed() { return m_CachedPtr == nullptr; }
};
} // namespace NuvroEngine::UI
