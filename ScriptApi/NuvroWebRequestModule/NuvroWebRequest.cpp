#include "ScriptApi/NuvroWebRequestModule/NuvroWebRequest.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(NuvroEngine::Networking::NuvroWebRequest, ScriptRuntime::Object, "NuvroEngine.NuvroWebRequestModule.dll", "NuvroEngine.Networking", "NuvroWebRequest") {}
