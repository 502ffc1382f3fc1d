#pragma once
// Test support: layout rebuild requests that are counted, installed while the object lives.

#include <vector>

#include "ScriptApi/UI/LayoutRebuildRequests.h"
#include "ScriptApi/UI/LayoutRebuilder.h"

namespace NuvroEngine::UI
{
class RecordingLayoutRebuildRequests : public LayoutRebuildRequests
{
public:
    RecordingLayoutRebuildRequests() : m_Former(Install(this)) {}
    ~RecordingLayoutRebuildRequests() override { Install(m_Former); }

    void RegisterForLayoutRebuild(ICanvasElement*) override { ++registrations; }
    // Keeps what it accepts; refuses when refuseRegistrations is set.
    bool TryRegisterForLayoutRebuild(LayoutRebuilder* element) override
    {
        tried.push_back(ScriptRuntime::Ref<LayoutRebuilder>(element));
        return !refuseRegistrations;
    }
    void UnregisterForLayoutRebuild(ICanvasElement*) override { ++unregistrations; }
    void MarkLayoutForRebuild(NuvroEngine::RectTransform*) override { ++layoutMarks; }
    void ForceRebuildLayoutImmediate(NuvroEngine::RectTransform*) override { ++immediateRebuilds; }
    bool IsRebuildingLayout() override { return rebuildingLayout; }
    bool IsRebuildingGraphics() override { return rebuildingGraphics; }
    void ForceCanvasUpdate() override { ++forcedUpdates; }
    void RegisterForGraphicRebuild(ICanvasElement*) override { ++graphicRegistrations; }
    void UnregisterForGraphicRebuild(ICanvasElement*) override { ++graphicUnregistrations; }

    int registrations = 0;
    int unregistrations = 0;
    int layoutMarks = 0;
    int forcedUpdates = 0;
    int immediateRebuilds = 0;
    bool rebuildingLayout = false;
    bool rebuildingGraphics = false;
    int graphicRegistrations = 0;
    int graphicUnregistrations = 0;
    // Held as the canvas update holds what it queues; clear it before the runtime stops.
    std::vector<ScriptRuntime::Ref<LayoutRebuilder>> tried;
    bool refuseRegistrations = false;

private:
    LayoutRebuildRequests* m_Former;
};
} // namespace NuvroEngine::UI
