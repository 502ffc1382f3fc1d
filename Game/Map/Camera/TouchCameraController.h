#pragma once
// The district map's camera rig driven by touch. The rig is the controller's own
// transform (the pivot, moved over the ground plane and carrying the view's rotation)
// and the camera's transform, a child whose local z is the zoom (negative: a larger z is
// a closer camera). Two views: the close view keeps the scene's rotation, follows the
// avatar through the camera follow and only zooms by pinching (a quick pinch switches to
// the overview); the overview tweens the pivot to a steep top-down rotation inside a
// rectangle of the ground, stops the follow, pans with one finger (gliding on after a
// quick release), reports single taps as MapTapped and goes back on a double tap.
//
// The gestures are the toolkit's: a two-finger transform gesture for the pinch, a
// one-finger one for the pan and two tap gestures (two taps and one), made on the game's
// gesture manager when the rig wakes. A pinch step is the change of the distance between
// the first two fingers from their previous to their current screen positions, in inches.

#include <memory>
#include <vector>

#include "Game/Core/Helpers/ScriptEvent.h"
#include "Game/Map/Camera/MapCameraFollow.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/Gestures/Recognizers.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
class TouchCameraController : public NuvroEngine::NovaBehaviour
{
public:
    using Handler = Game::Core::ScriptEvent<>::Handler;
    using ChangeHandler = Handler;
    using TapHandler = Game::Core::ScriptEvent<NuvroEngine::Vector2>::Handler;

    static constexpr const char* kWatchdogText = "TouchCameraController: the pinch gesture was off with no finger down; pinch and pan are on again";
    static constexpr const char* kToggleText = "TouchCameraController: toggling the view";
    static constexpr const char* kOverviewSound = "Sfx_MapOverview";
    static constexpr const char* kCloseViewSound = "Sfx_MapCloseView";
    static constexpr const char* kZoomInSound = "Sfx_MapZoomIn";
    static constexpr const char* kZoomOutSound = "Sfx_MapZoomOut";
    static constexpr float kSwitchSeconds = 1.0f;
    static constexpr float kRestSpeed = 0.01f;
    static constexpr float kLatestRelease = 0.1f;
    static constexpr float kZoomStep = 0.1f;
    static constexpr float kTapDistanceLimit = 20.0f;
    static constexpr float kTapTimeLimit = 0.5f;

    void ctor();
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void Update();
    void LateUpdate();

    void ShowCloseView(bool playSound);
    void ShowOverview(bool playSound);
    void SwitchToCloseView(bool playSound, float distance);
    void SwitchToOverview(bool playSound, float distance);
    void ToggleView();
    void ZoomInStep();
    void ZoomOutStep();
    // The zoomed-in view: the camera moves to the closest zoom of the close view and back
    // to where it was. ZoomedIn and ZoomedOut are raised at the start of the motion,
    // ZoomInFinished and ZoomOutFinished once the camera has settled; a zoom into the
    // view the camera is in already does nothing.
    void ZoomIn(bool withSound);
    void ZoomOut(bool withSound);
    bool get_IsZoomedIn() const { return IsZoomedIn; }

