#pragma once
// The pooled model of a person on the district map: its animator, sprite animation and the
// second renderer shown without one, its name label (the front end's), the mission-offer indicator and the
// box that sizes the character's tap area.

#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"
#include "Game/FrontEnd/Views/MenuPanel.h"

namespace Game::Map
{
class MapCharacterModel : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<NuvroEngine::Animator> ModelAnimator;
    ScriptRuntime::Ref<NuvroEngine::Component> SpriteAnimation;
    ScriptRuntime::Ref<NuvroEngine::Component> SecondRenderer;
    ScriptRuntime::Ref<Game::FrontEnd::MenuPanel> Label;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Indicator;
    ScriptRuntime::Ref<NuvroEngine::BoxCollider> Box;
};
} // namespace Game::Map
