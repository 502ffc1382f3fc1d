/*
 * Recomputes the sizes and positions of UI rects below a root, either at once or when the canvas
 * update reaches its layout stage. A mark climbs from the changed rect to a root, fills a pooled
 * rebuilder with that root and offers it to LayoutRebuildRequests; a refused one returns to the
 * pool immediately, an accepted one when LayoutComplete runs. Rebuild then walks the tree four
 * times, sizing and placing horizontally before doing the same vertically. The pool and the flag
 * for the reapply handler are shared static state, and a rebuilder must be initialized before it
 * is registered, because the queue tells rebuilders apart by the cached hash.
 */
#include "ScriptApi/UI/LayoutRebuilder.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/UI/LayoutInterfaces.h"
#include "ScriptApi/UI/LayoutRebuildRequests.h"

namespace NuvroEngine::UI
{
namespace
{
using LayoutComponentList = System::Collections::Generic::List<Ref<NuvroEngine::Component>>;

// Goes through the engine's own conversion rather than a pointer comparison, so a destroyed object
// counts as missing as well as a null one.
bool Exists(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

// A transform that is not a rect transform counts as missing.
NuvroEngine::RectTransform* AsRect(const Ref<NuvroEngine::Transform>& transform)
{
    return dynamic_cast<NuvroEngine::RectTransform*>(transform.Get());
}

// A behaviour that is not active and enabled does not count.
bool Counts(NuvroEngine::Component* component)
{
    // A component that is no behaviour has no enabled state to ask for, so it counts.
    auto* behaviour = dynamic_cast<NuvroEngine::Behaviour*>(component);
    return behaviour == nullptr || behaviour->isActiveAndEnabled();
}

// The rect's components that take role I and count, in component order, in a pooled
// list the caller gives back.
template<typename I>
Ref<LayoutComponentList> Fetch(NuvroEngine::RectTransform* rect)
{
    Ref<LayoutComponentList> components = ListPool<Ref<NuvroEngine::Component>>::Get();
    rect->GetComponents<NuvroEngine::Component>(components);
    // Runs backwards because RemoveAt shifts the later entries down; those have been checked
    // already, so none is skipped.
    for (int32_t i = components->Count() - 1; i >= 0; --i)
    {
        NuvroEngine::Component* component = (*components.Get())[i].Get();
        if (dynamic_cast<I*>(component) == nullptr || !Counts(component))
            components->RemoveAt(i);
    }
    return components;
}

// Whether an enabled behaviour on the rect takes role I.
template<typename I>
bool HasEnabledBehaviour(NuvroEngine::RectTransform* rect)
{
    Ref<LayoutComponentList> components = Fetch<I>(rect);
    bool found = false;
    for (int32_t i = 0; i < components->Count() && !found; ++i)
        found = dynamic_cast<NuvroEngine::Behaviour*>((*components.Get())[i].Get()) != nullptr;
    ListPool<Ref<NuvroEngine::Component>>::Release(components);
    return found;
}

// Whether any component on the rect, enabled or not, takes role I.
template<typename I>
bool HasAny(NuvroEngine::RectTransform* rect)
{
    // Reads the unfiltered component list instead of calling Fetch, which would drop the disabled
    // ones this question is about.
    Ref<LayoutComponentList> components = ListPool<Ref<NuvroEngine::Component>>::Get();
    rect->GetComponents<NuvroEngine::Component>(components);
    bool found = false;
    for (int32_t i = 0; i < components->Count() && !found; ++i)
        found = dynamic_cast<I*>((*components.Get())[i].Get()) != nullptr;
    ListPool<Ref<NuvroEngine::Component>>::Release(components);
    return found;
}

// Sizes: the children's subtrees first, then the rect's own elements.
void PerformLayoutCalculation(NuvroEngine::RectTransform* rect, void (ILayoutElement::*operation)())
{
    if (!Exists(rect))
        return;
    Ref<LayoutComponentList> components = Fetch<ILayoutElement>(rect);
    // A group that is present but disabled still lets the walk reach the children, although its
    // own element is not in the list and is not called.
    if (components->Count() > 0 || HasAny<ILayoutGroup>(rect))
    {
        // Children come first so that an element can build its size from results its children have
        // already computed. A child that is not a rect transform arrives as null and returns at
        // the check above.
        const int32_t children = rect->childCount();
        for (int32_t i = 0; i < children; ++i)
            PerformLayoutCalculation(AsRect(rect->GetChild(i)), operation);
        for (int32_t i = 0; i < components->Count(); ++i)
            (dynamic_cast<ILayoutElement*>((*components.Get())[i].Get())->*operation)();
    }
    ListPool<Ref<NuvroEngine::Component>>::Release(components);
}

// Placement: the rect's self controllers, then its other controllers, then the children.
void PerformLayoutControl(NuvroEngine::RectTransform* rect, void (ILayoutController::*operation)())
{
    if (!Exists(rect))
        return;
    Ref<LayoutComponentList> components = Fetch<ILayoutController>(rect);
    // Stricter than the size walk: with no counting controller here the whole subtree is left
    // alone, even if a disabled group sits on the rect.
    if (components->Count() > 0)
    {
        // Two passes over the same list, self controllers in the first. With a group added before
        // a fitter on one rect, the fitter is still called first; within a pass component order
        // holds.
        for (bool self : {true, false})
            for (int32_t i = 0; i < components->Count(); ++i)
            {
                NuvroEngine::Component* component = (*components.Get())[i].Get();
                if ((dynamic_cast<ILayoutSelfController*>(component) != nullptr) == self)
                    (dynamic_cast<ILayoutController*>(component)->*operation)();
            }
        const int32_t children = rect->childCount();
        for (int32_t i = 0; i < children; ++i)
            PerformLayoutControl(AsRect(rect->GetChild(i)), operation);
    }
    ListPool<Ref<NuvroEngine::Component>>::Release(components);
}

// Kept apart from the pool because the pool object lives on after ResetForTests, while the handler
// has to be added again afterwards.
bool s_ReapplyHandlerAdded = false;
} // namespace

ObjectPool<LayoutRebuilder>& LayoutRebuilder::Pool()
{
    // Clear is the pool's release callback, so a rebuilder lying idle holds neither a root nor a
    // hash.
    static ObjectPool<LayoutRebuilder> pool(nullptr, &LayoutRebuilder::Clear);
    if (!s_ReapplyHandlerAdded)
    {
        s_ReapplyHandlerAdded = true;
        NuvroEngine::RectTransform::add_reapplyDrivenProperties(NuvroEngine::RectTransform::ReapplyDrivenProperties(&LayoutRebuilder::ReapplyDrivenProperties));
    }
    return pool;
}

void LayoutRebuilder::ResetForTests()
{
    Pool().Reset();
    s_ReapplyHandlerAdded = false;
}

void LayoutRebuilder::Clear(Ref<LayoutRebuilder> rebuilder)
{
    rebuilder->m_ToRebuild = nullptr;
    rebuilder->m_CachedHashCode = 0;
}

void LayoutRebuilder::ReapplyDrivenProperties(Ref<NuvroEngine::RectTransform> driven)
{
    MarkLayoutForRebuild(driven.Get());
}

// Dereferences the controller, so callers check that it exists first. The hash is stored so that
// later comparisons need not touch the root, which may be destroyed while the rebuilder is queued.
void LayoutRebuilder::Initialize(Ref<NuvroEngine::RectTransform> controller)
{
    m_ToRebuild = std::move(controller);
    m_CachedHashCode = m_ToRebuild->GetHashCode();
}

bool LayoutRebuilder::Equals(ScriptRuntime::Object* other) const
{
    if (auto* rebuilder = dynamic_cast<LayoutRebuilder*>(other))
        return rebuilder->m_CachedHashCode == m_CachedHashCode;
    // A rebuilder also equals its own root transform, since both give the same hash.
    if (auto* object = dynamic_cast<NuvroEngine::Object*>(other))
        return object->GetHashCode() == m_CachedHashCode;
    return false;
}

bool LayoutRebuilder::QueueEquals(ICanvasElement* other)
{
    auto* rebuilder = dynamic_cast<LayoutRebuilder*>(other);
    return rebuilder != nullptr && rebuilder->m_CachedHashCode == m_CachedHashCode;
}

Ref<NuvroEngine::Transform> LayoutRebuilder::transform()
{
    return Ref<NuvroEngine::Transform>(m_ToRebuild.Get());
}

Ref<System::String> LayoutRebuilder::ToString()
{
    std::string text = "(Layout Rebuilder for) ";
    // Tests the reference only, so "null" appears for a rebuilder that holds no root, such as a
    // released one. A root whose text is null adds nothing after the prefix.
    if (m_ToRebuild.Get() == nullptr)
        text += "null";
    else if (Ref<System::String> root = m_ToRebuild->ToString(); root.Get() != nullptr)
        text += root->ToUtf8();
    return System::String::New(text);
}

bool LayoutRebuilder::IsDestroyed()
{
    return !Exists(m_ToRebuild.Get());
}

void LayoutRebuilder::MarkLayoutForRebuild(NuvroEngine::RectTransform* rect)
{
    if (!Exists(rect) || !Exists(rect->gameObject().Get()))
        return;
    // Called for its side effect: the reapply handler gets added even when this mark ends up
    // queuing nothing.
    Pool();
    Ref<NuvroEngine::RectTransform> layoutRoot(rect);
    Ref<NuvroEngine::RectTransform> parent(AsRect(rect->parent()));
    bool validLayoutGroup = true;
    while (validLayoutGroup && Exists(parent.Get()) && Exists(parent->gameObject().Get()))
    {
        // The climb ends at the first parent without an enabled group, so a group further up is
        // not found across such a gap.
        validLayoutGroup = HasEnabledBehaviour<ILayoutGroup>(parent.Get());
        if (validLayoutGroup)
        {
            layoutRoot = parent;
            parent = Ref<NuvroEngine::RectTransform>(AsRect(parent->parent()));
        }
    }
    // The root equals the rect only if the climb never moved. A root reached by climbing needs no
    // such test, as it was accepted for its enabled group.
    if (layoutRoot.Get() == rect && !HasEnabledBehaviour<ILayoutController>(rect))
        return;
    MarkLayoutRootForRebuild(std::move(layoutRoot));
}

void LayoutRebuilder::MarkLayoutRootForRebuild(Ref<NuvroEngine::RectTransform> controller)
{
    if (!Exists(controller.Get()))
        return;
    // From here the rebuilder is either held by the queue until LayoutComplete or released below;
    // no path may do both.
    Ref<LayoutRebuilder> rebuilder = Pool().Get();
    rebuilder->Initialize(std::move(controller));
    // Refused when a rebuilder of the same root is queued already.
    if (!LayoutRebuildRequests::Current().TryRegisterForLayoutRebuild(rebuilder.Get()))
        Pool().Release(rebuilder);
}

// Starts at exactly the given rect without climbing to an enclosing group, and does not touch the
// queue. It releases the rebuilder itself because no canvas update will call LayoutComplete for
// it.
void LayoutRebuilder::ForceRebuildLayoutImmediate(NuvroEngine::RectTransform* layoutRoot)
{
    if (!Exists(layoutRoot))
        return;
    Ref<LayoutRebuilder> rebuilder = Pool().Get();
    rebuilder->Initialize(Ref<NuvroEngine::RectTransform>(layoutRoot));
    rebuilder->Rebuild(CanvasUpdate::Layout);
    Pool().Release(rebuilder);
}

void LayoutRebuilder::Rebuild(CanvasUpdate executing)
{
    if (executing != CanvasUpdate::Layout)
        return;
    // The order of the four passes matters: widths are placed before the vertical calculation
    // starts, so a height that depends on a width can read the new one.
    NuvroEngine::RectTransform* root = m_ToRebuild.Get();
    PerformLayoutCalculation(root, &ILayoutElement::CalculateLayoutInputHorizontal);
    PerformLayoutControl(root, &ILayoutController::SetLayoutHorizontal);
    PerformLayoutCalculation(root, &ILayoutElement::CalculateLayoutInputVertical);
    PerformLayoutControl(root, &ILayoutController::SetLayoutVertical);
}

void LayoutRebuilder::LayoutComplete()
{
    // Releasing clears the root and the hash, so the queue must be finished with both before it
    // makes this call.
    Pool().Release(Ref<LayoutRebuilder>(this));
}
} // namespace NuvroEngine::UI

NUVRO_SCRIPT_CLASS(NuvroEngine::UI::LayoutRebuilder, ScriptRuntime::Object, "NuvroEngine.UI.dll", "NuvroEngine.UI", "LayoutRebuilder")
{
    using NuvroEngine::UI::LayoutRebuilder;
    c.Field("m_ToRebuild", &LayoutRebuilder::m_ToRebuild, ScriptRuntime::kFieldPrivate);
    c.Field("m_CachedHashCode", &LayoutRebuilder::m_CachedHashCode, ScriptRuntime::kFieldPrivate);
    c.Implements<NuvroEngine::UI::ICanvasElement>();
    c.Method("Rebuild", &LayoutRebuilder::Rebuild).Virtual();
    c.Method("LayoutComplete", &LayoutRebuilder::LayoutComplete).Virtual();
    c.Method("GraphicUpdateComplete", &LayoutRebuilder::GraphicUpdateComplete).Virtual();
    c.Method("IsDestroyed", &LayoutRebuilder::IsDestroyed).Virtual();
    c.Method("get_transform", &LayoutRebuilder::transform).Virtual();
    c.Method("ToString", &LayoutRebuilder::ToString);
}
