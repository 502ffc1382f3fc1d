#pragma once
// The district map's scene context. Instance is whatever the class last stored (none
// before the map wakes); MapSceneName is the scene to return to the map by: the map
// scene's own name once it woke, before that the game settings' default, kept from the
// first read. The context holds the camera that looks at the map, the list of the map
// markers that are shown, and the scene pieces the map's interface reaches: the HUD
// group, the two map-interface objects, the view-occluder fader, the avatar's path
// finder, the touch camera and the head-up display's widgets.

#include <string>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Game/Map/MapSceneParts.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/AudioModule/AudioSource.h"
#include "Game/Tower/TowerScreenEntry.h"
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
    // Set once the start-up scene's intro has played, for the rest of the run.
    static bool IntroPlayed();
    static void SetIntroPlayed(bool played);
    // Carried into the next map scene: the object the avatar starts at (empty for none)
    // and whether it starts on the start node.
    static std::string SpawnObjectName();
    static void SetSpawnObjectName(const std::string& name);
    static bool StartedAtStartNode();
    static void SetStartedAtStartNode(bool started);

    // Set once the map starts leaving for another scene.
    bool IsLeaving() const { return Leaving; }
    // What the map scene does for the avatar's walk; the base forms only keep the
    // leaving flag and otherwise do nothing, the scene controller fills them in.
    virtual void RaiseLeaving() { Leaving = true; }
    virtual void PlayMusic(ScriptRuntime::Ref<NuvroEngine::AudioClip> clip, bool loop)
    {
        (void)clip;
        (void)loop;
    }
    virtual void PlayConversation(ScriptRuntime::Ref<NuvroEngine::Object> conversation) { (void)conversation; }
    // Plays a conversation of a person on the map, in the person's current state, after
    // the delay; saved marks the conversation as one the player's progress keeps.
    virtual void StartCharacterConversation(ScriptRuntime::Ref<NuvroEngine::Object> conversation, ScriptRuntime::Ref<NuvroEngine::Component> character,
                                            ScriptRuntime::Ref<ScriptRuntime::Object> state, float delay, bool saved)
    {
        (void)conversation;
        (void)character;
        (void)state;
        (void)delay;
        (void)saved;
    }
    virtual void TrackVoice(ScriptRuntime::Ref<NuvroEngine::AudioSource> source) { (void)source; }
    virtual bool IsVoicePlaying() { return false; }
    // Stops every voice the map's people speak (those tracked) and forgets them.
    virtual void StopCharacterVoices() {}
    // Starts the battle a person of the map offers in its state, without missions.
    virtual void StartBattle(ScriptRuntime::Ref<NuvroEngine::Component> character, ScriptRuntime::Ref<ScriptRuntime::Object> state)
    {
        (void)character;
        (void)state;
    }
    // Runs the map's scripted sequence of the name, ending when it has played; the base
    // form has no sequences and ends at once.
    virtual ScriptRuntime::IEnumerator RunSequence(ScriptRuntime::Ref<System::String> name);

    ScriptRuntime::Ref<NuvroEngine::Camera> MapCamera() const { return mapCamera; }
    // Takes the marker object out of the shown markers; one not among them is ignored.
    void RemoveActiveMarker(const ScriptRuntime::Ref<NuvroEngine::GameObject>& marker);

    // Shows or hides the HUD group; nothing without one.
    void SetHudVisible(bool visible);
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
    // Set while the scene holds the map as it is: a zoom out then closes no landmark.
    bool get_HoldA() const { return HoldA; }
    void set_HoldA(bool hold) { HoldA = hold; }
    // Works out the district the avatar stands in from its position and refreshes the
    // district's display (its name, music and look) in the given mode; the scene
    // controller fills it in, the base form does nothing.
    virtual void RefreshDistrict(int32_t display) { (void)display; }
    // The map mode the scene shows (0, 1 or 2); 0 until the scene sets another.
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
    ScriptRuntime::Ref<TouchCameraController> TouchCamera;
    ScriptRuntime::Ref<WidgetList> HudWidgets;
    bool Leaving;
    ScriptRuntime::Ref<CharacterList> CharacterObjects;
    int32_t m_CurrentMode;
    int32_t OpenLandmarkState;
    bool HoldA;
    // The avatar's object, moved with the avatar when it jumps to a node.
    ScriptRuntime::Ref<NuvroEngine::GameObject> AvatarObject;
};
} // namespace Game::Map