    bool get_IsOverview() const { return IsOverview; }
    bool get_PinchEnabled() const { return PinchEnabled; }
    void set_PinchEnabled(bool enabled) { PinchEnabled = enabled; }
    bool get_PanEnabled() const { return PanEnabled; }
    void set_PanEnabled(bool enabled) { PanEnabled = enabled; }
    bool get_DoubleTapEnabled() const { return DoubleTapEnabled; }
    void set_DoubleTapEnabled(bool enabled) { DoubleTapEnabled = enabled; }
    bool get_InputEnabled() const { return InputEnabled; }
    void set_InputEnabled(bool enabled) { InputEnabled = enabled; }
    NuvroEngine::Vector3 get_CloseViewRotation() const { return CloseViewRotation; }
    void set_CloseViewRotation(NuvroEngine::Vector3 rotation);
    // The angles the view turns to, kept as the close view's rotation; unless the rig is
    // locked it turns there over kTargetAngleSeconds with a sine ease-out.
    static constexpr float kTargetAngleSeconds = 0.4f;
    void SetTargetAngles(NuvroEngine::Vector3 angles);
    bool get_IsLocked() const { return IsLocked; }
    void set_IsLocked(bool locked) { IsLocked = locked; }
    NuvroEngine::Vector3 get_TargetLocalPosition() const { return TargetLocalPosition; }
    void set_TargetLocalPosition(NuvroEngine::Vector3 position) { TargetLocalPosition = position; }
    ScriptRuntime::Ref<MapCameraFollow> get_Follow() const { return Follow; }

    // The camera that looks at the map, and the change event of the view.
    ScriptRuntime::Ref<NuvroEngine::Camera> ViewCamera() const { return Camera; }
    void add_Changed(const ChangeHandler& handler) { m_Changed.Add(handler); }
    void remove_Changed(const ChangeHandler& handler) { m_Changed.Remove(handler); }
    void RaiseChanged() { m_Changed.Invoke(); }

    void add_PinchStarted(const Handler& handler) { m_PinchStarted.Add(handler); }
    void remove_PinchStarted(const Handler& handler) { m_PinchStarted.Remove(handler); }
    void add_PinchEnded(const Handler& handler) { m_PinchEnded.Add(handler); }
    void remove_PinchEnded(const Handler& handler) { m_PinchEnded.Remove(handler); }
    void add_OverviewStarted(const Handler& handler) { m_OverviewStarted.Add(handler); }
    void remove_OverviewStarted(const Handler& handler) { m_OverviewStarted.Remove(handler); }
    void add_CloseViewStarted(const Handler& handler) { m_CloseViewStarted.Add(handler); }
    void remove_CloseViewStarted(const Handler& handler) { m_CloseViewStarted.Remove(handler); }
    void add_OverviewReached(const Handler& handler) { m_OverviewReached.Add(handler); }
    void remove_OverviewReached(const Handler& handler) { m_OverviewReached.Remove(handler); }
    void add_CloseViewReached(const Handler& handler) { m_CloseViewReached.Add(handler); }
    void remove_CloseViewReached(const Handler& handler) { m_CloseViewReached.Remove(handler); }
    void add_CameraSettled(const Handler& handler) { m_CameraSettled.Add(handler); }
    void remove_CameraSettled(const Handler& handler) { m_CameraSettled.Remove(handler); }
    void add_ZoomedIn(const Handler& handler) { m_ZoomedIn.Add(handler); }
    void remove_ZoomedIn(const Handler& handler) { m_ZoomedIn.Remove(handler); }
    void add_ZoomedOut(const Handler& handler) { m_ZoomedOut.Add(handler); }
    void remove_ZoomedOut(const Handler& handler) { m_ZoomedOut.Remove(handler); }
    void add_ZoomInFinished(const Handler& handler) { m_ZoomInFinished.Add(handler); }
    void remove_ZoomInFinished(const Handler& handler) { m_ZoomInFinished.Remove(handler); }
    void add_ZoomOutFinished(const Handler& handler) { m_ZoomOutFinished.Add(handler); }
    void remove_ZoomOutFinished(const Handler& handler) { m_ZoomOutFinished.Remove(handler); }
    void add_MapTapped(const TapHandler& handler) { m_MapTapped.Add(handler); }
    void remove_MapTapped(const TapHandler& handler) { m_MapTapped.Remove(handler); }

    // The rig's gestures (the toolkit's objects).
    Gestures::TransformGesture* PinchGesture() const { return m_Pinch.get(); }
    Gestures::TransformGesture* PanGesture() const { return m_Pan.get(); }
    Gestures::TapGesture* DoubleTapGesture() const { return m_DoubleTap.get(); }
    Gestures::TapGesture* SingleTapGesture() const { return m_SingleTap.get(); }

