#pragma once
// Turns the selected toggle of a toolkit toggle group into a tab number and raises
// TabChanged when the number changes: the toggle's object name is one of six fixed names
// (tabs 1, 2, 5, 3, 0 and 4 in the order of kTabNames), any other name is tab 4. Every
// frame the selector follows Target along x: the target's place as the loadout hub
// screen's camera shows it, taken to the game camera's world at the same screen point.

#include <cstdint>

#include "Game/Map/MapEvent.h"
#include "Game/Toolkits/Sprite2D/ToggleGroupComponent.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
class TabSelector : public NuvroEngine::NovaBehaviour
{
public:
    using TabHandler = MapEvent<int32_t>::Handler;

    static constexpr int32_t kTabCount = 6;
    static constexpr const char* kTabNames[kTabCount] = {"FiguresTab", "ItemsTab", "TeamTab", "ShopTab", "MapTab", "OptionsTab"};
    static constexpr int32_t kTabNumbers[kTabCount] = {1, 2, 5, 3, 0, 4};
    static constexpr int32_t kOtherTab = 4;

    void ctor() { CurrentTab = kOtherTab; }

    void add_TabChanged(const TabHandler& handler) { m_TabChanged.Add(handler); }
    void remove_TabChanged(const TabHandler& handler) { m_TabChanged.Remove(handler); }
    int32_t get_CurrentTab() const { return CurrentTab; }
    // The tab of the group's selected toggle; nothing when it is the current one.
    void OnToggleChanged(Sprite2DToolkit::ToggleGroupComponent& group);

    void OnEnable();
    void OnDisable();
    void OnDestroy() { m_TabChanged.Clear(); }
    void LateUpdate();

    MapEvent<int32_t> m_TabChanged;
    ScriptRuntime::Ref<Sprite2DToolkit::ToggleGroupComponent> ToggleGroup;
    ScriptRuntime::Ref<NuvroEngine::Transform> Target;
    int32_t CurrentTab;
    // The hold on OnToggleChanged in the group's change event; 0 for none.
    int32_t GroupHook;
};
} // namespace Game::Map
