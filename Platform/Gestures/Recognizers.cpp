/*
 * Turns pointer calls and frame times into gesture states and events. The tap and the long press
 * follow one pointer by its id, with -1 when they have none, and measure time in Tick; press,
 * release and transform go by the number of active pointers, which already includes a pointer that
 * has begun and no longer one that has ended. Results are stored before the state changes and the
 * event is raised, so handlers can read them from the sender. Gestures return to idle when they
 * are over, ready for the next press.
 */
#include "Platform/Gestures/Recognizers.h"

#include <cmath>

namespace Gestures
{
namespace
{
constexpr float kDegreesPerRadian = 57.29577951308232f;
}

void TapGesture::PointerBegan(const Pointer& pointer)
{
    if (m_PointerId >= 0)
        return; // a second finger during a tap is not part of it
    // Distance is measured from the first tap of the sequence, not from the last one. With a limit
    // of 10, presses at x = 0, 8 and 12 make the third start a new sequence, although it is only 4
    // from the second.
    if (m_Taps > 0 && (m_SinceRelease > m_Interval || Distance(pointer.position, m_FirstPosition) > m_DistanceLimit))
        m_Taps = 0;
    if (m_Taps == 0)
        m_FirstPosition = pointer.position;
    m_PointerId = pointer.id;
    m_PressTime = 0;
    // Between the taps of a sequence the state stays possible, so it is set only for the first.
    if (State() != GestureState::kPossible)
        SetState(GestureState::kPossible);
}

void TapGesture::PointerMoved(const Pointer& pointer)
{
    if (pointer.id == m_PointerId && Distance(pointer.position, m_FirstPosition) > m_DistanceLimit)
        Fail();
}

void TapGesture::PointerEnded(const Pointer& pointer, bool cancelled)
{
    if (pointer.id != m_PointerId)
        return;
    m_PointerId = -1;
    // The time limit is checked here and not in Tick, so a pointer held too long leaves the state
    // possible until it lifts.
    if (cancelled || m_PressTime > m_TimeLimit || Distance(pointer.position, m_FirstPosition) > m_DistanceLimit)
    {
        Fail();
        return;
    }
    m_SinceRelease = 0;
    // The state stays possible, and Tick now measures the wait for the next tap.
    if (++m_Taps < m_Required)
        return;
    // The count restarts before the handlers run, so with two required taps a third quick one
    // begins a new pair.
    m_Taps = 0;
    // Cleared so that the hit of an earlier tap does not remain when the tester writes nothing.
    m_HitPoint = {};
    m_HitNormal = {};
    m_HasHit = m_Manager.HitTest(pointer.position, m_HitPoint, m_HitNormal);
    SetState(GestureState::kRecognized);
    OnTapped.Raise(*this);
    SetState(GestureState::kIdle);
}

// Runs one of two clocks: the press time while a pointer is down, or the time since the release
// between taps. When the interval runs out the sequence fails here, so the state returns to idle
// even if no further press comes.
void TapGesture::Tick(float deltaTime)
{
    if (m_PointerId >= 0)
        m_PressTime += deltaTime;
    else if (m_Taps > 0)
    {
        m_SinceRelease += deltaTime;
        if (m_SinceRelease > m_Interval)
            Fail();
    }
}

// Without resetting the id, later presses would be turned away as second fingers.
void TapGesture::Cancel()
{
    m_Taps = 0;
    m_PointerId = -1;
    Gesture::Cancel();
}

// Drops the whole sequence, including taps that had already succeeded.
void TapGesture::Fail()
{
    m_Taps = 0;
    m_PointerId = -1;
    if (State() == GestureState::kPossible)
        SetState(GestureState::kFailed);
    SetState(GestureState::kIdle);
}

// Further pointers are ignored, and the state stays recognised until the last one has lifted, so a
// new press needs an empty gesture first.
void PressGesture::PointerBegan(const Pointer&)
{
    if (ActivePointers().size() != 1)
        return;
    SetState(GestureState::kRecognized);
    OnPressed.Raise(*this);
}

void PressGesture::PointerEnded(const Pointer&, bool)
{
    if (ActivePointers().empty())
        SetState(GestureState::kIdle);
}

void ReleaseGesture::PointerBegan(const Pointer&)
{
    if (ActivePointers().size() == 1)
        SetState(GestureState::kPossible);
}

// Only the last pointer decides: the cancelling of an earlier one is passed over while others
// remain.
void ReleaseGesture::PointerEnded(const Pointer&, bool cancelled)
{
    if (!ActivePointers().empty() || State() != GestureState::kPossible)
        return;
    if (cancelled)
    {
        SetState(GestureState::kFailed);
        SetState(GestureState::kIdle);
        return;
    }
    SetState(GestureState::kRecognized);
    OnReleased.Raise(*this);
    SetState(GestureState::kIdle);
}

void LongPressGesture::PointerBegan(const Pointer& pointer)
{
    if (m_PointerId >= 0)
        return;
    m_PointerId = pointer.id;
    m_Start = pointer.position;
    m_Held = 0;
    SetState(GestureState::kPossible);
}

void LongPressGesture::PointerMoved(const Pointer& pointer)
{
    if (pointer.id != m_PointerId || Distance(pointer.position, m_Start) <= m_DistanceLimit)
        return;
    // The distance is taken from where the press began, so wandering within the limit does no harm
    // however long the path is.
    Finish(State() == GestureState::kRecognized ? GestureState::kCancelled : GestureState::kFailed);
}

void LongPressGesture::PointerEnded(const Pointer& pointer, bool cancelled)
{
    if (pointer.id != m_PointerId)
        return;
    if (State() == GestureState::kRecognized)
        Finish(cancelled ? GestureState::kCancelled : GestureState::kEnded);
    else
        Finish(GestureState::kFailed);
}

// Counts only while the press is possible, so it is recognised once. With a time of 1, frames of
// 0.6 and 0.6 recognise it in the second, at 1.2.
void LongPressGesture::Tick(float deltaTime)
{
    if (m_PointerId < 0 || State() != GestureState::kPossible)
        return;
    m_Held += deltaTime;
    if (m_Held >= m_TimeToPress)
        SetState(GestureState::kRecognized);
}

void LongPressGesture::Cancel()
{
    m_PointerId = -1;
    Gesture::Cancel();
}

// The id is cleared first, so a finger that is still down after a failure is ignored until a new
// press begins.
void LongPressGesture::Finish(GestureState state)
{
    m_PointerId = -1;
    SetState(state);
    SetState(GestureState::kIdle);
}

// The minimum is at least 1, because PointerBegan compares it with a count that includes the new
// pointer and would never equal 0.
TransformGesture::TransformGesture(GestureManager& manager, int minimumPointers)
    : Gesture(manager), m_Minimum(minimumPointers < 1 ? 1 : minimumPointers)
{
}

void TransformGesture::PointerBegan(const Pointer&)
{
    // Tests for equality, so a pointer beyond the minimum does not restart the gesture.
    if (static_cast<int>(ActivePointers().size()) == m_Minimum && State() == GestureState::kIdle)
    {
        m_Moved = 0;
        SetState(GestureState::kPossible);
    }
}

// Only notes the move. Two fingers may move in the same frame, and FrameDone measures them
// together once both positions are in.
void TransformGesture::PointerMoved(const Pointer&)
{
    m_MovedThisFrame = true;
}

void TransformGesture::PointerEnded(const Pointer&, bool)
{
    if (static_cast<int>(ActivePointers().size()) >= m_Minimum)
        return;
    GestureState state = State();
    if (state == GestureState::kBegan || state == GestureState::kChanged)
    {
        // Neutral deltas, so a handler of OnEnded does not apply the last movement a second time.
        m_DeltaPosition = {};
        m_DeltaRotation = 0;
        m_DeltaScale = 1;
        SetState(GestureState::kEnded);
        OnEnded.Raise(*this);
    }
    if (State() != GestureState::kIdle)
        SetState(GestureState::kIdle);
}

void TransformGesture::FrameDone()
{
    if (!m_MovedThisFrame)
        return;
    m_MovedThisFrame = false;
    const std::vector<Pointer>& pointers = ActivePointers();
    if (static_cast<int>(pointers.size()) < m_Minimum)
        return;
    Vector2 now = Centre(), before = Centre(true);
    m_DeltaPosition = {now.x - before.x, now.y - before.y};
    m_DeltaRotation = 0;
    m_DeltaScale = 1;
    if (pointers.size() >= 2)
    {
        const Pointer &a = pointers[0], &b = pointers[1];
        float previousDistance = Distance(a.previousPosition, b.previousPosition);
        // Two pointers that were at the same spot give no ratio; the scale then stays 1.
        if (previousDistance > 0)
            m_DeltaScale = Distance(a.position, b.position) / previousDistance;
        float angleNow = std::atan2(b.position.y - a.position.y, b.position.x - a.position.x);
        float angleBefore = std::atan2(b.previousPosition.y - a.previousPosition.y,
                                       b.previousPosition.x - a.previousPosition.x);
        float turn = (angleNow - angleBefore) * kDegreesPerRadian;
        // The short way round: a pair crossing the negative x axis turns by a little, not by 360.
        if (turn > 180)
            turn -= 360;
        else if (turn < -180)
            turn += 360;
        m_DeltaRotation = turn;
    }
    if (State() == GestureState::kPossible)
    {
        // Movement in pixels: the centre's, and the first pointer's from turning and scaling.
        float radius = Distance(pointers[0].position, now);
        // Sums sizes without their sign, so moving back and forth adds up. At a radius of 100 a
        // quarter turn counts as about 157 pixels. With one pointer the radius is 0 and just the
        // centre's movement counts.
        m_Moved += Distance(before, now) + std::fabs(m_DeltaScale - 1) * radius +
                   std::fabs(m_DeltaRotation) / kDegreesPerRadian * radius;
        if (m_Moved <= m_Threshold)
            return;
        SetState(GestureState::kBegan);
        OnStarted.Raise(*this);
        return;
    }
    if (State() == GestureState::kBegan || State() == GestureState::kChanged)
    {
        SetState(GestureState::kChanged);
        OnChanged.Raise(*this);
    }
}
}
