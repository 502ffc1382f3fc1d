#pragma once
// The district map's scene context. Instance is whatever the class last stored (none
// before the map wakes); MapSceneName is the scene to return to the map by: the map
// scene's own name once it woke, before that the game settings' default, kept from the
// first read. The context holds the camera that looks at the map and the list of the
// map markers that are shown.

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class GameContext : public NuvroEngine::NovaBehaviour
{
public:
    static ScriptRuntime::Ref<GameContext> Instance();
    static ScriptRuntime::Ref<System::String> MapSceneName();

    // What the map stores when it wakes: itself and the name of its scene.
    static void SetInstance(ScriptRuntime::Ref<GameContext> context);
    static void SetMapSceneName(ScriptRuntime::Ref<System::String> name);
    // Forgets both (the script runtime's restart).
    static void ResetStatics();

    ScriptRuntime::Ref<NuvroEngine::Camera> MapCamera() const { return mapCamera; }
    // Takes the marker object out of the shown markers; one not among them is ignored.
    void RemoveActiveMarker(const ScriptRuntime::Ref<NuvroEngine::GameObject>& marker);

    ScriptRuntime::Ref<NuvroEngine::Camera> mapCamera;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>> ActiveMarkers;
};
} // namespace Game::Map
