/*
 * Keeps the map's shared context: one script object reached through Instance, and file-level
 * values that outlast any single context, such as the spawn object name and the return position.
 * The instance and the map scene name are script objects held by raw pointer, so access to them
 * first compares the runtime's generation and forgets pointers from an earlier run. The plain
 * values are not tied to that generation and keep their contents until a setter or ResetStatics
 * changes them. The remaining methods work on the lists and flags of the context, and the
 * registration at the end gives its members their script names.
 */
#include "Game/Map/GameContext.h"

#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Map/MapTuning.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
// Each held by a count of its own, given back when replaced within one run of the
// script runtime; after a restart the old objects are gone with the runtime.
GameContext* s_ContextInstance = nullptr;
System::String* s_ContextMapSceneName = nullptr;
// The runtime generation that the two pointers above belong to; they may be used only while it
// equals RuntimeGeneration().
uint64_t s_ContextGeneration = 0;
bool s_IntroPlayed = false;
std::string s_SpawnObjectName;
bool s_StartedAtStartNode = false;
bool s_MapProgressPending = false;
// Kept apart from the position because the zero vector is also a valid place and could not stand
// for "not set".
bool s_HasReturnPosition = false;
NuvroEngine::Vector3 s_ReturnPosition{};
int32_t s_ReturnCameraAngle = 0;

// Drops the two pointers without giving their counts back, since releasing into a runtime that has
// restarted would touch objects that no longer exist. It has to run before either pointer is read
// or replaced, and does nothing while the generation still matches.
void ForgetContextAfterRestart()
{
    if (s_ContextGeneration == ScriptRuntime::RuntimeGeneration())
        return;
    s_ContextInstance = nullptr;
    s_ContextMapSceneName = nullptr;
    // Taking over the new generation lets pointers stored from now on survive the next call.
    s_ContextGeneration = ScriptRuntime::RuntimeGeneration();
}

// Reports the references held inside the four events. The events are not registered as fields
// below, so the runtime learns of their handlers only through this function; another event member
// would need its own line here.
void TraverseGameContext(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    GameContext* context = static_cast<GameContext*>(object);
    context->m_ZoneChanged.VisitReferences(visitor);
    context->m_Leaving.VisitReferences(visitor);
    context->m_ConversationEnded.VisitReferences(visitor);
    context->m_MarkerFocused.VisitReferences(visitor);
}

// Hands the count held by value over to the slot and gives back the count the slot held before. A
// null value simply empties the slot.
template<typename T>
void Store(T*& slot, Ref<T> value)
{
    // Must come before Adopt, or a pointer from an earlier run would be released. The slot is a
    // reference to the static itself, so it already reads null here after a restart.
    ForgetContextAfterRestart();
    // Adopt takes over the slot's count without adding one, and previous gives it back at the end
    // of the scope, after the slot has its new value. Storing the object that is already there
    // therefore works, because value holds a count of its own until it is detached.
    Ref<T> previous = Ref<T>::Adopt(slot);
    slot = value.Detach();
}
} // namespace

// Null until a context has been set in this run of the runtime, so callers have to check.
Ref<GameContext> GameContext::Instance()
{
    ForgetContextAfterRestart();
    return Ref<GameContext>(s_ContextInstance);
}

