#include "ScriptApi/CoreModule/Light.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using LightPointer = ScriptRuntime::Object*;

InternalCall<void(LightPointer, float*)> s_LightGetColor("NuvroEngine.Light::get_color_Injected(NuvroEngine.Color&)");
InternalCall<void(LightPointer, const float*)> s_LightSetColor("NuvroEngine.Light::set_color_Injected(NuvroEngine.Color&)");
InternalCall<float(LightPointer)> s_LightGetIntensity("NuvroEngine.Light::get_intensity()");
InternalCall<void(LightPointer, float)> s_LightSetIntensity("NuvroEngine.Light::set_intensity(System.Single)");
InternalCall<void(LightPointer, float)> s_LightSetShadowBias("NuvroEngine.Light::set_shadowBias(System.Single)");
InternalCall<float(LightPointer)> s_LightGetShadowStrength("NuvroEngine.Light::get_shadowStrength()");
InternalCall<void(LightPointer, float)> s_LightSetShadowStrength("NuvroEngine.Light::set_shadowStrength(System.Single)");
} // namespace

Color Light::color()
{
    Color value{};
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

NUVRO_SCRIPT_CLASS(NuvroEngine::Light, NuvroEngine::Behaviour, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Light")
{
    c.Method("get_intensity", &NuvroEngine::Light::intensity);
    c.Method("set_intensity", &NuvroEngine::Light::set_intensity);
}
