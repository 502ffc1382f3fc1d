/*
 * Builds the marker widget for a front-end panel from a pooled object and tells the front end
 * whether the map is in overview. A static installer hands over the single host during static
 * initialization, and panels then reach it through MarkerHost::Installed(). Both methods look up
 * GameContext on each call and keep nothing between calls.
 */
#include "Game/Map/MapMarkerHost.h"

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Map/Camera/TouchCameraController.h"
#include "Game/Map/GameContext.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
MapMarkerHost s_MarkerHost;

// Declared after s_MarkerHost so that the host is constructed before its address is handed out.
struct MapMarkerHostInstaller
{
    MapMarkerHostInstaller() { Game::FrontEnd::MarkerHost::Install(&s_MarkerHost); }
} s_MarkerHostInstaller;

bool HostPartExists(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}
} // namespace

Ref<Game::FrontEnd::MarkerWidget> MapMarkerHost::BuildMarker(Game::FrontEnd::MenuPanel& panel)
{
    Ref<GameContext> context = GameContext::Instance();
    if (context == nullptr)
        return nullptr;
    Ref<NuvroEngine::GameObject> root = Game::Core::ObjectPool::Spawn(System::String::New(kWidgetPath), panel.transform()->position());
    if (root == nullptr)
        return nullptr;
    Ref<Game::FrontEnd::MarkerWidget> widget = root->GetComponentInChildren<Game::FrontEnd::MarkerWidget>(true);
    if (!HostPartExists(widget.Get()))
    {
        // The object has already left the pool here, so the failure path must give it back.
        Game::Core::ObjectPool::Release(root);
        return nullptr;
    }
    // The widget may sit on a child, so it keeps the root that was spawned.
    widget->ParentObject = root;
    // The scene controller's map camera is the scene's main camera.
    if (HostPartExists(context->mapCamera.Get()))
        root->transform()->SetParent(context->mapCamera->transform(), true);
    // The list is created with the first marker, so readers must expect null before that.
    if (context->ActiveMarkers == nullptr)
        context->ActiveMarkers = ScriptRuntime::New<System::Collections::Generic::List<Ref<NuvroEngine::GameObject>>>();
    context->ActiveMarkers->Add(root);
    return widget;
}

bool MapMarkerHost::ShowsOverview()
{
    Ref<GameContext> context = GameContext::Instance();
    return context != nullptr && HostPartExists(context->TouchCamera.Get()) && context->TouchCamera->get_IsOverview();
}
} // namespace Game::Map
