/*
 * Works out the rectangle shared by a mask and the masks that enclose it, hands it to the elements
 * registered with the mask and culls those outside it. Changes of elements, parents or canvases
 * mark the cached state stale, and PerformClipping brings it up to date on its next pass. Enabling
 * or disabling a mask enters it in or takes it out of ClipperRegistry and then has the elements
 * below look for their mask again. The ctor methods must run first, since the scratch arrays and
 * lists they make are used without a null check.
 */
#include "ScriptApi/UI/RectMask2D.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/UI/MaskHierarchy.h"
#include "ScriptApi/UI/MaskableGraphic.h"
#include "ScriptApi/UI/ObjectPool.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
namespace
{
// The rectangle spanned by corners 0 (bottom left) and 2 (top right).
NuvroEngine::Rect RectOfCorners(const ScriptRuntime::Array<NuvroEngine::Vector3>& corners)
{
    // Uses the two opposite corners alone, so it holds for a rectangle whose sides run along the
    // axes of the target space: corners (10, 20) and (40, 60) give x 10, y 20, width 30, height
    // 40.
    return NuvroEngine::Rect{corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y};
}

bool SameRect(const NuvroEngine::Rect& a, const NuvroEngine::Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

ClipTargetEntry EntryOf(IRectClippable* clippable)
{
    // The cast goes across from the interface to the script object, whose reference keeps the
    // element alive. Entries are matched by the interface pointer, so a fresh entry finds the
    // stored one in Remove.
    return ClipTargetEntry{Ref<ScriptRuntime::Object>(dynamic_cast<ScriptRuntime::Object*>(clippable)), clippable};
}
} // namespace

void RectCanvasProjector::ctor()
{
    m_WorldCorners = ScriptRuntime::NewArray<NuvroEngine::Vector3>(4);
    m_CanvasCorners = ScriptRuntime::NewArray<NuvroEngine::Vector3>(4);
}

NuvroEngine::Rect RectCanvasProjector::GetCanvasRect(NuvroEngine::RectTransform* transform, NuvroEngine::Canvas* canvas)
{
    // Wrapping the canvas in a Ref makes a destroyed canvas count as null too, which a test of the
    // raw pointer would not.
    if (Ref<NuvroEngine::Canvas>(canvas) == nullptr || transform == nullptr)
        return NuvroEngine::Rect::zero();
    transform->GetWorldCorners(m_WorldCorners);
    Ref<NuvroEngine::Transform> canvasTransform = canvas->transform();
    for (int32_t i = 0; i < 4; ++i)
        (*m_CanvasCorners)[i] = canvasTransform->InverseTransformPoint((*m_WorldCorners)[i]);
    return RectOfCorners(*m_CanvasCorners);
}

void RectMask2D::ctor()
{
    m_Projector = ScriptRuntime::New<RectCanvasProjector>();
    m_EnclosingMasks = ScriptRuntime::New<MaskList>();
    m_CornerBuffer = ScriptRuntime::NewArray<NuvroEngine::Vector3>(4);
}

NuvroEngine::Canvas* RectMask2D::outerCanvas()
{
    // A failed search is not remembered, so a mask outside any canvas searches again on each call.
    if (m_OuterCanvas == nullptr)
        m_OuterCanvas = Ref<NuvroEngine::Component>(MaskHierarchy::FindOutermostCanvas(transform().Get()).Get());
    return m_OuterCanvas == nullptr ? nullptr : static_cast<NuvroEngine::Canvas*>(m_OuterCanvas.Get());
}

NuvroEngine::RectTransform* RectMask2D::rectTransform()
{
    if (m_RectTransform == nullptr)
        m_RectTransform = Ref<NuvroEngine::Component>(AsCast<NuvroEngine::RectTransform>(transform().Get()).Get());
    return m_RectTransform == nullptr ? nullptr : static_cast<NuvroEngine::RectTransform*>(m_RectTransform.Get());
}

NuvroEngine::Rect RectMask2D::canvasRect()
{
    return m_Projector->GetCanvasRect(rectTransform(), outerCanvas());
}

NuvroEngine::Rect RectMask2D::GetRootCanvasRect()
{
    NuvroEngine::RectTransform* rect = rectTransform();
    if (rect == nullptr)
        return NuvroEngine::Rect::zero();
    rect->GetWorldCorners(m_CornerBuffer);
    if (NuvroEngine::Canvas* canvas = outerCanvas())
    {
        Ref<NuvroEngine::Canvas> root = canvas->rootCanvas();
        if (root != nullptr)
        {
            Ref<NuvroEngine::Transform> rootTransform = root->transform();
            for (int32_t i = 0; i < 4; ++i)
                (*m_CornerBuffer)[i] = rootTransform->InverseTransformPoint((*m_CornerBuffer)[i]);
        }
    }
    return RectOfCorners(*m_CornerBuffer);
}

void RectMask2D::AddClippable(IRectClippable* clippable)
{
    if (clippable == nullptr)
        return;
    m_MasksDirty = true;
    m_ClipTargets.AddUnique(EntryOf(clippable));
    // The overlap may be the same as before, in which case only this flag gets it to the new
    // element's renderer.
    m_ForceClip = true;
}

void RectMask2D::RemoveClippable(IRectClippable* clippable)
{
    if (clippable == nullptr)
        return;
    m_MasksDirty = true;
    // Done even when the element is not in the set, which is so after OnDisable has cleared it.
    clippable->ApplyClipRect(NuvroEngine::Rect::zero(), false);
    m_ClipTargets.Remove(EntryOf(clippable));
    m_ForceClip = true;
}

void RectMask2D::PerformClipping()
{
    // Leaving without a canvas keeps both flags as they are, so pending work is done once a canvas
    // is found.
    NuvroEngine::Canvas* canvas = outerCanvas();
    if (canvas == nullptr)
        return;
    if (m_MasksDirty)
    {
        MaskHierarchy::CollectEnclosingRectMasks(this, m_EnclosingMasks.Get());
        m_MasksDirty = false;
    }

    bool validRect = true;
    // An overlap without positive area comes back as the zero rectangle with validRect false:
    // masks 0 to 50 and 50 to 100 in x share only an edge. ApplyClipRect then switches clipping
    // off and Cull hides the element.
    const NuvroEngine::Rect clipRect = ClipperRegistry::FindCullAndClipWorldRect(m_EnclosingMasks.Get(), &validRect);

    // A screen-space root shows only its own rectangle, so a mask wholly outside it hides
    // all its elements; a world-space root has no such bound.
    bool culledByRoot = false;
    Ref<NuvroEngine::Canvas> root = canvas->rootCanvas();
    const NuvroEngine::RenderMode mode = root != nullptr ? root->renderMode() : canvas->renderMode();
    if (mode == NuvroEngine::RenderMode::ScreenSpaceOverlay || mode == NuvroEngine::RenderMode::ScreenSpaceCamera)
        culledByRoot = !clipRect.Overlaps(GetRootCanvasRect(), true);

    // m_LastClipRect starts as zeros, so a first overlap that is empty counts as unchanged and
    // reaches the elements through m_ForceClip.
    const bool changed = !SameRect(clipRect, m_LastClipRect);
    for (int32_t i = 0; i < m_ClipTargets.Count(); ++i)
    {
        const ClipTargetEntry entry = m_ClipTargets[i];
        IRectClippable* clippable = entry.clippable;
        if (changed || m_ForceClip)
            clippable->ApplyClipRect(clipRect, validRect);

        // A graphic that did not move keeps its cull state while the rectangle stays.
        auto* graphic = dynamic_cast<MaskableGraphic*>(clippable);
        // Elements that are not graphics, and graphics without a renderer, are culled afresh on
        // every pass.
        if (graphic != nullptr && Ref<MaskableGraphic>(graphic) != nullptr && !changed)
        {
            NuvroEngine::CanvasRenderer* renderer = graphic->canvasRenderer();
            if (renderer != nullptr && !renderer->hasMoved())
                continue;
        }
        if (culledByRoot)
            clippable->Cull(NuvroEngine::Rect::zero(), false);
        else
            clippable->Cull(clipRect, validRect);
    }
    m_LastClipRect = clipRect;
    m_ForceClip = false;
}

bool RectMask2D::AcceptsRaycastAt(NuvroEngine::Vector2 screenPoint, NuvroEngine::Camera* eventCamera)
{
    if (!isActiveAndEnabled())
        return true;
    return NuvroEngine::RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint, eventCamera);
}