// Answers with the stored name, or fetches the default when that is null or empty. The default is
// stored, so later calls return it without asking the tuning again; an empty default is the
// exception and is fetched on each call.
Ref<System::String> GameContext::MapSceneName()
{
    ForgetContextAfterRestart();
    if (s_ContextMapSceneName == nullptr || s_ContextMapSceneName->ToUtf8().empty())
    {
        // The tuning is needed only on this path: once a name is stored, the getter works with no
        // tuning installed.
        MapTuning* tuning = MapTuning::Installed();
        if (tuning == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        Store(s_ContextMapSceneName, tuning->DefaultMapSceneName());
    }
    return Ref<System::String>(s_ContextMapSceneName);
}

// Null removes the current context and gives back the count held for it.
void GameContext::SetInstance(Ref<GameContext> context)
{
    Store(s_ContextInstance, std::move(context));
}

// A null or empty name is accepted and makes the next MapSceneName call return to the default.
void GameContext::SetMapSceneName(Ref<System::String> name)
{
    Store(s_ContextMapSceneName, std::move(name));
}

// Compares by object identity and removes the first match only, so a marker listed twice needs two
// calls. A marker that is not listed changes nothing.
void GameContext::RemoveActiveMarker(const Ref<NuvroEngine::GameObject>& marker)
{
    if (ActiveMarkers == nullptr)
        return;
    for (int32_t i = 0; i < ActiveMarkers->Count(); ++i)
        if ((*ActiveMarkers)[i].Get() == marker.Get())
        {
            // Removing shifts the later entries down by one, so the loop must not go on with the
            // same index; returning at once avoids skipping an entry.
            ActiveMarkers->RemoveAt(i);
            return;
        }
}

// A null widget locks the map, and so does a widget that is not locked. With a locked widget
// MapLocked keeps whatever value it had; this method never clears it.
void GameContext::SetMapLock(Ref<HudWidget> widget)
{
    if (widget != nullptr && widget->Locked)
        return;
    MapLocked = true;
}

void GameContext::SetHudVisible(bool visible)
{
    if (HudGroup != nullptr)
        HudGroup->SetActive(visible);
}

void GameContext::SetInterfaceObjectsActive(bool active)
{
    // The braced list holds its own copies of both references, so the objects stay alive through
    // the loop even if activating one of them runs code that clears a field. Either object may be
    // missing.
    for (const Ref<NuvroEngine::GameObject>& object : {InterfaceObjectA, InterfaceObjectB})
        if (object != nullptr)
            object->SetActive(active);
}

// The location and the flag are handed over through the tower screen's statics, so both are set
// before the scene load is started.
void GameContext::EnterTower(Ref<Game::Tower::TowerLocation> location)
{
    Game::Tower::TowerScreen::SetEntryLocation(std::move(location));
    Game::Tower::TowerScreen::SetEntryFlag(true);
    Game::FrontEnd::SceneLoader::LoadScene(Game::Tower::TowerScreen::kSceneName, true);
}

// The base version has no steps. It is registered as virtual, so a derived class can supply a real
// sequence, while callers can run this one without a special case.
ScriptRuntime::IEnumerator GameContext::RunSequence(Ref<System::String> name)
{
    (void)name;
    // The lone co_return makes the function a coroutine: the caller gets an enumerator that
    // finishes at once, not a null one.
    co_return;
}

// Ends at once like RunSequence and ignores the object; it is also registered as virtual for
// derived classes.
ScriptRuntime::IEnumerator GameContext::RevealSequence(Ref<ScriptRuntime::Object> mapObject)
{
    (void)mapObject;
    co_return;
}

// Returns the file-level values to their starting state. The two object pointers are dropped as
// after a runtime restart, without the release that SetInstance or SetMapSceneName would do for
// the old object.
void GameContext::ResetStatics()
{
    s_ContextInstance = nullptr;
    s_ContextMapSceneName = nullptr;
    // Marks the cleared pointers as belonging to the current run, so the next access does not
    // reset them again.
    s_ContextGeneration = ScriptRuntime::RuntimeGeneration();
    s_IntroPlayed = false;
    s_SpawnObjectName.clear();
    s_StartedAtStartNode = false;
    s_MapProgressPending = false;
    s_HasReturnPosition = false;
    s_ReturnPosition = NuvroEngine::Vector3{};
    s_ReturnCameraAngle = 0;
}

// Becomes true with SetReturnState and false again only with ResetStatics; reading the position
// does not use it up.
bool GameContext::HasReturnPosition()
{
    return s_HasReturnPosition;
}

// Meaningful only while HasReturnPosition is true; before that it is the zero vector.
NuvroEngine::Vector3 GameContext::ReturnPosition()
{
    return s_ReturnPosition;
}

int32_t GameContext::ReturnCameraAngle()
{
    return s_ReturnCameraAngle;
}

// Position and angle are replaced together, so a reader never pairs a new position with the angle
// of an earlier one.
void GameContext::SetReturnState(NuvroEngine::Vector3 position, int32_t cameraAngle)
{
    s_ReturnPosition = position;
    s_ReturnCameraAngle = cameraAngle;
    s_HasReturnPosition = true;
}

// Creates the collections up front so they can be counted and added to without a null check.
// CharacterObjects is not among them; Characters() makes it on first use.
void GameContext::ctor()
{
    ActiveMarkers = ScriptRuntime::New<System::Collections::Generic::List<Ref<NuvroEngine::GameObject>>>();
    HudWidgets = ScriptRuntime::New<WidgetList>();
    CameraAngles = ScriptRuntime::New<AngleList>();
    // An empty array, not null, so a loop over the zones of a context that has none runs zero
    // times.
    Zones = ScriptRuntime::NewArray<Ref<MapZone>>(0);
    Triggers = ScriptRuntime::New<TriggerList>();
    ShownLocations = ScriptRuntime::New<LocationList>();
    LocationMarkers = ScriptRuntime::New<BehaviourList>();
    NamedObjects = ScriptRuntime::New<System::Collections::Generic::List<Ref<NuvroEngine::GameObject>>>();
    SelectableObjects = ScriptRuntime::New<System::Collections::Generic::List<Ref<NuvroEngine::Component>>>();
    // A new context starts with a volume of 1 and with taps on, where zeroed members would mean
    // silence and no taps.
    MusicVolume = 1.0f;
    TapsEnabled = true;
}

// Searches in list order and returns the first object whose present name matches exactly,
// including case, or null. Names are read at each call, so an object renamed after it was listed
// is found under its new name. Null entries are skipped.
Ref<NuvroEngine::GameObject> GameContext::FindNamedObject(const std::string& name) const
{
    if (NamedObjects.Get() == nullptr)
        return nullptr;
    for (int32_t i = 0; i < NamedObjects->Count(); ++i)
        if (const Ref<NuvroEngine::GameObject>& target = (*NamedObjects)[i]; target != nullptr && System::String::Utf8Of(target->name()) == name)
            return target;
    return nullptr;
}

// The base answer is false for every target; the method is registered as virtual so that a derived
// class can decide otherwise.
bool GameContext::OpenOwningScreen(Ref<NuvroEngine::GameObject> target)
{
    (void)target;
    return false;
}

// Announces the departure once per context: further calls return early because nothing here sets
// Leaving back to false.
void GameContext::RaiseLeaving()
{
    if (Leaving)
        return;
    // Set before the event is raised, so handlers already see the context as leaving, and one that
    // calls RaiseLeaving again returns at once instead of starting a second round.
    Leaving = true;
    m_Leaving.Invoke();
}

// Held at file level, so the answer stays the same when one context replaces another.
bool GameContext::IntroPlayed()
{
    return s_IntroPlayed;
}

void GameContext::SetIntroPlayed(bool played)
{
    s_IntroPlayed = played;
}

// Returns a copy, which a later SetSpawnObjectName does not change. Empty means no name is set.
std::string GameContext::SpawnObjectName()
{
    return s_SpawnObjectName;
}

void GameContext::SetSpawnObjectName(const std::string& name)
{
    s_SpawnObjectName = name;
}

bool GameContext::StartedAtStartNode()
{
    return s_StartedAtStartNode;
}

void GameContext::SetStartedAtStartNode(bool started)
{
    s_StartedAtStartNode = started;
}

// Also independent of the instance, so a mark set under one context can still be read under the
// next.
bool GameContext::MapProgressPending()
{
    return s_MapProgressPending;
}

void GameContext::SetMapProgressPending(bool pending)
{
    s_MapProgressPending = pending;
}

// Creates the list on first use and never returns null. The result refers to the member itself, so
// it is valid only while the context lives and shows later changes to the list.
const ScriptRuntime::Ref<GameContext::CharacterList>& GameContext::Characters()
{
    if (CharacterObjects.Get() == nullptr)
        CharacterObjects = ScriptRuntime::New<CharacterList>();
    return CharacterObjects;
}

void GameContext::AddCharacter(const ScriptRuntime::Ref<NuvroEngine::Component>& character)
{
    // Calling Characters() first guarantees that the list exists, which is why the next line can
    // use the field directly. The check keeps a character from being listed twice.
    if (!Characters()->Contains(character))
        CharacterObjects->Add(character);
}

void GameContext::RemoveCharacter(const ScriptRuntime::Ref<NuvroEngine::Component>& character)
{
    // IndexOf gives a negative index for a character that is not listed, and the call then changes
    // nothing. One removal is enough as long as entries come in through AddCharacter.
    const int32_t index = Characters()->IndexOf(character);
    if (index >= 0)
        CharacterObjects->RemoveAt(index);
}
} // namespace Game::Map

