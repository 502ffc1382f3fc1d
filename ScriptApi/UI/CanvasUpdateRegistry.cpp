/*
 * Keeps two queues of dirty elements, one for layout and one for graphics, and empties both in
 * PerformUpdate, which the canvas's will-render callback runs. Registration adds an entry that
 * holds the element's script object; the update then drops destroyed elements, rebuilds layout,
 * clips, and rebuilds graphics. Two flags on the single instance mark which pass is running, and
 * registration and removal consult them to refuse changes that would disturb a walk. Refusals and
 * script exceptions are logged, so one bad element does not stop the others.
 */
#include "ScriptApi/UI/CanvasUpdateRegistry.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/UI/ClipperRegistry.h"
#include "ScriptApi/UI/LayoutRebuilder.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
namespace
{
// Made by instance() and deleted by ResetForTests. Nothing locks it, so all callers must share one
// thread.
CanvasUpdateRegistry* s_Instance = nullptr;

// The element's text form: an engine object's own, a rebuilder's, else its class name.
Ref<System::String> ElementText(ICanvasElement* element)
{
    // ICanvasElement does not derive from the script object class, so this is a cross cast. It
    // gives null for a null element or one that is no script object, and the text then ends as
    // "null".
    auto* object = dynamic_cast<ScriptRuntime::Object*>(element);
    if (auto* engineObject = dynamic_cast<NuvroEngine::Object*>(object))
        return engineObject->ToString();
    if (auto* rebuilder = dynamic_cast<LayoutRebuilder*>(element))
        return rebuilder->ToString();
    return System::String::New(object != nullptr ? ScriptRuntime::GetObjectClass(object)->FullName() : std::string("null"));
}

void LogRefusal(ICanvasElement* element, const char* what)
{
    Ref<System::String> text = ElementText(element);
    const std::string name = text.Get() != nullptr ? text->ToUtf8() : std::string("null");
    NuvroEngine::Debug::LogError(Ref<ScriptRuntime::Object>(System::String::New(name + what).Get()));
}

// Counts the ancestors: 0 for a root or a null transform, 2 for a grandchild of the root.
int32_t ParentCount(const Ref<NuvroEngine::Transform>& transform)
{
    if (transform == nullptr)
        return 0;
    int32_t count = 0;
    for (Ref<NuvroEngine::Transform> parent = transform->parent(); parent != nullptr; parent = parent->parent())
        ++count;
    return count;
}

// Elements nearer the root of the hierarchy come first.
int32_t SortLayoutList(const CanvasElementEntry& x, const CanvasElementEntry& y)
{
    // Counts are never negative, so the subtraction cannot overflow. A root against a grandchild
    // gives 0 - 2 = -2, which puts the root first.
    return ParentCount(x.element->transform()) - ParentCount(y.element->transform());
}

// The element leaves one queue, told it is complete there, unless that queue is being
// rebuilt; then the refusal is logged.
template<typename Queue>
void LeaveQueue(Queue& queue, bool performing, const CanvasElementEntry& entry, void (ICanvasElement::*complete)())
{
    // Tested before anything else, so a refused element stays queued and is not told it is
    // complete.
    if (performing)
    {
        LogRefusal(entry.element, " cannot leave the rebuild queues while they are being rebuilt.");
        return;
    }
    (entry.element->*complete)();
    queue.Remove(entry);
}

// Every element of the rebuilt queue is told it is complete, then the queue empties.
template<typename Queue>
void CompleteAll(Queue& queue, void (ICanvasElement::*complete)())
{
    for (int32_t i = 0; i < queue.Count(); ++i)
    {
        // A copy, not a reference: it keeps the script object alive and stays valid if the
        // callback changes the queue.
        const CanvasElementEntry entry = queue[i];
        (entry.element->*complete)();
    }
    queue.Clear();
}
} // namespace

CanvasUpdateRegistry& CanvasUpdateRegistry::instance()
{
    if (s_Instance == nullptr)
    {
        s_Instance = new CanvasUpdateRegistry();
        // Subscribed only when the instance is made, so PerformUpdate runs once for each
        // announcement.
        NuvroEngine::Canvas::add_willRenderCanvases(NuvroEngine::Canvas::WillRenderCanvases(&CanvasUpdateRegistry::PerformUpdate));
    }
    return *s_Instance;
}

