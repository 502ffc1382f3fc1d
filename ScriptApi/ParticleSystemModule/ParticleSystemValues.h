#pragma once
// The value records scripts build for the particle system: the curve-or-constant, the
// burst, the gradient-or-colour made from colours, and the particle record's setters
// that scripts use (3D rotation in degrees, stored in radians, and the uniform size).

#include <cstddef>
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/ParticleSystem/Bindings/ParticleSystemScriptValues.h"
#include "Runtime/ParticleSystem/ScriptParticle.h"
#include "ScriptApi/CoreModule/AnimationCurve.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{

// Mode 0 constant, 1 curve, 2 two curves, 3 two constants.
struct ParticleMinMaxCurve
{
    int32_t m_Mode;
    float m_CurveMultiplier;
    ScriptRuntime::Ref<AnimationCurve> m_CurveMin;
    ScriptRuntime::Ref<AnimationCurve> m_CurveMax;
    float m_ConstantMin;
    float m_ConstantMax;

    // Mode 0 with the constant; every other field zero.
    static ParticleMinMaxCurve Constant(float constant);
    static ParticleMinMaxCurve op_Implicit(float constant) { return Constant(constant); }
    void ctor(float constant) { *this = Constant(constant); }
    float constant() const { return m_ConstantMax; }
    void set_constant(float value) { m_ConstantMax = value; }
    float constantMax() const { return m_ConstantMax; }
};

struct ParticleBurst
{
    float m_Time;
    ParticleMinMaxCurve m_Count;
    // The engine runs repeat count + 1 cycles.
    int32_t m_RepeatCount;
    float m_RepeatInterval;
    // 1 minus the probability, so that a zeroed record always fires.
    float m_InvProbability;

    void ctor(float time, int32_t count);
    ParticleMinMaxCurve count() const { return m_Count; }
};

// The engine reads and writes these records through its own declarations of them.
static_assert(sizeof(ParticleMinMaxCurve) == sizeof(ScriptMinMaxCurve) && offsetof(ParticleMinMaxCurve, m_CurveMin) == offsetof(ScriptMinMaxCurve, m_CurveMin) &&
              offsetof(ParticleMinMaxCurve, m_ConstantMax) == offsetof(ScriptMinMaxCurve, m_ConstantMax));
static_assert(sizeof(ParticleBurst) == sizeof(ScriptBurst) && offsetof(ParticleBurst, m_Count) == offsetof(ScriptBurst, m_Count) &&
              offsetof(ParticleBurst, m_InvProbability) == offsetof(ScriptBurst, m_InvProbability));

struct ParticleRecords
{
    // Mode 0, lower colour black.
    static ScriptMinMaxGradient Gradient(Color color);
    // Mode 2.
    static ScriptMinMaxGradient Gradient(Color min, Color max);
    // Degrees in, radians stored; both mark the rotation as 3D.
    static void SetRotation3D(ScriptParticle& particle, Vector3 degrees);
    static void SetAngularVelocity3D(ScriptParticle& particle, Vector3 degreesPerSecond);
    static void SetStartSize(ScriptParticle& particle, float size);
    static void SetStartColor(ScriptParticle& particle, Color32 color);
};
} // namespace NuvroEngine
