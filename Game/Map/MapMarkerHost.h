#pragma once
// The district map's host of marker panels, installed when the map's library loads: a
// panel's widget is taken from the object pool at the widget prefab's path, at the panel's
// place, hung under the scene's main camera, the controller's map camera (keeping its place), and listed among the scene
// controller's active markers; the overview is the touch camera's. Without a scene
// controller no widget is built.

#include "Game/FrontEnd/Views/MenuPanel.h"

namespace Game::Map
{
class MapMarkerHost : public Game::FrontEnd::MarkerHost
{
public:
    static constexpr const char* kWidgetPath = "Map/MarkerWidget";

    ScriptRuntime::Ref<Game::FrontEnd::MarkerWidget> BuildMarker(Game::FrontEnd::MenuPanel& panel) override;
    bool ShowsOverview() override;
};
} // namespace Game::Map
