/*
 * Builds the value records that scripts pass to the particle system and exposes the curve and
 * burst records to the script runtime. The curve, burst and gradient builders start from a zeroed
 * record and then fill in the fields their mode needs. The particle setters instead change an
 * existing ScriptParticle in place and leave its other fields alone. The registration blocks at
 * the end pair script-side names with the C++ members, so a renamed member must keep its string.
 */
#include "ScriptApi/ParticleSystemModule/ParticleSystemValues.h"

#include <cstring>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine
{
namespace
{
constexpr float kDegreesToRadians = 0.017453292f;

ColorRGBAf ToEngine(Color color)
{
    return ColorRGBAf(color.r, color.g, color.b, color.a);
}
} // namespace

ParticleMinMaxCurve ParticleMinMaxCurve::Constant(float constant)
{
    // The braces zero the mode and clear both curve references. The value goes into m_ConstantMax
    // because constant() and constantMax() both read that field.
    ParticleMinMaxCurve curve{};
    curve.m_ConstantMax = constant;
    return curve;
}

// The whole record is reset first, as its plain number fields have no initialisers of their own.
// With (0.5f, 30) the time is 0.5, the count is a mode 0 curve holding 30, and the repeat fields
// stay zero.
void ParticleBurst::ctor(float time, int32_t count)
{
    *this = ParticleBurst{};
    m_Time = time;
    m_Count = ParticleMinMaxCurve::Constant(float(count));
}

ScriptMinMaxGradient ParticleRecords::Gradient(Color color)
{
    ScriptMinMaxGradient gradient{};
    gradient.m_Mode = 0;
    // Black here has alpha 1, so the lower colour differs from the zeroed one it replaces.
    gradient.m_ColorMin = ToEngine(Color::black());
    gradient.m_ColorMax = ToEngine(color);
    return gradient;
}

ScriptMinMaxGradient ParticleRecords::Gradient(Color min, Color max)
{
    ScriptMinMaxGradient gradient{};
    gradient.m_Mode = 2;
    gradient.m_ColorMin = ToEngine(min);
    gradient.m_ColorMax = ToEngine(max);
    return gradient;
}

void ParticleRecords::SetRotation3D(ScriptParticle& particle, Vector3 degrees)
{
    particle.rotation = Vector3f(degrees.x * kDegreesToRadians, degrees.y * kDegreesToRadians, degrees.z * kDegreesToRadians);
    // OR-ing keeps whatever other flags the particle already carries.
    particle.flags |= ScriptParticle::kFlag3DRotation;
}

void ParticleRecords::SetAngularVelocity3D(ScriptParticle& particle, Vector3 degreesPerSecond)
{
    particle.angularVelocity =
        Vector3f(degreesPerSecond.x * kDegreesToRadians, degreesPerSecond.y * kDegreesToRadians, degreesPerSecond.z * kDegreesToRadians);
    particle.flags |= ScriptParticle::kFlag3DRotation;
}

void ParticleRecords::SetStartSize(ScriptParticle& particle, float size)
{
    particle.startSize = Vector3f(size, size, size);
}

void ParticleRecords::SetStartColor(ScriptParticle& particle, Color32 color)
{
    // The two colour types differ, so the bytes are copied unconverted, which needs equal sizes.
    static_assert(sizeof(color) == sizeof(particle.color));
    std::memcpy(&particle.color, &color, sizeof(color));
}
} // namespace NuvroEngine

#define NUVRO_PARTICLE_VALUE_STRUCT(Type, name) NUVRO_SCRIPT_STRUCT(Type, "NuvroEngine.ParticleSystemModule.dll", "NuvroEngine", name)

NUVRO_PARTICLE_VALUE_STRUCT(NuvroEngine::ParticleMinMaxCurve, "ParticleSystem/MinMaxCurve")
{
    using Curve = NuvroEngine::ParticleMinMaxCurve;
    c.Field("m_Mode", &Curve::m_Mode);
    c.Field("m_CurveMultiplier", &Curve::m_CurveMultiplier);
    c.Field("m_CurveMin", &Curve::m_CurveMin);
    c.Field("m_CurveMax", &Curve::m_CurveMax);
    c.Field("m_ConstantMin", &Curve::m_ConstantMin);
    c.Field("m_ConstantMax", &Curve::m_ConstantMax);
    c.Method(".ctor", &Curve::ctor);
    c.Method("op_Implicit", &Curve::op_Implicit);
    c.Method("get_constant", &Curve::constant);
    c.Method("set_constant", &Curve::set_constant);
    c.Method("get_constantMax", &Curve::constantMax);
}
NUVRO_PARTICLE_VALUE_STRUCT(NuvroEngine::ParticleBurst, "ParticleSystem/Burst")
{
    using Burst = NuvroEngine::ParticleBurst;
    c.Field("m_Time", &Burst::m_Time);
    c.Field("m_Count", &Burst::m_Count);
    c.Field("m_RepeatCount", &Burst::m_RepeatCount);
    c.Field("m_RepeatInterval", &Burst::m_RepeatInterval);
    c.Field("m_InvProbability", &Burst::m_InvProbability);
    c.Method(".ctor", &Burst::ctor);
    c.Method("get_count", &Burst::count);
}
