#include "ScriptApi/UI/MaskHierarchy.h"

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/UI/Graphic.h"
#include "ScriptApi/UI/Mask.h"
#include "ScriptApi/UI/MaskableGraphic.h"
#include "ScriptApi/UI/ObjectPool.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
Ref<NuvroEngine::Transform> MaskHierarchy::FindStencilRootCanvas(NuvroEngine::Transform* transform)
{
    Ref<System::Collections::Generic::List<Ref<NuvroEngine::Canvas>>> found = ListPool<Ref<NuvroEngine::Canvas>>::Get();
    Ref<System::Collections::Generic::List<Ref<NuvroEngine::Canvas>>> canvases = ListPool<Ref<NuvroEngine::Canvas>>::Get();
    for (Ref<NuvroEngine::Transform> current(transform); current != nullptr; current = current->parent())
    {
        if (!current->gameObject()->activeInHierarchy())
            continue;
        found->Clear();
        current->GetComponents<NuvroEngine::Canvas>(found);
        for (int32_t i = 0; i < found->Count(); ++i)
            canvases->Add((*found.Get())[i]);
    }
    Ref<NuvroEngine::Canvas> root;
    for (int32_t i = 0; i < canvases->Count(); ++i)
    {
        root = (*canvases.Get())[i];
        if (root->overrideSorting())
            break;
    }
    ListPool<Ref<NuvroEngine::Canvas>>::Release(found);
    ListPool<Ref<NuvroEngine::Canvas>>::Release(canvases);
    return root != nullptr ? root->transform() : Ref<NuvroEngine::Transform>();
}

int32_t MaskHierarchy::CountEnclosingMasks(NuvroEngine::Transform* transform, NuvroEngine::Transform* stop)
{
    Ref<NuvroEngine::Transform> start(transform);
    if (start == nullptr || transform == stop)
        return 0;
    Ref<System::Collections::Generic::List<Ref<Mask>>> masks = ListPool<Ref<Mask>>::Get();
    int32_t depth = 0;
    for (Ref<NuvroEngine::Transform> current = start->parent(); current != nullptr; current = current->parent())
    {
        masks->Clear();
        current->GetComponents<Mask>(masks);
        for (int32_t i = 0; i < masks->Count(); ++i)
        {
            Mask* mask = (*masks.Get())[i].Get();
            if (Ref<Mask>(mask) != nullptr && mask->IsMaskActive() && mask->graphic()->IsActive())
            {
                ++depth;
                break;
            }
        }
        if (current.Get() == stop)
            break;
    }
    ListPool<Ref<Mask>>::Release(masks);
    return depth;
}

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
        if (maskable == nullptr || maskable->gameObject().Get() == own.Get())
            continue;
        maskable->RefreshStencilState();
    }
    ListPool<Ref<MaskableGraphic>>::Release(maskables);
}
} // namespace NuvroEngine::UI
