/*
 * Keeps the engine's scene nodes in parallel arrays of nodes, bounds and visibility bits, where a
 * renderer's scene handle is its index in all three. The first m_StaticCount nodes mirror the
 * objects of the occlusion data one to one; the rest are dynamic and stay packed, so their handles
 * can change on a removal. While the scene is locked, additions and removals are queued until
 * ApplyPendingChanges runs unlocked. PrepareForCulling brings the arrays up to date before a cull,
 * OnCullingCompleted records what was seen, and NotifyInvisible closes the round.
 */
#include "Runtime/Graphics/RenderScene/EngineRendererScene.h"

#include <algorithm>
#include <utility>

#include "Runtime/Graphics/RenderScene/OcclusionPortal.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
EngineRendererScene* s_EngineRendererScene = nullptr;

// A renderer first seen goes from 0 to 1 and, once told, to 5. NotifyInvisible turns that into 2;
// if it is seen again it becomes 3 and hears nothing, and if not it stays 2, hears BecameInvisible
// and returns to 0.
constexpr uint8_t kVisibleNow = 1;
constexpr uint8_t kVisibleBefore = 2;
constexpr uint8_t kBecameVisibleSent = 4;

// The text the occlusion glue gives for data it cannot use; here for data whose objects
// name one renderer twice.
const char* const kUnusableOcclusionDataWarning = "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.";
} // namespace

EngineRendererScene& GetEngineRendererScene()
{
    if (s_EngineRendererScene == nullptr)
    {
        s_EngineRendererScene = new EngineRendererScene();
        SetRendererScene(s_EngineRendererScene);
    }
    return *s_EngineRendererScene;
}

// Unlike GetEngineRendererScene this does not create the scene, so it returns null before first
// use and after destruction.
EngineRendererScene* FindEngineRendererScene()
{
    return s_EngineRendererScene;
}

void DestroyEngineRendererScene()
{
    if (s_EngineRendererScene == nullptr)
        return;
    // Another scene may have been installed since, and that one is left in place.
    if (GetRendererScene() == s_EngineRendererScene)
        SetRendererScene(nullptr);
    delete s_EngineRendererScene;
    s_EngineRendererScene = nullptr;
}

EngineRendererScene::EngineRendererScene() = default;

EngineRendererScene::~EngineRendererScene()
{
    ClearIntermediateRenderers();
    ClearStaticScene();
    // Renderers that outlive the scene must not keep handles into it.
    for (SceneNode& node : m_Nodes)
        if (node.renderer != nullptr)
            node.renderer->SetSceneHandle(-1);
}

// The lock is a count, so calls may nest, but each true needs its matching false. Unlocking does
// not carry out the queued changes.
void EngineRendererScene::PreventAddRemove(bool prevent)
{
    const int32_t step = prevent ? 1 : -1;
    m_SceneLock += step;
    m_Intermediate.lock += step;
}

// Appends to the three arrays together, which keeps them the same length. A null renderer makes a
// placeholder. The lock is not checked here and the renderer is not told its handle; both are up
// to the caller.
int32_t EngineRendererScene::AddNode(SceneRenderer* renderer, uint32_t layer)
{
    SceneNode node;
    node.sceneHandle = renderer != nullptr ? renderer->GetOwnerSceneHandle() : kNoOwnerSceneHandle;
    node.renderer = renderer;
    node.rendererType = SceneNodeRendererType(renderer);
    node.layer = static_cast<uint16_t>(layer);
    node.dynamicOccludee = 1;
    m_Nodes.push_back(node);
    m_Bounds.push_back(AABB());
    m_Visibility.push_back(0);
    return static_cast<int32_t>(m_Nodes.size() - 1);
}

