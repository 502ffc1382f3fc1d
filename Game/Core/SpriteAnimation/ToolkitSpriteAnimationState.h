#pragma once
// The sprite animation component whose parts draw through the 2D toolkit: parts are
// made from the part prefab and take their sprites by name from the component's sprite
// collection.

#include "Game/Core/SpriteAnimation/SpriteAnimationState.h"
#include "Platform/Sprite2D/SpriteCollection.h"

namespace Game::Core
{
class ToolkitSpriteAnimationState : public SpriteAnimationState
{
public:
    // Builds only with both an asset and a collection, with the component's own scale
    // held at one while the parts are placed.
    void Rebuild() override;
    ScriptRuntime::Ref<SpritePart> CreatePart() override;
    void InitPart(SpritePart* part, SpriteLayerData* layer, bool rename) override;

    const Sprite2D::SpriteCollection* SpriteCollection() const { return m_SpriteCollection; }
    // A different collection rebuilds the parts. The collection outlives the component.
    void set_SpriteCollection(const Sprite2D::SpriteCollection* collection);

    const Sprite2D::SpriteCollection* m_SpriteCollection = nullptr;
};
} // namespace Game::Core
