#pragma once
// The marker the path finder puts on the node the player tapped. It stands until the
// avatar arrives there (on the node and within a short distance of the marker) or the
// node drops out of the avatar's route, then plays its vanish animation and goes back
// to the object pool when the animation signals its end. While it stands the map
// camera's occluder fader keeps the scenery in front of it see-through.

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class MapNode;
class MapPathfinder;

class DestinationMarker : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kVanishState = "Vanish";
    static constexpr const char* kVanishEndText = "VanishEnd";
    static constexpr float kVanishFade = 0.1f;
    static constexpr float kArrivalDistance = 0.4f;

    void Setup(ScriptRuntime::Ref<MapPathfinder> walker, ScriptRuntime::Ref<MapNode> node);
    void Update();
    void OnAnimationEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);

    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    ScriptRuntime::Ref<Game::Core::AnimatorHelper> animationEvents;
    ScriptRuntime::Ref<MapPathfinder> walker;
    ScriptRuntime::Ref<MapNode> node;
    bool vanishing;
};
} // namespace Game::Map
