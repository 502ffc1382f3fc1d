#pragma once
// What the engine core relies on of the sprite subsystem: whether a game object has a
// sprite renderer and, when it shows a sprite, the sprite itself, its rectangle size in
// pixels, its pixels per unit and its local bounds. The sprite renderer class installs the
// query when it is initialised; until then no game object has a sprite renderer.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class GameObject;
class Sprite;

struct SpriteRendererInfo
{
    bool hasSprite = false;
    const Sprite* sprite = nullptr; // set when hasSprite is and the sprite is of the engine's sprite class
    Vector2f rectSize = Vector2f(0, 0); // pixels
    float pixelsPerUnit = 100.0f;
    Vector3f boundsCenter = Vector3f(0, 0, 0);
    Vector3f boundsExtent = Vector3f(0, 0, 0);
};

// False when the game object has no sprite renderer.
typedef bool (*SpriteRendererQuery)(GameObject& gameObject, SpriteRendererInfo& info);

inline SpriteRendererQuery& SpriteRendererQuerySlot()
{
    static SpriteRendererQuery query = nullptr;
    return query;
}

inline void SetSpriteRendererQuery(SpriteRendererQuery query) { SpriteRendererQuerySlot() = query; }

inline bool QuerySpriteRenderer(GameObject& gameObject, SpriteRendererInfo& info)
{
    SpriteRendererQuery query = SpriteRendererQuerySlot();
    return query != nullptr && query(gameObject, info);
}
