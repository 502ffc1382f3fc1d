#pragma once
// Small scene components that react to the gestures of the object they sit on: they
// recolour (never to the colour they have), sink while pressed, grow a button under a long
// press until it fills its ring when the press is recognised, turn by quarter turns (10 %
// of the way each frame), break into eight half-size coloured pieces (until a piece is
// 0.05 wide or less) or spawn coloured copies of a prefab at the tap. Each listens to its
// gestures (the scene's, set on it) while enabled. Colours and pushes are drawn from the
// script-visible random generator.

#include <array>
#include <cstdint>

#include "Platform/Gestures/Recognizers.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Samples
{
class TapRecolor : public NuvroEngine::NovaBehaviour
{
public:
    static const std::array<NuvroEngine::Color, 6>& Palette();

    void OnEnable();
    void OnDisable();
    void OnTapped();

    Gestures::TapGesture* tap = nullptr;

private:
    int m_TapHandler = 0;
};

class PressButtonToy : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kSink = 0.9f;

    void Start();
    void OnEnable();
    void OnDisable();
    void OnPressed();
    void OnReleased();

    float restY;
    Gestures::PressGesture* press = nullptr;
    Gestures::ReleaseGesture* release = nullptr;

private:
    int m_PressHandler = 0, m_ReleaseHandler = 0;
};

class LongPressGrower : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kButtonName = "Button";
    static constexpr const char* kRingName = "Ring";
    static constexpr const char* kGrowRoutine = "Grow";
    static constexpr float kSink = 0.4f;

    void Start();
    void OnEnable();
    void OnDisable();
    void OnPressed();
    void OnReleased();
    void OnLongPressState(Gestures::GestureState state);
    ScriptRuntime::IEnumerator Grow();

    ScriptRuntime::Ref<NuvroEngine::GameObject> colorTarget;
    ScriptRuntime::Ref<NuvroEngine::Transform> button;
    ScriptRuntime::Ref<NuvroEngine::Transform> ring;
    float longPressTime;
    NuvroEngine::Vector3 buttonScale;
    NuvroEngine::Vector3 ringScale;
    Gestures::PressGesture* press = nullptr;
    Gestures::ReleaseGesture* release = nullptr;
    Gestures::LongPressGesture* longPress = nullptr;

private:
    int m_PressHandler = 0, m_ReleaseHandler = 0, m_LongPressHandler = 0;
};

class TapQuarterTurn : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kApproach = 0.1f;

    void Start();
    void OnEnable();
    void OnDisable();
    void Update();
    void OnTapped();

    NuvroEngine::Quaternion targetRotation;
    // The tap on the child that turns the object.
    Gestures::TapGesture* tap = nullptr;

private:
    int m_TapHandler = 0;
};

class TapBreaker : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kPieceName = "Piece";
    static constexpr float kSmallest = 0.05f;

    void ctor();
    void OnEnable();
    void OnDisable();
    void OnTapped();

    // The local points of the eight pieces (times a quarter), the same for every breaker.
    static const std::array<NuvroEngine::Vector3, 8>& Corners();

    float force;
    Gestures::TapGesture* tap = nullptr;

private:
    int m_TapHandler = 0;
};

class TapSpawner : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kSpawnedName = "Spawned";

    void ctor();
    void OnEnable();
    void OnDisable();
    void OnTapped(const Gestures::TapGesture& gesture);

    ScriptRuntime::Ref<NuvroEngine::GameObject> prefab;
    ScriptRuntime::Ref<NuvroEngine::Transform> container;
    float spawnScale;
    Gestures::TapGesture* tap = nullptr;

private:
    int m_TapHandler = 0;
};
} // namespace Game::Samples
