#pragma once
// The transform update job of a renderer type: each moved transform's renderer of type
// `RendererType` stores its world matrix and accumulated transform type, with the bits of
// `clearedTypeBits` taken out, for the job's frame and scene bounds.

#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/RendererTypeDispatch.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPose.h"

template<typename RendererType, int32_t clearedTypeBits = 0>
void UpdateRendererTransforms(RendererJobData* jobData, uint32_t, const TransformAccess* accesses, const uint64_t*, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        TransformHierarchy& hierarchy = *accesses[i].hierarchy;
        const int32_t slot = static_cast<int32_t>(accesses[i].index);
        const Transform* moved = hierarchy.transforms[accesses[i].index];
        const GameObject* gameObject = moved != nullptr ? moved->GetGameObject() : nullptr;
        RendererType* renderer = gameObject != nullptr ? gameObject->template QueryComponent<RendererType>() : nullptr;
        if (renderer == nullptr)
            continue;
        const int32_t type = TransformHierarchy::GetAccumulatedTransformType(hierarchy, slot) & ~clearedTypeBits;
        renderer->StoreTransformInfo(TransformPose::CalculateLocalToWorld(hierarchy, slot), type, jobData->frameIndex, jobData->bounds);
    }
}
