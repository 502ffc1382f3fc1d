#pragma once
// The district map's scene controller. Instance is whatever the class last stored (none
// before the map wakes); Current (MapSceneName) is the scene to return to the map by:
// the map scene's own name once it woke, before that the game settings' default, kept
// from the first read. The statics carry the avatar's return position, camera angle and
// spawn object across scene loads.
//
// The controller holds the scene's pieces: the camera that looks at the map, the shown
// markers, the HUD group, the two map-interface objects, the view-occluder fader, the
// avatar's path finder, the touch camera, the head-up display's widgets, the start node,
// the two music sources (each on its own object; the active one has its object active),
// the zones and the close-view camera angles. It tracks the zone the avatar stands in,
// plays the zone's music with a cross-fade between the two sources, pauses the map, keeps
// the avatar's voice lines from overlapping, and gates the taps on the map.

#include <string>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Game/Map/MapEvent.h"
#include "Game/Map/MapLocation.h"
#include "Game/Map/MapNavigator.h"
#include "Game/Map/MapRequests.h"
#include "Game/Map/MapSceneParts.h"
#include "Game/Map/MapZone.h"
#include "Game/Map/MissionSpawnPoints.h"
#include "Game/Missions/MissionRecords.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/AudioModule/AudioSource.h"
#include "Game/FrontEnd/Views/MenuPanel.h"
#include "Game/Tower/TowerScreenEntry.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

