#pragma once
// The (minimum, maximum) pairs that ability definitions, status records and tuning assets
// store inline (two consecutive numbers when serialized), with the operations the amount
// formulas map an ability position onto them with.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::Abilities
{
// a + (b - a) x t with t clamped to 0..1, in float in that order.
inline float LerpClamped(float a, float b, float t)
{
    const float clamped = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return (b - a) * clamped + a;
}

struct IntRange
{
    IntRange() = default;
    IntRange(int32_t min, int32_t max) : Min(min), Max(max) {}

    // The bounds as floats, interpolated at t clamped to 0..1.
    float Lerp(float t) const { return LerpClamped(float(Min), float(Max), t); }
    // Where x (clamped into the range) lies in it, 0 to 1; a range of one value gives 0.
    float InverseLerp(int32_t x) const;
    // A random integer from the engine's generator with both bounds included.
    int32_t Random() const;
    bool Contains(int32_t x) const { return Min <= x && x <= Max; }
    // True only for a boxed IntRange with both bounds equal.
    bool Equals(ScriptRuntime::Object* other) const;
    bool Equals(IntRange other) const { return Min == other.Min && Max == other.Max; }
    friend bool operator==(IntRange a, IntRange b) { return a.Equals(b); }
    friend bool operator!=(IntRange a, IntRange b) { return !a.Equals(b); }

    int32_t Min = 0;
    int32_t Max = 0;
};

struct FloatRange
{
    FloatRange() = default;
    FloatRange(float min, float max) : Min(min), Max(max) {}

    float Lerp(float t) const { return LerpClamped(Min, Max, t); }
    // Where x (clamped into the range) lies in it, 0 to 1; a range of one value gives 0.
    float InverseLerp(float x) const;
    // A random float from the engine's generator, both bounds included.
    float Random() const;
    bool Equals(ScriptRuntime::Object* other) const;
    bool Equals(FloatRange other) const { return Min == other.Min && Max == other.Max; }
    friend bool operator==(FloatRange a, FloatRange b) { return a.Equals(b); }
    friend bool operator!=(FloatRange a, FloatRange b) { return !a.Equals(b); }

    float Min = 0.0f;
    float Max = 0.0f;
};
} // namespace Game::Abilities