    Game::Core::ScriptEvent<> m_PinchStarted, m_PinchEnded, m_OverviewStarted, m_CloseViewStarted, m_OverviewReached, m_CloseViewReached,
        m_CameraSettled, m_ZoomedIn, m_ZoomedOut, m_ZoomInFinished, m_ZoomOutFinished;
    Game::Core::ScriptEvent<NuvroEngine::Vector2> m_MapTapped;
    Game::Core::ScriptEvent<> m_Changed;

    ScriptRuntime::Ref<NuvroEngine::Camera> Camera;
    ScriptRuntime::Ref<NuvroEngine::Transform> CameraTransform;
    float ZoomSpeed;
    float LerpSpeed;
    float SlowZoneZ;
    float SlowZoneFactor;
    float FlickWindow;
    float FlickThreshold;
    float OverviewDistance;
    float CloseMaxZ;
    float CloseMinZ;
    float OverviewMaxZ;
    float OverviewMinZ;
    float MinX;
    float MaxX;
    float MinZ;
    float MaxZ;
    NuvroEngine::Vector3 OverviewRotation;
    ScriptRuntime::Ref<MapCameraFollow> Follow;
    bool SnapBackOnPinchEnd;
    NuvroEngine::Vector3 CloseLocalPosition;
    NuvroEngine::Vector3 CloseViewRotation;
    NuvroEngine::Vector3 OverviewLocalPosition;
    float LastPinchDelta;
    NuvroEngine::Vector3 PanVelocity;
    // Added to the camera's resting place by the map's sequences; zero otherwise.
    NuvroEngine::Vector3 ViewOffset;
    float SettleDistance;
    NuvroEngine::Vector3 TargetOffset;
    bool InertiaActive;
    float InertiaElapsed;
    float InertiaDuration;
    float InertiaProgress;
    float LastPanTime;
    bool IsOverview;
    bool PinchEnabled;
    bool PanEnabled;
    bool DoubleTapEnabled;
    bool InputEnabled;
    bool IsLocked;
    bool CameraMoving;
    NuvroEngine::Vector3 TargetLocalPosition;
    // True while the player drags the map; taps on map objects are ignored meanwhile.
    bool IsDragging;
    bool IsZoomedIn;
    // The zoom the zoomed-in view returns to, and the finish event a zoom still owes
    // (0 none, 1 in, 2 out).
    NuvroEngine::Vector3 ZoomedOutLocalPosition;
    int32_t PendingZoomFinish;

    // The steps of the current pinch (inches) and the unscaled time of each.
    std::vector<float> PinchDeltas;
    std::vector<float> PinchTimes;
    std::shared_ptr<Tween::Tween> MoveTween;
    std::shared_ptr<Tween::Tween> RotateTween;

private:
    void OnPinchStarted();
    void OnPinchChanged(const Gestures::TransformGesture& gesture);
    void OnPinchCompleted();
    void OnPanChanged(const Gestures::TransformGesture& gesture);
    void OnPanCompleted();
    void AddZoom(float step);
    void AttachOverviewInput();
    void DetachOverviewInput();
    void MovePivotBy(NuvroEngine::Vector3 step);
    bool GroundPoint(Gestures::Vector2 screen, NuvroEngine::Vector3& point);

    std::unique_ptr<Gestures::TransformGesture> m_Pinch;
    std::unique_ptr<Gestures::TransformGesture> m_Pan;
    std::unique_ptr<Gestures::TapGesture> m_DoubleTap;
    std::unique_ptr<Gestures::TapGesture> m_SingleTap;
    std::vector<int> m_PinchHandlers;
    std::vector<int> m_PanHandlers;
    int m_DoubleTapHandler = 0;
    int m_SingleTapHandler = 0;
};
} // namespace Game::Map
