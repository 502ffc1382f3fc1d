/*
 * Keeps one toggle dot per page in two lists, the dots of the row and a pool of inactive ones, and
 * moves dots between the ends of the lists as the page count changes. Awake finds the toggle group
 * and fills the pool; set_PageCount then works through Rebuild, which fetches and places the dots
 * wanted, pools the surplus and hands the row to the group. The lists and the group agree again
 * only once GiveDotsToGroup has run.
 */
#include "Game/Figures/Hub/PageIndicator.h"

#include "Game/Core/Helpers/GameUtils.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Collection
{
using ScriptRuntime::Ref;

void PageIndicator::ctor()
{
    DotSpacing = 25.0f;
    PrewarmCount = 2;
    // Awake and Rebuild use both lists without a null check, so they must exist from here on.
    DotPool = ScriptRuntime::New<DotList>();
    ActiveDots = ScriptRuntime::New<DotList>();
}

void PageIndicator::Awake()
{
    if (ToggleGroup == nullptr)
        ToggleGroup = GetComponent<Sprite2DToolkit::ToggleGroupComponent>();
    for (int32_t i = 0; i < PrewarmCount; ++i)
    {
        DotRef dot = CreateDot();
        // Without a prefab no later dot can be made either, so the loop ends.
        if (dot == nullptr)
            break;
        dot->gameObject()->SetActive(false);
        DotPool->Add(dot);
    }
}

PageIndicator::DotRef PageIndicator::CreateDot()
{
    if (DotPrefab == nullptr)
        return nullptr;
    DotRef dot = NuvroEngine::Object::Instantiate(DotPrefab);
    Ref<NuvroEngine::Transform> dotTransform = dot->transform();
    dotTransform->SetParent(transform(), false);
    // The prefab's own offset is dropped; Rebuild later changes only x.
    dotTransform->set_localPosition({0.0f, 0.0f, 0.0f});
    dotTransform->set_localScale({1.0f, 1.0f, 1.0f});
    Game::Core::GameUtils::SetLayerRecursively(dot->gameObject(), gameObject()->layer());
    return dot;
}

void PageIndicator::set_PageCount(int32_t count)
{
    // A new DotSpacing alone does not move the row here; that takes a call to Rebuild.
    if (count == PageCount)
        return;
    PageCount = count;
    Rebuild();
}

void PageIndicator::Rebuild()
{
    if (PageCount > 0)
    {
        // Three dots at spacing 25 start at 25 * 2 * -0.5 = -25 and go on to 0 and 25.
        float x = DotSpacing * static_cast<float>(PageCount - 1) * -0.5f;
        for (int32_t i = 0; i < PageCount; ++i)
        {
            // Dots already in the row are reused in place; one is fetched only when i reaches the
            // end of the list.
            if (ActiveDots->Count() == i)
            {
                DotRef dot;
                if (DotPool->Count() > 0)
                {
                    dot = (*DotPool)[DotPool->Count() - 1];
                    DotPool->RemoveAt(DotPool->Count() - 1);
                }
                else
                {
                    dot = CreateDot();
                }
                if (dot == nullptr)
                    break;
                dot->gameObject()->SetActive(true);
                ActiveDots->Add(dot);
            }
            Ref<NuvroEngine::Transform> dotTransform = (*ActiveDots)[i]->transform();
            NuvroEngine::Vector3 position = dotTransform->localPosition();
            position.x = x;
            dotTransform->set_localPosition(position);
            x += DotSpacing;
        }
    }
    // Surplus leaves from the end, so the first dots stay the same objects. The second check ends
    // the loop on an empty list when PageCount is negative.
    while (ActiveDots->Count() > PageCount && ActiveDots->Count() > 0)
    {
        DotRef dot = (*ActiveDots)[ActiveDots->Count() - 1];
        ActiveDots->RemoveAt(ActiveDots->Count() - 1);
        dot->gameObject()->SetActive(false);
        DotPool->Add(dot);
    }
    GiveDotsToGroup();
}

void PageIndicator::GiveDotsToGroup()
{
    if (ToggleGroup == nullptr)
        return;
    // The group hears its toggles only while enabled, so it lets go of the old set before
    // the new one replaces it and takes the new one up again.
    const bool listening = ToggleGroup->isActiveAndEnabled();
    if (listening)
        ToggleGroup->OnDisable();
    // With no dots the group gets an empty array, not null.
    auto toggles = ScriptRuntime::NewArray<DotRef>(ActiveDots->Count());
    for (int32_t i = 0; i < ActiveDots->Count(); ++i)
        (*toggles)[i] = (*ActiveDots)[i];
    ToggleGroup->m_Toggles = toggles;
    if (listening)
        ToggleGroup->OnEnable();
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::PageIndicator, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "PageIndicator")
{
    using Game::Collection::PageIndicator;
    c.Field("ToggleGroup", &PageIndicator::ToggleGroup);
    c.Field("DotPrefab", &PageIndicator::DotPrefab);
    c.Field("DotSpacing", &PageIndicator::DotSpacing);
    c.Field("PrewarmCount", &PageIndicator::PrewarmCount);
    c.Field("DotPool", &PageIndicator::DotPool);
    c.Field("ActiveDots", &PageIndicator::ActiveDots);
    c.Field("PageCount", &PageIndicator::PageCount);
    c.Method("ctor", &PageIndicator::ctor);
    c.Method("Awake", &PageIndicator::Awake);
    c.Method("get_PageCount", &PageIndicator::get_PageCount);
    c.Method("set_PageCount", &PageIndicator::set_PageCount);
    c.Method("Rebuild", &PageIndicator::Rebuild);
}
