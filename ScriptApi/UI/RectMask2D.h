#pragma once
// A rectangular mask: clips the maskable elements below it to its own rectangle through
// their canvas renderers' clip rectangles, without the stencil buffer, and culls those that
// lie wholly outside it. Masks nest: an element is clipped to the overlap of every active
// rectangular mask above it that no sorting canvas cuts off. Each element registers with
// the nearest such mask; each enabled mask clips once per canvas update, after layout.

#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/UI/ClipperRegistry.h"
#include "ScriptApi/UI/EventSystem/UIBehaviour.h"
#include "ScriptApi/UI/IndexedSet.h"
#include "ScriptApi/UI/RectClippable.h"

namespace NuvroEngine
{
class Camera;
class Canvas;
class RectTransform;
}

namespace NuvroEngine::UI
{
// A rect transform's rectangle in the local space of a canvas, through scratch corners
// made once.
class RectCanvasProjector : public ScriptRuntime::Object
{
public:
    void ctor();
    // The zero rectangle without a live canvas.
    NuvroEngine::Rect GetCanvasRect(NuvroEngine::RectTransform* transform, NuvroEngine::Canvas* canvas);

    Ref<ScriptRuntime::Array<NuvroEngine::Vector3>> m_WorldCorners;
    Ref<ScriptRuntime::Array<NuvroEngine::Vector3>> m_CanvasCorners;
};

// An element the mask clips, with its script object held while it is registered.
struct ClipTargetEntry
{
    Ref<ScriptRuntime::Object> object;
    IRectClippable* clippable = nullptr;
};

namespace IndexedSetDetail
{
template<>
struct Hash<ClipTargetEntry>
{
    size_t operator()(const ClipTargetEntry& entry) const { return std::hash<const void*>()(entry.clippable); }
};
template<>
struct Same<ClipTargetEntry>
{
    bool operator()(const ClipTargetEntry& a, const ClipTargetEntry& b) const { return a.clippable == b.clippable; }
};
} // namespace IndexedSetDetail

class RectMask2D : public UIBehaviour, public IClipper
{
public:
    using MaskList = System::Collections::Generic::List<Ref<RectMask2D>>;

    void ctor();

    // The outermost canvas on the mask's object or its active parents, kept until it is
    // destroyed or the canvas hierarchy changes; null outside any canvas.
    NuvroEngine::Canvas* outerCanvas();
    NuvroEngine::RectTransform* rectTransform();
    // The mask's rectangle in the outermost canvas's space.
    NuvroEngine::Rect canvasRect();
    // The mask's rectangle in its root canvas's space (world space without a canvas).
    NuvroEngine::Rect GetRootCanvasRect();

    // Each marks the enclosing masks for collection again and has the next pass push the
    // clip rectangle to every element. A removed element gets its clipping switched off.
    void AddClippable(IRectClippable* clippable);
    void RemoveClippable(IRectClippable* clippable);
    // Pushes the overlap of the enclosing masks to the elements when it changed, and culls
    // each element against it (a moved graphic or a changed rectangle only).
    void PerformClipping() override;
    // Outside an active mask every point passes; inside, the points within its rectangle.
    bool AcceptsRaycastAt(NuvroEngine::Vector2 screenPoint, NuvroEngine::Camera* eventCamera);

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;

    int32_t ClipTargetCount() const { return m_ClipTargets.Count(); }
    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    Ref<RectCanvasProjector> m_Projector;
    Ref<NuvroEngine::Component> m_RectTransform;
    IndexedSet<ClipTargetEntry> m_ClipTargets;
    bool m_MasksDirty = false;
    // The active masks whose rectangles clip this mask's elements, outermost first, this
    // mask included.
    Ref<MaskList> m_EnclosingMasks;
    NuvroEngine::Rect m_LastClipRect{0, 0, 0, 0};
    bool m_ForceClip = false;
    Ref<NuvroEngine::Component> m_OuterCanvas;
    Ref<ScriptRuntime::Array<NuvroEngine::Vector3>> m_CornerBuffer;
};
} // namespace NuvroEngine::UI
