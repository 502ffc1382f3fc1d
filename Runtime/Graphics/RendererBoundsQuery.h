#pragma once
// The bounds of a game object's renderer, in the world or in its transform's space, for
// modules that fit themselves to it (colliders) without linking the renderers, and
// whether it draws from a statically combined mesh. The renderer class installs the
// queries when it registers; until then no game object has a renderer.

#include "Runtime/Math/AABB.h"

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

// The renderer's local bounds carried into the space of the game object's transform (its
// own local bounds when it draws with that transform's matrix). False, leaving the bounds
// alone, when the game object has no renderer or its local bounds have no size.
inline GameObjectRendererBoundsQuery& GameObjectRendererLocalBoundsQuerySlot()
{
    static GameObjectRendererBoundsQuery query = nullptr;
    return query;
}

inline void SetGameObjectRendererLocalBoundsQuery(GameObjectRendererBoundsQuery query) { GameObjectRendererLocalBoundsQuerySlot() = query; }

inline bool QueryGameObjectRendererLocalBounds(const GameObject& gameObject, AABB& localBounds)
{
    GameObjectRendererBoundsQuery query = GameObjectRendererLocalBoundsQuerySlot();
    return query != nullptr && query(gameObject, localBounds);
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