#ifndef NUVRO_DEVELOPMENT_TOOLS
#define NUVRO_DEVELOPMENT_TOOLS 0
#endif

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
    // Set once the start-up scene's intro has played, for the rest of the run.
    static bool IntroPlayed();
    static void SetIntroPlayed(bool played);
    // Carried into the next map scene: the object the avatar starts at (empty for none)
    // and whether it starts on the start node.
    static std::string SpawnObjectName();
    static void SetSpawnObjectName(const std::string& name);
    static bool StartedAtStartNode();
    static void SetStartedAtStartNode(bool started);
    // Set for the next map start to report one step of the map's mission progress; the
    // start clears it as it reports.
    static bool MapProgressPending();
    static void SetMapProgressPending(bool pending);

    // The scene's controller: its statics, zones, camera angles and marker.
    static constexpr const char* kAvatarPositionKey = "MapAvatarPosition";
    static constexpr const char* kAvatarSceneKey = "MapAvatarScene";
    static constexpr const char* kBadPositionLog = "GameContext: the saved avatar position is no vector: ";
    static constexpr float kZoneCheckInterval = 0.03f;
    static constexpr int32_t kTargetFrameRate = 60;
    static constexpr float kTapReopenDelay = 0.4f;
    static constexpr float kMarkerFocusSeconds = 0.6f;
    static constexpr const char* kEnableTapsRoutine = "EnableTapsAfterDelay";
    static constexpr const char* kMarkerShowState = "MarkerShow";
    static constexpr const char* kMarkerHideState = "MarkerHide";
    static constexpr const char* kMarkerIdleState = "MarkerIdle";
    // Music.
    static constexpr const char* kCrossfadeRoutine = "CrossfadeMusicRoutine";
    static constexpr const char* kReleaseEncounterMusicRoutine = "ReleaseEncounterMusicRoutine";
    static constexpr const char* kUnloadSpriteCollectionRoutine = "UnloadSpriteCollectionRoutine";
    static constexpr float kCrossfadeSeconds = 1.5f;
    static constexpr float kPausedVolume = 0.25f;
    static constexpr float kEncounterMusicReleaseSeconds = 2.0f;

    void ctor();

    // The scene to return to the map by (MapSceneName); storing one replaces it.
    static ScriptRuntime::Ref<System::String> get_Current() { return MapSceneName(); }
    static void set_Current(ScriptRuntime::Ref<System::String> name) { SetMapSceneName(std::move(name)); }
    // Where the avatar stood and the camera angle when it left for a battle, a building
    // or another scene.
    static bool HasReturnPosition();
    static NuvroEngine::Vector3 ReturnPosition();
    static int32_t ReturnCameraAngle();
    static void SetReturnState(NuvroEngine::Vector3 position, int32_t cameraAngle);

    // Reads the text form of a vector, "(x, y, z)", with C-locale numbers. False, leaving
    // the result, for any other text: the saved text comes back from the player's copies
    // (the cloud one too), so it is checked like any outside input.
    static bool TryParseVector3(const std::string& text, NuvroEngine::Vector3& result);
    // The same, logging a text that is none and giving zero for it.
    static NuvroEngine::Vector3 ParseVector3(ScriptRuntime::Ref<System::String> text);

    // Start-up.
    static constexpr const char* kMapSceneName = "DistrictMap";
    static constexpr const char* kStartReachableLog = "GameContext: the avatar reaches the start node";
    static constexpr const char* kStartBehindClosedNodesLog = "GameContext: the avatar stood behind closed nodes and starts on the start node";
    static constexpr const char* kIntroSeenKey = "MapIntroductionPlayed";
    static constexpr const char* kIntroLog = "GameContext: playing the map introduction";
    static constexpr const char* kIntroConversationName = "MapIntroduction";
    static constexpr const char* kStoryConversationFolder = "Conversations/Story/";
    static constexpr const char* kMapProgressKey = "MapVisit";

    void Awake();
    void OnEnable();
    void OnDisable();
    ScriptRuntime::IEnumerator Start();
    void OnDestroy();
    void Update();
    // Conversations. Each sequence turns the map's input, HUD, game camera and pinch off,
    // spawns the pooled dialogue under the HUD's dialogue parent, waits while the dialogue
    // object is active and gives everything back; a dialogue that never starts gives it
    // back at once, so the map is never left without input.
    static constexpr const char* kConversationFolder = "Conversations/";
    static constexpr const char* kDialoguePlayerPath = "Dialogue/DialoguePlayer";
    static constexpr NuvroEngine::Vector3 kDialoguePosition{0.0f, 0.0f, -400.0f};
    static constexpr const char* kDialogueOpenSound = "Sfx_DialogueOpen";
    static constexpr const char* kDialogueCloseSound = "Sfx_DialogueClose";
    static constexpr const char* kCharacterConversationPrefix = "Conversations/Characters/Talk";
    static constexpr int32_t kCharacterConversationCount = 4;
    static constexpr const char* kSeenKeyPrefix = "MapConversationSeen.";
    static constexpr const char* kMissingConversationLog = "GameContext: there is no conversation to play";
    // The whole sequence for an asset: after the delay and any title transition, the
    // dialogue with the speaker and its data (each may be none); mark seen saves 1 under
    // the seen key of the asset; ConversationEnded is raised at its end.
    ScriptRuntime::IEnumerator RunConversationRoutine(ScriptRuntime::Ref<NuvroEngine::Object> conversation, float delay, bool display,
                                                      ScriptRuntime::Ref<NuvroEngine::Component> speaker,
                                                      ScriptRuntime::Ref<ScriptRuntime::Object> speakerData, bool markSeen, bool showExtra);
    // A map character's conversation: the given one when playable, else the one its data
    // holds when playable, else its free line.
    ScriptRuntime::IEnumerator RunNpcConversationRoutine(ScriptRuntime::Ref<NuvroEngine::Component> speaker, bool display,
                                                         ScriptRuntime::Ref<NuvroEngine::Object> conversation);
    // One of the four random character conversations, then the entry's mission settles the
    // entry's completion (nothing settled when the mission is unknown).
    ScriptRuntime::IEnumerator NpcConversationRoutine(ScriptRuntime::Ref<Game::Missions::MissionEntry> entry,
                                                      ScriptRuntime::Ref<NuvroEngine::Component> speaker);
    ScriptRuntime::IEnumerator PlayConversationRoutine(ScriptRuntime::Ref<NuvroEngine::Object> conversation);
    // Load the conversation of the name from the first or the story's folder and play it;
    // nothing when the name gives no playable conversation.
    ScriptRuntime::IEnumerator PlayConversationByNameRoutine(ScriptRuntime::Ref<System::String> name);
    ScriptRuntime::IEnumerator PlayStoryConversationByNameRoutine(ScriptRuntime::Ref<System::String> name);
    static std::string SeenKey(const std::string& conversationName) { return kSeenKeyPrefix + conversationName; }

    // Events.
    using ZoneHandler = MapEvent<int32_t>::Handler;
    using Handler = MapEvent<>::Handler;
    void add_ZoneChanged(const ZoneHandler& handler) { m_ZoneChanged.Add(handler); }
    void remove_ZoneChanged(const ZoneHandler& handler) { m_ZoneChanged.Remove(handler); }
    void add_Leaving(const Handler& handler) { m_Leaving.Add(handler); }
    void remove_Leaving(const Handler& handler) { m_Leaving.Remove(handler); }
    void add_ConversationEnded(const Handler& handler) { m_ConversationEnded.Add(handler); }
    void remove_ConversationEnded(const Handler& handler) { m_ConversationEnded.Remove(handler); }

    bool get_ZoneTracking() const { return ZoneTracking; }
    void set_ZoneTracking(bool tracking) { ZoneTracking = tracking; }
    bool get_KeepHud() const { return KeepHud; }
    void set_KeepHud(bool keep) { KeepHud = keep; }
    int32_t get_Mode() const { return m_CurrentMode; }
    void set_Mode(int32_t mode) { m_CurrentMode = mode; }
    int32_t get_CurrentZone() const { return CurrentZone; }

    // Zones: the first record of the current zone's id, else the first record (none
    // without records); whether any zone's box holds the point; and the walk that moves
    // the current zone to every differing box that holds the avatar, in order.
    ScriptRuntime::Ref<MapZone> GetCurrentZone() const;
    bool IsInAnyZone(NuvroEngine::Vector3 point) const;
    void UpdateZone();

    // Nodes: every node of the scene, found once and kept; the nearest one to the point
    // that is no temporary node (and active, when asked), the first winning ties; none
    // when no node qualifies.
    using NodeList = System::Collections::Generic::List<ScriptRuntime::Ref<MapNodeBase>>;
    using NodeRecordList = System::Collections::Generic::List<ScriptRuntime::Ref<MapNodeRecord>>;
    const ScriptRuntime::Ref<NodeList>& get_MapNodes();
    ScriptRuntime::Ref<MapNodeBase> FindNearestNode(bool activeOnly, NuvroEngine::Vector3 point);

    // Camera angles of the close view, cycled by the player.
    void ApplyCameraAngle(bool killTweens);
    void NextCameraAngle() { AdvanceCameraAngle(); }
    void AdvanceCameraAngle();

    // The tap marker.
    using MarkerHandler = MapEvent<ScriptRuntime::Ref<Game::FrontEnd::MenuPanel>, bool, bool>::Handler;
    void add_MarkerFocused(const MarkerHandler& handler) { m_MarkerFocused.Add(handler); }
    void remove_MarkerFocused(const MarkerHandler& handler) { m_MarkerFocused.Remove(handler); }
    // Raises MarkerFocused, then moves the camera target to the panel's anchor.
    void FocusMarker(ScriptRuntime::Ref<Game::FrontEnd::MenuPanel> marker, bool first, bool second);
    // Plays the idle state once the marker's show and hide states have run.
    void UpdateMarkerAnimation();
    void ShowMarkerAt(NuvroEngine::Vector3 point);
    ScriptRuntime::IEnumerator EnableTapsAfterDelay();

    // Taps and input. Whether the player may act on the map now; a tap in the overview
    // (only the latest is handled); blocks of taps and input, each lifted a few frames
    // after its release; the menu flag; a HUD hint shown for a while after a delay.
    static constexpr const char* kClearTapBlockRoutine = "ClearTapBlockRoutine";
    static constexpr const char* kClearInputBlockRoutine = "ClearInputBlockRoutine";
    bool CanInteract();
    // Whether a menu of the map may open now: not during a title transition, over the
    // dialogue screen or a busy reward screen, nor while the guide lets map spots take
    // taps.
    bool CanOpenMenu();
    void HandleTap(NuvroEngine::Vector2 screen);
    ScriptRuntime::IEnumerator HandleTapRoutine(float x, float y);
    void BlockTaps(bool block);
    ScriptRuntime::IEnumerator ClearTapBlockRoutine();
    void BlockInput() { InputBlocked = true; }
    void ReleaseInput();
    ScriptRuntime::IEnumerator ClearInputBlockRoutine();
    // A menu panel opens: the taps on the map stop while it is none or has not set itself
    // up yet; a set-up panel leaves the flag as it is.
    void NoteMenuOpened(ScriptRuntime::Ref<HudPanel> panel);
    void ClearMenuFlag() { MenuOpened = false; }
    void ShowHudHint(float delay, float duration);
    ScriptRuntime::IEnumerator ShowHudHintRoutine(float delay, float duration);

    // Walk-and-use of a tapped object: used at once when the avatar stands within reach of
    // it or on its node (the object's own, else the node nearest it; an object that is
    // used where it stands has none), otherwise after the avatar walked to the node in the
    // close view. Nothing while the player may not act on the map.
    using UseAction = ScriptRuntime::Delegate<void()>;
    static constexpr float kUseReach = 0.5f;
    static constexpr float kNodeReach = 0.1f;
    void WalkToAndUse(ScriptRuntime::Ref<NuvroEngine::Transform> target, ScriptRuntime::Ref<MapNodeBase> node, bool usesWithoutNode, UseAction use);

    // Teleporter pads: pad A sends the avatar to its destination node, pad B to the start
    // node. Used in the close view only: at once (with the pad sound at half volume) when
    // the avatar stands on the pad's node, within reach of it, else after the walk there.
    // The teleport keeps the place the avatar leaves as the return place and covers the
    // screen while the avatar moves.
    static constexpr const char* kPadUseState = "PadUse";
    static constexpr const char* kPadSound = "Sfx_TeleportPad";
    static constexpr const char* kTeleportSound = "Sfx_Teleport";
    static constexpr float kPadReach = 0.3f;
    static constexpr float kPadSoundVolumeNear = 0.5f;
    static constexpr float kPadSoundVolumeFar = 1.0f;
    static constexpr float kTeleportCoverSeconds = 0.4f;
    void OnPadATapped();
    void OnPadBTapped();
    void UseTeleporter(ScriptRuntime::Ref<NuvroEngine::Transform> pad, ScriptRuntime::Ref<MapNodeBase> destination);
    void Teleport(ScriptRuntime::Ref<MapNodeBase> node);
    // A teleport another part of the game asks for; none while leaving or without a node.
    void OnTeleportRequested(ScriptRuntime::Ref<MapNodeBase> node, bool stopFirst);
    ScriptRuntime::IEnumerator TeleportAvatarRoutine(ScriptRuntime::Ref<MapNodeBase> node, bool stopFirst);

    // The vehicle: used in the close view only, after the avatar walked to the node nearest
    // it; a ride (one at a time) to the arrival node, or to district A's or B's node, the
    // latter saved as the avatar's map position.
    static constexpr const char* kVehicleUseState = "VehicleUse";
    static constexpr const char* kVehicleArrivalState = "VehicleArrive";
    static constexpr const char* kVehicleDepartureState = "VehicleDepart";
    static constexpr const char* kVehiclePathA = "Vehicles/VehicleA";
    static constexpr const char* kVehiclePathB = "Vehicles/VehicleB";
    static constexpr const char* kWarpRoutine = "WarpRoutine";
    static constexpr float kRideStopSeconds = 2.0f;
    static constexpr float kVehicleDepartedAt = 0.9f;
    void OnVehicleTapped();
    void Warp();
    void WarpToDistrict(int32_t selector);
    ScriptRuntime::IEnumerator WarpRoutine();
    ScriptRuntime::IEnumerator WarpToDistrictRoutine(int32_t selector);

    // Ways off the map: a building (the return place kept) and another scene with the
    // spawn object and start flag it asks for (the map clock moved on); none while leaving.
    static constexpr const char* kBuildingSceneName = "Building";
    static constexpr int32_t kMapTimeOnLeaving = 20;
    void SaveAvatarPlace();
    // Leaving for another scene with the map clock moved on: the place and clock saved, the
    // running task completed, the time of day advanced and the leaving raised.
    void LeaveWithClockMovedOn();
    void EnterBuilding();
    void ChangeScene(ScriptRuntime::Ref<System::String> sceneName, ScriptRuntime::Ref<System::String> spawnObjectName, bool startedAtStartNode);

    // The map objects' requests on the game's message hub, heard while the controller is
    // enabled: a tapped trigger or sign is walked to and used (a sign without a node where
    // the avatar stands), a scene change leaves as ChangeScene does, an item scene
    // request saves the place, moves the clock on and opens the item scene with its object
    // (nothing while leaving, without an object or without the item scene's hand-over),
    // a teleport request teleports as OnTeleportRequested does, and a battle request starts
    // the encounter's battle.
    void ListenToMapRequests(bool listen);
    void OnTriggerTapped(ScriptRuntime::Ref<TriggerTappedMessage> message);
    void OnSignTapped(ScriptRuntime::Ref<SignTappedMessage> message);
    void OnSceneChangeRequested(ScriptRuntime::Ref<SceneChangeRequest> request);
    void OnItemSceneRequested(ScriptRuntime::Ref<ItemSceneRequest> request);
    void OnTeleportRequestReceived(ScriptRuntime::Ref<TeleportRequest> request);
    // A map encounter's battle: nothing while leaving, without a definition or without the
    // battle scene's hand-over. The return place is kept, the arena (the encounter's own,
    // else its definition's, replaced by the enabled variant of the highest priority whose
    // task the player holds and that has an arena) and the encounter handed over with the
    // running map task's id when the task names the encounter's place (else -1, and the
    // task ends), and the map is left for the battle scene.
    void OnBattleRequested(ScriptRuntime::Ref<BattleRequest> request);
    // The conversation triggers of the scene, each kept once: a trigger registered again
    // stays where it is, unregistering takes its first place out, and the lookup gives the
    // first whose key is the text (compared ordinally), none for any other.
    using TriggerList = System::Collections::Generic::List<ScriptRuntime::Ref<MapUsable>>;
    void RegisterTrigger(ScriptRuntime::Ref<MapUsable> trigger);
    void UnregisterTrigger(ScriptRuntime::Ref<MapUsable> trigger);
    ScriptRuntime::Ref<MapUsable> FindTrigger(ScriptRuntime::Ref<System::String> key);
    // Opens the item scene with the object from the map's collection.
    void OpenCollectionScene(ScriptRuntime::Ref<NuvroEngine::Object> item);
    // Leaves the object in the scene hand-over and opens the online scene, which reads it.
    void OpenSceneWithObject(ScriptRuntime::Ref<ScriptRuntime::Object> object);

    // The opponent team of a battle from the map: the size drawn from the weights of
    // sizes one, two and three (three when none is positive), and the candidates drawn
    // at random into the team, each once, up to that size or as many distinct ones as
    // there are.
    using FigureList = System::Collections::Generic::List<ScriptRuntime::Ref<ScriptRuntime::Object>>;
    static int32_t DrawTeamSize(int32_t weightOfOne, int32_t weightOfTwo, int32_t weightOfThree);
    static void FillOpponentTeam(const ScriptRuntime::Ref<FigureList>& candidates, int32_t size, const ScriptRuntime::Ref<FigureList>& team);

