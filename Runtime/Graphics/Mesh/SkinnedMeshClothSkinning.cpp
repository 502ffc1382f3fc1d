// The renderer's part of the cloth frame: the renderers with a cloth are collected and
// prepared on the main thread (the cloth's mesh check, the frame's root pose, the cloth's
// collision spheres, a skin record deforming into the CPU vertices), skinned by the cloth
// job, which hands each cloth its skinned vertices for the results to be written into,
// and finished on the main thread (upload, bounds from the cloth).

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/SkinRecord.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Transform/Transform.h"

void SkinnedMeshRenderer::CollectClothRenderers(dynamic_array<SkinnedMeshRenderer*>& renderers)
{
    renderers.clear();
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->CollectClothRenderers(renderers);
}

void SkinnedMeshRenderer::ReleaseClothSkinRecord()
{
    SkinRecord::Release(m_ClothSkinRecord);
    m_ClothSkinRecord = nullptr;
}

void SkinnedMeshRenderer::PrepareClothSkinning(SkinnedMeshRenderer* const* renderers, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        SkinnedMeshRenderer& renderer = *renderers[i];
        renderer.ReleaseClothSkinRecord();
        renderer.m_HasClothRootPose = false;
        renderer.m_ClothVerticesWritten = false;
        if (renderer.m_Cloth == nullptr)
            continue;
        // A changed mesh rebuilds the cloth, which may leave the renderer without one.
        renderer.m_Cloth->OnPrepareSkinning(renderer);
        renderer.RefreshCachedMesh();
        if (renderer.m_Cloth == nullptr)
            continue;
        if (Transform* root = renderer.GetActualRootBone())
        {
            SkinnedRootPose& pose = renderer.m_ClothRootPose;
            pose.worldToLocalNoScale = root->GetWorldToLocalMatrixNoScale();
            pose.rotationAndScale = Matrix3x3f(root->GetLocalToWorldMatrix());
            pose.rotation = root->GetRotation();
            pose.lossyScale = root->GetLossyScale();
            pose.position = root->GetPosition();
            renderer.m_HasClothRootPose = true;
            renderer.m_Cloth->OnRootPoseRecorded();
        }
        SkinRecord* record = PrepareSkinRecord(renderer, true, nullptr);
        if (record == nullptr)
            continue;
        // The job reads the mesh's vertices: the record keeps them alive.
        record->sharedMeshData = renderer.GetCachedMesh()->AcquireSharedMeshData();
        record->releaseAfterRun = 0;
        renderer.m_ClothSkinRecord = record;
    }
}

void SkinnedMeshRenderer::SkinClothRenderers(SkinnedMeshRenderer* const* renderers, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        SkinnedMeshRenderer& renderer = *renderers[i];
        SkinRecord* record = renderer.m_ClothSkinRecord;
        if (record == nullptr)
            continue;
        DeformSkinRecord(*record);
        if (renderer.m_Cloth != nullptr)
        {
            uint8_t* vertices = static_cast<uint8_t*>(record->destination);
            renderer.m_Cloth->SetSkinnedVertices(vertices, record->hasNormals ? vertices + 12 : nullptr,
                                                 record->hasTangents ? vertices + (record->hasNormals ? 24 : 12) : nullptr, record->stride, 0);
            renderer.m_ClothVerticesWritten = true;
        }
        renderer.ReleaseClothSkinRecord();
    }
}

void SkinnedMeshRenderer::FinishClothSkinning(SkinnedMeshRenderer* const* renderers, uint32_t count)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    for (uint32_t i = 0; i < count; ++i)
    {
        SkinnedMeshRenderer& renderer = *renderers[i];
        // A record the job never ran (its renderer left the frame) is dropped here.
        renderer.ReleaseClothSkinRecord();
        const bool written = renderer.m_ClothVerticesWritten && renderer.GetCachedMesh() != nullptr && !renderer.m_CPUSkinnedVertices.empty();
        if (written && device != nullptr)
        {
            EnsureSkinnedVertexBuffer(renderer, kSkinningModeCPU);
            GfxBuffer* buffer = renderer.m_SkinnedVertexBuffer;
            if (buffer != nullptr && buffer->GetBufferSize() == renderer.m_CPUSkinnedVertices.size())
                device->UpdateBuffer(buffer, renderer.m_CPUSkinnedVertices.data(), 0);
        }
        if (written && renderer.m_Cloth != nullptr && renderer.m_HasClothRootPose)
        {
            Vector3f centre, extents;
            renderer.m_Cloth->GetSimulatedBounds(centre, extents);
            AABB local;
            TransformAABB(AABB(centre, extents), renderer.m_ClothRootPose.worldToLocalNoScale, local);
            renderer.SetStoredAABB(local);
        }
        renderer.m_ClothVerticesWritten = false;
        renderer.m_HasClothRootPose = false;
    }
}
