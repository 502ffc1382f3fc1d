/*
 * Holds the state of a skinned mesh renderer and keeps the manager, the mesh and the graphics
 * device in step with it. Changes to the mesh, bones, root or cloth mark the renderer dirty in the
 * manager, if there is one, and becoming visible requests skinning. UpdateTransformInfoNow works
 * out the render matrix and bounds and passes them to StoreSkinnedTransformInfo, which also moves
 * the last frame's matrix and vertices into their previous slots. A geometry job may still be
 * writing vertices, so vertex buffers are deleted only after WaitForGeometryJob. The class
 * start-up and clean-up hooks connect all this to mesh messages, the player loop and the render
 * nodes.
 */
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Graphics/Mesh/BlendshapePropertyBinding.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"

TypeRecord SkinnedMeshRenderer::s_Type;

namespace
{
constexpr int kSkinnedMeshRendererVersion = 2;
constexpr uint32_t kQualityMetaFlags = 0x800000;
constexpr uint32_t kSkinnedNotEditableFlags = 0x1;

// The cast holds because the handler is registered for SkinnedMeshRenderer receivers only.
void HandleSkinnedMeshModified(Object* receiver, int32_t, const void*)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->OnMeshModified();
}

void HandleSkinnedMeshDeleted(Object* receiver, int32_t, const void*)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->OnMeshDeleted();
}

// The two low bits stand for scale, so 6 counts as scaled (6 & 3 is 2) and 4 does not.
bool HasScale(int32_t transformType) { return (transformType & 3) != 0; }

// The root's rotation and position only.
Matrix4x4f RotationAndPositionOf(Transform& root)
{
    Vector3f position;
    Quaternionf rotation;
    root.GetPositionAndRotation(position, rotation);
    Matrix4x4f matrix;
    matrix.SetTRS(position, rotation, Vector3f(1, 1, 1));
    return matrix;
}

// The manager comes first because the callbacks installed after it look it up. Handlers are keyed
// by receiver type and sender type, so only messages from meshes reach them.
void InitializeSkinnedMeshRendererClass()
{
    SkinnedMeshRendererManager::Create();
    MessageDispatchTable& table = GetMessageDispatchTable();
    table.RegisterHandler(SkinnedMeshRenderer::GetTypeStatic(), GetDidModifyMeshDeleteMessage(), &HandleSkinnedMeshDeleted, Mesh::GetTypeStatic());
    table.RegisterHandler(SkinnedMeshRenderer::GetTypeStatic(), GetDidModifyMeshMessage(), &HandleSkinnedMeshModified, Mesh::GetTypeStatic());
    RegisterRenamedSerializedField("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterRenamedSerializedField("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateUpdateAllSkinnedMeshes, &UpdateAllSkinnedMeshes);
    InstallSkinnedMeshRenderNodes();
    RegisterBlendshapePropertyBinding();
}

// Undoes the set-up from the end backwards, so the player loop callback is gone before the manager
// it uses is destroyed.
void CleanupSkinnedMeshRendererClass()
{
    CleanupBlendshapePropertyBinding();
    UninstallSkinnedMeshRenderNodes();
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateUpdateAllSkinnedMeshes, nullptr);
    SkinnedMeshRendererManager::Destroy();
}
} // namespace

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelId label, int creationMode)
    : Renderer(kRendererSkinnedMesh, label, creationMode), m_Bones(kMemDynamicArray), m_BlendShapeWeights(kMemDynamicArray),
      m_CPUSkinnedVertices(kMemDynamicArray), m_MeshUserNode(this), m_SkeletonIndices(kMemDynamicArray)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    ReleaseAnimatorBinding();
    // Work started for the animator may still refer to this object, so it has to finish before the
    // members go.
    if (!m_AnimatorFence.IsEmpty())
        m_AnimatorFence.Sync();
    // The base destructor takes a renderer still in the scene out without the virtual
    // unregistration.
    if (m_ManagerIndex != -1)
        if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
            manager->Unregister(*this);
}

