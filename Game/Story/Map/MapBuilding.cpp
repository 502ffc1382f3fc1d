/*
 * Shows a building's state on the map and carries out what its tap action asks for. Start records
 * the look the scene gave the building, and ApplyLook falls back to it for each part that a state
 * leaves unset. OnTap only announces the tap; the action itself is carried out by OnTapAction, a
 * separate call. Timed events use the same action to find the building whose shop entry they
 * concern, then change its label and may place a highlight with a countdown, until the end event
 * restores the label and releases the highlight.
 */
#include "Game/Story/Map/MapBuilding.h"

#include <string>
#include <utility>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Story/Map/TimedEventCountdown.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "Game/Story/Map/MapStoryProp.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Story
{
namespace
{
using ScriptRuntime::Ref;

} // namespace

void BuildingTappedMessage::ctor(Ref<MapBuilding> tapped)
{
    building = std::move(tapped);
}

void MapBuildingState::ctor()
{
    MapStoryState::ctor();
    look = ScriptRuntime::New<MapBuildingLook>();
}

void MapBuildingState::ctor(Ref<System::String> stateLabel)
{
    // Runs first, so that nothing in the base set-up can overwrite the label given here.
    ctor();
    label = std::move(stateLabel);
}

void MapBuilding::ctor()
{
    MapStoryObject::ctor();
    states = ScriptRuntime::New<StateList>();
}

void MapBuilding::Start()
{
    // Recorded before Initialise, because ApplyLook writes the same flag and marker mode: a state
    // applied earlier would be taken for the default.
    defaultLook = ScriptRuntime::New<MapBuildingLook>();
    if (interactable != nullptr)
    {
        defaultLook->interactable = interactable->IsInteractable();
        if (interactable->Marker != nullptr)
            defaultLook->markerMode = interactable->Marker->Mode;
    }
    // A label that is already set is kept; otherwise the first menu panel on or below the building
    // is used, inactive ones included.
    if (label == nullptr)
        label = GetComponentInChildren<Game::FrontEnd::MenuPanel>(true);
    Initialise();
    // These handlers stay from Start to OnDestroy, unlike the tap handler, so a disabled building
    // still hears timed events start and end. The flag records that there is something to remove.
    if (hub != nullptr && !m_HubSubscribed)
    {
        hub->add_TimedEventStarted(Game::Map::GameEvents::ItemHandler(this, &MapBuilding::OnTimedEventStarted));
        hub->add_TimedEventEnded(Game::Map::GameEvents::ItemHandler(this, &MapBuilding::OnTimedEventEnded));
        m_HubSubscribed = true;
    }
}

void MapBuilding::OnEnable()
{
    Subscribe();
    // A handler id of 0 means that none is attached, so enabling twice adds only one. The id is
    // kept because removal needs it.
    if (interactable != nullptr && interactable->Touchable != nullptr && m_TapHandler == 0)
        m_TapHandler = interactable->Touchable->Item().OnClick.Add([this] { OnTap(); });
}

void MapBuilding::OnDisable()
{
    Unsubscribe();
    if (interactable != nullptr && interactable->Touchable != nullptr && m_TapHandler != 0)
        interactable->Touchable->Item().OnClick.Remove(m_TapHandler);
    // Cleared even if the touchable has gone, so that the next OnEnable can attach a new handler.
    m_TapHandler = 0;
}

void MapBuilding::OnDestroy()
{
    if (m_HubSubscribed && hub.Get() != nullptr)
    {
        // The handlers are built again from the same object and methods to name the ones that
        // Start added.
        hub->remove_TimedEventStarted(Game::Map::GameEvents::ItemHandler(this, &MapBuilding::OnTimedEventStarted));
        hub->remove_TimedEventEnded(Game::Map::GameEvents::ItemHandler(this, &MapBuilding::OnTimedEventEnded));
    }
    m_HubSubscribed = false;
    if (interactable.Get() != nullptr && interactable->Touchable.Get() != nullptr && m_TapHandler != 0)
        interactable->Touchable->Item().OnClick.Remove(m_TapHandler);
    m_TapHandler = 0;
}

// Chooses the interactable flag and the marker mode separately, each from the state's look if its
// use flag is set and otherwise from the default. For example, with useInteractable false,
// useMarker true and markerMode 2, the marker goes to 2 while the building keeps its default flag.
// A null look takes both from the default.
void MapBuilding::ApplyLook(const MapBuildingLook* stateLook)
{
    if (interactable == nullptr)
        return;
    // Null until Start has run; until then a part that the state leaves unset becomes not
    // interactable, or marker mode 0.
    const MapBuildingLook* fallback = defaultLook.Get();
    const MapBuildingLook* look = stateLook != nullptr && stateLook->useInteractable ? stateLook : fallback;
    interactable->SetInteractable(look != nullptr && look->interactable);
    if (interactable->Marker != nullptr)
    {
        look = stateLook != nullptr && stateLook->useMarker ? stateLook : fallback;
        interactable->Marker->SetMode(look != nullptr ? look->markerMode : 0);
    }
}

void MapBuilding::ApplyState(Ref<MapStoryState> state)
{
    // The state must be a MapBuildingState and not null, as its look is read at once. The look
    // itself may be null.
    Ref<MapBuildingState> buildingState = NuvroEngine::CastTo<MapBuildingState>(state.Get());
    ApplyLook(buildingState->look.Get());
}

void MapBuilding::ApplyNoState()
{
    // With no state, both parts return to the look recorded in Start.
    ApplyLook(nullptr);
}

void MapBuilding::OnTap()
{
    // A press that moves the map can end on a building, so a tap during a drag is dropped.
    if (cameraController != nullptr && cameraController->IsDragging)
        return;
    if (interactable == nullptr)
        return;
    // The sound belongs to the animation: a building without an animator stays silent, but its tap
    // is still announced.
    if (interactable->ObjectAnimator != nullptr)
    {
        interactable->ObjectAnimator->Play(System::String::New(kTappedState));
        if (Game::Core::ISoundPlayer::Instance() != nullptr)
            Game::Core::PlayOneShotEffect(kTapSound);
    }
    PublishStoryMessage(ScriptRuntime::New<BuildingTappedMessage>(Ref<MapBuilding>(this)));
}

// Gives the current state's tap action if it is a shop action for this event's entry, else null.
// For an event with Id 5, a shop action with shopEntryId 5 matches, while shopEntryId 4 or a
// conversation action does not; shopNumber plays no part. The pointer belongs to the state, so use
// it at once and do not keep it.
const MapTapAction* MapBuilding::TimedEventAction(const Game::Map::MapTimedEvent& timedEvent) const
{
    const MapBuildingState* state = NuvroEngine::AsCast<MapBuildingState>(currentState.Get()).Get();
    const MapTapAction* action = state != nullptr ? state->tapAction.Get() : nullptr;
    return action != nullptr && action->kind == MapTapAction::kShop && action->shopEntryId == timedEvent.Id ? action : nullptr;
}

void MapBuilding::OnTimedEventStarted(Ref<ScriptRuntime::Object> timedEvent)
{
    Ref<Game::Map::MapTimedEvent> started = NuvroEngine::AsCast<Game::Map::MapTimedEvent>(timedEvent.Get());
    if (started == nullptr)
        return;
    Ref<MapBuildingState> state = NuvroEngine::AsCast<MapBuildingState>(currentState.Get());
    // This comes before the match, so a building with no state or no tap action logs an error
    // under its object's name for any timed event that starts, whichever entry the event concerns.
    if (state == nullptr || state->tapAction == nullptr)
    {
        const std::string name = System::String::Utf8Of(gameObject()->name());
        NuvroEngine::Debug::LogError(System::String::New(state == nullptr ? kHighlightErrorPrefix + name + kNoStateText + kNoStateName
                                                                           : kHighlightErrorPrefix + name + kNoTapActionText));
        return;
    }
    if (TimedEventAction(*started.Get()) == nullptr || label == nullptr)
        return;
    label->AutoText = false;
    // Saved before it is overwritten; OnTimedEventEnded puts it back.
    savedLabelScale = label->TextScale;
    label->TextScale = kHighlightLabelScale;
    label->SetText(System::String::New(Game::Core::LocalizationService::GetText(kTimedEventCaption)));
    // An event without a countdown changes the label only and spawns no highlight.
    if (!started->ShowsCountdown)
        return;
    // A highlight that cannot be made leaves the caption without a countdown.
    highlight = Game::Core::ObjectPool::Spawn(System::String::New(kHighlightPath), transform()->position());
    if (highlight == nullptr)
        return;
    Ref<NuvroEngine::Transform> placed = highlight->transform();
    // The parent is set before the local position and scale, because those are relative to it. In
    // the other order, keeping the world placement while attaching would recalculate them.
    if (label->Owner != nullptr)
        placed->SetParent(label->Owner->transform(), true);
    placed->set_localPosition(kHighlightPosition);
    placed->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
    // A countdown left from an earlier start is stopped first, so that it does not run beside the
    // new one.
    if (countdown != nullptr)
        StopCoroutine(countdown);
    countdown = StartCoroutine(TimedEventCountdown(highlight, started));
}

void MapBuilding::OnTimedEventEnded(Ref<ScriptRuntime::Object> timedEvent)
{
    Ref<Game::Map::MapTimedEvent> ended = NuvroEngine::AsCast<Game::Map::MapTimedEvent>(timedEvent.Get());
    if (ended == nullptr || TimedEventAction(*ended.Get()) == nullptr || label == nullptr)
        return;
    // Undoes the label changes made at the start, with Refresh last so that it works on the
    // restored text, AutoText and scale.
    label->ResetText();
    label->AutoText = true;
    label->TextScale = savedLabelScale;
    label->Refresh();
    // There is no highlight if the event showed no countdown or the spawn failed. A spawned one
    // goes back to the pool, and clearing the field keeps it from being released twice.
    if (highlight != nullptr)
        Game::Core::ObjectPool::Release(highlight);
    highlight = nullptr;
}

// The action's kind decides which of its fields are read, so the others may stay unset. Nothing
// happens without a state or an action, or for a kind that has no case.
void MapBuilding::OnTapAction()
{
    Ref<MapBuildingState> state = NuvroEngine::AsCast<MapBuildingState>(currentState.Get());
    if (state == nullptr || state->tapAction == nullptr)
        return;
    const MapTapAction& action = *state->tapAction.Get();
    switch (action.kind)
    {
    case MapTapAction::kConversation:
        PublishStoryMessage(ScriptRuntime::New<ConversationRequest>(action.conversation));
        break;
    case MapTapAction::kShop:
        RequestShop(action.shopEntryId, action.shopNumber);
        break;
    case MapTapAction::kScreen:
        PublishStoryMessage(ScriptRuntime::New<ScreenRequest>(action.requestName, action.requestArgument, false));
        break;
    case MapTapAction::kEventList:
        MapStoryProp::InvokeEventList(action.eventList);
        break;
    case MapTapAction::kOpen:
        RequestOpen(action.openTarget);
        break;
    case MapTapAction::kLocation:
        PublishStoryMessage(ScriptRuntime::New<LocationRequest>(action.locationTarget, true));
        // The sound is optional: the request has already been published, and an empty name or a
        // missing sound player only leaves it silent.
        if (!System::String::Utf8Of(action.soundName).empty() && Game::Core::ISoundPlayer::Instance() != nullptr)
            Game::Core::PlayOneShotEffect(System::String::Utf8Of(action.soundName));
        break;
    default:
        break;
    }
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::MapBuildingLook, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "MapBuildingLook")
{
    using Game::Story::MapBuildingLook;
    // The look, the tap action and the state are all flagged serializable, so that a building's
    // states can be stored with the looks and actions inside them.
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("useInteractable", &MapBuildingLook::useInteractable);
    c.Field("interactable", &MapBuildingLook::interactable);
    c.Field("useMarker", &MapBuildingLook::useMarker);
    c.Field("markerMode", &MapBuildingLook::markerMode);
}

NUVRO_SCRIPT_CLASS(Game::Story::MapTapAction, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "MapTapAction")
{
    using Game::Story::MapTapAction;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("kind", &MapTapAction::kind);
    c.Field("conversation", &MapTapAction::conversation);
    c.Field("shopEntryId", &MapTapAction::shopEntryId);
    c.Field("shopNumber", &MapTapAction::shopNumber);
    c.Field("requestName", &MapTapAction::requestName);
    c.Field("requestArgument", &MapTapAction::requestArgument);
    c.Field("eventList", &MapTapAction::eventList);
    c.Field("openTarget", &MapTapAction::openTarget);
    c.Field("locationTarget", &MapTapAction::locationTarget);
    c.Field("soundName", &MapTapAction::soundName);
}

NUVRO_SCRIPT_CLASS(Game::Story::MapBuildingState, Game::Story::MapStoryState, "Game.Story.dll", "Game.Story", "MapBuildingState")
{
    using Game::Story::MapBuildingState;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("look", &MapBuildingState::look);
    c.Field("tapAction", &MapBuildingState::tapAction);
}

NUVRO_SCRIPT_CLASS(Game::Story::BuildingTappedMessage, Game::Core::GameMessage, "Game.Story.dll", "Game.Story", "BuildingTappedMessage")
{
    // The message has no serializable flag, unlike the records above: OnTap makes it and publishes
    // it at once.
    c.Field("building", &Game::Story::BuildingTappedMessage::building);
}

NUVRO_SCRIPT_CLASS(Game::Story::MapBuilding, Game::Story::MapStoryObject, "Game.Story.dll", "Game.Story", "MapBuilding")
{
    using Game::Story::MapBuilding;
    c.Field("states", &MapBuilding::states);
    c.Field("interactable", &MapBuilding::interactable);
    c.Field("defaultLook", &MapBuilding::defaultLook);
    c.Method("Start", &MapBuilding::Start);
    c.Method("OnEnable", &MapBuilding::OnEnable);
    c.Method("OnDisable", &MapBuilding::OnDisable);
    c.Method("OnDestroy", &MapBuilding::OnDestroy);
    // Virtual, so that script calls made through the base type reach the building's own versions.
    c.Method("ApplyState", &MapBuilding::ApplyState).Virtual();
    c.Method("ApplyNoState", &MapBuilding::ApplyNoState).Virtual();
    c.Method("GetStates", &MapBuilding::GetStates).Virtual();
    c.Method("OnTap", &MapBuilding::OnTap);
    c.Method("OnTapAction", &MapBuilding::OnTapAction);
    c.Method("OnTimedEventStarted", &MapBuilding::OnTimedEventStarted);
    c.Method("OnTimedEventEnded", &MapBuilding::OnTimedEventEnded);
    c.Field("label", &MapBuilding::label);
    c.Field("savedLabelScale", &MapBuilding::savedLabelScale);
    c.Field("highlight", &MapBuilding::highlight);
    c.Field("countdown", &MapBuilding::countdown);
}
