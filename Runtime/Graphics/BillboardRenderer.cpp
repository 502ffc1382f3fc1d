/*
 * Turns a billboard asset and a transform into render nodes. The transform update reduces the pose
 * to a width scale, a height scale and a heading, kept in the renderer until a fill copies them
 * into a payload in the node queue's pages. The payload also takes a reference on the asset's
 * shared data, which the node's clean-up gives back, so later edits of the asset do not reach a
 * filled node. Holding an asset goes together with being registered as its user, and the local
 * bounds follow the held asset.
 */
#include "Runtime/Graphics/BillboardRenderer.h"

#include <cmath>
#include <new>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/BillboardDrawing.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"
#include "Runtime/Graphics/RendererTypeDispatch.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPose.h"

TypeRecord BillboardRenderer::s_Type;

namespace
{
constexpr float kTwoPi = 6.2831855f;
constexpr uint32_t kBillboardNodeCustomDraw = 1;

// Each access names a hierarchy slot, from which the renderer is found through its transform and
// game object; a slot where that chain ends early is passed over.
void UpdateBillboardRenderers(RendererJobData* jobData, uint32_t, const TransformAccess* accesses, const uint64_t*, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransformHierarchy& hierarchy = *accesses[i].hierarchy;
        const Transform* moved = hierarchy.transforms[accesses[i].index];
        const GameObject* gameObject = moved != nullptr ? moved->GetGameObject() : nullptr;
        BillboardRenderer* renderer = gameObject != nullptr ? gameObject->QueryComponent<BillboardRenderer>() : nullptr;
        if (renderer != nullptr)
            renderer->UpdateBillboardTransform(hierarchy, static_cast<int32_t>(accesses[i].index), jobData->frameIndex, jobData->bounds);
    }
}

void InitializeBillboardRendererClass()
{
    GetRendererTypeDispatch().RegisterType(kRendererBillboard, 0, &UpdateBillboardRenderers, &DefaultRendererJobBegin, &DefaultRendererJobBeginSingle,
                                           &DefaultRendererJobEnd);
    RegisterRenderNodeCallbacks(kRendererBillboard, &RenderNodeDefaultMainThreadStep, &RenderNodeFillJobStep, nullptr, nullptr);
}

void CleanupBillboardRendererClass()
{
    RegisterRenderNodeCallbacks(kRendererBillboard, nullptr, nullptr, nullptr, nullptr);
    GetRendererTypeDispatch().UnregisterType(kRendererBillboard);
}
} // namespace

BillboardRenderer::BillboardRenderer(MemLabelId label, int creationMode) : Renderer(kRendererBillboard, label, creationMode)
{
    m_RendererData.flags &= ~((7u << 6) | (0x1Fu << 13)); // no shadows, light or reflection probes
    UpdateLocalBounds();
}

template<typename Fields>
void BillboardRenderer::TransferFields(Fields& fields)
{
    fields.Reference("m_Billboard", m_Billboard, "BillboardAsset");
}

NUVRO_DEFINE_FIELD_TRANSFERS(BillboardRenderer)

void BillboardRenderer::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    UpdateAssetUser();
}

void BillboardRenderer::CleanupBeforeDestroy()
{
    if (m_HeldAsset != nullptr)
        m_HeldAsset->RemoveUser(*this);
    m_HeldAsset = nullptr;
    Super::CleanupBeforeDestroy();
}

void BillboardRenderer::OnAssetDestroyed()
{
    // No RemoveUser here, as the asset itself is going. The reference keeps its instance ID, so a
    // later UpdateAssetUser looks it up again.
    m_HeldAsset = nullptr;
    UpdateLocalBounds();
}

void BillboardRenderer::SetBillboard(int32_t instanceID)
{
    m_Billboard.SetInstanceID(instanceID);
    UpdateAssetUser();
}

void BillboardRenderer::UpdateAssetUser()
{
    Object* object = m_Billboard.Get();
    // The reference is to any Object, so the type is checked before the cast; an object of another
    // class counts as no asset.
    BillboardAsset* resolved = object != nullptr && object->IsDerivedFrom(BillboardAsset::GetTypeStatic()) ? static_cast<BillboardAsset*>(object) : nullptr;
    // Returning here keeps the renderer registered once per asset when the same one is set or
    // loaded again.
    if (resolved == m_HeldAsset)
        return;
    if (m_HeldAsset != nullptr)
        m_HeldAsset->RemoveUser(*this);
    m_HeldAsset = resolved;
    UpdateLocalBounds();
    if (resolved != nullptr)
        resolved->AddUser(*this);
}

void BillboardRenderer::UpdateLocalBounds()
{
    m_LocalAABB = m_HeldAsset != nullptr ? m_HeldAsset->GetBounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    MarkTransformDirty();
}

uint32_t BillboardRenderer::GetMaterialCount() const
{
    return m_HeldAsset != nullptr && m_HeldAsset->GetMaterialID() != 0 ? 1u : 0u;
}

int32_t BillboardRenderer::GetMaterialID(uint32_t index) const
{
    return index == 0 && m_HeldAsset != nullptr ? m_HeldAsset->GetMaterialID() : 0;
}

