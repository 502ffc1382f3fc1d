#pragma once
// The rebuild cycle of texts outside the canvas's rebuild registry: texts queue here for a
// layout or a graphic rebuild (once each until the next pass) and register for a
// per-frame update; before every camera culls and when the render pipeline begins a
// frame, the pass updates the registered texts, then rebuilds the layout queue, then the
// graphic queue. One instance, made on first use, which hooks those two events.

#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCollections.h"

namespace NuvroEngine
{
class Camera;
}

namespace RichText
{
class RichTextBase;

class RichUpdateManager : public ScriptRuntime::Object
{
public:
    using TextList = System::Collections::Generic::List<ScriptRuntime::Ref<RichTextBase>>;
    using IdLookup = System::Collections::Generic::Dictionary<int32_t, int32_t>;

    void ctor();
    static ScriptRuntime::Ref<RichUpdateManager> instance();

    // Nothing when the text is registered already.
    static void QueueTextUpdate(RichTextBase* text);
    // False when the element is queued already.
    static bool QueueLayoutRebuild(RichTextBase* element);
    static bool QueueGraphicRebuild(RichTextBase* element);
    static void DequeueTextUpdate(RichTextBase* text);
    // Out of the graphic queue, the layout queue and the updates, in this order.
    static void DequeueRebuilds(RichTextBase* element);
    // Updates the registered texts (they stay registered), then rebuilds and empties the
    // layout queue (stage 0), then the graphic queue (stage 3).
    void DoRebuilds();

    ScriptRuntime::Ref<TextList> m_LayoutRebuildQueue;
    ScriptRuntime::Ref<IdLookup> m_LayoutQueueLookup;
    ScriptRuntime::Ref<TextList> m_GraphicRebuildQueue;
    ScriptRuntime::Ref<IdLookup> m_GraphicQueueLookup;
    ScriptRuntime::Ref<TextList> m_InternalUpdateQueue;
    ScriptRuntime::Ref<IdLookup> m_InternalUpdateLookup;

private:
    // A pass calls each text through the queue's own reference, without counting one of
    // its own: a text taken out of a queue while a pass runs is kept here until the
    // outermost pass is over, so that a text removing itself is never freed under its call.
    int32_t m_PassDepth = 0;
    std::vector<ScriptRuntime::Ref<RichTextBase>> m_RemovedDuringPass;

public:

private:
    // Out of the queue, its reference kept until the pass ends when a pass runs.
    void RemoveFrom(TextList& queue, IdLookup& lookup, RichTextBase* text);
    // A pass run from within a text's call (a camera culling during a rebuild) may clear a
    // queue whose text an outer pass is calling: those references wait as removed ones do.
    void ClearQueue(TextList& queue, IdLookup& lookup);

    static void OnCameraPreCull(ScriptRuntime::Ref<NuvroEngine::Camera> camera);
    static void OnBeginFrameRendering(ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::Camera>>> cameras);
};
} // namespace RichText
