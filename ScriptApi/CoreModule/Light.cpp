/*
 * Carries the script class's light properties to the engine through one bound call per getter or
 * setter. No value is kept on the script side, so a getter asks the engine anew at each read. The
 * light itself is passed as the first argument.
 */
#include "ScriptApi/CoreModule/Light.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/LightCalls.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using LightPointer = ScriptRuntime::Object*;

ScriptCall<LightCalls::get_color_Injected> s_LightGetColor;
ScriptCall<LightCalls::set_color_Injected> s_LightSetColor;
ScriptCall<LightCalls::get_intensity> s_LightGetIntensity;
ScriptCall<LightCalls::set_intensity> s_LightSetIntensity;
ScriptCall<LightCalls::set_shadowBias> s_LightSetShadowBias;
ScriptCall<LightCalls::get_shadowStrength> s_LightGetShadowStrength;
ScriptCall<LightCalls::set_shadowStrength> s_LightSetShadowStrength;
} // namespace

Color Light::color()
{
    Color value{};
    // The engine writes the whole colour through the address of its first component, so r, g, b
    // and a must stay adjacent floats in that order.
    s_LightGetColor(this, &value.r);
    return value;
}

void Light::set_color(Color value) { s_LightSetColor(this, &value.r); }
float Light::intensity() { return s_LightGetIntensity(this); }
void Light::set_intensity(float value) { s_LightSetIntensity(this, value); }
void Light::set_shadowBias(float value) { s_LightSetShadowBias(this, value); }
float Light::shadowStrength() { return s_LightGetShadowStrength(this); }
void Light::set_shadowStrength(float value) { s_LightSetShadowStrength(this, value); }
} // namespace NuvroEngine

// Just the intensity pair is registered by name; the other properties are reached from C++ alone.
NUVRO_SCRIPT_CLASS(NuvroEngine::Light, NuvroEngine::Behaviour, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Light")
{
    c.Method("get_intensity", &NuvroEngine::Light::intensity);
    c.Method("set_intensity", &NuvroEngine::Light::set_intensity);
}
