/*
 * Tracks the overlay piece enabled last and hides it when the scene loader runs its leaving steps.
 * OnEnable fills a static slot and OnDisable empties it, so HideCurrent only needs to deactivate
 * the game object.
 */
#include "Game/Map/MapOverlayObject.h"

#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Map
{
namespace
{
ScriptRuntime::RunObject<MapOverlayObject> s_CurrentOverlayObject;

class HideOverlayObjectStep final : public FrontEnd::ISceneLeavingStep
{
public:
    void OnLeavingScene() override { MapOverlayObject::HideCurrent(); }
};

HideOverlayObjectStep s_HideOverlayObjectStep;

// Declared after the step whose address it registers; the step is static, so that pointer lasts as
// long as the program runs.
struct HideOverlayObjectStepInstaller
{
    HideOverlayObjectStepInstaller() { FrontEnd::SceneLoader::AddLeavingStep(&s_HideOverlayObjectStep); }
};
const HideOverlayObjectStepInstaller s_HideOverlayObjectStepInstaller;
} // namespace

ScriptRuntime::Ref<MapOverlayObject> MapOverlayObject::Current()
{
    return ScriptRuntime::Ref<MapOverlayObject>(s_CurrentOverlayObject.Get());
}

// The local reference holds the piece while its own OnDisable clears the slot.
void MapOverlayObject::HideCurrent()
{
    // Deactivating disables the piece, which takes it out of the slot.
    if (ScriptRuntime::Ref<MapOverlayObject> current = Current(); current != nullptr)
        current->gameObject()->SetActive(false);
}

void MapOverlayObject::ResetStatics()
{
    s_CurrentOverlayObject.Clear();
}

void MapOverlayObject::OnEnable()
{
    s_CurrentOverlayObject.Set(ScriptRuntime::Ref<MapOverlayObject>(this));
}

// With A enabled and then B, disabling A leaves B registered. Disabling B empties the slot, and A
// is not put back although it is still enabled.
void MapOverlayObject::OnDisable()
{
    if (s_CurrentOverlayObject.Get() == this)
        s_CurrentOverlayObject.Clear();
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::MapOverlayObject, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapOverlayObject")
{
    c.Method("OnEnable", &Game::Map::MapOverlayObject::OnEnable);
    c.Method("OnDisable", &Game::Map::MapOverlayObject::OnDisable);
}
