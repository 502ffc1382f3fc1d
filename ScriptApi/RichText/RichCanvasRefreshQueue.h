#pragma once
// The rebuild cycle of rich-text canvas elements outside the canvas's own registry: an
// element queues here for a layout or a graphic rebuild, once each until the next pass, and
// the pass runs when the canvases are about to render, the layout queue (stage 0) before
// the graphic queue (stage 3). One instance, made on first use (also by a removal), which
// hooks the canvases' will-render event.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/UI/CanvasUpdateRegistry.h"

namespace RichText
{
class RichCanvasRefreshQueue : public ScriptRuntime::Object
{
public:
    using ElementList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::Object>>;
    using IdLookup = System::Collections::Generic::Dictionary<int32_t, int32_t>;

    void ctor();
    static ScriptRuntime::Ref<RichCanvasRefreshQueue> instance();
    // Whether the instance of this run has been made.
    static bool exists();

    // False when the element is queued already; only engine objects are taken.
    static bool QueueLayoutRebuild(NuvroEngine::UI::ICanvasElement* element);
    static bool QueueGraphicRebuild(NuvroEngine::UI::ICanvasElement* element);
    // Out of both queues; nothing when it is in neither.
    static void RemoveFromAll(NuvroEngine::UI::ICanvasElement* element);
    static void PrintNotice();
    // Rebuilds and empties the layout queue, then the graphic queue; an element queued
    // during the pass is rebuilt in it.
    void RunQueues();

    ScriptRuntime::Ref<ElementList> m_LayoutList;
    ScriptRuntime::Ref<IdLookup> m_LayoutIds;
    ScriptRuntime::Ref<ElementList> m_GraphicList;
    ScriptRuntime::Ref<IdLookup> m_GraphicIds;

private:
    static void OnWillRenderCanvases();
};
} // namespace RichText
