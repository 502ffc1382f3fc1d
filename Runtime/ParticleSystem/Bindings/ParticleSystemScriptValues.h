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
