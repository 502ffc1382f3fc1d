/*
 * A screen point becomes a ray, the ray is cut with the rectangle's plane, and the world hit is
 * carried into the rectangle's local space. Edges are not tested, so a hit may lie outside the
 * rectangle.
 */
#include "ScriptApi/UI/RectScreenPoints.h"

#include "ScriptApi/CoreModule/Plane.h"

namespace NuvroEngine::UI
{
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;

NuvroEngine::Ray ScreenPointToRay(NuvroEngine::Camera* cam, Vector2 screenPos)
{
    if (cam != nullptr && cam->m_CachedPtr != nullptr)
        return cam->ScreenPointToRay(Vector3{screenPos.x, screenPos.y, 0});
    // Screen units serve as world units here: point (200, 150) starts at (200, 150, -100) and
    // meets an unrotated rectangle at z = 0 after a distance of 100.
    return NuvroEngine::Ray{Vector3{screenPos.x, screenPos.y, -100.0f}, Vector3{0, 0, 1}};
}

bool ScreenPointToWorldPointInRectangle(NuvroEngine::RectTransform* rect, Vector2 screenPoint, NuvroEngine::Camera* cam, Vector3* worldPoint)
{
    *worldPoint = Vector3{0, 0, 0};
    const NuvroEngine::Ray ray = ScreenPointToRay(cam, screenPoint);
    const NuvroEngine::Plane plane = NuvroEngine::Plane::New(NuvroEngine::Quaternion::op_Multiply(rect->rotation(), Vector3{0, 0, -1}), rect->position());
    float distance = 0;
    if (!plane.Raycast(ray, &distance))
        return false;
    *worldPoint = ray.GetPoint(distance);
    return true;
}

bool ScreenPointToLocalPointInRectangle(NuvroEngine::RectTransform* rect, Vector2 screenPoint, NuvroEngine::Camera* cam, Vector2* localPoint)
{
    *localPoint = Vector2{0, 0};
    Vector3 world{0, 0, 0};
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, &world))
        return false;
    // The hit lies on the rectangle's own plane, so local z carries nothing and is dropped.
    const Vector3 local = rect->InverseTransformPoint(world);
    *localPoint = Vector2{local.x, local.y};
    return true;
}
} // namespace NuvroEngine::UI
