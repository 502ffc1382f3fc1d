/*
 * Does two separate jobs. The toggle group's change event, hooked from OnEnable to OnDisable, runs
 * OnToggleChanged, which turns the selected toggle's object name into a number, stores it in
 * CurrentTab and passes it to the TabChanged handlers. LateUpdate, apart from that, keeps the
 * object level with Target along x across two cameras.
 */
#include "Game/Map/Hud/TabSelector.h"

#include <string>

#include "Game/Core/Ui/GameCamera.h"
#include "Game/Figures/Hub/LoadoutHubScreen.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

void TabSelector::OnToggleChanged(Sprite2DToolkit::ToggleGroupComponent& group)
{
    // No selected toggle and an unlisted name both leave this value, 4, which is also the number
    // of "OptionsTab"; "TeamTab", at index 2, gives 5.
    int32_t tab = kOtherTab;
    if (Ref<Sprite2DToolkit::ToggleButtonComponent> selected = group.SelectedToggle(); NuvroEngine::Object::op_Implicit(selected.Get()))
    {
        const std::string name = System::String::Utf8Of(selected->gameObject()->name());
        for (int32_t i = 0; i < kTabCount; ++i)
            if (name == kTabNames[i])
                tab = kTabNumbers[i];
    }
    // CurrentTab starts at 4, so a first choice of the options tab raises no event.
    if (tab == CurrentTab)
        return;
    // Stored before the event, so a handler that reads get_CurrentTab sees the new tab.
    CurrentTab = tab;
    m_TabChanged.Invoke(tab);
}

void TabSelector::OnEnable()
{
    // The hook holds this component by a plain pointer, so OnDisable must remove it; the zero
    // check keeps it from being added twice.
    if (ToggleGroup != nullptr && GroupHook == 0)
        GroupHook = ToggleGroup->OnChange.Add([this](Sprite2DToolkit::ToggleGroupComponent& group) { OnToggleChanged(group); });
}

void TabSelector::OnDisable()
{
    if (ToggleGroup != nullptr && GroupHook != 0)
        ToggleGroup->OnChange.Remove(GroupHook);
    GroupHook = 0;
}

void TabSelector::LateUpdate()
{
    Ref<Game::Collection::LoadoutHubScreen> hub = Game::Collection::LoadoutHubScreen::get_Instance();
    Ref<Game::Core::GameCamera> game = Game::Core::GameCamera::Instance();
    if (Target == nullptr || hub == nullptr || hub->UiCamera == nullptr || game == nullptr)
        return;
    const NuvroEngine::Vector3 followed = Game::Core::GameCamera::ConvertPosition(hub->UiCamera->ViewCamera(), game->Camera(), Target->position());
    NuvroEngine::Vector3 place = transform()->position();
    // Only x is taken over; y and z stay as they were.
    place.x = followed.x;
    transform()->set_position(place);
}
} // namespace Game::Map

namespace
{
void TraverseTabSelector(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // m_TabChanged isn't registered as a field, so its references are visited here.
    static_cast<Game::Map::TabSelector*>(object)->m_TabChanged.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Map::TabSelector, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "TabSelector")
{
    using Game::Map::TabSelector;
    c.Traverse(&TraverseTabSelector);
    c.Field("ToggleGroup", &TabSelector::ToggleGroup);
    c.Field("Target", &TabSelector::Target);
    c.Field("CurrentTab", &TabSelector::CurrentTab);
    c.Field("GroupHook", &TabSelector::GroupHook, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("get_CurrentTab", &TabSelector::get_CurrentTab);
    c.Method("OnEnable", &TabSelector::OnEnable);
    c.Method("OnDisable", &TabSelector::OnDisable);
    c.Method("OnDestroy", &TabSelector::OnDestroy);
    c.Method("LateUpdate", &TabSelector::LateUpdate);
}
