#include "Game/FrontEnd/SceneLoading/SpriteCollectionRelease.h"

#include "Game/Toolkits/Sprite2D/SpriteCollectionResources.h"

namespace Game::FrontEnd
{
bool ReleaseSpriteCollectionAt(const std::string& resourcePath)
{
    if (resourcePath.empty())
        return false;
    const Sprite2D::SpriteCollection* found = Sprite2DToolkit::LoadSpriteCollection(resourcePath);
    if (found == nullptr)
        return false;
    // The source hands out shared collections; their loaded-texture state is the toolkit's
    // bookkeeping, which sprites also update through the same shared pointer.
    Sprite2D::SpriteCollection* collection = const_cast<Sprite2D::SpriteCollection*>(found);
    collection->UnloadTextures();
    collection->ResetPlatformData();
    return true;
}
} // namespace Game::FrontEnd
