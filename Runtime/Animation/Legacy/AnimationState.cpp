/*
 * Keeps the playback of one clip: its time, wrapped position, weight, fade and event cursor.
 * Update is the frame step: it moves the time, fires the events passed on the way, stores the
 * wrapped position and then runs the fades, reporting whether the state stopped. Init must come
 * first, since wrapping and the stop time depend on the clip range it reads. Event handlers run in
 * the middle of Update and may change the state; kEventIndexDirty and m_EventsInterrupted carry
 * that back so that their changes survive.
 */
#include "Runtime/Animation/Legacy/AnimationState.h"

#include <cmath>
#include <limits>

#include "Runtime/Animation/Events/AnimationEvents.h"
#include "Runtime/Animation/Legacy/AnimationBindings.h"
#include "Runtime/Logging/LogAssert.h"

namespace legacy
{
namespace
{
// Large enough that an ordinary frame overshoots the target, which AdvanceFade then clamps to.
constexpr float kInstantFadeRate = 100000.0f;
} // namespace

// The start belongs to the range and the stop does not, so looping over 0..2 gives 0 at time 2.
// Modes without a case of their own return the time unwrapped.
float WrapTimeInRange(double time, float start, float stop, int32_t mode)
{
    const double s = start, e = stop, length = e - s;
    if (s <= time && time < e)
        return float(time);
    switch (mode)
    {
        case kWrapOnce:
        case kWrapClampForever:
            return float(time >= e ? e : s);
        case kWrapLoop:
            if (length <= 0)
                return start;
            // floor rounds down for negative values too, so times before the start wrap correctly:
            // with range 1..3, time 6 gives 1 + (5 - 4) = 2 and time 0 gives 1 + (-1 + 2) = 2.
            return float(s + ((time - s) - length * std::floor((time - s) / length)));
        case kWrapPingPong:
        {
            if (length <= 0)
                return start;
            // u runs from -length to length over one trip there and back, and its distance from
            // zero is folded into the range. With range 0..2, time 3 gives u = 3 - 0 - 2 = 1 and
            // the result 2 - 1 = 1.
            const double u = (time - s) - 2 * length * std::floor((time - s) / (2 * length)) - length;
            return float(s + (length - std::fabs(u)));
        }
        default:
            return float(time);
    }
}

AnimationState::AnimationState() : m_ClipNode(this)
{
}

AnimationState::~AnimationState()
{
    ReleaseStateScriptObject(*this);
    m_ClipNode.RemoveFromList();
    if (HasFlag(kOwnsCurves))
        delete[] m_Curves;
    m_Curves = nullptr;
}

float AnimationState::WrapTime(double time) const
{
    return WrapTimeInRange(time, m_RangeStart, m_RangeStop, m_WrapMode);
}

// Needs a clip; both callers check for null. kHasEvents caches whether the list has events, and
// Update goes by the flag, not the list.
void AnimationState::ReadClipRange()
{
    const std::pair<float, float> range = m_Clip->GetRange();
    m_RangeStart = range.first;
    m_RangeStop = range.second;
    SetFlag(kHasEvents, !m_Clip->m_Events.empty());
}

void AnimationState::Init(const core::string& name, AnimationClip* clip, int32_t wrapMode, bool isClone, double globalTime)
{
    SetFlag(kClone, isClone);
    SetFlag(kHasEvents, false);
    m_Clip = clip;
    if (clip != nullptr)
    {
        ReadClipRange();
        clip->GetLegacyStates().push_back(m_ClipNode);
        m_Name = name;
    }
    m_BlendMode = 0;
    m_Weight = 0;
    m_WrappedTime = 0;
    m_FadeOutLength = 0;
    m_NextEvent = -1;
    m_Time = 0;
    m_LastGlobalTime = globalTime;
    m_Layer = 0;
    m_Speed = 1;
    m_EffectiveSpeed = 1;
    m_Flags = uint16_t(m_Flags & ~(kFading | kEnabled | kStopWhenFaded | kDeleteWhenStopped | kAutomaticFadeOutStarted | kDeletePending | kEventIndexBits));
    m_Flags |= kEventIndexDirty;
    // Has to follow the range and the speed, because the stop time is derived from both.
    SetWrapMode(wrapMode);
    m_Time = 0;
    m_WrappedTime = WrapTime(0);
    m_OwnerDirty = 3;
}

void AnimationState::SetWrapMode(int32_t mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapTime(m_Time);
    const bool forward = m_Speed >= 0;
    // With range 0..2 these modes stop at 2 when playing forward and at 0 when playing backward.
    // Every other mode gets an infinity that playback does not reach.
    if (mode == kWrapDefault || mode == kWrapOnce)
        m_StopTime = forward ? m_RangeStop : m_RangeStart;
    else
        m_StopTime = forward ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

void AnimationState::Stop()
{
    // Tested before kEnabled is cleared below; a state that is already disabled is not marked for
    // deletion.
    if (HasFlag(kEnabled) && HasFlag(kDeleteWhenStopped))
        SetFlag(kDeletePending, true);
    m_Time = 0;
    m_WrappedTime = WrapTime(0);
    m_Flags = uint16_t(m_Flags & ~(kFading | kEnabled | kStopWhenFaded | kEventIndexBits));
    m_Flags |= kEventIndexDirty;
}

void AnimationState::FadeTo(bool stopWhenDone, float target, float length)
{
    const float rate = length > 0.001f ? (target - m_Weight) / length : (target - m_Weight) * kInstantFadeRate;
    // A running fade to the same target is not slowed down. At weight 0.5, fading to 0 at -2 per
    // second, a request for one second would give -0.5, so -2 stays.
    const bool sameFade = HasFlag(kFading) && std::fabs(m_FadeTarget - target) < 1e-4f && std::fabs(m_FadeSpeed) > std::fabs(rate);
    if (!sameFade)
        m_FadeSpeed = rate;
    // Happens when the weight is already at the target. With a speed of zero the weight would
    // never pass the target and the fade would not end.
    if (std::fabs(m_FadeSpeed) <= 1e-4f)
        m_FadeSpeed = kInstantFadeRate;
    m_FadeTarget = target;
    m_Flags = uint16_t(m_Flags & ~(kFading | kStopWhenFaded | kAutomaticFadeOutStarted));
    SetFlag(kStopWhenFaded, stopWhenDone);
    SetFlag(kFading, true);
}

// Returns true only when the end of the fade also stopped the state; a fade that just reaches its
// target returns false.
bool AnimationState::AdvanceFade(bool immediate, float deltaTime)
{
    m_Weight += m_FadeSpeed * deltaTime;
    const bool ended = immediate || (m_FadeSpeed > 0 && m_Weight > m_FadeTarget) || (m_FadeSpeed <= 0 && m_Weight < m_FadeTarget);
    if (!ended)
        return false;
    m_Weight = m_FadeTarget;
    m_Flags = uint16_t(m_Flags & ~(kFading | kAutomaticFadeOutStarted));
    if (!HasFlag(kStopWhenFaded))
        return false;
    // Saved first, because Stop rewinds the wrapped time.
    m_StopWrappedTime = m_WrappedTime;
    Stop();
    return true;
}

void AnimationState::SetEnabled(bool on, double currentTime)
{
    // Restarts the clock on the change from off to on, so the next Update does not count the time
    // spent disabled.
    if (on && !HasFlag(kEnabled))
        m_LastGlobalTime = currentTime;
    SetFlag(kEnabled, on);
}

void AnimationState::SetTime(double time)
{
    m_Time = time;
    m_WrappedTime = WrapTime(time);
    // The dirty flag makes the next FireEvents search its cursor again, and tells one that is
    // running to give up.
    m_Flags = uint16_t((m_Flags & ~kEventIndexBits) | kEventIndexDirty);
}

void AnimationState::ClipChanged(bool clipStays)
{
    if (clipStays && m_Clip != nullptr)
        ReadClipRange();
    else
    {
        m_Clip = nullptr;
        SetFlag(kHasEvents, false);
    }
    m_OwnerDirty |= 1;
}

// Fires the events from the cursor up to and including the target, and leaves the cursor behind
// the last one fired so that it does not fire twice. The events must be sorted by time. Returns
// false only when a handler interrupted the run.
bool AnimationState::FireEvents(Nuvro::Component& component, float target, bool forward)
{
    if (m_Clip == nullptr)
        return true;
    const dynamic_array<AnimationEvent>& events = m_Clip->m_Events;
    const int32_t count = int32_t(events.size());
    // The search starts from m_WrappedTime, which Update has not moved yet. With events at 0.2,
    // 0.5 and 0.9 and a position of 0.6, forward picks 0.9 and backward picks 0.5.
    if (HasFlag(kEventIndexDirty))
    {
        m_NextEvent = -1;
        if (forward)
        {
            for (int32_t i = 0; i < count && m_NextEvent < 0; ++i)
                if (events[i].time >= m_WrappedTime)
                    m_NextEvent = i;
        }
        else
        {
            for (int32_t i = count; i-- > 0 && m_NextEvent < 0;)
                if (events[i].time <= m_WrappedTime)
                    m_NextEvent = i;
        }
        m_Flags = uint16_t((m_Flags & ~kEventIndexBits) | (m_NextEvent < 0 ? kNoEventLeft : 0));
    }
    if (m_NextEvent < 0)
        return true;
    kolvex::AnimationEventSender sender;
    sender.legacyState = this;
    while (m_NextEvent >= 0 && m_NextEvent < count)
    {
        // The handler may change the clip's event list; the event is copied first.
        const AnimationEvent event = events[m_NextEvent];
        if (forward ? event.time > target : event.time < target)
            break;
        kolvex::FireAnimationEvent(event, component, sender);
        // The handler moved or stopped the state, or its clip went away, so the cursor and target
        // no longer apply.
        if (HasFlag(kEventIndexDirty) || m_Clip == nullptr)
        {
            m_EventsInterrupted = true;
            return false;
        }
        m_NextEvent += forward ? 1 : -1;
    }
    return true;
}

bool AnimationState::Update(Nuvro::Component& component, double globalTime)
{
    const float deltaTime = float(globalTime - m_LastGlobalTime);
    m_LastGlobalTime = globalTime;
    const float advance = deltaTime * m_EffectiveSpeed;
    // At speed zero the position and events stand still, but the fades below still run, as they
    // use the unscaled time.
    if (advance != 0)
    {
        m_EventsInterrupted = false;
        const double oldTime = m_Time;
        m_Time += advance;
        const float advanced = m_WrappedTime + advance;
        const bool events = HasFlag(kHasEvents);
        float wrapped = advanced;
        switch (m_WrapMode)
        {
            case kWrapDefault:
                if (events)
                    FireEvents(component, advanced, advance > 0);
                break;
            case kWrapOnce:
            case kWrapClampForever:
                wrapped = WrapTime(m_Time);
                if (events)
                    FireEvents(component, float(m_Time), advance > 0);
                break;
            case kWrapLoop:
                wrapped = WrapTime(m_Time);
                if (!events)
                    break;
                // With range 0..2, going from 1.8 by 0.5 fires up to 2, then from the first event
                // up to 0.3. However many lengths one update spans, the events fire for a single
                // crossing.
                if (advanced >= m_RangeStop)
                {
                    if (FireEvents(component, m_RangeStop, true))
                    {
                        m_NextEvent = 0;
                        // Without clearing the bits, a dirty index would make the next call search
                        // from the old position and lose the cursor just set.
                        m_Flags = uint16_t(m_Flags & ~kEventIndexBits);
                        FireEvents(component, wrapped, true);
                    }
                }
                else if (advanced < m_RangeStart)
                {
                    if (FireEvents(component, m_RangeStart, false))
                    {
                        m_NextEvent = m_Clip != nullptr ? int32_t(m_Clip->m_Events.size()) - 1 : -1;
                        m_Flags = uint16_t(m_Flags & ~kEventIndexBits);
                        FireEvents(component, wrapped, false);
                    }
                }
                else
                    FireEvents(component, advanced, advance > 0);
                break;
            case kWrapPingPong:
            {
                wrapped = WrapTime(m_Time);
                if (!events)
                    break;
                const double length = double(m_RangeStop) - double(m_RangeStart);
                // Counts half-cycles: with range 0..2, moving from 1.8 to 2.3 goes from 0 to 1.
                // Events then fire forward up to the turn at 2 and backward down to 1.7.
                const double oldCycle = length > 0 ? std::floor((oldTime - m_RangeStart) / length) : 0;
                const double newCycle = length > 0 ? std::floor((m_Time - m_RangeStart) / length) : 0;
                // Odd half-cycles play backwards.
                const bool forwardBefore = (int64_t(oldCycle) % 2 == 0) == (advance > 0);
                if (oldCycle == newCycle)
                    FireEvents(component, wrapped, forwardBefore);
                else
                {
                    const float turn = forwardBefore ? m_RangeStop : m_RangeStart;
                    if (FireEvents(component, turn, forwardBefore) && m_Clip != nullptr)
                    {
                        const dynamic_array<AnimationEvent>& list = m_Clip->m_Events;
                        const int32_t count = int32_t(list.size());
                        // The event on the turning point fired already.
                        int32_t index = forwardBefore ? count - 1 : 0;
                        if (index >= 0 && index < count && list[index].time == turn)
                            index += forwardBefore ? -1 : 1;
                        m_NextEvent = index;
                        m_Flags = uint16_t(m_Flags & ~kEventIndexBits);
                        FireEvents(component, wrapped, !forwardBefore);
                    }
                }
                break;
            }
            default:
                ErrorString("Unknown wrapMode");
                break;
        }
        // A handler that set the time (or stopped the state) keeps what it set.
        if (!m_EventsInterrupted)
            m_WrappedTime = wrapped;
    }

    bool stopped = false;
    if (!HasFlag(kAutomaticFadeOutStarted) && (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce))
    {
        // Positive once the time is inside the closing fade. With stop time 2 and fade length 0.5,
        // time 1.6 gives 0.1, and the fade is advanced by that overdue part at once.
        const double remaining = m_Speed >= 0 ? m_Time - (double(m_StopTime) - m_FadeOutLength) : (double(m_StopTime) + m_FadeOutLength) - m_Time;
        if (remaining > 0)
        {
            FadeTo(true, 0, m_FadeOutLength);
            SetFlag(kAutomaticFadeOutStarted, true);
            stopped = AdvanceFade(m_FadeOutLength == 0, float(remaining));
        }
    }
    if (!stopped && HasFlag(kFading))
        stopped = AdvanceFade(false, deltaTime);
    return stopped;
}
} // namespace legacy
