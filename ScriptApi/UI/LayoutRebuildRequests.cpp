/*
 * Forwards each layout or graphic request to the canvas update registry, the layout rebuilder or
 * the canvas, and holds the switch that decides who receives them. Callers go through Current,
 * which looks up the installed object on each call, so an installation takes effect from the next
 * request.
 */
#include "ScriptApi/UI/LayoutRebuildRequests.h"

#include "ScriptApi/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UI/LayoutRebuilder.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
namespace
{
LayoutRebuildRequests s_RegistryRequests;
LayoutRebuildRequests* s_Installed = nullptr;
} // namespace

void LayoutRebuildRequests::RegisterForLayoutRebuild(ICanvasElement* element)
{
    CanvasUpdateRegistry::RegisterForLayoutRebuild(element);
}

void LayoutRebuildRequests::UnregisterForLayoutRebuild(ICanvasElement* element)
{
    // The registry has one unregistration for both queues, so this also drops a pending graphic
    // rebuild, and the graphic variant below a pending layout one.
    CanvasUpdateRegistry::UnregisterForRebuild(element);
}

void LayoutRebuildRequests::MarkLayoutForRebuild(NuvroEngine::RectTransform* rect)
{
    LayoutRebuilder::MarkLayoutForRebuild(rect);
}

void LayoutRebuildRequests::ForceRebuildLayoutImmediate(NuvroEngine::RectTransform* rect)
{
    LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
}

bool LayoutRebuildRequests::IsRebuildingLayout()
{
    return CanvasUpdateRegistry::IsRebuildingLayout();
}

bool LayoutRebuildRequests::IsRebuildingGraphics()
{
    return CanvasUpdateRegistry::IsRebuildingGraphics();
}

void LayoutRebuildRequests::RegisterForGraphicRebuild(ICanvasElement* element)
{
    CanvasUpdateRegistry::RegisterForGraphicRebuild(element);
}

void LayoutRebuildRequests::UnregisterForGraphicRebuild(ICanvasElement* element)
{
    CanvasUpdateRegistry::UnregisterForRebuild(element);
}

void LayoutRebuildRequests::ForceCanvasUpdate()
{
    NuvroEngine::Canvas::ForceUpdateCanvases();
}

bool LayoutRebuildRequests::TryRegisterForLayoutRebuild(LayoutRebuilder* rebuilder)
{
    return CanvasUpdateRegistry::TryRegisterForLayoutRebuild(rebuilder);
}

LayoutRebuildRequests& LayoutRebuildRequests::Current()
{
    return s_Installed != nullptr ? *s_Installed : s_RegistryRequests;
}

LayoutRebuildRequests* LayoutRebuildRequests::Install(LayoutRebuildRequests* requests)
{
    LayoutRebuildRequests* former = s_Installed;
    // Only the pointer is kept: the object must outlive its installation, and passing the returned
    // former back restores the previous state, null included.
    s_Installed = requests;
    return former;
}
} // namespace NuvroEngine::UI
