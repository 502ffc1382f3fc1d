#pragma once
// The engine's colours on the toolkit's sprites: a sprite (when given) tinted, and a
// sprite's colour read back.

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Collection
{
inline void TintSprite(const ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>& sprite, NuvroEngine::Color colour)
{
    if (sprite != nullptr)
        sprite->Sprite().SetColor(Sprite2D::Color{colour.r, colour.g, colour.b, colour.a});
}

inline NuvroEngine::Color SpriteColour(const ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>& sprite)
{
    const Sprite2D::Color colour = sprite->Sprite().GetColor();
    return NuvroEngine::Color{colour.r, colour.g, colour.b, colour.a};
}
} // namespace Game::Collection