// One field list serves every transfer kind, so the order, names and alignment here fix the stored
// layout. A change to them needs a matching version step or rename for data already saved.
template<typename Fields>
void SkinnedMeshRenderer::TransferFields(Fields& fields)
{
    fields.Version(kSkinnedMeshRendererVersion);
    fields.Basic("m_Quality", m_Quality, kQualityMetaFlags, "int");
    fields.Basic("m_UpdateWhenOffscreen", m_UpdateWhenOffscreen, 0, "bool");
    fields.Basic("m_SkinnedMotionVectors", m_SkinnedMotionVectors, 0, "bool");
    // The two bools leave the stream off its alignment, so padding goes in before the mesh
    // reference.
    fields.Align();
    fields.Reference("m_Mesh", m_Mesh);
    fields.Array("m_Bones", m_Bones, [&](PPtr<Transform>& bone) { fields.Reference("data", bone); }, "vector", kSkinnedNotEditableFlags);
    fields.Align();
    fields.Array("m_BlendShapeWeights", m_BlendShapeWeights, [&](float& weight) { fields.Basic("data", weight); });
    fields.Align();
    fields.Reference("m_RootBone", m_RootBone);
    fields.Value("m_AABB", m_AABB);
    // Stored next to the bounds, so that a loaded renderer whose bounds were already computed does
    // not compute them again.
    fields.Basic("m_DirtyAABB", m_DirtyAABB, kSkinnedNotEditableFlags, "bool");
    fields.Align();
}

NUVRO_DEFINE_FIELD_TRANSFERS(SkinnedMeshRenderer)

void SkinnedMeshRenderer::CleanupBeforeDestroy()
{
    // The frame's cloth job may still write into this renderer's vertices.
    if (ICloth* cloth = GetICloth())
        cloth->FinishUpdate();
    ReleaseClothSkinRecord();
    // The renderer leaves the mesh's user list before it forgets the mesh, so no later mesh
    // message can reach a renderer being destroyed.
    m_MeshUserNode.RemoveFromList();
    m_CachedMesh = nullptr;
    ReleaseGPUResources();
    Renderer::CleanupBeforeDestroy();
}

void SkinnedMeshRenderer::ReleaseGPUResources()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    if (m_GPUSkinPoseBuffer != nullptr)
        device->DeleteGPUSkinPoseBuffer(m_GPUSkinPoseBuffer);
    m_GPUSkinPoseBuffer = nullptr;
    // The vertex buffers below may be the target of a running geometry job, so the wait has to
    // come before the loop.
    WaitForGeometryJob();
    for (GfxBuffer** buffer : {&m_ComputeSkinPoseBuffer, &m_SkinnedVertexBuffer, &m_PreviousSkinnedVertexBuffer})
    {
        if (*buffer == nullptr)
            continue;
        // Read before the delete because the description goes away with the buffer. Zero means
        // that there is no fence to wait for.
        const uint32_t fence = (*buffer)->GetDesc().cpuFence;
        device->DeleteBuffer(*buffer);
        if (fence != 0)
            device->WaitOnCPUFence(fence);
        *buffer = nullptr;
    }
    delete m_ComputePose;
    m_ComputePose = nullptr;
}

// Waits for the geometry job in flight, if there is one. A fence of -1 stands for none, so calling
// this again costs nothing, and callers can wait without checking first.
void SkinnedMeshRenderer::WaitForGeometryJob()
{
    if (m_GeometryJobFence == -1)
        return;
    GeometryJobFence fence = static_cast<GeometryJobFence>(m_GeometryJobFence);
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->WaitOnGeometryJobFence(fence);
    m_GeometryJobFence = -1;
}

void SkinnedMeshRenderer::OnLoaded(int loadMode)
{
    Renderer::OnLoaded(loadMode);
    RefreshCachedMesh();
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->OnRendererLoaded(*this);
    // The previous vertices were skinned from the state before this load and would give wrong
    // motion against the new one. The job is waited for first, since swapping may have made its
    // target the previous buffer.
    if (m_PreviousSkinnedVertexBuffer != nullptr)
    {
        WaitForGeometryJob();
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->DeleteBuffer(m_PreviousSkinnedVertexBuffer);
        m_PreviousSkinnedVertexBuffer = nullptr;
    }
}

// Resets the renderer's own settings and stored bounds. The mesh, bones, root bone and blend shape
// weights are not touched here.
void SkinnedMeshRenderer::ResetToDefaults()
{
    Renderer::ResetToDefaults();
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->MarkDirty(*this);
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_SkinnedMotionVectors = true;
    m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void SkinnedMeshRenderer::OnDeactivate(int deactivateOperation)
{
    // The cloth job must be finished before the base class takes the renderer out of use.
    if (ICloth* cloth = GetICloth())
        cloth->FinishUpdate();
    Renderer::OnDeactivate(deactivateOperation);
    ReleaseAnimatorBinding();
}

void SkinnedMeshRenderer::BecameVisible()
{
    Renderer::BecameVisible();
    // Makes the next AddAsRenderNode skin again even though a buffer exists, since that buffer may
    // show a pose from before the renderer went out of view.
    m_SkinNeeded = 1;
    // Bones and root may have moved unseen, so the matrix and bounds are recomputed. The instance
    // ID only tells whether a root is assigned, without resolving the reference.
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)
        MarkTransformDirty();
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->SetVisible(*this, true);
}

