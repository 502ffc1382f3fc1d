#include "ScriptApi/NuvroWebRequestModule/NuvroWebRequestAsyncOperation.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(NuvroEngine::Networking::NuvroWebRequestAsyncOperation, NuvroEngine::AsyncOperation, "NuvroEngine.NuvroWebRequestModule.dll", "NuvroEngine.Networking",
                   "NuvroWebRequestAsyncOperation")
{
}