void RectMask2D::OnEnable()
{
    UIBehaviour::OnEnable();
    m_MasksDirty = true;
    ClipperRegistry::Register(this);
    MaskHierarchy::NotifyClippablesBelow(this);
}

void RectMask2D::OnDisable()
{
    UIBehaviour::OnDisable();
    // Emptied before the elements are notified, so that this mask no longer holds them or the
    // enclosing masks while they look for another.
    m_ClipTargets.Clear();
    m_EnclosingMasks->Clear();
    ClipperRegistry::Unregister(this);
    MaskHierarchy::NotifyClippablesBelow(this);
}

void RectMask2D::OnTransformParentChanged()
{
    UIBehaviour::OnTransformParentChanged();
    m_MasksDirty = true;
}

void RectMask2D::OnCanvasHierarchyChanged()
{
    // The next outerCanvas call searches again instead of returning a canvas that may no longer be
    // the outermost.
    m_OuterCanvas = nullptr;
    UIBehaviour::OnCanvasHierarchyChanged();
    m_MasksDirty = true;
}

// The set is a native container that is not registered as a field below, so its references have to
// be shown to the collector here or the elements could be freed while registered.
void RectMask2D::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // The set's entries are visited in place; the collector does not move objects, so
    // their keys stay valid.
    IndexedSet<ClipTargetEntry>& targets = static_cast<RectMask2D*>(object)->m_ClipTargets;
    // Casting away const gives the collector the slot itself; the hash and comparison read only
    // the clippable pointer, so the set's order does not depend on this slot.
    for (int32_t i = 0; i < targets.Count(); ++i)
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&const_cast<ClipTargetEntry&>(targets[i]).object));
}
} // namespace NuvroEngine::UI

