/*
 * Gives a skin's text-editing settings the one getter that needs more than its field, the blink
 * period with its platform fallback, and registers the class so that scripts reach its fields and
 * properties by name.
 */
#include "ScriptApi/IMGUIModule/GUISettings.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/IMGUIModule/GUISettingsCalls.h"

namespace NuvroEngine
{
namespace
{
ScriptRuntime::ScriptCall<GUISettingsCalls::Internal_GetCursorFlashSpeed> s_SettingsPlatformFlashSpeed;
} // namespace

// The fallback is asked for at each call and not stored, so the field stays negative. Zero counts
// as a set value: 0.0 answers 0.0, while -1.0 answers the platform's period.
float GUISettings::cursorFlashSpeed() { return m_CursorFlashSpeed >= 0.0f ? m_CursorFlashSpeed : s_SettingsPlatformFlashSpeed(); }
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::GUISettings, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUISettings")
{
    using NuvroEngine::GUISettings;
    c.Flags(ScriptRuntime::kClassSerializable);
    // The field strings differ from both the C++ members and the property names
    // (dblClickSelectsWord against doubleClickSelectsWord), so renaming one does not carry over to
    // the others.
    c.Field("dblClickSelectsWord", &GUISettings::m_DoubleClickSelectsWord, ScriptRuntime::kFieldPrivate);
    c.Field("tripleClickSelectsLine", &GUISettings::m_TripleClickSelectsLine, ScriptRuntime::kFieldPrivate);
    c.Field("cursorColor", &GUISettings::m_CursorColor, ScriptRuntime::kFieldPrivate);
    c.Field("cursorFlashSpeed", &GUISettings::m_CursorFlashSpeed, ScriptRuntime::kFieldPrivate);
    c.Field("selectionColor", &GUISettings::m_SelectionColor, ScriptRuntime::kFieldPrivate);
    c.Method("get_doubleClickSelectsWord", &GUISettings::doubleClickSelectsWord);
    c.Method("set_doubleClickSelectsWord", &GUISettings::set_doubleClickSelectsWord);
    c.Method("get_tripleClickSelectsLine", &GUISettings::tripleClickSelectsLine);
    c.Method("set_tripleClickSelectsLine", &GUISettings::set_tripleClickSelectsLine);
    c.Method("get_cursorColor", &GUISettings::cursorColor);
    c.Method("set_cursorColor", &GUISettings::set_cursorColor);
    // The property goes through the fallback, but the cursorFlashSpeed field above exposes the raw
    // number, which may be negative.
    c.Method("get_cursorFlashSpeed", &GUISettings::cursorFlashSpeed);
    c.Method("set_cursorFlashSpeed", &GUISettings::set_cursorFlashSpeed);
    c.Method("get_selectionColor", &GUISettings::selectionColor);
    c.Method("set_selectionColor", &GUISettings::set_selectionColor);
}