// The quoted strings are the names the script runtime knows the members by, and some differ from
// the C++ side, such as get_IsLeaving for IsLeaving. Renaming a C++ member leaves the script name
// as it is; changing a string changes what scripts have to ask for.
NUVRO_SCRIPT_CLASS(Game::Map::GameContext, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "GameContext")
{
    using Game::Map::GameContext;
    c.Method("get_Instance", &Game::Map::GameContext::Instance);
    c.Method("get_MapSceneName", &Game::Map::GameContext::MapSceneName);
    c.Field("mapCamera", &Game::Map::GameContext::mapCamera);
    c.Field("ActiveMarkers", &Game::Map::GameContext::ActiveMarkers);
    c.Field("HudGroup", &Game::Map::GameContext::HudGroup);
    c.Field("InterfaceObjectA", &Game::Map::GameContext::InterfaceObjectA);
    c.Field("InterfaceObjectB", &Game::Map::GameContext::InterfaceObjectB);
    c.Field("Fader", &Game::Map::GameContext::Fader);
    c.Field("PathFinder", &Game::Map::GameContext::PathFinder);
    c.Field("Navigator", &Game::Map::GameContext::Navigator);
    c.Field("TouchCamera", &Game::Map::GameContext::TouchCamera);
    c.Field("HudWidgets", &Game::Map::GameContext::HudWidgets);
    c.Method("EnterTower", &Game::Map::GameContext::EnterTower);
    c.Field("Leaving", &Game::Map::GameContext::Leaving);
    c.Method("get_IsLeaving", &Game::Map::GameContext::IsLeaving);
    // Virtual on this and other entries lets a derived script class put its own version in place
    // of the one registered here.
    c.Method("RaiseLeaving", &Game::Map::GameContext::RaiseLeaving).Virtual();
    c.Method("PlayMusic", &Game::Map::GameContext::PlayMusic).Virtual();
    c.Method("PlayConversation", &Game::Map::GameContext::PlayConversation).Virtual();
    c.Method("StartCharacterConversation", &Game::Map::GameContext::StartCharacterConversation).Virtual();
    c.Method("TrackVoice", &Game::Map::GameContext::TrackVoice).Virtual();
    c.Method("get_IsVoicePlaying", &Game::Map::GameContext::IsVoicePlaying).Virtual();
    c.Method("StopCharacterVoices", &Game::Map::GameContext::StopCharacterVoices).Virtual();
    c.Method("StartBattle", &Game::Map::GameContext::StartBattle).Virtual();
    c.Method("LeaveSceneRoutine", &Game::Map::GameContext::LeaveSceneRoutine);
    c.Method("OnConversationRequested", &Game::Map::GameContext::OnConversationRequested).Virtual();
    c.Method("OnCharacterTapped", &Game::Map::GameContext::OnCharacterTapped).Virtual();
    c.Method("UseCharacter", &Game::Map::GameContext::UseCharacter);
    c.Method("OnDayChanged", &Game::Map::GameContext::OnDayChanged);
    c.Method("RunSequence", &Game::Map::GameContext::RunSequence).Virtual();
    c.Method("RevealSequence", &Game::Map::GameContext::RevealSequence).Virtual();
    // The field can still be null when read directly, since only Characters() creates the list.
    c.Field("CharacterObjects", &Game::Map::GameContext::CharacterObjects);
    c.Method("get_CurrentMode", &Game::Map::GameContext::get_CurrentMode);
    c.Method("set_CurrentMode", &Game::Map::GameContext::set_CurrentMode);
    c.Method("get_OpenLandmarkState", &Game::Map::GameContext::get_OpenLandmarkState);
    c.Method("set_OpenLandmarkState", &Game::Map::GameContext::set_OpenLandmarkState);
    c.Method("get_HoldA", &Game::Map::GameContext::get_HoldA);
    c.Method("set_HoldA", &Game::Map::GameContext::set_HoldA);
    c.Method("RefreshDistrict", &Game::Map::GameContext::RefreshDistrict).Virtual();
    c.Field("AvatarObject", &Game::Map::GameContext::AvatarObject);
    c.Field("MapPaused", &Game::Map::GameContext::MapPaused);
    c.Field("IsReady", &Game::Map::GameContext::IsReady);
    c.Field("MapLocked", &Game::Map::GameContext::MapLocked);
    c.Method("get_MapLocked", &Game::Map::GameContext::get_MapLocked);
    c.Method("SetMapLock", &Game::Map::GameContext::SetMapLock);
    c.Method("get_IsReady", &Game::Map::GameContext::get_IsReady);
    c.Method("SetMapPaused", &Game::Map::GameContext::SetMapPaused).Virtual();
    // Adds the handlers held by the events to what the runtime visits, alongside the registered
    // reference fields.
    c.Traverse(&Game::Map::TraverseGameContext);
    c.Method("get_Current", &GameContext::get_Current);
    c.Method("set_Current", &GameContext::set_Current);
    // These three read file-level values, so the answer does not depend on which context is asked.
    // SetReturnState has no entry, so the values cannot be set under a script name of its own.
    c.Method("get_HasReturnPosition", &GameContext::HasReturnPosition);
    c.Method("get_ReturnPosition", &GameContext::ReturnPosition);
    c.Method("get_ReturnCameraAngle", &GameContext::ReturnCameraAngle);
    c.Method("ParseVector3", &GameContext::ParseVector3);
    c.Method("Awake", &GameContext::Awake);
    c.Method("OnEnable", &GameContext::OnEnable);
    c.Method("OnDisable", &GameContext::OnDisable);
    c.Method("Start", &GameContext::Start);
    c.Method("PlayStoryConversationByNameRoutine", &GameContext::PlayStoryConversationByNameRoutine);
    c.Method("PlayConversationByNameRoutine", &GameContext::PlayConversationByNameRoutine);
    c.Method("PlayConversationRoutine", &GameContext::PlayConversationRoutine);
    c.Method("RunConversationRoutine", &GameContext::RunConversationRoutine);
    c.Method("RunNpcConversationRoutine", &GameContext::RunNpcConversationRoutine);
    c.Method("NpcConversationRoutine", &GameContext::NpcConversationRoutine);
    c.Method("OnDestroy", &GameContext::OnDestroy);
    c.Method("Update", &GameContext::Update);
    c.Method("get_ZoneTracking", &GameContext::get_ZoneTracking);
    c.Method("set_ZoneTracking", &GameContext::set_ZoneTracking);
    c.Method("get_KeepHud", &GameContext::get_KeepHud);
    c.Method("set_KeepHud", &GameContext::set_KeepHud);
    // A separate pair from get_CurrentMode and set_CurrentMode above; the two sets of names are
    // bound to different methods.
    c.Method("get_Mode", &GameContext::get_Mode);
    c.Method("set_Mode", &GameContext::set_Mode);
    // The property getter and GetCurrentZone are bound to two different methods, so one name
    // cannot simply be swapped for the other.
    c.Method("get_CurrentZone", &GameContext::get_CurrentZone);
    c.Method("GetCurrentZone", &GameContext::GetCurrentZone);
    c.Method("IsInAnyZone", &GameContext::IsInAnyZone);
    c.Method("UpdateZone", &GameContext::UpdateZone);
    c.Method("get_MapNodes", &GameContext::get_MapNodes);
    c.Method("FindNearestNode", &GameContext::FindNearestNode);
    c.Method("ApplyCameraAngle", &GameContext::ApplyCameraAngle);
    c.Method("NextCameraAngle", &GameContext::NextCameraAngle);
    c.Method("AdvanceCameraAngle", &GameContext::AdvanceCameraAngle);
    c.Method("FocusMarker", &GameContext::FocusMarker);
    c.Method("ShowMarkerAt", &GameContext::ShowMarkerAt);
    c.Method("UpdateMarkerAnimation", &GameContext::UpdateMarkerAnimation);
    c.Method("EnableTapsAfterDelay", &GameContext::EnableTapsAfterDelay);
    c.Method("PlayZoneMusic", &GameContext::PlayZoneMusic).Virtual();
    c.Method("ResumeZoneMusic", &GameContext::ResumeZoneMusic);
    c.Method("StopMusic", &GameContext::StopMusic);
    c.Method("FadeOutMusic", &GameContext::FadeOutMusic);
    c.Method("StopMusicSourceA", &GameContext::StopMusicSourceA);
    c.Method("StopMusicSourceB", &GameContext::StopMusicSourceB);
    c.Method("SetPaused", &GameContext::SetPaused);
    c.Method("SetMenuButtonVisible", &GameContext::SetMenuButtonVisible);
    c.Method("SetMapButtonVisible", &GameContext::SetMapButtonVisible);
    c.Method("PruneVoices", &GameContext::PruneVoices);
    c.Method("StopVoices", &GameContext::StopVoices);
    c.Method("CrossfadeMusicRoutine", &GameContext::CrossfadeMusicRoutine);
    c.Method("EndEncounterMusic", &GameContext::EndEncounterMusic);
    c.Method("ReleaseEncounterMusicRoutine", &GameContext::ReleaseEncounterMusicRoutine);
    c.Method("UnloadSpriteCollection", &GameContext::UnloadSpriteCollection);
    c.Method("UnloadSpriteCollectionRoutine", &GameContext::UnloadSpriteCollectionRoutine);
    c.Field("ArenaId", &GameContext::ArenaId);
    c.Field("KeepCameraInput", &GameContext::KeepCameraInput);
    c.Field("StillCamera", &GameContext::StillCamera);
    c.Field("StartNode", &GameContext::StartNode);
    c.Field("StartNodeFlag", &GameContext::StartNodeFlag);
    c.Field("PauseButtonFlag", &GameContext::PauseButtonFlag);
    c.Field("NodeGroups", &GameContext::NodeGroups);
    c.Field("CameraTarget", &GameContext::CameraTarget);
    c.Field("CameraAngles", &GameContext::CameraAngles);
    c.Field("DefaultCameraAngle", &GameContext::DefaultCameraAngle);
    c.Field("MusicSourceA", &GameContext::MusicSourceA);
    c.Field("MusicSourceB", &GameContext::MusicSourceB);
    c.Field("MusicObjectA", &GameContext::MusicObjectA);
    c.Field("MusicObjectB", &GameContext::MusicObjectB);
    c.Field("AvatarControl", &GameContext::AvatarControl);
    c.Field("TapMarkerObject", &GameContext::TapMarkerObject);
    c.Field("TapMarker", &GameContext::TapMarker);
    c.Field("TapMarkerInner", &GameContext::TapMarkerInner);
    c.Field("TapMarkerAnimator", &GameContext::TapMarkerAnimator);
    c.Field("Zones", &GameContext::Zones);
    c.Field("CameraAngleIndex", &GameContext::CameraAngleIndex);
    c.Field("MusicVolume", &GameContext::MusicVolume);
    c.Field("ZoneTracking", &GameContext::ZoneTracking);
    c.Field("ArrivedFromListedScene", &GameContext::ArrivedFromListedScene);
    c.Field("MenuOpened", &GameContext::MenuOpened);
    c.Field("LastZoneCheck", &GameContext::LastZoneCheck);
    c.Field("CurrentMusic", &GameContext::CurrentMusic);
    c.Field("EncounterMusic", &GameContext::EncounterMusic);
    c.Field("EncounterSpots", &GameContext::EncounterSpots);
    c.Field("EncounterObject", &GameContext::EncounterObject);
    c.Field("ShownLocations", &GameContext::ShownLocations);
    c.Field("LocationMarkers", &GameContext::LocationMarkers);
    c.Method("StartEncounterRoutine", &GameContext::StartEncounterRoutine);
    c.Method("EndEncounterRoutine", &GameContext::EndEncounterRoutine);
    c.Field("KeepHud", &GameContext::KeepHud);
    c.Field("KeepCameraOff", &GameContext::KeepCameraOff);
    c.Field("IsStartingBattle", &GameContext::IsStartingBattle);
    // InputBlocked, TapsBlocked and TapsEnabled are three separate flags; of these the constructor
    // sets only TapsEnabled.
    c.Field("InputBlocked", &GameContext::InputBlocked);
    c.Field("TapsBlocked", &GameContext::TapsBlocked);
    c.Field("TapsEnabled", &GameContext::TapsEnabled);
    c.Field("Voices", &GameContext::Voices);
    c.Field("CurrentZone", &GameContext::CurrentZone);
    c.Field("MapNodes", &GameContext::MapNodes);
    // The list that FindNamedObject searches; its order decides which of two objects with the same
    // name is found.
    c.Field("NamedObjects", &GameContext::NamedObjects);
    c.Field("SelectableObjects", &GameContext::SelectableObjects);
    c.Method("OpenOwningScreen", &GameContext::OpenOwningScreen).Virtual();
    c.Field("TapRoutine", &GameContext::TapRoutine);
    c.Field("HintRoutine", &GameContext::HintRoutine);
    c.Method("CanInteract", &GameContext::CanInteract);
    c.Method("CanOpenMenu", &GameContext::CanOpenMenu);
    c.Field("PadA", &GameContext::PadA);
    c.Field("PadB", &GameContext::PadB);
    c.Field("PadADestination", &GameContext::PadADestination);
    c.Field("Vehicle", &GameContext::Vehicle);
    c.Field("WarpNodeA", &GameContext::WarpNodeA);
    c.Field("WarpNodeB", &GameContext::WarpNodeB);
    c.Field("WarpArrivalNode", &GameContext::WarpArrivalNode);
    c.Field("IsWarping", &GameContext::IsWarping);
    c.Method("OnVehicleTapped", &GameContext::OnVehicleTapped);
    c.Method("Warp", &GameContext::Warp);
    c.Method("WarpToDistrict", &GameContext::WarpToDistrict);
    c.Method("WarpRoutine", &GameContext::WarpRoutine);
    c.Method("WarpToDistrictRoutine", &GameContext::WarpToDistrictRoutine);
    c.Method("OnPadATapped", &GameContext::OnPadATapped);
    c.Method("OnPadBTapped", &GameContext::OnPadBTapped);
    c.Method("UseTeleporter", &GameContext::UseTeleporter);
    c.Method("Teleport", &GameContext::Teleport);
    c.Method("OnTeleportRequested", &GameContext::OnTeleportRequested);
    c.Method("TeleportAvatarRoutine", &GameContext::TeleportAvatarRoutine);
    c.Method("HandleTap", &GameContext::HandleTap);
    c.Method("HandleTapRoutine", &GameContext::HandleTapRoutine);
    c.Method("BlockTaps", &GameContext::BlockTaps);
    c.Method("ClearTapBlockRoutine", &GameContext::ClearTapBlockRoutine);
    c.Method("BlockInput", &GameContext::BlockInput);
    c.Method("ReleaseInput", &GameContext::ReleaseInput);
    c.Method("ClearInputBlockRoutine", &GameContext::ClearInputBlockRoutine);
    c.Method("NoteMenuOpened", &GameContext::NoteMenuOpened);
    c.Method("ClearMenuFlag", &GameContext::ClearMenuFlag);
    c.Method("ShowHudHint", &GameContext::ShowHudHint);
    c.Method("ShowHudHintRoutine", &GameContext::ShowHudHintRoutine);
#if NUVRO_DEVELOPMENT_TOOLS
    // This group exists only in builds with the development tools, so nothing in other builds may
    // rely on these names. ClearStopFlags belongs to it as well, although it lacks the Debug
    // prefix.
    c.Method("DebugGrantStarterFigures", &GameContext::DebugGrantStarterFigures);
    c.Method("DebugGrantAllFigures", &GameContext::DebugGrantAllFigures);
    c.Method("DebugResetStoryKeys", &GameContext::DebugResetStoryKeys);
    c.Method("DebugGrantAllItems", &GameContext::DebugGrantAllItems);
    c.Method("DebugUnlockAll", &GameContext::DebugUnlockAll);
    c.Method("DebugSaveHook", &GameContext::DebugSaveHook);
    c.Method("DebugResetPlayerData", &GameContext::DebugResetPlayerData);
    c.Method("ClearStopFlags", &GameContext::ClearStopFlags);
#endif
    c.Method("SaveAvatarPlace", &GameContext::SaveAvatarPlace);
    c.Method("EnterBuilding", &GameContext::EnterBuilding);
    c.Method("ChangeScene", &GameContext::ChangeScene);
    c.Method("OnTriggerTapped", &GameContext::OnTriggerTapped);
    c.Method("OnSignTapped", &GameContext::OnSignTapped);
    c.Method("OnSceneChangeRequested", &GameContext::OnSceneChangeRequested);
    c.Method("OnItemSceneRequested", &GameContext::OnItemSceneRequested);
    c.Method("OnTeleportRequestReceived", &GameContext::OnTeleportRequestReceived);
    c.Method("OnBattleRequested", &GameContext::OnBattleRequested);
    c.Method("OpenCollectionScene", &GameContext::OpenCollectionScene);
    c.Method("OpenSceneWithObject", &GameContext::OpenSceneWithObject);
    c.Field("Triggers", &GameContext::Triggers);
    c.Method("RegisterTrigger", &GameContext::RegisterTrigger);
    c.Method("UnregisterTrigger", &GameContext::UnregisterTrigger);
    c.Method("FindTrigger", &GameContext::FindTrigger);
    c.Method("DrawTeamSize", &GameContext::DrawTeamSize);
    c.Method("FillOpponentTeam", &GameContext::FillOpponentTeam);
}
