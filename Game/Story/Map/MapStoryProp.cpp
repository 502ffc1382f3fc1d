/*
 * Switches a prop's scene objects and its collider to match the story state handed to ApplyState,
 * and carries out the story actions stored in that state. Actions marked for apply run at once;
 * the rest wait for RunTapActions. A click goes through OnTap, which just publishes a message, so
 * running the tap actions is a separate call made from outside. Both routes end in RunAction,
 * which turns an action's kind into a message, a change to the player data, a sound, an animation
 * or a reward coroutine. The registrations at the end give the script runtime the fields and
 * methods by name.
 */
#include "Game/Story/Map/MapStoryProp.h"

#include <string>
#include <utility>

#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Map/GameContext.h"
#include "Game/Missions/MissionRewardPopup.h"
#include "Game/Missions/MissionServices.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Story
{
namespace
{
using ScriptRuntime::Ref;

// Any name that matches neither constant, an empty one included, falls through to the effects
// group, so a sound action with a mistyped group still plays.
Game::Core::SoundGroup GroupNamed(const std::string& name)
{
    if (name == Game::Core::SoundPlayer::kMusicGroup)
        return Game::Core::SoundGroup::MusicGroup;
    if (name == Game::Core::SoundPlayer::kVoiceGroup)
        return Game::Core::SoundGroup::VoiceGroup;
    return Game::Core::SoundGroup::EffectsGroup;
}
} // namespace

void MapPropState::ctor()
{
    MapStoryState::ctor();
    activeFlags = ScriptRuntime::New<System::Collections::Generic::List<bool>>();
    actions = ScriptRuntime::New<ActionList>();
}

// Runs the plain constructor first, so a labelled state also starts with empty lists instead of
// null ones.
void MapPropState::ctor(Ref<System::String> stateLabel)
{
    ctor();
    label = std::move(stateLabel);
}

void MapStoryProp::ctor()
{
    MapStoryObject::ctor();
    states = ScriptRuntime::New<StateList>();
    objects = ScriptRuntime::New<ObjectList>();
}

// Fills in just the references that are still null, so ones already assigned are kept. Either
// lookup may find nothing; the later uses of touchable and collider test for null.
void MapStoryProp::Awake()
{
    if (touchable == nullptr)
        touchable = GetComponent<Sprite2DToolkit::UIItemComponent>();
    if (collider == nullptr)
        collider = GetComponent<NuvroEngine::Collider>();
}

void MapStoryProp::Start()
{
    Initialise();
}

// The handler id doubles as a flag: 0 means no click handler is registered. Testing it keeps a
// repeated enable from adding a second handler, which would announce one click twice. The lambda
// holds a raw this, so the handler has to be removed before the prop goes away.
void MapStoryProp::OnEnable()
{
    Subscribe();
    if (touchable != nullptr && m_TapHandler == 0)
        m_TapHandler = touchable->Item().OnClick.Add([this] { OnTap(); });
}

void MapStoryProp::OnDisable()
{
    Unsubscribe();
    if (touchable != nullptr && m_TapHandler != 0)
        touchable->Item().OnClick.Remove(m_TapHandler);
    // Back to 0 so that the next OnEnable registers again and a following OnDestroy has nothing
    // left to remove.
    m_TapHandler = 0;
}

void MapStoryProp::OnDestroy()
{
    if (touchable.Get() != nullptr && m_TapHandler != 0)
        touchable->Item().OnClick.Remove(m_TapHandler);
    m_TapHandler = 0;
}

void MapStoryProp::OnTap()
{
    // The release that ends a map drag can land on a prop; without this test it would count as a
    // tap. With no camera controller the tap goes through.
    if (cameraController != nullptr && cameraController->IsDragging)
        return;
    PublishStoryMessage(ScriptRuntime::New<PropTappedMessage>(Ref<MapStoryProp>(this)));
}

// Picks out the actions that ApplyState left waiting, using the same test on "when", so an action
// runs in one of the two places and not in both. The entry action is not looked at here. With no
// current state, or one that is not a MapPropState, nothing happens.
void MapStoryProp::RunTapActions()
{
    Ref<MapPropState> state = NuvroEngine::AsCast<MapPropState>(currentState.Get());
    if (state == nullptr || state->actions == nullptr)
        return;
    for (int32_t i = 0; i < state->actions->Count(); ++i)
    {
        const Ref<MapStoryAction>& action = (*state->actions)[i];
        if (action != nullptr && action->when != MapStoryAction::kOnApply)
            RunAction(action);
    }
}

// Works in a fixed order: objects, entry action, action list, collider. Actions therefore find the
// objects already switched. Example: flags {false, true} turn object 0 off and object 1 on; an
// entry action on apply clears tappable, and two list actions on apply leave it cleared, so the
// collider goes off. Were one of the two to wait for a tap, the collider would go on.
void MapStoryProp::ApplyState(Ref<MapStoryState> state)
{
    Ref<MapPropState> propState = NuvroEngine::CastTo<MapPropState>(state.Get());
    for (int32_t i = 0; objects != nullptr && i < objects->Count(); ++i)
    {
        const Ref<NuvroEngine::GameObject>& object = (*objects)[i];
        if (object == nullptr)
            continue;
        // Flags are matched to objects by index. A null object is skipped but still uses up its
        // position, so the flag list must reach as far as the last object that is set.
        object->SetActive((*propState->activeFlags)[i]);
    }
    // Starts as true, and just an entry action run on apply clears it. A state without such an
    // entry action therefore stays tappable even when its list is empty or has run completely.
    bool tappable = true;
    if (propState->entryAction != nullptr && propState->entryAction->when == MapStoryAction::kOnApply)
    {
        RunAction(propState->entryAction);
        tappable = false;
    }
    for (int32_t i = 0; propState->actions != nullptr && i < propState->actions->Count(); ++i)
    {
        const Ref<MapStoryAction>& action = (*propState->actions)[i];
        if (action == nullptr)
            continue;
        if (action->when == MapStoryAction::kOnApply)
            RunAction(action);
        else
            tappable = true;
    }
    if (collider != nullptr)
        collider->set_enabled(tappable);
}

// Ignores the flags and runs no action: every object that is set goes off, and so does the
// collider, so a hidden prop takes no taps.
void MapStoryProp::ApplyNoState()
{
    if (collider != nullptr)
        collider->set_enabled(false);
    for (int32_t i = 0; objects != nullptr && i < objects->Count(); ++i)
        if ((*objects)[i] != nullptr)
            (*objects)[i]->SetActive(false);
}

// Checks the whole list before invoking, because a check made during the run would leave the
// earlier listeners already called. With "Ping" known and "DeleteSave" unknown, the second entry
// fails, one error naming "DeleteSave" is logged and "Ping" is not called. A listener without a
// target is treated like an unknown method.
void MapStoryProp::InvokeEventList(const Ref<NuvroEngine::Events::NuvroEvent<>>& events)
{
    if (events == nullptr)
        return;
    const auto& entries = events->PersistentListeners().m_Entries;
    for (int32_t i = 0; entries != nullptr && i < entries->Count(); ++i)
    {
        NuvroEngine::Events::PersistentListener& listener = *(*entries)[i].Get();
        if (listener.target().Get() == nullptr || events->ResolveMethod(listener) == nullptr)
        {
            NuvroEngine::Debug::LogError(System::String::New(kUnknownListenerText + System::String::Utf8Of(listener.methodName())));
            return;
        }
    }
    events->Invoke();
}

// Static and given its array by value, so the coroutine needs nothing from the prop while it is
// suspended. A null array counts as empty.
ScriptRuntime::IEnumerator MapStoryProp::ShowRewardItems(Ref<ScriptRuntime::Array<Ref<ConversationReward>>> items)
{
    const int64_t count = items.Get() != nullptr ? items->Length() : 0;
    for (int64_t i = 0; i < count; ++i)
    {
        NuvroEngine::Debug::Log(System::String::New(kRewardItemText));
        const ConversationReward* reward = (*items)[i].Get();
        // Looked up again for each reward, since frames may pass between two of them. An empty
        // slot, or no pop-up at this moment, skips the reward without waiting.
        Game::Missions::MissionRewardPopup* popup = Game::Missions::MissionRewardPopup::Instance();
        if (reward == nullptr || popup == nullptr)
            continue;
        popup->ShowReward(reward->kind, reward->id, reward->count, reward->amount);
        // Yields once per frame while the pop-up is up; without this wait the next reward would be
        // sent while the current one is still showing.
        while (popup->IsShowing())
            co_yield nullptr;
    }
}

// Does not look at "when": deciding the moment is left to the callers. A kind without a case does
// nothing.
void MapStoryProp::RunAction(const Ref<MapStoryAction>& action)
{
    // Dereferenced before the switch, so the player data must be present even for kinds that do
    // not use it.
    Game::Figures::PlayerData& player = *playerData.Get();
    switch (action->kind)
    {
    case MapStoryAction::kEventList:
        InvokeEventList(action->eventList);
        break;
    case MapStoryAction::kConversation:
        PublishStoryMessage(ScriptRuntime::New<ConversationRequest>(action->conversation));
        break;
    case MapStoryAction::kShop:
        RequestShop(action->shopEntryId, 0);
        break;
    case MapStoryAction::kScreen:
        PublishStoryMessage(ScriptRuntime::New<ScreenRequest>(action->requestName, action->requestArgument, false));
        break;
    case MapStoryAction::kCreateEntry:
        player.GetOrCreateEntry(action->entryId, 0);
        break;
    case MapStoryAction::kUnlock:
        player.AddUnlock(System::String::Utf8Of(action->unlockKey));
        break;
    // Started on the game context and not on the prop, so the rewards go on if the prop is
    // destroyed. Without a context no reward is shown.
    case MapStoryAction::kRewardItems:
        if (Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance())
            context->StartCoroutine(ShowRewardItems(action->itemList));
        break;
    case MapStoryAction::kLocation:
        PublishStoryMessage(ScriptRuntime::New<LocationRequest>(action->locationTarget, true));
        break;
    case MapStoryAction::kAnimation:
        if (action->animator != nullptr)
        {
            // On the map's first showing the pose jumps to the animation's end.
            const bool jump = action->jumpToEndOnFirstShow && firstApplication;
            // Layer 0, with the start given as a fraction of the animation's length: 1.0 is its
            // end, 0.0 its beginning. The zero-length Update after it applies the pose without
            // moving time on.
            action->animator->Play(action->animatorState, 0, jump ? 1.0f : 0.0f);
            action->animator->Update(0.0f);
        }
        break;
    case MapStoryAction::kMissionProgress:
        Game::Missions::MissionServices::Current().ReportProgress(System::String::Utf8Of(action->missionKey), 1);
        break;
    case MapStoryAction::kSave:
        player.Save();
        break;
    case MapStoryAction::kSound:
        if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance())
        {
            Game::Core::SoundPlayRequest request;
            request.name = System::String::Utf8Of(action->soundName);
            request.group = GroupNamed(System::String::Utf8Of(action->soundGroup));
            request.loop = action->loop;
            request.volume = action->volume;
            sounds->Play(request);
        }
        break;
    case MapStoryAction::kOpen:
        RequestOpen(action->openTarget);
        break;
    // Passing false leaves the entry met but not yet completed, which is what the tests expect of
    // it.
    case MapStoryAction::kCompleteEntry:
        player.SetEntryCompleted(action->entryId, false);
        break;
    // Adds this prop's key to the entry's visited list at most once. Without a matching entry
    // nothing is recorded.
    case MapStoryAction::kRecordObject:
        if (Ref<Game::Missions::MissionEntry> entry = player.FindEntry(action->entryId))
        {
            const std::string key = System::String::Utf8Of(objectKey);
            auto visited = entry->GetVisitedKeys();
            // Compares the text, since the stored key and objectKey may be different string
            // objects. A match leaves before the log line and the Add, so repeats are silent.
            for (int32_t i = 0; i < visited->Count(); ++i)
                if (System::String::Utf8Of((*visited)[i]) == key)
                    return;
            NuvroEngine::Debug::Log(System::String::New(kRecordedText + key + kRecordedInText + std::to_string(entry->Id)));
            visited->Add(System::String::New(key));
        }
        break;
    default:
        break;
    }
}
} // namespace Game::Story

