#pragma once
// The world bounds of a game object's renderer, for modules that fit themselves to it
// (2D colliders) without linking the renderers. The renderer class installs the query
// when it registers; until then no game object has a renderer.

#include "Runtime/Geometry/AABB.h"

class GameObject;

// False, leaving the bounds alone, when the game object has no renderer.
typedef bool (*GameObjectRendererBoundsQuery)(const GameObject& gameObject, AABB& worldBounds);

inline GameObjectRendererBoundsQuery& GameObjectRendererBoundsQuerySlot()
{
    static GameObjectRendererBoundsQuery query = nullptr;
    return query;
}

inline void SetGameObjectRendererBoundsQuery(GameObjectRendererBoundsQuery query) { GameObjectRendererBoundsQuerySlot() = query; }

inline bool QueryGameObjectRendererWorldBounds(const GameObject& gameObject, AABB& worldBounds)
{
    GameObjectRendererBoundsQuery query = GameObjectRendererBoundsQuerySlot();
    return query != nullptr && query(gameObject, worldBounds);
}
