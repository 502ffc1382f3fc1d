#pragma once
// A renderer without a component, made for one frame by a system that wants something
// drawn and owned by the intermediate renderer list it is added to: one material, an
// explicit world matrix, bounds and layer. Its renderer type is 12.

#include <cstdint>

#include "Runtime/Graphics/RenderScene/BaseRenderer.h"

class SharedMaterialData;

class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer();
    ~IntermediateRenderer() override;
    IntermediateRenderer(const IntermediateRenderer&) = delete;
    IntermediateRenderer& operator=(const IntermediateRenderer&) = delete;

    // Layers above 31 are stored as 0. Bounds with an infinite or NaN component give zero
    // bounds at the origin.
    void Initialize(const Matrix4x4f& worldMatrix, const AABB& localBounds, int32_t materialID, uint32_t layer, uint32_t shadowCastingMode,
                    bool receiveShadows);
    // Takes a reference to the new data and releases the old one.
    void SetMaterial(SharedMaterialData* material);
    SharedMaterialData* GetMaterial() const { return m_Material; }
    void SetProbeUsage(uint32_t lightProbeUsage, uint32_t reflectionProbeUsage);

    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override;
    uint32_t GetLayer() const override { return m_Layer; }
    uint32_t GetMaterialCount() const override { return 1; }
    int32_t GetMaterialID(uint32_t) const override { return m_MaterialID; }

protected:
    SharedMaterialData* m_Material = nullptr;
    int32_t m_MaterialID = 0;
    uint32_t m_Layer = 0;
};
