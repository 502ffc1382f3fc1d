#pragma once
// The network side's access to the playback state of a legacy Animation component's
// states: one 12-byte record per state, little-endian as in memory:
//   offset 0  uint8    1 when the state is enabled, else 0
//   offset 1  3 bytes  not written (left as the buffer holds them)
//   offset 4  float    weight
//   offset 8  float    time (unwrapped)

#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace legacy
{
inline constexpr size_t kNetworkStateRecordSize = 12;

class AnimationStateNetworkProvider final : public IAnimationStateNetworkProvider
{
public:
    int32_t GetStateCount(Object* animation) override;
    void Write(Object* animation, uint8_t* buffer, int32_t count) override;
    // Applies at most min(count, state count, bufferSize / 12) records; a record with a
    // weight or time that is not finite is refused.
    void Read(Object* animation, const uint8_t* buffer, int32_t count, size_t bufferSize) override;
};
} // namespace legacy