// Returns the new handle, or -1 when the scene is locked and the renderer has only been queued.
int32_t EngineRendererScene::AddRenderer(SceneRenderer& renderer)
{
    if (m_SceneLock == 0)
        return AddNode(&renderer, renderer.GetLayer());

    // A renderer has at most one live entry in the queue, so asking twice during one lock does not
    // refresh it twice.
    PendingAddition* pending = nullptr;
    for (size_t i = m_PendingAdditions.size(); i-- > 0;)
    {
        if (m_PendingAdditions[i].renderer == &renderer)
        {
            pending = &m_PendingAdditions[i];
            break;
        }
    }
    if (pending == nullptr)
    {
        m_PendingAdditions.push_back(PendingAddition{&renderer, true});
        pending = &m_PendingAdditions.back();
    }
    pending->add = true;
    // A removal already recorded for this renderer's node runs first; the renderer then
    // re-evaluates its membership after the removals.
    for (int32_t handle : m_PendingRemovals)
        if (m_Nodes[static_cast<size_t>(handle)].renderer == &renderer)
            pending->add = false;
    return -1;
}

void EngineRendererScene::CancelPendingAddition(SceneRenderer& renderer)
{
    for (PendingAddition& pending : m_PendingAdditions)
    {
        if (pending.renderer == &renderer)
        {
            // The entry is emptied, not erased; ApplyPendingChanges skips null renderers.
            pending.renderer = nullptr;
            return;
        }
    }
}

// Returns the renderer that the node held, also when the removal is only queued. The removed
// renderer's own handle is not reset here, so the caller has to do that.
SceneRenderer* EngineRendererScene::RemoveRenderer(int32_t handle)
{
    if (handle < 0 || handle >= GetNodeCount())
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    const size_t index = static_cast<size_t>(handle);
    SceneNode& node = m_Nodes[index];
    SceneRenderer* removed = node.renderer;
    if (m_SceneLock != 0)
    {
        if (removed != nullptr)
            CancelPendingAddition(*removed);
        node.flags |= kSceneNodePendingRemoval;
        // A handle must be queued once: with 8 nodes, removing 5 twice would first move node 7
        // into slot 5 and then remove that one as well.
        if (std::find(m_PendingRemovals.begin(), m_PendingRemovals.end(), handle) == m_PendingRemovals.end())
            m_PendingRemovals.push_back(handle);
        return removed;
    }
    // A static slot is emptied but kept, because closing the gap would shift the nodes off their
    // occlusion objects.
    if (handle < m_StaticCount)
    {
        m_Visibility[index] = 0;
        node.renderer = nullptr;
        node.rendererType = kSceneNodeTypeUnknown;
        return removed;
    }
    RemoveDynamicNode(index);
    return removed;
}

