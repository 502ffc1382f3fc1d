// The map's conversation sequences. Each one closes the HUD's figure panel, takes the
// map's input away (avatar control, the HUD's side button, the game camera, the HUD itself
// and the touch camera's pinch), spawns the pooled dialogue under the HUD's dialogue parent, lets the story start the
// dialogue on it, waits while the dialogue's object is active and then gives the map back.
// When nothing starts on the dialogue (no playable conversation, a speaker without data)
// the sequence takes the dialogue object back and gives the map back at once, so the map
// never stays without its input.

#include "Game/Map/GameContext.h"

#include <string>

#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/MapStoryLink.h"
#include "Game/Missions/MissionServices.h"
#include "Game/Missions/RewardScreen.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
// With no transition manager there is nothing to wait for, so the conversation goes ahead.
bool ConversationWaitsForTransition()
{
    const Game::FrontEnd::ITitleTransitionManager* manager = Game::FrontEnd::ITitleTransitionManager::Instance();
    return manager != nullptr && manager->IsTransitioning();
}

void PlayDialogueSound(const char* name)
{
    // The game's sound player is made on first use; only a test runs without one.
    if (Game::Core::ISoundPlayer::Instance() != nullptr)
        Game::Core::PlayOneShotEffect(name);
}

// Asks the engine's own conversion to bool instead of comparing the reference with null, so the
// engine decides whether the object still counts as present.
template<typename T>
bool IsAlive(const Ref<T>& object)
{
    return NuvroEngine::Object::op_Implicit(object.Get());
}

void SetGameCameraActive(bool active)
{
    Ref<Game::Core::GameCamera> camera = Game::Core::GameCamera::Instance();
    if (IsAlive(camera))
        camera->gameObject()->SetActive(active);
}

void SlideHud(bool shown)
{
    Ref<GameEvents> events = GameEvents::Current();
    if (IsAlive(events))
        events->SetHudShown(shown, true);
}

// The HUD and its button are looked up on each call, so a HUD that is missing when the dialogue
// opens or closes just skips this step.
void SetSideButtonActive(bool active)
{
    Ref<GameHud> hud = GameHud::Instance();
    if (IsAlive(hud) && IsAlive(hud->sideButton))
        hud->sideButton->SetActive(active);
}
} // namespace

// Plays without a speaker and never marks the conversation as seen.
void GameContext::PlayConversation(Ref<NuvroEngine::Object> conversation, float delay)
{
    StartCoroutine(RunConversationRoutine(std::move(conversation), delay, false, nullptr, nullptr, false, true));
}

// The saved flag becomes markSeen: once the dialogue has played to its end, the conversation's
// seen key is stored as 1.
void GameContext::StartCharacterConversation(Ref<NuvroEngine::Object> conversation, Ref<NuvroEngine::Component> character,
                                             Ref<ScriptRuntime::Object> state, float delay, bool saved)
{
    StartCoroutine(RunConversationRoutine(std::move(conversation), delay, false, std::move(character), std::move(state), saved, true));
}

// Returns null when the pool gives no object, but by then the panel is closed and avatar control
// and the side button are off. Callers must therefore reach CloseDialogue even after a null
// result.
Ref<NuvroEngine::GameObject> GameContext::OpenDialogue()
{
    if (Ref<GameHud> hud = GameHud::Instance(); IsAlive(hud) && IsAlive(hud->figurePanel))
        hud->figurePanel->Close();
    if (IsAlive(AvatarControl))
        AvatarControl->set_enabled(false);
    SetSideButtonActive(false);
    PlayDialogueSound(kDialogueOpenSound);
    Ref<NuvroEngine::GameObject> dialogue = Game::Core::ObjectPool::Spawn(System::String::New(kDialoguePlayerPath), NuvroEngine::Vector3{}, false);
    if (!IsAlive(dialogue))
        return nullptr;
    Ref<GameHud> hud = GameHud::Instance();
    if (IsAlive(hud) && IsAlive(hud->dialogueParent))
        dialogue->transform()->SetParent(hud->dialogueParent, false);
    // Set after the parenting, since the position is relative to the dialogue parent.
    dialogue->transform()->set_localPosition(kDialoguePosition);
    // The dialogue has to be active before WaitForDialogue looks at it, or that wait would end at
    // once.
    dialogue->SetActive(true);
    return dialogue;
}

// The second half of taking the map away, next to what OpenDialogue switches off; CloseDialogue
// undoes both halves. TouchCamera must be set.
void GameContext::HideMapForDialogue()
{
    SetGameCameraActive(false);
    SlideHud(false);
    TouchCamera->set_PinchEnabled(false);
}

