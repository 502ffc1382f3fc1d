#pragma once
// The map's pointer on the ground: the point of the scene's ground (the plane through the
// origin facing up) under a screen point, seen through the scene's camera; the point under
// the held primary pointer, found at most once a frame; and the phases and places of the
// numbered touches. Instance is the last one woken, until it goes; while there is one, the
// front end's touch helpers project onto the ground through its camera.
//
// A screen point's ground point is the camera ray's point at the distance the plane's
// raycast gives, also without a hit: a ray along the ground gives its origin, one moving
// away from the ground a point behind the camera.

#include <cstdint>

#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Plane.h"

namespace Game::Map
{
class PointerInput : public NuvroEngine::NovaBehaviour
{
public:
    static ScriptRuntime::Ref<PointerInput> get_Instance();
    static void ResetStatics();

    void Awake();
    void OnDestroy();
    // The main camera, else the first of all the cameras (the scene has one at least).
    void Start();
    // With the primary button held, the ground point under it, once a frame.
    void Update();
    void LateUpdate();

    // This frame's ground point under the primary pointer (found now when it is not yet);
    // the last one found while the button is not held.
    NuvroEngine::Vector3 get_PointerGroundPoint();
    NuvroEngine::Vector3 ScreenToGround(NuvroEngine::Vector3 screenPoint);
    NuvroEngine::Vector3 ScreenToGround(NuvroEngine::Vector2 screenPoint);
    const ScriptRuntime::Ref<NuvroEngine::Camera>& get_Camera() const { return Camera; }

    // Whether touch `index` is there and began, is held (moved or stationary) or ended
    // (or was cancelled) this frame; false when there are not that many touches.
    static bool TouchBegan(int32_t index);
    static bool TouchHeld(int32_t index);
    static bool TouchEnded(int32_t index);
    // Touch `index`'s screen place with z 0, or zero when there are not that many touches.
    static NuvroEngine::Vector3 TouchPosition(int32_t index);

    NuvroEngine::Vector3 PointerPoint;
    bool HasPointerPoint;
    NuvroEngine::Plane GroundPlane;
    ScriptRuntime::Ref<NuvroEngine::Camera> Camera;
};
} // namespace Game::Map
