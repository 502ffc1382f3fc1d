#pragma once
// The world bounds of a game object's renderer, for modules that fit themselves to it
// (colliders) without linking the renderers, and whether it draws from a statically
// combined mesh. The renderer class installs the queries when it registers; until then
// no game object has a renderer.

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

// False when the game object has no renderer or its renderer draws its own mesh.
typedef bool (*GameObjectRendererStaticBatchQuery)(const GameObject& gameObject);

inline GameObjectRendererStaticBatchQuery& GameObjectRendererStaticBatchQuerySlot()
{
    static GameObjectRendererStaticBatchQuery query = nullptr;
    return query;
}

inline void SetGameObjectRendererStaticBatchQuery(GameObjectRendererStaticBatchQuery query) { GameObjectRendererStaticBatchQuerySlot() = query; }

inline bool QueryGameObjectRendererIsStaticBatched(const GameObject& gameObject)
{
    GameObjectRendererStaticBatchQuery query = GameObjectRendererStaticBatchQuerySlot();
    return query != nullptr && query(gameObject);
}