#if NUVRO_DEVELOPMENT_TOOLS
    // Developer commands, for a development build's menu: the starter figures (each
    // enabled one of the ids at level five, put in the team unless a figure of its kind is
    // there) with 3000 coins; the story's keys taken away and given back as the player's
    // figures and team earn them.
    static constexpr int32_t kStarterFigureIds[] = {0, 85, 78, 8, 90, 26};
    static constexpr int32_t kStarterCoins = 3000;
    static constexpr int32_t kStarterLevel = 5;
    static constexpr const char* kNoFigureCatalogError = "GameContext: there is no figure catalogue";
    static constexpr const char* kNoFigureListError = "GameContext: the figure catalogue lists no figures";
    static constexpr const char* kStoryKeys[] = {"StoryArrival",   "StoryFirstBattle", "StoryHarbour", "StoryLevelFive", "StoryMarket",
                                                 "StoryShop",      "StoryMachine",     "StoryPark",    "StoryTower",     "StoryFullTeam"};
    static constexpr int32_t kStoryLevelForFourthKey = 5;
    static constexpr int32_t kStoryTeamForTenthKey = 5;
    static constexpr int32_t kAllFiguresLevel = 10;
    static void DebugGrantStarterFigures();
    // Every enabled figure at level ten; the starters among them join the team as above.
    static void DebugGrantAllFigures();
    // The seventh and sixth keys come back while the player's items hold a loadout item.
    static void DebugResetStoryKeys();
    // Every tutorial mark of the scene completed through the story; nothing without it.
    static void CompleteAllTutorialMarks();
    // One of every item of the item catalogue's list; nothing without a catalogue.
    static void DebugGrantAllItems();
    // Every figure and every item, then the player's profile record rebuilt and saved.
    static void DebugUnlockAll();
    // The save system's empty hook; nothing changes.
    static void DebugSaveHook();
    // Installs the developer save from the streaming assets, resets the saves, starts the
    // player data again from them, asks for the title and reloads the active scene behind
    // the transition. Nothing without player data.
    static constexpr const char* kDebugSaveAsset = "DeveloperSave.dat";
    static void DebugResetPlayerData();
    // Clears the stop flag of the node of every record of the list whose node is none of
    // the nodes of NodeGroups (the list itself is left as it is).
    void ClearStopFlags(ScriptRuntime::Ref<NodeRecordList> records);
