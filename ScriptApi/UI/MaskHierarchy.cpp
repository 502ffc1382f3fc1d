/*
 * Answers the hierarchy questions of masking by walking up the parent chain, and passes refreshes
 * down to the elements below a component. Most upward searches gather components with
 * CollectInParents, nearest first, and then pick from that list; CountEnclosingMasks walks the
 * parents itself because it must stop at a given transform. No state is kept between calls:
 * scratch lists are borrowed from ListPool and must go back on each path that took one.
 */
#include "ScriptApi/UI/MaskHierarchy.h"

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/UI/Graphic.h"
#include "ScriptApi/UI/Mask.h"
#include "ScriptApi/UI/MaskableGraphic.h"
#include "ScriptApi/UI/ObjectPool.h"
#include "ScriptApi/UI/RectClippable.h"
#include "ScriptApi/UI/RectMask2D.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
namespace
{
// The element type is already wrapped in Ref, so a List<Canvas> here is borrowed from
// ListPool<Ref<Canvas>>.
template<typename T>
using List = System::Collections::Generic::List<Ref<T>>;

// The T components on the transform and its ancestors, nearest first, skipping objects
// that are not active in the hierarchy.
template<typename T>
void CollectInParents(NuvroEngine::Transform* transform, List<T>* results)
{
    Ref<List<T>> found = ListPool<Ref<T>>::Get();
    for (Ref<NuvroEngine::Transform> current(transform); current != nullptr; current = current->parent())
    {
        // An inactive object is passed over, but the walk goes on to its parents.
        if (!current->gameObject()->activeInHierarchy())
            continue;
        // The scratch list holds one object's components at a time, while results grows over the
        // whole chain. A null transform adds nothing.
        found->Clear();
        current->GetComponents<T>(found);
        for (int32_t i = 0; i < found->Count(); ++i)
            results->Add((*found.Get())[i]);
    }
    ListPool<Ref<T>>::Release(found);
}

// Whether a canvas of the chain, tested from the outermost, lies below the mask and
// overrides sorting: such a canvas draws apart from the mask, which then cannot clip it.
bool SortingCanvasCutsOff(List<NuvroEngine::Canvas>* canvases, NuvroEngine::Transform* maskTransform)
{
    for (int32_t i = canvases->Count() - 1; i >= 0; --i)
    {
        NuvroEngine::Canvas* canvas = (*canvases)[i].Get();
        // A canvas on the mask's own object or above it carries the mask along and does not cut it
        // off. With mask M, child canvas C overriding sorting and an element under C, C is not an
        // ancestor of M, so the answer is true.
        if (!MaskHierarchy::IsSelfOrAncestor(canvas->transform().Get(), maskTransform) && canvas->overrideSorting())
            return true;
    }
    return false;
}
} // namespace

Ref<NuvroEngine::Canvas> MaskHierarchy::FindOutermostCanvas(NuvroEngine::Transform* transform)
{
    Ref<List<NuvroEngine::Canvas>> canvases = ListPool<Ref<NuvroEngine::Canvas>>::Get();
    CollectInParents<NuvroEngine::Canvas>(transform, canvases.Get());
    // The list is nearest first, so the outermost canvas is the last entry. It is copied out
    // before the list returns to the pool.
    Ref<NuvroEngine::Canvas> outermost = canvases->Count() > 0 ? (*canvases.Get())[canvases->Count() - 1] : Ref<NuvroEngine::Canvas>();
    ListPool<Ref<NuvroEngine::Canvas>>::Release(canvases);
    return outermost;
}

Ref<NuvroEngine::Transform> MaskHierarchy::FindStencilRootCanvas(NuvroEngine::Transform* transform)
{
    Ref<List<NuvroEngine::Canvas>> canvases = ListPool<Ref<NuvroEngine::Canvas>>::Get();
    CollectInParents<NuvroEngine::Canvas>(transform, canvases.Get());
    Ref<NuvroEngine::Canvas> root;
    for (int32_t i = 0; i < canvases->Count(); ++i)
    {
        // Overwritten at each step, so without a sorting canvas the loop ends on the outermost
        // one. For inner, middle (sorting) and outer it stops at middle.
        root = (*canvases.Get())[i];
        if (root->overrideSorting())
            break;
    }
    ListPool<Ref<NuvroEngine::Canvas>>::Release(canvases);
    return root != nullptr ? root->transform() : Ref<NuvroEngine::Transform>();
}

int32_t MaskHierarchy::CountEnclosingMasks(NuvroEngine::Transform* transform, NuvroEngine::Transform* stop)
{
    Ref<NuvroEngine::Transform> start(transform);
    // When the transform is itself the stencil root, masks above it belong to another sorting
    // scope and do not count.
    if (start == nullptr || transform == stop)
        return 0;
    Ref<System::Collections::Generic::List<Ref<Mask>>> masks = ListPool<Ref<Mask>>::Get();
    int32_t depth = 0;
    // Starts at the parent, which leaves out masks on the object itself. With a null stop the walk
    // runs to the top.
    for (Ref<NuvroEngine::Transform> current = start->parent(); current != nullptr; current = current->parent())
    {
        masks->Clear();
        current->GetComponents<Mask>(masks);
        for (int32_t i = 0; i < masks->Count(); ++i)
        {
            Mask* mask = (*masks.Get())[i].Get();
            // IsMaskActive has to come first, because it ensures that graphic() is not null for
            // the call after it.
            if (Ref<Mask>(mask) != nullptr && mask->IsMaskActive() && mask->graphic()->IsActive())
            {
                ++depth;
                // An object adds one level however many masks it carries.
                break;
            }
        }
        // Tested after counting, so a mask on the stop transform is included.
        if (current.Get() == stop)
            break;
    }
    ListPool<Ref<Mask>>::Release(masks);
    return depth;
}