void CanvasUpdateRegistry::ResetForTests()
{
    if (s_Instance == nullptr)
        return;
    // Unsubscribed first, because a later callback into PerformUpdate would call instance() and
    // make a new registry.
    NuvroEngine::Canvas::remove_willRenderCanvases(NuvroEngine::Canvas::WillRenderCanvases(&CanvasUpdateRegistry::PerformUpdate));
    delete s_Instance;
    s_Instance = nullptr;
}

CanvasElementEntry CanvasUpdateRegistry::EntryOf(ICanvasElement* element)
{
    // Raised before the element is dereferenced. Both register calls and UnregisterForRebuild
    // build their entries here.
    if (element == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentNullException", "Value cannot be null.\nParameter name: key");
    return CanvasElementEntry{Ref<ScriptRuntime::Object>(element->QueueObject()), element};
}

bool CanvasUpdateRegistry::TryRegisterForLayoutRebuild(ICanvasElement* element)
{
    // Accepted even during the layout pass. An element queued during the Layout stage still gets
    // Layout and PostLayout, but has missed Prelayout.
    return instance().m_LayoutRebuildQueue.AddUnique(EntryOf(element));
}

bool CanvasUpdateRegistry::TryRegisterForGraphicRebuild(ICanvasElement* element)
{
    CanvasUpdateRegistry& registry = instance();
    // Tested before the entry is built, so a null element is logged as "null" during the graphic
    // pass but raises an exception at other times.
    if (registry.m_PerformingGraphicUpdate)
    {
        LogRefusal(element, " cannot be queued for a graphic rebuild while graphics are being rebuilt.");
        return false;
    }
    return registry.m_GraphicRebuildQueue.AddUnique(EntryOf(element));
}

void CanvasUpdateRegistry::UnregisterForRebuild(ICanvasElement* element)
{
    CanvasUpdateRegistry& registry = instance();
    // One entry serves both queues and holds the script object throughout, so leaving the first
    // queue cannot free the element before the second is handled. Each half checks its own flag:
    // during layout, the element can still leave the graphic queue.
    const CanvasElementEntry entry = EntryOf(element);
    LeaveQueue(registry.m_LayoutRebuildQueue, registry.m_PerformingLayout, entry, &ICanvasElement::LayoutComplete);
    LeaveQueue(registry.m_GraphicRebuildQueue, registry.m_PerformingGraphicUpdate, entry, &ICanvasElement::GraphicUpdateComplete);
}

// An element that is an engine object must still exist; the entry's object tells, by its
// class, whether it is one.
bool CanvasUpdateRegistry::ObjectValidForUpdate(const CanvasElementEntry& entry)
{
    if (entry.element == nullptr)
        return false;
    ScriptRuntime::Object* object = entry.object.Get();
    // The class flag is what makes the static cast below valid. Elements without a script object,
    // or with one of another kind such as a plain script class, count as valid.
    if (object != nullptr && (ScriptRuntime::GetObjectClass(object)->kind & ScriptRuntime::kKindEngineObjectWrapper) != 0)
        return NuvroEngine::Object::op_Implicit(static_cast<NuvroEngine::Object*>(object));
    return true;
}

// Downwards, so that the last entry a removal moves into the hole has been looked at.
void CanvasUpdateRegistry::CleanInvalidItems(Queue& queue, void (ICanvasElement::*complete)())
{
    // With three entries, removing index 1 moves entry 2 there; it has already been checked, and
    // the walk goes on at index 0.
    for (int32_t i = queue.Count() - 1; i >= 0; --i)
    {
        ICanvasElement* element = queue[i].element;
        if (element == nullptr)
        {
            queue.RemoveAt(i);
            continue;
        }
        if (element->IsDestroyed())
        {
            // The queue may hold the last reference, so this copy keeps the element alive for the
            // completion call after its removal.
            const CanvasElementEntry held = queue[i];
            queue.RemoveAt(i);
            (element->*complete)();
        }
    }
}

// The count is read again on every step, so elements queued meanwhile are rebuilt too.
void CanvasUpdateRegistry::RebuildAll(Queue& queue, CanvasUpdate phase)
{
    for (int32_t i = 0; i < queue.Count(); ++i)
    {
        // Rebuild may queue more elements and so move the queue's storage; the copy stays valid
        // and holds the object.
        const CanvasElementEntry entry = queue[i];
        if (!ObjectValidForUpdate(entry))
            continue;
        // Caught for each element so the walk goes on. An exception leaving here would also skip
        // the line that lowers the pass's flag, and later removals would be refused.
        try
        {
            entry.element->Rebuild(phase);
        }
        catch (const ScriptRuntime::ScriptException& exception)
        {
            Ref<NuvroEngine::Transform> context = entry.element->transform();
            NuvroEngine::Debug::LogException(Ref<System::Exception>(static_cast<System::Exception*>(exception.GetException())),
                                             Ref<NuvroEngine::Object>(context.Get()));
        }
    }
}

void CanvasUpdateRegistry::PerformUpdate()
{
    CanvasUpdateRegistry& registry = instance();
    NuvroEngine::UISystemProfilerApi::BeginSample(NuvroEngine::UISystemProfilerApi::SampleType::Layout);
    // Both queues are cleaned before either flag is raised, so completion callbacks made here may
    // still register and unregister elements.
    CleanInvalidItems(registry.m_LayoutRebuildQueue, &ICanvasElement::LayoutComplete);
    CleanInvalidItems(registry.m_GraphicRebuildQueue, &ICanvasElement::GraphicUpdateComplete);

    registry.m_PerformingLayout = true;
    // Sorted once, ahead of all three stages, so parents are rebuilt before their children in
    // each.
    registry.m_LayoutRebuildQueue.Sort(&SortLayoutList);
    for (CanvasUpdate phase : {CanvasUpdate::Prelayout, CanvasUpdate::Layout, CanvasUpdate::PostLayout})
        RebuildAll(registry.m_LayoutRebuildQueue, phase);
    // The flag is still up during these callbacks, so an element cannot leave the layout queue
    // from its own LayoutComplete.
    CompleteAll(registry.m_LayoutRebuildQueue, &ICanvasElement::LayoutComplete);
    registry.m_PerformingLayout = false;

    // Clipping runs after layout has settled the rectangles and before the graphic flag is raised,
    // so graphics it dirties can still be queued and are rebuilt in this same update.
    ClipperRegistry::instance().Cull();

    // From here until the flag is lowered, graphic registrations are refused. Layout registrations
    // are still accepted, but wait for the next update.
    registry.m_PerformingGraphicUpdate = true;
    for (CanvasUpdate phase : {CanvasUpdate::PreRender, CanvasUpdate::LatePreRender})
        RebuildAll(registry.m_GraphicRebuildQueue, phase);
    CompleteAll(registry.m_GraphicRebuildQueue, &ICanvasElement::GraphicUpdateComplete);
    registry.m_PerformingGraphicUpdate = false;
    // Closes the sample opened at the top, which therefore spans clipping and the graphic pass as
    // well as layout.
    NuvroEngine::UISystemProfilerApi::EndSample(NuvroEngine::UISystemProfilerApi::SampleType::Layout);
}
} // namespace NuvroEngine::UI

// Describes the interface to the script runtime by the names scripts use, with the transform as a
// property getter. The queue hash, equality and object hooks are not listed, so they stay native
// only.
NUVRO_SCRIPT_INTERFACE(NuvroEngine::UI::ICanvasElement, "NuvroEngine.UI.dll", "NuvroEngine.UI", "ICanvasElement")
{
    c.AbstractMethod<void, NuvroEngine::UI::CanvasUpdate>("Rebuild");
    c.AbstractMethod<ScriptRuntime::Ref<NuvroEngine::Transform>>("get_transform");
    c.AbstractMethod<void>("LayoutComplete");
    c.AbstractMethod<void>("GraphicUpdateComplete");
    c.AbstractMethod<bool>("IsDestroyed");
}
