#pragma once
// SkinnedMeshRenderer: draws a mesh deformed by bone transforms and blend shapes. The
// deformed vertices of a frame live in m_SkinnedVertexBuffer (with motion vectors the
// previous frame's in m_PreviousSkinnedVertexBuffer; the two swap every frame) and are
// drawn in the space of the actual root bone without its scale. The per-frame work (which
// renderers need skinning, bone matrices, bounds, CPU or GPU deformation) is driven by the
// SkinnedMeshRendererManager; the deformation itself is a SkinRecord (CPU) or the device's
// GPU skinning.

#include <cstdint>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxBuffer;
class GPUSkinPoseBuffer;
class SkinnedMeshRenderer;
class Transform;
struct SkinRecord;
struct SkinPoseJobData;
struct RenderNodeQueue;

// The skinning mode a skinned vertex buffer is made for: bit 0 transform-feedback GPU
// skinning, bit 1 compute skinning, bit 2 blend shapes active; 0 is CPU skinning.
enum SkinningModeBits : uint32_t
{
    kSkinningModeCPU = 0,
    kSkinningModeTransformFeedback = 1,
    kSkinningModeCompute = 2,
    kSkinningModeBlendShapes = 4,
};

// The actual root bone's pose in a frame in which the renderer prepares its cloth
// skinning; the cloth takes its collision spheres and its target pose from it.
struct SkinnedRootPose
{
    Matrix4x4f worldToLocalNoScale;
    Matrix3x3f rotationAndScale;
    Quaternionf rotation;
    Vector3f lossyScale;
    Vector3f position;
};

// The cloth that simulates a renderer; the physics module implements it. Without one the
// renderer is skinned as any other.
class SkinnedMeshCloth
{
public:
    virtual ~SkinnedMeshCloth() = default;
    // At the start of a frame's skinning preparation: true when the cloth was built again
    // for a changed mesh.
    virtual bool OnPrepareSkinning(SkinnedMeshRenderer& renderer) = 0;
    // Once the frame's root pose is recorded (SkinnedMeshRenderer::GetClothRootPose).
    virtual void OnRootPoseRecorded() = 0;
    // Skinned vertices handed over (null streams where the record has none); the cloth
    // writes its results back into them.
    virtual void SetSkinnedVertices(const void* positions, const void* normals, const void* tangents, int32_t stride, int flag) = 0;
    // The simulated particles' world bounds.
    virtual void GetSimulatedBounds(Vector3f& centre, Vector3f& extents) const = 0;
};

class SkinnedMeshRenderer : public Renderer
{
public:
    typedef Renderer Super;

    SkinnedMeshRenderer(MemLabelId label, int creationMode);
    ~SkinnedMeshRenderer() override;

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    // The renderer fields, then this class's (version 2).
    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    void ResetToDefaults() override;
    void OnDeactivate(int deactivateOperation) override;
    void BecameVisible() override;
    void BecameInvisible() override;
    void RegisterProbeAnchor() override;
    void UnregisterProbeAnchor() override;
    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override;

    // ---- mesh and bones ----
    Mesh* GetMesh() const { return m_Mesh.Get(); }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    void SetMesh(Mesh* mesh);
    // Resolves m_Mesh again and relinks the users node when it changed.
    void RefreshCachedMesh();
    const dynamic_array<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetBones(const dynamic_array<PPtr<Transform>>& bones);
    const PPtr<Transform>& GetRootBone() const { return m_RootBone; }
    void SetRootBone(Transform* root);
    // The root bone when it is loaded, else the transform the renderer draws with.
    Transform* GetActualRootBone() const;
    void SetCloth(SkinnedMeshCloth* cloth);
    SkinnedMeshCloth* GetCloth() const { return m_Cloth; }

