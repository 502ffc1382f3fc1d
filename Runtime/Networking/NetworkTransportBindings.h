#pragma once
// The script-facing calls of the transport: the static calls of
// NuvroEngine.Networking.NetworkTransport and the calls of the four configuration record
// classes (ConnectionConfigInternal, HostTopologyInternal, ConnectionSimulatorConfigInternal,
// GlobalConfigInternal). The scripting runtime's start registers them through the
// module's registrar.

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"

namespace NNET
{
// A record class's script object: its first field, right after the object header, is the
// native record. The script side's classes have this layout without deriving from it.
class TransportRecordObject : public ScriptRuntime::Object
{
public:
    void* m_Ptr;
};

// The native record of a record class's script object, or null for a null object.
void* NativeRecordOf(ScriptingObjectPtr object);
} // namespace NNET

void RegisterNetworkTransportInternalCalls();
void RegisterTransportRecordInternalCalls();
