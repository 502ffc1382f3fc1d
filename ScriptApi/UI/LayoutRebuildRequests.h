#pragma once
// What interface elements ask of the canvas update registry and the layout rebuilder: to
// be rebuilt in the layout or render phases, to have a rect's layout rebuilt, and a canvas update
// forced before they read a layout. Those come with the canvas update; until then the
// requests go to a null implementation, and tests install a recording one.

namespace NuvroEngine
{
class Object;
class RectTransform;
}

namespace NuvroEngine::UI
{
class LayoutRebuilder;

class LayoutRebuildRequests
{
public:
    virtual ~LayoutRebuildRequests() = default;
    virtual void RegisterForLayoutRebuild(NuvroEngine::Object*) {}
    virtual void UnregisterForLayoutRebuild(NuvroEngine::Object*) {}
    virtual void MarkLayoutForRebuild(NuvroEngine::RectTransform*) {}
    virtual void ForceRebuildLayoutImmediate(NuvroEngine::RectTransform*) {}
    virtual bool IsRebuildingLayout() { return false; }
    // A graphic asks to be rebuilt in the render stages of the next canvas update.
    virtual void RegisterForGraphicRebuild(NuvroEngine::Object*) {}
    virtual void UnregisterForGraphicRebuild(NuvroEngine::Object*) {}
    virtual void ForceCanvasUpdate() {}
    // A layout rebuilder asks to be queued; false when refused (the null implementation
    // queues nothing).
    virtual bool TryRegisterForLayoutRebuild(LayoutRebuilder*) { return false; }

    // The installed requests; the null implementation when none is.
    static LayoutRebuildRequests& Current();
    // Installs the requests (none restores the null implementation); returns the former.
    static LayoutRebuildRequests* Install(LayoutRebuildRequests* requests);
};
} // namespace NuvroEngine::UI
