#pragma once
// RotationCopier makes its object take chosen Euler angles of a target transform (local
// rotations with space 1, world rotations otherwise; the axes not copied keep the object's
// own angle in the same space). It copies only while follow is set: when the target's
// change tracker reports a turn, or, for a target without one, every frame while the
// object is on the district map camera's screen (checked on the view culler's slot
// rhythm, with its own slot counter), for three seconds after each move of the map
// camera, and always with AlwaysUpdate. Outside the map it copies every frame.
//
// TransformChangeTracker compares its transform with the previous frame: a position or
// lossy scale that moved by 0.01 or more, a rotation that turned by more than 0.1 degrees.

#include <cstdint>

#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::FrontEnd
{
class TransformChangeTracker : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kCloseSquared = 0.0001f;
    static constexpr float kTurnDegrees = 0.1f;

    static bool AreClose(NuvroEngine::Vector3 a, NuvroEngine::Vector3 b);

    void Awake();
    void Update();
    bool get_PositionChanged() const { return PositionChanged; }
    void set_PositionChanged(bool changed) { PositionChanged = changed; }
    bool get_RotationChanged() const { return RotationChanged; }
    void set_RotationChanged(bool changed) { RotationChanged = changed; }
    bool get_ScaleChanged() const { return ScaleChanged; }
    void set_ScaleChanged(bool changed) { ScaleChanged = changed; }

    bool trackPosition;
    bool trackRotation;
    bool trackScale;
    NuvroEngine::Vector3 lastPosition;
    NuvroEngine::Quaternion lastRotation;
    NuvroEngine::Vector3 lastScale;
    bool PositionChanged;
    bool RotationChanged;
    bool ScaleChanged;

private:
    void Record();
};

class RotationCopier : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kForceUpdateRoutine = "ForceUpdateAfterCameraMove";
    static constexpr float kForceUpdateSeconds = 3.0f;

    static void ResetStatics();

    void ctor();
    void Awake();
    ScriptRuntime::IEnumerator Start();
    void OnDestroy();
    void LateUpdate();
    void OnCameraMoved();
    ScriptRuntime::IEnumerator ForceUpdateAfterCameraMove();
    void CopyRotation();

    ScriptRuntime::Ref<NuvroEngine::Transform> get_Target() const { return target; }
    void set_Target(ScriptRuntime::Ref<NuvroEngine::Transform> value);
    bool get_AlwaysUpdate() const { return alwaysUpdate; }
    void set_AlwaysUpdate(bool value) { alwaysUpdate = value; }

    ScriptRuntime::Ref<NuvroEngine::Transform> target;
    bool follow;
    bool copyX;
    bool copyY;
    bool copyZ;
    int32_t space;
    bool alwaysUpdate;
    ScriptRuntime::Ref<NuvroEngine::Transform> ownTransform;
    ScriptRuntime::Ref<TransformChangeTracker> targetTracker;
    NuvroEngine::Vector2 viewportRange;
    int32_t slot;
    bool offScreen;
    bool forceUpdate;
    float lastCheckTime;
    float intervalFactor;
    ScriptRuntime::Ref<NuvroEngine::Camera> viewCamera;

private:
    void FindTracker();

    // The map camera's move event has this copier's handler.
    bool m_CameraSubscribed = false;
};
} // namespace Game::FrontEnd
