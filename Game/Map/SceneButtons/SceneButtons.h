#pragma once
// Buttons placed on scene objects that change the scene by themselves. The tower entry
// button opens the tower screen at its location: the special location through the map's
// own tower path (every conversation marked played, progress entry 37 made, the tower
// screen told where it opens), any other through the scene context. The return and
// retry pair leaves a screen back to the district map, or plays the scene again (after
// an online battle, the retry goes to the settings' map scene instead).

#include <cstdint>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Tower/TowerScreenEntry.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class TowerEntryButton : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kSpecialLocationName = "TowerSummit";
    static constexpr int32_t kProgressEntryId = 37;

    void Start();
    // The click handler goes with the button behaviour, so that a click after it is
    // destroyed reaches nothing.
    void OnDestroy();
    void OnTowerButtonClicked();

    ScriptRuntime::Ref<Game::Tower::TowerLocation> location;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> button;
    int m_ClickHandler;
};

class ReturnRetryButtons : public NuvroEngine::NovaBehaviour
{
public:
    void OnEnable();
    void OnDisable();
    void OnReturnClicked();
    void OnRetryClicked();

    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> returnButton;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> retryButton;
    int m_ReturnHandler;
    int m_RetryHandler;
};
} // namespace Game::Map