#endif

    // Music, pause and voices.
    virtual void PlayZoneMusic(bool crossfade);
    void ResumeZoneMusic();
    void StopMusic();
    void FadeOutMusic(float seconds);
    void StopMusicSourceA();
    void StopMusicSourceB();
    void SetPaused(bool paused);
    void PruneVoices();
    void StopVoices();
    ScriptRuntime::IEnumerator CrossfadeMusicRoutine(ScriptRuntime::Ref<NuvroEngine::AudioClip> clip);
    void EndEncounterMusic();
    ScriptRuntime::IEnumerator ReleaseEncounterMusicRoutine();
    // Releases the sprite collection at the resource path (its textures, then its loaded
    // data) at once and sweeps the unused assets after the end of the frame.
    void UnloadSpriteCollection(ScriptRuntime::Ref<System::String> collectionPath);
    ScriptRuntime::IEnumerator UnloadSpriteCollectionRoutine(ScriptRuntime::Ref<System::String> collectionPath);

    // An encounter: once the scene loader is done, the HUD shown and the encounter's music
    // cross-faded in, the encounter's place (a place of the encounter's configuration
    // entry, in its first preset's stage) stands at the spot of the key; its end releases
    // the music, hides the HUD when asked, and hides and removes the place.
    static constexpr const char* kEncounterMusicPath = "Music/Encounter";
    static constexpr const char* kEncounterObjectName = "Encounter";
    static constexpr int32_t kEncounterLocationId = 8;
    static constexpr float kEncounterHudFade = 0.8f;
    static constexpr float kEncounterShowWait = 0.9f;
    static constexpr float kEncounterRemoveDelay = 0.03f;
    ScriptRuntime::IEnumerator StartEncounterRoutine(ScriptRuntime::Ref<System::String> spawnKey);
    ScriptRuntime::IEnumerator EndEncounterRoutine(bool hideHud);

    // Set once the map starts leaving for another scene; blocks further exits.
    bool IsLeaving() const { return Leaving; }
    // Sets the leaving flag and raises Leaving, once.
    virtual void RaiseLeaving();
    // Plays the clip on the idle source, cutting over or cross-fading; nothing for none
    // or for the clip that plays already.
    virtual void PlayMusic(ScriptRuntime::Ref<NuvroEngine::AudioClip> clip, bool crossfade);
    // Starts the conversation sequence for the asset after the delay in seconds, as
    // PlayConversationRoutine runs it.
    virtual void PlayConversation(ScriptRuntime::Ref<NuvroEngine::Object> conversation, float delay = 0.0f);
    // Plays a conversation of a person on the map, in the person's current state, after
    // the delay; saved marks the conversation as seen under the map's seen key.
    virtual void StartCharacterConversation(ScriptRuntime::Ref<NuvroEngine::Object> conversation, ScriptRuntime::Ref<NuvroEngine::Component> character,
                                            ScriptRuntime::Ref<ScriptRuntime::Object> state, float delay, bool saved);
    // Keeps the source with the clip it plays, so that a later voice waits for it; a
    // source that stops or moves on to another clip counts as finished.
    virtual void TrackVoice(ScriptRuntime::Ref<NuvroEngine::AudioSource> source);
    virtual bool IsVoicePlaying();
    // Stops every voice the map's people speak (those tracked) and forgets them.
    virtual void StopCharacterVoices() { StopVoices(); }
    // Starts the battle a person of the map offers in its state: once (a second request
    // while one starts is refused), with the return place kept and the story's set-up of
    // the battle in place, then leaves for the battle scene. Nothing when the story has no
    // battle for the person.
    virtual void StartBattle(ScriptRuntime::Ref<NuvroEngine::Component> character, ScriptRuntime::Ref<ScriptRuntime::Object> state);
    static constexpr const char* kBattleSceneName = "Battle";
    static constexpr const char* kLeaveSceneRoutine = "LeaveSceneRoutine";
    static constexpr const char* kLeaveSceneLog = "GameContext: leaving the map for the battle";
    static constexpr float kLeaveFirstWait = 0.16f;
    static constexpr float kLeaveCoverWait = 0.3f;
    // Covers the screen, closes the dialogue, ends the map task and loads the battle scene.
    ScriptRuntime::IEnumerator LeaveSceneRoutine();

    // What other parts of the game ask of the map, as the story hands it over: a
    // conversation to play; a tapped map character, walked to and then talked to (its
    // mission's conversation when the player has one at it, else its own).
    virtual void OnConversationRequested(ScriptRuntime::Ref<NuvroEngine::Object> conversation);
    virtual void OnCharacterTapped(ScriptRuntime::Ref<NuvroEngine::Component> character);
    void UseCharacter(ScriptRuntime::Ref<NuvroEngine::Component> character);
    // The day clock's new day and half day: the zone music of the new half.
    void OnDayChanged();
    // Runs the map's scripted sequence of the name, ending when it has played; the base
    // form has no sequences and ends at once.
    virtual ScriptRuntime::IEnumerator RunSequence(ScriptRuntime::Ref<System::String> name);
    // Plays the map's reveal of a mission's map object, ending when it has played; the base
    // form reveals nothing and ends at once.
    virtual ScriptRuntime::IEnumerator RevealSequence(ScriptRuntime::Ref<ScriptRuntime::Object> mapObject);

    ScriptRuntime::Ref<NuvroEngine::Camera> MapCamera() const { return mapCamera; }
    // What missions point the camera at: the map objects listed by name and the objects
    // the player can select (the first one named wins). A target whose panel belongs to
    // a screen opens that screen instead of being travelled to; the base form knows no
    // screens and answers false.
    ScriptRuntime::Ref<NuvroEngine::GameObject> FindNamedObject(const std::string& name) const;
    virtual bool OpenOwningScreen(ScriptRuntime::Ref<NuvroEngine::GameObject> target);
    // Takes the marker object out of the shown markers; one not among them is ignored.
    void RemoveActiveMarker(const ScriptRuntime::Ref<NuvroEngine::GameObject>& marker);

    // Shows or hides the HUD group; nothing without one.
    void SetHudVisible(bool visible);
    // Shows or hides the HUD's first (menu) and second (map) button objects; nothing
    // without a HUD or the button.
    void SetMenuButtonVisible(bool visible);
    void SetMapButtonVisible(bool visible);
    // Activates or deactivates the two map-interface objects (those that are set).
    void SetInterfaceObjectsActive(bool active);
    // Opens the tower screen at the location, entered through the map.
    void EnterTower(ScriptRuntime::Ref<Game::Tower::TowerLocation> location);
    // The people on the map that are shown and have a story state, each once.
    using CharacterList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::Component>>;
    const ScriptRuntime::Ref<CharacterList>& Characters();
    void AddCharacter(const ScriptRuntime::Ref<NuvroEngine::Component>& character);
    void RemoveCharacter(const ScriptRuntime::Ref<NuvroEngine::Component>& character);
    // 1 while a landmark of the map is open (the camera zoomed in on it), else 0.
    int32_t get_OpenLandmarkState() const { return OpenLandmarkState; }
    void set_OpenLandmarkState(int32_t state) { OpenLandmarkState = state; }
    // Set once the start has placed the avatar, taken its zone and begun tracking the
    // zones; scenes that lead the player over the map wait for it.
    bool get_IsReady() const { return IsReady; }
    // Set while the scene holds the map as it is: a zoom out then closes no landmark.
    bool get_HoldA() const { return HoldA; }
    void set_HoldA(bool hold) { HoldA = hold; }
    // The map lock a guided scene sets: set for no widget, and for a widget unless its own
    // lock is set already.
    bool get_MapLocked() const { return MapLocked; }
    void SetMapLock(ScriptRuntime::Ref<HudWidget> widget);
    // Works out the district the avatar stands in from its position and refreshes the
    // district's display (its name, music and look) in the given mode; the scene
    // controller fills it in, the base form does nothing.
    virtual void RefreshDistrict(int32_t display) { (void)display; }
    // Set while a sequence holds the whole map still; the base form only keeps the flag,
    // the scene controller fills in the rest.
    bool get_MapPaused() const { return MapPaused; }
    virtual void SetMapPaused(bool paused) { MapPaused = paused; }
    // The map mode the scene shows (0, 1 or 2); 0 until the scene sets another. Taps on
    // the map count only in mode 0.
    int32_t get_CurrentMode() const { return m_CurrentMode; }
    void set_CurrentMode(int32_t mode) { m_CurrentMode = mode; }

    using WidgetList = System::Collections::Generic::List<ScriptRuntime::Ref<HudWidget>>;

    ScriptRuntime::Ref<NuvroEngine::Camera> mapCamera;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>> ActiveMarkers;
    ScriptRuntime::Ref<NuvroEngine::GameObject> HudGroup;
    ScriptRuntime::Ref<NuvroEngine::GameObject> InterfaceObjectA;
    ScriptRuntime::Ref<NuvroEngine::GameObject> InterfaceObjectB;
    ScriptRuntime::Ref<OccluderFader> Fader;
    ScriptRuntime::Ref<MapPathfinderBase> PathFinder;
    // The map's navigator, which the destination pop-up sends to a destination.
    ScriptRuntime::Ref<MapNavigator> Navigator;
    ScriptRuntime::Ref<TouchCameraController> TouchCamera;
    ScriptRuntime::Ref<WidgetList> HudWidgets;
    bool Leaving;
    ScriptRuntime::Ref<CharacterList> CharacterObjects;
    ScriptRuntime::Ref<TriggerList> Triggers;
    int32_t m_CurrentMode;
    int32_t OpenLandmarkState;
    bool HoldA;
    // A second hold a story scene sets while it waits on the map.
    bool HoldB;
    bool MapPaused;
    bool MapLocked;
    bool IsReady;
    // The avatar's object, moved with the avatar when it jumps to a node.
    ScriptRuntime::Ref<NuvroEngine::GameObject> AvatarObject;

    using ZoneArray = ScriptRuntime::Array<ScriptRuntime::Ref<MapZone>>;
    using AngleList = System::Collections::Generic::List<NuvroEngine::Vector3>;
    using VoiceTable = System::Collections::Generic::Dictionary<ScriptRuntime::Ref<NuvroEngine::AudioSource>, ScriptRuntime::Ref<NuvroEngine::AudioClip>>;

    int32_t ArenaId;
    bool KeepCameraInput;
    // Set on a map whose title keeps the camera where it stands: the title's intro neither
    // moves the camera rig nor lets it drift.
    bool StillCamera = false;
    ScriptRuntime::Ref<MapNodeBase> StartNode;
    bool StartNodeFlag;
    ScriptRuntime::Ref<NuvroEngine::Transform> CameraTarget;
    ScriptRuntime::Ref<AngleList> CameraAngles;
    int32_t DefaultCameraAngle;
    ScriptRuntime::Ref<NuvroEngine::AudioSource> MusicSourceA;
    ScriptRuntime::Ref<NuvroEngine::AudioSource> MusicSourceB;
    ScriptRuntime::Ref<NuvroEngine::GameObject> MusicObjectA;
    ScriptRuntime::Ref<NuvroEngine::GameObject> MusicObjectB;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> AvatarControl;
    ScriptRuntime::Ref<NuvroEngine::GameObject> TapMarkerObject;
    ScriptRuntime::Ref<NuvroEngine::Animator> PadA;
    ScriptRuntime::Ref<NuvroEngine::Animator> PadB;
    ScriptRuntime::Ref<MapNodeBase> PadADestination;
    // The vehicle's object, with its animator.
    ScriptRuntime::Ref<NuvroEngine::GameObject> Vehicle;
    // Each carries the node a ride ends on.
    ScriptRuntime::Ref<NuvroEngine::GameObject> WarpNodeA;
    ScriptRuntime::Ref<NuvroEngine::GameObject> WarpNodeB;
    ScriptRuntime::Ref<NuvroEngine::GameObject> WarpArrivalNode;
    // Groups of nodes whose stop flags ClearStopFlags leaves as they are.
    ScriptRuntime::Ref<NodeRecordList> NodeGroups;
    bool IsWarping;
    // The tap marker's panel (its owner is the anchor the camera target goes to), the
    // marker's sub-object and its animator.
    ScriptRuntime::Ref<Game::FrontEnd::MenuPanel> TapMarker;
    ScriptRuntime::Ref<NuvroEngine::GameObject> TapMarkerInner;
    ScriptRuntime::Ref<NuvroEngine::Animator> TapMarkerAnimator;
    ScriptRuntime::Ref<ZoneArray> Zones;
    int32_t CameraAngleIndex;
    float MusicVolume;
    bool ZoneTracking;
    bool ArrivedFromListedScene;
    bool MenuOpened;
    float LastZoneCheck;
    ScriptRuntime::Ref<NuvroEngine::AudioClip> CurrentMusic;
    ScriptRuntime::Ref<NuvroEngine::AudioClip> EncounterMusic;
    // The spots encounters appear at, and the place the running encounter made.
    ScriptRuntime::Ref<MissionSpawnPoints> EncounterSpots;
    ScriptRuntime::Ref<NuvroEngine::GameObject> EncounterObject;
    // The places shown now, each once, in the order they were shown.
    using LocationList = System::Collections::Generic::List<ScriptRuntime::Ref<MapLocation>>;
    ScriptRuntime::Ref<LocationList> ShownLocations;
    // The buildings' markers of the places the map opens, as they set themselves up.
    using BehaviourList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::NovaBehaviour>>;
    ScriptRuntime::Ref<BehaviourList> LocationMarkers;
    bool KeepHud;
    bool KeepCameraOff;
    bool IsStartingBattle;
    bool InputBlocked;
    bool TapsBlocked;
    bool TapsEnabled;
    // Handed to the HUD's pause menu as it wakes: whether the menu shows its debug objects.
    bool PauseButtonFlag;
    ScriptRuntime::Ref<VoiceTable> Voices;
    int32_t CurrentZone;
    ScriptRuntime::Ref<NodeList> MapNodes;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>> NamedObjects;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::Component>>> SelectableObjects;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> TapRoutine;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> HintRoutine;

    MapEvent<int32_t> m_ZoneChanged;
    MapEvent<> m_Leaving;
    MapEvent<> m_ConversationEnded;
    MapEvent<ScriptRuntime::Ref<Game::FrontEnd::MenuPanel>, bool, bool> m_MarkerFocused;

