#pragma once
// A camera that looks at a pivot from a fixed direction, a distance in front of it: a
// two-finger pinch (the change of the fingers' distance in inches, as the touch camera
// measures it) changes both that distance and the camera's field of view, each by a share
// of its own size, and both approach their targets smoothly; the field of view stays
// within [min, max] of its own and the distance within [min, max] of its own. Two debug
// labels show the distance and the field of view, each rounded down to two decimals.
//
// The first start or enable sets it up once: the main camera, a pivot of its own when none
// is given, the starting distance and field of view, the pivot in front of the object, and
// the pinch's handlers.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Gestures/Recognizers.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
class PinchZoomCamera : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kPivotName = "PinchZoomPivot";
    static constexpr const char* kDistanceLabel = "Distance: ";
    static constexpr const char* kFieldOfViewLabel = "Field of view: ";

    void ctor();
    void Start();
    void OnEnable();
    void OnDestroy();
    void Update();
    void OnGUI();

    float get_TargetDistance() const { return targetDistance; }
    void set_TargetDistance(float value) { targetDistance = value; }
    float get_TargetFieldOfView() const { return targetFieldOfView; }
    void set_TargetFieldOfView(float value) { targetFieldOfView = value; }

    // A label's value: rounded down to two decimals.
    static std::string LabelValue(float value);
    // The pinch, made at the set-up on the game's gesture manager.
    Gestures::TransformGesture* PinchGesture() const { return m_Pinch.get(); }

    ScriptRuntime::Ref<NuvroEngine::Transform> pivot;
    NuvroEngine::Vector3 offset;
    float initialDistance;
    float initialFieldOfView;
    float maxDistance;
    float minDistance;
    float maxFieldOfView;
    float minFieldOfView;
    int32_t sensitivity;
    float smoothing;
    ScriptRuntime::Ref<NuvroEngine::Camera> camera;
    float distance;
    float targetDistance;
    float fieldOfView;
    float targetFieldOfView;
    float pinchDelta;
    bool initialised;

private:
    void Initialise();
    void OnPinchChanged(const Gestures::TransformGesture& gesture);

    std::unique_ptr<Gestures::TransformGesture> m_Pinch;
};
} // namespace Game::Map
