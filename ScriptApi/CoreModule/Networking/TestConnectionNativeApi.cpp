/*
 * Registers the recording native api with the script runtime under a test support assembly, with
 * no script methods bound to it.
 */
#include "ScriptApi/CoreModule/Networking/TestConnectionNativeApi.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(NuvroEngine::Networking::PlayerConnection::TestConnectionNativeApi, NuvroEngine::Networking::PlayerConnection::IConnectionNativeApi,
                   "NuvroEngine.CoreModule.TestSupport.dll", "NuvroEngine.Networking.PlayerConnection", "TestConnectionNativeApi")
{
}
