/*
 * Turns the render items of an effect's systems into a render node and keeps the renderer's
 * transform, bounds and visibility current. SetRenderItems collects and sorts the items,
 * AddAsRenderNode asks each item's system for its callbacks and stores them in scratch memory, and
 * the prepare and draw functions call them later by material slot. Visibility changes decide from
 * which frame a node may be added and tell the effect on the same game object whether it is
 * culled. Item, material and callback share one index, so their order must stay the same.
 */
#include "Modules/VFX/Public/VFXRenderer.h"

#include <algorithm>
#include <new>

#include "Modules/VFX/Public/VFXManager.h"
#include "Modules/VFX/Public/VisualEffect.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"
#include "Runtime/Graphics/RendererTypeDispatch.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPose.h"

TypeRecord VFXRenderer::s_Type;

namespace
{
// Each access names a moved transform, from which the renderer is found through the game object; a
// missing link skips that entry. The frame index passed on lets the renderer tell a second move in
// a frame from the first move of a new one.
void UpdateVFXRenderers(RendererJobData* jobData, uint32_t, const TransformAccess* accesses, const uint64_t*, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        TransformHierarchy& hierarchy = *accesses[i].hierarchy;
        const int32_t slot = static_cast<int32_t>(accesses[i].index);
        const Transform* moved = hierarchy.transforms[accesses[i].index];
        const GameObject* gameObject = moved != nullptr ? moved->GetGameObject() : nullptr;
        VFXRenderer* renderer = gameObject != nullptr ? gameObject->QueryComponent<VFXRenderer>() : nullptr;
        if (renderer == nullptr)
            continue;
        renderer->StoreTransformInfo(TransformPose::CalculateLocalToWorld(hierarchy, slot), TransformHierarchy::GetAccumulatedTransformType(hierarchy, slot),
                                     jobData->frameIndex, jobData->bounds);
    }
}

// The callback slots live in scratch memory, so a node has nothing of its own to free.
void NoVFXNodeCleanup(RenderNodeQueue&, uint32_t) {}

VisualEffect* EffectOf(const VFXRenderer& renderer)
{
    GameObject* gameObject = renderer.GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<VisualEffect>() : nullptr;
}

void InitializeVFXRendererClass()
{
    GetRendererTypeDispatch().RegisterType(kRendererVFX, 0, &UpdateVFXRenderers, &DefaultRendererJobBegin, &DefaultRendererJobBeginSingle, &DefaultRendererJobEnd);
    RegisterRenderNodeCallbacks(kRendererVFX, &RenderNodeDefaultMainThreadStep, &RenderNodeDefaultJobStep, nullptr, nullptr);
}

// Undoes InitializeVFXRendererClass in reverse order.
void CleanupVFXRendererClass()
{
    RegisterRenderNodeCallbacks(kRendererVFX, nullptr, nullptr, nullptr, nullptr);
    GetRendererTypeDispatch().UnregisterType(kRendererVFX);
}
} // namespace

VFXRenderer::VFXRenderer(MemLabelId label, int creationMode) : Renderer(kRendererVFX, label, creationMode)
{
    // No shadows cast or received, no probes; motion vectors stay on.
    m_RendererData.flags &= ~((7u << 6) | kRendererProbeBits);
    // The mask above clears bits 6 to 8 along with the probe bits.
    SetMotionVectors(1);
}

void VFXRenderer::BecameVisible()
{
    Super::BecameVisible();
    const VFXManager* manager = GetVFXManager();
    // Becoming visible in frame 5 stores 6, so the node is refused until frame 6. The index is
    // widened before the addition, so a 32-bit maximum does not wrap to 0.
    m_VisibleFromFrame = uint64_t(manager != nullptr ? manager->GetFrameIndex() : 0u) + 1u;
    if (VisualEffect* effect = EffectOf(*this))
        effect->SetCulled(false);
}

void VFXRenderer::BecameInvisible()
{
    Super::BecameInvisible();
    // AddAsRenderNode refuses a node while this value is greater than the frame index, so
    // kInvisible has to lie above the frame numbers in use.
    m_VisibleFromFrame = kInvisible;
    if (VisualEffect* effect = EffectOf(*this))
        effect->SetCulled(true);
}

void VFXRenderer::SetLocalBounds(const Vector3f& center, const Vector3f& extents)
{
    m_LocalAABB = AABB(center, extents);
    // The world box derives from the local one, so new bounds need a transform update even when
    // nothing moved.
    MarkTransformDirty();
}