// Covers all the data members of the action; a new member needs its own line here to be known to
// the runtime by name.
NUVRO_SCRIPT_CLASS(Game::Story::MapStoryAction, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "MapStoryAction")
{
    using Game::Story::MapStoryAction;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("when", &MapStoryAction::when);
    c.Field("kind", &MapStoryAction::kind);
    c.Field("eventList", &MapStoryAction::eventList);
    c.Field("conversation", &MapStoryAction::conversation);
    c.Field("shopEntryId", &MapStoryAction::shopEntryId);
    c.Field("requestName", &MapStoryAction::requestName);
    c.Field("requestArgument", &MapStoryAction::requestArgument);
    c.Field("entryId", &MapStoryAction::entryId);
    c.Field("missionKey", &MapStoryAction::missionKey);
    c.Field("unlockKey", &MapStoryAction::unlockKey);
    c.Field("itemList", &MapStoryAction::itemList);
    c.Field("locationTarget", &MapStoryAction::locationTarget);
    c.Field("animator", &MapStoryAction::animator);
    c.Field("animatorState", &MapStoryAction::animatorState);
    c.Field("jumpToEndOnFirstShow", &MapStoryAction::jumpToEndOnFirstShow);
    c.Field("soundName", &MapStoryAction::soundName);
    c.Field("soundGroup", &MapStoryAction::soundGroup);
    c.Field("volume", &MapStoryAction::volume);
    c.Field("loop", &MapStoryAction::loop);
    c.Field("openTarget", &MapStoryAction::openTarget);
}

