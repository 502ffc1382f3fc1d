#pragma once
// Where the toolkit's sprite collections come from: the game loads a collection by its
// resource path ("SpriteCollections/EN_Sprites"). The source is installed by whoever
// owns the collections (the player's asset loading, or a test); with none installed, or
// for a path it lacks, a load gives none.

#include <string>

#include "Platform/Sprite2D/SpriteCollection.h"

namespace Sprite2DToolkit
{
class ISpriteCollectionSource
{
public:
    virtual ~ISpriteCollectionSource() = default;
    virtual const Sprite2D::SpriteCollection* Load(const std::string& resourcePath) = 0;
};

// The collection at the resource path, or null.
const Sprite2D::SpriteCollection* LoadSpriteCollection(const std::string& resourcePath);
// Installs the source (null removes it); the caller keeps ownership.
void SetSpriteCollectionSource(ISpriteCollectionSource* source);
ISpriteCollectionSource* SpriteCollectionSource();
} // namespace Sprite2DToolkit
