#pragma once
// Mesh systems draw one mesh per output task, with no particles and no compute work: the
// mesh, its transform and the sub-mesh selection are values of the effect, and each task
// is an output with its own shader, so the mesh is drawn once per output material.

#include <cstdint>

#include "Modules/VFX/Public/VFXSystem.h"

class Mesh;

class VFXMeshSystem : public VFXSystem
{
public:
    VFXMeshSystem(IVFXSystemOwner& owner, uint32_t systemIndex);
    ~VFXMeshSystem() override;

    // A mesh-system description whose tasks are all outputs with a shader and whose values
    // map "transform".
    static bool Validate(const VFXSystemDesc& desc);

    void Init() override {}
    void Update(const VFXFrameData& frame, VFXCommandList& updateList, VFXCommandList& renderList) override;
    void CollectRenderItems(dynamic_array<VFXRenderItem>& items) override;
    VFXRenderCallback GetRenderCallback(Material* material, uint32_t taskIndex) override;
    void EncapsulateBounds(VFXBounds& bounds) override;
    bool ReportsBounds() const override { return true; }

    const dynamic_array<Material*>& GetMaterials() const { return m_Materials; }
    Mesh* GetMesh() const;
    // The selected sub-meshes, every one when the effect has no mask value.
    uint32_t GetSubMeshMask() const;
    Matrix4x4f GetTransform() const;

private:
    static void SetupMaterial(VFXSystem* system, const void* parameters);
    static void DrawMesh(void* arguments, uint32_t channels);

    dynamic_array<Material*> m_Materials{kMemVFX};
    int32_t m_MeshValue = -1;
    int32_t m_TransformValue = -1;
    int32_t m_SubMeshMaskValue = -1;
};
