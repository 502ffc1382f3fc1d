/*
 * Forwards the shadow distance to the engine and reads the active colour space from it, then
 * registers both under their script names. No value is cached or checked on this side, so each
 * access is a call into the engine.
 */
#include "ScriptApi/CoreModule/QualitySettings.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/QualitySettingsCalls.h"

namespace NuvroEngine
{
namespace
{
ScriptRuntime::ScriptCall<QualitySettingsCalls::set_shadowDistance> s_QualitySetShadowDistance;
ScriptRuntime::ScriptCall<QualitySettingsCalls::get_activeColorSpace> s_QualityGetActiveColorSpace;
} // namespace

void QualitySettings::set_shadowDistance(float distance) { s_QualitySetShadowDistance(distance); }
int32_t QualitySettings::activeColorSpace() { return s_QualityGetActiveColorSpace(); }
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::QualitySettings, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "QualitySettings")
{
    c.Method("set_shadowDistance", &NuvroEngine::QualitySettings::set_shadowDistance);
    // Scripts see a property getter, so the registered name has the get_ prefix that the C++
    // method lacks.
    c.Method("get_activeColorSpace", &NuvroEngine::QualitySettings::activeColorSpace);
}
