/*
 * Answers bounds queries for a renderer that may be missing, with the zero box standing in for it.
 */
#include "Runtime/Camera/RendererBounds.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer.h"

namespace
{
const AABB kRendererZeroBox(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

bool GetRendererLocalBounds(Renderer* renderer, AABB& bounds)
{
    // Written before the null test, so that a caller's old box does not survive when there is no
    // renderer.
    bounds = kRendererZeroBox;
    return renderer != nullptr && renderer->GetBoundsInTransformSpace(bounds);
}

bool GetGameObjectRendererBounds(const GameObject& gameObject, AABB& bounds)
{
    return GetRendererLocalBounds(gameObject.QueryComponent<Renderer>(), bounds);
}

AABB GetRendererWorldBounds(const Renderer* renderer) { return renderer != nullptr ? renderer->GetWorldAABB() : kRendererZeroBox; }
