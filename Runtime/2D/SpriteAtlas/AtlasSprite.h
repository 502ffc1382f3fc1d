#pragma once
// What the sprite atlas manager and the atlas need of a sprite: the tags of the atlases
// it may be packed in, its render-data key, its name for messages, and its binding to an
// atlas (which takes the atlas's render data and tells the sprite's users). The sprite
// class implements it; tests use TestAtlasSprite.

#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class AtlasSprite
{
public:
    virtual const dynamic_array<core::string>& GetAtlasTags() const = 0;
    virtual SpriteRenderDataKey GetRenderDataKey() const = 0;
    virtual const char* GetSpriteName() const = 0;
    virtual void SetSpriteAtlas(SpriteAtlas* atlas) = 0;

protected:
    ~AtlasSprite() = default;
};

// The sprite behind an engine object, or null when the object is none.
inline AtlasSprite* AsAtlasSprite(Object* object)
{
    return dynamic_cast<AtlasSprite*>(object);
}
