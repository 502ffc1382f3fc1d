#pragma once
// What the title's sequences ask of the screens above the front end: the district map's
// scene controller (its camera rig, still-camera flag, mode, music, return-scene slot and
// path finder), its touch camera (the value it keeps, its two views, its input lock and
// its settle event), its view-obstruction fader and the rig's behaviour that follows the
// camera, and its subtitle panel; the title menu's animators and parts; the head-up
// display; the player's data
// (the opening-completed unlock, the reset, the busy flag of the persistent player and
// the match session's online state), the opening sequence's request and the friends
// chat; and the platform's sign-in. The application layer installs the answers; until it
// does there is no map, the opening counts as completed and requests do nothing.

#include <cstdint>
#include <string>

#include "Game/Core/Localization/SubtitleLine.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::FrontEnd
{
class ITitleHost
{
public:
    using SettledHandler = ScriptRuntime::Delegate<void()>;
    // The mode of the map while the title is up, and in play.
    static constexpr int32_t kTitleMapMode = 3;
    static constexpr int32_t kPlayMapMode = 0;

    virtual ~ITitleHost() = default;

    // The district map.
    virtual bool HasMap() const { return false; }
    virtual ScriptRuntime::Ref<NuvroEngine::Transform> CameraRig() const;
    virtual bool StillCamera() const { return false; }
    virtual void SetMapMode(int32_t mode) { (void)mode; }
    virtual void PlayMusic(const ScriptRuntime::Ref<NuvroEngine::AudioClip>& clip) { (void)clip; }
    virtual void PlayAreaMusic() {}
    virtual void MoveAlongPath() {}
    virtual void SetReturnScene(const std::string& scene) { (void)scene; }
    // Its touch camera.
    virtual float KeptCameraValue() const { return 0.0f; }
    virtual void SetKeptCameraValue(float value) { (void)value; }
    virtual void SwitchToAlternateView() {}
    // The main view at the angle, or (with a negative angle) at its own default one.
    virtual void SwitchToMainView(float angle) { (void)angle; }
    virtual void SetCameraInputLocked(bool locked) { (void)locked; }
    virtual void AddCameraSettled(const SettledHandler& handler) { (void)handler; }
    virtual void RemoveCameraSettled(const SettledHandler& handler) { (void)handler; }
    // Its view-obstruction fader and the rig's behaviour.
    virtual void SetFaderPaused(bool paused) { (void)paused; }
    virtual void RestoreFadedObjects() {}
    virtual void SetRigBehaviourEnabled(bool enabled) { (void)enabled; }
    // The title menu: its outro on both animators, the lower of their normalized times, the
    // part switched off before the opening is completed.
    virtual void PlayMenuOutro() {}
    virtual float MenuOutroTime() const { return 1.0f; }
    virtual void HideMenuPart() {}
    // The title menu's visual parts (its two behaviours and its animated object).
    virtual void SetMenuVisualsEnabled(bool enabled) { (void)enabled; }
    // The head-up display's object and camera anchors, and the game-event hub's object.
    virtual void SetHudVisible(bool visible) { (void)visible; }
    // The head-up display's main object and the root its camera anchors sit under (none
    // without a display).
    virtual ScriptRuntime::Ref<NuvroEngine::GameObject> HudObject() const;
    virtual ScriptRuntime::Ref<NuvroEngine::Transform> HudAnchorRoot() const;
    // While the intro videos play: the game camera's camera, the head-up display's two
    // components and the map camera's camera are off.
    virtual void SetSceneCamerasEnabled(bool enabled) { (void)enabled; }
    // Starts the lines on the map scene's subtitle panel (the title's subtitle slot).
    virtual void PlaySubtitles(const ScriptRuntime::Ref<NuvroEngine::NovaBehaviour>& panel, const ScriptRuntime::Ref<Game::Map::SubtitleLine::List>& lines)
    {
        (void)panel, (void)lines;
    }
    // The device's screen: auto-rotation to all four orientations or to the two landscape
    // ones only, and the orientation asked for.
    virtual void AllowAllOrientations(bool all) { (void)all; }
    virtual void RequestOrientation(int32_t orientation) { (void)orientation; }
    // The player.
    virtual bool OpeningCompleted() const { return true; }
    virtual void ResetSavedGame() {}
    virtual bool PlayerBusy() const { return false; }
    virtual bool SessionOnline() const { return false; }
    virtual std::string SessionFriendCode() const { return std::string(); }
    virtual void ConnectFriendsChat(const std::string& friendCode) { (void)friendCode; }
    virtual void ClearOpeningRequest() {}
    // The achievement list hands the completed achievements to Game Center again.
    virtual void ResubmitAchievements() {}

    // The installed host, or the default one.
    static ITitleHost& Current();
    // Installs the host (null puts the default back); the caller keeps ownership.
    static void Install(ITitleHost* host);
};
} // namespace Game::FrontEnd
