/*
 * Registers the message base with the script runtime, marking both serialisation methods virtual
 * so that derived script messages can override them.
 */
#include "ScriptApi/Networking/NetworkMessageBase.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

using namespace NuvroEngine::Networking;

NUVRO_SCRIPT_CLASS(NetworkMessageBase, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkMessageBase")
{
    c.Method("Deserialize", &NetworkMessageBase::Deserialize).Virtual();
    c.Method("Serialize", &NetworkMessageBase::Serialize).Virtual();
}
