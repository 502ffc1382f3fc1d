/*
 * Holds pending rebuilds in two pairs of collections, each an ordered list with a table of
 * instance ids beside it. Queueing resolves an element to its engine object, rejects an id already
 * in the table and appends to the list; the canvas event later walks both lists. Queueing, removal
 * and the event handler all reach the collections through one instance per runtime generation. A
 * list and its table must change together, because an id left behind would block that element from
 * being queued again.
 */
#include "ScriptApi/RichText/RichCanvasRefreshQueue.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace RichText
{
namespace
{
// Pairs the instance with the runtime generation it was made in, which is how a reference left
// from an earlier run is recognised.
struct CanvasQueueSlot
{
    ScriptRuntime::Ref<RichCanvasRefreshQueue> instance;
    uint64_t generation = 0;
};

// Never destroyed: the reference it holds may outlive the runtime that made its object.
CanvasQueueSlot& CanvasSlot()
{
    static CanvasQueueSlot* slot = new CanvasQueueSlot();
    return *slot;
}

// Gives null both for a null element and for one whose queue object is not an engine object, so
// callers need a single check.
NuvroEngine::Object* EngineObjectOf(NuvroEngine::UI::ICanvasElement* element)
{
    return element != nullptr ? dynamic_cast<NuvroEngine::Object*>(element->QueueObject()) : nullptr;
}

bool QueueOnce(RichCanvasRefreshQueue::ElementList& list, RichCanvasRefreshQueue::IdLookup& ids, NuvroEngine::UI::ICanvasElement* element)
{
    NuvroEngine::Object* object = EngineObjectOf(element);
    if (object == nullptr)
        return false;
    const int32_t id = object->GetInstanceID();
    if (ids.ContainsKey(id))
        return false;
    ids.Add(id, id);
    list.Add(ScriptRuntime::Ref<NuvroEngine::Object>(object));
    return true;
}

// Stopping at the first match is enough because queueing admits an id once. The id is removed even
// when the list had no match.
void Unqueue(RichCanvasRefreshQueue::ElementList& list, RichCanvasRefreshQueue::IdLookup& ids, NuvroEngine::Object* object)
{
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list[i].Get() == object)
        {
            list.RemoveAt(i);
            break;
        }
    ids.Remove(object->GetInstanceID());
}

void RebuildAll(RichCanvasRefreshQueue::ElementList& list, RichCanvasRefreshQueue::IdLookup& ids, NuvroEngine::UI::CanvasUpdate stage)
{
    // The count is read again on each turn, so the loop reaches elements appended by a rebuild: if
    // A is alone and its rebuild queues B, the count goes from 1 to 2 and B runs next. Ids stay
    // until the loop ends, so A can't queue itself again from its own rebuild.
    for (int32_t i = 0; i < list.Count(); ++i)
    {
        // A local reference, not one into the list, since the rebuild may append to the list while
        // the object is in use.
        ScriptRuntime::Ref<NuvroEngine::Object> object = list[i];
        if (auto* element = dynamic_cast<NuvroEngine::UI::ICanvasElement*>(object.Get()); element != nullptr)
            element->Rebuild(stage);
    }
    if (list.Count() > 0)
    {
        list.Clear();
        ids.Clear();
    }
}
} // namespace

void RichCanvasRefreshQueue::ctor()
{
    m_LayoutList = ScriptRuntime::New<ElementList>();
    m_LayoutIds = ScriptRuntime::New<IdLookup>();
    m_GraphicList = ScriptRuntime::New<ElementList>();
    m_GraphicIds = ScriptRuntime::New<IdLookup>();
    // The handler is static and looks the instance up when called, so the event holds no pointer
    // to this object.
    NuvroEngine::Canvas::add_willRenderCanvases(NuvroEngine::Canvas::WillRenderCanvases(&RichCanvasRefreshQueue::OnWillRenderCanvases));
}

ScriptRuntime::Ref<RichCanvasRefreshQueue> RichCanvasRefreshQueue::instance()
{
    CanvasQueueSlot& slot = CanvasSlot();
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    // After a restart the stored generation differs from the current one, so the old reference is
    // discarded and a new instance is made below.
    if (slot.generation != generation)
    {
        // The object of an earlier run died with its runtime: the reference is dropped
        // without a release.
        (void)slot.instance.Detach();
        slot.generation = generation;
    }
    if (slot.instance == nullptr)
        slot.instance = ScriptRuntime::New<RichCanvasRefreshQueue>();
    return slot.instance;
}

bool RichCanvasRefreshQueue::exists()
{
    const CanvasQueueSlot& slot = CanvasSlot();
    // Compares generations without making anything, so an instance left from an earlier run counts
    // as absent.
    return slot.generation == ScriptRuntime::RuntimeGeneration() && slot.instance.Get() != nullptr;
}

bool RichCanvasRefreshQueue::QueueLayoutRebuild(NuvroEngine::UI::ICanvasElement* element)
{
    ScriptRuntime::Ref<RichCanvasRefreshQueue> queue = instance();
    return QueueOnce(*queue->m_LayoutList, *queue->m_LayoutIds, element);
}

bool RichCanvasRefreshQueue::QueueGraphicRebuild(NuvroEngine::UI::ICanvasElement* element)
{
    ScriptRuntime::Ref<RichCanvasRefreshQueue> queue = instance();
    return QueueOnce(*queue->m_GraphicList, *queue->m_GraphicIds, element);
}

void RichCanvasRefreshQueue::RemoveFromAll(NuvroEngine::UI::ICanvasElement* element)
{
    // Fetched before the element is checked, so even a null element brings the queue into being.
    ScriptRuntime::Ref<RichCanvasRefreshQueue> queue = instance();
    NuvroEngine::Object* object = EngineObjectOf(element);
    if (object == nullptr)
        return;
    Unqueue(*queue->m_LayoutList, *queue->m_LayoutIds, object);
    Unqueue(*queue->m_GraphicList, *queue->m_GraphicIds, object);
}

void RichCanvasRefreshQueue::PrintNotice()
{
    NuvroEngine::Debug::Log(System::String::New("The rich-text canvas refresh queue rebuilds its elements when the canvases are about to render."));
}

void RichCanvasRefreshQueue::RunQueues()
{
    // A graphic rebuild queued during this stage still runs in the same pass. A layout rebuild
    // queued during the graphic stage waits for the next pass, as the layout list has already been
    // walked.
    RebuildAll(*m_LayoutList, *m_LayoutIds, NuvroEngine::UI::CanvasUpdate::Prelayout);
    RebuildAll(*m_GraphicList, *m_GraphicIds, NuvroEngine::UI::CanvasUpdate::PreRender);
}

void RichCanvasRefreshQueue::OnWillRenderCanvases()
{
    instance()->RunQueues();
}
} // namespace RichText

NUVRO_SCRIPT_CLASS(RichText::RichCanvasRefreshQueue, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichCanvasRefreshQueue")
{
    using RichText::RichCanvasRefreshQueue;
    c.Field("m_LayoutList", &RichCanvasRefreshQueue::m_LayoutList);
    c.Field("m_LayoutIds", &RichCanvasRefreshQueue::m_LayoutIds);
    c.Field("m_GraphicList", &RichCanvasRefreshQueue::m_GraphicList);
    c.Field("m_GraphicIds", &RichCanvasRefreshQueue::m_GraphicIds);
    c.Method("RunQueues", &RichCanvasRefreshQueue::RunQueues);
}