// Fills the gap with the last node, so a removal takes constant time but does not keep the order.
// With 6 nodes, removing 2 moves node 5 into slot 2 and tells its renderer the new handle. The
// index must not lie in the static part.
void EngineRendererScene::RemoveDynamicNode(size_t index)
{
    const size_t last = m_Nodes.size() - 1;
    if (index != last)
    {
        m_Nodes[index] = m_Nodes[last];
        m_Bounds[index] = m_Bounds[last];
        m_Visibility[index] = m_Visibility[last];
        if (m_Nodes[index].renderer != nullptr)
            m_Nodes[index].renderer->SetSceneHandle(static_cast<int32_t>(index));
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_Visibility.pop_back();
}

// Works in three passes: plain additions, removals, then the renderers that were re-added while
// their old node awaited removal. Call it unlocked, or the changes are just queued again.
void EngineRendererScene::ApplyPendingChanges()
{
    // Re-evaluation may add (now that the scene is unlocked) or remove again; work on a
    // copy so the list can be refilled meanwhile.
    dynamic_array<PendingAddition> additions;
    additions.swap(m_PendingAdditions);
    for (const PendingAddition& pending : additions)
        if (pending.add && pending.renderer != nullptr)
            pending.renderer->RefreshSceneState();

    if (!m_PendingRemovals.empty())
    {
        dynamic_array<int32_t> removals;
        removals.swap(m_PendingRemovals);
        // Removals run from the highest handle down. Of 6 nodes with 2 and 5 queued, 5 goes first
        // and node 4 then fills slot 2. The other way round, node 5 would move to slot 2 and
        // survive, and handle 5 would be invalid.
        std::sort(removals.begin(), removals.end());
        for (size_t i = removals.size(); i-- > 0;)
        {
            const int32_t handle = removals[i];
            // A static node outlives its removal, so the flag has to be cleared here or it would
            // stay on the emptied slot.
            if (handle < GetNodeCount())
                m_Nodes[static_cast<size_t>(handle)].flags &= ~kSceneNodePendingRemoval;
            RemoveRenderer(handle);
        }
    }

    for (const PendingAddition& pending : additions)
        if (!pending.add && pending.renderer != nullptr)
            pending.renderer->RefreshSceneState();
}

void EngineRendererScene::OnCullingCompleted(const int32_t* staticVisible, size_t staticCount, const int32_t* dynamicVisible, size_t dynamicCount)
{
    const size_t nodeCount = m_Nodes.size();
    for (size_t i = 0; i < staticCount; ++i)
    {
        const size_t index = static_cast<size_t>(staticVisible[i]);
        if (index < nodeCount)
            m_Visibility[index] |= kVisibleNow;
    }
    for (size_t i = 0; i < dynamicCount; ++i)
    {
        // Dynamic indices count from the end of the static part: with 2 static nodes, index 1 is
        // handle 3.
        const size_t index = static_cast<size_t>(dynamicVisible[i]) + static_cast<size_t>(m_StaticCount);
        if (index < nodeCount)
            m_Visibility[index] |= kVisibleNow;
    }
    // BecameVisible may add or remove renderers; the lock keeps the nodes in place during the
    // loop.
    PreventAddRemove(true);
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        // Only the exact value 1 is news: 3 was visible in the last round too, and 5 was already
        // told, for instance by another camera's cull.
        if (m_Visibility[i] != kVisibleNow || m_Nodes[i].renderer == nullptr)
            continue;
        m_Visibility[i] |= kBecameVisibleSent;
        m_Nodes[i].renderer->BecameVisible();
    }
    PreventAddRemove(false);
}

void EngineRendererScene::NotifyInvisible()
{
    PreventAddRemove(true);
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        if (m_Visibility[i] == kVisibleBefore && m_Nodes[i].renderer != nullptr)
            m_Nodes[i].renderer->BecameInvisible();
        // Now becomes before and the other bits drop, so 5 and 3 both give 2, and 2 gives 0.
        m_Visibility[i] = static_cast<uint8_t>((m_Visibility[i] & kVisibleNow) << 1);
    }
    PreventAddRemove(false);
    ApplyPendingChanges();
}

void EngineRendererScene::ClearStaticScene()
{
    m_OcclusionData = nullptr;
    if (m_OcclusionQueryData != nullptr && m_OcclusionSource != nullptr)
        m_OcclusionSource->DestroyQueryData(m_OcclusionQueryData);
    m_OcclusionQueryData = nullptr;
    // A leftover index would make the next rebuild take the renderer for one that an earlier
    // object already claimed.
    for (SceneNode& node : m_Nodes)
        node.occlusionIndex = -1;
    ResetOcclusionPortalIndices();
    // Every node is dynamic now; placeholders and destroyed static renderers go.
    m_StaticCount = 0;
    for (size_t i = 0; i < m_Nodes.size();)
    {
        if (m_Nodes[i].renderer == nullptr)
            RemoveDynamicNode(i); // the moved node fills i: look again
        else
            ++i;
    }
}

void EngineRendererScene::SetOcclusionPortalState(int32_t portalIndex, bool open)
{
    if (m_OcclusionSource != nullptr && m_OcclusionData != nullptr)
        m_OcclusionSource->SetPortalState(m_OcclusionData, m_OcclusionQueryData, portalIndex, open);
}