// A null on either side gives false; otherwise the child's parents are walked until the ancestor
// turns up or the chain ends.
bool MaskHierarchy::IsSelfOrAncestor(NuvroEngine::Transform* ancestor, NuvroEngine::Transform* child)
{
    if (Ref<NuvroEngine::Transform>(ancestor) == nullptr || Ref<NuvroEngine::Transform>(child) == nullptr)
        return false;
    if (ancestor == child)
        return true;
    for (Ref<NuvroEngine::Transform> current = child->parent(); current != nullptr; current = current->parent())
    {
        if (current.Get() == ancestor)
            return true;
    }
    return false;
}

void MaskHierarchy::NotifyMaskablesBelow(NuvroEngine::Component* component)
{
    Ref<System::Collections::Generic::List<Ref<MaskableGraphic>>> maskables = ListPool<Ref<MaskableGraphic>>::Get();
    Ref<NuvroEngine::GameObject> own = component->gameObject();
    component->GetComponentsInChildren<MaskableGraphic>(false, maskables);
    for (int32_t i = 0; i < maskables->Count(); ++i)
    {
        Ref<MaskableGraphic> maskable = (*maskables.Get())[i];
        // A graphic on the component's own object is left out, since a mask there does not add to
        // that graphic's own depth.
        if (maskable == nullptr || maskable->gameObject().Get() == own.Get())
            continue;
        maskable->RefreshStencilState();
    }
    ListPool<Ref<MaskableGraphic>>::Release(maskables);
}

void MaskHierarchy::NotifyClippablesBelow(NuvroEngine::Component* component)
{
    Ref<List<NuvroEngine::Component>> components = ListPool<Ref<NuvroEngine::Component>>::Get();
    Ref<NuvroEngine::GameObject> own = component->gameObject();
    // IRectClippable is an interface and not a component type, so all components are fetched and
    // the cast below picks out those that implement it.
    component->GetComponentsInChildren<NuvroEngine::Component>(false, components);
    for (int32_t i = 0; i < components->Count(); ++i)
    {
        Ref<NuvroEngine::Component> candidate = (*components.Get())[i];
        if (candidate == nullptr || candidate->gameObject().Get() == own.Get())
            continue;
        if (auto* clippable = dynamic_cast<IRectClippable*>(candidate.Get()))
            clippable->RefreshClipState();
    }
    ListPool<Ref<NuvroEngine::Component>>::Release(components);
}

Ref<RectMask2D> MaskHierarchy::FindClippingRectMask(IRectClippable* clippable)
{
    Ref<NuvroEngine::Transform> own(clippable->rectTransform());
    Ref<NuvroEngine::GameObject> ownObject = clippable->gameObject();
    Ref<List<RectMask2D>> masks = ListPool<Ref<RectMask2D>>::Get();
    CollectInParents<RectMask2D>(own.Get(), masks.Get());
    Ref<RectMask2D> chosen;
    // Nearest first, so the loop ends at the first usable mask.
    for (int32_t i = 0; i < masks->Count() && chosen == nullptr; ++i)
    {
        Ref<RectMask2D> mask = (*masks.Get())[i];
        if (mask != nullptr && mask->gameObject().Get() != ownObject.Get() && mask->IsActive())
            chosen = mask;
    }
    ListPool<Ref<RectMask2D>>::Release(masks);
    if (chosen == nullptr)
        return chosen;

    Ref<List<NuvroEngine::Canvas>> canvases = ListPool<Ref<NuvroEngine::Canvas>>::Get();
    CollectInParents<NuvroEngine::Canvas>(own.Get(), canvases.Get());
    // No mask farther up is tried: a canvas below the nearest mask is also below the masks above
    // it and cuts them off too.
    if (SortingCanvasCutsOff(canvases.Get(), chosen->transform().Get()))
        chosen = nullptr;
    ListPool<Ref<NuvroEngine::Canvas>>::Release(canvases);
    return chosen;
}

void MaskHierarchy::CollectEnclosingRectMasks(RectMask2D* mask, List<RectMask2D>* results)
{
    // Whatever the caller's list held before is dropped.
    results->Clear();
    Ref<NuvroEngine::Transform> start = mask->transform();
    Ref<List<RectMask2D>> masks = ListPool<Ref<RectMask2D>>::Get();
    Ref<List<NuvroEngine::Canvas>> canvases = ListPool<Ref<NuvroEngine::Canvas>>::Get();
    // Starts on the mask's own transform, so the mask itself is in the result while it is active.
    CollectInParents<RectMask2D>(start.Get(), masks.Get());
    CollectInParents<NuvroEngine::Canvas>(start.Get(), canvases.Get());
    // Walks backwards to turn the nearest-first list into outermost first.
    for (int32_t i = masks->Count() - 1; i >= 0; --i)
    {
        Ref<RectMask2D> candidate = (*masks.Get())[i];
        if (candidate == nullptr || !candidate->IsActive())
            continue;
        // Goes on instead of stopping, because masks nearer than the sorting canvas still apply.
        // With outer mask, sorting canvas and inner mask, only the outer one is dropped.
        if (SortingCanvasCutsOff(canvases.Get(), candidate->transform().Get()))
            continue;
        results->Add(candidate);
    }
    ListPool<Ref<RectMask2D>>::Release(masks);
    ListPool<Ref<NuvroEngine::Canvas>>::Release(canvases);
}
} // namespace NuvroEngine::UI
