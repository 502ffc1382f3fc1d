#pragma once
// Turns an element's dirty state into work done once per frame, just before canvases
// are drawn. Elements queue themselves for the layout stages or the render stages; when
// the canvas announces that it will render, the layout queue is rebuilt outermost element
// first in the three layout stages, the clippers clip, and the graphic queue is rebuilt
// in the two render stages. Whether a layout or graphic pass is running can be asked, so
// callers can defer work that would re-enter it.
//
// While a pass runs: a layout registration joins the walk under way (unsorted); a graphic
// registration is refused during the render stages; leaving a queue is refused during
// the pass of that queue's kind.

#include <cstddef>
#include <functional>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/UI/CanvasUpdate.h"
#include "ScriptApi/UI/IndexedSet.h"

namespace NuvroEngine
{
class Transform;
}

namespace NuvroEngine::UI
{
using CanvasUpdatePhase = CanvasUpdate;

class ICanvasElement
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.ICanvasElement";
    virtual ~ICanvasElement() = default;
    virtual void Rebuild(CanvasUpdate executing) = 0;
    // Orders the layout queue by depth and is the context of a logged error.
    virtual ScriptRuntime::Ref<NuvroEngine::Transform> transform() = 0;
    virtual void LayoutComplete() = 0;
    virtual void GraphicUpdateComplete() = 0;
    // True when the element must be dropped from the queues.
    virtual bool IsDestroyed() = 0;

    // Which entries a queue takes as one: the element itself unless it says otherwise.
    virtual size_t QueueHash() { return std::hash<const void*>()(this); }
    // The element's script object, which a queue holds while the element is queued; an
    // element that is one says so without the cross cast.
    virtual ScriptRuntime::Object* QueueObject() { return dynamic_cast<ScriptRuntime::Object*>(this); }
    virtual bool QueueEquals(ICanvasElement* other) { return other == this; }
};

// A queue entry: the element, and its script object held while it is queued.
struct CanvasElementEntry
{
    ScriptRuntime::Ref<ScriptRuntime::Object> object;
    ICanvasElement* element = nullptr;
};

namespace IndexedSetDetail
{
template<>
struct Hash<CanvasElementEntry>
{
    size_t operator()(const CanvasElementEntry& entry) const { return entry.element->QueueHash(); }
};
template<>
struct Same<CanvasElementEntry>
{
    bool operator()(const CanvasElementEntry& a, const CanvasElementEntry& b) const { return a.element->QueueEquals(b.element); }
};
} // namespace IndexedSetDetail

class CanvasUpdateRegistry
{
public:
    // Made at first use, which subscribes the update to the canvas's will-render callbacks.
    static CanvasUpdateRegistry& instance();

    static void RegisterForLayoutRebuild(ICanvasElement* element) { TryRegisterForLayoutRebuild(element); }
    // False when the element is queued already.
    static bool TryRegisterForLayoutRebuild(ICanvasElement* element);
    static void RegisterForGraphicRebuild(ICanvasElement* element) { TryRegisterForGraphicRebuild(element); }
    // False when the element is queued already, or (with an error) while graphics rebuild.
    static bool TryRegisterForGraphicRebuild(ICanvasElement* element);
    // Each side completes and leaves its queue, unless refused (with an error) while its
    // own pass runs; an element that was never queued is completed all the same.
    static void UnregisterForRebuild(ICanvasElement* element);
    static bool IsRebuildingLayout() { return instance().m_PerformingLayout; }
    static bool IsRebuildingGraphics() { return instance().m_PerformingGraphicUpdate; }
    static void PerformUpdate();

    // The queued elements, in queue order.
    int32_t LayoutQueueCount() const { return m_LayoutRebuildQueue.Count(); }
    int32_t GraphicQueueCount() const { return m_GraphicRebuildQueue.Count(); }
    ICanvasElement* LayoutQueueAt(int32_t index) const { return m_LayoutRebuildQueue[index].element; }
    ICanvasElement* GraphicQueueAt(int32_t index) const { return m_GraphicRebuildQueue[index].element; }

    // Drops the instance and its queues, and the subscription goes with the canvas's
    // callbacks; tests reset it before the script runtime stops.
    static void ResetForTests();

private:
    using Queue = IndexedSet<CanvasElementEntry>;

    CanvasUpdateRegistry() = default;
    static CanvasElementEntry EntryOf(ICanvasElement* element);
    static bool ObjectValidForUpdate(const CanvasElementEntry& entry);
    static void CleanInvalidItems(Queue& queue, void (ICanvasElement::*complete)());
    static void RebuildAll(Queue& queue, CanvasUpdate phase);

    Queue m_LayoutRebuildQueue;
    Queue m_GraphicRebuildQueue;
    bool m_PerformingLayout = false;
    bool m_PerformingGraphicUpdate = false;
};
} // namespace NuvroEngine::UI