private:
    // The opening of a conversation sequence: the HUD's figure panel closed, avatar
    // control off, the opening sound and the spawned dialogue; none when the pool gives
    // none.
    ScriptRuntime::Ref<NuvroEngine::GameObject> OpenDialogue();
    // Game camera off, HUD out at once, no pinching.
    void HideMapForDialogue();
    // Takes back a dialogue object on which nothing started.
    static void DiscardDialogue(const ScriptRuntime::Ref<NuvroEngine::GameObject>& dialogue);
    // HUD in (unless kept), the game camera back when asked, pinch, avatar control and
    // side button back.
    void CloseDialogue(bool cameraBack);
    // Whether a character sequence gives the game camera back.
    bool CharacterCameraBack() const;
    ScriptRuntime::IEnumerator WaitForDialogue(ScriptRuntime::Ref<NuvroEngine::GameObject> dialogue);
    ScriptRuntime::IEnumerator PlayConversationFrom(const char* folder, ScriptRuntime::Ref<System::String> name);
    ScriptRuntime::IEnumerator RideRoutine(const char* vehiclePath, ScriptRuntime::Ref<MapNodeBase> destination, bool stopOnArrival, bool savePlace);

    void PlaceAvatar(bool greeted);
    void PlaceAvatarOnStartNode();
    bool MusicSourceAIsActive() const;
};

// What a walk-and-use does on arrival: the same walk-and-use again, now standing there.
class MapWalkAndUse : public ScriptRuntime::Object
{
public:
    void Arrive();

    ScriptRuntime::Ref<GameContext> Context;
    ScriptRuntime::Ref<NuvroEngine::Transform> Target;
    ScriptRuntime::Ref<MapNodeBase> Node;
    bool UsesWithoutNode;
    GameContext::UseAction Use;
};

// What a character's walk-and-use does: the talk with the character.
class MapCharacterUse : public ScriptRuntime::Object
{
public:
    void Use();

    ScriptRuntime::Ref<GameContext> Context;
    ScriptRuntime::Ref<NuvroEngine::Component> Character;
};

// What the walk to the vehicle does on arrival: the ride.
class MapRideOnArrival : public ScriptRuntime::Object
{
public:
    void Arrive();

    ScriptRuntime::Ref<GameContext> Context;
};

// What a pad's walk does on arrival: the teleport to the pad's destination.
class MapTeleportOnArrival : public ScriptRuntime::Object
{
public:
    void Arrive();

    ScriptRuntime::Ref<GameContext> Context;
    ScriptRuntime::Ref<MapNodeBase> Destination;
};
} // namespace Game::Map
