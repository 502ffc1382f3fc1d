// The particle renderer's transform-change system: when the renderer's transform moves, or
// its system asks for it after an update, the renderer's local and world boxes are made
// again from the system's particle bounds, and the scene's bounds entry with them. The
// boxes follow the system's simulation space: a world-space system's particles are already
// in world space; the others' are carried by the matrix the system keeps.

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/RendererTypeDispatch.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPose.h"

namespace
{
// A box carried by an affine matrix: the centre as a point, the extent through the
// absolute values of the 3x3 part.
AABB TransformBox(const Vector3f& center, const Vector3f& extent, const Matrix4x4f& m)
{
    float world[3];
    for (int row = 0; row < 3; ++row)
        world[row] = std::fabs(m.Get(row, 0)) * extent.x + std::fabs(m.Get(row, 1)) * extent.y + std::fabs(m.Get(row, 2)) * extent.z;
    return AABB(m.MultiplyPoint3(center), Vector3f(world[0], world[1], world[2]));
}

// A shape that takes its transform from another renderer keeps the transform data it
// read itself.
bool ShapeFollowsRenderer(const ParticleSystem& system)
{
    const ShapeModule& shape = system.GetModules().shape;
    return shape.enabled && (shape.type == kShapeMeshRenderer || shape.type == kShapeSkinnedMeshRenderer || shape.type == kShapeSpriteRenderer);
}

void UpdateParticleSystemRenderers(RendererJobData* jobData, uint32_t, const TransformAccess* accesses, const uint64_t*, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        TransformHierarchy& hierarchy = *accesses[i].hierarchy;
        const int32_t slot = static_cast<int32_t>(accesses[i].index);
        const Transform* moved = hierarchy.transforms[accesses[i].index];
        const GameObject* gameObject = moved != nullptr ? moved->GetGameObject() : nullptr;
        ParticleSystemRenderer* renderer = gameObject != nullptr ? gameObject->QueryComponent<ParticleSystemRenderer>() : nullptr;
        if (renderer == nullptr)
            continue;
        renderer->UpdateTransformAndBounds(TransformPose::CalculateLocalToWorld(hierarchy, slot), TransformHierarchy::GetAccumulatedTransformType(hierarchy, slot),
                                           jobData->frameIndex, jobData->bounds);
    }
}
} // namespace

void ComputeParticleRendererBoxes(const ParticleSystem* system, int32_t renderAlignment, const Vector3f& position, AABB& local, AABB& world)
{
    if (system == nullptr)
    {
        world = AABB(position, Vector3f(0.0f, 0.0f, 0.0f));
        local = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        return;
    }
    const ParticleSystemState& state = system->GetState();
    const Vector3f center = (state.boundsMin + state.boundsMax) * 0.5f;
    const Vector3f extent = (state.boundsMax - state.boundsMin) * 0.5f;
    if (system->GetReadOnlyState().moveWithTransform == kSimulationSpaceWorld)
    {
        world = AABB(center, extent);
        local = TransformBox(center, extent, state.transform.worldToLocal);
        return;
    }
    local = AABB(center, extent);
    Matrix4x4f toWorld = state.transform.localToWorld;
    if (renderAlignment == ParticleSystemRenderer::kAlignView)
    {
        // Camera-facing particles are as large along every axis as along the most scaled
        // one, so each axis is stretched to that scale.
        const Vector3f& scale = state.transform.particleScale;
        const float largest = std::max(std::max(scale.x, scale.y), scale.z);
        for (int column = 0; column < 3; ++column)
        {
            const float factor = scale[column] > 1e-9f ? largest / scale[column] : 1.0f;
            for (int row = 0; row < 3; ++row)
                toWorld.Get(row, column) *= factor;
        }
    }
    world = TransformBox(center, extent, toWorld);
}

void ParticleSystemRenderer::UpdateTransformAndBounds(const Matrix4x4f& worldMatrix, int32_t transformType, int32_t frameIndex, AABB* sceneBounds)
{
    GameObject* gameObject = GetGameObject();
    ParticleSystem* system = gameObject != nullptr ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
    // The system's matrices follow the moved transform unless an update of the system is
    // still running or its shape keeps its own.
    if (system != nullptr && !system->IsUpdatePending() && !ShapeFollowsRenderer(*system))
        system->UpdateTransformData();
    AABB world;
    ComputeParticleRendererBoxes(system, renderAlignment, worldMatrix.GetPosition(), m_LocalAABB, world);
    StoreTransformInfo(worldMatrix, transformType, frameIndex, nullptr);
    m_WorldAABB = world;
    if (sceneBounds != nullptr && m_SceneHandle != -1)
        sceneBounds[m_SceneHandle] = m_WorldAABB;
}

void ParticleSystemRenderer::RequestBoundsUpdate()
{
    if (IsInScene())
        GetRendererTypeDispatch().MarkChanged(*this);
}

void ParticleSystemRenderer::SetRenderingAllowed(bool allowed)
{
    GameObject* gameObject = GetGameObject();
    if (ParticleSystem* system = gameObject != nullptr ? gameObject->QueryComponent<ParticleSystem>() : nullptr)
        system->SetRenderingAllowed(allowed && gameObject->IsActiveInHierarchy());
    Super::SetRenderingAllowed(allowed);
    if (allowed)
        RequestBoundsUpdate();
}

void RegisterParticleRendererBounds()
{
    GetRendererTypeDispatch().RegisterType(kRendererParticleSystem, 0, &UpdateParticleSystemRenderers, &DefaultRendererJobBegin, &DefaultRendererJobBeginSingle,
                                           &DefaultRendererJobEnd);
}

void UnregisterParticleRendererBounds() { GetRendererTypeDispatch().UnregisterType(kRendererParticleSystem); }
