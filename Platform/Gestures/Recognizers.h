#pragma once
// The gestures the game uses: taps (a count of them within an interval), press, release,
// long press and the transform gestures of one or two pointers.

#include <limits>

#include "Platform/Gestures/Gesture.h"

namespace Gestures
{
// Taps of one pointer: each a press and release within the time limit that stays within
// the distance limit of where the first tap began; the next tap's press within the
// interval of the last release. The required count raises Tapped, with what lies under
// the tap when the manager's hit tester finds something.
class TapGesture : public Gesture
{
public:
    explicit TapGesture(GestureManager& manager) : Gesture(manager) {}

    int RequiredTaps() const { return m_Required; }
    void SetRequiredTaps(int count) { m_Required = count < 1 ? 1 : count; }
    void SetTimeLimit(float seconds) { m_TimeLimit = seconds; }
    void SetDistanceLimit(float pixels) { m_DistanceLimit = pixels; }
    float TapInterval() const { return m_Interval; }
    void SetTapInterval(float seconds) { m_Interval = seconds; }

    bool HasHit() const { return m_HasHit; }
    Vector3 HitPoint() const { return m_HitPoint; }
    Vector3 HitNormal() const { return m_HitNormal; }

    Event<TapGesture&> OnTapped;

protected:
    void PointerBegan(const Pointer& pointer) override;
    void PointerMoved(const Pointer& pointer) override;
    void PointerEnded(const Pointer& pointer, bool cancelled) override;
    void Tick(float deltaTime) override;
    void Cancel() override;

private:
    void Fail();

    int m_Required = 1;
    float m_TimeLimit = std::numeric_limits<float>::infinity();
    float m_DistanceLimit = std::numeric_limits<float>::infinity();
    float m_Interval = 0.3f;
    int m_Taps = 0;
    int m_PointerId = -1; // the pointer of the tap in progress, -1 between taps
    float m_PressTime = 0, m_SinceRelease = 0;
    Vector2 m_FirstPosition;
    bool m_HasHit = false;
    Vector3 m_HitPoint, m_HitNormal;
};

// The first pointer on the gesture raises Pressed.
class PressGesture : public Gesture
{
public:
    explicit PressGesture(GestureManager& manager) : Gesture(manager) {}
    Event<PressGesture&> OnPressed;

protected:
    void PointerBegan(const Pointer& pointer) override;
    void PointerEnded(const Pointer& pointer, bool cancelled) override;
};

// The last pointer on the gesture lifted (not cancelled) raises Released.
class ReleaseGesture : public Gesture
{
public:
    explicit ReleaseGesture(GestureManager& manager) : Gesture(manager) {}
    Event<ReleaseGesture&> OnReleased;

protected:
    void PointerBegan(const Pointer& pointer) override;
    void PointerEnded(const Pointer& pointer, bool cancelled) override;
};

// One pointer held for the time to press without moving beyond the distance limit:
// recognised then, and ended when it lifts. Lifted or moved too far before the time it
// fails; moved too far or cancelled after it, it is cancelled. Each state comes through
// OnStateChanged.
class LongPressGesture : public Gesture
{
public:
    explicit LongPressGesture(GestureManager& manager) : Gesture(manager) {}

    float TimeToPress() const { return m_TimeToPress; }
    void SetTimeToPress(float seconds) { m_TimeToPress = seconds; }
    void SetDistanceLimit(float pixels) { m_DistanceLimit = pixels; }

protected:
    void PointerBegan(const Pointer& pointer) override;
    void PointerMoved(const Pointer& pointer) override;
    void PointerEnded(const Pointer& pointer, bool cancelled) override;
    void Tick(float deltaTime) override;
    void Cancel() override;

private:
    void Finish(GestureState state);

    float m_TimeToPress = 1;
    float m_DistanceLimit = 20;
    int m_PointerId = -1;
    float m_Held = 0;
    Vector2 m_Start;
};

// Moves, turns and scalings by the active pointers: with two or more, the first two give
// the turn (degrees, counter-clockwise) and the scale (the change of their distance);
// with one, a screen transform gesture pans alone. It starts once the pointers moved
// beyond the threshold in all, changes on every frame they move, and ends when fewer
// than its minimum remain.
class TransformGesture : public Gesture
{
public:
    // minimumPointers 2: the two-pointer gesture; 1: the screen transform gesture.
    TransformGesture(GestureManager& manager, int minimumPointers = 2);

    void SetThreshold(float pixels) { m_Threshold = pixels; }
    Vector2 DeltaPosition() const { return m_DeltaPosition; }
    float DeltaRotation() const { return m_DeltaRotation; }
    float DeltaScale() const { return m_DeltaScale; }

    Event<TransformGesture&> OnStarted, OnChanged, OnEnded;

protected:
    void PointerBegan(const Pointer& pointer) override;
    void PointerMoved(const Pointer& pointer) override;
    void PointerEnded(const Pointer& pointer, bool cancelled) override;
    void FrameDone() override;

private:
    int m_Minimum;
    float m_Threshold = 0;
    float m_Moved = 0;
    bool m_MovedThisFrame = false;
    Vector2 m_DeltaPosition;
    float m_DeltaRotation = 0, m_DeltaScale = 1;
};
}
