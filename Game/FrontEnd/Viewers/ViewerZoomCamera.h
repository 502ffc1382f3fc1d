#pragma once
// ViewerZoomCamera keeps its camera at a smoothed distance from a model and zooms by
// pinching: spreading two fingers shortens the distance and narrows the field of view
// together, each clamped (1.5 to 5 units, 30 to 80 degrees by default). The pinch of a
// frame is the change of the first two fingers' distance in inches; a screen that
// reports no dots per inch reads every pinch as 0.
//
// ModelTurntable turns the model it sits on: one finger (or the mouse) drags it about
// the camera's up and right axes (200 degrees an inch by default) and lets it coast when
// released, or settle to the nearest preset orientation; two fingers twist it about the
// view axis (and stop the drag until a new press); a tap or the R key turns it back; it
// may spin slowly while idle. Nothing is read while the invite pop-up is open.

#include <cstdint>
#include <vector>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/Gestures/Recognizers.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::FrontEnd
{
// Pixels in inches at the screen's dots per inch; 0 on a screen that reports none.
float ScreenInches(float pixels);

class ViewerZoomCamera : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kDistanceLabel = "Distance: ";
    static constexpr const char* kFovLabel = "Field of view: ";

    void ctor();
    void Awake() {}
    void Start() { Initialise(); }
    void OnEnable() { Initialise(); }
    void OnDestroy();
    void LateUpdate();
    void OnGUI();
    void Initialise();
    void ResetZoom();
    void MeasurePinch(const Gestures::TransformGesture& gesture);

    ScriptRuntime::Ref<NuvroEngine::Camera> get_Camera() const { return viewCamera; }
    float get_TargetDistance() const { return targetDistance; }
    void set_TargetDistance(float value) { targetDistance = value; }
    float get_TargetFov() const { return targetFov; }
    void set_TargetFov(float value) { targetFov = value; }

    ScriptRuntime::Ref<NuvroEngine::Camera> viewCamera;
    ScriptRuntime::Ref<NuvroEngine::Transform> target;
    NuvroEngine::Vector3 offset;
    NuvroEngine::Vector3 eulerAngles;
    float defaultDistance;
    float defaultFov;
    float maxDistance;
    float minDistance;
    float maxFov;
    float minFov;
    int32_t zoomSensitivity;
    float smoothing;
    bool pinchEnabled;
    // The pinch source, the scene's; none reads no pinch.
    Gestures::TransformGesture* pinchGesture = nullptr;
    bool showDebug;
    float currentDistance, targetDistance;
    float currentFov, targetFov;
    float pinchAmount;
    bool initialised;

private:
    void Subscribe(bool subscribe);

    int m_PinchStarted = 0, m_PinchChanged = 0, m_PinchEnded = 0;
};

class ModelTurntable : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int32_t kResetKey = 114;
    static constexpr int32_t kEditorTwistKey = 306;

    void ctor();
    void Awake();
    void OnDestroy();
    void Update();
    void BeginDrag();
    void ResetView();
    void ResetRotation();
    void MeasureTwist(const Gestures::TransformGesture& gesture);

    float dragSpeedX;
    float dragSpeedY;
    float settleSpeed;
    bool autoSpin;
    float autoSpinX;
    float autoSpinY;
    bool pressAreaOnly;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> pressArea;
    std::vector<NuvroEngine::Vector3> snapOrientations;
    ScriptRuntime::Ref<ViewerZoomCamera> zoomCamera;
    // The scene's gestures; none reads no tap or twist.
    Gestures::TapGesture* resetTap = nullptr;
    Gestures::TransformGesture* twistGesture = nullptr;
    bool twistEnabled;
    bool tapResetEnabled;
    NuvroEngine::Quaternion initialRotation;
    bool dragging;
    NuvroEngine::Vector2 lastPointer, currentPointer;
    NuvroEngine::Quaternion targetRotation;
    NuvroEngine::Quaternion pendingRotation;
    bool returning;
    float twistAngle;

private:
    void ReturnToStart();
    void Settle();
    NuvroEngine::Vector2 PointerPosition() const;

    int m_PressHandler = 0, m_TapHandler = 0, m_TwistStarted = 0, m_TwistChanged = 0, m_TwistEnded = 0;
};
} // namespace Game::FrontEnd
