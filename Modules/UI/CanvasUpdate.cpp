// A canvas's part of the frame: bringing its render list up to date, applying its
// renderers' changes and handing changed content to the batch jobs.

#include <cmath>

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasBatchJobs.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasHelpers.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace UI
{
namespace
{
// The largest float below 2^31 that converts to an int32 exactly.
constexpr float kMaxRectBucketSize = 2147483520.0f;
// Replaces a normalized bucket size of exactly 0 on the root canvas.
constexpr float kDefaultBucketSize = 0.1f;
// Used when the canvas has no RectTransform to measure.
constexpr int32_t kDefaultRectBucketSize = 120;

// Calls visit for each canvas component on the game objects that the system reports as changed.
// These canvases need not belong to the tree of the canvas that asks, so a visitor must work on
// the canvas it is given.
template<typename Visit>
void ForEachCanvasOnChangedTransforms(TransformChangeSystemHandle system, Visit&& visit)
{
    ForEachChangedGameObject(system, [&visit](GameObject& gameObject) {
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
            if (Canvas* canvas = dynamic_cast<Canvas*>(gameObject.GetComponentAt(i)))
                visit(*canvas);
    });
}
} // namespace

// The renderer stores its own index in the list, with a negative value meaning that it is not
// listed. This makes a repeated add a no-op without a search, and it limits a renderer to one
// canvas's list at a time.
void Canvas::AddDirtyRenderer(CanvasRenderer& renderer)
{
    int32_t& slot = renderer.DirtySlot();
    if (slot >= 0)
        return;
    slot = static_cast<int32_t>(m_DirtyRenderers.size());
    m_DirtyRenderers.push_back(&renderer);
}

// Removes in constant time by moving the last renderer into the gap, so the list's order is not
// kept. Removing A from A, B, C leaves C, B, with C's slot now 0.
void Canvas::RemoveDirtyRenderer(CanvasRenderer& renderer)
{
    int32_t& slot = renderer.DirtySlot();
    // The slot may index another canvas's list, so the pointer stored there is compared before
    // anything is changed.
    if (slot < 0 || static_cast<size_t>(slot) >= m_DirtyRenderers.size() || m_DirtyRenderers[slot] != &renderer)
        return;
    CanvasRenderer* last = m_DirtyRenderers.back();
    m_DirtyRenderers[slot] = last;
    last->DirtySlot() = slot;
    m_DirtyRenderers.pop_back();
    // Must come last: slot refers to the renderer's own field, which is still needed as the index
    // above, and when the renderer is itself the last element the line that updates last writes
    // the same field.
    slot = -1;
}

// Forgets the marks without applying the changes. The slots must be reset along with the list, or
// AddDirtyRenderer would take these renderers for listed ones and ignore them.
void Canvas::ClearDirtyRenderers()
{
    for (CanvasRenderer* renderer : m_DirtyRenderers)
        renderer->DirtySlot() = -1;
    m_DirtyRenderers.clear();
}

void Canvas::ApplyDirtyRenderers()
{
    // A renderer, its game object and its entry lie apart in memory, and a frame's dirty
    // set is walked once: the walk asks for each renderer some steps ahead and for what it
    // points to a few steps later, so that the loads overlap instead of stalling in turn.
    // The set is walked as it stands at each step.
    constexpr size_t kRendererLead = 16;
    constexpr size_t kTargetLead = 8;
    // Renderer 16 has its record requested at step 0, its targets at step 8 and its changes
    // applied at step 16. The size is read again at each step, so a renderer appended during the
    // walk is still reached.
    for (size_t i = 0; i < m_DirtyRenderers.size(); ++i)
    {
        if (i + kRendererLead < m_DirtyRenderers.size())
            m_DirtyRenderers[i + kRendererLead]->PrefetchRecord();
        if (i + kTargetLead < m_DirtyRenderers.size())
            m_DirtyRenderers[i + kTargetLead]->PrefetchApplyTargets();
        CanvasRenderer* renderer = m_DirtyRenderers[i];
        renderer->ApplyChanges();
        // Reset only after the changes are applied, so a renderer that marks itself dirty while
        // applying them is not appended a second time.
        renderer->DirtySlot() = -1;
    }
    m_DirtyRenderers.clear();
}

// Recurses up the parent canvases and passes each parent's alpha down as the starting value. Each
// level looks at the transforms between itself and its parent canvas; a canvas without a parent
// starts from 1.
float Canvas::GetGroupAlpha()
{
    if (m_ParentCanvas == nullptr)
        return GetCanvasGroupAlpha(GetTransform(), nullptr, 1.0f);
    return GetCanvasGroupAlpha(GetTransform(), m_ParentCanvas->GetTransform(), m_ParentCanvas->GetGroupAlpha());
}

// Multiplies the larger of width and height by the root's normalized size and cuts the result to a
// whole number of at least 1. A rect of 800 x 600 at 0.1 gives 80; one of 15 x 10 gives 1.5 and so
// returns 1.
int32_t Canvas::ComputeRectBucketSize()
{
    RectTransform* rectTransform = GetRectTransform();
    if (rectTransform == nullptr)
        return kDefaultRectBucketSize;
    float normalized = GetRootCanvas().m_SortingBucketNormalizedSize;
    if (normalized == 0.0f)
        normalized = kDefaultBucketSize;
    const Rectf rect = rectTransform->GetRect();
    float value = std::fabs(std::fmax(rect.width, rect.height)) * normalized;
    // Written as a negation so that NaN, for which each comparison is false, also returns 1 and
    // never reaches the integer conversion.
    if (!(value >= 2.0f))
        return 1;
    // Converting a float beyond the int32 range is undefined behaviour, so the value is capped
    // first.
    if (value > kMaxRectBucketSize)
        value = kMaxRectBucketSize;
    return static_cast<int32_t>(value);
}

void Canvas::UpdateRootMatrices()
{
    const TransformChangeSystemHandle system = GetCanvasTransformChangeSystem();
    Transform* transform = GetTransform();
    if (transform == nullptr || system < 0)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    // Tests this canvas's own change bit before anything is walked. If it is set, the walk below
    // refreshes the canvases on all transforms reported for the system, not just this one.
    if (access.hierarchy == nullptr || (access.hierarchy->changed[access.index] & (1ull << system)) == 0)
        return;
    ForEachCanvasOnChangedTransforms(system, [](Canvas& canvas) {
        canvas.UpdateRootWorldToLocal();
        canvas.MarkDirty();
    });
}

// Brings this canvas up to date and then its child canvases. The rect transform and matrices come
// first, then the list, then the renderers' changes, because each step reads what the one before
// has settled.
void Canvas::UpdateBatches(bool updateRectTransform)
{
    // The steps below write to the render list that running batch jobs may still be reading.
    WaitForBatchJobs();
    if (updateRectTransform)
        UpdateCanvasRectTransform(true);
    UpdateRootMatrices();
    const float groupAlpha = GetGroupAlpha();
    CanvasRenderer::ConsumeSiblingChanges();
    CanvasRenderer::ConsumeMovedRenderers();
    // Runs before the dirty renderers are applied, since a rebuild clears the entries and creates
    // them anew.
    RebuildRenderList();
    ApplyDirtyRenderers();

    if ((m_RenderList.flags & kCanvasBuildNewBatches) != 0)
    {
        CanvasBatchSettings settings;
        settings.screenSpace = GetRenderMode() != kWorldSpace;
        const float bucket = GetRootCanvas().m_SortingBucketNormalizedSize;
        settings.normalizedBucketSize = bucket == 0.0f ? kDefaultBucketSize : bucket;
        settings.rectBucketSize = ComputeRectBucketSize();
        settings.channelFlags = m_AdditionalShaderChannelsFlag;
        // A fully transparent canvas still schedules its jobs, but with no entries, so the builder
        // is told that there is nothing to draw.
        const uint32_t entryCount = groupAlpha > 0.0f ? static_cast<uint32_t>(m_RenderList.entries.size()) : 0;
        if (CanvasBatchBuilder* builder = GetCanvasBatchBuilder())
        {
            DebugAssert(m_RenderList.drawRecords.size() == m_RenderList.entries.size());
            builder->ScheduleBatchJobs(*this, m_RenderList.entries.data(), m_RenderList.drawRecords.data(), entryCount, m_RenderList.totalVertexCount,
                                       m_RenderList.totalIndexCount, settings, groupAlpha);
        }
        // Clears this one bit and leaves the others. It happens even when no builder is installed,
        // so the request is not held for a later frame.
        m_RenderList.flags &= static_cast<uint16_t>(~kCanvasBuildNewBatches);
        SetBoundsDirtyUpTheChain();
    }

    // Covers the canvases in the child list; one that overrides sorting stands among the roots
    // instead.
    for (size_t i = 0; i < m_ChildCanvases.size(); ++i)
        m_ChildCanvases[i]->UpdateBatches(updateRectTransform);
}

void Canvas::RebuildRenderList()
{
    // Sibling changes are handled before the flag is tested, because the canvas whose list gets
    // marked may be this one.
    ForEachCanvasOnChangedTransforms(GetCanvasSiblingChangeSystem(), [](Canvas& canvas) {
        if (canvas.m_ParentCanvas != nullptr)
            canvas.m_ParentCanvas->MarkRenderListDirty();
    });
    if ((m_RenderList.flags & kCanvasRebuildRenderList) == 0)
        return;
    WaitForBatchJobs();
    m_RenderList.Clear();
    // -1 means that no placeholder has been added yet. CollectRenderers compares with exactly this
    // value.
    for (Canvas* child : m_ChildCanvases)
        child->m_OrderInParent = -1.0f;
    float counter = 0.0f;
    if (Transform* transform = GetTransform())
        CollectRenderers(*transform, counter);
    // NumberDepths pairs children with placeholders by position, so the child list has to be in
    // order before depths are assigned.
    if (!m_ChildCanvases.empty())
        SortChildCanvases();
    AssignAbsoluteDepths();
    // Assigned rather than combined, so the rebuild request is dropped in the same step.
    m_RenderList.flags = kCanvasBuildNewBatches;
}

void Canvas::AddNestedCanvasPlaceholder(Canvas& child, float& counter)
{
    DebugAssert(!m_RenderList.IsReadByBatchJobs());
    m_RenderList.entries.emplace_back();
    CanvasRenderEntry& entry = m_RenderList.entries.back();
    entry.entryIndex = static_cast<int32_t>(m_RenderList.entries.size() - 1);
    entry.nestedCanvas = 1;
    // The child's matrix is refreshed first, because the product below reads it.
    child.UpdateRootWorldToLocal();
    Transform* childTransform = child.GetTransform();
    MultiplyMatrices4x4(child.m_RenderList.rootWorldToLocal, childTransform->GetLocalToWorldMatrix(), entry.matrix);
    Rectf rect(0, 0, 0, 0);
    if (RectTransform* rectTransform = child.GetRectTransform())
        rect = rectTransform->GetRect();
    // Width and height can be negative, so the corners are sorted: x = 10 with width -4 gives 6 to
    // 10.
    entry.localBounds.m_Min = Vector3f(std::fmin(rect.x, rect.x + rect.width), std::fmin(rect.y, rect.y + rect.height), 0.0f);
    entry.localBounds.m_Max = Vector3f(std::fmax(rect.x, rect.x + rect.width), std::fmax(rect.y, rect.y + rect.height), 0.0f);
    entry.UpdateCanvasBounds();
    m_RenderList.RefreshDrawRecord(m_RenderList.entries.size() - 1);
    // Storing the order also marks the placeholder as present, so further renderers of the same
    // child add no second one.
    child.m_OrderInParent = counter;
    counter += 1.0f;
}

// Walks the hierarchy depth first, parents before children, which gives the order of the entries.
// An inactive object's renderer is skipped, but its children are still visited. The walk does not
// go below a renderer that belongs to another canvas.
void Canvas::CollectRenderers(Transform& node, float& counter)
{
    GameObject* gameObject = node.GetGameObject();
    CanvasRenderer* renderer = gameObject != nullptr ? gameObject->QueryComponent<CanvasRenderer>() : nullptr;
    bool ownsRenderer = false;
    if (renderer != nullptr && gameObject->IsActiveInHierarchy())
    {
        Canvas* found = FindCanvasInParents(*gameObject);
        if (found == this)
        {
            renderer->AttachEntry(*this, false);
            ownsRenderer = true;
        }
        else if (found != nullptr)
        {
            // The renderer belongs to a canvas nested in this one: the nested canvas
            // stands in this list as one placeholder and draws its own content.
            Canvas* child = found;
            // Climbs to the canvas directly below this one. For a renderer in inner, with inner
            // inside middle inside this canvas, the placeholder is middle's.
            while (child->m_ParentCanvas != nullptr && child->m_ParentCanvas != this)
                child = child->m_ParentCanvas;
            // A nested canvas that is not in the child list gets no placeholder, yet its subtree
            // is skipped all the same.
            if (child->m_OrderInParent == -1.0f && IsInChildList(child))
                AddNestedCanvasPlaceholder(*child, counter);
            return;
        }
    }
    const dynamic_array<Transform*>& children = node.GetChildrenInternal();
    for (size_t i = 0; i < children.size(); ++i)
        CollectRenderers(*children[i], counter);
    // The pop entry is added after the children, so that their entries lie between it and the
    // renderer's first one.
    if (ownsRenderer && renderer->GetHasPopInstruction() && gameObject->IsActiveInHierarchy())
        renderer->AttachEntry(*this, true);
}

void Canvas::AssignAbsoluteDepths()
{
    int32_t counter = 0;
    // Numbering starts at the sorting root, because a changed list here shifts the depths of
    // whatever is drawn after it.
    GetSortingRoot().NumberDepths(counter);
}

// Placeholders have no handle, so they show as gaps in the handles' entry indices, and each gap is
// filled by numbering the next child. With a renderer at entry 0, a placeholder at 1 and a
// renderer at 2, a child holding three renderers gets depths 1 to 3 and the second renderer gets
// 4.
void Canvas::NumberDepths(int32_t& counter)
{
    size_t nextChild = 0;
    int32_t position = 0;
    for (CanvasRendererHandle* handle : m_RenderList.handles)
    {
        if (handle != nullptr)
        {
            while (handle->entryIndex > position && nextChild < m_ChildCanvases.size())
            {
                m_ChildCanvases[nextChild++]->NumberDepths(counter);
                ++position;
            }
            handle->absoluteDepth = counter++;
        }
        ++position;
    }
    // Numbers the children whose placeholders follow the last renderer, which the loop above does
    // not reach.
    while (nextChild < m_ChildCanvases.size())
        m_ChildCanvases[nextChild++]->NumberDepths(counter);
}

// Returns a cached box, rebuilt when marked dirty from this canvas's batch bounds and its
// children's. A clean canvas does not ask its children, so a change in a child has to mark its
// ancestors as well.
MinMaxAABB Canvas::GetBounds()
{
    if (m_BoundsDirty)
    {
        WaitForBatchJobs();
        m_Bounds = m_BatchData.bounds;
        for (Canvas* child : m_ChildCanvases)
        {
            const MinMaxAABB childBounds = child->GetBounds();
            // A box whose minimum lies above its maximum is empty; adding its corners would
            // stretch the result to meaningless extremes.
            if (childBounds.m_Min.x <= childBounds.m_Max.x)
            {
                m_Bounds.Encapsulate(childBounds.m_Min);
                m_Bounds.Encapsulate(childBounds.m_Max);
            }
        }
        m_BoundsDirty = false;
    }
    return m_Bounds;
}
} // namespace UI
