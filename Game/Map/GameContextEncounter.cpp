// A map encounter: its start waits for the scene loader to finish, shows the HUD, fades
// the encounter's music in and puts the encounter's place at the spot its key names; its
// end releases the music, hides the HUD when asked and hides and removes the place.

#include "Game/Map/GameContext.h"

#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/MapTuning.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

ScriptRuntime::IEnumerator GameContext::StartEncounterRoutine(Ref<System::String> spawnKey)
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    while (Game::FrontEnd::SceneLoader::IsLoading() || !Game::FrontEnd::SceneLoader::SceneReady())
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();

    // A map without a HUD skips the HUD's steps.
    if (Ref<GameHud> hud = GameHud::Instance(); NuvroEngine::Object::op_Implicit(hud.Get()))
        hud->Show(kEncounterHudFade);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kEncounterShowWait);

    // Anything but a clip at the path leaves the encounter without music.
    EncounterMusic = NuvroEngine::AsCast<NuvroEngine::AudioClip>(NuvroEngine::Resources::Load(System::String::New(kEncounterMusicPath)).Get());
    PlayMusic(EncounterMusic, true);

    EncounterObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(kEncounterObjectName));
    EncounterObject->transform()->set_position(EncounterSpots->GetSpawnPosition(spawnKey));

    Ref<MapLocation> location = EncounterObject->AddComponent<MapLocation>();
    MapTuning* tuning = MapTuning::Installed();
    if (tuning == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    Ref<MapLocationStage> stage = tuning->LocationStage(kEncounterLocationId);
    location->CurrentStage = stage;
    location->Stages->Add(stage);
    location->LocationId = kEncounterLocationId;
    location->Show();
}

ScriptRuntime::IEnumerator GameContext::EndEncounterRoutine(bool hideHud)
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    EndEncounterMusic();
    if (Ref<GameHud> hud = GameHud::Instance(); hideHud && NuvroEngine::Object::op_Implicit(hud.Get()))
        hud->Hide(kEncounterHudFade);
    if (NuvroEngine::Object::op_Implicit(EncounterObject.Get()))
    {
        if (Ref<MapLocation> location = EncounterObject->GetComponent<MapLocation>(); NuvroEngine::Object::op_Implicit(location.Get()))
            location->Hide();
        NuvroEngine::Object::Destroy(EncounterObject.Get(), kEncounterRemoveDelay);
    }
}
} // namespace Game::Map