void SkinnedMeshRenderer::BecameInvisible()
{
    Renderer::BecameInvisible();
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->SetVisible(*this, false);
}

// Registration with the manager is tied to the probe anchor's, so the renderer enters and leaves
// both together.
void SkinnedMeshRenderer::RegisterProbeAnchor()
{
    Renderer::RegisterProbeAnchor();
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->Register(*this);
}

void SkinnedMeshRenderer::UnregisterProbeAnchor()
{
    Renderer::UnregisterProbeAnchor();
    // An index of -1 means not registered, which keeps a second call from unregistering the
    // renderer again.
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        if (m_ManagerIndex != -1)
            manager->Unregister(*this);
}

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = PPtr<Mesh>(mesh);
    RefreshCachedMesh();
}

// Resolves the mesh reference and moves the renderer from the old mesh's user list to the new one.
// The animator binding is released even when the mesh is the same, while the rest is done only on
// a change.
void SkinnedMeshRenderer::RefreshCachedMesh()
{
    Mesh* resolved = m_Mesh.Get();
    if (resolved == m_CachedMesh)
    {
        ReleaseAnimatorBinding();
        return;
    }
    // A running job may still read the old mesh, so it finishes before the pointer changes.
    WaitForGeometryJob();
    m_CachedMesh = resolved;
    MarkTransformDirty();
    // The list node can sit in only one mesh's list, so it leaves the old one before it joins the
    // new one.
    m_MeshUserNode.RemoveFromList();
    if (resolved != nullptr)
        resolved->AddUser(m_MeshUserNode);
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->MarkDirty(*this);
    ReleaseAnimatorBinding();
}

void SkinnedMeshRenderer::SetBones(const dynamic_array<PPtr<Transform>>& bones)
{
    m_Bones = bones;
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->MarkDirty(*this);
}

void SkinnedMeshRenderer::SetRootBone(Transform* root)
{
    m_RootBone = PPtr<Transform>(root);
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
    {
        manager->MarkDirty(*this);
        manager->SetVisible(*this, IsVisible());
    }
    MarkTransformDirty();
}

// Falls back to the renderer's own transform when no root is set or the reference no longer
// resolves. The result can still be null, which UpdateTransformInfoNow handles.
Transform* SkinnedMeshRenderer::GetActualRootBone() const
{
    if (Transform* root = m_RootBone.Get())
        return root;
    return GetRendererTransform();
}

// The cloth is borrowed, not owned, so a caller must set null before destroying it. Cloth also
// makes UpdateTransformInfoNow render without the root's scale.
void SkinnedMeshRenderer::SetCloth(SkinnedMeshCloth* cloth)
{
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->MarkDirty(*this);
    m_Cloth = cloth;
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    m_UpdateWhenOffscreen = update;
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
    {
        manager->MarkDirty(*this);
        manager->SetUpdateWhenOffscreen(*this);
    }
}

// Takes the smaller of the wanted quality and what the mesh stores; quality 0 asks the quality
// settings. With quality 0, settings of 2 and a mesh with four influences the result is 2; with
// quality 4 and one influence it is 1. Without a mesh it is 0.
int SkinnedMeshRenderer::GetBonesPerVertex() const
{
    const int meshBones = m_CachedMesh != nullptr ? GetChannelDimension(m_CachedMesh->GetVertexData().GetChannel(kShaderChannelBlendIndices)) : 0;
    int quality = m_Quality;
    if (quality == 0)
    {
        const QualitySettings* settings = GetQualitySettingsPtr();
        quality = settings != nullptr ? settings->GetCurrent().blendWeights : 4;
    }
    return std::min(quality, meshBones);
}

int SkinnedMeshRenderer::GetBindPoseCount() const
{
    return m_CachedMesh != nullptr ? int(m_CachedMesh->GetSharedMeshData().m_BindPose.size()) : 0;
}

