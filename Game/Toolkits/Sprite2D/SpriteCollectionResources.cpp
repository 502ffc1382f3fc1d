/*
 * Holds the one installed source and forwards loads to it; nothing is cached or owned here, so a
 * source must be removed before it is destroyed.
 */
#include "Game/Toolkits/Sprite2D/SpriteCollectionResources.h"

namespace Sprite2DToolkit
{
namespace
{
ISpriteCollectionSource* s_SpriteCollectionSource = nullptr;
}

const Sprite2D::SpriteCollection* LoadSpriteCollection(const std::string& resourcePath)
{
    return s_SpriteCollectionSource != nullptr ? s_SpriteCollectionSource->Load(resourcePath) : nullptr;
}

void SetSpriteCollectionSource(ISpriteCollectionSource* source)
{
    s_SpriteCollectionSource = source;
}

ISpriteCollectionSource* SpriteCollectionSource()
{
    return s_SpriteCollectionSource;
}
} // namespace Sprite2DToolkit
