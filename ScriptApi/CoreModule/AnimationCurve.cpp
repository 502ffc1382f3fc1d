/*
 * Wraps a native float curve in a script object. Both constructors keep the handle from the create
 * call in m_Ptr, the reads pass the script object to the engine, and the finaliser gives the
 * handle to DestroyCurve. The registrations at the end tell the runtime the names of the fields
 * and methods.
 */
#include "ScriptApi/CoreModule/AnimationCurve.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/AnimationCurveCalls.h"
#include "ScriptApi/CoreModule/EngineRecords.h"


namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using CurvePointer = ScriptRuntime::Object*;

ScriptCall<AnimationCurveCalls::Internal_Create> s_CurveCreateCurve;
ScriptCall<AnimationCurveCalls::Evaluate> s_CurveEvaluate;
ScriptCall<AnimationCurveCalls::get_length> s_CurveGetLength;
ScriptCall<AnimationCurveCalls::GetKey_Injected> s_CurveGetKey;
ScriptCall<AnimationCurveCalls::Internal_Equals> s_CurveEquals;

// A finaliser never throws: without the engine's call the native curve is left to it.
void DestroyCurve(intptr_t curve)
{
    if (const void* function = ScriptRuntime::FindInternalCall("NuvroEngine.AnimationCurve::Internal_Destroy", ScriptRuntime::InternalCallSignature<void(intptr_t)>()))
        reinterpret_cast<void (*)(intptr_t)>(const_cast<void*>(function))(curve);
}
} // namespace

void AnimationCurve::ctor()
{
    m_Ptr = s_CurveCreateCurve(nullptr);
}

void AnimationCurve::ctor(ScriptRuntime::Array<Keyframe>* keys)
{
    m_Ptr = s_CurveCreateCurve(keys);
}

AnimationCurve::~AnimationCurve()
{
    // A zero handle means there is no native curve to free.
    if (m_Ptr != 0)
        DestroyCurve(m_Ptr);
}

float AnimationCurve::Evaluate(float time)
{
    return s_CurveEvaluate(this, time);
}

int32_t AnimationCurve::length()
{
    return s_CurveGetLength(this);
}

Keyframe AnimationCurve::GetKey(int32_t index)
{
    // The engine writes the key into this local. The cast needs both Keyframe types to have the
    // same layout.
    Keyframe key{};
    s_CurveGetKey(this, index, reinterpret_cast<::Keyframe*>(&key));
    return key;
}

bool AnimationCurve::Equals(ScriptRuntime::Object* other)
{
    if (other == nullptr)
        return false;
    if (other == this)
        return true;
    // This has to come before the cast below, because static_cast checks nothing at run time.
    if (ScriptRuntime::GetObjectClass(other) != ScriptRuntime::GetObjectClass(this))
        return false;
    return Equals(static_cast<AnimationCurve*>(other));
}

bool AnimationCurve::Equals(AnimationCurve* other)
{
    if (other == nullptr)
        return false;
    // Two objects on one native curve, or two with a zero handle, are equal without an engine
    // call.
    if (other == this || other->m_Ptr == m_Ptr)
        return true;
    return s_CurveEquals(this, other->m_Ptr);
}

int32_t AnimationCurve::GetHashCode()
{
    // Folds the upper 32 bits into the lower ones: a handle of 0x200000005 gives 5 ^ 2 = 7.
    const uint64_t bits = static_cast<uint64_t>(m_Ptr);
    return static_cast<int32_t>(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32));
}
} // namespace NuvroEngine

NUVRO_SCRIPT_STRUCT(NuvroEngine::Keyframe, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Keyframe")
{
    using NuvroEngine::Keyframe;
    c.Field("m_Time", &Keyframe::m_Time);
    c.Field("m_Value", &Keyframe::m_Value);
    c.Field("m_InTangent", &Keyframe::m_InTangent);
    c.Field("m_OutTangent", &Keyframe::m_OutTangent);
    c.Field("m_WeightedMode", &Keyframe::m_WeightedMode);
    c.Field("m_InWeight", &Keyframe::m_InWeight);
    c.Field("m_OutWeight", &Keyframe::m_OutWeight);
}
// The C++ method length is registered under its script accessor name, get_length.
NUVRO_SCRIPT_CLASS(NuvroEngine::AnimationCurve, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "AnimationCurve")
{
    using NuvroEngine::AnimationCurve;
    c.Field("m_Ptr", &AnimationCurve::m_Ptr);
    c.Method("Evaluate", &AnimationCurve::Evaluate);
    c.Method("get_length", &AnimationCurve::length);
    c.Method("GetKey", &AnimationCurve::GetKey);
}
