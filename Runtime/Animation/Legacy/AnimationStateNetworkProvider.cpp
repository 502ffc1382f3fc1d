/*
 * Copies the enabled flag, weight and time of a component's states to and from fixed-size records.
 * A record carries no name, so it reaches a state by index alone, and both ends need the same
 * states in the same order. Write gets no buffer size, so its caller must supply room for the
 * records it asks for.
 */
#include "Runtime/Animation/Legacy/AnimationStateNetworkProvider.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Input/TimeManager.h"

namespace legacy
{
namespace
{
Animation* AsAnimation(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(Animation::GetTypeStatic()) ? static_cast<Animation*>(object) : nullptr;
}
} // namespace

int32_t AnimationStateNetworkProvider::GetStateCount(Object* object)
{
    Animation* animation = AsAnimation(object);
    return animation != nullptr ? int32_t(animation->GetStateCount()) : 0;
}

void AnimationStateNetworkProvider::Write(Object* object, uint8_t* buffer, int32_t count)
{
    Animation* animation = AsAnimation(object);
    if (animation == nullptr || buffer == nullptr || count <= 0)
        return;
    const int32_t states = std::min(count, int32_t(animation->GetStateCount()));
    for (int32_t i = 0; i < states; ++i, buffer += kNetworkStateRecordSize)
    {
        const AnimationState& state = *animation->GetStateAtIndex(i);
        buffer[0] = state.IsEnabled() ? 1 : 0;
        const float weight = state.m_Weight;
        const float time = float(state.m_Time);
        std::memcpy(buffer + 4, &weight, 4);
        std::memcpy(buffer + 8, &time, 4);
    }
}

void AnimationStateNetworkProvider::Read(Object* object, const uint8_t* buffer, int32_t count, size_t bufferSize)
{
    Animation* animation = AsAnimation(object);
    if (animation == nullptr || buffer == nullptr || count <= 0)
        return;
    // The smallest limit wins: a count of 5 with 2 states and 24 bytes gives 2 records, and 12
    // bytes give 1.
    const size_t records = std::min({size_t(count), animation->GetStateCount(), bufferSize / kNetworkStateRecordSize});
    const TimeManager* timeManager = GetTimeManagerPtr();
    const double now = timeManager != nullptr ? timeManager->GetCurTime() : 0.0;
    for (size_t i = 0; i < records; ++i, buffer += kNetworkStateRecordSize)
    {
        float weight, time;
        std::memcpy(&weight, buffer + 4, 4);
        std::memcpy(&time, buffer + 8, 4);
        // Skipping still advances the buffer in the loop header, so later records stay matched to
        // their states.
        if (!std::isfinite(weight) || !std::isfinite(time))
            continue;
        AnimationState& state = *animation->GetStateAtIndex(int(i));
        // The current time matters only to a state that was off; one already enabled keeps its
        // last global time.
        state.SetEnabled(buffer[0] != 0, now);
        state.m_Weight = weight;
        state.SetTime(time);
    }
}
} // namespace legacy
