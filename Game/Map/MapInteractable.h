#pragma once
// A tappable object of the district map: whether it takes taps (its behaviour and
// collider follow), the marker it shows with the marker's display mode, its animator and
// the touchable item whose clicks are its taps. Activated once until reset: the object is
// marked used, does its own part, then tells its listeners.

#include <cstdint>

#include "Game/Map/MapCollectible.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Map
{
class MapInteractable : public NuvroEngine::NovaBehaviour
{
public:
    // Keeps the flag and switches the behaviour and the collider with it.
    void SetInteractable(bool interactable);
    bool IsInteractable() const { return Interactable; }

    // Nothing once used; else Used, OnActivated, then the Activated event.
    void Activate();
    virtual void OnActivated() {}
    void ResetUsed() { Used = false; }
    bool get_Used() const { return Used; }
    void set_Used(bool used) { Used = used; }
    void add_Activated(const ScriptRuntime::Event<>::Handler& handler) { Activated.Add(handler); }
    void remove_Activated(const ScriptRuntime::Event<>::Handler& handler) { Activated.Remove(handler); }

    ScriptRuntime::Event<> Activated;
    bool Used;
    bool Interactable;
    ScriptRuntime::Ref<MapMarker> Marker;
    ScriptRuntime::Ref<NuvroEngine::Animator> ObjectAnimator;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> Touchable;
    ScriptRuntime::Ref<NuvroEngine::Collider> TapCollider;
};
} // namespace Game::Map