    // ---- cloth frame (SkinnedMeshClothSkinning.cpp) ----
    // The root pose of the frame's cloth preparation; null outside it.
    const SkinnedRootPose* GetClothRootPose() const { return m_HasClothRootPose ? &m_ClothRootPose : nullptr; }
    // The renderers with a cloth that take part in the frame (visible or updated off
    // screen), in index order; empty without a renderer manager.
    static void CollectClothRenderers(dynamic_array<SkinnedMeshRenderer*>& renderers);
    // Main thread, before the cloth job: each cloth checks its mesh first, then the root
    // pose is recorded and the cloth's collision spheres follow it, and a skin record that
    // deforms into the CPU vertices is made.
    static void PrepareClothSkinning(SkinnedMeshRenderer* const* renderers, uint32_t count);
    // The cloth job: each prepared record is deformed and the vertices handed to the
    // renderer's cloth, which writes its results into them.
    static void SkinClothRenderers(SkinnedMeshRenderer* const* renderers, uint32_t count);
    // Main thread, after the job: written vertices go up into the skinned vertex buffer and
    // the bounds are the cloth's, carried into the root's local space; the root pose ends.
    static void FinishClothSkinning(SkinnedMeshRenderer* const* renderers, uint32_t count);

    // ---- settings ----
    int32_t GetQuality() const { return m_Quality; }
    void SetQuality(int32_t quality) { m_Quality = quality; }
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update);
    bool GetSkinnedMotionVectors() const { return m_SkinnedMotionVectors; }
    void SetSkinnedMotionVectors(bool on) { m_SkinnedMotionVectors = on; }
    // min(quality, the mesh's bone indices per vertex); quality 0 is the quality level's.
    int GetBonesPerVertex() const;
    int GetBindPoseCount() const;

    // ---- blend shapes ----
    float GetBlendShapeWeight(uint32_t index) const;
    void SetBlendShapeWeight(uint32_t index, float value);
    const dynamic_array<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }
    // Channels up to the last whose weight counts (all of them when a frame weight is negative).
    int GetActiveBlendShapeCount() const;

    // ---- bounds ----
    const AABB& GetStoredAABB() const { return m_AABB; }
    void SetStoredAABB(const AABB& bounds);
    bool IsAABBDirty() const { return m_DirtyAABB; }
    AABB GetMeshLocalAABB() const;
    // The render matrix and bounds computed on the main thread.
    void UpdateTransformInfoNow(int32_t frameIndex, AABB* sceneBounds);
    // Union of the mesh's per-bone boxes carried by the matrices; false when the mesh's bone
    // indices or bone boxes do not fit `count`. The box may stay empty (no valid bone box).
    bool CalculateBoneBounds(const Matrix4x4f* matrices, int count, MinMaxAABB& out) const;

    // ---- GPU skinning ----
    static bool IsGPUSkinningEnabled();
    bool CanSkinOnGPU() const;

    // ---- skinning (SkinnedMeshSkinning.cpp) ----
    // A record for the current pose: null without a mesh or vertices, on bone indices
    // outside the bind poses ("Bone weights do not match bones.") or when the matrices
    // cannot be computed. keepOnCPU writes into GetCPUSkinnedVertices.
    static SkinRecord* PrepareSkinRecord(SkinnedMeshRenderer& renderer, bool keepOnCPU, JobBatchDispatcher* dispatcher);
    static SkinRecord* PrepareSkinRecordWithRootMatrix(SkinnedMeshRenderer& renderer, const Matrix4x4f& rootMatrix);
    static bool CalculateSkinMatrices(SkinnedMeshRenderer& renderer, JobFence& fence, Matrix4x4f* matrices, int count,
                                      JobBatchDispatcher* dispatcher);
    // The skinning pass body over `renderers`: GPU where eligible, else geometry jobs.
    static void UpdateSkinnedMeshes(bool normalPass, SkinnedMeshRenderer* const* renderers, uint32_t count);
    static bool SkinNow(SkinnedMeshRenderer& renderer);
    static void SkinOnGPU(SkinnedMeshRenderer& renderer, SkinPoseJobData* pose, bool lastInBatch);
    static void EnsureSkinnedVertexBuffer(SkinnedMeshRenderer& renderer, uint32_t mode);
    static void UploadSkinPose(SkinnedMeshRenderer& renderer, GfxDevice& device, SkinPoseJobData* pose, bool compute);
    static void ScheduleCPUSkinning(SkinRecord* const* records, SkinnedMeshRenderer* const* renderers, uint32_t count);

    GfxBuffer* GetSkinnedVertexBuffer() const { return m_SkinnedVertexBuffer; }
    GfxBuffer* GetPreviousSkinnedVertexBuffer() const { return m_PreviousSkinnedVertexBuffer; }
    void SwapSkinnedVertexBuffers();
    const dynamic_array<uint8_t>& GetCPUSkinnedVertices() const { return m_CPUSkinnedVertices; }
    GPUSkinPoseBuffer* GetGPUSkinPoseBuffer() const { return m_GPUSkinPoseBuffer; }
    GfxBuffer* GetComputeSkinPoseBuffer() const { return m_ComputeSkinPoseBuffer; }
    void WaitForGeometryJob();

    // ---- animator binding (renderers without bone transforms) ----
    // Binds to the animator of the game object or its parents through the animation
    // module's service: the skeleton indices of the mesh's bone-name hashes and of the
    // renderer's own transform. False, unbound, when anything is missing; a mesh whose
    // hashes do not match its bind poses logs "Bones do not match bindpose.".
    bool BindToAnimator();
    void ReleaseAnimatorBinding();
    bool IsBoundToAnimator() const { return m_Animator != nullptr; }
    Object* GetAnimator() const { return m_Animator; }
    bool IsDrivenByAnimator() const;
    const dynamic_array<uint16_t>& GetSkeletonIndices() const { return m_SkeletonIndices; }
    // Schedules the animator's job writing `count` skin matrices (bone world matrices with
    // boneWorldMatrices) into `output`, binding first when unbound; its fence goes to
    // m_AnimatorFence and `fence`. False without a binding or skeleton indices.
    bool ScheduleAnimatorMatrices(bool boneWorldMatrices, Matrix4x4f* output, int count, JobFence& fence);

    // ---- manager bookkeeping ----
    int32_t GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int32_t index) { m_ManagerIndex = index; }
    // Stores a transform update: world matrix, type, local and world bounds; the previous
    // matrix moves on once per frame, and with motion vectors the vertex buffers swap then.
    void StoreSkinnedTransformInfo(const Matrix4x4f& worldMatrix, int32_t transformType, const AABB& localAABB, const AABB& worldAABB,
                                   int32_t frameIndex, AABB* sceneBounds);

    // Mesh message handlers.
    void OnMeshModified();
    void OnMeshDeleted();