NUVRO_SCRIPT_CLASS(Game::Story::MapPropState, Game::Story::MapStoryState, "Game.Story.dll", "Game.Story", "MapPropState")
{
    using Game::Story::MapPropState;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("activeFlags", &MapPropState::activeFlags);
    c.Field("entryAction", &MapPropState::entryAction);
    c.Field("actions", &MapPropState::actions);
}

// The three methods marked Virtual are the ones the header overrides from the base class. The tap
// handler id is left out, being meaningful just while the prop is enabled.
NUVRO_SCRIPT_CLASS(Game::Story::MapStoryProp, Game::Story::MapStoryObject, "Game.Story.dll", "Game.Story", "MapStoryProp")
{
    using Game::Story::MapStoryProp;
    c.Field("states", &MapStoryProp::states);
    c.Field("touchable", &MapStoryProp::touchable);
    c.Field("collider", &MapStoryProp::collider);
    c.Field("objects", &MapStoryProp::objects);
    c.Method("Awake", &MapStoryProp::Awake);
    c.Method("Start", &MapStoryProp::Start);
    c.Method("OnEnable", &MapStoryProp::OnEnable);
    c.Method("OnDisable", &MapStoryProp::OnDisable);
    c.Method("OnDestroy", &MapStoryProp::OnDestroy);
    c.Method("ApplyState", &MapStoryProp::ApplyState).Virtual();
    c.Method("ApplyNoState", &MapStoryProp::ApplyNoState).Virtual();
    c.Method("GetStates", &MapStoryProp::GetStates).Virtual();
    c.Method("OnTap", &MapStoryProp::OnTap);
    c.Method("RunTapActions", &MapStoryProp::RunTapActions);
}