// Items hold plain pointers to their systems, so the list must be replaced or cleared before a
// system is destroyed. The stable sort keeps the collection order for equal priorities. An item
// without a material still takes a slot, with ID 0.
void VFXRenderer::SetRenderItems(const dynamic_array<VFXSystem*>& systems)
{
    // Each system appends its items to the list.
    m_RenderItems.clear();
    for (VFXSystem* system : systems)
        system->CollectRenderItems(m_RenderItems);
    std::stable_sort(m_RenderItems.begin(), m_RenderItems.end(), [](const VFXRenderItem& a, const VFXRenderItem& b) { return a.sortPriority < b.sortPriority; });
    SetMaterialCount(uint32_t(m_RenderItems.size()));
    for (size_t i = 0; i < m_RenderItems.size(); ++i)
        SetMaterialID(m_RenderItems[i].material != nullptr ? m_RenderItems[i].material->GetInstanceID() : 0, uint32_t(i));
}

// The material count stays as it was; a renderer without items is turned away before a node could
// use it.
void VFXRenderer::ClearRenderItems()
{
    m_RenderItems.clear();
    m_RenderItems.shrink_to_fit();
}

// Returns the node index, or -1 when there is nothing to draw. The checks and the reservation come
// before the first write to the node, so a refusal leaves it untouched.
int32_t VFXRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context)
{
    const VFXManager* manager = GetVFXManager();
    if (m_RenderItems.empty() || manager == nullptr || m_VisibleFromFrame > manager->GetFrameIndex() || context.scratch == nullptr)
        return -1;
    const uint32_t count = uint32_t(m_RenderItems.size());
    VFXRenderCallback* slots = static_cast<VFXRenderCallback*>(context.scratch->Reserve(uint32_t(sizeof(VFXRenderCallback)) * count));
    if (slots == nullptr)
        return -1;
    for (uint32_t i = 0; i < count; ++i)
    {
        const VFXRenderItem& item = m_RenderItems[i];
        // Reserve hands out raw memory, so each slot is constructed in place.
        new (&slots[i]) VFXRenderCallback(item.system->GetRenderCallback(item.material, item.taskIndex));
    }
    RenderNode& node = nodes[context.nodeIndex];
    FillRenderNode(*this, node, context.lodFade);
    if (context.mainThread)
        FillRenderNodeMaterialEntries(*this, *context.scratch, node);
    else
        FillRenderNodeMaterialEntriesNoBuild(*this, *context.scratch, node);
    FillRenderNodeMaterialsAndProbes(context, node);
    node.instanceID = GetInstanceID();
    node.rendererType = kRendererVFX;
    node.rendererData = slots;
    node.draw = &DrawVFXRenderNode;
    // Stored untyped, so the caller has to cast it back to exactly the signature of
    // PrepareVFXRenderNode.
    node.customCallback = reinterpret_cast<void*>(&PrepareVFXRenderNode);
    node.cleanupCallback = &NoVFXNodeCleanup;
    return static_cast<int32_t>(context.nodeIndex);
}

void PrepareVFXRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex)
{
    const RenderNode& node = queue.nodes[nodeIndex];
    const VFXRenderCallback* slots = static_cast<const VFXRenderCallback*>(node.rendererData);
    for (int32_t i = 0; slots != nullptr && i < node.materialCount; ++i)
        if (slots[i].prepare != nullptr)
            slots[i].prepare(slots[i].arguments);
}

// A slot outside the node's materials, or one without a draw callback, draws nothing.
void DrawVFXRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t drawArgument, int materialSlot)
{
    const RenderNode& node = queue.nodes[nodeIndex];
    const VFXRenderCallback* slots = static_cast<const VFXRenderCallback*>(node.rendererData);
    if (slots == nullptr || materialSlot < 0 || materialSlot >= node.materialCount)
        return;
    if (slots[materialSlot].draw != nullptr)
        slots[materialSlot].draw(slots[materialSlot].arguments, drawArgument);
}

void RegisterVFXRendererClass()
{
    // Passing the two class functions here ties the dispatch and node callbacks to the class
    // registration.
    RegisterObjectClass({&VFXRenderer::s_Type, Renderer::GetTypeStatic(), "VFXRenderer", "", "VFX", 73398921, sizeof(VFXRenderer),
                         &ProduceObjectOfType<VFXRenderer>, &InitializeVFXRendererClass, nullptr, &CleanupVFXRendererClass});
}
