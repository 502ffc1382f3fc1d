#pragma once
// Two display components that show the player which gesture to make, each with a hand
// (tapping, pressing, releasing), a marker (three variants) and an arrow, one part at a
// time. The prompt icon is placed by its user and only switches its parts; the gesture
// hint places itself: a tapping hand, a turned arrow or a marker at a point, or a hand
// that repeats a drag between two points.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Story
{
// The hand's and the marker's states, shared by both components.
inline constexpr const char* kHandTapState = "Tap";
inline constexpr const char* kHandPressState = "Press";
inline constexpr const char* kHandHoldState = "Hold";
inline constexpr const char* kHandReleaseState = "Release";
inline constexpr const char* kMarkerStateA = "MarkerA";
inline constexpr const char* kMarkerStateB = "MarkerB";
inline constexpr const char* kMarkerStateC = "MarkerC";

class TutorialPromptIcon : public NuvroEngine::NovaBehaviour
{
public:
    void HideAll();
    void ShowMarkerA();
    void ShowMarkerB();
    // Restarts the third marker state from its beginning.
    void ShowMarkerC();
    void ShowHand();
    // Leaves a tapping hand tapping; otherwise starts the tapping state.
    void ShowHandTapping();
    // Switches off every part that is not the given object, which stays as it is.
    void ShowOnly(ScriptRuntime::Ref<NuvroEngine::GameObject> part);
    void ShowArrow();

    ScriptRuntime::Ref<NuvroEngine::Animator> Hand;
    ScriptRuntime::Ref<NuvroEngine::Animator> Marker;
    ScriptRuntime::Ref<NuvroEngine::Component> Arrow;
};

class TutorialGestureHint : public NuvroEngine::NovaBehaviour
{
public:
    void Start();
    // Stops a drag with its tweens and switches every part off.
    void HideAll();
    void Hide() { HideAll(); }
    void HideFromEvent() { HideAll(); }
    void ShowTap();
    void ShowTapAt(float x, float y, float z);
    // Repeats a drag from one point to the other at the speed in units per second, the
    // first leg after the delay, the way back at twice the speed.
    void ShowDrag(float fromX, float fromY, float fromZ, float toX, float toY, float toZ, float speed, float delay);
    // Direction 0 points the arrow at 180 degrees, 1 at 90, 3 at 270, any other at 0.
    void ShowArrow(int32_t direction, float x, float y, float z);
    void ShowMarkerA(float x, float y, float z);
    void ShowMarkerB(float x, float y, float z);
    void ShowMarkerC(float x, float y, float z);

    static float ArrowAngle(int32_t direction);
    // Puts the whole hint on the layer and keeps it there when the hint starts, which
    // otherwise puts a new hint on the tutorial's own layer.
    void SetLayer(int32_t layer);

    ScriptRuntime::IEnumerator DragLoop(NuvroEngine::Vector3 from, NuvroEngine::Vector3 to, float speed, float delay);

    ScriptRuntime::Ref<NuvroEngine::GameObject> HandObject;
    ScriptRuntime::Ref<NuvroEngine::GameObject> MarkerObject;
    ScriptRuntime::Ref<NuvroEngine::GameObject> ArrowObject;
    ScriptRuntime::Ref<NuvroEngine::Animator> HandAnimator;
    ScriptRuntime::Ref<NuvroEngine::Animator> MarkerAnimator;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_Reserved;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> m_DragLoop;
    bool m_LayerSet;

private:
    void ShowMarker(const char* state, float x, float y, float z);
    void PlaceAt(float x, float y, float z);
};
} // namespace Game::Story
