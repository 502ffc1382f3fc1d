#pragma once
// Members of the day and night switch that register one object each: a sprite animation
// player or a toolkit sprite, registered when enabled and again at start (the switcher
// may wake after the member), unregistered when disabled. Without a switcher they do
// nothing.

#include "Game/Core/SpriteAnimation/SpriteAnimationPlayer.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class DayNightAnimationMember : public NuvroEngine::NovaBehaviour
{
public:
    void OnEnable() { Register(); }
    void Start() { Register(); }
    void OnDisable();

    ScriptRuntime::Ref<Game::Core::SpriteAnimationPlayer> target;

private:
    void Register();
};

class DayNightSpriteMember : public NuvroEngine::NovaBehaviour
{
public:
    void OnEnable() { Register(); }
    void Start() { Register(); }
    void OnDisable();

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> target;

private:
    void Register();
};
} // namespace Game::Map
