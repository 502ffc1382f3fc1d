#pragma once
// Hierarchy searches of masking: the canvas whose stencil buffer a graphic draws into,
// how many active masks lie between a transform and that canvas, and which rectangular
// masks clip an element.

#include <cstdint>

#include "ScriptApi/CoreModule/Transform.h"

namespace NuvroEngine
{
class Canvas;
}

namespace NuvroEngine::UI
{
class IRectClippable;
class RectMask2D;

class MaskHierarchy
{
public:
    // The nearest canvas on the transform or its active ancestors that overrides sorting,
    // else the outermost one; null without a canvas.
    static Ref<NuvroEngine::Transform> FindStencilRootCanvas(NuvroEngine::Transform* transform);
    // The ancestors up to and including the stop transform that carry an active mask with
    // an active graphic. Masks on the transform itself never count.
    static int32_t CountEnclosingMasks(NuvroEngine::Transform* transform, NuvroEngine::Transform* stop);
    static bool IsSelfOrAncestor(NuvroEngine::Transform* ancestor, NuvroEngine::Transform* child);
    // Has every maskable graphic below the component's object (on active objects, not on
    // the component's own object) count its masks again.
    static void NotifyMaskablesBelow(NuvroEngine::Component* component);
    // Has every rectangularly clippable element below the component's object (on active
    // objects, not on the component's own object) find its rectangular mask again.
    static void NotifyClippablesBelow(NuvroEngine::Component* component);

    // The nearest active and enabled rectangular mask above the element (not on its own
    // object), unless a canvas below that mask overrides sorting; else null.
    static Ref<RectMask2D> FindClippingRectMask(IRectClippable* clippable);
    // The active rectangular masks on the mask's transform and its active ancestors,
    // outermost first, without those a sorting canvas below them cuts off from the mask.
    static void CollectEnclosingRectMasks(RectMask2D* mask, System::Collections::Generic::List<Ref<RectMask2D>>* masks);
    // The outermost canvas on the transform or its active ancestors; null without one.
    static Ref<NuvroEngine::Canvas> FindOutermostCanvas(NuvroEngine::Transform* transform);
};
} // namespace NuvroEngine::UI