// Accepts the null that OpenDialogue may return, so callers can use it for every dialogue that did
// not start.
void GameContext::DiscardDialogue(const Ref<NuvroEngine::GameObject>& dialogue)
{
    if (!IsAlive(dialogue))
        return;
    dialogue->SetActive(false);
    Game::Core::ObjectPool::Release(dialogue);
}

// Gives back what OpenDialogue and HideMapForDialogue took, except the closed figure panel. The
// camera stays off when cameraBack is false, and whoever asked for that has to bring it back.
void GameContext::CloseDialogue(bool cameraBack)
{
    if (!KeepHud)
        SlideHud(true);
    if (cameraBack)
        SetGameCameraActive(true);
    TouchCamera->set_PinchEnabled(true);
    // Cleared only after the test above, so a request to keep the HUD away holds for one dialogue.
    // KeepCameraOff is not reset here.
    KeepHud = false;
    if (IsAlive(AvatarControl))
        AvatarControl->set_enabled(true);
    SetSideButtonActive(true);
}

// Any one of the three holds is enough to keep the camera off: the context's own flag, the reward
// screen's, or a battle that is starting.
bool GameContext::CharacterCameraBack() const
{
    const Game::Missions::RewardScreen* screen = Game::Missions::RewardScreen::Instance();
    return !KeepCameraOff && !(screen != nullptr && screen->KeepsCameraOff()) && !IsStartingBattle;
}

// Ends when the dialogue is switched off or is no longer alive. The alive test comes first because
// the object may go away between two resumes.
ScriptRuntime::IEnumerator GameContext::WaitForDialogue(Ref<NuvroEngine::GameObject> dialogue)
{
    while (IsAlive(dialogue) && dialogue->activeInHierarchy())
        co_yield nullptr;
}

// The shared sequence behind the conversations started by reference or by name. The references are
// taken by value because the routine runs on after its caller has returned and its frame must hold
// them itself.
ScriptRuntime::IEnumerator GameContext::RunConversationRoutine(Ref<NuvroEngine::Object> conversation, float delay, bool display,
                                                               Ref<NuvroEngine::Component> speaker, Ref<ScriptRuntime::Object> speakerData, bool markSeen,
                                                               bool showExtra)
{
    // Leaves before anything is taken from the map, so there is nothing to give back and
    // m_ConversationEnded is not raised.
    if (!IsAlive(conversation))
    {
        NuvroEngine::Debug::LogError(System::String::New(kMissingConversationLog));
        co_return;
    }
    if (delay > 0.0f)
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(delay);
    // Tested after the delay, so a transition that begins during the delay is waited for as well.
    while (ConversationWaitsForTransition())
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();

    Ref<NuvroEngine::GameObject> dialogue = OpenDialogue();
    MapStoryLink* story = MapStoryLink::Installed();
    // False for a missing dialogue, a missing story link or a refused conversation alike; all
    // three take the same path through DiscardDialogue and CloseDialogue.
    const bool started = dialogue != nullptr && story != nullptr && story->PlayDialogue(dialogue, conversation, speaker, speakerData, display);
    if (started)
        story->SetDialogueExtraShown(dialogue, showExtra);
    HideMapForDialogue();
    if (started)
        co_yield WaitForDialogue(dialogue);
    else
        DiscardDialogue(dialogue);

    // The conversation is tested again because it may have gone during the wait, and its name is
    // needed for the key. A dialogue that never started is not marked.
    if (started && markSeen && IsAlive(conversation))
        Game::Figures::SaveSystem::SetInt(SeenKey(System::String::Utf8Of(conversation->name())), 1);
    PlayDialogueSound(kDialogueCloseSound);
    // Raised before the map is given back, so a listener that sets KeepHud or KeepCameraOff still
    // affects the close below. It is also raised when nothing started.
    m_ConversationEnded.Invoke();
    const Game::Missions::RewardScreen* screen = Game::Missions::RewardScreen::Instance();
    // Unlike in CharacterCameraBack, a starting battle counts here only while a reward screen
    // exists.
    CloseDialogue(!KeepCameraOff && (screen == nullptr || (!screen->KeepsCameraOff() && !IsStartingBattle)));
}

