#pragma once
// The script values the particle system's calls take by reference, in the layout both
// the engine and the script side use: the gradient-or-colour value of the module views.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Math/Color.h"

// Mode as MinMaxGradient's state; the gradients are script gradient objects (or null).
struct ScriptMinMaxGradient
{
    int32_t m_Mode;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_GradientMin;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_GradientMax;
    ColorRGBAf m_ColorMin;
    ColorRGBAf m_ColorMax;
};

// Mode as MinMaxCurveState; the curves are script AnimationCurve objects (or null).
struct ScriptMinMaxCurve
{
    int32_t m_Mode;
    float m_CurveMultiplier;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_CurveMin;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_CurveMax;
    float m_ConstantMin;
    float m_ConstantMax;
};

// A burst as scripts hold it: repeats rather than cycles, 1 - probability.
struct ScriptBurst
{
    float m_Time;
    ScriptMinMaxCurve m_Count;
    int32_t m_RepeatCount;
    float m_RepeatInterval;
    float m_InvProbability;
};
