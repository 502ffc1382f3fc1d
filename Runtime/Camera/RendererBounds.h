#pragma once
// The bounds colliders and obstacles fit themselves to: a renderer's bounds in the space
// of its own transform, and its world bounds.

#include "Runtime/Math/AABB.h"

class GameObject;
class Renderer;

// False with the zero box for no renderer or local bounds of zero size; otherwise the
// local bounds carried by the renderer's world matrix into its transform's space.
bool GetRendererLocalBounds(Renderer* renderer, AABB& bounds);
// The same for the game object's first renderer; false with the zero box without one.
bool GetGameObjectRendererBounds(const GameObject& gameObject, AABB& bounds);
// The zero box for no renderer.
AABB GetRendererWorldBounds(const Renderer* renderer);