ScriptRuntime::IEnumerator GameContext::RunNpcConversationRoutine(Ref<NuvroEngine::Component> speaker, bool display, Ref<NuvroEngine::Object> conversation)
{
    MapStoryLink* story = MapStoryLink::Installed();
    Ref<ScriptRuntime::Object> speakerData = story != nullptr ? story->SpeakerDataOf(speaker) : nullptr;
    HideMapForDialogue();
    Ref<NuvroEngine::GameObject> dialogue = OpenDialogue();

    bool started = false;
    if (dialogue != nullptr && story != nullptr)
    {
        // The order of choice is the conversation passed in, then the one the speaker's data
        // holds, then a single character line, which needs that data. Only the playable test moves
        // on to the next choice: if PlayDialogue refuses a playable conversation, nothing else is
        // tried.
        Ref<NuvroEngine::Object> held = speakerData != nullptr ? story->ConversationOf(speakerData) : nullptr;
        if (story->IsPlayableConversation(conversation))
            started = story->PlayDialogue(dialogue, conversation, speaker, speakerData, display);
        else if (story->IsPlayableConversation(held))
            started = story->PlayDialogue(dialogue, held, speaker, speakerData, display);
        else if (speakerData != nullptr)
            started = story->PlayCharacterLine(dialogue, speaker, speakerData);
    }
    if (started)
        co_yield WaitForDialogue(dialogue);
    else
        DiscardDialogue(dialogue);

    PlayDialogueSound(kDialogueCloseSound);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // The camera holds are read after the end-of-frame wait, so one set during that frame still
    // counts.
    CloseDialogue(CharacterCameraBack());
}

ScriptRuntime::IEnumerator GameContext::NpcConversationRoutine(Ref<Game::Missions::MissionEntry> entry, Ref<NuvroEngine::Component> speaker)
{
    // The upper bound is exclusive, hence the + 1: a count of 3 would draw 1, 2 or 3, matching
    // assets numbered from 1.
    const int32_t pick = NuvroEngine::Random::Range(1, kCharacterConversationCount + 1);
    Ref<NuvroEngine::Object> conversation =
        NuvroEngine::Resources::Load(System::String::New(std::string(kCharacterConversationPrefix) + std::to_string(pick)));
    MapStoryLink* story = MapStoryLink::Installed();
    Ref<ScriptRuntime::Object> speakerData = story != nullptr ? story->SpeakerDataOf(speaker) : nullptr;
    HideMapForDialogue();
    Ref<NuvroEngine::GameObject> dialogue = OpenDialogue();

    const bool started =
        dialogue != nullptr && story != nullptr && story->IsPlayableConversation(conversation) && story->PlayDialogue(dialogue, conversation, speaker, speakerData, false);
    if (started)
        co_yield WaitForDialogue(dialogue);
    else
        DiscardDialogue(dialogue);

    // An entry whose mission the list does not know settles nothing, but the map is
    // given back all the same.
    Game::Missions::MissionShape mission;
    // Reached whether or not the dialogue started, so an unplayable conversation does not hold the
    // entry up. The entry is stored as completed only when the mission's completionFlag is not
    // zero.
    if (entry != nullptr && Game::Missions::MissionServices::Current().FindMission(entry->Id, mission))
        if (Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance(); player != nullptr)
            player->SetEntryCompleted(entry->Id, mission.completionFlag != 0);
    PlayDialogueSound(kDialogueCloseSound);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    CloseDialogue(CharacterCameraBack());
}

ScriptRuntime::IEnumerator GameContext::PlayConversationRoutine(Ref<NuvroEngine::Object> conversation)
{
    // Yields the whole sequence, so a routine waiting on this one resumes after the map has been
    // given back.
    co_yield RunConversationRoutine(std::move(conversation), 0.0f, false, nullptr, nullptr, false, true);
}

// The coroutine keeps only the folder pointer, not a copy of the text, so the string must outlive
// the routine; both callers pass constants.
ScriptRuntime::IEnumerator GameContext::PlayConversationFrom(const char* folder, Ref<System::String> name)
{
    Ref<NuvroEngine::Object> conversation = NuvroEngine::Resources::Load(System::String::New(std::string(folder) + System::String::Utf8Of(name)));
    MapStoryLink* story = MapStoryLink::Installed();
    // A name that loads nothing playable ends here quietly, with the map untouched and no error
    // logged, instead of hiding the map and giving it straight back.
    if (story == nullptr || !story->IsPlayableConversation(conversation))
        co_return;
    co_yield RunConversationRoutine(conversation, 0.0f, false, nullptr, nullptr, false, true);
}

ScriptRuntime::IEnumerator GameContext::PlayConversationByNameRoutine(Ref<System::String> name)
{
    // Not a coroutine itself: it hands back the routine of PlayConversationFrom for the caller to
    // run.
    return PlayConversationFrom(kConversationFolder, std::move(name));
}

ScriptRuntime::IEnumerator GameContext::PlayStoryConversationByNameRoutine(Ref<System::String> name)
{
    return PlayConversationFrom(kStoryConversationFolder, std::move(name));
}
} // namespace Game::Map
