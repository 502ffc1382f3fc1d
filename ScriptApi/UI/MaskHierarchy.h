#pragma once
// Hierarchy searches of stencil masking: the canvas whose stencil buffer a graphic draws
// into, and how many active masks lie between a transform and that canvas.

#include <cstdint>

#include "ScriptApi/CoreModule/Transform.h"

namespace NuvroEngine::UI
{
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
};
} // namespace NuvroEngine::UI
