#pragma once
// What interface elements ask of the canvas update registry and the layout rebuilder: to
// be rebuilt in the layout or render stages, to have a rect's layout rebuilt, and a canvas
// update forced before they read a layout. The requests go to the registry and the
// rebuilder; tests install a recording implementation in their place.

namespace NuvroEngine
{
class RectTransform;
}

namespace NuvroEngine::UI
{
class ICanvasElement;
class LayoutRebuilder;

class LayoutRebuildRequests
{
public:
    virtual ~LayoutRebuildRequests() = default;
    virtual void RegisterForLayoutRebuild(ICanvasElement* element);
    // Leaves both queues, as the registry's unregistration does.
    virtual void UnregisterForLayoutRebuild(ICanvasElement* element);
    virtual void MarkLayoutForRebuild(NuvroEngine::RectTransform* rect);
    virtual void ForceRebuildLayoutImmediate(NuvroEngine::RectTransform* rect);
    virtual bool IsRebuildingLayout();
    virtual bool IsRebuildingGraphics();
    // A graphic asks to be rebuilt in the render stages of the next canvas update.
    virtual void RegisterForGraphicRebuild(ICanvasElement* element);
    virtual void UnregisterForGraphicRebuild(ICanvasElement* element);
    // Runs the canvas update now: queued layouts and graphics rebuild, then the batches.
    virtual void ForceCanvasUpdate();
    // A layout rebuilder asks to be queued; false when refused.
    virtual bool TryRegisterForLayoutRebuild(LayoutRebuilder* rebuilder);

    // The installed requests; those of the registry and rebuilder when none is.
    static LayoutRebuildRequests& Current();
    // Installs the requests (none restores the default); returns the former.
    static LayoutRebuildRequests* Install(LayoutRebuildRequests* requests);
};
} // namespace NuvroEngine::UI
