#pragma once
// The behaviour on a character figure that stands in a scene as a sprite: it gathers the
// figure's sprite animation and renderers (looked up once, and again only when the cached
// one is gone), switches off its box collider, and registers its animation and main
// sprite with the map's day and night tint so that the figure takes the scene's tint.

#include "Game/Core/SpriteAnimation/SpriteAnimationPlayer.h"
#include "Game/Core/SpriteAnimation/SpriteAnimationState.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Map
{
class MapCharacterVisual : public NuvroEngine::NovaBehaviour
{
public:
    void Awake();
    void Start();

    ScriptRuntime::Ref<Game::Core::SpriteAnimationPlayer> get_Animation();
    // The renderer under ExtraPart (inactive children included); none without ExtraPart.
    ScriptRuntime::Ref<NuvroEngine::Renderer> get_ExtraRenderer();
    // The renderer on MainSprite's object; none without MainSprite.
    ScriptRuntime::Ref<NuvroEngine::Renderer> get_MainRenderer();

    ScriptRuntime::Ref<Game::Core::SpriteAnimationState> SpriteRoot;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> MainSprite;
    ScriptRuntime::Ref<NuvroEngine::Component> ExtraPart;
    ScriptRuntime::Ref<NuvroEngine::BoxCollider> BodyCollider;
    ScriptRuntime::Ref<Game::Core::SpriteAnimationPlayer> AnimationPlayer;
    ScriptRuntime::Ref<NuvroEngine::Renderer> ExtraRenderer;
    ScriptRuntime::Ref<NuvroEngine::Renderer> MainRenderer;
};
} // namespace Game::Map
