/*
 * Gives a particle system's top-level settings their defaults and keeps them within range. The
 * constructor takes its values from Reset, Clamp corrects the numeric settings together, and the
 * two setters apply the same limits to a single value. Choices stored as integers are clamped to
 * the nearest valid one, so a stop action of 7 becomes 3.
 */
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"

#include <algorithm>


// The plain fields have no initialisers of their own, so a field that Reset leaves out would start
// with an undefined value.
ParticleSystemReadOnlyState::ParticleSystemReadOnlyState(MemLabelId label) : startDelay(label)
{
    Reset();
}

void ParticleSystemReadOnlyState::Reset()
{
    startDelay.Reset(kMMCScalar, 0.0f);
    lengthInSec = 5.0f;
    simulationSpeed = 1.0f;
    randomSeed = 0;
    autoRandomSeed = true;
    looping = true;
    prewarm = false;
    playOnAwake = true;
    useUnscaledTime = false;
    useRigidbodyForVelocity = true;
    stopAction = kStopActionNone;
    cullingMode = kCullingAutomatic;
    moveWithTransform = kSimulationSpaceLocal;
    scalingMode = 1;
    ringBufferMode = 0;
    ringBufferLoopRange = Vector2f(0.0f, 1.0f);
}

namespace
{
// NaN takes the low end, like every clamp of the record.
float ClampFloat(float value, float low, float high)
{
    // Comparisons with NaN are false, so testing the low end first sends NaN there; std::clamp
    // would hand it back unchanged.
    return value >= low ? (value <= high ? value : high) : low;
}
} // namespace

void ParticleSystemReadOnlyState::Clamp()
{
    lengthInSec = ClampFloat(lengthInSec, kMinDuration, kMaxDuration);
    simulationSpeed = ClampFloat(simulationSpeed, 0.0f, kMaxSimulationSpeed);
    stopAction = std::clamp(stopAction, 0, 3);
    cullingMode = std::clamp(cullingMode, 0, 3);
    moveWithTransform = std::clamp(moveWithTransform, 0, 2);
    scalingMode = std::clamp(scalingMode, 0, 2);
    ringBufferMode = std::clamp(ringBufferMode, 0, 2);
    ringBufferLoopRange.x = ClampFloat(ringBufferLoopRange.x, 0.0f, 1.0f);
    ringBufferLoopRange.y = ClampFloat(ringBufferLoopRange.y, 0.0f, 1.0f);
}

void ParticleSystemReadOnlyState::SetDuration(float seconds)
{
    lengthInSec = ClampFloat(seconds, kMinDuration, kMaxDuration);
}

void ParticleSystemReadOnlyState::SetSimulationSpeed(float speed)
{
    simulationSpeed = ClampFloat(speed, 0.0f, kMaxSimulationSpeed);
}