// The weight array can be shorter than the mesh's channel list or, after a mesh change, longer, so
// both limit the index. With five weights and a mesh of two channels, index 3 gives 0.
float SkinnedMeshRenderer::GetBlendShapeWeight(uint32_t index) const
{
    const size_t channels = m_CachedMesh != nullptr ? m_CachedMesh->GetBlendShapes().channels.size() : 0;
    return index < std::min(m_BlendShapeWeights.size(), channels) ? m_BlendShapeWeights[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(uint32_t index, float value)
{
    const uint32_t size = m_CachedMesh != nullptr ? uint32_t(m_CachedMesh->GetBlendShapes().channels.size()) : 0;
    // An index the mesh does not have is logged and changes nothing. Without a mesh the size is 0,
    // so every index ends here.
    if (index >= size)
    {
        char message[96];
        std::snprintf(message, sizeof(message), "Array index (%d) is out of bounds (size=%d)", int(index), int(size));
        ErrorStringObject(message, GetInstanceID());
        return;
    }
    // Grows to the full channel count at once: on a mesh with four channels and no weights yet,
    // setting index 2 leaves 0, 0, value, 0. The value itself is not clamped.
    if (index >= m_BlendShapeWeights.size())
        m_BlendShapeWeights.resize_initialized(size, 0.0f);
    m_BlendShapeWeights[index] = value;
}

// Returns one past the highest active shape, not the number of shapes with weight: weights of 0,
// 60, 0 give 2. Callers can therefore evaluate the shapes from 0 up to the result.
int SkinnedMeshRenderer::GetActiveBlendShapeCount() const
{
    if (m_BlendShapeWeights.empty() || m_CachedMesh == nullptr)
        return 0;
    const BlendShapeData& shapes = m_CachedMesh->GetBlendShapes();
    if (shapes.channels.empty() || shapes.vertices.empty())
        return 0;
    const int n = int(std::min(m_BlendShapeWeights.size(), shapes.channels.size()));
    // With a negative full weight, a weight of zero cannot be taken to mean no effect, so all
    // channels are counted.
    for (float fullWeight : shapes.fullWeights)
        if (fullWeight < 0.0f)
            return n;
    // Searches from the end, so the first hit is the highest one. The absolute value lets negative
    // weights count, and weights up to 0.0001 are treated as zero.
    for (int i = n - 1; i >= 0; --i)
        if (std::fabs(m_BlendShapeWeights[size_t(i)]) > 0.0001f)
            return i + 1;
    return 0;
}

void SkinnedMeshRenderer::SetStoredAABB(const AABB& bounds)
{
    m_AABB = bounds;
    // Bounds set from outside count as final, so UpdateTransformInfoNow will not replace them with
    // computed ones.
    m_DirtyAABB = false;
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->SetLocalAABB(*this, bounds);
    MarkTransformDirty();
}

AABB SkinnedMeshRenderer::GetMeshLocalAABB() const
{
    return m_CachedMesh != nullptr ? m_CachedMesh->GetLocalAABB() : AABB();
}

// Says whether the player and the device allow GPU skinning at all; either compute skinning or
// transform feedback is enough. Whether a particular renderer qualifies is decided by
// CanSkinOnGPU.
bool SkinnedMeshRenderer::IsGPUSkinningEnabled()
{
    const PlayerSettings* settings = GetPlayerSettings();
    const GraphicsCaps& caps = GetGraphicsCaps();
    return settings != nullptr && settings->m_GpuSkinning && (caps.hasComputeSkinning || caps.maxTransformFeedbackBuffers > 0);
}

// An active blend shape makes the answer depend on the device alone, so a mesh without bones can
// qualify. Without one, the mesh needs bind poses and skin data.
bool SkinnedMeshRenderer::CanSkinOnGPU() const
{
    if (GetActiveBlendShapeCount() >= 1)
        return GetGraphicsCaps().hasGPUBlendShapes;
    return m_CachedMesh != nullptr && !m_CachedMesh->GetSharedMeshData().m_BindPose.empty() && m_CachedMesh->IsSkinned();
}

// Encloses every bone's box after moving it by that bone's matrix. The result is in the space the
// matrices lead to: world matrices give world bounds, matrices relative to the root give root
// space. It returns true even if no box was valid and out stays empty, so callers also test
// IsValid.
bool SkinnedMeshRenderer::CalculateBoneBounds(const Matrix4x4f* matrices, int count, MinMaxAABB& out) const
{
    out.MakeEmpty();
    if (m_CachedMesh == nullptr)
        return false;
    const int32_t maxBone = m_CachedMesh->GetMaxBoneIndex();
    // The matrices must cover the highest bone in use: a highest index of 2 needs a count of at
    // least 3. A negative index means that there is no bone to enclose.
    if (maxBone < 0 || maxBone >= count)
        return false;
    const dynamic_array<MinMaxAABB>& boxes = m_CachedMesh->GetBoneBounds();
    if (boxes.size() < size_t(count))
        return false;
    for (int i = 0; i < count; ++i)
    {
        const MinMaxAABB& box = boxes[size_t(i)];
        if (!box.IsValid())
            continue;
        AABB moved;
        TransformAABB(box.ToAABB(), matrices[i], moved);
        out.Encapsulate(moved.m_Center - moved.m_Extent);
        out.Encapsulate(moved.m_Center + moved.m_Extent);
    }
    return true;
}

// Stores the results and, on the first call of a frame, moves the old state into the previous
// slots. Of two calls in frame 7, the first makes frame 6's matrix the previous one and the second
// replaces only the current matrix, so motion is still measured from frame 6.
void SkinnedMeshRenderer::StoreSkinnedTransformInfo(const Matrix4x4f& worldMatrix, int32_t transformType, const AABB& localAABB, const AABB& worldAABB,
                                                    int32_t frameIndex, AABB* sceneBounds)
{
    const Matrix4x4f before = m_WorldMatrix;
    if (m_TransformInfoFrame != frameIndex)
    {
        // On the very first call there is no earlier matrix, so the current one serves as both and
        // the renderer shows no motion.
        m_PreviousWorldMatrix = m_TransformInfoFrame == -1 ? worldMatrix : before;
        // The last frame's vertices become the previous ones, and the older buffer becomes the one
        // to write. At the first swap that slot can be empty, and AddAsRenderNode then skins to
        // fill it.
        if (m_SkinnedMotionVectors)
            SwapSkinnedVertexBuffers();
        m_TransformInfoFrame = frameIndex;
    }
    m_WorldMatrix = worldMatrix;
    m_TransformType = transformType;
    m_LocalAABB = localAABB;
    m_WorldAABB = worldAABB;
    // A scene handle of -1 means that the renderer has no slot in the scene's bounds array.
    if (sceneBounds != nullptr && m_SceneHandle != -1)
        sceneBounds[m_SceneHandle] = worldAABB;
    m_TransformDirty = false;
}

// Only the pointers change places; no vertices are copied.
void SkinnedMeshRenderer::SwapSkinnedVertexBuffers()
{
    std::swap(m_SkinnedVertexBuffer, m_PreviousSkinnedVertexBuffer);
}

// Picks the render matrix, brings the stored bounds up to date and stores bounds in render space
// and in world space. Bounds come from the bones' current pose when the renderer updates offscreen
// and the bones can be read, otherwise from the stored box.
void SkinnedMeshRenderer::UpdateTransformInfoNow(int32_t frameIndex, AABB* sceneBounds)
{
    Transform* root = GetActualRootBone();
    if (root == nullptr)
    {
        StoreSkinnedTransformInfo(Matrix4x4f::identity, 0, m_AABB, m_AABB, frameIndex, sceneBounds);
        return;
    }
    const int32_t rootType = root->GetTransformType();
    const bool skinned = m_CachedMesh == nullptr || m_CachedMesh->IsSkinned();
    // Skinned meshes and cloth are rendered without the root's scale, and only an unskinned mesh
    // under a scaled root keeps the full matrix. A missing mesh counts as skinned.
    const bool unscaledSpace = skinned || !HasScale(rootType) || m_Cloth != nullptr;
    const Matrix4x4f localToWorld = root->GetLocalToWorldMatrix();
    const Matrix4x4f render = unscaledSpace ? RotationAndPositionOf(*root) : localToWorld;
    // Dropping the scale from the matrix drops its bits from the type as well. A skinned renderer
    // with root type 5 and four bones per vertex gets 5 & 4 = 4, then 4 | 2 = 6.
    int32_t transformType = unscaledSpace ? (rootType & 4) : rootType;
    if (GetBonesPerVertex() != 1)
        transformType |= 2;
    Matrix4x4f renderInverse;
    Matrix4x4f::InvertGeneral(render, renderInverse);

    const int boneCount = GetBindPoseCount();
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    // Stored bounds are computed once even for renderers whose bounds follow the bones
    // every frame: the manager prepares no hierarchy before they exist.
    if (m_DirtyAABB)
    {
        if (!skinned)
        {
            m_AABB = GetMeshLocalAABB();
            m_DirtyAABB = false;
        }
        else
        {
            // The bones' boxes in the root's local space, with its scale.
            dynamic_array<Matrix4x4f> bones(size_t(std::max(boneCount, 1)), kMemTempAlloc);
            MinMaxAABB box;
            bool found = false;
            if (manager != nullptr && boneCount > 0 && manager->GetBoneWorldMatrices(*this, bones.data(), boneCount))
            {
                const Matrix4x4f worldToLocal = root->GetWorldToLocalMatrix();
                for (int i = 0; i < boneCount; ++i)
                    MultiplyMatrices4x4(worldToLocal, bones[size_t(i)], bones[size_t(i)]);
                found = CalculateBoneBounds(bones.data(), boneCount, box) && box.IsValid();
            }
            // If the bones cannot be read yet, an empty box at the origin stands in and
            // m_DirtyAABB stays set, so the next update tries again. The manager is told only of
            // bounds that were really computed.
            m_AABB = found ? box.ToAABB() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
            if (found)
                m_DirtyAABB = false;
        }
        if (!m_DirtyAABB && manager != nullptr)
            manager->SetLocalAABB(*this, m_AABB);
    }
    // Here the bone matrices stay in world space, so the box is world bounds at once and is taken
    // back into render space by the inverse. If any step fails, control falls through to the
    // stored bounds below.
    if (m_UpdateWhenOffscreen && skinned && manager != nullptr && boneCount > 0)
    {
        dynamic_array<Matrix4x4f> bones(size_t(boneCount), kMemTempAlloc);
        MinMaxAABB box;
        if (manager->GetBoneWorldMatrices(*this, bones.data(), boneCount) && CalculateBoneBounds(bones.data(), boneCount, box) && box.IsValid())
        {
            const AABB world = box.ToAABB();
            AABB local;
            TransformAABB(world, renderInverse, local);
            StoreSkinnedTransformInfo(render, transformType, local, world, frameIndex, sceneBounds);
            return;
        }
    }
    AABB world;
    // The stored box is in the root's local space before scaling, so the full matrix brings it to
    // the world even when the render matrix has no scale.
    TransformAABB(m_AABB, localToWorld, world);
    AABB local = m_AABB;
    // The local bounds must fit the unscaled render matrix, so the scale goes into the box
    // instead. With a root scaled by 2, an extent of 1 becomes 2, and the render matrix then
    // places it where the world box is.
    if (HasScale(rootType) && unscaledSpace)
    {
        Matrix4x4f toRender;
        MultiplyMatrices4x4(renderInverse, localToWorld, toRender);
        TransformAABB(m_AABB, toRender, local);
    }
    StoreSkinnedTransformInfo(render, transformType, local, world, frameIndex, sceneBounds);
}

void SkinnedMeshRenderer::OnMeshModified()
{
    // A CPU skinning job still running reads the mesh's blend shapes, which the mesh
    // keeps outside the body the job holds.
    WaitForGeometryJob();
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->MarkDirty(*this);
}

void SkinnedMeshRenderer::OnMeshDeleted()
{
    // The job may still read the mesh, so it is waited for while the mesh exists. After that the
    // renderer leaves the user list and forgets the pointer.
    WaitForGeometryJob();
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->MarkDirty(*this);
    m_MeshUserNode.RemoveFromList();
    m_CachedMesh = nullptr;
}

// Runs once for each pass of the player loop's late update slot and does nothing without
// rendering, a valid device or the manager. Passing true selects the normal pass, which leaves
// renderers with cloth out.
void UpdateAllSkinnedMeshes()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    if (!IsPlayerRenderingEnabled() || device == nullptr || !device->IsValidState() || manager == nullptr)
        return;
    manager->UpdateSkinnedMeshes(true);
}

// Hands the start-up and clean-up hooks over with the type, so the manager and callbacks are set
// up and taken down along with the class.
void RegisterSkinnedMeshRendererClass()
{
    RegisterObjectClass({&SkinnedMeshRenderer::s_Type, Renderer::GetTypeStatic(), "SkinnedMeshRenderer", "", "Core", 137, sizeof(SkinnedMeshRenderer),
                         &ProduceObjectOfType<SkinnedMeshRenderer>, &InitializeSkinnedMeshRendererClass, nullptr, &CleanupSkinnedMeshRendererClass});
}
