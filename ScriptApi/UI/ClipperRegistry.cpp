/*
 * Keeps one process-wide set of clippers and works out the rectangle that nested masks leave
 * visible. Clippers join and leave through static calls that reach the shared instance, and Cull
 * then walks the set by index. The rectangle functions use none of that state: the mask version
 * folds the two-rectangle overlap across its list.
 */
#include "ScriptApi/UI/ClipperRegistry.h"

#include <algorithm>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/UI/RectMask2D.h"

namespace NuvroEngine::UI
{
ClipperRegistry& ClipperRegistry::instance()
{
    static ClipperRegistry registry;
    return registry;
}

void ClipperRegistry::Register(IClipper* clipper)
{
    if (clipper == nullptr)
        return;
    instance().m_Clippers.AddUnique(clipper);
}

void ClipperRegistry::Unregister(IClipper* clipper)
{
    if (clipper == nullptr)
        return;
    instance().m_Clippers.Remove(clipper);
}

void ClipperRegistry::Cull()
{
    for (int32_t i = 0; i < m_Clippers.Count(); ++i)
        m_Clippers[i]->PerformClipping();
}

NuvroEngine::Rect ClipperRegistry::FindCullAndClipWorldRect(System::Collections::Generic::List<Ref<RectMask2D>>* rectMaskParents, bool* validRect)
{
    *validRect = false;
    if (rectMaskParents == nullptr || rectMaskParents->Count() == 0)
        return NuvroEngine::Rect::zero();
    NuvroEngine::Rect current = (*rectMaskParents)[0]->canvasRect();
    // Starts at 0 again, which intersects the first rectangle with itself. Once two masks are
    // apart the running overlap has zero size, and further intersections cannot make it grow.
    for (int32_t i = 0; i < rectMaskParents->Count(); ++i)
        current = RectIntersect(current, (*rectMaskParents)[i]->canvasRect());
    // Written so that a NaN size counts as empty too.
    if (!(current.width > 0 && current.height > 0))
        return NuvroEngine::Rect::zero();
    *validRect = true;
    const float right = current.x + current.width;
    const float top = current.y + current.height;
    return NuvroEngine::Rect{current.x, current.y, right - current.x, top - current.y};
}

NuvroEngine::Rect ClipperRegistry::RectIntersect(NuvroEngine::Rect a, NuvroEngine::Rect b)
{
    const float left = std::max(a.x, b.x);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float bottom = std::max(a.y, b.y);
    const float top = std::min(a.y + a.height, b.y + b.height);
    // The comparison includes equality, so spans 0 to 10 and 10 to 15 give left 10, right 10 and a
    // width of 0 instead of the zero rectangle.
    if (right >= left && top >= bottom)
        return NuvroEngine::Rect{left, bottom, right - left, top - bottom};
    return NuvroEngine::Rect::zero();
}

void ClipperRegistry::ResetForTests()
{
    instance().m_Clippers.Clear();
}
} // namespace NuvroEngine::UI

NUVRO_SCRIPT_INTERFACE(NuvroEngine::UI::IClipper, "NuvroEngine.UI.dll", "NuvroEngine.UI", "IClipper")
{
    c.AbstractMethod<void>("PerformClipping");
}