NUVRO_SCRIPT_CLASS(NuvroEngine::UI::RectCanvasProjector, ScriptRuntime::Object, "NuvroEngine.UI.dll", "NuvroEngine.UI", "RectCanvasProjector")
{
    using NuvroEngine::UI::RectCanvasProjector;
    c.Field("worldCorners", &RectCanvasProjector::m_WorldCorners, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("canvasCorners", &RectCanvasProjector::m_CanvasCorners, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("GetCanvasRect", &RectCanvasProjector::GetCanvasRect);
}

NUVRO_SCRIPT_CLASS(NuvroEngine::UI::RectMask2D, NuvroEngine::UI::UIBehaviour, "NuvroEngine.UI.dll", "NuvroEngine.UI", "RectMask2D")
{
    using NuvroEngine::UI::RectMask2D;
    // None of this state is serialized; ctor, the enable callbacks and the first clipping pass
    // build it anew.
    c.Field("projector", &RectMask2D::m_Projector, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("rectTransform", &RectMask2D::m_RectTransform, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("masksDirty", &RectMask2D::m_MasksDirty, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("enclosingMasks", &RectMask2D::m_EnclosingMasks, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("lastClipRect", &RectMask2D::m_LastClipRect, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("forceClip", &RectMask2D::m_ForceClip, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("outerCanvas", &RectMask2D::m_OuterCanvas, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("cornerBuffer", &RectMask2D::m_CornerBuffer, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("get_canvasRect", &RectMask2D::canvasRect);
    c.Method("AcceptsRaycastAt", &RectMask2D::AcceptsRaycastAt);
    c.Implements<NuvroEngine::UI::IClipper>();
    c.Method("PerformClipping", &RectMask2D::PerformClipping).Virtual();
    c.Traverse(&RectMask2D::Traverse);
}

NUVRO_SCRIPT_INTERFACE(NuvroEngine::UI::IRectClippable, "NuvroEngine.UI.dll", "NuvroEngine.UI", "IRectClippable")
{
    c.AbstractMethod<ScriptRuntime::Ref<NuvroEngine::GameObject>>("get_gameObject");
    c.AbstractMethod<void>("RefreshClipState");
    c.AbstractMethod<ScriptRuntime::Ref<NuvroEngine::RectTransform>>("get_rectTransform");
    c.AbstractMethod<void, NuvroEngine::Rect, bool>("Cull");
    c.AbstractMethod<void, NuvroEngine::Rect, bool>("ApplyClipRect");
}
