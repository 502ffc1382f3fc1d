#pragma once
// Projector: a behaviour that projects its material onto the renderers inside its
// frustum. It has no geometry: per camera render it adds one callback node to the render
// node queue, at its render queue, whose callback draws every receiving node again with
// the material's passes and the projector matrices ("nuvro_Projector",
// "nuvro_ProjectorDistance", "nuvro_ProjectorClip") mapping the receiver's object space
// into the frustum.

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix4x4.h"

class Material;
class PagedScratchBuffer;
class Shader;
class SharedMaterialData;
struct RenderNodeQueue;
struct ShaderPassContext;

inline constexpr int kProjectorDefaultQueue = 2501;

// What a projector's node draws with, kept in the queue's per-frame pages.
struct ProjectorNodeData
{
    SharedMaterialData* material = nullptr; // one reference, dropped by the node's clean-up
    Matrix4x4f projector;
    Matrix4x4f distance;
    Matrix4x4f clip;
    Matrix4x4f viewProjection;
    const Shader* shader = nullptr;
    int32_t subShader = 0;
    int32_t passCount = 0;
    int32_t receiverCount = 0;
    const uint32_t* receivers = nullptr;
};

class Projector : public Behaviour
{
public:
    Projector(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;
    void RemapReferences(RemapTransfer& transfer) override;

    float GetNear() const { return m_NearClipPlane; }
    float GetFar() const { return m_FarClipPlane; }
    float GetFieldOfView() const { return m_FieldOfView; }
    float GetAspectRatio() const { return m_AspectRatio; }
    bool GetOrthographic() const { return m_Orthographic; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    uint32_t GetIgnoreLayers() const { return m_IgnoreLayers; }
    void SetNear(float value) { m_NearClipPlane = value; }
    void SetFar(float value) { m_FarClipPlane = value; }
    void SetFieldOfView(float value) { m_FieldOfView = value; }
    void SetAspectRatio(float value) { m_AspectRatio = value; }
    void SetOrthographic(bool value) { m_Orthographic = value; }
    void SetOrthographicSize(float value) { m_OrthographicSize = value; }
    void SetIgnoreLayers(uint32_t mask) { m_IgnoreLayers = mask; }
    int32_t GetMaterialID() const { return m_Material.GetInstanceID(); }
    void SetMaterialID(int32_t instanceID) { m_Material = PPtr<Object>(instanceID); }

    Matrix4x4f ComputeProjectionMatrix() const;
    // The projector matrices from the transform and the projection; false without a
    // material shader.
    void ComputeMatrices(ProjectorNodeData& out) const;
    // The render queue the projector registers at: 2501, or the material's queue unless
    // that is 2000.
    int ComputeRenderQueue() const;
    // Writes the callback node at `index` when the projector reaches a receiver of the
    // queue's renderer nodes; 1 when it did, else 0.
    uint32_t AddRenderNode(int renderQueue, uint32_t index, RenderNodeQueue& queue, PagedScratchBuffer& scratch);

    template<typename Fields>
    void TransferFields(Fields& fields);

private:
    float m_NearClipPlane = 0.1f;
    float m_FarClipPlane = 100.0f;
    float m_FieldOfView = 60.0f;
    float m_AspectRatio = 1.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 10.0f;
    PPtr<Object> m_Material; // a Material, stored as "PPtr<Material>"
    uint32_t m_IgnoreLayers = 0;
};

// The callback of a projector's node: draws the receivers with the material's passes.
void DrawProjectorRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex, ShaderPassContext& passContext);
// The receiver's sub-mesh for material slot k (the last for slots beyond the mesh's).
uint32_t ProjectorReceiverSubMesh(uint32_t slot, uint32_t subMeshCount, uint32_t firstSubMesh);
// The layer mask value of a stored BitField: version 1 with bit 5 set gains the upper
// 16 bits.
uint32_t ConvertStoredBitField(uint32_t bits, bool versionOne);
void RegisterProjectorClass();
