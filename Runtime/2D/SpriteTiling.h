#pragma once
// What 2D colliders rely on of the sprite subsystem's tiling: the tiling state of a game
// object's sprite renderer, and the cutting of a collider's outline or rectangle along
// that tiling. The sprite subsystem installs the services when it starts; until then no
// renderer reports a tiling state and nothing is cut.

#include <cmath>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class GameObject;

// Stored as "SpriteTilingProperty": border (Vector4f), pivot, oldSize, newSize (Vector2f),
// adaptiveTilingThreshold (float), drawMode (int), adaptiveTiling (bool).
struct SpriteTilingProperty
{
    Vector4f border{0, 0, 0, 0};
    Vector2f pivot{0, 0};
    Vector2f oldSize{0, 0};
    Vector2f newSize{0, 0};
    float adaptiveTilingThreshold = 0;
    int drawMode = 0; // 0 draws the sprite once, without slicing or tiling
    bool adaptiveTiling = false;

    // Exact on every field but the threshold, which may differ by 0.000001.
    bool IsEquivalent(const SpriteTilingProperty& other) const
    {
        return border.x == other.border.x && border.y == other.border.y && border.z == other.border.z && border.w == other.border.w &&
               pivot.x == other.pivot.x && pivot.y == other.pivot.y && oldSize.x == other.oldSize.x && oldSize.y == other.oldSize.y &&
               newSize.x == other.newSize.x && newSize.y == other.newSize.y && drawMode == other.drawMode &&
               adaptiveTiling == other.adaptiveTiling && std::fabs(adaptiveTilingThreshold - other.adaptiveTilingThreshold) <= 0.000001f;
    }
};

using SpriteTilingPaths = std::vector<dynamic_array<Vector2f>>;

struct SpriteTilingServices
{
    // False when the game object has no sprite renderer.
    bool (*getRendererTiling)(GameObject& gameObject, SpriteTilingProperty& property) = nullptr;
    // The source outline repeated or sliced for the draw mode (mode 3), and a rectangle
    // (its two corners) cut into four-point pieces; both wait for their own jobs.
    void (*tileColliderPaths)(const SpriteTilingProperty& property, const SpriteTilingPaths& source, SpriteTilingPaths& out, float tolerance) = nullptr;
    void (*tileBoxPaths)(const SpriteTilingProperty& property, const Vector2f& minimum, const Vector2f& maximum, SpriteTilingPaths& out,
                         float tolerance) = nullptr;
};

inline SpriteTilingServices& GetSpriteTilingServices()
{
    static SpriteTilingServices services;
    return services;
}