// The static part goes at once, while the rebuild waits for PrepareForCulling, so several calls
// before a cull cost one rebuild.
void EngineRendererScene::InvalidateStaticScene()
{
    ClearStaticScene();
    m_RebuildRequested = true;
}

void EngineRendererScene::PrepareForCulling()
{
    // Queued removals hold handles, and the rebuild swaps nodes around, so they must be applied
    // first.
    ApplyPendingChanges();
    if (m_RebuildRequested)
    {
        m_RebuildRequested = false;
        RebuildStaticScene();
    }
}

void EngineRendererScene::SwapNodes(size_t a, size_t b)
{
    std::swap(m_Nodes[a], m_Nodes[b]);
    std::swap(m_Bounds[a], m_Bounds[b]);
    std::swap(m_Visibility[a], m_Visibility[b]);
    if (m_Nodes[a].renderer != nullptr)
        m_Nodes[a].renderer->SetSceneHandle(static_cast<int32_t>(a));
    if (m_Nodes[b].renderer != nullptr)
        m_Nodes[b].renderer->SetSceneHandle(static_cast<int32_t>(b));
}

// First gives each occlusion object a node, real or placeholder, then moves those nodes to the
// front in object order. Without a source or data, all nodes stay dynamic.
void EngineRendererScene::RebuildStaticScene()
{
    ClearStaticScene();
    if (m_OcclusionSource == nullptr)
        return;
    dynamic_array<int32_t> rendererIDs(kMemTempAlloc);
    void* data = m_OcclusionSource->GetOcclusionData(rendererIDs);
    if (data == nullptr)
        return;
    m_OcclusionData = data;
    const int32_t objectCount = std::max(0, m_OcclusionSource->GetObjectCount(data));
    bool warnedTaken = false;
    for (int32_t object = 0; object < objectCount; ++object)
    {
        // An object whose user number names no table entry gets an empty node all the same:
        // static node k must stay the data's object k for the queries' indices to hold.
        const int32_t user = m_OcclusionSource->GetUserIndex(data, object);
        const bool inTable = user >= 0 && static_cast<size_t>(user) < rendererIDs.size();
        SceneRenderer* renderer = inTable ? m_OcclusionSource->FindRenderer(rendererIDs[static_cast<size_t>(user)]) : nullptr;
        int32_t handle = renderer != nullptr ? renderer->GetSceneHandle() : -1;
        // The renderer's handle is trusted only if the node there really holds that renderer.
        if (handle < 0 || handle >= GetNodeCount() || m_Nodes[static_cast<size_t>(handle)].renderer != renderer)
            handle = AddNode(nullptr, 0);
        else if (m_Nodes[static_cast<size_t>(handle)].occlusionIndex != -1)
        {
            // A renderer an earlier object already took keeps that object; this one gets
            // a placeholder, so that no other node is left standing in its static slot.
            if (!warnedTaken)
                WarningString(kUnusableOcclusionDataWarning);
            warnedTaken = true;
            handle = AddNode(nullptr, 0);
        }
        m_Nodes[static_cast<size_t>(handle)].occlusionIndex = object;
    }
    // Put every node with an occlusion index at that index.
    for (size_t p = 0; p < m_Nodes.size(); ++p)
    {
        // Each swap puts one node in its final slot, and the loop goes on with the node that came
        // back. Indices -1, 0, 1 become 0, -1, 1 and then 0, 1, -1. This ends because no two nodes
        // share an index; a shared one would swap forever.
        int32_t target = m_Nodes[p].occlusionIndex;
        while (target != -1 && static_cast<size_t>(target) != p && static_cast<size_t>(target) < m_Nodes.size())
        {
            SwapNodes(p, static_cast<size_t>(target));
            target = m_Nodes[p].occlusionIndex;
        }
    }
    m_StaticCount = std::min(objectCount, GetNodeCount());
    m_OcclusionQueryData = m_OcclusionSource->CreateQueryData(data);
}
