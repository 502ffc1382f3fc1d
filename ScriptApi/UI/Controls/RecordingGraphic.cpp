/*
 * Registers the recording graphic with the script runtime, adding no members.
 */
#include "ScriptApi/UI/Controls/RecordingGraphic.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(NuvroEngine::UI::RecordingGraphic, NuvroEngine::UI::Graphic, "Tests.dll", "Tests", "UIRecordingGraphic")
{
}
