/*
 * Collects texts that need work and handles them when a camera is about to cull or a render
 * pipeline begins a frame. The static calls find the manager of the current runtime and add a text
 * to a queue unless its instance id is already in that queue's lookup. A pass runs the internal
 * updates, then the layout rebuilds, then the graphic rebuilds. The last two queues are emptied
 * afterwards, while texts in the update queue stay until they are taken out. Texts removed during
 * a pass are kept alive until the outermost pass has ended.
 */
#include "ScriptApi/RichText/RichUpdateManager.h"


#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/RenderPipelineManager.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/UI/CanvasUpdate.h"

namespace RichText
{
namespace
{
// The instance of the current run of the script runtime; a restarted runtime makes its own.
struct UpdateManagerSlot
{
    ScriptRuntime::Ref<RichUpdateManager> instance;
    // The runtime generation the instance was made in. A different current generation means the
    // instance is stale.
    uint64_t generation = 0;
};

// Never destroyed: the reference it holds may outlive the runtime that made its object.
UpdateManagerSlot& Slot()
{
    static UpdateManagerSlot* slot = new UpdateManagerSlot();
    return *slot;
}

// Adds the text under its instance id once; false when it was there.
bool AddOnce(RichUpdateManager::TextList& queue, RichUpdateManager::IdLookup& lookup, RichTextBase* text)
{
    const int32_t id = text->GetInstanceID();
    if (lookup.ContainsKey(id))
        return false;
    // Only the key matters. Queue and lookup must change together: an id left here without its
    // queue entry would keep the text from being queued again.
    lookup.Add(id, id);
    queue.Add(ScriptRuntime::Ref<RichTextBase>(text));
    return true;
}
} // namespace

// Looks for the text by identity and stops at the first match, as it can be there only once. A
// text that is not queued leaves the queue as it was, which lets DequeueRebuilds try all three.
void RichUpdateManager::RemoveFrom(TextList& queue, IdLookup& lookup, RichTextBase* text)
{
    const int32_t id = text->GetInstanceID();
    for (int32_t i = 0; i < queue.Count(); ++i)
        if (queue[i].Get() == text)
        {
            // The text may be dequeuing itself from inside its own rebuild, called through this
            // very reference. Moving the reference aside keeps the object alive until that call
            // has returned.
            if (m_PassDepth > 0)
                m_RemovedDuringPass.push_back(std::move(queue[i]));
            queue.RemoveAt(i);
            break;
        }
    lookup.Remove(id);
}

void RichUpdateManager::ClearQueue(TextList& queue, IdLookup& lookup)
{
    // DoRebuilds calls this at depth 1 or more. At depth 1 its loop over the queue has finished.
    // Deeper, an outer pass may still be inside a call through one of these references, so they
    // are kept.
    if (m_PassDepth > 1)
        for (ScriptRuntime::Ref<RichTextBase>& text : queue)
            m_RemovedDuringPass.push_back(std::move(text));
    queue.Clear();
    lookup.Clear();
}

void RichUpdateManager::ctor()
{
    m_LayoutRebuildQueue = ScriptRuntime::New<TextList>();
    m_LayoutQueueLookup = ScriptRuntime::New<IdLookup>();
    m_GraphicRebuildQueue = ScriptRuntime::New<TextList>();
    m_GraphicQueueLookup = ScriptRuntime::New<IdLookup>();
    m_InternalUpdateQueue = ScriptRuntime::New<TextList>();
    m_InternalUpdateLookup = ScriptRuntime::New<IdLookup>();
    // Both handlers are static functions that ask for the instance when they are called, so they
    // are not tied to this object.
    NuvroEngine::Camera::preCullHandlers().Add(NuvroEngine::Camera::CameraEventHandler::Handler(&RichUpdateManager::OnCameraPreCull));
    NuvroEngine::Experimental::Rendering::ScriptableRenderPipelineBase::add_beginFrameRendering(
        NuvroEngine::Experimental::Rendering::ScriptableRenderPipelineBase::CameraListHandler(&RichUpdateManager::OnBeginFrameRendering));
}

ScriptRuntime::Ref<RichUpdateManager> RichUpdateManager::instance()
{
    UpdateManagerSlot& slot = Slot();
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    if (slot.generation != generation)
    {
        // The object of an earlier run died with its runtime: the reference is dropped
        // without a release.
        (void)slot.instance.Detach();
        slot.generation = generation;
    }
    if (slot.instance == nullptr)
        slot.instance = ScriptRuntime::New<RichUpdateManager>();
    return slot.instance;
}

// Queueing a text again has no effect. It is updated in every pass until it is dequeued, and the
// queue's reference keeps it alive that long.
void RichUpdateManager::QueueTextUpdate(RichTextBase* text)
{
    ScriptRuntime::Ref<RichUpdateManager> manager = instance();
    AddOnce(*manager->m_InternalUpdateQueue, *manager->m_InternalUpdateLookup, text);
}

// False means the text was already waiting, so one rebuild answers several requests.
bool RichUpdateManager::QueueLayoutRebuild(RichTextBase* element)
{
    ScriptRuntime::Ref<RichUpdateManager> manager = instance();
    return AddOnce(*manager->m_LayoutRebuildQueue, *manager->m_LayoutQueueLookup, element);
}

bool RichUpdateManager::QueueGraphicRebuild(RichTextBase* element)
{
    ScriptRuntime::Ref<RichUpdateManager> manager = instance();
    return AddOnce(*manager->m_GraphicRebuildQueue, *manager->m_GraphicQueueLookup, element);
}

void RichUpdateManager::DequeueTextUpdate(RichTextBase* text)
{
    ScriptRuntime::Ref<RichUpdateManager> manager = instance();
    manager->RemoveFrom(*manager->m_InternalUpdateQueue, *manager->m_InternalUpdateLookup, text);
}

// Takes the text out of the update queue as well as the two rebuild queues, so the manager no
// longer holds it in a queue.
void RichUpdateManager::DequeueRebuilds(RichTextBase* element)
{
    ScriptRuntime::Ref<RichUpdateManager> manager = instance();
    manager->RemoveFrom(*manager->m_GraphicRebuildQueue, *manager->m_GraphicQueueLookup, element);
    manager->RemoveFrom(*manager->m_LayoutRebuildQueue, *manager->m_LayoutQueueLookup, element);
    manager->RemoveFrom(*manager->m_InternalUpdateQueue, *manager->m_InternalUpdateLookup, element);
}

void RichUpdateManager::DoRebuilds()
{
    struct PassScope
    {
        RichUpdateManager& manager;
        ~PassScope()
        {
            // Runs however the pass is left. Only the outermost pass lets the kept texts go, as an
            // inner one may have been started from a call on one of them.
            if (--manager.m_PassDepth == 0 && !manager.m_RemovedDuringPass.empty())
            {
                // Taken out first: a text freed here may queue or dequeue others.
                std::vector<ScriptRuntime::Ref<RichTextBase>> removed = std::move(manager.m_RemovedDuringPass);
                manager.m_RemovedDuringPass.clear();
            }
        }
    } scope{*this};
    ++m_PassDepth;
    // Each text is called through its queue's reference (see m_RemovedDuringPass). The
    // queues themselves are never replaced, so each is looked up once.
    TextList& updates = *m_InternalUpdateQueue;
    // The count is read anew in each round, here and below, so a text queued during the loop is
    // handled in the same pass.
    for (int32_t i = 0; i < updates.Count(); ++i)
        updates[i]->InternalUpdate();
    TextList& layouts = *m_LayoutRebuildQueue;
    // Runs before the graphic loop, so a graphic rebuild queued by a layout is done in this pass.
    // A text that queues itself again during its layout is refused, because its id stays in the
    // lookup until the queue is cleared; that keeps the loop from going on forever.
    for (int32_t i = 0; i < layouts.Count(); ++i)
        layouts[i]->Rebuild(NuvroEngine::UI::CanvasUpdate::Prelayout);
    if (layouts.Count() > 0)
        ClearQueue(layouts, *m_LayoutQueueLookup);
    TextList& graphics = *m_GraphicRebuildQueue;
    for (int32_t i = 0; i < graphics.Count(); ++i)
        graphics[i]->Rebuild(NuvroEngine::UI::CanvasUpdate::PreRender);
    if (graphics.Count() > 0)
        ClearQueue(graphics, *m_GraphicQueueLookup);
}

// Every event runs a full pass. A second one calls the internal updates again, but finds only
// those rebuilds that were queued since the first.
void RichUpdateManager::OnCameraPreCull(ScriptRuntime::Ref<NuvroEngine::Camera>) { instance()->DoRebuilds(); }

void RichUpdateManager::OnBeginFrameRendering(ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::Camera>>>) { instance()->DoRebuilds(); }
} // namespace RichText

NUVRO_SCRIPT_CLASS(RichText::RichUpdateManager, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichUpdateManager")
{
    using RichText::RichUpdateManager;
    // The six containers are registered by name. The pass depth and the list of kept texts are
    // not, so they stay internal to the C++ side.
    c.Field("m_LayoutRebuildQueue", &RichUpdateManager::m_LayoutRebuildQueue);
    c.Field("m_LayoutQueueLookup", &RichUpdateManager::m_LayoutQueueLookup);
    c.Field("m_GraphicRebuildQueue", &RichUpdateManager::m_GraphicRebuildQueue);
    c.Field("m_GraphicQueueLookup", &RichUpdateManager::m_GraphicQueueLookup);
    c.Field("m_InternalUpdateQueue", &RichUpdateManager::m_InternalUpdateQueue);
    c.Field("m_InternalUpdateLookup", &RichUpdateManager::m_InternalUpdateLookup);
    c.Method("DoRebuilds", &RichUpdateManager::DoRebuilds);
}
