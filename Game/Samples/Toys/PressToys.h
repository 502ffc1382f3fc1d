#pragma once
// Touchable props with a physical response. PressDownToy sinks by 0.9 of its height while
// pressed (a second press leaves it where it is) and swaps its colour with its parent's on
// a tap (the parent must have a renderer). PressRaiseToy rises by raiseHeight while held
// and settles back when released, approaching at followSpeed per second. Both listen to
// the press, release (and tap) gestures set on them.

#include "Platform/Gestures/Recognizers.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Samples
{
class PressDownToy : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kSink = 0.9f;

    void Start();
    void OnEnable();
    void OnDisable();
    void OnPressed();
    void OnReleased();
    void OnTapped();

    NuvroEngine::Vector3 restPosition;
    Gestures::PressGesture* press = nullptr;
    Gestures::ReleaseGesture* release = nullptr;
    Gestures::TapGesture* tap = nullptr;

private:
    int m_PressHandler = 0, m_ReleaseHandler = 0, m_TapHandler = 0;
};

class PressRaiseToy : public NuvroEngine::NovaBehaviour
{
public:
    void ctor();
    void Start();
    void OnEnable();
    void OnDisable();
    void Update();
    void OnPressed() { held = true; }
    void OnReleased() { held = false; }

    float raiseHeight;
    float followSpeed;
    bool held;
    float baseHeight;
    Gestures::PressGesture* press = nullptr;
    Gestures::ReleaseGesture* release = nullptr;

private:
    int m_PressHandler = 0, m_ReleaseHandler = 0;
};

// A camera that circles the world origin: a held pointer turns it by the pointer axes
// (orbitSpeed degrees a unit); released, it drifts on in the last drag's direction with
// a slow Perlin-noise wobble; the scroll axis zooms it between 10 and 40 units.
class OrbitDriftCamera : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kHorizontalAxis = "Mouse X";
    static constexpr const char* kVerticalAxis = "Mouse Y";
    static constexpr const char* kScrollAxis = "Mouse ScrollWheel";
    static constexpr float kNearest = 10.0f;
    static constexpr float kFarthest = 40.0f;

    void ctor();
    void Start();
    void Update();

    float orbitSpeed;
    float zoomSpeed;
    float distance;
    float idleSpeed;
    NuvroEngine::Vector2 driftDirection;
};
} // namespace Game::Samples
