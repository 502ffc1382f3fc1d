#pragma once
// A tappable object of the district map: whether it takes taps (its behaviour and
// collider follow), the marker it shows with the marker's display mode, its animator and
// the touchable item whose clicks are its taps.

#include <cstdint>

#include "Game/Map/MapCollectible.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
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

    bool Interactable;
    ScriptRuntime::Ref<MapMarker> Marker;
    ScriptRuntime::Ref<NuvroEngine::Animator> ObjectAnimator;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> Touchable;
    ScriptRuntime::Ref<NuvroEngine::Collider> TapCollider;
};
} // namespace Game::Map
