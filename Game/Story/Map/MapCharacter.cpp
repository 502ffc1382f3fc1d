/*
 * Runs a character of the district map: it spawns the model for the current story state, decides
 * whether the character takes taps and is listed in the GameContext, and shows the mission
 * indicator, timed event caption and countdown on the model. Start prepares the object and
 * subscribes to the camera and the event hub; afterwards ApplyState and ApplyNoState follow the
 * story state. Model, label and indicator are reached through model, which is null between states,
 * so users of it check it first. The hidden flag is independent of the state, and both must allow
 * it before the character can be tapped.
 */
#include "Game/Story/Map/MapCharacter.h"

#include <string>
#include <utility>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/SpriteAnimation/SpriteAnimationPlayer.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Story/Map/TimedEventCountdown.h"
#include "Game/Map/MapFacing.h"
#include "Game/Missions/MissionServices.h"
#include "Game/Story/Map/StoryRequests.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game::Story
{
// Both lists start out empty rather than null, so a new definition counts as no battle in
// get_HasBattle until an opponent or a candidate is added.
void MapBattleDefinition::ctor()
{
    opponents = ScriptRuntime::New<RecordList<MapOpponent>>();
    candidates = ScriptRuntime::New<RecordList<MapOpponent>>();
}

void MapBattleOptions::ctor()
{
    requirements = ScriptRuntime::New<RecordList<MapBattleRequirement>>();
}

void MapCharacterState::ctor()
{
    MapStoryState::ctor();
    modelPath = System::String::New("");
}

// The parameterless constructor runs first, because it sets up the base part, and the label is
// stored on top of that.
void MapCharacterState::ctor(ScriptRuntime::Ref<System::String> stateLabel)
{
    ctor();
    label = std::move(stateLabel);
}

// A battle exists only when there is somebody to fight: one entry in either list is enough. A
// missing battle, a null list and an empty list all count as nothing, so a battle with 0 opponents
// and 2 candidates gives true.
bool MapCharacterState::get_HasBattle() const
{
    if (battle.Get() == nullptr)
        return false;
    const auto listsAny = [](const ScriptRuntime::Ref<RecordList<MapOpponent>>& list) { return list.Get() != nullptr && list->Count() > 0; };
    return listsAny(battle->opponents) || listsAny(battle->candidates);
}

void MapCharacter::ctor()
{
    MapStoryObject::ctor();
    states = ScriptRuntime::New<StateList>();
}

// Carries the tapped character itself, so one listener can serve the whole map and still tell
// which character was meant.
void CharacterTappedMessage::ctor(ScriptRuntime::Ref<MapCharacter> tapped)
{
    character = std::move(tapped);
}

// Fills in only what was not assigned beforehand: a touchable or collider that is already set is
// kept. This has to happen before OnEnable, which hooks the tap handler to touchable.
void MapCharacter::Awake()
{
    if (touchable == nullptr)
        touchable = GetComponent<Sprite2DToolkit::UIItemComponent>();
    // Without an installed catalog the definition keeps the value it had. Several methods below
    // therefore treat a null definition as normal.
    if (CharacterCatalog* catalog = CharacterCatalog::Installed())
        definition = catalog->FindByKey(System::String::Utf8Of(key));
    if (tapCollider == nullptr)
        tapCollider = GetComponent<NuvroEngine::BoxCollider>();
}

void MapCharacter::Start()
{
    // Initialise comes first, since everything below works with the camera controller and the hub
    // of the prepared object.
    Initialise();
    // The model faces the camera rig.
    ScriptRuntime::Ref<Game::Map::MapFacing> facing = GetComponent<Game::Map::MapFacing>();
    if (facing != nullptr && cameraController != nullptr)
        facing->set_Target(cameraController->transform());
    // The subscribed flags prevent a second registration and tell OnDestroy whether there is
    // anything to remove. Each is set only when its source existed, so a character without a
    // camera can still follow timed events.
    if (cameraController != nullptr && !m_CameraSubscribed)
    {
        // The sprite animation is hidden when the camera reaches the overview and shown again when
        // a close view starts.
        cameraController->add_OverviewReached(Game::Map::TouchCameraController::Handler(this, &MapCharacter::HideModelAnimation));
        cameraController->add_CloseViewStarted(Game::Map::TouchCameraController::Handler(this, &MapCharacter::ShowModelAnimation));
        m_CameraSubscribed = true;
    }
    if (hub != nullptr && !m_HubSubscribed)
    {
        hub->add_TimedEventStarted(Game::Map::GameEvents::ItemHandler(this, &MapCharacter::OnTimedEventStarted));
        hub->add_TimedEventEnded(Game::Map::GameEvents::ItemHandler(this, &MapCharacter::OnTimedEventEnded));
        m_HubSubscribed = true;
    }
}

// Tells whether the event belongs to this character by looking through the dialogue options of its
// definition. Without a definition or options no event matches.
bool MapCharacter::OffersTimedEvent(const Game::Map::MapTimedEvent& timedEvent) const
{
    if (definition == nullptr || definition->options.Get() == nullptr)
        return false;
    for (int64_t i = 0; i < definition->options->Length(); ++i)
    {
        const DialogueItem* option = (*definition->options)[i].Get();
        // The first option of kind 2 settles the answer and later ones are not looked at. If the
        // first holds entry 12 and a second holds 13, event 13 is refused. An entry id of -1 means
        // no entry and never matches, even for an event whose Id is -1.
        if (option != nullptr && option->kind == 2)
            return option->shopEntryId != -1 && option->shopEntryId == timedEvent.Id;
    }
    return false;
}

// Puts the caption on the model's label and, for an event that shows its countdown, a pooled
// highlight with a running timer. Events of another type or for another shop entry are ignored, as
// is every event while there is no model or label.
void MapCharacter::OnTimedEventStarted(ScriptRuntime::Ref<ScriptRuntime::Object> timedEvent)
{
    ScriptRuntime::Ref<Game::Map::MapTimedEvent> started = NuvroEngine::AsCast<Game::Map::MapTimedEvent>(timedEvent.Get());
    if (started == nullptr || model == nullptr || model->Label == nullptr || !OffersTimedEvent(*started.Get()))
        return;
    Game::FrontEnd::MenuPanel& label = *model->Label.Get();
    label.AutoText = false;
    // The scale is saved before it is overwritten, because OnTimedEventEnded restores the label
    // from this field.
    savedLabelScale = label.TextScale;
    label.TextScale = kHighlightLabelScale;
    label.SetText(System::String::New(Game::Core::LocalizationService::GetText(kTimedEventCaption)));
    if (!started->ShowsCountdown)
        return;
    highlight = Game::Core::ObjectPool::Spawn(System::String::New(kHighlightPath), transform()->position());
    if (highlight == nullptr)
        return;
    ScriptRuntime::Ref<NuvroEngine::Transform> placed = highlight->transform();
    if (label.Owner != nullptr)
        placed->SetParent(label.Owner->transform(), true);
    // Position and scale are relative to the parent, so they are set after SetParent. The small
    // negative z sets the highlight slightly apart from the label's plane.
    placed->set_localPosition(NuvroEngine::Vector3{0.0f, 0.0f, -0.01f});
    placed->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
    // A countdown that is still running is stopped before its handle is replaced, since the handle
    // is the only way to stop it later.
    if (countdown != nullptr)
        StopCoroutine(countdown);
    countdown = StartCoroutine(Countdown(started));
}

// Wraps the shared countdown so that the handle is cleared once it has run out. OnTimedEventEnded
// then finds null and does not try to stop a finished coroutine.
ScriptRuntime::IEnumerator MapCharacter::Countdown(ScriptRuntime::Ref<Game::Map::MapTimedEvent> timedEvent)
{
    co_yield TimedEventCountdown(highlight, timedEvent);
    countdown = nullptr;
}

// Undoes OnTimedEventStarted under the same conditions, so the end of another character's event
// changes nothing here.
void MapCharacter::OnTimedEventEnded(ScriptRuntime::Ref<ScriptRuntime::Object> timedEvent)
{
    ScriptRuntime::Ref<Game::Map::MapTimedEvent> ended = NuvroEngine::AsCast<Game::Map::MapTimedEvent>(timedEvent.Get());
    if (ended == nullptr || model == nullptr || model->Label == nullptr || !OffersTimedEvent(*ended.Get()))
        return;
    // The countdown works on the highlight, so it is stopped before the highlight goes back to the
    // pool, where it may be handed to another user.
    if (countdown != nullptr)
        StopCoroutine(countdown);
    countdown = nullptr;
    Game::FrontEnd::MenuPanel& label = *model->Label.Get();
    // The default text, automatic text and saved scale are all put back before Refresh, so the
    // label is rebuilt once from the restored values.
    label.ResetText();
    label.AutoText = true;
    label.TextScale = savedLabelScale;
    label.Refresh();
    // An event without a countdown never spawned a highlight, so there may be nothing to release.
    if (highlight != nullptr)
        Game::Core::ObjectPool::Release(highlight);
    highlight = nullptr;
}

// Switches what draws the model without deactivating its game object, so the label and indicator
// are not switched by this call.
void MapCharacter::SetModelAnimationShown(bool shown)
{
    if (model == nullptr)
        return;
    // The sprite animation takes precedence, and the second renderer is switched only when the
    // model has no such animation. The renderer on the model's own object is switched in both
    // cases.
    if (ScriptRuntime::Ref<NuvroEngine::Behaviour> animation = NuvroEngine::AsCast<NuvroEngine::Behaviour>(model->SpriteAnimation.Get()))
        animation->set_enabled(shown);
    else if (ScriptRuntime::Ref<NuvroEngine::Renderer> second = NuvroEngine::AsCast<NuvroEngine::Renderer>(model->SecondRenderer.Get()))
        second->set_enabled(shown);
    if (ScriptRuntime::Ref<NuvroEngine::Renderer> main = model->GetComponent<NuvroEngine::Renderer>())
        main->set_enabled(shown);
}

// Turns the sprite towards the target by comparing where both appear on screen, so the result
// depends on the main camera and not on world axes. Characters with fixedFacing never turn.
void MapCharacter::FaceTowards(ScriptRuntime::Ref<NuvroEngine::Transform> target)
{
    if (fixedFacing || target == nullptr || model == nullptr)
        return;
    ScriptRuntime::Ref<Game::Core::SpriteAnimationPlayer> sprite = NuvroEngine::AsCast<Game::Core::SpriteAnimationPlayer>(model->SpriteAnimation.Get());
    ScriptRuntime::Ref<NuvroEngine::Camera> camera = NuvroEngine::Camera::main();
    if (sprite == nullptr || camera == nullptr)
        return;
    const float mine = camera->WorldToViewportPoint(transform()->position()).x;
    const float theirs = camera->WorldToViewportPoint(target->position()).x;
    // Unflipped means the target is to the left on screen. With mine at 0.7 and theirs at 0.4 the
    // sprite is not flipped; with the values swapped it is, and equal positions count as flipped.
    const bool flipped = !(mine > theirs);
    if (sprite->FlipX() != flipped)
        sprite->set_FlipX(flipped);
}

void MapCharacter::OnEnable()
{
    Subscribe();
    // Zero stands for no handler, so enabling twice does not register two taps. The lambda holds a
    // bare this, so it has to be removed before the character goes away.
    if (touchable != nullptr && m_TapHandler == 0)
        m_TapHandler = touchable->Item().OnClick.Add([this] { OnTap(); });
}

void MapCharacter::OnDisable()
{
    Unsubscribe();
    if (touchable.Get() != nullptr && m_TapHandler != 0)
        touchable->Item().OnClick.Remove(m_TapHandler);
    m_TapHandler = 0;
}

// Removes whatever is still registered. The hub and camera handlers are built again from the same
// object and method as in Start, so the two places must be kept in step. The tap handler is
// usually gone already through OnDisable, which leaves its id at 0.
void MapCharacter::OnDestroy()
{
    if (m_HubSubscribed && hub.Get() != nullptr)
    {
        hub->remove_TimedEventStarted(Game::Map::GameEvents::ItemHandler(this, &MapCharacter::OnTimedEventStarted));
        hub->remove_TimedEventEnded(Game::Map::GameEvents::ItemHandler(this, &MapCharacter::OnTimedEventEnded));
    }
    m_HubSubscribed = false;
    if (m_CameraSubscribed && cameraController.Get() != nullptr)
    {
        cameraController->remove_OverviewReached(Game::Map::TouchCameraController::Handler(this, &MapCharacter::HideModelAnimation));
        cameraController->remove_CloseViewStarted(Game::Map::TouchCameraController::Handler(this, &MapCharacter::ShowModelAnimation));
    }
    m_CameraSubscribed = false;
    if (touchable.Get() != nullptr && m_TapHandler != 0)
        touchable->Item().OnClick.Remove(m_TapHandler);
    m_TapHandler = 0;
}

// A touch that ends a drag of the map is not a tap, so it is dropped before any pose, sound or
// message.
void MapCharacter::OnTap()
{
    if (cameraController != nullptr && cameraController->IsDragging)
        return;
    // The pose and its sound go together and need a model with an animator. The message below is
    // published either way, so the tap still counts for a character without one.
    if (model != nullptr && model->ModelAnimator != nullptr)
    {
        model->ModelAnimator->Play(System::String::New(kTappedState));
        if (Game::Core::ISoundPlayer::Instance() != nullptr)
            Game::Core::PlayOneShotEffect(kTapSound);
    }
    PublishStoryMessage(ScriptRuntime::New<CharacterTappedMessage>(ScriptRuntime::Ref<MapCharacter>(this)));
}

// The touch item and the collider are switched together, and either may be missing.
void MapCharacter::SetTappable(bool tappable)
{
    if (touchable != nullptr)
        touchable->set_enabled(tappable);
    if (tapCollider != nullptr)
        tapCollider->set_enabled(tappable);
}

// Adds the character to the context's list of characters or takes it out. Without a context
// nothing happens.
void MapCharacter::SetListed(bool listed)
{
    ScriptRuntime::Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
    if (context == nullptr)
        return;
    if (listed)
        context->AddCharacter(ScriptRuntime::Ref<NuvroEngine::Component>(this));
    else
        context->RemoveCharacter(ScriptRuntime::Ref<NuvroEngine::Component>(this));
}

// The model comes from the pool, so it is released there and not destroyed. Clearing the reference
// keeps later calls from touching an object that may already serve someone else.
void MapCharacter::ReleaseModel()
{
    if (model != nullptr)
        Game::Core::ObjectPool::Release(model->gameObject());
    model = nullptr;
}

// Brings the character in line with a new state: model first, then taps and listing, then the
// indicator, which sits on the model and so needs the new one in place.
void MapCharacter::ApplyState(ScriptRuntime::Ref<MapStoryState> state)
{
    ScriptRuntime::Ref<MapCharacterState> characterState = NuvroEngine::CastTo<MapCharacterState>(state.Get());
    std::string path = System::String::Utf8Of(characterState->modelPath);
    // The state's own model path wins and the definition's is the fallback. When neither gives a
    // path, the whole spawn is skipped and the present model stays.
    if (path.empty() && definition != nullptr)
        path = System::String::Utf8Of(definition->modelPath);
    if (!path.empty())
    {
        // The old model is given back before the new one is requested, so the pool can reuse it
        // when both states share a path. If the spawn then fails, the character has no model at
        // all.
        ReleaseModel();
        ScriptRuntime::Ref<NuvroEngine::GameObject> spawned = Game::Core::ObjectPool::Spawn(System::String::New(path), transform()->position());
        ScriptRuntime::Ref<Game::Map::MapCharacterModel> spawnedModel =
            spawned != nullptr ? spawned->GetComponent<Game::Map::MapCharacterModel>() : ScriptRuntime::Ref<Game::Map::MapCharacterModel>();
        if (spawnedModel == nullptr)
            NuvroEngine::Debug::LogError(System::String::New(kSpawnFailedText + path));
        else
        {
            model = spawnedModel;
            ScriptRuntime::Ref<NuvroEngine::Transform> modelTransform = model->transform();
            modelTransform->SetParent(transform(), true);
            // A pooled object may still carry the placement of its last use, so its local
            // transform is reset under the new parent.
            modelTransform->set_localPosition(NuvroEngine::Vector3{});
            modelTransform->set_localRotation(NuvroEngine::Quaternion::identity());
            modelTransform->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
            // Models differ in size, so the tap area is taken from the box of the model just
            // spawned. Without such a box the collider keeps its former size.
            if (model->Box != nullptr && tapCollider != nullptr)
            {
                tapCollider->set_center(model->Box->center());
                tapCollider->set_size(model->Box->size());
            }
            // A state can change while the character is hidden, and the freshly spawned model must
            // not appear because of that.
            if (hidden)
                model->gameObject()->SetActive(false);
        }
    }
    SetTappable(!hidden);
    SetListed(!hidden);
    UpdateIndicator();
    // Started last, when the model, taps and listing already match the new state. It runs each
    // time the state is applied with such a conversation, and does nothing without a context.
    if (characterState->arrivalConversation != nullptr)
        if (ScriptRuntime::Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance())
            context->StartCharacterConversation(characterState->arrivalConversation, ScriptRuntime::Ref<NuvroEngine::Component>(this), characterState, 0.0f, false);
}

// Without a state the character leaves the map entirely: no model, no listing, no taps. The hidden
// flag is left as it is and is taken into account again by the next ApplyState.
void MapCharacter::ApplyNoState()
{
    ReleaseModel();
    SetListed(false);
    SetTappable(false);
}

void MapCharacter::OnEntryCompleted(int32_t entryId)
{
    // The base class handles the entry first, so the indicator is worked out from the state that
    // results from it.
    MapStoryObject::OnEntryCompleted(entryId);
    UpdateIndicator();
}

void MapCharacter::OnEntryChanged(int32_t entryId)
{
    MapStoryObject::OnEntryChanged(entryId);
    UpdateIndicator();
}

// Hides or shows the character without changing its state. The model is only deactivated, not
// released, so showing it again needs no spawn. Setting the same value twice does nothing.
void MapCharacter::SetHidden(bool value)
{
    if (value == hidden)
        return;
    hidden = value;
    if (hidden)
    {
        if (model != nullptr)
            model->gameObject()->SetActive(false);
        SetTappable(false);
        SetListed(false);
        return;
    }
    if (model != nullptr)
        model->gameObject()->SetActive(true);
    // Being shown again is not enough to be tappable: without a current state the character stays
    // untappable and unlisted, as ApplyNoState left it.
    const bool stated = currentState != nullptr;
    if (stated)
        SetTappable(true);
    SetListed(stated);
}

// Decides whether the character has a mission to offer and shows that on the model. It is repeated
// after each state or entry change, because both can alter the answer.
void MapCharacter::UpdateIndicator()
{
    if (model == nullptr || model->Indicator == nullptr)
        return;
    ScriptRuntime::Ref<MapCharacterState> state = NuvroEngine::AsCast<MapCharacterState>(currentState.Get());
    ScriptRuntime::Ref<Conversation> offering;
    // The order sets the priority, and the first conversation with a mission id of 0 or more is
    // the only one considered. If altConversation offers mission 7 and conversation offers 8, a
    // mission 7 already taken hides the indicator even when 8 is still open.
    if (state != nullptr)
        for (const ScriptRuntime::Ref<Conversation>& candidate : {state->altConversation, state->conversation, state->missionConversation})
            if (candidate != nullptr && candidate->offeredMissionId >= 0)
            {
                offering = candidate;
                break;
            }
    bool shown = false;
    if (offering != nullptr)
    {
        const int32_t missionId = offering->offeredMissionId;
        ScriptRuntime::Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
        // A mission counts as taken when the player has an entry for it or owns it. Without player
        // data nothing counts as taken.
        const bool taken = player != nullptr && (player->FindEntry(missionId).Get() != nullptr || player->FindOwned(missionId).Get() != nullptr);
        Game::Missions::MissionShape mission;
        // The type is read only after FindMission has succeeded, so an unknown mission id never
        // shows the indicator.
        const bool offeredType = Game::Missions::MissionServices::Current().FindMission(missionId, mission) && mission.type == kOfferedMissionType;
        shown = !taken && offeredType;
    }
    model->Indicator->SetActive(shown);
    // The label follows the indicator: the offer text while it is shown, the label's default text
    // otherwise.
    if (model->Label != nullptr)
    {
        if (shown)
            model->Label->SetText(System::String::New(kOfferText));
        else
            model->Label->ResetText();
    }
}

// Tells whether today's target is this character. The comparison uses the idText of the
// definition, not key, so a character without a definition is never a target.
bool MapCharacter::IsDailyMissionTarget() const
{
    ScriptRuntime::Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    const Game::Missions::DailyTarget* target = player->CurrentDailyTarget.Get();
    if (target == nullptr || definition == nullptr)
        return false;
    const std::string character = System::String::Utf8Of(definition->idText);
    // The kind decides which field names the character: ObjectKey for kind 0 and Text for kind 2.
    // Any other kind gives false.
    if (target->Kind == 0)
        return System::String::Utf8Of(target->ObjectKey) == character;
    if (target->Kind == 2)
        return System::String::Utf8Of(target->Text) == character;
    return false;
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::MapOpponent, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "MapOpponent")
{
    using Game::Story::MapOpponent;
    c.Field("figureId", &MapOpponent::figureId);
    c.Field("level", &MapOpponent::level);
}

NUVRO_SCRIPT_CLASS(Game::Story::OpponentData, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "OpponentData")
{
    using Game::Story::OpponentData;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("nameKey", &OpponentData::nameKey);
    c.Field("defaultName", &OpponentData::defaultName);
    c.Field("prefab", &OpponentData::prefab);
    c.Field("values", &OpponentData::values);
}

NUVRO_SCRIPT_CLASS(Game::Story::MapBattleDefinition, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "MapBattleDefinition")
{
    using Game::Story::MapBattleDefinition;
    c.Field("opponents", &MapBattleDefinition::opponents);
    c.Field("arena", &MapBattleDefinition::arena);
    c.Field("rounds", &MapBattleDefinition::rounds);
    c.Field("candidates", &MapBattleDefinition::candidates);
    c.Field("weightOfOne", &MapBattleDefinition::weightOfOne);
    c.Field("weightOfTwo", &MapBattleDefinition::weightOfTwo);
    c.Field("weightOfThree", &MapBattleDefinition::weightOfThree);
}

NUVRO_SCRIPT_CLASS(Game::Story::MapBattleRequirement, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "MapBattleRequirement")
{
    using Game::Story::MapBattleRequirement;
    c.Field("type", &MapBattleRequirement::type);
    c.Field("value", &MapBattleRequirement::value);
    c.Field("figureId", &MapBattleRequirement::figureId);
}

NUVRO_SCRIPT_CLASS(Game::Story::MapBattleOptions, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "MapBattleOptions")
{
    using Game::Story::MapBattleOptions;
    c.Field("enabled", &MapBattleOptions::enabled);
    c.Field("requirementsNotMet", &MapBattleOptions::requirementsNotMet);
    c.Field("requirements", &MapBattleOptions::requirements);
}

NUVRO_SCRIPT_CLASS(Game::Story::MapCharacterVisibility, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "MapCharacterVisibility")
{
    using Game::Story::MapCharacterVisibility;
    c.Field("flag", &MapCharacterVisibility::flag);
    c.Field("value", &MapCharacterVisibility::value);
}

NUVRO_SCRIPT_CLASS(Game::Story::MapCharacterState, Game::Story::MapStoryState, "Game.Story.dll", "Game.Story", "MapCharacterState")
{
    using Game::Story::MapCharacterState;
    c.Field("modelPath", &MapCharacterState::modelPath);
    c.Field("arrivalConversation", &MapCharacterState::arrivalConversation);
    c.Field("conversation", &MapCharacterState::conversation);
    c.Field("altConversation", &MapCharacterState::altConversation);
    c.Field("missionConversation", &MapCharacterState::missionConversation);
    c.Field("beatenConversation", &MapCharacterState::beatenConversation);
    c.Field("battle", &MapCharacterState::battle);
    c.Field("battleOptions", &MapCharacterState::battleOptions);
    c.Field("visibility", &MapCharacterState::visibility);
    c.Method("get_Conversation", &MapCharacterState::get_Conversation);
    c.Method("get_AltConversation", &MapCharacterState::get_AltConversation);
    c.Method("get_MissionConversation", &MapCharacterState::get_MissionConversation);
    c.Method("get_BeatenConversation", &MapCharacterState::get_BeatenConversation);
    c.Method("get_Battle", &MapCharacterState::get_Battle);
    c.Method("get_BattleOptions", &MapCharacterState::get_BattleOptions);
    c.Method("get_Visibility", &MapCharacterState::get_Visibility);
    c.Method("get_HasBattle", &MapCharacterState::get_HasBattle);
}

// Registers the members that scripts reach by name; the strings must stay in step with what looks
// them up. Helpers such as SetTappable, SetListed and ReleaseModel are left out and can be called
// from C++ only.
NUVRO_SCRIPT_CLASS(Game::Story::MapCharacter, Game::Story::MapStoryObject, "Game.Story.dll", "Game.Story", "MapCharacter")
{
    using Game::Story::MapCharacter;
    c.Field("states", &MapCharacter::states);
    c.Field("key", &MapCharacter::key);
    c.Field("placementTarget", &MapCharacter::placementTarget);
    c.Field("definition", &MapCharacter::definition);
    c.Field("opponentData", &MapCharacter::opponentData);
    c.Field("dialogueData", &MapCharacter::dialogueData);
    c.Field("touchable", &MapCharacter::touchable);
    c.Field("tapCollider", &MapCharacter::tapCollider);
    c.Field("model", &MapCharacter::model);
    c.Field("hidden", &MapCharacter::hidden);
    c.Field("fixedFacing", &MapCharacter::fixedFacing);
    c.Method("get_OpponentData", &MapCharacter::get_OpponentData);
    c.Method("get_DialogueData", &MapCharacter::get_DialogueData);
    c.Method("Awake", &MapCharacter::Awake);
    c.Method("Start", &MapCharacter::Start);
    c.Method("OnEnable", &MapCharacter::OnEnable);
    c.Method("OnDisable", &MapCharacter::OnDisable);
    c.Method("OnDestroy", &MapCharacter::OnDestroy);
    c.Method("OnTap", &MapCharacter::OnTap);
    c.Method("FaceTowards", &MapCharacter::FaceTowards);
    // ApplyState, ApplyNoState and GetStates override methods of MapStoryObject, so they are
    // registered as virtual.
    c.Method("ApplyState", &MapCharacter::ApplyState).Virtual();
    c.Method("ApplyNoState", &MapCharacter::ApplyNoState).Virtual();
    c.Method("SetHidden", &MapCharacter::SetHidden);
    c.Method("UpdateIndicator", &MapCharacter::UpdateIndicator);
    c.Method("get_Model", &MapCharacter::get_Model);
    c.Method("set_Model", &MapCharacter::set_Model);
    c.Method("get_Key", &MapCharacter::get_Key);
    c.Method("get_Definition", &MapCharacter::get_Definition);
    c.Method("get_Hidden", &MapCharacter::get_Hidden);
    c.Method("IsDailyMissionTarget", &MapCharacter::IsDailyMissionTarget);
    c.Method("ShowModelAnimation", &MapCharacter::ShowModelAnimation);
    c.Method("OnTimedEventStarted", &MapCharacter::OnTimedEventStarted);
    c.Method("OnTimedEventEnded", &MapCharacter::OnTimedEventEnded);
    c.Method("Countdown", &MapCharacter::Countdown);
    c.Field("savedLabelScale", &MapCharacter::savedLabelScale);
    c.Field("highlight", &MapCharacter::highlight);
    c.Field("countdown", &MapCharacter::countdown);
    c.Method("HideModelAnimation", &MapCharacter::HideModelAnimation);
    c.Method("GetStates", &MapCharacter::GetStates).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::Story::CharacterTappedMessage, Game::Core::GameMessage, "Game.Story.dll", "Game.Story", "CharacterTappedMessage")
{
    c.Field("character", &Game::Story::CharacterTappedMessage::character);
}