private:
    void ReleaseGPUResources();
    void ReleaseClothSkinRecord();

    JobFence m_AnimatorFence;
    int32_t m_GeometryJobFence = -1;
    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh = nullptr;
    dynamic_array<PPtr<Transform>> m_Bones;
    PPtr<Transform> m_RootBone;
    dynamic_array<float> m_BlendShapeWeights;
    AABB m_AABB;
    int32_t m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    bool m_SkinnedMotionVectors = true;
    bool m_DirtyAABB = true;
    GfxBuffer* m_SkinnedVertexBuffer = nullptr;
    GfxBuffer* m_PreviousSkinnedVertexBuffer = nullptr;
    dynamic_array<uint8_t> m_CPUSkinnedVertices;
    uint32_t m_MeshChannelsAtSkin = 0;
    uint8_t m_SkinNeeded = 0;
    SkinnedMeshCloth* m_Cloth = nullptr;
    SkinRecord* m_ClothSkinRecord = nullptr;
    SkinnedRootPose m_ClothRootPose;
    bool m_HasClothRootPose = false;
    bool m_ClothVerticesWritten = false;
    GPUSkinPoseBuffer* m_GPUSkinPoseBuffer = nullptr;
    GfxBuffer* m_ComputeSkinPoseBuffer = nullptr;
    // Hands m_ComputeSkinPoseBuffer to the device's compute pose upload.
    GPUSkinPoseBuffer* m_ComputePose = nullptr;
    MeshUserNode m_MeshUserNode;
    int32_t m_ManagerIndex = -1;
    Object* m_Animator = nullptr;
    dynamic_array<uint16_t> m_SkeletonIndices;
    uint16_t m_RootSkeletonIndex = 0;
};

// Registers the class, its mesh message handlers, its manager and the skinning pass.
void RegisterSkinnedMeshRendererClass();
// The render-node steps of the type: filled on the main thread only.
void InstallSkinnedMeshRenderNodes();
void UninstallSkinnedMeshRenderNodes();
bool IsSkinnedMeshRenderNode(const RenderNode& node);
// The player-loop pass: skins every visible or off-screen-updated renderer without cloth.
void UpdateAllSkinnedMeshes();
