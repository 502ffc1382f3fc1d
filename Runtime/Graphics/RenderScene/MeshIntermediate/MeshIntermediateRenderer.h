#pragma once
// An intermediate renderer that draws one sub-mesh of a mesh (Graphics.DrawMesh and the
// like). Made in large numbers every frame, so its memory comes from the
// "MeshIntermediateRenderer" pool. It names its mesh by instance ID and looks it up when
// it fills its node: a mesh destroyed in the meantime simply produces no node.

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/RenderScene/IntermediateRenderer.h"

class Mesh;

class MeshIntermediateRenderer : public IntermediateRenderer
{
public:
    MeshIntermediateRenderer() = default;
    ~MeshIntermediateRenderer() override = default;

    // Null when the pool has no room; the new-expression then yields null.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* memory);

    // A sub-mesh index outside the mesh's sub-meshes draws sub-mesh 0; the local bounds
    // are the mesh's (zero without a mesh).
    void Initialize(const Matrix4x4f& worldMatrix, Mesh* mesh, int32_t materialID, uint32_t layer, uint32_t shadowCastingMode, bool receiveShadows,
                    int32_t subMeshIndex);
    // Makes, initialises and adds a renderer to the camera's list (camera ID not 0) or the
    // renderer scene's. Null when the list refused it (the renderer is freed then).
    static MeshIntermediateRenderer* Create(const Matrix4x4f& worldMatrix, Mesh* mesh, int32_t materialID, uint32_t layer, uint32_t shadowCastingMode,
                                            bool receiveShadows, int32_t subMeshIndex, uint64_t userValue, int32_t cameraID);

    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override;

    // The live mesh, or null.
    Mesh* GetMesh() const;
    uint32_t GetSubMeshIndex() const { return m_RendererData.staticBatchFirstSubMesh; }
    // The game object whose light probe proxy volume serves the renderer (0 = none).
    void SetLightProbeVolumeOverride(int32_t gameObjectID) { m_LightProbeVolumeOverride = gameObjectID; }

private:
    int32_t m_MeshID = 0;
    int32_t m_Reserved = 0;
    int32_t m_LightProbeVolumeOverride = 0;
};
