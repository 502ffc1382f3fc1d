#pragma once
// What geometry code relies on of a sprite's physics shape: the outline paths the sprite
// stores, and the outlines the sprite subsystem generates from its pixels when it stores
// none. The sprite subsystem installs the services when it starts; until then a sprite
// has no stored shape and generates nothing. Sprites are only handed through here.

#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

class Sprite;

using SpriteOutlinePaths = std::vector<dynamic_array<Vector2f>>;

struct SpritePhysicsShapeServices
{
    // The paths the sprite stores, or null when it stores none.
    const SpriteOutlinePaths* (*getPhysicsShape)(const Sprite& sprite) = nullptr;
    // Fills paths with the sprite's outlines in sprite units; a negative extrusion takes
    // the sprite's own, others are raised into 1 .. 32.
    void (*generatePhysicsShape)(const Sprite& sprite, int alphaThreshold, bool keepHoles, SpriteOutlinePaths& paths, int extrusion, float detail) = nullptr;
};

inline SpritePhysicsShapeServices& GetSpritePhysicsShapeServices()
{
    static SpritePhysicsShapeServices services;
    return services;
}

inline void ResetSpritePhysicsShapeServices() { GetSpritePhysicsShapeServices() = SpritePhysicsShapeServices(); }
