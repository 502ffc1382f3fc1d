#pragma once
// Three components scenes and prefabs attach to objects, each reached by an engine
// message, an animation event or a message send: one scatters a copy of a random child,
// one removes its parent object, one recolours a sprite from a list.

#include <cstdint>
#include <vector>

#include "Platform/Sprite2D/Sprite.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Story
{
class RandomChildScatter : public NuvroEngine::NovaBehaviour
{
public:
    // Half the side of the square the copies land in, in local units.
    static constexpr int32_t kScatterRange = 500;

    // Adds one copy of a random child under this object: unit scale, a random turn about
    // z, a random x and y, and the z of the child it copies.
    void Scatter();
};

class ParentDestroyer : public NuvroEngine::NovaBehaviour
{
public:
    // Destroys the parent's game object, with this object and its siblings, at the end
    // of the frame.
    void DestroyParent();
};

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