void BillboardRenderer::UpdateBillboardTransform(const TransformHierarchy& hierarchy, int32_t slot, int32_t frameIndex, AABB* sceneBounds)
{
    const Matrix4x4f localToWorld = TransformPose::CalculateLocalToWorld(hierarchy, slot);
    // The inverse of the world-to-local rotation is the local-to-world one. Taking it off the
    // transformed axes leaves the scale: under a quarter turn with scale 2, the x axis is carried
    // to a vector of length 2, rotates back to (2, 0, 0) and gives width 2.
    const Quaternionf rotation = Conjugate(TransformPose::WorldToLocalRotation(hierarchy, slot, Quaternionf(0, 0, 0, 1)));
    const Quaternionf toRotationFrame = Conjugate(rotation);
    // The node's scaled x and y axes through every level, seen in the world rotation's frame.
    const float widthScale = RotateVectorByQuat(toRotationFrame, localToWorld.MultiplyVector3(Vector3f(1, 0, 0))).x;
    const float heightScale = RotateVectorByQuat(toRotationFrame, localToWorld.MultiplyVector3(Vector3f(0, 1, 0))).y;
    float heading = QuaternionToEuler(rotation, kOrderZXY).y;
    // Wraps into one turn, negative angles too: -0.5 / 2pi has floor -1, so one turn is added and
    // 5.783 results.
    heading -= std::floor(heading / kTwoPi) * kTwoPi;
    m_InstanceData[0] = widthScale;
    m_InstanceData[1] = heightScale;
    // The fourth value is left alone: it is the phase set by SetWindPhase.
    m_InstanceData[2] = heading;

    // Holds diagonal scales and a translation only. The z axis takes the width scale, and the
    // transform's own z scale goes unused.
    Matrix4x4f world = Matrix4x4f::identity;
    world.Get(0, 0) = widthScale;
    world.Get(1, 1) = heightScale;
    world.Get(2, 2) = widthScale;
    world.Get(0, 3) = localToWorld.Get(0, 3);
    world.Get(1, 3) = localToWorld.Get(1, 3);
    world.Get(2, 3) = localToWorld.Get(2, 3);
    StoreTransformInfo(world, TransformHierarchy::GetAccumulatedTransformType(hierarchy, slot), frameIndex, sceneBounds);
}

int32_t BillboardRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context)
{
    return FillNode(nodes, context, false);
}

uint32_t BillboardRenderer::AddRunAsRenderNodes(RenderNode* nodes, RenderNodeFillEntry* entries, uint32_t count, const RenderNodePrepareContext& context,
                                                int32_t& lastReadyMaterial)
{
    return FillRunWhole<BillboardRenderer>(nodes, entries, count, context, lastReadyMaterial);
}

int32_t BillboardRenderer::FillNode(RenderNode* nodes, const RenderNodePrepareContext& context, bool wholeNode)
{
    if (m_HeldAsset == nullptr || context.scratch == nullptr)
        return -1;
    // Objects are looked up on the main thread only; in a job the fill step has found the
    // material loaded before it let the node be filled there.
    const int32_t materialID = GetMaterialID(0);
    if (materialID == 0 || (context.mainThread && Object::IDToPointer(materialID) == nullptr))
        return -1;
    // The refusals all come before AcquireData, so a -1 never leaves a reference behind that no
    // clean-up would release.
    BillboardNodeData* payload = static_cast<BillboardNodeData*>(context.scratch->Reserve(sizeof(BillboardNodeData)));
    if (payload == nullptr)
        return -1;
    new (payload) BillboardNodeData();
    // The payload has a trivial destructor, so freeing the pages would not give this reference
    // back; ReleaseBillboardNode does that.
    payload->data = m_HeldAsset->AcquireData();
    for (int i = 0; i < 4; ++i)
        payload->instance[i] = m_InstanceData[i];
    RenderNode& node = nodes[context.nodeIndex];
    FillRenderNodeAndMaterialEntries(*this, node, context, wholeNode);
    FillRenderNodeMaterialsAndProbes(context, node);
    node.instanceID = GetInstanceID();
    // Comes after the shared fills, so that the billboard's own type, draw functions and clean-up
    // are what stands in the node.
    AttachBillboardNode(node, *payload);
    return static_cast<int32_t>(context.nodeIndex);
}

void ReleaseBillboardNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.nodes[nodeIndex];
    BillboardNodeData* payload = const_cast<BillboardNodeData*>(static_cast<const BillboardNodeData*>(node.rendererData));
    if (payload != nullptr && payload->data != nullptr)
    {
        // Clearing the pointer makes a second clean-up of the same node do nothing.
        payload->data->Release();
        payload->data = nullptr;
    }
}

void AttachBillboardNode(RenderNode& node, BillboardNodeData& payload)
{
    node.rendererType = kRendererBillboard;
    node.rendererData = &payload;
    node.draw = &DrawBillboardNode;
    // The batch function travels as an untyped pointer; whoever calls it must cast back to the
    // exact signature of DrawBillboardNodeBatch.
    node.customCallback = reinterpret_cast<void*>(&DrawBillboardNodeBatch);
    node.cleanupCallback = &ReleaseBillboardNode;
    node.reservedWords[1] = kBillboardNodeCustomDraw;
}

void RegisterBillboardRendererClass()
{
    RegisterObjectClass({&BillboardRenderer::s_Type, Renderer::GetTypeStatic(), "BillboardRenderer", "", "Core", 227, sizeof(BillboardRenderer),
                         &ProduceObjectOfType<BillboardRenderer>, &InitializeBillboardRendererClass, nullptr, &CleanupBillboardRendererClass});
}
