#pragma once
// The engine's pseudo-random generator: xorshift128 over four 32-bit words. The game
// saves, seeds and restores the scripting generator to replay battles, so the exact
// sequence is part of the behaviour.

#include <cstdint>

#include "Runtime/Math/Vector3.h"

class RandomGenerator
{
public:
    // The state as scripts read and write it: 16 bytes, x first.
    struct State
    {
        uint32_t x, y, z, w;
    };

    RandomGenerator() { SetSeed(0); }
    explicit RandomGenerator(uint32_t seed) { SetSeed(seed); }

    void SetSeed(uint32_t seed);
    State GetState() const { return m_State; }
    void SetState(const State& state) { m_State = state; }

    uint32_t Get()
    {
        uint32_t t = m_State.x ^ (m_State.x << 11);
        m_State.x = m_State.y;
        m_State.y = m_State.z;
        m_State.z = m_State.w;
        m_State.w = m_State.w ^ (m_State.w >> 19) ^ t ^ (t >> 8);
        return m_State.w;
    }
    // In [0, 1], both ends included.
    float GetFloat();
    // f * a + (1 - f) * b for f = GetFloat(): a draw of 0 gives b, one of 1 gives a.
    float Range(float a, float b);
    // min + draw mod (max - min) in unsigned arithmetic; min - draw mod (min - max) when
    // max < min; min, without a draw, when they are equal.
    // Inline: scripts draw it in loops.
    int32_t RangeInt(int32_t min, int32_t max)
    {
        if (min < max)
        {
            const uint32_t span = static_cast<uint32_t>(max) - static_cast<uint32_t>(min);
            return static_cast<int32_t>(static_cast<uint32_t>(min) + Get() % span);
        }
        if (max < min)
        {
            const uint32_t span = static_cast<uint32_t>(min) - static_cast<uint32_t>(max);
            return static_cast<int32_t>(static_cast<uint32_t>(min) - Get() % span);
        }
        return min;
    }
    Vector3f InsideUnitSphere();

private:
    State m_State;
};
static_assert(sizeof(RandomGenerator) == 16, "scripts exchange the state as 16 bytes");

// Four generators side by side, component-major: the x words of generators 0..3, then
// their y words, then z, then w.
class RandomGenerator4
{
public:
    // Generator k is seeded as RandomGenerator(seed + 367 * k).
    void SetSeed(uint32_t seed);
    // Every generator seeded as RandomGenerator(seed), all four in the same state.
    void SetSameSeed(uint32_t seed);
    // One step of all four generators.
    void Get(uint32_t out[4]);

    uint32_t m_Words[16];
};

// 16 bytes from the system's random source, or, when that fails, a hash of clocks,
// the process, a counter and the device's identity.
void GenerateSeed128(uint8_t out[16]);
// The device identifier that the fallback seed mixes in; null (the default) counts as
// the empty text. Set by the platform layer.
typedef const char* (*DeviceIdentifierSource)();
void SetSeedDeviceIdentifierSource(DeviceIdentifierSource source);

// A generator set to the state of SetSeed(0) and then to a gathered 128-bit seed.
void InitializeModuleRandom(RandomGenerator& generator);

// The generator behind the scripting API's random functions (label "Utility"), created
// and freed by the static initialisation list.
void InitializeScriptingRandom();
void CleanupScriptingRandom();
RandomGenerator& GetScriptingRandom();

// Improved gradient noise at z = 0, mirror-symmetric about both axes; 0 at integer
// points. The value scripts see is (n + 0.69) / 1.483, roughly 0..1 and not clamped.
float PerlinNoiseRaw(float x, float y);
float PerlinNoise(float x, float y);
