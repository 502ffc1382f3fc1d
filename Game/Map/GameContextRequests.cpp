// The scene controller's answers to what other parts of the game ask of the map: a
// conversation to play, a tapped map character (walked to, then its mission's
// conversation or its own), a battle with a map character (started once; the map is
// left for the battle scene after the HUD covers the screen) and the day clock's turns,
// which bring the zone music of the new half of the day.

#include "Game/Map/GameContext.h"

#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/MapStoryLink.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

void MapCharacterUse::Use()
{
    Context->UseCharacter(Character);
}

void GameContext::OnConversationRequested(Ref<NuvroEngine::Object> conversation)
{
    PlayConversation(std::move(conversation));
}

void GameContext::OnCharacterTapped(Ref<NuvroEngine::Component> character)
{
    if (!NuvroEngine::Object::op_Implicit(character.Get()))
        return;
    Ref<MapCharacterUse> use = ScriptRuntime::New<MapCharacterUse>();
    use->Context = Ref<GameContext>(this);
    use->Character = character;
    WalkToAndUse(character->transform(), nullptr, false, UseAction(use, &MapCharacterUse::Use));
}

void GameContext::UseCharacter(Ref<NuvroEngine::Component> character)
{
    MapStoryLink* story = MapStoryLink::Installed();
    if (story != nullptr)
        story->FaceCharacterTowards(character, PathFinder->transform());
    PathFinder->TurnTowards(character->transform());
    Ref<Game::Missions::MissionEntry> entry = story != nullptr ? story->MissionEntryAt(character) : nullptr;
    if (entry != nullptr)
        StartCoroutine(NpcConversationRoutine(entry, character));
    else
        StartCoroutine(RunNpcConversationRoutine(character, true, nullptr));
}

void GameContext::StartBattle(Ref<NuvroEngine::Component> character, Ref<ScriptRuntime::Object> state)
{
    if (IsStartingBattle)
        return;
    MapStoryLink* story = MapStoryLink::Installed();
    if (story == nullptr)
        return;
    IsStartingBattle = true;
    SaveAvatarPlace();
    SetReturnState(PathFinder->transform()->position(), CameraAngleIndex);
    if (!story->PrepareBattle(character, state, ArenaId))
    {
        // Nothing to fight: the map stays and takes the next request.
        IsStartingBattle = false;
        return;
    }
    GameEvents::SaveClock(true);
    StartCoroutine(System::String::New(kLeaveSceneRoutine));
}

ScriptRuntime::IEnumerator GameContext::LeaveSceneRoutine()
{
    NuvroEngine::Debug::Log(System::String::New(kLeaveSceneLog));
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kLeaveFirstWait);
    if (Ref<GameHud> hud = GameHud::Instance(); NuvroEngine::Object::op_Implicit(hud.Get()))
        hud->FadeOut();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kLeaveCoverWait);
    if (MapStoryLink* story = MapStoryLink::Installed(); story != nullptr)
        story->CloseDialogueForLeaving();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    if (Ref<GameEvents> hub = GameEvents::Current(); NuvroEngine::Object::op_Implicit(hub.Get()))
        hub->CompleteCurrentTask();
    RaiseLeaving();
    Game::FrontEnd::SceneLoader::LoadScene(kBattleSceneName, true);
}

void GameContext::OnDayChanged()
{
    ResumeZoneMusic();
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::MapCharacterUse, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "MapCharacterUse")
{
    c.Field("Context", &Game::Map::MapCharacterUse::Context);
    c.Field("Character", &Game::Map::MapCharacterUse::Character);
    c.Method("Use", &Game::Map::MapCharacterUse::Use);
}
