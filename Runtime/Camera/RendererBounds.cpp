#include "Runtime/Camera/RendererBounds.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const AABB kRendererZeroBox(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

bool GetRendererLocalBounds(Renderer* renderer, AABB& bounds)
{
    bounds = kRendererZeroBox;
    if (renderer == nullptr)
        return false;
    const AABB& local = renderer->GetLocalAABB();
    if (local.m_Extent.x == 0.0f && local.m_Extent.y == 0.0f && local.m_Extent.z == 0.0f)
        return false;
    GameObject* gameObject = renderer->GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
    {
        bounds = local;
        return true;
    }
    const Matrix4x4f worldToLocal = transform->GetWorldToLocalMatrix();
    Matrix4x4f toTransform;
    MultiplyMatrices4x4_NEON(&worldToLocal, &renderer->GetWorldMatrix(), &toTransform);
    TransformAABB(local, toTransform, bounds);
    return true;
}

bool GetGameObjectRendererBounds(const GameObject& gameObject, AABB& bounds)
{
    return GetRendererLocalBounds(gameObject.QueryComponent<Renderer>(), bounds);
}

AABB GetRendererWorldBounds(const Renderer* renderer) { return renderer != nullptr ? renderer->GetWorldAABB() : kRendererZeroBox; }
