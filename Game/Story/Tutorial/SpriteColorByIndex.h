#pragma once
// A component that recolours a sprite from a list, reached by an engine message, an
// animation event or a message send.

#include <cstdint>
#include <vector>

#include "Platform/Sprite2D/Sprite.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Story
{
class SpriteColorByIndex : public NuvroEngine::NovaBehaviour
{
public:
    // The toolkit sprite of the same game object; it outlives the component.
    void SetSprite(Sprite2D::Sprite* sprite) { m_Sprite = sprite; }
    // Gives the sprite entry number index of Colors, alpha included.
    void SetColor(int32_t index);

    std::vector<Sprite2D::Color> Colors;
    Sprite2D::Sprite* m_Sprite = nullptr;
};
} // namespace Game::Story
